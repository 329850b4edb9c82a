#pragma once
#include "framework/CheckedVector.h"
#include "play/EffectObj.h"
#include "play/EffectRun.h"
#include "play/MessageObj.h"
#include "play/ScreenColor.h"
#include "play/ScrollAxis.h"
#include "play/ShotObj.h"

#include <cstdint>
#include <list>

class cBlockCell;
class cCharaObj;
class cCommandRun;
class cEdCondition;
class cFlowRun;
class cItemObj;

// The wait record of the modal display loop.
struct cModalWait {
    int32_t m_nKind = 0;       // 0 game wait, 1 message, 2 effect, 3 picture, 4 extra-life notice
    int32_t m_nKeyLock = 0;    // frames without buttons
    int32_t m_nKeyWait = 0;    // the wait ends with a fresh press of button 1
    int32_t m_nCountDown = 0;  // frames left when no key is awaited

    // Key lock 10 for a message that waits for a key unless `noLock`.
    void Set(int32_t kind, int32_t keyWait, int32_t countDown, int32_t noLock);
};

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
    int32_t m_nShotSerial = 0;
    cEffectRun m_ScrEffect;        // the running screen effect
    cScreenColor m_ScreenColor;
    cModalWait m_Wait;
    int32_t m_bCloseRequest = 0;   // the window is closing: no new modal waits
    int32_t m_nNextStage = 0;      // chosen by the stage-clear command

    // Appearance and flow conditions; 1 when the owner exists (may start).
    int CheckBlockConditions(cBlockCell& cell);
    int CheckCharaConditions(cCharaObj& chara);
    int CheckItemConditions(cItemObj& item);
    int CheckFlowConditions(cFlowRun& run, cCharaObj& chara);
    int CheckConditionList(CheckedVector<cEdCondition>& list, int32_t judge, cCharaObj& subject);
    int CheckCondition(cEdCondition& condition, cCharaObj& subject);

    // 1 when the character at its place touches a block or a block character.
    int IsPlaceBlocked(const cCharaObj& chara);
};

// The running play scene; null while none exists.
extern PlayScene* g_pPlayScene;
