#pragma once
#include "data/Block.h"
#include "data/ValidationContext.h"
#include "framework/DataRecord.h"

#include <cstring>

// Pieces that the block, character and item definitions share: the members written
// after the record block, the check of the inheritance source, and the copy operations
// of the field groups the three classes have in common (name; appearance conditions).

// What follows the record block: the cell position, `afterPosition` (members a class
// keeps before its ticks), the ticks, the appearance conditions, `afterConditions`.
template <typename T, typename AfterPosition, typename AfterConditions>
void LoadDefinitionBody(T& def, DataFile& file, AfterPosition&& afterPosition, AfterConditions&& afterConditions)
{
    file.Read(&def.m_wCol, 2);
    file.Read(&def.m_wRow, 2);
    afterPosition();
    LoadByteList(def.m_bbInherit, file);
    ReadRecordVector(def.m_conditions, file, RecordListForm::Empty);
    afterConditions();
}

template <typename T, typename AfterPosition, typename AfterConditions>
void SaveDefinitionBody(T& def, DataFile& file, AfterPosition&& afterPosition, AfterConditions&& afterConditions)
{
    if (uint8_t* at = file.Append(4)) {
        std::memcpy(at, &def.m_wCol, 2);
        std::memcpy(at + 2, &def.m_wRow, 2);
    }
    afterPosition();
    SaveByteList(def.m_bbInherit, file);
    WriteRecordVector(def.m_conditions, file);
    afterConditions();
}

inline void NothingMore() {}

// Clears a source that points outside the palette list of the definition's class.
template <typename T>
void ClearBadInheritSource(T& def, const ValidationContext& context, int32_t ValidationContext::PaletteSizes::*list)
{
    if (SourceOutOfRange(context, def.m_cInheritKind, def.m_wInheritIndex, list)) {
        def.m_cInheritKind = 0;
        def.m_wInheritIndex = 0;
    }
}

// The end of a block's or item's load: the shot-sheet migration, inheritance, validation.
template <typename T>
void FinishDefinitionLoad(T& def)
{
    if (nFileVersion < 219 && def.m_cGraphicKind == 3)
        def.m_wGraphic = MigrateShotGraphic(def.m_wGraphic);
    def.ApplyInherit();
    def.Validate(CurrentValidationContext());
}

template <typename T>
void CopyNameGroup(T& def, const T& source)
{
    def.m_strName = source.m_strName;
}

// The whole condition list with its judgement and latch.
template <typename T>
void CopyConditionGroup(T& def, const T& source)
{
    def.m_conditions = source.m_conditions;
    def.m_cJudge = source.m_cJudge;
    def.m_bLatch = source.m_bLatch;
}
