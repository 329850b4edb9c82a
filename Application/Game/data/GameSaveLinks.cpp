/*
 * Connects the save data code to the running project through two adapters. The project view
 * answers from the system data, the world map and the mode through pointers it does not own, so a
 * change in them shows at the next call and they must outlive the view. The stock type handles
 * records through their base class and casts them back to cEdChara for the actual work. Between
 * the two stand the functions that derive stage keys from the map's pages.
 */
#include "data/GameSaveLinks.h"

#include "data/Chara.h"
#include "data/SaveData.h"
#include "data/SystemData.h"
#include "data/WorldMap.h"

#include <memory>

// ---------------------------------------------------------------- project view

cGameSaveDataProject::cGameSaveDataProject(const cSystemData& system, const cWorldMap& map,
                                           const int32_t& gameMode)
    : m_pSystem(&system), m_pMap(&map), m_pGameMode(&gameMode)
{
}

int32_t cGameSaveDataProject::MapWidth() const
{
    return m_pMap->m_nWidth;
}

int32_t cGameSaveDataProject::MapHeight() const
{
    return m_pMap->m_nHeight;
}

int32_t cGameSaveDataProject::MapStartX() const
{
    return m_pMap->m_nStartX;
}

int32_t cGameSaveDataProject::MapStartY() const
{
    return m_pMap->m_nStartY;
}

int cGameSaveDataProject::WorldMapHasStage(const std::string& key) const
{
    // The leading :: picks the free function. Without it the name would find this one-argument
    // member first and the call would not compile.
    return ::WorldMapHasStage(*m_pMap, key);
}

int32_t cGameSaveDataProject::ChallengeWorlds() const
{
    return m_pSystem->m_nChallengeWorlds;
}

int32_t cGameSaveDataProject::InitialLives(int32_t mode) const
{
    // The mode itself is the list position, so it must lie inside the list.
    return m_pSystem->m_InitialLives.CheckedAt(mode);
}

int32_t cGameSaveDataProject::UnlimitedLives(int32_t mode) const
{
    return m_pSystem->m_UnlimitedLives.CheckedAt(mode);
}

const CheckedVector<uint8_t>& cGameSaveDataProject::CarryOver() const
{
    // Hands out the list inside the system data, not a copy, so the reference is good only while
    // that object lives.
    return m_pSystem->m_CarryOver;
}

const CheckedVector<uint8_t>& cGameSaveDataProject::ResetOnDeath() const
{
    return m_pSystem->m_ResetOnDeath;
}

int32_t cGameSaveDataProject::ResetVarsOnDeath(int32_t mode) const
{
    // The flags are separate members, so a new mode needs its own case here or it falls to the
    // default.
    switch (mode) {
    case 0:
        return m_pSystem->m_bStoryResetVars;
    case 1:
        return m_pSystem->m_bChallengeResetVars;
    case 2:
        return m_pSystem->m_bFreeResetVars;
    case 3:
        return m_pSystem->m_bTestResetVars;
    default:
        return 1;  // any other mode always restores the variables
    }
}

const CheckedVector<uint8_t>& cGameSaveDataProject::RankingColumns(int32_t mode) const
{
    return m_pSystem->m_Rankings.CheckedAt(mode).m_Columns;
}

// ---------------------------------------------------------------- stage keys of the map

std::string WorldPageStageKey(const std::string& startStage)
{
    // "World2-1.vekm" loses its extension to become "World2-1", is cut to "World2" and ends as
    // "World2.".
    std::string name = startStage;
    size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.resize(dot);
    // The rightmost "-1" ends the key, as in the key of the stage played from the page.
    for (size_t p = name.size(); p-- > 0;) {
        // Looks only for a '1' right after the '-', so "Map-12" is cut to "Map" too, while "A-1-1"
        // keeps its first "-1" and becomes "A-1".
        if (name[p] == '-' && p + 1 < name.size() && name[p + 1] == '1') {
            name.resize(p);
            break;
        }
    }
    // Added whether or not anything was cut: "Bonus.vekm" gives "Bonus." and an empty name gives
    // ".".
    name += '.';
    return name;
}

int WorldMapHasStage(const cWorldMap& map, const std::string& key)
{
    // Stops at the first match. The compared keys end in a dot, so a key passed without one is
    // never found.
    for (const cWorldMapEvent& event : map.m_Events)
        for (const cWorldMapEventPage& page : event.m_Pages)
            if (page.m_nType == kWorldEventWorld && WorldPageStageKey(page.m_strStartStage) == key)
                return 1;
    return 0;
}

// ---------------------------------------------------------------- stored characters

namespace {

cEdChara& AsChara(DataRecord& record)
{
    // A cast to a reference cannot yield null: a record that is not a cEdChara throws
    // std::bad_cast.
    return dynamic_cast<cEdChara&>(record);
}

const cEdChara& AsChara(const DataRecord& record)
{
    return dynamic_cast<const cEdChara&>(record);
}

using CopyMembersFn = void (*)(cEdChara& to, const cEdChara& from);

// Each member list becomes its own function with the same signature, which lets the table below
// hold plain function pointers. The members are assigned from left to right.
template <auto... Members>
void CopyMembers(cEdChara& to, const cEdChara& from)
{
    ((to.*Members = from.*Members), ...);
}

// The definition members of each stock item; null for the items kept outside it (the
// HP and SP left, the time, the lives and the BGM).
const CopyMembersFn kStockItemMembers[kStockItemCount] = {
    CopyMembers<&cEdChara::m_cGraphicKind, &cEdChara::m_wGraphic, &cEdChara::m_wGraphicShift>,
    CopyMembers<&cEdChara::m_wAnimeSet>,
    CopyMembers<&cEdChara::m_cZ>,
    CopyMembers<&cEdChara::m_bTransparent>,
    CopyMembers<&cEdChara::m_wEffect, &cEdChara::m_cEffectRun, &cEdChara::m_bEffectLoop>,
    CopyMembers<&cEdChara::m_cFixedFacing>,
    CopyMembers<&cEdChara::m_cFlight>,
    CopyMembers<&cEdChara::m_cInvincible>,
    CopyMembers<&cEdChara::m_cGiant>,
    CopyMembers<&cEdChara::m_bSyncAutoScroll>,
    CopyMembers<&cEdChara::m_cSight, &cEdChara::m_cSightRange>,
    nullptr,
    nullptr,
    CopyMembers<&cEdChara::m_nHp>,
    CopyMembers<&cEdChara::m_nSp>,
    CopyMembers<&cEdChara::m_cBodyHitRange>,
    CopyMembers<&cEdChara::m_nBodyPower>,
    CopyMembers<&cEdChara::m_cBodyImpact>,
    CopyMembers<&cEdChara::m_nDefence>,
    CopyMembers<&cEdChara::m_cImpactResist>,
    CopyMembers<&cEdChara::m_wStopEase>,
    CopyMembers<&cEdChara::m_flows>,
    nullptr,
    nullptr,
    nullptr,
};

} // namespace

std::unique_ptr<DataRecord> cEdCharaStockType::Create() const
{
    return std::make_unique<cEdChara>();
}

std::unique_ptr<DataRecord> cEdCharaStockType::Clone(const DataRecord& source) const
{
    // Builds an independent cEdChara by its copy constructor; the caller owns the result.
    return std::make_unique<cEdChara>(AsChara(source));
}

void cEdCharaStockType::CopyStockItem(int32_t item, DataRecord& to, const DataRecord& from) const
{
    // Must come before the table is read, as the item number is used directly as its index.
    if (item < 0 || item >= kStockItemCount)
        return;
    // Item 4 copies the effect number, its run type and its loop flag together; items 11, 12 and
    // 22 to 24 are null and leave the target unchanged.
    if (CopyMembersFn copy = kStockItemMembers[item])
        copy(AsChara(to), AsChara(from));
}

void cEdCharaStockType::SetInitialEffect(DataRecord& chara, int32_t number, int32_t runType, int32_t loop) const
{
    cEdChara& c = AsChara(chara);
    // The casts keep 16, 8 and 8 bits, so the values passed must fit: a run type of 200 would
    // arrive as -56.
    c.m_wEffect = static_cast<int16_t>(number);
    c.m_cEffectRun = static_cast<int8_t>(runType);
    c.m_bEffectLoop = static_cast<uint8_t>(loop);
}

int16_t& cEdCharaStockType::GraphicNumber(DataRecord& chara) const
{
    // Gives a writable reference into the record itself, which ends with the record.
    return AsChara(chara).m_wGraphic;
}

const cEdCharaStockType& EdCharaStockType()
{
    // Built on the first call and kept until the program ends, so its address can be stored.
    static const cEdCharaStockType type;
    return type;
}
