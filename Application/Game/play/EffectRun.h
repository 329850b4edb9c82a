#pragma once
#include "data/EffectPrep.h"

#include <cstdint>

// A running character or screen effect: a copy of the prepared values of its effect in
// the chosen direction, stepped once per frame.
class cEffectRun {
public:
    int16_t m_nEffect = 0;     // 0: none runs
    int32_t m_nMode = 0;       // 0 as defined, 1 reversed, 2 back and forth
    int32_t m_bRepeat = 0;
    int32_t m_bReversed = 0;   // the reversed copy is in use
    int32_t m_nFrame = 0;
    cEffectParam m_Work;       // the definition and the values being stepped

    void Clear() { *this = cEffectRun(); }
    // Character effects, from the prepared tables of the running program.
    void StartCharaEffect(int16_t effect, int32_t mode, int32_t repeat);
    void RestartCharaEffect();
    // Screen effects, from the prepared screen-effect tables.
    void StartScrEffect(int16_t effect, int32_t mode, int32_t repeat);
    // One frame; 1 when the effect has ended.
    int StepCharaEffect(int32_t start, int32_t end, double step);
    void CopyParams(const cEffectParam& prepared);
};
