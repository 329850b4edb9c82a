/*
 * Checks how a system data object is written, read back, upgraded from older file versions, and
 * used by the text, status and font helpers. The usual path is that MakeNonDefault or SetAllFields
 * fills an object, Save or WriteAtVersion turns it into a file, and a second object loads that
 * file and is compared by value or byte for byte. WalkFile decodes a saved file without using the
 * loader, which gives the layout and damage tests their exact offsets. The data version is state
 * shared by these steps, so the fixture and WriteAtVersion put it back to 680.
 */
#include "data/SystemData.h"
#include "data/SystemDataHelpers.h"
#include "framework/ShiftJis.h"
#include "support/Roundtrip.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <utility>

namespace {

// Sets version 680 with second argument 0 on both sides of a test, so one that switches version or
// stops halfway through a failed assertion does not hand its setting to the next.
class SystemDataTest : public ::testing::Test {
protected:
    void SetUp() override { SetDataVersion(680, 0); }
    void TearDown() override { SetDataVersion(680, 0); }
    // GoogleTest builds a new fixture object per test, so this member exists before SetUp runs and
    // is destroyed after TearDown.
    TempDir dir;
};

// Sets every plain field registered at 680 to `value` (the colour bytes too).
void SetAllFields(cSystemData& system, int32_t value)
{
    // Registration fills the list that Fields() returns with pointers into this object, so it has
    // to come before the loop.
    system.RegisterFields(680);
    for (const DataRecord::FieldEntry& field : system.Fields()) {
        if (field.width == 4)
            std::memcpy(field.pointer, &value, 4);
        else
            *static_cast<uint8_t*>(field.pointer) = static_cast<uint8_t>(value);
    }
}

// A system data object with a value other than its default in every member and element.
void MakeNonDefault(cSystemData& s)
{
    // Fields are reached through their registered pointers, so a field newly registered at 680
    // gets a value here without a change to this function.
    s.RegisterFields(680);
    // Consecutive numbers make neighbouring fields differ, so two swapped fields are noticed. The
    // 41 fields get 100 to 140, and the three colour bytes, at positions 25 to 27, get 125 to 127,
    // which fit in one byte.
    int32_t n = 100;
    for (const DataRecord::FieldEntry& field : s.Fields()) {
        if (field.width == 4)
            std::memcpy(field.pointer, &n, 4);
        else
            *static_cast<uint8_t*>(field.pointer) = static_cast<uint8_t>(n);
        ++n;
    }
    // The carriage return matters: one test expects it to survive loading and another expects it
    // to be stripped.
    s.m_strTitle = "Title\r\nT";
    for (size_t i = 0; i < s.m_CarryOver.size(); ++i) {
        // The two flag lists get separate ranges, 2 to 26 here and 40 to 64 below, so mixing up
        // the lists or their elements shows, and no value equals a default of 0 or 1.
        s.m_CarryOver[i] = static_cast<uint8_t>(i + 2);
        s.m_ResetOnDeath[i] = static_cast<uint8_t>(i + 40);
    }
    for (size_t i = 0; i < s.m_StatusItems.size(); ++i) {
        cSysStatusItem& item = s.m_StatusItems[i];
        item.m_bShow = 2;
        item.m_bSymbol = 3;
        item.m_strLabel = std::to_string(i).insert(0, 1, 'L');
        item.m_bShowNumber = 4;
        item.m_nDigits = 9;
        item.m_nLowThreshold = 55;
        item.m_nLowUnit = 1;
    }
    // One item per menu is changed, each at a different position, so a mix-up between the three
    // menus cannot go unnoticed.
    for (cSysMenuItem* menu : {&s.m_TitleMenu[0], &s.m_MapMenu[3], &s.m_OptionMenu[5]}) {
        menu->m_bEnabled = 0;
        menu->m_strText = "menu";
    }
    s.m_RankingKinds[2] = "kind";
    s.m_InitialLives.assign({1, 2, 3, 4});
    s.m_UnlimitedLives.assign({0, 1, 0, 0});
    for (cSysRankingSet& ranking : s.m_Rankings) {
        ranking.m_bOn = 7;
        ranking.m_Columns.assign({0, 1, 0, 1, 9});
    }
    for (size_t i = 0; i < s.m_SoundFiles.size(); ++i)
        s.m_SoundFiles[i] = "se" + std::to_string(i) + ".wav";
    s.m_Texts[27] = "text\r\n%d";
    // The -1 is no usable record number. It survives a round trip as long as no BGM record count
    // has been set on the objects.
    s.m_BgmNumbers.assign({3, 0, -1, 7});
    s.m_BgmLoop.assign({0, 1, 0, 2});
    s.m_IniKeys[8].SetNumber("Other", 33);
    // SetNumber leaves the text alone, so this key ends up with both a number and a text, and both
    // halves have to be stored whatever the kind is.
    s.m_IniKeys[8].m_strText = "kept";
}

// Where each of the fifteen lists of a version-680 System.dat starts, found by walking
// the bytes by their layout.
struct FileWalk {
    // Element counts in file order, one per list.
    std::vector<int32_t> sizes;
    // Position of the count that opens the list, so the first element begins 4 bytes later.
    std::vector<size_t> offsets;
    // Where each element but the first of its list begins and ends.
    std::vector<std::pair<size_t, size_t>> repeats;
    // Position after the last list. It equals the file size when the layout was followed
    // correctly.
    size_t end = 0;
};

// Steps through a version-680 file with a single cursor, pos, that the lambdas move forward.
// Nothing is checked on the way; callers compare end with the file size, since a wrong step
// anywhere leaves the two different.
FileWalk WalkFile(const std::vector<unsigned char>& bytes)
{
    FileWalk walk;
    size_t pos = 0;
    // Reads one integer at the cursor. Past the end of the data it gives 0 but still moves on, so
    // the loops stop and end comes out larger than the file.
    auto read = [&]() {
        int32_t value = 0;
        if (pos + 4 <= bytes.size())
            std::memcpy(&value, bytes.data() + pos, 4);
        pos += 4;
        return value;
    };
    // A string is a length that includes the terminating zero, followed by that many bytes. The
    // empty string is the exception: it is stored as length 1 with no bytes after it, hence the
    // test for more than 1.
    auto skipString = [&]() {
        int32_t length = read();
        if (length > 1)
            pos += static_cast<size_t>(length);
    };
    // A record is a field count, the fields at 4 bytes each, a string count and the strings. The
    // first statement relies on the C++17 rule that the right side of += is evaluated first, so
    // read() has moved pos past the count before the field bytes are added.
    auto skipRecord = [&]() {
        pos += 4 * static_cast<size_t>(read());
        for (int32_t m = read(); m > 0; --m)
            skipString();
    };
    // 38 fields of 4 bytes and 3 colour bytes make 155, so the string count of the block is at
    // offset 163.
    pos = 8 + 155;  // version, field count, the 41 fields
    for (int32_t m = read(); m > 0; --m)
        skipString();
    // b = byte list, i = integer list, s = string list, r = records, k = ranking sets
    for (char kind : std::string("bbriikssibrrrsr")) {
        // Taken before read() moves the cursor, so it points at the list's count and not at its
        // first element.
        walk.offsets.push_back(pos);
        int32_t count = read();
        walk.sizes.push_back(count);
        for (int32_t i = 0; i < count; ++i) {
            const size_t start = pos;
            if (kind == 'b')
                pos += 1;
            else if (kind == 'i')
                pos += 4;
            else if (kind == 's')
                skipString();
            else {
                // A ranking set is an ordinary record followed by its column flags, stored as a
                // count and one byte per column.
                skipRecord();
                if (kind == 'k')
                    pos += static_cast<size_t>(read());
            }
            // The first element is left out because the truncation test cuts it at every byte,
            // while later elements are cut near their edges.
            if (i > 0)
                walk.repeats.emplace_back(start, pos);
        }
    }
    walk.end = pos;
    return walk;
}

// Copies with memcpy because offsets behind the colour bytes are not multiples of 4. The caller
// must make sure that four bytes exist at the offset, as nothing is checked here.
int32_t Int32At(const std::vector<unsigned char>& bytes, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// Writes `system` as a file of an older version holds it: the block registered for that
// version and only the lists that version stores.
void WriteAtVersion(const char* name, int32_t version, cSystemData& s)
{
    // Has to come before the file is opened and the records are written, because what they write
    // depends on the current version. ASSERT_NE below returns from this helper alone, not from the
    // calling test.
    SetDataVersion(version, 0);
    DataFile* file = OpenDataFileForWrite(name);
    ASSERT_NE(file, nullptr);
    // The qualified call writes just the field block and the title, bypassing cSystemData's own
    // Save, which would add the current set of lists.
    s.DataRecord::Save(*file);
    SaveByteList(s.m_CarryOver, *file);
    // The lists must be written in file order, and each condition marks the version after which
    // its list exists. A file of version 180, for example, has no reset flags, unlimited lives,
    // ranking sets, loop flags or ranking kinds.
    if (version > 500)
        SaveByteList(s.m_ResetOnDeath, *file);
    WriteRecordVector(s.m_StatusItems, *file);
    SaveIntList(s.m_InitialLives, *file);
    if (version > 190)
        SaveIntList(s.m_UnlimitedLives, *file);
    if (version > 185)
        WriteRecordVector(s.m_Rankings, *file);
    SaveStringList(s.m_Texts, *file);
    SaveStringList(s.m_SoundFiles, *file);
    SaveIntList(s.m_BgmNumbers, *file);
    if (version > 201)
        SaveByteList(s.m_BgmLoop, *file);
    WriteRecordVector(s.m_TitleMenu, *file);
    WriteRecordVector(s.m_MapMenu, *file);
    WriteRecordVector(s.m_OptionMenu, *file);
    if (version >= 674)
        SaveStringList(s.m_RankingKinds, *file);
    WriteRecordVector(s.m_IniKeys, *file);
    EXPECT_EQ(CloseDataFile(file), 1);
    // Back to 680, so the Load that follows has to take the old version from the file itself.
    SetDataVersion(680, 0);
}

template <typename T>
void EraseAt(CheckedVector<T>& list, std::initializer_list<int> positions)
{
    // Highest first, so the positions refer to the full list.
    std::vector<int> sorted(positions);
    // Sorting through reverse iterators gives descending order: {9, 15, 18} is erased as 18, 15,
    // 9. Positions must be distinct and inside the list.
    std::sort(sorted.rbegin(), sorted.rend());
    for (int p : sorted)
        list.erase(list.begin() + p);
}

// Reduces a menu to its texts so two menus can be compared in one expectation; the enabled flags
// are not part of that comparison.
std::vector<std::string> MenuTexts(const CheckedVector<cSysMenuItem>& menu)
{
    std::vector<std::string> texts;
    for (const cSysMenuItem& item : menu)
        texts.push_back(item.m_strText);
    return texts;
}

// ---------------------------------------------------------------- layout and defaults

TEST_F(SystemDataTest, FreshObjectIsWrittenWithItsBlockAndFullLists)
{
    // Spot-checks the raw bytes of an untouched object, which pins both the defaults and their
    // places in the file without going through Load.
    cSystemData system;
    ASSERT_EQ(system.Save("data.dat"), 1);
    std::vector<unsigned char> bytes = ReadBytes("data.dat");
    EXPECT_EQ(Int32At(bytes, 0), 680);
    EXPECT_EQ(Int32At(bytes, 4), 41);
    // Before the colour bytes, field n is at 8 + 4n, so the font index, the fifth field, is at 24.
    // The three single bytes at 108 to 110 shift what follows, which is why the invincible speed
    // is at 127 and the last field at 159.
    const std::pair<size_t, int32_t> fields[] = {
        {8, 0}, {12, 100}, {16, 1}, {24, 60}, {36, 1}, {40, 1}, {56, 40}, {64, 1}, {72, 1}, {76, 1}, {100, 0},
        {127, 16}, {155, 0}, {159, 2},
    };
    for (auto [offset, value] : fields)
        EXPECT_EQ(Int32At(bytes, offset), value) << "offset " << offset;
    EXPECT_EQ(Int32At(bytes, 163), 1);  // one string
    EXPECT_EQ(Int32At(bytes, 167), 1);  // the empty title

    FileWalk walk = WalkFile(bytes);
    // The order is the one given by the kind letters in WalkFile: entry 6 is the 28 texts, entry
    // 10 the 7 title menu items and entry 14 the 10 keys.
    EXPECT_EQ(walk.sizes, (std::vector<int32_t>{25, 25, 5, 4, 4, 4, 28, 17, 4, 4, 7, 4, 6, 4, 10}));
    EXPECT_EQ(walk.end, bytes.size());

    // The first title menu item: one field, enabled, one string, "はじめから".
    const std::vector<unsigned char> item = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0x0B, 0, 0, 0,
                                             0x82, 0xCD, 0x82, 0xB6, 0x82, 0xDF, 0x82, 0xA9, 0x82, 0xE7, 0};
    // Skips the list's count to reach the first item. Its length 0x0B is five characters of two
    // bytes plus the terminating zero.
    size_t at = walk.offsets[10] + 4;
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + static_cast<long>(at),
                                         bytes.begin() + static_cast<long>(at + item.size())),
              item);
    EXPECT_EQ(Int32At(bytes, at + item.size()), 1);  // the next item starts right after 27 bytes
}

TEST_F(SystemDataTest, EachVersionRegistersItsFieldsInOrder)
{
    // One object is registered again for each version, so RegisterFields must replace the previous
    // list and not add to it.
    cSystemData s;
    // Every field in file order with the first version that holds it.
    const std::pair<void*, int32_t> table[] = {
        {&s.m_bStageClear1Up, 185},    {&s.m_nScorePer1Up, 0},          {&s.m_bHideInPause, 0},
        {&s.m_bSymbolImages, 0},       {&s.m_nFontIndex, 205},          {&s.m_bEvenSpacing, 170},
        {&s.m_bTestFlowsAlways, 113},  {&s.m_bReplaySaveKeys, 184},     {&s.m_bTitleImage, 157},
        {&s.m_bStoryShareLives, 0},    {&s.m_bMapOnDeath, 191},         {&s.m_bMapShowLives, 191},
        {&s.m_nChallengeWorlds, 0},    {&s.m_bChallengeAllWorlds, 0},   {&s.m_bStoryShowHiScore, 167},
        {&s.m_bStoryShowTotal, 167},   {&s.m_bStoryResetVars, 188},     {&s.m_bStoryPauseRetry, 224},
        {&s.m_bChallengeShowHiScore, 167}, {&s.m_bChallengeShowTotal, 167}, {&s.m_bChallengeResetVars, 188},
        {&s.m_bChallengePauseRetry, 224}, {&s.m_bFreeResetVars, 188},   {&s.m_bTestResetVars, 192},
        {&s.m_nBitmapMode, 187},       {&s.m_byTransR, 187},            {&s.m_byTransG, 187},
        {&s.m_byTransB, 187},          {&s.m_bCompatAutoScroll, 214},   {&nDummy, 221},
        {&s.m_bCompatFlyEnlarge, 261}, {&s.m_bStatusDeathEffect, 272},  {&s.m_bInvincibleEffect, 287},
        {&s.m_nInvincibleSpeed, 515},  {&s.m_bColorAnimation, 289},     {&s.m_bCompatFlowCond, 525},
        {&s.m_bCompatThunderShot, 555}, {&s.m_bCompatBlockSummon, 637}, {&s.m_bCompatKeyCond, 669},
        {&s.m_bCompatBlockRide, 677},  {&s.m_nD3DDepth, 670},           {&s.m_nDDDepth, 670},
    };
    // Pointers are compared in sequence, so a field that is missing, extra or in the wrong place
    // fails at the first version affected. nDummy is the one entry that also disappears again: it
    // is expected from 221 to 259.
    for (int32_t version = 100; version <= 700; ++version) {
        std::vector<void*> expected;
        for (auto [pointer, from] : table)
            if (version >= from && (pointer != &nDummy || version <= 259))
                expected.push_back(pointer);
        s.RegisterFields(version);
        std::vector<void*> registered;
        for (const DataRecord::FieldEntry& field : s.Fields()) {
            registered.push_back(field.pointer);
            bool colour = field.pointer == &s.m_byTransR || field.pointer == &s.m_byTransG ||
                          field.pointer == &s.m_byTransB;
            EXPECT_EQ(field.width, colour ? 1 : 4);
        }
        ASSERT_EQ(registered, expected) << "version " << version;
        ASSERT_EQ(s.Strings().size(), 1u);
    }
}

TEST_F(SystemDataTest, DefaultTextsAreTheirShiftJisBytes)
{
    cSystemData s;
    const std::pair<const std::string*, const char*> texts[] = {
        {&s.m_Texts[0], "ワールド"},
        {&s.m_Texts[9], "残りSP"},
        {&s.m_Texts[16], "保存先が不明です！一度は「セーブ」して下さい！"},
        {&s.m_Texts[24], "Vキーでジャンルの切り替え"},
        {&s.m_Texts[27], "F3キーでランキングへ登録"},
        {&s.m_TitleMenu[6].m_strText, "しゅうりょう"},
        {&s.m_MapMenu[1].m_strText, "オートセーブ"},
        {&s.m_OptionMenu[4].m_strText, "ランキング登録名"},
        {&s.m_RankingKinds[3], "自動登録（登録名固定）"},
        {&s.m_StatusItems[4].m_strLabel, "人"},
    };
    // The literals here are UTF-8 while the program holds Shift-JIS, so the expected text is
    // converted before comparing bytes.
    for (auto [text, utf8] : texts)
        EXPECT_EQ(*text, Utf8ToSjis(utf8)) << utf8;
    const std::pair<int32_t, const char*> fonts[] = {
        {59, "ＭＳ ゴシック"}, {60, "ＭＳ Ｐゴシック"}, {86, "HGｺﾞｼｯｸE"}, {117, "HG創英ﾌﾟﾚｾﾞﾝｽEB"}, {121, "Sydnie"}};
    for (auto [index, utf8] : fonts)
        EXPECT_EQ(FontNameTable[index], Utf8ToSjis(utf8)) << utf8;
    EXPECT_EQ(BitmapModeNames[1], Utf8ToSjis("1677万色(24bit) カラーパレットなし"));
    EXPECT_EQ(DepthNamesDD[2], Utf8ToSjis("8bit(256色)"));
}

TEST_F(SystemDataTest, FreshObjectHoldsTheDefaultSettings)
{
    cSystemData s;
    EXPECT_EQ(s.m_CarryOver, (CheckedVector<uint8_t>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1,
                                                     1, 0, 1, 1, 1, 0, 0, 0}));
    // Two of the 25 flags are on by default. Files too old to hold this list load as all zeros
    // instead, as the migration test for version 180 shows.
    CheckedVector<uint8_t> resetOnDeath(25, 0);
    resetOnDeath[11] = resetOnDeath[12] = 1;
    EXPECT_EQ(s.m_ResetOnDeath, resetOnDeath);
    const int32_t digits[] = {4, 3, 0, 0, 2};
    for (int i = 0; i < 5; ++i) {
        const cSysStatusItem& item = s.m_StatusItems[static_cast<size_t>(i)];
        EXPECT_EQ(item.m_bShow, 1);
        EXPECT_EQ(item.m_bSymbol, 1);
        EXPECT_EQ(item.m_nDigits, digits[i]);
        EXPECT_EQ(item.m_bShowNumber + item.m_nLowThreshold + item.m_nLowUnit, 0);
    }
    EXPECT_EQ(s.m_StatusItems[0].m_strLabel, s.m_StatusItems[1].m_strLabel);
    EXPECT_EQ(s.m_StatusItems[2].m_strLabel, "HP");
    for (int mode = 0; mode < 4; ++mode) {
        // The last of the four modes starts switched off with its columns off as well; the other
        // three have everything on.
        uint8_t on = mode < 3 ? 1 : 0;
        EXPECT_EQ(s.m_Rankings[static_cast<size_t>(mode)].m_bOn, on);
        EXPECT_EQ(s.m_Rankings[static_cast<size_t>(mode)].m_Columns, CheckedVector<uint8_t>(5, on));
    }
    for (const auto* menu : {&s.m_TitleMenu, &s.m_MapMenu, &s.m_OptionMenu})
        for (const cSysMenuItem& item : *menu)
            EXPECT_EQ(item.m_bEnabled, 1);
    EXPECT_EQ(s.m_InitialLives, (CheckedVector<int32_t>{5, 5, 5, 99}));
    EXPECT_EQ(s.m_UnlimitedLives, (CheckedVector<int32_t>{1, 1, 1, 1}));
    EXPECT_EQ(s.m_BgmLoop, (CheckedVector<uint8_t>{1, 1, 1, 1}));
    EXPECT_EQ(s.m_SoundFiles, CheckedVector<std::string>(17));

    struct Key {
        const char* key;
        int32_t kind;
        int32_t value;
    };
    const Key keys[] = {{"Direct3D", 0, 2},      {"WindowMode", 0, 0},   {"Bpp", 0, 0},
                        {"VSync", 0, 2},         {"D3D_FontCache", 0, 0}, {"DD_FontCache", 0, 1},
                        {"DD_VideoStretch", 0, 0}, {"ShowFps", 0, 1},      {"FreeStage", 1, 0},
                        {"English", 0, 0}};
    ASSERT_EQ(s.m_IniKeys.size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(s.m_IniKeys[i].m_strKey, keys[i].key);
        EXPECT_EQ(s.m_IniKeys[i].m_nKind, keys[i].kind) << keys[i].key;
        EXPECT_EQ(s.m_IniKeys[i].m_nValue, keys[i].value) << keys[i].key;
        EXPECT_EQ(s.m_IniKeys[i].m_strText, "");
    }
}

TEST_F(SystemDataTest, KeySettersChangeOnlyTheirOwnHalf)
{
    // SetNumber sets the name, kind 0 and the number; SetText sets the name, kind 1 and the text.
    // The 7 therefore outlives SetText, and "kept" outlives the second SetNumber.
    cSysIniKey key;
    key.SetNumber("FreeStage", 7);
    key.m_strText = "stage";
    key.SetText("FreeStage", "");
    EXPECT_EQ(key.m_nKind, 1);
    EXPECT_EQ(key.m_strText, "");
    EXPECT_EQ(key.m_nValue, 7);
    key.m_strText = "kept";
    key.SetNumber("Bpp", 16);
    EXPECT_EQ(key.m_nKind, 0);
    EXPECT_EQ(key.m_strKey, "Bpp");
    EXPECT_EQ(key.m_nValue, 16);
    EXPECT_EQ(key.m_strText, "kept");
}

// ---------------------------------------------------------------- reading and writing

TEST_F(SystemDataTest, NonDefaultValuesSurviveSaveAndLoad)
{
    cSystemData original;
    MakeNonDefault(original);
    ASSERT_EQ(original.Save("a.dat"), 1);
    cSystemData loaded;
    ASSERT_EQ(loaded.Load("a.dat"), 1);
    ASSERT_EQ(loaded.Save("b.dat"), 1);
    // Saving the loaded copy and comparing files covers all stored values at once, including ones
    // that have no expectation of their own.
    EXPECT_EQ(ReadBytes("a.dat"), ReadBytes("b.dat"));
    EXPECT_EQ(loaded.m_strTitle, "Title\r\nT");  // the editor keeps carriage returns
    EXPECT_EQ(loaded.m_nD3DDepth, original.m_nD3DDepth);
    EXPECT_EQ(loaded.m_BgmNumbers[2], -1);  // unchecked while no BGM count is known

    cSystemData fresh;
    ASSERT_EQ(fresh.Save("c.dat"), 1);
    // Guards the comparison above: if the filled object wrote the same bytes as a fresh one, a
    // Load that read nothing into the object would pass too.
    EXPECT_NE(ReadBytes("a.dat"), ReadBytes("c.dat"));
}

TEST_F(SystemDataTest, TheGameStripsCarriageReturnsOnlyFromRecordStrings)
{
    cSystemData original;
    MakeNonDefault(original);
    original.m_StatusItems[0].m_strLabel = "a\rb";
    ASSERT_EQ(original.Save("a.dat"), 1);
    // Switched after saving, so the file still contains the carriage returns and any stripping
    // happens while loading. The title and the label belong to records and lose theirs; m_Texts is
    // a plain string list and keeps them.
    SetDataVersion(680, 1);
    cSystemData loaded;
    ASSERT_EQ(loaded.Load("a.dat"), 1);
    EXPECT_EQ(loaded.m_strTitle, "Title\nT");
    EXPECT_EQ(loaded.m_StatusItems[0].m_strLabel, "ab");
    EXPECT_EQ(loaded.m_Texts[27], "text\r\n%d");
}

TEST_F(SystemDataTest, RoundtripToolRewritesTheFileByteForByte)
{
    cSystemData original;
    MakeNonDefault(original);
    ASSERT_EQ(original.Save("System.dat"), 1);
    ASSERT_EQ(RunRoundtrip("System.dat", "out.dat"), 0);
    EXPECT_EQ(ReadBytes("System.dat"), ReadBytes("out.dat"));

    std::vector<unsigned char> bytes = ReadBytes("System.dat");
    // The cut falls inside the last key record, so the tool must return 1, name the input in its
    // error and leave no output file behind.
    bytes.resize(bytes.size() - 3);
    std::filesystem::create_directory("cut");
    WriteBytes("cut/System.dat", bytes);
    std::string error;
    EXPECT_EQ(RunRoundtrip("cut/System.dat", "cut.dat", &error), 1);
    EXPECT_NE(error.find("System.dat"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("cut.dat"));
}

TEST_F(SystemDataTest, BgmNumbersPastTheDatabaseBecomeZero)
{
    cSystemData original;
    // With three records the valid numbers are 0 to 2, so 3 and -1 become 0 and 2 stays. No count
    // is set on this object yet, so the first Save writes the bad numbers as they are.
    original.m_BgmNumbers.assign({3, 2, -1, 0});
    ASSERT_EQ(original.Save("a.dat"), 1);
    cSystemData loaded;
    loaded.SetBgmRecordCount(3);
    ASSERT_EQ(loaded.Load("a.dat"), 1);
    EXPECT_EQ(loaded.m_BgmNumbers, (CheckedVector<int32_t>{0, 2, 0, 0}));

    // Saving repairs them too, in the file and in memory.
    original.SetBgmRecordCount(3);
    ASSERT_EQ(original.Save("b.dat"), 1);
    EXPECT_EQ(original.m_BgmNumbers, loaded.m_BgmNumbers);
    // The expected file comes from an object that held the repaired numbers from the start, so a
    // repair that touched anything else in the file would show.
    EXPECT_EQ(ReadBytes("b.dat"), [] {
        cSystemData expected;
        expected.m_BgmNumbers.assign({0, 2, 0, 0});
        expected.Save("c.dat");
        return ReadBytes("c.dat");
    }());
}

TEST_F(SystemDataTest, ShortListsArePaddedWithTheDefaults)
{
    cSystemData original;
    original.m_Texts.resize(3);
    original.m_Texts[2] = "own";
    original.m_IniKeys.resize(2);
    original.m_StatusItems.clear();
    original.m_TitleMenu.resize(1);
    original.m_Rankings[1].m_Columns.assign({1, 1, 1});
    original.m_CarryOver.clear();
    ASSERT_EQ(original.Save("a.dat"), 1);

    cSystemData loaded;
    // The target starts with other values, so defaults found after loading must have been put
    // there by Load and cannot be leftovers.
    MakeNonDefault(loaded);
    ASSERT_EQ(loaded.Load("a.dat"), 1);
    cSystemData defaults;
    EXPECT_EQ(loaded.m_Texts[2], "own");
    EXPECT_EQ(loaded.m_Texts.size(), 28u);
    EXPECT_EQ(loaded.m_Texts[27], defaults.m_Texts[27]);
    EXPECT_EQ(loaded.m_IniKeys.size(), 10u);
    EXPECT_EQ(loaded.m_IniKeys[9].m_strKey, "English");
    EXPECT_EQ(loaded.m_StatusItems.size(), 5u);
    EXPECT_EQ(loaded.m_StatusItems[4].m_nDigits, 2);
    EXPECT_EQ(MenuTexts(loaded.m_TitleMenu), MenuTexts(defaults.m_TitleMenu));
    // Missing columns are filled with 0, although a fresh object has 1 in all five columns of this
    // mode.
    EXPECT_EQ(loaded.m_Rankings[1].m_Columns, (CheckedVector<uint8_t>{1, 1, 1, 0, 0}));
    EXPECT_EQ(loaded.m_CarryOver, defaults.m_CarryOver);
}

TEST_F(SystemDataTest, EveryTruncationFailsNamingTheFileAndLeavesFullLists)
{
    cSystemData original;
    MakeNonDefault(original);
    ASSERT_EQ(original.Save("a.dat"), 1);
    std::vector<unsigned char> bytes = ReadBytes("a.dat");
    const FileWalk walk = WalkFile(bytes);
    ASSERT_EQ(walk.end, bytes.size());
    // Every cut but those well inside a list's later elements, which are read as its first one is.
    std::vector<bool> cuts(bytes.size(), true);
    // Keeps the cuts at an element's start, one byte into it and one byte before its end. For an
    // integer at 100 to 103 that leaves lengths 100, 101 and 103 and skips 102; one-byte elements
    // lose no cut.
    for (const auto& [start, end] : walk.repeats)
        for (size_t length = start + 2; length + 1 < end; ++length)
            cuts[length] = false;
    for (size_t length = 0; length < bytes.size(); ++length) {
        if (!cuts[length])
            continue;
        WriteBytes("cut.dat", std::vector<unsigned char>(bytes.begin(), bytes.begin() + static_cast<long>(length)));
        cSystemData loaded;
        ASSERT_EQ(loaded.Load("cut.dat"), 0) << "length " << length;
        EXPECT_NE(LastDataFileError().find("cut.dat"), std::string::npos) << "length " << length;
        // A failed load must still leave lists of full length, so code that indexes them
        // afterwards stays within bounds.
        EXPECT_EQ(loaded.m_Texts.size(), 28u) << "length " << length;
        EXPECT_EQ(loaded.m_IniKeys.size(), 10u) << "length " << length;
        EXPECT_EQ(loaded.m_Rankings.size(), 4u) << "length " << length;
    }
}

TEST_F(SystemDataTest, DamagedStringListsAreRefused)
{
    cSystemData original;
    ASSERT_EQ(original.Save("a.dat"), 1);
    std::vector<unsigned char> bytes = ReadBytes("a.dat");
    // Entry 6 is the list of texts. Its count is at this offset and the length of its first string
    // 4 bytes later; the cases below overwrite one or the other.
    size_t texts = WalkFile(bytes).offsets[6];
    ASSERT_EQ(Int32At(bytes, texts + 4), 9);  // "ワールド" and its zero
    struct Case {
        const char* what;
        size_t offset;
        int32_t value;
    };
    const Case cases[] = {
        {"count beyond the file", texts, 0x7FFFFFFF},
        {"negative count", texts, -1},
        {"zero length", texts + 4, 0},
        {"length beyond the file", texts + 4, 0x7FFFFFF0},
        {"no terminating zero", texts + 4, 8},
    };
    // Each case starts from an intact copy with one integer replaced. Length 0 is refused because
    // even an empty string is stored as 1, and length 8 ends the string on the second byte of its
    // last character instead of the zero.
    for (const Case& c : cases) {
        std::vector<unsigned char> bad = bytes;
        std::memcpy(bad.data() + c.offset, &c.value, 4);
        WriteBytes("bad.dat", bad);
        cSystemData loaded;
        EXPECT_EQ(loaded.Load("bad.dat"), 0) << c.what;
        EXPECT_NE(LastDataFileError().find("bad.dat"), std::string::npos) << c.what;
    }
}

// ---------------------------------------------------------------- element records

TEST_F(SystemDataTest, OldStatusItemsAndShortColumnListsReadBack)
{
    CheckedVector<cSysStatusItem> items(1);
    items[0].m_nDigits = 6;
    items[0].m_nLowThreshold = 5;
    items[0].m_nLowUnit = 1;
    // At 203 a status item has three fields, so the number flag and both low-value settings are
    // not written. On reading, the flag becomes 1 and the threshold and unit 0, not the 5 and 1
    // set above.
    SetDataVersion(203, 0);
    ASSERT_EQ(SaveListFile(items, "items.dat"), 1);
    SetDataVersion(680, 0);
    std::vector<unsigned char> bytes = ReadBytes("items.dat");
    EXPECT_EQ(Int32At(bytes, 8), 3);  // three fields at 203

    CheckedVector<cSysStatusItem> loaded;
    ASSERT_EQ(LoadListFile(loaded, "items.dat", RecordListForm::Empty), 1);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].m_nDigits, 6);
    EXPECT_EQ(loaded[0].m_bShowNumber, 1);
    EXPECT_EQ(loaded[0].m_nLowThreshold, 0);
    EXPECT_EQ(loaded[0].m_nLowUnit, 0);

    CheckedVector<cSysRankingSet> sets(1);
    sets[0].m_bOn = 1;
    sets[0].m_Columns.assign({1, 0, 1});
    ASSERT_EQ(SaveListFile(sets, "sets.dat"), 1);
    CheckedVector<cSysRankingSet> loadedSets;
    ASSERT_EQ(LoadListFile(loadedSets, "sets.dat", RecordListForm::Empty), 1);
    // A ranking set read on its own keeps its short column list. Filling up to five columns
    // happens when a whole cSystemData is loaded.
    EXPECT_EQ(loadedSets[0].m_Columns, (CheckedVector<uint8_t>{1, 0, 1}));
}

// ---------------------------------------------------------------- migrations

TEST_F(SystemDataTest, SingleSettingsOfOldFilesGetTheirMigratedValues)
{
    using Member = int32_t cSystemData::*;
    // Many settings are tested at the last version without them, and some also at the first
    // version that stores them.
    struct Case {
        int32_t version;
        Member member;
        int32_t expected;
    };
    const Case cases[] = {
        {112, &cSystemData::m_bTestFlowsAlways, 0},   {113, &cSystemData::m_bTestFlowsAlways, 7},
        {156, &cSystemData::m_bTitleImage, 0},        {166, &cSystemData::m_bStoryShowHiScore, 1},
        {166, &cSystemData::m_bChallengeShowTotal, 1}, {167, &cSystemData::m_bStoryShowHiScore, 7},
        {169, &cSystemData::m_bEvenSpacing, 0},       {183, &cSystemData::m_bReplaySaveKeys, 1},
        {184, &cSystemData::m_bStageClear1Up, 1},     {186, &cSystemData::m_nBitmapMode, 0},
        {187, &cSystemData::m_bFreeResetVars, 1},     {190, &cSystemData::m_bMapOnDeath, 0},
        {190, &cSystemData::m_bMapShowLives, 0},      {191, &cSystemData::m_bTestResetVars, 1},
        {204, &cSystemData::m_nFontIndex, 60},        {213, &cSystemData::m_bCompatAutoScroll, 1},
        {223, &cSystemData::m_bStoryPauseRetry, 0},   {223, &cSystemData::m_bChallengePauseRetry, 0},
        {260, &cSystemData::m_bCompatFlyEnlarge, 1},  {271, &cSystemData::m_bStatusDeathEffect, 0},
        {286, &cSystemData::m_bInvincibleEffect, 0},  {514, &cSystemData::m_nInvincibleSpeed, 16},
        {524, &cSystemData::m_bCompatFlowCond, 1},    {554, &cSystemData::m_bCompatThunderShot, 1},
        {616, &cSystemData::m_bCompatBlockSummon, 1}, {620, &cSystemData::m_bCompatBlockSummon, 0},
        {637, &cSystemData::m_bCompatBlockSummon, 7}, {668, &cSystemData::m_bCompatKeyCond, 1},
        {669, &cSystemData::m_nD3DDepth, 0},          {669, &cSystemData::m_nDDDepth, 2},
        {676, &cSystemData::m_bCompatBlockRide, 1},   {679, &cSystemData::m_bCompatBlockRide, 7},
    };
    cSystemData original;
    // The source holds 7 and the target 9, which tells three outcomes apart: 7 was read from the
    // file, 9 was left untouched, and anything else was set by the migration. For
    // m_bTestFlowsAlways, version 112 gives 0 and version 113 gives 7.
    SetAllFields(original, 7);
    for (const Case& c : cases) {
        WriteAtVersion("old.dat", c.version, original);
        cSystemData loaded;
        SetAllFields(loaded, 9);
        ASSERT_EQ(loaded.Load("old.dat"), 1) << c.version;
        EXPECT_EQ(loaded.*c.member, c.expected) << "version " << c.version;
    }
}

TEST_F(SystemDataTest, ColourAnimationFollowsTheBitmapModeBefore289)
{
    for (int32_t mode : {0, 1}) {
        cSystemData original;
        original.m_nBitmapMode = mode;
        // Not stored before 289, so this 5 must not come back; the result depends on the bitmap
        // mode, with mode 0 giving 1 and mode 1 giving 0.
        original.m_bColorAnimation = 5;
        WriteAtVersion("old.dat", 288, original);
        cSystemData loaded;
        ASSERT_EQ(loaded.Load("old.dat"), 1);
        EXPECT_EQ(loaded.m_bColorAnimation, mode == 0 ? 1 : 0);
    }
}

TEST_F(SystemDataTest, OldListsGetTheirMigratedValues)
{
    cSystemData original;
    MakeNonDefault(original);
    WriteAtVersion("old.dat", 180, original);
    cSystemData loaded;
    MakeNonDefault(loaded);
    // Version 180 stores no ranking sets, so the target's own are kept and adjusted. This short
    // list is filled up to five, while set 1, holding {0, 1, 0, 1, 9}, has its last two columns
    // cleared.
    loaded.m_Rankings[0].m_Columns.assign({1, 1, 1});
    ASSERT_EQ(loaded.Load("old.dat"), 1);
    EXPECT_EQ(loaded.m_UnlimitedLives, (CheckedVector<int32_t>{0, 0, 0, 1}));
    EXPECT_EQ(loaded.m_BgmLoop, (CheckedVector<uint8_t>{1, 1, 1, 1}));
    // A missing list becomes all zeros here, not the defaults, which have flags 11 and 12 on.
    EXPECT_EQ(loaded.m_ResetOnDeath, CheckedVector<uint8_t>(25, 0));
    EXPECT_EQ(loaded.m_Rankings[0].m_Columns, (CheckedVector<uint8_t>{1, 1, 1, 0, 0}));
    EXPECT_EQ(loaded.m_Rankings[1].m_Columns, (CheckedVector<uint8_t>{0, 1, 0, 0, 0}));
    EXPECT_EQ(loaded.m_byTransG, 177);
    EXPECT_EQ(loaded.m_byTransR + loaded.m_byTransB, 0);
    for (size_t i = 0; i < 5; ++i) {
        // Items 2 and 3 get a threshold of 33 with unit 1; the others get 0 for both. The 55 in
        // the source is not in the file and must not appear.
        bool gauge = i == 2 || i == 3;
        EXPECT_EQ(loaded.m_StatusItems[i].m_nLowThreshold, gauge ? 33 : 0) << i;
        EXPECT_EQ(loaded.m_StatusItems[i].m_nLowUnit, gauge ? 1 : 0) << i;
        EXPECT_EQ(loaded.m_StatusItems[i].m_bShowNumber, 1) << i;
    }
}

TEST_F(SystemDataTest, TextsAndMapMenuOfVersion168EndInTheirPlaces)
{
    cSystemData original;
    // Removes the seven texts and the one map menu item that a version-168 file does not hold.
    // Loading must insert them at these positions, which moves the stored texts behind them back
    // to where they belong.
    EraseAt(original.m_Texts, {8, 9, 14, 15, 16, 22, 23});
    EraseAt(original.m_MapMenu, {1});
    ASSERT_EQ(original.m_Texts.size(), 21u);
    WriteAtVersion("old.dat", 168, original);

    cSystemData loaded;
    // Filled with a marker, so a position that Load forgets stays "x" and breaks the comparison
    // with the defaults.
    loaded.m_Texts.assign(28, "x");
    ASSERT_EQ(loaded.Load("old.dat"), 1);
    cSystemData defaults;
    EXPECT_EQ(loaded.m_Texts, defaults.m_Texts);
    EXPECT_EQ(MenuTexts(loaded.m_MapMenu), MenuTexts(defaults.m_MapMenu));
    EXPECT_EQ(loaded.m_MapMenu[1].m_bEnabled, 1);
}

TEST_F(SystemDataTest, CarryOverFlagsOfVersion167KeepTheirProperties)
{
    // Stored flags carry distinct values so each can be followed to its place.
    CheckedVector<uint8_t> expected(25);
    uint8_t next = 10;
    // Places 9, 15 and 18 hold what the migration should insert: 0, 0 and 1. The other 22 get 10
    // to 31, because next advances only in the last branch.
    for (size_t i = 0; i < 25; ++i)
        expected[i] = (i == 9 || i == 15) ? 0 : i == 18 ? 1 : next++;
    cSystemData original;
    original.m_CarryOver = expected;
    // Leaves the 22 flags in their old order. If Load inserted a flag one place off, the numbers
    // after it would no longer match.
    EraseAt(original.m_CarryOver, {9, 15, 18});
    ASSERT_EQ(original.m_CarryOver.size(), 22u);
    WriteAtVersion("old.dat", 167, original);

    cSystemData loaded;
    ASSERT_EQ(loaded.Load("old.dat"), 1);
    EXPECT_EQ(loaded.m_CarryOver, expected);
}

TEST_F(SystemDataTest, KeyTableOfVersion285EndsInTheCurrentOrder)
{
    cSystemData original;
    // The old table has five keys in another order. WindowMode, Bpp, ShowFps and FreeStage must
    // keep their stored values at their new positions, while VSync goes from 3 to 2 and the new
    // Direct3D key gets 1, not its usual default of 2.
    original.m_IniKeys.resize(5);
    original.m_IniKeys[0].SetNumber("WindowMode", 1);
    original.m_IniKeys[1].SetNumber("Bpp", 16);
    original.m_IniKeys[2].SetNumber("VSync", 3);
    original.m_IniKeys[3].SetNumber("ShowFps", 0);
    original.m_IniKeys[4].SetText("FreeStage", "a.vekm");
    WriteAtVersion("old.dat", 285, original);

    cSystemData loaded;
    ASSERT_EQ(loaded.Load("old.dat"), 1);
    struct Key {
        const char* key;
        int32_t kind;
        int32_t value;
        const char* text;
    };
    const Key keys[] = {{"Direct3D", 0, 1, ""},      {"WindowMode", 0, 1, ""},   {"Bpp", 0, 16, ""},
                        {"VSync", 0, 2, ""},         {"D3D_FontCache", 0, 0, ""}, {"DD_FontCache", 0, 1, ""},
                        {"DD_VideoStretch", 0, 0, ""}, {"ShowFps", 0, 0, ""},     {"FreeStage", 1, 0, "a.vekm"},
                        {"English", 0, 0, ""}};
    ASSERT_EQ(loaded.m_IniKeys.size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        const cSysIniKey& key = loaded.m_IniKeys[i];
        EXPECT_EQ(key.m_strKey, keys[i].key) << i;
        EXPECT_EQ(key.m_nKind, keys[i].kind) << keys[i].key;
        EXPECT_EQ(key.m_nValue, keys[i].value) << keys[i].key;
        EXPECT_EQ(key.m_strText, keys[i].text) << keys[i].key;
    }
}

TEST_F(SystemDataTest, ExtraValueOfVersion230IsDropped)
{
    cSystemData original;
    original.m_bCompatAutoScroll = 0;
    original.m_strTitle = "game";
    // A recognisable pattern in the variable registered for versions 221 to 259, so its place in
    // the file can be checked.
    nDummy = 0x5A5A5A5A;
    WriteAtVersion("old.dat", 230, original);
    std::vector<unsigned char> bytes = ReadBytes("old.dat");
    // The 29 settings that exist at 230 plus the extra value. In front of it are 25 four-byte
    // fields, 3 colour bytes and m_bCompatAutoScroll, which puts it at offset 115.
    EXPECT_EQ(Int32At(bytes, 4), 30);
    EXPECT_EQ(Int32At(bytes, 8 + 4 * 25 + 3 + 4), 0x5A5A5A5A);  // right after m_bCompatAutoScroll

    cSystemData loaded;
    ASSERT_EQ(loaded.Load("old.dat"), 1);
    EXPECT_EQ(loaded.m_bCompatAutoScroll, 0);
    EXPECT_EQ(loaded.m_bCompatFlyEnlarge, 1);
    // The title follows the field block directly, so it reads correctly only if the extra four
    // bytes were consumed.
    EXPECT_EQ(loaded.m_strTitle, "game");
}

TEST_F(SystemDataTest, RankingKindsAbsentBefore674KeepTheObjectsTexts)
{
    cSystemData original;
    original.m_RankingKinds.assign(4, "stored");
    WriteAtVersion("old.dat", 673, original);
    cSystemData loaded;
    // Different texts in source and target show which one was used: 673 has no such list and
    // leaves "held" in place, while 674 stores it and replaces that with "stored".
    loaded.m_RankingKinds.assign(4, "held");
    ASSERT_EQ(loaded.Load("old.dat"), 1);
    EXPECT_EQ(loaded.m_RankingKinds, CheckedVector<std::string>(4, "held"));
    WriteAtVersion("new.dat", 674, original);
    ASSERT_EQ(loaded.Load("new.dat"), 1);
    EXPECT_EQ(loaded.m_RankingKinds, CheckedVector<std::string>(4, "stored"));
}

// ---------------------------------------------------------------- game-side helpers

TEST_F(SystemDataTest, TextColumnsAreCentredAndLaidOut)
{
    cSystemData s;
    // The widest of the three lines has 7 columns of 16, which is 112, so the left edge is 320 -
    // 56 = 264.
    EXPECT_EQ(CenterTextX(s, 320, 19, 3, 1), 264);
    EXPECT_EQ(CenterTextX(s, 304, 10, 2, 0), 304 - 7 * 16 / 2);
    TextListLayout layout;
    ASSERT_TRUE(LayoutTextList(s, 19, 3, 1, layout));
    EXPECT_EQ(layout.width, 112);
    // Three lines of 16. With the last argument at 1 the lines begin with a space, which counts
    // towards the width; with 0, as in the call below, no space is put in front.
    EXPECT_EQ(layout.height, 48);
    EXPECT_EQ(layout.text, Utf8ToSjis(" しゅうりょう\n つづける\n リトライ\n"));
    // A count of zero gives no layout, and the function reports that by returning false.
    EXPECT_FALSE(LayoutTextList(s, 19, 0, 1, layout));

    s.m_Texts[0] = "100%d";  // drawn as it stands
    ASSERT_TRUE(LayoutTextList(s, 0, 1, 0, layout));
    EXPECT_EQ(layout.text, "100%d\n");
    EXPECT_EQ(layout.width, 5 * 16);
}

TEST_F(SystemDataTest, TextWidthCountsCharacters)
{
    // A two-byte character counts once and a line break not at all, so the mixed text in the first
    // case gives 2 + 3 = 5.
    const std::pair<std::string, int32_t> cases[] = {
        {Utf8ToSjis("HPゲージ"), 5},
        {Utf8ToSjis("HPＨＰ"), 4},
        {"a\nb", 2},
        {"", 0},
        {Utf8ToSjis("ｱｲ"), 2},        // half-width katakana are single bytes
        {std::string("a\x82"), 2},   // a lead byte at the end counts alone
    };
    for (const auto& [text, width] : cases)
        EXPECT_EQ(TextWidthChars(text), width) << SjisToUtf8(text);
}

TEST_F(SystemDataTest, StatusThresholdsJudgeLowValues)
{
    cSystemData s;
    // Reads as 33 percent of the maximum. Item 2 keeps its default threshold of 0 in plain units,
    // so 0 and below are low and 1 is not.
    s.m_StatusItems[3].m_nLowThreshold = 33;
    s.m_StatusItems[3].m_nLowUnit = 1;
    struct Case {
        int32_t item, value, maximum, low;
    };
    // 1 of 3 is 33.3 percent and not low, so the percentage must not be rounded down. With a
    // maximum of 0, the values 0 and 5 are not low but -1 is; comparing value * 100 <= threshold *
    // maximum would get 0 of 0 wrong.
    const Case cases[] = {
        {2, 0, 100, 1},  {2, 1, 100, 0},  {2, -1, 100, 1}, {3, 33, 100, 1}, {3, 34, 100, 0},
        {3, 1, 3, 0},    {3, 0, 0, 0},    {3, 5, 0, 0},    {3, -1, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckStatusThreshold(s, c.item, c.value, c.maximum), c.low)
            << c.item << " " << c.value << "/" << c.maximum;
}

TEST_F(SystemDataTest, RankingColumnsAreCountedPerMode)
{
    cSystemData s;
    for (int32_t mode = 0; mode < 4; ++mode)
        EXPECT_EQ(s.CountEnabled(mode), mode < 3 ? 5 : 0) << mode;
    s.m_Rankings[1].m_Columns.assign({1, 0, 1, 0, 0});
    EXPECT_EQ(s.CountEnabled(1), 2);
    // Switching the mode off makes the count 0 even though two of its columns are still set.
    s.m_Rankings[1].m_bOn = 0;
    EXPECT_EQ(s.CountEnabled(1), 0);
}

TEST_F(SystemDataTest, FontIndexesOutsideTheTableGiveTheDefaultFace)
{
    // The table ends with an empty name after its last real entry. That entry is not a face, so
    // index 122, the first after "Sydnie", must give the default face, entry 60, just as negative
    // and very large indexes do.
    EXPECT_STREQ(FontNameTable[kFontNameCount], "");
    EXPECT_STREQ(FontFaceName(0), "System");
    EXPECT_STREQ(FontFaceName(121), "Sydnie");
    for (int32_t index : {-1, 122, 123, 100000})
        EXPECT_STREQ(FontFaceName(index), FontNameTable[60]) << index;
    EXPECT_EQ(FontFaceName(cSystemData().m_nFontIndex), Utf8ToSjis("ＭＳ Ｐゴシック"));
}

} // namespace
