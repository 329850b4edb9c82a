/*
 * Reads, checks, completes and writes the block, character and item lists, both for the common
 * palette and for stage palettes. Nearly all list work passes through ForEachList, which keeps the
 * three in one order. Both load paths copy the lists and the recorded sizes first and put them
 * back on failure. The sizes in the current validation context are shared state that definitions
 * are checked against, so they must be updated whenever lists are read or padded.
 */
#include "data/Palette.h"

#include "data/PrjOption.h"

#include <type_traits>

const char* const kCommonPaletteFile = "data\\CommonPalette.vekc";

namespace {

// Calls `visit(list, typeIndex)` for the block, character and item lists in file order.
template <typename Visit>
void ForEachList(const PaletteLists& lists, Visit&& visit)
{
    // Reading and writing both rely on this order; changing it would make existing files
    // unreadable.
    visit(*lists.blocks, kInheritTypeBlock);
    visit(*lists.charas, kInheritTypeChara);
    visit(*lists.items, kInheritTypeItem);
}

// The type is used as an index without a range check, so it must be 0 to 2, in the same order as
// the inherit type constants.
int32_t ValidationContext::PaletteSizes::*SizeSlot(int32_t type)
{
    static int32_t ValidationContext::PaletteSizes::*const kSlots[3] = {
        &ValidationContext::PaletteSizes::nBlocks, &ValidationContext::PaletteSizes::nCharas,
        &ValidationContext::PaletteSizes::nItems};
    return kSlots[type];
}

// The definition a completed list gets as entry 1, by class.
const cEdBlock& DefaultDefinition(const cPrjOption* options, const cEdBlock& fallback)
{
    // The result refers to the options or to the caller's own fallback, so it has to be copied
    // while that object still exists.
    return options ? options->m_DefBlock : fallback;
}
const cEdChara& DefaultDefinition(const cPrjOption* options, const cEdChara& fallback)
{
    return options ? options->m_DefChara : fallback;
}
const cEdItem& DefaultDefinition(const cPrjOption* options, const cEdItem& fallback)
{
    return options ? options->m_DefItem : fallback;
}

// Pads a list to two entries with entry 1 the default definition of its class; runs
// `completed(entry1)` on a list it padded.
template <typename T, typename Completed>
void CompleteList(CheckedVector<T>& list, Completed&& completed)
{
    // An empty list gains a default entry 0 and the default definition as entry 1. A list of one
    // keeps its entry 0, and a list of two or more is left alone.
    if (list.size() >= 2)
        return;
    list.resize(2);
    T fallback;
    list[1] = DefaultDefinition(CurrentProjectOptions(), fallback);
    completed(list[1]);
}

// A copy of three lists, put back when a read fails part-way.
struct SavedLists {
    explicit SavedLists(const PaletteLists& lists)
        : blocks(*lists.blocks), charas(*lists.charas), items(*lists.items)
    {
    }
    // Moves the copies out, so it can serve for one restore.
    void Restore(const PaletteLists& lists)
    {
        *lists.blocks = std::move(blocks);
        *lists.charas = std::move(charas);
        *lists.items = std::move(items);
    }
    CheckedVector<cEdBlock> blocks;
    CheckedVector<cEdChara> charas;
    CheckedVector<cEdItem> items;
};

} // namespace

void ValidateDefinition(cEdBlock& def, const ValidationContext& context, bool second)
{
    def.Validate(context);
    if (second)
        def.ValidateItemSource(context);
}
void ValidateDefinition(cEdChara& def, const ValidationContext& context, bool second)
{
    def.Validate(context);
    if (second)
        def.ValidateFlows(context);
}
void ValidateDefinition(cEdItem& def, const ValidationContext& context, bool second)
{
    def.Validate(context);
    if (second)
        def.ValidateCommands(context);
}

ValidationContext::PaletteSizes PaletteSizesOf(const PaletteLists& lists)
{
    return ValidationContext::PaletteSizes{static_cast<int32_t>(lists.blocks->size()),
                                           static_cast<int32_t>(lists.charas->size()),
                                           static_cast<int32_t>(lists.items->size())};
}

void ReadPaletteLists(const PaletteLists& lists, DataFile& file, ValidationContext::PaletteSizes& sizes)
{
    ForEachList(lists, [&](auto& list, int32_t type) {
        // The count callback stores the size before the definitions are read. With the old size
        // still in place, a definition could be checked against the wrong list length.
        ReadRecordVector(list, file, RecordListForm::Empty,
                         [&](int32_t count) { sizes.*SizeSlot(type) = count; });
    });
}

void ValidatePaletteLists(const PaletteLists& lists, bool second)
{
    const ValidationContext& context = CurrentValidationContext();
    ForEachList(lists, [&](auto& list, int32_t) {
        for (auto& def : list)
            ValidateDefinition(def, context, second);
    });
}

void WritePaletteLists(const PaletteLists& lists, DataFile& file)
{
    ForEachList(lists, [&](auto& list, int32_t) { WriteRecordVector(list, file); });
}

void ResetDefaultEntries(const PaletteLists& lists)
{
    // Registered fields and ticks only: the entry's cell, conditions, flows and commands
    // stay as read.
    ForEachList(lists, [](auto& list, int32_t) {
        if (!list.empty())
            list[0].Reset();
    });
}

void CompleteStagePalette(const PaletteLists& lists)
{
    const cPrjOption* options = CurrentProjectOptions();
    ForEachList(lists, [&](auto& list, int32_t type) {
        CompleteList(list, [&](auto& entry) {
            // Without project options there is no default source to apply, and the new entry stays
            // as a plain definition.
            if (options)
                SetInherit(&entry, type, options->m_nSource[cPrjOption::kSituationStage][type], 1,
                           options->m_bbInherit[cPrjOption::kSituationStage][type]);
        });
    });
    // Recorded again after padding: a list read with one entry now has two, and later checks must
    // accept index 1.
    CurrentValidationContext().stagePalette = PaletteSizesOf(lists);
}

cPalette::cPalette()
{
    ShareFieldTables(kCurrentDataVersion);
    Reset();
}

void cPalette::Reset()
{
    DataRecord::Reset();
    m_Blocks.assign(1, cEdBlock());
    m_Charas.assign(1, cEdChara());
    m_Items.assign(1, cEdItem());
}

void cPalette::RegisterFields(int32_t)
{
    // The palette has no plain fields; its data is in the three lists, which Load and Save handle
    // after the base class part.
    ClearFields();
}

void cPalette::Load(DataFile& file)
{
    const PaletteLists lists = Lists();
    // Copied before anything is read, because reading replaces the lists in place.
    SavedLists saved(lists);
    ValidationContext& context = CurrentValidationContext();
    const ValidationContext::PaletteSizes sizes = context.commonPalette;
    DataRecord::Load(file);
    ReadPaletteLists(lists, file, context.commonPalette);
    if (file.Failed()) {
        saved.Restore(lists);
        // ReadPaletteLists has already overwritten the sizes, so they have to go back together
        // with the lists.
        context.commonPalette = sizes;
        return;
    }
    ResetDefaultEntries(lists);
    ForEachList(lists, [](auto& list, int32_t) {
        // Common palette entries are the end of the inheritance chain, so ticks found in the file
        // are dropped.
        for (auto& def : list)
            def.m_bbInherit.Fill(0);
    });
    Validate();
}

void cPalette::Save(DataFile& file)
{
    Validate();
    DataRecord::Save(file);
    WritePaletteLists(Lists(), file);
}

void cPalette::Validate()
{
    const PaletteLists lists = Lists();
    ForEachList(lists, [](auto& list, int32_t) { CompleteList(list, [](auto&) {}); });
    // Must come after padding and before the checks, which compare indexes with these sizes.
    CurrentValidationContext().commonPalette = PaletteSizesOf(lists);
    ValidatePaletteLists(lists, true);
}

void cPalette::ValidateAll(int32_t flag)
{
    ValidatePaletteLists(Lists(), flag != 0);
}

int LoadStagePaletteFile(const char* path, const PaletteLists& lists, int32_t stripCR)
{
    DataFile* file = OpenDataFileForRead(path);
    if (!file)
        return 0;
    SavedLists saved(lists);
    ValidationContext& context = CurrentValidationContext();
    const ValidationContext::PaletteSizes sizes = context.stagePalette;
    // Reading with the switch on strips every string read, those of flows and commands too.
    const int32_t strip = bStripCR;
    if (stripCR)
        bStripCR = 1;
    ReadPaletteLists(lists, *file, context.stagePalette);
    // Put back before the result is examined, so a damaged file cannot leave stripping on for
    // later reads.
    bStripCR = strip;
    if (!CloseDataFile(file)) {
        saved.Restore(lists);
        context.stagePalette = sizes;
        return 0;
    }
    // Each definition ran its own check while it was read; the references between the
    // lists are checked by the stage's next save.
    CompleteStagePalette(lists);
    return 1;
}

int SaveStagePaletteFile(const char* path, const PaletteLists& lists)
{
    DataFile* file = OpenDataFileForWrite(path);
    if (!file)
        return 0;
    // No validation happens here, so the caller must have validated the lists if that is wanted.
    // The result comes from closing the file.
    WritePaletteLists(lists, *file);
    return CloseDataFile(file);
}
