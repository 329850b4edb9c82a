#pragma once
#include "data/CommandParams.h"
#include "framework/DataRecord.h"

#include <boost/shared_ptr.hpp>

// Movement parameters of a command (the movement kinds and the warp). "x clone"
// members are multipliers of the running character's clone value.
class cEdMove : public DataRecord {
public:
    int8_t m_cAimType = 0;           // MoveAimTypeNames / WarpAimTypeNames
    int8_t m_cDirection = 0;         // DirectionNames; RotationNames for the circle
    int16_t m_wAngle = 0;            // degrees; start angle for the circle
    int16_t m_wAngleClone = 0;
    uint8_t m_bMirrorAngle = 0;      // 360 - angle when placed facing right
    uint8_t m_bTargetXOn = 0;
    uint8_t m_bTargetYOn = 0;
    int16_t m_wTargetX = 0;          // bl
    int16_t m_wTargetY = 0;
    int16_t m_wTargetXDot = 0;       // additional dots
    int16_t m_wTargetYDot = 0;
    int8_t m_cTargetCoordType = 0;   // TargetCoordTypeNames / WarpTargetCoordTypeNames
    uint8_t m_bUntilTarget = 0;
    uint8_t m_bNoHorizontal = 0;
    uint8_t m_bNoVertical = 0;
    uint8_t m_bFlipX = 0;            // negate target X when placed facing right
    uint8_t m_bFlipY = 0;
    uint8_t m_bReverseOnTurn = 0;
    uint8_t m_bNoJitter = 0;
    uint8_t m_bKeepFacing = 0;
    int8_t m_cTimingType = 0;        // TimeSpeedDistanceTypeNames / CircleTimingTypeNames
    int16_t m_wSpeed = 0;            // angle per step for the circle
    int16_t m_wSpeedClone = 0;
    int16_t m_wDistance = 0;         // end angle for the circle
    int16_t m_wDistanceClone = 0;
    int8_t m_cDistanceUnit = 0;      // DistanceUnitNames
    int16_t m_wRadius = 0;           // circle radius (hbl) or homing inaccuracy
    int16_t m_wRadiusClone = 0;
    uint8_t m_bInertia = 0;
    int16_t m_wMaxSpeed = 0;
    double m_dTurnFactor = 0;        // speed factor on a change of direction under inertia
    uint8_t m_bNoMoveAnime = 0;

    using DataRecord::Load;
    using DataRecord::Save;

    cEdMove();
    cEdMove(const cEdMove& other) = default;
    cEdMove& operator=(const cEdMove& other) = default;

    void RegisterFields(int32_t version) const override {}
    void RegisterFields(int32_t version) override;
    void Load(DataFile& file) override;
    void Save(DataFile& file) override;
    void Validate() {}

    bool operator==(const cEdMove& other) const;
    bool operator!=(const cEdMove& other) const { return !(*this == other); }

private:
    template <typename T>
    friend void RegisterAngleFields(T& record, int32_t version);
};

// Makes `pointer` hold a new default record; returns 1.
inline int CreateMove(boost::shared_ptr<cEdMove>& pointer) { return CreateRecord(pointer); }

extern const char* const MoveAimTypeNames[3];
extern const char* const WarpAimTypeNames[4];
extern const char* const DirectionNames[14];
extern const char* const TargetCoordTypeNames[5];
extern const char* const WarpTargetCoordTypeNames[4];
extern const char* const RotationNames[5];
extern const char* const FacingNames[7];
extern const char* const TimeSpeedDistanceTypeNames[4];
extern const char* const CircleTimingTypeNames[3];
extern const char* const JumpTypeNames[4];
extern const char* const DistanceUnitNames[3];

// DirectionNames value of the last direction, "input direction".
constexpr int kDirectionInput = 12;
