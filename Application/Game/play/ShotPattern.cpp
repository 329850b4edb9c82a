/*
 * Turns a fire or summon command into volleys of objects placed around the firer or a reference
 * character. The entry points fill a cShotParams and pick a formation handler by number; the
 * handler works out start points and velocities, then calls SpawnByPattern once per object, which
 * creates a shot, block, character or item by the running command's kind. One cShotParams serves
 * the whole command, and the handlers and AimAngle change it in place, so values carry over
 * between clones. Placement reads stored screen rectangles, which therefore have to be refreshed
 * before a handler runs.
 */
#include "play/ShotPattern.h"

#include "globals/GameGlobals.h"
#include "play/FlowRun.h"
#include "play/GameRandom.h"
#include "play/PlayScene.h"
#include "play/ShotObj.h"
#include "play/StageRun.h"
#include "play/TargetSearch.h"

#include <cmath>

namespace {

constexpr double kRadPerDegree = 0.017453292519943295;
// View size in dots; ShotPatLightning measures from it to start volleys at the edge they fly in
// from.
constexpr int32_t kViewW = 640;
constexpr int32_t kViewH = 480;

// The firer's screen rectangle as last computed and the scroll position.
struct Frame {
    // Edges are screen dots, so stage positions need the scroll added. The formulas start objects
    // at R + 1 and B + 1, treating R and B as the last dots inside the firer.
    int32_t L, T, R, B, Wd, Hd;
    // Kept unrounded for PlaceByAngle, which truncates after its rotation is added; the integer
    // formulas use sxi and syi.
    double sx, sy;
    int32_t sxi, syi;  // truncated
};

Frame FrameOf(const cCharaObj& firer)
{
    // g_pPlayScene has to point to a running scene here; there is no null test.
    const PlayScene& scene = *g_pPlayScene;
    Frame f{firer.m_nScrLeft, firer.m_nScrTop, firer.m_nScrRight, firer.m_nScrBottom, firer.m_nDrawW, firer.m_nDrawH,
            scene.m_ScrollX.m_dPos, scene.m_ScrollY.m_dPos, 0, 0};
    f.sxi = static_cast<int32_t>(std::trunc(f.sx));
    f.syi = static_cast<int32_t>(std::trunc(f.sy));
    return f;
}

int32_t Trunc(double value)
{
    return static_cast<int32_t>(std::trunc(value));
}

// The start point of a direction, before the offsets.
void Origin(const cShotParams& p, const Frame& f, int32_t& x, int32_t& y)
{
    const int32_t w = p.w;
    const int32_t h = p.h;
    const int32_t hw = w >> 1;
    const int32_t hh = h >> 1;
    const int32_t midX = f.sxi + f.L + (f.Wd >> 1);
    const int32_t midY = f.syi + f.T + (f.Hd >> 1);
    const double k = kSqrt2Inverse;
    switch (p.direction) {
    case kShotDirLeft:
        // With L = 100 and w = 16 the object starts at screen x 85, while a right volley with R =
        // 131 starts at 132.
        x = f.sxi + f.L + 1 - w;
        y = midY - hh;
        break;
    case kShotDirRight:
        x = f.sxi + f.R + 1;
        y = midY - hh;
        break;
    case kShotDirUp:
        x = midX - hw;
        y = f.syi + f.T - h;
        break;
    case kShotDirDown:
        x = midX - hw;
        y = f.syi + f.B + 1;
        break;
    default: {
        // Takes the centre-to-centre distance of the straight cases and scales it by k per axis,
        // so a diagonal start is about as far out as a straight one. With R = L + 31, Wd = 32 and
        // w = 16, a right diagonal gives (31 + 8 - 16 + 1) * k, about 16.97 dots right of the
        // middle; hw is then taken off to reach the object's left edge.
        const bool left = p.direction == kShotDirUpLeft || p.direction == kShotDirDownLeft;
        const bool up = p.direction == kShotDirUpLeft || p.direction == kShotDirUpRight;
        const double dx = left ? (1 - (f.Wd >> 1) - hw) * k : (f.R + hw - (f.Wd >> 1) - f.L + 1) * k;
        const double dy = up ? -(hh + (f.Hd >> 1)) * k : (f.B + hh - f.T - (f.Hd >> 1) + 1) * k;
        x = Trunc(midX + dx - hw);
        y = Trunc(midY + dy - hh);
        break;
    }
    }
}

// The velocity of a direction kind: its unit vector (K per axis on diagonals).
void DirectionVelocity(cShotParams& p)
{
    const double s = p.speed;
    const double d = s * kSqrt2Inverse;
    switch (p.direction) {
    case kShotDirLeft: p.vx = -s; p.vy = 0.0; break;
    case kShotDirRight: p.vx = s; p.vy = 0.0; break;
    case kShotDirUp: p.vx = 0.0; p.vy = -s; break;
    case kShotDirDown: p.vx = 0.0; p.vy = s; break;
    case kShotDirUpLeft: p.vx = -d; p.vy = -d; break;
    case kShotDirDownLeft: p.vx = -d; p.vy = d; break;
    case kShotDirUpRight: p.vx = d; p.vy = -d; break;
    case kShotDirDownRight: p.vx = d; p.vy = d; break;
    default: p.vx = p.vy = 0.0; break;
    }
}

// 0 degrees flies left, 90 up, 180 right, 270 down.
void AngleVelocity(cShotParams& p, double degrees)
{
    const double a = degrees * kRadPerDegree;
    // Both signs are negative because angle 0 points left and stage y grows downward: 90 degrees
    // gives vy = -speed, which is up.
    p.vx = -std::cos(a) * p.speed;
    p.vy = -std::sin(a) * p.speed;
}

void SpawnRow(std::list<cShotObj>* shots, cShotParams& p, cCharaObj& firer, cCommandRun& run, cEdShot& def,
              int32_t count)
{
    // Restarts at the base, then adds whole-dot steps, so a fraction cut from a step is lost again
    // for each further object. A count of 0 or less spawns nothing.
    p.x = p.baseX;
    p.y = p.baseY;
    for (int32_t i = 0; i < count; ++i) {
        SpawnByPattern(shots, p, firer, run, def);
        p.x += p.stepX;
        p.y += p.stepY;
    }
}

int32_t FirerCentreX(const Frame& f, const cShotParams& p)
{
    return f.sxi + f.L + (f.Wd >> 1) + p.offsetX;
}

int32_t FirerCentreY(const Frame& f, const cShotParams& p)
{
    return f.syi + f.T + (f.Hd >> 1) + p.offsetY;
}

// The angle of a volley that moves its start point with the angle.
double ShiftAngle(cCharaObj& firer, cEdShot& def, cShotParams& p, const Frame& f)
{
    // Aims from the firer's centre plus offsets, since the object's own place is not known until
    // PlaceByAngle has used this angle.
    const double base = def.m_bAimAtTarget ? AimAngle(FirerCentreX(f, p), FirerCentreY(f, p), firer, def, p)
                                           : DirectionAngle(p.direction);
    return base + p.angle;
}

// The angle aimed from the first object's centre (base plus offsets plus half the size).
int32_t AimFromFirst(cCharaObj& firer, cEdShot& def, cShotParams& p)
{
    // Adds the offsets itself, so call it before adding them to baseX and baseY; afterwards they
    // would count twice.
    return AimAngle(p.baseX + p.offsetX + (p.w >> 1), p.baseY + p.offsetY + (p.h >> 1), firer, def, p);
}

// The character that 落雷 and 包囲 line up with; none fires nothing.
cCharaObj* ReferenceChara(const cEdShot& def, cCharaObj& firer)
{
    switch (def.m_cFormationTarget) {
    // May be null when the firer has no target; both callers test for that before using the
    // result.
    case 0: return firer.m_pTarget;
    case 1: return &Player.CheckedAt(0);
    case 2: return &firer;
    default: return nullptr;
    }
}

int32_t VolleyAngle(const cEdShot& def, int32_t angle, const cCharaObj& firer)
{
    // Mirrors left and right for a firer with m_nDir 1: 30 becomes 330. A 0 becomes 360, which the
    // handlers' p.angle != 0 tests count as an angle.
    if (def.m_bMirrorAngle && firer.m_nDir == 1)
        angle = 360 - angle;
    const int32_t spread = def.m_wSpread;
    // A spread of 5 takes the remainder by 11, 0 to 10 for a non-negative draw, and shifts it to
    // -5 to 5. A spread of 0 draws no random number, so it leaves the random sequence untouched.
    if (spread != 0)
        angle += GameRand() % (2 * spread + 1) - spread;
    return angle;
}

int32_t RunInputDir()
{
    const cFlowRun* flow = g_pPlayScene->m_pRunFlow;
    // Without a running flow the input direction counts as 0.
    return flow != nullptr ? flow->m_nInputDir : 0;
}

template <typename Def>
Def* FindSummonDef(CheckedVector<Def>& common, CheckedVector<Def>& stage, int32_t palette, int32_t index)
{
    // Palette 0 is the common one and other values select the stage's. SpawnByPattern repeats this
    // choice, so the two must stay in step.
    CheckedVector<Def>& list = palette == 0 ? common : stage;
    if (index < 0 || index >= static_cast<int32_t>(list.size()))
        return nullptr;
    return &list[static_cast<size_t>(index)];
}

// One volley of a summon command with objects of w x h.
void SummonVolley(cCharaObj& summoner, cCommandRun& run, cEdShot& def, int32_t size)
{
    cShotParams p;
    p.w = p.h = size;
    p.direction = MapShotDirection(def.m_cDirection, summoner.m_nDir, RunInputDir());
    if (p.direction < 0)
        return;
    // Velocity has no effect on what gets summoned, as SpawnByPattern hands the summon calls a
    // position but no vx or vy; the speed just gives the handlers a valid number.
    p.speed = 1.0;
    p.angle = 0;
    p.range = 0;
    // Must come before the handler, which places objects from the stored rectangle.
    summoner.UpdateScreenRect();
    p.offsetX = Trunc(def.CalcParam1(0, summoner.m_nDir));
    p.offsetY = Trunc(def.CalcParam2(0, summoner.m_nDir));
    // The unsigned cast lets one comparison reject both ends: -1 becomes 255 and, like 6 or more,
    // spawns nothing.
    const uint8_t formation = static_cast<uint8_t>(def.m_cFormation);
    if (formation < kShotFormationCount)
        ShotPatternHandlers[formation](nullptr, summoner, run, def, p);
}

int32_t SizeOf(int8_t factor)
{
    return factor == 0 ? 1 : factor;
}

}  // namespace

int32_t MapShotDirection(int32_t direction, int32_t facing, int32_t inputDir)
{
    const bool right = facing != 0;
    switch (direction) {
    case kShotDirForward: return right ? kShotDirRight : kShotDirLeft;
    case kShotDirBackward: return right ? kShotDirLeft : kShotDirRight;
    // Facing decides the vertical kinds too: forward is down for a firer facing right and up for
    // one facing left.
    case kShotDirForwardY: return right ? kShotDirDown : kShotDirUp;
    case kShotDirBackwardY: return right ? kShotDirUp : kShotDirDown;
    case kShotDirInput: return ResolveInputDirection(inputDir, right ? 1 : 0);
    // Kinds 4 and 5 are caught above, so this lets through 2, 3 and 6 to 11 unchanged. Callers
    // fire nothing on a negative result.
    default: return direction >= kShotDirLeft && direction <= kShotDirDownRight ? direction : -1;
    }
}

int32_t DirectionAngle(int32_t direction)
{
    // Indexed from kind 2, so up-left, kind 8, reads entry 6 and gives 45. The zeros at entries 2
    // and 3 fill the places of kinds 4 and 5, which MapShotDirection has already turned into up or
    // down.
    static const int32_t kAngles[] = {0, 180, 0, 0, 90, 270, 45, 315, 135, 225};
    if (direction < kShotDirLeft || direction > kShotDirDownRight)
        return 0;
    return kAngles[direction - kShotDirLeft];
}

// The position in this table is the formation number stored in m_cFormation; reordering it changes
// what existing definitions fire.
const ShotPatternHandler ShotPatternHandlers[kShotFormationCount] = {
    ShotPatStraightA, ShotPatStraightB, ShotPatSpread, ShotPatLightning, ShotPatExplode, ShotPatSurround,
};

void FireShot(std::list<cShotObj>* shots, cCharaObj& firer, cCommandRun& run, cEdShot& def)
{
    cShotParams p;
    p.w = p.h = 16 * SizeOf(def.m_cGiant);
    p.direction = MapShotDirection(def.m_cDirection, firer.m_nDir, RunInputDir());
    if (p.direction < 0)
        return;
    // Refreshes the rectangles that placement and aiming read below. The target's is refreshed as
    // well, under the same m_nCtrl test.
    if (firer.m_nCtrl == 1) {
        firer.UpdateScreenRect();
        if (firer.m_pTarget != nullptr && firer.m_pTarget->m_nCtrl == 1)
            firer.m_pTarget->UpdateScreenRect();
    }
    p.angle = VolleyAngle(def, def.m_wAngle, firer);
    // Speeds are stored in tenths: 35 flies at 3.5 dots per frame.
    p.speed = def.m_wSpeed * 0.1;
    p.range = def.m_wDistance;
    p.time = def.m_wLifetime;

    const uint8_t formation = static_cast<uint8_t>(def.m_cFormation);
    // The bound is inclusive because the first volley is not counted as a clone: m_cShotClones 2
    // fires three volleys, numbered 0 to 2.
    for (int32_t c = 0; c <= def.m_cShotClones; ++c) {
        p.cloneNo = static_cast<int16_t>(c);
        p.offsetX = Trunc(def.CalcParam1(c, firer.m_nDir));
        p.offsetY = Trunc(def.CalcParam2(c, firer.m_nDir));
        if (formation < kShotFormationCount)
            ShotPatternHandlers[formation](shots, firer, run, def, p);
        // Leaving before the update below keeps VolleyAngle from drawing a random number for a
        // volley that is not fired, which would shift later draws.
        if (c == def.m_cShotClones)
            break;  // one spread draw per volley
        // Speed, range and time build up in p: m_wSpeed 30 with m_wSpeedClone 5 gives 3.0, 3.5,
        // 4.0, unless AimAngle has replaced p.speed in between.
        p.speed += def.m_wSpeedClone * 0.1;
        // Worked out afresh from the definition, so one volley's spread does not leak into the
        // next: angle 10 with clone angle 15 gives 10, 25, 40, each with its own spread.
        p.angle = VolleyAngle(def, def.m_wAngle + def.m_wAngleClone * (c + 1), firer);
        p.range += def.m_wDistanceClone;
        p.time += def.m_wLifetimeClone;
    }
}

void SummonCharaByCommand(cCharaObj& summoner, cCommandRun& run, cEdShot& def)
{
    const cEdChara* chara =
        FindSummonDef(CommonPalette.m_Charas, CurStage.m_PaletteCharas, def.m_cSummonPalette, def.m_wSummonDef);
    // The null test also keeps a bad index from reaching the second lookup in SpawnByPattern.
    // Characters whose m_cControl is not 1 are not summoned.
    if (chara == nullptr || chara->m_cControl != 1)
        return;
    SummonVolley(summoner, run, def, 32 * SizeOf(chara->m_cGiant));
}

void SummonItemByCommand(cCharaObj& summoner, cCommandRun& run, cEdShot& def)
{
    const cEdItem* item =
        FindSummonDef(CommonPalette.m_Items, CurStage.m_PaletteItems, def.m_cSummonPalette, def.m_wSummonDef);
    if (item == nullptr)
        return;
    SummonVolley(summoner, run, def, 32 * SizeOf(item->m_cGiant));
}

void SummonBlockByCommand(cCharaObj& summoner, cCommandRun& run, cEdShot& def)
{
    const cEdBlock* block =
        FindSummonDef(CommonPalette.m_Blocks, CurStage.m_PaletteBlocks, def.m_cSummonPalette, def.m_wSummonDef);
    if (block == nullptr)
        return;
    // Type 2 replaces earlier summoned blocks. The clearing has to precede the volley, or the new
    // blocks would go too.
    if (def.m_cBlockSummonType == 2)
        g_pPlayScene->m_SummonedBlocks.clear();
    SummonVolley(summoner, run, def, 32);
}

void ShotPatStraightA(std::list<cShotObj>* shots, cCharaObj& firer, cCommandRun& run, cEdShot& def,
                      cShotParams& p)
{
    const int32_t n = def.m_cCount;
    const int32_t p1 = def.m_wFormationParams[0];
    const int32_t gap = p1 * 16;
    const int32_t g = p1 * 8;
    const int32_t hw = p.w >> 1;
    const int32_t hh = p.h >> 1;
    const Frame f = FrameOf(firer);
    // The angle path is needed for aiming or for an added angle; otherwise DirectionVelocity gives
    // the straight speeds without trigonometry.
    const bool byAngle = def.m_bAimAtTarget || p.angle != 0;
    const double k = kSqrt2Inverse;

    if (!byAngle || !def.m_bShiftWithAngle) {
        int32_t ox = 0;
        int32_t oy = 0;
        Origin(p, f, ox, oy);
        switch (p.direction) {
        case kShotDirLeft:
        case kShotDirRight:
            p.baseX = ox;
            // Centres the row on the firer, across the flight. With n = 3, a parameter of 1 and h
            // = 16, the start is 2 * 8 + 3 * 8 = 40 above the middle and the step is 32, so the
            // tops lie at -40, -8 and 24 and the last bottom at 40.
            p.baseY = f.syi + f.T + (f.Hd >> 1) - (n - 1) * g - n * hh;
            p.stepX = 0;
            p.stepY = gap + p.h;
            break;
        case kShotDirUp:
        case kShotDirDown:
            p.baseX = f.sxi + f.L + (f.Wd >> 1) - (n - 1) * g - n * hw;
            p.baseY = oy;
            p.stepX = gap + p.w;
            p.stepY = 0;
            break;
        default: {
            // The row has to cross the diagonal. Up-left and down-right volleys start low on the
            // left and step up to the right; the other two start high on the left and step down.
            const bool ySubtracts = p.direction == kShotDirDownLeft || p.direction == kShotDirUpRight;
            const double along = k * (n - 1);
            p.baseX = Trunc(ox - along * (g + hw));
            p.baseY = Trunc(ySubtracts ? oy - along * (hh + g) : oy + along * (hh + g));
            const bool yUp = p.direction == kShotDirUpLeft || p.direction == kShotDirDownRight;
            p.stepX = Trunc(k * (gap + p.w));
            p.stepY = Trunc(yUp ? -k * (gap + p.h) : k * (gap + p.h));
            break;
        }
        }
        if (!byAngle)
            DirectionVelocity(p);
        else
            AngleVelocity(p, (def.m_bAimAtTarget ? AimFromFirst(firer, def, p) : DirectionAngle(p.direction)) +
                                 p.angle);
    } else {
        // Here the start point itself turns around the firer. Aiming takes two passes: the first
        // angle places the object, the second aims again from that place.
        double a = ShiftAngle(firer, def, p, f);
        PlaceByAngle(p, firer, a);
        if (def.m_bAimAtTarget)
            a = AimFromFirst(firer, def, p) + p.angle;
        const double sine = std::sin(a * kRadPerDegree);
        const double cosine = std::cos(a * kRadPerDegree);
        const double reachX = sine * (g + hw) * (n - 1);
        const double reachY = cosine * (g + hh) * (n - 1);
        // The flight direction is (-cos, -sin), so the row runs along (sin, -cos) or its reverse.
        // The sign test merely picks the end to start from; reach is half the total step in both
        // cases, which keeps the row centred on the placed point.
        if ((sine >= 0.0) == (cosine >= 0.0)) {
            p.baseX = Trunc(p.baseX - reachX);
            p.stepX = Trunc(sine * (gap + p.w));
            p.baseY = Trunc(p.baseY + reachY);
            p.stepY = Trunc(-cosine * (gap + p.h));
        } else {
            p.baseX = Trunc(p.baseX + reachX);
            p.stepX = Trunc(-sine * (gap + p.w));
            p.baseY = Trunc(p.baseY - reachY);
            p.stepY = Trunc(cosine * (gap + p.h));
        }
        AngleVelocity(p, a);
    }
    // Added last because AimFromFirst above counts the offsets itself.
    p.baseX += p.offsetX;
    p.baseY += p.offsetY;
    SpawnRow(shots, p, firer, run, def, n);
}

void ShotPatStraightB(std::list<cShotObj>* shots, cCharaObj& firer, cCommandRun& run, cEdShot& def,
                      cShotParams& p)
{
    const int32_t n = def.m_cCount;
    const int32_t gap = def.m_wFormationParams[0] * 16;
    const Frame f = FrameOf(firer);
    const int32_t leftX = f.sxi + f.L + 1 - p.w;
    const int32_t rightX = f.sxi + f.R + 1;
    switch (p.direction) {
    case kShotDirLeft:
    case kShotDirUpLeft:
    case kShotDirDownLeft:
        p.baseX = leftX;
        break;
    case kShotDirRight:
    case kShotDirUpRight:
    case kShotDirDownRight:
        p.baseX = rightX;
        break;
    default:
        // Straight up and down name no side, so the firer's facing picks one.
        p.baseX = firer.m_nDir != 0 ? rightX : leftX;
        break;
    }
    // The first object stands level with the firer's bottom edge and the rest stack upward: a
    // parameter of 1 and h = 16 give a step of -32. Unlike ShotPatStraightA, the column is
    // vertical for every direction.
    p.baseY = f.syi + f.B - p.h + 1;
    p.stepX = 0;
    p.stepY = -(gap + p.h);
    if (def.m_bAimAtTarget || p.angle != 0)
        AngleVelocity(p, (def.m_bAimAtTarget ? AimFromFirst(firer, def, p) : DirectionAngle(p.direction)) + p.angle);
    else
        DirectionVelocity(p);
    p.baseX += p.offsetX;
    p.baseY += p.offsetY;
    SpawnRow(shots, p, firer, run, def, n);
}

void ShotPatSpread(std::list<cShotObj>* shots, cCharaObj& firer, cCommandRun& run, cEdShot& def, cShotParams& p)
{
    const int32_t n = def.m_cCount;
    const int32_t gapAngle = def.m_wFormationParams[0];
    const Frame f = FrameOf(firer);
    if ((def.m_bAimAtTarget || p.angle != 0) && def.m_bShiftWithAngle) {
        PlaceByAngle(p, firer, ShiftAngle(firer, def, p, f));
    } else {
        Origin(p, f, p.baseX, p.baseY);
    }
    // The offsets go in before aiming here, so AimAngle is called directly; AimFromFirst would add
    // them again.
    p.baseX += p.offsetX;
    p.baseY += p.offsetY;
    const double middle = def.m_bAimAtTarget
                              ? AimAngle(p.baseX + (p.w >> 1), p.baseY + (p.h >> 1), firer, def, p)
                              : DirectionAngle(p.direction);
    // Both forms equal (n - 1) / 2, which centres the fan on the middle angle. Four objects 10
    // degrees apart get half = 1.5 and fly at -15, -5, 5 and 15 around it; five fly at -20 to 20.
    const double half = (n & 1) ? (n >> 1) : n / 2.0 - 0.5;
    const double first = middle + p.angle - gapAngle * half;
    p.x = p.baseX;
    p.y = p.baseY;
    for (int32_t i = 0; i < n; ++i) {
        AngleVelocity(p, first + gapAngle * i);
        SpawnByPattern(shots, p, firer, run, def);
    }
}

void ShotPatLightning(std::list<cShotObj>* shots, cCharaObj& firer, cCommandRun& run, cEdShot& def,
                      cShotParams& p)
{
    const cCharaObj* ref = ReferenceChara(def, firer);
    const int32_t streams = def.m_wFormationParams[1];
    // A missing reference character or a stream count of 0 or less fires nothing.
    if (ref == nullptr || streams <= 0)
        return;
    const int32_t n = def.m_cCount;
    const int32_t p3 = def.m_wFormationParams[2];
    // The compatibility setting drops the gap along the flight, leaving objects edge to edge; the
    // spacing between streams stays.
    const int32_t gap = SystemData.m_bCompatThunderShot ? 0 : def.m_wFormationParams[0] * 16;
    const int32_t spacing = p3 * 16;
    const int32_t w = p.w;
    const int32_t h = p.h;
    const double k = kSqrt2Inverse;
    const Frame f = FrameOf(firer);
    const int32_t cx = CentreX(*ref);
    const int32_t cy = CentreY(*ref);
    const int32_t sx = f.sxi;
    const int32_t sy = f.syi;
    int32_t x = 0;
    int32_t y = 0;
    // Starts at the view edge the volley enters by, in line with the reference character, and
    // steps along the flight into the view.
    switch (p.direction) {
    case kShotDirLeft:
        x = sx + kViewW - w;
        y = sy + cy - (h >> 1);
        p.stepX = -w - gap;
        p.stepY = 0;
        break;
    case kShotDirRight:
        x = sx;
        y = sy + cy - (h >> 1);
        p.stepX = w + gap;
        p.stepY = 0;
        break;
    case kShotDirUp:
        x = sx + cx - (w >> 1);
        y = sy + kViewH - h;
        p.stepX = 0;
        p.stepY = -gap - h;
        break;
    case kShotDirDown:
        x = sx + cx - (w >> 1);
        y = sy;
        p.stepX = 0;
        p.stepY = gap + h;
        break;
    case kShotDirUpLeft: {
        // Follows the 45 degree line back from the character to the edge it meets first. With cx =
        // 500 and cy = 200, the right edge is 140 away and the bottom 280, so a 16-dot object
        // starts at the right edge, x 624, y 200 + 140 - 16 = 324. The other diagonals do the same
        // with their own edges.
        const int32_t toRight = kViewW - cx;
        const int32_t toBottom = kViewH - cy;
        if (toRight < toBottom) {
            x = sx + kViewW - w;
            y = sy + cy + toRight - h;
        } else {
            x = sx + cx + toBottom - w;
            y = sy + kViewH - h;
        }
        p.stepX = Trunc(k * (-w - gap));
        p.stepY = Trunc(k * (-gap - h));
        break;
    }
    case kShotDirDownLeft: {
        const int32_t toRight = kViewW - cx;
        const int32_t toTop = cy;
        if (toRight < toTop) {
            x = sx + kViewW - w;
            y = sy + cy - toRight;
        } else {
            x = sx + cx + toTop - w;
            y = sy;
        }
        p.stepX = Trunc(k * (-w - gap));
        p.stepY = Trunc(k * (gap + h));
        break;
    }
    case kShotDirUpRight: {
        const int32_t toLeft = cx;
        const int32_t toBottom = kViewH - cy;
        if (toLeft < toBottom) {
            x = sx;
            y = sy + cy + toLeft - h;
        } else {
            x = sx + toLeft - toBottom;
            y = sy + kViewH - h;
        }
        p.stepX = Trunc(k * (gap + w));
        p.stepY = Trunc(k * (-gap - h));
        break;
    }
    default: {  // down-right
        const int32_t toLeft = cx;
        const int32_t toTop = cy;
        if (toLeft < toTop) {
            x = sx;
            y = sy + cy - toLeft;
        } else {
            x = sx + toLeft - toTop;
            y = sy;
        }
        p.stepX = Trunc(k * (gap + w));
        p.stepY = Trunc(k * (gap + h));
        break;
    }
    }

    p.columnStepX = p.columnStepY = 0;
    if (streams >= 2) {
        // Half the width of the streams, which centres them on the character. Four streams with p3
        // = 2 are 32 apart: 1 * 32 + 16 = 48, so they lie at -48, -16, 16 and 48. Three give 32:
        // -32, 0, 32.
        const int32_t back = ((streams - 1) >> 1) * spacing + ((streams & 1) == 0 ? p3 * 8 : 0);
        const int32_t diagonal = Trunc(spacing * k);
        const int32_t diagonalBack = Trunc(k * back);
        switch (p.direction) {
        case kShotDirLeft:
        case kShotDirRight:
            p.columnStepY = spacing;
            y -= back;
            break;
        case kShotDirUp:
        case kShotDirDown:
            p.columnStepX = spacing;
            x -= back;
            break;
        case kShotDirUpLeft:
        case kShotDirDownRight:
            // Streams sit side by side across the flight, so y runs against x for these two
            // directions and with it for the remaining diagonals.
            p.columnStepX = diagonal;
            p.columnStepY = -diagonal;
            x -= diagonalBack;
            y += diagonalBack;
            break;
        default:
            p.columnStepX = diagonal;
            p.columnStepY = diagonal;
            x -= diagonalBack;
            y -= diagonalBack;
            break;
        }
    }

    // An added angle turns the flight but not the layout, which stays on the mapped direction.
    if (p.angle != 0)
        AngleVelocity(p, DirectionAngle(p.direction) + p.angle);
    else
        DirectionVelocity(p);
    p.baseX = x + p.offsetX;
    p.baseY = y + p.offsetY;
    // Places one object in each stream, then moves the base one step along the flight, so 3
    // objects with 4 streams make 12.
    for (int32_t i = 0; i < n; ++i) {
        p.x = p.baseX;
        p.y = p.baseY;
        for (int32_t j = 0; j < streams; ++j) {
            SpawnByPattern(shots, p, firer, run, def);
            p.x += p.columnStepX;
            p.y += p.columnStepY;
        }
        p.baseX += p.stepX;
        p.baseY += p.stepY;
    }
}

void ShotPatExplode(std::list<cShotObj>* shots, cCharaObj& firer, cCommandRun& run, cEdShot& def, cShotParams& p)
{
    const int32_t n = def.m_cCount;
    if (n <= 0)
        return;
    const Frame f = FrameOf(firer);
    p.baseX = p.x = f.sxi + f.L + (f.Wd >> 1) - (p.w >> 1) + p.offsetX;
    p.baseY = p.y = f.syi + f.T + (f.Hd >> 1) - (p.h >> 1) + p.offsetY;
    const double start = DirectionAngle(p.direction) + p.angle;
    for (int32_t i = 0; i < n; ++i) {
        // Divides the full circle evenly, beginning at the volley's angle: 8 objects fly 45
        // degrees apart from the same point at the firer's centre.
        AngleVelocity(p, start + 360.0 / n * i);
        SpawnByPattern(shots, p, firer, run, def);
    }
}

void ShotPatSurround(std::list<cShotObj>* shots, cCharaObj& firer, cCommandRun& run, cEdShot& def,
                     cShotParams& p)
{
    const cCharaObj* ref = ReferenceChara(def, firer);
    const int32_t n = def.m_cCount;
    if (ref == nullptr || n <= 0)
        return;
    const Frame f = FrameOf(firer);
    // The radius parameter counts units of 16 dots, so 2 puts the object centres about 32 dots
    // from the reference character.
    const double radius = def.m_wFormationParams[0] * 16.0;
    p.baseX = f.sxi + (ref->m_nScrLeft + (ref->m_nDrawW >> 1)) - (p.w >> 1) + p.offsetX;
    p.baseY = f.syi + (ref->m_nScrTop + (ref->m_nDrawH >> 1)) - (p.h >> 1) + p.offsetY;
    const double start = DirectionAngle(p.direction) + p.angle;
    for (int32_t i = 0; i < n; ++i) {
        // The same angle sets place and flight with opposite signs, so objects fly inward. A left
        // volley starts at 0: its first object stands right of the character and flies left toward
        // it.
        const double u = (start + 360.0 / n * i) * kRadPerDegree;
        p.x = p.baseX + Trunc(radius * std::cos(u) + 0.5);
        p.y = p.baseY + Trunc(radius * std::sin(u) + 0.5);
        p.vx = -std::cos(u) * p.speed;
        p.vy = -std::sin(u) * p.speed;
        SpawnByPattern(shots, p, firer, run, def);
    }
}

int32_t AimAngle(int32_t x, int32_t y, cCharaObj& firer, cEdShot& def, cShotParams& p)
{
    cCharaObj* target = firer.m_pTarget;
    // With no target the shot goes the way the firer faces, 180 being right.
    if (target == nullptr)
        return firer.m_nDir != 0 ? 180 : 0;
    const PlayScene& scene = *g_pPlayScene;
    const bool scrolling = (scene.m_ScrollX.m_bAutoScroll && !scene.m_ScrollX.m_bLimited) ||
                           (scene.m_ScrollY.m_bAutoScroll && !scene.m_ScrollY.m_bLimited);
    // This path also overwrites p.speed, so callers have to compute the velocity after aiming.
    if (scrolling && !def.m_bSyncAutoScroll && target->m_bFollowScroll) {
        // Aim ahead of a target that the scroll carries while the shot stays behind.
        cShotObj trial;
        trial.Init(0, firer, CMD_SHOT, def, p);
        // Built from the definition and cloneNo, because p.speed may still hold the value an
        // earlier clone's aiming left there. Dividing by RunStepsD gives a speed per step; the
        // result is multiplied back below.
        const double speed = (def.m_wSpeed + def.m_wSpeedClone * p.cloneNo) * 0.1 / RunStepsD();
        double vx = 0.0;
        double vy = 0.0;
        int32_t direction = 0;
        AimSpeed(vx, vy, direction, target, x - scene.m_ScrollX.m_dPos, y - scene.m_ScrollY.m_dPos,
                 CentreX(*target), CentreY(*target), speed, 0, 1, 0);
        p.speed = std::sqrt(vx * vx + vy * vy) * RunStepsD();
        return Trunc(std::atan2(vy, vx) / kRadPerDegree + 180.0);
    }
    const int32_t cx = Trunc(scene.m_ScrollX.m_dPos) + CentreX(*target);
    const int32_t cy = Trunc(scene.m_ScrollY.m_dPos) + CentreY(*target);
    // atan2 measures 0 as right, so 180 is added to make 0 left, and the extra 0.5 rounds to the
    // nearest degree. A target straight above gives -90 + 180.5, cut to 90; one straight to the
    // left gives 360, which flies like 0.
    return Trunc(std::atan2(static_cast<double>(cy - y), static_cast<double>(cx - x)) / kRadPerDegree + 180.5);
}

void PlaceByAngle(cShotParams& p, const cCharaObj& firer, double angle)
{
    const Frame f = FrameOf(firer);
    const double k = kSqrt2Inverse;
    const int32_t hw = p.w >> 1;
    const int32_t hh = p.h >> 1;
    const double t = k * (hw + f.R - f.L - (f.Wd >> 1) + 1);
    const double q = k * (f.B + hh - f.T - (f.Hd >> 1) + 1);
    // Rotates a point that lies on the diagonal at 45 degrees to the firer, hence 225 instead of
    // 180. For a 32-dot square firer and a 16-dot object, t and q are both 24 * k: angle 0 puts
    // the object's centre 24 dots left of the firer's, and angle 90 puts it 24 above.
    const double phi = (angle + 225.0) * kRadPerDegree;
    p.baseX = Trunc(f.L + (f.Wd >> 1) + f.sx + q * std::sin(phi) + t * std::cos(phi) - hw);
    p.baseY = Trunc(f.T + (f.Hd >> 1) + f.sy + t * std::sin(phi) - q * std::cos(phi) - hh);
}

void SpawnByPattern(std::list<cShotObj>* /*shots*/, cShotParams& p, cCharaObj& firer, cCommandRun& run,
                    cEdShot& def)
{
    if (run.m_lpCommand == nullptr)
        return;
    PlayScene& scene = *g_pPlayScene;
    switch (run.m_lpCommand->m_cKind) {
    case CMD_SHOT: {
        {
            cShotObj shot;
            shot.Init(scene.m_nShotSerial, firer, CMD_SHOT, def, p);
            AddShotToScene(shot);
        }
        ++scene.m_nShotSerial;
        // From here on the scene's own copy matters, not the local shot. This relies on
        // AddShotToScene having appended it last.
        cShotObj& copy = scene.m_Shots.back();
        const int32_t trajectory = def.m_cTrajectory;
        // A homing shot is listed with its target by address, so the stored shot must not move in
        // memory while it is listed. The search keeps it from being entered twice.
        if ((trajectory == kTrajAimTarget || trajectory == kTrajHomeTarget) && copy.m_pTarget != nullptr) {
            auto& homing = copy.m_pTarget->m_vShotsTargeting;
            if (std::find(homing.begin(), homing.end(), &copy) == homing.end())
                homing.push_back(&copy);
        } else {
            // Shots of other trajectories keep no target, so no pointer remains that the target
            // does not know about.
            copy.m_pTarget = nullptr;
        }
        break;
    }
    case CMD_SUMMON_BLOCK: {
        CheckedVector<cEdBlock>& list = def.m_cSummonPalette == 0 ? CommonPalette.m_Blocks : CurStage.m_PaletteBlocks;
        scene.SummonBlock(p.x, p.y, firer.m_nDir, def, list.CheckedAt(def.m_wSummonDef));
        break;
    }
    case CMD_SUMMON_CHARA: {
        CheckedVector<cEdChara>& list = def.m_cSummonPalette == 0 ? CommonPalette.m_Charas : CurStage.m_PaletteCharas;
        const cEdChara& chara = list.CheckedAt(def.m_wSummonDef);
        // Only the summoned character's facing is turned; the firer's own direction is still
        // passed separately below.
        int32_t facing = firer.m_nDir;
        if (def.m_bFaceAway)
            facing = facing != 0 ? 0 : 1;
        // The definition's own side holds unless m_cSummonSide is 1, which takes the firer's, or
        // 2, which takes the one in the command.
        int32_t side = chara.m_cFaction;
        if (def.m_cSummonSide == 1)
            side = firer.m_nSide;
        else if (def.m_cSummonSide == 2)
            side = def.m_cSide;
        scene.SummonChara(Charas, p.x, p.y, side, facing, firer.m_nDir, def, chara, scene.m_nCharaSerial);
        break;
    }
    case CMD_SUMMON_ITEM: {
        CheckedVector<cEdItem>& list = def.m_cSummonPalette == 0 ? CommonPalette.m_Items : CurStage.m_PaletteItems;
        scene.SummonItem(Items, p.x, p.y, firer.m_nDir, def, list.CheckedAt(def.m_wSummonDef), scene.m_nItemSerial);
        break;
    }
    default:
        break;  // swords are made by their own command
    }
}
