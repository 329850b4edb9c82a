// The end of a frame (virtual back buffer, pacing, present) and the recovery from a
// lost Direct3D device or lost DirectDraw surfaces.
#include "draw/Blit.h"
#include "draw/FrameEnd.h"
#include "FrameTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {


// ReadPixels returns an empty vector when the surface can't be locked, so at(0) throws instead of
// handing back a made-up pixel.
uint32_t FirstPixel(DDSURFACEDATA& sd) { return ReadPixels(sd).at(0); }

// The pacer is a plain function pointer and carries no state of its own, so its counters are
// globals. A test sets both before its first flip.
int g_nPacerCalls = 0;
int g_nPacerFalse = 0;
// Answers false for the first g_nPacerFalse calls and true from then on. With 3, calls one to
// three give 1 > 3, 2 > 3 and 3 > 3, all false, and the fourth gives 4 > 3, so a caller that polls
// until the frame is due asks four times.
bool CountingPacer(uint32_t nRate, int, DDSURFACEDATA*) {
    EXPECT_EQ(nRate, 60u);
    ++g_nPacerCalls;
    return g_nPacerCalls > g_nPacerFalse;
}

// Takes the pacer out again even when a failed ASSERT leaves the test body early, so later tests
// don't wait on it.
struct PacerGuard {
    ~PacerGuard() { DDSetFramePacer(nullptr); }
};

// Stands in for the font list with two fonts and records the order of the calls. The second font
// reports a failed sprite, and the test still expects both indices in each list, so one failure
// must not cut the loop short.
class FontListSpy : public IDDFontList {
public:
    int32_t FontCount() const override { return 2; }
    void OnLostDevice(int32_t i, HRESULT* hrFont, HRESULT* hrSprite) override {
        lost.push_back(i);
        *hrFont = D3D_OK;
        *hrSprite = i == 1 ? E_FAIL : D3D_OK;
    }
    void RestoreFont(int32_t i) override { restored.push_back(i); }
    std::vector<int32_t> lost, restored;
};

class VirtualBackBufferTest : public SmallLayerTest {};
class FlipTest : public SmallLayerTest {};
class DeviceLossTest : public SmallLayerTest {
protected:
    // These are members, not locals of the test, because Make and Track store their addresses and
    // TearDown releases them after the test body has returned.
    DDSURFACEDATA loaded, empty, system;
};
class DirectDrawRestoreTest : public SmallLayerTest {
protected:
    DDSURFACEDATA user[3];
};

}  // namespace

TEST_F(VirtualBackBufferTest, DrawingGoesToTheTextureAndSwitchingOffCopiesItAtOnce) {
    ASSERT_TRUE(StartSmall(kD3D32, 16, 16));
    // The rest target is whichever of the two buffers is not being drawn to: the virtual one while
    // the feature is off, the back buffer while it is on.
    EXPECT_EQ(lpDTCon->lpRestTarget, &VirBackBuffer);
    DDFillRect(&BackBuffer, 0, 0, 16, 16, 10);
    // Grey 10 in the real back buffer, kept so that the later copy can be told from what was there
    // before.
    const uint32_t before = FirstPixel(BackBuffer);

    DDUseVirtualBackBuffer(1);
    EXPECT_EQ(lpDTCon->lpRestTarget, &BackBuffer);
    DDSURFACEDATA* sd = &BackBuffer;
    // The redirect rewrites the caller's pointer in place and returns whether it did so.
    EXPECT_TRUE(DDRedirectBackBuffer(&sd));
    EXPECT_EQ(sd, &VirBackBuffer);
    DDFillRect(&BackBuffer, 0, 0, 16, 16, 200);  // lands in VirBackBuffer
    // Colour 200 is 0xC8 in the grey palette, hence C8 in each channel under an opaque alpha.
    EXPECT_EQ(ReadPixels(VirBackBuffer).at(0), 0xFFC8C8C8u);

    DDUseVirtualBackBuffer(0);
    EXPECT_EQ(lpDTCon->lpRestTarget, &VirBackBuffer);
    // The earlier redirect left sd on VirBackBuffer, so it has to point at the back buffer again
    // before asking once more.
    sd = &BackBuffer;
    EXPECT_FALSE(DDRedirectBackBuffer(&sd));
    EXPECT_NE(FirstPixel(BackBuffer), before);
    EXPECT_EQ(FirstPixel(BackBuffer) & 0xFFFFFFu, 0xC8C8C8u) << "the frame so far reached the back buffer";
    EXPECT_EQ(lpDTCon->bCopyingVirBack, 0);
    EXPECT_EQ(lpDTCon->nAlphaOp, D3DTOP_SELECTARG1) << "the copy puts the alpha operation back";
}

TEST_F(VirtualBackBufferTest, IsRealBackBufferOnlyInFullScreen) {
    ASSERT_TRUE(StartSmall(kD3D32, 16, 16, true));
    EXPECT_TRUE(IsRealBackBuffer(&BackBuffer));
    EXPECT_FALSE(IsRealBackBuffer(&VirBackBuffer));
    // The layer is shut down and its globals reset before it can be started a second time within
    // one test, now in a window.
    DDUnInit();
    ResetLayerGlobals();
    ASSERT_TRUE(StartSmall(kD3D32, 16, 16, false));
    EXPECT_FALSE(IsRealBackBuffer(&BackBuffer));
}

TEST_F(FlipTest, PresentsTheVirtualBackBufferAndWaitsForThePacerWithoutVerticalSync) {
    ASSERT_TRUE(StartSmall(kD3D32, 16, 16));
    PacerGuard guard;
    DDSetFramePacer(&CountingPacer);
    g_nPacerCalls = 0;
    // Three refusals before the pacer agrees. They count only for the second flip, since the first
    // runs with vertical sync and must leave the counter at 0.
    g_nPacerFalse = 3;

    DDUseVirtualBackBuffer(1);
    DDFillRect(&BackBuffer, 0, 0, 16, 16, 100);
    bDDVSync = 1;
    EXPECT_TRUE(DDFlip(60, 0, nullptr));
    EXPECT_EQ(g_nPacerCalls, 0) << "with vertical sync the device waits";
    EXPECT_EQ(display.PresentCount(), 1);
    // Colour 100 is 0x64. It was drawn while the virtual buffer was on, so seeing it in the
    // presented frame shows that the flip carried that buffer to the display.
    EXPECT_EQ(display.FramePixel(3, 3), 0x646464u);
    EXPECT_EQ(lpDTCon->bInScene, 0);

    bDDVSync = 0;
    EXPECT_TRUE(DDFlip(60, 0, nullptr));
    EXPECT_EQ(g_nPacerCalls, 4) << "asked again until the frame is due";
    // Four pacer calls but only one more present: the waiting happens inside a single flip.
    EXPECT_EQ(display.PresentCount(), 2);
}

// Under DirectDraw the flip reports success without presenting, so a true result does not mean
// that a frame was shown.
TEST_F(FlipTest, WithoutDirect3DDoesNothing) {
    ASSERT_TRUE(StartSmall(LayerMode{false, 32, "DD32"}, 16, 16));
    EXPECT_TRUE(DDFlip(60, 0, nullptr));
    EXPECT_EQ(display.PresentCount(), 0);
    EXPECT_TRUE(DDRestoreSurface()) << "nothing to reset under DirectDraw";
}

// Follows three kinds of surface through a loss: one loaded from a file, one drawn by its owner in
// video memory and one in system memory. The first restore is tried while the device is still away
// and the second after it has returned, because releasing the surfaces and remaking them are
// separate stages.
TEST_F(DeviceLossTest, LostPresentThenResetRemakesEverySurface) {
    std::filesystem::create_directories("bmp");
    WriteBytes("bmp/red.bmp", MakeBmp24(4, 4, std::vector<uint32_t>(16, 0xFF0000)));

    ASSERT_TRUE(StartSmall(kD3D32, 16, 16, true));
    Track(loaded);
    ASSERT_EQ(DDCreateSurfaceFromFile(&loaded, "bmp\\red.bmp", 0, 32, 0, DTMEMORYTYPE_VIDEO_RT, nullptr, nullptr, 0,
                                      0, 0),
              0u);
    ASSERT_TRUE(Make(empty, 4, 4));
    ASSERT_TRUE(Make(system, 4, 4, 0, 1, DTMEMORYTYPE_SYSTEM));
    ASSERT_TRUE(WritePixels(empty, std::vector<uint32_t>(16, 0xFF112233u)));
    ASSERT_TRUE(WritePixels(system, std::vector<uint32_t>(16, 0xFF445566u)));
    // The address is kept so that the check below can tell a texture that survived from one remade
    // with equal contents.
    cSoftImage* systemTexture = system.lpDT->lpTexture;

    display.SetLost(true);
    EXPECT_FALSE(DDFlip(60, 0, nullptr));
    EXPECT_TRUE(display.IsMinimised()) << "a lost full-screen device minimises the window";

    // The screen is still away: the surfaces are released and the reset waits.
    EXPECT_FALSE(DDRestoreSurface());
    // Video-memory objects have to be gone before the reset can succeed, so they are already null
    // here although the restore returned false.
    EXPECT_EQ(loaded.lpDT->lpTexture, nullptr);
    EXPECT_EQ(empty.lpDT->lpSurface, nullptr);
    EXPECT_EQ(BackBuffer.lpDT->lpSurface, nullptr);
    EXPECT_EQ(system.lpDT->lpTexture, systemTexture) << "system-memory textures survive";
    EXPECT_TRUE(display.IsMinimised());

    display.SetLost(false);
    ASSERT_TRUE(DDRestoreSurface());
    EXPECT_FALSE(display.IsMinimised()) << "shown normally again";
    // ASSERT is used here because the reads below go through these pointers.
    ASSERT_NE(loaded.lpDT->lpTexture, nullptr);
    ASSERT_NE(BackBuffer.lpDT->lpSurface, nullptr);
    EXPECT_EQ(FirstPixel(loaded) & 0xFFFFFFu, 0xFF0000u) << "loaded surfaces come back by themselves";
    EXPECT_EQ(loaded.bLost, 0);
    EXPECT_EQ(empty.bLost, 1) << "empty surfaces are left for their owners to redraw";
    EXPECT_EQ(VirBackBuffer.bLost, 1);
    // The flag is raised for the system surface too, although its pixels are intact as the next
    // check shows. It therefore means that a reset took place, not that the contents are gone.
    EXPECT_EQ(system.bLost, 1);
    EXPECT_EQ(FirstPixel(system), 0xFF445566u);

    // Draws from the reloaded surface into the remade back buffer and presents it, which shows
    // that the new objects work together and are not merely non-null.
    DDBlt(&BackBuffer, 0, 0, 4, 4, &loaded, 0, 0, kBltOpaque);
    EXPECT_TRUE(DDFlip(60, 0, nullptr));
    EXPECT_EQ(display.FramePixel(1, 1), 0xFF0000u);
}

// In a window the flip fails in the same way but the window stays up. One restore after the device
// returns is enough to make the next flip succeed.
TEST_F(DeviceLossTest, WindowedLossDoesNotMinimise) {
    ASSERT_TRUE(StartSmall(kD3D32, 16, 16, false));
    display.SetLost(true);
    EXPECT_FALSE(DDFlip(60, 0, nullptr));
    EXPECT_FALSE(display.IsMinimised());
    display.SetLost(false);
    EXPECT_TRUE(DDRestoreSurface());
    EXPECT_TRUE(DDFlip(60, 0, nullptr));
}

TEST_F(DeviceLossTest, FontsDropTheirDeviceObjectsAndRebuildAfterTheReset) {
    ASSERT_TRUE(StartSmall(kD3D32, 16, 16));
    FontListSpy fonts;
    DDSetFontList(&fonts);
    display.SetLost(true);
    EXPECT_FALSE(DDFlip(60, 0, nullptr));
    EXPECT_FALSE(DDRestoreSurface());
    // Both lists are compared whole, so each font must be told exactly once and in index order
    // across the failed flip and the failed restore.
    EXPECT_EQ(fonts.lost, (std::vector<int32_t>{0, 1}));
    EXPECT_TRUE(fonts.restored.empty());
    display.SetLost(false);
    EXPECT_TRUE(DDRestoreSurface());
    EXPECT_EQ(fonts.restored, (std::vector<int32_t>{0, 1}));
    // The layer holds a pointer to this local spy, so it is withdrawn before the spy goes out of
    // scope.
    DDSetFontList(nullptr);
}

TEST_F(DirectDrawRestoreTest, ReloadsLostVideoSurfacesAndMarksEmptyOnes) {
    std::filesystem::create_directories("bmp");
    WriteBytes("bmp/blue.bmp", MakeBmp24(4, 4, std::vector<uint32_t>(16, 0x0000FF)));

    ASSERT_TRUE(StartSmall(LayerMode{false, 32, "DD32"}, 16, 16));
    for (auto& sd : user)
        Track(sd);
    ASSERT_EQ(DDCreateSurfaceFromFile(&user[0], "bmp\\blue.bmp", 0, 32, 0, 0, nullptr, nullptr, 0, 0, 0), 0u);
    ASSERT_TRUE(DDCreateSurface(&user[1], 4, 4, 0, 0, 0, nullptr, 0));
    ASSERT_TRUE(DDCreateSurface(&user[2], 4, 4, 0, 0, 0, nullptr, 0));
    // One value goes into all three surfaces, so afterwards blue means reloaded and 0x00ABCDEF
    // means untouched.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(WritePixels(user[i], std::vector<uint32_t>(16, 0x00ABCDEFu)));
    // StartSmall gives the layer no user surfaces, so the test lends it its own array for the
    // restore to walk. The destructor puts the old table back as the body ends, before TearDown
    // releases the surfaces through the tracked list.
    struct UserTable {
        UserTable(DDSURFACEDATA* table, int32_t count) : savedTable(lpUserSD), savedCount(nUserSD) {
            lpUserSD = table;
            nUserSD = count;
        }
        ~UserTable() {
            lpUserSD = savedTable;
            nUserSD = savedCount;
        }
        DDSURFACEDATA* savedTable;
        int32_t savedCount;
    } table(user, 3);

    // Two user surfaces are lost while the primary is not. DDRestore looks at the primary first
    // and returns true at once, leaving them lost.
    user[0].lpDDPart->lpSurface->m_bLost = true;
    user[1].lpDDPart->lpSurface->m_bLost = true;
    EXPECT_TRUE(DDRestore()) << "the primary was not lost";
    EXPECT_TRUE(user[0].lpDDPart->lpSurface->m_bLost) << "nothing is touched while the primary is fine";

    PrimarySD.lpDDPart->lpSurface->m_bLost = true;
    EXPECT_TRUE(DDRestore());
    EXPECT_FALSE(PrimarySD.lpDDPart->lpSurface->m_bLost);
    EXPECT_FALSE(user[0].lpDDPart->lpSurface->m_bLost);
    EXPECT_EQ(FirstPixel(user[0]) & 0xFFFFFFu, 0x0000FFu) << "reloaded from its file";
    EXPECT_EQ(user[0].bLost, 0);
    // This one has no file to come back from, so it stays flagged for its owner to redraw, while
    // the one reloaded from its file has the flag clear.
    EXPECT_EQ(user[1].bLost, 1);
    EXPECT_EQ(user[2].bLost, 0) << "never lost, never touched";
    EXPECT_EQ(FirstPixel(user[2]), 0x00ABCDEFu);
}

TEST_F(DirectDrawRestoreTest, SetsThePaletteAgainAtEightBits) {
    ASSERT_TRUE(StartSmall(LayerMode{false, 8, "DD8"}, 16, 16));
    // Red runs backwards and blue is constant, so these entries differ from the grey game palette.
    for (int i = 0; i < 256; ++i)
        DDPaletteEntries[i] = {uint8_t(255 - i), uint8_t(i), 7, 0};
    // The device palette is set to the grey one on purpose. Entry 3 would then read 3, 3, 3, and
    // only a restore that writes DDPaletteEntries again turns it into 255 - 3 = 252, 3 and 7.
    lpDDPalette->SetEntries(0, 0, 256, GamePalette);
    PrimarySD.lpDDPart->lpSurface->m_bLost = true;
    EXPECT_TRUE(DDRestore());
    PALETTEENTRY entries[256];
    lpDDPalette->GetEntries(0, 0, 256, entries);
    EXPECT_EQ(entries[3].peRed, 252);
    EXPECT_EQ(entries[3].peGreen, 3);
    EXPECT_EQ(entries[3].peBlue, 7);
}
