#include "view/EditorImages.h"

#include "qt/QtTestApp.h"
#include "framework/MessageBox.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace {

// An 8-bit BMP whose colour table holds the greys, rows bottom-up padded to 4 bytes.
std::vector<unsigned char> Bmp8(int width, int height, const std::function<uint8_t(int, int)>& pixel)
{
    const int stride = (width + 3) / 4 * 4;
    std::vector<unsigned char> b(54 + 1024 + static_cast<size_t>(stride * height), 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<uint32_t>(b.size()));
    put32(10, 54 + 1024);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    b[26] = 1;
    b[28] = 8;
    for (uint32_t i = 0; i < 256; ++i)
        put32(54 + 4 * i, i | i << 8 | i << 16);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b[54 + 1024 + static_cast<size_t>((height - 1 - y) * stride + x)] = pixel(x, y);
    return b;
}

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
    WriteBytes("bmp/a.bmp", Bmp8(40, 6, [](int x, int y) { return static_cast<uint8_t>((x + y) % 3 ? x + 10 * y : 0); }));
    std::vector<unsigned char> cut = Bmp8(8, 8, [](int, int) { return 1; });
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

    auto inTurn = std::make_unique<cEditorImages>();
    for (size_t i = 0; i < 4; ++i) {
        const auto& [slot, desc] = pictures[i];
        ASSERT_TRUE(inTurn->LoadSlot(slot, desc)) << slot;
        const cBitmap& read = ahead->Slot(slot);
        const cBitmap& expected = inTurn->Slot(slot);
        EXPECT_EQ(read.Image(), expected.Image()) << slot;
        ASSERT_EQ(read.Mask() != nullptr, expected.Mask() != nullptr) << slot;
        if (expected.Mask()) {
            EXPECT_EQ(*read.Mask(), *expected.Mask()) << slot;
        }
    }
    EXPECT_FALSE(inTurn->LoadSlot(kSlotShot, pictures[5].second));
    EXPECT_EQ(boxes.Boxes().size(), 1u);
}
