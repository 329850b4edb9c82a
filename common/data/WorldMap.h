#pragma once
#include "data/StageGrid.h"
#include "framework/DataRecord.h"

#include <cstdint>
#include <string>

// The project's world map ("data\WorldMap.dat"): a grid of map chips, the chip types,
// the events placed on the grid (each with pages of settings) and the event templates
// offered by the editor's event palette.

constexpr const char* kWorldMapFileName = "data\\WorldMap.dat";

// Event types and game-clear actions of a page; each table ends with "".
enum WorldEventType : int32_t { kWorldEventWorld, kWorldEventRoad, kWorldEventWall };
extern const char* const WorldEventTypeNames[4];
extern const char* const WorldClearActionNames[4];

// A chip type of the grid.
class cWorldMapChip : public DataRecord {
public:
    int32_t m_nValue = 0;    // kept in the file, not edited
    int32_t m_bBlocked = 0;  // the cell cannot be walked on
    int32_t m_nPicture = 0;  // tile of the chip sheet: column = n % 5, row = n / 5
    std::string m_strText;   // kept in the file, not edited
    std::string m_strName;

    cWorldMapChip();

    using DataRecord::Load;
    using DataRecord::Save;
    using DataRecord::RegisterFields;
    void RegisterFields(int32_t version) override;
};

// One page of settings of an event.
class cWorldMapEventPage : public DataRecord {
public:
    int32_t m_nType = 0;         // WorldEventType
    int32_t m_nGraphic = 0;      // row of the event graphic sheet
    int32_t m_nWorld = 0;        // world number, 0 to 999; 0 = cleared from the start
    int32_t m_bPassable = 0;     // passable without being cleared
    int32_t m_bReplayable = 0;   // playable again after being cleared
    int32_t m_nClearAction = 0;  // into WorldClearActionNames
    // The event appears when all of these hold:
    int32_t m_nCondWorld = 0;    // this world is cleared (0 = always)
    int32_t m_nCondVar = 0;      // common variable number
    int32_t m_nCondValue = 0;    // compared with that variable
    int32_t m_nCondCompare = 0;  // == != >= <= > <
    int32_t m_nCondScore = 0;    // total score at least; files after 208 only
    std::string m_strWorldName;
    std::string m_strStartStage;

    cWorldMapEventPage();

    using DataRecord::Load;
    using DataRecord::Save;
    using DataRecord::RegisterFields;
    void RegisterFields(int32_t version) override;
};

// A placed event or an event template.
class cWorldMapEvent : public DataRecord {
public:
    int32_t m_nX = 0;
    int32_t m_nY = 0;
    std::string m_strName;
    CheckedVector<cWorldMapEventPage> m_Pages;

    cWorldMapEvent();

    using DataRecord::Load;
    using DataRecord::Save;
    using DataRecord::RegisterFields;
    void RegisterFields(int32_t version) override;
    void Load(DataFile& file) override;
    void Save(DataFile& file) override;

    void Reset();
};

class cWorldMap : public DataRecord {
public:
    static constexpr int32_t kChipCount = 10;

    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int32_t m_nPitch = 1;
    int32_t m_nPitchShift = 0;
    CheckedVector<cWorldMapChip> m_Chips;
    CheckedVector<int32_t> m_Cells;  // chip numbers, pitch x height
    CheckedVector<cWorldMapEvent> m_Events;
    CheckedVector<cWorldMapEvent> m_Templates;
    int32_t m_nStartX = 0;  // initial position in cells
    int32_t m_nStartY = 0;
    int32_t m_nBackColor = 0;  // colour number, 16 to 207
    int32_t m_bBackPicture = 0;
    std::string m_strName;
    std::string m_strBackPicture;  // drawn over the background colour

    cWorldMap();

    using DataRecord::Load;
    using DataRecord::Save;
    using DataRecord::RegisterFields;
    void RegisterFields(int32_t version) override;
    // Reads the file body. A grid whose size, pitch and cell count disagree fails the file.
    void Load(DataFile& file) override;
    void Save(DataFile& file) override;

    void Reset();
    // The initial position is kept inside the grid; placed events outside it are removed.
    void Validate();

    GridShape Shape() const { return GridShape{m_nWidth, m_nHeight, m_nPitch, m_nPitchShift}; }
    // Resizes the grid, keeping the overlap anchored at the top left; answers 0 (and
    // changes nothing) for a size below 1.
    int SetSize(int32_t width, int32_t height);
    void ClearCells();

    cWorldMapEvent* FindEventAt(int32_t x, int32_t y);
    cWorldMapEvent* FindEventAt(const CellPoint& point) { return FindEventAt(point.x, point.y); }
    bool HasEventAt(int32_t x, int32_t y) { return FindEventAt(x, y) != nullptr; }
    // Replaces the events at (x, y) by a copy of `event` placed there.
    void PutEvent(const cWorldMapEvent& event, int32_t x, int32_t y);
    bool RemoveEventsAt(int32_t x, int32_t y);
    // Removes that very placed event; 1 when it was one of them.
    int RemoveEvent(const cWorldMapEvent* event);

    // The smallest world number from 1 to 999 that no world page of a placed event
    // other than `excluded` uses; 0 when all are taken.
    int32_t AllocateWorldNumber(const cWorldMapEvent* excluded);
    // Gives every world page of `event` that number; answers the event's page count.
    int32_t AssignWorldNumbers(cWorldMapEvent& event, const cWorldMapEvent* excluded);
};
