#pragma once
#include "data/EditState.h"
#include "data/WorldMap.h"
#include "framework/MessageBox.h"

#include <cstdint>
#include <functional>
#include <string>

// The world map window's editing without a window: undo and redo of the whole grid and
// the placed events, the pen, the right-button pick, the popup's commands and their
// enabling, saving and the close prompt.

constexpr int32_t kWorldMapUndoSteps = 3;

// Command ids of the world map window, its menu 155 and its popup 163.
enum WorldMapCommand : uint16_t {
    kCmdWorldSave = 40005,
    kCmdWorldSaveButton = 40015,
    kCmdWorldUndo = 40011,
    kCmdWorldUndoButton = 40052,
    kCmdWorldRedo = 40010,
    kCmdWorldRedoButton = 40053,
    kCmdWorldExit = 40055,
    kCmdWorldSettings = 40056,
    kCmdWorldClearChips = 40066,
    kCmdWorldClearEvents = 40068,
    kCmdWorldChipMode = 40071,
    kCmdWorldChipModeMenu = 40073,
    kCmdWorldEventMode = 40072,
    kCmdWorldEventModeMenu = 40050,
    kCmdWorldEdit = 50059,
    kCmdWorldNew = 40028,
    kCmdWorldCut = 40038,
    kCmdWorldCopy = 40039,
    kCmdWorldPaste = 40040,
    kCmdWorldDelete = 40043,
};

// The three placement options of the event palette.
struct WorldPenOptions {
    int32_t editPlaced = 0;     // "配置済みなら編集"
    int32_t editBefore = 1;     // "配置直前に編集"
    int32_t autoNumbers = 1;    // "ワールド番号を自動で振り分け"
};

// What a left click in event mode does on a cell.
enum class WorldPenAction {
    None,           // no template selected
    EditPlaced,     // the dialog opens on the event already there
    EditThenPlace,  // the dialog opens on a copy of the template; OK places it
    Place,          // a copy of the template is placed at once
};

// The enabled popup commands.
struct WorldPopupEnables {
    bool edit = false, cut = false, copy = false, paste = false, remove = false, create = true;
};

// Runs the event dialog on an event; true on OK. The dialog's OK pushes the undo step
// before the event changes.
using WorldEventDialog = std::function<bool(cWorldMapEvent& event)>;

class cWorldMapEdit {
public:
    cWorldMapEdit(cWorldMapEditState& state, cWorldMap& map) : state_(state), map_(map) {}

    // Bytes one undo step of the current map takes, by the estimate the history uses.
    uint64_t StateBytes() const;
    // Appends the current state to one stack (dropping its oldest step at three); when
    // free memory is short every step of both stacks is dropped and 0 answered.
    int PushState(SnapshotStack which);
    // The undo step before an edit: also empties the redo stack.
    void PushUndo();
    void Undo() { Step(SnapshotStack::Undo); }
    void Redo() { Step(SnapshotStack::Redo); }
    void ClearUndo();
    bool CanUndo() const { return !state_.m_UndoCells.empty(); }
    bool CanRedo() const { return !state_.m_RedoCells.empty(); }

    // Stores the current mode's pen state in its slot and loads the other's.
    void SetPaletteMode(int32_t mode);
    void SetTool(int32_t tool);

    // Chip mode: stamps the pattern with its top-left corner at the cell; pattern values
    // that are not chip indexes, and cells beyond the grid, are skipped.
    void StampChips(int32_t column, int32_t row);
    WorldPenAction EventAction(int32_t column, int32_t row, const WorldPenOptions& options) const;
    // A left press over the view: the undo step that the pen takes itself, then the pen.
    // The dialog runs for the actions that need one. Answers whether anything changed.
    bool PenDown(int32_t column, int32_t row, const WorldPenOptions& options, const WorldEventDialog& dialog);
    // The pen while the button is held (no undo step).
    bool PenMove(int32_t column, int32_t row, const WorldPenOptions& options, const WorldEventDialog& dialog);

    // Right button in chip mode: the pick from the start cell to the end cell.
    void StartPick(int32_t column, int32_t row);
    void EndPick(int32_t column, int32_t row);
    void CancelPick();

    // Popup: the event on the cell where it opened.
    WorldPopupEnables OpenPopup(int32_t column, int32_t row);
    const cWorldMapEvent* PopupEvent() const;
    // The popup commands on the remembered cell; answer whether the map changed.
    bool PopupEdit(const WorldEventDialog& dialog);
    bool PopupNew(const WorldPenOptions& options, const WorldEventDialog& dialog);
    bool PopupCut();
    bool PopupCopy();
    bool PopupPaste(const WorldPenOptions& options);
    bool PopupDelete();

    void ClearChips();
    void ClearEvents();

    cWorldMapEvent& Scratch() { return scratch_; }

private:
    // Restores the newest step of a stack.
    void Step(SnapshotStack from);
    bool ApplyPen(int32_t column, int32_t row, const WorldPenOptions& options, const WorldEventDialog& dialog);
    void PlaceCopy(cWorldMapEvent event, int32_t column, int32_t row, const WorldPenOptions& options);

    cWorldMapEditState& state_;
    cWorldMap& map_;
    cWorldMapEvent scratch_;
    int32_t popupColumn_ = -1;
    int32_t popupRow_ = -1;
};

// The free memory an undo step must fit in; tests replace it.
extern std::function<uint64_t()> WorldMapFreeMemory;

// Saves the map; a failure is reported in a box naming the file and leaves `modified`
// set. True when saved.
bool SaveWorldMap(cWorldMap& map, int32_t& modified, WindowRef owner, const char* path = kWorldMapFileName);

// The close prompt: with changes asks to save (Yes saves, No drops the changes). The
// map is then read again from its file. False keeps the window open: Cancel, or a save
// that failed.
bool CloseWorldMap(cWorldMap& map, int32_t& modified, WindowRef owner, const char* path = kWorldMapFileName);
