/*
 * Checks the text that the display and device reports write to the report log, the DirectX level
 * read from a diagnostics tree, and the error logs with their message boxes. The Report fixture
 * creates the log in a temporary folder and installs a fake drawing layer and a fake diagnostics
 * provider through global setters. A test sets the public fields of these fakes, calls a report
 * function and compares the log text. TearDown takes both pointers out again, because the fakes
 * die with the fixture. The last test uses the SDL provider instead and needs no log.
 */
#include "framework/CheckedVector.h"
#include "framework/Log.h"
#include "framework/MessageBox.h"
#include "sdl/diag/SdlDxDiag.h"
#include "sound/DrawingLayerInfo.h"
#include "sound/GameReport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// A drawing layer in either mode, with one display adapter.
class FakeLayer : public IDrawingLayerInfo {
public:
    int32_t windowMode = 0;
    int32_t bpp = 16;
    bool directDraw = false;
    uint32_t vidTotal = 0, vidFree = 0;
    uint32_t frequency = 60;
    bool direct3D = false;
    uint32_t textureMem = 0;
    DeviceCaps caps;
    std::map<std::pair<uint32_t, ResourceKind>, FormatCheck> formats;

    int32_t WindowMode() const override { return windowMode; }
    int32_t Bpp() const override { return bpp; }
    bool HasDirectDraw() const override { return directDraw; }
    bool GetAvailableVidMem(uint32_t& total, uint32_t& free) const override
    {
        // Both sizes are written even when the call returns false. With directDraw off after the
        // sizes were set, GetVideoMemoryMB must still give 0 and 0, so the result decides and not
        // the values.
        total = vidTotal;
        free = vidFree;
        return directDraw;
    }
    bool GetMonitorFrequency(uint32_t& hertz) const override
    {
        hertz = frequency;
        return directDraw;
    }
    bool HasDirect3DContext() const override { return direct3D; }
    bool HasDirect3DDevice() const override { return direct3D; }
    uint32_t GetAvailableTextureMem() const override { return textureMem; }
    bool GetAdapterIdentifier(int adapter, std::string& driver, uint64_t& version) const override
    {
        if (adapter != 0)
            return false;
        driver = "soft.so";
        // Four 16-bit fields, highest first: 6, 14, 10 and 9055. The report prints them as
        // 6.14.0010.9055, the third one padded to four digits.
        version = (uint64_t(6) << 48) | (uint64_t(14) << 32) | (uint64_t(10) << 16) | 9055;
        return true;
    }
    bool GetDeviceCaps(int adapter, DeviceCaps& out) const override
    {
        out = caps;
        return adapter == 0;
    }
    FormatCheck CheckDeviceFormat(int, uint32_t usage, ResourceKind kind) const override
    {
        // A pair that is not in the map counts as supported, so a test enters just the exceptions.
        auto it = formats.find({usage, kind});
        return it == formats.end() ? FormatCheck::Ok : it->second;
    }
    void DrawSheetText(DDSURFACEDATA*, int, int, const std::string&) override {}
};

class FakeDxDiag : public IDxDiagProvider {
public:
    bool available = true;
    DxDiagContainer root;
    bool GetRootContainer(DxDiagContainer& out) override
    {
        out = root;
        return available;
    }
};

DxDiagContainer Device(const std::string& ddi)
{
    DxDiagContainer device;
    device.strings["szChipType"] = "Soft Chip";
    device.strings["szDisplayMemoryEnglish"] = "";
    device.strings["szDDIVersionEnglish"] = ddi;
    device.flags["bDDAccelerationEnabled"] = true;
    device.flags["b3DAccelerationEnabled"] = false;
    return device;
}

class Report : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its log.
        ASSERT_EQ(CreateReportLog((dir.Path() + "/Report_Game.txt").c_str()), 1);
        SetDrawingLayerInfo(&layer);
        SetDxDiagProvider(&diag);
    }
    void TearDown() override
    {
        SetDrawingLayerInfo(nullptr);
        SetDxDiagProvider(nullptr);
    }
    std::string LogText()
    {
        auto bytes = ReadBytes(dir.Path() + "/Report_Game.txt");
        return std::string(bytes.begin(), bytes.end());
    }

    TempDir dir;
    FakeLayer layer;
    FakeDxDiag diag;
};

} // namespace

TEST_F(Report, DirectDrawModeReportsMemoryAndRefreshRateWithoutDeviceReport)
{
    layer.windowMode = 1;
    layer.directDraw = true;
    layer.vidTotal = 64u << 20;
    // Half a megabyte above 32 MB: the report shows it as 32.500MB, while GetVideoMemoryMB drops
    // the fraction and gives 32.
    layer.vidFree = (32u << 20) + (1u << 19);
    layer.frequency = 75;
    // The tree has a device list, yet the expected log ends after the refresh rate, because
    // Direct3D is off.
    diag.root.children.push_back({"DxDiag_DisplayDevices", {}});
    EXPECT_EQ(WriteDisplayReport(1), 1);
    EXPECT_EQ(LogText(), "Mode : Window\nBpp : 16\nVRAM Total : 64.000MB\nVRAM Free : 32.500MB\nRR : 75\n");

    int32_t free = -1, total = -1;
    GetVideoMemoryMB(free, total);
    EXPECT_EQ(free, 32);
    EXPECT_EQ(total, 64);
    // The layer still holds the 64 MB and 32.5 MB from above; the zeros must come from the failed
    // query.
    layer.directDraw = false;
    GetVideoMemoryMB(free, total);
    EXPECT_EQ(free, 0);
    EXPECT_EQ(total, 0);
}

TEST_F(Report, Direct3DModeAppendsTheDeviceReport)
{
    // windowMode stays 0, which is reported as Fullscreen, and directDraw stays false, so the
    // expected text has no VRAM or RR lines.
    layer.bpp = 32;
    layer.direct3D = true;
    layer.textureMem = 256u << 20;
    layer.caps.MaxTextureWidth = 4096;
    layer.caps.MaxTextureHeight = 2048;
    layer.caps.MaxTextureBlendStages = 8;
    layer.caps.MaxSimultaneousTextures = 4;
    layer.caps.TextureCaps = D3DPTEXTURECAPS_POW2;
    layer.caps.Caps2 = D3DCAPS2_DYNAMICTEXTURES;
    DxDiagContainer system;
    system.strings["szDirectXVersionLongEnglish"] = "Software 9";
    diag.root.children.push_back({"DxDiag_SystemInfo", system});
    DxDiagContainer devices;
    devices.children.push_back({"0", Device("9")});
    DxDiagContainer second;
    second.flags["bAGPEnabled"] = true;
    // The name is stored among the strings and not the flags. The flag lookup must miss it, so
    // device 1 gets no DirectDraw line. It has no driver or texture lines either, since the layer
    // answers for adapter 0 alone.
    second.strings["bDDAccelerationEnabled"] = "a text, not a flag";
    devices.children.push_back({"1", second});
    diag.root.children.push_back({"DxDiag_DisplayDevices", devices});

    EXPECT_EQ(WriteDisplayReport(0), 1);
    // The literals are split after \x83 because a hex escape takes in all hex digits that follow,
    // and the f and C of the Shift-JIS text would be read as part of it. TextureMaxBlend shows the
    // blend stages first and the simultaneous textures second: (8,4).
    EXPECT_EQ(LogText(), "Mode : Fullscreen\nBpp : 32\n"
                         "Software 9\nTextureMem : 256MB\n"
                         "---\x83" "f\x83o\x83" "C\x83X0\n"  // ---デバイス0
                         "Destination : Soft Chip\n"
                         "Driver : soft.so 6.14.0010.9055\n"
                         "DDI : 9\n"
                         "TextureMaxSize : (4096,2048)\n"
                         "TextureMaxBlend : (8,4)\n"
                         "D3DPTEXTURECAPS_POW2\n"
                         "D3DCAPS2_DYNAMICTEXTURES\n"
                         "DirectDraw : \x81\x9B\n"  // ○
                         "Direct3D : \x81~\n"       // ×
                         "---\x83" "f\x83o\x83" "C\x83X1\n"
                         "AGP : \x81\x9B\n");
}

TEST_F(Report, DumpFlagAddsTheCapabilitiesAndTheFormatTable)
{
    layer.direct3D = true;
    layer.caps.DeviceType = 1;
    layer.caps.MaxPointSize = 1.0f;
    layer.formats[{D3DUSAGE_DYNAMIC, ResourceKind::Texture}] = FormatCheck::NotAvailable;
    layer.formats[{D3DUSAGE_DMAP, ResourceKind::Surface}] = FormatCheck::InvalidCall;
    layer.formats[{D3DUSAGE_DMAP, ResourceKind::Texture}] = FormatCheck::OtherError;
    DxDiagContainer devices;
    // An empty device entry is enough: the capabilities and the format table come from the drawing
    // layer, and the entry's name selects the adapter.
    devices.children.push_back({"0", DxDiagContainer{}});
    diag.root.children.push_back({"DxDiag_DisplayDevices", devices});
    FILE* file = OpenReportLogForAppend();
    ASSERT_TRUE(file);
    EXPECT_EQ(WriteDxDiagReport(file, 1), 1);
    // Closed before LogText reads the file, since text still in the stream's buffer would be
    // missing from it.
    std::fclose(file);
    const std::string text = LogText();
    EXPECT_NE(text.find("TextureMaxBlend : (0,0)\nDeviceType : 0x00000001\nAdapterOrdinal : 0x00000000\n"),
              std::string::npos);
    EXPECT_NE(text.find("MaxPointSize : 1.000000\n"), std::string::npos);
    EXPECT_NE(text.find("MaxPixelShader30InstructionSlots : 0x00000000\nAU-SU"), std::string::npos);
    // One two-byte mark and a space for each result, in the order Ok, NotAvailable, InvalidCall,
    // OtherError.
    const std::string ok = "\x81\x9B ", no = "\x81~ ", invalid = "\x81H ", other = "\x81| ";
    // Surface and texture get different results here, so swapped columns or a wrong usage would
    // show.
    EXPECT_NE(text.find("DM-SU" + invalid + "DM-TE" + other + "\n"), std::string::npos);
    EXPECT_NE(text.find("DY-SU" + ok + "DY-TE" + no + "\n"), std::string::npos);
    EXPECT_NE(text.find("RE-SU" + ok + "RE-TE" + ok + "\nSO-SU"), std::string::npos);
}

TEST_F(Report, DeviceReportNeedsDirect3DAndToleratesAMissingProvider)
{
    FILE* file = OpenReportLogForAppend();
    ASSERT_TRUE(file);
    // The result tells whether Direct3D was there, not whether anything was written: 0 without it,
    // 1 with it even if the provider fails or is absent. The log stays empty in all three calls.
    EXPECT_EQ(WriteDxDiagReport(file, 0), 0);
    layer.direct3D = true;
    diag.available = false;
    EXPECT_EQ(WriteDxDiagReport(file, 0), 1);
    SetDxDiagProvider(nullptr);
    EXPECT_EQ(WriteDxDiagReport(file, 0), 1);
    std::fclose(file);
    EXPECT_EQ(LogText(), "");
}

TEST_F(Report, DisplayLevelIsTheLeadingNumberOfTheFirstDevice)
{
    // The level is the run of digits at the start: "9.0c" gives 9. Text without a leading number,
    // and "0", give 99999, and a number too large for 32 bits stops at 2147483647.
    const struct {
        const char* ddi;
        int32_t level;
    } cases[] = {{"9", 9}, {"10", 10}, {"9.0c", 9}, {"", 99999}, {"abc", 99999}, {"0", 99999},
                 {"99999999999999", 2147483647}};
    for (const auto& c : cases) {
        // Lists from earlier cases would otherwise stay in the tree ahead of the new one.
        diag.root.children.clear();
        DxDiagContainer devices;
        devices.children.push_back({"0", Device(c.ddi)});
        // A different level on the second device shows that it is not taken into account.
        devices.children.push_back({"1", Device("12")});
        diag.root.children.push_back({"DxDiag_DisplayDevices", devices});
        EXPECT_EQ(GetDirectXVersion(), c.level) << c.ddi;
    }
    // The front child is the device list left by the last case; it stays in the tree but has no
    // devices.
    diag.root.children.front().container.children.clear();
    EXPECT_EQ(GetDirectXVersion(), 99999) << "no display device";
    diag.available = false;
    EXPECT_EQ(GetDirectXVersion(), 99999);
    SetDxDiagProvider(nullptr);
    EXPECT_EQ(GetDirectXVersion(), 99999);
}

// A failure is told in its box also where the report log cannot be written.
TEST_F(Report, WriteLogAllReachesBothLogsAndABoxAlsoWhereTheLogIsGone)
{
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(WriteLogAll("%s %d%%", "load failed", 5), 1);
    EXPECT_EQ(LogText(), "load failed 5%\n");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "load failed 5%");
    EXPECT_EQ(boxes.Boxes()[0].caption, "\x83G\x83\x89\x81[");  // エラー

    // Removing the file is enough to make both writers below return 0.
    std::remove((dir.Path() + "/Report_Game.txt").c_str());
    EXPECT_EQ(WriteLogAll("again"), 0);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[1].text, "again");
    EXPECT_EQ(WriteDisplayReport(0), 0);
}

TEST_F(Report, WriteECLogAndCloseAsksTheProgramToClose)
{
    int closes = 0;
    SetFatalCloseHook([&closes] { ++closes; });
    // With the error log off the text goes nowhere, but the close hook must still run.
    SetECLog(0, "EC_Game.txt");
    WriteECLogAndClose(nullptr, "thrown %s", "text");
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(ReadBytes(dir.Path() + "/EC_Game.txt").empty());

    {
        // Opened by its bare name but read back below through dir.Path(), so the temporary folder
        // has to be the current one.
        FILE* fp = std::fopen("EC_Game.txt", "w");
        ASSERT_TRUE(fp);
        std::fclose(fp);
    }
    SetECLog(1, "EC_Game.txt");
    WriteECLogAndClose(nullptr, "thrown %s", "text");
    SetECLog(0, "EC_Game.txt");
    EXPECT_EQ(closes, 2);
    auto bytes = ReadBytes(dir.Path() + "/EC_Game.txt");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "thrown text\n");
    // The hook refers to the local counter and must be gone before the test returns.
    SetFatalCloseHook(nullptr);
}

TEST(SdlDisplayDiagnostics, DescribeEveryDisplayAtLevelNine)
{
    SdlDxDiag diag;
    DxDiagContainer root;
    ASSERT_TRUE(diag.GetRootContainer(root));
    const DxDiagContainer* system = root.Child("DxDiag_SystemInfo");
    ASSERT_TRUE(system);
    std::string version;
    EXPECT_TRUE(system->GetNonEmptyString("szDirectXVersionLongEnglish", version));
    // rfind with position 0 can match at the start alone, so this checks a prefix.
    EXPECT_EQ(version.rfind("SDL ", 0), 0u);
    const DxDiagContainer* devices = root.Child("DxDiag_DisplayDevices");
    ASSERT_TRUE(devices);
    ASSERT_FALSE(devices->children.empty()) << "the dummy video driver has a display";
    SetDxDiagProvider(&diag);
    EXPECT_EQ(GetDirectXVersion(), 9);
    // The provider is a local object, so the global pointer must not outlast it.
    SetDxDiagProvider(nullptr);
}
