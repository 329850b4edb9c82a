#pragma once
#include "draw/DisplayDevice.h"

#include <cstdint>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

// The game's picture in an SDL2 window (or over the whole screen): every frame is
// copied into a streaming texture of the frame's size and shown scaled to the window.
class cSdlDisplay : public IDisplayDevice {
public:
    explicit cSdlDisplay(std::string title = "Pellicor");
    ~cSdlDisplay() override;
    cSdlDisplay(const cSdlDisplay&) = delete;
    cSdlDisplay& operator=(const cSdlDisplay&) = delete;

    bool Open(int32_t width, int32_t height, bool fullScreen) override;
    void Close() override;
    // Takes the window from the screen; Close releases it.
    void Hide();
    bool IsOpen() const override { return m_pWindow != nullptr; }
    bool IsFullScreen() const override { return m_bFullScreen; }
    bool Present(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch) override;
    bool PresentUnchanged(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch) override;
    bool IsLost() const override;
    void GetClientRect(int32_t rect[4]) const override;
    int32_t DesktopBits() const override;
    bool TestMode(int32_t width, int32_t height, int32_t bits, int32_t refreshRate) const override;
    bool ChangeRefreshRate(int32_t refreshRate, bool testOnly) override;
    int32_t RefreshRate() const override;
    int32_t DirectXVersion() const override { return 9; }
    void Minimise() override;
    void ShowNormal() override;  // restored, raised and given the keyboard
    void Activate() override;
    int32_t ShowCursor(bool show) override;
    void SetWindowStyle(bool popupTopmost) override;
    // The window's caption (UTF-8); kept for a window made later.
    void SetTitle(const std::string& utf8Title);

private:
    bool Show(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch, bool changed);

    std::string m_strTitle;
    SDL_Window* m_pWindow = nullptr;
    SDL_Renderer* m_pRenderer = nullptr;
    SDL_Texture* m_pTexture = nullptr;
    int32_t m_nTextureWidth = 0;
    int32_t m_nTextureHeight = 0;
    bool m_bTextureFilled = false;  // the texture holds the frame last given
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    bool m_bFullScreen = false;
    bool m_bVideoStarted = false;
    int32_t m_nCursorCount = 0;
};
