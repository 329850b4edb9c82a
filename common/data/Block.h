#pragma once
#include "data/Condition.h"
#include "data/InheritTicks.h"
#include "data/ValidationContext.h"
#include "framework/DataRecord.h"

#include <string>

// A block definition: what a cell of the block layer shows and how characters meet it.
// A block whose graphic number is 0 is empty (an empty cell, or entry 0 of a palette).
class cEdBlock : public DataRecord {
public:
    // Stored, at least: counts, column and row, inherit flags and conditions.
    static constexpr size_t kMinFileBytes = 20;
    static constexpr int32_t kInheritGroupCount = 11;

    int16_t m_wCol = 0;                 // cell of a placed block; set by the stage writer
    int16_t m_wRow = 0;
    int8_t m_cInheritKind = 0;          // InheritSourceKind
    int16_t m_wInheritIndex = 0;        // position in the source list, 0 none
    InheritTicks<kInheritGroupCount> m_bbInherit; // one tick per field group
    std::string m_strName;
    CheckedVector<cEdCondition> m_conditions;  // appearance conditions
    int8_t m_cJudge = 0;                // ConditionJudgeNames
    uint8_t m_bLatch = 0;               // once the conditions held, they always hold
    int16_t m_wGraphic = 0;             // 0 empty
    int8_t m_cGraphicKind = 0;          // GraphicKindNames
    int16_t m_wFrame = 0;
    uint8_t m_bFront = 0;               // drawn over characters
    uint8_t m_bTransparent = 0;
    int8_t m_cMarkDisplay = 0;          // MarkDisplayNames
    int16_t m_wMark = 0;
    int8_t m_cBlockType = 1;            // BlockTypeNames
    int8_t m_cExemptFaction = -1;       // FactionNames, -1 none
    int8_t m_cAction = 0;               // BlockActionNames
    int32_t m_nActionX = 0;
    int8_t m_cItemSource = 0;           // ItemSourceNames
    int16_t m_wItem = 0;
    uint8_t m_bNoSummonChange = 0;      // block summons may not replace it

    using DataRecord::Load;
    using DataRecord::Save;

    cEdBlock();
    cEdBlock(const cEdBlock& other) = default;
    cEdBlock(cEdBlock&& other) noexcept = default;
    cEdBlock& operator=(const cEdBlock& other) = default;
    cEdBlock& operator=(cEdBlock&& other) = default;

    void Reset();
    // An empty cell: a reset definition with graphic number 0.
    void Clear() { *this = cEdBlock(); }
    void RegisterFields(int32_t version) override;
    void Load(DataFile& file) override;
    void Save(DataFile& file) override;
    void Validate(const ValidationContext& context);
    void ValidateItemSource(const ValidationContext& context);
    void ApplyInherit();
    bool IsEmpty() const { return m_wGraphic == 0; }

    bool operator==(const cEdBlock& other) const;
    bool operator!=(const cEdBlock& other) const { return !(*this == other); }

private:
    template <typename T>
    friend void RegisterDefinitionHead(T& def);
};

// Option names shared by the three definition classes.
extern const char* const GraphicKindNames[6];
extern const char* const TransparentNames[3];
extern const char* const MarkDisplayNames[4];
// Blocks.
extern const char* const BlockTypeNames[4];
extern const char* const FactionNames[10];  // stored value = position - 1
extern const char* const BlockActionNames[7];
extern const char* const ItemSourceNames[4];
extern const char* const ItemSourceNamesCommon[3];
extern const char* const OnOffNames[3];

// True when a source of kind 1 (common) or 2 (stage) points outside the list it names;
// the sizes come from the palette sizes of the context. Other kinds are never outside.
bool SourceOutOfRange(const ValidationContext& context, int32_t kind, int32_t index,
                      int32_t ValidationContext::PaletteSizes::*list);

// The graphic number of an old file whose graphic kind is the shot sheet: the sheet
// gained a first cell, so the number moves up by one, at most to 119.
int16_t MigrateShotGraphic(int16_t graphic);
