#include "framework/ChangedFiles.h"
#include "framework/DataRecord.h"
#include "framework/MessageBox.h"
#include "framework/ShiftJis.h"
#include "framework/Thread.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace {

// A value with words of padding: a file of more than 1 MB is hashed in several pieces.
class Value : public DataRecord {
public:
    int32_t m_nValue = 0;
    std::vector<int32_t> m_Pad;
    using DataRecord::Load;
    using DataRecord::Save;
    void RegisterFields(int32_t) override
    {
        ClearFields();
        AddField(&m_nValue);
        if (!m_Pad.empty())
            AddField(m_Pad.data(), static_cast<int32_t>(m_Pad.size()));
    }
};

size_t g_padWords = 0;

std::vector<unsigned char> SavedBytes(int32_t value)
{
    Value record;
    record.m_nValue = value;
    record.m_Pad.assign(g_padWords, 7);
    EXPECT_EQ(record.Save("other.dat"), 1);
    std::vector<unsigned char> bytes = ReadBytes("other.dat");
    std::filesystem::remove("other.dat");
    return bytes;
}

// What another program does to the file between this one's read and its save.
enum class Meanwhile {
    Nothing,
    Replaced,
    RewrittenInPlace,
    RewrittenAtSameSizeAndTime,
    Removed,
    SavedHereAgain,
    ReplacedAlike,
    ReplacedWithMine
};

class ChangedFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDataVersion(680, 0);
        SetChangedFileQuestion(AskAboutChangedFile);
        mine.m_Pad.assign(g_padWords, 7);
        // Written by another program: what this one knows of the file comes from its read.
        WriteBytes("a.dat", SavedBytes(1));
        ASSERT_EQ(mine.Load("a.dat"), 1);
        ASSERT_EQ(mine.m_nValue, 1);
        mine.m_nValue = 2;
    }
    void TearDown() override
    {
        SetChangedFileQuestion({});
        g_padWords = 0;
    }

    void Change(Meanwhile what)
    {
        switch (what) {
        case Meanwhile::Nothing: break;
        case Meanwhile::Replaced: {
            // Saved through a temporary and a rename, as the editor saves.
            WriteBytes("a.tmp", SavedBytes(3));
            std::filesystem::rename("a.tmp", "a.dat");
            break;
        }
        case Meanwhile::RewrittenInPlace: {
            std::vector<unsigned char> longer = SavedBytes(3);
            longer.push_back(0);
            WriteBytes("a.dat", longer);
            break;
        }
        case Meanwhile::RewrittenAtSameSizeAndTime: {
            // Other bytes of the same size, the modification time put back.
            struct stat st{};
            ASSERT_EQ(::stat("a.dat", &st), 0);
            const std::vector<unsigned char> other = SavedBytes(3);
            ASSERT_EQ(other.size(), static_cast<size_t>(st.st_size));
            WriteBytes("a.dat", other);
            const timespec times[2] = {st.st_atim, st.st_mtim};
            ASSERT_EQ(::utimensat(AT_FDCWD, "a.dat", times, 0), 0);
            break;
        }
        case Meanwhile::Removed: std::filesystem::remove("a.dat"); break;
        case Meanwhile::SavedHereAgain: ASSERT_EQ(mine.Save("a.dat"), 1); break;
        case Meanwhile::ReplacedAlike:
        case Meanwhile::ReplacedWithMine:
            // Another editor saved what this one read, or what this one is about to write.
            WriteBytes("a.tmp", SavedBytes(what == Meanwhile::ReplacedAlike ? 1 : 2));
            std::filesystem::rename("a.tmp", "a.dat");
            break;
        }
    }

    // What the file is like and how it is read: its pad words, the thread starts refused
    // after those allowed (RefuseThreadStarts), only the case the hash alone tells.
    struct Size {
        size_t padWords;
        int refused, after;
        bool few;
    };
    // A save over the file after what another program did meanwhile, for each size.
    void SaveOverChangedFile(std::initializer_list<Size> sizes)
    {
        struct Case {
            Meanwhile meanwhile;
            int answer;  // 0: no question expected
            bool written;
            bool large = false;  // also with a file of several pieces
        };
        const Case cases[] = {
            {Meanwhile::Nothing, 0, true, true},      {Meanwhile::Removed, 0, true},
            {Meanwhile::SavedHereAgain, 0, true},     {Meanwhile::ReplacedAlike, 0, true, true},
            {Meanwhile::ReplacedWithMine, 0, true, true}, {Meanwhile::Replaced, IDYES, true},
            {Meanwhile::Replaced, IDNO, false, true}, {Meanwhile::RewrittenInPlace, IDYES, true},
            {Meanwhile::RewrittenInPlace, IDNO, false},
            {Meanwhile::RewrittenAtSameSizeAndTime, IDYES, true},
            {Meanwhile::RewrittenAtSameSizeAndTime, IDNO, false, true},
        };
        for (const auto& [padWords, refused, after, few] : sizes) {
            for (const Case& c : cases) {
                if ((padWords && !c.large) || (few && c.meanwhile != Meanwhile::ReplacedAlike))
                    continue;
                RefuseThreadStarts(refused, after);
                g_padWords = padWords;
                SetUp();
                boxes.Clear();
                Change(c.meanwhile);
                const std::vector<unsigned char> before = ReadBytes("a.dat");
                if (c.answer)
                    boxes.Answer(c.answer);
                const std::string label = std::to_string(static_cast<int>(c.meanwhile)) + "/" +
                                          std::to_string(c.answer) + "/" + std::to_string(padWords) + "/refused " +
                                          std::to_string(refused) + " after " + std::to_string(after);
                EXPECT_EQ(mine.Save("a.dat"), c.written ? 1 : 0) << label;
                EXPECT_EQ(ReadBytes("a.dat"), c.written ? SavedBytes(2) : before) << label;
                ASSERT_EQ(boxes.Boxes().size(), c.answer ? 1u : 0u) << label;
                if (c.answer) {
                    EXPECT_EQ(boxes.Boxes()[0].type & MB_TYPEMASK, MB_YESNO);
                    EXPECT_EQ(boxes.Boxes()[0].text.rfind("a.dat ", 0), 0u) << SjisToUtf8(boxes.Boxes()[0].text);
                }
                if (!c.written) {
                    EXPECT_EQ(SjisToUtf8(LastDataFileReason()), "ほかで変更されたディスク上のファイルを残しました");
                    // The box after the answer tells what became of the save, not a failure.
                    EXPECT_EQ(SjisToUtf8(WithDataFileReason(Utf8ToSjis("a.dat の保存に失敗しました！"))),
                              "a.dat は保存しませんでした。\nほかで変更されたディスク上のファイルを残しています。");
                    // The file on disk is still not what this program last saw: the next save asks again.
                    boxes.Answer(IDYES);
                    EXPECT_EQ(mine.Save("a.dat"), 1) << label;
                    EXPECT_EQ(boxes.Boxes().size(), 2u) << label;
                }
                // What this program wrote is what it knows: a later save does not ask.
                boxes.Clear();
                EXPECT_EQ(mine.Save("a.dat"), 1) << label;
                EXPECT_TRUE(boxes.Boxes().empty()) << label;
            }
        }
        RefuseThreadStarts(0);
    }

    TempDir dir;
    ScriptedMessageBoxes boxes;
    Value mine;
};

TEST_F(ChangedFilesTest, ASaveOverAFileChangedOnDiskAsksAndDoesWhatTheAnswerSays)
{
    // Small files, files hashed in more than one piece, and files large enough to be
    // hashed on a thread of their own while they are read (and, for a file replaced by
    // one alike, which only the hash tells, with no thread to be had).
    const size_t severalPieces = size_t{3} << 17, ownThread = (size_t{1} << 20) + 256;
    SaveOverChangedFile(
        {{0, 0, 0, false}, {severalPieces, 0, 0, false}, {ownThread, 0, 0, false}, {ownThread, 1 << 20, 0, true}});
}

// A file large enough to be read on a thread while it is parsed and replaced by one alike,
// which only the hash tells: hashed on another thread, on the reading one where no other
// starts, and read at once where the reading one does not start.
TEST_F(ChangedFilesTest, AFileParsedWhileItIsReadIsKnownByItsHash)
{
    constexpr size_t kApart = size_t{8} << 20;
    ReadApartForTests(kApart, false);
    const size_t readApart = kApart / 4 + 256;
    SaveOverChangedFile({{readApart, 0, 0, true}, {readApart, 1, 0, true}, {readApart, 1, 1, true}});
    ReadApartForTests(0, false);
}

TEST_F(ChangedFilesTest, AReadAgainTakesTheNewFileAndWithoutAQuestionNothingIsChecked)
{
    Change(Meanwhile::Replaced);
    Value again;
    ASSERT_EQ(again.Load("a.dat"), 1);
    EXPECT_EQ(mine.Save("a.dat"), 1);
    EXPECT_TRUE(boxes.Boxes().empty());

    SetChangedFileQuestion({});
    ASSERT_EQ(mine.Load("a.dat"), 1);
    Change(Meanwhile::Replaced);
    SetChangedFileQuestion(AskAboutChangedFile);
    EXPECT_EQ(mine.Save("a.dat"), 1);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// A save of nothing but what was read keeps a file changed on disk, unasked, and is no
// failure; a program's own settings file is written unasked whatever it holds.
TEST_F(ChangedFilesTest, AnUneditedSaveKeepsTheChangedFileAndSettingsAreWrittenUnasked)
{
    for (const Meanwhile meanwhile : {Meanwhile::Replaced, Meanwhile::RewrittenInPlace}) {
        SetUp();
        boxes.Clear();
        mine.m_nValue = 1;
        Change(meanwhile);
        const std::vector<unsigned char> theirs = ReadBytes("a.dat");
        EXPECT_EQ(mine.Save("a.dat"), 1);
        EXPECT_EQ(ReadBytes("a.dat"), theirs);
        EXPECT_TRUE(boxes.Boxes().empty());
        // An edit made afterwards is asked about as any.
        mine.m_nValue = 2;
        boxes.Answer(IDNO);
        EXPECT_EQ(mine.Save("a.dat"), 0);
        EXPECT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(ReadBytes("a.dat"), theirs);
    }
    SetUp();
    boxes.Clear();
    Change(Meanwhile::Replaced);
    {
        const ChangedFilesUnasked unasked;
        EXPECT_EQ(mine.Save("a.dat"), 1);
    }
    EXPECT_EQ(ReadBytes("a.dat"), SavedBytes(2));
    EXPECT_TRUE(boxes.Boxes().empty());
    Change(Meanwhile::Replaced);
    mine.m_nValue = 4;
    boxes.Answer(IDNO);
    EXPECT_EQ(mine.Save("a.dat"), 0) << "asked again once the guard is gone";
    EXPECT_EQ(boxes.Boxes().size(), 1u);
}

// The same file named in two ways (letter case, folders) is one file.
TEST_F(ChangedFilesTest, AFileNamedAnotherWayIsTheSameFile)
{
    std::filesystem::create_directories("data");
    Value record;
    ASSERT_EQ(record.Save("data\\b.dat"), 1);
    ASSERT_EQ(record.Load("DATA\\B.DAT"), 1);
    WriteBytes("data/b.tmp", SavedBytes(5));
    std::filesystem::rename("data/b.tmp", "data/b.dat");
    record.m_nValue = 9;
    boxes.Answer(IDNO);
    EXPECT_EQ(record.Save(".\\data\\b.dat"), 0);
    EXPECT_EQ(boxes.Boxes().size(), 1u);
}

// A write's bytes are hashed as they go, counts patched in after they went among them: a
// copy of what was written, put in its place, is still this program's file; a copy with
// one byte other is not.
TEST_F(ChangedFilesTest, AWriteIsKnownByItsBytesWithItsPatches)
{
    constexpr uint64_t kMiB = uint64_t{1} << 20;
    auto writeBig = [] {
        DataFile* file = OpenDataFileForWrite("big.dat");
        ASSERT_NE(file, nullptr);
        int32_t n = 0;
        while (file->Position() < 3 * kMiB + 12345)
            ASSERT_TRUE(file->WriteInt32(++n));
        // Sent long ago, across the first piece's end, and among the last bytes sent.
        for (const uint64_t at : {uint64_t{6}, kMiB - 2, 2 * kMiB + 8, file->Position() - 8})
            file->PatchInt32(at, -1);
        ASSERT_EQ(CloseDataFile(file), 1) << LastDataFileError();
    };
    for (const bool alike : {true, false}) {
        writeBig();
        std::vector<unsigned char> copy = ReadBytes("big.dat");
        int32_t patched = 0;
        std::memcpy(&patched, copy.data() + kMiB - 2, 4);
        ASSERT_EQ(patched, -1);
        if (!alike)
            copy[kMiB + 3] ^= 1;
        WriteBytes("big.tmp", copy);
        std::filesystem::rename("big.tmp", "big.dat");
        boxes.Clear();
        if (!alike)
            boxes.Answer(IDNO);
        EXPECT_EQ(mine.Save("big.dat"), alike ? 1 : 0);
        EXPECT_EQ(boxes.Boxes().size(), alike ? 0u : 1u);
    }
}

} // namespace
