/*
 * Turns a character's state into its picture: a draw call steps the animation, picks the sheet
 * frame and colour for the current state, and hands both to the renderer of the running effect.
 * Hidden characters go through the stepping without drawing, so their animation and effect keep
 * time. Dying characters, gauges and the mark of a carried item have their own entry points, which
 * read the stored screen position instead of updating it.
 */
#include "play/CharaDraw.h"

#include "data/SystemDataHelpers.h"
#include "draw/DrawContext.h"
#include "globals/GameGlobals.h"
#include "play/CharaObj.h"
#include "play/NpcObj.h"
#include "play/SpriteSrc.h"

#include <climits>
#include <cmath>

// Vertex colour and colour operation of each invincibility colour (none, white, black,
// red, green, blue, yellow, red-purple, blue-purple, four colours).
const DDDRAWSTATE InvincibleColorStates[kInvincibleColorCount] = {
    {0xFFFFFFFFu, D3DTOP_MODULATE}, {0xFFFFFFFFu, D3DTOP_ADD},      {0xFF404040u, D3DTOP_MODULATE},
    {0xFFFF2020u, D3DTOP_ADD},      {0xFF20FF20u, D3DTOP_ADD},      {0xFF2020FFu, D3DTOP_ADD},
    {0xFFFFFF20u, D3DTOP_ADD},      {0xFFFF20A0u, D3DTOP_ADD},      {0xFF8020FFu, D3DTOP_ADD},
    {0xFFFF8040u, D3DTOP_ADD},
};

namespace {

constexpr int32_t kAnimeEnded = -4;
constexpr int32_t kGaugeWidth = 50;
constexpr int32_t kGaugeShrinkFrames = 60;
constexpr int32_t kMarkShownFrom = 64;
constexpr int32_t kMarkCycle = 96;

}  // namespace

// Returns the frame to show after advancing the base animation and its layers unless frozen. A
// layer whose animation ends is removed; a paused one neither advances, loses length nor is
// considered for display. Among running timed layers the least length left wins: of 5 and 3, the
// layer at 3 is shown.
int32_t cCharaObj::StepAnime(int32_t frozen)
{
    if (!frozen) {
        m_Anime.Advance();
        for (auto it = m_AnimeLayers.begin(); it != m_AnimeLayers.end();) {
            if (it->m_bPaused) {
                ++it;
                continue;
            }
            if (it->m_Anime.Advance() == kAnimeEnded) {
                it = m_AnimeLayers.erase(it);
                continue;
            }
            --it->m_nLenLeft;
            ++it;
        }
    }
    if (m_AnimeLayers.empty())
        return m_Anime.GetFrame();

    int32_t best = INT_MAX;
    cAnimeLayer* chosen = nullptr;
    bool secondExpiry = false;
    for (cAnimeLayer& layer : m_AnimeLayers) {
        if (layer.m_bPaused)
            continue;
        bool take;
        if (secondExpiry) {
            // Once two timed layers have run down to 0 or below, the length nearest to 0 wins
            // instead: lengths -1, -5 and -2 are taken in turn, ending with -2.
            take = layer.m_nLenLeft <= 0 && layer.m_nLenLeft > best;
        } else if (layer.m_bTimed) {
            if (layer.m_nLenLeft <= 0 && best <= 0) {
                take = true;
                secondExpiry = true;
            } else {
                take = layer.m_nLenLeft < best;
            }
        } else {
            if (chosen == nullptr) {
                chosen = &layer;
                // An untimed layer is a fallback: best stays at INT_MAX, so a timed layer further
                // on replaces it.
                best = INT_MAX;
            }
            continue;
        }
        if (take) {
            chosen = &layer;
            best = layer.m_nLenLeft;
        }
    }
    return chosen != nullptr ? chosen->m_Anime.GetFrame() : m_Anime.GetFrame();
}

// The shifts add up, so a flying, blocking and invincible character uses the graphic shift plus
// three shifts of its set. A set number outside the table leaves just the graphic shift.
int32_t cCharaObj::FrameOffset(cSpriteSrc& src)
{
    int32_t offset = m_Def.m_wGraphicShift;
    const cEdAnimeSet* set = nullptr;
    if (m_Def.m_wAnimeSet >= 0 && static_cast<size_t>(m_Def.m_wAnimeSet) < Database.m_AnimeSets.size())
        set = &Database.m_AnimeSets[static_cast<size_t>(m_Def.m_wAnimeSet)];
    if (set != nullptr && m_Def.m_cFlight != 0)
        offset += set->m_nFlyShift;
    if (set != nullptr && m_Def.m_cBlock != 0)
        offset += set->m_nBlockShift;
    src.nColorFlag = 0;
    src.pDrawState = nullptr;
    if (m_Def.m_cInvincible != 0) {
        if (set != nullptr)
            offset += set->m_nInvincibleShift;
        const int32_t effect = m_Def.m_cInvincibleEffect;
        if (lpDTCon != nullptr && SystemData.m_bInvincibleEffect && effect > 0 && effect < kInvincibleColorCount) {
            src.nColorFlag = 1;
            src.pDrawState = &InvincibleColorStates[effect];
        }
    }
    return offset;
}

void cCharaObj::StepCharaEffectHidden(int32_t frozen)
{
    if (RunCharaEffect(nullptr, nullptr, frozen, 0) != 0)
        m_EffectRun.m_nEffect = 0;
}

void cCharaObj::Draw(DDSURFACEDATA* target, int32_t frozen)
{
    const int32_t frame = StepAnime(frozen);
    if (m_bHidden || m_Def.m_bTransparent) {
        StepCharaEffectHidden(frozen);
        return;
    }
    UpdateScreenRect();
    if (m_bHoldScrX) {
        m_nScrLeft = m_nHoldScrX;
        // The edges are inclusive: left 100 and width 32 give right 131.
        m_nScrRight = m_nScrLeft + m_nDrawW - 1;
    }
    if (m_bHoldScrY) {
        m_nScrTop = m_nHoldScrY;
        m_nScrBottom = m_nScrTop + m_nDrawH - 1;
    }
    cSpriteSrc src;
    const int32_t offset = FrameOffset(src);
    // Select is handed the whole source, so the colour fields set by FrameOffset are kept aside
    // and put back after it.
    const cSpriteSrc colour = src;
    src.Select(kUseRunning, m_Def.m_cGraphicKind, m_Def.m_wGraphic, frame, this, offset);
    src.nColorFlag = colour.nColorFlag;
    src.pDrawState = colour.pDrawState;
    if (RunCharaEffect(target, &src, frozen, 1) != 0)
        m_EffectRun.m_nEffect = 0;

    if (m_Def.m_cMarkDisplay == 1)
        DrawMark(target, *this, m_Def.m_wMark, SizeFactor());
}

// Returns 1 when the dying character is done. A running effect is played out first; then a
// character with m_nCtrl set is done at once, while others wait until their count exceeds the
// stage's frame rate, at a rate of 60 on the 61st unfrozen call counted from 0.
int cCharaObj::DrawDeath(DDSURFACEDATA* target, int32_t frozen)
{
    cSpriteSrc src;
    const int32_t offset = FrameOffset(src);
    const cSpriteSrc colour = src;
    src.Select(kUseRunning, m_Def.m_cGraphicKind, m_Def.m_wGraphic, 0, this, offset);
    src.nColorFlag = colour.nColorFlag;
    src.pDrawState = colour.pDrawState;
    if (m_EffectRun.m_nEffect != 0) {
        if (RunCharaEffect(target, &src, frozen, 1) == 0)
            return 0;
        m_EffectRun.m_nEffect = 0;
        return m_nCtrl != 0 ? 1 : 0;
    }
    if (m_nCtrl != 0)
        return 1;
    if (frozen)
        return 0;
    ++m_nDeathFrames;
    return m_nDeathFrames > CurStage.m_nFrameRate ? 1 : 0;
}

void cCharaObj::DrawHpGauge(DDSURFACEDATA* target)
{
    DrawGauge(target, m_HpGauge, 0);
}

void cCharaObj::DrawSpGauge(DDSURFACEDATA* target)
{
    DrawGauge(target, m_SpGauge, 1);
}

// Time is counted in draw calls, so a gauge that is not drawn does not run down. The strips lie at
// base + n * step on the accessory surface: background, normal, low, loss and gain for n from 0 to
// 4.
void cCharaObj::DrawGauge(DDSURFACEDATA* target, cGauge& gauge, int32_t sp)
{
    if (gauge.count <= 0 || m_bDead)
        return;
    DDSURFACEDATA* accessory = UserSurface(kSurfAccessory);
    const bool tall = accessory != nullptr && accessory->nHeight > 208;
    const int32_t base = tall ? 208 : 128;
    const int32_t step = tall ? 2 : 16;
    const int32_t sx = sp ? 64 : 0;
    const int32_t x = m_nScrLeft + m_nDrawW / 2 - kGaugeWidth / 2;
    const int32_t y = m_nScrTop - (sp ? 7 : 3);

    DDBlt(target, x, y, kGaugeWidth, 2, accessory, sx, base, kBltTransparent);
    const int32_t value = sp ? m_nSp : m_nHp;
    const int32_t maximum = sp ? m_Def.m_nSp : m_Def.m_nHp;
    const bool low = CheckStatusThreshold(SystemData, sp ? 3 : 2, value, maximum) != 0;
    const int32_t length = gauge.length;
    DDBlt(target, x, y, length, 2, accessory, sx, base + (low ? 2 : 1) * step, kBltTransparent);
    // A loss is drawn to the right of the new length, a gain over its right end: length 30 with
    // lost -10 and length 40 with lost 10 both cover x + 30 to x + 39.
    if (gauge.lost < 0) {
        const int32_t lost = static_cast<int32_t>(std::trunc(-gauge.lost));
        DDBlt(target, x + length, y, lost, 2, accessory, sx, base + 3 * step, kBltTransparent);
    } else {
        const int32_t gained = static_cast<int32_t>(std::trunc(gauge.lost));
        DDBlt(target, x + length - gained, y, gained, 2, accessory, sx, base + 4 * step, kBltTransparent);
    }
    // From a count of 120, the first 60 draws each take off a sixtieth of the change; after that
    // it is set to 0, which drops rounding remains, and the bar stands until the count runs out.
    --gauge.count;
    if (gauge.count >= kGaugeShrinkFrames)
        gauge.lost -= gauge.shrink;
    else
        gauge.lost = 0.0;
}

void cNpcObj::DrawCarriedMark(DDSURFACEDATA* target)
{
    if (!m_Item.m_bCarried || !m_bOnScreen || m_Def.m_bTransparent || m_Item.m_Def.m_bTransparent)
        return;
    // Counts 1 to 63 draw nothing, 64 to 96 draw the mark, and then the cycle restarts from 0. The
    // early return above leaves the count where it is.
    ++m_nMarkCount;
    if (m_nMarkCount < kMarkShownFrom)
        return;
    const cEdItem& item = m_Item.m_Def;
    DrawMiniSprite(target, m_nScrLeft + m_nDrawW / 2 - m_Item.m_nDrawW / 4, m_nScrTop - m_Item.m_nDrawH / 2,
                   item.m_cGraphicKind, item.m_wGraphic, item.m_wFrame);
    if (m_nMarkCount >= kMarkCycle)
        m_nMarkCount = 0;
}
