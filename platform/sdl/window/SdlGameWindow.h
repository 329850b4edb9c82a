#pragma once
#include "app/GamePlatform.h"
#include "framework/MessageBox.h"
#include "sdl/display/SdlDisplay.h"

// The game's main window over SDL2: its display, and SDL's events as window messages
// (quit and SIGTERM close, Esc, focus, moves and exposure).
class cSdlGameWindow : public IGameWindowHost {
public:
    bool Create(int32_t clientWidth, int32_t clientHeight) override;
    void Show(bool maximised) override;
    // The window leaves the screen at once; the renderer and the video system are released
    // with this object, after the end's line: their release can take a good part of a second.
    void Destroy() override { m_Display.Hide(); }
    void SetTitle(const std::string& sjisTitle) override;
    IDisplayDevice& Display() override { return m_Display; }
    int32_t DesktopBits() override { return m_Display.DesktopBits(); }
    void PumpEvents(const std::function<void(uint32_t, WPARAM, LPARAM)>& post) override;
    bool HasOwnEvents() const override;

private:
    cSdlDisplay m_Display;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
};

// Message boxes as SDL message boxes. A box SDL cannot show goes to `fallback`; without
// one it is written to stderr and answered as no one could (SafeButton).
class cSdlMessageBoxes : public IMessageBoxes {
public:
    explicit cSdlMessageBoxes(IMessageBoxes* fallback = nullptr) : m_pFallback(fallback) {}
    int Show(WindowRef owner, const std::string& text, const std::string& caption, uint32_t type) override;

private:
    IMessageBoxes* m_pFallback;
};
