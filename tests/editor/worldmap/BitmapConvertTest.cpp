/*
 * Builds small BMP files in memory, converts them and checks the bytes that come out: pixel
 * indices, colour table, headers and row padding. MakeBmp writes a valid file, and the tests then
 * patch single header fields with Put32 to get the odd or broken ones. The fixture's two palettes
 * differ in every entry, so a result shows which palette it came from. The later tests go through
 * real files in a temporary folder, where failures must be named in message boxes, and through the
 * list of files to convert.
 */
#include "worldmap/BitmapConvert.h"

#include "framework/MessageBox.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

// Writes the low byte first, as BMP headers need it: 0x01020304 becomes 04 03 02 01. The caller
// must leave four bytes from `at` on, since nothing is checked here.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32(const std::vector<uint8_t>& b, size_t at)
{
    // The top byte is widened to unsigned before the shift, because 0x80 and above moved up 24
    // bits would not fit the int it is promoted to.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// A bottom-up 8-bit BMP: file header, 40-byte header, `table` entries, rows of `stride`.
std::vector<uint8_t> MakeBmp(int32_t width, int32_t height, const std::vector<uint32_t>& table,
                             const std::vector<uint8_t>& indices, uint16_t bits = 8)
{
    // Rows are rounded up to whole groups of 32 bits: 3 dots of 8 bits give (24 + 31) / 32 * 4 = 4
    // bytes, 4 dots of 24 bits give 12.
    const size_t stride = static_cast<size_t>((bits * width + 31) / 32 * 4);
    const size_t pixelsAt = 54 + 4 * table.size();
    std::vector<uint8_t> b(pixelsAt + stride * static_cast<size_t>(height), 0xEE);  // padding shows as 0xEE
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<uint32_t>(b.size()));
    Put32(b, 6, 0);
    Put32(b, 10, static_cast<uint32_t>(pixelsAt));
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<uint32_t>(width));
    Put32(b, 22, static_cast<uint32_t>(height));
    b[26] = 1;
    b[27] = 0;
    b[28] = static_cast<uint8_t>(bits);
    b[29] = 0;
    for (size_t at = 30; at < 54; ++at)
        b[at] = 0;
    // A count of 0 stands for the full 256 entries in this header field, so a full table is
    // written as 0.
    Put32(b, 46, table.size() == 256 ? 0 : static_cast<uint32_t>(table.size()));
    for (size_t i = 0; i < table.size(); ++i)
        Put32(b, 54 + 4 * i, table[i]);
    // The first row given is the first in the file and so the bottom row of the picture. When
    // `indices` runs out, the remaining dots keep the fill value 0xEE.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width && static_cast<size_t>(y * width + x) < indices.size(); ++x)
            b[pixelsAt + static_cast<size_t>(y) * stride + static_cast<size_t>(x)] = indices[static_cast<size_t>(y * width + x)];
    return b;
}

// Expects v up to 255; a larger value would spill into the next channel.
uint32_t Grey(uint32_t v) { return v | v << 8 | v << 16; }

// In the second palette entry i is grey i, so a grey's nearest entry has the grey's own number and
// expected indices can be read off directly. The main palette is red with i in the low byte, equal
// to no grey of the same number.
struct BitmapConvertTest : ::testing::Test {
    ColourTable mainTable{}, second{};
    std::vector<uint32_t> inputTable;
    void SetUp() override
    {
        for (uint32_t i = 0; i < 256; ++i) {
            second[i] = Grey(i);
            mainTable[i] = 0xFF0000 | i;
        }
        // Input entries sit nearest to chosen second-palette entries.
        inputTable = {Grey(0), Grey(255), Grey(5), Grey(220), Grey(100), Grey(208), Grey(16), Grey(207), Grey(1)};
    }
};

TEST_F(BitmapConvertTest, PixelsTakeTheNearestColourByTheRules)
{
    // Indices 0..8 of the input table, on a 3-wide picture (one padding byte a row).
    const std::vector<uint8_t> indices = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    const auto input = MakeBmp(3, 3, inputTable, indices);
    struct Case {
        const char* name;
        BitmapConvertSettings settings;
        std::vector<uint8_t> expected;
    };
    // The settings are a flag and the index it makes transparent, then a flag, the line index and
    // its replacement. By the first case, greys 5, 220 and 208 give 16 although 207 is nearer to
    // 208: a colour whose nearest entry lies in 0..15 or 208..239 does not move to the next
    // nearest one. Black gives 52 and white 31. In the last case index 3 is both transparent and
    // line colour, and 0 wins over 12.
    const Case cases[] = {
        {"no transparency", {0, 0, 0, 1, 15}, {52, 31, 16, 16, 100, 16, 16, 207, 16}},
        {"transparent index kept at 0", {1, 4, 0, 1, 15}, {52, 31, 16, 16, 0, 16, 16, 207, 16}},
        {"line colour replaced", {1, 0, 1, 2, 12}, {0, 31, 12, 16, 100, 16, 16, 207, 16}},
        {"transparency before line colour", {1, 3, 1, 3, 12}, {52, 31, 16, 0, 100, 16, 16, 207, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> out;
        ASSERT_EQ(ConvertBitmapBytes(input, c.settings, mainTable, second, out), BitmapConvertError::None);
        const size_t pixelsAt = Get32(out, 10);
        // The output table has 256 entries of 4 bytes even though the input had nine, so the
        // pixels move from offset 90 to 1078.
        ASSERT_EQ(pixelsAt, 54u + 1024u);
        for (size_t y = 0; y < 3; ++y) {
            for (size_t x = 0; x < 3; ++x)
                EXPECT_EQ(out[pixelsAt + y * 4 + x], c.expected[y * 3 + x]) << x << "," << y;
            EXPECT_EQ(out[pixelsAt + y * 4 + 3], 0xEE);  // row padding as read
        }
    }
}

TEST_F(BitmapConvertTest, OutputCarriesTheProjectTableAndTheInputHeaders)
{
    const auto input = MakeBmp(2, 1, inputTable, {0, 1});
    std::vector<uint8_t> out;
    ASSERT_EQ(ConvertBitmapBytes(input, {}, mainTable, second, out), BitmapConvertError::None);
    ASSERT_EQ(out.size(), 54u + 1024u + 4u);
    EXPECT_EQ(Get32(out, 2), out.size());
    EXPECT_EQ(Get32(out, 46), 0u);  // every table entry is used
    // The comparison ends before offset 46, the colour count, which changes from 9 to 0.
    for (size_t at = 14; at < 46; ++at)
        EXPECT_EQ(out[at], input[at]) << at;
    for (uint32_t i = 0; i < 256; ++i) {
        // Entries 10..15 and 208..239 come from the main palette, all others from the second one.
        const bool fromMain = (i >= 10 && i <= 15) || (i >= 208 && i <= 239);
        EXPECT_EQ(Get32(out, 54 + 4 * i), fromMain ? mainTable[i] : second[i]) << i;
    }
}

TEST_F(BitmapConvertTest, ALongerHeaderAndAShortLastRowAreReadWhereTheFileSays)
{
    // A 124-byte information header: the table follows it, not the first 40 bytes.
    const auto plain = MakeBmp(3, 2, inputTable, {4, 7, 0, 4, 7, 0});
    auto v5 = plain;
    // The 84 bytes go in after the first 40 of the header, 40 + 84 = 124, so table and pixels move
    // back and the pixel offset grows from 90 to 174.
    v5.insert(v5.begin() + 54, 84, 0);
    Put32(v5, 14, 124);
    Put32(v5, 10, Get32(plain, 10) + 84);
    // The last row's padding byte missing.
    auto shortRow = plain;
    shortRow.pop_back();
    for (const auto* input : {&v5, &shortRow}) {
        std::vector<uint8_t> out;
        ASSERT_EQ(ConvertBitmapBytes(*input, {0, 0, 0, 1, 15}, mainTable, second, out), BitmapConvertError::None);
        const size_t header = Get32(*input, 14);
        ASSERT_EQ(Get32(out, 10), 14 + header + 1024);
        // Both outputs hold two full rows of 4 bytes, so the row that came in one byte short is
        // completed.
        ASSERT_EQ(out.size(), 14 + header + 1024 + 8);
        EXPECT_TRUE(std::equal(out.begin() + 14, out.begin() + 46, input->begin() + 14));
        const size_t rows = 14 + header + 1024;
        EXPECT_EQ(std::vector<uint8_t>(out.begin() + static_cast<std::ptrdiff_t>(rows), out.begin() + static_cast<std::ptrdiff_t>(rows + 3)),
                  (std::vector<uint8_t>{100, 207, 52}));
        EXPECT_EQ(out[rows + 4], 100);
    }
}

TEST_F(BitmapConvertTest, RefusesWhatItCannotReadWithoutReadingOutside)
{
    const auto good = MakeBmp(4, 2, inputTable, {});
    auto topDown = good;
    Put32(topDown, 22, static_cast<uint32_t>(-2));
    auto compressed = good;
    Put32(compressed, 30, 1);  // RLE8
    auto huge = good;
    // With 4 bytes a row this height asks for about 8.6 billion bytes, more than 32-bit arithmetic
    // can hold.
    Put32(huge, 22, 0x7FFFFFFF);
    auto table = good;
    Put32(table, 46, 300);
    auto offset = good;
    // Read as a signed number this offset would be -16, in front of the data.
    Put32(offset, 10, 0xFFFFFFF0u);
    auto beyondTable = MakeBmp(4, 2, inputTable, {0, 1, 2, 9});  // 9 entries: index 9 is none
    auto core = good;
    Put32(core, 14, 12);
    const auto trueColour = MakeBmp(4, 2, {}, {}, 24);
    auto fourBits = good;
    fourBits[28] = 4;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        BitmapConvertError error;
    };
    const Case cases[] = {
        {"top-down", topDown, BitmapConvertError::Load},
        {"compressed", compressed, BitmapConvertError::Load},
        {"huge height", huge, BitmapConvertError::Load},
        {"colour count beyond 256", table, BitmapConvertError::Load},
        {"rows beyond the file", offset, BitmapConvertError::Load},
        {"index beyond the table", beyondTable, BitmapConvertError::Load},
        {"core header", core, BitmapConvertError::Load},
        {"24 bits", trueColour, BitmapConvertError::NotIndexed},
        {"4 bits", fourBits, BitmapConvertError::NotIndexed},
    };
    std::vector<uint8_t> out;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConvertBitmapBytes(c.bytes, {}, mainTable, second, out), c.error);
        EXPECT_TRUE(out.empty());
    }
    // Rows of 4 dots have no padding, so even the longest cut, 97 of 98 bytes, lacks a dot. That
    // differs from the short row above, where only padding was missing.
    for (size_t size = 0; size < good.size(); ++size) {
        const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_EQ(ConvertBitmapBytes(cut, {}, mainTable, second, out), BitmapConvertError::Load) << size;
    }
}

TEST_F(BitmapConvertTest, FilesAreReplacedWholeAndFailuresNamed)
{
    TempDir dir;
    ScriptedMessageBoxes boxes;
    std::filesystem::create_directories("bmp/convert");
    WriteBytes("bmp/a.bmp", [&] {
        const auto b = MakeBmp(2, 2, inputTable, {4, 4, 4, 4});
        return std::vector<unsigned char>(b.begin(), b.end());
    }());
    const auto bad = MakeBmp(2, 2, {}, {}, 24);
    WriteBytes("bmp/b.bmp", std::vector<unsigned char>(bad.begin(), bad.end()));

    // Same as input: the file is replaced by its converted form.
    ASSERT_EQ(ConvertBitmap("bmp\\a.bmp", "bmp\\a.bmp", {}, mainTable, second), 1);
    const auto replaced = ReadBytes("bmp/a.bmp");
    ASSERT_EQ(replaced.size(), 54u + 1024u + 8u);
    EXPECT_EQ(replaced[54 + 1024], 100);
    EXPECT_TRUE(boxes.Boxes().empty());

    // Three different failures, in the order of the boxes checked below: an input that is not
    // indexed, an input that does not exist and an output folder that does not exist.
    EXPECT_EQ(ConvertBitmap("bmp\\convert\\b.bmp", "bmp\\b.bmp", {}, mainTable, second), 0);
    EXPECT_EQ(ConvertBitmap("bmp\\convert\\c.bmp", "bmp\\missing.bmp", {}, mainTable, second), 0);
    EXPECT_EQ(ConvertBitmap("nowhere\\a.bmp", "bmp\\a.bmp", {}, mainTable, second), 0);
    ASSERT_EQ(boxes.Boxes().size(), 3u);
    // The literal is split because the digits 256 would otherwise be read as part of the hex
    // escape before them.
    EXPECT_NE(boxes.Boxes()[0].text.find("bmp\\b.bmp \x82\xCD" "256"), std::string::npos);
    EXPECT_NE(boxes.Boxes()[1].text.find("bmp\\missing.bmp"), std::string::npos);
    EXPECT_NE(boxes.Boxes()[2].text.find("nowhere\\a.bmp"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("bmp/convert/b.bmp"));
    // No temporary is left behind.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator("bmp"))
        files += entry.is_regular_file();
    // These are a.bmp and b.bmp; the convert folder is no regular file and is not searched.
    EXPECT_EQ(files, 2u);
}

}  // namespace

namespace {

TEST(BitmapConvertList, DropsAddFilesAndFoldersOnce)
{
    TempDir dir;
    std::filesystem::create_directories("bmp/sub");
    for (const char* name : {"bmp/a.bmp", "bmp/b.BMP", "bmp/note.txt", "bmp/sub/c.bmp"})
        WriteBytes(name, {0});
    std::vector<std::string> list;
    const std::string root = dir.Path() + "/";
    // The first path is repeated at the end and must be listed once. The text file is left out,
    // the folder brings in its bitmaps whatever the case of their extension, and absolute paths
    // come back relative with backslashes.
    AddDroppedPaths(list, {root + "bmp/sub/c.bmp", root + "bmp/note.txt", root + "bmp", root + "bmp/sub/c.bmp"});
    EXPECT_EQ(list, (std::vector<std::string>{"bmp\\sub\\c.bmp", "bmp\\a.bmp", "bmp\\b.BMP"}));

    // Only the file name is carried over to the output folder. With the last argument true the
    // folder is ignored and the input's own name comes back.
    EXPECT_EQ(ConvertOutputName("bmp\\sub\\c.bmp", "bmp\\convert", false), "bmp\\convert\\c.bmp");
    EXPECT_EQ(ConvertOutputName("c.bmp", "out", false), "out\\c.bmp");
    EXPECT_EQ(ConvertOutputName("bmp\\sub\\c.bmp", "bmp\\convert", true), "bmp\\sub\\c.bmp");
}

}  // namespace
