#pragma once
#include "data/EffectKinds.h"

#include <cstdint>

class PlayScene;

// A screen-effect handler: draws the frame again through the effect and advances it
// unless `frozen`; non-zero when the effect has ended.
using ScrEffectHandler = int (*)(PlayScene& scene, int32_t frozen);
extern const ScrEffectHandler ScrEffectHandlers[kScrEffectKindCount];

// One frame of the shake motion: the offset swings between -amplitude and +amplitude
// by `speed`, `direction` 0 toward the plus side.
void StepShake(double& offset, int32_t& direction, double speed, int32_t amplitude);
