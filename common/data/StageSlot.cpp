/*
 * Holds the despawn settings of a stage's object groups and moves them to and from the stage file.
 * Each slot registers its fields for a file version, and loading resets all slots before reading
 * them one after another.
 */
#include "data/StageSlot.h"

cStageSlot::cStageSlot()
{
    ShareFieldTables(kCurrentDataVersion);
    Reset();
}

void cStageSlot::RegisterFields(int32_t version)
{
    ClearFields();
    AddField(&m_bLeft);
    // The order of these calls is the stored order: version 124 has m_bLeft followed directly by
    // the margins, five fields in all, and version 125 has all eight.
    if (version > 124) {
        AddField(&m_bRight);
        AddField(&m_bTop);
        AddField(&m_bBottom);
    }
    AddField(&m_nLeftMargin);
    AddField(&m_nRightMargin);
    AddField(&m_nTopMargin);
    AddField(&m_nBottomMargin);
}

void cStageSlot::Set(int32_t left, int32_t right, int32_t top, int32_t bottom, int32_t leftMargin,
                     int32_t rightMargin, int32_t topMargin, int32_t bottomMargin)
{
    m_bLeft = left;
    m_bRight = right;
    m_bTop = top;
    m_bBottom = bottom;
    m_nLeftMargin = leftMargin;
    m_nRightMargin = rightMargin;
    m_nTopMargin = topMargin;
    m_nBottomMargin = bottomMargin;
}

void ResetStageSlots(StageSlots& slots)
{
    slots[kSlotEnemies].Set(0, 0, 0, 0, 0, 0, 0, 0);
    slots[kSlotBlockEnemies].Set(0, 0, 0, 0, 0, 0, 0, 0);
    slots[kSlotItems].Set(0, 0, 0, 0, 0, 0, 0, 0);
    slots[kSlotHeroShots].Set(1, 1, 1, 1, 0, 0, 0, 0);
    // Enemy shots last until 10 cells beyond the edge, hero shots only up to it.
    slots[kSlotEnemyShots].Set(1, 1, 1, 1, 10, 10, 10, 10);
}

void LoadStageSlots(StageSlots& slots, DataFile& file)
{
    ResetStageSlots(slots);
    for (cStageSlot& slot : slots) {
        // After a failure the remaining slots keep their reset values.
        if (file.Failed())
            return;
        slot.Load(file);
    }
}

void SaveStageSlots(StageSlots& slots, DataFile& file)
{
    for (cStageSlot& slot : slots)
        slot.Save(file);
}
