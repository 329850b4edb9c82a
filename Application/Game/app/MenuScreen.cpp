#include "app/MenuScreen.h"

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
constexpr uint32_t kExitFillColour = 16;
constexpr int32_t kLargeFont = 2;

// Releases the menu work surfaces and empties their list.
void ReleaseMenuSurfaces()
{
    DDReleaseSurfaces(Off_Menu);
    Off_Menu.surfaces.clear();
    Off_Menu.params.clear();
}

}  // namespace

Font* SmallFont() { return GameFonts[kSmallFont]; }
Font* LargeFont() { return GameFonts[kLargeFont]; }

int32_t CentredLargeTextX(const std::string& text)
{
    return kScreenW / 2 - 16 * TextWidthChars(text);
}

MenuScreenScene::~MenuScreenScene()
{
    for (int32_t number : {kWindowSurface, kAccessorySurface})
        if (DDSURFACEDATA* surface = UserSurface(number))
            DDReleaseSurface(surface);
    ReleaseMenuSurfaces();
}

MenuScreenScene::MenuScreenScene(StateFn ownState, uint16_t buttonMask) : m_wButtonMask(buttonMask)
{
    m_pfnState.push_back(&Scene::CallFadeIn);
    m_pfnState.push_back(ownState);
    m_pfnState.push_back(&Scene::CallExit);
    m_nState = -1;
}

void MenuScreenScene::Frame()
{
    cInputDev& device = InputDevs.CheckedAt(0);
    device.ApplyRepeat();
    device.PassPressOnce(m_wButtonMask);
    RunFrame();
}

void MenuScreenScene::RequestScreenBgm(int32_t slot)
{
    const int32_t bgm = SystemData.m_BgmNumbers.CheckedAt(slot);
    if (bgm == TheSceneManager.m_nLastBgm)
        return;
    TheSceneManager.m_nLastBgm = bgm;
    SendToMainWindow(WMU_BGM, static_cast<WPARAM>(slot), 0);
}

bool MenuScreenScene::PrepareSurfaces()
{
    static const int32_t kSurfaces[] = {kAccessorySurface, kWindowSurface};
    if (!LoadSurfaceTable(lpUserSD, kSurfaces, 2)) {
        PostCloseToMainWindow();
        return false;
    }
    ReleaseMenuSurfaces();
    if (!AddSurface(Off_Menu, kScreenW, kScreenH, 0, 1, 0, nullptr)) {
        PostCloseToMainWindow();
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
    if (DDSURFACEDATA* accessory = UserSurface(kAccessorySurface))
        DDBlt(&BackBuffer, x, y, size, size, accessory, srcX, srcY, 1);
}

bool MenuScreenScene::FadeStepOut()
{
    return DDFadeOut(DDPaletteEntries, 0, 255, 0, 0, 0, TheSceneManager.m_nFadeStep, GamePalette, 0);
}

void MenuScreenScene::HandOver(int32_t ownIndex)
{
    DDFillSurface(&BackBuffer, kExitFillColour);
    MenuCursor.Reset();
    TheSceneManager.m_nPrevScene = ownIndex;
    TheSceneManager.m_nScene = TheSceneManager.m_nNextScene;
}
