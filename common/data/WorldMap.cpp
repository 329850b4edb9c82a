/*
 * Holds a world map: the chips it is drawn from, a grid of cells, the events placed on it and the
 * event templates. The cells form one flat list whose layout is given by width, height, pitch and
 * exponent, so SetSize changes these together with the list, and Load fails a file in which they
 * disagree. Load and Save go through the lists in the same order, which must stay so. FindEventAt
 * gives a pointer into m_Events, which is no longer valid once events are added or removed.
 */
#include "data/WorldMap.h"

#include "framework/FormatString.h"
#include "framework/Log.h"

#include <algorithm>
#include <array>

const char* const WorldEventTypeNames[4] = {
    "\x83\x8f\x81\x5b\x83\x8b\x83\x68",  // ワールド
    "\x93\xb9",                          // 道
    "\x95\xc7",                          // 壁
    "",
};

const char* const WorldClearActionNames[4] = {
    "\x82\xb5\x82\xc8\x82\xa2",                                  // しない
    "2\x8e\xfc\x96\xda\x82\xd6\x93\xcb\x93\xfc",                 // 2周目へ突入
    "\x83\x5e\x83\x43\x83\x67\x83\x8b\x82\xd6\x96\xdf\x82\xe9",  // タイトルへ戻る
    "",
};

namespace {
const char* const kDefaultMapName = "\x83\x8f\x81\x5b\x83\x8b\x83\x68";       // ワールド
const char* const kBlockedChipName = "\x92\xca\x8d\x73\x95\x73\x89\xc2";      // 通行不可
const char* const kOpenChipName = "\x92\xca\x8d\x73\x89\xc2";                 // 通行可
const char* const kDefaultTemplateName = "\x83\x66\x83\x74\x83\x48\x83\x8b\x83\x67";  // デフォルト
// SetSize()で 0 を指定しました！
const char* const kZeroSizeText = "SetSize()\x82\xc5 0 \x82\xf0\x8e\x77\x92\xe8\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x49";
// World numbers run from 1 to this; 0 stands for no free number.
constexpr int32_t kMaxWorldNumber = 999;
} // namespace

// ---------------------------------------------------------------- cWorldMapChip

cWorldMapChip::cWorldMapChip()
{
    ShareFieldTables(kCurrentDataVersion);
    DataRecord::Reset();
}

void cWorldMapChip::RegisterFields(int32_t version)
{
    ClearFields();
    AddField(&m_nValue);
    AddField(&m_bBlocked);
    AddField(&m_nPicture);
    AddString(&m_strText);
    AddString(&m_strName);
}

// ---------------------------------------------------------------- cWorldMapEventPage

cWorldMapEventPage::cWorldMapEventPage()
{
    ShareFieldTables(kCurrentDataVersion);
    DataRecord::Reset();
}

void cWorldMapEventPage::RegisterFields(int32_t version)
{
    ClearFields();
    AddField(&m_nType);
    AddField(&m_nGraphic);
    AddField(&m_nWorld);
    AddField(&m_bPassable);
    AddField(&m_bReplayable);
    AddField(&m_nClearAction);
    AddField(&m_nCondWorld);
    AddField(&m_nCondVar);
    AddField(&m_nCondValue);
    AddField(&m_nCondCompare);
    // The score condition first appears in version 209; a table for 208 or below goes without it.
    if (version > 208)
        AddField(&m_nCondScore);
    AddString(&m_strWorldName);
    AddString(&m_strStartStage);
}

// ---------------------------------------------------------------- cWorldMapEvent

cWorldMapEvent::cWorldMapEvent()
{
    ShareFieldTables(kCurrentDataVersion);
    Reset();
}

void cWorldMapEvent::RegisterFields(int32_t version)
{
    ClearFields();
    AddField(&m_nX);
    AddField(&m_nY);
    AddString(&m_strName);
}

void cWorldMapEvent::Reset()
{
    DataRecord::Reset();
    m_strName = kDefaultTemplateName;
    // A new event starts with one default page.
    m_Pages.assign(1, cWorldMapEventPage());
}

void cWorldMapEvent::Load(DataFile& file)
{
    DataRecord::Load(file);
    // Every page starts from the defaults, so members older files lack are 0.
    ReadRecordVector(m_Pages, file, RecordListForm::Empty);
}

void cWorldMapEvent::Save(DataFile& file)
{
    DataRecord::Save(file);
    WriteRecordVector(m_Pages, file);
}

// ---------------------------------------------------------------- cWorldMap

cWorldMap::cWorldMap()
{
    ShareFieldTables(kCurrentDataVersion);
    Reset();
}

void cWorldMap::RegisterFields(int32_t version)
{
    ClearFields();
    AddField(&m_nWidth);
    AddField(&m_nHeight);
    AddField(&m_nPitch);
    AddField(&m_nPitchShift);
    AddField(&m_nStartX);
    AddField(&m_nStartY);
    AddField(&m_nBackColor);
    AddField(&m_bBackPicture);
    AddString(&m_strName);
    AddString(&m_strBackPicture);
}

void cWorldMap::Reset()
{
    DataRecord::Reset();
    m_strName = kDefaultMapName;
    m_nStartX = 9;
    m_nStartY = 7;
    m_nBackColor = 16;
    m_bBackPicture = 0;
    m_strBackPicture.clear();
    m_Chips.assign(kChipCount, cWorldMapChip());
    for (int32_t i = 0; i < kChipCount; ++i) {
        cWorldMapChip& chip = m_Chips[static_cast<size_t>(i)];
        // Chip i shows picture i, and the first five are blocked: chip 4 cannot be walked on, chip
        // 5 can, and the names say so.
        chip.m_nPicture = i;
        chip.m_bBlocked = i < 5 ? 1 : 0;
        chip.m_strName = i < 5 ? kBlockedChipName : kOpenChipName;
    }
    // Emptied before SetSize, so none of the old cells reach the new grid and SetSize does not log
    // an earlier size.
    m_Cells.clear();
    SetSize(20, 15);
    m_Events.clear();
    m_Templates.assign(1, cWorldMapEvent());
    m_Templates[0].m_strName = kDefaultTemplateName;
}

void cWorldMap::Load(DataFile& file)
{
    DataRecord::Load(file);
    ReadRecordVector(m_Chips, file, RecordListForm::Empty);
    LoadIntList(m_Cells, file);
    ReadRecordVector(m_Events, file, RecordListForm::Empty);
    ReadRecordVector(m_Templates, file, RecordListForm::Empty);
    if (file.Failed())
        return;
    GridShape shape = Shape();
    // The grid's measures and its cells are read separately, so their agreement has to be checked
    // before the cells are used. The cell count is asked for only when the shape is consistent in
    // itself.
    if (!shape.IsConsistent() || static_cast<size_t>(shape.CellCount()) != m_Cells.size()) {
        file.Fail(FormatString("the grid of %d x %d cells (pitch %d, exponent %d) does not match its %d cells",
                               m_nWidth, m_nHeight, m_nPitch, m_nPitchShift, static_cast<int>(m_Cells.size())));
        return;
    }
    // Runs last because it relies on the width and height just checked.
    Validate();
}

void cWorldMap::Save(DataFile& file)
{
    // This changes the map in memory too: events beyond the right or bottom edge are gone after
    // saving, not merely left out of the file.
    Validate();
    DataRecord::Save(file);
    WriteRecordVector(m_Chips, file);
    SaveIntList(m_Cells, file);
    WriteRecordVector(m_Events, file);
    WriteRecordVector(m_Templates, file);
}

void cWorldMap::Validate()
{
    // The start is pulled back to the edge, whereas events outside are removed. On a map 20 cells
    // wide, a start at x = 25 moves to 19, and an event at x = 20 is dropped.
    if (m_nStartX >= m_nWidth)
        m_nStartX = m_nWidth - 1;
    if (m_nStartY >= m_nHeight)
        m_nStartY = m_nHeight - 1;
    std::erase_if(m_Events, [this](const cWorldMapEvent& event) {
        return event.m_nX >= m_nWidth || event.m_nY >= m_nHeight;
    });
}

int cWorldMap::SetSize(int32_t width, int32_t height)
{
    GridShape after = GridShape::OfSize(width, height);
    // A refused size returns 0 before anything has changed, so the map keeps its old grid.
    if (width < 1 || height < 1 || !after.IsConsistent()) {
        WriteECLog(kZeroSizeText);
        return 0;
    }
    if (!m_Cells.empty())
        WriteECLogF("nBeforeWidth = %d,nBeforePitch = %d,nBeforePitch_Shift = %d", m_nWidth, m_nPitch,
                    m_nPitchShift);
    // Shape() must still describe the old layout here, so the members are assigned only
    // afterwards; otherwise the old cells would be read with the new pitch. Events outside the new
    // size stay in m_Events until Validate runs.
    ResizeCells(m_Cells, Shape(), after, 0, 0, 0);
    m_nWidth = after.width;
    m_nHeight = after.height;
    m_nPitch = after.pitch;
    m_nPitchShift = after.exponent;
    return 1;
}

void cWorldMap::ClearCells()
{
    std::fill(m_Cells.begin(), m_Cells.end(), 0);
}

// Returns the first match in list order, or null when the cell has no event.
cWorldMapEvent* cWorldMap::FindEventAt(int32_t x, int32_t y)
{
    for (cWorldMapEvent& event : m_Events)
        if (event.m_nX == x && event.m_nY == y)
            return &event;
    return nullptr;
}

// This copies and does not move: a source event on another cell stays there, and the copy takes
// the given position.
void cWorldMap::PutEvent(const cWorldMapEvent& event, int32_t x, int32_t y)
{
    // The copy is taken first: `event` may be one of the events removed here.
    cWorldMapEvent placed = event;
    placed.m_nX = x;
    placed.m_nY = y;
    // Clearing the cell first means it holds just the new event afterwards.
    RemoveEventsAt(x, y);
    m_Events.push_back(placed);
}

bool cWorldMap::RemoveEventsAt(int32_t x, int32_t y)
{
    return std::erase_if(m_Events, [x, y](const cWorldMapEvent& event) {
               return event.m_nX == x && event.m_nY == y;
           }) > 0;
}

// Looks for the very object, not an equal one, so the pointer has to come from m_Events; a copy of
// an event is not found and gives 0.
int cWorldMap::RemoveEvent(const cWorldMapEvent* event)
{
    for (auto it = m_Events.begin(); it != m_Events.end(); ++it) {
        if (&*it == event) {
            // erase invalidates the iterator, so the loop has to be left at once.
            m_Events.erase(it);
            return 1;
        }
    }
    return 0;
}

// Finds the lowest number that no world page uses. With 1, 2 and 4 taken it returns 3, and with
// all 999 taken 0. The pages of the excluded event are passed over, so its own number counts as
// free unless another event uses it too.
int32_t cWorldMap::AllocateWorldNumber(const cWorldMapEvent* excluded)
{
    // One slot more than the highest number, so that a world number can be the index directly;
    // slot 0 stays unused.
    std::array<bool, kMaxWorldNumber + 1> used{};
    for (const cWorldMapEvent& event : m_Events) {
        if (&event == excluded)
            continue;
        for (const cWorldMapEventPage& page : event.m_Pages)
            if (page.m_nType == kWorldEventWorld && page.m_nWorld >= 1 && page.m_nWorld <= kMaxWorldNumber)
                used[static_cast<size_t>(page.m_nWorld)] = true;
    }
    for (int32_t number = 1; number <= kMaxWorldNumber; ++number)
        if (!used[static_cast<size_t>(number)])
            return number;
    return 0;
}

// All world pages of the event get the same number, and pages of other types are left alone. If
// the event already stands in m_Events, passing it as the excluded one as well keeps its present
// number from counting as taken.
int32_t cWorldMap::AssignWorldNumbers(cWorldMapEvent& event, const cWorldMapEvent* excluded)
{
    int32_t number = AllocateWorldNumber(excluded);
    for (cWorldMapEventPage& page : event.m_Pages)
        if (page.m_nType == kWorldEventWorld)
            page.m_nWorld = number;
    // The number of pages of any type, not the world number that was given out.
    return static_cast<int32_t>(event.m_Pages.size());
}
