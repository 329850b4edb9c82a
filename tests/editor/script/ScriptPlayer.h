#pragma once
#include "QtDialogs.h"
#include "QtWin.h"
#include "Script.h"

#include <QMenu>
#include <QMimeData>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <fstream>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>


// Plays a script into the running editor through synthesized Qt events, answers its
// boxes and file dialogs through the Qt layer's test hooks, and writes the log: one UTF-8
// line for each script line run, box, beep, file dialog, window shown or hidden, and at
// the end the state of every menu item and the exit code.
class ScriptPlayer : public QObject {
public:
    static constexpr int kScriptFailed = 2;
    // The editor's progress window, shown while it works.
    static constexpr int32_t kNoticeWindow = 132;
    static constexpr int kWaitFileMs = 60000;  // at most, for a wait-file line

    struct Options {
        int stepMs = 20;          // between two lines, for the editor's posted work
        int endTimeoutMs = 5000;  // after the script, for the editor to end
        // A line that cannot be carried out, after the log is written; the program ends
        // here with kScriptFailed (tests stop their event loop instead).
        std::function<void()> fatal;
    };

    ScriptPlayer(std::vector<ScriptLine> lines, const std::string& logPath, Options options);
    ScriptPlayer(std::vector<ScriptLine> lines, const std::string& logPath);
    ~ScriptPlayer() override;

    // Takes the hooks and starts the lines once the event loop runs (the application
    // object may not exist yet).
    void Install();
    // After the editor ended: lines left or answers unused are a failure; then the menu
    // states and the exit line. The exit code of the drive.
    int Finish(int exitCode);

    bool Failed() const { return failed_; }
    bool LogOpen() const { return log_.is_open(); }

    bool eventFilter(QObject* object, QEvent* event) override;

private:
    struct Tracked {
        QPointer<QWidget> widget;
        int32_t id = 0;
        bool top = false;
        bool visible = false;
    };
    struct Answer {
        const ScriptLine* line;
    };

    void Start();
    void Tick();
    bool NoticeShown() const;
    void Run(const ScriptLine& line);
    void EndOfScript();
    void Fail(const ScriptLine* line, const std::string& reason);
    void WriteEnd(int exitCode);

    // Log lines: fields joined by tabs, each in UTF-8 with line breaks as "\n".
    void Log(const std::vector<std::string>& fields);
    static std::string Text(const QString& text);

    int32_t DialogNumberOf(QWidget* widget) const;
    void Shown(QWidget* widget);
    void Hidden(QWidget* widget);
    Tracked* Find(QWidget* widget);
    // The shown window of the line, checked against a modal window; null after a failure.
    QWidget* WindowOf(const ScriptLine& line, const ScriptWindow& window);
    QWidget* ControlOf(const ScriptLine& line, QWidget* window, int32_t id);
    std::vector<QWidget*> TopWindows();
    std::vector<std::string> MenuLines();
    void Activate(QWidget* window);

    void Command(const ScriptLine& line);
    void Keys(const ScriptLine& line);
    void Mouse(const ScriptLine& line);
    void Type(const ScriptLine& line);
    void Close(const ScriptLine& line);
    void Drag(const ScriptLine& line);
    void Dump(const ScriptLine& line);
    void Drop(const ScriptLine& line);
    // Opens the menus down to the item and clicks it, as the user does; an item of a menu
    // that no menu bar holds is triggered.
    void ChooseMenuItem(const ScriptLine& line, QWidget* window, QAction* action);
    bool ClickMenuItem(const ScriptLine& line, QMenu* menu, QAction* action);
    // Activates the window again when a closed menu still holds the activation.
    void BackFromMenu(QWidget* window);
    // False (the line fails) when the menu went while its item was handled.
    bool MenuOutlivedItsHandler(const ScriptLine& line, const QPointer<QMenu>& menu);
    void SendKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text);
    void SendMouse(QWidget* target, int type, const QPoint& local, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void Send(QWidget* target, QEvent* event);

    int OnBox(const std::string& text, const std::string& caption, uint32_t type);
    bool OnFile(FileDialogKind kind, const FileDialogRequest& request, std::vector<std::string>& chosen);

    static QPoint CursorPos();
    static MouseButtons Buttons();

    std::vector<ScriptLine> lines_;
    Options options_;
    std::ofstream log_;
    size_t next_ = 0;
    int waitedFileMs_ = 0;  // how long the current wait-file line has waited
    bool started_ = false;
    bool ended_ = false;  // the script's end was reached
    bool failed_ = false;
    bool closed_ = false;  // the exit line is written
    std::deque<const ScriptLine*> boxAnswers_;
    std::deque<const ScriptLine*> fileAnswers_;
    std::list<Tracked> tracked_;
    std::vector<std::string> lastMenu_;
    std::deque<std::unique_ptr<QEvent>> sent_;
    std::deque<std::unique_ptr<QMimeData>> dropped_;  // the data of the drops  // kept: the layer tells events apart by address
    QPoint cursor_;
    QPointer<QWidget> menuOwner_;  // the window whose menu was chosen from last
    bool left_ = false, right_ = false;
};
