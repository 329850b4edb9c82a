/*
 * Loads the same six pictures as a batch through TryLoadSlots and then one at a time through
 * LoadSlot, and expects equal images and masks. The batch must stay silent about files it cannot
 * read, while the single load shows a message box. The batch runs again with thread starts
 * refused, and its results must not change.
 */
#include "view/EditorImages.h"

#include "framework/MessageBox.h"
#include "framework/Thread.h"
#include "qt/QtTestApp.h"
#include "support/GreyBmp.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

BitmapLoadDesc Desc(const char* file, bool mask, int32_t mirrorWidth = 0)
{
    BitmapLoadDesc desc;
    desc.file = file;
    desc.mask = mask;
    desc.mirrorWidth = mirrorWidth;
    desc.width = 16;
    desc.height = 4;
    return desc;
}

} // namespace

// Pictures read side by side are the pictures read one by one; one that cannot be read
// is reported as not loaded, with no box: the box is for its turn.
TEST(EditorImages, SlotsReadAheadAreTheSlotsReadInTurn)
{
    TestApp();
    TempDir dir;
    ScriptedMessageBoxes boxes;
    EditorPalettes& palettes = EditorColourTables();
    for (size_t i = 0; i < 256; ++i)
        palettes.editor[i] = static_cast<uint32_t>(i) * 0x010101u;
    palettes.transIndex = 0;
    palettes.opaqueIndex = 15;
    std::filesystem::create_directories("bmp");
    // The picture holds 0, the transparent index, just where x + y divides by 3, which gives the
    // masks a pattern. The other dots reach at most 39 + 50 = 89, so they fit a byte.
    WriteBytes("bmp/a.bmp", GreyBmp8(40, 6, [](int x, int y) { return static_cast<uint8_t>((x + y) % 3 ? x + 10 * y : 0); }));
    std::vector<unsigned char> cut = GreyBmp8(8, 8, [](int, int) { return 1; });
    // Of the 64 pixel bytes 20 go: the header still promises eight rows, but only five and a half
    // are there.
    cut.resize(cut.size() - 20);
    WriteBytes("bmp/cut.bmp", cut);

    const std::vector<std::pair<int32_t, BitmapLoadDesc>> pictures = {
        {kSlotChara, Desc("bmp\\a.bmp", true)},     {kSlotChara + 1, Desc("bmp\\a.bmp", true, 8)},
        {kSlotItem, Desc("bmp\\a.bmp", false)},     {kSlotPickBlocks, Desc("E", true)},
        {kSlotMark, Desc("bmp\\missing.bmp", true)}, {kSlotShot, Desc("bmp\\cut.bmp", true)},
    };
    auto ahead = std::make_unique<cEditorImages>();
    EXPECT_EQ(ahead->TryLoadSlots(pictures), (std::vector<bool>{true, true, true, true, false, false}));
    EXPECT_TRUE(boxes.Boxes().empty());
    // A worker the system will not make leaves its share to the others.
    for (int made : {0, 1}) {
        RefuseThreadStarts(3, made);
        EXPECT_EQ(std::make_unique<cEditorImages>()->TryLoadSlots(pictures),
                  (std::vector<bool>{true, true, true, true, false, false}));
    }
    RefuseThreadStarts(0);

    auto inTurn = std::make_unique<cEditorImages>();
    for (size_t i = 0; i < 4; ++i) {
        const auto& [slot, desc] = pictures[i];
        ASSERT_TRUE(inTurn->LoadSlot(slot, desc)) << slot;
        const cBitmap& read = ahead->Slot(slot);
        const cBitmap& expected = inTurn->Slot(slot);
        EXPECT_EQ(read.Image(), expected.Image()) << slot;
        // Stopping when just one side has a mask keeps the comparison below from dereferencing
        // null.
        ASSERT_EQ(read.Mask() != nullptr, expected.Mask() != nullptr) << slot;
        if (expected.Mask()) {
            EXPECT_EQ(*read.Mask(), *expected.Mask()) << slot;
        }
    }
    // Entry 5 is the cut file. The one box counted next is the first of the whole test, so none of
    // the batches showed any.
    EXPECT_FALSE(inTurn->LoadSlot(kSlotShot, pictures[5].second));
    EXPECT_EQ(boxes.Boxes().size(), 1u);
}
