#pragma once
#include "data/EditState.h"
#include "data/Stage.h"
#include "stage/Progress.h"

#include <array>
#include <cstdint>
#include <string>

// The arithmetic of the stage settings and stage options, apart from their windows.

// Columns or rows the camera never shows beyond the four scroll limits (left, right,
// top, bottom) of a stage of w x h cells; each limit is first bounded by the size.
std::array<int32_t, 4> HiddenWidths(int32_t w, int32_t h, int32_t left, int32_t right, int32_t top, int32_t bottom);

// The memory display for a stage about to be w x h cells: the bytes two steps that
// change every cell take and the limit (such a step at the current size plus the free
// memory), and the steps of that kind that fit when fewer than the stage's undo count do.
struct MemoryDisplay {
    std::string amounts;  // "%9u KB\r\n%9u KB\r\n"
    std::string warning;  // "※元に戻せる回数 %d → %d" (Shift-JIS) or empty
};
MemoryDisplay StageMemoryDisplay(const cStage& stage, int32_t w, int32_t h, uint64_t freeMemory);

enum class ResizeResult { Same, Resized, NoMemory, Failed };
// The size of the sheet applied: below 20 x 15 raised to it; a larger stage needs free
// memory for two steps that change every cell of the new size. The history is emptied when the size changes;
// the resize runs under the notice "サイズを変更しています..." of `progress`. A resize that
// cannot be done says so in a box and the stage keeps its size.
ResizeResult ResizeStage(cStage& stage, cStageEditState& state, int32_t& width, int32_t& height, int32_t expandLeft,
                         int32_t expandUp, uint64_t freeMemory, IProgressHost* progress = nullptr);

// A new undo count for the stage: the history is resized when the count changed (a
// larger one only when free memory holds twice the added steps that change every cell). False, with the
// old count kept and a box, when memory is short.
bool ChangeUndoCount(cStage& stage, cStageEditState& state, int32_t oldCount, uint64_t freeMemory);
