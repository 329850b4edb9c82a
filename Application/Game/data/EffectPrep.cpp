#include "data/EffectPrep.h"

#include <cmath>
#include <utility>

namespace {

constexpr double kTenthPerFrame = 1.0 / 6.0;  // tenths of a second counted per frame

// Change per frame to go from `start` to `end` in `time` tenths of a second (6 frames
// each). A time below one tenth, which the editor never stores, counts as one tenth, so
// the step stays finite and the effect still ends.
double StepPerFrame(int32_t start, int32_t end, int32_t time)
{
    const double frames = (time < 1 ? 1.0 : static_cast<double>(time)) * 6.0;
    return std::fabs(static_cast<double>(end) - static_cast<double>(start)) / frames;
}

// Start and end of an effect that animates parameters 2 and 3 (p[1], p[2]).
void PrepareRange(cEffectParam& param, const int32_t* p)
{
    param.m_dValue = p[1];
    param.m_dStep = StepPerFrame(p[1], p[2], p[0]);
}

} // namespace

void PrepareCharaEffect(cEffectParam& param, int16_t index, int reversed, cDatabase& database)
{
    cEdCharaEffect& def =
        reversed ? database.m_CharaEffectsReversed.CheckedAt(index) : database.m_CharaEffects.CheckedAt(index);
    param.m_nEffect = index;
    param.m_pDef = &def;
    int32_t* p = def.m_nParams;

    switch (def.m_nKind) {
    case kCharaEffectBlink:
    case kCharaEffectTranslucent:
        // Counts tenths of a second up to the run time.
        param.m_nStart = 0;
        param.m_nEnd = p[0];
        param.m_dValue = 0.0;
        param.m_dStep = kTenthPerFrame;
        param.m_nCounter = 0;
        param.m_nToggle = 0;
        return;
    case kCharaEffectBurst:
    case kCharaEffectSplitH:
    case kCharaEffectSplitV:
    case kCharaEffectWaveH:
    case kCharaEffectWaveV:
    case kCharaEffectRotateA:
    case kCharaEffectRotateB:
    case kCharaEffectRotateDepth:
    case kCharaEffectCircle:
    case kCharaEffectZoom:
    case kCharaEffectLens:
    case kCharaEffectColor:
    case kCharaEffectMosaic:
    case kCharaEffectBlur:
        if (reversed)
            std::swap(p[1], p[2]);
        param.m_nStart = p[1];
        param.m_nEnd = p[2];
        PrepareRange(param, p);
        if (def.m_nKind == kCharaEffectWaveH || def.m_nKind == kCharaEffectWaveV)
            param.m_nCounter = 0;
        return;
    default:
        return;
    }
}

void PrepareScrEffect(cEffectParam& param, int16_t index, int reversed, cDatabase& database)
{
    cEdScrEffect& def =
        reversed ? database.m_ScrEffectsReversed.CheckedAt(index) : database.m_ScrEffects.CheckedAt(index);
    param.m_nEffect = index;
    param.m_pDef = &def;
    int32_t* p = def.m_nParams;

    switch (def.m_nKind) {
    case kScrEffectMove:
        // Runs from the start point (p[1], p[2]) to the end point (p[3], p[4]).
        if (reversed) {
            std::swap(p[1], p[3]);
            std::swap(p[2], p[4]);
        }
        param.m_dValue = 0.0;
        param.m_dStep = kTenthPerFrame;
        param.m_nWord1 = p[1];
        param.m_nWord2 = p[2];
        return;
    case kScrEffectShakeH:
    case kScrEffectShakeV:
        param.m_dValue = 0.0;
        param.m_dOffset = 0.0;
        param.m_dStep = kTenthPerFrame;
        param.m_nWord1 = 0;
        return;
    case kScrEffectBlink:
        param.m_dValue = 0.0;
        param.m_dStep = kTenthPerFrame;
        param.m_nWord1 = 0;
        param.m_nWord2 = 0;
        return;
    case kScrEffectSplitH:
    case kScrEffectSplitV:
    case kScrEffectWaveH:
    case kScrEffectWaveV:
    case kScrEffectRotate:
    case kScrEffectCircle:
    case kScrEffectZoom:
    case kScrEffectLens:
    case kScrEffectMosaic:
        if (reversed)
            std::swap(p[1], p[2]);
        PrepareRange(param, p);
        if (def.m_nKind == kScrEffectWaveH || def.m_nKind == kScrEffectWaveV)
            param.m_nWord1 = 0;
        return;
    default:
        return;
    }
}
