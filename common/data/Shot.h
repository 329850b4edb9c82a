#pragma once
#include "data/CommandParams.h"
#include "data/ParamDescriptor.h"
#include "data/ValidationContext.h"
#include "framework/DataRecord.h"

#include <boost/shared_ptr.hpp>

// Parameters of a command that creates objects: shots, the sword and the three
// summons. "x clone" members are multipliers of the clone value.
class cEdShot : public DataRecord {
public:
    int8_t m_cCount = 0;               // number of objects
    int8_t m_cFormation = 0;           // ShotFormationNames
    int16_t m_wFormationParams[3] = {};  // ShotFormationParams
    int8_t m_cFormationTarget = 0;     // ShotTargetNames
    int8_t m_cDirection = 0;           // DirectionNames
    uint8_t m_bAimAtTarget = 0;
    int16_t m_wAngle = 0;
    int16_t m_wAngleClone = 0;
    uint8_t m_bMirrorAngle = 0;        // mirror the angle when the user faces right
    int16_t m_wSpread = 0;
    uint8_t m_bShiftWithAngle = 0;     // launch position follows the angle
    int8_t m_cShotClones = 0;
    int16_t m_wOffsetX = 0;            // launch offset, dots
    int16_t m_wOffsetXClone = 0;
    int16_t m_wOffsetY = 0;
    int16_t m_wOffsetYClone = 0;
    uint8_t m_bFlipX = 0;              // negate X offset when the user faces right
    uint8_t m_bFlipY = 0;
    int16_t m_wGraphic = 0;
    int8_t m_cZ = 0;
    uint8_t m_bTransparent = 0;
    uint8_t m_bSameSide = 0;           // side of the user
    int8_t m_cSide = 0;
    int8_t m_cUnused1 = 0;
    int8_t m_cGiant = 0;               // 1 normal, n the n-fold size
    int8_t m_cUnused2 = 0;
    int8_t m_cTrajectory = 0;          // ShotTrajectoryNames; the sword type for the sword
    int16_t m_wTrajectoryParams[3] = {};  // ShotTrajectoryParams
    uint8_t m_bSyncAutoScroll = 0;
    int16_t m_wSpeed = 0;
    int16_t m_wSpeedClone = 0;
    uint8_t m_bAccel = 0;
    int16_t m_wAccel = 0;
    int16_t m_wAccelClone = 0;
    int16_t m_wDistance = 0;           // flight distance (hbl); lifetime of summons
    uint8_t m_bDistanceOn = 0;
    int16_t m_wDistanceClone = 0;
    uint8_t m_bStayAtEnd = 0;
    uint8_t m_bLifetimeOn = 0;
    int16_t m_wLifetime = 0;           // tenths of a second
    int16_t m_wLifetimeClone = 0;
    int8_t m_cPierceBlocks = 0;
    int8_t m_cPierceCharas = 0;
    int8_t m_cPierceBlockCharas = 0;
    int8_t m_cVanishOnShot = 0;
    int8_t m_cVanishValue = 0;
    int32_t m_nPower = 0;
    int16_t m_wUnused3 = 0;
    int8_t m_cImpact = 0;
    int16_t m_wEffect = 0;             // database effect, 0 none
    int8_t m_cHitItemSource = 0;       // 0 none, 1 common palette, 2 stage palette
    int16_t m_wHitItem = 0;
    int8_t m_cBlockSummonType = 0;     // BlockSummonTypeNames
    uint8_t m_bFailOnHero = 0;
    uint8_t m_bFailOnEnemy = 0;
    int8_t m_cSummonPalette = 0;       // SummonPaletteNames
    int16_t m_wSummonDef = 0;
    int8_t m_cSummonSide = 0;          // SummonSideTypeNames
    uint8_t m_bNoScore = 0;
    uint8_t m_bFaceAway = 0;

    using DataRecord::Load;
    using DataRecord::Save;

    cEdShot();
    cEdShot(const cEdShot& other) = default;
    cEdShot& operator=(const cEdShot& other) = default;

    void RegisterFields(int32_t version) const override {}
    void RegisterFields(int32_t version) override;
    void Load(DataFile& file) override;
    void Save(DataFile& file) override;
    void Validate(const ValidationContext& context);

    // Launch offsets in dots for a clone value and a facing (1 right).
    double CalcParam1(int32_t cloneValue, int32_t facing) const;
    double CalcParam2(int32_t cloneValue, int32_t facing) const;

    bool operator==(const cEdShot& other) const;
    bool operator!=(const cEdShot& other) const { return !(*this == other); }

private:
    template <typename T>
    friend void RegisterAngleFields(T& record, int32_t version);
};

// Makes `pointer` hold a new default record; returns 1.
inline int CreateShot(boost::shared_ptr<cEdShot>& pointer) { return CreateRecord(pointer); }

extern const char* const ShotFormationNames[7];
extern const char* const ShotTargetNames[4];
extern const char* const ShotTrajectoryNames[11];
extern const char* const BlockSummonTypeNames[4];
extern const char* const SummonPaletteNames[3];
extern const char* const SummonPaletteNamesCommon[2];
extern const char* const SummonSideTypeNames[4];

// Three descriptors per choice, in choice order.
extern const ParamDescriptor ShotFormationParams[18];
extern const ParamDescriptor ShotTrajectoryParams[30];
