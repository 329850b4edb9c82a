#pragma once
#include "data/Block.h"
#include "data/Chara.h"
#include "data/Inherit.h"
#include "data/Item.h"
#include "data/ValidationContext.h"
#include "framework/DataRecord.h"

// A palette: the block, character and item definitions a user places on stages. Every
// list keeps entry 0 as the empty default and, after validation, at least two entries;
// definitions are addressed by position, so the order is part of the data.
// cPalette is the common palette ("data\CommonPalette.vekc"), the root of every
// inheritance chain: its entries never inherit.
class cPalette : public DataRecord {
public:
    CheckedVector<cEdBlock> m_Blocks;
    CheckedVector<cEdChara> m_Charas;
    CheckedVector<cEdItem> m_Items;

    using DataRecord::Load;
    using DataRecord::Save;

    cPalette();
    cPalette(const cPalette& other) = default;
    cPalette& operator=(const cPalette& other) = default;

    // Each list holds one default definition.
    void Reset();
    void RegisterFields(int32_t version) override;
    // Reads the three lists, resets entry 0 of each, clears every tick and validates.
    // A file that fails part-way leaves the palette as it was.
    void Load(DataFile& file) override;
    void Save(DataFile& file) override;
    // Completes short lists, records the sizes as the common palette's in the current
    // validation context, and validates every definition with its second check.
    void Validate();
    // Every definition validates; with `flag` set each then runs its second check.
    void ValidateAll(int32_t flag);

    PaletteLists Lists() { return PaletteLists{&m_Blocks, &m_Charas, &m_Items}; }
};

extern const char* const kCommonPaletteFile;  // "data\CommonPalette.vekc"

ValidationContext::PaletteSizes PaletteSizesOf(const PaletteLists& lists);

// Reads three palette lists in file order, replacing them; each list's size goes into
// `sizes` before its definitions are read, since they validate against it.
void ReadPaletteLists(const PaletteLists& lists, DataFile& file, ValidationContext::PaletteSizes& sizes);
void WritePaletteLists(const PaletteLists& lists, DataFile& file);

// Every definition validates against the current validation context, blocks first, then
// characters, then items; with `second` each then runs the second check of its class (a
// block's given item, a character's flows, an item's commands).
void ValidatePaletteLists(const PaletteLists& lists, bool second);
// One definition's validation, with the second check of its class when `second`.
void ValidateDefinition(cEdBlock& def, const ValidationContext& context, bool second);
void ValidateDefinition(cEdChara& def, const ValidationContext& context, bool second);
void ValidateDefinition(cEdItem& def, const ValidationContext& context, bool second);

// Entry 0 of each list is reset (its registered fields and ticks, whatever the file held
// there); its cell, conditions, flows and commands stay as read.
void ResetDefaultEntries(const PaletteLists& lists);

// Pads each list of a stage palette to two entries, entry 1 then taking the project
// options' default definition with their default source for new stage palette entries
// (or a plain default definition without project options).
void CompleteStagePalette(const PaletteLists& lists);

// A stage palette file (*.vekp in "data\vekp\"): the version, then the three lists.
// Loading replaces the lists, removes carriage returns from every definition's strings
// when asked, then pads each list to two entries; beyond each definition's own check
// nothing is validated (the stage's next save does). The caller refreshes the inheritance of the
// placed definitions (RefreshStageInherit). 0 when the file cannot be opened or is
// damaged (the lists then stay as they were; LastDataFileError() says why).
int LoadStagePaletteFile(const char* path, const PaletteLists& lists, int32_t stripCR);
// Writes the three lists as they are; 0 when the file cannot be written.
int SaveStagePaletteFile(const char* path, const PaletteLists& lists);
