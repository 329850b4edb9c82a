#pragma once
#include "data/Block.h"
#include "data/ValidationContext.h"
#include "framework/DataRecord.h"

#include <cstring>

// Pieces that the block, character and item definitions share: the fields they start
// with, the members written after the record block, the check of the inheritance source,
// their comparison and the copy operations of their field groups.

// The fields every definition starts with: the inheritance source, the name, and the
// judgement and latch of its appearance conditions.
template <typename T>
void RegisterDefinitionHead(T& def)
{
    def.ClearFields();
    def.AddField(&def.m_cInheritKind);
    def.AddField(&def.m_wInheritIndex);
    def.AddString(&def.m_strName);
    def.AddField(&def.m_cJudge);
    def.AddField(&def.m_bLatch);
}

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

// The body of a definition with nothing after its position or conditions, as it is mostly
// stored: the position, the ticks and an empty condition list, read in one step. False,
// with nothing read, for any other body, which LoadDefinitionBody then reads.
template <typename T>
bool LoadPlainDefinitionBody(T& def, DataFile& file)
{
    size_t left = 0;
    const uint8_t* at = file.Unread(left);
    if (!at || left < 12 || !file.CanNest())
        return false;
    int32_t ticks = 0, conditions = 0;
    std::memcpy(&ticks, at + 4, 4);
    if (ticks < 0 || static_cast<size_t>(ticks) > left - 12)
        return false;
    std::memcpy(&conditions, at + 8 + ticks, 4);
    if (conditions != 0)
        return false;
    std::memcpy(&def.m_wCol, at, 2);
    std::memcpy(&def.m_wRow, at + 2, 2);
    def.m_bbInherit.resize(static_cast<size_t>(ticks));
    if (ticks > 0)
        std::memcpy(def.m_bbInherit.data(), at + 8, static_cast<size_t>(ticks));
    def.m_conditions.clear();
    file.Consume(12 + static_cast<size_t>(ticks));
    return true;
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

// Two empty definitions are equal; others when their fields, ticks, conditions and what
// `more` compares are.
template <typename T, typename More>
bool SameDefinition(const T& def, const T& other, More&& more)
{
    if (def.IsEmpty() && other.IsEmpty())
        return true;
    return const_cast<T&>(def).IsEqual(const_cast<T&>(other)) && def.m_bbInherit == other.m_bbInherit &&
           def.m_conditions == other.m_conditions && more();
}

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

// The class a pointer to member belongs to.
template <typename Member>
struct MemberOwner;
template <typename Class, typename Value>
struct MemberOwner<Value Class::*> {
    using type = Class;
};

// The copy operation of a field group: the members named, from the source.
template <auto first, auto... rest>
void CopyFields(typename MemberOwner<decltype(first)>::type& def,
                const typename MemberOwner<decltype(first)>::type& source)
{
    def.*first = source.*first;
    ((def.*rest = source.*rest), ...);
}
