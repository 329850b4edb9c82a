#pragma once
#include "framework/CheckedVector.h"
#include "play/EffectObj.h"
#include "play/MessageObj.h"
#include "play/ScrollAxis.h"
#include "play/ShotObj.h"

#include <cstdint>
#include <list>

class cBlockCell;
class cCharaObj;
class cCommandRun;
class cEdChara;
class cEdCondition;
class cEdItem;
class cEdShot;
class cFlowRun;
class cHeroObj;
class cItemObj;
class cNpcObj;
struct StageSetupLinks;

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

    // Appearance and flow conditions; 1 when the owner exists (may start).
    int CheckBlockConditions(cBlockCell& cell);
    int CheckCharaConditions(cCharaObj& chara);
    int CheckItemConditions(cItemObj& item);
    int CheckFlowConditions(cFlowRun& run, cCharaObj& chara);
    int CheckConditionList(CheckedVector<cEdCondition>& list, int32_t judge, cCharaObj& subject);
    int CheckCondition(cEdCondition& condition, cCharaObj& subject);

    // Stage set-up.
    std::list<cShotObj> m_Shots;
    CheckedVector<std::list<cCharaObj*>> m_CharaGroups;  // by side, 8 lists
    CheckedVector<std::list<cShotObj*>> m_ShotGroups;    // by side, 8 lists
    CheckedVector<int32_t> m_SubStepSchedule;  // per logic step: 1 tests characters against shots
    int32_t m_nStepCount = 0;
    int32_t m_nTimeLeft = 0;       // seconds, at most 999
    int32_t m_bTimeOff = 0;        // no time limit
    int32_t m_nPlayFrames = 0;
    int32_t m_nPlayTime = 0;       // hundredths of a second
    int32_t m_nBannerCount = 0;
    int32_t m_nBannerCount2 = 0;
    uint32_t m_nRandSeed = 0;
    int32_t m_nCharaSerial = 0;
    int32_t m_nItemSerial = 0;
    int32_t m_nShotSerial = 0;
    int32_t m_bDespawnCharas = 0;
    int32_t m_bDespawnBlockCharas = 0;
    int32_t m_bDespawnItems = 0;
    int32_t m_nFrame = 0;
    int32_t m_nNextStage = 0;
    // What the set-up reaches outside the scene; set by whoever runs the scene.
    StageSetupLinks* m_pSetupLinks = nullptr;

    void SetStage(int32_t load, int32_t restartBgm);
    void CreatePlacedCharas(std::list<cNpcObj>& list, int32_t column, int32_t row, int32_t& counter, const cEdChara& entry,
                            const cItemObj* carried);
    void CreatePlacedItems(std::list<cItemObj>& list, int32_t column, int32_t row, int32_t& counter, const cEdItem& entry);

    // Block map probes: indexes of the cell that treats the object most strongly.
    int32_t FindHitCellOnEdge(const cCharaObj& object, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    int32_t FindFloorCell(const cCharaObj& object);
    int32_t FindHitCellAtCorners(int32_t columnL, int32_t rowT, int32_t columnR, int32_t rowB, int32_t side);
    int IsPlaceBlocked(const cCharaObj& chara);
    int OverlapsOtherChara(const cCharaObj& chara, std::list<cNpcObj>& list);
    int IsCellOccupied(int32_t cell, int32_t column, int32_t row, const cEdShot& summon);

    // Block collision passes: 0, or 2 when the character dies.
    int BlockPassX(cCharaObj& chara);
    int BlockPassX2(cCharaObj& chara);
    int PushOutLeftWall(cCharaObj& chara);
    int PushOutRightWall(cCharaObj& chara);
    int BlockPassY(cCharaObj& chara);
    int PushOutFloor(cCharaObj& chara);
    int PushOutCeiling(cCharaObj& chara);
    int CheckFloorBlock(cCharaObj& chara);
    void KeepInViewX(cHeroObj& hero);
    int KeepInViewY(cHeroObj& hero);

    // The frame of play and the hit passes.
    int KillChara(cCharaObj& chara, std::list<cNpcObj>& list);
    void UpdateActivity();
};

// The running play scene; null while none exists.
extern PlayScene* g_pPlayScene;
