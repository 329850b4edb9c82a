#include "framework/DataRecord.h"
#include "framework/Path.h"
#include "framework/ShiftJis.h"
#include "framework/Thread.h"
#include "support/SaveTargets.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// The record of the worked example: a 32-bit, a 16-bit, three bytes, a double and two
// strings; `m_nLater` is only in files above version 118.
class Sample : public DataRecord {
public:
    int32_t m_nValue = 7;
    int16_t m_wValue = -1;
    uint8_t m_bytes[3] = {1, 2, 3};
    double m_dValue = 0.5;
    std::string m_strA = "ab";
    std::string m_strB;
    int32_t m_nLater = 42;
    bool m_bWithLater = false;

    using DataRecord::Load;
    using DataRecord::Save;

    void RegisterFields(int32_t version) override
    {
        ClearFields();
        AddField(&m_nValue);
        AddField(&m_wValue);
        AddField(m_bytes, 3);
        AddField(&m_dValue);
        if (m_bWithLater && version > 118)
            AddField(&m_nLater);
        AddString(&m_strA);
        AddString(&m_strB);
    }
};

const std::vector<unsigned char> kWorkedExample = {
    0xA8, 0x02, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0xFF, 0xFF,
    0x01, 0x02, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F, 0x02, 0x00, 0x00,
    0x00, 0x03, 0x00, 0x00, 0x00, 0x61, 0x62, 0x00, 0x01, 0x00, 0x00, 0x00};

class DataRecordTest : public ::testing::Test {
protected:
    void SetUp() override { SetDataVersion(680, 0); }
    TempDir dir;
};

TEST_F(DataRecordTest, WorkedExampleIsWrittenByteForByteAndReadBack)
{
    Sample record;
    ASSERT_EQ(record.Save("a.dat"), 1);
    EXPECT_EQ(ReadBytes("a.dat"), kWorkedExample);

    Sample loaded;
    loaded.m_nValue = 0;
    loaded.m_wValue = 0;
    loaded.m_bytes[1] = 9;
    loaded.m_dValue = 0;
    loaded.m_strA = "zz";
    loaded.m_strB = "zz";
    ASSERT_EQ(loaded.Load("a.dat"), 1);
    EXPECT_EQ(nFileVersion, 680);
    EXPECT_EQ(loaded.m_nValue, 7);
    EXPECT_EQ(loaded.m_wValue, -1);
    EXPECT_EQ(loaded.m_bytes[1], 2);
    EXPECT_EQ(loaded.m_dValue, 0.5);
    EXPECT_EQ(loaded.m_strA, "ab");
    EXPECT_EQ(loaded.m_strB, "");
}

TEST_F(DataRecordTest, EveryPrefixOfAValidFileFailsCleanly)
{
    for (size_t length = 0; length < kWorkedExample.size(); ++length) {
        WriteBytes("cut.dat", std::vector<unsigned char>(kWorkedExample.begin(), kWorkedExample.begin() + length));
        Sample record;
        EXPECT_EQ(record.Load("cut.dat"), 0) << "length " << length;
        EXPECT_NE(LastDataFileError().find("cut.dat"), std::string::npos) << "length " << length;
    }
}

TEST_F(DataRecordTest, MalformedCountsAndStringsAreRefused)
{
    struct Case {
        const char* what;
        size_t offset;
        std::vector<unsigned char> bytes;
    };
    const Case cases[] = {
        {"more fields than registered", 4, {0x05, 0, 0, 0}},
        {"negative field count", 4, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"more strings than registered", 25, {0x03, 0, 0, 0}},
        {"zero string length", 29, {0, 0, 0, 0}},
        {"huge string length", 29, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"string without its zero", 35, {'c'}},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> bytes = kWorkedExample;
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + static_cast<long>(c.offset));
        WriteBytes("bad.dat", bytes);
        Sample record;
        EXPECT_EQ(record.Load("bad.dat"), 0) << c.what;
        EXPECT_EQ(record.m_nValue, 7) << c.what; // nothing read into the wrong member
    }
}

// The same layout with one table for every record of the type.
class SharedSample : public Sample {
public:
    SharedSample() { ShareFieldTables(nDataVersion); }
};

TEST_F(DataRecordTest, SharedAndOwnTablesReadAndRefuseFilesAlike)
{
    // Every prefix of the example fails, the whole one is read.
    std::vector<std::vector<unsigned char>> files;
    std::vector<int> results;
    for (size_t length = 0; length <= kWorkedExample.size(); ++length) {
        files.emplace_back(kWorkedExample.begin(), kWorkedExample.begin() + static_cast<long>(length));
        results.push_back(length == kWorkedExample.size() ? 1 : 0);
    }
    const struct {
        size_t offset;
        std::vector<unsigned char> bytes;
        int result;
    } changes[] = {
        {4, {0x03, 0, 0, 0}, 1},           // fewer fields than registered
        {4, {0x05, 0, 0, 0}, 0},           // more
        {25, {0xFF, 0xFF, 0xFF, 0xFF}, 0}, // a negative string count
        {29, {0, 0, 0, 0}, 0},             // a zero string length
        {29, {0x04, 0, 0, 0}, 0},          // a string running into the next one
        {35, {'c'}, 0},                    // a string without its zero
    };
    for (const auto& change : changes) {
        files.push_back(kWorkedExample);
        std::copy(change.bytes.begin(), change.bytes.end(), files.back().begin() + static_cast<long>(change.offset));
        results.push_back(change.result);
    }
    // Each file read after the whole example, so that nothing of an earlier read is seen.
    WriteBytes("whole.dat", kWorkedExample);
    for (size_t i = 0; i < files.size(); ++i) {
        WriteBytes("f.dat", files[i]);
        Sample own;
        SharedSample shared;
        ASSERT_EQ(Sample().Load("whole.dat"), 1);
        EXPECT_EQ(own.Load("f.dat"), results[i]) << "file " << i;
        const std::string ownError = LastDataFileError();
        ASSERT_EQ(SharedSample().Load("whole.dat"), 1);
        EXPECT_EQ(shared.Load("f.dat"), results[i]) << "file " << i;
        EXPECT_EQ(LastDataFileError(), ownError) << "file " << i;
        EXPECT_EQ(shared.m_nValue, own.m_nValue) << "file " << i;
        EXPECT_EQ(shared.m_dValue, own.m_dValue) << "file " << i;
        EXPECT_EQ(shared.m_strA, own.m_strA) << "file " << i;
        EXPECT_EQ(shared.m_strB, own.m_strB) << "file " << i;
    }
}

TEST_F(DataRecordTest, StringsEndAtTheirFirstZeroByte)
{
    Sample record;
    record.m_strA = std::string("ab\0c", 4);
    ASSERT_EQ(record.Save("z.dat"), 1);
    EXPECT_EQ(record.m_strA, "ab");
    std::vector<unsigned char> bytes = ReadBytes("z.dat");
    ASSERT_EQ(bytes.size(), 40u);
    EXPECT_EQ(bytes[29], 3);
}

TEST_F(DataRecordTest, TextsShortAndLongAreCutAtTheirFirstZero)
{
    const std::string longText(70, 'x');
    struct Case {
        std::string text;
        size_t kept;
    } cases[] = {
        {"", 0},
        {"name", 4},
        {std::string("\0ab", 3), 0},
        {std::string("abc\0", 4), 3},
        {longText, 70},
        {longText + std::string(1, 0) + longText, 70},
        {std::string(31, 'y') + std::string("\0z", 2), 31},
    };
    for (const Case& c : cases) {
        DataFile* file = OpenDataFileForWrite("t.dat");
        ASSERT_NE(file, nullptr);
        std::string text = c.text;
        EXPECT_TRUE(file->WriteString(text));
        ASSERT_EQ(CloseDataFile(file), 1);
        EXPECT_EQ(text, c.text.substr(0, c.kept));
        std::string expectedText = {'\xA8', 2, 0, 0, static_cast<char>(c.kept + 1), 0, 0, 0};
        if (c.kept > 0) {
            expectedText += c.text.substr(0, c.kept);
            expectedText += '\0';
        }
        const std::vector<unsigned char> expected(expectedText.begin(), expectedText.end());
        EXPECT_EQ(ReadBytes("t.dat"), expected) << c.kept;
    }
}

TEST_F(DataRecordTest, StoredStringsAreReadUpToTheirFirstZeroByte)
{
    struct Case {
        const char* what;
        std::vector<unsigned char> stored;  // the byte count, then the bytes
        std::string expected;
    };
    const Case cases[] = {
        {"empty", {1, 0, 0, 0}, ""},
        {"plain", {3, 0, 0, 0, 'x', 'y', 0}, "xy"},
        {"a zero inside", {4, 0, 0, 0, 'x', 0, 'y', 0}, "x"},
        {"a zero inside and none at the end", {3, 0, 0, 0, 'x', 0, 'y'}, "x"},
    };
    for (const Case& c : cases) {
        // The worked example with its first string replaced; the second stays empty.
        std::vector<unsigned char> bytes(kWorkedExample.begin(), kWorkedExample.begin() + 29);
        bytes.insert(bytes.end(), c.stored.begin(), c.stored.end());
        bytes.insert(bytes.end(), {1, 0, 0, 0});
        WriteBytes("s.dat", bytes);
        Sample record;
        record.m_strB = "zz";
        EXPECT_EQ(record.Load("s.dat"), 1) << c.what;
        EXPECT_EQ(record.m_strA, c.expected) << c.what;
        EXPECT_EQ(record.m_strB, "") << c.what;
    }
}

TEST_F(DataRecordTest, CarriageReturnsAreStrippedOnlyWhenTheSwitchIsOn)
{
    Sample record;
    record.m_strA = "A\r\nB";
    ASSERT_EQ(record.Save("cr.dat"), 1);
    Sample editor;
    ASSERT_EQ(editor.Load("cr.dat"), 1);
    EXPECT_EQ(editor.m_strA, "A\r\nB");
    SetDataVersion(680, 1);
    Sample game;
    ASSERT_EQ(game.Load("cr.dat"), 1);
    EXPECT_EQ(game.m_strA, "A\nB");
}

TEST_F(DataRecordTest, OlderVersionKeepsDefaultsOfLaterMembersAndIsRegisteredForTheCurrentOne)
{
    Sample writer;
    writer.m_bWithLater = true;
    writer.m_nValue = 11;
    nDataVersion = 100; // write as an old program would
    ASSERT_EQ(writer.Save("old.dat"), 1);
    nDataVersion = 680;

    Sample reader;
    reader.m_bWithLater = true;
    ASSERT_EQ(reader.Load("old.dat"), 1);
    EXPECT_EQ(nFileVersion, 100);
    EXPECT_EQ(reader.m_nValue, 11);
    EXPECT_EQ(reader.m_nLater, 42);
    EXPECT_EQ(reader.Fields().size(), 5u); // registered for 680 again
}

TEST_F(DataRecordTest, NewerVersionIsReadWithTheCurrentLayout)
{
    Sample writer;
    writer.m_bWithLater = true;
    writer.m_nLater = 5;
    nDataVersion = 900;
    ASSERT_EQ(writer.Save("new.dat"), 1);
    nDataVersion = 680;
    Sample reader;
    reader.m_bWithLater = true;
    ASSERT_EQ(reader.Load("new.dat"), 1);
    EXPECT_EQ(nFileVersion, 900);
    EXPECT_EQ(reader.m_nLater, 5);
}

TEST_F(DataRecordTest, ResetCopyAndEquality)
{
    Sample a;
    a.Reset();
    EXPECT_EQ(a.m_nValue, 0);
    EXPECT_EQ(a.m_bytes[2], 0);
    EXPECT_EQ(a.m_strA, "");

    Sample b;
    a.CopyFrom(b);
    EXPECT_EQ(a.m_nValue, 7);
    EXPECT_EQ(a.m_strA, "ab");
    EXPECT_EQ(a.IsEqual(b), 1);

    a.m_bytes[1] = 9; // a later element of a multi-element field is a change too
    EXPECT_EQ(a.IsEqual(b), 0);
    a.m_bytes[1] = 2;
    a.m_strB = "x";
    EXPECT_EQ(a.IsEqual(b), 0);
}

TEST_F(DataRecordTest, CopiedRecordDoesNotShareRegistries)
{
    Sample a;
    a.m_nValue = 3;
    Sample b(a);
    b.m_nValue = 4;
    ASSERT_EQ(b.Save("b.dat"), 1);
    Sample c;
    ASSERT_EQ(c.Load("b.dat"), 1);
    EXPECT_EQ(c.m_nValue, 4);
    EXPECT_EQ(a.m_nValue, 3);
}

// A record type whose fields depend on the version alone: one table per version.
class SharedLayout : public DataRecord {
public:
    int32_t m_nA = 1;
    int16_t m_wB = 2;
    std::string m_str = "s";
    using DataRecord::Load;
    using DataRecord::Save;
    SharedLayout() { ShareFieldTables(nDataVersion); }
    void RegisterFields(int32_t version) override
    {
        ClearFields();
        AddField(&m_nA);
        if (version < 200)
            AddField(&nDummy);
        AddField(&m_wB);
        AddString(&m_str);
    }
};

TEST_F(DataRecordTest, SharedTablesPointIntoEachRecordAndFollowTheVersion)
{
    std::vector<SharedLayout> records(3);
    records[1].m_nA = 7;
    records[1].m_str = "seven";
    records.push_back(records[1]);  // moves the others, copies one
    records[3].m_wB = 9;
    for (SharedLayout& r : records) {
        ASSERT_EQ(r.Fields().size(), 2u);
        EXPECT_EQ(r.Fields()[0].pointer, &r.m_nA);
        EXPECT_EQ(r.Strings()[0].pointer, &r.m_str);
    }

    nDataVersion = 100;  // an old layout: a dummy between the two members
    nDummy = 5;
    ASSERT_EQ(records[3].Save("old.dat"), 1);
    nDataVersion = 680;
    EXPECT_EQ(ReadBytes("old.dat").size(), 4u + 4 + 4 + 4 + 2 + 4 + 4 + 6);

    nDummy = 0;
    SharedLayout loaded;
    ASSERT_EQ(loaded.Load("old.dat"), 1);
    EXPECT_EQ(loaded.m_nA, 7);
    EXPECT_EQ(loaded.m_wB, 9);
    EXPECT_EQ(loaded.m_str, "seven");
    EXPECT_EQ(nDummy, 5);  // the dummy was written from and read into the shared global
    EXPECT_EQ(loaded.Fields().size(), 2u);
    EXPECT_TRUE(loaded.IsEqual(records[3]));
    EXPECT_FALSE(loaded.IsEqual(records[1]));
    loaded.Reset();
    EXPECT_EQ(loaded.m_nA, 0);
    EXPECT_EQ(records[3].m_nA, 7);
}

// A record whose fields were listed, copied, assigned and reloaded: each copy lists
// its own members, and the original still reads and writes its own.
template <typename Record>
void ExpectListedRecordsCopyApart(const char* name)
{
    Record original;
    original.m_nValue = 11;
    original.m_strA = "listed";
    original.BindFields(nDataVersion);
    ASSERT_EQ(original.Fields().size(), 4u) << name;
    Record copy(original);
    Record assigned;
    assigned = original;
    assigned.CopyFrom(original);
    for (Record* r : {&original, &copy, &assigned}) {
        r->BindFields(nDataVersion);
        ASSERT_EQ(r->Fields().size(), 4u) << name;
        EXPECT_EQ(r->Fields()[0].pointer, &r->m_nValue) << name;
        EXPECT_EQ(r->Strings()[0].pointer, &r->m_strA) << name;
    }
    copy.m_nValue = 12;
    ASSERT_EQ(copy.Save("copy.dat"), 1) << name;
    ASSERT_EQ(original.Load("copy.dat"), 1) << name;
    EXPECT_EQ(original.m_nValue, 12) << name;
    EXPECT_EQ(assigned.m_nValue, 11) << name;
    EXPECT_EQ(assigned.m_strA, "listed") << name;
    EXPECT_TRUE(original.IsEqual(copy)) << name;
}

TEST_F(DataRecordTest, RecordsWhoseFieldsWereListedCopyApart)
{
    ExpectListedRecordsCopyApart<Sample>("own table");
    ExpectListedRecordsCopyApart<SharedSample>("shared table");
}

// Fields of many widths, some side by side and some with gaps between them, and an
// array of `Array` bytes; with a shared table or each record's own.
template <bool Shared, int32_t Array>
class OddLayout : public DataRecord {
public:
    uint8_t m_a = 0;
    uint8_t m_b[3] = {};
    int16_t m_c = 0;
    int32_t m_d = 0;
    int8_t m_e = 0;
    int64_t m_f = 0;
    uint8_t m_g[Array] = {};
    int16_t m_h = 0;
    int8_t m_i = 0;
    std::string m_s;
    using DataRecord::Load;
    using DataRecord::Save;
    OddLayout()
    {
        if (Shared)
            ShareFieldTables(nDataVersion);
    }
    void RegisterFields(int32_t) override
    {
        ClearFields();
        AddField(&m_a);
        AddField(m_b, 3);
        AddField(&m_c);
        AddField(&m_d);
        AddField(&m_e);
        AddField(&m_f);
        AddField(m_g, Array);
        AddField(&m_h);
        AddField(&m_i);
        AddString(&m_s);
    }
};

template <int32_t Array>
void ExpectSharedAndOwnReadEveryByteAlike(const std::string& name)
{
    // A file whose every field byte differs from the others and from zero.
    const int32_t fieldBytes = 1 + 3 + 2 + 4 + 1 + 8 + Array + 2 + 1;
    std::vector<unsigned char> bytes = {0xA8, 0x02, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00};
    for (int32_t i = 0; i < fieldBytes; ++i)
        bytes.push_back(static_cast<unsigned char>(1 + i % 251));
    for (unsigned char c : std::vector<unsigned char>{1, 0, 0, 0, 3, 0, 0, 0, 'o', 'k', 0})
        bytes.push_back(c);
    WriteBytes(name, bytes);
    OddLayout<false, Array> own;
    OddLayout<true, Array> shared;
    ASSERT_EQ(own.Load(name.c_str()), 1) << Array;
    ASSERT_EQ(shared.Load(name.c_str()), 1) << Array;
    ASSERT_EQ(own.Fields().size(), shared.Fields().size());
    for (size_t i = 0; i < own.Fields().size(); ++i) {
        const auto& a = own.Fields()[i];
        const auto& b = shared.Fields()[i];
        EXPECT_EQ(std::memcmp(a.pointer, b.pointer, static_cast<size_t>(a.count * a.width)), 0) << Array << " " << i;
    }
    EXPECT_EQ(shared.m_s, "ok");
    EXPECT_EQ(shared.m_g[Array - 1], static_cast<uint8_t>(1 + (19 + Array - 1) % 251));
    ASSERT_EQ(shared.Save((name + ".out").c_str()), 1);
    EXPECT_EQ(ReadBytes(name + ".out"), bytes) << Array;
}

TEST_F(DataRecordTest, SharedTablesReadEveryFieldByteWhereOwnTablesDo)
{
    // Short arrays, and one long enough to be copied whole.
    ExpectSharedAndOwnReadEveryByteAlike<1>("a1.dat");
    ExpectSharedAndOwnReadEveryByteAlike<7>("a7.dat");
    ExpectSharedAndOwnReadEveryByteAlike<15>("a15.dat");
    ExpectSharedAndOwnReadEveryByteAlike<200>("a200.dat");
}

TEST_F(DataRecordTest, EmptyNameOpensErrAndMissingFileFails)
{
    WriteBytes("err", kWorkedExample);
    DataFile* file = OpenDataFileForRead("");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(nFileVersion, 680);
    EXPECT_EQ(file->Name(), "err");
    EXPECT_EQ(CloseDataFile(file), 1);
    Sample record;
    EXPECT_EQ(record.Load("missing.dat"), 0);
    EXPECT_EQ(record.m_nValue, 7);
}

// Cut to the limit, a long name would name another file: it is refused with a message.
TEST_F(DataRecordTest, ANameLongerThanThePathLimitIsRefusedNotCut)
{
    const std::string folder = "d\\" + std::string(200, 'a');
    std::filesystem::create_directories(ResolvePath(folder));
    const std::string cut = folder + "\\" + std::string(56, 'a');
    const std::string longName = cut + std::string(16, 'a');
    ASSERT_EQ(cut.size(), 259u);
    WriteBytes(ResolvePath(cut), kWorkedExample);
    Sample record;
    record.m_nValue = 1;
    EXPECT_EQ(record.Load(longName.c_str()), 0);
    EXPECT_EQ(record.m_nValue, 1);
    EXPECT_NE(LastDataFileError().find("longer than 259 bytes"), std::string::npos);
    EXPECT_EQ(record.Save(longName.c_str()), 0);
    EXPECT_EQ(ReadBytes(ResolvePath(cut)), kWorkedExample);
    EXPECT_EQ(record.Load(cut.c_str()), 1);
}

// A save's temporary file is named so that no extension filter or reader takes it.
TEST_F(DataRecordTest, ASaveCutShortLeavesNoFileAReaderTakes)
{
    DataFile* file = OpenDataFileForWrite("r.vekr_680");
    ASSERT_NE(file, nullptr);
    file->WriteInt32(1);
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator("."))
        names.push_back(e.path().filename().string());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].find('.'), std::string::npos) << names[0];
    EXPECT_EQ(names[0].rfind("~pellicor-", 0), 0u) << names[0];
    std::vector<std::string> listed;
    EXPECT_EQ(ListFiles(listed, ".", "vekr_680"), 0);
    std::string found;
    EXPECT_EQ(FindVersionedFile(found, "r.vekr", "vekr"), 0);
    delete file;  // the save was never finished: the temporary goes
    EXPECT_TRUE(std::filesystem::is_empty("."));
}

TEST_F(DataRecordTest, FailedSaveLeavesTheOldFileInPlace)
{
    Sample record;
    ASSERT_EQ(record.Save("keep.dat"), 1);
    DataFile* file = OpenDataFileForWrite("keep.dat");
    ASSERT_NE(file, nullptr);
    file->WriteInt32(1);
    file->Fail("simulated full disk");
    EXPECT_EQ(CloseDataFile(file), 0);
    EXPECT_EQ(ReadBytes("keep.dat"), kWorkedExample);
    EXPECT_EQ(record.Save("no-such-folder\\x.dat"), 0);
    EXPECT_EQ(SjisToUtf8(LastDataFileReason()), "ファイルまたはフォルダがありません");
    // no temporary files are left behind
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.Path())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

// A file of several megabytes, written in small and large pieces, with counts patched
// in after the bytes around them left memory: the file holds what was written.
TEST_F(DataRecordTest, ALargeWriteKeepsEveryByteAndPatch)
{
    DataFile* file = OpenDataFileForWrite("big.dat");
    ASSERT_NE(file, nullptr);
    std::vector<unsigned char> expected = {0xA8, 2, 0, 0};
    auto patch = [&](uint64_t at, int32_t value) {
        file->PatchInt32(at, value);
        std::memcpy(expected.data() + at, &value, 4);
    };
    std::vector<unsigned char> large(1500001);
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<unsigned char>(i * 7 + 3);
    int32_t n = 0;
    while (expected.size() < (size_t{7} << 19)) {
        if (n == 150000) {
            ASSERT_TRUE(file->Write(large.data(), large.size()));
            expected.insert(expected.end(), large.begin(), large.end());
        }
        ASSERT_TRUE(file->WriteInt32(++n));
        expected.insert(expected.end(), {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                                         static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)});
        ASSERT_EQ(file->Position(), expected.size());
        // Just past a point where the bytes so far may have been sent, every 4-byte
        // window that ends near it, and one far back.
        if (expected.size() % 65536 < 8 || n == 150001) {
            for (uint64_t back = 4; back < 16; ++back)
                patch(expected.size() - back, -n);
            patch(6, n);
        }
    }
    file->PatchInt32(expected.size() - 3, 1);  // past the end: ignored
    ASSERT_EQ(CloseDataFile(file), 1) << LastDataFileError();
    EXPECT_TRUE(ReadBytes("big.dat") == expected);
}

// A write the file system refuses part-way (here a file size limit) is a failed save:
// the old file stays and no temporary is left.
TEST_F(DataRecordTest, AWriteRefusedPartWayFailsTheSave)
{
    Sample record;
    ASSERT_EQ(record.Save("keep.dat"), 1);
    struct rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = 1 << 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    DataFile* file = OpenDataFileForWrite("keep.dat");
    ASSERT_NE(file, nullptr);
    const std::vector<unsigned char> piece(100000, 7);
    for (int i = 0; i < 40 && !file->Failed(); ++i)
        file->Write(piece.data(), piece.size());
    const bool failedBeforeClose = file->Failed();
    const int closed = CloseDataFile(file);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(failedBeforeClose);
    EXPECT_EQ(closed, 0);
    EXPECT_NE(LastDataFileError().find("write error"), std::string::npos) << LastDataFileError();
    EXPECT_EQ(SjisToUtf8(LastDataFileReason()), "ファイルが大きすぎます");
    EXPECT_EQ(ReadBytes("keep.dat"), kWorkedExample);
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.Path())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

// A save keeps what the file was to the user: its mode and owner, a link stays a link and
// the file it ends at gets the bytes; a read-only file is refused by name and kept.
TEST_F(DataRecordTest, ASaveKeepsTheFilesModeOwnerAndLinks)
{
    const std::vector<unsigned char> old = {1, 2, 3};
    const ChosenByUser chosen;  // a file of the user's choice, a link to no file yet among them
    for (const SaveTarget& target : MakeSaveTargets(old)) {
        Sample record;
        EXPECT_EQ(record.Save(target.name.c_str()), target.saved ? 1 : 0) << target.name;
        if (!target.saved) {
            EXPECT_EQ(LastDataFileError(), target.name + ": the file is read-only");
            EXPECT_EQ(SjisToUtf8(WithDataFileReason("x")), "x\n読み取り専用です");
        }
        EXPECT_EQ(CheckSaveTarget(target, old, kWorkedExample), "") << target.name;
    }
}

class Node : public DataRecord {
public:
    int32_t m_nId = 0;
    CheckedVector<Node> m_children;
    using DataRecord::Load;
    using DataRecord::Save;
    void RegisterFields(int32_t) override
    {
        ClearFields();
        AddField(&m_nId);
    }
    void Load(DataFile& f) override
    {
        DataRecord::Load(f);
        ReadRecordVector(m_children, f, RecordListForm::Empty);
    }
    void Save(DataFile& f) override
    {
        DataRecord::Save(f);
        WriteRecordVector(m_children, f);
    }
};

TEST_F(DataRecordTest, RecordListsInBothForms)
{
    CheckedVector<Sample> list(2);
    list[1].m_nValue = 8;
    ASSERT_EQ(SaveListFile(list, "list.dat"), 1);
    EXPECT_EQ(ReadBytes("list.dat").size(), 4u + 4u + 2 * 36u);

    CheckedVector<Sample> keep(3);
    keep[0].m_bWithLater = true;
    keep[0].m_nLater = 99;
    ASSERT_EQ(LoadListFile(keep, "list.dat", RecordListForm::Keep), 1);
    ASSERT_EQ(keep.size(), 2u);
    EXPECT_EQ(keep[0].m_nLater, 99); // kept: the keeping form does not rebuild elements
    EXPECT_EQ(keep[1].m_nValue, 8);

    CheckedVector<Sample> fresh(1);
    fresh[0].m_bWithLater = true;
    ASSERT_EQ(LoadListFile(fresh, "list.dat", RecordListForm::Empty), 1);
    EXPECT_FALSE(fresh[0].m_bWithLater);

    CheckedVector<Sample> none;
    ASSERT_EQ(SaveListFile(none, "empty.dat"), 1);
    ASSERT_EQ(LoadListFile(keep, "empty.dat", RecordListForm::Keep), 1);
    EXPECT_TRUE(keep.empty());
}

TEST_F(DataRecordTest, ByteAndIntListsAndHugeCounts)
{
    struct Lists : DataRecord {
        CheckedVector<uint8_t> bytes{1, 2};
        CheckedVector<int32_t> ints{-5};
        using DataRecord::Load;
        using DataRecord::Save;
        void Load(DataFile& f) override { LoadByteList(bytes, f); LoadIntList(ints, f); }
        void Save(DataFile& f) override { SaveByteList(bytes, f); SaveIntList(ints, f); }
    } lists;
    ASSERT_EQ(lists.Save("l.dat"), 1);
    EXPECT_EQ(ReadBytes("l.dat"), (std::vector<unsigned char>{0xA8, 2, 0, 0, 2, 0, 0, 0, 1, 2, 1, 0, 0, 0, 0xFB,
                                                               0xFF, 0xFF, 0xFF}));
    lists.bytes.clear();
    lists.ints.clear();
    ASSERT_EQ(lists.Load("l.dat"), 1);
    EXPECT_EQ(lists.bytes, (CheckedVector<uint8_t>{1, 2}));
    EXPECT_EQ(lists.ints, (CheckedVector<int32_t>{-5}));

    WriteBytes("huge.dat", {0xA8, 2, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1});
    EXPECT_EQ(lists.Load("huge.dat"), 0);
    EXPECT_LE(lists.bytes.size(), 2u);
}

// A file large enough to be read on a thread while it is parsed: 10,000 records, a 6 MB
// byte list, a 4 MB int list and a 2 MB string, each running across the pieces read. It
// reads as a file read whole first (no thread to be had) does, and so does every cut of
// it: the same error.
TEST_F(DataRecordTest, ALargeFileParsedWhileItIsReadReadsAsAFileReadFirst)
{
    struct Large : DataRecord {
        CheckedVector<Sample> records;
        CheckedVector<uint8_t> bytes;
        CheckedVector<int32_t> ints;
        std::string text;
        using DataRecord::Load;
        using DataRecord::Save;
        void Load(DataFile& f) override
        {
            ReadRecordVector(records, f, RecordListForm::Empty);
            LoadByteList(bytes, f);
            LoadIntList(ints, f);
            f.ReadString(text);
        }
        void Save(DataFile& f) override
        {
            WriteRecordVector(records, f);
            SaveByteList(bytes, f);
            SaveIntList(ints, f);
            f.WriteString(text);
        }
        bool operator==(const Large& other) const
        {
            if (records.size() != other.records.size() || bytes != other.bytes || text != other.text || ints != other.ints)
                return false;
            for (size_t i = 0; i < records.size(); ++i)
                if (records[i].m_nValue != other.records[i].m_nValue || records[i].m_strA != other.records[i].m_strA)
                    return false;
            return true;
        }
    } large;
    large.records.resize(10000);
    for (size_t i = 0; i < large.records.size(); ++i) {
        large.records[i].m_nValue = static_cast<int32_t>(i);
        large.records[i].m_strA = "record " + std::to_string(i);
    }
    large.bytes.resize(size_t{6} << 20);
    for (size_t i = 0; i < large.bytes.size(); ++i)
        large.bytes[i] = static_cast<uint8_t>(i * 7);
    large.ints.resize(size_t{1} << 20);
    for (size_t i = 0; i < large.ints.size(); ++i)
        large.ints[i] = static_cast<int32_t>(i) - 5;
    large.text.assign(size_t{2} << 20, 'x');
    large.text.back() = 'y';
    ASSERT_EQ(large.Save("large.dat"), 1);
    const std::vector<unsigned char> bytes = ReadBytes("large.dat");
    // Files of 8 MB on are read apart here.
    constexpr size_t kApart = size_t{8} << 20;
    const size_t textAt = bytes.size() - 4 - large.text.size() - 1;
    ASSERT_GE(textAt, kApart + (size_t{1} << 20));

    // Loaded with no thread to be had, then with threads reading ahead freely and read no
    // further than the parse asks; the same result and error each time.
    auto loadAll = [](const char* name, Large (&loaded)[3]) {
        ReadApartForTests(kApart, false);
        RefuseThreadStarts(1 << 20);
        const int result = loaded[0].Load(name);
        RefuseThreadStarts(0);
        const std::string error = LastDataFileError();
        for (const bool held : {false, true}) {
            ReadApartForTests(kApart, held);
            EXPECT_EQ(loaded[held ? 2 : 1].Load(name), result) << name << (held ? " held" : "");
            EXPECT_EQ(LastDataFileError(), error) << name << (held ? " held" : "");
        }
        ReadApartForTests(0, false);
        return result;
    };
    Large loaded[3];
    EXPECT_EQ(loadAll("large.dat", loaded), 1);
    for (const Large& each : loaded)
        EXPECT_TRUE(each == large);

    // Cuts in the int list, in the string's length, in its text and before its zero.
    for (const size_t length : {kApart + 3, textAt + 2, textAt + 4 + (size_t{1} << 20), bytes.size() - 1}) {
        WriteBytes("cut.dat", std::vector<unsigned char>(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(length)));
        Large cut[3];
        EXPECT_EQ(loadAll("cut.dat", cut), 0) << length;
        EXPECT_NE(LastDataFileError().find("cut.dat"), std::string::npos) << length;
    }
}

TEST_F(DataRecordTest, DeepNestingIsRefused)
{
    // Each level: one field block (4 + 4 bytes), no strings, then a list of one child.
    std::vector<unsigned char> bytes = {0xA8, 2, 0, 0};
    auto add32 = [&](int32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    const int levels = 100000;
    for (int i = 0; i < levels; ++i) {
        add32(1);
        add32(i);
        add32(0);
        add32(1);
    }
    WriteBytes("deep.dat", bytes);
    Node root;
    EXPECT_EQ(root.Load("deep.dat"), 0);
    EXPECT_NE(LastDataFileError().find("nested"), std::string::npos);
}

TEST_F(DataRecordTest, FindVersionedFilePicksTheHighestNumber)
{
    std::filesystem::create_directories("data/vekm");
    char out[kMaxPath] = "unchanged";
    EXPECT_EQ(FindVersionedFile(out, "data\\vekm\\a.vekm", "vekm"), 0);
    EXPECT_STREQ(out, "unchanged");
    for (const char* name : {"data/vekm/a.vekm_012", "data/vekm/a.vekm_680", "data/vekm/a.vekm_005"})
        WriteBytes(name, {0});
    ASSERT_EQ(FindVersionedFile(out, "data\\vekm\\a.vekm", "vekm"), 1);
    EXPECT_STREQ(out, "data\\vekm\\a.vekm_680");
    std::string found;
    ASSERT_EQ(FindVersionedFile(found, "data\\vekm\\a.vekp", "vekm"), 1);
    EXPECT_EQ(found, "data\\vekm\\a.vekm_680");
}

TEST_F(DataRecordTest, FindVersionedFileMatchesLetterCaseAndSkipsWhatIsNotThere)
{
    std::filesystem::create_directories("Data/VEKM");
    for (const char* name : {"Data/VEKM/A.VEKM_700", "Data/VEKM/a.vekm_9x9", "Data/VEKM/a.vekm_6800",
                             "Data/VEKM/ab.vekm_900", "Data/VEKM/b.vekm_999"})
        WriteBytes(name, {0});
    std::filesystem::create_symlink("missing", "Data/VEKM/a.vekm_800");
    std::string found;
    // The stored spelling is kept; only names of three digits after the base count, and
    // a name that does not open is passed over.
    ASSERT_EQ(FindVersionedFile(found, "data\\vekm\\a.vekm", "vekm"), 1);
    EXPECT_EQ(found, "data\\vekm\\a.vekm_700");
    EXPECT_EQ(FindVersionedFile(found, "data\\vekm\\c.vekm", "vekm"), 0);
    EXPECT_EQ(FindVersionedFile(found, "nowhere\\a.vekm", "vekm"), 0);
}

} // namespace
