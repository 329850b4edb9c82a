#include "FontTestSupport.h"

#include "framework/Log.h"
#include "globals/GameGlobals.h"
#include "support/TempDir.h"

#include <fstream>

using namespace fonttest;

namespace {

// "あ" and "ｱ" (a half-width katakana)
const char kHiraganaA[] = "\x82\xA0";
const char kHalfKatakanaA[] = "\xB1";

class FontDraw : public TextFixture {};
INSTANTIATE_TEST_SUITE_P(Modes, FontDraw, testing::ValuesIn(kDrawModes), ModeName);

// Half-width characters sit pitch / 8 in and line height / 16 - 1 down in their cell;
// double-byte ones at the cell's corner. Through the caches the cells look the same.
TEST_P(FontDraw, DrawsSingleAndDoubleByteCharactersInTheirCellsWithAndWithoutCaches)
{
    for (int32_t cache : {0, 1}) {
        SCOPED_TRACE(cache);
        MakeTarget();
        Font font;
        CreateFont(font, 16, 16, 16, cache);
        ASSERT_EQ(cache != 0, font.m_lpFastFont_Half != nullptr);
        font.DrawF(&target, 8, 4, "%c%s%s", 'A', kHalfKatakanaA, kHiraganaA);
        ExpectGlyphInCell(8, 4, 16, 16, 'A', 10, 4, 8, 16);
        ExpectGlyphInCell(24, 4, 16, 16, 0xB1, 26, 4, 8, 16);
        ExpectGlyphInCell(40, 4, 16, 16, 0x82A0, 40, 4, 16, 16);
        ExpectGlyphInCell(56, 0, 40, 40, 0, 0, 0, 0, 0);
        ExpectGlyphInCell(0, 20, 80, 20, 0, 0, 0, 0, 0);
        DDReleaseSurface(&target);
    }
}

// With the centring switch (the uniform spacing of font 1) each character stands in the
// middle of its cell: at (x + pitch / 2 - w / 2, y + line height / 2 - h / 2), halvings
// rounding down. A character first met with the caches on is drawn into its cache slot
// the same way under DirectDraw; under Direct3D the cache draws it at the slot's corner.
TEST_P(FontDraw, CentredCharactersStandInTheMiddleOfTheirCells)
{
    const struct {
        int32_t pitch, line, cache;
        const char* text;
        unsigned code;
        int32_t w;
    } cases[] = {
        {20, 24, 0, "A", 'A', 8},                   // 10 - 4 across, 12 - 8 down
        {15, 21, 0, "A", 'A', 8},                   // 7 - 4, 10 - 8
        {20, 24, 0, kHalfKatakanaA, 0xB1, 8},
        {20, 24, 0, kHiraganaA, 0x82A0, 16},        // 10 - 8, 12 - 8
        {20, 24, 1, "\x88\x9F", 0x889F, 16},        // a kanji new to the full-width cache
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pitch << " x " << c.line << " cache " << c.cache << " code " << c.code);
        MakeTarget();
        Font font;
        CreateFont(font, 16, c.pitch, c.line, c.cache);
        font.m_bCentre = 1;
        font.Draw(&target, 8, 4, c.text);
        const bool centred = !(c.cache && lpDTCon);
        const int32_t gx = centred ? 8 + (c.pitch >> 1) - (c.w >> 1) : 8;
        const int32_t gy = centred ? 4 + (c.line >> 1) - (16 >> 1) : 4;
        ExpectGlyphInCell(0, 0, 64, 40, c.code, gx, gy, c.w, 16);
        DDReleaseSurface(&target);
    }
}

// A system-memory texture is drawn on through the work surface; the result is the same.
TEST_P(FontDraw, SystemMemoryTargetsGetTheSameCells)
{
    MakeTarget(128, 64, DTMEMORYTYPE_SYSTEM);
    Font font;
    CreateFont(font, 16, 16, 16, 1);
    font.Draw(&target, 4, 4, std::string("A") + kHiraganaA);
    ExpectGlyphInCell(4, 4, 16, 16, 'A', 6, 4, 8, 16);
    ExpectGlyphInCell(20, 4, 16, 16, 0x82A0, 20, 4, 16, 16);
    ExpectGlyphInCell(36, 0, 40, 40, 0, 0, 0, 0, 0);
}

TEST_P(FontDraw, SpacesAndLineFeedsOnlyMoveThePen)
{
    MakeTarget();
    Font font;
    CreateFont(font, 16, 16, 16, 1);
    font.Draw(&target, 0, 0, std::string("A \x81\x40") + "B\nC");
    ExpectGlyphInCell(0, 0, 16, 16, 'A', 2, 0, 8, 16);
    ExpectGlyphInCell(16, 0, 32, 16, 0, 0, 0, 0, 0);  // " " and "　"
    ExpectGlyphInCell(48, 0, 16, 16, 'B', 50, 0, 8, 16);
    ExpectGlyphInCell(0, 16, 16, 16, 'C', 2, 16, 8, 16);
}

// The printable ASCII codes and the half-width katakana hold their own glyphs in slot
// (code); the lines of lead bytes (0x80-0x9F, 0xE0-0xFF) are laid out as double-byte
// pairs and do not.
TEST_P(FontDraw, HalfWidthCacheSlotsHoldTheirCodes)
{
    Font font;
    CreateFont(font, 16, 16, 16, 1);
    cFastFont& half = *font.m_lpFastFont_Half;
    EXPECT_EQ(256, half.m_nCapacity);
    uint32_t empty = Pixel(&half.m_Surface, 0, 0);
    for (unsigned code = 0x21; code < 0x100; ++code) {
        if (code == 0x7F || (code >= 0x80 && code < 0xA1) || code >= 0xE0)
            continue;
        int32_t x = (code % 16) * 16, y = (code / 16) * 16;
        ExpectGlyphOn(&half.m_Surface, empty, x, y, 16, 16, code, x + 2, y, 8, 16);
    }
}

TEST_P(FontDraw, PictureLettersReplaceLowerCaseLettersOnly)
{
    MakeLetters(16, 16);
    for (int32_t on : {1, 0}) {
        SCOPED_TRACE(on);
        MakeTarget();
        Font font;
        CreateFont(font, 16, 16, 16, 1, true);
        font.m_bPictureLetters = on;
        font.Draw(&target, 0, 0, "aB\nz");
        if (on) {
            uint32_t a = FillPixel(kLetterColorBase), z = FillPixel(kLetterColorBase + 25);
            for (int32_t j = 0; j < 16; ++j)
                for (int32_t i = 0; i < 16; ++i) {
                    ASSERT_EQ(a, Pixel(&target, i, j));
                    ASSERT_EQ(z, Pixel(&target, i, 16 + j));
                }
        } else {
            ExpectGlyphInCell(0, 0, 16, 16, 'a', 2, 0, 8, 16);
            ExpectGlyphInCell(0, 16, 16, 16, 'z', 2, 16, 8, 16);
        }
        ExpectGlyphInCell(16, 0, 16, 16, 'B', 18, 0, 8, 16);
        DDReleaseSurface(&target);
    }
}

// The box picture's corner copied to (x, y), a frame of the frame colour about it.
TEST_P(FontDraw, FrameBoxIsTheBoxPictureWithAFrameOutside)
{
    struct Case {
        int32_t x, y, w, h;
        int32_t placedX, placedY;
    };
    // 10000 centres on the 64 x 32 box picture, not on the target.
    const Case cases[] = {{20, 10, 40, 20, 20, 10}, {10000, 10000, 40, 20, 12, 6}};
    for (const Case& c : cases) {
        MakeTarget();
        Font font;
        CreateFont(font, 16, 16, 16, 0);
        font.DrawFrameBox(&target, c.x, c.y, c.w, c.h);
        uint32_t box = FillPixel(kBoxColor), frame = FillPixel(kFrameColor);
        for (int32_t j = c.placedY - 2; j < c.placedY + c.h + 2; ++j)
            for (int32_t i = c.placedX - 2; i < c.placedX + c.w + 2; ++i) {
                bool inside = i >= c.placedX && i < c.placedX + c.w && j >= c.placedY && j < c.placedY + c.h;
                bool inFrame = !inside && i >= c.placedX - 1 && i <= c.placedX + c.w && j >= c.placedY - 1 &&
                               j <= c.placedY + c.h;
                ASSERT_EQ(inside ? box : inFrame ? frame : background, Pixel(&target, i, j)) << i << "," << j;
            }
        DDReleaseSurface(&target);
    }
}

TEST_P(FontDraw, WrappedTextGetsABoxSizedToItAndItsIndent)
{
    MakeTarget();
    Font font;
    CreateFont(font, 16, 16, 16, 1);
    font.DrawWrapped(&target, 20, 20, 0, 0, "AB\nC", 8);
    uint32_t frame = FillPixel(kFrameColor);
    // Text 32 x 32 and 8 dots of indent: the box is 40 x 32.
    EXPECT_EQ(frame, Pixel(&target, 19, 19));
    EXPECT_EQ(frame, Pixel(&target, 60, 52));
    EXPECT_EQ(background, Pixel(&target, 61, 53));
    uint32_t box = FillPixel(kBoxColor);
    ExpectGlyphOn(&target, box, 28, 20, 16, 16, 'A', 30, 20, 8, 16);
    ExpectGlyphOn(&target, box, 28, 36, 16, 16, 'C', 30, 36, 8, 16);
    ExpectGlyphOn(&target, box, 20, 20, 8, 32, 0, 0, 0, 0, 0);
}

TEST_P(FontDraw, DigitSheetShowsTheTenDigitsInCells)
{
    Font font;
    CreateFont(font, 16, 16, 16, 1);
    DDSURFACEDATA sheet;
    ASSERT_TRUE(CreateDigitSheet(&sheet, 16, 16, 1, 0, 0, nullptr, font));
    EXPECT_EQ(160, sheet.nWidth);
    EXPECT_EQ(16, sheet.nHeight);
    for (int d = 0; d < 10; ++d)
        ExpectGlyphOn(&sheet, Pixel(&sheet, 16 * d + 15, 0), 16 * d, 0, 16, 16, '0' + d, 16 * d + 2, 0, 8, 16);
    DDReleaseSurface(&sheet);
}

TEST(FontMeasure, FixedPitchLinesCountCellsAndLines)
{
    struct Case {
        const char* text;
        int32_t width, height;
    };
    const Case cases[] = {
        {"AB\n", 20, 20},                 // the empty last line counts
        {"\x82\xA0", 10, 10},              // a double-byte character is one cell
        {"A\x82", 20, 10},                 // a lead byte at the end is a single byte
        {"", 0, 10},
        {"A\nBCD\n\x82\xA0\x82\xA2", 30, 30},
    };
    Font font;
    font.m_nPitch = 10;
    font.m_nLineHeight = 10;
    for (const Case& c : cases) {
        int32_t w = -1, h = -1;
        font.MeasureLines(c.text, w, h);
        EXPECT_EQ(c.width, w) << c.text;
        EXPECT_EQ(c.height, h) << c.text;
    }
}

class FontCaches : public TextFixture {};
INSTANTIATE_TEST_SUITE_P(Modes, FontCaches, testing::Values(kDrawModes[0], kDrawModes[2]), ModeName);

// The large font's full-width cache: 20 x 15 cells on the 640 x 480 DirectDraw back
// buffer, 32 x 32 under Direct3D. New characters take the free slots; once they are
// used up, further characters are drawn without the cache.
TEST_P(FontCaches, FullWidthCacheGrowsToCapacityThenDrawsDirectly)
{
    MakeTarget(64, 64);
    Font font;
    CreateFont(font, 30, 32, 32, 1);
    cFastFont& full = *font.m_lpFastFont_FullAdd;
    int32_t capacity = lpDTCon ? 32 * 32 : 20 * 15;
    EXPECT_EQ(capacity, full.m_nCapacity);
    EXPECT_EQ(256, full.m_nCount);
    EXPECT_EQ(0, std::string(reinterpret_cast<const char*>(full.m_Entries.front().chars), 2).compare("\x82\x4F"));
    // Kanji from 0x889F on, one after the other, until one more than the free slots.
    unsigned code = 0x889F;
    auto next = [&code]() {
        std::string ch = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        code = (code & 0xFF) == 0xFC ? ((code & 0xFF00) + 0x140) : code + 1;
        if ((code & 0xFF) == 0x7F)
            ++code;
        return ch;
    };
    for (int32_t i = 256; i < capacity; ++i)
        font.Draw(&target, 0, 0, next());
    EXPECT_EQ(capacity, full.m_nCount);
    std::string last = next();
    unsigned lastCode = static_cast<unsigned char>(last[0]) << 8 | static_cast<unsigned char>(last[1]);
    DDFillSurface(&target, kBackColor);
    font.Draw(&target, 0, 0, last);
    EXPECT_EQ(capacity, full.m_nCount);
    EXPECT_EQ(nullptr, full.Find(last.c_str()));
    ExpectGlyphInCell(0, 0, 32, 32, lastCode, 0, 0, 30, 30);
}

// Slot n of a cache lies at ((n mod columns) x cell width, (n div columns) x cell height).
TEST_P(FontCaches, AddedCharactersTakeTheNextSlotInReadingOrder)
{
    cFastFont cache(kFastFontFull, 10, 12, 3, 2);
    const char* chars[] = {"\x88\x9F", "\x88\xA0", "\x88\xA1", "\x88\xA2", "\x88\xA3", "\x88\xA4"};
    for (const char* ch : chars)
        ASSERT_TRUE(cache.AddChar(ch));
    EXPECT_FALSE(cache.AddChar("\x88\xA5"));
    const int32_t expected[][2] = {{0, 0}, {10, 0}, {20, 0}, {0, 12}, {10, 12}, {20, 12}};
    for (int n = 0; n < 6; ++n) {
        const cFastFont::Entry* e = cache.Find(chars[n]);
        ASSERT_NE(nullptr, e);
        EXPECT_EQ(n, e->nSlot);
        EXPECT_EQ(expected[n][0], e->x);
        EXPECT_EQ(expected[n][1], e->y);
    }
}

TEST_P(FontCaches, CacheWithoutCellSizeIsLoggedAndNotBuilt)
{
    TempDir dir;
    std::ofstream("EC_Game.txt").flush();  // an earlier test may have begun the log already
    SetECLog(1, "EC_Game.txt");
    Font font;
    CreateFont(font, 16, 0, 16, 1);
    SetECLog(0, "EC_Game.txt");
    EXPECT_EQ(nullptr, font.m_lpFastFont_Half);
    EXPECT_EQ(nullptr, font.m_lpFastFont_FullAdd);
    std::vector<unsigned char> log = ReadBytes("EC_Game.txt");
    EXPECT_NE(std::string::npos, std::string(log.begin(), log.end())
                                     .find("\x81\xA6\x83\x74\x83\x48\x83\x93\x83\x67\x83\x4E\x83\x89\x83\x58\x82\xC5"
                                           "\x95\xB6\x8E\x9A\x8A\xD4\x82\xAA\x96\xA2\x90\xDD\x92\xE8\x81\x49"));
}

// After the caches' surfaces lost their contents, Restore draws them again.
TEST_P(FontCaches, RestoreRedrawsLostCaches)
{
    Font font;
    CreateFont(font, 16, 16, 16, 1);
    MakeTarget();
    font.Draw(&target, 0, 0, "\x88\x9F");  // added to the full-width cache
    for (cFastFont* cache : {font.m_lpFastFont_Half.get(), font.m_lpFastFont_FullAdd.get()}) {
        DDFillSurface(&cache->m_Surface, kBackColor);
        if (lpDTCon)
            cache->m_Surface.bLost = 1;
        else
            Image(&cache->m_Surface)->m_bLost = true;
    }
    font.Restore();
    cFastFont& half = *font.m_lpFastFont_Half;
    cFastFont& full = *font.m_lpFastFont_FullAdd;
    EXPECT_EQ(0, half.m_Surface.bLost);
    EXPECT_EQ(DD_OK, Image(&full.m_Surface)->IsLost());
    uint32_t empty = Pixel(&half.m_Surface, 0, 0);
    ExpectGlyphOn(&half.m_Surface, empty, 16 * 1, 16 * 4, 16, 16, 'A', 16 + 2, 64, 8, 16);
    const cFastFont::Entry* added = full.Find("\x88\x9F");
    ASSERT_NE(nullptr, added);
    EXPECT_EQ(256, added->nSlot);
    ExpectGlyphOn(&full.m_Surface, empty, added->x, added->y, 16, 16, 0x889F, added->x, added->y, 16, 16);
}

// Formatted text is cut to what fits in 256 bytes with its end.
TEST_P(FontCaches, FormattedTextIsCutToItsBuffer)
{
    MakeTarget();
    Font font;
    CreateFont(font, 16, 0, 16, 0);
    raster.rendered.clear();
    font.DrawF(&target, 0, 0, "%s", std::string(300, 'x').c_str());
    ASSERT_FALSE(raster.rendered.empty());
    EXPECT_EQ(std::string(255, 'x'), raster.rendered[0]);
    raster.rendered.clear();
    font.DrawWrappedF(&target, 0, 0, 8, 8, "%s", std::string(600, 'y').c_str());
    ASSERT_FALSE(raster.rendered.empty());
    EXPECT_EQ(std::string(511, 'y'), raster.rendered[0]);
}

// The game's three parameter rows: fonts numbered in order, the large font without
// caches, and one digit sheet per font of ten cells.
TEST_P(FontCaches, GameFontsAndDigitSheetsFromTheParameterRows)
{
    const std::string face = "\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E";  // ＭＳ ゴシック
    const FONTPARAM params[3] = {
        {face, 0, 9, 10, 10, 241, kBoxSurface, 1, 240, kLettersSurface, 1},
        {face, 0, 16, 16, 16, 241, kBoxSurface, 1, 240, kLettersSurface, 1},
        {face, 0, 30, 32, 32, 241, kBoxSurface, 1, 240, kLettersSurface, 0},
    };
    Font fonts[3];
    EXPECT_EQ(1, CreateGameFonts(fonts, params, 3));
    EXPECT_EQ(3u, raster.faces.size());
    EXPECT_EQ(face, raster.faces[0]);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(i, fonts[i].m_nNumber);
        EXPECT_EQ(&userSD[kBoxSurface], fonts[i].m_pBoxPicture);
        EXPECT_EQ(1, fonts[i].m_bPictureLetters);
    }
    EXPECT_EQ(lpDTCon ? 32 * 32 : 32 * 30, fonts[0].m_lpFastFont_FullAdd->m_nCapacity);
    EXPECT_EQ(nullptr, fonts[2].m_lpFastFont_FullAdd);
    const SurfaceParams sheetParams[3] = {{"", 1}, {"", 1}, {"", 1}};
    DDSURFACEDATA sheets[3];
    EXPECT_EQ(1, CreateDigitSheets(sheets, sheetParams, 3, fonts, params));
    const int32_t sizes[3][2] = {{100, 10}, {160, 16}, {320, 32}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sizes[i][0], sheets[i].nWidth);
        EXPECT_EQ(sizes[i][1], sheets[i].nHeight);
        DDReleaseSurface(&sheets[i]);
    }
}

}  // namespace
