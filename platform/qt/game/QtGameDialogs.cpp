#include "game/QtGameDialogs.h"

#include "game/GameDialogs.h"
#include "QtDialogs.h"
#include "Translations.h"
#include "WindowRegistry.h"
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
#include <xcb/xcb.h>

#include <cstdlib>

// Xlib's, declared here: its header's names clash with the game's.
extern "C" {
struct _XDisplay;
using XIOErrorHandler = int (*)(_XDisplay*);
XIOErrorHandler XSetIOErrorHandler(XIOErrorHandler handler);
}

namespace {

// How often a dialog of the game looks for the game's own close.
constexpr int kDialogWatchMs = 20;

int g_nArgc = 1;
char g_szName[] = "pellicor-game";
char* g_pArgv[] = {g_szName, nullptr};
QApplication* g_pApp = nullptr;

// The toolkit ends the program when it cannot reach the X display it is given: try first.
// The trial connection stays open until the toolkit holds its own: a server whose last
// client leaves resets, and drops a connection that comes in meanwhile.
class XDisplayTrial {
public:
    XDisplayTrial()
    {
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        if (platform && *platform && std::string(platform) != "xcb")
            return;  // another platform reports for itself
        if (!std::getenv("DISPLAY"))
            return;  // Wayland
        m_pConnection = xcb_connect(nullptr, nullptr);
        m_bAnswers = xcb_connection_has_error(m_pConnection) == 0;
    }
    ~XDisplayTrial()
    {
        if (m_pConnection)
            xcb_disconnect(m_pConnection);
    }
    XDisplayTrial(const XDisplayTrial&) = delete;
    XDisplayTrial& operator=(const XDisplayTrial&) = delete;

    bool Answers() const { return m_bAnswers; }

private:
    xcb_connection_t* m_pConnection = nullptr;
    bool m_bAnswers = true;
};

// The dialog on top closed as its own close box or Esc would: a box by its escape button, a
// dialog by its cancel; one with no way out but OK (the name entry) is ended unanswered.
void CloseTopDialog()
{
    QWidget* top = QApplication::activeModalWidget();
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

// Every dialog and box the game shows while it runs closes unanswered when its window is
// to close meanwhile (its close box, Escape on it, an end signal); the game then closes.
// The timer ticks only in a dialog's event loop: the game's window runs none of its own.
void WatchForTheGamesClose()
{
    auto* watch = new QTimer(qApp);
    QObject::connect(watch, &QTimer::timeout, [] {
        if (QApplication::activeModalWidget() && g_bGameRunning && MainWindow.Exists() &&
            MainWindow.CloseWantedDuringDialog())
            CloseTopDialog();
    });
    watch->start(kDialogWatchMs);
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
    const XDisplayTrial trial;
    if (!DialogDisplayAvailable() || !trial.Answers()) {
        WriteLog("dialogs: no display for the dialog toolkit");
        return false;
    }
    // The toolkit puts its own handler of a broken display connection (which calls exit())
    // in place of the one the game's window has: the game's stays.
    const XIOErrorHandler displayLoss = XSetIOErrorHandler(nullptr);
    XSetIOErrorHandler(displayLoss);
    g_pApp = new QApplication(g_nArgc, g_pArgv);
    XSetIOErrorHandler(displayLoss);
    m_bOwnApp = true;
    InstallQtTranslations();
    WatchForTheGamesClose();
    // The game's end at the toolkit's exit() comes before what the toolkit has registered.
    if (g_bGameRunning)
        CatchForeignExits(kDisplayLostCause);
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
