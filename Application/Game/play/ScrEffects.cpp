/*
 * Draws the screen effects and the screen colour of a scene over the frame in the back buffer.
 * RunScrEffect picks a handler by the kind of the current effect; apart from the blink and the
 * empty kind, handlers copy the frame to a work picture and draw it back moved, cut, scaled or
 * distorted. They draw first and advance afterwards through StepScrEffect, with m_ScrEffect.m_Work
 * holding the value and counters between frames. While frozen, they still draw but nothing
 * advances. DrawScreenColor is separate and works by blending or through the palette.
 */
#include "play/ScrEffects.h"

#include "draw/AlphaBlit.h"
#include "draw/BlurBlit.h"
#include "draw/Distortion.h"
#include "draw/DrawContext.h"
#include "draw/Fades.h"
#include "draw/LensBlit.h"
#include "draw/PaletteFill.h"
#include "draw/VirtualBackBuffer.h"
#include "globals/GameGlobals.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"
#include "play/SpriteSrc.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kScreenW = 640;
constexpr int32_t kScreenH = 480;
constexpr uint32_t kBackColour = 16;

const int32_t* Params(PlayScene& scene)
{
    // Without a definition the parameters are all zero, so the handlers can read them without a
    // test of their own.
    static const int32_t kNone[kEffectParamCount] = {};
    const cEdKindEffect* def = scene.m_ScrEffect.m_Work.m_pDef;
    return def != nullptr ? def->m_nParams : kNone;
}

int32_t Time(const int32_t* p)
{
    // Used as a divisor, therefore at least 1.
    return p[0] < 1 ? 1 : p[0];
}

DDSURFACEDATA* Work(int32_t second)
{
    return UserSurface(second ? kSurfScreenWork2 : kSurfScreenWork);
}

void CopyFrame(DDSURFACEDATA* work)
{
    DDBlt(work, 0, 0, kScreenW, kScreenH, &BackBuffer, 0, 0, kBltOpaque);
}

void ClearScreen()
{
    DDFillRect(&BackBuffer, 0, 0, kScreenW, kScreenH, kBackColour);
}

// The frame copied to a work picture (67, or 68 with `second`), the screen cleared to
// colour 16 unless `keepScreen`, and the copy drawn back by `draw` between the alpha-op
// switches.
template <typename DrawCopy>
void Redraw(int32_t second, DrawCopy draw, bool keepScreen = false)
{
    DDSURFACEDATA* copy = Work(second);
    CopyFrame(copy);
    if (!keepScreen)
        ClearScreen();
    DDSetAlphaOp(1);
    draw(copy);
    DDResetAlphaOp();
}

// The value's advance over `start` to `end`; 0 while frozen.
int Advance(PlayScene& scene, int32_t frozen, int32_t start, int32_t end)
{
    if (frozen)
        return 0;
    cEffectRun& run = scene.m_ScrEffect;
    return run.StepScrEffect(start, end, run.m_Work.m_dStep);
}

int32_t Value(PlayScene& scene)
{
    return static_cast<int32_t>(scene.m_ScrEffect.m_Work.m_dValue);
}

// The hero's centre on the screen.
void HeroCentre(int32_t& cx, int32_t& cy)
{
    cx = kScreenW / 2;
    cy = kScreenH / 2;
    if (Player.empty())
        return;
    const cHeroObj& hero = Player[0];
    cx = hero.m_nScrLeft + hero.m_nDrawW / 2;
    cy = hero.m_nScrTop + hero.m_nDrawH / 2;
}

int32_t FarExtent(int32_t centre, int32_t size)
{
    // The distance from the centre to the farther edge: of 640, a centre at 100 gives 540 and one
    // at 400 gives 400.
    return centre >= size / 2 ? centre : size - centre;
}

int ScrFxNone(PlayScene& /*scene*/, int32_t /*frozen*/)
{
    if (lpDTCon != nullptr && lpDTCon->bVirBackBuffer)
        DDUseVirtualBackBuffer(0);
    return 0;
}

int ScrFxMove(PlayScene& scene, int32_t frozen)
{
    const int32_t* p = Params(scene);
    cEffectParam& work = scene.m_ScrEffect.m_Work;
    Redraw(0, [&](DDSURFACEDATA* copy) {
        DDBlt(&BackBuffer, work.m_nWord1, work.m_nWord2, kScreenW, kScreenH, copy, 0, 0, kBltOpaque);
    });
    if (frozen)
        return 0;
    const double t = work.m_dValue;
    // Linear from p[1] to p[3]: from 0 to 100 with a time of 50, the value 25 gives 50. The copy
    // is already drawn, so the new position shows in the next frame.
    work.m_nWord1 = static_cast<int32_t>(static_cast<double>(p[3] - p[1]) / Time(p) * t + p[1]);
    work.m_nWord2 = static_cast<int32_t>(t * (p[4] - p[2]) / Time(p) + p[2]);
    return Advance(scene, frozen, 0, p[0]);
}

int ScrFxShake(PlayScene& scene, int32_t frozen, bool horizontal)
{
    const int32_t* p = Params(scene);
    cEffectParam& work = scene.m_ScrEffect.m_Work;
    const double o = work.m_dOffset;
    Redraw(
        0,
        [&](DDSURFACEDATA* copy) {
            if (!horizontal) {
                DDBlt(&BackBuffer, 0, static_cast<int32_t>(o), kScreenW, kScreenH, copy, 0, 0, kBltOpaque);
                return;
            }
            // The horizontal shake keeps the screen and fills only the strip that the shifted copy
            // uncovers: an offset of 5 fills 6 columns at the left, -5 fills from column 635 on.
            if (o > 0)
                DDFillRect(&BackBuffer, 0, 0, static_cast<int32_t>(o + 1), kScreenH, kBackColour);
            else if (o < 0)
                DDFillRect(&BackBuffer, static_cast<int32_t>(o + kScreenW), 0, static_cast<int32_t>(1 - o),
                           kScreenH, kBackColour);
            DDBlt(&BackBuffer, static_cast<int32_t>(o), 0, kScreenW, kScreenH, copy, 0, 0, kBltOpaque);
        },
        horizontal);
    if (frozen)
        return 0;
    // A full swing covers four amplitudes, hence the 4. With p[0] = 20, p[1] = 10 and p[2] = 3 the
    // speed is 3 * 10 * 4 / (20 * 6) = 1 per frame.
    const double speed = static_cast<double>(p[2]) * p[1] * 4 / (static_cast<double>(Time(p)) * 6);
    StepShake(work.m_dOffset, work.m_nWord1, speed, p[1]);
    return Advance(scene, frozen, 0, p[0]);
}

int ScrFxShakeH(PlayScene& scene, int32_t frozen)
{
    return ScrFxShake(scene, frozen, true);
}

int ScrFxShakeV(PlayScene& scene, int32_t frozen)
{
    return ScrFxShake(scene, frozen, false);
}

int ScrFxSplit(PlayScene& scene, int32_t frozen, int32_t vertical)
{
    const int32_t* p = Params(scene);
    const int32_t parts = p[3] < 1 ? 1 : p[3];
    const int32_t size = vertical ? kScreenW : kScreenH;
    // Rounded up so that the parts cover the whole screen: 480 rows in 7 parts give strips of 69,
    // where 68 would leave 4 rows over.
    const int32_t strip = (size + parts - 1) / parts;
    Redraw(0, [&](DDSURFACEDATA* copy) {
        DDSplitBlt(&BackBuffer, 0, 0, kScreenW, kScreenH, strip, Value(scene), copy, 0, 0, kBltOpaque, vertical);
    });
    return Advance(scene, frozen, p[1], p[2]);
}

int ScrFxSplitH(PlayScene& scene, int32_t frozen)
{
    return ScrFxSplit(scene, frozen, 0);
}

int ScrFxSplitV(PlayScene& scene, int32_t frozen)
{
    return ScrFxSplit(scene, frozen, 1);
}

int ScrFxWave(PlayScene& scene, int32_t frozen, int32_t vertical)
{
    const int32_t* p = Params(scene);
    cEffectParam& work = scene.m_ScrEffect.m_Work;
    Redraw(0, [&](DDSURFACEDATA* copy) {
        DDWaveBlt(&BackBuffer, 0, 0, kScreenW, kScreenH, p[3], work.m_dValue, work.m_nWord1, p[4], copy, 0, 0,
                  kBltOpaque, vertical);
    });
    if (frozen)
        return 0;
    // The phase runs from 0 to 359, one per frame, independent of the value that Advance moves.
    if (++work.m_nWord1 >= 360)
        work.m_nWord1 = 0;
    return Advance(scene, frozen, p[1], p[2]);
}

int ScrFxWaveH(PlayScene& scene, int32_t frozen)
{
    return ScrFxWave(scene, frozen, 0);
}

int ScrFxWaveV(PlayScene& scene, int32_t frozen)
{
    return ScrFxWave(scene, frozen, 1);
}

int ScrFxBlink(PlayScene& scene, int32_t frozen)
{
    const int32_t* p = Params(scene);
    cEffectParam& work = scene.m_ScrEffect.m_Work;
    // While m_nWord1 is 0, DrawBacks paints over the frame; in the other half of the blink the
    // frame stays as it was drawn.
    if (work.m_nWord1 == 0) {
        scene.DrawBacks(&BackBuffer, 0);
        scene.DrawBacks(&BackBuffer, 1);
    }
    if (frozen)
        return 0;
    // m_nWord2 counts the frames of the current half, which changes after p[1] of them; at 1 or
    // less it changes every frame.
    if (++work.m_nWord2 >= p[1]) {
        work.m_nWord2 = 0;
        work.m_nWord1 = !work.m_nWord1;
    }
    return Advance(scene, frozen, 0, p[0]);
}

int ScrFxRotate(PlayScene& scene, int32_t frozen)
{
    const int32_t* p = Params(scene);
    Redraw(1, [&](DDSURFACEDATA* copy) {
        DDRotBlt(&BackBuffer, kScreenW / 2, kScreenH / 2, kScreenW, kScreenH, kScreenW / 2, kScreenH / 2,
                 Value(scene), copy, 0, 0, kBltOpaque);
    });
    return Advance(scene, frozen, p[1], p[2]);
}

int ScrFxCircle(PlayScene& scene, int32_t frozen)
{
    const int32_t* p = Params(scene);
    int32_t cx = 0;
    int32_t cy = 0;
    HeroCentre(cx, cy);
    Redraw(0, [&](DDSURFACEDATA* copy) {
        // The hero is seldom in the middle, so the extents are taken to the farther edges on each
        // axis.
        DDCircleBlt(&BackBuffer, cx, cy, FarExtent(cx, kScreenW), FarExtent(cy, kScreenH), Value(scene), p[3], copy,
                    cx, cy, kBltOpaque);
    });
    return Advance(scene, frozen, p[1], p[2]);
}

int ScrFxZoom(PlayScene& scene, int32_t frozen)
{
    const int32_t* p = Params(scene);
    // The factor is 1 / 640, so the value is the width in pixels at which the whole picture would
    // appear: 640 is natural size and 1280 doubles it.
    const double z = scene.m_ScrEffect.m_Work.m_dValue * 0.0015625;
    Redraw(0, [&](DDSURFACEDATA* copy) {
        if (z >= 1.0) {
            int32_t cx = 0;
            int32_t cy = 0;
            HeroCentre(cx, cy);
            const int32_t w = static_cast<int32_t>(kScreenW / z);
            const int32_t h = static_cast<int32_t>(kScreenH / z);
            // The source area follows the hero but stays inside the copy: at z = 2 it is 320 wide,
            // and a hero at x = 50 gives -110, clamped to 0. As z is at least 1 here, the upper
            // limit cannot be negative.
            const int32_t sx = std::clamp(cx - w / 2, 0, kScreenW - w);
            const int32_t sy = std::clamp(cy - h / 2, 0, kScreenH - h);
            DDBltStretch(&BackBuffer, 0, 0, kScreenW, kScreenH, copy, sx, sy, w, h, kBltTransparent);
        } else if (z > 0.0) {
            // A value of 320 gives a picture of 320 by 240 at (160, 120). At zero or below, only
            // the cleared screen remains.
            const int32_t w = static_cast<int32_t>(kScreenW * z);
            const int32_t h = static_cast<int32_t>(kScreenH * z);
            DDBltStretch(&BackBuffer, (kScreenW - w) / 2, (kScreenH - h) / 2, w, h, copy, 0, 0, kScreenW,
                         kScreenH, kBltTransparent);
        }
    });
    return Advance(scene, frozen, p[1], p[2]);
}

int ScrFxLens(PlayScene& scene, int32_t frozen)
{
    const int32_t* p = Params(scene);
    int32_t cx = 0;
    int32_t cy = 0;
    HeroCentre(cx, cy);
    cx += p[3];
    cy += p[4];
    // This radius reaches the farthest corner: from the middle of the screen it is 1.414 * 320,
    // about 452, while the corner is 400 away.
    const double r = kSqrt2 * std::max(FarExtent(cx, kScreenW), FarExtent(cy, kScreenH));
    const int32_t side = static_cast<int32_t>((nDDBpp == 16 ? 4 : 2) * r);
    // Has to come before Redraw, which copies the frame into the same work picture; afterwards it
    // would wipe that copy. What lies around the frame within the square is then 0.
    DDFillRect(Work(1), 0, 0, side, side, 0);
    Redraw(1, [&](DDSURFACEDATA* copy) {
        DDLensBlt(&BackBuffer, cx, cy, static_cast<int32_t>(r), Value(scene), copy, cx, cy, kBltOpaque, 0);
    });
    return Advance(scene, frozen, p[1], p[2]);
}

int ScrFxMosaic(PlayScene& scene, int32_t frozen)
{
    const int32_t* p = Params(scene);
    Redraw(1, [&](DDSURFACEDATA* copy) {
        // The size passed on is at least 1, even when the value runs down to 0.
        DDMosaicBlt(&BackBuffer, 0, 0, kScreenW, kScreenH, std::max(1, Value(scene)), copy, 0, 0, 0);
    });
    return Advance(scene, frozen, p[1], p[2]);
}

// The work palette of the screen colour at 8 bits.
PALETTEENTRY ScreenColorPalette[256];

}  // namespace

// Indexed by m_nKind of the effect's definition, so the order of the entries must match the kind
// numbers.
const ScrEffectHandler ScrEffectHandlers[kScrEffectKindCount] = {
    ScrFxNone,  ScrFxMove,  ScrFxShakeH, ScrFxShakeV,  ScrFxSplitH, ScrFxSplitV, ScrFxWaveH,
    ScrFxWaveV, ScrFxBlink, ScrFxRotate, ScrFxCircle, ScrFxZoom,   ScrFxLens,   ScrFxMosaic,
};

// Swings between -amplitude and amplitude, with direction 0 going up and 1 going down. The
// overshoot at an end is dropped: with amplitude 10 and speed 4 the offset goes 0, 4, 8, 10, 6.
void StepShake(double& offset, int32_t& direction, double speed, int32_t amplitude)
{
    if (direction == 0) {
        offset += speed;
        if (offset >= amplitude) {
            offset = amplitude;
            direction = 1;
        }
    } else {
        offset -= speed;
        if (offset <= -amplitude) {
            offset = -amplitude;
            direction = 0;
        }
    }
}

void PlayScene::RunScrEffect(int32_t frozen)
{
    if (m_ScrEffect.m_nEffect == 0)
        return;
    // Without a definition the kind is 0, whose handler turns off the virtual back buffer and
    // leaves the effect set.
    const cEdKindEffect* def = m_ScrEffect.m_Work.m_pDef;
    const int32_t type = def != nullptr ? def->m_nKind : 0;
    if (type < 0 || type >= kScrEffectKindCount)
        return;
    if (ScrEffectHandlers[type](*this, frozen) != 0) {
        // Effect 0 means none, so later calls return at once until another effect is started.
        m_ScrEffect.m_nEffect = 0;
        DDUseVirtualBackBuffer(0);
    }
}

void PlayScene::DrawScreenColor(int32_t frozen)
{
    cScreenColor& colour = m_ScreenColor;
    if (!colour.m_bActive)
        return;
    if (lpDTCon == nullptr) {
        // Without lpDTCon the colour works through the 8-bit palette alone. While frozen, the
        // entries set last stay in force; at other depths the colour switches itself off.
        if (frozen)
            return;
        if (nDDBpp != 8) {
            colour.m_bActive = 0;
            return;
        }
    }
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    // A frozen colour gets here only with lpDTCon, where it has to be laid over each newly drawn
    // frame.
    const int32_t alpha = colour.Frame(!frozen, red, green, blue);
    if (lpDTCon != nullptr) {
        if (lpDTCon->bVirBackBuffer) {
            // The fill overwrites the work picture that Redraw also uses, so a frame copy in it
            // does not outlast this call.
            DDSURFACEDATA* fill = Work(0);
            DDFillRectColor(fill, 0, 0, kScreenW, kScreenH, 0xFF000000u | (red << 16) | (green << 8) | blue);
            DDAlphaBlt(&BackBuffer, 0, 0, kScreenW, kScreenH, fill, 0, 0, kBltOpaque, nullptr, alpha);
        } else {
            DDChangeColor(&BackBuffer, 0, 0, kScreenW, kScreenH, alpha, red, green, blue);
        }
        return;
    }
    // From 255 up, the game palette is used unchanged; below that, it is blended with the colour
    // into the work palette, and GamePalette itself is not altered.
    if (alpha >= 255)
        std::copy(std::begin(GamePalette), std::end(GamePalette), std::begin(ScreenColorPalette));
    else
        BlendPalette(ScreenColorPalette, 0, 255, alpha, red, green, blue, GamePalette);
    if (lpDDPalette != nullptr)
        lpDDPalette->SetEntries(0, 0, 256, ScreenColorPalette);
}
