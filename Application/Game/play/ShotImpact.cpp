#include "play/CharaObj.h"
#include "play/ShotObj.h"

// No stored shot setting asks for a push along the shot's motion, so a shot pushes
// the way it faces.
void cCharaObj::TakeShotImpact(const cShotObj& shot)
{
    SetImpact(shot.m_Def.m_cImpact, shot.DirSign(), 0);
}
