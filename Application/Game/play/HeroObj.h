#pragma once
#include "data/Command.h"
#include "play/CharaObj.h"

#include <cstdint>
#include <list>

class cInputDev;

// The player's character.
class cHeroObj : public cCharaObj {
public:
    // A hit range drawn over the hero.
    struct HitDisplay {
        int32_t range = 0;   // 0 hit rectangle, 1 character box, 2 item box, 3 shot box
        int32_t mode = 0;    // 0 off, 1 filled, 2 frame
        int32_t color = 0;   // palette number
        int32_t x = 0;
        int32_t y = 0;
        int32_t w = 0;
        int32_t h = 0;
        int32_t frame = 0;   // 0 to 31
    };

    cInputDev* m_pInput = nullptr;
    int32_t m_nJumpHold = 0;
    int32_t m_bJumpReady = 0;
    int32_t m_bNoJump = 0;
    double m_dFloorRate = 0.0;
    int32_t m_bJumpChecked = 0;
    int32_t m_bNoDirKeys = 0;
    int32_t m_bNoButtons = 0;
    std::list<cItemObj*> m_Touching;
    int32_t m_nFloorKind = 0;
    double m_dFloorValue = 0.0;
    int32_t m_bFloorEffect = 0;
    int32_t m_nFloorCount = 0;
    cHitBox m_BoxItem;
    CheckedVector<HitDisplay> m_HitDisplay;
    CheckedVector<cEdCommand> m_DeferredFlowChanges;

    cHeroObj() = default;
    cHeroObj(const cHeroObj&) = default;
    cHeroObj& operator=(const cHeroObj&) = default;
    ~cHeroObj() override = default;
};
