/*
 * Does the world map's arithmetic as plain functions: none of them keeps state or calls another,
 * so they can be called in any order, and the caller passes in the view size and scroll position.
 */
#include "worldmap/WorldMapView.h"

#include "framework/FormatString.h"

#include <algorithm>

WorldCursor WorldCursorAt(int32_t x, int32_t y, int32_t viewWidth, int32_t viewHeight, int32_t firstColumn,
                          int32_t firstRow)
{
    // The inner max keeps the bounds in order for an empty view. With a 640-dot view and first
    // column 3, x = 700 becomes 639, so the column is 3 + 19 = 22 and cursor.x is 608.
    x = std::clamp(x, 0, std::max(viewWidth - 1, 0));
    y = std::clamp(y, 0, std::max(viewHeight - 1, 0));
    WorldCursor cursor;
    cursor.column = firstColumn + x / kWorldCellDots;
    cursor.row = firstRow + y / kWorldCellDots;
    cursor.x = x / kWorldCellDots * kWorldCellDots;
    cursor.y = y / kWorldCellDots * kWorldCellDots;
    return cursor;
}

WorldScroll WorldMapScroll(int32_t cells, int32_t viewDots)
{
    return {0, std::max(cells - 1, 0), std::max(viewDots / kWorldCellDots, 0)};
}

WorldScroll ChipPaletteScroll(int32_t chipCount, int32_t viewDots)
{
    // Rounds up so that a part-filled row counts: 11 chips give (11 + 4) / 5 = 3 rows and a
    // maximum of 2.
    const int32_t rows = (std::max(chipCount, 0) + kChipPaletteColumns - 1) / kChipPaletteColumns;
    return {0, std::max(rows - 1, 0), std::max(viewDots / kWorldCellDots, 1)};
}

int32_t ChipPaletteIndexAt(int32_t x, int32_t y, int32_t firstRow)
{
    return (firstRow + y / kWorldCellDots) * kChipPaletteColumns + x / kWorldCellDots;
}

std::string WorldCursorText(int32_t column, int32_t row)
{
    return FormatString("\x8D\xC0\x95W (%d,%d)", column, row);  // 座標
}

std::string ChipStatusText(const cWorldMap& map, int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= map.m_Chips.size())
        return std::string();
    return FormatString("%d : %s", index, map.m_Chips[static_cast<size_t>(index)].m_strName.c_str());
}

int32_t WorldNumberOffset(int32_t number)
{
    if (number < 10)
        return 4;
    return number < 100 ? 0 : -8;
}

std::vector<std::pair<uint16_t, bool>> WorldPopupStates(const WorldPopupEnables& enables)
{
    return {{kCmdWorldEdit, enables.edit},   {kCmdWorldNew, enables.create},     {kCmdWorldCut, enables.cut},
            {kCmdWorldCopy, enables.copy},   {kCmdWorldPaste, enables.paste},    {kCmdWorldDelete, enables.remove}};
}
