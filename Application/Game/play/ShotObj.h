#pragma once
#include "data/Shot.h"
#include "play/FieldObj.h"

#include <cstdint>

class cCharaObj;

// A running shot or sword. Only the members that damage and target release read are
// here; the shot's own operations belong with the firing code.
class cShotObj : public cFieldObj {
public:
    cEdShot m_Def;
    int32_t m_bIsShot = 0;        // 0 for a sword
    double m_dHitL = 0.0;         // hit box in stage dots, inclusive
    double m_dHitT = 0.0;
    double m_dHitR = 0.0;
    double m_dHitB = 0.0;
    cCharaObj* m_pTarget = nullptr;  // homing target

    RectD HitRect() const { return RectD{m_dHitL, m_dHitT, m_dHitR, m_dHitB}; }
    int32_t SizeFactor() const { return m_Def.m_cGiant == 0 ? 1 : m_Def.m_cGiant; }
};
