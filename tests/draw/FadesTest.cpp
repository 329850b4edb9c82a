// Screen fades in each drawing situation and the palette read from a palette picture.
#include "draw/Blit.h"
#include "draw/Fades.h"
#include "draw/VirtualBackBuffer.h"
#include "FrameTestSupport.h"

#include <gtest/gtest.h>

#include <array>

namespace {


// Steps a fade once over a freshly white back buffer; the red level it leaves and its answer.
struct Step {
    // Red of the first pixel, 0 to 255: what the fade has left of the white.
    uint32_t level;
    bool done;
};
// Only for 32-bit modes, since the shift by 16 expects red in the third byte. The white is laid
// anew before each step, so under Direct3D the level shows this step's opacity alone and not a sum
// of steps.
Step FadeOnWhite(bool out, double step, uint8_t reset = 0) {
    DDFillRect(&BackBuffer, 0, 0, BackBuffer.nWidth, BackBuffer.nHeight, 255);
    const bool done = out ? DDFadeOut(DDPaletteEntries, 0, 255, 0, 0, 0, step, GamePalette, reset)
                          : DDFadeIn(DDPaletteEntries, 0, 255, 0, 0, 0, step, GamePalette, reset);
    return {(ReadPixels(BackBuffer).at(0) >> 16) & 0xFF, done};
}

// Runs a fade to its end so that the next test starts from the start angle.
void FinishFade(bool out) {
    // The angle is kept between calls, so a fade left half done would shift the levels of the next
    // one. At 10 degrees a call a fade ends within ten calls; the 200 only keeps a fade that never
    // reports its end from hanging the run.
    for (int i = 0; i < 200; ++i)
        if (out ? DDFadeOut(DDPaletteEntries, 0, 255, 0, 0, 0, 10.0, GamePalette, 0)
                : DDFadeIn(DDPaletteEntries, 0, 255, 0, 0, 0, 10.0, GamePalette, 0))
            return;
}

class Direct3DFadeTest : public SmallLayerTest {};
class DirectDrawFadeTest : public SmallLayerTest {};
class FadeUnPalTest : public SmallLayerTest {
protected:
    // A member and not a local of the test, so that it still exists when TearDown runs.
    DDSURFACEDATA m_small;
};

// The palette picture: 16 x 24, index i at column i % 16, row 8 + i / 16.
class PaletteFromPictureTest : public SmallLayerTest, public testing::WithParamInterface<LayerMode> {
protected:
    DDSURFACEDATA m_picture;
};

}  // namespace

TEST_F(Direct3DFadeTest, OutDrawsBlackOfGrowingOpacityAndEndsAtAngleZero) {
    ASSERT_TRUE(StartSmall(kD3D32, 8, 8));
    // 255 x sin(90, 80, ..., 0 degrees), truncated.
    const uint32_t levels[] = {255, 251, 239, 220, 195, 163, 127, 87, 44, 0};
    // Each call draws at the current angle and steps afterwards, which is why the first call
    // leaves 255. The tenth call draws angle 0 and is the only one to answer true. For example,
    // 255 x sin 60 = 220.8 gives 220.
    for (size_t i = 0; i < std::size(levels); ++i) {
        const Step s = FadeOnWhite(true, 10.0);
        EXPECT_EQ(s.level, levels[i]) << "call " << i + 1;
        EXPECT_EQ(s.done, i + 1 == std::size(levels)) << "call " << i + 1;
    }
    EXPECT_EQ(FadeOnWhite(true, 10.0).level, 255u) << "the next fade starts at 90 again";
    FinishFade(true);
}

TEST_F(Direct3DFadeTest, InRisesToClearAndResetJumpsToTheEnd) {
    ASSERT_TRUE(StartSmall(kD3D32, 8, 8));
    const uint32_t levels[] = {0, 107, 195, 246, 255};  // 0, 25, 50, 75, 90 degrees
    // The step after 75 would reach 100 degrees and is held at 90, so the fifth call shows the
    // full picture and ends the fade.
    for (size_t i = 0; i < std::size(levels); ++i) {
        const Step s = FadeOnWhite(false, 25.0);
        EXPECT_EQ(s.level, levels[i]) << "call " << i + 1;
        EXPECT_EQ(s.done, i == 4) << "call " << i + 1;
    }
    // With reset set, one call goes straight to the final angle and answers true, whatever the
    // step. Both fades have then ended, so no FinishFade is needed here.
    const Step reset = FadeOnWhite(false, 25.0, 1);
    EXPECT_TRUE(reset.done);
    EXPECT_EQ(reset.level, 255u);
    const Step out = FadeOnWhite(true, 10.0, 1);
    EXPECT_TRUE(out.done);
    EXPECT_EQ(out.level, 0u) << "a reset fade-out draws opaque black";
}

TEST_F(Direct3DFadeTest, FailedSceneKeepsTheAngleForTheNextCall) {
    ASSERT_TRUE(StartSmall(kD3D32, 8, 8));
    EXPECT_EQ(FadeOnWhite(true, 30.0).level, 255u);  // 90 -> 60
    // Keep the pointer: the global is put back before the next drawing, and TearDown needs it too.
    cSoftDevice3D* device = lpDevice;
    lpDevice = nullptr;  // no device: the scene can't begin
    EXPECT_FALSE(DDFadeOut(DDPaletteEntries, 0, 255, 0, 0, 0, 30.0, GamePalette, 0));
    lpDevice = device;
    // 255 x sin 60 gives 220. Had the failed call stepped as well, the angle would be 30 and the
    // level 127.
    EXPECT_EQ(FadeOnWhite(true, 30.0).level, 220u) << "60 degrees again";
    FinishFade(true);
}

TEST_F(Direct3DFadeTest, FollowsTheVirtualBackBuffer) {
    ASSERT_TRUE(StartSmall(kD3D32, 8, 8));
    DDUseVirtualBackBuffer(1);
    DDFillRect(&BackBuffer, 0, 0, 8, 8, 255);
    // With reset set, this single call lays opaque black, so any white left in the colour bits
    // would show that the fade missed the virtual buffer.
    EXPECT_TRUE(DDFadeOut(DDPaletteEntries, 0, 255, 0, 0, 0, 10.0, GamePalette, 1));
    EXPECT_EQ(ReadPixels(VirBackBuffer).at(0) & 0xFFFFFFu, 0u);
    DDUseVirtualBackBuffer(0);
    EXPECT_EQ(ReadPixels(BackBuffer).at(0) & 0xFFFFFFu, 0u);
}

TEST_F(DirectDrawFadeTest, RecomputesTheBackBufferFromTheFirstCallsPicture) {
    for (int32_t bpp : {32, 16}) {
        SCOPED_TRACE(bpp);
        ASSERT_TRUE(StartSmall({false, bpp, "DD"}, 8, 8));
        DDFillRect(&BackBuffer, 0, 0, 8, 8, 255);
        const uint32_t white = ReadPixels(BackBuffer).at(0);
        EXPECT_FALSE(DDFadeOut(DDPaletteEntries, 0, 255, 0, 0, 0, 60.0, GamePalette, 0));  // 90: unchanged
        EXPECT_EQ(ReadPixels(BackBuffer).at(0), white);
        // The next level can then come only from a copy taken in the first call; a fade that read
        // the back buffer again would find black.
        DDFillRect(&BackBuffer, 0, 0, 8, 8, 0);  // the caller draws something else meanwhile
        EXPECT_FALSE(DDFadeOut(DDPaletteEntries, 0, 255, 0, 0, 0, 60.0, GamePalette, 0));  // 30: weight 127
        // The last pixel of the 8 x 8 buffer, so the blend must have reached the far corner. At
        // weight 127 white gives 255 * 127 >> 8 = 126 = 0x7E; in 16 bits the channels are scaled
        // in their own units, 31 * 127 >> 8 = 15 and 63 * 127 >> 8 = 31.
        const uint32_t half = ReadPixels(BackBuffer).at(7 * 8 + 7);
        if (bpp == 32)
            EXPECT_EQ(half & 0xFFFFFFu, 0x7E7E7Eu);
        else
            EXPECT_EQ(half, uint32_t(15 << 11 | 31 << 5 | 15));
        // 30 - 60 would be negative and is held at 0, which ends the fade.
        EXPECT_TRUE(DDFadeOut(DDPaletteEntries, 0, 255, 0, 0, 0, 60.0, GamePalette, 0));  // 0: black
        EXPECT_EQ(ReadPixels(BackBuffer).at(0) & 0xFFFFFFu, 0u);
        // The next depth needs a new start, so the layer is shut down and its globals cleared
        // inside the loop.
        DDUnInit();
        ResetLayerGlobals();
    }
}

TEST_F(DirectDrawFadeTest, InTakesItsCopyAtAngleZero) {
    ASSERT_TRUE(StartSmall(LayerMode{false, 32, "DD32"}, 8, 8));
    DDFillRect(&BackBuffer, 0, 0, 8, 8, 128);
    EXPECT_FALSE(DDFadeIn(DDPaletteEntries, 0, 255, 0, 0, 0, 45.0, GamePalette, 0));  // 0: black
    EXPECT_EQ(ReadPixels(BackBuffer).at(0) & 0xFFFFFFu, 0u);
    // The back buffer is black by now, so the picture must come from the copy. The weight is 256 x
    // sin 45 = 181.02, cut to 181, where a scale of 255 would give 180; the blue byte is then 128
    // * 181 >> 8 = 90.
    EXPECT_FALSE(DDFadeIn(DDPaletteEntries, 0, 255, 0, 0, 0, 45.0, GamePalette, 0));  // 45: weight 181
    EXPECT_EQ(ReadPixels(BackBuffer).at(0) & 0xFFu, (128u * 181u) >> 8);
    EXPECT_TRUE(DDFadeIn(DDPaletteEntries, 0, 255, 0, 0, 0, 45.0, GamePalette, 0));  // 90: the picture
    EXPECT_EQ(ReadPixels(BackBuffer).at(0) & 0xFFFFFFu, 0x808080u);
}

TEST_F(DirectDrawFadeTest, EightBitsBlendsThePaletteAndSetsTheRange) {
    ASSERT_TRUE(StartSmall(LayerMode{false, 8, "DD8"}, 8, 8));
    // In 8 bits the fade works on palette entries instead of pixels: it reads GamePalette and
    // writes the blend here and to the palette object. Starting from zeros shows that the first
    // call fills the entries even at full weight.
    std::array<PALETTEENTRY, 256> live{};
    EXPECT_FALSE(DDFadeOut(live.data(), 0, 255, 0, 0, 0, 60.0, GamePalette, 0));  // 90
    EXPECT_EQ(live[200].peRed, 200);
    EXPECT_EQ(live[200].peFlags, 1);
    EXPECT_FALSE(DDFadeOut(live.data(), 0, 255, 0, 0, 0, 60.0, GamePalette, 0));  // 30: weight 127
    // 200 * 127 >> 8 = 99. It is taken from GamePalette again and not from the result of the call
    // before.
    EXPECT_EQ(live[200].peRed, (200 * 127) >> 8);
    PALETTEENTRY shown[256];
    lpDDPalette->GetEntries(0, 0, 256, shown);
    EXPECT_EQ(shown[200].peRed, (200 * 127) >> 8) << "the palette object shows the blend";
    EXPECT_TRUE(DDFadeOut(live.data(), 0, 255, 0, 0, 0, 60.0, GamePalette, 0));
    lpDDPalette->GetEntries(0, 0, 256, shown);
    // Entry 255 is the last of the range passed in, so this also checks that the upper bound is
    // included.
    EXPECT_EQ(shown[255].peRed, 0);
}

TEST_F(FadeUnPalTest, MixesOnlyWhatASmallerSourceCovers) {
    ASSERT_TRUE(StartSmall(LayerMode{false, 32, "DD32"}, 8, 8));
    ASSERT_TRUE(Make(m_small, 4, 4));
    ASSERT_TRUE(WritePixels(m_small, std::vector<uint32_t>(16, 0x00FFFFFFu)));
    DDFillRect(&BackBuffer, 0, 0, 8, 8, 100);
    // The target colour is black, so white at weight 128 becomes 255 * 128 >> 8 = 127 = 0x7F.
    // Pixel (3, 3) is the last one the 4 x 4 source covers; (4, 3) and (0, 7) lie outside and keep
    // the fill of 100 = 0x64.
    EXPECT_EQ(DDFade_UnPal(&BackBuffer, 128, 0, 0, 0, &m_small), 1);
    const std::vector<uint32_t> pixels = ReadPixels(BackBuffer);
    EXPECT_EQ(pixels.at(3 * 8 + 3) & 0xFFFFFFu, 0x7F7F7Fu);
    EXPECT_EQ(pixels.at(3 * 8 + 4) & 0xFFFFFFu, 0x646464u) << "beyond the source the picture stays";
    EXPECT_EQ(pixels.at(7 * 8 + 0) & 0xFFFFFFu, 0x646464u);
}

TEST_F(FadeUnPalTest, EveryChannelValueFadesAsOnePixelDoesKeepingTheDestinationAlpha) {
    // 16 x 16 pixels: each value of 0..255 once in every channel, in a different order.
    ASSERT_TRUE(StartSmall(LayerMode{false, 32, "DD32"}, 16, 16));
    ASSERT_TRUE(Make(m_small, 16, 16));
    std::vector<uint32_t> source;
    // Red rises, green falls and blue steps by 7 modulo 256. As 7 is odd, blue also meets each
    // value once: v = 37 gives 259 & 0xFF = 3.
    for (uint32_t v = 0; v < 256; ++v)
        source.push_back(v << 16 | (255 - v) << 8 | (v * 7 & 0xFF));
    ASSERT_TRUE(WritePixels(m_small, source));
    const struct {
        int32_t weight;
        uint8_t r, g, b;
    } cases[] = {{0, 10, 20, 30}, {128, 0, 0, 0}, {200, 255, 128, 1}, {256, 9, 9, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weight);
        std::vector<uint32_t> before(256);
        // Each pixel has its own alpha, so keeping the destination's alpha is checked for all 256
        // values. The fade overwrites the buffer, so it is laid anew for each weight.
        for (uint32_t n = 0; n < 256; ++n)
            before[n] = n << 24 | 0x123456;
        ASSERT_TRUE(WritePixels(BackBuffer, before));
        EXPECT_EQ(DDFade_UnPal(&BackBuffer, c.weight, c.r, c.g, c.b, &m_small), 1);
        const std::vector<uint32_t> after = ReadPixels(BackBuffer);
        // FadePixel32 is the reference for a single pixel. ASSERT stops at the first difference
        // instead of reporting up to 256.
        for (size_t n = 0; n < 256; ++n)
            ASSERT_EQ(after.at(n), FadePixel32(source[n], before[n], c.weight, c.r, c.g, c.b)) << n;
    }
}

TEST_F(FadeUnPalTest, DoesNothingUnderDirect3D) {
    ASSERT_TRUE(StartSmall(kD3D32, 8, 8));
    DDFillRect(&BackBuffer, 0, 0, 8, 8, 255);
    // Weight 0 towards black would turn the white buffer black if the call drew anything; it still
    // answers 1.
    EXPECT_EQ(DDFade_UnPal(&BackBuffer, 0, 0, 0, 0, &VirBackBuffer), 1);
    EXPECT_EQ(ReadPixels(BackBuffer).at(0) & 0xFFFFFFu, 0xFFFFFFu);
}

TEST_P(PaletteFromPictureTest, ReadsTheBlockBelowRowEight) {
    const LayerMode mode = GetParam();
    ASSERT_TRUE(StartSmall(mode, 16, 16));
    DDSURFACEDATA& picture = m_picture;
    ASSERT_TRUE(Make(picture, 16, 24, 0, 1, DTMEMORYTYPE_SYSTEM));
    std::vector<uint32_t> pixels(16 * 24, 0);
    // Entry 0 white, entry 1 a mid colour, entry 2 transparent (Direct3D), rows 0-7 junk.
    for (int x = 0; x < 16; ++x)
        pixels[size_t(x)] = 0xFFFFFFFFu;
    // DirectDraw's 16-bit pixels have six bits of green and no alpha, Direct3D's have five bits a
    // channel and an alpha bit on top. So (16, 8, 4) is 0x8104 in the first and, opaque, 0xC104 in
    // the second.
    const bool rgb565 = !mode.d3d;
    auto pixel16 = [&](uint32_t r, uint32_t g, uint32_t b, bool alpha) {
        return rgb565 ? (r << 11 | g << 5 | b) : ((alpha ? 0x8000u : 0u) | r << 10 | g << 5 | b);
    };
    if (mode.bpp == 16) {
        pixels[8 * 16 + 0] = pixel16(31, rgb565 ? 63 : 31, 31, true);
        pixels[8 * 16 + 1] = pixel16(16, 8, 4, true);
        pixels[8 * 16 + 2] = pixel16(3, 3, 3, false);
    } else {
        pixels[8 * 16 + 0] = 0xFFFFFFFFu;
        pixels[8 * 16 + 1] = 0x80402010u;
        pixels[8 * 16 + 2] = 0x00030303u;
    }
    ASSERT_TRUE(WritePixels(picture, pixels));
    std::array<PALETTEENTRY, 256> pal;
    // The 9 marks entries and flags that the call leaves alone; no colour in the picture's block
    // yields it.
    pal.fill({9, 9, 9, 9});
    EXPECT_EQ(DDSetPalette_UnPal(pal.data(), &picture), 1);

    struct Want {
        uint8_t r, g, b, flags;
    };
    Want e0, e1, e2;
    if (mode.bpp == 16 && !mode.d3d) {
        e0 = {31, 63, 31, 9};  // channel units, flags untouched
        e1 = {16, 8, 4, 9};
        e2 = {3, 3, 3, 9};
    } else if (mode.bpp == 16) {
        e0 = {255, 255, 255, 9};  // scaled to 0-255
        // Five-bit channels are scaled by 255 / 31 and truncated: 16 gives 131, 8 gives 65 and 4
        // gives 32.
        e1 = {131, 65, 32, 9};
        e2 = {9, 9, 9, 9};        // transparent: kept
    } else {
        e0 = {255, 255, 255, 255};
        // In 32 bits the pixel's alpha goes into peFlags. A zero alpha makes Direct3D skip the
        // entry, while DirectDraw takes the colour and stores 0.
        e1 = {0x40, 0x20, 0x10, 0x80};
        e2 = mode.d3d ? Want{9, 9, 9, 9} : Want{3, 3, 3, 0};
    }
    const Want wants[] = {e0, e1, e2};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pal[size_t(i)].peRed, wants[i].r);
        EXPECT_EQ(pal[size_t(i)].peGreen, wants[i].g);
        EXPECT_EQ(pal[size_t(i)].peBlue, wants[i].b);
        EXPECT_EQ(pal[size_t(i)].peFlags, wants[i].flags);
    }
}

namespace {
const LayerMode kPaletteModes[] = {
    LayerMode{true, 32, "D3D32"}, LayerMode{true, 16, "D3D16"}, LayerMode{false, 32, "DD32"}, LayerMode{false, 16, "DD16"}};
TEST_P(PaletteFromPictureTest, APictureTooSmallForTheBlockKeepsTheEntriesItLacks) {
    ASSERT_TRUE(StartSmall(GetParam(), 16, 16));
    ASSERT_TRUE(Make(m_picture, 8, 10, 0, 1, DTMEMORYTYPE_SYSTEM));
    // White with the alpha bits set, so that no pixel counts as transparent under Direct3D and is
    // skipped for that reason.
    ASSERT_TRUE(WritePixels(m_picture, std::vector<uint32_t>(80, GetParam().bpp == 16 ? 0xFFFFu : 0xFFFFFFFFu)));
    std::array<PALETTEENTRY, 256> pal;
    pal.fill({9, 9, 9, 9});
    EXPECT_EQ(DDSetPalette_UnPal(pal.data(), &m_picture), 1);
    // Only "not 9" is checked, because white reads as 31 or 255 depending on the mode. Entry i
    // needs column i % 16 and row 8 + i / 16, so in this 8 x 10 picture entries 7 and 23 exist, 8
    // lacks its column and 32 its row.
    EXPECT_NE(pal[7].peRed, 9) << "column 7 of row 8 exists";
    EXPECT_EQ(pal[8].peRed, 9);
    EXPECT_NE(pal[16 + 7].peRed, 9);
    EXPECT_EQ(pal[32].peRed, 9) << "row 10 is past the picture";
    EXPECT_EQ(pal[255].peRed, 9);
}

INSTANTIATE_TEST_SUITE_P(Modes, PaletteFromPictureTest, testing::ValuesIn(kPaletteModes),
                         LayerModeName);
}  // namespace
