#include "data/EditState.h"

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
