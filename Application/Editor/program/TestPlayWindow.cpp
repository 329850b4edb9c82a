/*
 * Runs the game program as a child process for the editor's test play commands and passes its news
 * back. OnCommand hands a command to a cTestPlay made for the current project, which gets this
 * window as both its host and its launcher. The host methods answer from m_pProject or go on to
 * lpMainWindow, and Launch starts the program. While a child runs, a socket notifier brings in its
 * datagrams and a timer polls for its exit, and both end in calls on the same cTestPlay.
 */
#include "program/TestPlayWindow.h"

#include "app/GameProgram.h"
#include "program/FrameWindow.h"
#include "program/MainWindow.h"

#include "QtWin.h"
#include "framework/Log.h"
#include "framework/Path.h"
#include "framework/Timer.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr const char* kSocketVariable = "PELLICOR_EDITOR_SOCKET";

// On a match wholeGame becomes 0 for the single-stage commands and 1 for the whole game; otherwise
// it is left as it was.
bool IsTestPlayCommand(uint16_t command, int32_t& wholeGame)
{
    switch (command) {
    case kCmdTestPlay:
    case kCmdTestPlayKey:
    case kCmdTestPlayButton:
    case kCmdTestPlayF5: wholeGame = 0; return true;
    case kCmdTestPlayAll:
    case kCmdTestPlayAllKey:
    case kCmdTestPlayAllButton: wholeGame = 1; return true;
    default: return false;
    }
}

} // namespace

cTestPlayWindow::cTestPlayWindow() = default;

cTestPlayWindow::~cTestPlayWindow()
{
    // No child is ended here: a game still running outlives this window, and only the watch on it
    // stops.
    CloseSocket();
}

bool cTestPlayWindow::Handles(uint16_t command) const
{
    int32_t wholeGame = 0;
    return IsTestPlayCommand(command, wholeGame);
}

void cTestPlayWindow::OnCommand(uint16_t command, EditorContext& context)
{
    int32_t wholeGame = 0;
    if (!context.project || !IsTestPlayCommand(command, wholeGame))
        return;
    // The launcher's lookup keeps a pointer into this project's options, so another project needs
    // a new cTestPlay. For the same project the old one serves from command to command.
    if (!m_pTestPlay || m_pProject != context.project) {
        m_pProject = context.project;
        cPrjOption* options = &m_pProject->options;
        m_pTestPlay = std::make_unique<cTestPlay>(
            m_pProject->state, *this, *this, [options](std::string& program) { return FindGameProgram(*options, program); },
            [] { return timeGetTime(); });
    }
    m_pTestPlay->TestPlay(wholeGame);
}

bool cTestPlayWindow::StageOpen()
{
    // m_pProject is null until the first test play command, and the answer is then false.
    return m_pProject && m_pProject->state.m_bStageOpen != 0;
}

bool cTestPlayWindow::HasHero()
{
    return m_pProject && m_pProject->stage.HasHero();
}

bool cTestPlayWindow::SaveStage()
{
    return lpMainWindow && lpMainWindow->SaveStage(1) != 0;
}

bool cTestPlayWindow::SaveCommonPalette()
{
    return lpMainWindow && lpMainWindow->Files().SaveCommonPalette() != 0;
}

void cTestPlayWindow::ClearUndo()
{
    if (lpMainWindow)
        lpMainWindow->ClearUndo();
}

void cTestPlayWindow::GameEnded()
{
    // The undo state is set up again before the main window updates its undo controls, so that
    // they show the new state. A stage without a path keeps its undo state.
    if (m_pProject && !m_pProject->state.m_strStagePath.empty())
        m_pProject->state.InitUndo(m_pProject->stage);
    if (!lpMainWindow)
        return;
    lpMainWindow->UpdateUndoControls();
    if (lpMainWindow->m_hWnd)
        lpMainWindow->m_hWnd->activateWindow();
}

void cTestPlayWindow::Deactivate()
{
    bAppActive = 0;
}

std::string cTestPlayWindow::MissingGameHint()
{
    return m_pProject ? GameProgramMissingHint(m_pProject->options) : std::string();
}

WindowRef cTestPlayWindow::MainOwner()
{
    return lpMainWindow ? static_cast<WindowRef>(lpMainWindow->m_hWnd) : nullptr;
}

WindowRef cTestPlayWindow::FrameOwner()
{
    return hFrameWnd;
}

bool cTestPlayWindow::OpenSocket()
{
    // One socket serves every start; later launches find it open and reuse its path.
    if (m_nSocket >= 0)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string pattern = std::string(runtime && *runtime ? runtime : "/tmp") + "/pellicor-editor-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable copy with its own
    // terminating zero.
    std::vector<char> folder(pattern.begin(), pattern.end());
    folder.push_back(0);
    if (!::mkdtemp(folder.data())) {  // mode 0700
        WriteLog("test play: no private folder for the notice socket: %s", std::strerror(errno));
        return false;
    }
    // Stored before the remaining steps, so that CloseSocket can remove the folder if one of them
    // fails.
    m_strFolder = folder.data();
    const std::string path = m_strFolder + "/notice";
    sockaddr_un address{};
    // The >= keeps one byte for the terminating zero, which the zeroed address supplies after the
    // copy.
    if (path.size() >= sizeof address.sun_path) {
        WriteLog("test play: the notice socket's path is too long: %s", path.c_str());
        CloseSocket();
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    m_nSocket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    // SO_PASSCRED is set before bind gives the socket a name, so that no datagram can come in
    // without the sender's credentials attached.
    if (m_nSocket < 0 || ::setsockopt(m_nSocket, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0 ||
        ::bind(m_nSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Logged before CloseSocket, whose own system calls could change errno.
        WriteLog("test play: no notice socket: %s", std::strerror(errno));
        CloseSocket();
        return false;
    }
    // Set only after bind succeeded: a path that is not empty means there is a socket file to
    // unlink.
    m_strSocketPath = path;
    m_pNotifier = new QSocketNotifier(m_nSocket, QSocketNotifier::Read);
    QObject::connect(m_pNotifier, &QSocketNotifier::activated, [this] { ReadNotices(); });
    return true;
}

// Copes with a half-opened state and with a second call, since each member is tested or may be
// null and is reset afterwards. The notifier goes before the descriptor it watches, and the socket
// file before its folder, because rmdir removes only an empty one.
void cTestPlayWindow::CloseSocket()
{
    delete m_pNotifier;
    m_pNotifier = nullptr;
    delete m_pReaper;
    m_pReaper = nullptr;
    if (m_nSocket >= 0)
        ::close(m_nSocket);
    m_nSocket = -1;
    if (!m_strSocketPath.empty())
        ::unlink(m_strSocketPath.c_str());
    if (!m_strFolder.empty())
        ::rmdir(m_strFolder.c_str());
    m_strSocketPath.clear();
    m_strFolder.clear();
}

void cTestPlayWindow::ReadNotices()
{
    // One activation may stand for several datagrams, so the queue is read until recvmsg fails, as
    // it does when nothing is left. A datagram longer than 64 bytes is cut to that length.
    for (;;) {
        uint8_t bytes[64];
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
        iovec part{bytes, sizeof bytes};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t got = ::recvmsg(m_nSocket, &message, MSG_DONTWAIT);
        if (got < 0)
            return;
        // The sender's process id as the kernel gives it, not as the datagram says.
        int32_t sender = 0;
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c))
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS) {
                ucred credentials{};
                std::memcpy(&credentials, CMSG_DATA(c), sizeof credentials);
                sender = credentials.pid;
            }
        // The process id parsed from the datagram is not used; OnNotice gets the kernel's, or 0 if
        // no credentials came.
        int32_t kind = 0, value = 0, pid = 0;
        if (m_pTestPlay && ParseGameNotice(bytes, static_cast<size_t>(got), kind, value, pid))
            m_pTestPlay->OnNotice(kind, sender);
    }
}

void cTestPlayWindow::ReapChildren()
{
    for (auto it = m_Children.begin(); it != m_Children.end();) {
        int status = 0;
        // Each child is asked for by its own id and not with -1, which would also collect children
        // started elsewhere in the editor.
        const pid_t done = ::waitpid(*it, &status, WNOHANG);
        // 0 means still running. The child's id and an error both drop the entry, so an id that
        // can no longer be waited for does not stay in the list.
        if (done == 0) {
            ++it;
            continue;
        }
        // Copied first, because erase invalidates the element that the iterator points to.
        const int32_t pid = *it;
        it = m_Children.erase(it);
        if (m_pTestPlay)
            m_pTestPlay->OnChildExit(pid);
    }
    if (m_Children.empty() && m_pReaper)
        m_pReaper->stop();
}

bool cTestPlayWindow::Launch(const std::string& program, const std::vector<std::string>& arguments, int32_t& pid)
{
    // A bare name such as game becomes ./game, so it plainly means a file in the current folder.
    std::string path = ResolvePath(program);
    if (path.find('/') == std::string::npos)
        path = "./" + path;
    // The stage as the file system names it, as a shell passes it too.
    std::vector<std::string> argv = {path};
    for (const std::string& argument : arguments)
        argv.push_back(ResolvePath(argument));
    ReportProgramStart(argv);

    std::vector<std::string> environment;
    // An inherited socket variable is left out, so the child cannot see two values or an outdated
    // one. The test for = after the name keeps longer names that merely begin the same way.
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, kSocketVariable, std::strlen(kSocketVariable)) != 0 ||
            (*e)[std::strlen(kSocketVariable)] != '=')
            environment.emplace_back(*e);
    // Without a socket the game still starts; it sends no notices, but its exit is noticed by the
    // timer.
    if (OpenSocket())
        environment.push_back(std::string(kSocketVariable) + "=" + m_strSocketPath);

    // These arrays point into the strings of argv and environment, so neither list may change
    // between here and posix_spawn. Both arrays must end with a null pointer.
    std::vector<char*> args, envp;
    for (std::string& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t child = 0;
    const int error = ::posix_spawn(&child, path.c_str(), nullptr, nullptr, args.data(), envp.data());
    // posix_spawn returns the error number itself, and pid is left unset on this path.
    if (error != 0) {
        WriteLog("test play: %s cannot be started: %s", path.c_str(), std::strerror(error));
        return false;
    }
    pid = child;
    m_Children.push_back(child);
    // Missing on the first start, and also after a failed OpenSocket, whose cleanup deletes the
    // timer.
    if (!m_pReaper) {
        m_pReaper = new QTimer;
        m_pReaper->setInterval(100);
        QObject::connect(m_pReaper, &QTimer::timeout, [this] { ReapChildren(); });
    }
    m_pReaper->start();
    return true;
}

void RegisterTestPlayWindow(cEditorWindows& windows)
{
    windows.Register(std::make_unique<cTestPlayWindow>());
}
