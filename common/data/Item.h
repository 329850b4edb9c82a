#pragma once
#include "data/Command.h"
#include "data/Condition.h"
#include "data/InheritTicks.h"
#include "data/ItemCommands.h"
#include "data/ValidationContext.h"
#include "framework/DataRecord.h"

#include <string>

// An item definition: a pick-up with its look, how often it can be taken, its sound and
// the item commands run on the character that takes it. Graphic number 0 is empty.
// Its first members match a block's, so the two share their first two field groups.
class cEdItem : public DataRecord {
public:
    // Stored, at least: counts, column and row, inherit flags, conditions and commands.
    static constexpr size_t kMinFileBytes = 24;
    static constexpr int32_t kInheritGroupCount = 13;

    int16_t m_wCol = 0;                 // cell of a placed item; set by the stage writer
    int16_t m_wRow = 0;
    int8_t m_cInheritKind = 0;          // InheritSourceKind
    int16_t m_wInheritIndex = 0;
    InheritTicks<kInheritGroupCount> m_bbInherit; // one tick per field group
    std::string m_strName;
    CheckedVector<cEdCondition> m_conditions;  // appearance conditions
    int8_t m_cJudge = 0;                // ConditionJudgeNames
    uint8_t m_bLatch = 0;
    int16_t m_wOffsetX = 0;             // added to the placed position, dots
    int16_t m_wOffsetY = 0;
    int16_t m_wGraphic = 0;             // 0 empty
    int8_t m_cGraphicKind = 2;          // GraphicKindNames
    int16_t m_wFrame = 0;
    int8_t m_cZ = 6;                    // 0 to 7, larger in front
    uint8_t m_bTransparent = 0;
    int8_t m_cMarkDisplay = 0;          // MarkDisplayNames
    int16_t m_wMark = 0;
    int8_t m_cPickup = 0;               // PickupNames
    uint8_t m_bOverHead = 1;            // shown over the taker's head when taken
    int8_t m_cGiant = 1;                // GiantNames, stored value = position + 1
    int16_t m_wSound = 0;               // database sound, 0 none
    CheckedVector<cEdCommand> m_commands;  // item commands (FlowCommandKind)

    using DataRecord::Load;
    using DataRecord::Save;

    cEdItem();
    cEdItem(const cEdItem& other) = default;
    cEdItem(cEdItem&& other) noexcept = default;
    cEdItem& operator=(const cEdItem& other) = default;
    cEdItem& operator=(cEdItem&& other) = default;

    void Reset();
    // An empty cell: a reset definition with graphic number 0.
    void Clear() { *this = cEdItem(); }
    void RegisterFields(int32_t version) override;
    void Load(DataFile& file) override;
    void Save(DataFile& file) override;
    void Validate(const ValidationContext& context);
    void ValidateCommands(const ValidationContext& context);
    void ApplyInherit();
    bool IsEmpty() const { return m_wGraphic == 0; }

    bool operator==(const cEdItem& other) const;
    bool operator!=(const cEdItem& other) const { return !(*this == other); }

private:
    template <typename T>
    friend void RegisterDefinitionHead(T& def);
};

extern const char* const PickupNames[4];

// The item definition a source names: kind 1 the common palette's item list, kind 2 the
// current stage palette's; none for another kind, an index outside the list (a negative
// one too) or a list this program run does not hold.
cEdItem* FindItemDef(int32_t kind, int16_t index);
