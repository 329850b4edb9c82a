/*
 * Computes the decisions of the event dialog and the event palette as plain functions over page,
 * configuration and edit state. The dialog applies their results to its controls; the palette
 * functions write into the shared edit state that the pen reads.
 */
#include "worldmap/WorldEventRules.h"

#include "text/OptionText.h"

WorldEventPageEnables WorldEventEnablesOf(const cWorldMapEventPage& page)
{
    WorldEventPageEnables enables;
    enables.condition = page.m_nCondVar != 0;
    enables.world = page.m_nType == kWorldEventWorld;
    return enables;
}

bool ApplyWorldEventType(cWorldMapEventPage& page)
{
    // World pages keep their number, and a number already 0 reports no change, so the caller does
    // not store needlessly.
    if (page.m_nType == kWorldEventWorld || page.m_nWorld == 0)
        return false;
    page.m_nWorld = 0;
    return true;
}

WorldEventImageCell WorldEventPreviewCell(const cWorldMapEventPage& page)
{
    // Graphics count from 0 and cells are 32 dots apart: graphic 2 with world number 0 gives (32,
    // 64).
    return WorldEventImageCell{page.m_nWorld == 0 ? 32 : 0, page.m_nGraphic * 32};
}

std::vector<std::string> WorldEventGraphicRows(int32_t imageHeight)
{
    std::vector<std::string> rows;
    // A partial row at the bottom is dropped: a height of 100 gives "1" to "3".
    for (int32_t i = 1; i <= imageHeight / 32; ++i)
        rows.push_back(std::to_string(i));
    return rows;
}

std::vector<std::string> WorldEventVariableRows(const GValInfoList& names)
{
    std::vector<std::string> rows{"\x95\xCF\x90\x94\x8F\xF0\x8C\x8F\x82\xC8\x82\xB5"};  // 変数条件なし
    // Entry 0 of the names is skipped, so a row's index equals its variable number.
    for (size_t i = 1; i < names.size(); ++i)
        rows.push_back(NumberedName(static_cast<int32_t>(i), names[i].m_strName));
    return rows;
}

WorldPenOptions WorldPenOptionsOf(const cEditConfig& config)
{
    WorldPenOptions options;
    options.editPlaced = config.m_nWorldMapOption1;
    options.editBefore = config.m_nWorldMapOption2;
    options.autoNumbers = config.m_nWorldMapOption3;
    return options;
}

void SelectWorldTemplate(cWorldMapEditState& state, const CheckedVector<cWorldMapEvent>& templates, int32_t row,
                         int32_t& mapModified)
{
    state.m_nTemplateRow = row;
    if (row < 0 || static_cast<size_t>(row) >= templates.size()) {
        // Index -1 is what stops the pen from placing events.
        state.m_nSelIndex = -1;
        state.m_nPatternWidth = 0;
        state.m_nPatternHeight = 0;
    } else {
        state.m_nSelIndex = row;
        state.m_CurrentEvent = templates[static_cast<size_t>(row)];
        state.m_nPatternWidth = 1;
        state.m_nPatternHeight = 1;
    }
    mapModified = 1;
}

bool TakeListClipboard(cWorldMapEditState& state, const CheckedVector<cWorldMapEvent>& listClipboard)
{
    if (listClipboard.empty())
        return false;
    state.m_Clipboard = listClipboard[0];
    state.m_bClipboardHeld = 1;
    return true;
}
