#pragma once
#include "data/StageSlot.h"
#include "framework/MenuCursor.h"

#include <cstdint>

class cCommandRun;

// A rectangle of four doubles, edges inclusive.
struct RectD {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
};

// Brings `speed` toward 0 by `amount`, stopping at 0.
void ReduceTowardZero(double& speed, double amount);

// What the clamps and moves of a stage object measure against.
enum ClampMode : int32_t {
    kClampScrollRange = 0,  // the camera's scroll range
    kClampStageArea = 1,    // the stage without its border
    kClampWholeStage = 2,   // the padded play space
};

// Every object that lives on a stage during play: characters, items, shots and swords.
// The position is the top left corner of the hit rectangle, in dots of the padded play
// space.
class cFieldObj {
public:
    int32_t m_nId = 0;
    int32_t m_nLife = 0;        // steps left; kUnlimitedLife never runs out
    int32_t m_nDir = 0;         // 0 left, 1 right
    int16_t m_sCloneNo = 0;
    int32_t m_nImage = 0;
    cAnimeCounter m_Anime;
    int32_t m_nScrLeft = 0;     // drawing rectangle on the screen, inclusive
    int32_t m_nScrTop = 0;
    int32_t m_nScrRight = 0;
    int32_t m_nScrBottom = 0;
    int32_t m_nHotX = 0;        // sprite corner to hit rectangle corner
    int32_t m_nHotY = 0;
    int32_t m_nDrawW = 0;
    int32_t m_nDrawH = 0;
    int32_t m_nBaseHotX = 0;    // the same four at size factor 1
    int32_t m_nBaseHotY = 0;
    int32_t m_nBaseDrawW = 0;
    int32_t m_nBaseDrawH = 0;
    int32_t m_nCtrl = 0;        // 0 player, 1 computer
    int32_t m_nPlayerNo = 0;
    int32_t m_nSide = 0;
    double m_dX = 0.0;
    double m_dY = 0.0;
    double m_dRight = 0.0;      // inclusive
    double m_dBottom = 0.0;
    int32_t m_nCellL = 0;
    int32_t m_nCellT = 0;
    int32_t m_nCellR = 0;
    int32_t m_nCellB = 0;
    double m_dVx = 0.0;         // displacement of the step
    double m_dVy = 0.0;
    double m_dDriveX = 0.0;     // own speed from movement commands
    double m_dDriveY = 0.0;
    double m_dBrake = 0.0;
    int32_t m_bBrakeX = 0;
    int32_t m_bBrakeY = 0;
    int32_t m_bFollowScroll = 0;
    int32_t m_nHitW = 0;
    int32_t m_nHitH = 0;
    int32_t m_nBaseHitW = 0;
    int32_t m_nBaseHitH = 0;
    int32_t m_bNoGravity = 0;
    uint8_t m_cBlockHit = 0;    // 0 passes blocks, 1 stops at them, 2 destroyed by them
    int32_t m_bActive = 0;
    int32_t m_bOnScreen = 0;
    uint8_t m_bCondLatched = 0;

    static constexpr int32_t kUnlimitedLife = 2147483647;

    cFieldObj() = default;
    cFieldObj(const cFieldObj&) = default;
    cFieldObj& operator=(const cFieldObj&) = default;
    virtual ~cFieldObj() = default;

    // Slot 1: every member of this base, the animation player included.
    virtual void Assign(const cFieldObj& other);
    // Slot 2: sizes from the base values times `factor`, keeping the centre and feet.
    virtual void SetSizeFactor(int32_t factor, int32_t oldFactor);
    virtual void ScaleHitBoxes(int32_t /*factor*/) {}
    virtual void KeepFeetOnResize(int32_t /*factor*/, int32_t /*oldFactor*/) {}
    // Recompute the class's extra hit boxes from m_dX (m_dY).
    virtual void UpdateBoxesX() {}
    virtual void UpdateBoxesY() {}
    // Slots 7 to 12, the screen-centre placing of characters.
    virtual void SetScreenCenter(int32_t /*x*/, int32_t /*y*/) {}
    virtual void SetScreenCenterStop(int32_t /*x*/, int32_t /*y*/, cCommandRun& /*run*/) {}
    virtual void SetScreenCenterX(int32_t /*x*/) {}
    virtual void SetScreenCenterXStop(int32_t /*x*/, cCommandRun& /*run*/) {}
    virtual void SetScreenCenterY(int32_t /*y*/) {}
    virtual void SetScreenCenterYStop(int32_t /*y*/, cCommandRun& /*run*/) {}

    // `animeTable` may be null (no table).
    void Init(int32_t id, int32_t ctrl, int32_t playerNo, int32_t side, int32_t image,
              const cAnimeCounter::Table* animeTable, int32_t anime, int32_t hotX, int32_t hotY, int32_t hitW,
              int32_t hitH, int32_t drawW, int32_t drawH, int32_t dir, int32_t motionMode, int16_t cloneNo);
    void SetMotionMode(int32_t mode);

    // Result codes: see the clamp modes; 0 when nothing was out of range.
    int ClampX(int32_t mode);
    int ClampY(int32_t mode);
    int ApplySpeedX(int32_t mode);
    int ApplySpeedY(int32_t mode);
    void ApplyGravity();
    void Decelerate(double& speed, int32_t braking) const;
    int32_t DirSign() const { return m_nDir != 0 ? 1 : -1; }

    void UpdateScreenRect();
    bool IsOnScreen() const;
    bool IsInActivityRange(int32_t ignoreX, int32_t ignoreY) const;
    bool IsInsideArea(int32_t wholeStage) const;
    bool HitsRect(double left, double top, double right, double bottom) const;
    bool IsBeyondDespawnMargin(const cStageSlot& margins) const;

    // The position's part of a change of size factor: x keeps the horizontal centre
    // (clamped to the whole stage), then KeepFeetOnResize adjusts y.
    void AdjustForResize(int32_t factor, int32_t oldFactor);
    // The x part alone.
    void CentreOnResize(int32_t factor, int32_t oldFactor);
};
