#include "data/EditState.h"

#include "data/Stage.h"
#include "framework/Log.h"
#include "framework/MessageBox.h"

#include <algorithm>
#include <new>

cStageEditState::cStageEditState()
{
    Reset();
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

// Slot i of a stack is element i of each of its lists; the lists hold the slots
// allocated so far, the valid ones first (newest at 0).
struct cStageEditState::Stack {
    CheckedVector<CheckedVector<cEdBlock>>& blocks;
    CheckedVector<CheckedVector<cEdChara>>& charas;
    CheckedVector<CheckedVector<cEdItem>>& items;
    CheckedVector<int32_t>& masks;
    int32_t& count;

    size_t Allocated() const { return masks.size(); }
    // Slot `last` moves to 0, slots 0 .. last - 1 one place up.
    void RotateToFront(size_t last)
    {
        std::rotate(blocks.begin(), blocks.begin() + last, blocks.begin() + last + 1);
        std::rotate(charas.begin(), charas.begin() + last, charas.begin() + last + 1);
        std::rotate(items.begin(), items.begin() + last, items.begin() + last + 1);
        std::rotate(masks.begin(), masks.begin() + last, masks.begin() + last + 1);
    }
    // Slot 0 moves to `last`, slots 1 .. last one place down.
    void RotateToBack(size_t last)
    {
        std::rotate(blocks.begin(), blocks.begin() + 1, blocks.begin() + last + 1);
        std::rotate(charas.begin(), charas.begin() + 1, charas.begin() + last + 1);
        std::rotate(items.begin(), items.begin() + 1, items.begin() + last + 1);
        std::rotate(masks.begin(), masks.begin() + 1, masks.begin() + last + 1);
    }
    void Release()
    {
        CheckedVector<CheckedVector<cEdBlock>>().swap(blocks);
        CheckedVector<CheckedVector<cEdChara>>().swap(charas);
        CheckedVector<CheckedVector<cEdItem>>().swap(items);
        CheckedVector<int32_t>().swap(masks);
        count = 0;
    }
};

namespace {

// Bytes per cell of the three layers: blocks, characters, items.
constexpr uint64_t kSnapshotCellBytes = 459 + 1381 + 453;

// Copies the visible cells of one layer; an empty source cell only empties the target.
template <typename T>
void CopyLayer(CheckedVector<T>& to, const CheckedVector<T>& from, const GridShape& shape)
{
    for (int32_t row = 0; row < shape.height; ++row)
        for (int32_t column = 0; column < shape.width; ++column) {
            const size_t index = static_cast<size_t>(CellIndex(column, row, shape.exponent));
            if (index >= to.size() || index >= from.size())
                continue;
            if (from[index].m_wGraphic != 0)
                to[index] = from[index];
            else
                to[index].m_wGraphic = 0;
        }
}

template <typename T>
void ApplyInheritCells(CheckedVector<T>& cells)
{
    for (T& cell : cells)
        if (!cell.IsEmpty())
            cell.ApplyInherit();
}

} // namespace

cStageEditState::Stack cStageEditState::StackOf(SnapshotStack which)
{
    if (which == SnapshotStack::Undo)
        return Stack{m_UndoBlocks, m_UndoCharas, m_UndoItems, m_UndoMasks, m_nUndoCount};
    return Stack{m_RedoBlocks, m_RedoCharas, m_RedoItems, m_RedoMasks, m_nRedoCount};
}

uint64_t cStageEditState::SnapshotBytes(int32_t pitch, int32_t height)
{
    return static_cast<uint64_t>(std::max(pitch, 0)) * static_cast<uint64_t>(std::max(height, 0)) *
           kSnapshotCellBytes;
}

void cStageEditState::ClearUndo()
{
    StackOf(SnapshotStack::Undo).Release();
    StackOf(SnapshotStack::Redo).Release();
    m_nUndoLimit = 0;
}

void cStageEditState::InitUndo(cStage& stage)
{
    ClearUndo();
    int32_t count = stage.m_nUndoCount;
    if (count <= 0)
        return;
    const uint64_t snapshot = SnapshotBytes(stage.m_nPitch, stage.m_nHeight);
    const uint64_t free = freeMemory ? freeMemory() : GetFreePhysMemory();
    if (free < snapshot + snapshot * static_cast<uint64_t>(count) * 2) {
        count = free <= snapshot || snapshot == 0 ? 0 : static_cast<int32_t>((free - snapshot) / (2 * snapshot));
        stage.m_nUndoCount = count;
        // 元に戻せる回数を %d回 に強制変更！
        DebugMesBoxF("\x8C\xB3\x82\xC9\x96\xDF\x82\xB9\x82\xE9\x89\xF1\x90\x94\x82\xF0 %d\x89\xF1 "
                     "\x82\xC9\x8B\xAD\x90\xA7\x95\xCF\x8D" "X\x81I",
                     count);
        if (count <= 0)
            return;
    }
    m_nUndoLimit = count;
}

bool cStageEditState::AllocateSlot(Stack& stack, const cStage& stage)
{
    const uint64_t snapshot = SnapshotBytes(stage.m_nPitch, stage.m_nHeight);
    const uint64_t free = freeMemory ? freeMemory() : GetFreePhysMemory();
    if (free < snapshot)
        return false;
    const size_t cells = static_cast<size_t>(std::max(stage.m_nPitch, 0)) * static_cast<size_t>(std::max(stage.m_nHeight, 0));
    try {
        stack.blocks.emplace_back(cells, cEdBlock());
        stack.charas.emplace_back(cells, cEdChara());
        stack.items.emplace_back(cells, cEdItem());
        stack.masks.push_back(0);
    } catch (const std::bad_alloc&) {
        // Keep the lists of equal length: drop a half-built slot.
        const size_t slots = stack.masks.size();
        stack.blocks.resize(std::min(stack.blocks.size(), slots));
        stack.charas.resize(std::min(stack.charas.size(), slots));
        stack.items.resize(std::min(stack.items.size(), slots));
        return false;
    }
    return true;
}

void cStageEditState::PushSnapshot(int32_t mask, SnapshotStack which, cStage& stage)
{
    int32_t limit = std::min(stage.m_nUndoCount, m_nUndoLimit);
    if (limit <= 0 || bTestPlayRunning)
        return;
    Stack stack = StackOf(which);
    stack.count = std::min(stack.count, limit);
    size_t slot = static_cast<size_t>(stack.count);  // the slot that becomes the newest
    bool grows = stack.count < limit;
    if (!grows) {
        slot = static_cast<size_t>(limit - 1);  // the oldest falls off
    } else if (slot >= stack.Allocated() && !AllocateSlot(stack, stage)) {
        // The history held so far is what memory allows: the undo count comes down to it.
        const Stack other = StackOf(which == SnapshotStack::Undo ? SnapshotStack::Redo : SnapshotStack::Undo);
        limit = std::max(stack.count, other.count);
        stage.m_nUndoCount = limit;
        m_nUndoLimit = limit;
        WriteLog("undo steps lowered to %d", limit);
        if (stack.count == 0)
            return;
        slot = static_cast<size_t>(stack.count - 1);
        grows = false;
    }
    stack.RotateToFront(slot);
    stack.masks[0] = mask;
    const GridShape shape = stage.Shape();
    if (mask & kMaskBlocks)
        CopyLayer(stack.blocks[0], stage.m_Blocks, shape);
    if (mask & kMaskCharas)
        CopyLayer(stack.charas[0], stage.m_Charas, shape);
    if (mask & kMaskItems)
        CopyLayer(stack.items[0], stage.m_Items, shape);
    if (grows)
        ++stack.count;
}

void cStageEditState::Restore(SnapshotStack from, cStage& stage)
{
    const int32_t limit = std::min(stage.m_nUndoCount, m_nUndoLimit);
    Stack stack = StackOf(from);
    if (limit <= 0 || stack.count <= 0)
        return;
    const int32_t mask = stack.masks[0];
    PushSnapshot(mask, from == SnapshotStack::Undo ? SnapshotStack::Redo : SnapshotStack::Undo, stage);
    // The push may have lowered the undo count; the newest snapshot is still slot 0.
    const GridShape shape = stage.Shape();
    if (mask & kMaskBlocks) {
        CopyLayer(stage.m_Blocks, stack.blocks[0], shape);
        ApplyInheritCells(stage.m_Blocks);
    }
    if (mask & kMaskCharas) {
        CopyLayer(stage.m_Charas, stack.charas[0], shape);
        ApplyInheritCells(stage.m_Charas);
    }
    if (mask & kMaskItems) {
        CopyLayer(stage.m_Items, stack.items[0], shape);
        ApplyInheritCells(stage.m_Items);
    }
    stack.RotateToBack(static_cast<size_t>(stack.count - 1));
    --stack.count;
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
