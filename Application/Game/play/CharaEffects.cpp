/*
 * Draws a character's frame through its running effect, with one renderer for each effect kind,
 * reached through a table indexed by that kind. A renderer gathers what it needs in an FxFrame,
 * draws if asked to, and then advances the effect, so an undrawn character's effect still runs to
 * its end. Frames whose sheet size differs from their drawing size are first scaled into a work
 * surface. These surfaces are shared by all characters, so their content holds just until the next
 * renderer writes there.
 */
#include "play/CharaEffects.h"

#include "app/SystemIni.h"
#include "draw/AlphaBlit.h"
#include "draw/Blit.h"
#include "draw/BlurBlit.h"
#include "draw/DrawContext.h"
#include "draw/Distortion.h"
#include "draw/Fades.h"
#include "draw/Font.h"
#include "draw/LensBlit.h"
#include "draw/PaletteFill.h"
#include "play/CharaDraw.h"
#include "play/CharaObj.h"
#include "play/SpriteSrc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The diagonal of a square of side 1; it sizes the squares that must hold a turned frame or reach
// its corners.
constexpr double kSqrtTwo = 1.4142135623730951;
constexpr uint32_t kClearColour = 0;
constexpr uint32_t kBlurStandInColour = 31;  // 8 bits per pixel: a colour change instead
constexpr int32_t kWaveCycle = 360;

int32_t Trunc(double value)
{
    return static_cast<int32_t>(std::trunc(value));
}

DDSURFACEDATA* Work(int32_t number)
{
    return UserSurface(number);
}

// What every renderer reads of the character and its running effect.
struct FxFrame {
    cCharaObj& chara;
    DDSURFACEDATA* target;
    const cSpriteSrc* src;  // null when nothing is drawn
    int32_t frozen;
    int32_t draw;
    int32_t left;
    int32_t top;
    int32_t w;
    int32_t h;
    int32_t factor;    // the size factor, 1 = normal
    bool preScaled;    // the frame is at its drawing size on the sheet
    double v;          // the effect's current value
    int32_t a;         // its two fixed parameters
    int32_t b;
    int32_t interval;  // blink interval in frames

    // Drawing needs both the request and a source, so src is non-null whenever draw is 1. Without
    // an effect record the parameters and the interval stay 0, and a size factor below 1 counts as
    // 1.
    FxFrame(cCharaObj& c, DDSURFACEDATA* t, const cSpriteSrc* s, int32_t fr, int32_t dr)
        : chara(c), target(t), src(dr ? s : nullptr), frozen(fr), draw(dr && s != nullptr ? 1 : 0),
          left(c.m_nScrLeft), top(c.m_nScrTop), w(c.m_nDrawW), h(c.m_nDrawH),
          factor(c.SizeFactor() < 1 ? 1 : c.SizeFactor()), preScaled(false), v(c.m_EffectRun.m_Work.m_dValue), a(0),
          b(0), interval(0)
    {
        // A cell frame is pre-scaled when its sheet scale equals the size factor, other frames
        // when the factor is 1. At factor 2 a cell of scale 2 is copied dot for dot, while one of
        // scale 1 must be stretched.
        if (src != nullptr)
            preScaled = src->bCell ? src->nScale == factor : factor == 1;
        if (const cEdKindEffect* def = c.m_EffectRun.m_Work.m_pDef) {
            a = def->m_nParams[3];
            b = def->m_nParams[4];
            interval = def->m_nParams[1];
        }
    }

    int32_t CentreX() const { return left + w / 2; }
    int32_t CentreY() const { return top + h / 2; }
    // Reads src without a check, so this and State may be called only while draw is set.
    bool Coloured() const { return src->nColorFlag != 0 && src->pDrawState != nullptr; }
    const DDDRAWSTATE* State() const { return Coloured() ? src->pDrawState : nullptr; }
    // The frame's size on the sheet, as against w and h on the screen: scale 2 and a base width of
    // 32 give 64.
    int32_t SheetW() const { return src->nScale * chara.m_nBaseDrawW; }
    int32_t SheetH() const { return src->nScale * chara.m_nBaseDrawH; }

    // The plain copy of the frame from the normal surface, with the draw state.
    void PlainCopy(DDSURFACEDATA* work) const
    {
        DDBltEx(work, 0, 0, w, h, src->pNormal, src->sx, src->sy, kBltOpaque, State());
    }
};

// The colour draw state set around blits that take none of their own.
class ColourState {
public:
    // The state lasts as long as the object, so it must live in the same scope as the blit it
    // colours.
    ColourState(const FxFrame& fx, bool apply) : m_bOn(apply && fx.Coloured())
    {
        if (m_bOn) {
            DDSetDiffuse(fx.src->pDrawState->dwDiffuse);
            DDSetColorOp(fx.src->pDrawState->nColorOp);
        }
    }
    // Resetting here covers each way out of the scope and keeps the colour off later blits.
    // Copying is forbidden because a second object would reset the state once more.
    ~ColourState()
    {
        if (m_bOn) {
            DDResetDiffuse();
            DDResetColorOp();
        }
    }
    ColourState(const ColourState&) = delete;
    ColourState& operator=(const ColourState&) = delete;

private:
    bool m_bOn;
};

// A blit source: surface and position.
struct FxSource {
    DDSURFACEDATA* surface;
    int32_t sx;
    int32_t sy;
};

// The frame as the renderers read it: from `atSize` at the sprite position when it is
// pre-scaled, else copied into the mode's work surface first.
FxSource FrameSource(const FxFrame& fx, DDSURFACEDATA* atSize)
{
    if (fx.preScaled)
        return {atSize, fx.src->sx, fx.src->sy};
    DDSURFACEDATA* work = Work(CharaSpriteWork());
    fx.chara.DrawToWork(work, *fx.src);
    return {work, 0, 0};
}

// The common tail: the run advances unless frozen; 1 when it has ended.
int Advance(const FxFrame& fx)
{
    if (fx.frozen)
        return 0;
    cEffectRun& run = fx.chara.m_EffectRun;
    return run.StepCharaEffect(run.m_Work.m_nStart, run.m_Work.m_nEnd, run.m_Work.m_dStep);
}

// Blink and translucency: the toggle flips each time the counter reaches the interval.
void CountBlink(const FxFrame& fx)
{
    cEffectParam& work = fx.chara.m_EffectRun.m_Work;
    if (work.m_nCounter >= fx.interval) {
        work.m_nCounter = 0;
        work.m_nToggle = !work.m_nToggle;
    }
    if (!fx.frozen)
        ++work.m_nCounter;
}

// The frame drawn plainly at its place.
void DrawPlain(const FxFrame& fx)
{
    const cSpriteSrc& src = *fx.src;
    if (fx.preScaled)
        DDBltEx(fx.target, fx.left, fx.top, fx.w, fx.h, src.pNormal, src.sx, src.sy, kBltTransparent, fx.State());
    else
        DDBltStretchEx(fx.target, fx.left, fx.top, fx.w, fx.h, src.pChosen, src.sx, src.sy, fx.SheetW(), fx.SheetH(),
                       kBltTransparent, fx.State());
}

// Returns 0 without advancing, because plain drawing has no run that could end. RunCharaEffect
// also comes here when no effect is set or its kind is outside the table.
int CharaFxNone(cCharaObj& chara, DDSURFACEDATA* target, cSpriteSrc* src, int32_t frozen, int32_t draw)
{
    const FxFrame fx(chara, target, src, frozen, draw);
    if (fx.draw)
        DrawPlain(fx);
    return 0;
}

int CharaFxBurst(cCharaObj& chara, DDSURFACEDATA* target, cSpriteSrc* src, int32_t frozen, int32_t draw)
{
    const FxFrame fx(chara, target, src, frozen, draw);
    if (fx.draw) {
        const FxSource from = FrameSource(fx, fx.src->pNormal);
        // Effect distances are given for factor 1, so a frame stretched here has its distance
        // stretched too: a value of 7.5 at factor 2 gives 15. Truncation comes after the
        // multiplication, which keeps the half dot.
        const int32_t distance = fx.preScaled ? Trunc(fx.v) : Trunc(fx.factor * fx.v);
        DDBurstBlt(fx.target, fx.left, fx.top, fx.w, fx.h, from.surface, from.sx, from.sy, distance, kBltTransparent);
    }
    return Advance(fx);
}

int SplitRenderer(const FxFrame& fx, int32_t vertical)
{
    if (fx.draw) {
        const FxSource from = FrameSource(fx, fx.src->pNormal);
        // A stored strip count below 1 would divide by zero: one strip then.
        const int32_t strips = fx.a < 1 ? 1 : fx.a;
        // Rounded up so that the strips cover the full height: 50 dots in 3 strips give 17 each,
        // 51 in all, where rounding down would leave 2 dots over.
        const int32_t strip = (fx.h + strips - 1) / strips;
        const int32_t shift = fx.preScaled ? Trunc(fx.v) : Trunc(fx.factor * fx.v);
        DDSplitBlt(fx.target, fx.left, fx.top, fx.w, fx.h, strip, shift, from.surface, from.sx, from.sy, kBltTransparent,
                   vertical);
    }
    return Advance(fx);
}

int CharaFxSplitH(cCharaObj& chara, DDSURFACEDATA* target, cSpriteSrc* src, int32_t frozen, int32_t draw)
{
    return SplitRenderer(FxFrame(chara, target, src, frozen, draw), 0);
}

int CharaFxSplitV(cCharaObj& chara, DDSURFACEDATA* target, cSpriteSrc* src, int32_t frozen, int32_t draw)
{
    return SplitRenderer(FxFrame(chara, target, src, frozen, draw), 1);
}

// The value and the second parameter grow with the size factor on stretched frames; the first
// parameter is passed unchanged.
int WaveRenderer(const FxFrame& fx, int32_t vertical)
{
    cEffectParam& work = fx.chara.m_EffectRun.m_Work;
    if (fx.draw) {
        const FxSource from = FrameSource(fx, fx.src->pNormal);
        const int32_t f = fx.preScaled ? 1 : fx.factor;
        DDWaveBlt(&BackBuffer, fx.left, fx.top, fx.w, fx.h, fx.a, f * fx.v, work.m_nCounter, f * fx.b, from.surface,
                  from.sx, from.sy, kBltTransparent, vertical);
    }
    // The counter is the wave's phase and runs from 0 to 359 apart from the effect's own value. It
    // is stepped outside the drawing branch, so the wave moves on while the character is hidden.
    if (!fx.frozen && ++work.m_nCounter >= kWaveCycle)
        work.m_nCounter = 0;
    return Advance(fx);
}

int CharaFxWaveH(cCharaObj& chara, DDSURFACEDATA* target, cSpriteSrc* src, int32_t frozen, int32_t draw)
{
    return WaveRenderer(FxFrame(chara, target, src, frozen, draw), 0);
}

int CharaFxWaveV(cCharaObj& chara, DDSURFACEDATA* target, cSpriteSrc* src, int32_t frozen, int32_t draw)
{
    return WaveRenderer(FxFrame(chara, target, src, frozen, draw), 1);
}

// The frame shows while the toggle is set; the translucent renderer uses the same toggle the other
// way round.
int CharaFxBlink(cCharaObj& chara, DDSURFACEDATA* target, cSpriteSrc* src, int32_t frozen, int32_t draw)
{
    const FxFrame fx(chara, target, src, frozen, draw);
    if (fx.draw && chara.m_EffectRun.m_Work.m_nToggle)
        DrawPlain(fx);
    CountBlink(fx);
    return Advance(fx);
}

// 回転B: the frame turned about the centre of its rectangle.
void DrawRotated(const FxFrame& fx)
{
    const int32_t angle = Trunc(fx.v);
    // The scaled copy is already coloured, so it is turned without a colour state. The sheet path
    // below sets one around the blit, because DDRotBlt takes no state argument.
    if (!fx.preScaled) {
        DDSURFACEDATA* work = Work(CharaSpriteWork());
        fx.chara.DrawToWork(work, *fx.src);
        DDRotBlt(fx.target, fx.CentreX(), fx.CentreY(), fx.w, fx.h, fx.w >> 1, fx.h >> 1, angle, work, 0, 0,
                 kBltTransparent);
        return;
    }
    const ColourState state(fx, lpDTCon != nullptr);
    DDRotBlt(fx.target, fx.CentreX(), fx.CentreY(), fx.w, fx.h, fx.w >> 1, fx.h >> 1, angle, fx.src->pSecond, fx.src->sx,
             fx.src->sy, kBltTransparent);
}

int CharaFxRotateB(cCharaObj& chara, DDSURFACEDATA* target, cSpriteSrc* src, int32_t frozen, int32_t draw)
{
    const FxFrame fx(chara, target, src, frozen, draw);
    if (fx.draw)
        DrawRotated(fx);
    return Advance(fx);
}

// Differs from rotation B only for a stretched frame without Direct3D: there the cell is turned at
// its sheet size and enlarged afterwards, instead of being enlarged first.
int CharaFxRotateA(cCharaObj& chara, DDSURFACEDATA* target, cSpriteSrc* src, int32_t frozen, int32_t draw)
{
    const FxFrame fx(chara, target, src, frozen, draw);
    if (fx.draw && (lpDTCon != nullptr || fx.preScaled)) {
        DrawRotated(fx);
    } else if (fx.draw) {
        // The sheet's cell turned in a square of the large work surface, then scaled.
        const int32_t sw = fx.SheetW();
        const int32_t sh = fx.SheetH();
        // A square cell turned by 45 degrees is about 1.41 times as wide. A cell of 32 dots gets a
        // side of 45, and drawn at 64 it lands in a square of 90 about the same centre.
        const int32_t side = Trunc(sw * kSqrtTwo);
        DDSURFACEDATA* large = Work(kSurfCharaWorkLarge);
        // The turned cell does not reach the corners of the square, so they are cleared first;
        // otherwise remains of an earlier frame would be stretched onto the target.
        DDFillRect(large, 0, 0, side, side, kClearColour);
        DDRotBlt(large, side >> 1, side >> 1, sw, sh, sw >> 1, sh >> 1, Trunc(fx.v), fx.src->pSecond, fx.src->sx,
                 fx.src->sy, kBltOpaque);
        const int32_t d = Trunc(kSqrtTwo * fx.w);
        DDBltStretch(fx.target, fx.CentreX() - (d >> 1), fx.CentreY() - (d >> 1), d, d, large, 0, 0, side, side,
                     kBltTransparent);
    }
    return Advance(fx);
}

int CharaFxRotateDepth(cCharaObj& chara, DDSURFACEDATA* target, cSpriteSrc* src, int32_t frozen, int32_t draw)
{
    const FxFrame fx(chara, target, src, frozen, draw);
    if (fx.draw) {
        const ColourState state(fx, true);
        // The blit scales from sheet size to drawing size itself, so no work copy is needed. It
        // gets two surfaces, both read at the same sheet position.
        DDDepthRotBlt(fx.target, fx.left, fx.top, fx.w, fx.h, fx.src->pChosen, fx.src->sx, fx.src->sy,
                      fx.src->pChosenOther, fx.src->sx, fx.src->sy, fx.SheetW(), fx.SheetH(), kBltTransparent,
                      Trunc(fx.v), 0);
    }
    return Advance(fx);
}

// The blit works from centres and half sizes, on the source side too, so the sheet position is
// moved by half the frame. In the work copy the frame starts at 0, 0 and its centre is simply half
// its size.
int CharaFxCircle(cCharaObj& chara, DDSURFACEDATA* target, cSpriteSrc* src, int32_t frozen, int32_t draw)
{
    const FxFrame fx(chara, target, src, frozen, draw);
    if (fx.draw) {
        if (fx.preScaled && lpDTCon == nullptr) {
            DDCircleBlt(fx.target, fx.CentreX(), fx.CentreY(), fx.w / 2, fx.h / 2, Trunc(fx.v), fx.a, fx.src->pNormal,
                        fx.src->sx + fx.w / 2, fx.src->sy + fx.h / 2, kBltTransparent);
        } else {
            DDSURFACEDATA* work = Work(CharaSpriteWork());
            fx.chara.DrawToWork(work, *fx.src);
            DDCircleBlt(fx.target, fx.CentreX(), fx.CentreY(), fx.w / 2, fx.h / 2, Trunc(fx.factor * fx.v),
                        fx.a * fx.factor, work, fx.w / 2, fx.h / 2, kBltTransparent);
        }
    }
    return Advance(fx);
}

int CharaFxZoom(cCharaObj& chara, DDSURFACEDATA* target, cSpriteSrc* src, int32_t frozen, int32_t draw)
{
    const FxFrame fx(chara, target, src, frozen, draw);
    if (fx.draw) {
        // A value of 32 is the normal size and the difference is added in dots to both width and
        // height. At 48 the frame grows by 16 and starts 8 dots further left and up; at 16 it
        // shrinks by 16 and starts 8 dots further in.
        const int32_t e = fx.preScaled ? Trunc(fx.v - 32) : Trunc((fx.v - 32) * fx.factor);
        const int32_t half = e >> 1;
        if (fx.preScaled) {
            DDBltStretchEx(fx.target, fx.left - half, fx.top - half, fx.w + e, fx.h + e, fx.src->pSecond, fx.src->sx,
                           fx.src->sy, fx.w, fx.h, kBltTransparent, fx.State());
        } else {
            DDSURFACEDATA* work = Work(CharaSpriteWork());
            fx.chara.DrawToWork(work, *fx.src);
            DDBltStretch(fx.target, fx.left - half, fx.top - half, fx.w + e, fx.h + e, work, 0, 0, fx.w, fx.h,
                         kBltTransparent);
        }
    }
    return Advance(fx);
}

// Draws the frame through a lens whose centre lies c, d away from the middle of the frame. The
// source is set up in the large surface with the frame at 0, 0, so the lens centre is c + w / 2
// there and CentreX + c on the target; both must move together.
int CharaFxLens(cCharaObj& chara, DDSURFACEDATA* target, cSpriteSrc* src, int32_t frozen, int32_t draw)
{
    const FxFrame fx(chara, target, src, frozen, draw);
    if (fx.draw) {
        const int32_t c = fx.a * fx.factor;
        const int32_t d = fx.b * fx.factor;
        // The radius must reach the far corner of a square frame from the shifted centre: width 32
        // with c = 8 and d = 0 gives 1.41 * 24, cut to 33.
        const int32_t g = Trunc(kSqrtTwo * (std::max(std::abs(c), std::abs(d)) + fx.w / 2));
        const int32_t side = lpDTCon == nullptr && nDDBpp != 16 ? 2 * g : 4 * g;
        DDSURFACEDATA* large = Work(kSurfCharaWorkLarge);
        // The clearing has to precede the copy of the frame. The lens may also read beyond the
        // frame, where old dots would otherwise show.
        DDFillRect(large, 0, 0, side, side, kClearColour);
        int32_t strength;
        if (!fx.preScaled) {
            fx.chara.DrawToWork(large, *fx.src);
            strength = Trunc(fx.v) * fx.factor;
        } else {
            fx.PlainCopy(large);
            strength = Trunc(fx.v);
        }
        const int32_t lensX = c + fx.w / 2;
        const int32_t lensY = d + fx.h / 2;
        const bool coloured = lpDTCon != nullptr && fx.Coloured();
        // DDLensBlt takes no draw state, so a coloured result goes through the double surface and
        // gets its colour in the last copy. A virtual back buffer takes the same way.
        if (coloured || (lpDTCon != nullptr && lpDTCon->bVirBackBuffer)) {
            DDSURFACEDATA* twice = Work(kSurfCharaWorkDouble);
            DDFillRect(twice, 0, 0, 4 * g, 4 * g, kClearColour);
            const int32_t clearOutside = !coloured && GameSettings.WindowMode == 1 && nDDBpp == 32 ? 1 : 0;
            // The lens is centred at g, g in a square of 2 * g, so the copy below starts g dots
            // left of and above the lens centre on the target.
            DDLensBlt(twice, g, g, g, strength, large, lensX, lensY, kBltTransparent, clearOutside);
            const int32_t x = fx.CentreX() + c - g;
            const int32_t y = fx.CentreY() + d - g;
            if (coloured)
                DDBltEx(fx.target, x, y, 2 * g, 2 * g, twice, 0, 0, kBltTransparent, fx.State());
            else
                DDBlt(fx.target, x, y, 2 * g, 2 * g, twice, 0, 0, kBltTransparent);
        } else {
            DDLensBlt(fx.target, fx.CentreX() + c, fx.CentreY() + d, g, strength, large, lensX, lensY, kBltTransparent,
                      0);
        }
    }
    return Advance(fx);
}

// The frame for the colour and translucency blits: the work copy, the plain copy in
// the work surface when `plainCopy`, else the second surface.
FxSource BlendSource(const FxFrame& fx, DDSURFACEDATA* work, bool plainCopy)
{
    if (!fx.preScaled) {
        fx.chara.DrawToWork(work, *fx.src);
        return {work, 0, 0};
    }
    if (plainCopy) {
        fx.PlainCopy(work);
        return {work, 0, 0};
    }
    return {fx.src->pSecond, fx.src->sx, fx.src->sy};
}

// Only the low eight bits of the colour are passed on, so 300 would act as 44. The effect's value
// becomes the strength of the change.
void DrawColourChange(const FxFrame& fx, const FxSource& from, uint32_t colour)
{
    DDColorChangeBlt(fx.target, fx.left, fx.top, fx.w, fx.h, from.surface, from.sx, from.sy, kBltTransparent,
                     DDPaletteEntries, DDBlendTable, colour & 0xFF, Trunc(fx.v));
}

int CharaFxColor(cCharaObj& chara, DDSURFACEDATA* target, cSpriteSrc* src, int32_t frozen, int32_t draw)
{
    const FxFrame fx(chara, target, src, frozen, draw);
    if (fx.draw)
        DrawColourChange(fx, BlendSource(fx, Work(kSurfCharaWorkDD), fx.Coloured()), static_cast<uint32_t>(fx.a));
    return Advance(fx);
}

// Draws while the toggle is clear, the opposite of the blink renderer, and keeps counting whether
// drawn or not.
int CharaFxTranslucent(cCharaObj& chara, DDSURFACEDATA* target, cSpriteSrc* src, int32_t frozen, int32_t draw)
{
    const FxFrame fx(chara, target, src, frozen, draw);
    if (fx.draw && !chara.m_EffectRun.m_Work.m_nToggle) {
        const FxSource from =
            BlendSource(fx, Work(CharaSpriteWork()), lpDTCon != nullptr && fx.Coloured());
        DDHalfBlt(fx.target, fx.left, fx.top, fx.w, fx.h, from.surface, from.sx, from.sy, kBltTransparent, DDBlendTable);
    }
    CountBlink(fx);
    return Advance(fx);
}

// Mosaic and blur: `blit` (destination, x, y, source, sx, sy) draws the W x H result.
template <typename Blit>
void DrawThroughLargeWork(const FxFrame& fx, Blit blit)
{
    DDSURFACEDATA* large = Work(kSurfCharaWorkLarge);
    if (lpDTCon == nullptr) {
        if (fx.preScaled) {
            blit(fx.target, fx.left, fx.top, fx.src->pSecond, fx.src->sx, fx.src->sy);
        } else {
            fx.chara.DrawToWork(large, *fx.src);
            blit(fx.target, fx.left, fx.top, large, 0, 0);
        }
        return;
    }
    if (fx.preScaled)
        fx.PlainCopy(large);
    else
        fx.chara.DrawToWork(large, *fx.src);
    if (!fx.preScaled && !fx.Coloured() && !lpDTCon->bVirBackBuffer) {
        blit(fx.target, fx.left, fx.top, large, 0, 0);
        return;
    }
    DDSURFACEDATA* twice = Work(kSurfCharaWorkDouble);
    // The blit below leaves transparent dots untouched, so without clearing, parts of the previous
    // result would be copied to the target.
    DDFillRect(twice, 0, 0, 2 * fx.w, 2 * fx.h, kClearColour);
    blit(twice, 0, 0, large, 0, 0);
    if (fx.Coloured())
        DDBltEx(fx.target, fx.left, fx.top, fx.w, fx.h, twice, 0, 0, kBltTransparent, fx.State());
    else
        DDBlt(fx.target, fx.left, fx.top, fx.w, fx.h, twice, 0, 0, kBltTransparent);
}

int CharaFxMosaic(cCharaObj& chara, DDSURFACEDATA* target, cSpriteSrc* src, int32_t frozen, int32_t draw)
{
    const FxFrame fx(chara, target, src, frozen, draw);
    if (fx.draw) {
        const int32_t cell = Trunc(fx.v);
        DrawThroughLargeWork(fx, [&](DDSURFACEDATA* to, int32_t x, int32_t y, DDSURFACEDATA* from, int32_t sx,
                                     int32_t sy) {
            DDMosaicBlt(to, x, y, fx.w, fx.h, cell, from, sx, sy, kBltTransparent);
        });
    }
    return Advance(fx);
}

int CharaFxBlur(cCharaObj& chara, DDSURFACEDATA* target, cSpriteSrc* src, int32_t frozen, int32_t draw)
{
    const FxFrame fx(chara, target, src, frozen, draw);
    if (fx.draw) {
        const int32_t radius = Trunc(fx.v);
        // The lambda holds references to locals; this is sound because DrawThroughLargeWork calls
        // it before returning and does not keep it.
        DrawThroughLargeWork(fx, [&](DDSURFACEDATA* to, int32_t x, int32_t y, DDSURFACEDATA* from, int32_t sx,
                                     int32_t sy) {
            // At 8 bits per pixel the radius serves as the strength of a colour change, since no
            // blur is drawn there.
            if (nDDBpp == 8)
                DDColorChangeBlt(to, x, y, fx.w, fx.h, from, sx, sy, kBltTransparent, DDPaletteEntries, DDBlendTable,
                                 kBlurStandInColour, radius);
            else
                DDBlurBlt(to, x, y, fx.w, fx.h, radius, radius, from, sx, sy, kBltTransparent);
        });
    }
    return Advance(fx);
}

}  // namespace

// The position in the table is the effect kind, so the order must follow the kinds. A missing
// entry at the end would be a null pointer, which RunCharaEffect would call unchecked.
CharaEffectHandler CharaEffectHandlers[kCharaEffectKindCount] = {
    CharaFxNone,   CharaFxBurst,   CharaFxSplitH,      CharaFxSplitV, CharaFxWaveH, CharaFxWaveV,
    CharaFxBlink,  CharaFxRotateA, CharaFxRotateB,     CharaFxRotateDepth, CharaFxCircle, CharaFxZoom,
    CharaFxLens,   CharaFxColor,   CharaFxTranslucent, CharaFxMosaic, CharaFxBlur,
};

int32_t CharaSpriteWork()
{
    return lpDTCon != nullptr ? kSurfCharaWorkD3D : kSurfCharaWorkDD;
}

// Leaves the frame at 0, 0 of the work surface at its drawing size, with the colour applied. The
// caller picks the surface, which must hold m_nDrawW by m_nDrawH dots.
void cCharaObj::DrawToWork(DDSURFACEDATA* work, const cSpriteSrc& src)
{
    const DDDRAWSTATE* state = src.nColorFlag ? src.pDrawState : nullptr;
    const int32_t factor = SizeFactor() < 1 ? 1 : SizeFactor();
    // This is the same test as in FxFrame; if the two differed, a renderer would expect a
    // stretched copy where a plain one was made.
    const bool preScaled = src.bCell ? src.nScale == factor : factor == 1;
    if (preScaled) {
        DDBltEx(work, 0, 0, m_nDrawW, m_nDrawH, src.pSecond, src.sx, src.sy, kBltOpaque, state);
        return;
    }
    DDBltStretchEx(work, 0, 0, m_nDrawW, m_nDrawH, src.pChosen, src.sx, src.sy, src.nScale * m_nBaseDrawW,
                   src.nScale * m_nBaseDrawH, kBltOpaque, state);
}
