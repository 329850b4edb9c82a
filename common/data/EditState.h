#pragma once
#include "data/Block.h"
#include "data/CellLayer.h"
#include "data/Chara.h"
#include "data/Item.h"
#include "data/WorldMap.h"
#include "framework/CheckedVector.h"

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class cStage;

// The editor's edit states: how the stage view and the world map windows are being
// used. The editing that reads and changes them belongs to the editor application.

// A palette selection remembered per layer: position and size in entries.
struct cSelectRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 1;
    int32_t height = 1;

    void Reset() { *this = cSelectRect(); }
};

// Layer masks of undo snapshots.
enum LayerMask : int32_t { kMaskBlocks = 1, kMaskCharas = 2, kMaskItems = 4, kMaskAll = 7 };

enum class SnapshotStack { Undo, Redo };

// One undo or redo step: the layers of its mask, each with the cells changed since the
// step was taken, as they were then.
struct cUndoStep {
    int32_t mask = 0;
    std::shared_ptr<CellChanges<cEdBlock>> blocks;
    std::shared_ptr<CellChanges<cEdChara>> charas;
    std::shared_ptr<CellChanges<cEdItem>> items;

    uint64_t Bytes() const;
    // Where the growth of Bytes() is added from now on (none: nowhere).
    void TallyInto(uint64_t* total);
};

class cStageEditState {
public:
    std::string m_strStagePath;  // empty until a stage is opened or saved

    // View state.
    int32_t m_bStageOpen = 0;
    int32_t bStageModified = 0;
    int32_t bCommonPaletteModified = 0;
    int32_t m_bWorldMapModified = 0;
    int32_t m_nLayer = 0;      // 0 blocks, 1 characters, 2 items
    int32_t m_nUserLayer = 0;  // the layer the user chose
    int32_t m_nPenTool = 0;    // 0 pen, 1 line, 2 rectangle, 3 fill, 4 parameter edit
    int32_t m_nViewMode = 0;
    int32_t m_nPaletteClickMode = 0;

    // The cells the pen paints.
    CheckedVector<cEdBlock> m_PenBlocks;
    CheckedVector<cEdChara> m_PenCharas;
    CheckedVector<cEdItem> m_PenItems;

    // The definition copied in a palette window and the line and rectangle tools' end cell.
    int32_t m_bCopyHeld = 0;
    int32_t m_nCopySourceIndex = 0;
    int32_t m_nCopySourcePalette = 0;
    int32_t m_bCut = 0;
    int32_t m_nPreviewColumn = 0;
    int32_t m_nPreviewRow = 0;
    boost::shared_ptr<cEdBlock> m_pCopyBlock;
    boost::shared_ptr<cEdChara> m_pCopyChara;
    boost::shared_ptr<cEdItem> m_pCopyItem;

    // Valid snapshots on the undo and redo stacks.
    int32_t m_nUndoCount = 0;
    int32_t m_nRedoCount = 0;

    // Selection.
    int32_t m_nSelPalette = 0;
    int32_t m_nSelIndex = 0;
    int32_t m_nPickColumn = -1;  // start cell of a right-button pick
    int32_t m_nPickRow = -1;
    int32_t m_nPatternWidth = 1;  // size of the pen pattern in cells
    int32_t m_nPatternHeight = 1;
    int32_t m_bDragging = 0;

    // The palette selection of each layer (blocks, characters, items), kept by Reset:
    // y the selection index, width and height the pattern size.
    cSelectRect m_LayerSlots[3];

    // A test play runs: edits change the stage but leave no undo step.
    int32_t bTestPlayRunning = 0;
    // Runs after SetLayer switched layers: the menus, layer buttons and palette windows
    // of the new layer follow it.
    std::function<void(int32_t layer)> onLayerChanged;
    // The free memory that the undo history stays below (GetFreePhysMemory by default).
    std::function<uint64_t()> freeMemory;

    // The steps of each stack, newest first; a step's mask says which layers it holds
    // (bit 0 blocks, bit 1 characters, bit 2 items).
    CheckedVector<cUndoStep> m_UndoSteps, m_RedoSteps;

    cStageEditState();
    cStageEditState(const cStageEditState&) = delete;
    cStageEditState& operator=(const cStageEditState&) = delete;
    ~cStageEditState();

    // View state, selection and copies back to their start; the pen pattern one default
    // cell per layer; the stage path empty. The layer slots and the undo history stay.
    void Reset();
    // Reset for a rebuilt main window: the stage path, the open flag and the stage's
    // modified flag stay, and so does the common palette's, which only a save clears.
    void ResetKeepingStage();

    // Layers 0 blocks, 1 characters, 2 items; another value only drops the palette copy.
    void SetLayer(int32_t layer);
    void SetUserLayer(int32_t layer);
    // Switches for an edit, remembering the current layer as the user's.
    void SetLayerForEdit(int32_t layer);
    void NextLayer();
    // Stores the tool; 0 to 3 are also the view mode, 4 (parameter edit) gives view mode 3.
    void SetPenTool(int32_t tool);
    void SetPaletteClickMode(int32_t mode);
    void ClearPaletteCopy();

    // The most one step of all three layers keeps on `stage` with a grid of pitch x
    // height cells: an entry for every cell of each layer and every record the cells
    // hold now.
    static uint64_t SnapshotBytes(const cStage& stage, int32_t pitch, int32_t height);
    // The memory the steps of both stacks take, kept as they grow and go.
    uint64_t HistoryBytes() const { return m_nHistoryBytes; }
    // Empties both stacks and lets them hold the stage's undo count of steps each, as
    // long as the steps hold no more than the free memory less the stage's own step
    // (the oldest are dropped when they do). The stage's undo count stays as it is.
    void InitUndo(cStage& stage);
    // Releases every step; pushes store nothing until the next InitUndo.
    void ClearUndo();
    // The step before an edit: the newest undo step for the masked layers, which from now
    // on keeps each cell of them that changes, as it was before; nothing is left to redo.
    void SaveUndo(int32_t mask, cStage& stage);
    // Restore the newest step of a stack, keeping the cells it changes in a new step of
    // the other.
    void Undo(cStage& stage);
    void Redo(cStage& stage);
    // Steps each stack may hold; 0 while released.
    int32_t UndoLimit() const { return m_nUndoLimit; }

private:
    CheckedVector<cUndoStep>& StepsOf(SnapshotStack which);
    const CheckedVector<cUndoStep>& StepsOf(SnapshotStack which) const
    {
        return const_cast<cStageEditState*>(this)->StepsOf(which);
    }
    int32_t& CountOf(SnapshotStack which);
    int32_t CountOf(SnapshotStack which) const { return const_cast<cStageEditState*>(this)->CountOf(which); }
    // The new step, none when the stack stores nothing now.
    cUndoStep* PushStep(int32_t mask, SnapshotStack which, const cStage& stage);
    // Points each layer of the stage at the steps its changes are kept in: the newest
    // reachable step of each stack holding it, or with `only` that step alone.
    void Attach(cStage& stage, const cUndoStep* only);
    void Restore(SnapshotStack from, cStage& stage);
    // Drops the oldest steps, of the stack just pushed first, while the history holds
    // more than its budget; the step just pushed stays.
    void KeepWithinBudget(SnapshotStack pushed);
    // Takes the steps from `first` on off the stack and off the history's bytes.
    void DropSteps(CheckedVector<cUndoStep>& steps, size_t first);
    // The step taken off the stack is taken off the history's bytes.
    void Uncount(cUndoStep& step);

    int32_t m_nUndoLimit = 0;
    uint64_t m_nHistoryBudget = 0;
    uint64_t m_nHistoryBytes = 0;  // the Bytes() of the steps of both stacks
};

class cWorldMapEditState {
public:
    static constexpr int32_t kPatternColumns = 200;  // the largest world map
    static constexpr int32_t kPatternRows = 150;

    // One per palette mode (0 chips, 1 events).
    struct ModeSlot {
        int32_t tool = 0;
        int32_t pickState = 0;
        int32_t selIndex = 0;
        int32_t templateRow = 0;
        int32_t patternWidth = 1;
        int32_t patternHeight = 1;
    };

    int32_t m_nPaletteMode = 0;  // 0 map chips, 1 events
    int32_t m_nTool = 0;         // the pen
    int32_t m_nPickState = 0;    // a right-button pick started in the window

    // Chip numbers the pen stamps, 200 per row; its top-left width x height part is used.
    CheckedVector<int32_t> m_ChipPattern;

    cWorldMapEvent m_CurrentEvent;  // the event the pen places
    int32_t m_bClipboardHeld = 0;
    int32_t m_bPickActive = 0;
    cWorldMapEvent m_Clipboard;

    // Selection.
    int32_t m_nSelIndex = 0;  // chip or template; -1 none
    int32_t m_nTemplateRow = 0;
    int32_t m_nPickColumn = -1;
    int32_t m_nPickRow = -1;
    int32_t m_nPatternWidth = 1;
    int32_t m_nPatternHeight = 1;
    int32_t m_bDragging = 0;

    ModeSlot m_ModeSlots[2];

    // Each step: a copy of the whole cell grid and of the placed events.
    CheckedVector<CheckedVector<int32_t>> m_UndoCells, m_RedoCells;
    CheckedVector<CheckedVector<cWorldMapEvent>> m_UndoEvents, m_RedoEvents;

    cWorldMapEditState();
    cWorldMapEditState(const cWorldMapEditState&) = delete;
    cWorldMapEditState& operator=(const cWorldMapEditState&) = delete;

    // Back to the start for `map` (none: a map without events): with placed events the
    // event mode selects template 0 and the pen takes a copy of it, else it selects
    // nothing. The undo and redo steps are dropped.
    void Reset(const cWorldMap* map);
};
