// The stage settings' arithmetic: hidden widths, the memory display, the resize and the
// undo count, each with its memory check.
#include "framework/MessageBox.h"
#include "framework/ShiftJis.h"
#include "ProgressRecorder.h"
#include "stage/StageSettings.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// 2 to the power of 40 bytes, far more than the stages here need. The cast comes before the shift
// because a 32-bit int cannot be shifted by 40.
constexpr uint64_t kPlenty = uint64_t(1) << 40;

class StageSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        stage.Reset();
        stage.Validate();
        stage.m_nUndoCount = 3;
        state.freeMemory = [] { return kPlenty; };
        state.InitUndo(stage);
        state.SaveUndo(kMaskAll, stage);
        ASSERT_EQ(state.m_nUndoCount, 1);
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : boxes.Boxes())
            texts.push_back(SjisToUtf8(box.text));
        return texts;
    }

    ScriptedMessageBoxes boxes;
    ProgressRecorder progress{boxes};
    cStage stage;
    cStageEditState state;
};

TEST(HiddenWidths, LimitsAreBoundedByTheSizeFirst)
{
    // The hidden widths come as left, right, top, bottom. In the second case they are 5, 40 - 1 -
    // 30 = 9, 3 and 20 - 1 - 10 = 9. In the first, a left limit of 30 is cut to 20, because 20 of
    // the 40 columns must stay; a stage of 20 x 15 can hide nothing.
    const struct {
        int32_t w, h, left, right, top, bottom;
        std::array<int32_t, 4> hidden;
    } cases[] = {
        {40, 20, 30, 39, 0, 19, {20, 0, 0, 0}},
        {40, 20, 5, 30, 3, 10, {5, 9, 3, 9}},
        {20, 15, 0, 19, 0, 14, {0, 0, 0, 0}},
        {20, 15, 492, 511, 497, 511, {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HiddenWidths(c.w, c.h, c.left, c.right, c.top, c.bottom), c.hidden) << c.w << " " << c.left;
}

TEST_F(StageSettingsTest, MemoryDisplayShowsUseLimitAndTheStepsThatFit)
{
    const uint64_t snapshot = cStageEditState::SnapshotBytes(stage, 32, 15);  // 20 x 15: pitch 32
    MemoryDisplay display = StageMemoryDisplay(stage, 20, 15, kPlenty);
    // The use shown is two snapshots and the limit is one snapshot plus the free memory, both
    // rounded down to whole KB. The limit still fits an unsigned, as kPlenty is 2 to the power of
    // 30 in KB.
    const unsigned use = static_cast<unsigned>(2 * snapshot / 1024);
    const unsigned limit = static_cast<unsigned>((snapshot + kPlenty) / 1024);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%9u KB\r\n%9u KB\r\n", use, limit);
    EXPECT_EQ(display.amounts, expected);
    EXPECT_EQ(display.warning, "");
    // Room for one more snapshot only: 3 steps cannot be kept.
    display = StageMemoryDisplay(stage, 20, 15, 2 * snapshot);
    EXPECT_EQ(SjisToUtf8(display.warning), "※元に戻せる回数 3 → 1");
    display = StageMemoryDisplay(stage, 500, 500, 0);
    EXPECT_EQ(SjisToUtf8(display.warning), "※元に戻せる回数 3 → 0");
}

// What a step of the whole stage really keeps is a few bytes a cell: with 4 GB free, a
// stage of 512 x 512 keeps nine such steps, may be resized to that size and may have
// its undo count raised to 9.
TEST_F(StageSettingsTest, MemoryFiguresCountWhatAStepReallyKeeps)
{
    constexpr uint64_t kFree = uint64_t{4} << 30;
    stage.m_nUndoCount = 9;
    const MemoryDisplay display = StageMemoryDisplay(stage, 512, 512, kFree);
    EXPECT_EQ(display.warning, "");
    unsigned use = 0, limit = 0;
    ASSERT_EQ(std::sscanf(display.amounts.c_str(), "%u KB %u KB", &use, &limit), 2);
    // 64 MB over two steps of 512 x 512 cells allows 128 bytes a cell.
    EXPECT_LT(use, 64u * 1024u) << "two steps of a quarter million cells";
    int32_t width = 512, height = 512;
    ASSERT_EQ(ResizeStage(stage, state, width, height, 0, 0, uint64_t{1} << 30, &progress), ResizeResult::Resized);
    stage.m_nUndoCount = 9;
    EXPECT_TRUE(ChangeUndoCount(stage, state, 3, kFree));
    EXPECT_EQ(stage.m_nUndoCount, 9);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(StageSettingsTest, ResizeRaisesTheMinimumAndKeepsTheChosenSide)
{
    cEdChara hero;
    hero.m_wGraphic = 1;
    hero.m_cControl = 0;
    stage.PutCharaAt(39 - 25, 3, hero);  // on a 40-wide stage, 25 columns from the right edge
    int32_t width = 40, height = 15;
    ASSERT_EQ(ResizeStage(stage, state, width, height, 0, 0, kPlenty, &progress), ResizeResult::Resized);
    EXPECT_EQ(progress.shown, std::vector<std::string>{"サイズを変更しています... / ステージサイズの変更"});
    EXPECT_EQ(progress.open, 0);
    EXPECT_EQ(state.m_nUndoCount, 0) << "the history goes with the size";
    stage.FindHero(width, height);
    ASSERT_EQ(width, 14);
    // FindHero wrote the hero's column and row into width and height, so both are set again before
    // the next resize.
    width = 30;
    height = 10;
    // A side of 1 keeps the right edge: going from 40 to 30 columns cuts 10 at the left, and the
    // hero moves from column 14 to 4. The height of 10 is raised to the minimum of 15 and written
    // back to the caller's variable.
    ASSERT_EQ(ResizeStage(stage, state, width, height, 1, 0, kPlenty), ResizeResult::Resized);
    EXPECT_EQ(height, 15);
    EXPECT_EQ(stage.m_nWidth, 30);
    EXPECT_EQ(stage.m_nHeight, 15);
    int32_t column = -1, row = -1;
    stage.FindHero(column, row);
    EXPECT_EQ(column, 29 - 25) << "cut at the left: the hero keeps its place from the right edge";
    EXPECT_EQ(row, 3);
    width = 10;
    height = 15;
    ASSERT_EQ(ResizeStage(stage, state, width, height, 0, 0, kPlenty), ResizeResult::Resized);
    EXPECT_EQ(stage.m_nWidth, 20);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(StageSettingsTest, ResizeWithoutMemoryOrToTheSameSizeKeepsTheStage)
{
    int32_t width = 20, height = 15;
    // Sizes are compared before memory, so even with nothing free an unchanged size is no failure
    // and the history stays.
    EXPECT_EQ(ResizeStage(stage, state, width, height, 0, 0, 0, &progress), ResizeResult::Same);
    EXPECT_EQ(state.m_nUndoCount, 1);
    width = 100;
    EXPECT_EQ(ResizeStage(stage, state, width, height, 0, 0, 1024, &progress), ResizeResult::NoMemory);
    EXPECT_TRUE(progress.shown.empty()) << "no notice for a size kept";
    EXPECT_EQ(stage.m_nWidth, 20);
    EXPECT_EQ(Texts(), std::vector<std::string>{"メモリ不足により、サイズの変更に失敗しました！"});
    // Smaller needs no memory check.
    stage.SetSize(30, 15, 0, 0);
    width = 25;
    EXPECT_EQ(ResizeStage(stage, state, width, height, 0, 0, 0), ResizeResult::Resized);
    EXPECT_EQ(stage.m_nWidth, 25);
    // Beyond what a stage may be: refused with a box, the stage as it was.
    boxes.Clear();
    width = 100000;
    // Memory is plentiful, so the request passes that check and fails in the resize itself. That
    // is why a notice was shown here, unlike in the refusal for lack of memory.
    EXPECT_EQ(ResizeStage(stage, state, width, height, 0, 0, kPlenty, &progress), ResizeResult::Failed);
    EXPECT_EQ(stage.m_nWidth, 25);
    EXPECT_EQ(Texts(), std::vector<std::string>{"サイズの変更に失敗しました！"});
    EXPECT_EQ(progress.shown.size(), 1u);
    EXPECT_EQ(progress.open, 0);
    EXPECT_EQ(progress.boxesAtClose, 0u) << "the notice goes before the box";
}

// The caller stores the new count in the stage first and passes the old one, so that a refusal can
// put it back. Going from 3 to 9 with nothing free restores 3, keeps the snapshot and shows a box.
// Lowering to 1 needs no memory but still empties the history, while setting 3 again changes
// nothing.
TEST_F(StageSettingsTest, UndoCountChangesEmptyTheHistoryOnlyWhenItChanged)
{
    const struct {
        int32_t count;
        uint64_t free;
        int32_t kept;     // the count afterwards
        int32_t history;  // snapshots left
    } cases[] = {{3, 0, 3, 1}, {5, kPlenty, 5, 0}, {1, 0, 1, 0}, {9, 0, 3, 1}};
    for (const auto& c : cases) {
        stage.m_nUndoCount = 3;
        state.InitUndo(stage);
        state.SaveUndo(kMaskAll, stage);
        boxes.Clear();
        stage.m_nUndoCount = c.count;
        EXPECT_EQ(ChangeUndoCount(stage, state, 3, c.free), c.kept == c.count) << c.count;
        EXPECT_EQ(stage.m_nUndoCount, c.kept) << c.count;
        EXPECT_EQ(state.m_nUndoCount, c.history) << c.count;
        EXPECT_EQ(boxes.Boxes().size(), c.kept == c.count ? 0u : 1u) << c.count;
    }
}

} // namespace
