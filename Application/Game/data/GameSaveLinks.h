#pragma once
#include "data/SaveDataLinks.h"

#include <cstdint>
#include <string>

class cSystemData;
class cWorldMap;

// The play progress's view of the running game: the project's system data and world
// map and the current game mode, all owned by the program and read when asked.
class cGameSaveDataProject : public cSaveDataProject {
public:
    cGameSaveDataProject(const cSystemData& system, const cWorldMap& map, const int32_t& gameMode);
    // The mode is read on every call: it must outlive the view.
    cGameSaveDataProject(const cSystemData&, const cWorldMap&, int32_t&&) = delete;

    int32_t MapWidth() const override;
    int32_t MapHeight() const override;
    int32_t MapStartX() const override;
    int32_t MapStartY() const override;
    int WorldMapHasStage(const std::string& key) const override;

    int32_t ChallengeWorlds() const override;
    int32_t InitialLives(int32_t mode) const override;
    int32_t UnlimitedLives(int32_t mode) const override;
    const CheckedVector<uint8_t>& CarryOver() const override;
    const CheckedVector<uint8_t>& ResetOnDeath() const override;
    int32_t ResetVarsOnDeath(int32_t mode) const override;
    const CheckedVector<uint8_t>& RankingColumns(int32_t mode) const override;

    int32_t GameMode() const override { return *m_pGameMode; }

private:
    const cSystemData* m_pSystem;
    const cWorldMap* m_pMap;
    const int32_t* m_pGameMode;
};

// The stage key that a world page with this start stage file gives: the name without
// its extension, cut at the last "-1" and ended with a dot.
std::string WorldPageStageKey(const std::string& startStage);
// 1 when a world page (event type 0) of a placed event of the map gives this stage key.
int WorldMapHasStage(const cWorldMap& map, const std::string& key);

// The stored characters of the stock as character definitions (cEdChara).
class cEdCharaStockType : public cStockCharaType {
public:
    std::unique_ptr<DataRecord> Create() const override;
    std::unique_ptr<DataRecord> Clone(const DataRecord& source) const override;
    void CopyStockItem(int32_t item, DataRecord& to, const DataRecord& from) const override;
    void SetInitialEffect(DataRecord& chara, int32_t number, int32_t runType, int32_t loop) const override;
    int16_t& GraphicNumber(DataRecord& chara) const override;
};

// The one instance the programs install with SetStockCharaType.
const cEdCharaStockType& EdCharaStockType();
