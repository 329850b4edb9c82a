#pragma once
#include "data/EditConfig.h"
#include "data/EditState.h"
#include "data/GValInfo.h"
#include "data/WorldMap.h"
#include "worldmap/WorldMapEdit.h"

#include <cstdint>
#include <string>
#include <vector>

// The rules of the event dialog and the event palette that need no window.

// What the event dialog enables for a page.
struct WorldEventPageEnables {
    bool condition = false;  // value 1251 and comparison 1253: a condition variable is chosen
    bool world = false;      // world number, world name, start stage, both checks, game clear
};
WorldEventPageEnables WorldEventEnablesOf(const cWorldMapEventPage& page);

// A road or a wall has no world number: it becomes 0. True when it changed.
bool ApplyWorldEventType(cWorldMapEventPage& page);

// Top-left corner of the page's cell in the event image: column 1 for world number 0.
struct WorldEventImageCell {
    int32_t x = 0, y = 0;
    bool operator==(const WorldEventImageCell&) const = default;
};
WorldEventImageCell WorldEventPreviewCell(const cWorldMapEventPage& page);

// Items of the graphic combo: "1" to "n", one per 32-dot row of the event image.
std::vector<std::string> WorldEventGraphicRows(int32_t imageHeight);
// Items of the condition variable combo: "変数条件なし", then "%03d name" from variable 1.
std::vector<std::string> WorldEventVariableRows(const GValInfoList& names);

// The three placement options as EditConfig keeps them.
WorldPenOptions WorldPenOptionsOf(const cEditConfig& config);

// The event palette's current row becomes the pen's template: a row of the list makes
// its template current with a 1 x 1 pattern; no row (-1, or beyond the list) selects
// nothing and the pen places nothing. The world map counts as changed either way.
void SelectWorldTemplate(cWorldMapEditState& state, const CheckedVector<cWorldMapEvent>& templates, int32_t row,
                         int32_t& mapModified);

// After a cut or copy in the template list: the map's clipboard takes the first element
// of the list's clipboard. False when the list's clipboard is empty.
bool TakeListClipboard(cWorldMapEditState& state, const CheckedVector<cWorldMapEvent>& listClipboard);
