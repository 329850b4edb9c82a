// Palette blending and rotation, the per-pixel fade arithmetic and the blend table file.
#include "draw/DrawContext.h"
#include "draw/Fades.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <vector>

namespace {

// Red equals the index, so a moved entry tells where it came from. Flags start at 0, so a nonzero
// flag marks an entry that was written.
std::array<PALETTEENTRY, 256> NumberedPalette() {
    std::array<PALETTEENTRY, 256> pal;
    for (int i = 0; i < 256; ++i)
        pal[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0};
    return pal;
}

// Keeps the depth a test sets from leaking into the next test.
struct DepthGuard {
    // The old depth is saved in the initialiser, before the body overwrites the global.
    explicit DepthGuard(int32_t bpp) : saved(nDDBpp) { nDDBpp = bpp; }
    ~DepthGuard() { nDDBpp = saved; }
    int32_t saved;
};

}  // namespace

// Each channel is (source * weight + colour * (256 - weight)) >> 8, so weight 256 gives the source
// exactly and 0 the plain colour. The shift rounds down: green 155 at weight 128 against black is
// 77.5 and becomes 77. Touched entries get peFlags 1.
TEST(BlendPalette, MixesSourceAndColourByWeightAndReservesTheRange) {
    const auto src = NumberedPalette();
    struct Case {
        int32_t weight;
        uint8_t red, green, blue;
        PALETTEENTRY expected;  // entry 100: source (100, 155, 50)
    };
    const Case cases[] = {
        {256, 9, 9, 9, {100, 155, 50, 1}},
        {0, 10, 20, 30, {10, 20, 30, 1}},
        {128, 0, 0, 0, {50, 77, 25, 1}},
        {64, 255, 255, 255, {(100 * 64 + 255 * 192) >> 8, (155 * 64 + 255 * 192) >> 8, (50 * 64 + 255 * 192) >> 8, 1}},
    };
    for (const Case& c : cases) {
        auto dst = NumberedPalette();
        // Both ends of the range are included: 100 to 101 writes two entries.
        BlendPalette(dst.data(), 100, 101, c.weight, c.red, c.green, c.blue, src.data());
        SCOPED_TRACE(c.weight);
        EXPECT_EQ(dst[100].peRed, c.expected.peRed);
        EXPECT_EQ(dst[100].peGreen, c.expected.peGreen);
        EXPECT_EQ(dst[100].peBlue, c.expected.peBlue);
        EXPECT_EQ(dst[100].peFlags, 1);
        EXPECT_EQ(dst[101].peFlags, 1);
        EXPECT_EQ(dst[99].peFlags, 0) << "entries outside the range are untouched";
        EXPECT_EQ(dst[102].peFlags, 0);
    }
}

// A first index above the last is an empty range, not a swapped one, so no entry gets its flag
// set.
TEST(BlendPalette, EmptyRangeChangesNothing) {
    const auto src = NumberedPalette();
    auto dst = NumberedPalette();
    BlendPalette(dst.data(), 20, 10, 0, 1, 2, 3, src.data());
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(dst[i].peFlags, 0);
}

// Direction 1 moves entries toward lower indices, so slot 208 receives 209 and the entry pushed
// off the front returns at 211; direction 0 turns the other way. A count equal to the range size,
// 4 here, is a full turn and looks like a plain copy.
TEST(RotatePalette, TurnsTheRangeByDirection) {
    struct Case {
        int32_t count, dir;
        std::array<uint8_t, 4> reds;  // entries 208..211 after the turn (source reds 208..211)
    };
    const Case cases[] = {
        {1, 1, {209, 210, 211, 208}},
        {1, 0, {211, 208, 209, 210}},
        {2, 1, {210, 211, 208, 209}},
        {4, 0, {208, 209, 210, 211}},
        {0, 1, {208, 209, 210, 211}},
        {1, 2, {208, 209, 210, 211}},  // other directions leave the copy unturned
        {5, 1, {208, 209, 210, 211}},  // more places than the range holds: only copied
    };
    for (int32_t bpp : {8, 16, 32}) {
        // Made anew on each pass, so the depth is restored before the next one is set.
        DepthGuard depth(bpp);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << bpp << " bits, count " << c.count << " dir " << c.dir);
            const auto src = NumberedPalette();
            // Starts zeroed, so the right reds at 207 and 212 can only come from the copy.
            std::array<PALETTEENTRY, 256> dst{};
            RotatePalette(dst.data(), 208, 211, c.count, c.dir, src.data());
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(dst[208 + k].peRed, c.reds[k]);
            EXPECT_EQ(dst[207].peRed, 207) << "the rest is copied";
            EXPECT_EQ(dst[212].peRed, 212);
        }
    }
}

TEST(RotatePalette, WorksInPlaceAndDoesNothingAt24Bits) {
    {
        DepthGuard depth(8);
        auto pal = NumberedPalette();
        // Source and destination are the same array, so the 16 entries that wrap must survive the
        // move. The range holds 192 entries, and slot 207 takes 207 + 16 - 192 = 31.
        RotatePalette(pal.data(), 16, 207, 16, 1, pal.data());
        EXPECT_EQ(pal[16].peRed, 32);
        EXPECT_EQ(pal[207].peRed, 31);
    }
    {
        DepthGuard depth(24);
        const auto src = NumberedPalette();
        std::array<PALETTEENTRY, 256> dst{};
        RotatePalette(dst.data(), 208, 211, 1, 1, src.data());
        // The destination was zeroed, so a 0 here means the call returned before copying.
        EXPECT_EQ(dst[208].peRed, 0) << "not even copied";
    }
}

// Channels are scaled by their mask rather than shifted: red 16 becomes 16 * 255 / 31 = 131, at
// weight 192 falls to 98, and returns as 98 * 31 / 255 = 11. Dropping the low three bits of 98
// would give 12, so the last case tells the two methods apart.
TEST(FadePixel, SixteenBitChannelsGoThroughEightBitsAndBack) {
    PIXELFORMATSHIFTS rgb565;
    rgb565.nRedShift = 11;
    rgb565.nGreenShift = 5;
    rgb565.nBlueShift = 0;
    rgb565.dwRedMask = 31;
    rgb565.dwGreenMask = 63;
    rgb565.dwBlueMask = 31;
    struct Case {
        uint16_t pixel;
        int32_t weight;
        uint8_t r, g, b;
        uint16_t expected;
    };
    const Case cases[] = {
        {0xFFFF, 256, 0, 0, 0, 0xFFFF},
        {0xFFFF, 0, 0, 0, 0, 0x0000},
        // white at half weight: 255 -> 127 -> 15 (red, blue) and 31 (green)
        {0xFFFF, 128, 0, 0, 0, uint16_t(15 << 11 | 31 << 5 | 15)},
        // black toward white at weight 0 is white
        {0x0000, 0, 255, 255, 255, 0xFFFF},
        // red 16 (131 in 8 bits) at 3/4 with black: 98 -> 11
        {uint16_t(16 << 11), 192, 0, 0, 0, uint16_t(11 << 11)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FadePixel16(c.pixel, c.weight, c.r, c.g, c.b, rgb565), c.expected)
            << std::hex << c.pixel << " weight " << std::dec << c.weight;
}

// Red, green and blue sit in bits 16, 8 and 0 and are blended as in BlendPalette; half weight
// against black turns FF, 80, 40 into 7F, 40, 20. The source's top byte is ignored.
TEST(FadePixel, ThirtyTwoBitKeepsTheDestinationTopByte) {
    EXPECT_EQ(FadePixel32(0x00FF8040u, 0xAB000000u, 256, 0, 0, 0), 0xABFF8040u);
    EXPECT_EQ(FadePixel32(0x00FF8040u, 0x12345678u, 0, 1, 2, 3), 0x12010203u);
    EXPECT_EQ(FadePixel32(0x00FF8040u, 0, 128, 0, 0, 0), 0x007F4020u);
}

TEST(LoadBlendTable, ReadsTheFileWholeOrLeavesTheRestOfTheTable) {
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    std::filesystem::create_directories("bmp/hbt");
    std::vector<uint8_t> bytes(kBlendTableSize);
    // i * 7 alone repeats every 256 bytes; adding i >> 8 makes neighbouring blocks differ, so a
    // block read to the wrong place is noticed.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7 + (i >> 8));
    WriteBytes("bmp/hbt/hbt03.dat", std::vector<unsigned char>(bytes.begin(), bytes.end()));
    WriteBytes("bmp/hbt/hbt04.dat", std::vector<unsigned char>(bytes.begin(), bytes.begin() + 300));

    std::vector<uint8_t> table(kBlendTableSize, 0xEE);
    // The path uses backslashes although the file was written with forward slashes; both must
    // reach the same file.
    ASSERT_TRUE(LoadBlendTable(table.data(), "bmp\\hbt\\hbt03.dat"));
    EXPECT_EQ(table, bytes);

    // Refilled so that bytes from the first load cannot pass for bytes of the second.
    std::fill(table.begin(), table.end(), 0xEE);
    // A short file still counts as loaded: its 300 bytes fill entries 0 to 299 and the rest keep
    // what they held. Only a file that is not there gives false.
    ASSERT_TRUE(LoadBlendTable(table.data(), "bmp\\hbt\\hbt04.dat"));
    EXPECT_EQ(table[299], bytes[299]);
    EXPECT_EQ(table[300], 0xEE);
    EXPECT_EQ(table[kBlendTableSize - 1], 0xEE);

    EXPECT_FALSE(LoadBlendTable(table.data(), "bmp\\hbt\\hbt05.dat"));
}
