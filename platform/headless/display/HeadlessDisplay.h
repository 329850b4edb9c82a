#pragma once
#include "draw/DisplayDevice.h"

#include <cstdint>
#include <vector>

// A display without a window. It keeps the last frame it was given, and tests set how
// it answers: lost or not, the desktop depth, the modes and refresh rates it takes,
// the Direct3D level.
class cHeadlessDisplay : public IDisplayDevice {
public:
    bool Open(int32_t width, int32_t height, bool fullScreen) override;
    void Close() override { m_bOpen = false; }
    bool IsOpen() const override { return m_bOpen; }
    bool IsFullScreen() const override { return m_bFullScreen; }
    bool Present(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch) override;
    // Keeps the frame it has, as a display that does not take the pixels again would.
    bool PresentUnchanged(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch) override;
    bool IsLost() const override { return m_bLost; }
    void GetClientRect(int32_t rect[4]) const override;
    int32_t DesktopBits() const override { return m_nDesktopBits; }
    bool TestMode(int32_t width, int32_t height, int32_t bits, int32_t refreshRate) const override;
    bool ChangeRefreshRate(int32_t refreshRate, bool testOnly) override;
    int32_t DirectXVersion() const override { return m_nDirectXVersion; }
    void Minimise() override { m_bMinimised = true; }
    void ShowNormal() override { m_bMinimised = false; }
    int32_t ShowCursor(bool show) override { return show ? ++m_nCursorCount : --m_nCursorCount; }
    void SetWindowStyle(bool popupTopmost) override { m_bPopup = popupTopmost; }

    // What the tests set.
    void SetLost(bool lost) { m_bLost = lost; }
    void SetDesktopBits(int32_t bits) { m_nDesktopBits = bits; }
    void SetDirectXVersion(int32_t version) { m_nDirectXVersion = version; }
    void RefuseRefreshRate(int32_t rate) { m_vRefusedRates.push_back(rate); }
    void RefuseBits(int32_t bits) { m_vRefusedBits.push_back(bits); }
    void SetRefreshChangeFails(bool fails) { m_bRefreshChangeFails = fails; }
    void SetClientOrigin(int32_t x, int32_t y) { m_nLeft = x, m_nTop = y; }

    // What the tests read.
    const std::vector<uint32_t>& LastFrame() const { return m_vFrame; }
    int32_t FrameWidth() const { return m_nFrameWidth; }
    int32_t FrameHeight() const { return m_nFrameHeight; }
    uint32_t FramePixel(int32_t x, int32_t y) const;  // 0x00RRGGBB, 0 outside the frame
    int32_t PresentCount() const { return m_nPresents; }  // both kinds
    int32_t UnchangedPresentCount() const { return m_nUnchangedPresents; }
    bool IsMinimised() const { return m_bMinimised; }
    bool IsPopup() const { return m_bPopup; }
    int32_t CursorCount() const { return m_nCursorCount; }
    int32_t RefreshRate() const override { return m_nRefreshRate; }

private:
    bool m_bOpen = false;
    bool m_bFullScreen = false;
    bool m_bLost = false;
    bool m_bMinimised = false;
    bool m_bPopup = false;
    bool m_bRefreshChangeFails = false;
    int32_t m_nWidth = 640;
    int32_t m_nHeight = 480;
    int32_t m_nLeft = 0;
    int32_t m_nTop = 0;
    int32_t m_nDesktopBits = 32;
    int32_t m_nDirectXVersion = 9;
    int32_t m_nCursorCount = 0;
    int32_t m_nRefreshRate = 0;
    int32_t m_nPresents = 0;
    int32_t m_nUnchangedPresents = 0;
    int32_t m_nFrameWidth = 0;
    int32_t m_nFrameHeight = 0;
    std::vector<int32_t> m_vRefusedRates;
    std::vector<int32_t> m_vRefusedBits;
    std::vector<uint32_t> m_vFrame;
};
