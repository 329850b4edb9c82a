#include "headless/display/HeadlessDisplay.h"
#include "sdl/display/SdlDisplay.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Both displays take a frame the same way; the headless one keeps it.
TEST(Display, AFrameIsShownAtItsPitchAndALostDisplayRefusesIt)
{
    std::vector<uint32_t> frame(4 * 3, 0);
    frame[1 * 4 + 2] = 0xFF123456;  // pitch 4, width 3
    cHeadlessDisplay headless;
    EXPECT_FALSE(headless.Present(frame.data(), 3, 3, 4));  // not open yet
    ASSERT_TRUE(headless.Open(3, 3, false));
    EXPECT_TRUE(headless.Present(frame.data(), 3, 3, 4));
    EXPECT_EQ(headless.FramePixel(2, 1), 0x123456u);  // the top byte is not kept
    EXPECT_EQ(headless.PresentCount(), 1);
    headless.SetLost(true);
    EXPECT_FALSE(headless.Present(frame.data(), 3, 3, 4));
    EXPECT_EQ(headless.PresentCount(), 1);

    cSdlDisplay sdl;
    ASSERT_TRUE(sdl.Open(640, 480, false));
    std::vector<uint32_t> picture(640 * 480, 0x00FF00);
    EXPECT_TRUE(sdl.Present(picture.data(), 640, 480, 640));
    EXPECT_FALSE(sdl.IsLost());
    EXPECT_EQ(sdl.DirectXVersion(), 9);
    int32_t rect[4];
    sdl.GetClientRect(rect);
    EXPECT_EQ(rect[2] - rect[0], 640);
    sdl.Close();
    EXPECT_FALSE(sdl.IsOpen());
}

}  // namespace
