#include "view/EditorImages.h"
#include "view/StageViewPaint.h"

#include "qt/QtTestApp.h"

#include <gtest/gtest.h>

namespace {

// A stage of 30 x 20 cells painted in a 640 x 480 view over an image set made in memory:
// a block sheet of one colour and a character sheet whose left half is clear.
class StageViewPaint : public ::testing::Test, public IStageViewHost {
protected:
    void SetUp() override
    {
        TestApp();
        EditorPalettes& palettes = EditorColourTables();
        for (size_t i = 0; i < 256; ++i)
            palettes.editor[i] = static_cast<uint32_t>(i) << 16;  // entry i: red i
        palettes.transIndex = 0;
        palettes.transColour = 0;
        palettes.opaqueIndex = 15;
        cEditorImages& images = EditorBitmaps();
        images.m_pDatabase = &database;
        BitmapLoadDesc sheet;
        sheet.file = "E";
        sheet.width = 480;
        sheet.height = 480;
        ASSERT_TRUE(images.LoadSlot(kSlotBlock, sheet));
        images.FillSlot(kSlotBlock, kBlockRed);
        sheet.mask = true;
        ASSERT_TRUE(images.LoadSlot(kSlotChara, sheet));
        images.FillSlot(kSlotChara, kCharaRed);
        sheet.mask = false;
        ASSERT_TRUE(images.LoadSlot(kSlotPickBlocks, sheet));
        images.FillSlot(kSlotPickBlocks, 0);
        // The left 16 dots of every cell clear (index 0, the transparent index).
        for (int x = 0; x < 480; x += 32)
            images.CopySlot(SheetCopy{kSlotChara, kSlotPickBlocks, ViewRect{0, 0, 16, 480}, x, 0});

        stage.SetSize(30, 20, 0, 0);
        state.m_bStageOpen = 1;
    }
    uint32_t RedAt(int x, int y) const { return qRed(back.pixel(x, y)); }
    QRgb At(int x, int y) const { return back.pixel(x, y) & 0xFFFFFF; }

    static constexpr int kBlockRed = 100;
    static constexpr int kCharaRed = 200;
    cDatabase database;
    cStage stage{StageForm::Editor};
    cStageEditState state;
    cStageView view{stage, state, *this};
    QImage back{640, 480, QImage::Format_RGB32};
};

TEST_F(StageViewPaint, LayersGridGuidesAndOverlayArePaintedInTheirColours)
{
    stage.BlockCells().Edit(CellIndex(2, 1, stage.m_nPitchShift)).m_wGraphic = 1;  // scrolled out of the view
    stage.BlockCells().Edit(CellIndex(12, 1, stage.m_nPitchShift)).m_wGraphic = 1;
    stage.m_bScrollLimitRight = 1;
    stage.m_nScrollRight = 25;
    view.m_nScrollX = 10;  // the right limit's line stands at (25 - 10 + 1) x 32 + 1
    view.m_nCursorColumn = 15;
    view.m_nCursorRow = 10;
    PaintStageView(back, view, state, stage, false);

    EXPECT_EQ(RedAt(10, 32 + 10), 0u) << "the first visible column (10) is empty";
    EXPECT_EQ(RedAt(64 + 10, 32 + 10), 100u) << "the block of column 12";
    EXPECT_EQ(At(0, 10), 0xFFFFFFu) << "grid";
    EXPECT_EQ(At(304, 10), 0xFF4020u) << "centre guide";
    EXPECT_EQ(At(16 * 32 + 1, 100), 0x20FF40u) << "scroll limit";
    EXPECT_EQ(At(5 * 32 + 16, 10 * 32), 0x8000FFu) << "the pen's outline at the cursor cell";
}

TEST_F(StageViewPaint, ClearDotsOfAMaskedSheetLeaveWhatIsBelow)
{
    const int32_t cell = CellIndex(1, 1, stage.m_nPitchShift);
    stage.BlockCells().Edit(cell).m_wGraphic = 1;
    stage.CharaCells().Edit(cell).m_wGraphic = 1;  // sheet 0, row 1
    stage.CharaCells().Edit(cell).m_cGraphicKind = 1;
    PaintStageView(back, view, state, stage, false);
    EXPECT_EQ(RedAt(32 + 8, 32 + 8), 100u) << "clear half: the block shows";
    EXPECT_EQ(RedAt(32 + 24, 32 + 8), 200u) << "drawn half: the character";
}

TEST_F(StageViewPaint, WithoutAnOpenStageTheViewIsBlack)
{
    state.m_bStageOpen = 0;
    stage.BlockCells().Edit(0).m_wGraphic = 1;
    PaintStageView(back, view, state, stage, false);
    EXPECT_EQ(At(0, 0), 0u);
    EXPECT_EQ(At(10, 10), 0u);
}

// An 8-bit sheet made ready a band of rows at a time gives every row as a whole one
// would, in the colours of its first use.
TEST_F(StageViewPaint, EightBitSheetReadyInPartsIsTheWholeInItsFirstColours)
{
    cEditorImages& images = EditorBitmaps();
    const QImage* part = images.Drawable(false, kSlotChara, 40, 50);
    ASSERT_NE(part, nullptr);
    GlobalPalette().transIndex = kCharaRed;  // later: not the sheet's
    const QImage* whole = images.Drawable(false, kSlotChara);
    ASSERT_EQ(whole, part);
    for (int y : {0, 31, 32, 40, 49, 300, 479}) {
        EXPECT_EQ(whole->pixel(8, y), 0u) << y;
        EXPECT_EQ(whole->pixel(24, y), qRgba(kCharaRed, 0, 0, 255)) << y;
    }
}

// A blank sheet's mask is all white: a 24- or 32-bit masked sheet draws nothing, one
// without a mask draws its white.
TEST_F(StageViewPaint, DeeperSheetIsClearWhereItsMaskIsWhite)
{
    cEditorImages& images = EditorBitmaps();
    for (int32_t depth : {24, 32})
        for (bool mask : {true, false}) {
            BitmapLoadDesc sheet;
            sheet.file = "E";
            sheet.depth = depth;
            sheet.mask = mask;
            sheet.width = 5;
            sheet.height = 2;
            ASSERT_TRUE(images.LoadSlot(kSlotItem, sheet));
            const QImage* image = images.Drawable(false, kSlotItem);
            ASSERT_NE(image, nullptr);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 5; ++x)
                    EXPECT_EQ(image->pixel(x, y), mask ? 0u : 0xFFFFFFFFu) << depth << " bits at " << x << "," << y;
        }
}

} // namespace
