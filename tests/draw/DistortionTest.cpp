// Composite blits: every destination pixel is checked against the source position it
// must show (or none), in every drawing mode and depth.
#include "draw/Blit.h"
#include "draw/Distortion.h"
#include "FrameTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>

namespace {

// The position codes reach past this source, so a code such as (15, 13) stays free as a marker.
// The destination has room around a 16 x 12 image, so pixels drawn in a wrong place are seen too.
constexpr int32_t kSrcW = 16;
constexpr int32_t kSrcH = 12;
constexpr int32_t kDstW = 40;
constexpr int32_t kDstH = 32;

using Pos = std::optional<std::pair<int32_t, int32_t>>;
using Expectation = std::function<Pos(int32_t x, int32_t y)>;

// Turns a computed position outside the source into nothing, so an expectation can state just the
// shift: At(3, 12) is below the last row 11 and means an undrawn pixel.
Pos At(int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= kSrcW || y >= kSrcH)
        return std::nullopt;
    return std::make_pair(x, y);
}

class DistortionTest : public SmallLayerTest, public testing::WithParamInterface<LayerMode> {
protected:
    void SetUp() override {
        SmallLayerTest::SetUp();
        ASSERT_TRUE(StartSmall(GetParam(), kDstW, kDstH));
        ASSERT_TRUE(Make(src, kSrcW, kSrcH));
        ASSERT_TRUE(Make(dst, kDstW, kDstH));
        ASSERT_TRUE(WritePositionCodes(src, GetParam().d3d));
        // Zero decodes to no position, so a pixel that no blit touches counts as nothing.
        // Expectations of std::nullopt rest on this fill.
        ASSERT_TRUE(WritePixels(dst, std::vector<uint32_t>(size_t(kDstW) * kDstH, 0)));
    }
    // Every pixel of dst shows the source position the expectation names.
    void ExpectPicture(const Expectation& expected) {
        const std::vector<uint32_t> pixels = ReadPixels(dst);
        ASSERT_EQ(pixels.size(), size_t(kDstW) * kDstH);
        // Reporting stops after 8 failures; a picture that is wrong throughout would otherwise
        // give up to 1280 messages (40 x 32).
        int failures = 0;
        for (int32_t y = 0; y < kDstH && failures < 8; ++y)
            for (int32_t x = 0; x < kDstW && failures < 8; ++x) {
                const Pos got = DecodePosition(nDDBpp, pixels[size_t(y) * kDstW + size_t(x)], GetParam().d3d);
                const Pos want = expected(x, y);
                if (got != want) {
                    ++failures;
                    ADD_FAILURE() << "pixel (" << x << ", " << y << "): got "
                                  << (got ? testing::PrintToString(*got) : "nothing") << ", want "
                                  << (want ? testing::PrintToString(*want) : "nothing");
                }
            }
    }

    DDSURFACEDATA src;
    DDSURFACEDATA dst;
    DDSURFACEDATA extra;  // a second source or a reference
};

TEST_P(DistortionTest, SplitMovesAlternateWholeStripsAndLeavesTheRemainderOut) {
    // Vertical strips of 5 over 16 columns: strips 0 and 2 down by 2, strip 1 up by 2.
    DDSplitBlt(&dst, 4, 8, kSrcW, kSrcH, 5, 2, &src, 0, 0, kBltOpaque, 1);
    ExpectPicture([](int32_t x, int32_t y) -> Pos {
        const int32_t col = x - 4;
        if (col < 0 || col >= 15)
            return std::nullopt;
        // Pixel (9, 6) gives col 5, so strip 1 and shift -2, and shows source row 6 - 8 + 2 = 0.
        const int32_t shift = (col / 5) % 2 ? -2 : 2;
        return At(col, y - 8 - shift);
    });
}

TEST_P(DistortionTest, SplitHorizontalStripsAndPlainCopyWithoutStrips) {
    DDSplitBlt(&dst, 4, 2, kSrcW, kSrcH, 5, 3, &src, 0, 0, kBltOpaque, 0);
    // A strip size of 0 gives a plain copy, and the shift of 3 has no effect. The copy starts at
    // row 18, below rows 2 to 11 of the first picture, so y alone tells the two apart.
    DDSplitBlt(&dst, 20, 18, kSrcW, kSrcH, 0, 3, &src, 0, 0, kBltOpaque, 0);
    ExpectPicture([](int32_t x, int32_t y) -> Pos {
        if (y >= 18)
            return At(x - 20, y - 18);
        const int32_t row = y - 2;
        if (row < 0 || row >= 10)
            return std::nullopt;  // rows 10 and 11 are a remainder
        const int32_t shift = (row / 5) % 2 ? -3 : 3;
        return At(x - 4 - shift, row);
    });
}

TEST_P(DistortionTest, WaveMovesEachStripByTheSineOfItsPosition) {
    // 16 columns in strips of 4: one wave puts the strips at 90, 180, 270 and 360 degrees.
    DDWaveBlt(&dst, 8, 8, kSrcW, kSrcH, 1, 3.0, 0, 4, &src, 0, 0, kBltOpaque, 1);
    // The angle counts to the far edge of a strip: the first ends at 4 of 16 columns, a quarter
    // turn, and 3.0 * sin(90) moves it down by 3. At 180 and 360 degrees the sine is zero or a
    // tiny rounding error, which truncation removes.
    const int32_t moves[4] = {3, 0, -3, 0};
    ExpectPicture([&](int32_t x, int32_t y) -> Pos {
        const int32_t col = x - 8;
        if (col < 0 || col >= kSrcW)
            return std::nullopt;
        return At(col, y - 8 - moves[col / 4]);
    });
}

TEST_P(DistortionTest, WaveWithAShortLastStripTruncatesTowardZero) {
    // 12 rows in strips of 5 (5, 5, 2), amplitude 0.7: no displacement reaches a dot.
    DDWaveBlt(&dst, 3, 4, kSrcW, kSrcH, 1, 0.7, 0, 5, &src, 0, 0, kBltOpaque, 0);
    // The same wave with amplitude 0 draws the image unmoved.
    DDWaveBlt(&dst, 22, 18, kSrcW, kSrcH, 2, 0.0, 45, 3, &src, 0, 0, kBltOpaque, 0);
    ExpectPicture([](int32_t x, int32_t y) -> Pos {
        if (x >= 22 && y >= 18)
            return At(x - 22, y - 18);
        return At(x - 3, y - 4);
    });
}

// Unlike DDSplitBlt, which still copies the image when the strip size is 0, DDWaveBlt leaves the
// destination untouched.
TEST_P(DistortionTest, WaveWithAStripOfZeroDrawsNothing) {
    DDWaveBlt(&dst, 0, 0, kSrcW, kSrcH, 1, 3.0, 0, 0, &src, 0, 0, kBltOpaque, 1);
    ExpectPicture([](int32_t, int32_t) -> Pos { return std::nullopt; });
}

TEST_P(DistortionTest, BurstPushesTheQuartersOutAndDropsAnOddLastColumn) {
    // 15 x 12: quarters of 7 x 6, the last column is not drawn.
    DDBurstBlt(&dst, 10, 10, 15, kSrcH, &src, 0, 0, 3, kBltOpaque);
    ExpectPicture([](int32_t x, int32_t y) -> Pos {
        for (int32_t qx = 0; qx < 2; ++qx)
            for (int32_t qy = 0; qy < 2; ++qy) {
                // Each quarter moves 3 dots away from the middle on both axes. The left ones begin
                // at 10 - 3 = 7 and the right ones at 10 + 7 + 3 = 20, which leaves columns 14 to
                // 19 empty between them.
                const int32_t left = 10 + qx * 7 + (qx ? 3 : -3);
                const int32_t top = 10 + qy * 6 + (qy ? 3 : -3);
                if (x >= left && x < left + 7 && y >= top && y < top + 6)
                    return At(qx * 7 + x - left, qy * 6 + y - top);
            }
        return std::nullopt;
    });
}

TEST_P(DistortionTest, CircleLinesStayInsideTheHalfHeight) {
    // Radius 5 about source (8, 6), half height 3: lines -3 .. 2 with half chords of 4.
    DDCircleBlt(&dst, 20, 16, 8, 3, 5, 1, &src, 8, 6, kBltOpaque);
    ExpectPicture([](int32_t x, int32_t y) -> Pos {
        const int32_t i = y - 16;
        const int32_t dx = x - 20;
        // Both ranges are half open around the centre: lines -3 to 2 and columns -4 to 3. The half
        // height 3 ends the lines before radius 5 does.
        if (i < -3 || i > 2 || dx < -4 || dx >= 4)
            return std::nullopt;
        return At(8 + dx, 6 + i);
    });
}

TEST_P(DistortionTest, CircleBandsTakeTheChordAtTheirMiddleAndClipToTheSource) {
    // Radius 6, bands of 3 from offset 3 down to -6; half chords 4, 5, 5, 3. The source
    // columns are cut at the half width 5 left of the centre x 6 (column 1) and at 11.
    DDCircleBlt(&dst, 20, 16, 5, 10, 6, 3, &src, 6, 6, kBltOpaque);
    const std::map<int32_t, int32_t> chords = {{3, 4}, {0, 5}, {-3, 5}, {-6, 3}};
    ExpectPicture([&](int32_t x, int32_t y) -> Pos {
        const int32_t i = y - 16;
        if (i < -6 || i > 5)
            return std::nullopt;
        const int32_t band = i >= 3 ? 3 : i >= 0 ? 0 : i >= -3 ? -3 : -6;
        const int32_t c = chords.at(band);
        const int32_t col = 6 + (x - 20);
        if (col < std::max(6 - c, 1) || col >= std::min(6 + c, 11))
            return std::nullopt;
        return At(col, 6 + i);
    });
}

TEST_P(DistortionTest, CircleOfRadiusOneDrawsNothing) {
    DDCircleBlt(&dst, 20, 16, 8, 6, 1, 1, &src, 8, 6, kBltOpaque);
    DDCircleBlt(&dst, 20, 16, 8, 6, 0, 1, &src, 8, 6, kBltOpaque);
    // Radius 4 would give a picture, but a band height of 0 leaves no lines to draw.
    DDCircleBlt(&dst, 20, 16, 8, 6, 4, 0, &src, 8, 6, kBltOpaque);
    ExpectPicture([](int32_t, int32_t) -> Pos { return std::nullopt; });
}

TEST_P(DistortionTest, NumberIsRightAlignedOrCentredWithoutLeadingZeros) {
    // Digit images 2 x 2 side by side from source (0, 2): digit d is source column 2d.
    struct Case {
        int32_t value, minDigits, centre, y;
        int32_t firstCell;  // in digit widths from x = 2
        const char* digits;
    };
    // A single 7 in a field of three cells lands in cell 1 when centred and in cell 2 when
    // right-aligned. 12345 is longer than its field and runs on to the right instead of losing
    // digits, and zero keeps its one digit. The values use digits up to 7, as digit 8 would begin
    // at column 16, outside the source.
    const Case cases[] = {
        {0, 1, 0, 0, 0, "0"},
        {7, 3, 1, 4, 1, "7"},
        {7, 3, 0, 8, 2, "7"},
        {12345, 3, 1, 12, 0, "12345"},
        {405, 3, 1, 16, 0, "405"},
    };
    for (const Case& c : cases)
        DDDrawNumber(&dst, 2, c.y, 2, 2, &src, 0, 2, kBltTransparent, c.value, c.minDigits, c.centre);
    ExpectPicture([&](int32_t x, int32_t y) -> Pos {
        for (const Case& c : cases) {
            if (y < c.y || y >= c.y + 2)
                continue;
            const int32_t cell = (x - 2) / 2 - c.firstCell;
            // x has to be tested by itself: for x = 1 the division (1 - 2) / 2 gives 0, not -1,
            // and would pass as the first cell.
            if (x < 2 || cell < 0 || cell >= int32_t(std::strlen(c.digits)))
                return std::nullopt;
            const int32_t d = c.digits[cell] - '0';
            return At(2 * d + (x - 2) % 2, 2 + y - c.y);
        }
        return std::nullopt;
    });
}

TEST_P(DistortionTest, DepthRotationSqueezesAndTurnsToTheBackFace) {
    DDSURFACEDATA& back = extra;
    ASSERT_TRUE(Make(back, kSrcW, kSrcH));
    // The whole back image carries this one code. It still decodes to a position, so it counts as
    // drawn below, but it matches no pixel of src.
    const uint32_t marker = PositionCode(nDDBpp, 15, 13, GetParam().d3d);  // outside the source
    ASSERT_TRUE(WritePixels(back, std::vector<uint32_t>(size_t(kSrcW) * kSrcH, marker)));
    struct Case {
        int32_t phase, axis;
        int32_t inset;
        bool backFace;
    };
    // Width 16: u = 8. Phase 7 is the thinnest front, 8 the thinnest back, 16 the widest back.
    const Case cases[] = {{0, 0, 0, false}, {3, 0, 3, false}, {7, 0, 7, false},
                          {8, 0, 7, true},  {11, 0, 4, true}, {16, 0, 0, true},
                          {24, 0, 7, false}, {2, 1, 2, false}, {6, 1, 5, true}};
    // In the table the inset equals the phase up to 7 and then falls as 15 - phase: 8 gives 7 and
    // 11 gives 4. Along axis 1 the height 12 makes u = 6, so phase 6 already shows the back, with
    // inset 11 - 6 = 5.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "phase " << c.phase << " axis " << c.axis);
        // Cleared for each phase, or a wider picture from the phase before would stretch the box
        // measured below.
        ASSERT_TRUE(WritePixels(dst, std::vector<uint32_t>(size_t(kDstW) * kDstH, 0)));
        DDDepthRotBlt(&dst, 4, 4, 16, 12, &src, 0, 0, &back, 0, 0, kSrcW, kSrcH, kBltOpaque, c.phase, c.axis);
        const std::vector<uint32_t> pixels = ReadPixels(dst);
        // The box starts inside out, so the first drawn pixel sets all four sides. If nothing is
        // drawn, right stays -1 and the comparison fails.
        int32_t left = kDstW, right = -1, top = kDstH, bottom = -1;
        bool sawFront = false, sawBack = false;
        for (int32_t y = 0; y < kDstH; ++y)
            for (int32_t x = 0; x < kDstW; ++x) {
                const uint32_t p = pixels[size_t(y) * kDstW + size_t(x)];
                if (!DecodePosition(nDDBpp, p, GetParam().d3d))
                    continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                (p == marker ? sawBack : sawFront) = true;
            }
        const int32_t insetX = c.axis == 0 ? c.inset : 0;
        const int32_t insetY = c.axis == 1 ? c.inset : 0;
        EXPECT_EQ(left, 4 + insetX);
        EXPECT_EQ(right, 4 + 16 - insetX - 1);
        EXPECT_EQ(top, 4 + insetY);
        EXPECT_EQ(bottom, 4 + 12 - insetY - 1);
        EXPECT_EQ(sawBack, c.backFace);
        EXPECT_EQ(sawFront, !c.backFace);
    }
}

TEST_P(DistortionTest, UndefinedCasesDrawNothing) {
    DDDepthRotBlt(&dst, 4, 4, 16, 12, &src, 0, 0, &src, 0, 0, kSrcW, kSrcH, kBltOpaque, 0, 2);  // no such axis
    DDDepthRotBlt(&dst, 4, 4, 1, 12, &src, 0, 0, &src, 0, 0, kSrcW, kSrcH, kBltOpaque, 5, 0);   // nothing to squeeze
    DDDepthRotBlt(&dst, 4, 4, 16, 1, &src, 0, 0, &src, 0, 0, kSrcW, kSrcH, kBltOpaque, 5, 1);
    DDDrawNumber(&dst, 2, 2, 2, 2, &src, 0, 2, kBltOpaque, -12, 3, 0);  // negative values
    // One check covers all four calls, so a failure tells where something was drawn but not by
    // which call.
    ExpectPicture([](int32_t, int32_t) -> Pos { return std::nullopt; });
}

TEST_P(DistortionTest, FrameStripsAndFramedBlit) {
    DDSURFACEDATA& reference = extra;
    // A 1 x 1 surface filled with colour 200 yields the pixel value of that colour in the current
    // mode, so the test needs no conversion of its own.
    ASSERT_TRUE(Make(reference, 1, 1));
    DDFillRect(&reference, 0, 0, 1, 1, 200);
    const uint32_t frameColour = ReadPixels(reference).at(0);

    DDDrawFrame(&dst, 1, 1, 10, 8, 2, 200);
    DDFramedBlt(&dst, 20, 12, 6, 5, &src, 1, 200);
    const std::vector<uint32_t> pixels = ReadPixels(dst);
    for (int32_t y = 0; y < kDstH; ++y)
        for (int32_t x = 0; x < kDstW; ++x) {
            SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
            const uint32_t p = pixels[size_t(y) * kDstW + size_t(x)];
            // DDDrawFrame keeps its 2 dots inside the given 10 x 8 rectangle, so the hole is
            // columns 3 to 8 and rows 3 to 6. DDFramedBlt puts its frame around the picture
            // instead: with thickness 1 it begins at (19, 11).
            const bool inFrame = x >= 1 && x < 11 && y >= 1 && y < 9 && !(x >= 3 && x < 9 && y >= 3 && y < 7);
            const bool inPicture = x >= 20 && x < 26 && y >= 12 && y < 17;
            const bool inPictureFrame = x >= 19 && x < 27 && y >= 11 && y < 18 && !inPicture;
            if (inFrame || inPictureFrame)
                EXPECT_EQ(p, frameColour);
            else if (inPicture)
                EXPECT_EQ(DecodePosition(nDDBpp, p, GetParam().d3d), At(x - 20, y - 12));
            else
                EXPECT_EQ(p, 0u);
        }
}

INSTANTIATE_TEST_SUITE_P(Modes, DistortionTest, testing::ValuesIn(kLayerModes), LayerModeName);

}  // namespace
