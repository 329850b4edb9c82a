#pragma once
#include "data/Shot.h"
#include "play/PlayObjects.h"

#include <cstdint>
#include <list>

class cCharaObj;
class cCommandRun;
class cShotObj;

// One object of a volley: where it starts and how it flies.
struct cShotParams {
    int16_t cloneNo = 0;
    double speed = 0.0;      // dots per frame
    int32_t angle = 0;       // degrees added to the direction's angle
    int32_t range = 0;       // hbl
    int32_t time = 0;        // tenths of a second
    double vx = 0.0;         // dots per frame
    double vy = 0.0;
    int32_t x = 0;           // the current object
    int32_t y = 0;
    int32_t baseX = 0;       // the volley's first object
    int32_t baseY = 0;
    int32_t stepX = 0;       // from one object of the row to the next
    int32_t stepY = 0;
    int32_t columnStepX = 0;  // between the objects of one column
    int32_t columnStepY = 0;
    int32_t w = 0;           // size of the object
    int32_t h = 0;
    int32_t offsetX = 0;     // firing position offsets
    int32_t offsetY = 0;
    int32_t direction = 0;   // direction kind, mapped to 2, 3 or 6 to 11
};

// Direction kinds of a volley (方向).
enum ShotDirection : int32_t {
    kDirForward = 0,
    kDirBackward = 1,
    kDirLeft = 2,
    kDirRight = 3,
    kDirForwardY = 4,
    kDirBackwardY = 5,
    kDirUp = 6,
    kDirDown = 7,
    kDirUpLeft = 8,
    kDirDownLeft = 9,
    kDirUpRight = 10,
    kDirDownRight = 11,
    kDirInput = 12,
};

// Formations (フォーメーション).
constexpr int kShotFormationCount = 6;

// The kind a volley flies in (2, 3 or 6 to 11) for a stored direction and the firer's
// facing; -1 for a value the editor does not write.
int32_t MapShotDirection(int32_t direction, int32_t facing, int32_t inputDir);
// The angle of a mapped direction kind, degrees: 0 flies left, 90 up.
int32_t DirectionAngle(int32_t direction);

// The command ショット: one volley per clone.
void FireShot(std::list<cShotObj>* shots, cCharaObj& firer, cCommandRun& run, cEdShot& def);
// The summon commands: one volley each.
void SummonCharaByCommand(cCharaObj& summoner, cCommandRun& run, cEdShot& def);
void SummonItemByCommand(cCharaObj& summoner, cCommandRun& run, cEdShot& def);
void SummonBlockByCommand(cCharaObj& summoner, cCommandRun& run, cEdShot& def);

using ShotPatternHandler = void (*)(std::list<cShotObj>* shots, cCharaObj& firer, cCommandRun& run, cEdShot& def,
                                    cShotParams& params);
extern const ShotPatternHandler ShotPatternHandlers[kShotFormationCount];

void ShotPatStraightA(std::list<cShotObj>* shots, cCharaObj& firer, cCommandRun& run, cEdShot& def,
                      cShotParams& params);
void ShotPatStraightB(std::list<cShotObj>* shots, cCharaObj& firer, cCommandRun& run, cEdShot& def,
                      cShotParams& params);
void ShotPatSpread(std::list<cShotObj>* shots, cCharaObj& firer, cCommandRun& run, cEdShot& def,
                   cShotParams& params);
void ShotPatLightning(std::list<cShotObj>* shots, cCharaObj& firer, cCommandRun& run, cEdShot& def,
                      cShotParams& params);
void ShotPatExplode(std::list<cShotObj>* shots, cCharaObj& firer, cCommandRun& run, cEdShot& def,
                    cShotParams& params);
void ShotPatSurround(std::list<cShotObj>* shots, cCharaObj& firer, cCommandRun& run, cEdShot& def,
                     cShotParams& params);

// Creates the object of the volley at params.x, params.y by the running command's kind.
void SpawnByPattern(std::list<cShotObj>* shots, cShotParams& params, cCharaObj& firer, cCommandRun& run,
                    cEdShot& def);
// The direction angle from the point (x, y) toward the firer's target, whole degrees.
int32_t AimAngle(int32_t x, int32_t y, cCharaObj& firer, cEdShot& def, cShotParams& params);
// The base position around the firer at angle `angle`.
void PlaceByAngle(cShotParams& params, const cCharaObj& firer, double angle);
