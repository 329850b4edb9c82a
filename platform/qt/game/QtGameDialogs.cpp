#include "game/QtGameDialogs.h"

#include "game/GameDialogs.h"
#include "DisplayTrial.h"
#include "QtDialogs.h"
#include "Translations.h"
#include "WindowRegistry.h"
#include "WindowShow.h"
#include "app/GameApp.h"
#include "globals/GameGlobals.h"
#include "app/GameWindow.h"
#include "app/SceneManager.h"
#include "draw/DisplayDevice.h"
#include "draw/DrawContext.h"
#include "framework/Log.h"
#include "framework/ProgramEnd.h"
#include "play/PlayScene.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// How often a dialog of the game looks for the game's own close.
constexpr int kDialogWatchMs = 20;

int g_nArgc = 1;
char g_szName[] = "pellicor-game";
char* g_pArgv[] = {g_szName, nullptr};
QApplication* g_pApp = nullptr;

// A dialog closed as its own close box or Esc would: a box by its escape button, a dialog
// by its cancel; one with no way out but OK (the name entry) is ended unanswered.
void CloseDialog(QWidget* top)
{
    auto* dialog = qobject_cast<QDialog*>(top);
    if (!dialog) {
        if (top)
            top->close();
        return;
    }
    if (qobject_cast<QMessageBox*>(dialog))
        dialog->close();
    else
        dialog->reject();
    if (dialog->isVisible())
        dialog->done(QDialog::Rejected);
}

// Every dialog and box the game shows, from its start on, closes unanswered when its window is
// to close meanwhile (its close box, Escape on it, an end signal); the game then closes.
// The timer ticks only in a dialog's event loop: the game's window runs none of its own.
void WatchForTheGamesClose()
{
    auto* watch = new QTimer(qApp);
    QObject::connect(watch, &QTimer::timeout, [] {
        if (QApplication::activeModalWidget() && MainWindow.Exists() &&
            MainWindow.CloseWantedDuringDialog())
            CloseDialog(QApplication::activeModalWidget());
    });
    watch->start(kDialogWatchMs);
}

// A dialog that no window manager shows is told and closed unanswered, not waited on.
void CloseDialogsNeverShown()
{
    WatchWindowShows(kWindowShowMs, [](QWidget* window) {
        const char* const note = "the window manager did not show a dialog within 10 s; it is closed unanswered";
        WriteLog("dialogs: %s", note);
        std::fprintf(stderr, "pellicor-game: %s\n", note);
        CloseDialog(window);
    });
}

}  // namespace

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
    const cDisplayTrial trial;
    if (!DialogDisplayAvailable() || !trial.Problem().empty()) {
        WriteLog("dialogs: no display for the dialog toolkit");
        return false;
    }
    EndAtToolkitFailure();
    g_pApp = new QApplication(g_nArgc, g_pArgv);
    m_bOwnApp = true;
    // The toolkit puts its own handler of a broken display connection (which calls exit())
    // in place of the game's: the game's comes back.
    CatchDisplayLoss(kDisplayLostCause);
    InstallQtTranslations();
    WatchForTheGamesClose();
    CloseDialogsNeverShown();
    return true;
}

int cQtGameDialogs::RunStartDialog(BootSettings& settings, const std::string& sjisTitle)
{
    if (!EnsureToolkit())
        return -1;
    const cGameWindow& main = MainWindow;
    StartDialog dialog(m_pRegistry, &settings, sjisTitle, GameSettings.English, main.m_ClientRect[0],
                       main.m_ClientRect[1]);
    return dialog.DoModal(0) != 0;
}

int cQtGameDialogs::RunNameEntry()
{
    if (!EnsureToolkit())
        return 0;
    const cGameWindow& main = MainWindow;
    NameEntryDialog dialog(m_pRegistry, NameEntryBinding(TheSceneManager.m_nGameMode, OptionData, g_pPlayScene),
                           GameSettings.English, nDDWindowMode, main.m_ClientRect[0], main.m_ClientRect[1]);
    return dialog.DoModal(0) != 0;
}

int cQtGameMessageBoxes::Show(WindowRef, const std::string& text, const std::string& caption, uint32_t type)
{
    int answer = 0;
    auto show = [&] {
        if (m_Toolkit.EnsureToolkit())
            answer = QtMessageBoxes().Show(nullptr, text, caption, type);
    };
    // Boxes of the start-up and the shutdown come on the window thread with no window.
    if (!MainWindow.Call(show) && !MainWindow.Exists() && std::this_thread::get_id() == m_WindowThread)
        show();
    return answer;
}

bool cQtGameFileDialogs::Open(const FileDialogRequest& request, std::vector<std::string>& chosen)
{
    return m_Toolkit.EnsureToolkit() && QtFileDialogs().Open(request, chosen);
}

bool cQtGameFileDialogs::Save(const FileDialogRequest& request, std::string& chosen)
{
    return m_Toolkit.EnsureToolkit() && QtFileDialogs().Save(request, chosen);
}

bool cQtGameFileDialogs::Folder(WindowRef owner, const std::string& initialFolder, const std::string& title,
                                std::string& chosen)
{
    return m_Toolkit.EnsureToolkit() && QtFileDialogs().Folder(owner, initialFolder, title, chosen);
}
