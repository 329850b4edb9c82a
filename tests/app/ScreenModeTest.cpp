// The screen mode the start-up takes from System.ini, the desktop and the project.
#include "app/GameApp.h"
#include "data/SystemData.h"
#include "framework/ShiftJis.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: the values given to ResolveScreenMode, then what it must return. Rows are
// filled by position, so the order of the fields matters.
struct ModeCase {
    const char* name;
    int32_t direct3D, windowMode, bpp, vsync;
    int32_t bitmapMode, d3dDepth, ddDepth, desktop;
    bool os6;
    // Expected.
    bool accepted;
    // Checked for refused modes as well, since the resolved depth and VSync are written back into
    // the settings in either case.
    int32_t windowFlag, resolvedBpp, resolvedVSync;
    bool maximised;
    const char* message;  // UTF-8, when refused
};

// Told when a window's depth differs from the desktop's, such as 16 on 32. A depth of 8 gets the
// other message, even in a window.
const char* const kWindowMessage =
    "画面モードが不正です！\nウインドウモードではSystem.iniの設定と画面の色の設定を合わせて下さい！";
const char* const kOtherMessage = "画面モードが不正です！\nSystem.iniと画面の設定を見直して下さい！";

// A bpp of 0 leaves the depth open: a window takes the desktop's 32, and Direct3D full screen
// takes 16 from d3dDepth 1. DirectDraw full screen with ddDepth 2 takes 8 for bitmapMode 0 and 32
// for bitmapMode 1. A vsync of 2 is automatic: 1 in the Direct3D window, and in DirectDraw full
// screen 0 or 1 depending on os6.
const ModeCase kCases[] = {
    {"D3D window at the desktop depth", 1, 1, 0, 2, 0, 0, 0, 32, true, true, 1, 32, 1, false, nullptr},
    {"D3D window at another depth", 1, 1, 16, 0, 0, 0, 0, 32, true, false, 1, 16, 0, false, kWindowMessage},
    {"D3D full screen takes its project depth", 1, 0, 0, 1, 0, 1, 0, 32, true, true, 0, 16, 1, false, nullptr},
    {"D3D full screen at 8 bits", 1, 0, 8, 0, 0, 0, 0, 32, true, false, 0, 8, 0, false, kOtherMessage},
    {"DD window drops VSync", 0, 1, 0, 1, 0, 0, 0, 32, true, true, 1, 32, 0, false, nullptr},
    {"DD window at 16 on a 32-bit desktop", 0, 1, 16, 0, 0, 0, 0, 32, true, false, 1, 16, 0, false, kWindowMessage},
    {"DD window at 8 bits", 0, 1, 8, 0, 0, 0, 0, 32, true, false, 1, 8, 0, false, kOtherMessage},
    {"DD full screen palette bitmaps at 8", 0, 0, 0, 0, 0, 0, 2, 32, true, true, 0, 8, 0, true, nullptr},
    {"DD full screen 24-bit bitmaps at 32", 0, 0, 0, 0, 1, 0, 2, 32, true, true, 0, 32, 0, true, nullptr},
    {"DD full screen 8 with 24-bit bitmaps", 0, 0, 8, 0, 1, 0, 0, 32, true, false, 0, 8, 0, true, kOtherMessage},
    {"DD full screen automatic VSync on a new system", 0, 0, 32, 2, 0, 0, 0, 32, true, true, 0, 32, 0, true, nullptr},
    {"DD full screen automatic VSync on an old system", 0, 0, 32, 2, 0, 0, 0, 32, false, true, 0, 32, 1, true,
     nullptr},
};

}  // namespace

TEST(ScreenModeTest, ResolvesOrRefusesEachMode)
{
    for (const ModeCase& c : kCases) {
        SCOPED_TRACE(c.name);
        cSystemData system;
        system.m_nBitmapMode = c.bitmapMode;
        system.m_nD3DDepth = c.d3dDepth;
        system.m_nDDDepth = c.ddDepth;
        // Made anew for each case, because the call overwrites Bpp and VSync.
        SystemSettings settings;
        settings.Direct3D = c.direct3D;
        settings.WindowMode = c.windowMode;
        settings.Bpp = c.bpp;
        settings.VSync = c.vsync;
        ScreenModeResult result;
        EXPECT_EQ(ResolveScreenMode(settings, system, c.desktop, c.os6, result), c.accepted);
        EXPECT_EQ(result.windowFlag, c.windowFlag);
        EXPECT_EQ(settings.Bpp, c.resolvedBpp);
        EXPECT_EQ(settings.VSync, c.resolvedVSync);
        if (c.accepted) {
            EXPECT_EQ(result.maximised, c.maximised);
            // A null rejection goes with acceptance; a refused mode has a Shift-JIS text,
            // converted for the comparison.
            EXPECT_EQ(result.rejection, nullptr);
        } else {
            ASSERT_NE(result.rejection, nullptr);
            EXPECT_EQ(SjisToUtf8(result.rejection), c.message);
        }
    }
}

TEST(ScreenModeTest, SoundVolumeFollowsTheOptionStep)
{
    // Steps outside 0 to 10 act like the nearest end: -1 gives -10000 and 11 gives 0.
    const int32_t table[][2] = {{0, -10000}, {1, -3000}, {5, -500}, {9, -30}, {10, 0}, {-1, -10000}, {11, 0}};
    for (const auto& row : table)
        EXPECT_EQ(SoundVolumeOfStep(row[0]), row[1]) << "step " << row[0];
}
