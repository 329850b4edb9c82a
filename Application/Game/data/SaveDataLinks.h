#pragma once
#include "framework/CheckedVector.h"
#include "framework/DataRecord.h"

#include <cstdint>
#include <memory>
#include <string>

// What the play progress reads from the loaded project and the running game. The base
// class answers with the values of a new project (default world map and system data,
// story mode); start-up installs a derived object that reads the program's world map,
// system data and game mode.
class cSaveDataProject {
public:
    cSaveDataProject();
    virtual ~cSaveDataProject() = default;

    // World map: grid size in cells, initial position, and whether a world page names
    // a stage with this key.
    virtual int32_t MapWidth() const { return 20; }
    virtual int32_t MapHeight() const { return 15; }
    virtual int32_t MapStartX() const { return 9; }
    virtual int32_t MapStartY() const { return 7; }
    virtual int WorldMapHasStage(const std::string& key) const { return 0; }

    // System data. Per-mode values are indexed by game mode 0 story, 1 challenge,
    // 2 free, 3 test play of a single stage.
    virtual int32_t ChallengeWorlds() const { return 40; }
    virtual int32_t InitialLives(int32_t mode) const { return m_InitialLives.CheckedAt(mode); }
    virtual int32_t UnlimitedLives(int32_t mode) const { return m_UnlimitedLives.CheckedAt(mode); }
    virtual const CheckedVector<uint8_t>& CarryOver() const { return m_CarryOver; }
    virtual const CheckedVector<uint8_t>& ResetOnDeath() const { return m_ResetOnDeath; }
    // The "reset the common variables after a death" flag of the mode.
    virtual int32_t ResetVarsOnDeath(int32_t mode) const { return m_ResetVars.CheckedAt(mode); }
    // The five ranking column flags of the mode.
    virtual const CheckedVector<uint8_t>& RankingColumns(int32_t mode) const { return m_Columns.CheckedAt(mode); }

    // The running game's mode (3 while a single stage is test-played).
    virtual int32_t GameMode() const { return 0; }

private:
    CheckedVector<int32_t> m_InitialLives;
    CheckedVector<int32_t> m_UnlimitedLives;
    CheckedVector<uint8_t> m_CarryOver;
    CheckedVector<uint8_t> m_ResetOnDeath;
    CheckedVector<int32_t> m_ResetVars;
    CheckedVector<CheckedVector<uint8_t>> m_Columns;
};

// Installs the project view (null: back to the new-project values). Not owned.
void SetSaveDataProject(const cSaveDataProject* project);
const cSaveDataProject& SaveDataProject();

// The character definition that a stored character of the stock keeps: the data
// model's character record, reached through these operations (installed at start-up).
class cStockCharaType {
public:
    virtual ~cStockCharaType() = default;
    // A definition with its defaults, registered for the current version.
    virtual std::unique_ptr<DataRecord> Create() const = 0;
    // A deep copy (fields, texts and the flow list).
    virtual std::unique_ptr<DataRecord> Clone(const DataRecord& source) const = 0;
    // Copies the members of a definition stock item (0 to 10, 13 to 21) from `from`.
    virtual void CopyStockItem(int32_t item, DataRecord& to, const DataRecord& from) const = 0;
    // Sets the initial character effect: number, run type and loop flag.
    virtual void SetInitialEffect(DataRecord& chara, int32_t number, int32_t runType, int32_t loop) const = 0;
    // The definition's graphic number.
    virtual int16_t& GraphicNumber(DataRecord& chara) const = 0;
};

// Installs the character definition type (null: none). Not owned.
void SetStockCharaType(const cStockCharaType* type);
const cStockCharaType* StockCharaType();
