/*
 * Works out what the stage view has to draw, without drawing: visible cells, grid and guide lines,
 * the overlay of the current tool and the picture pieces of placed objects. Stage positions become
 * view dots by subtracting the scroll position in cells and multiplying by kCellDots. Blocks,
 * characters and items all pass through ObjectImageBlits, which turns a graphic number into a
 * source rectangle on a sheet and a target in the view. Nothing is kept between calls, so each
 * result depends only on the arguments.
 */
#include "stage/StageDraw.h"

#include "framework/FormatString.h"

#include <algorithm>
#include <cstdlib>

std::vector<ViewCell> VisibleCells(const cStage& stage, int32_t viewWidth, int32_t viewHeight, int32_t leftColumn,
                                   int32_t topRow)
{
    std::vector<ViewCell> cells;
    const GridShape shape = stage.Shape();
    // The <= takes in one more row and column for cells cut by the edge: a view exactly 20 cells
    // wide is tested for 21 columns. Positions outside the stage are dropped below.
    for (int32_t i = 0; i <= viewHeight / kCellDots; ++i)
        for (int32_t j = 0; j <= viewWidth / kCellDots; ++j) {
            const int32_t column = leftColumn + j, row = topRow + i;
            if (shape.Contains(column, row))
                cells.push_back(ViewCell{CellIndex(column, row, shape.exponent), j * kCellDots, i * kCellDots});
        }
    return cells;
}

std::vector<Line> GridLines(int32_t viewWidth, int32_t viewHeight)
{
    std::vector<Line> lines;
    for (int32_t x = 0; x <= viewWidth; x += kCellDots)
        lines.push_back(Line{x, 0, x, viewHeight});
    // When the size is a multiple of kCellDots, the loop's last line falls on viewWidth, one dot
    // past the view, so the closing line is drawn at viewWidth - 1. The bottom edge is handled
    // alike.
    lines.push_back(Line{viewWidth - 1, 0, viewWidth - 1, viewHeight});
    for (int32_t y = 0; y <= viewHeight; y += kCellDots)
        lines.push_back(Line{0, y, viewWidth, y});
    lines.push_back(Line{0, viewHeight - 1, viewWidth, viewHeight - 1});
    return lines;
}

std::vector<Line> CentreGuideLines()
{
    // The lines lie 16 dots either side of 320 and of 240, framing the middle 32 by 32 dots of a
    // 640 by 480 view. They do not follow the actual view size.
    return {Line{304, 0, 304, 479}, Line{336, 0, 336, 479}, Line{0, 224, 639, 224}, Line{0, 256, 639, 256}};
}

std::vector<Line> ScrollLimitLines(const cStage& stage, int32_t leftColumn, int32_t topRow)
{
    std::vector<Line> lines;
    if (stage.m_bScrollLimitLeft) {
        // One dot outside the limit cell's left edge: limit 5 with leftColumn 2 gives 3 *
        // kCellDots - 1. A limit scrolled out of view still gives a line, with a coordinate beyond
        // the view.
        const int32_t x = (stage.m_nScrollLeft - leftColumn) * kCellDots - 1;
        lines.push_back(Line{x, 0, x, 479});
    }
    if (stage.m_bScrollLimitRight) {
        // The + 1 moves to the far edge of the limit cell, which itself belongs to the allowed
        // range: limit 10 with leftColumn 2 gives 9 * kCellDots + 1.
        const int32_t x = (stage.m_nScrollRight - leftColumn + 1) * kCellDots + 1;
        lines.push_back(Line{x, 0, x, 479});
    }
    if (stage.m_bScrollLimitTop) {
        const int32_t y = (stage.m_nScrollTop - topRow) * kCellDots - 1;
        lines.push_back(Line{0, y, 639, y});
    }
    if (stage.m_bScrollLimitBottom) {
        const int32_t y = (stage.m_nScrollBottom - topRow + 1) * kCellDots + 1;
        lines.push_back(Line{0, y, 639, y});
    }
    return lines;
}

std::string CursorCellText(int32_t column, int32_t row)
{
    // The text is written as Shift-JIS bytes. The W is the second byte of the second character
    // and, not being a hex digit, ends the escape before it.
    return FormatString("\x8D\xC0\x95W (%d,%d)", column, row);  // 座標 (%d,%d)
}

ToolOverlay BuildToolOverlay(const cStageView& view, const cStageEditState& state, const cStage& stage)
{
    ToolOverlay overlay;
    const int32_t mode = state.m_nViewMode;
    overlay.colour = mode == 5 ? kPickOverlayColour : kToolOverlayColour;
    // Turns a rectangle in stage cells into view dots; it may lie partly or wholly outside the
    // view.
    auto at = [&](int32_t column, int32_t row, int32_t width, int32_t height) {
        return ViewRect{(column - view.m_nScrollX) * kCellDots, (row - view.m_nScrollY) * kCellDots,
                        width * kCellDots, height * kCellDots};
    };
    const CellPoint cursor{view.m_nCursorColumn, view.m_nCursorRow};
    const bool leftDrag = view.m_Mouse.leftHeld && state.m_bDragging;
    // At least 1, because the rectangle tool takes remainders by both sizes and would otherwise
    // divide by zero.
    const int32_t patternWidth = std::max(state.m_nPatternWidth, 1);
    const int32_t patternHeight = std::max(state.m_nPatternHeight, 1);
    switch (mode) {
    case 0:
        overlay.outlines.push_back(at(cursor.x, cursor.y, state.m_nPatternWidth, state.m_nPatternHeight));
        break;
    case 1:
        if (!leftDrag) {
            overlay.outlines.push_back(at(cursor.x, cursor.y, 1, 1));
            break;
        }
        // During the drag each cell of the line gets its pattern piece and an outline; cells
        // outside the stage are skipped.
        for (const LineStep& step : LineCells(view.m_LineStart, cursor, patternWidth)) {
            if (!stage.Shape().Contains(step.column, step.row))
                continue;
            const ViewRect cell = at(step.column, step.row, 1, 1);
            overlay.cells.push_back(PatternCellDraw{cell.x, cell.y, step.patternColumn});
            overlay.outlines.push_back(cell);
        }
        break;
    case 2: {
        if (!leftDrag) {
            overlay.outlines.push_back(at(cursor.x, cursor.y, 1, 1));
            break;
        }
        // The drag may run up or left, so the upper left corner is the smaller of start and cursor
        // on each axis. The size comes from the view's m_nRectWidth and m_nRectHeight, which must
        // match that corner.
        const CellPoint corner{std::min(view.m_RectStart.x, cursor.x), std::min(view.m_RectStart.y, cursor.y)};
        for (int32_t i = 0; i < view.m_nRectHeight; ++i)
            for (int32_t j = 0; j < view.m_nRectWidth; ++j) {
                if (!stage.Shape().Contains(corner.x + j, corner.y + i))
                    continue;
                const ViewRect cell = at(corner.x + j, corner.y + i, 1, 1);
                // The pattern repeats from the corner and is indexed row by row: with a 3 by 2
                // pattern, i = 3 and j = 4 give (3 % 2) * 3 + 4 % 3 = 4.
                overlay.cells.push_back(
                    PatternCellDraw{cell.x, cell.y, (i % patternHeight) * patternWidth + j % patternWidth});
            }
        // The outline spans the whole rectangle, including cells skipped above for lying outside
        // the stage.
        overlay.outlines.push_back(at(corner.x, corner.y, view.m_nRectWidth, view.m_nRectHeight));
        break;
    }
    case 3:
        overlay.outlines.push_back(at(cursor.x, cursor.y, 1, 1));
        break;
    case 5:
        // Both end cells count: a pick from column 7 to column 4 starts at 4 and is |4 - 7| + 1 =
        // 4 cells wide.
        if (state.m_bDragging)
            overlay.outlines.push_back(at(std::min(state.m_nPickColumn, cursor.x), std::min(state.m_nPickRow, cursor.y),
                                          std::abs(cursor.x - state.m_nPickColumn) + 1,
                                          std::abs(cursor.y - state.m_nPickRow) + 1));
        break;
    default:
        break;
    }
    return overlay;
}

namespace {

// The frame column of a character after its animation set's shifts for its switches.
int32_t ShiftedColumn(int32_t column, const cEdChara& chara, const cDatabase& database)
{
    // A set number outside the database leaves the column unchanged. The shifts below add up when
    // several switches are on.
    const int32_t set = chara.m_wAnimeSet;
    if (set < 0 || static_cast<size_t>(set) >= database.m_AnimeSets.size())
        return column;
    const cEdAnimeSet& anime = database.m_AnimeSets[static_cast<size_t>(set)];
    if (chara.m_cBlock)
        column += anime.m_nBlockShift;
    if (chara.m_cInvincible)
        column += anime.m_nInvincibleShift;
    if (chara.m_cFlight)
        column += anime.m_nFlyShift;
    return column;
}

ViewRect Target(int32_t x, int32_t y, bool half)
{
    // The half form takes the upper right quarter of the 32-dot cell.
    return half ? ViewRect{x + 16, y, 16, 16} : ViewRect{x, y, 32, 32};
}

} // namespace

// Chooses the sheet by graphicKind, and the place on it by n and the frame column c. The first
// field of an ImageBlit is true only for kind 4, where the slot number is counted from the
// database entry and not from the fixed kSlot values. A null chara means no animation shifts and
// no facing.
std::vector<ImageBlit> ObjectImageBlits(int32_t x, int32_t y, int32_t objectKind, int32_t graphicKind,
                                        int32_t n, int32_t c, const cEdChara* chara, int32_t markSwitch,
                                        int32_t mark, bool half, const cDatabase& database)
{
    std::vector<ImageBlit> blits;
    // Graphic 0 or below draws nothing at all, not even the mark.
    if (n <= 0)
        return blits;
    const bool isChara = objectKind == 1;
    const bool facingRight = isChara && chara && chara->m_cFacingRight;
    switch (graphicKind) {
    case 0:
        // Sheets are filled downwards, 15 pictures to a column: n = 17 is column 1, row 2, so the
        // source starts at (32, 64).
        blits.push_back(ImageBlit{false, kSlotBlock, ViewRect{32 * (n / 15), 32 * (n % 15), 32, 32}, Target(x, y, half)});
        break;
    case 1: {
        const int32_t sheet = n / 15;
        // Only eight sheets of 15 rows exist here, so n from 120 up gives no picture. The break
        // leaves the switch alone, and a mark is still added.
        if (sheet >= 8 || (isChara && !chara))
            break;
        int32_t column = c;
        bool mirrored = false;
        if (isChara) {
            column = ShiftedColumn(c, *chara, database);
            mirrored = facingRight;
        } else if (c >= 20) {
            // For objects other than characters, frames from 20 up mean the mirrored sheet: c = 23
            // is column 3, mirrored.
            column = c - 20;
            mirrored = true;
        }
        // Each sheet has two neighbouring slots, plain then mirrored: n = 17 is sheet 1, so
        // kSlotChara + 2 or + 3.
        const int32_t slot = kSlotChara + 2 * sheet + (mirrored ? 1 : 0);
        blits.push_back(ImageBlit{false, slot, ViewRect{32 * column, 32 * (n % 15), 32, 32}, Target(x, y, half)});
        break;
    }
    case 2:
        if (half)
            blits.push_back(ImageBlit{false, kSlotItemMini, ViewRect{32 * (n / 15), 16 * (n % 15), 16, 16},
                                      ViewRect{x + 16, y, 16, 16}});
        else
            blits.push_back(ImageBlit{false, kSlotItem, ViewRect{64 * (n / 15), 32 * (n % 15), 32, 32},
                                      ViewRect{x, y, 32, 32}});
        break;
    case 3: {
        // Here a column holds 30 pictures of 16 dots, set 32 dots apart: n = 32 starts at (32,
        // 32). The target is centred, as 16 dots in the full cell or 8 dots in the quarter.
        const ViewRect source{32 * (n / 30), 16 * (n % 30), 16, 16};
        if (half)
            blits.push_back(ImageBlit{false, kSlotShot, source, ViewRect{x + 20, y + 4, 8, 8}});
        else if (!isChara || chara)
            blits.push_back(ImageBlit{false, facingRight ? kSlotShotMirrored : kSlotShot, source,
                                      ViewRect{x + 8, y + 8, 16, 16}});
        break;
    }
    case 4: {
        // The early return for n <= 0 makes this cast valid, so only the upper bound needs a test.
        if (static_cast<size_t>(n) >= database.m_BmpCharaExcs.size())
            break;
        const cEdBmpCharaExc& entry = database.m_BmpCharaExcs[static_cast<size_t>(n)];
        const int32_t column = isChara && chara ? ShiftedColumn(c, *chara, database) : c;
        // Clamped to 1..16 so that perRow is at least 1 and can divide.
        const int32_t size = entry.m_bGiant ? std::clamp(entry.m_nGiantSize, 1, 16) : 1;
        const int32_t perRow = 16 / size;
        const int32_t side = size * 32;
        // Frames run left to right and wrap after perRow: size 3 gives side 96 and perRow 5, so
        // column 7 starts at (192, 96). However large the source, the target stays one cell or its
        // quarter.
        blits.push_back(ImageBlit{true, 2 * n + (facingRight ? 1 : 0),
                                  ViewRect{side * (column % perRow), side * (column / perRow), side, side},
                                  Target(x, y, half)});
        break;
    }
    default:
        break;
    }
    // Added last, so that it covers the object's picture when the list is painted in order.
    if (markSwitch)
        blits.push_back(ImageBlit{false, kSlotMark, ViewRect{32 * (mark / 15), 32 * (mark % 15), 32, 32},
                                  Target(x, y, half)});
    return blits;
}

// Object kind 0, with a null character, so the stored frame is used without animation shifts.
std::vector<ImageBlit> BlockImageBlits(int32_t x, int32_t y, const cEdBlock& block, bool half, const cDatabase& database)
{
    return ObjectImageBlits(x, y, 0, block.m_cGraphicKind, block.m_wGraphic, block.m_wFrame, nullptr,
                            block.m_cMarkDisplay, block.m_wMark, half, database);
}

// Object kind 1: m_wGraphicShift is the starting column, and the character itself is passed for
// its shifts and facing.
std::vector<ImageBlit> CharaImageBlits(int32_t x, int32_t y, const cEdChara& chara, bool half, const cDatabase& database)
{
    return ObjectImageBlits(x, y, 1, chara.m_cGraphicKind, chara.m_wGraphic, chara.m_wGraphicShift, &chara,
                            chara.m_cMarkDisplay, chara.m_wMark, half, database);
}

// Object kind 2, handled like a block, with its frame taken as stored.
std::vector<ImageBlit> ItemImageBlits(int32_t x, int32_t y, const cEdItem& item, bool half, const cDatabase& database)
{
    return ObjectImageBlits(x, y, 2, item.m_cGraphicKind, item.m_wGraphic, item.m_wFrame, nullptr,
                            item.m_cMarkDisplay, item.m_wMark, half, database);
}
