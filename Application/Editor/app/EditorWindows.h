#pragma once
#include "app/ProjectLoad.h"
#include "stage/Progress.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class cWindowRegistry;

// What a window opened from the main window may use of the program.
struct EditorContext {
    EditorProject* project = nullptr;
    WindowRef mainWindow = nullptr;       // owner of its dialogs and tool windows (a QWidget*)
    cWindowRegistry* registry = nullptr;  // modeless windows and sheets are entered here
    IEditorImages* images = nullptr;      // to load the character special bitmaps again
    IProgressHost* progress = nullptr;    // the notice of a long task, over the main window
    std::function<void(int32_t layerMask)> saveUndo;  // one undo snapshot of these layers, before an edit
    std::function<void()> stageModified;  // the stage's changed flag and the window title
    std::function<void()> redrawStage;    // the stage view after its data changed
    std::function<void()> undoChanged;    // the undo and redo controls follow the history
    // The stage was replaced (new stage, stage palette loaded): the main window is rebuilt.
    std::function<void()> stageReplaced;
    // The current layer's palette windows and the group window follow the visibility rule.
    std::function<void()> showWindows;
    // The stage cell of the placed object a command edits; -1 none.
    int32_t cellIndex = -1;
    // The world map window opened (true) or closed (false): the main window's world-map
    // mode, and on closing its windows shown and enabled again.
    std::function<void(bool open)> worldMapMode;
};

// A window (or a family of windows) that the main window opens by command. With nothing
// registered for a command, the command does nothing.
class IEditorWindow {
public:
    virtual ~IEditorWindow() = default;
    virtual bool Handles(uint16_t command) const = 0;
    virtual void OnCommand(uint16_t command, EditorContext& context) = 0;
    // 0 greys the command's menu item and toolbar button.
    virtual int CanCommand(uint16_t command, const EditorContext& context) const { return 1; }
    // The idle tick: previews and animations.
    virtual void OnIdle(EditorContext& context) {}
    // A stage was opened, closed or replaced: drop every pointer into the old one.
    virtual void OnStageChanged(EditorContext& context) {}
    // The program is about to end; false keeps it running (the user kept unsaved work).
    virtual bool OnClose(EditorContext& context) { return true; }
    // The main window was created (start-up, rebuild) or is about to go: windows it owns
    // (the palette windows) are made or dropped here.
    virtual void OnMainWindowCreated(EditorContext& context) {}
    virtual void OnMainWindowDestroyed(EditorContext& context) {}
    // The edited layer changed (0 blocks, 1 characters, 2 items), or the windows are to
    // be shown again (-1) or hidden (-2) with the main window.
    virtual void OnLayerChanged(EditorContext& context, int32_t layer) {}
    // Repaint the palette windows after the stage or the pen pattern changed.
    virtual void OnRedrawPalettes(EditorContext& context) {}
    // True while the window animates: the idle tick then runs at 60 frames a second.
    virtual bool WantsFrames(const EditorContext& context) const { return false; }
};

class cEditorWindows {
public:
    void Register(std::unique_ptr<IEditorWindow> window);
    IEditorWindow* Find(uint16_t command) const;
    // False when no window handles the command.
    bool Dispatch(uint16_t command, EditorContext& context);
    // -1 when no window handles the command.
    int CanCommand(uint16_t command, const EditorContext& context) const;
    void Idle(EditorContext& context);
    void StageChanged(EditorContext& context);
    // Asks every window; false as soon as one wants to stay.
    bool CloseAll(EditorContext& context);
    void MainWindowCreated(EditorContext& context);
    void MainWindowDestroyed(EditorContext& context);
    void LayerChanged(EditorContext& context, int32_t layer);
    void RedrawPalettes(EditorContext& context);
    bool WantsFrames(const EditorContext& context) const;
    void Clear() { windows_.clear(); }
    size_t Count() const { return windows_.size(); }

private:
    std::vector<std::unique_ptr<IEditorWindow>> windows_;
};

// The program's one set; each window library adds itself in the program's start-up.
cEditorWindows& EditorWindows();
