/*
 * Base of the menu screens that keep their finished picture in the first surface of Off_Menu.
 * PrepareSurfaces makes that surface, the derived DrawContents fills it, usually starting with
 * BeginScreen, and DrawScreen copies it to the back buffer. FadeIn moves on to the scene's own
 * state, and the scene itself has to select the exit state.
 */
#include "app/MenuScreen.h"

#include "app/MenuScene.h"

#include "app/GameWindow.h"
#include "data/SystemDataHelpers.h"
#include "draw/Blit.h"
#include "draw/DrawContext.h"
#include "draw/Fades.h"
#include "draw/Font.h"
#include "draw/PaletteFill.h"
#include "globals/GameGlobals.h"
#include "play/GameFonts.h"

namespace {

constexpr int32_t kScreenW = 640;
constexpr int32_t kScreenH = 480;
constexpr int32_t kLargeFont = 2;

}  // namespace

Font* SmallFont() { return GameFonts[kSmallFont]; }
Font* LargeFont() { return GameFonts[kLargeFont]; }

int32_t CentredLargeTextX(const std::string& text)
{
    // A large character is 32 dots wide, so half the text takes 16 per character: a width of 5
    // gives 320 - 80 = 240.
    return kScreenW / 2 - 16 * TextWidthChars(text);
}

MenuScreenScene::~MenuScreenScene()
{
    ReleaseMenuSurfaces({kMenuSurfaceWindow, kMenuSurfaceAccessory});
    ClearMenuWorkSurfaces();
}

MenuScreenScene::MenuScreenScene(StateFn ownState, uint16_t buttonMask) : m_wButtonMask(buttonMask)
{
    // The push order fixes the state numbers that are assigned directly elsewhere: 0 fade-in, 1
    // the scene's own state, 2 exit.
    m_pfnState.push_back(&Scene::CallFadeIn);
    m_pfnState.push_back(ownState);
    m_pfnState.push_back(&Scene::CallExit);
    m_nState = -1;
}

void MenuScreenScene::Frame()
{
    MenuSceneFrame(m_wButtonMask);
}

bool MenuScreenScene::PrepareSurfaces()
{
    if (!LoadMenuSurfaces({kMenuSurfaceAccessory, kMenuSurfaceWindow}))
        return false;
    // Off_Menu is emptied first so that the new surface becomes its front element, the one
    // ScreenSurface returns.
    ClearMenuWorkSurfaces();
    if (!AddSurface(Off_Menu, kScreenW, kScreenH, 0, 1, 0, nullptr)) {
        PostFailureCloseToMainWindow();
        return false;
    }
    return true;
}

DDSURFACEDATA* MenuScreenScene::ScreenSurface()
{
    return Off_Menu.surfaces.empty() ? nullptr : &Off_Menu.surfaces.front();
}

DDSURFACEDATA* MenuScreenScene::BeginScreen(int32_t titleEntry)
{
    DDSURFACEDATA* surface = ScreenSurface();
    Font* large = LargeFont();
    // Both fonts are checked before anything is drawn, so a caller that gets a surface back can
    // use SmallFont without a check of its own.
    if (!surface || !large || !SmallFont())
        return nullptr;
    large->DrawFrameBox(surface, 1, 1, kScreenW - 2, kScreenH - 2);
    const std::string& title = SystemData.m_TitleMenu.CheckedAt(titleEntry).m_strText;
    large->Draw(surface, CentredLargeTextX(title), 32, title);
    return surface;
}

void MenuScreenScene::DrawScreen()
{
    if (DDSURFACEDATA* screen = ScreenSurface()) {
        if (screen->bLost) {
            // DrawContents has to restore the whole picture here, since the copy below takes the
            // full surface.
            DrawContents();
            screen->bLost = 0;
        }
        DDBlt(&BackBuffer, 0, 0, screen->nWidth, screen->nHeight, screen, 0, 0, 0);
    }
    CyclePaletteColours();
}

void MenuScreenScene::FadeIn()
{
    if (nDDBpp == 8)
        DrawContents();
    DrawScreen();
    if (DDFadeIn(DDPaletteEntries, 0, 255, 0, 0, 0, TheSceneManager.m_nFadeStep, GamePalette, 0))
        m_nState = 1;
}

void MenuScreenScene::DrawAccessory(int32_t x, int32_t y, int32_t size, int32_t srcX, int32_t srcY)
{
    if (DDSURFACEDATA* accessory = UserSurface(kMenuSurfaceAccessory))
        DDBlt(&BackBuffer, x, y, size, size, accessory, srcX, srcY, 1);
}

