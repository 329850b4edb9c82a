/*
 * Carries out the palette commands on one list, chosen by palette flag and kind. The members of
 * cPaletteModel hold no entries themselves: they go through ByKind to a template that edits the
 * list in the stage or the common palette. Selection, pen and held copy live in the shared
 * cStageEditState, so two models on the same project see each other's changes. Insert and delete
 * first edit the list, then re-apply inheritance, then shift the stored positions that the edit
 * displaced.
 */
#include "palette/PaletteModel.h"

#include "palette/PaletteKinds.h"

#include <algorithm>

void PaletteProject::SaveUndo(int32_t mask)
{
    // An installed handler replaces the default snapshot, so it has to store the undo step itself.
    if (saveUndo) {
        saveUndo(mask);
        return;
    }
    state.SaveUndo(mask, stage);
}

void PaletteProject::Beep() const
{
    // Calling an empty std::function throws, so a project without a beep handler stays silent
    // instead.
    if (beep)
        beep();
}

int32_t PaletteCellAt(int32_t x, int32_t y, int32_t topRow)
{
    // With x 70, y 40 and topRow 3 the cell is 2 + (1 + 3) * 8 = 34. The column is not limited: x
    // 256 gives column 8, the same index as the first cell of the next row, so callers keep x
    // inside the eight columns.
    return x / kPaletteCellDots + (y / kPaletteCellDots + topRow) * kPaletteColumns;
}

int32_t PaletteLastRow(int32_t count)
{
    // Subtracting 1 keeps a full row from opening an empty one: 8 entries give row 0 and 9 give
    // row 1. An empty list gives 0.
    return count > 0 ? (count - 1) / kPaletteColumns : 0;
}

bool PalettePopupEnabled(uint16_t command, int32_t index, int32_t copyHeld, int32_t cut)
{
    // Entry 0 accepts none of the commands that act on the clicked entry; only the two append
    // commands remain for it. A cut entry can be inserted or appended but not pasted over another,
    // because PasteEntry does not remove the source while InsertCopiedEntry does.
    switch (command) {
    case ID_PLT_EDIT:
    case ID_PLT_CUT:
    case ID_PLT_COPY:
    case ID_PLT_INSERT_NEW:
    case ID_PLT_DELETE: return index != 0;
    case ID_PLT_PASTE: return index != 0 && copyHeld && !cut;
    case ID_PLT_INSERT_COPIED: return index != 0 && copyHeld;
    case ID_PLT_APPEND_COPIED: return copyHeld != 0;
    case ID_PLT_APPEND_NEW: return true;
    default: return false;
    }
}

namespace {

template <typename T>
int32_t Count(const CheckedVector<T>& list)
{
    return static_cast<int32_t>(list.size());
}

// Objects inheriting from the palette take their values from the entries now at their numbers.
template <typename T>
void ReapplyInheritOf(PaletteProject& p, int32_t palette)
{
    if (palette == kStagePalette)
        RefreshStageInheritFor<T>(p.stage);
    else
        ApplyStageInheritFor<T>(p.stage);
}

template <typename T>
void TakeSelectionOf(PaletteProject& p, int32_t palette)
{
    cStageEditState& s = p.state;
    // An index of -1 means that nothing is selected, and the pen keeps its present content.
    if (s.m_nSelIndex == -1)
        return;
    CheckedVector<T>& list = PaletteListOf<T>(p, palette);
    CheckedVector<T>& pen = PenListOf<T>(s);
    // The pen may have no element yet, and the code below writes to element 0.
    if (pen.empty())
        pen.resize(1);
    if (s.m_nSelIndex < Count(list) && s.m_nSelIndex >= 0) {
        // The pen gets a copy of the entry first; SetInherit then records the entry's position as
        // the source, with the source kind and ticks the project options hold for placing from
        // this palette.
        pen[0] = list[static_cast<size_t>(s.m_nSelIndex)];
        const int32_t situation =
            palette == kCommonPalette ? cPrjOption::kSituationCommonToPlaced : cPrjOption::kSituationStageToPlaced;
        const int32_t type = KindOf<T>();
        SetInherit(&pen[0], type, p.options.m_nSource[situation][type], s.m_nSelIndex, p.options.Ticks(situation, type));
    } else {
        // A selection beyond the list, for example index 7 after shrinking to 5 entries, falls
        // back to entry 0. The pen then takes a plain copy, without the SetInherit step.
        s.m_nSelIndex = 0;
        if (!list.empty())
            pen[0] = list[0];
    }
    // The pen now holds one definition, so a larger pattern size left from before would no longer
    // match it.
    s.m_nPatternWidth = 1;
    s.m_nPatternHeight = 1;
}

template <typename T>
void CopyEntryOf(PaletteProject& p, int32_t palette, int32_t index)
{
    CheckedVector<T>& list = PaletteListOf<T>(p, palette);
    // The holder owns a separate object, so the copy outlives a move or removal of the entry it
    // came from.
    CopyHolderOf<T>(p.state).reset(new T(list.CheckedAt(index)));
}

template <typename T>
void PasteEntryOf(PaletteProject& p, int32_t palette, int32_t index)
{
    CheckedVector<T>& list = PaletteListOf<T>(p, palette);
    const auto& copy = CopyHolderOf<T>(p.state);
    if (list.empty() || !copy)
        return;
    // The clamp lets the appending index work for a paste too: with 12 entries, index 999 becomes
    // 11, the entry that InsertNewEntry has just appended.
    index = std::clamp(index, 0, Count(list) - 1);
    T& entry = list[static_cast<size_t>(index)];
    entry = *copy;
    // A common entry keeps no inheritance at all, and a stage entry must not inherit from its own
    // palette. A stage entry whose copy inherits from the common palette keeps that link.
    if (palette == kCommonPalette || entry.m_cInheritKind == kInheritStage)
        entry.m_cInheritKind = kInheritNone;
    ReapplyInheritOf<T>(p, palette);
}

template <typename T>
bool InsertNewEntryOf(PaletteProject& p, int32_t palette, int32_t index)
{
    CheckedVector<T>& list = PaletteListOf<T>(p, palette);
    // Entry 0 is not counted, so the list is refused once it has 1000 elements.
    if (Count(list) - 1 >= kMaxPaletteEntries) {
        p.Beep();
        return false;
    }
    const T& fresh = DefaultDefinitionOf<T>(p.options);
    if (index < 0 || index >= Count(list))
        list.push_back(fresh);
    else
        list.insert(list.begin() + index, fresh);
    if (palette == kStagePalette) {
        // An index past the end was appended, and the clamp against the new count finds that last
        // element. The new entry's inheritance source number is its own position.
        const int32_t at = std::clamp(index, 0, Count(list) - 1);
        const int32_t type = KindOf<T>();
        SetInherit(&list[static_cast<size_t>(at)], type, p.options.m_nSource[cPrjOption::kSituationStage][type], at,
                   p.options.Ticks(cPrjOption::kSituationStage, type));
    }
    ReapplyInheritOf<T>(p, palette);
    cStageEditState& s = p.state;
    // The copied entry moved one place if the insertion was at or before it: source 5 becomes 6
    // after an insertion at 3. Appending with 999 leaves it alone. InsertCopiedEntry relies on
    // this to delete the right entry of a cut.
    if (s.m_bCopyHeld && s.m_nCopySourcePalette == palette && s.m_nCopySourceIndex >= index)
        ++s.m_nCopySourceIndex;
    return true;
}

template <typename T>
void DeleteEntryOf(PaletteProject& p, int32_t palette, int32_t index)
{
    CheckedVector<T>& list = PaletteListOf<T>(p, palette);
    if (index < 0 || index >= Count(list))
        return;
    list.erase(list.begin() + index);
    ReapplyInheritOf<T>(p, palette);
    cStageEditState& s = p.state;
    if (s.m_bCopyHeld && s.m_nCopySourcePalette == palette) {
        // Removing the source ends the pending copy or cut; removing an earlier entry moves the
        // source down by one.
        if (index == s.m_nCopySourceIndex) {
            s.m_bCopyHeld = 0;
            s.m_bCut = 0;
        } else if (index < s.m_nCopySourceIndex) {
            --s.m_nCopySourceIndex;
        }
    }
    // Only a selection in this palette is displaced. Deleting entry 3 turns selection 7 into 6,
    // and the pen is retaken because its inheritance source holds the old number. Deleting the
    // selected entry itself selects entry 0.
    if (s.m_nSelIndex > 0 && s.m_nSelPalette == palette) {
        if (index == s.m_nSelIndex) {
            s.m_nSelIndex = 0;
            TakeSelectionOf<T>(p, palette);
        } else if (index < s.m_nSelIndex) {
            --s.m_nSelIndex;
            TakeSelectionOf<T>(p, palette);
        }
    }
}

template <typename T>
void SetCountOf(PaletteProject& p, int32_t palette, int32_t count)
{
    // The count leaves out entry 0, so the list gets count + 1 elements; a request for 0 is raised
    // to 1 and leaves two.
    count = std::clamp(count, 1, kMaxPaletteEntries);
    CheckedVector<T>& list = PaletteListOf<T>(p, palette);
    const int32_t oldCount = Count(list);
    while (Count(list) > count + 1)
        list.pop_back();
    while (Count(list) < count + 1)
        list.push_back(DefaultDefinitionOf<T>(p.options));
    if (palette == kCommonPalette) {
        ApplyStageInheritFor<T>(p.stage);
        p.state.bCommonPaletteModified = 1;
    } else {
        const int32_t type = KindOf<T>();
        // Only entries added by this call get a source. After shrinking, oldCount is not below the
        // new size and the loop does not run.
        for (int32_t i = oldCount; i < Count(list); ++i)
            SetInherit(&list[static_cast<size_t>(i)], type, p.options.m_nSource[cPrjOption::kSituationStage][type], i,
                       p.options.Ticks(cPrjOption::kSituationStage, type));
        RefreshStageInheritFor<T>(p.stage);
        p.state.bStageModified = 1;
    }
    // The source position of a held copy may no longer exist after the resize.
    p.state.ClearPaletteCopy();
}

template <typename T>
void RunDataMoveOf(cPaletteModel& model, int32_t first, int32_t last, int32_t destination, int32_t op)
{
    PaletteProject& p = model.Project();
    CheckedVector<T>& list = PaletteListOf<T>(p, model.Palette());
    // The destination counts positions before the removal: moving 2 to 3 to destination 6 takes
    // out two entries and puts them back at 4 and 5, just before the former entry 6.
    MoveEntries(list, first, last, destination, op);
    if (p.state.m_nSelIndex >= Count(list))
        p.state.m_nSelIndex = Count(list) - 1;
    ReapplyInheritOf<T>(p, model.Palette());
    p.state.ClearPaletteCopy();
    model.SetModified();
}

}  // namespace

cPaletteModel::cPaletteModel(PaletteProject& project, int32_t palette, int32_t kind)
    : m_Project(project), m_nPalette(palette), m_nKind(kind)
{
}

int32_t cPaletteModel::GetCount() const
{
    return ByKind(m_nKind, [&](auto* tag) { return Count(PaletteListOf<Tag<decltype(tag)>>(m_Project, m_nPalette)); });
}

std::string cPaletteModel::NameAt(int32_t index) const
{
    return ByKind(m_nKind, [&](auto* tag) {
        const auto& list = PaletteListOf<Tag<decltype(tag)>>(m_Project, m_nPalette);
        return index >= 0 && index < Count(list) ? list[static_cast<size_t>(index)].m_strName : std::string();
    });
}

bool cPaletteModel::SelectionIsHere() const
{
    return m_Project.state.m_nSelPalette == m_nPalette;
}

bool cPaletteModel::SelectAt(int32_t index)
{
    if (index < 0 || index >= GetCount())
        return false;
    // The state has to be set before TakeSelection, which reads the index from it.
    m_Project.state.m_nSelPalette = m_nPalette;
    m_Project.state.m_nSelIndex = index;
    TakeSelection();
    return true;
}

void cPaletteModel::TakeSelection()
{
    ByKind(m_nKind, [&](auto* tag) { TakeSelectionOf<Tag<decltype(tag)>>(m_Project, m_nPalette); });
}

void cPaletteModel::CopyEntry(int32_t index)
{
    ByKind(m_nKind, [&](auto* tag) { CopyEntryOf<Tag<decltype(tag)>>(m_Project, m_nPalette, index); });
}

void cPaletteModel::CopyCommand(int32_t index, int32_t cut)
{
    // A cut removes nothing yet. It only marks the source, and InsertCopiedEntry deletes it once
    // the copy has a new place.
    CopyEntry(index);
    cStageEditState& s = m_Project.state;
    s.m_bCopyHeld = 1;
    s.m_bCut = cut;
    s.m_nCopySourceIndex = index;
    s.m_nCopySourcePalette = m_nPalette;
}

void cPaletteModel::PasteEntry(int32_t index)
{
    ByKind(m_nKind, [&](auto* tag) { PasteEntryOf<Tag<decltype(tag)>>(m_Project, m_nPalette, index); });
}

bool cPaletteModel::InsertNewEntry(int32_t index)
{
    return ByKind(m_nKind, [&](auto* tag) { return InsertNewEntryOf<Tag<decltype(tag)>>(m_Project, m_nPalette, index); });
}

bool cPaletteModel::InsertCopiedEntry(int32_t index, cPaletteModel& other)
{
    cStageEditState& s = m_Project.state;
    if (!s.m_bCopyHeld)
        return false;
    // A full list stops here with the copy still held, so a cut loses nothing.
    if (!InsertNewEntry(index))
        return false;
    PasteEntry(index);
    // The source index is read after the insertion because that may have shifted it. Cutting 5 and
    // inserting at 3 in the same palette makes the source 6, and entry 6 is deleted after the
    // paste.
    if (s.m_bCut) {
        if (s.m_nCopySourcePalette == m_nPalette)
            DeleteEntry(s.m_nCopySourceIndex);
        else
            other.DeleteEntry(s.m_nCopySourceIndex);
    }
    // A plain copy is used up as well, so a second insertion needs a new copy command.
    s.m_bCopyHeld = 0;
    s.m_bCut = 0;
    return true;
}

void cPaletteModel::DeleteEntry(int32_t index)
{
    ByKind(m_nKind, [&](auto* tag) { DeleteEntryOf<Tag<decltype(tag)>>(m_Project, m_nPalette, index); });
}

void cPaletteModel::SetCount(int32_t count)
{
    ByKind(m_nKind, [&](auto* tag) { SetCountOf<Tag<decltype(tag)>>(m_Project, m_nPalette, count); });
    Refresh();
}

void ValidateWithInheritance(PaletteProject& p)
{
    // The checks of inheritance sources measure the lists as they are now.
    ValidationContext& context = CurrentValidationContext();
    context.commonPalette = PaletteSizesOf(p.common.Lists());
    context.stagePalette = PaletteSizesOf(p.stage.Palette());
    p.stage.ValidateAll(1);
    p.common.ValidateAll(1);
}

void cPaletteModel::Refresh()
{
    // Validation comes first so that the pen copies the entry as validation left it.
    ValidateWithInheritance(m_Project);
    TakeSelection();
}

void cPaletteModel::SetModified()
{
    if (m_nPalette == kStagePalette)
        m_Project.state.bStageModified = 1;
    else
        m_Project.state.bCommonPaletteModified = 1;
}

void RunDataMove(cPaletteModel& model, int32_t first, int32_t last, int32_t destination, int32_t op)
{
    ByKind(model.Kind(), [&](auto* tag) { RunDataMoveOf<Tag<decltype(tag)>>(model, first, last, destination, op); });
}
