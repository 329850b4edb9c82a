#pragma once
#include "data/EditState.h"
#include "data/Stage.h"
#include "framework/CheckedVector.h"

#include <cstdint>
#include <vector>

// The stage view of the main window without its widget: the cursor cell, the scroll
// position, the tools that paint the pen pattern into the stage, the right-button pick
// and its keys. The window feeds it mouse states and messages and repaints after them.

constexpr int32_t kCellDots = 32;
constexpr int32_t kMaxLineSteps = 200;
constexpr int32_t kMaxFillDepth = 5000;

// What the view asks of its window.
class IStageViewHost {
public:
    virtual ~IStageViewHost() = default;
    virtual bool IsShiftDown() { return false; }
    virtual void RedrawPalettes() {}
    // The undo and redo buttons and menu items follow the counts.
    virtual void UpdateUndoControls() {}
    virtual void SetWaitCursor(bool wait) {}
    virtual void FocusView() {}
    // Opens the definition window of the object placed at the cell in that layer.
    virtual void OpenCellObject(int32_t layer, int32_t cellIndex) {}
    // The fill's buffer could not be had ("メモリが不足しています！" and a close request).
    virtual void OutOfMemory();
};

// The mouse in view pixels, read by the window base for this message or frame.
struct ViewMouse {
    int32_t x = 0;
    int32_t y = 0;
    bool leftHeld = false;
    bool rightHeld = false;
    bool leftPressed = false;
    bool rightPressed = false;
    bool leftReleased = false;
    bool rightReleased = false;
};

// One cell a line walks over: the cell and the pattern column it takes.
struct LineStep {
    int32_t column;
    int32_t row;
    int32_t patternColumn;
};

// The cells from the centre of `start` toward `target`, at most 200, each with the
// pattern column that cycles along the line (the target cell is visited twice when the
// line is one cell long). Cells outside the stage are listed too.
std::vector<LineStep> LineCells(CellPoint start, CellPoint target, int32_t patternWidth);

class cStageView {
public:
    cStageView(cStage& stage, cStageEditState& state, IStageViewHost& host);

    // View size in pixels and the leftmost column and topmost row shown.
    int32_t m_nViewWidth = 640;
    int32_t m_nViewHeight = 480;
    int32_t m_nScrollX = 0;
    int32_t m_nScrollY = 0;
    ViewMouse m_Mouse;

    // The cursor cell and its pixel position in the view.
    int32_t m_nCursorColumn = 0;
    int32_t m_nCursorRow = 0;
    int32_t m_nCursorX = 0;
    int32_t m_nCursorY = 0;

    // Line and rectangle drags.
    CellPoint m_LineStart;
    CellPoint m_RectStart;
    int32_t m_nRectWidth = 1;
    int32_t m_nRectHeight = 1;

    // The cell kind the fill replaces.
    cEdBlock m_FillBlock;
    cEdChara m_FillChara;
    cEdItem m_FillItem;

    // A mouse message with m_Mouse already read; nothing without an open stage.
    void OnMouse(uint32_t message);
    // One idle frame of a drag that left the view; true when the view is to scroll
    // toward the mouse (the window's drag scroll) and be repainted.
    bool OnFrame();
    // The key while a pick runs (D cut, Q clear, R turn); true when it was one of them.
    bool OnSelectionKey(int32_t key);

    void UpdateCursorCell();
    void PenTool(uint32_t message);
    void LineTool(uint32_t message);
    void RectTool(uint32_t message);
    void FillTool(uint32_t message);
    void EditTool(uint32_t message);
    void PickCells(uint32_t message);
    void CopySelection();
    void DeleteSelection();
    void FlipSelection();
    // The block and item layers' batches of one tool's edit, while the pen pattern stays.
    struct PenBatches {
        explicit PenBatches(cStage& stage) : blocks(stage.BlockCells()), items(stage.ItemCells()) {}
        CellLayer<cEdBlock>::Batch blocks;
        CellLayer<cEdItem>::Batch items;
    };
    void PutCell(int32_t cell, int32_t patternIndex, PenBatches& batches);
    // The layer whose object at the cursor cell a right double click opens: the current
    // layer when it has one there, else the others in their order; -1 for an empty cell.
    int32_t EditLayerAtCursor() const;
    void EditCellObject();

    // The clear commands: a snapshot of the masked layers, then all their cells empty.
    void ClearLayers(int32_t mask);
    // The undo and redo commands; with a stage open the stage counts as modified after them.
    void UndoCommand();
    void RedoCommand();

    void SaveUndo(int32_t mask);
    void SaveUndoLayer(int32_t layer);
    void SaveUndoForEdit();

    // The first scroll position: the hero 10 columns and 7 rows from the top-left corner.
    void ScrollToHero();

private:
    bool Shift() { return m_Host.IsShiftDown(); }
    void RestoreCommand(SnapshotStack from);
    bool InStage(int32_t column, int32_t row) const { return m_Stage.Shape().Contains(column, row); }
    int32_t Cell(int32_t column, int32_t row) const { return CellIndex(column, row, m_Stage.m_nPitchShift); }
    // The pick rectangle, clipped to the stage; false when nothing of it lies inside.
    bool SelectionRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const;
    template <typename T>
    void Fill(CellLayer<T>& cells, const T& kind, const CheckedVector<T>& pattern,
              CheckedVector<int32_t>& visited, int32_t column, int32_t row);

    cStage& m_Stage;
    cStageEditState& m_State;
    IStageViewHost& m_Host;
};
