#pragma once
#include "globals/GameGlobals.h"

#include <cstdint>

// The values of the running stage that its hit level fixes (cStage::SetHitLevel): every
// frame runs N logic steps, and speeds, gravity and times are per step.

inline int32_t RunSteps() { return CurStage.m_nHitSteps; }           // N
inline double RunStepsD() { return CurStage.m_dHitSteps; }           // N as a double
inline double RunSteps2() { return CurStage.m_dHitSteps2; }          // N * N
inline double RunGravity() { return CurStage.m_dGravityStep; }       // gravity per step
inline double RunSpeedLimit() { return CurStage.m_dSpeedLimitStep; } // speed limit per step
inline int32_t RunTenthSteps() { return CurStage.m_nHitSteps6; }     // 6 * N: a tenth of a second
inline int32_t RunAirSteps() { return CurStage.m_nHitSteps8; }       // 8 * N: steps before a fall counts

// No-damage times in frames.
inline int32_t HeroImmuneSameFrames() { return CurStage.m_nHeroNoDamageSame; }
inline int32_t HeroImmuneAnyFrames() { return CurStage.m_nHeroNoDamageAny; }
inline int32_t NpcImmuneSameFrames() { return CurStage.m_nEnemyNoDamageSame; }
inline int32_t NpcImmuneAnyFrames() { return CurStage.m_nEnemyNoDamageAny; }
