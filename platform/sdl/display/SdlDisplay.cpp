#include "sdl/display/SdlDisplay.h"

#include "framework/DisplayCrashGuard.h"
#include "framework/Log.h"
#include "framework/ProgramEnd.h"
#include "sdl/display/X11WindowShow.h"

#include <SDL.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// How long a window manager has to show the game's window.
constexpr int kWindowShowMs = 10000;

// Xlib ends the program with exit() on whichever thread meets a broken display connection,
// while the other threads still draw and wait: the game ends there instead, with its cause.
void CatchX11DisplayLoss()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0)
        CatchDisplayLoss(kDisplayLostCause);
}

// SDL falls back to a driver that shows nothing where no display answers: unless that
// driver was asked for, the window cannot be shown (a message, else empty).
std::string UnseenDisplayProblem()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!driver || (asked && *asked) || (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0))
        return {};
    const char* display = std::getenv("DISPLAY");
    return display && *display ? std::string("the display ") + display + " cannot be reached"
                               : std::string("no display is set (DISPLAY is empty)");
}

// The renderer SDL tries first is its OpenGL one (a hint may name another).
bool RendererUsesOpenGl()
{
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (asked && *asked)
        return SDL_strcasecmp(asked, "opengl") == 0;
    SDL_RendererInfo info{};
    return SDL_GetNumRenderDrivers() > 0 && SDL_GetRenderDriverInfo(0, &info) == 0 && info.name &&
           std::strcmp(info.name, "opengl") == 0;
}

}  // namespace

cSdlDisplay::cSdlDisplay(std::string title) : m_strTitle(std::move(title)) {}

cSdlDisplay::~cSdlDisplay() { Close(); }

bool cSdlDisplay::Open(int32_t width, int32_t height, bool fullScreen)
{
    if (width <= 0 || height <= 0)
        return false;
    if (!m_bVideoStarted) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return false;
        m_bVideoStarted = true;
        if (const std::string problem = UnseenDisplayProblem(); !problem.empty()) {
            std::fprintf(stderr, "pellicor-game: %s: the window cannot be shown\n", problem.c_str());
            WriteLog("display: %s: the window cannot be shown", problem.c_str());
            Close();
            return false;
        }
        CatchX11DisplayLoss();
    }
    m_nWidth = width;
    m_nHeight = height;
    m_bFullScreen = fullScreen;
    if (m_pWindow) {
        SDL_SetWindowFullscreen(m_pWindow, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        if (!fullScreen)
            SDL_SetWindowSize(m_pWindow, width, height);
        return true;
    }
    // The GL library reads replies that a broken display connection never gives, and crashes.
    const DisplayCrashGuard guard(kDisplayLostCause);
    // On X the window is shown here, so that a show nobody answers is told, not waited on.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool x11 = driver && std::strcmp(driver, "x11") == 0;
    uint32_t flags = (fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) | (x11 ? SDL_WINDOW_HIDDEN : 0);
    // SDL's OpenGL renderer makes a window not made for OpenGL anew, and shows the new one
    // waiting on the window manager without a bound: the window shown below is made for
    // it from the start.
    const auto create = [&](uint32_t more) {
        return SDL_CreateWindow(m_strTitle.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                flags | more);
    };
    if (x11 && RendererUsesOpenGl())
        m_pWindow = create(SDL_WINDOW_OPENGL);
    if (!m_pWindow)
        m_pWindow = create(0);
    if (!m_pWindow)
        return false;
    if (x11) {
        if (ShowX11Window(m_pWindow, kWindowShowMs) == X11ShowResult::NeverShown) {
            const char* const note = "the window manager did not show the game's window within 10 s";
            WriteLog("window: %s", note);
            std::fprintf(stderr, "pellicor-game: %s\n", note);
            Close();
            return false;
        }
        SDL_ShowWindow(m_pWindow);
    }
    m_pRenderer = SDL_CreateRenderer(m_pWindow, -1, 0);
    if (!m_pRenderer)
        m_pRenderer = SDL_CreateRenderer(m_pWindow, -1, SDL_RENDERER_SOFTWARE);
    if (!m_pRenderer) {
        Close();
        return false;
    }
    SDL_RenderSetLogicalSize(m_pRenderer, width, height);
    return true;
}

void cSdlDisplay::Close()
{
    if (m_pTexture)
        SDL_DestroyTexture(m_pTexture);
    if (m_pRenderer)
        SDL_DestroyRenderer(m_pRenderer);
    if (m_pWindow)
        SDL_DestroyWindow(m_pWindow);
    m_pTexture = nullptr;
    m_pRenderer = nullptr;
    m_pWindow = nullptr;
    m_nTextureWidth = m_nTextureHeight = 0;
    m_bTextureFilled = false;
    if (m_bVideoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        m_bVideoStarted = false;
    }
}

void cSdlDisplay::Hide()
{
    if (m_pWindow)
        SDL_HideWindow(m_pWindow);
}

bool cSdlDisplay::Present(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch)
{
    return Show(pixels, width, height, pitch, true);
}

bool cSdlDisplay::PresentUnchanged(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch)
{
    return Show(pixels, width, height, pitch, false);
}

bool cSdlDisplay::Show(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch, bool changed)
{
    if (!m_pRenderer || IsLost() || !pixels || width <= 0 || height <= 0 || pitch < width)
        return false;
    if (!m_pTexture || m_nTextureWidth != width || m_nTextureHeight != height) {
        if (m_pTexture)
            SDL_DestroyTexture(m_pTexture);
        m_bTextureFilled = false;
        m_pTexture = SDL_CreateTexture(m_pRenderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!m_pTexture)
            return false;
        SDL_SetTextureBlendMode(m_pTexture, SDL_BLENDMODE_NONE);
        m_nTextureWidth = width;
        m_nTextureHeight = height;
    }
    // The texture keeps the frame it was given last: the same frame is not copied again.
    if (changed || !m_bTextureFilled) {
        m_bTextureFilled = false;
        if (SDL_UpdateTexture(m_pTexture, nullptr, pixels, pitch * 4) != 0)
            return false;
        m_bTextureFilled = true;
    }
    // An opaque texture over the whole output leaves nothing of a clear to be seen; a
    // larger output shows bars beside it.
    int outputWidth = 0, outputHeight = 0, logicalWidth = 0, logicalHeight = 0;
    SDL_RenderGetLogicalSize(m_pRenderer, &logicalWidth, &logicalHeight);
    if (SDL_GetRendererOutputSize(m_pRenderer, &outputWidth, &outputHeight) != 0 || outputWidth != width ||
        outputHeight != height || (logicalWidth != 0 && (logicalWidth != width || logicalHeight != height)))
        SDL_RenderClear(m_pRenderer);
    SDL_RenderCopy(m_pRenderer, m_pTexture, nullptr, nullptr);
    SDL_RenderPresent(m_pRenderer);
    return true;
}

bool cSdlDisplay::IsLost() const
{
    return m_pWindow && m_bFullScreen && (SDL_GetWindowFlags(m_pWindow) & SDL_WINDOW_MINIMIZED) != 0;
}

void cSdlDisplay::GetClientRect(int32_t rect[4]) const
{
    int x = 0, y = 0, w = m_nWidth, h = m_nHeight;
    if (m_pWindow && !m_bFullScreen) {
        SDL_GetWindowPosition(m_pWindow, &x, &y);
        SDL_GetWindowSize(m_pWindow, &w, &h);
    }
    rect[0] = x;
    rect[1] = y;
    rect[2] = x + w;
    rect[3] = y + h;
}

int32_t cSdlDisplay::DesktopBits() const
{
    SDL_DisplayMode mode;
    if (m_bVideoStarted && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        int bits = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
        return bits == 24 && SDL_BYTESPERPIXEL(mode.format) == 4 ? 32 : bits;
    }
    return 32;
}

int32_t cSdlDisplay::RefreshRate() const
{
    if (!m_bVideoStarted)
        return 0;
    SDL_DisplayMode mode;
    const int display = m_pWindow ? SDL_GetWindowDisplayIndex(m_pWindow) : 0;
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) != 0)
        return 0;
    return mode.refresh_rate;  // 0 when the driver does not say
}

bool cSdlDisplay::TestMode(int32_t width, int32_t height, int32_t bits, int32_t) const
{
    // Every depth is drawn in 32 bits and scaled to the screen, so any sensible mode goes.
    return width >= 0 && height >= 0 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
}

bool cSdlDisplay::ChangeRefreshRate(int32_t, bool) { return true; }

void cSdlDisplay::Minimise()
{
    if (m_pWindow)
        SDL_MinimizeWindow(m_pWindow);
}

void cSdlDisplay::ShowNormal()
{
    if (!m_pWindow)
        return;
    SDL_RestoreWindow(m_pWindow);
    Activate();
}

void cSdlDisplay::Activate()
{
    // Without a window manager, or when a closed dialog leaves the focus elsewhere, no
    // one gives the window the keyboard back, and the game runs only while it is active.
    if (!m_pWindow)
        return;
    SDL_RaiseWindow(m_pWindow);
    SDL_SetWindowInputFocus(m_pWindow);
}

int32_t cSdlDisplay::ShowCursor(bool show)
{
    m_nCursorCount += show ? 1 : -1;
    if (m_bVideoStarted)
        SDL_ShowCursor(m_nCursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return m_nCursorCount;
}

void cSdlDisplay::SetWindowStyle(bool popupTopmost)
{
    if (!m_pWindow)
        return;
    SDL_SetWindowBordered(m_pWindow, popupTopmost ? SDL_FALSE : SDL_TRUE);
#if SDL_VERSION_ATLEAST(2, 0, 16)
    SDL_SetWindowAlwaysOnTop(m_pWindow, popupTopmost ? SDL_TRUE : SDL_FALSE);
#endif
}

void cSdlDisplay::SetTitle(const std::string& utf8Title)
{
    m_strTitle = utf8Title;
    if (m_pWindow)
        SDL_SetWindowTitle(m_pWindow, m_strTitle.c_str());
}
