#include "game/QtGameDialogs.h"

#include "game/GameDialogs.h"
#include "WindowRegistry.h"
#include "app/GameApp.h"
#include "globals/GameGlobals.h"
#include "app/GameWindow.h"
#include "app/SceneManager.h"
#include "draw/DrawContext.h"
#include "framework/Log.h"
#include "play/PlayScene.h"

#include <QApplication>

#include <cstdlib>

namespace {

int g_nArgc = 1;
char g_szName[] = "pellicor-game";
char* g_pArgv[] = {g_szName, nullptr};
QApplication* g_pApp = nullptr;

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

bool DialogDisplayAvailable()
{
    if (const char* platform = std::getenv("QT_QPA_PLATFORM"))
        if (std::string(platform) == "offscreen" || std::string(platform) == "minimal")
            return false;
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

cQtGameDialogs::~cQtGameDialogs()
{
    if (m_bOwnApp) {
        delete g_pApp;
        g_pApp = nullptr;
    }
}

bool cQtGameDialogs::EnsureToolkit()
{
    if (qApp)
        return true;
    if (!DialogDisplayAvailable()) {
        WriteLog("dialogs: no display for the dialog toolkit");
        return false;
    }
    g_pApp = new QApplication(g_nArgc, g_pArgv);
    m_bOwnApp = true;
    return true;
}

int cQtGameDialogs::RunStartDialog(BootSettings& settings, const std::string& sjisTitle)
{
    if (!EnsureToolkit())
        return 0;
    const cGameWindow& main = MainWindow;
    StartDialog dialog(m_pRegistry, &settings, sjisTitle, g_SystemSettings.English, main.m_ClientRect[0],
                       main.m_ClientRect[1]);
    return dialog.DoModal(0) != 0;
}

int cQtGameDialogs::RunNameEntry()
{
    if (!EnsureToolkit())
        return 0;
    const cGameWindow& main = MainWindow;
    NameEntryDialog dialog(m_pRegistry, NameEntryBinding(TheSceneManager.m_nGameMode, OptionData, g_pPlayScene),
                           g_SystemSettings.English, nDDWindowMode, main.m_ClientRect[0], main.m_ClientRect[1]);
    return dialog.DoModal(0) != 0;
}
