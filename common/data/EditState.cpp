/*
 * Holds the editing state of the stage and world map views and runs the stage's undo and redo. A
 * step starts out empty: SaveUndo pushes it and Attach points the stage's cell layers at it, so
 * later cell changes fill it and add to m_nHistoryBytes through a tally pointer. Undo and Redo
 * both go through Restore, which takes the newest step off one stack, writes its cells back and
 * collects the overwritten ones in a new step of the other. InitUndo has to run first, since
 * pushes store nothing while the limit is 0. The world map state only has its reset here.
 */
#include "data/EditState.h"

#include "data/Stage.h"
#include "framework/Log.h"

#include <algorithm>
#include <type_traits>

cStageEditState::cStageEditState()
{
    Reset();
}

cStageEditState::~cStageEditState()
{
    ClearUndo();
}

void cStageEditState::Reset()
{
    m_bStageOpen = 0;
    bStageModified = 0;
    bCommonPaletteModified = 0;
    m_bWorldMapModified = 0;
    m_nLayer = 0;
    m_nUserLayer = 0;
    m_nPenTool = 0;
    m_nViewMode = 0;
    m_nPaletteClickMode = 0;
    m_nSelPalette = 0;
    m_nSelIndex = 0;
    m_nPickColumn = -1;
    m_nPickRow = -1;
    m_nPatternWidth = 1;
    m_nPatternHeight = 1;
    m_bDragging = 0;
    m_bCopyHeld = 0;
    m_nCopySourceIndex = 0;
    m_nCopySourcePalette = 0;
    m_bCut = 0;
    m_nPreviewColumn = 0;
    m_nPreviewRow = 0;
    m_pCopyBlock.reset();
    m_pCopyChara.reset();
    m_pCopyItem.reset();
    m_PenBlocks.assign(1, cEdBlock());
    m_PenCharas.assign(1, cEdChara());
    m_PenItems.assign(1, cEdItem());
    m_strStagePath.clear();
}

void cStageEditState::ResetKeepingStage()
{
    // m_bWorldMapModified is not among the flags saved here, so it falls back to 0.
    std::string path = m_strStagePath;
    const int32_t open = m_bStageOpen;
    const int32_t modified = bStageModified;
    const int32_t commonModified = bCommonPaletteModified;
    Reset();
    m_strStagePath = std::move(path);
    m_bStageOpen = open;
    bStageModified = modified;
    bCommonPaletteModified = commonModified;
}

// ---------------------------------------------------------------- layers and tools

void cStageEditState::SetLayer(int32_t layer)
{
    if (layer >= 0 && layer <= 2) {
        // The selection of the layer being left goes into its slot and that of the new layer comes
        // out. Leaving layer 0 with index 12 and a 3 by 2 pattern for an untouched layer 2 gives
        // index 0 and 1 by 1; going back brings 12 and 3 by 2 again. m_nLayer is public, so its
        // range is checked before it indexes the slots.
        if (layer != m_nLayer && m_nLayer >= 0 && m_nLayer <= 2) {
            cSelectRect& from = m_LayerSlots[m_nLayer];
            from.y = m_nSelIndex;
            from.width = m_nPatternWidth;
            from.height = m_nPatternHeight;
            const cSelectRect& to = m_LayerSlots[layer];
            m_nSelIndex = to.y;
            m_nPatternWidth = to.width;
            m_nPatternHeight = to.height;
        }
        m_nLayer = layer;
        SetPenTool(m_nPenTool);
        // Runs after the layer, selection and view mode are set, so the callback sees the new
        // state; it also runs when the layer was already current.
        if (onLayerChanged)
            onLayerChanged(layer);
    }
    ClearPaletteCopy();
}

void cStageEditState::SetUserLayer(int32_t layer)
{
    m_nUserLayer = layer;
    SetLayer(layer);
}

void cStageEditState::SetLayerForEdit(int32_t layer)
{
    m_nUserLayer = m_nLayer;
    SetLayer(layer);
}

void cStageEditState::NextLayer()
{
    SetUserLayer(m_nLayer + 1 > 2 ? 0 : m_nLayer + 1);
}

void cStageEditState::SetPenTool(int32_t tool)
{
    m_nPenTool = tool;
    // A tool outside 0 to 4 is stored but leaves the view mode as it was.
    if (tool >= 0 && tool <= 3)
        m_nViewMode = tool;
    else if (tool == 4)
        m_nViewMode = 3;
}

void cStageEditState::SetPaletteClickMode(int32_t mode)
{
    m_nPaletteClickMode = mode;
    ClearPaletteCopy();
}

void cStageEditState::ClearPaletteCopy()
{
    m_bCopyHeld = 0;
    m_bCut = 0;
    m_pCopyBlock.reset();
    m_pCopyChara.reset();
    m_pCopyItem.reset();
}

// ---------------------------------------------------------------- undo and redo

namespace {

// What a step keeps of a layer for each cell it changed, and the records the cells hold.
template <typename T>
uint64_t EntryBytes(const CellLayer<T>&)
{
    return sizeof(typename decltype(CellChanges<T>::cells)::value_type);
}
template <typename T>
uint64_t HeldRecordBytes(const CellLayer<T>& cells)
{
    return cells.HeldRecordCount() * sizeof(SharedCell<T>);
}

template <typename T>
std::shared_ptr<CellChanges<T>> ChangesFor(int32_t mask, int32_t bit)
{
    return (mask & bit) ? std::make_shared<CellChanges<T>>() : nullptr;
}

// Every placed cell of the layer takes the current inheritance.
template <typename T>
void ApplyInheritToCells(CellLayer<T>& cells)
{
    cells.ForEachHeldRecord([](T& cell) {
        if (!cell.IsEmpty())
            cell.ApplyInherit();
    });
}

} // namespace

uint64_t cUndoStep::Bytes() const
{
    return sizeof(*this) + (blocks ? blocks->Bytes() : 0) + (charas ? charas->Bytes() : 0) +
           (items ? items->Bytes() : 0);
}

void cUndoStep::TallyInto(uint64_t* total)
{
    if (blocks)
        blocks->tally = total;
    if (charas)
        charas->tally = total;
    if (items)
        items->tally = total;
}

CheckedVector<cUndoStep>& cStageEditState::StepsOf(SnapshotStack which)
{
    return which == SnapshotStack::Undo ? m_UndoSteps : m_RedoSteps;
}

int32_t& cStageEditState::CountOf(SnapshotStack which)
{
    return which == SnapshotStack::Undo ? m_nUndoCount : m_nRedoCount;
}

uint64_t cStageEditState::SnapshotBytes(const cStage& stage, int32_t pitch, int32_t height)
{
    // Negative sizes count as 0 instead of turning into huge unsigned values, and widening before
    // the multiplication keeps a large grid from overflowing 32 bits.
    const uint64_t cells = static_cast<uint64_t>(std::max(pitch, 0)) * static_cast<uint64_t>(std::max(height, 0));
    return cells * (EntryBytes(stage.BlockCells()) + EntryBytes(stage.CharaCells()) + EntryBytes(stage.ItemCells())) +
           HeldRecordBytes(stage.BlockCells()) + HeldRecordBytes(stage.CharaCells()) +
           HeldRecordBytes(stage.ItemCells());
}

// The subtraction is capped so the unsigned total cannot wrap: taking 120 off 100 leaves 0. The
// change sets are shared and may outlive the step, so their tally is cut to stop them adding to a
// total that no longer counts them.
void cStageEditState::Uncount(cUndoStep& step)
{
    m_nHistoryBytes -= std::min(m_nHistoryBytes, step.Bytes());
    step.TallyInto(nullptr);
}

void cStageEditState::DropSteps(CheckedVector<cUndoStep>& steps, size_t first)
{
    if (first >= steps.size())
        return;
    for (size_t i = first; i < steps.size(); ++i)
        Uncount(steps[i]);
    if (first == 0)
        CheckedVector<cUndoStep>().swap(steps);
    else
        steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(first), steps.end());
}

void cStageEditState::ClearUndo()
{
    DropSteps(m_UndoSteps, 0);
    DropSteps(m_RedoSteps, 0);
    m_nHistoryBytes = 0;
    m_nUndoCount = 0;
    m_nRedoCount = 0;
    m_nUndoLimit = 0;
    m_nHistoryBudget = 0;
}

void cStageEditState::InitUndo(cStage& stage)
{
    ClearUndo();
    if (stage.m_nUndoCount <= 0)
        return;
    const uint64_t own = SnapshotBytes(stage, stage.m_nPitch, stage.m_nHeight);
    const uint64_t free = freeMemory ? freeMemory() : GetFreePhysMemory();
    // With 500 MB free and 40 MB for the stage's own step the budget is 460 MB. With less free
    // than the own step it is 0, and then a push still keeps its new step.
    m_nHistoryBudget = free > own ? free - own : 0;
    m_nUndoLimit = stage.m_nUndoCount;
}

void cStageEditState::KeepWithinBudget(SnapshotStack pushed)
{
    const SnapshotStack other = pushed == SnapshotStack::Undo ? SnapshotStack::Redo : SnapshotStack::Undo;
    for (const SnapshotStack which : {pushed, other}) {
        CheckedVector<cUndoStep>& steps = StepsOf(which);
        // The pushed stack keeps at least its new step, while the other may be emptied. With a
        // budget of 100 and steps of 50, 40 and 30, newest first, the 30 goes and 90 stays.
        const size_t kept = which == pushed ? 1 : 0;
        while (m_nHistoryBytes > m_nHistoryBudget && steps.size() > kept)
            DropSteps(steps, steps.size() - 1);
        int32_t& count = CountOf(which);
        count = std::min(count, static_cast<int32_t>(steps.size()));
    }
}

// With a limit of 3 and three reachable steps, min(3, 2) keeps the two newest and the new step
// makes three again. With one reachable step out of three, the two unreachable ones go. The
// returned pointer holds only until the stack changes again.
cUndoStep* cStageEditState::PushStep(int32_t mask, SnapshotStack which, const cStage& stage)
{
    const int32_t limit = std::min(stage.m_nUndoCount, m_nUndoLimit);
    if (limit <= 0 || bTestPlayRunning)
        return nullptr;
    CheckedVector<cUndoStep>& steps = StepsOf(which);
    int32_t& count = CountOf(which);
    // Steps past the count are out of reach; at the limit the oldest falls off.
    DropSteps(steps, static_cast<size_t>(std::clamp(std::min(count, limit - 1), 0, limit)));
    cUndoStep step;
    step.mask = mask;
    step.blocks = ChangesFor<cEdBlock>(mask, kMaskBlocks);
    step.charas = ChangesFor<cEdChara>(mask, kMaskCharas);
    step.items = ChangesFor<cEdItem>(mask, kMaskItems);
    // The starting size is added by hand below; growth after that arrives through the tally.
    step.TallyInto(&m_nHistoryBytes);
    m_nHistoryBytes += step.Bytes();
    steps.insert(steps.begin(), std::move(step));
    count = static_cast<int32_t>(steps.size());
    KeepWithinBudget(which);
    return &steps[0];
}

// Recorder 0 of a layer serves undo and recorder 1 redo. The search is per layer because a step
// covers only its mask: with a character step on top of a block step, block changes must still go
// to the block step below, or undoing it would miss them.
void cStageEditState::Attach(cStage& stage, const cUndoStep* only)
{
    // Per layer the newest reachable step of a stack that holds it.
    auto newest = [this](SnapshotStack which, int32_t bit) -> const cUndoStep* {
        const CheckedVector<cUndoStep>& steps = StepsOf(which);
        const size_t count = std::min(steps.size(), static_cast<size_t>(std::max(CountOf(which), 0)));
        for (size_t i = 0; i < count; ++i)
            if (steps[i].mask & bit)
                return &steps[i];
        return nullptr;
    };
    auto attach = [&](auto& cells, int32_t bit, auto member) {
        const std::remove_cvref_t<decltype(cUndoStep().*member)> none;
        if (only) {
            cells.RecordInto(0, (only->mask & bit) ? only->*member : none);
            cells.RecordInto(1, none);
            return;
        }
        const cUndoStep* undo = newest(SnapshotStack::Undo, bit);
        const cUndoStep* redo = newest(SnapshotStack::Redo, bit);
        cells.RecordInto(0, undo ? undo->*member : none);
        cells.RecordInto(1, redo ? redo->*member : none);
    };
    attach(stage.BlockCells(), kMaskBlocks, &cUndoStep::blocks);
    attach(stage.CharaCells(), kMaskCharas, &cUndoStep::charas);
    attach(stage.ItemCells(), kMaskItems, &cUndoStep::items);
}

void cStageEditState::SaveUndo(int32_t mask, cStage& stage)
{
    // This may store nothing, for example during a test play. The redo steps go all the same, and
    // Attach must still run so that the layers stop recording into them.
    PushStep(mask, SnapshotStack::Undo, stage);
    // An edit leaves nothing to redo.
    m_nRedoCount = 0;
    DropSteps(m_RedoSteps, 0);
    Attach(stage, nullptr);
}

void cStageEditState::Restore(SnapshotStack from, cStage& stage)
{
    const int32_t limit = std::min(stage.m_nUndoCount, m_nUndoLimit);
    CheckedVector<cUndoStep>& steps = StepsOf(from);
    int32_t& count = CountOf(from);
    if (limit <= 0 || count <= 0 || steps.empty())
        return;
    // Taken off its stack first, so that PushStep, which may drop steps of both stacks to meet the
    // budget, cannot reach it.
    cUndoStep step = std::move(steps[0]);
    steps.erase(steps.begin());
    Uncount(step);
    --count;
    // The cells about to change are kept in a new step of the other stack, and only there.
    static const cUndoStep kNoStep;
    const SnapshotStack to = from == SnapshotStack::Undo ? SnapshotStack::Redo : SnapshotStack::Undo;
    // Recording into the older steps has to stop here: a step lacking one of these cells would
    // keep the value being undone as its earlier state, and a later undo would bring that value
    // back. When PushStep stores nothing, kNoStep with its mask of 0 makes the layers record
    // nowhere.
    const cUndoStep* other = PushStep(step.mask, to, stage);
    Attach(stage, other ? other : &kNoStep);
    if (step.blocks)
        stage.BlockCells().Restore(*step.blocks);
    if (step.charas)
        stage.CharaCells().Restore(*step.charas);
    if (step.items)
        stage.ItemCells().Restore(*step.items);
    // The step is let go first, so that the records it shared with the cells are theirs alone.
    const int32_t mask = step.mask;
    step = cUndoStep();
    if (mask & kMaskBlocks)
        ApplyInheritToCells(stage.BlockCells());
    if (mask & kMaskCharas)
        ApplyInheritToCells(stage.CharaCells());
    if (mask & kMaskItems)
        ApplyInheritToCells(stage.ItemCells());
    Attach(stage, nullptr);
}

void cStageEditState::Undo(cStage& stage)
{
    Restore(SnapshotStack::Undo, stage);
}

void cStageEditState::Redo(cStage& stage)
{
    Restore(SnapshotStack::Redo, stage);
}

// ---------------------------------------------------------------- world map

cWorldMapEditState::cWorldMapEditState()
    : m_ChipPattern(static_cast<size_t>(kPatternColumns * kPatternRows), 0)
{
    Reset(nullptr);
}

// The chip pattern and mode slot 0 are left as they are, and so is the current event when nothing
// can be selected. The clipboard's event also stays, but its held flag goes off.
void cWorldMapEditState::Reset(const cWorldMap* map)
{
    m_nPaletteMode = 0;
    m_nTool = 0;
    m_nPickState = 0;
    m_bClipboardHeld = 0;
    m_bPickActive = 0;
    m_nSelIndex = 0;
    m_nTemplateRow = 0;
    m_nPickColumn = -1;
    m_nPickRow = -1;
    m_nPatternWidth = 1;
    m_nPatternHeight = 1;
    m_bDragging = 0;
    ModeSlot& events = m_ModeSlots[1];
    // A map whose template list is empty has nothing to select either.
    if (map && !map->m_Events.empty() && !map->m_Templates.empty()) {
        events.selIndex = 0;
        events.templateRow = 0;
        events.patternWidth = 1;
        events.patternHeight = 1;
        m_CurrentEvent = map->m_Templates[static_cast<size_t>(events.selIndex)];
    } else {
        events.selIndex = -1;
        events.templateRow = -1;
        events.patternWidth = 0;
        events.patternHeight = 0;
    }
    m_UndoCells.clear();
    m_UndoEvents.clear();
    m_RedoCells.clear();
    m_RedoEvents.clear();
}
