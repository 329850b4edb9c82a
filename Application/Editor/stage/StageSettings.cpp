/*
 * Works out the figures shown for scroll limits and undo memory, and applies a new stage size or
 * undo count. Memory is reckoned in snapshots, the most that one undo step can keep, so the
 * display and both changes share one measure. The caller supplies the free memory; nothing here
 * measures it.
 */
#include "stage/StageSettings.h"

#include "data/StageGrid.h"
#include "framework/FormatString.h"
#include "framework/MessageBox.h"
#include "framework/ShiftJis.h"

#include <algorithm>
#include <new>

namespace {

// The most one step keeps on the stage at w x h cells.
uint64_t SnapshotOfSize(const cStage& stage, int32_t w, int32_t h)
{
    // Measured by the pitch that OfSize gives, not by the width, to match how SnapshotOfStage
    // measures the current stage.
    return cStageEditState::SnapshotBytes(stage, GridShape::OfSize(std::max(w, 1), std::max(h, 1)).pitch, h);
}
uint64_t SnapshotOfStage(const cStage& stage)
{
    return cStageEditState::SnapshotBytes(stage, stage.m_nPitch, stage.m_nHeight);
}

} // namespace

std::array<int32_t, 4> HiddenWidths(int32_t w, int32_t h, int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    // For a 40 x 30 stage with limits 30, 50, 20 and 29, the bounds give 20, 39, 15 and 29, and
    // the result is {20, 0, 15, 0}.
    left = std::min(left, w - 20);
    right = std::min(right, w - 1);
    top = std::min(top, h - 15);
    bottom = std::min(bottom, h - 1);
    return {left, w - right - 1, top, h - bottom - 1};
}

MemoryDisplay StageMemoryDisplay(const cStage& stage, int32_t w, int32_t h, uint64_t freeMemory)
{
    const uint64_t snapshot = SnapshotOfSize(stage, w, h);
    const uint64_t use = 2 * snapshot;
    const uint64_t limit = SnapshotOfStage(stage) + freeMemory;
    // The test avoids a division by zero and an unsigned wrap below zero. With snapshots of 100
    // and 450 free, the limit is 550, the use 200, and 3 more steps fit.
    const uint64_t possible = snapshot == 0 || limit <= use ? 0 : (limit - use) / snapshot;
    MemoryDisplay display;
    display.amounts = FormatString("%9u KB\r\n%9u KB\r\n", static_cast<unsigned>(use / 1024),
                                   static_cast<unsigned>(std::min<uint64_t>(limit / 1024, UINT32_MAX)));
    if (possible < static_cast<uint64_t>(std::max(stage.m_nUndoCount, 0)))
        display.warning = Utf8ToSjis(FormatString("※元に戻せる回数 %d → %d", stage.m_nUndoCount, static_cast<int>(possible)));
    return display;
}

ResizeResult ResizeStage(cStage& stage, cStageEditState& state, int32_t& width, int32_t& height, int32_t expandLeft,
                         int32_t expandUp, uint64_t freeMemory, IProgressHost* progress)
{
    // The raised values go back to the caller through the references, even when the size turns out
    // to be the same.
    width = std::max(width, 20);
    height = std::max(height, 15);
    if (width == stage.m_nWidth && height == stage.m_nHeight)
        return ResizeResult::Same;
    state.ClearUndo();
    const uint64_t snapshot = SnapshotOfSize(stage, width, height);
    const bool larger = width > stage.m_nWidth || height > stage.m_nHeight;
    if (larger && freeMemory < 2 * snapshot) {
        ErrMesBox(Utf8ToSjis("メモリ不足により、サイズの変更に失敗しました！").c_str());
        return ResizeResult::NoMemory;
    }
    cProgressNotice notice(progress, Utf8ToSjis("サイズを変更しています...").c_str(),
                           Utf8ToSjis("ステージサイズの変更").c_str());
    // Resized as a copy, so that a failure leaves the stage whole.
    try {
        cStage resized = stage;
        if (resized.SetSize(width, height, expandLeft, expandUp)) {
            stage = std::move(resized);
            return ResizeResult::Resized;
        }
    } catch (const std::bad_alloc&) {
    }
    // Closed by hand so that the notice is gone before the box opens.
    notice.Close();
    ErrMesBox(Utf8ToSjis("サイズの変更に失敗しました！").c_str());
    return ResizeResult::Failed;
}

bool ChangeUndoCount(cStage& stage, cStageEditState& state, int32_t oldCount, uint64_t freeMemory)
{
    const int32_t count = stage.m_nUndoCount;
    if (count == oldCount)
        return true;
    if (count > oldCount) {
        // Going from 10 steps to 15 asks for 5 x 2 = 10 snapshots. A smaller count skips this
        // test.
        const uint64_t need = SnapshotOfStage(stage) * static_cast<uint64_t>(count - oldCount) * 2;
        if (freeMemory < need) {
            stage.m_nUndoCount = oldCount;
            ErrMesBox(Utf8ToSjis("メモリ不足により、「元に戻せる回数」が変更できませんでした！").c_str());
            return false;
        }
    }
    state.InitUndo(stage);
    return true;
}
