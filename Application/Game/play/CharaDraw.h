#pragma once
#include "data/EffectKinds.h"
#include "draw/Blit.h"

#include <cstdint>

class cCharaObj;
struct cSpriteSrc;
struct DDSURFACEDATA;

// A character-effect renderer: draws the character's sprite (when `draw` is set) and
// advances the effect unless `frozen`; 1 when the effect has ended.
using CharaEffectHandler = int (*)(cCharaObj& chara, DDSURFACEDATA* target, cSpriteSrc* src, int32_t frozen,
                                   int32_t draw);
// Indexed by the type of the running effect's record; entry 0 is the plain drawing.
extern CharaEffectHandler CharaEffectHandlers[kCharaEffectKindCount];

// Colour of the invincible palette variant, by the definition's invincible effect.
constexpr int kInvincibleColorCount = 10;
extern const DDDRAWSTATE InvincibleColorStates[kInvincibleColorCount];

