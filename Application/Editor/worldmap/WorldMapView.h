#pragma once
#include "data/WorldMap.h"
#include "worldmap/WorldMapEdit.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The world map window's and the chip palette's geometry without a window: cells under
// the mouse, scroll ranges, status texts and the popup's enabled items.

constexpr int32_t kWorldCellDots = 32;
constexpr int32_t kChipPaletteColumns = 5;

// The cell under a point of the drawing area (the point clamped into it first) and the
// cell's top-left corner in the area.
struct WorldCursor {
    int32_t column = 0, row = 0;
    int32_t x = 0, y = 0;
};
WorldCursor WorldCursorAt(int32_t x, int32_t y, int32_t viewWidth, int32_t viewHeight, int32_t firstColumn,
                          int32_t firstRow);

// A scroll bar's range and page, in cells or rows.
struct WorldScroll {
    int32_t minimum = 0, maximum = 0, page = 0;
};
// The map's bars: 0 to cells - 1, a page of the view's whole cells.
WorldScroll WorldMapScroll(int32_t cells, int32_t viewDots);
// The chip palette's bar: its rows of five chips, a page of its whole rows.
WorldScroll ChipPaletteScroll(int32_t chipCount, int32_t viewDots);
// The chip index under a point of the chip palette (not checked against the chip count).
int32_t ChipPaletteIndexAt(int32_t x, int32_t y, int32_t firstRow);

// "座標 (%d,%d)"
std::string WorldCursorText(int32_t column, int32_t row);
// "%d : %s" for a chip index of the map, else empty.
std::string ChipStatusText(const cWorldMap& map, int32_t index);
// Where a world number starts, from the icon's left: one digit +4, two 0, three -8.
int32_t WorldNumberOffset(int32_t number);

// The popup's command ids with their enabled state, in menu order.
std::vector<std::pair<uint16_t, bool>> WorldPopupStates(const WorldPopupEnables& enables);
