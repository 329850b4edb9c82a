/*
 * Links definitions to their source in the common or stage palette and reapplies that inheritance
 * over whole palettes and stages. The two shared PaletteLists hold pointers to the lists, so a
 * program has to set them before sources can be found. SetInherit changes the source of one
 * definition, while the passes walk many and pick them by source kind. The public overloads
 * forward to templates shared by blocks, characters and items.
 */
#include "data/Inherit.h"

#include "data/Block.h"
#include "data/Chara.h"
#include "data/Item.h"
#include "framework/Log.h"

#include <optional>

// The literals are split before b and e because both are hex digits, which the \x escape in front
// would otherwise take in.
#define NAME_NONE "\x8Cp\x8F\xB3\x82\xB5\x82\xC8\x82\xA2"                  /* 継承しない */
#define NAME_COMMON "\x83R\x83\x82\x83\x93\x83p\x83\x8C\x83" "b\x83g"     /* コモンパレット */
#define NAME_STAGE "\x83X\x83" "e\x81[\x83W\x83p\x83\x8C\x83" "b\x83g"    /* ステージパレット */

// The position equals the source kind: 0 none, 1 common, 2 stage.
const char* const InheritSourceNames[4] = {NAME_NONE, NAME_COMMON, NAME_STAGE, ""};
const char* const InheritSourceNamesCommon[3] = {NAME_NONE, NAME_COMMON, ""};
const char* const InheritSourceNamesNone[2] = {NAME_NONE, ""};
// Position 1 is the stage palette here, although its kind is 2, so a position in this table is not
// a kind.
const char* const InheritSourceNamesStage[3] = {NAME_NONE, NAME_STAGE, ""};
const char* const PaletteNames[3] = {NAME_STAGE, NAME_COMMON, ""};

PaletteLists& CommonPaletteLists()
{
    static PaletteLists lists;
    return lists;
}

PaletteLists& StagePaletteLists()
{
    static PaletteLists lists;
    return lists;
}

const PaletteLists* InheritSourceLists(int32_t kind)
{
    if (kind == kInheritCommon)
        return &CommonPaletteLists();
    if (kind == kInheritStage)
        return &StagePaletteLists();
    return nullptr;
}

namespace {

// The size of the list of `type` in the source of `kind`; none when the source is not
// a palette or this run holds no such list.
std::optional<int32_t> SourceListSize(int32_t kind, int32_t type)
{
    const PaletteLists* lists = InheritSourceLists(kind);
    if (!lists)
        return std::nullopt;
    switch (type) {
    case kInheritTypeBlock:
        if (lists->blocks)
            return static_cast<int32_t>(lists->blocks->size());
        break;
    case kInheritTypeChara:
        if (lists->charas)
            return static_cast<int32_t>(lists->charas->size());
        break;
    case kInheritTypeItem:
        if (lists->items)
            return static_cast<int32_t>(lists->items->size());
        break;
    }
    return std::nullopt;
}

template <typename T>
void SetInheritOf(T* lpData, int32_t type, int32_t kind, int32_t index, CheckedVector<uint8_t> DefInheritCheck)
{
    // No size means the index cannot be tested, so the source and ticks are stored as given. The
    // index is tested as the 16-bit value that will be stored: 65537 counts as 1.
    std::optional<int32_t> size = SourceListSize(kind, type);
    if (size && !IndexBelow(static_cast<int16_t>(index), *size)) {
        lpData->m_cInheritKind = 0;
        lpData->m_wInheritIndex = 0;
        lpData->m_bbInherit.Fill(0);
    } else {
        lpData->m_cInheritKind = static_cast<int8_t>(kind);
        lpData->m_wInheritIndex = static_cast<int16_t>(index);
        // A different tick count is only logged; the new ticks still replace the old ones, size
        // included.
        if (lpData->m_bbInherit.size() != DefInheritCheck.size())
            WriteECLog("lpData->m_bbInherit.size() != DefInheritCheck.size()\n"
                       "\x83" "f\x83t\x83H\x83\x8B\x83g\x82\xCC\x8Cp\x8F\xB3\x90\xDD\x92\xE8\x82\xAA"
                       "\x82\xA8\x82\xA9\x82\xB5\x82\xA2\x81H");  // デフォルトの継承設定がおかしい？
        lpData->m_bbInherit = DefInheritCheck;
    }
    lpData->ApplyInherit();
}

template <typename T>
void ApplyWhere(T& def, int32_t kind)
{
    if (!def.IsEmpty() && def.m_cInheritKind == kind)
        def.ApplyInherit();
}

template <typename T>
void ApplyWhereSource(CheckedVector<T>& list, int32_t kind)
{
    for (T& def : list)
        ApplyWhere(def, kind);
}

template <typename T>
void ApplyWhereSource(CellLayer<T>& cells, int32_t kind)
{
    cells.ForEachRecord([kind](T& def) { ApplyWhere(def, kind); });
}

template <typename T>
void FullPass(CheckedVector<T>& palette, CellLayer<T>& cells)
{
    // Palette entries come first because placed definitions copy from them. If a placed block
    // inherits from stage entry 4, and entry 4 from the common palette, the reverse order would
    // give the block the old values of entry 4.
    ApplyWhereSource(palette, kInheritCommon);
    ApplyWhereSource(cells, kInheritCommon);
    ApplyWhereSource(cells, kInheritStage);
}

} // namespace

// `type` is not derived from the pointer, so the caller must pass the one that matches the class;
// otherwise the index is tested against another list's size.
void SetInherit(cEdBlock* lpData, int32_t type, int32_t kind, int32_t index, CheckedVector<uint8_t> DefInheritCheck)
{
    SetInheritOf(lpData, type, kind, index, std::move(DefInheritCheck));
}

void SetInherit(cEdChara* lpData, int32_t type, int32_t kind, int32_t index, CheckedVector<uint8_t> DefInheritCheck)
{
    SetInheritOf(lpData, type, kind, index, std::move(DefInheritCheck));
}

void SetInherit(cEdItem* lpData, int32_t type, int32_t kind, int32_t index, CheckedVector<uint8_t> DefInheritCheck)
{
    SetInheritOf(lpData, type, kind, index, std::move(DefInheritCheck));
}

void ApplyInheritPass(CheckedVector<cEdBlock>& palette, CellLayer<cEdBlock>& cells)
{
    FullPass(palette, cells);
}

void ApplyInheritPass(CheckedVector<cEdChara>& palette, CellLayer<cEdChara>& cells)
{
    FullPass(palette, cells);
}

void ApplyInheritPass(CheckedVector<cEdItem>& palette, CellLayer<cEdItem>& cells)
{
    FullPass(palette, cells);
}

// Placed definitions hold copies of the inherited fields, so a changed stage palette entry does
// not reach them until this runs.
void RefreshStageInherit(CellLayer<cEdBlock>& cells)
{
    ApplyWhereSource(cells, kInheritStage);
}

void RefreshStageInherit(CellLayer<cEdChara>& cells)
{
    ApplyWhereSource(cells, kInheritStage);
}

void RefreshStageInherit(CellLayer<cEdItem>& cells)
{
    ApplyWhereSource(cells, kInheritStage);
}
