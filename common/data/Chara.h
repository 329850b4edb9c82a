#pragma once
#include "data/Condition.h"
#include "data/InheritTicks.h"
#include "data/Flow.h"
#include "data/ValidationContext.h"
#include "framework/DataRecord.h"

#include <string>

// A character definition: the hero or any other character, with its look, state flags,
// abilities, conditions, clones and flows. Graphic number 0 marks an empty definition.
class cEdChara : public DataRecord {
public:
    // Stored, at least: counts, column and row, carried item, inherit flags, conditions and flows.
    static constexpr size_t kMinFileBytes = 28;
    static constexpr int32_t kInheritGroupCount = 37;

    int16_t m_wCol = 0;                  // cell of a placed character; set by the stage writer
    int16_t m_wRow = 0;
    int32_t m_nCarriedItem = 0;          // position of its item among the stage file's items, or -1
    int8_t m_cInheritKind = 0;           // InheritSourceKind
    int16_t m_wInheritIndex = 0;
    InheritTicks<kInheritGroupCount> m_bbInherit; // one tick per field group
    std::string m_strName;
    CheckedVector<cEdCondition> m_conditions;  // appearance conditions
    int8_t m_cJudge = 0;                 // ConditionJudgeNames
    uint8_t m_bLatch = 0;
    int8_t m_cFacingRight = 0;
    int8_t m_cClones = 0;                // 0 to 32
    int16_t m_wOffsetX = 0;              // start offset, dots
    int16_t m_wOffsetXClone = 0;         // x clone value
    int16_t m_wOffsetY = 0;
    int16_t m_wOffsetYClone = 0;
    uint8_t m_bMirrorX = 0;              // negate the X offset when placed facing right
    uint8_t m_bMirrorY = 0;
    int16_t m_wGraphic = 0;              // 0 empty
    int8_t m_cGraphicKind = 1;           // GraphicKindNames
    int16_t m_wGraphicShift = 0;
    int16_t m_wAnimeSet = 0;             // database animation set
    int8_t m_cZ = 3;                     // 0 to 7, larger in front
    uint8_t m_bTransparent = 0;
    int16_t m_wEffect = 0;               // initial character effect, 0 none
    int8_t m_cEffectRun = 0;             // PlaybackModeNames (files from 196 on)
    uint8_t m_bEffectLoop = 1;
    int16_t m_wDeathEffect = 0;          // character effect at death
    int8_t m_cDeathEffectRun = 0;        // (files from 196 on)
    int8_t m_cMarkDisplay = 0;           // MarkDisplayNames
    int16_t m_wMark = 0;
    int8_t m_cControl = 1;               // ControlNames: 0 player (the hero)
    int8_t m_cPlayer = 0;                // PlayerNumberNames
    int8_t m_cFaction = 1;               // 0 to 7
    int8_t m_cCharaId = 0;               // 0 to 99
    int8_t m_cFlight = 0;                // FlightNames
    int8_t m_cFixedFacing = 1;
    int8_t m_cInvincible = 0;            // InvincibleNames
    int8_t m_cInvincibleEffect = 0;      // colour of the invincibility effect (files from 285 on)
    int8_t m_cBlock = 0;                 // BlockOnOffNames
    int8_t m_cGiant = 1;                 // GiantNames, stored value = position + 1
    uint8_t m_bSyncAutoScroll = 0;       // (files from 210 on)
    int8_t m_cSight = 0;                 // SightNames
    int8_t m_cSightRange = 0;            // half blocks
    int32_t m_nHp = 10;
    int32_t m_nSp = 0;
    int16_t m_wStopEase = 10;            // ease of stopping in inertial movement
    int8_t m_cBodyHitRange = 0;          // BodyHitRangeNames (files from 201 on)
    int32_t m_nBodyPower = 0;
    int8_t m_cBodyImpact = 0;            // half blocks
    int16_t m_wBodyEffect = 0;           // database effect
    int32_t m_nDefence = 0;              // (files from 168 on)
    int8_t m_cImpactResist = 0;
    int32_t m_nScore = 0;
    uint8_t m_bCarryItem = 1;            // carries the item placed in its cell
    uint8_t m_bHasGroup = 0;
    int16_t m_wGroup = 0;                // 0 to 59
    int8_t m_cActionRange = 0;           // ActionRangeNames
    int8_t m_cActionJudge = 0;           // ActionJudgeNames
    CheckedVector<cEdFlow> m_flows;

    using DataRecord::Load;
    using DataRecord::Save;

    cEdChara();
    cEdChara(const cEdChara& other) = default;
    cEdChara(cEdChara&& other) noexcept = default;
    cEdChara& operator=(const cEdChara& other) = default;
    cEdChara& operator=(cEdChara&& other) = default;

    void Reset();
    // An empty cell: a reset definition with graphic number 0.
    void Clear() { *this = cEdChara(); }
    // Turns a placed character round (the field of inheritance group 5).
    void ToggleCellFlag() { m_cFacingRight = m_cFacingRight ? 0 : 1; }
    void RegisterFields(int32_t version) override;
    void Load(DataFile& file) override;
    void Save(DataFile& file) override;
    void Validate(const ValidationContext& context);
    void ValidateFlows(const ValidationContext& context);
    void ApplyInherit();
    bool IsEmpty() const { return m_wGraphic == 0; }

    // Start offsets of a copy with clone value `clone`; `facing` 1 is placed facing right.
    double CalcParam1(int32_t clone, int32_t facing) const;
    double CalcParam2(int32_t clone, int32_t facing) const;

    bool operator==(const cEdChara& other) const;
    bool operator!=(const cEdChara& other) const { return !(*this == other); }

private:
    template <typename T>
    friend void RegisterDefinitionHead(T& def);
    void Migrate(int32_t version);
};

extern const char* const ControlNames[3];
extern const char* const PlayerNumberNames[2];
extern const char* const FlightNames[5];
extern const char* const InvincibleNames[4];
extern const char* const BlockOnOffNames[3];
extern const char* const GiantNames[11];      // stored value = position + 1
extern const char* const GiantSizeNames[10];  // stored value = position + 2
extern const char* const SightNames[6];
extern const char* const BodyHitRangeNames[5];
extern const char* const ActionRangeNames[5];
extern const char* const ActionJudgeNames[4];
