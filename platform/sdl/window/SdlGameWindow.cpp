/*
 * Joins the game's window and message boxes to SDL. Create stores the client size and opens the
 * display, and Show opens it again with that size, so Create has to come first. PumpEvents empties
 * SDL's queue and passes the events the game knows to a callback as window messages. Message boxes
 * are built from the Windows type bits and answer with Windows button ids.
 */
#include "sdl/window/SdlGameWindow.h"

#include "framework/ShiftJis.h"
#include "framework/WinMessages.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#include <vector>

bool cSdlGameWindow::Create(int32_t clientWidth, int32_t clientHeight)
{
    m_nWidth = clientWidth;
    m_nHeight = clientHeight;
    return m_Display.Open(clientWidth, clientHeight, false);
}

void cSdlGameWindow::Show(bool maximised)
{
    m_Display.Open(m_nWidth, m_nHeight, maximised);
    m_Display.ShowNormal();
}

void cSdlGameWindow::SetTitle(const std::string& sjisTitle)
{
    m_Display.SetTitle(SjisToUtf8(sjisTitle));
}

void cSdlGameWindow::PumpEvents(const std::function<void(uint32_t, WPARAM, LPARAM)>& post)
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            post(WM_CLOSE, 0, 0);
            break;
        case SDL_KEYDOWN:
            // Escape is the only key passed on as a message. Repeats are not filtered, so holding
            // it posts again.
            if (event.key.keysym.sym == SDLK_ESCAPE)
                post(WM_KEYDOWN, VK_ESCAPE, 0);
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                post(WM_ACTIVATEAPP, 1, 0);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                post(WM_ACTIVATEAPP, 0, 0);
                break;
            case SDL_WINDOWEVENT_MOVED:
                // The new position is not passed on; the message only tells that the window moved.
                post(WM_MOVE, 0, 0);
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                post(WM_PAINT, 0, 0);
                break;
            // By default SDL also queues SDL_QUIT when the last window is closed, so one click can
            // post WM_CLOSE twice.
            case SDL_WINDOWEVENT_CLOSE:
                post(WM_CLOSE, 0, 0);
                break;
            default:
                break;
            }
            break;
        default:
            break;
        }
    }
}

bool cSdlGameWindow::HasOwnEvents() const
{
    const char* driver = SDL_GetCurrentVideoDriver();
    // With no video driver running the answer is true; only the two drivers without a real window
    // give false.
    return !driver || (std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0);
}

int cSdlMessageBoxes::Show(WindowRef owner, const std::string& text, const std::string& caption, uint32_t type)
{
    const uint32_t kind = type & MB_TYPEMASK;
    std::vector<SDL_MessageBoxButtonData> buttons;
    if (kind == MB_YESNO || kind == MB_YESNOCANCEL) {
        buttons.push_back({SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"});
        // Escape means No only when there is no Cancel button to take it.
        buttons.push_back({kind == MB_YESNO ? static_cast<Uint32>(SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT) : 0u, IDNO, "No"});
    } else {
        // Kinds other than the two Yes/No ones all get an OK button.
        buttons.push_back({SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"});
    }
    if (kind == MB_OKCANCEL || kind == MB_YESNOCANCEL)
        buttons.push_back({SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"});
    // Named copies, because the SDL structure keeps bare pointers into them until the box closes.
    const std::string utf8Text = SjisToUtf8(text);
    const std::string utf8Caption = SjisToUtf8(caption);
    SDL_MessageBoxData data{};
    // Any icon other than the error one is shown as information.
    data.flags = (type & 0xF0) == MB_ICONERROR ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    data.title = utf8Caption.c_str();
    data.message = utf8Text.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    int pressed = 0;
    // The ids given to the buttons are positive, while SDL reports -1 for a box closed without
    // one.
    if (SDL_ShowMessageBox(&data, &pressed) == 0)
        return pressed > 0 ? pressed : SafeButton(type);  // closed without a button
    // The fallback gets the original Shift-JIS strings, not the UTF-8 copies.
    if (m_pFallback)
        return m_pFallback->Show(owner, text, caption, type);
    std::fprintf(stderr, "%s: %s\n", utf8Caption.c_str(), utf8Text.c_str());
    return SafeButton(type);
}
