#include "SdlFontRasterizer.h"
#include "draw/FontTestSupport.h"

#include <algorithm>

using namespace fonttest;

namespace {

const std::string kGothic = "\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E";  // ＭＳ ゴシック

TEST(SdlFont, FaceNamesWithoutAnInstalledFontOpenIpaGothic)
{
    std::string file;
    int index = -1;
    ASSERT_TRUE(SdlFontRasterizer::FindFontFile("\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF", file, index));
    EXPECT_NE(std::string::npos, file.find("ipag.ttf"));
    EXPECT_EQ(0, index);
}

// Single-byte characters are half as wide as double-byte ones, both in the cell height
// asked for; what is measured is what is drawn.
TEST(SdlFont, AsciiAndShiftJisGlyphsFillTheirCells)
{
    SdlFontRasterizer raster;
    ASSERT_TRUE(raster.Ready());
    std::unique_ptr<IFontFace> face = raster.OpenFace(kGothic, 16, 0);
    ASSERT_NE(nullptr, face);
    struct Case {
        std::string text;
        int32_t width;
    };
    const Case cases[] = {{"A", 8}, {"\x82\xA0", 16}, {"A\x82\xA0", 24}};
    for (const Case& c : cases) {
        int32_t w = 0, h = 0;
        face->Measure(c.text, w, h);
        EXPECT_EQ(c.width, w);
        EXPECT_EQ(16, h);
        GlyphBitmap bitmap;
        ASSERT_TRUE(face->Render(c.text, bitmap));
        EXPECT_EQ(c.width, bitmap.width);
        EXPECT_LE(bitmap.height, 16);
        EXPECT_GT(std::count(bitmap.coverage.begin(), bitmap.coverage.end(), 255), 10);
    }
    GlyphBitmap empty;
    EXPECT_TRUE(face->Render("\n", empty));
    EXPECT_EQ(0, empty.width);
}

// A face steps down from the asked height to the largest size whose lines fit it; each
// row is what IPA Gothic drew when every size was opened afresh.
TEST(SdlFont, EachFaceDrawsAtTheLargestSizeThatFitsItsCell)
{
    SdlFontRasterizer raster;
    ASSERT_TRUE(raster.Ready());
    const struct {
        int32_t cell, height, width;
        long covered;
    } cases[] = {{8, 9, 16, 40},    {10, 10, 20, 54},   {12, 12, 24, 71},   {14, 14, 28, 90},
                 {16, 16, 32, 115}, {20, 20, 40, 182}, {24, 25, 48, 274}, {32, 32, 64, 477}};
    for (const auto& c : cases) {
        std::unique_ptr<IFontFace> face = raster.OpenFace(kGothic, c.cell, 0);
        ASSERT_NE(nullptr, face) << c.cell;
        GlyphBitmap bitmap;
        ASSERT_TRUE(face->Render("Ag\x82\xA0", bitmap)) << c.cell;
        EXPECT_EQ(c.height, bitmap.height) << c.cell;
        EXPECT_EQ(c.width, bitmap.width) << c.cell;
        EXPECT_EQ(c.covered, std::count(bitmap.coverage.begin(), bitmap.coverage.end(), 255)) << c.cell;
    }
}

class SdlFontDraw : public TextFixture {
protected:
    void SetUp() override
    {
        TextFixture::SetUp();
        SetGlyphRasterizer(&sdl);
    }
    SdlFontRasterizer sdl;
};
INSTANTIATE_TEST_SUITE_P(Modes, SdlFontDraw, testing::Values(kDrawModes[0], kDrawModes[2], kDrawModes[4]), ModeName);

// Real glyphs land inside the cells of the text, in the text colour, and nowhere else.
TEST_P(SdlFontDraw, TextDrawnWithTheSystemFontStaysInItsCells)
{
    for (const std::string& text : {std::string("Hi"), std::string("\x82\xA0\x82\xA2")}) {
        MakeTarget(96, 48);
        Font font;
        CreateFont(font, 16, 16, 16, 1);
        font.DrawF(&target, 8, 8, "%s", text.c_str());
        uint32_t color = FillPixel(kTextColor);
        int32_t set = 0;
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 96; ++x) {
                uint32_t p = Pixel(&target, x, y);
                bool inBox = x >= 8 && x < 8 + 32 && y >= 8 && y < 8 + 16;
                if (p != background) {
                    ASSERT_TRUE(inBox) << x << "," << y;
                    ASSERT_EQ(color, p);
                    ++set;
                }
            }
        EXPECT_GT(set, 20) << text;
        DDReleaseSurface(&target);
    }
}

}  // namespace
