#pragma once
#include "framework/CheckedVector.h"
#include "play/EffectObj.h"
#include "play/MessageObj.h"
#include "play/ScrollAxis.h"

#include <cstdint>
#include <list>

class cBlockCell;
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
    int32_t m_bCloseRequest = 0;   // WM_CLOSE came while a modal loop ran
    int32_t m_nFps = 0;            // frames counted in the last full second

    // Appearance and flow conditions; 1 when the owner exists (may start).
    int CheckBlockConditions(cBlockCell& cell);
    int CheckCharaConditions(cCharaObj& chara);
    int CheckItemConditions(cItemObj& item);
    int CheckFlowConditions(cFlowRun& run, cCharaObj& chara);
    int CheckConditionList(CheckedVector<cEdCondition>& list, int32_t judge, cCharaObj& subject);
    int CheckCondition(cEdCondition& condition, cCharaObj& subject);
};

// The running play scene; null while none exists.
extern PlayScene* g_pPlayScene;
