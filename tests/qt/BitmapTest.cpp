/*
 * Builds small BMP files in memory, writes them under relative names, and checks what cBitmap and
 * LoadGlobalPalette make of them. Expected pixels come from the same formula that filled the file,
 * so a wrong stride, row order or channel order shows as a mismatch at a named coordinate. The
 * fixture resets the global palette before each test, because masks and 8-bit colours depend on
 * it, and captures message boxes so that refusals can be counted. Transparent and mask colours are
 * set before the load, since a mask follows the settings in force when the picture was read.
 */
#include "Bitmap.h"
#include "QtTestApp.h"
#include "framework/BmpLayout.h"
#include "framework/MessageBox.h"
#include "framework/ShiftJis.h"
#include "support/SparseFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace {

// Appends the low byte first, the order BMP fields use: 0x00010203 becomes 03 02 01 00.
void Put32(std::vector<unsigned char>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void Put16(std::vector<unsigned char>& b, uint16_t v)
{
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}

// A plain BMP: file header, 40-byte information header, a 256-entry table for 8 bits,
// rows bottom-up padded to 4 bytes. `pixel` gives an index or 0x00RRGGBB.
std::vector<unsigned char> MakeBmp(int width, int height, int bits, const std::function<uint32_t(int, int)>& pixel)
{
    // Whole bytes only, so `bits` must be a multiple of 8; a smaller depth would give rows without
    // any pixel bytes.
    int bytesPerPixel = bits / 8;
    // Rounds the row up to a multiple of 4: 5 pixels of 24 bits are 15 bytes and take 16, 7 pixels
    // are 21 and take 24.
    int stride = (width * bytesPerPixel + 3) / 4 * 4;
    uint32_t table = bits == 8 ? 1024 : 0;
    // Pixels start at byte 54, or at 54 + 1024 = 1078 when the 8-bit table lies between.
    uint32_t offset = 54 + table;
    std::vector<unsigned char> b;
    b.push_back('B');
    b.push_back('M');
    Put32(b, offset + static_cast<uint32_t>(stride * height));
    Put32(b, 0);
    Put32(b, offset);
    Put32(b, 40);
    Put32(b, static_cast<uint32_t>(width));
    // A positive height declares the rows bottom-up, so it has to agree with the descending row
    // loop below.
    Put32(b, static_cast<uint32_t>(height));
    Put16(b, 1);
    Put16(b, static_cast<uint16_t>(bits));
    // The last six header fields stay zero: no compression, and a colour count of 0, which stands
    // for the full 256 entries at 8 bits.
    for (int i = 0; i < 6; ++i)
        Put32(b, 0);
    // A grey ramp: entry i has blue, green and red all equal to i and a zero fourth byte.
    for (uint32_t i = 0; i < table / 4; ++i)
        Put32(b, i * 0x010101u);
    // The last row is stored first, but `pixel` still gets y counted from the top, so callers use
    // the same coordinates as cBitmap::Pixel.
    for (int row = height - 1; row >= 0; --row) {
        size_t start = b.size();
        for (int x = 0; x < width; ++x) {
            uint32_t v = pixel(x, row);
            // Low byte first turns 0x00RRGGBB into blue, green, red; at 8 bits just the index byte
            // is written.
            for (int k = 0; k < bytesPerPixel; ++k)
                b.push_back(static_cast<unsigned char>(v >> (8 * k)));
        }
        while (b.size() - start < static_cast<size_t>(stride))
            b.push_back(0xEE);  // padding that must never show up as a pixel
    }
    return b;
}

// GoogleTest builds a new fixture for each test, so the directory and the captured boxes start
// afresh; the palette is global and has to be reset by hand.
class BitmapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApp();
        // Replacing the whole state also drops the transparent and mask indices an earlier test
        // may have set.
        GlobalPalette() = GlobalPaletteState();
        // With a grey ramp, index n and colour (n, n, n) name the same entry, so tests can pick an
        // index by its colour.
        for (int i = 0; i < 256; ++i)
            GlobalPalette().table[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0};
    }
    TempDir dir;
    ScriptedMessageBoxes boxes;
};

// Shift-JIS bytes. The literal is split after some escapes because a hex escape swallows every hex
// digit that follows: "\x90F" would be read as one number, not as 0x90 and the letter F.
const char* const kUnsupportedTail =  // 256色と24bit色以外の形式には対応していません。
    "256\x90""F\x82\xC6""24bit\x90""F\x88\xC8\x8AO\x82\xCC\x8C`\x8E\xAE\x82\xC9\x82\xCD\x91\xCE\x89\x9E\x82\xB5"
    "\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81""B";

}  // namespace

TEST_F(BitmapTest, TwentyFourBitRowsOfFivePixelsKeepTheirPadding)
{
    // Red tells the column and green the row: pixel (4, 2) is 0x0E1607. Each row has 15 pixel
    // bytes and one of padding, so a reader that ignored the padding would drift by a byte per
    // row.
    auto colour = [](int x, int y) { return static_cast<uint32_t>(0x010000 * (10 + x) + 0x000100 * (20 + y) + 7); };
    WriteBytes("five.bmp", MakeBmp(5, 3, 24, colour));
    cBitmap bitmap;
    // After the name come the depth, the mask flag, and the cell width and height for mirroring.
    // With a depth of 0, files of 8, 24 and 32 bits are all expected to load.
    ASSERT_EQ(bitmap.Load("five.bmp", 0, 0, 0, 0), 1);
    ASSERT_EQ(bitmap.Width(), 5);
    ASSERT_EQ(bitmap.Height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(bitmap.Pixel(x, y), colour(x, y)) << x << "," << y;
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(BitmapTest, SixteenBitFileIsRefusedWithTheFormatMessage)
{
    // Apart from its depth the file is well formed, which leaves the depth as the ground for
    // refusal.
    WriteBytes("deep.bmp", MakeBmp(4, 4, 16, [](int, int) { return 0x1234u; }));
    cBitmap bitmap;
    EXPECT_EQ(bitmap.Load("deep.bmp", 0, 0, 0, 0), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, kErrorTitle);
    // rfind from position 0 can match only at the very start, so this checks that the text begins
    // with the file name.
    EXPECT_EQ(boxes.Boxes()[0].text.rfind("deep.bmp ", 0), 0u);
    EXPECT_NE(boxes.Boxes()[0].text.find(kUnsupportedTail), std::string::npos);
}

TEST_F(BitmapTest, PicturesOutsideTheProjectOrNotRegularFilesAreNotRead)
{
    const auto picture = MakeBmp(2, 2, 24, [](int, int) { return 0x123456u; });
    std::filesystem::create_directories("project/bmp");
    // A valid picture one level above the project: when it is refused, the path is the reason, not
    // a missing or damaged file.
    WriteBytes("secret.bmp", picture);
    WriteBytes("project/bmp/a.bmp", picture);
    // Opening a pipe for reading normally blocks until a writer appears, so a loader that simply
    // opened it would hang here.
    ASSERT_EQ(::mkfifo("project/bmp/pipe.bmp", 0600), 0);
    ASSERT_EQ(::chdir("project"), 0);
    cBitmap bitmap;
    EXPECT_EQ(bitmap.Load("bmp\\a.bmp", 0, 0, 0, 0), 1);
    // The second name starts inside bmp and then climbs out, so looking only at the first path
    // component would not catch it.
    for (const char* refused : {"..\\secret.bmp", "bmp\\..\\..\\secret.bmp", "bmp\\pipe.bmp"})
        EXPECT_EQ(bitmap.Load(refused, 0, 0, 0, 0), 0) << refused;
    EXPECT_EQ(LoadGlobalPalette("..\\secret.bmp"), 0);
    ASSERT_EQ(::chdir(".."), 0);
    // One box for each refused Load; the refused palette is expected to return 0 without adding a
    // box.
    EXPECT_EQ(boxes.Boxes().size(), 3u);
}

TEST_F(BitmapTest, MissingFileIsReported)
{
    cBitmap bitmap;
    EXPECT_EQ(bitmap.Load("none.bmp", 0, 0, 0, 0), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // が読み込めません！ and the reason below it
    EXPECT_EQ(SjisToUtf8(boxes.Boxes()[0].text), "none.bmp が読み込めません！\nファイルまたはフォルダがありません");
}

TEST_F(BitmapTest, AFileOverItsBoundIsRefusedWithoutBeingRead)
{
    const auto picture = MakeBmp(1, 1, 8, [](int, int) { return 0u; });
    // Both ways of reading a BMP go through the same checks, so each has to keep to the bound.
    const struct {
        const char* name;
        std::function<int()> load;
    } readers[] = {
        {"picture", [] { return cBitmap().Load("big.bmp", 0, 0, 0, 0); }},
        {"palette", [] { return LoadGlobalPalette("big.bmp"); }},
    };
    for (const auto& reader : readers) {
        // The file starts with a valid picture and is one byte over the bound, so its length is
        // all there is to object to.
        ASSERT_TRUE(WriteSparseFile("big.bmp", picture, kMaxBmpFileBytes + 1)) << reader.name;
        // Starts at 1 so that the check for 0 can't pass unless the reader really ran.
        int loaded = 1;
        const std::optional<uint64_t> growth = PeakGrowthDuring([&] { loaded = reader.load(); });
        EXPECT_EQ(loaded, 0) << reader.name;
        // The measurement may yield no value, and then only the result is checked. Reading the
        // whole file into memory would grow the peak by about the full bound, well over the
        // quarter allowed.
        if (growth) {
            EXPECT_LT(*growth, kMaxBmpFileBytes / 4) << reader.name;
        }
        // The same bytes at their natural length must load, which shows that the content was not
        // the cause of the refusal.
        WriteBytes("big.bmp", picture);
        EXPECT_EQ(reader.load(), 1) << reader.name;
    }
}

// An 8-bit file that declares 16 colours: one index of 16 or more anywhere makes it damaged.
TEST_F(BitmapTest, IndexBeyondTheDeclaredColoursIsRefusedWherever)
{
    struct Case {
        int x, y;
        uint32_t index;
        bool loads;
    };
    // The case at (-1, -1) matches no pixel and leaves the file unchanged. Index 15 is the highest
    // allowed and 16 the first refused. Column 36 is the last of 37, an odd width that leaves a
    // remainder for any scan taking several pixels at a time, and row 4 is the one stored first.
    const Case cases[] = {
        {-1, -1, 0, true},  {0, 0, 15, true},  {0, 0, 16, false},  {36, 2, 16, false},
        {36, 4, 255, false}, {17, 3, 16, false}, {36, 4, 15, true},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> file =
            MakeBmp(37, 5, 8, [&](int x, int y) { return x == c.x && y == c.y ? c.index : static_cast<uint32_t>(x % 16); });
        // The colour count lies 32 bytes into the information header, at 14 + 32 = 46. The table
        // keeps its 256 entries, so the pixel offset stays valid.
        file[46] = 16;  // biClrUsed
        WriteBytes("few.bmp", file);
        cBitmap bitmap;
        // Boxes pile up over the loop, so each case compares with the count from just before its
        // load.
        const size_t before = boxes.Boxes().size();
        EXPECT_EQ(bitmap.Load("few.bmp", 0, 0, 0, 0), c.loads ? 1 : 0) << c.x << "," << c.y << " = " << c.index;
        EXPECT_EQ(boxes.Boxes().size(), before + (c.loads ? 0 : 1)) << c.x << "," << c.y;
    }
}

TEST_F(BitmapTest, MirrorsEachCellOnItsOwn)
{
    // 96 x 32, 8 bits: the index is the column.
    WriteBytes("sheet.bmp", MakeBmp(96, 32, 8, [](int x, int y) { return static_cast<uint32_t>(x + (y == 0 ? 100 : 0)); }));
    struct Case {
        int cellWidth, cellHeight;
        std::function<uint32_t(int, int)> expected;
    };
    // A cell size of 0 leaves that direction alone. The extra 100 marks the top row, which moves
    // to row 31 when cells are 32 high. With 32 wide cells, column 33 shows 32 + 31 - 1 = 62.
    const Case cases[] = {
        {32, 0, [](int x, int y) { return static_cast<uint32_t>(x / 32 * 32 + 31 - x % 32 + (y == 0 ? 100 : 0)); }},
        {0, 32, [](int x, int y) { return static_cast<uint32_t>(x + (y == 31 ? 100 : 0)); }},
        {32, 32, [](int x, int y) { return static_cast<uint32_t>(x / 32 * 32 + 31 - x % 32 + (y == 31 ? 100 : 0)); }},
        {40, 0, [](int x, int y) {  // the remainder narrower than a cell stays
             // Two whole cells of 40 fit into 96, so column 41 shows 40 + 39 - 1 = 78 while
             // columns 80 to 95 keep their own index.
             int mirrored = x < 80 ? x / 40 * 40 + 39 - x % 40 : x;
             return static_cast<uint32_t>(mirrored + (y == 0 ? 100 : 0));
         }},
    };
    for (const Case& c : cases) {
        cBitmap bitmap;
        ASSERT_EQ(bitmap.Load("sheet.bmp", 0, 0, c.cellWidth, c.cellHeight), 1);
        // Visits rows 0 and 31 only, the two places where the marked row can end up.
        for (int y = 0; y < 32; y += 31)
            for (int x = 0; x < 96; ++x)
                ASSERT_EQ(bitmap.Pixel(x, y), c.expected(x, y)) << c.cellWidth << "x" << c.cellHeight << " at " << x << "," << y;
    }
}

TEST_F(BitmapTest, EightBitMaskMarksTheTransparentIndex)
{
    SetTransIndexByColor(0x000000);  // entry 0 of the grey table
    SetMaskIndexByColor(7, 7, 7);
    EXPECT_EQ(GlobalPalette().transIndex, 0);
    EXPECT_EQ(GlobalPalette().maskIndex, 7);
    // A checkerboard: where x + y is odd the pixel has the transparent index 0, elsewhere the
    // opaque index 5.
    WriteBytes("masked.bmp", MakeBmp(4, 2, 8, [](int x, int y) { return static_cast<uint32_t>((x + y) % 2 ? 0 : 5); }));
    cBitmap bitmap;
    ASSERT_EQ(bitmap.Load("masked.bmp", 0, 1, 0, 0), 1);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(bitmap.MaskPixel(x, y), (x + y) % 2 ? 255u : 7u);
    // The picture's own table: entry 0 black, 255 white, the rest the global table.
    EXPECT_EQ(bitmap.Image().color(0) & 0xFFFFFF, 0u);
    EXPECT_EQ(bitmap.Image().color(255) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(bitmap.Image().color(9) & 0xFFFFFF, 0x090909u);

    // The mask is that of the picture as read, under the indices of then, whatever is
    // drawn on the picture or set in the palette before the mask is first asked for.
    for (const bool drawn : {false, true}) {
        // The previous pass left the mask index at 9, so it is set back before the load that has
        // to capture it.
        SetMaskIndexByColor(7, 7, 7);
        cBitmap later;
        ASSERT_EQ(later.Load("masked.bmp", 0, 1, 0, 0), 1);
        SetMaskIndexByColor(9, 9, 9);
        if (drawn) {
            // Row 0 becomes all 5 and row 1 all 0, the second written straight into the pixel
            // memory. A mask computed from the current pixels would then be uniform in each row
            // instead of a checkerboard.
            later.SetPen(PS_SOLID, 1, Rgb(5, 5, 5));
            later.Line(0, 0, 4, 0);
            std::memset(later.Bits() + later.Pitch(), 0, 4);
        }
        ASSERT_NE(later.Mask(), nullptr);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(later.MaskPixel(x, y), (x + y) % 2 ? 255u : 7u) << drawn << " at " << x << "," << y;
    }
}

TEST_F(BitmapTest, TwentyFourBitTransparentColourIsInPixelByteOrder)
{
    SetTransColor24(0x00FF0000);  // red in the third byte
    WriteBytes("red.bmp", MakeBmp(2, 1, 24, [](int x, int) { return x == 0 ? 0xFF0000u : 0x00FF00u; }));
    cBitmap bitmap;
    ASSERT_EQ(bitmap.Load("red.bmp", 0, 1, 0, 0), 1);
    EXPECT_EQ(bitmap.MaskPixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(bitmap.MaskPixel(1, 0), 0u);
    EXPECT_EQ(bitmap.Pixel(0, 0), 0u);  // transparent pixels turn black for the OR step
    EXPECT_EQ(bitmap.Pixel(1, 0), 0x00FF00u);

    // A masked copy leaves the destination where the source is transparent.
    cBitmap target;
    ASSERT_EQ(target.Create(2, 1, 24, 0), 1);
    target.Fill(Rgb(0, 0, 255));
    // The mask is ANDed and the picture ORed: on the left, blue & white | black stays blue; on the
    // right, blue & black | green gives green.
    target.Blt(0, 0, 2, 1, bitmap, 0, 0);
    EXPECT_EQ(target.Pixel(0, 0), 0x0000FFu);
    EXPECT_EQ(target.Pixel(1, 0), 0x00FF00u);
}

TEST_F(BitmapTest, EveryTruncationIsRefusedWithoutReadingPastTheEnd)
{
    // The row padding is 1, 3 and 0 bytes for 8, 24 and 32 bits. At 24 bits the file has 54 + 5 *
    // 24 = 174 bytes, so lengths from 171 up still load; at 32 bits every cut loses pixel data.
    for (int bits : {8, 24, 32}) {
        std::vector<unsigned char> whole = MakeBmp(7, 5, bits, [](int x, int y) { return static_cast<uint32_t>(x * 7 + y); });
        for (size_t size = 0; size < whole.size(); ++size) {
            std::vector<unsigned char> cut(whole.begin(), whole.begin() + static_cast<long>(size));
            // Without the padding of the last row the picture is still whole.
            bool complete = size >= whole.size() - ((7 * (bits / 8)) % 4 ? 4 - (7 * (bits / 8)) % 4 : 0);
            WriteBytes("cut.bmp", cut);
            cBitmap bitmap;
            EXPECT_EQ(bitmap.Load("cut.bmp", 0, 0, 0, 0), complete ? 1 : 0) << bits << " bits, " << size << " bytes";
        }
    }
}

TEST_F(BitmapTest, GridDrawsCellLinesAndTheClosingEdges)
{
    cBitmap bitmap;
    ASSERT_EQ(bitmap.Create(64, 64, 24, 0), 1);
    bitmap.Fill(Rgb(0, 0, 0));
    bitmap.Grid(0, 0, 64, 64, 32, 32, Rgb(255, 255, 255));
    // Lines fall on multiples of 32, plus the last column and row at 63, since 64 would lie
    // outside the picture.
    auto line = [](int v) { return v == 0 || v == 32 || v == 63; };
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(bitmap.Pixel(x, y), line(x) || line(y) ? 0xFFFFFFu : 0u) << x << "," << y;
    // A zero cell size draws nothing.
    bitmap.Fill(Rgb(0, 0, 0));
    bitmap.Grid(0, 0, 64, 64, 0, 32, Rgb(255, 255, 255));
    // With a usable cell size this corner lies on both a vertical and a horizontal line, so one
    // pixel is enough to tell.
    EXPECT_EQ(bitmap.Pixel(0, 0), 0u);
}

TEST_F(BitmapTest, FrameOutlinesTheRectangle)
{
    cBitmap bitmap;
    ASSERT_EQ(bitmap.Create(8, 8, 32, 0), 1);
    bitmap.Fill(Rgb(0, 0, 0));
    bitmap.SetPen(PS_SOLID, 1, Rgb(255, 0, 0));
    // The far edges lie at 1 + 4 = 5 and 1 + 3 = 4 and are drawn, so the outline covers 5 by 4
    // pixels, one more each way than the size given.
    bitmap.Frame(1, 1, 4, 3);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool edge = (x >= 1 && x <= 5 && (y == 1 || y == 4)) || (y >= 1 && y <= 4 && (x == 1 || x == 5));
            ASSERT_EQ(bitmap.Pixel(x, y), edge ? 0xFF0000u : 0u) << x << "," << y;
        }
}

TEST_F(BitmapTest, DrawTextPutsEachLineTwentyPixelsLower)
{
    cBitmap bitmap;
    ASSERT_EQ(bitmap.Create(80, 60, 24, 0), 1);
    bitmap.Fill(Rgb(0, 0, 0));
    bitmap.CreateFont("\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E", 0, 16);  // ＭＳ ゴシック
    bitmap.DrawText(2, 2, "\x82\xA0\n#", Rgb(255, 255, 255), TRANSPARENT);     // あ, #
    // Tells whether any pixel in rows top to bottom - 1 is not black. Text starts at y = 2, so the
    // bands 2 to 21 and 22 to 41 hold one line each and nothing may appear below them.
    auto inked = [&](int top, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 80; ++x)
                if (bitmap.Pixel(x, y))
                    return true;
        return false;
    };
    EXPECT_TRUE(inked(2, 22));
    EXPECT_TRUE(inked(22, 42));
    EXPECT_FALSE(inked(42, 60));
}

TEST_F(BitmapTest, BlankPictureAndGlobalPalette)
{
    BmpLoadRequest request;
    // No file called E is written: this name asks for a blank picture of the size and depth in the
    // request.
    std::snprintf(request.fileName, sizeof request.fileName, "E");
    request.bitsPerPixel = 8;
    request.width = 3;
    request.height = 2;
    cBitmap bitmap;
    ASSERT_EQ(bitmap.LoadBmp(request), 1);
    EXPECT_EQ(bitmap.Pixel(2, 1), 255u);  // filled white

    std::vector<unsigned char> palette = MakeBmp(1, 1, 8, [](int, int) { return 0u; });
    // Entry 3 starts at 54 + 12 = 66 and its first byte is blue, which changes from 3 to 0x11.
    palette[54 + 4 * 3] = 0x11;
    std::filesystem::create_directories("bmp/plt");
    WriteBytes("bmp/plt/Palette.bmp", palette);
    ASSERT_EQ(LoadGlobalPalette("bmp\\plt\\Palette.bmp"), 1);
    EXPECT_EQ(GlobalPalette().table[3].blue, 0x11);
    // 100 bytes end inside the colour table, after 11 whole entries, so the palette is incomplete.
    WriteBytes("short.bmp", std::vector<unsigned char>(palette.begin(), palette.begin() + 100));
    EXPECT_EQ(LoadGlobalPalette("short.bmp"), 0);
}

// A load with a cell size turns every whole cell over (left for right with a cell
// width, top for bottom with a cell height); pixels beyond the last whole cell stay.
TEST_F(BitmapTest, LoadTurnsEachWholeCellOver)
{
    struct Case {
        int bits, cellWidth, cellHeight;
    };
    const Case cases[] = {{8, 2, 0}, {24, 3, 0}, {24, 0, 2}, {24, 3, 2}, {32, 2, 3}, {8, 3, 2}};
    const int width = 7, height = 5;
    for (const Case& c : cases) {
        // Distinct values, kept apart from the transparent colour (black).
        auto value = [&](int x, int y) {
            // Runs from 1 to 35. Multiplied by 0x010203 it puts n in red, 2n in green and 3n in
            // blue, at most 105, so no channel carries into the next and swapped channels would be
            // noticed.
            const uint32_t n = static_cast<uint32_t>(1 + x + width * y);
            return c.bits == 8 ? n : n * 0x010203u;
        };
        WriteBytes("cells.bmp", MakeBmp(width, height, c.bits, value));
        cBitmap bitmap;
        ASSERT_EQ(bitmap.Load("cells.bmp", c.bits, 0, c.cellWidth, c.cellHeight), 1) << c.bits;
        // A cell size of 0 counts as the whole picture in that direction, so it never makes a cell
        // partial.
        const int cw = c.cellWidth > 0 ? c.cellWidth : width, ch = c.cellHeight > 0 ? c.cellHeight : height;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                int sx = x, sy = y;
                // The cell must be whole in both directions. With cells of 3 x 2 in 7 x 5, column
                // 6 and row 4 stay as they are, and row 4 isn't turned left for right either.
                if (x / cw * cw + cw <= width && y / ch * ch + ch <= height) {
                    if (c.cellWidth > 0)
                        sx = x / cw * cw + cw - 1 - x % cw;
                    if (c.cellHeight > 0)
                        sy = y / ch * ch + ch - 1 - y % ch;
                }
                EXPECT_EQ(bitmap.Pixel(x, y), value(sx, sy))
                    << c.bits << " bits, cells " << c.cellWidth << "x" << c.cellHeight << " at " << x << "," << y;
            }
    }
}

// A picture turned over from another one read is the picture a load with those cells
// reads, mask and transparent pixels included, and stays so when its source changes.
TEST_F(BitmapTest, ASharedMirrorIsTheMirroredLoad)
{
    struct Case {
        int bits, cellWidth, cellHeight;
    };
    const Case cases[] = {{8, 2, 0}, {8, 3, 2}, {24, 3, 0}, {24, 3, 2}, {32, 2, 3}};
    SetTransColor24(0x000000);
    for (const Case& c : cases) {
        // Some pixels of the transparent colour (index 0, black), the others distinct.
        WriteBytes("cells.bmp", MakeBmp(7, 5, c.bits, [&](int x, int y) {
                       // The transparent pixels lie on diagonals, so a mask that was not turned
                       // over with its picture would differ.
                       const uint32_t n = (x + y) % 4 ? static_cast<uint32_t>(1 + x + 7 * y) : 0;
                       return c.bits == 8 ? n : n * 0x010203u;
                   }));
        cBitmap plain, shared, loaded;
        ASSERT_EQ(plain.Load("cells.bmp", c.bits, 1, 0, 0), 1);
        ASSERT_EQ(loaded.Load("cells.bmp", c.bits, 1, c.cellWidth, c.cellHeight), 1);
        shared.ShareMirrored(plain, c.cellWidth, c.cellHeight);
        // Changes the source before the mirror is looked at or its mask asked for; a mirror still
        // tied to the source's pixels would show this colour.
        plain.Fill(Rgb(9, 9, 9));
        ASSERT_TRUE(shared.Mask() && loaded.Mask()) << c.bits;
        EXPECT_EQ(shared.Image(), loaded.Image()) << c.bits << " bits, cells " << c.cellWidth << "x" << c.cellHeight;
        EXPECT_EQ(*shared.Mask(), *loaded.Mask()) << c.bits << " bits, cells " << c.cellWidth << "x" << c.cellHeight;
    }
}

// A masked picture of each depth copied unscaled onto one of the same depth, partly off
// either edge: where the source is transparent the target keeps its pixel, elsewhere it
// takes the source's; what lies outside either picture is left alone.
TEST_F(BitmapTest, MaskedCopyOfEachDepthKeepsTheTargetUnderTransparentPixels)
{
    // The loop covers all depths, so both the index and the 24-bit colour are set. Mask index 0
    // lets the AND clear opaque target pixels entirely, so the copy equals the source value.
    SetTransIndexByColor(0x000000);
    SetMaskIndexByColor(0, 0, 0);
    SetTransColor24(0x000000);
    struct Case {
        int x, y, sx, sy;
    };
    const Case offsets[] = {{0, 0, 0, 0}, {2, 1, 0, 0}, {-2, 0, 1, 1}, {3, -1, -1, 0}, {4, 3, 2, 2}};
    const int width = 6, height = 4;
    for (int bits : {8, 24, 32}) {
        // Every third pixel transparent (index or colour 0), the rest distinct.
        auto value = [&](int x, int y) {
            const uint32_t n = (x + y) % 3 == 0 ? 0 : static_cast<uint32_t>(1 + x + width * y);
            return bits == 8 ? n : n * 0x010203u;
        };
        WriteBytes("source.bmp", MakeBmp(width, height, bits, value));
        cBitmap source;
        ASSERT_EQ(source.Load("source.bmp", bits, 1, 0, 0), 1) << bits;
        for (const Case& c : offsets) {
            cBitmap target;
            // No Fill follows: the expected values rely on Create leaving the picture white.
            ASSERT_EQ(target.Create(width, height, bits, 0), 1);
            target.Blt(c.x, c.y, width, height, source, c.sx, c.sy);
            const uint32_t white = bits == 8 ? 255u : 0xFFFFFFu;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    // Maps a target pixel back to its source: with offset -2,0 from 1,1, target
                    // (0, 0) takes source (3, 1), whose value is 1 + 3 + 6 = 10 at 8 bits.
                    const int px = x - c.x + c.sx, py = y - c.y + c.sy;
                    const bool inside = px >= 0 && py >= 0 && px < width && py < height && x >= c.x && y >= c.y &&
                                        x - c.x < width && y - c.y < height;
                    const uint32_t expected = !inside || value(px, py) == 0 ? white : value(px, py);
                    EXPECT_EQ(target.Pixel(x, y), expected)
                        << bits << " bits, offset " << c.x << "," << c.y << " from " << c.sx << "," << c.sy
                        << " at " << x << "," << y;
                }
        }
    }
}

// An 8-bit picture's masked copy is the same whether its mask was made before or is
// still to be made, under the indices of when the picture was read.
TEST_F(BitmapTest, EightBitMaskedCopyIsTheSameWithTheMaskMadeOrNot)
{
    SetTransIndexByColor(0x000000);
    SetMaskIndexByColor(7, 7, 7);
    const int width = 6, height = 4;
    WriteBytes("source.bmp", MakeBmp(width, height, 8, [](int x, int y) {
        return static_cast<uint32_t>((x + y) % 3 == 0 ? 0 : 40 + x + width * y);
    }));
    cBitmap made, pending;
    ASSERT_EQ(made.Load("source.bmp", 8, 1, 0, 0), 1);
    ASSERT_EQ(pending.Load("source.bmp", 8, 1, 0, 0), 1);
    // Asking for the mask makes it now, for this picture only; the other one is first needed
    // inside Blt.
    ASSERT_NE(made.Mask(), nullptr);
    SetMaskIndexByColor(9, 9, 9);  // after the read: not the copy's
    cBitmap targets[2];
    for (cBitmap& target : targets) {
        ASSERT_EQ(target.Create(width, height, 8, 0), 1);
        // Each row gets its own byte, 0xA5 to 0xA8, whose low three bits differ, so what mask
        // index 7 lets through is visible. Rows are Pitch apart, which may exceed the width.
        for (int y = 0; y < height; ++y)
            std::memset(target.Bits() + static_cast<size_t>(y) * static_cast<size_t>(target.Pitch()), 0xA5 + y, width);
    }
    targets[0].Blt(1, 0, width, height, made, 0, 1);
    targets[1].Blt(1, 0, width, height, pending, 0, 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t before = 0xA5u + static_cast<uint32_t>(y);
            // 256 can't be an 8-bit index, so it marks target pixels the copy doesn't reach:
            // column 0 and the last row, as the source starts at row 1.
            const uint32_t in = y + 1 < height && x >= 1 ? made.Pixel(x - 1, y + 1) : 256;
            // Opaque mask pixels hold 7, so the low three target bits survive the AND and are ORed
            // in. Target (1, 0) takes 46 from source (0, 1) over 0xA5: 0x2E | 5 = 0x2F.
            const uint32_t expected = in == 256 ? before : in == 0 ? before : (in | (before & 7u));
            EXPECT_EQ(targets[0].Pixel(x, y), expected) << x << "," << y;
            EXPECT_EQ(targets[1].Pixel(x, y), expected) << x << "," << y;
        }
}
