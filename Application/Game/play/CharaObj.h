#pragma once
#include "data/Chara.h"
#include "play/AnimeLayer.h"
#include "play/EffectRun.h"
#include "play/FieldObj.h"
#include "play/FlowRun.h"

#include <cstdint>
#include <list>

class cBlockCell;
class cInputDev;
struct cKeyCursor;
struct cSpriteSrc;
struct DDSURFACEDATA;
class cItemObj;
class cShotObj;

// A hit box of a character: a rectangle relative to the truncated position.
struct cHitBox {
    RectD rect;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    int32_t w = 0;
    int32_t h = 0;
    int32_t baseOffsetX = 0;  // the same four at size factor 1
    int32_t baseOffsetY = 0;
    int32_t baseW = 0;
    int32_t baseH = 0;

    void Set(int32_t x, int32_t y, int32_t width, int32_t height);  // current and base
    void Scale(int32_t factor);                                      // current = base * factor
    void UpdateX(double x);
    void UpdateY(double y);
};

// The HP or SP bar shown over a character after a change.
struct cGauge {
    int32_t count = 0;      // frames left on screen
    double lost = 0.0;      // the changed part, dots (negative after a loss)
    double shrink = 0.0;    // per frame
    int32_t length = 0;     // current length, dots of a 50-dot bar
};

// No-damage steps left against one attacker.
struct cImmuneEntry {
    cCharaObj* attacker = nullptr;
    int32_t steps = 0;
};

// A running character: the base of the non-hero characters and the hero.
class cCharaObj : public cFieldObj {
public:
    cCharaObj* m_pTarget = nullptr;
    CheckedVector<cCharaObj*> m_vTargetedBy;
    CheckedVector<cShotObj*> m_vShotsTargeting;
    cEdChara m_Def;
    int32_t m_nFlowSerial = 0;
    FlowRunList m_Flows;
    CheckedVector<uint8_t> m_GroupRunning;   // 27 entries, by flow group
    CheckedVector<uint8_t> m_GroupReleased;
    CheckedVector<uint8_t> m_GroupStarted;
    int32_t m_bReleaseGroups = 0;
    int32_t m_bDeleteFlows = 0;
    double m_dStartX = 0.0;
    double m_dStartY = 0.0;
    int32_t m_bAnimeSet = 0;
    double m_dImpactX = 0.0;
    double m_dImpactY = 0.0;
    int32_t m_bImpact = 0;
    double m_dImpactYApplied = 0.0;
    int32_t m_bHoldGravity = 0;
    int32_t m_nLastWallSide = 0;   // 0 left, 1 right, -1 none yet
    int32_t m_bFalling = 0;
    int32_t m_bInAir = 0;
    int32_t m_bJumping = 0;
    int32_t m_bRiseEnded = 0;
    int32_t m_nAirSteps = 0;
    cBlockCell* m_pFloorProbe = nullptr;
    cBlockCell* m_pFloor = nullptr;
    cBlockCell* m_pPrevFloor = nullptr;
    int32_t m_nModeChangeWait = 0;
    int32_t m_bHoldScrX = 0;
    int32_t m_bHoldScrY = 0;
    int32_t m_nHoldScrX = 0;
    int32_t m_nHoldScrY = 0;
    int32_t m_bDead = 0;
    int32_t m_nDeathFrames = 0;
    int32_t m_bContactL = 0;
    int32_t m_bContactR = 0;
    int32_t m_bContactU = 0;
    int32_t m_bContactD = 0;
    int32_t m_bCharaBelow = 0;
    int32_t m_bRiding = 0;
    int32_t m_nRiddenId = 0;
    RectD m_RiddenRect;
    RectD m_PrevRect;
    int32_t m_nHp = 0;
    cGauge m_HpGauge;
    int32_t m_nSp = 0;
    cGauge m_SpGauge;
    CheckedVector<int32_t> m_vVar;  // 9 entries; 1 to 8 are the variables
    int32_t m_nImmune = 0;
    std::list<cImmuneEntry> m_ImmuneList;
    std::list<cAnimeLayer> m_AnimeLayers;  // front: the most recent
    cEffectRun m_EffectRun;
    int32_t m_bErase = 0;
    int32_t m_nSightR = 0;
    int32_t m_bHidden = 0;
    cHitBox m_BoxChara;
    cHitBox m_BoxShot;

    static constexpr int32_t kFlowGroupSlots = 27;
    static constexpr int32_t kCharaVarCount = 9;

    cCharaObj();
    cCharaObj(const cCharaObj& other);
    cCharaObj& operator=(const cCharaObj& other);
    ~cCharaObj() override;

    // The common initialisation from a definition (or none) and a placement.
    void Init(const cEdChara* def, double startX, double startY, int16_t cloneNo);
    void SetHitBox(int32_t bottomAligned, int32_t w, int32_t h);

    void KeepFeetOnResize(int32_t factor, int32_t oldFactor) override;
    void SetScreenCenter(int32_t x, int32_t y) override;
    void SetScreenCenterStop(int32_t x, int32_t y, cCommandRun& run) override;
    void SetScreenCenterX(int32_t x) override;
    void SetScreenCenterXStop(int32_t x, cCommandRun& run) override;
    void SetScreenCenterY(int32_t y) override;
    void SetScreenCenterYStop(int32_t y, cCommandRun& run) override;

    // Slot 13: a member-by-member copy with the flow runs relinked to the new copy.
    virtual void AssignChara(const cCharaObj& other);
    virtual cItemObj* GetCarriedItem() { return nullptr; }
    using cFieldObj::ClampX;
    using cFieldObj::ClampY;
    virtual int ClampX() { return 0; }
    virtual int ClampY() { return 0; }
    virtual int MoveX() { return 0; }
    virtual int MoveY() { return 0; }
    virtual int Update(int32_t /*dying*/) { return 0; }
    virtual void Jump(cCommandRun& /*run*/) {}

    // Motion operations.
    void SetCellPos(int32_t column, int32_t row);
    void SetCellPosX(int32_t column);
    void SetCellPosY(int32_t row);
    void PlaceAtCell(int32_t column, int32_t row);
    void ClearContacts();
    void ApplyGravity();
    bool IsSupported() const;
    void LandOnBlock();
    void HitCeiling();
    void LeaveRide(int32_t flag);
    void SavePrevRect();
    void RestorePrevRect();
    void KeepPrevFloor() { m_pPrevFloor = m_pFloor; }
    int ChangeHp(int32_t delta, int32_t force, int32_t showGauge);
    void ChangeSp(int32_t delta, int32_t showGauge);
    void ShowHpChange(int32_t delta);
    void ShowSpChange(int32_t delta);
    void SetImpact(int8_t strength, double dx, double dy);
    void SplitImpact(int32_t strength, double dx, double dy);
    void TakeCharaImpact(const cCharaObj& attacker);
    void TakeShotImpact(const cShotObj& shot);
    void ApplyImpactY();
    void DecayImpactX();
    void DecayImpactY();
    bool TouchesHittingBlock() const;

    // Running flows.
    int BuildFlows(CheckedVector<cEdFlow>& flows, int32_t facing, int32_t insert, int32_t position);
    void CopyFlowRuns(const FlowRunList& runs);
    void RelinkFlows();
    void DeleteFlowRun(int32_t index);
    int DeleteFlowsById(int32_t id);
    void ResetFlowLatches();
    void StartFlowAnimes();
    // The flow part of an update: 1 when the update must end at once. With `dying` only
    // flows of the death trigger advance; with `checkErase` an erase request also ends it.
    int RunFlowStep(int32_t dying, int32_t checkErase);
    // Flow deletions and group releases requested during the step.
    void ServeFlowRequests();
    // The key-condition gate of a flow start.
    bool CheckFlowKeys(cFlowRun& run);
    // The direction entry held on the input device of `playerNo` (0 none, 1 to 9).
    int32_t HeldDirectionKey(int32_t playerNo);
    // Whether one key condition holds on the device's present key states (no history,
    // no mirroring).
    static bool KeyCondsHoldNow(cInputDev& device, const cEdKeyCond& condition);
    // Whether the key-condition list was entered, the last one being held now, on the
    // first hero's key history, with `slack` frames of sloppiness between conditions.
    bool MatchKeyHistory(const CheckedVector<cEdKeyCond*>& conditions, int32_t slack);
    // One condition at the cursor; `length` gets the frames to step back before the
    // previous condition.
    bool MatchKeyCondAt(const cEdKeyCond& condition, const cKeyCursor& cursor, int32_t& length);
    // Moves the cursor `frames` frames: negative back in time, positive forward.
    static void ShiftKeyCursor(cKeyCursor& cursor, int32_t frames);

    // No-damage times after a hit, in general and against one attacker.
    void StartHitImmunity();
    void AddHitImmunityTo(const cCharaObj* attacker);
    void TickHitImmunity();
    bool IsHitImmune() const { return m_nImmune > 0; }
    bool IsHitImmuneTo(const cCharaObj* attacker) const;
    // Damage of a body attack or a shot; 1 when it killed the character.
    int TakeCharaHit(cCharaObj& attacker);
    int TakeShotHit(cShotObj& shot);
    // The death sequence; 1 when the stage must end now.
    int Die();
    // Clears every target and homing relation with this character.
    void ReleaseTargetRelations();

    // An item's command list run on this character: 2 when its HP ran out, else the
    // first non-zero handler result, else 0.
    int RunItemCommands(CheckedVector<cEdCommand>& commands);
    // The small rising picture of a taken item over this character.
    void PostItemMessage(int32_t pictureKind, int32_t picture, int32_t frame);

    // Homing of a movement command toward a screen point from this character's centre.
    void HomeTo(cCommandRun& run, const cFieldObj* mover, int32_t targetX, int32_t targetY, int32_t screenRelative,
                int32_t stopAtTarget);
    void HomeToX(cCommandRun& run, const cFieldObj* mover, int32_t target, int32_t screenRelative,
                 int32_t stopAtTarget);
    void HomeToY(cCommandRun& run, const cFieldObj* mover, int32_t target, int32_t screenRelative,
                 int32_t stopAtTarget);
    // The target point of a move: this character's centre plus the run's offsets.
    void MoveTargetPoint(int32_t& x, int32_t& y, const cCommandRun& run) const;

    // Movement commands: a direction option resolved against the facing and the flow's
    // input direction (2 to 11, other options unchanged), the speeds of a step into the
    // command run, and the common step that turns, drives and animates the character.
    int32_t ResolveDir(int32_t option);
    void DirVelocity(cCommandRun& run, double speed, int32_t option);
    void AngleVelocity(cCommandRun& run, double speed, int32_t option, int32_t angle);
    void TargetVelocity(cCommandRun& run, const cEdMove& move, double speed, int32_t targetX, int32_t targetY);
    void GroundTurnStep(cCommandRun& run);
    void AvoidOffscreenStep(cCommandRun& run);
    void SteerToward(cCommandRun& run, const cEdMove& move, const cCharaObj* target, int32_t x, int32_t y);
    void ApplyMove(double vx, double vy, int32_t turn, const cCommandRun& run, const cEdMove& move,
                   int32_t groundTurn);
    bool IsFacingLocked() const { return m_Def.m_cFixedFacing != 0; }
    // Drawing: the frame shown (advancing the animations unless frozen), the frame offset
    // of the animation set (setting the colour part of `src`), the character through its
    // effect with its mark, its death (1 when it may be removed), the effect alone, and
    // the HP and SP gauges.
    int32_t StepAnime(int32_t frozen);
    int32_t FrameOffset(cSpriteSrc& src);
    void Draw(DDSURFACEDATA* target, int32_t frozen);
    int DrawDeath(DDSURFACEDATA* target, int32_t frozen);
    void StepCharaEffectHidden(int32_t frozen);
    void DrawHpGauge(DDSURFACEDATA* target);
    void DrawSpGauge(DDSURFACEDATA* target);
    void DrawGauge(DDSURFACEDATA* target, cGauge& gauge, int32_t sp);
    // The running character effect's renderer; 1 when the effect has ended.
    int RunCharaEffect(DDSURFACEDATA* target, cSpriteSrc* src, int32_t frozen, int32_t draw);
    // The frame of `src` copied opaque to (0, 0) of `work` at the drawing size.
    void DrawToWork(DDSURFACEDATA* work, const cSpriteSrc& src);

    bool IsFlying() const { return m_Def.m_cFlight != 0; }
    bool IsBlockChara() const { return m_Def.m_cBlock != 0; }
    int32_t SizeFactor() const { return m_Def.m_cGiant; }
};

// Unit conversions of stored values into values per logic step.
int32_t HblToDot(int8_t hbl);
double PercentToFrameRate(int16_t percent);
double JumpSpeedForDots(const cCharaObj& chara, double height);
double JumpSpeedForHeight(const cCharaObj& chara, int8_t hbl);
int32_t JumpStepsToTop(double speed);
int32_t JumpFramesForHeight(const cCharaObj& chara, int8_t hbl);

// Moves the hero's record of who targets it from `from` to `to` (null: drops it): a
// character made as a temporary and copied into its list targets the hero from its
// creation on.
void RetargetHeroRecord(cCharaObj* from, cCharaObj* to);
