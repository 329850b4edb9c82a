#pragma once
#include "data/CommandKinds.h"
#include "data/Shot.h"
#include "play/FieldObj.h"

#include <cstdint>
#include <list>

class cCharaObj;
struct DDSURFACEDATA;
struct cShotParams;

// Trajectory kinds of a shot (移動タイプ).
enum ShotTrajectory : int32_t {
    kTrajStraight = 0,
    kTrajAimHero = 1,
    kTrajAimNearest = 2,
    kTrajAimTarget = 3,
    kTrajHomeHero = 4,
    kTrajHomeNearest = 5,
    kTrajHomeTarget = 6,
    kTrajHomeNearest2 = 7,
    kTrajWave = 8,
    kTrajFall = 9,
    kTrajectoryCount = 10,
};

// A running shot or sword. Shots fly by their trajectory; a sword follows its owner
// through the positions of its sword type.
class cShotObj : public cFieldObj {
public:
    int32_t m_nOwnerId = 0;
    int32_t m_bIsShot = 0;        // 0 for a sword
    int32_t m_nRangeSteps = 0;
    int32_t m_nLifeSteps = 0;
    int32_t m_nStepCount = 0;     // trajectory steps; for a sword, steps at this position
    int32_t m_nSwordPos = 0;
    double m_dAccel = 0.0;        // per step
    double m_dTrajSpeed = 0.0;    // per step, of the aiming and homing kinds
    double m_dSpeedX = 0.0;       // own speed per step
    double m_dSpeedY = 0.0;
    int32_t m_bAccel = 0;
    int32_t m_nTrajStart = 0;
    int32_t m_nTrajEnd = 0;
    int32_t m_bTrajDone = 0;
    double m_dWavePhase = 0.0;    // steps
    double m_dWaveSin = 0.0;      // across the initial flight
    double m_dWaveCos = 0.0;
    double m_dHitL = 0.0;         // hit box in stage dots, inclusive
    double m_dHitT = 0.0;
    double m_dHitR = 0.0;
    double m_dHitB = 0.0;
    int32_t m_nBoxX = 0;          // hit box offset from the position and size
    int32_t m_nBoxY = 0;
    int32_t m_nBoxW = 0;
    int32_t m_nBoxH = 0;
    int32_t m_nBaseBoxX = 0;      // the same at size factor 1
    int32_t m_nBaseBoxY = 0;
    int32_t m_nBaseBoxW = 0;
    int32_t m_nBaseBoxH = 0;
    std::list<cCharaObj*> m_HitChars;  // already hit by this sword or piercing shot
    cEdShot m_Def;
    cCharaObj* m_pTarget = nullptr;  // homing target

    cShotObj() = default;
    cShotObj(const cShotObj&) = default;
    cShotObj& operator=(const cShotObj&) = default;
    // Leaves the target's list of homing shots.
    ~cShotObj() override;

    // Sets a shot (kind 11) or a sword (kind 12) up from its definition; a size factor
    // of 0 in `def` becomes 1 there.
    void Init(int32_t id, cCharaObj& firer, int32_t kind, cEdShot& def, const cShotParams& params);
    // One step of the shot or sword; 1 when it ends.
    int Step();
    int StepSword();
    int MoveX();
    int MoveY();
    using cFieldObj::ClampX;
    // Keeps the shot inside the padded space horizontally.
    int ClampX();
    // True when the shot touches a block that hits its side.
    bool HitsBlock() const;
    void Draw(DDSURFACEDATA* target, int32_t frozen);

    void ScaleHitBoxes(int32_t factor) override;
    void KeepFeetOnResize(int32_t factor, int32_t oldFactor) override;
    void UpdateBoxesX() override;
    void UpdateBoxesY() override;

    // The acceleration along the velocity (vx, vy), per step.
    void SetAccelDir(double& x, double& y, double vx, double vy) const;
    // One homing correction toward `target`.
    void HomeToward(const cCharaObj& target);
    // The aiming velocity per step from this shot's centre to the target's.
    void AimAt(const cCharaObj& target, double& vx, double& vy);
    // The trajectory's start: its speed and the steps of a distance in hbl.
    void StartTrajectory();
    int32_t StepsForDistance(int32_t hbl) const;

    RectD HitRect() const { return RectD{m_dHitL, m_dHitT, m_dHitR, m_dHitB}; }
    int32_t SizeFactor() const { return m_Def.m_cGiant == 0 ? 1 : m_Def.m_cGiant; }
    bool IgnoresGravity() const { return m_bNoGravity != 0; }
};

// Appends a copy of the shot to the play scene's shots and a pointer to it to the
// group of its side.
void AddShotToScene(const cShotObj& shot);

using TrajectoryHandler = void (*)(cShotObj& shot);
extern const TrajectoryHandler TrajectoryHandlers[kTrajectoryCount];

// The two frames of a flying shot and the still frame of a sword.
const cAnimeCounter::Table& ShotAnimeTable();
