#pragma once
#include "framework/DataRecord.h"

#include <array>
#include <cstdint>

// Auto-despawn settings of one object group of a stage: an object disappears when it
// lies further out than the visible area's edge plus the margin on a side whose flag
// is on.
class cStageSlot : public DataRecord {
public:
    int32_t m_bLeft = 0;  // the only flag of files of version 124 and older
    int32_t m_bRight = 0;
    int32_t m_bTop = 0;
    int32_t m_bBottom = 0;
    int32_t m_nLeftMargin = 0;  // in cells, 0 to 99
    int32_t m_nRightMargin = 0;
    int32_t m_nTopMargin = 0;
    int32_t m_nBottomMargin = 0;

    cStageSlot();

    using DataRecord::Load;
    using DataRecord::Save;
    using DataRecord::RegisterFields;
    void RegisterFields(int32_t version) override;

    void Set(int32_t left, int32_t right, int32_t top, int32_t bottom, int32_t leftMargin, int32_t rightMargin,
             int32_t topMargin, int32_t bottomMargin);
};

// The five slots of a stage, in stored order.
enum StageSlotGroup : int32_t {
    kSlotEnemies,       // enemies that are not block characters
    kSlotBlockEnemies,  // enemies that are block characters
    kSlotItems,
    kSlotHeroShots,
    kSlotEnemyShots,
    kStageSlotCount
};
using StageSlots = std::array<cStageSlot, kStageSlotCount>;

// The values a stage reset gives the slots.
void ResetStageSlots(StageSlots& slots);
// Reads the five slot blocks. Each slot starts from its reset values, so the flags
// that old files lack never come from a stage loaded before.
void LoadStageSlots(StageSlots& slots, DataFile& file);
void SaveStageSlots(StageSlots& slots, DataFile& file);
