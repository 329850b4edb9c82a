#pragma once
#include "framework/CheckedVector.h"
#include "play/EffectObj.h"
#include "play/MessageObj.h"
#include "play/ModalWait.h"
#include "play/PictureObj.h"
#include "play/ScrollAxis.h"

#include <cstdint>
#include <list>
#include <string>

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

    // Appearance and flow conditions; 1 when the owner exists (may start).
    int CheckBlockConditions(cBlockCell& cell);
    int CheckCharaConditions(cCharaObj& chara);
    int CheckItemConditions(cItemObj& item);
    int CheckFlowConditions(cFlowRun& run, cCharaObj& chara);
    int CheckConditionList(CheckedVector<cEdCondition>& list, int32_t judge, cCharaObj& subject);
    int CheckCondition(cEdCondition& condition, cCharaObj& subject);

    int32_t m_nState = -1;
    int32_t m_nPhase = 0;
    std::list<cPictureObj> m_Pictures;
    cModalWait m_Wait;
    int32_t m_bCloseRequest = 0;   // WM_CLOSE arrived during a modal loop
    int32_t m_nTimeLeft = 0;       // seconds of the time limit
    int32_t m_bTimeOff = 0;
    int32_t m_nPlayTime = 0;       // hundredths of a second
    int32_t m_nBannerCount = 0;
    int32_t m_bSuppressButtons = 0;
    int32_t m_nFrame = 0;          // frames since the stage was set up
    int32_t m_nNextStage = 0;
    int32_t m_bRankable = 0;
    CheckedVector<int32_t> m_RankPos;     // 5 places, -1 none
    CheckedVector<int32_t> m_RankValues;  // 5 values
    std::string m_strRankName;
    int32_t m_bRanked = 0;

    // Stage end, totals and rankings.
    void EndStage();
    void TallyStage();
    void StateStageEnd();
    void RegisterRanking();
    int32_t StageResult();
    int NextPartPath(std::string& path, int32_t part);
    int IsLastPart(int32_t part);
    // Extra lives by score from `oldTotal` to the run total; each with its notice.
    void GiveExtraLives(int32_t oldTotal);
};

// The running play scene; null while none exists.
extern PlayScene* g_pPlayScene;
