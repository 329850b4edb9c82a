#pragma once
#include "app/ProjectLoad.h"

#include <cstdint>

// The editor program's start-up and shutdown over the window layer: report log, single
// instance, project folders and load, the last stage, the windows, the message loop, and
// the two files written at the end.

// Exit codes of the program.
enum EditorExitCode : int { kEditorExitNormal = 0, kEditorExitStartupFailed = 1 };

constexpr const char* kEditorReportLog = "Report_Editor.txt";
// The cause the editor's end gives when the window system ends it.
constexpr const char* kEditorDisplayLostCause = "the window system ended the program (the display's connection broke)";
constexpr const char* kEditorECLog = "EC_Editor.txt";
// The music and sound preview files opened at start.
constexpr const char* kEditorOggFile = "bgm\\Free.ogg";
constexpr const char* kEditorMidiFile = "bgm\\Free.mid";
constexpr const char* kEditorWaveFile = "wave\\free.wav";

// What the window layer does for start-up and shutdown.
class IEditorShell {
public:
    virtual ~IEditorShell() = default;
    // The dialogs' scroll bar ids and the frame window's class; false when it cannot
    // be registered.
    virtual bool RegisterWindowClass() { return true; }
    // The music manager with its one tune; its failure only shows its own box.
    virtual void InitMusic() {}
    // The sound preview set; false only when it cannot be allocated.
    virtual bool InitSoundPreview() { return true; }
    // The bar heights measured at the last run, for window sizes computed before the bars exist.
    virtual void SetFrameMetrics(int32_t toolBarHeight, int32_t statusBarHeight) {}
    virtual IEditorImages& Images() = 0;
    // The frame window, the main window, its palette windows and the group window;
    // false when they cannot be created.
    virtual bool CreateWindows() = 0;
    // Runs the message loop until the program quits; answers the quit code.
    virtual int RunMessageLoop() = 0;
    // Sound preview set, music manager, keyboard hooks.
    virtual void ReleaseSound() {}
};

// The whole program from the report log to the end; the exit code.
int EditorMain(EditorProject& project, IEditorShell& shell);
// Everything between the single-instance check and the message loop; false when
// start-up failed (after its message).
bool InitEditor(EditorProject& project, IEditorShell& shell);
// The end: the last stage path into "e_data\EditConfig.dat" (only after a full start)
// and the common variable names into "data\GValInfo.dat".
void UnInitEditor(EditorProject& project, IEditorShell& shell, bool initDone);

// "e_data\EditConfig.dat" with the report line on failure; the defaults stay then.
bool LoadEditConfig(cEditConfig& config);
// What SaveEditConfig did: wrote the file, could not (reported in the log), or held the
// save, which an EditConfigSavesHeld makes once, when the last one ends.
enum EditConfigSaveResult : int { kEditConfigNotSaved = 0, kEditConfigSaved = 1, kEditConfigSaveHeld = 2 };
EditConfigSaveResult SaveEditConfig(cEditConfig& config);

// Holds the saves of "e_data\EditConfig.dat" while windows are torn down and built again
// together (each window saves its placement as it goes): the file is written once at
// the end, with the configuration as it stands then.
class EditConfigSavesHeld {
public:
    EditConfigSavesHeld();
    ~EditConfigSavesHeld();
    EditConfigSavesHeld(const EditConfigSavesHeld&) = delete;
    EditConfigSavesHeld& operator=(const EditConfigSavesHeld&) = delete;
};
