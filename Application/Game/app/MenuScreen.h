#pragma once
#include "app/MenuScene.h"

#include <cstdint>
#include <string>

struct DDSURFACEDATA;
class Font;

// System sounds of the menus.
constexpr int32_t kSoundCursor = 0;
constexpr int32_t kSoundDecide = 1;
constexpr int32_t kSoundCancel = 2;

// A menu scene that draws its whole screen once into a 640 x 480 work surface of the
// menu work-surface list and copies it to the back buffer every frame.
class MenuScreenScene : public MenuScene {
public:
    // The state table: fade-in, the scene's own state, exit. `buttonMask`: the buttons
    // that pass once per press.
    MenuScreenScene(StateFn ownState, uint16_t buttonMask);
    ~MenuScreenScene() override;

    // The frame of the menu scenes: key repeat and one pass per press of the mask's
    // buttons on input device 0, then Init once and the current state.
    void Frame() override;

    // Fade-in: in 8-bit colour mode the screen is drawn again first; state 1 when the
    // fade has ended.
    void FadeIn() override;
    // Copies the work surface to the back buffer (drawing it again when it was lost)
    // and runs the palette cycle.
    void DrawScreen();
    // Draws the whole screen into the work surface.
    virtual void DrawContents() = 0;

protected:
    // Window and accessory pictures, then one empty work surface. False (after asking
    // the program to close) when one of them could not be made.
    bool PrepareSurfaces();
    // The work surface; null before PrepareSurfaces.
    DDSURFACEDATA* ScreenSurface();
    // Starts drawing the screen: the framed box over the work surface and, centred at
    // the top, the text of title menu entry `titleEntry`. Null (nothing drawn) without a
    // work surface or the fonts.
    DDSURFACEDATA* BeginScreen(int32_t titleEntry);
    // 16 x 16 or 32 x 32 cell of the accessory picture at (x, y), transparent.
    void DrawAccessory(int32_t x, int32_t y, int32_t size, int32_t srcX, int32_t srcY);

private:
    uint16_t m_wButtonMask;
};

// The small (16-dot) and large (32-dot) game fonts; null before the fonts are made.
Font* SmallFont();
Font* LargeFont();
// x of a text of `text`'s width centred on 320 in the large font.
int32_t CentredLargeTextX(const std::string& text);
