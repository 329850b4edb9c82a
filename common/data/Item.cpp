/*
 * Gives item definitions their defaults, file reading and writing, checks and group-wise
 * inheritance. Plain fields go through the field table that RegisterFields fills, while the
 * commands are passed to the shared definition helpers as callbacks in Load and Save. Saving
 * validates against the current context first, so writing an item can change it. FindItemDef turns
 * a source kind and index into a pointer to a palette entry.
 */
#include "data/Item.h"

#include "data/Block.h"
#include "data/Definition.h"
#include "data/Inherit.h"

const char* const PickupNames[4] = {
    "1\x89\xF1\x82\xBE\x82\xAF\x8E\xE6\x82\xEA\x82\xE9",          // 1回だけ取れる
    "\x89\xBD\x89\xF1\x82\xC5\x82\xE0\x8E\xE6\x82\xEA\x82\xE9",  // 何回でも取れる
    "\x8E\xE6\x82\xEA\x82\xC8\x82\xA2",                          // 取れない
    "",
};

namespace {

using ItemGroup = void (*)(cEdItem&, const cEdItem&);
// The position here is the position of the group's tick in m_bbInherit, so position 1, the
// conditions, is the one PlacedDefaultOff leaves unticked. Reordering entries would change the
// meaning of ticks already stored in files.
const ItemGroup kItemGroups[cEdItem::kInheritGroupCount] = {
    CopyNameGroup<cEdItem>,
    CopyConditionGroup<cEdItem>,
    CopyFields<&cEdItem::m_wOffsetX>,
    CopyFields<&cEdItem::m_wOffsetY>,
    CopyFields<&cEdItem::m_cGraphicKind, &cEdItem::m_wGraphic, &cEdItem::m_wFrame>,
    CopyFields<&cEdItem::m_cZ>,
    CopyFields<&cEdItem::m_bTransparent>,
    CopyFields<&cEdItem::m_cMarkDisplay, &cEdItem::m_wMark>,
    CopyFields<&cEdItem::m_cGiant>,
    CopyFields<&cEdItem::m_cPickup>,
    CopyFields<&cEdItem::m_bOverHead>,
    CopyFields<&cEdItem::m_wSound>,
    CopyFields<&cEdItem::m_commands>,
};

} // namespace

cEdItem::cEdItem()
{
    ShareFieldTables(kCurrentDataVersion);
    Reset();
}

void cEdItem::Reset()
{
    // The base reset has to run first, since the lines below put in the defaults that are not
    // zero. Conditions and commands keep their contents.
    DataRecord::Reset();
    m_bbInherit.assign(kInheritGroupCount, 0);
    m_cGraphicKind = 2;
    m_wGraphic = 0;
    m_bOverHead = 1;
    m_cGiant = 1;
    m_cZ = 6;
}

void cEdItem::RegisterFields(int32_t)
{
    RegisterDefinitionHead(*this);
    AddField(&m_wOffsetX);
    AddField(&m_wOffsetY);
    AddField(&m_wGraphic);
    AddField(&m_cGraphicKind);
    AddField(&m_wFrame);
    AddField(&m_cZ);
    AddField(&m_bTransparent);
    AddField(&m_cMarkDisplay);
    AddField(&m_wMark);
    AddField(&m_bOverHead);
    AddField(&m_cPickup);
    AddField(&m_cGiant);
    AddField(&m_wSound);
}

void cEdItem::Load(DataFile& file)
{
    DataRecord::Load(file);
    LoadDefinitionBody(*this, file, NothingMore,
                       [&] { ReadRecordVector(m_commands, file, RecordListForm::Empty); });
    // After a failed read the fields may be half filled, so the finishing step is skipped.
    if (!file.Failed())
        FinishDefinitionLoad(*this);
}

void cEdItem::Save(DataFile& file)
{
    Validate(CurrentValidationContext());
    DataRecord::Save(file);
    SaveDefinitionBody(*this, file, NothingMore, [&] { WriteRecordVector(m_commands, file); });
}

void cEdItem::Validate(const ValidationContext& context)
{
    ClearBadInheritSource(*this, context, &ValidationContext::PaletteSizes::nItems);
    // Stored values start at 1, so 0 or -2 becomes 1, while 3 stays 3.
    if (m_cGiant <= 0)
        m_cGiant = 1;
    if (!IndexBelow(m_wSound, context.nSounds))
        m_wSound = 0;
    for (cEdCondition& condition : m_conditions)
        condition.Validate(context);
    for (cEdCommand& command : m_commands)
        command.Validate(context);
}

void cEdItem::ValidateCommands(const ValidationContext& context)
{
    for (cEdCommand& command : m_commands)
        command.ValidatePaletteRefs(context);
}

void cEdItem::ApplyInherit()
{
    ApplyInheritGroups(*this, kItemGroups);
}

bool cEdItem::operator==(const cEdItem& other) const
{
    return SameDefinition(*this, other, [&] { return m_commands == other.m_commands; });
}

// The pointer refers to the list's own entry, so it must not be kept across a change of the list's
// size. In a list of two, index 1 gives the last entry and index 2 gives null.
cEdItem* FindItemDef(int32_t kind, int16_t index)
{
    const PaletteLists* sources = InheritSourceLists(kind);
    if (!sources || !sources->items)
        return nullptr;
    CheckedVector<cEdItem>& items = *sources->items;
    if (!IndexBelow(index, static_cast<int32_t>(items.size())))
        return nullptr;
    return &items[static_cast<size_t>(index)];
}
