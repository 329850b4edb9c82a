#include "headless/display/HeadlessDisplay.h"
#include "sdl/display/SdlDisplay.h"

#include <SDL.h>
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

// The pixel at (x, y) of what the only open SDL window shows (0x00RRGGBB), or ~0u.
uint32_t ShownPixel(int x, int y)
{
    for (Uint32 id = 1; id < 256; ++id)
        if (SDL_Window* window = SDL_GetWindowFromID(id)) {
            SDL_Renderer* renderer = SDL_GetRenderer(window);
            uint32_t pixel = 0;
            SDL_Rect rect{x, y, 1, 1};
            if (!renderer || SDL_RenderReadPixels(renderer, &rect, SDL_PIXELFORMAT_RGB888, &pixel, 4) != 0)
                return ~0u;
            return pixel & 0xFFFFFFu;
        }
    return ~0u;
}

// A frame shown as unchanged is the frame shown before it; the first frame of a new
// texture is taken whichever way it comes.
TEST(Display, AnUnchangedFrameShowsTheFrameBeforeIt)
{
    const std::vector<uint32_t> green(640 * 480, 0x00FF00), red(640 * 480, 0xFF0000);
    struct Step {
        const char* what;
        bool reopen;
        bool unchanged;
        const std::vector<uint32_t>* frame;
        uint32_t shown;
    };
    const Step steps[] = {
        {"first frame, as unchanged", false, true, &green, 0x00FF00},
        {"a new frame", false, false, &red, 0xFF0000},
        {"the same again", false, true, &red, 0xFF0000},
        {"first frame of a new window, as unchanged", true, true, &green, 0x00FF00},
        {"the same again", false, true, &green, 0x00FF00},
    };
    cSdlDisplay sdl;
    ASSERT_TRUE(sdl.Open(640, 480, false));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.reopen) {
            sdl.Close();
            ASSERT_TRUE(sdl.Open(640, 480, false));
        }
        const uint32_t* pixels = step.frame->data();
        EXPECT_TRUE(step.unchanged ? sdl.PresentUnchanged(pixels, 640, 480, 640) : sdl.Present(pixels, 640, 480, 640));
        EXPECT_EQ(ShownPixel(320, 240), step.shown);
    }
    sdl.Close();
}

}  // namespace
