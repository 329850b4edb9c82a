/*
 * Turns mouse and key input in the stage view into changes of the stage's block, character and
 * item layers. OnMouse finds the cell under the cursor, then runs the current pen tool and the
 * right-button pick; OnFrame carries a drag on while the mouse is outside the view. The tools take
 * their pattern from the shared edit state, and a pick replaces that pattern. View mode 5 is the
 * selection, in which the pen tools rest and the selection keys work. An undo step has to be saved
 * before cells change, and Shift widens many edits from the current layer to all three.
 */
#include "stage/StageView.h"

#include "framework/MenuCursor.h"
#include "framework/MessageBox.h"
#include "framework/WinMessages.h"

#include <algorithm>
#include <cstdlib>
#include <new>

void IStageViewHost::OutOfMemory()
{
    ReportOutOfMemory();
}

std::vector<LineStep> LineCells(CellPoint start, CellPoint target, int32_t patternWidth)
{
    std::vector<LineStep> steps;
    // Starts half a cell in, at the middle of the start cell, and the casts below cut each
    // position back to its cell.
    double x = start.x + 0.5;
    double y = start.y + 0.5;
    int32_t counter = 0;
    bool reached = false;
    // When a step reaches the target, the loop runs once more to record that last position and
    // then stops; the step limit bounds it otherwise. Cells outside the stage are not filtered
    // here, so the caller must check them.
    for (int32_t i = 0; i < kMaxLineSteps; ++i) {
        steps.push_back(LineStep{static_cast<int32_t>(x), static_cast<int32_t>(y), counter});
        if (reached)
            break;
        reached = StepToward(x, y, target.x, target.y, 1.0);
        // With a pattern 3 wide the steps get columns 0, 1, 2, 0, 1 and so on; a width of 1 or
        // less stays at 0.
        if (++counter >= patternWidth)
            counter = 0;
    }
    return steps;
}

cStageView::cStageView(cStage& stage, cStageEditState& state, IStageViewHost& host)
    : m_Stage(stage), m_State(state), m_Host(host)
{
}

// ---------------------------------------------------------------- mouse

void cStageView::OnMouse(uint32_t message)
{
    if (!m_State.m_bStageOpen)
        return;
    // Must come first, because the tools and the pick read the cursor cell and not the mouse
    // position.
    UpdateCursorCell();
    // A left press marks the stage as modified whichever tool is set, even if no cell ends up
    // different.
    if (message == WM_LBUTTONDOWN)
        m_State.bStageModified = 1;
    if (m_State.m_nViewMode != 5) {
        switch (m_State.m_nPenTool) {
        case 0: PenTool(message); break;
        case 1: LineTool(message); break;
        case 2: RectTool(message); break;
        case 3: FillTool(message); break;
        case 4: EditTool(message); break;
        default: break;
        }
    }
    // A double click opens the object instead of starting another pick. The release that follows
    // it finds no drag and is ignored by PickCells.
    if (message == WM_RBUTTONDBLCLK)
        EditCellObject();
    else
        PickCells(message);
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN)
        m_Host.FocusView();
}

bool cStageView::OnFrame()
{
    // Inside the view the mouse messages do this work, so only a drag that has left the view is
    // handled here.
    const bool inside = m_Mouse.x >= 0 && m_Mouse.x < m_nViewWidth && m_Mouse.y >= 0 && m_Mouse.y < m_nViewHeight;
    if (inside || !m_State.m_bDragging || !m_State.m_bStageOpen)
        return false;
    UpdateCursorCell();
    if (m_State.m_nViewMode == 5) {
        // A fresh press outside the view means the old drag's release was missed, so the drag is
        // dropped without copying anything.
        if (m_Mouse.rightPressed) {
            m_State.m_bDragging = 0;
            return false;
        }
        if (m_Mouse.rightHeld)
            PickCells(WM_MOUSEMOVE);
        else if (m_Mouse.rightReleased)
            PickCells(WM_RBUTTONUP);
    } else if (m_State.m_nPenTool == 1 || m_State.m_nPenTool == 2) {
        if (m_Mouse.leftPressed) {
            m_State.m_bDragging = 0;
            return false;
        }
        // The button state is turned into the message the tool would have received. WM_NULL stands
        // for no change, and the tool is then not called.
        const uint32_t message = m_Mouse.leftHeld ? WM_MOUSEMOVE : m_Mouse.leftReleased ? WM_LBUTTONUP : WM_NULL;
        if (message != WM_NULL) {
            if (m_State.m_nPenTool == 1)
                LineTool(message);
            else
                RectTool(message);
        }
    }
    return true;
}

void cStageView::UpdateCursorCell()
{
    int32_t x = m_Mouse.x;
    int32_t y = m_Mouse.y;
    const bool inside = x >= 0 && x < m_nViewWidth && y >= 0 && y < m_nViewHeight;
    if (!inside) {
        // Pulls an outside position to the nearest dot of the view: in a view 640 wide, x = 700
        // becomes 639 and x = -5 becomes 0. The inner max keeps the range valid for a view of no
        // size.
        x = std::clamp(x, 0, std::max(m_nViewWidth - 1, 0));
        y = std::clamp(y, 0, std::max(m_nViewHeight - 1, 0));
    }
    int32_t column = m_nScrollX + x / kCellDots;
    int32_t row = m_nScrollY + y / kCellDots;
    if (inside) {
        // Inside the view but past the stage's edge the cursor keeps its last cell. Outside the
        // view the cell is clamped instead, so a drag can follow the edge.
        if (!InStage(column, row))
            return;
    } else {
        column = std::max(std::min(column, m_Stage.m_nWidth - 1), 0);
        row = std::max(std::min(row, m_Stage.m_nHeight - 1), 0);
    }
    m_nCursorColumn = column;
    m_nCursorRow = row;
    // The cell's corner in view dots, counted from the scroll position, so scrolling without a new
    // call leaves it out of date.
    m_nCursorX = (column - m_nScrollX) * kCellDots;
    m_nCursorY = (row - m_nScrollY) * kCellDots;
}

// ---------------------------------------------------------------- painting

void cStageView::PutCell(int32_t cell, int32_t k, PenBatches& batches)
{
    const bool all = Shift();
    const int32_t layer = m_State.m_nLayer;
    // A pick without Shift refills one layer's list but changes the pattern size shared by all
    // three, so k can lie past the end of another list. Such a layer is skipped and its cell stays
    // as it was.
    auto inside = [k](const auto& list) { return k >= 0 && static_cast<size_t>(k) < list.size(); };
    auto cellInside = [cell](const auto& list) { return cell >= 0 && static_cast<size_t>(cell) < list.size(); };
    if ((all || layer == 0) && inside(m_State.m_PenBlocks) && cellInside(m_Stage.BlockCells()))
        batches.blocks.Set(static_cast<size_t>(cell), m_State.m_PenBlocks[static_cast<size_t>(k)]);
    // Characters go in through the stage itself, while blocks and items go through the caller's
    // batches.
    if ((all || layer == 1) && inside(m_State.m_PenCharas))
        m_Stage.PutChara(cell, m_State.m_PenCharas[static_cast<size_t>(k)]);
    if ((all || layer == 2) && inside(m_State.m_PenItems) && cellInside(m_Stage.ItemCells()))
        batches.items.Set(static_cast<size_t>(cell), m_State.m_PenItems[static_cast<size_t>(k)]);
}

void cStageView::PenTool(uint32_t message)
{
    // Saved once at the press, so a whole stroke is undone in one step. It covers all layers
    // because Shift is read again for each cell and may be pressed halfway through.
    if (message == WM_LBUTTONDOWN)
        SaveUndo(kMaskAll);
    if (!(message == WM_LBUTTONDOWN || (message == WM_MOUSEMOVE && m_Mouse.leftHeld)))
        return;
    const int32_t width = m_State.m_nPatternWidth;
    PenBatches batches(m_Stage);
    // The pattern's top-left cell lies on the cursor, and what would pass the right or bottom edge
    // is cut off. Pattern cells are numbered by rows: at width 3, row 1 and column 2 give 1 x 3 +
    // 2 = 5.
    for (int32_t i = 0; i < m_State.m_nPatternHeight && m_nCursorRow + i < m_Stage.m_nHeight; ++i)
        for (int32_t j = 0; j < width && m_nCursorColumn + j < m_Stage.m_nWidth; ++j)
            PutCell(Cell(m_nCursorColumn + j, m_nCursorRow + i), j + i * width, batches);
    m_Host.RedrawPalettes();
}

void cStageView::LineTool(uint32_t message)
{
    // The press only remembers the start; cells change at the release, and a release without a
    // drag does nothing.
    if (message == WM_LBUTTONDOWN) {
        m_LineStart = CellPoint{m_nCursorColumn, m_nCursorRow};
        m_State.m_bDragging = 1;
        return;
    }
    if (message != WM_LBUTTONUP || !m_State.m_bDragging)
        return;
    m_Host.SetWaitCursor(true);
    SaveUndoForEdit();
    PenBatches batches(m_Stage);
    // Only the pattern's first row is used, since the step's column serves directly as the pattern
    // index. The line may cross cells outside the stage, which are passed over.
    for (const LineStep& step :
         LineCells(m_LineStart, CellPoint{m_nCursorColumn, m_nCursorRow}, m_State.m_nPatternWidth))
        if (InStage(step.column, step.row))
            PutCell(Cell(step.column, step.row), step.patternColumn, batches);
    m_Host.RedrawPalettes();
    m_State.m_bDragging = 0;
    m_Host.SetWaitCursor(false);
}

void cStageView::RectTool(uint32_t message)
{
    if (message == WM_LBUTTONDOWN) {
        m_RectStart = CellPoint{m_nCursorColumn, m_nCursorRow};
        m_State.m_bDragging = 1;
    }
    // The press also comes through here, so the rectangle has a size of 1 x 1 before the mouse
    // moves.
    if ((message == WM_LBUTTONDOWN || message == WM_MOUSEMOVE) && m_Mouse.leftHeld && m_State.m_bDragging) {
        m_nRectWidth = std::abs(m_nCursorColumn - m_RectStart.x) + 1;
        m_nRectHeight = std::abs(m_nCursorRow - m_RectStart.y) + 1;
        return;
    }
    if (message != WM_LBUTTONUP || !m_State.m_bDragging)
        return;
    m_Host.SetWaitCursor(true);
    SaveUndoForEdit();
    // Right and bottom must be taken before m_RectStart is overwritten. A drag from (8, 5) to (3,
    // 7) gives right 8 and bottom 7, then the start (3, 5) and a size of 6 x 3.
    const int32_t right = std::max(m_RectStart.x, m_nCursorColumn);
    const int32_t bottom = std::max(m_RectStart.y, m_nCursorRow);
    m_RectStart = CellPoint{std::min(m_RectStart.x, m_nCursorColumn), std::min(m_RectStart.y, m_nCursorRow)};
    m_nRectWidth = right - m_RectStart.x + 1;
    m_nRectHeight = bottom - m_RectStart.y + 1;
    // At least 1, because both sizes are divisors in the remainders below.
    const int32_t patternWidth = std::max(m_State.m_nPatternWidth, 1);
    const int32_t patternHeight = std::max(m_State.m_nPatternHeight, 1);
    int32_t patternRow = 0;
    PenBatches batches(m_Stage);
    for (int32_t i = 0; i < m_nRectHeight && m_RectStart.y + i < m_Stage.m_nHeight; ++i) {
        int32_t patternColumn = 0;
        for (int32_t j = 0; j < m_nRectWidth && m_RectStart.x + j < m_Stage.m_nWidth; ++j) {
            // The pattern repeats from the rectangle's top-left corner. With a 2 x 2 pattern, the
            // cell 3 to the right and 1 down takes column 1 of row 1, index 3.
            PutCell(Cell(m_RectStart.x + j, m_RectStart.y + i), patternRow * patternWidth + patternColumn, batches);
            patternColumn = (patternColumn + 1) % patternWidth;
        }
        patternRow = (patternRow + 1) % patternHeight;
    }
    m_Host.RedrawPalettes();
    m_State.m_bDragging = 0;
    m_Host.SetWaitCursor(false);
}

// The recursive fill of the original order (left, right, up, down; pattern column and
// row wrapping with each step) on an explicit stack, nested at most 5000 steps deep.
template <typename T>
void cStageView::Fill(CellLayer<T>& cells, const T& kind, const CheckedVector<T>& pattern,
                      CheckedVector<int32_t>& visited, int32_t column, int32_t row)
{
    struct Frame {
        int32_t column, row, patternColumn, patternRow;
        int32_t next;  // the neighbour to try next, 0 .. 3
    };
    const int32_t width = std::max(m_State.m_nPatternWidth, 1);
    const int32_t height = std::max(m_State.m_nPatternHeight, 1);
    std::vector<Frame> frames;
    typename CellLayer<T>::Batch batch(cells);
    // Enters a cell: false when the step stops there at once.
    auto enter = [&](int32_t x, int32_t y, int32_t pc, int32_t pr) {
        // The visited mark is needed besides the comparison with kind: a pattern cell equal to
        // kind would otherwise let the fill enter the same cells again and again. A cell refused
        // for depth stays unmarked, so a shorter way may still reach it.
        const size_t index = static_cast<size_t>(Cell(x, y));
        if (index >= cells.size() || visited[index] || static_cast<int32_t>(frames.size()) >= kMaxFillDepth ||
            !batch.Reads(index, kind))
            return;
        // An index past the pattern's end leaves the cell unchanged, but the cell is still marked
        // and the fill goes on through it.
        const size_t k = static_cast<size_t>(pr * width + pc);
        if (k < pattern.size())
            batch.Set(index, pattern[k]);
        visited[index] = 1;
        frames.push_back(Frame{x, y, pc, pr, 0});
    };
    // Pattern cell (0, 0) falls on the clicked cell, and the pattern spreads from there in all
    // four directions.
    enter(column, row, 0, 0);
    while (!frames.empty()) {
        Frame& frame = frames.back();
        if (frame.next >= 4) {
            frames.pop_back();
            continue;
        }
        // A copy, because enter may push a frame and move the vector's storage, which would leave
        // the reference dangling. For the same reason next is advanced before enter is called.
        const Frame at = frame;
        ++frame.next;
        switch (at.next) {
        case 0:
            // Moving left lowers the pattern column and wraps it: at width 3, column 0 is followed
            // by 2. The other three directions wrap in the same way.
            if (at.column - 1 >= 0)
                enter(at.column - 1, at.row, at.patternColumn - 1 < 0 ? width - 1 : at.patternColumn - 1, at.patternRow);
            break;
        case 1:
            if (at.column + 1 < m_Stage.m_nWidth)
                enter(at.column + 1, at.row, at.patternColumn + 1 >= width ? 0 : at.patternColumn + 1, at.patternRow);
            break;
        case 2:
            if (at.row - 1 >= 0)
                enter(at.column, at.row - 1, at.patternColumn, at.patternRow - 1 < 0 ? height - 1 : at.patternRow - 1);
            break;
        default:
            if (at.row + 1 < m_Stage.m_nHeight)
                enter(at.column, at.row + 1, at.patternColumn, at.patternRow + 1 >= height ? 0 : at.patternRow + 1);
            break;
        }
    }
}

void cStageView::FillTool(uint32_t message)
{
    if (message != WM_LBUTTONDOWN || !InStage(m_nCursorColumn, m_nCursorRow))
        return;
    m_Host.SetWaitCursor(true);
    const int32_t layer = m_State.m_nLayer;
    // Just the current layer is saved, since a fill changes that one alone, with or without Shift.
    SaveUndoLayer(layer);
    const size_t cell = static_cast<size_t>(Cell(m_nCursorColumn, m_nCursorRow));
    CheckedVector<int32_t> visited;
    try {
        // One mark for each cell of the grid, indexed like the layers. If memory runs out, no cell
        // has been changed yet and the wait cursor is taken back.
        visited.assign(static_cast<size_t>(m_Stage.Shape().CellCount()), 0);
    } catch (const std::bad_alloc&) {
        m_Host.OutOfMemory();
        m_Host.SetWaitCursor(false);
        return;
    }
    if (layer == 0 && cell < m_Stage.BlockCells().size()) {
        // The clicked cell's content is copied out first: the fill overwrites that cell, and a
        // reference into the layer would no longer give the kind to compare with.
        m_FillBlock = m_Stage.BlockCells()[cell];
        Fill(m_Stage.BlockCells(), m_FillBlock, m_State.m_PenBlocks, visited, m_nCursorColumn, m_nCursorRow);
    } else if (layer == 1 && cell < m_Stage.CharaCells().size()) {
        m_FillChara = m_Stage.CharaCells()[cell];
        Fill(m_Stage.CharaCells(), m_FillChara, m_State.m_PenCharas, visited, m_nCursorColumn, m_nCursorRow);
        // The pattern can repeat a hero over many cells, so the surplus is removed once the fill
        // is done.
        m_Stage.RemoveExtraHeroes();
    } else if (layer == 2 && cell < m_Stage.ItemCells().size()) {
        m_FillItem = m_Stage.ItemCells()[cell];
        Fill(m_Stage.ItemCells(), m_FillItem, m_State.m_PenItems, visited, m_nCursorColumn, m_nCursorRow);
    }
    m_Host.RedrawPalettes();
    m_Host.SetWaitCursor(false);
}

void cStageView::EditTool(uint32_t message)
{
    if (message == WM_LBUTTONDOWN)
        EditCellObject();
}

// ---------------------------------------------------------------- pick and selection

void cStageView::PickCells(uint32_t message)
{
    if (message == WM_RBUTTONDOWN) {
        m_State.m_nPickColumn = m_nCursorColumn;
        m_State.m_nPickRow = m_nCursorRow;
        m_State.m_nViewMode = 5;
        m_State.m_nSelIndex = -1;
        m_State.m_bDragging = 1;
        // The press goes on as a move, so the pattern size is set to 1 x 1 at once.
        message = WM_MOUSEMOVE;
    }
    if (m_State.m_nViewMode != 5 || !m_State.m_bDragging)
        return;
    if (message == WM_MOUSEMOVE) {
        m_State.m_nPatternWidth = std::abs(m_nCursorColumn - m_State.m_nPickColumn) + 1;
        m_State.m_nPatternHeight = std::abs(m_nCursorRow - m_State.m_nPickRow) + 1;
    } else if (message == WM_RBUTTONUP) {
        // Has to come before the tool is set again, because CopySelection does nothing outside
        // view mode 5.
        CopySelection();
        m_State.SetPenTool(m_State.m_nPenTool);
        m_Host.RedrawPalettes();
        m_State.m_bDragging = 0;
    }
}

bool cStageView::SelectionRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const
{
    // The pick may run in any direction, so the corners are sorted and then cut to the stage.
    // Right and bottom are included in the rectangle. False means nothing is left inside the
    // stage, and the four values are then not to be used.
    left = std::max(std::min(m_State.m_nPickColumn, m_nCursorColumn), 0);
    top = std::max(std::min(m_State.m_nPickRow, m_nCursorRow), 0);
    right = std::min(std::max(m_State.m_nPickColumn, m_nCursorColumn), m_Stage.m_nWidth - 1);
    bottom = std::min(std::max(m_State.m_nPickRow, m_nCursorRow), m_Stage.m_nHeight - 1);
    return left <= right && top <= bottom;
}

namespace {

template <typename T>
void CopyToPattern(CheckedVector<T>& pattern, const CellLayer<T>& cells, const cStage& stage, CellPoint origin,
                   int32_t width, int32_t height)
{
    // Filled with empty cells first, so places outside the stage stay empty and the pattern keeps
    // its full size. The order by rows is the one PutCell's callers use for k.
    pattern.assign(static_cast<size_t>(width) * static_cast<size_t>(height), T());
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column) {
            const int32_t x = origin.x + column, y = origin.y + row;
            if (!stage.Shape().Contains(x, y))
                continue;
            const size_t cell = static_cast<size_t>(CellIndex(x, y, stage.m_nPitchShift));
            if (cell < cells.size())
                pattern[static_cast<size_t>(row * width + column)] = cells[cell];
        }
}

template <typename T>
void ClearCells(CellLayer<T>& cells, const cStage& stage, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // Both ends are included. The rectangle is not checked against the stage here, so callers must
    // pass one already cut to it.
    for (int32_t y = top; y <= bottom; ++y)
        for (int32_t x = left; x <= right; ++x) {
            const size_t cell = static_cast<size_t>(CellIndex(x, y, stage.m_nPitchShift));
            if (cell < cells.size())
                cells.Clear(cell);
        }
}

} // namespace

void cStageView::CopySelection()
{
    if (m_State.m_nViewMode != 5)
        return;
    // Unlike SelectionRect this is not cut to the stage, which is why CopyToPattern tests each
    // cell.
    const CellPoint origin{std::min(m_State.m_nPickColumn, m_nCursorColumn), std::min(m_State.m_nPickRow, m_nCursorRow)};
    const int32_t width = std::abs(m_nCursorColumn - m_State.m_nPickColumn) + 1;
    const int32_t height = std::abs(m_nCursorRow - m_State.m_nPickRow) + 1;
    m_State.m_nPatternWidth = width;
    m_State.m_nPatternHeight = height;
    const bool all = Shift();
    const int32_t layer = m_State.m_nLayer;
    // Without Shift the patterns of the other two layers keep their old contents, though the
    // pattern size changes for all.
    if (all || layer == 0)
        CopyToPattern(m_State.m_PenBlocks, m_Stage.BlockCells(), m_Stage, origin, width, height);
    if (all || layer == 1)
        CopyToPattern(m_State.m_PenCharas, m_Stage.CharaCells(), m_Stage, origin, width, height);
    if (all || layer == 2)
        CopyToPattern(m_State.m_PenItems, m_Stage.ItemCells(), m_Stage, origin, width, height);
}

void cStageView::DeleteSelection()
{
    int32_t left, top, right, bottom;
    // No undo step is saved here; OnSelectionKey does that before it calls.
    if (m_State.m_nViewMode != 5 || !SelectionRect(left, top, right, bottom))
        return;
    const bool all = Shift();
    const int32_t layer = m_State.m_nLayer;
    if (all || layer == 0)
        ClearCells(m_Stage.BlockCells(), m_Stage, left, top, right, bottom);
    if (all || layer == 1)
        ClearCells(m_Stage.CharaCells(), m_Stage, left, top, right, bottom);
    if (all || layer == 2)
        ClearCells(m_Stage.ItemCells(), m_Stage, left, top, right, bottom);
}

void cStageView::FlipSelection()
{
    constexpr size_t kFacingGroup = 5;
    int32_t left, top, right, bottom;
    if (m_State.m_nViewMode != 5 || !SelectionRect(left, top, right, bottom))
        return;
    // Only characters can be flipped, so without Shift this works on the character layer alone.
    if (!Shift() && m_State.m_nLayer != 1)
        return;
    for (int32_t y = top; y <= bottom; ++y)
        for (int32_t x = left; x <= right; ++x) {
            const size_t cell = static_cast<size_t>(Cell(x, y));
            if (cell >= m_Stage.CharaCells().size())
                continue;
            const cEdChara& chara = m_Stage.CharaCells()[cell];
            // A character whose entry at index 5 is set is left unflipped; a list too short to
            // have that entry counts as not set.
            const bool inherited = kFacingGroup < chara.m_bbInherit.size() && chara.m_bbInherit[kFacingGroup];
            // Edit is called only for cells that really change; the tests above read through a
            // const reference.
            if (!chara.IsEmpty() && !inherited)
                m_Stage.CharaCells().Edit(cell).ToggleCellFlag();
        }
}

bool cStageView::OnSelectionKey(int32_t key)
{
    if (m_State.m_nViewMode != 5)
        return false;
    switch (key) {
    case 'D':
        SaveUndoForEdit();
        // The copy must come before the deletion, or the pattern would be filled with emptied
        // cells. Together they cut the selection into the pen.
        CopySelection();
        DeleteSelection();
        m_State.SetPenTool(m_State.m_nPenTool);
        m_State.m_bDragging = 0;  // the pick is over: the release has nothing left to end
        break;
    case 'Q':
        SaveUndoForEdit();
        // Deletes without copying, so the pen pattern and the view mode stay as they are.
        DeleteSelection();
        break;
    case 'R':
        SaveUndoForEdit();
        // The flag is toggled, so a second press turns the characters back.
        FlipSelection();
        break;
    default:
        // Leaves before the modified flag is set, and tells the caller that the key was not used.
        return false;
    }
    m_State.bStageModified = 1;
    return true;
}

int32_t cStageView::EditLayerAtCursor() const
{
    if (!InStage(m_nCursorColumn, m_nCursorRow))
        return -1;
    const size_t cell = static_cast<size_t>(Cell(m_nCursorColumn, m_nCursorRow));
    auto placed = [&](int32_t layer) {
        switch (layer) {
        case 0: return cell < m_Stage.BlockCells().size() && !m_Stage.BlockCells()[cell].IsEmpty();
        case 1: return cell < m_Stage.CharaCells().size() && !m_Stage.CharaCells()[cell].IsEmpty();
        case 2: return cell < m_Stage.ItemCells().size() && !m_Stage.ItemCells()[cell].IsEmpty();
        default: return false;
        }
    };
    // The layers to try when the current one is empty at the cursor, in order. On layer 0 over a
    // cell with both a character and an item, the character, layer 1, is chosen.
    static const int32_t kOthers[3][2] = {{1, 2}, {2, 0}, {1, 0}};
    const int32_t current = m_State.m_nLayer;
    if (placed(current))
        return current;
    // Must come before the table is read, as a layer outside 0 to 2 would index past it.
    if (current < 0 || current > 2)
        return -1;
    for (int32_t layer : kOthers[current])
        if (placed(layer))
            return layer;
    return -1;
}

void cStageView::EditCellObject()
{
    const int32_t layer = EditLayerAtCursor();
    if (layer < 0)
        return;
    // The layer is switched before the object is opened, so the edit state already matches the
    // layer given to the host.
    if (layer != m_State.m_nLayer)
        m_State.SetLayerForEdit(layer);
    m_Host.OpenCellObject(layer, Cell(m_nCursorColumn, m_nCursorRow));
}

// ---------------------------------------------------------------- undo

void cStageView::ClearLayers(int32_t mask)
{
    // The mask may name several layers; they are saved together, so one undo brings them all back.
    SaveUndo(mask);
    // A stage without rows or columns gives 0 here, and ClearCells then tests cell 0 against the
    // layer's size.
    const int32_t last = std::max(m_Stage.m_nHeight - 1, 0);
    const int32_t right = std::max(m_Stage.m_nWidth - 1, 0);
    if (mask & kMaskBlocks)
        ClearCells(m_Stage.BlockCells(), m_Stage, 0, 0, right, last);
    if (mask & kMaskCharas)
        ClearCells(m_Stage.CharaCells(), m_Stage, 0, 0, right, last);
    if (mask & kMaskItems)
        ClearCells(m_Stage.ItemCells(), m_Stage, 0, 0, right, last);
    m_State.bStageModified = 1;
}

void cStageView::UndoCommand()
{
    RestoreCommand(SnapshotStack::Undo);
}

void cStageView::RedoCommand()
{
    RestoreCommand(SnapshotStack::Redo);
}

void cStageView::RestoreCommand(SnapshotStack from)
{
    if (!m_State.m_bStageOpen)
        return;
    if (from == SnapshotStack::Undo)
        m_State.Undo(m_Stage);
    else
        m_State.Redo(m_Stage);
    // The controls follow the new counts, so they are refreshed after the step is taken.
    m_Host.UpdateUndoControls();
    m_Host.RedrawPalettes();
    // Set after an undo as well, because the restored stage may differ from the file.
    m_State.bStageModified = 1;
}

void cStageView::SaveUndo(int32_t mask)
{
    // The tools save through this method and not through the state directly, so the controls are
    // refreshed with each new step.
    m_State.SaveUndo(mask, m_Stage);
    m_Host.UpdateUndoControls();
}

void cStageView::SaveUndoLayer(int32_t layer)
{
    // A layer other than 0 or 1 is treated as the item layer.
    SaveUndo(layer == 0 ? kMaskBlocks : layer == 1 ? kMaskCharas : kMaskItems);
}

void cStageView::SaveUndoForEdit()
{
    // Follows the same Shift rule as PutCell and the selection edits, so the step holds the layers
    // about to change.
    if (Shift())
        SaveUndo(kMaskAll);
    else
        SaveUndoLayer(m_State.m_nLayer);
}

void cStageView::ScrollToHero()
{
    // Set first, so a stage without cells or without a hero is shown from its top-left corner.
    m_nScrollX = 0;
    m_nScrollY = 0;
    if (m_Stage.BlockCells().empty())
        return;
    // Starts at -1 so that a hero not found can be told from one in column 0.
    int32_t column = -1, row = -1;
    m_Stage.FindHero(column, row);
    if (column < 0)
        return;
    // Puts the hero near the middle of 20 x 15 cells without scrolling past the stage. At width
    // 100, column 50 gives 40, column 95 gives 80 and column 4 gives 0; a stage narrower than 20
    // also gives 0.
    m_nScrollX = std::max(std::min(column - 10, m_Stage.m_nWidth - 20), 0);
    m_nScrollY = std::max(std::min(row - 7, m_Stage.m_nHeight - 15), 0);
}
