#pragma once
#include "palette/PaletteKinds.h"
#include "palette/PaletteModel.h"
#include "util/EdUtil.h"

#include <cstdint>

// Editing a definition: where it came from, what an apply writes back for each origin
// and the stepping through palette entries. One definition window is open at a time.

enum EditOrigin : int32_t {
    kEditPlaced = 0,         // an object placed in a stage cell
    kEditStagePalette = 1,   // a stage palette entry
    kEditCommonPalette = 2,  // a common palette entry
    kEditDefault = 3,        // the project's default definition
};

extern int32_t nEditSource;
extern int32_t nEditCell;  // the stage cell of a placed object being edited
extern cEdBlock* lpEditBlock;
extern cEdChara* lpEditChara;
extern cEdItem* lpEditItem;

// What the condition and command dialogs ask of the definition window they work for.
class cDefinitionWindow {
public:
    virtual ~cDefinitionWindow() = default;
    virtual int32_t DefinitionKind() const = 0;  // PaletteKind
    virtual int32_t CurrentPage() const = 0;
    // The item window's command chooser of its second page is open.
    virtual bool ItemCommandChooserOpen() const { return false; }
};

// The most recently constructed definition window of each kind; the constructor of a
// window takes its own slot and clears the other two; its destructor clears its slot.
extern cDefinitionWindow* lpCurBlockData;
extern cDefinitionWindow* lpCurCharaData;
extern cDefinitionWindow* lpCurItemData;
void SetCurrentDefinitionWindow(cDefinitionWindow* window, int32_t kind);
void ClearCurrentDefinitionWindow(cDefinitionWindow* window);

template <typename T>
T*& EditTargetOf();
template <>
inline cEdBlock*& EditTargetOf<cEdBlock>() { return lpEditBlock; }
template <>
inline cEdChara*& EditTargetOf<cEdChara>() { return lpEditChara; }
template <>
inline cEdItem*& EditTargetOf<cEdItem>() { return lpEditItem; }

// Sets the context for the object placed in `cell` of the stage; false when the cell
// holds none.
template <typename T>
bool BeginPlacedEdit(cStage& stage, int32_t cell)
{
    CellLayer<T>& cells = CellsOf<T>(stage);
    if (cell < 0 || static_cast<size_t>(cell) >= cells.size() || !cells.Shared(static_cast<size_t>(cell)))
        return false;
    // The cell's own record, which stays the cell's when the edit is applied.
    T* record = &cells.Edit(static_cast<size_t>(cell));
    nEditSource = kEditPlaced;
    nEditCell = cell;
    EditTargetOf<T>() = record;
    return true;
}

// The list copy a page of a palette entry works on; none for the other origins.
template <typename T>
CheckedVector<T> TakeListCopy(PaletteProject& p, int32_t origin)
{
    if (origin == kEditStagePalette)
        return StageListOf<T>(p.stage);
    if (origin == kEditCommonPalette)
        return CommonListOf<T>(p.common);
    return CheckedVector<T>();
}

// Sets the context for a palette entry (origins 1 and 2): the selection becomes the
// entry and the pen takes a plain copy of it. False when the index is not an entry.
template <typename T>
bool BeginPaletteEdit(PaletteProject& p, int32_t palette, int32_t index)
{
    CheckedVector<T>& list = PaletteListOf<T>(p, palette);
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return false;
    nEditSource = palette == kStagePalette ? kEditStagePalette : kEditCommonPalette;
    EditTargetOf<T>() = &list[static_cast<size_t>(index)];
    p.state.m_nSelPalette = palette;
    p.state.m_nSelIndex = index;
    CheckedVector<T>& pen = PenListOf<T>(p.state);
    if (pen.empty())
        pen.resize(1);
    pen[0] = list[static_cast<size_t>(index)];
    p.state.m_nPatternWidth = 1;
    p.state.m_nPatternHeight = 1;
    return true;
}

// Writes the working copy back by the origin (the list copy for palette entries).
template <typename T>
void ApplyEdit(PaletteProject& p, const T& working, CheckedVector<T>& listCopy)
{
    T* target = EditTargetOf<T>();
    switch (nEditSource) {
    case kEditPlaced: {
        p.SaveUndo(LayerMaskOfKind(KindOf<T>()));
        // Through the cells, so that the undo step keeps the cell as it was.
        CellLayer<T>& cells = CellsOf<T>(p.stage);
        if (target && nEditCell >= 0 && static_cast<size_t>(nEditCell) < cells.size())
            cells.Edit(static_cast<size_t>(nEditCell)) = working;
        p.state.bStageModified = 1;
        break;
    }
    case kEditStagePalette:
        listCopy.CheckedAt(p.state.m_nSelIndex) = working;
        StageListOf<T>(p.stage) = listCopy;
        RefreshStageInheritFor<T>(p.stage);
        p.state.bStageModified = 1;
        break;
    case kEditCommonPalette:
        listCopy.CheckedAt(p.state.m_nSelIndex) = working;
        CommonListOf<T>(p.common) = listCopy;
        ApplyStageInheritFor<T>(p.stage);
        p.state.bCommonPaletteModified = 1;
        break;
    case kEditDefault:
        if (target)
            *target = working;
        break;
    default: break;
    }
}

// "←" (-1) and "→" (+1): the working copy goes into the list copy, the selection wraps
// over 1 .. count - 1 and the working copy becomes the new entry. False when the list
// has no entry to step to.
template <typename T>
bool StepEdit(PaletteProject& p, T& working, CheckedVector<T>& listCopy, int32_t step)
{
    int32_t& index = p.state.m_nSelIndex;
    listCopy.CheckedAt(index) = working;
    if (listCopy.size() < 2)
        return false;
    AddWrap(&index, step, 1, static_cast<int32_t>(listCopy.size()) - 1);
    EditTargetOf<T>() = &listCopy[static_cast<size_t>(index)];
    working = listCopy[static_cast<size_t>(index)];
    return true;
}

// After a palette entry's window closed: the pen takes the entry as it now is, with
// the placing inheritance default of its palette.
template <typename T>
void PenFromEditedEntry(PaletteProject& p)
{
    if (nEditSource != kEditStagePalette && nEditSource != kEditCommonPalette)
        return;
    const int32_t palette = nEditSource == kEditStagePalette ? kStagePalette : kCommonPalette;
    cPaletteModel model(p, palette, KindOf<T>());
    model.TakeSelection();
}
