#pragma once
#include "data/Shot.h"
#include "play/FieldObj.h"

#include <cstdint>

class cCharaObj;
struct cShotParams;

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

    // Sets a shot (kind 11) or a sword (kind 12) up from its definition; a size factor
    // of 0 in `def` becomes 1 there.
    void Init(int32_t id, cCharaObj& firer, int32_t kind, cEdShot& def, const cShotParams& params);

    RectD HitRect() const { return RectD{m_dHitL, m_dHitT, m_dHitR, m_dHitB}; }
    int32_t SizeFactor() const { return m_Def.m_cGiant == 0 ? 1 : m_Def.m_cGiant; }
};

// Appends a copy of the shot to the play scene's shots and a pointer to it to the
// group of its side.
void AddShotToScene(const cShotObj& shot);
