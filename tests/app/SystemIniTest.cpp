/*
 * Checks the reading of the text settings file and the round trip of the small binary boot file.
 * The text settings are built in two steps that must keep their order: the defaults are filled in
 * from the key table of the system data, then the file's assignments are laid over them. That same
 * table supplies the key names the reader looks for, so a change to it alters both steps. The
 * tests work on relative file names, with a temporary directory set up before each file is
 * written.
 */
#include "app/BootSettings.h"
#include "app/SystemIni.h"

#include "data/SystemData.h"
#include "support/SparseFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

std::vector<unsigned char> Text(const std::string& s)
{
    // Copies by length, so a zero byte within the text reaches the file.
    return std::vector<unsigned char>(s.begin(), s.end());
}

}  // namespace

TEST(SystemIni, DefaultsComeFromTheNamedSettings)
{
    cSystemData system;
    SystemSettings settings;
    // The table's value for this setting is not taken over: English is still expected to be 0
    // below.
    system.m_IniKeys[kEnglishSetting].m_nValue = 1;
    system.m_IniKeys[kFreeStageSetting].m_strText = "data\\vekm\\a.vekm";
    SetSystemSettingDefaults(settings, system.m_IniKeys);
    // Matched by position with the list below; index 3, for instance, is VSync with its default of
    // 2.
    const int32_t expected[] = {2, 0, 0, 2, 0, 1, 0, 1};
    const int32_t actual[] = {settings.Direct3D,      settings.WindowMode,   settings.Bpp,
                              settings.VSync,         settings.D3D_FontCache, settings.DD_FontCache,
                              settings.DD_VideoStretch, settings.ShowFps};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(actual[i], expected[i]) << i;
    EXPECT_EQ(settings.FreeStage, "data\\vekm\\a.vekm");
    EXPECT_EQ(settings.English, 0);
}

TEST(SystemIni, ReadsItemsAsTheSyntaxSays)
{
    struct Case {
        const char* name;
        // A string object, as one case holds a zero byte. Its length is passed explicitly, 11 + 1
        // + 13 = 25 bytes, because a plain literal would be cut at the zero.
        std::string file;
        // Tells whether the end of the settings was found, not whether they were applied: without
        // an Exit line the result is 0, yet Direct3D=0 has replaced the default 2.
        int result;
        // A 2 for direct3D is the default showing through, as no case assigns it.
        int32_t direct3D, windowMode, bpp, english;
        const char* freeStage;
    } cases[] = {
        {"no Exit line", "Direct3D=0\n", 0, 0, 0, 0, 0, ""},
        {"Exit line", "Direct3D=0\nExit\n", 1, 0, 0, 0, 0, ""},
        {"zero byte ends", std::string("Direct3D=0\n\0WindowMode=1\n", 25), 1, 0, 0, 0, 0, ""},
        {"blank after = empties the value", "WindowMode = 1\nExit\n", 1, 2, 0, 0, 0, ""},
        {"blanks around the key", " Window Mode\t=1 // window\nExit\n", 1, 2, 1, 0, 0, ""},
        {"comment after a value", "Bpp=16/16-bit Bpp=8\nExit\n", 1, 2, 0, 16, 0, ""},
        {"two assignments on a line", "Bpp=32 English=1\nExit\n", 1, 2, 0, 32, 1, ""},
        {"CR LF line ends", "Bpp=8\r\nFreeStage=ab.vekm\r\nExit\r\n", 1, 2, 0, 8, 0, "ab.vekm"},
        {"one-character FreeStage ignored", "FreeStage=a\nExit\n", 1, 2, 0, 0, 0, "keep"},
        {"lines after Exit unread", "Exit\nBpp=16\n", 1, 2, 0, 0, 0, "keep"},
        {"keys are case-sensitive", "bpp=16\nEXIT\nExit\n", 1, 2, 0, 0, 0, "keep"},
        {"not a number reads 0", "Direct3D=x1\nExit\n", 1, 0, 0, 0, 0, "keep"},
    };
    cSystemData system;
    for (const Case& c : cases) {
        TempDir dir;
        WriteBytes("System.ini", Text(c.file));
        SystemSettings settings;
        SetSystemSettingDefaults(settings, system.m_IniKeys);
        // Set after the defaults, which would overwrite it. It tells an ignored line from a stored
        // one: FreeStage=a leaves "keep" in place.
        settings.FreeStage = "keep";
        EXPECT_EQ(ReadSystemIni("System.ini", settings, system.m_IniKeys), c.result) << c.name;
        EXPECT_EQ(settings.Direct3D, c.direct3D) << c.name;
        EXPECT_EQ(settings.WindowMode, c.windowMode) << c.name;
        EXPECT_EQ(settings.Bpp, c.bpp) << c.name;
        EXPECT_EQ(settings.English, c.english) << c.name;
        if (*c.freeStage) {
            EXPECT_EQ(settings.FreeStage, c.freeStage) << c.name;
        }
    }
}

TEST(SystemIni, RenamedSettingAndMissingFile)
{
    cSystemData system;
    // Entry 1 is the window mode. Once renamed, the line WindowMode=1 matches no key, and only
    // Window=3 counts.
    system.m_IniKeys[1].m_strKey = "Window";
    TempDir dir;
    WriteBytes("System.ini", Text("WindowMode=1\nWindow=3\nExit\n"));
    SystemSettings settings;
    SetSystemSettingDefaults(settings, system.m_IniKeys);
    EXPECT_EQ(ReadSystemIni("System.ini", settings, system.m_IniKeys), 1);
    EXPECT_EQ(settings.WindowMode, 3);
    EXPECT_EQ(ReadSystemIni("Missing.ini", settings, system.m_IniKeys), 0);
}

// A settings file of gigabytes (one long line) is refused before it is read; one at the
// bound is read.
TEST(SystemIni, AFileOverItsBoundIsNotRead)
{
    cSystemData system;
    TempDir dir;
    const uint64_t bound = uint64_t{1} << 20;
    // The bound itself, 1048576 bytes, is still accepted. The 64-bit type is needed for the
    // largest size, 4 << 30, which is 4294967296 and does not fit in 32 bits.
    for (const uint64_t size : {uint64_t{4} << 30, bound + 1, bound}) {
        // "WindowMode=2" and then blanks up to the size, no line end.
        ASSERT_TRUE(WriteSparseFile("System.ini", Text("WindowMode=2 "), size));
        SystemSettings settings;
        SetSystemSettingDefaults(settings, system.m_IniKeys);
        EXPECT_EQ(ReadSystemIni("System.ini", settings, system.m_IniKeys), size <= bound ? 1 : 0) << size;
        // A refused file leaves the default from the table, so none of its text was used.
        EXPECT_EQ(settings.WindowMode, size <= bound ? 2 : system.m_IniKeys[1].m_nValue) << size;
    }
}

TEST(BootSettings, WrittenAsTwentyBytes)
{
    TempDir dir;
    BootSettings boot;
    EXPECT_EQ(boot.m_nDrawMode, 1);
    EXPECT_EQ(boot.m_bDontAsk, 0);
    // Both values are turned to the opposite of their defaults, so the fresh object loaded below
    // can only get them from the file.
    boot.m_nDrawMode = 0;
    boot.m_bDontAsk = 1;
    ASSERT_EQ(boot.Save("Boot.dat"), 1);
    // The whole file is compared, so a change to the size, order or width of a stored field fails
    // here.
    EXPECT_EQ(ReadBytes("Boot.dat"),
              std::vector<unsigned char>({0xA8, 2, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    BootSettings loaded;
    ASSERT_EQ(loaded.Load("Boot.dat"), 1);
    EXPECT_EQ(loaded.m_nDrawMode, 0);
    EXPECT_EQ(loaded.m_bDontAsk, 1);
}
