#pragma once
#include "data/CellLayer.h"
#include "data/ValidationContext.h"
#include "framework/CheckedVector.h"

#include <cstddef>
#include <cstdint>

// Palette inheritance: a definition takes chosen groups of its fields from a definition
// of the same class in the common palette (source kind 1) or in the current stage's
// palette (source kind 2). Each class keeps one tick per field group in m_bbInherit.

class cEdBlock;
class cEdChara;
class cEdItem;

enum InheritSourceKind : int8_t {
    kInheritNone = 0,
    kInheritCommon = 1,
    kInheritStage = 2,
};

// The definition class a source index is tested against in SetInherit.
enum InheritType : int32_t {
    kInheritTypeBlock = 0,
    kInheritTypeChara = 1,
    kInheritTypeItem = 2,
};

// The three lists of one palette. A list left null is not known to this program run
// (a tool reading one file alone): inheritance from it is left as it is.
struct PaletteLists {
    CheckedVector<cEdBlock>* blocks = nullptr;
    CheckedVector<cEdChara>* charas = nullptr;
    CheckedVector<cEdItem>* items = nullptr;

    CheckedVector<cEdBlock>* ListOf(const cEdBlock*) const { return blocks; }
    CheckedVector<cEdChara>* ListOf(const cEdChara*) const { return charas; }
    CheckedVector<cEdItem>* ListOf(const cEdItem*) const { return items; }
};

// The common palette's lists and the lists of the stage being edited or played; each
// program points them at the objects that hold them.
PaletteLists& CommonPaletteLists();
PaletteLists& StagePaletteLists();
// The lists of a source kind; none for a kind other than 1 and 2.
const PaletteLists* InheritSourceLists(int32_t kind);

// Source-kind names for the definition pages, by where the definition lives: placed
// on a stage; a stage palette entry; a common palette entry or a default definition;
// the project options' default sources. PaletteNames is built with them.
extern const char* const InheritSourceNames[4];
extern const char* const InheritSourceNamesCommon[3];
extern const char* const InheritSourceNamesNone[2];
extern const char* const InheritSourceNamesStage[3];
extern const char* const PaletteNames[3];

// Copies the ticked groups of `def` from its source. `groups` holds one copy operation
// per field group of the class, in group order; ticks beyond it are ignored.
template <typename T, size_t N>
void ApplyInheritGroups(T& def, void (*const (&groups)[N])(T&, const T&))
{
    if (def.m_wInheritIndex == 0 || def.m_cInheritKind == kInheritNone)
        return;
    const PaletteLists* sources = InheritSourceLists(def.m_cInheritKind);
    if (!sources)
        return;
    CheckedVector<T>* list = sources->ListOf(static_cast<const T*>(nullptr));
    if (!list)
        return;
    if (!IndexBelow(def.m_wInheritIndex, static_cast<int32_t>(list->size()))) {
        def.m_cInheritKind = kInheritNone;
        return;
    }
    const T& source = (*list)[static_cast<size_t>(def.m_wInheritIndex)];
    for (size_t i = 0; i < def.m_bbInherit.size() && i < N; ++i)
        if (def.m_bbInherit[i] != 0)
            groups[i](def, source);
}

// Sets the source of a definition and its ticks, then applies inheritance. `type`
// chooses the lists the index is tested against; an index outside them clears the
// source and every tick.
void SetInherit(cEdBlock* lpData, int32_t type, int32_t kind, int32_t index, CheckedVector<uint8_t> DefInheritCheck);
void SetInherit(cEdChara* lpData, int32_t type, int32_t kind, int32_t index, CheckedVector<uint8_t> DefInheritCheck);
void SetInherit(cEdItem* lpData, int32_t type, int32_t kind, int32_t index, CheckedVector<uint8_t> DefInheritCheck);

// The stage passes over a stage palette and a stage's placed definitions (cells). Empty
// definitions (graphic number 0) are skipped.
// Full pass, after the common palette changed: palette entries inheriting from the
// common palette, then placed definitions inheriting from it, then placed definitions
// inheriting from the stage palette.
void ApplyInheritPass(CheckedVector<cEdBlock>& palette, CellLayer<cEdBlock>& cells);
void ApplyInheritPass(CheckedVector<cEdChara>& palette, CellLayer<cEdChara>& cells);
void ApplyInheritPass(CheckedVector<cEdItem>& palette, CellLayer<cEdItem>& cells);
// Stage-palette refresh, after the stage palette changed or was loaded: the placed
// definitions inheriting from the stage palette.
void RefreshStageInherit(CellLayer<cEdBlock>& cells);
void RefreshStageInherit(CellLayer<cEdChara>& cells);
void RefreshStageInherit(CellLayer<cEdItem>& cells);
