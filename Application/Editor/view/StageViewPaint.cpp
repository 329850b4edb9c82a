/*
 * Draws one frame of the stage view in painter's order, where later drawing covers earlier
 * drawing. Blocks, characters and items go down in that order, followed by the grid, the guide and
 * limit lines, and last the tool overlay with its pattern cells and outlines. Cell and pattern
 * indexes pass through one bounds-checked lookup, so an index outside a layer's list draws
 * nothing.
 */
#include "view/StageViewPaint.h"

#include "stage/StageDraw.h"
#include "view/EditorImages.h"

namespace {

// Null for a negative index or one at or past the end, which callers take as "skip this cell". The
// pointer leads into the list itself and holds only while the list is unchanged.
template <typename List>
auto PatternAt(const List& list, int32_t index) -> decltype(&list[0])
{
    return index >= 0 && static_cast<size_t>(index) < list.size() ? &list[static_cast<size_t>(index)] : nullptr;
}

void DrawLines(QPainter& painter, const std::vector<Line>& lines, uint32_t colour)
{
    painter.setPen(QPen(ColourOf(colour), 1));
    for (const Line& line : lines)
        painter.drawLine(line.x1, line.y1, line.x2, line.y2);
}

} // namespace

void DrawPatternCell(QPainter& painter, int32_t x, int32_t y, int32_t patternIndex, const cStageEditState& state,
                     bool shift)
{
    const int32_t layer = state.m_nLayer;
    if (shift || layer == 0)
        if (const cEdBlock* block = PatternAt(state.m_PenBlocks, patternIndex))
            DrawBlockImage(painter, x, y, *block, false);
    if (shift || layer == 1)
        if (const cEdChara* chara = PatternAt(state.m_PenCharas, patternIndex))
            DrawCharaImage(painter, x, y, *chara, false);
    // Halved items leave most of the block and character under them in sight.
    if (shift || layer == 2)
        if (const cEdItem* item = PatternAt(state.m_PenItems, patternIndex))
            DrawItemImage(painter, x, y, *item, true);
}

void PaintStageView(QImage& back, const cStageView& view, const cStageEditState& state, const cStage& stage,
                    bool shift)
{
    back.fill(Qt::black);
    if (!state.m_bStageOpen)
        return;
    QPainter painter(&back);
    const auto cells = VisibleCells(stage, view.m_nViewWidth, view.m_nViewHeight, view.m_nScrollX, view.m_nScrollY);
    // A full pass per layer, so no block can cover a neighbouring cell's character; cells whose
    // m_wGraphic is 0 are skipped.
    for (const ViewCell& cell : cells)
        if (const cEdBlock* block = PatternAt(stage.BlockCells(), cell.cell); block && block->m_wGraphic)
            DrawBlockImage(painter, cell.x, cell.y, *block, false);
    for (const ViewCell& cell : cells)
        if (const cEdChara* chara = PatternAt(stage.CharaCells(), cell.cell); chara && chara->m_wGraphic)
            DrawCharaImage(painter, cell.x, cell.y, *chara, false);
    for (const ViewCell& cell : cells)
        if (const cEdItem* item = PatternAt(stage.ItemCells(), cell.cell); item && item->m_wGraphic)
            DrawItemImage(painter, cell.x, cell.y, *item, true);
    DrawGrid(painter, view.m_nViewWidth, view.m_nViewHeight);
    DrawLines(painter, CentreGuideLines(), kCentreGuideColour);
    DrawLines(painter, ScrollLimitLines(stage, view.m_nScrollX, view.m_nScrollY), kScrollLimitColour);

    const ToolOverlay overlay = BuildToolOverlay(view, state, stage);
    for (const PatternCellDraw& cell : overlay.cells)
        DrawPatternCell(painter, cell.x, cell.y, cell.patternIndex, state, shift);
    painter.setPen(QPen(ColourOf(overlay.colour), 2));
    painter.setBrush(Qt::NoBrush);
    // Hollow outlines keep the cells inside them visible; drawPolygon joins the fourth corner back
    // to the first.
    for (const ViewRect& r : overlay.outlines) {
        const QPoint corners[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
        painter.drawPolygon(corners, 4);
    }
}
