/*
 * Holds the editing context that the definition windows share; taking a slot for one kind of
 * window empties the other two.
 */
#include "palette/EditModel.h"

int32_t nEditSource = kEditPlaced;
int32_t nEditCell = -1;
cEdBlock* lpEditBlock = nullptr;
cEdChara* lpEditChara = nullptr;
cEdItem* lpEditItem = nullptr;

cDefinitionWindow* lpCurBlockData = nullptr;
cDefinitionWindow* lpCurCharaData = nullptr;
cDefinitionWindow* lpCurItemData = nullptr;

void SetCurrentDefinitionWindow(cDefinitionWindow* window, int32_t kind)
{
    lpCurBlockData = kind == kPaletteBlocks ? window : nullptr;
    lpCurCharaData = kind == kPaletteCharas ? window : nullptr;
    lpCurItemData = kind == kPaletteItems ? window : nullptr;
}

void ClearCurrentDefinitionWindow(cDefinitionWindow* window)
{
    // Compares first, so a window destroyed late cannot clear a slot that a newer one has taken.
    for (cDefinitionWindow** slot : {&lpCurBlockData, &lpCurCharaData, &lpCurItemData})
        if (*slot == window)
            *slot = nullptr;
}
