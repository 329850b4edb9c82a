#pragma once
#include "play/CharaObj.h"

#include <cstdint>
#include <cstdlib>
#include <type_traits>

class cCommandRun;
class cFieldObj;

// Finding characters and the geometry that carries an object toward a point. Centres
// are screen coordinates of the drawing rectangle; speeds are per logic step.

// The filters of a character search. Dead characters are never found.
struct CharaFilter {
    int32_t useId = 0;             // match the character id of the definition
    int32_t id = 0;
    int32_t excludeIdentity = 0;   // skip the object whose m_nId is `identity`
    int32_t excludeInvincible1 = 0;  // invincible, shots hit
    int32_t excludeInvincible2 = 0;  // invincible, shots pass through
    int32_t excludeBlock = 0;      // block characters
    int32_t identity = 0;

    bool Passes(const cCharaObj& chara) const;
};

// Modes of the nearest search.
enum NearestMode : int32_t {
    kNearestPreferOnScreen = 0,  // on screen first, else off screen
    kNearestAnywhere = 1,
    kNearestOnScreenOnly = 2,
};

// Elements of a searched list may be characters or pointers to them.
inline cCharaObj* CharaOf(cCharaObj& chara) { return &chara; }
inline cCharaObj* CharaOf(cCharaObj* chara) { return chara; }

// The screen centre of an object's drawing rectangle.
int32_t CentreX(const cFieldObj& obj);
int32_t CentreY(const cFieldObj& obj);

// The hero (searched first) or the non-hero character with this m_nId; null when none.
cCharaObj* FindCharaById(int32_t identity);

template <typename List>
cCharaObj* FindCharaInList(List& list, int32_t useId, int32_t id, int32_t excludeIdentity,
                           int32_t excludeInvincible1, int32_t excludeInvincible2, int32_t excludeBlock,
                           int32_t identity)
{
    const CharaFilter filter{useId, id, excludeIdentity, excludeInvincible1, excludeInvincible2, excludeBlock,
                             identity};
    for (auto& element : list) {
        cCharaObj* chara = CharaOf(element);
        if (chara != nullptr && filter.Passes(*chara))
            return chara;
    }
    return nullptr;
}

// Nearest by Manhattan distance between centres; the first of equal ones wins.
template <typename List>
cCharaObj* FindCharaByCriteria(double x, double y, List& list, int32_t mode, const CharaFilter& filter)
{
    if (mode < kNearestPreferOnScreen || mode > kNearestOnScreenOnly)
        return nullptr;
    cCharaObj* bestOn = nullptr;
    cCharaObj* bestOff = nullptr;
    double distOn = 0.0;
    double distOff = 0.0;
    for (auto& element : list) {
        cCharaObj* chara = CharaOf(element);
        if (chara == nullptr || !chara->m_bActive || !filter.Passes(*chara))
            continue;
        const double distance = std::abs(CentreX(*chara) - x) + std::abs(CentreY(*chara) - y);
        const bool onScreen = mode == kNearestAnywhere || chara->m_bOnScreen;
        cCharaObj*& best = onScreen ? bestOn : bestOff;
        double& bestDistance = onScreen ? distOn : distOff;
        if (best == nullptr || distance < bestDistance) {
            best = chara;
            bestDistance = distance;
        }
    }
    if (bestOn != nullptr || mode != kNearestPreferOnScreen)
        return bestOn;
    return bestOff;
}

// The stage's on-screen-only setting picks mode 2, else mode 0; invincible characters
// that shots pass through are skipped.
bool NearestSearchOnScreenOnly();

template <typename List>
cCharaObj* FindNearestChara(double x, double y, List& list)
{
    CharaFilter filter;
    filter.excludeInvincible2 = 1;
    return FindCharaByCriteria(x, y, list, NearestSearchOnScreenOnly() ? kNearestOnScreenOnly : kNearestPreferOnScreen,
                               filter);
}

template <typename List>
cCharaObj* FindNearestFromCentre(const cFieldObj& obj, List& list)
{
    return FindNearestChara(CentreX(obj), CentreY(obj), list);
}

// The auto-scroll velocity per step, each axis 0 while limited.
double AutoScrollSpeedX();
double AutoScrollSpeedY();

// Speed toward (or, with a negative speed and noFlee clear, away from) a target.
// `direction` gets 1 left, 2 right, 0 none. 1 when stopAtTarget is set and the target
// is nearer than the speed on both axes.
int AimSpeed(double& vx, double& vy, int32_t& direction, const cFieldObj* mover, double ownX, double ownY,
             double targetX, double targetY, double speed, int32_t screenRelative, int32_t noFlee,
             int32_t stopAtTarget);
int AimSpeedX(double& speed, double& otherSpeed, int32_t& direction, const cFieldObj* mover, double own,
              double target, double v, int32_t screenRelative, int32_t stopAtTarget);
int AimSpeedY(double& speed, double& otherSpeed, int32_t& direction, const cFieldObj* mover, double own,
              double target, double v, int32_t screenRelative, int32_t stopAtTarget);

// The sine-wave speed and acceleration of a wave motion; `phase` advances by `phaseStep`
// and wraps at 360 * N.
double WaveSpeed(double amplitude, double period, double& phase, double phaseStep, double phaseOffset);
double WaveAccel(double amplitude, double period, double& phase, double phaseStep, double phaseOffset);

// The reach test of the distance condition along one axis.
int IsWithinReach(int32_t position, int32_t size, int32_t otherLow, int32_t otherHigh, int32_t margin,
                  int32_t reachBehind, int32_t reachAhead, int32_t ownExtent);

// Sheet n or its copy in the second set (n + 18). With the drawing layer's option for
// the second set on, the wanted set is taken when `exists` reports its surface, else
// the other one; with the option off always n.
template <typename SurfaceExists>
int32_t ShotSheetIndex(int32_t sheet, int32_t facingSet, int32_t optionOn, SurfaceExists&& exists)
{
    constexpr int32_t kSecondSet = 18;
    if (!optionOn)
        return sheet;
    if (!facingSet)
        return exists(sheet) ? sheet : sheet + kSecondSet;
    return exists(sheet + kSecondSet) ? sheet + kSecondSet : sheet;
}
