#pragma once
#include "framework/CheckedVector.h"
#include "play/EffectObj.h"
#include "play/MessageObj.h"
#include "play/ScrollAxis.h"
#include "play/ShotObj.h"

#include <cstdint>
#include <list>

class cBlockCell;
class cEdBlock;
class cEdChara;
class cEdItem;
class cEdShot;
class cNpcObj;
class cCharaObj;
class cCommandRun;
class cEdCondition;
class cFlowRun;
class cItemObj;

// The play scene (scene 4): the members that the running objects reach through the
// global pointer to the running scene.
class PlayScene {
public:
    int32_t m_nEndRequest = 0;     // 0 none, 1 stage end, 2 hero death
    cScrollAxis m_ScrollX;
    cScrollAxis m_ScrollY;
    cCharaObj* m_pRunChara = nullptr;
    cFlowRun* m_pRunFlow = nullptr;
    cCommandRun* m_pRunCommand = nullptr;
    int32_t m_nSubStep = 0;        // logic step of this frame, 1 for the first
    int32_t m_bCheckDeaths = 0;
    CheckedVector<int32_t> m_StageVars;
    CheckedVector<uint8_t> m_GroupFlags;  // 60 character groups
    std::list<cMessageObj> m_Messages;
    std::list<cEffectObj> m_Effects;
    int32_t m_bItemMessage = 0;    // an item's message command ran in the current list
    std::list<cShotObj> m_Shots;   // every running shot and sword
    CheckedVector<std::list<cCharaObj*>> m_CharaGroups;  // running characters by side, 8 lists
    CheckedVector<std::list<cShotObj*>> m_ShotGroups;    // running shots by side, 8 lists
    int32_t m_nCharaSerial = 0;    // ids of the next created character, item and shot
    int32_t m_nItemSerial = 0;
    int32_t m_nShotSerial = 0;
    CheckedVector<int32_t> m_SummonedBlocks;  // cells changed by the current toggle volley

    // Appearance and flow conditions; 1 when the owner exists (may start).
    int CheckBlockConditions(cBlockCell& cell);
    int CheckCharaConditions(cCharaObj& chara);
    int CheckItemConditions(cItemObj& item);
    int CheckFlowConditions(cFlowRun& run, cCharaObj& chara);
    int CheckConditionList(CheckedVector<cEdCondition>& list, int32_t judge, cCharaObj& subject);
    int CheckCondition(cEdCondition& condition, cCharaObj& subject);

    // Summons at the top left (x, y) of a 32 x 32 box. The serials are counted up for
    // every object created.
    void SummonChara(std::list<cNpcObj>& charas, double x, double y, int32_t side, int32_t facing,
                     int32_t summonerFacing, const cEdShot& record, const cEdChara& def, int32_t& serial);
    void SummonItem(std::list<cItemObj>& items, double x, double y, int32_t facing, const cEdShot& record,
                    const cEdItem& def, int32_t& serial);
    int SummonBlock(double x, double y, int32_t facing, const cEdShot& record, const cEdBlock& def);

    // Cell tests of the block map.
    int32_t FindHitCellAtCorners(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t side);
    int IsPlaceBlocked(cCharaObj& chara);
    int OverlapsOtherChara(cCharaObj& chara, std::list<cNpcObj>& charas);
    int IsCellOccupied(int32_t cell, int32_t column, int32_t row, const cEdShot& record);
};

// The running play scene; null while none exists.
extern PlayScene* g_pPlayScene;
