/*
 * Plays parsed script lines on the running editor by sending it Qt events, and logs what happens
 * as tab-separated lines. Install sets the hooks and an application-wide event filter and queues
 * Start; from then on Tick plays one line at a time from timers, which also fire inside the loop
 * of a modal window. The filter keeps tracked_ up to date, and the actions look up their windows
 * there. Scripted answers wait in two queues until OnBox or OnFile takes them in order. Fail ends
 * the run at the first error; Finish settles the exit code once the editor has returned.
 */
#include "ScriptPlayer.h"

#include "Window.h"
#include "framework/ShiftJis.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

// The toolkit's own step for a key from the window system: the shortcut map sees it
// before the focused widget does (exported for its test library).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text = QString(), bool autorep = false,
                                               ushort count = 1);

namespace {

// The installed player. The cursor and mouse button sources are static functions that carry no
// object, so they reach the player through this pointer.
ScriptPlayer* g_player = nullptr;
ScriptPlayer* g_pending = nullptr;  // started when the application object is made

// Qt calls this while the application object is being made, so Install now finds an instance and
// goes all the way. With no player pending it does nothing.
void StartPending()
{
    if (ScriptPlayer* player = g_pending) {
        g_pending = nullptr;
        player->Install();
    }
}

const char* AnswerName(int answer)
{
    switch (answer) {
    case IDYES: return "YES";
    case IDNO: return "NO";
    case IDCANCEL: return "CANCEL";
    default: return "OK";
    }
}

// The mask drops the bits for icon and default button and leaves the button set. A type outside
// the three named sets is treated as a box with OK alone.
bool BoxHasButton(uint32_t type, int answer)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return answer == IDOK || answer == IDCANCEL;
    case MB_YESNO: return answer == IDYES || answer == IDNO;
    case MB_YESNOCANCEL: return answer == IDYES || answer == IDNO || answer == IDCANCEL;
    default: return answer == IDOK;
    }
}

std::string Sjis(const std::string& sjis)
{
    return SjisToUtf8(sjis);
}

// A widget is within itself, and a null widget is within nothing. parentWidget goes on past the
// edge of a window to its owner, so a dialog owned by the modal window counts as within it.
bool IsWithin(const QWidget* widget, const QWidget* ancestor)
{
    for (; widget; widget = widget->parentWidget())
        if (widget == ancestor)
            return true;
    return false;
}

// The numeric objectName of a widget or action (0 for none).
int32_t IdOf(const QObject* object)
{
    bool ok = false;
    uint id = object->objectName().toUInt(&ok);
    // Names that are not plain decimal numbers fail the conversion, and numbers above 65535 are
    // refused, so "okButton" and "70000" both give 0.
    return ok && id <= 0xFFFF ? static_cast<int32_t>(id) : 0;
}

// An action may sit in a menu and a toolbar at once; one menu among its holders is enough.
bool IsMenuAction(const QAction* action)
{
    for (QObject* object : action->associatedObjects())
        if (qobject_cast<QMenu*>(object))
            return true;
    return false;
}

// The text a key press carries, as the keyboard gives it.
QString KeyText(int key, Qt::KeyboardModifiers modifiers)
{
    // With Ctrl or Alt held the key carries no text, so an edit field does not insert a letter for
    // a shortcut such as Ctrl+C.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier))
        return {};
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        QChar c(static_cast<char16_t>('a' + (key - Qt::Key_A)));
        return (modifiers & Qt::ShiftModifier) ? QString(c.toUpper()) : QString(c);
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return QString(QChar(static_cast<char16_t>('0' + (key - Qt::Key_0))));
    switch (key) {
    case Qt::Key_Space: return QStringLiteral(" ");
    case Qt::Key_Return: return QStringLiteral("\r");
    case Qt::Key_Tab: return QStringLiteral("\t");
    case Qt::Key_Backspace: return QStringLiteral("\b");
    case Qt::Key_Escape: return QString(QChar(0x1B));
    default: return {};
    }
}

}  // namespace

ScriptPlayer::ScriptPlayer(std::vector<ScriptLine> lines, const std::string& logPath, Options options)
    : lines_(std::move(lines)), options_(std::move(options)), log_(logPath, std::ios::binary | std::ios::trunc)
{
}

ScriptPlayer::ScriptPlayer(std::vector<ScriptLine> lines, const std::string& logPath)
    : ScriptPlayer(std::move(lines), logPath, Options())
{
}

ScriptPlayer::~ScriptPlayer()
{
    // Hooks are taken back by the player that set them; a player that was never installed must
    // leave another one's hooks alone. The callbacks hold a bare `this`, so leaving them set would
    // let the editor call into a dead object.
    if (g_player == this) {
        GetDialogTestHooks() = DialogTestHooks();
        SetBeepHook(nullptr);
        SetProgramStartHook(nullptr);
        SetCursorPosSource(nullptr);
        SetMouseButtonSource(nullptr);
        // qApp is null when the application object was destroyed before the player.
        if (qApp)
            qApp->removeEventFilter(this);
        g_player = nullptr;
    }
    // A player destroyed before the application object is made must not be left for StartPending
    // to call.
    if (g_pending == this)
        g_pending = nullptr;
}

void ScriptPlayer::Install()
{
    if (!QCoreApplication::instance()) {
        // The editor makes the application object; the hooks go in as it is made.
        if (!g_pending)
            qAddPreRoutine(StartPending);
        // The routine is registered while nothing is pending, so a second Install before the
        // application exists changes the pending player but adds no second routine.
        g_pending = this;
        return;
    }
    g_player = this;
    DialogTestHooks& hooks = GetDialogTestHooks();
    hooks.messageBox = [this](WindowRef, const std::string& text, const std::string& caption, uint32_t type) {
        return OnBox(text, caption, type);
    };
    hooks.fileDialog = [this](FileDialogKind kind, const FileDialogRequest& request, std::vector<std::string>& chosen) {
        return OnFile(kind, request, chosen);
    };
    SetBeepHook([this] { Log({"beep"}); });
    SetProgramStartHook([this](const std::vector<std::string>& argv) {
        // A program's arguments are paths as the file system names them.
        std::vector<std::string> fields = {"process"};
        for (const std::string& arg : argv)
            fields.push_back(arg);
        Log(fields);
    });
    SetCursorPosSource(&ScriptPlayer::CursorPos);
    SetMouseButtonSource(&ScriptPlayer::Buttons);
    // A filter on the application object sees the events of all widgets in the main thread,
    // including windows that are made later.
    qApp->installEventFilter(this);
    // The lines start from the event loop: the editor's start-up is over by then.
    QMetaObject::invokeMethod(this, [this] { Start(); }, Qt::QueuedConnection);
}

QPoint ScriptPlayer::CursorPos()
{
    return g_player ? g_player->cursor_ : QPoint();
}

MouseButtons ScriptPlayer::Buttons()
{
    MouseButtons buttons;
    if (g_player) {
        buttons.left = g_player->left_;
        buttons.right = g_player->right_;
    }
    return buttons;
}

void ScriptPlayer::Start()
{
    // Install may queue this more than once; a second run would start a second chain of ticks and
    // play lines at double pace.
    if (started_)
        return;
    started_ = true;
    Tick();
}

// One step of the script. The checks come in a fixed order: a run that is over, the menu snapshot,
// the notice window, the end of the script, a file that is still missing, and then the next line.
void ScriptPlayer::Tick()
{
    if (failed_ || ended_)
        return;
    // The last menu state seen is kept for WriteEnd, since by then the windows may be gone and
    // MenuLines empty.
    if (std::vector<std::string> menu = MenuLines(); !menu.empty())
        lastMenu_ = std::move(menu);
    // Behind its notice window the editor is at work and takes no input, as for a user:
    // the line waits until the notice is gone.
    if (NoticeShown()) {
        // At least 1 ms, so that a step of 0 does not turn the wait into a busy loop of zero
        // timers.
        QTimer::singleShot(std::max(options_.stepMs, 1), this, [this] { Tick(); });
        return;
    }
    if (next_ >= lines_.size()) {
        EndOfScript();
        return;
    }
    // A wait-file line holds the script until its file is there.
    if (const ScriptLine& waiting = lines_[next_];
        waiting.action == ScriptAction::WaitFile && !QFileInfo::exists(QString::fromStdString(waiting.text))) {
        // Counts the planned steps, not the clock, so the real wait can be longer when the event
        // loop is busy.
        if (waitedFileMs_ >= kWaitFileMs) {
            Fail(&waiting, "the file did not appear within 60 s");
            return;
        }
        if (waitedFileMs_ == 0)
            Log({"waiting", std::to_string(waiting.number), waiting.source});
        // The step of at least 1 ms moves the count off 0 in the first round, which is why the
        // "waiting" line above is logged once for each wait.
        waitedFileMs_ += std::max(options_.stepMs, 1);
        QTimer::singleShot(std::max(options_.stepMs, 1), this, [this] { Tick(); });
        return;
    }
    waitedFileMs_ = 0;
    // next_ moves on before the line runs. Run may enter a nested event loop in which Tick is
    // called again, and that call must find the following line, not this one.
    const ScriptLine& line = lines_[next_++];
    // The next line is due before this one runs: a modal window it opens runs the rest.
    int delay = line.action == ScriptAction::Wait ? line.value : options_.stepMs;
    // For `wait 500` the pause is made here: the next tick is due after 500 ms and Run has nothing
    // to do.
    QTimer::singleShot(delay, this, [this] { Tick(); });
    Log({"run", std::to_string(line.number), line.source});
    Run(line);
}

bool ScriptPlayer::NoticeShown() const
{
    for (const Tracked& t : tracked_)
        if (t.widget && t.top && t.visible && t.id == kNoticeWindow)
            return true;
    return false;
}

void ScriptPlayer::Run(const ScriptLine& line)
{
    // The closed menu may have been activated after the last line finished, so the activation is
    // put right before each line.
    BackFromMenu(menuOwner_);
    switch (line.action) {
    case ScriptAction::Command: Command(line); break;
    case ScriptAction::Key: Keys(line); break;
    case ScriptAction::Press:
    case ScriptAction::Move:
    case ScriptAction::Release:
    case ScriptAction::Click:
    case ScriptAction::DoubleClick: Mouse(line); break;
    case ScriptAction::Type: Type(line); break;
    // The queue points into lines_, which must not change while the script plays. An answer has to
    // stand before the line that opens its box: `answer-box YES` first, then the command.
    case ScriptAction::AnswerBox: boxAnswers_.push_back(&line); break;
    case ScriptAction::AnswerFile: fileAnswers_.push_back(&line); break;
    case ScriptAction::Wait:
    case ScriptAction::WaitFile: break;
    case ScriptAction::Close: Close(line); break;
    case ScriptAction::Dump: Dump(line); break;
    case ScriptAction::Drop: Drop(line); break;
    case ScriptAction::Drag: Drag(line); break;
    }
}

void ScriptPlayer::EndOfScript()
{
    // Set first, so that a tick still to come finds the script over and does not close the editor
    // twice.
    ended_ = true;
    // A modal window left open would block the main window, so the script has to deal with it
    // itself.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        Fail(nullptr, "the script ended with the modal window " + std::to_string(DialogNumberOf(modal)) + " open");
        return;
    }
    // The editor still runs: its main window is closed as by the user.
    for (const Tracked& t : tracked_)
        if (t.widget && t.top && t.visible && t.id == 104) {
            Log({"end", "close"});
            t.widget->close();
            // Closing can remove entries from tracked_, so the loop ends here and does not step on
            // from an entry that may be gone.
            break;
        }
    // Bound to this player: the timer fires if the event loop is still running when the time is
    // up, and is dropped if the player is destroyed first.
    QTimer::singleShot(options_.endTimeoutMs, this,
                       [this] { Fail(nullptr, "the editor did not end after the script"); });
}

void ScriptPlayer::Fail(const ScriptLine* line, const std::string& reason)
{
    // The first failure counts. Later ones, often its consequences, add nothing to the log.
    if (failed_)
        return;
    failed_ = true;
    std::string message = line ? "line " + std::to_string(line->number) + ": " + line->source + ": " + reason : reason;
    Log({"error", message});
    std::fprintf(stderr, "pellicor-editor-script: %s\n", message.c_str());
    WriteEnd(kScriptFailed);
    // With a fatal callback Fail returns to its caller, so callers must stop their own work after
    // it and may not rely on the process ending.
    if (options_.fatal) {
        options_.fatal();
        return;
    }
    // Fail can be called deep inside nested event loops and handlers. _exit leaves from there
    // without running destructors, and it does not flush stdio, so that is done by hand; the log
    // file was flushed line by line in Log.
    std::fflush(nullptr);
    ::_exit(kScriptFailed);
}

int ScriptPlayer::Finish(int exitCode)
{
    // Reached after a failure when the fatal callback let the editor go on; the log already has
    // its end.
    if (failed_)
        return kScriptFailed;
    // A start-up failure leaves the lines unplayed; otherwise every line had its turn.
    if (exitCode != 1 && next_ < lines_.size()) {
        // next_ is the first line that had no turn, so the message names it.
        Fail(&lines_[next_], "the editor had ended");
        return kScriptFailed;
    }
    // An answer nobody asked for means the expected box did not come. The front of the queue is
    // the oldest unused one.
    if (!boxAnswers_.empty()) {
        Fail(boxAnswers_.front(), "no message box came for this answer");
        return kScriptFailed;
    }
    if (!fileAnswers_.empty()) {
        Fail(fileAnswers_.front(), "no file dialog came for this answer");
        return kScriptFailed;
    }
    WriteEnd(exitCode);
    return exitCode;
}

void ScriptPlayer::WriteEnd(int exitCode)
{
    // A window still on screen gives a fresh state; otherwise the snapshot from the last tick is
    // written.
    if (std::vector<std::string> menu = MenuLines(); !menu.empty())
        lastMenu_ = std::move(menu);
    // These lines already hold their tabs. Passed through Log as one field, the tabs would be
    // escaped.
    for (const std::string& line : lastMenu_)
        log_ << line << '\n';
    Log({"exit", std::to_string(exitCode)});
    // Set after the exit line, which makes it the last one: windows that close later log nothing.
    closed_ = true;
}

void ScriptPlayer::Log(const std::vector<std::string>& fields)
{
    if (closed_)
        return;
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i)
            line += '\t';
        // Tabs and line breaks inside a field are written as \t and \n, so that one record stays
        // on one line with its columns intact. Carriage returns are dropped, which makes CRLF and
        // LF texts look the same.
        for (char c : fields[i]) {
            if (c == '\r')
                continue;
            if (c == '\n')
                line += "\\n";
            else if (c == '\t')
                line += "\\t";
            else
                line += c;
        }
    }
    log_ << line << '\n';
    // Flushed for each record, so the log is complete up to the last event even when the process
    // ends abruptly.
    log_.flush();
}

std::string ScriptPlayer::Text(const QString& text)
{
    return text.toStdString();
}

// ---- windows

int32_t ScriptPlayer::DialogNumberOf(QWidget* widget) const
{
    // A cWindow is known by its template id, whether it is a top window or a page inside one.
    // Another widget needs to be a window with a numeric name; a plain control gives 0 and is not
    // tracked.
    if (auto* window = dynamic_cast<cWindow*>(GetMessageTarget(widget)))
        return window->m_wTemplateId;
    return widget->isWindow() ? IdOf(widget) : 0;
}

ScriptPlayer::Tracked* ScriptPlayer::Find(QWidget* widget)
{
    for (Tracked& t : tracked_)
        if (t.widget == widget)
            return &t;
    return nullptr;
}

void ScriptPlayer::Shown(QWidget* widget)
{
    Tracked* t = Find(widget);
    if (!t) {
        int32_t id = DialogNumberOf(widget);
        if (!id)
            return;
        // The number and the top flag are fixed at the first showing; a later change of either is
        // not followed.
        tracked_.push_back({widget, id, widget->isWindow(), false});
        t = &tracked_.back();
        // tracked_ is a linked list, so the address of an entry stays good while others are added
        // and removed, and the lambda may keep it.
        Tracked* entry = t;
        connect(widget, &QObject::destroyed, this, [this, entry] {
            // If Hidden has logged the close already, `visible` is false here, so one opening gets
            // one close line.
            if (entry->top && entry->visible)
                Log({"window", "close", std::to_string(entry->id)});
            tracked_.remove_if([entry](const Tracked& other) { return &other == entry; });
        });
    }
    // Qt can send Show again to a widget that is already shown; the opening is logged once.
    if (t->visible)
        return;
    t->visible = true;
    if (t->top)
        Log({"window", "open", std::to_string(t->id), Text(widget->windowTitle())});
}

void ScriptPlayer::Hidden(QWidget* widget)
{
    Tracked* t = Find(widget);
    if (!t || !t->visible)
        return;
    // The entry itself stays in place, so a window shown again keeps its old rank when `103.2` is
    // counted.
    t->visible = false;
    if (t->top)
        Log({"window", "close", std::to_string(t->id)});
}

bool ScriptPlayer::eventFilter(QObject* object, QEvent* event)
{
    if (!object->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(object);
    switch (event->type()) {
    case QEvent::Show: Shown(widget); break;
    case QEvent::Hide: Hidden(widget); break;
    case QEvent::WindowTitleChange:
        // A title set before the window is shown appears in its "open" line instead.
        if (Tracked* t = Find(widget); t && t->top && t->visible)
            Log({"window", "title", std::to_string(t->id), Text(widget->windowTitle())});
        break;
    default: break;
    }
    // False in every case: the filter watches, and the editor gets its events unchanged.
    return false;
}

std::vector<QWidget*> ScriptPlayer::TopWindows()
{
    std::vector<QWidget*> windows;
    for (const Tracked& t : tracked_)
        if (t.widget && t.top && t.visible)
            windows.push_back(t.widget);
    return windows;
}

QWidget* ScriptPlayer::WindowOf(const ScriptLine& line, const ScriptWindow& window)
{
    int32_t seen = 0;
    QWidget* found = nullptr;
    // `++seen` is evaluated for shown windows of the right number alone. For 103.2 the first shown
    // 103 makes it 1, the second makes it 2 and is the one found. Embedded windows count as well,
    // as `top` is not asked for.
    for (const Tracked& t : tracked_)
        if (t.widget && t.visible && t.id == window.id && ++seen == window.index) {
            found = t.widget;
            break;
        }
    std::string name = std::to_string(window.id) + (window.index > 1 ? "." + std::to_string(window.index) : "");
    if (!found) {
        Fail(&line, "no window " + name + " is shown");
        return nullptr;
    }
    // A user cannot reach a window behind a modal one, so the line fails. The modal window itself
    // and the windows it owns stay within reach.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && !IsWithin(found, modal)) {
        Fail(&line, "window " + name + " is blocked by the modal window " + std::to_string(DialogNumberOf(modal)));
        return nullptr;
    }
    return found;
}

QWidget* ScriptPlayer::ControlOf(const ScriptLine& line, QWidget* window, int32_t id)
{
    // Control 0 means the window itself, and the checks for hidden and disabled below do not apply
    // to it.
    if (!id)
        return window;
    const QString name = QString::number(id);
    QWidget* control = window->findChild<QWidget*>(name);
    if (!control) {
        // A toolbar button: its action carries the command id.
        for (QToolBar* bar : window->findChildren<QToolBar*>())
            for (QAction* action : bar->actions())
                if (action->objectName() == name)
                    control = bar->widgetForAction(action);
    }
    std::string where = " of window " + std::to_string(DialogNumberOf(window));
    if (!control) {
        Fail(&line, "no control " + std::to_string(id) + where);
        return nullptr;
    }
    // isVisible and isEnabled take the parents into account, so a control on a hidden page or in a
    // disabled group fails too, as it would for a user.
    if (!control->isVisible()) {
        Fail(&line, "control " + std::to_string(id) + where + " is hidden");
        return nullptr;
    }
    if (!control->isEnabled()) {
        Fail(&line, "control " + std::to_string(id) + where + " is disabled");
        return nullptr;
    }
    return control;
}

void ScriptPlayer::Activate(QWidget* window)
{
    QWidget* top = window->window();
    // Skipped for a window that is active already, so that a line causes no needless activation.
    // activateWindow asks the window system, while setActiveWindow makes the change in Qt at once.
    if (QApplication::activeWindow() != top) {
        top->activateWindow();
        QApplication::setActiveWindow(top);
    }
}

std::vector<std::string> ScriptPlayer::MenuLines()
{
    std::vector<std::string> lines;
    for (const Tracked& t : tracked_) {
        if (!t.widget || !t.top || !t.visible)
            continue;
        // Several actions of a window may share a number; the first one found is reported. The
        // list starts anew for each window, so the same number can appear once under each of them.
        std::vector<int32_t> seen;
        for (QAction* action : t.widget->findChildren<QAction*>()) {
            int32_t id = IdOf(action);
            if (!id || !IsMenuAction(action) || std::find(seen.begin(), seen.end(), id) != seen.end())
                continue;
            seen.push_back(id);
            lines.push_back("menu\t" + std::to_string(t.id) + "\t" + std::to_string(id) + "\t" +
                            (action->isEnabled() ? "enabled" : "disabled") + "\t" +
                            (action->isChecked() ? "checked" : "unchecked"));
        }
    }
    return lines;
}

// ---- actions

void ScriptPlayer::Command(const ScriptLine& line)
{
    // Looks for a menu item first, in all candidate windows, and then for an accelerator. A modal
    // window is the sole candidate while it is open; otherwise the active window comes before the
    // other top windows.
    const QString name = QString::number(line.value);
    std::vector<QWidget*> windows;
    if (QWidget* modal = QApplication::activeModalWidget())
        windows.push_back(modal);
    else {
        // A menu that was open last is no window of its own: its items are its window's.
        if (QWidget* active = QApplication::activeWindow(); active && !qobject_cast<QMenu*>(active))
            windows.push_back(active);
        for (QWidget* w : TopWindows())
            if (std::find(windows.begin(), windows.end(), w) == windows.end())
                windows.push_back(w);
    }
    for (QWidget* window : windows)
        for (QAction* action : window->findChildren<QAction*>(name)) {
            if (!IsMenuAction(action))
                continue;
            // A disabled item fails the line at once. The search does not go on to an accelerator
            // with the same command.
            if (!action->isEnabled()) {
                Fail(&line, "menu item " + std::to_string(line.value) + " is disabled");
                return;
            }
            ChooseMenuItem(line, window, action);
            return;
        }
    for (QWidget* window : windows) {
        auto* target = dynamic_cast<cWindow*>(GetMessageTarget(window));
        if (!target)
            continue;
        for (const cWindow::AccelEntry& entry : target->Accelerators()) {
            if (!entry.table)
                continue;
            for (const Accel& accel : *entry.table)
                if (accel.command == line.value) {
                    // In WM_COMMAND a high word of 1 says that the command came from an
                    // accelerator; a menu item has 0. An entry without its own target sends to the
                    // window that holds it. The return comes right after, as the handler may
                    // change the tables being walked.
                    SendMessage(entry.target ? entry.target : window, WM_COMMAND, MakeWParam(accel.command, 1), 0);
                    return;
                }
        }
    }
    Fail(&line, "no menu item or accelerator has this command");
}

void ScriptPlayer::ChooseMenuItem(const ScriptLine& line, QWidget* window, QAction* action)
{
    // The way down from the menu bar: its title, the submenus, the item.
    std::vector<QAction*> path = {action};
    QMenuBar* bar = nullptr;
    // Climbs from the item to the bar. For Open in the File menu, the first round finds that menu
    // and puts its title action in front, giving {File, Open}; the second finds the menu bar
    // holding File and stops. A menu that nothing holds leaves `up` null and ends the climb
    // without a bar.
    for (QAction* step = action; step && !bar;) {
        QAction* up = nullptr;
        for (QObject* object : step->associatedObjects()) {
            if (auto* menuBar = qobject_cast<QMenuBar*>(object); menuBar && IsWithin(menuBar, window)) {
                bar = menuBar;
                break;
            }
            // A menu whose own title action is the current step is passed over, or the climb would
            // stay where it is.
            if (auto* menu = qobject_cast<QMenu*>(object); menu && menu->menuAction() != step)
                up = menu->menuAction();
        }
        if (!bar && up)
            path.insert(path.begin(), up);
        step = bar ? nullptr : up;
    }
    if (!bar) {
        // An item of a menu that no menu bar holds: of the open popup menu as a click
        // chooses it, else (a popup that opens on a right click) at once.
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (popup && popup->actions().contains(action)) {
            // The item's handler may destroy the window; the guarded pointer then turns null,
            // which BackFromMenu accepts.
            const QPointer<QWidget> owner(window);
            if (ClickMenuItem(line, popup, action))
                BackFromMenu(owner);
        } else
            action->trigger();
        return;
    }
    Activate(window);
    const QPointer<QWidget> owner(window);
    // The menu bar opens the menu of the title pressed on.
    const QRect title = bar->actionGeometry(path.front());
    // A title with no area, or with its centre outside the bar, is not there to be pressed.
    if (!bar->isVisible() || title.isEmpty() || !bar->rect().contains(title.center())) {
        Fail(&line, "the menu bar does not show the menu of item " + std::to_string(line.value));
        return;
    }
    // Code that asks for the cursor position gets the same point that the events carry.
    cursor_ = bar->mapToGlobal(title.center());
    SendMouse(bar, QEvent::MouseButtonPress, title.center(), Qt::LeftButton, Qt::NoModifier);
    SendMouse(bar, QEvent::MouseButtonRelease, title.center(), Qt::LeftButton, Qt::NoModifier);
    // For {File, Recent, Item}, i = 1 clicks Recent in the File menu and opens its submenu, and i
    // = 2 clicks Item in that submenu. Each round first checks that the menu of the step before is
    // really open.
    for (size_t i = 1; i < path.size(); ++i) {
        QMenu* menu = path[i - 1]->menu();
        if (!menu || !menu->isVisible()) {
            Fail(&line, "the menu of item " + std::to_string(line.value) + " did not open");
            return;
        }
        if (i + 1 < path.size()) {
            // A submenu opens on its item with the Right key.
            if (!ClickMenuItem(line, menu, path[i]))
                return;
            // ClickMenuItem answered true, so the menu still exists here.
            SendKey(menu, Qt::Key_Right, Qt::NoModifier, QString());
        } else if (ClickMenuItem(line, menu, path[i])) {
            BackFromMenu(owner);
        }
    }
}

void ScriptPlayer::BackFromMenu(QWidget* window)
{
    // The window system gives the activation back to the window once its menu has closed
    // (the offscreen one may still activate the closed menu later).
    menuOwner_ = window;
    const auto* menu = qobject_cast<QMenu*>(QApplication::activeWindow());
    // The owner is activated when no popup is open and the active window is missing or is a closed
    // menu. A dialog that the item opened therefore keeps its activation.
    if (!QApplication::activePopupWidget() && window && window->isVisible() &&
        (!QApplication::activeWindow() || (menu && !menu->isVisible())))
        Activate(window);
}

// False means that Fail has been called, because the item was not shown or the menu did not live
// through its handler.
bool ScriptPlayer::ClickMenuItem(const ScriptLine& line, QMenu* menu, QAction* action)
{
    const QRect item = menu->actionGeometry(action);
    if (item.isEmpty()) {
        Fail(&line, "the open menu does not show item " + std::to_string(line.value));
        return false;
    }
    const QPoint at = item.center();
    cursor_ = menu->mapToGlobal(at);
    QPointer<QMenu> alive(menu);
    SendMouse(menu, QEvent::MouseMove, at, Qt::NoButton, Qt::NoModifier);
    // Any of the three events can run editor code that deletes the menu, so it is checked before
    // each further one. If the item opens a modal window, the release returns after that window
    // has closed, with later lines played in between.
    if (alive)
        SendMouse(menu, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::NoModifier);
    if (alive)
        SendMouse(menu, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoModifier);
    return MenuOutlivedItsHandler(line, alive);
}

bool ScriptPlayer::MenuOutlivedItsHandler(const ScriptLine& line, const QPointer<QMenu>& menu)
{
    // Toolkit code still runs in the menu after its item's handler returns.
    if (menu)
        return true;
    Fail(&line, "the menu was destroyed inside the handler of its own item");
    return false;
}

void ScriptPlayer::Send(QWidget* target, QEvent* event)
{
    // The event is kept in sent_ and not deleted here: Drop still asks its events whether they
    // were accepted after the send has returned.
    sent_.emplace_back(event);
    QCoreApplication::sendEvent(target, event);
}

void ScriptPlayer::SendKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QPointer<QWidget> alive(target);
    // As the window system's keys: the shortcuts (a menu bar's Alt+letter) first.
    if (qt_sendShortcutOverrideEvent(target, 0, key, modifiers, text))
        return;
    if (!alive)
        return;
    Send(target, new QKeyEvent(QEvent::KeyPress, key, modifiers, text));
    // The press may have destroyed the target, for example by closing its dialog.
    if (alive)
        Send(alive, new QKeyEvent(QEvent::KeyRelease, key, modifiers, text));
}

void ScriptPlayer::Keys(const ScriptLine& line)
{
    // The focused control of a window, activated first.
    const auto focusOf = [this](QWidget* window) {
        Activate(window);
        // A focused widget outside the named window does not count; the window itself then takes
        // the keys.
        return window->focusWidget() && IsWithin(window->focusWidget(), window) ? window->focusWidget() : window;
    };
    QWidget* target = nullptr;
    // The target is the window named in the line, else the modal window, else whatever has the
    // focus, else the active window.
    if (line.window.id) {
        QWidget* window = WindowOf(line, line.window);
        if (!window)
            return;
        target = focusOf(window);
    } else if (QWidget* modal = QApplication::activeModalWidget()) {
        target = modal->focusWidget() ? modal->focusWidget() : modal;
    } else {
        target = QApplication::focusWidget();
        if (!target)
            target = QApplication::activeWindow();
        // With no window manager, hiding the active window leaves none active (after a
        // rebuild of the main window, say); a window manager would activate the main window.
        if (!target)
            for (const Tracked& t : tracked_)
                if (t.widget && t.top && t.visible && t.id == 104)
                    target = focusOf(t.widget);
    }
    if (!target) {
        Fail(&line, "no window takes the keys");
        return;
    }
    // Followed from chord to chord, since a key may destroy the widget that got it.
    QPointer<QWidget> alive(target);
    const QPointer<QWidget> owner(target->window());
    for (const ScriptChord& chord : line.chords) {
        // An open menu takes the keys, as it holds the keyboard while it is shown.
        QPointer<QMenu> menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        const bool inMenu = menu;
        if (inMenu)
            alive = menu.data();
        if (!alive) {
            Fail(&line, "the window that took the keys is gone");
            return;
        }
        struct Held {
            bool on;
            int key;
            Qt::KeyboardModifier modifier;
        };
        // Pressed in this order and released in reverse. For Ctrl+Shift+Z the events are Ctrl
        // down, Shift down, Z down and up with both modifiers, Shift up with Ctrl left, Ctrl up
        // with none.
        const Held held[] = {{chord.ctrl, Qt::Key_Control, Qt::ControlModifier},
                             {chord.shift, Qt::Key_Shift, Qt::ShiftModifier},
                             {chord.alt, Qt::Key_Alt, Qt::AltModifier}};
        Qt::KeyboardModifiers modifiers;
        for (const Held& h : held)
            if (h.on) {
                // Added before the press is sent, so the event of a modifier key includes the
                // modifier itself.
                modifiers |= h.modifier;
                Send(alive, new QKeyEvent(QEvent::KeyPress, h.key, modifiers));
            }
        if (alive)
            SendKey(alive, chord.key, modifiers, KeyText(chord.key, modifiers));
        // Checked right after the key, before anything else touches the menu; Enter on an item can
        // run its handler.
        if (inMenu && !MenuOutlivedItsHandler(line, menu))
            return;
        if (inMenu)
            BackFromMenu(owner);
        // The keys go up where the focus is now (in a menu that a mnemonic opened).
        if (auto* opened = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            alive = opened;
        for (int i = 2; i >= 0; --i)
            if (held[i].on && alive) {
                modifiers &= ~held[i].modifier;
                Send(alive, new QKeyEvent(QEvent::KeyRelease, held[i].key, modifiers));
            }
    }
}

void ScriptPlayer::SendMouse(QWidget* target, int type, const QPoint& local, Qt::MouseButton button,
                             Qt::KeyboardModifiers modifiers)
{
    // The held buttons come from left_ and right_, so a caller must set these before it sends: a
    // press reports its own button as held, a release no longer does.
    Qt::MouseButtons buttons;
    if (left_)
        buttons |= Qt::LeftButton;
    if (right_)
        buttons |= Qt::RightButton;
    Send(target, new QMouseEvent(static_cast<QEvent::Type>(type), QPointF(local), QPointF(target->mapToGlobal(local)),
                                 button, buttons, modifiers));
}

void ScriptPlayer::Mouse(const ScriptLine& line)
{
    QWidget* window = WindowOf(line, line.window);
    QWidget* target = window ? ControlOf(line, window, line.control) : nullptr;
    if (!target)
        return;
    const QPoint local(line.x, line.y);
    cursor_ = target->mapToGlobal(local);
    Qt::KeyboardModifiers modifiers;
    if (line.shift)
        modifiers |= Qt::ShiftModifier;
    if (line.ctrl)
        modifiers |= Qt::ControlModifier;
    // For code that asks for the key state instead of reading the event's modifiers. Both keys are
    // let go again at the end of the line.
    SetAsyncKeyDown(VK_SHIFT, line.shift);
    SetAsyncKeyDown(VK_CONTROL, line.ctrl);
    const Qt::MouseButton button = line.right ? Qt::RightButton : Qt::LeftButton;
    // Refers to the member, so the button stays down between lines: after `press`, a `move`
    // reports it as held until `release`.
    bool& held = line.right ? right_ : left_;
    QPointer<QWidget> alive(target);
    auto press = [&](int type) {
        if (!alive)
            return;
        Activate(alive);
        // The user's click gives the focus as the widget's policy says.
        for (QWidget* w = alive; w; w = w->isWindow() ? nullptr : w->parentWidget())
            if (w->focusPolicy() & Qt::ClickFocus) {
                // The nearest widget from the target upwards that takes the focus by click gets
                // it; the climb ends at the window.
                w->setFocus(Qt::MouseFocusReason);
                break;
            }
        held = true;
        if (alive)
            SendMouse(alive, type, local, button, modifiers);
    };
    auto release = [&] {
        // Cleared even when the target is gone, or Buttons would go on reporting a button that was
        // let go.
        held = false;
        if (alive)
            SendMouse(alive, QEvent::MouseButtonRelease, local, button, modifiers);
    };
    switch (line.action) {
    case ScriptAction::Press: press(QEvent::MouseButtonPress); break;
    case ScriptAction::Move: SendMouse(target, QEvent::MouseMove, local, Qt::NoButton, modifiers); break;
    case ScriptAction::Release: release(); break;
    case ScriptAction::Click:
        press(QEvent::MouseButtonPress);
        release();
        break;
    case ScriptAction::DoubleClick:
        press(QEvent::MouseButtonPress);
        release();
        // The second press of a double click arrives as its own event type, so the full row is
        // press, release, double click, release.
        press(QEvent::MouseButtonDblClick);
        release();
        break;
    default: break;
    }
    SetAsyncKeyDown(VK_SHIFT, false);
    SetAsyncKeyDown(VK_CONTROL, false);
}

void ScriptPlayer::Type(const ScriptLine& line)
{
    QWidget* window = WindowOf(line, line.window);
    QWidget* control = window ? ControlOf(line, window, line.control) : nullptr;
    if (!control)
        return;
    // Activate takes any widget and works on the window that holds it.
    Activate(control);
    control->setFocus(Qt::MouseFocusReason);
    // The text replaces what the field holds, as after selecting all of it.
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->selectAll();
    else if (auto* text = qobject_cast<QPlainTextEdit*>(control))
        text->selectAll();
    else if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
    const QString text = QString::fromStdString(line.text);
    QPointer<QWidget> alive(control);
    for (qsizetype i = 0; i < text.size() && alive; ++i) {
        // Characters go out one by one with their text and no known key code, so any script can be
        // typed. A character outside the basic plane takes two UTF-16 units, which are sent
        // together as one text.
        QString piece(text.at(i));
        if (text.at(i).isHighSurrogate() && i + 1 < text.size())
            piece += text.at(++i);
        if (piece == QStringLiteral("\n"))
            SendKey(alive, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        else
            SendKey(alive, Qt::Key_unknown, Qt::NoModifier, piece);
    }
}

void ScriptPlayer::Drop(const ScriptLine& line)
{
    QWidget* window = WindowOf(line, line.window);
    QWidget* target = window ? ControlOf(line, window, line.control) : nullptr;
    if (!target)
        return;
    Activate(target);
    // The window system hands over the full path, as a local file's address.
    const QString path = QDir::cleanPath(QDir::current().absoluteFilePath(QString::fromStdString(line.text)));
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(path)});
    // The drag events point to the data without owning it, so it has to outlive both of them.
    dropped_.emplace_back(data);
    const QPoint at = target->rect().center();
    QPointer<QWidget> alive(target);
    auto* enter = new QDragEnterEvent(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    // Starts as ignored, so isAccepted is true afterwards if a handler took the drag and not by
    // default.
    enter->ignore();
    Send(target, enter);
    if (!enter->isAccepted()) {
        Fail(&line, "the control takes no drop");
        return;
    }
    auto* drop = new QDropEvent(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    drop->ignore();
    if (alive)
        Send(alive, drop);
    if (!alive || !drop->isAccepted())
        Fail(&line, "the drop was not taken");
}

void ScriptPlayer::Close(const ScriptLine& line)
{
    ScriptWindow which = line.window;
    // `close` without a window means the main window. WindowOf still checks it against an open
    // modal one.
    if (!which.id)
        which.id = 104;
    if (QWidget* window = WindowOf(line, which))
        window->window()->close();
}

void ScriptPlayer::Drag(const ScriptLine& line)
{
    // The top window is placed directly, without mouse events; an embedded window moves the one
    // that holds it.
    if (QWidget* window = WindowOf(line, line.window))
        window->window()->move(line.x, line.y);
}

void ScriptPlayer::Dump(const ScriptLine& line)
{
    if (line.menu) {
        // Written past Log for the same reason as in WriteEnd: the tabs are already in the lines.
        for (const std::string& menu : MenuLines())
            log_ << menu << '\n';
        log_.flush();
        return;
    }
    if (line.frames) {
        const auto numbers = [](const QRect& r) {
            return std::to_string(r.x()) + " " + std::to_string(r.y()) + " " + std::to_string(r.width()) + " " +
                   std::to_string(r.height());
        };
        if (QScreen* screen = QGuiApplication::primaryScreen())
            Log({"screen", numbers(screen->availableGeometry())});
        // Goes through Qt's own list, not tracked_, so windows without a number are reported as
        // well, with 0.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && !qobject_cast<QMenu*>(window))
                Log({"frame", std::to_string(DialogNumberOf(window)), numbers(window->frameGeometry()),
                     Text(window->windowTitle())});
        return;
    }
    if (line.buttons) {
        // A button is in sight when it lies whole inside its window and every part between
        // (a scrolled page shows only what its view does).
        const auto inSight = [](QWidget* button) {
            // The rectangle is moved into the coordinates of each parent in turn. A button 80 wide
            // at x = 150 in a page 200 wide reaches 230 and is out of sight.
            QRect seen(QPoint(), button->size());
            for (QWidget* w = button; !w->isWindow(); w = w->parentWidget()) {
                seen.translate(w->pos());
                if (!QRect(QPoint(), w->parentWidget()->size()).contains(seen))
                    return false;
            }
            return true;
        };
        // findChildren also enters dialogs owned by a window, so the test on button->window()
        // keeps a button from being listed under the owner too.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && !qobject_cast<QMenu*>(window))
                for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
                    if (button->window() == window && button->isVisible() && qobject_cast<QPushButton*>(button) &&
                        IdOf(button))
                        Log({"button", std::to_string(DialogNumberOf(window)), std::to_string(IdOf(button)),
                             inSight(button) ? "in sight" : "out of sight", Text(button->text())});
        return;
    }
    QWidget* window = WindowOf(line, line.window);
    if (!window)
        return;
    const std::string id = std::to_string(line.window.id);
    Log({"dump", id, Text(window->windowTitle())});
    for (QWidget* w : window->findChildren<QWidget*>()) {
        int32_t control = IdOf(w);
        // A widget that is itself a window with this number is no control of the dumped one.
        if (!control || DialogNumberOf(w) == control)
            continue;
        std::string kind = "other";
        std::string value;
        // The order matters: check boxes and radio buttons are also QAbstractButton, so they have
        // to be tried before it.
        if (auto* check = qobject_cast<QCheckBox*>(w)) {
            kind = "check";
            value = (check->isChecked() ? "checked " : "unchecked ") + Text(check->text());
        } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
            kind = "radio";
            value = (radio->isChecked() ? "checked " : "unchecked ") + Text(radio->text());
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            kind = "button";
            value = Text(button->text());
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            kind = "edit";
            value = Text(edit->text());
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(w)) {
            kind = "edit";
            value = Text(text->toPlainText());
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            kind = "combo";
            value = std::to_string(combo->currentIndex()) + " " + Text(combo->currentText());
        } else if (auto* list = qobject_cast<QListWidget*>(w)) {
            kind = "list";
            // Row and count; an empty list gives "-1/0" and has no current item to name.
            value = std::to_string(list->currentRow()) + "/" + std::to_string(list->count());
            if (list->currentItem())
                value += " " + Text(list->currentItem()->text());
        } else if (auto* bar = qobject_cast<QScrollBar*>(w)) {
            kind = "scroll";
            value = std::to_string(bar->value());
        } else if (auto* slider = qobject_cast<QSlider*>(w)) {
            kind = "slider";
            value = std::to_string(slider->value());
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            kind = "group";
            value = Text(group->title());
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            kind = label->pixmap().isNull() && !label->text().isEmpty() ? "static" : "picture";
            value = Text(label->text());
        }
        Log({"control", id, std::to_string(control), kind, w->isEnabled() ? "enabled" : "disabled",
             w->isVisible() ? "shown" : "hidden", value});
    }
    // Tool buttons are listed through their actions, which carry the command numbers.
    for (QToolBar* bar : window->findChildren<QToolBar*>())
        for (QAction* action : bar->actions())
            if (int32_t command = IdOf(action))
                Log({"tool", id, std::to_string(command), action->isEnabled() ? "enabled" : "disabled",
                     action->isChecked() ? "checked" : "unchecked"});
}

// ---- hooks

int ScriptPlayer::OnBox(const std::string& text, const std::string& caption, uint32_t type)
{
    // Stands in when the script has no answer ready. That is marked in the log but is no failure.
    int answer = SafeButton(type);
    std::string how = AnswerName(answer);
    if (boxAnswers_.empty()) {
        how += " (unanswered)";
    } else {
        const ScriptLine* line = boxAnswers_.front();
        boxAnswers_.pop_front();
        if (!BoxHasButton(type, line->value)) {
            // The box is logged before the failure, so the log shows which box the answer did not
            // fit.
            Log({"box", Sjis(caption), Sjis(text), how});
            Fail(line, "the box has no such button");
            return answer;
        }
        answer = line->value;
        how = AnswerName(answer);
    }
    Log({"box", Sjis(caption), Sjis(text), how});
    return answer;
}

bool ScriptPlayer::OnFile(FileDialogKind kind, const FileDialogRequest& request, std::vector<std::string>& chosen)
{
    std::string filter;
    // Builds "Maps|*.map|All|*.*" from two pairs.
    for (const auto& [description, patterns] : request.filter)
        filter += (filter.empty() ? "" : "|") + Sjis(description) + "|" + Sjis(patterns);
    const char* name = kind == FileDialogKind::Open ? "open" : kind == FileDialogKind::Save ? "save" : "folder";
    std::vector<std::string> fields = {"file", name, Sjis(request.title), Sjis(request.initialFolder), filter,
                                       Sjis(request.proposedName)};
    // Emptied first, so a cancelled dialog leaves no names from the caller behind.
    chosen.clear();
    if (fileAnswers_.empty()) {
        fields.push_back("cancel (unanswered)");
        Log(fields);
        return false;
    }
    const ScriptLine* line = fileAnswers_.front();
    fileAnswers_.pop_front();
    if (line->cancel) {
        fields.push_back("cancel");
        Log(fields);
        return false;
    }
    // A dialog answers with the full path of the file.
    const QString path = QDir::current().absoluteFilePath(QString::fromStdString(line->text));
    std::string sjis;
    // The editor takes its paths in Shift-JIS; a path with a character that this encoding lacks
    // fails the line.
    if (!QStringToSjis(QDir::cleanPath(path), sjis)) {
        Fail(line, "the path cannot be written in Shift-JIS");
        return false;
    }
    // Logged as the script wrote it, so the record does not depend on the folder of the run.
    fields.push_back(line->text);
    Log(fields);
    chosen.push_back(sjis);
    return true;
}
