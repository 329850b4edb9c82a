/*
 * Tests how the ten database lists are kept in files: the byte layout of each record, loading and
 * saving of whole sets, damaged and older files, and the tables that describe effect kinds. Writer
 * builds files by hand, so that a layout is checked against bytes the saving code did not make,
 * while FillNonDefault gives a set whose round trip touches the fields of all lists. The data
 * version is shared state: records take their fields from the version set when they are made, so
 * it must be set before a cDatabase is created. The fixture resets it and collects what the
 * failure hooks report.
 */
#include "data/Database.h"
#include "data/StoredDatabaseRecords.h"
#include "framework/ChangedFiles.h"
#include "framework/CheckedVector.h"
#include "framework/MessageBox.h"
#include "framework/Path.h"
#include "framework/ShiftJis.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <type_traits>
#include <utility>

namespace {

using Bytes = std::vector<unsigned char>;

// Builds file bytes field by field, as the layouts give them.
struct Writer {
    Bytes bytes;
    // Stores the lowest byte first: 680 becomes A8 02 00 00. The value is made unsigned before the
    // shift, so a negative one gives its two's complement bytes, as -5 gives FB FF FF FF.
    Writer& I32(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    // Two bytes, the lower first: 7 becomes 07 00. An animation's sample number and start are
    // stored this way.
    Writer& I16(int16_t v)
    {
        bytes.push_back(static_cast<unsigned char>(v & 0xFF));
        bytes.push_back(static_cast<unsigned char>((static_cast<uint16_t>(v) >> 8) & 0xFF));
        return *this;
    }
    Writer& U8(uint8_t v)
    {
        bytes.push_back(v);
        return *this;
    }
    // The stored length counts the terminating zero: "a" becomes 2, 'a', 0. An empty string is the
    // length 1 with no bytes after it, not even the zero. Tests that need a length of 0, a missing
    // zero or a zero inside the text must spell the bytes out with I32 and U8.
    Writer& Str(const std::string& text)
    {
        I32(static_cast<int32_t>(text.size()) + 1);
        if (!text.empty()) {
            bytes.insert(bytes.end(), text.begin(), text.end());
            bytes.push_back(0);
        }
        return *this;
    }
    // A list file: the version and the number of records.
    static Writer List(int32_t version, int32_t count) { return Writer().I32(version).I32(count); }
};

// The literals here are UTF-8 but the records hold Shift-JIS, so a Japanese text has to pass
// through this before it is stored or compared.
std::string Sjis(const char* utf8)
{
    return Utf8ToSjis(utf8);
}

// Stored names use backslashes, which the file functions of Linux take as part of a name. Anything
// that opens or removes a database file directly goes through here, while expected names in
// messages and lists stay in the stored form.
std::string LinuxPath(const char* stored)
{
    return ResolvePath(stored);
}

// Gives each test the current data version, an empty record of failures and a database folder to
// save into. The hooks only write down what they are told, so a test can check which failure was
// reported and how often.
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before the test body makes any record, because a record made under another version
        // would have that version's fields.
        SetDataVersion(680, 0);
        // This hook and the two below hold a pointer to the fixture. TearDown has to take them out
        // again, or a later failure would call into a fixture that no longer exists.
        SetFatalCloseHook([this] { ++fatalCloses; });
        cDatabase::SetLoadFailureHook([this](const std::string& name) { loadFailures.push_back(name); });
        cDatabase::SetSaveFailureHook([this](const std::string& text) { saveFailures.push_back(text); });
        std::filesystem::create_directories("data/database");
    }
    void TearDown() override
    {
        SetFatalCloseHook(nullptr);
        cDatabase::SetLoadFailureHook(nullptr);
        cDatabase::SetSaveFailureHook(nullptr);
        // The version outlives the test. Some tests leave it at the game program's reading, which
        // would change how strings are read in the next one.
        SetDataVersion(680, 0);
    }

    TempDir dir;
    // Counts the calls of the fatal close hook. Tests with damaged files or emptied lists expect
    // it to stay 0: such input must end in a failed call, not in the program closing.
    int fatalCloses = 0;
    // The stored names of files that failed to load, in the order reported. Names add up over
    // several loads, so a test that loads in a loop clears the list between rounds.
    std::vector<std::string> loadFailures;
    // The texts given to the save failure hook. One save that fails is expected to add one text,
    // which can name several files.
    std::vector<std::string> saveFailures;
};

// The bytes a record writes after the file's version.
Bytes RecordBytes(DataRecord& record)
{
    // A failed save is noted but does not stop the function: the ASSERT macros return without a
    // value and cannot be used in a function that returns one.
    EXPECT_EQ(record.Save("record.dat"), 1);
    Bytes bytes = ReadBytes("record.dat");
    // The first four bytes are the version, which is the file's and not the record's. What is left
    // can be compared with a layout written out by hand.
    return Bytes(bytes.begin() + 4, bytes.end());
}

// A set with a value other than the default in every field of every list.
void FillNonDefault(cDatabase& db)
{
    // The seed makes animations differ, so that two swapped records or fields would show. Seed 10
    // gives sample 13, start 17 and a first frame of 11 shown for 12. The second frame is the same
    // in all of them.
    auto anime = [](const char* name, int seed) {
        cEdAnime a;
        a.m_strName = Sjis(name);
        a.m_wSampleNo = static_cast<int16_t>(seed + 3);
        a.m_bySampleKind = 4;
        a.m_wSampleStart = static_cast<int16_t>(seed + 7);
        a.m_Frames.resize(2);
        a.m_Frames[0].m_nFrame = seed + 1;
        a.m_Frames[0].m_nTime = seed + 2;
        a.m_Frames[0].m_bCommand = 1;
        a.m_Frames[1].m_nFrame = 299;
        a.m_Frames[1].m_nTime = 9999;
        return a;
    };
    db.m_AnimeSets.resize(2);
    for (size_t i = 0; i < db.m_AnimeSets.size(); ++i) {
        cEdAnimeSet& set = db.m_AnimeSets[i];
        set.m_strName = Sjis("基本セット") + std::to_string(i);
        // Differs from set to set, 11 and then 12, so sets stored in the wrong order would be
        // noticed.
        set.m_nInvincibleShift = 11 + static_cast<int>(i);
        set.m_nBlockShift = 22;
        set.m_nFlyShift = 33;
        for (int k = 0; k < kAnimeSetCount; ++k)
            set.m_Animes[static_cast<size_t>(k)] = anime("歩き", k * 10);
    }
    // The carriage return in the second name is there for the loading tests: the editor's reading
    // keeps it and the game program's drops it.
    db.m_Animes = {anime("なし", 0), anime("走る\r\n", 5), anime("ジャンプ", 9)};

    db.m_BmpCharaExcs.resize(2);
    for (cEdBmpCharaExc& e : db.m_BmpCharaExcs) {
        e.m_strName = Sjis("巨人");
        e.m_bNameFromFile = 1;
        e.m_strFileName = Sjis("bmp\\chara_sp\\巨人.bmp");
        e.m_bGiant = 1;
        e.m_nGiantSize = 10;
    }

    // The negative offset shows that signs survive storing. The mirrors are set to 0 and 1 because
    // a new position has them the other way round.
    db.m_SwordTypes.resize(2);
    for (cEdSwordType& s : db.m_SwordTypes) {
        s.m_strName = Sjis("剣");
        s.m_bNameFromFile = 1;
        s.m_strBmpLeft = Sjis("bmp\\sword\\左.bmp");
        s.m_strBmpRight = Sjis("bmp\\sword\\右.bmp");
        s.m_Positions.resize(2);
        for (cEdSwordPos& p : s.m_Positions) {
            p.m_nOffsetX = -320;
            p.m_nOffsetY = 240;
            p.m_bMirrorX = 0;
            p.m_bMirrorY = 1;
            p.m_nDirection = kSwordDown;
            p.m_nSrcX = 639;
            p.m_nSrcY = 479;
            p.m_nSrcWidth = 640;
            p.m_nSrcHeight = 480;
            p.m_nTime = 999;
        }
    }

    db.m_Effects.resize(3);
    for (cEdEffect& e : db.m_Effects) {
        e.m_strName = Sjis("爆発");
        e.m_bNameFromFile = 1;
        e.m_strFileName = Sjis("bmp\\effect\\爆発.bmp");
        e.m_nWidth = 640;
        e.m_nHeight = 480;
        e.m_bEnlarge = 1;
        e.m_Frames.resize(2);
        e.m_Frames[0].m_nFrame = 3;
        e.m_Frames[0].m_nTime = 5;
        e.m_Frames[1].m_nFrame = 640;
        e.m_Frames[1].m_nTime = 0;
    }

    // Takes the common base, so it fills character and screen effects alike. Each parameter
    // depends on its place and on the kind: with kind k the third one is -300 + k, so neither
    // swapped parameters nor swapped entries go unseen.
    auto fillKindEffect = [](cEdKindEffect& e, int32_t kind, const char* name) {
        e.m_strName = Sjis(name);
        e.m_nKind = kind;
        for (int p = 0; p < kEffectParamCount; ++p)
            e.m_nParams[p] = -100 * (p + 1) + kind;
    };
    db.m_CharaEffects.resize(3);
    fillKindEffect(db.m_CharaEffects[0], kCharaEffectNone, "なし");
    fillKindEffect(db.m_CharaEffects[1], kCharaEffectWaveH, "波");
    fillKindEffect(db.m_CharaEffects[2], kCharaEffectBlur, "ぼかし");
    db.m_ScrEffects.resize(3);
    fillKindEffect(db.m_ScrEffects[0], kScrEffectNone, "なし");
    fillKindEffect(db.m_ScrEffects[1], kScrEffectCircle, "円");
    fillKindEffect(db.m_ScrEffects[2], kScrEffectMosaic, "モザイク");

    // Pictures, sounds and music are lists of different types whose entries share the base
    // cEdFileEntry. The list is therefore a template parameter and the entry is not.
    auto fillFiles = [](auto& list, const char* name, const char* file) {
        list.resize(3);
        for (cEdFileEntry& e : list) {
            e.m_strName = Sjis(name);
            e.m_bNameFromFile = 1;
            e.m_strFileName = Sjis(file);
        }
    };
    fillFiles(db.m_Pictures, "絵", "bmp\\picture\\絵.bmp");
    fillFiles(db.m_Sounds, "音", "wave\\音.wav");
    fillFiles(db.m_Bgms, "曲", "bgm\\曲.ogg");
}

// Reads the ten files in the order of DatabaseFileNames, so a DatabaseFile value can serve as an
// index into the result.
std::vector<Bytes> ReadDatabaseFiles()
{
    std::vector<Bytes> files;
    for (const char* name : DatabaseFileNames)
        files.push_back(ReadBytes(LinuxPath(name)));
    return files;
}

// ---------------------------------------------------------------- record layouts

TEST_F(DatabaseTest, DefaultRecordsHaveTheirStoredLayouts)
{
    // All records are left as they are made, apart from the effect frame, which gets a number and
    // a time that can be told apart in the bytes.
    cEdAnime anime;
    cEdBmpCharaExc special;
    cEdEffect effect;
    cEdCharaEffect charaEffect;
    cEdScrEffect scrEffect;
    cEdPicture picture;
    cEdSound sound;
    cEdBgm bgm;
    cEdEffectFrame frame;
    frame.m_nFrame = 3;
    frame.m_nTime = 5;
    cEdSwordType sword;

    // The leading 2 counts the fields, yet six numbers follow: the kind, 1, and five parameters,
    // which together count as one field. Then come the number of strings and one empty string.
    // Nine numbers of four bytes make 36.
    Bytes kindEffect = Writer().I32(2).I32(1).I32(0).I32(0).I32(0).I32(0).I32(0).I32(1).I32(1).bytes;
    // One field, the flag, then two strings, both empty and so of length 1 without bytes: five
    // numbers, 20 bytes.
    Bytes fileEntry = Writer().I32(1).I32(0).I32(2).I32(1).I32(1).bytes;
    // A record is the count of its fields, the fields, the count of its strings, the strings and,
    // where it has a nested list, that list's count and records. For the animation this is 4 + 5
    // bytes of fields, 8 for one empty string, 4 for the frame count and 20 for the one frame, 41
    // in all.
    struct Case {
        const char* what;
        DataRecord* record;
        Bytes expected;
    } cases[] = {
        {"animation (41 bytes)", &anime,
         Writer().I32(3).I16(0).U8(1).I16(0).I32(1).I32(1).I32(1).I32(3).I32(0).I32(1).I32(0).I32(0).bytes},
        {"special bitmap (28 bytes)", &special, Writer().I32(3).I32(0).I32(0).I32(2).I32(2).I32(1).I32(1).bytes},
        {"effect (36 bytes)", &effect,
         Writer().I32(4).I32(0).I32(32).I32(32).I32(0).I32(2).I32(1).I32(1).I32(0).bytes},
        {"character effect (36 bytes)", &charaEffect, kindEffect},
        {"screen effect (36 bytes)", &scrEffect, kindEffect},
        {"picture (20 bytes)", &picture, fileEntry},
        {"sound (20 bytes)", &sound, fileEntry},
        {"music (20 bytes)", &bgm, fileEntry},
        {"effect frame 3 for 5", &frame, Writer().I32(2).I32(3).I32(5).I32(0).bytes},
        {"sword type with its one position", &sword,
         Writer().I32(1).I32(0).I32(3).I32(1).I32(1).I32(1).I32(1)
             .I32(10).I32(0).I32(0).I32(1).I32(0).I32(0).I32(0).I32(0).I32(0).I32(0).I32(1).I32(0).bytes},
    };
    for (Case& c : cases)
        EXPECT_EQ(RecordBytes(*c.record), c.expected) << c.what;
    // Checks the two sizes as plain numbers as well, apart from the bytes that were put together
    // by hand above.
    EXPECT_EQ(RecordBytes(anime).size(), 41u);
    EXPECT_EQ(RecordBytes(effect).size(), 36u);
}

// Records made while another data version is set take that version's fields, and the
// current ones again once it is back.
TEST_F(DatabaseTest, RecordsMadeUnderAnOlderDataVersionHaveItsFields)
{
    // Each case holds a function instead of a record, so that a new record is made at every call.
    // A record made here would have the fields of version 680 throughout and the change of version
    // would show nothing.
    const struct {
        const char* what;
        std::function<size_t()> fields;  // the field count of a record made now
        size_t older;                    // under version 50
        size_t current;
    } cases[] = {
        {"animation", [] { return cEdAnime().Fields().size(); }, 0, 3},
        {"animation frame", [] { return cEdAnimeFrame().Fields().size(); }, 3, 3},
        {"animation set", [] { return cEdAnimeSet().Fields().size(); }, 2, 3},
        {"picture", [] { return cEdPicture().Fields().size(); }, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.fields(), c.current);
        // Version 50 lies below the steps the older files show: preview settings from 55, a set's
        // third shift from 119 and an entry's flag from 151. Hence an animation has 0 fields, a
        // set 2 and a picture 0, while a frame keeps its 3.
        SetDataVersion(50, 0);
        EXPECT_EQ(c.fields(), c.older);
        // Set back inside the loop, since the next case begins by expecting the current count.
        SetDataVersion(680, 0);
        EXPECT_EQ(c.fields(), c.current);
    }
}

// These defaults matter beyond new sets: the migration of older animation sets takes its added
// animations and names from the same four, as the cases further down expect.
TEST_F(DatabaseTest, AnimationSetDefaultsHoldTheFourNamedAnimations)
{
    cEdAnimeSet set;
    EXPECT_EQ(set.m_nInvincibleShift, 4);
    EXPECT_EQ(set.m_nBlockShift, 8);
    EXPECT_EQ(set.m_nFlyShift, 0);
    ASSERT_EQ(set.m_Animes.size(), 4u);
    const char* names[] = {"立ち", "立ち移動", "飛行", "飛行移動"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(set.m_Animes[i].m_strName, Sjis(names[i]));
        // A new animation is not empty but has one frame, which is also why its default record
        // holds a frame in the layout test.
        EXPECT_EQ(set.m_Animes[i].m_Frames.size(), 1u);
    }
}

// Changes at least one stored value in each record type, then compares stored bytes instead of
// members. A field that Reset leaves out is caught only if it was changed here, so a new field
// needs a change of its own in this list.
TEST_F(DatabaseTest, ResetRecordsAreNewRecordsAgain)
{
    cEdAnimeSet set;
    set.m_nFlyShift = 5;
    // Six instead of the usual four, so Reset has to bring the number of animations back as well
    // as their contents.
    set.m_Animes.resize(6);
    set.m_Animes[0].m_strName = "x";
    cEdAnime anime;
    anime.m_bySampleKind = 3;
    anime.m_Frames.clear();
    cEdAnimeFrame frame;
    frame.m_nTime = 9;
    cEdBmpCharaExc special;
    special.m_nGiantSize = 7;
    special.m_strFileName = "x.bmp";
    cEdSwordType sword;
    sword.m_Positions.resize(3);
    sword.m_strBmpLeft = "x";
    cEdSwordPos position;
    // A new position has this mirror set to 1, so 0 is the value that differs. The same holds for
    // the kind 0 of the character effect and the time 0 of the effect frame, which both start as
    // 1.
    position.m_bMirrorX = 0;
    position.m_nTime = 3;
    cEdEffect effect;
    effect.m_nWidth = 1;
    cEdEffectFrame effectFrame;
    effectFrame.m_nTime = 0;
    cEdCharaEffect charaEffect;
    charaEffect.m_nKind = 0;
    charaEffect.m_nParams[4] = 3;
    cEdScrEffect scrEffect;
    scrEffect.m_nKind = 4;
    cEdPicture picture;
    picture.m_bNameFromFile = 1;
    cEdSound sound;
    sound.m_strName = "x";
    cEdBgm bgm;
    bgm.m_strFileName = "x";

    // Each record above differs from a new one of its type until it is reset.
    auto check = [](auto& changed) {
        using Record = std::decay_t<decltype(changed)>;
        // Taking the parameter by reference and decaying its type gives the exact record type, so
        // the right default is compared. The new record is made under the same data version as the
        // changed one.
        Record fresh;
        const char* type = typeid(Record).name();
        // Without this check a Reset that does nothing would pass wherever the change above never
        // reached the stored bytes.
        EXPECT_NE(RecordBytes(changed), RecordBytes(fresh)) << type;
        changed.Reset();
        EXPECT_EQ(RecordBytes(changed), RecordBytes(fresh)) << type;
    };
    check(set);
    check(anime);
    check(frame);
    check(special);
    check(sword);
    check(position);
    check(effect);
    check(effectFrame);
    check(charaEffect);
    check(scrEffect);
    check(picture);
    check(sound);
    check(bgm);
}

// ---------------------------------------------------------------- the set

TEST_F(DatabaseTest, ASetNoFileWasReadIntoHoldsTheDefaults)
{
    // Made after SetUp has set the version and before any file exists. The counts below are what a
    // failed load is later expected to leave in a list: one animation set, one sword type and two
    // entries in the others.
    cDatabase db;
    EXPECT_EQ(db.m_AnimeSets.size(), 1u);
    ASSERT_EQ(db.m_Animes.size(), 2u);
    EXPECT_EQ(db.m_Animes[0].m_strName, Sjis("なし"));
    EXPECT_EQ(db.m_Animes[1].m_strName, Sjis("アクションA"));
    EXPECT_EQ(db.m_SwordTypes.size(), 1u);
    for (size_t size : {db.m_BmpCharaExcs.size(), db.m_Effects.size(), db.m_CharaEffects.size(),
                        db.m_ScrEffects.size(), db.m_Pictures.size(), db.m_Sounds.size(), db.m_Bgms.size()})
        EXPECT_EQ(size, 2u);
    // The kind 0 for entry 0 is put in by loading, saving or FixDatabaseEntries, not by making the
    // set. A new set therefore still shows the default kind 1.
    EXPECT_EQ(db.m_CharaEffects[0].m_nKind, 1);
    EXPECT_TRUE(db.m_CharaEffectsReversed.empty());
    EXPECT_TRUE(db.m_ScrEffectsReversed.empty());
}

// Saves a filled set, loads it into a second one and saves that again. Equal files show that no
// stored field is lost or changed on the way, without naming the fields one by one; the few direct
// checks show that the values really reached the loaded set.
TEST_F(DatabaseTest, AFullSetRoundTripsByteForByte)
{
    cDatabase db;
    FillNonDefault(db);
    ASSERT_EQ(db.SaveDatabases(), 1);
    // The names of the saved files must come in the order of the table, which is also the order of
    // the DatabaseFile values.
    std::vector<std::string> order(DatabaseFileNames, DatabaseFileNames + kDbFileCount);
    EXPECT_EQ(db.SavedFiles(), order);
    // The first and last names are fixed as text, because the check above compares the table only
    // with itself.
    EXPECT_EQ(std::string(DatabaseFileNames[0]), "data\\database\\AnimeSet.dat");
    EXPECT_EQ(std::string(DatabaseFileNames[9]), "data\\database\\Bgm.dat");
    // Read before the second save, which writes to the same paths.
    std::vector<Bytes> first = ReadDatabaseFiles();

    cDatabase loaded;
    ASSERT_EQ(loaded.LoadDatabases(), 1);
    EXPECT_EQ(loaded.m_Animes.size(), 3u);
    EXPECT_EQ(loaded.m_Animes[1].m_strName, Sjis("走る\r\n"));  // the editor keeps carriage returns
    EXPECT_EQ(loaded.m_SwordTypes[1].m_Positions[1].m_nOffsetX, -320);
    ASSERT_EQ(loaded.SaveDatabases(), 1);
    EXPECT_EQ(ReadDatabaseFiles(), first);
    EXPECT_TRUE(loadFailures.empty());
    EXPECT_TRUE(saveFailures.empty());
}

TEST_F(DatabaseTest, TheGameProgramReadsStringsWithoutCarriageReturns)
{
    cDatabase db;
    FillNonDefault(db);
    ASSERT_EQ(db.SaveDatabases(), 1);
    // The 1 selects the game program's reading. It is set after the save, so the file on disk
    // still holds the carriage return and the difference can come only from loading.
    SetDataVersion(680, 1);
    cDatabase loaded;
    ASSERT_EQ(loaded.LoadDatabases(), 1);
    EXPECT_EQ(loaded.m_Animes[1].m_strName, Sjis("走る\n"));
}

// Each record's one-pass reader, with the list nested in it.
bool LoadInOnePass(cEdAnime& anime, DataFile& file) { return LoadStoredAnime(anime, file, true); }
// Reads the set's own block and stops before its animations. The caller has to read their count
// and take them one by one, as ReadsInOnePass does.
bool LoadInOnePass(cEdAnimeSet& set, DataFile& file) { return LoadStoredSet(set, file); }
bool LoadInOnePass(cEdBmpCharaExc& bmp, DataFile& file) { return LoadStoredBmp(bmp, file); }
bool LoadInOnePass(cEdSwordType& sword, DataFile& file) { return LoadStoredSword(sword, file, true); }
bool LoadInOnePass(cEdEffect& effect, DataFile& file) { return LoadStoredEffect(effect, file, true); }
// Character and screen effects both end up here, because their types derive from cEdKindEffect.
bool LoadInOnePass(cEdKindEffect& effect, DataFile& file) { return LoadStoredKindEffect(effect, file); }
// Serves pictures, sounds and music, whose entries share the base cEdFileEntry.
bool LoadInOnePass(cEdFileEntry& entry, DataFile& file) { return LoadStoredEntry(entry, file); }

// Every record of a list file, taken by its one-pass reader (a set's animations after its
// block); false at the first it refuses.
template <typename Record>
bool ReadsInOnePass(const char* fileName)
{
    // A file that cannot be opened counts as not read in one pass. Once it is open, every way out
    // of the function goes through CloseDataFile.
    DataFile* file = OpenDataFileForRead(fileName);
    if (!file)
        return false;
    bool taken = true;
    const int32_t count = file->ReadCount(8);
    // Stops at the first record that is refused. Where the reader left the file is then not known
    // to be the start of a record, so going on would prove nothing.
    for (int32_t i = 0; i < count && taken; ++i) {
        Record record;
        taken = LoadInOnePass(record, *file);
        if constexpr (std::is_same_v<Record, cEdAnimeSet>) {
            // The count of animations may be read only after the block before it was taken. After
            // a refusal it is put at 0, which skips the inner loop.
            const int32_t animes = taken ? file->ReadCount(8) : 0;
            for (int32_t k = 0; k < animes && taken; ++k) {
                cEdAnime anime;
                taken = LoadInOnePass(anime, *file);
            }
        }
    }
    // Bytes left over mean that a reader took less than was stored, even if it refused nothing.
    taken = taken && file->Remaining() == 0;
    // The call stands on the left of && so that the file is closed also when a record was refused.
    return CloseDataFile(file) == 1 && taken;
}

// A field or string added to a record's table changes today's stored form: the record's
// one-pass reader must follow, or every record would fall back to the checked reading.
TEST_F(DatabaseTest, TodaysRecordsAreReadInOnePass)
{
    // The filled set has texts and several frames or positions in its nested lists, while the new
    // one has mostly empty strings, which are stored without bytes. The game program's reading is
    // tried too, because it handles the strings differently.
    const struct {
        const char* name;
        bool filled;  // else the records a new set starts with
        int32_t game;  // the game program's reading
    } cases[] = {{"filled set, editor", true, 0}, {"filled set, game", true, 1}, {"new set, editor", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have left the game program's reading on. The set is made and saved
        // as the editor does it, and only the reading below varies.
        SetDataVersion(680, 0);
        cDatabase db;
        if (c.filled)
            FillNonDefault(db);
        ASSERT_EQ(db.SaveDatabases(), 1);
        SetDataVersion(680, c.game);
        // Pairs each file with the reader for its record type. The order does not matter here,
        // since the file name is looked up through the DatabaseFile value; a wrong pairing would
        // make the reader refuse or leave bytes over.
        const std::pair<DatabaseFile, bool (*)(const char*)> readers[] = {
            {kDbAnimeSet, ReadsInOnePass<cEdAnimeSet>},     {kDbAnime, ReadsInOnePass<cEdAnime>},
            {kDbBmpCharaExc, ReadsInOnePass<cEdBmpCharaExc>}, {kDbSwordType, ReadsInOnePass<cEdSwordType>},
            {kDbEffect, ReadsInOnePass<cEdEffect>},         {kDbCharaEffect, ReadsInOnePass<cEdCharaEffect>},
            {kDbScrEffect, ReadsInOnePass<cEdScrEffect>},   {kDbPicture, ReadsInOnePass<cEdPicture>},
            {kDbSound, ReadsInOnePass<cEdSound>},           {kDbBgm, ReadsInOnePass<cEdBgm>},
        };
        for (const auto& [which, reads] : readers)
            EXPECT_TRUE(reads(DatabaseFileNames[which])) << DatabaseFileNames[which];
    }
}

// In both effect lists entry 0 stands for no effect, whatever kind it was given. The rule is
// applied on two ways: saving corrects the set in memory, and loading corrects what an older or
// foreign file holds.
TEST_F(DatabaseTest, EntryZeroOfTheEffectListsMeansNoEffectAfterLoadAndSave)
{
    cDatabase db;
    FillNonDefault(db);
    db.m_CharaEffects[0].m_nKind = kCharaEffectBlink;
    db.m_ScrEffects[0].m_nKind = kScrEffectLens;
    ASSERT_EQ(db.SaveDatabases(), 1);
    // The set that was saved is looked at, not a loaded one: SaveDatabases changes entry 0 in
    // memory too.
    EXPECT_EQ(db.m_CharaEffects[0].m_nKind, 0);
    EXPECT_EQ(db.m_ScrEffects[0].m_nKind, 0);

    // A file that stores another kind there is read with the kind 0.
    WriteBytes(LinuxPath(DatabaseFileNames[kDbCharaEffect]),
               Writer::List(680, 1).I32(2).I32(kCharaEffectBlink).I32(1).I32(2).I32(3).I32(4).I32(5).I32(1).I32(1).bytes);
    // Loads the nine files from the save above together with the one just replaced.
    cDatabase loaded;
    ASSERT_EQ(loaded.LoadDatabases(), 1);
    ASSERT_EQ(loaded.m_CharaEffects.size(), 1u);
    EXPECT_EQ(loaded.m_CharaEffects[0].m_nKind, 0);
    // Only the kind is changed. The parameters keep what the file stored, here 5 in the last
    // place.
    EXPECT_EQ(loaded.m_CharaEffects[0].m_nParams[4], 5);
    EXPECT_EQ(loaded.m_ScrEffects[0].m_nKind, 0);
}

// Loading goes through the files in table order and ends at the first failure. A set after a
// failed load is therefore a mixture, and its callers must not take it for a whole one.
TEST_F(DatabaseTest, AMissingFileStopsTheLoadAndIsNamed)
{
    cDatabase stored;
    FillNonDefault(stored);
    ASSERT_EQ(stored.SaveDatabases(), 1);
    // The fifth of the ten files, so there are lists on both sides of it to check.
    std::filesystem::remove(LinuxPath("data\\database\\Effect.dat"));

    cDatabase db;
    EXPECT_EQ(db.LoadDatabases(), 0);
    ASSERT_EQ(loadFailures.size(), 1u);
    EXPECT_EQ(loadFailures[0], "data\\database\\Effect.dat");
    EXPECT_NE(db.LastError().find("Effect.dat"), std::string::npos);
    // The lists before it hold the stored records, the later ones their defaults.
    EXPECT_EQ(db.m_AnimeSets.size(), 2u);
    // Three animations were stored and a new set has two, so 3 shows that this list was read.
    EXPECT_EQ(db.m_Animes.size(), 3u);
    EXPECT_EQ(db.m_BmpCharaExcs[0].m_nGiantSize, 10);
    EXPECT_EQ(db.m_SwordTypes.size(), 2u);
    // Two is the default number; the stored list had three. The same holds for the pictures
    // further on, whose file is intact but comes after the missing one.
    EXPECT_EQ(db.m_Effects.size(), 2u);
    EXPECT_EQ(db.m_Effects[0].m_strName, "");
    EXPECT_EQ(db.m_Pictures[1].m_strFileName, "");
    EXPECT_EQ(db.m_CharaEffects[0].m_nKind, 1);  // no entry-0 fix
}

// Entry 0 has to exist for the rule about no effect to be applied, so an effect list without
// records is refused as damaged before anything reaches for its first entry.
TEST_F(DatabaseTest, AnEmptyEffectListIsADamagedFileNotAFatalClose)
{
    for (DatabaseFile which : {kDbCharaEffect, kDbScrEffect}) {
        // Saves a whole set again in each round. The second round thereby replaces the empty list
        // left by the first, and only one file is damaged at a time.
        cDatabase stored;
        ASSERT_EQ(stored.SaveDatabases(), 1);
        // A well-formed file for its size: version 680 and a count of 0, with nothing missing. It
        // is refused for the count alone.
        WriteBytes(LinuxPath(DatabaseFileNames[which]), Writer::List(680, 0).bytes);
        // Clears the name from the round before, so that the size 1 below means one report for
        // this load.
        loadFailures.clear();

        cDatabase db;
        EXPECT_EQ(db.LoadDatabases(), 0);
        ASSERT_EQ(loadFailures.size(), 1u);
        EXPECT_EQ(loadFailures[0], DatabaseFileNames[which]);
        EXPECT_EQ(db.m_CharaEffects.size(), 2u);  // the list is not emptied
        EXPECT_EQ(db.m_ScrEffects.size(), 2u);
    }
    // Fixing a set whose list was emptied in memory names the list and closes nothing.
    cDatabase db;
    db.m_ScrEffects.clear();
    // Called directly, without a file: the emptied list makes the call fail and name the list's
    // file.
    EXPECT_EQ(db.FixDatabaseEntries(), 0);
    EXPECT_NE(db.LastError().find("ScrEffect.dat"), std::string::npos);
    // The character effects come out corrected although the call as a whole failed on the screen
    // effects.
    EXPECT_EQ(db.m_CharaEffects[0].m_nKind, 0);
    EXPECT_EQ(fatalCloses, 0);
}

// One file that fails must not keep the rest from being saved, and the user gets one message for
// the whole save.
TEST_F(DatabaseTest, AFileThatCannotBeWrittenIsReportedAndTheOthersAreWritten)
{
    // A folder where Sound.dat belongs cannot be replaced by a file.
    std::filesystem::create_directories(LinuxPath("data\\database") + "/Sound.dat");
    cDatabase db;
    FillNonDefault(db);
    EXPECT_EQ(db.SaveDatabases(), 0);
    ASSERT_EQ(db.UnsavedFiles().size(), 1u);
    EXPECT_EQ(db.UnsavedFiles()[0], "data\\database\\Sound.dat");
    // The nine others count as saved, including Bgm.dat, which comes after the failed one in the
    // table.
    EXPECT_EQ(db.SavedFiles().size(), 9u);
    ASSERT_EQ(saveFailures.size(), 1u);
    // The message names the file and says that saving it failed, in Shift-JIS like the other
    // texts.
    EXPECT_NE(saveFailures[0].find("Sound.dat " + Sjis("の保存に失敗しました！")), std::string::npos);
    EXPECT_NE(saveFailures[0].find("Bgm.dat"), std::string::npos);
    // More than eight bytes means more than a version and a count, so records were written too.
    EXPECT_GT(ReadBytes(LinuxPath("data\\database\\Bgm.dat")).size(), 8u);
    // No temporary file is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(LinuxPath("data\\database")))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);
}

// The ten files refer to one another by index: a save after another program changed some
// of them asks once and writes the whole set, or keeps the whole set on disk.
TEST_F(DatabaseTest, ASetChangedOnDiskIsAskedAboutOnceAndWrittenOrKeptWhole)
{
    // One situation at the time of saving: whether the file on disk was replaced after loading,
    // whether this set was edited, and the button the user presses.
    struct Case {
        bool changedOnDisk;
        bool edited;  // this editor changed a list other than the one changed on disk
        int answer;   // 0: no question expected
    };
    // The first case is the usual save, where no question may come up. The others go through both
    // answers, with and without an edit of one's own: a change on disk is asked about even if this
    // editor changed nothing.
    const Case cases[] = {
        {false, true, 0}, {true, true, IDYES}, {true, true, IDNO}, {true, false, IDYES}, {true, false, IDNO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.changedOnDisk) + "/" + std::to_string(c.edited) + "/" + std::to_string(c.answer));
        // Another program's set (one animation renamed) is ready beside this editor's.
        cDatabase theirs;
        FillNonDefault(theirs);
        theirs.m_Animes[1].m_strName = Sjis("歩く");
        ASSERT_EQ(theirs.SaveDatabases(), 1);
        // Kept in memory, because the save of this editor's set just below writes over the same
        // files.
        const Bytes theirAnimes = ReadBytes(LinuxPath(DatabaseFileNames[kDbAnime]));
        cDatabase mine;
        FillNonDefault(mine);
        ASSERT_EQ(mine.SaveDatabases(), 1);
        const std::vector<Bytes> read = ReadDatabaseFiles();

        ScriptedMessageBoxes boxes;
        // Set only now, after both saves that prepare the files, so that the save under test is
        // the one that can ask.
        SetChangedFileQuestion(AskAboutChangedFile);
        ASSERT_EQ(mine.LoadDatabases(), 1);
        if (c.changedOnDisk) {
            WriteBytes("Anime.tmp", theirAnimes);
            // The new content is finished under another name and then moved into place, so the old
            // file is replaced as a whole and not written over.
            std::filesystem::rename("Anime.tmp", LinuxPath(DatabaseFileNames[kDbAnime]));
        }
        // Read after the replacement, so it holds their animations next to this editor's other
        // nine files. An answer of no must leave exactly this.
        std::vector<Bytes> onDisk = ReadDatabaseFiles();
        if (c.edited)
            mine.m_Sounds.resize(5);
        // An answer is laid ready only where a question is expected.
        if (c.answer)
            boxes.Answer(c.answer);
        // True for the answer yes and also for 0, where nothing was asked and the save simply goes
        // through.
        const bool written = c.answer != IDNO;
        EXPECT_EQ(mine.SaveDatabases(), written ? 1 : 0);
        EXPECT_EQ(mine.KeptChangedSet(), !written);
        ASSERT_EQ(boxes.Boxes().size(), c.answer ? 1u : 0u);
        if (c.answer) {
            // The type also carries bits for icon and default button; the mask leaves the set of
            // buttons, which must be yes and no.
            EXPECT_EQ(boxes.Boxes()[0].type & MB_TYPEMASK, MB_YESNO);
            EXPECT_NE(boxes.Boxes()[0].text.find(DatabaseFileNames[kDbAnime]), std::string::npos);
            EXPECT_EQ(boxes.Boxes()[0].text.find(DatabaseFileNames[kDbSound]), std::string::npos) << "only what changed";
        }
        const std::vector<Bytes> after = ReadDatabaseFiles();
        if (!written) {
            EXPECT_EQ(after, onDisk) << "their set stays whole";
        } else {
            // This editor's whole set, its unedited animations among them, with its edit.
            for (int i = 0; i < kDbFileCount; ++i) {
                // The sounds are left out only in cases where they were edited. The animations are
                // compared as well: after a yes they must be this editor's again, although this
                // editor never changed them.
                if (i != kDbSound || !c.edited) {
                    EXPECT_EQ(after[static_cast<size_t>(i)], read[static_cast<size_t>(i)]) << DatabaseFileNames[i];
                }
            }
            if (c.edited) {
                EXPECT_NE(after[kDbSound], read[kDbSound]);
            }
        }
        // Takes the question out again, so the preparing saves of the next round cannot ask.
        SetChangedFileQuestion({});
    }
}

// A list without entry 0 would be refused at the next load. Saving therefore leaves the old file
// in place and reports it as unsaved, while the other lists are still written.
TEST_F(DatabaseTest, AnEmptyEffectListIsNotWrittenOverTheStoredFile)
{
    cDatabase db;
    FillNonDefault(db);
    ASSERT_EQ(db.SaveDatabases(), 1);
    Bytes before = ReadBytes(LinuxPath(DatabaseFileNames[kDbCharaEffect]));
    db.m_CharaEffects.clear();
    // An edit in another list, from three to five, to show below that the rest of the save took
    // place.
    db.m_Sounds.resize(5);
    EXPECT_EQ(db.SaveDatabases(), 0);
    EXPECT_EQ(db.UnsavedFiles(), std::vector<std::string>{DatabaseFileNames[kDbCharaEffect]});
    EXPECT_EQ(ReadBytes(LinuxPath(DatabaseFileNames[kDbCharaEffect])), before);
    cDatabase loaded;
    // The set on disk still loads, because the old character effects were kept beside the new
    // sounds.
    ASSERT_EQ(loaded.LoadDatabases(), 1);
    EXPECT_EQ(loaded.m_Sounds.size(), 5u);
    EXPECT_EQ(fatalCloses, 0);
}

// Cuts each of the ten files at every length from 0 to one byte short of the whole, so the end
// falls inside each field, count and string once. Each cut has to fail with an error that names
// the file.
TEST_F(DatabaseTest, EveryTruncatedFileFailsCleanlyAndLeavesItsList)
{
    cDatabase stored;
    FillNonDefault(stored);
    ASSERT_EQ(stored.SaveDatabases(), 1);
    std::vector<Bytes> files = ReadDatabaseFiles();
    for (int which = 0; which < kDbFileCount; ++which) {
        const auto list = static_cast<DatabaseFile>(which);
        // An untouched set saves the list as it looked before any load, which is what the
        // much-used set below is compared with.
        cDatabase fresh;
        ASSERT_EQ(fresh.SaveList(list, "default.dat"), 1);
        // One database takes every cut: a failed load that touched its list leaves it changed.
        cDatabase db;
        for (size_t length = 0; length < files[which].size(); ++length) {
            // A cut to length 0 gives an empty file, which must fail like the others.
            WriteBytes("cut.dat", Bytes(files[which].begin(), files[which].begin() + static_cast<long>(length)));
            ASSERT_EQ(db.LoadList(list, "cut.dat"), 0) << DatabaseFileNames[which] << " cut to " << length;
            EXPECT_NE(db.LastError().find("cut.dat"), std::string::npos);
        }
        // The list keeps its contents: saving it gives the default list again.
        ASSERT_EQ(db.SaveList(list, "kept.dat"), 1);
        EXPECT_EQ(ReadBytes("kept.dat"), ReadBytes("default.dat")) << DatabaseFileNames[which];
    }
    EXPECT_EQ(fatalCloses, 0);
}

// The count is the largest a signed 32-bit number can hold, and only eight bytes follow it. It has
// to be measured against what the file still holds before the list is made that long.
TEST_F(DatabaseTest, AHugeCountIsRefusedBeforeAnyAllocation)
{
    for (int which = 0; which < kDbFileCount; ++which) {
        WriteBytes("huge.dat", Writer::List(680, 0x7FFFFFFF).I32(0).I32(0).bytes);
        cDatabase db;
        EXPECT_EQ(db.LoadList(static_cast<DatabaseFile>(which), "huge.dat"), 0) << DatabaseFileNames[which];
    }
}

// ---------------------------------------------------------------- migrations

// An old-version list file and what its records hold once read.
struct MigrationCase {
    // Named in the trace when a check fails.
    const char* what;
    DatabaseFile which;
    Bytes file;
    // Runs twice per case, on the set read from the old file and on one read from the file saved
    // afterwards. It must therefore only look at the set and not change it.
    std::function<void(cDatabase&)> check;
};

// An animation with one frame; the preview settings from 55 on.
void AppendAnime(Writer& w, int32_t version, const std::string& name)
{
    // The settings are sample 7, kind 2 and start 5, none of them a default, so a check can tell
    // whether they were read. Before 55 the record says it has no fields.
    if (version >= 55)
        w.I32(3).I16(7).U8(2).I16(5);
    else
        w.I32(0);
    // Writes the name as it is given, so Japanese text must already be Shift-JIS.
    w.I32(1).Str(name);
    // One frame of three fields: frame 3 shown for 9, command 1, no strings. Later checks use the
    // 9 to see that the reading was still in the right place.
    w.I32(1).I32(3).I32(3).I32(9).I32(1).I32(0);
}

Bytes AnimeSetFile(int32_t version, const std::vector<std::string>& names)
{
    Writer w = Writer::List(version, 1);
    // Version 119 adds the third shift, which arrives as m_nFlyShift. The values 1, 2 and 3 differ
    // from the defaults 4, 8 and 0.
    if (version >= 119)
        w.I32(3).I32(1).I32(2).I32(3);
    else
        w.I32(2).I32(1).I32(2);
    // One string, the set's name, then the number of animations, each written in the layout of the
    // same version.
    w.I32(1).Str(Sjis("セット")).I32(static_cast<int32_t>(names.size()));
    for (const std::string& name : names)
        AppendAnime(w, version, name);
    return w.bytes;
}

Bytes KindEffectFile(int32_t version, int32_t kind)
{
    // The parameters are 10, 20, 30, 0 and 0. The zeros in the last two places are what the
    // migration may replace, while the first three have to come through unchanged.
    return Writer::List(version, 1).I32(2).I32(kind).I32(10).I32(20).I32(30).I32(0).I32(0).I32(1).I32(1).bytes;
}

// A picture, sound or music entry: the flag from 151 on, then the name and the file.
Bytes FileEntryFile(int32_t version, int32_t flag)
{
    Writer w = Writer::List(version, 1);
    if (version > 150)
        w.I32(1).I32(flag);
    else
        w.I32(0);
    return w.I32(2).Str("a").Str("bgm\\a.mid").bytes;
}

// Turns the names back into UTF-8, so they can be compared with plain literals and are readable
// when a check fails.
std::vector<std::string> AnimeNames(const cEdAnimeSet& set)
{
    std::vector<std::string> names;
    for (const cEdAnime& a : set.m_Animes)
        names.push_back(SjisToUtf8(a.m_strName));
    return names;
}

std::vector<MigrationCase> MigrationCases()
{
    // Each case is a file and a check. The files are built here and the checks run later, so a
    // check that needs values from a loop takes its own copy of them.
    std::vector<MigrationCase> cases;
    const std::string stand = Sjis("立ち"), walk = Sjis("立ち移動");

    // Two animations are stored, and two defaults are appended to make four. The shifts 1 and 2
    // come from the file, but version 118 has no third one and it stays at its default 0.
    cases.push_back({"animation set 118 with two animations becomes four", kDbAnimeSet,
                     AnimeSetFile(118, {stand, walk}), [](cDatabase& db) {
                         const cEdAnimeSet& set = db.m_AnimeSets.at(0);
                         EXPECT_EQ(AnimeNames(set),
                                   (std::vector<std::string>{"立ち", "立ち移動", "飛行", "飛行移動"}));
                         EXPECT_EQ(set.m_Animes[1].m_wSampleNo, 7);
                         EXPECT_EQ(set.m_Animes[2].m_wSampleNo, 0);  // appended defaults
                         EXPECT_EQ(set.m_Animes[3].m_Frames.size(), 1u);
                         EXPECT_EQ(set.m_nBlockShift, 2);
                         EXPECT_EQ(set.m_nFlyShift, 0);
                     }});
    // The other direction: of five animations the fifth is dropped, and the third and fourth take
    // the default names in place of "c" and "d". The first two keep theirs.
    cases.push_back({"animation set 120 with five animations keeps four, renamed", kDbAnimeSet,
                     AnimeSetFile(120, {"a", "b", "c", "d", "e"}), [](cDatabase& db) {
                         const cEdAnimeSet& set = db.m_AnimeSets.at(0);
                         EXPECT_EQ(AnimeNames(set), (std::vector<std::string>{"a", "b", "飛行", "飛行移動"}));
                         EXPECT_EQ(set.m_nFlyShift, 3);
                     }});
    // From this version on neither the number nor the names are touched, so five animations with
    // names of their own are allowed.
    cases.push_back({"animation set 128 is read unchanged", kDbAnimeSet, AnimeSetFile(128, {"a", "b", "c", "d", "e"}),
                     [](cDatabase& db) {
                         EXPECT_EQ(AnimeNames(db.m_AnimeSets.at(0)),
                                   (std::vector<std::string>{"a", "b", "c", "d", "e"}));
                     }});
    // Both steps meet in one file: the animation inside the set is read without preview settings,
    // and the set is then filled up from one animation to four.
    cases.push_back({"animation set 54 holds animations without preview settings", kDbAnimeSet,
                     AnimeSetFile(54, {stand}), [](cDatabase& db) {
                         const cEdAnime& a = db.m_AnimeSets.at(0).m_Animes.at(0);
                         EXPECT_EQ(a.m_strName, Sjis("立ち"));
                         EXPECT_EQ(a.m_Frames.at(0).m_nTime, 9);
                         EXPECT_EQ(db.m_AnimeSets.at(0).m_Animes.size(), 4u);
                     }});
    // The same old animation layout as above, now in the list of single animations, where nothing
    // is appended.
    Writer oldAnime = Writer::List(54, 1);
    AppendAnime(oldAnime, 54, "x");
    cases.push_back({"animation 54 gets the default preview", kDbAnime, oldAnime.bytes, [](cDatabase& db) {
                         ASSERT_EQ(db.m_Animes.size(), 1u);
                         const cEdAnime& a = db.m_Animes[0];
                         EXPECT_EQ(a.m_wSampleNo, 0);
                         EXPECT_EQ(a.m_bySampleKind, 1);
                         EXPECT_EQ(a.m_wSampleStart, 0);
                         EXPECT_EQ(a.m_Frames.at(0).m_nFrame, 3);
                     }});

    // Special bitmaps: the flag from 152, kept from 153; the giant fields from 172.
    auto special = [](int32_t version, std::vector<int32_t> fields) {
        Writer w = Writer::List(version, 1).I32(static_cast<int32_t>(fields.size()));
        for (int32_t f : fields)
            w.I32(f);
        return w.I32(2).Str("n").Str("f.bmp").bytes;
    };
    cases.push_back({"special bitmap 151", kDbBmpCharaExc, special(151, {}), [](cDatabase& db) {
                         EXPECT_EQ(db.m_BmpCharaExcs.at(0).m_strFileName, "f.bmp");
                         EXPECT_EQ(db.m_BmpCharaExcs.at(0).m_nGiantSize, 2);
                     }});
    // The file holds the flag 1, but the value of version 152 is not trusted and reads as 0. The
    // next case has the same field and keeps it.
    cases.push_back({"special bitmap 152 drops its flag", kDbBmpCharaExc, special(152, {1}),
                     [](cDatabase& db) { EXPECT_EQ(db.m_BmpCharaExcs.at(0).m_bNameFromFile, 0); }});
    cases.push_back({"special bitmap 171 keeps its flag", kDbBmpCharaExc, special(171, {1}), [](cDatabase& db) {
                         EXPECT_EQ(db.m_BmpCharaExcs.at(0).m_bNameFromFile, 1);
                         EXPECT_EQ(db.m_BmpCharaExcs.at(0).m_bGiant, 0);
                     }});
    cases.push_back({"special bitmap 172 holds the giant fields", kDbBmpCharaExc, special(172, {1, 1, 5}),
                     [](cDatabase& db) {
                         EXPECT_EQ(db.m_BmpCharaExcs.at(0).m_bGiant, 1);
                         EXPECT_EQ(db.m_BmpCharaExcs.at(0).m_nGiantSize, 5);
                     }});

    // Sword types: the flag from 151, kept from 153; positions before 138 lack the mirrors.
    auto sword = [](int32_t version, int32_t flag) {
        Writer w = Writer::List(version, 1);
        if (version >= 151)
            w.I32(1).I32(flag);
        else
            w.I32(0);
        w.I32(3).Str("s").Str("l.bmp").Str("r.bmp").I32(1);
        if (version >= 138)
            w.I32(10).I32(-5).I32(6).I32(0).I32(1).I32(2).I32(7).I32(8).I32(9).I32(10).I32(11).I32(0);
        else
            w.I32(8).I32(-5).I32(6).I32(2).I32(7).I32(8).I32(9).I32(10).I32(11).I32(0);
        return w.bytes;
    };
    cases.push_back({"sword type 152 drops its flag", kDbSwordType, sword(152, 1),
                     [](cDatabase& db) { EXPECT_EQ(db.m_SwordTypes.at(0).m_bNameFromFile, 0); }});
    // The mirrors 0 and 1 in the file are the reverse of a new position's, so these values can
    // only have been read.
    cases.push_back({"sword type 153 keeps its flag", kDbSwordType, sword(153, 1), [](cDatabase& db) {
                         const cEdSwordPos& p = db.m_SwordTypes.at(0).m_Positions.at(0);
                         EXPECT_EQ(db.m_SwordTypes.at(0).m_bNameFromFile, 1);
                         EXPECT_EQ(p.m_bMirrorX, 0);
                         EXPECT_EQ(p.m_bMirrorY, 1);
                     }});
    // The fields after the gap have to land in the right members: 2 is the direction, 7 to 10 the
    // source rectangle and 11 the time. The mirrors are not in the file and come out as 1 and 0.
    cases.push_back({"sword position 137 gets the mirrors of a new position", kDbSwordType, sword(137, 0),
                     [](cDatabase& db) {
                         const cEdSwordType& s = db.m_SwordTypes.at(0);
                         EXPECT_EQ(s.m_strBmpRight, "r.bmp");
                         ASSERT_EQ(s.m_Positions.size(), 1u);
                         const cEdSwordPos& p = s.m_Positions[0];
                         EXPECT_EQ(p.m_nOffsetX, -5);
                         EXPECT_EQ(p.m_nOffsetY, 6);
                         EXPECT_EQ(p.m_bMirrorX, 1);
                         EXPECT_EQ(p.m_bMirrorY, 0);
                         EXPECT_EQ(p.m_nDirection, 2);
                         EXPECT_EQ(p.m_nSrcX, 7);
                         EXPECT_EQ(p.m_nSrcHeight, 10);
                         EXPECT_EQ(p.m_nTime, 11);
                     }});

    // Effects: the flag from 151, kept from 153.
    auto effect = [](int32_t version, int32_t flag) {
        Writer w = Writer::List(version, 1);
        if (version >= 151)
            w.I32(4).I32(flag);
        else
            w.I32(3);
        return w.I32(64).I32(48).I32(1).I32(2).Str("e").Str("e.bmp").I32(1).I32(2).I32(4).I32(2).I32(0).bytes;
    };
    // Both versions store the flag 1 and must read it as 0, since it counts only from 153.
    for (int32_t version : {151, 152})
        cases.push_back({"effect before 153 drops its flag", kDbEffect, effect(version, 1),
                         [](cDatabase& db) { EXPECT_EQ(db.m_Effects.at(0).m_bNameFromFile, 0); }});
    cases.push_back({"effect 153 keeps its flag", kDbEffect, effect(153, 1),
                     [](cDatabase& db) { EXPECT_EQ(db.m_Effects.at(0).m_bNameFromFile, 1); }});
    cases.push_back({"effect 150 holds three fields", kDbEffect, effect(150, 0), [](cDatabase& db) {
                         const cEdEffect& e = db.m_Effects.at(0);
                         EXPECT_EQ(e.m_nWidth, 64);
                         EXPECT_EQ(e.m_nHeight, 48);
                         EXPECT_EQ(e.m_bEnlarge, 1);
                         ASSERT_EQ(e.m_Frames.size(), 1u);
                         EXPECT_EQ(e.m_Frames[0].m_nFrame, 4);
                     }});

    // Character and screen effects up to 510 get the roughness defaults.
    struct Rough {
        DatabaseFile which;
        int32_t version, kind;
        int32_t p4, p5;
    } rough[] = {
        {kDbCharaEffect, 510, kCharaEffectWaveH, 0, 2},   {kDbCharaEffect, 510, kCharaEffectWaveV, 0, 2},
        {kDbCharaEffect, 511, kCharaEffectWaveH, 0, 0},   {kDbCharaEffect, 400, kCharaEffectCircle, 2, 0},
        {kDbCharaEffect, 500, kCharaEffectBlink, 0, 0},   {kDbScrEffect, 400, kScrEffectCircle, 8, 0},
        {kDbScrEffect, 510, kScrEffectWaveH, 0, 8},       {kDbScrEffect, 510, kScrEffectWaveV, 0, 10},
        {kDbScrEffect, 511, kScrEffectCircle, 0, 0},      {kDbScrEffect, 400, kScrEffectLens, 0, 0},
    };
    for (const Rough& r : rough) {
        // At 510 the waves get a fifth parameter, 2 for characters and 8 or 10 for the screen; at
        // 400 the circles get a fourth, 2 or 8. The same kinds at 511 keep their 0, and so do the
        // kinds without a default here. The case is captured by value, as the check runs after
        // this loop has ended.
        cases.push_back({"effect roughness", r.which, KindEffectFile(r.version, r.kind), [r](cDatabase& db) {
                             // The two lists have different record types, so one side is cast to
                             // the shared base to give the expression a single type.
                             const cEdKindEffect& e = r.which == kDbCharaEffect
                                                          ? static_cast<const cEdKindEffect&>(db.m_CharaEffects.at(0))
                                                          : db.m_ScrEffects.at(0);
                             EXPECT_EQ(e.m_nParams[0], 10) << r.version << " kind " << r.kind;
                             EXPECT_EQ(e.m_nParams[2], 30) << r.version << " kind " << r.kind;
                             EXPECT_EQ(e.m_nParams[3], r.p4) << r.version << " kind " << r.kind;
                             EXPECT_EQ(e.m_nParams[4], r.p5) << r.version << " kind " << r.kind;
                         }});
    }

    // Pictures, sounds and music: the flag from 151, kept from 153.
    for (DatabaseFile which : {kDbPicture, kDbSound, kDbBgm}) {
        // 150 has no flag, 151 and 152 have one that is dropped, and 153 is the first whose flag
        // counts. The three rows that store 1 show the border from both sides.
        struct {
            int32_t version, stored, expected;
        } flags[] = {{150, 0, 0}, {151, 1, 0}, {152, 1, 0}, {153, 1, 1}};
        for (auto f : flags)
            cases.push_back({"file entry flag", which, FileEntryFile(f.version, f.stored), [which, f](cDatabase& db) {
                                 // The cast to the shared base is needed because the three lists
                                 // hold different types.
                                 const cEdFileEntry& e = which == kDbPicture ? static_cast<const cEdFileEntry&>(db.m_Pictures.at(0))
                                                         : which == kDbSound ? static_cast<const cEdFileEntry&>(db.m_Sounds.at(0))
                                                                             : db.m_Bgms.at(0);
                                 EXPECT_EQ(e.m_bNameFromFile, f.expected) << f.version;
                                 EXPECT_EQ(e.m_strName, "a") << f.version;
                                 EXPECT_EQ(e.m_strFileName, "bgm\\a.mid") << f.version;
                             }});
    }
    return cases;
}

TEST_F(DatabaseTest, OlderFilesAreMigratedWhenRead)
{
    // Each case gets a new set, so nothing read by the case before can make a check pass.
    for (const MigrationCase& c : MigrationCases()) {
        SCOPED_TRACE(c.what);
        WriteBytes("old.dat", c.file);
        cDatabase db;
        ASSERT_EQ(db.LoadList(c.which, "old.dat"), 1) << db.LastError();
        c.check(db);
        // Written again, the record has the current layout and reads back the same.
        ASSERT_EQ(db.SaveList(c.which, "new.dat"), 1);
        Bytes saved = ReadBytes("new.dat");
        // The file just saved starts with version 680, whatever version was read.
        EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 4), (Bytes{0xA8, 0x02, 0, 0}));
        cDatabase again;
        ASSERT_EQ(again.LoadList(c.which, "new.dat"), 1);
        // As the new file is of the current version, the migration must not run over its records
        // again. A flag of 1 or a default filled in has to be the same as after the first reading.
        c.check(again);
    }
}

// A frame list of an animation in the forms a file may hold it: whole frames, frames with
// fewer fields, and damaged ones. The animation after it must read from the right place.
TEST_F(DatabaseTest, FrameListsReadAsStoredOrFailWithTheirFault)
{
    // The three values of a frame in plain form, with a comparison, so that whole lists can be
    // compared in one check.
    struct Frame {
        int32_t frame, time, command;
        bool operator==(const Frame&) const = default;
    };
    // The bytes begin with the number of frames. In the case with two fields the first frame is
    // whole, 1 for 2 with command 1, and the second says 2 fields and holds 5 and 6; its command
    // then has to be 0 and not what the frame before it had.
    const struct {
        const char* what;
        Bytes frames;  // the list after the animation's strings
        std::vector<Frame> read;  // empty with `fault`: the load fails
        const char* fault;
    } cases[] = {
        {"whole frames",
         Writer().I32(3).I32(3).I32(3).I32(4).I32(0).I32(0).I32(3).I32(5).I32(6).I32(1).I32(0)
             .I32(3).I32(7).I32(8).I32(0).I32(0).bytes,
         {{3, 4, 0}, {5, 6, 1}, {7, 8, 0}}, nullptr},
        {"no frames", Writer().I32(0).bytes, {}, nullptr},
        {"a frame with two fields keeps the default of the third",
         Writer().I32(2).I32(3).I32(1).I32(2).I32(1).I32(0).I32(2).I32(5).I32(6).I32(0).bytes,
         {{1, 2, 1}, {5, 6, 0}}, nullptr},
        {"a frame with a string", Writer().I32(1).I32(3).I32(1).I32(2).I32(0).I32(1).I32(1).bytes, {},
         "1 strings"},
        {"a frame with four fields", Writer().I32(1).I32(4).I32(1).I32(2).I32(0).I32(0).I32(0).bytes, {},
         "4 fields"},
        {"more frames than the file holds", Writer().I32(1000).I32(3).I32(1).I32(2).I32(0).I32(0).bytes, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Two animations are announced. The second follows the frames directly, so it can be read
        // only if the list before it was taken to its exact end.
        Writer w = Writer::List(680, 2);
        w.I32(3).I16(7).U8(2).I16(5).I32(1).Str("a");
        w.bytes.insert(w.bytes.end(), c.frames.begin(), c.frames.end());
        AppendAnime(w, 680, "b");
        WriteBytes("frames.dat", w.bytes);
        cDatabase db;
        const int loaded = db.LoadList(kDbAnime, "frames.dat");
        if (c.fault) {
            EXPECT_EQ(loaded, 0);
            // The message has to speak of the fault itself, such as the four fields found, and not
            // merely say that the load failed.
            EXPECT_NE(db.LastError().find(c.fault), std::string::npos) << db.LastError();
            continue;
        }
        ASSERT_EQ(loaded, 1) << db.LastError();
        ASSERT_EQ(db.m_Animes.size(), 2u);
        std::vector<Frame> read;
        for (const cEdAnimeFrame& f : db.m_Animes[0].m_Frames)
            read.push_back({f.m_nFrame, f.m_nTime, f.m_bCommand});
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(db.m_Animes[1].m_strName, "b");
        ASSERT_EQ(db.m_Animes[1].m_Frames.size(), 1u);
        // The 9 is the time AppendAnime writes, at the very end of the file.
        EXPECT_EQ(db.m_Animes[1].m_Frames[0].m_nTime, 9);
    }
}

// Records of today's version stored in other forms than the one the program writes: fewer
// fields or strings read as stored and keep the defaults of the rest; damaged ones fail with
// their fault. The record after them must read from the right place.
TEST_F(DatabaseTest, TodaysRecordsInOtherFormsReadAsStoredOrFailWithTheirFault)
{
    // Writes an entry with as many fields and strings as asked for, also counts a real entry never
    // has. The first string is "name" and the rest are "file", so a check sees which one was
    // missing.
    auto picture = [](Writer& w, int32_t fields, int32_t strings) {
        w.I32(fields);
        for (int32_t i = 0; i < fields; ++i)
            w.I32(1);
        w.I32(strings);
        for (int32_t i = 0; i < strings; ++i)
            w.Str(i == 0 ? "name" : "file");
    };
    // A sword type up to its list of positions: one field, the flag, and three strings. The caller
    // has to add the number of positions and then the positions.
    auto swordHead = [](Writer& w) { w.I32(1).I32(1).I32(3).Str("s").Str("l").Str("r"); };
    // Field i holds 40 + i, so a value tells its own place: 42 is the first mirror, 47 the source
    // width and 49 the time. No default lies in that range.
    auto position = [](Writer& w, int32_t fields) {
        w.I32(fields);
        for (int32_t i = 0; i < fields; ++i)
            w.I32(40 + i);
        w.I32(0);
    };
    // An effect up to its list of frames: flag 0, width 8, height 9, enlargement 1 and two
    // strings. The number of frames must follow.
    auto effectHead = [](Writer& w) { w.I32(4).I32(0).I32(8).I32(9).I32(1).I32(2).Str("e").Str("f"); };
    // A case has either a check or a fault. Where the fault is set the check is null and must not
    // be called.
    const struct {
        const char* what;
        DatabaseFile which;
        std::function<void(Writer&)> first;  // the record in question
        std::function<void(Writer&)> second; // a record of the usual form
        std::function<void(cDatabase&)> check;
        const char* fault;  // the load fails with this in its message
    } cases[] = {
        {"an entry without its flag", kDbPicture, [&](Writer& w) { picture(w, 0, 2); },
         [&](Writer& w) { picture(w, 1, 2); },
         [](cDatabase& db) {
             EXPECT_EQ(db.m_Pictures[0].m_bNameFromFile, 0);
             EXPECT_EQ(db.m_Pictures[0].m_strFileName, "file");
         },
         nullptr},
        {"an entry with its name alone", kDbSound, [&](Writer& w) { picture(w, 1, 1); },
         [&](Writer& w) { picture(w, 1, 2); },
         [](cDatabase& db) {
             EXPECT_EQ(db.m_Sounds[0].m_strName, "name");
             EXPECT_EQ(db.m_Sounds[0].m_strFileName, "");
         },
         nullptr},
        {"an entry with a string without its zero", kDbBgm,
         [](Writer& w) { w.I32(1).I32(0).I32(2).I32(3).U8('a').U8('b').U8('c').Str("f"); },
         [&](Writer& w) { picture(w, 1, 2); }, nullptr, "no terminating zero"},
        {"an entry with a string of length 0", kDbBmpCharaExc,
         [](Writer& w) { w.I32(3).I32(0).I32(0).I32(2).I32(2).I32(0).Str("f"); },
         [](Writer& w) { w.I32(3).I32(0).I32(0).I32(2).I32(2).Str("b").Str("f"); }, nullptr, "bad string length"},
        {"an entry with too many strings", kDbPicture, [&](Writer& w) { picture(w, 1, 3); },
         [&](Writer& w) { picture(w, 1, 2); }, nullptr, "3 strings"},
        {"sword positions with eight fields keep the defaults of the last two", kDbSwordType,
         [&](Writer& w) {
             swordHead(w);
             w.I32(2);
             position(w, 8);
             position(w, 10);
         },
         [&](Writer& w) {
             swordHead(w);
             w.I32(1);
             position(w, 10);
         },
         [](cDatabase& db) {
             const cEdSwordType& sword = db.m_SwordTypes[0];
             ASSERT_EQ(sword.m_Positions.size(), 2u);
             // The eighth field, index 7, is the last one stored. The height after it keeps 0.
             EXPECT_EQ(sword.m_Positions[0].m_nSrcWidth, 47);
             EXPECT_EQ(sword.m_Positions[0].m_nSrcHeight, 0);
             EXPECT_EQ(sword.m_Positions[0].m_nTime, 1);  // the new type's position
             // The second position has all ten fields, and 49 shows that the short one before it
             // did not shift the reading.
             EXPECT_EQ(sword.m_Positions[1].m_nTime, 49);
             EXPECT_EQ(sword.m_Positions[1].m_bMirrorX, 42);
         },
         nullptr},
        {"a sword position with eleven fields", kDbSwordType,
         [&](Writer& w) {
             swordHead(w);
             w.I32(1);
             position(w, 11);
         },
         [&](Writer& w) {
             swordHead(w);
             w.I32(0);
         },
         nullptr, "11 fields"},
        {"effect frames with one field keep their time", kDbEffect,
         [&](Writer& w) {
             effectHead(w);
             w.I32(2).I32(1).I32(5).I32(0).I32(2).I32(6).I32(7).I32(0);
         },
         [&](Writer& w) {
             effectHead(w);
             w.I32(0);
         },
         [](cDatabase& db) {
             const cEdEffect& effect = db.m_Effects[0];
             EXPECT_EQ(effect.m_nHeight, 9);
             ASSERT_EQ(effect.m_Frames.size(), 2u);
             // The first frame stores its number alone and keeps the default time 1; the second
             // stores both, 6 for 7.
             EXPECT_EQ(effect.m_Frames[0].m_nFrame, 5);
             EXPECT_EQ(effect.m_Frames[0].m_nTime, 1);
             EXPECT_EQ(effect.m_Frames[1].m_nTime, 7);
         },
         nullptr},
        {"an effect frame with a string", kDbEffect,
         [&](Writer& w) {
             effectHead(w);
             w.I32(1).I32(2).I32(5).I32(6).I32(1).Str("x");
         },
         [&](Writer& w) {
             effectHead(w);
             w.I32(0);
         },
         nullptr, "1 strings"},
        {"a screen effect with its kind alone keeps its parameters", kDbScrEffect,
         [](Writer& w) { w.I32(1).I32(3).I32(1).Str("k"); },
         [](Writer& w) { w.I32(2).I32(2).I32(1).I32(2).I32(3).I32(4).I32(5).I32(1).Str("m"); },
         [](cDatabase& db) {
             // The parameters count as one field, so a field count of 1 means the kind and nothing
             // else.
             EXPECT_EQ(db.m_ScrEffects[0].m_nKind, 3);
             EXPECT_EQ(db.m_ScrEffects[0].m_nParams[0], 0);
             EXPECT_EQ(db.m_ScrEffects[1].m_nParams[4], 5);
         },
         nullptr},
        {"a character effect with three fields", kDbCharaEffect,
         [](Writer& w) { w.I32(3).I32(1).I32(1).I32(2).I32(3).I32(4).I32(5).I32(6).I32(1).Str("k"); },
         [](Writer& w) { w.I32(2).I32(2).I32(1).I32(2).I32(3).I32(4).I32(5).I32(1).Str("m"); }, nullptr,
         "3 fields"},
        {"a set whose first animation has no name gets the default one", kDbAnimeSet,
         [](Writer& w) {
             w.I32(3).I32(1).I32(2).I32(3).I32(1).Str("set").I32(2);
             // The animation has its three settings but a string count of 0, followed straight
             // away by its one frame.
             w.I32(3).I16(7).U8(2).I16(5).I32(0).I32(1).I32(3).I32(3).I32(9).I32(1).I32(0);
             AppendAnime(w, 680, "b");
         },
         [](Writer& w) {
             w.I32(3).I32(1).I32(2).I32(3).I32(1).Str("set").I32(1);
             AppendAnime(w, 680, "c");
         },
         [](cDatabase& db) {
             // The name missing from the file is filled from the default of that place in a set.
             // The second animation has a name of its own and keeps it.
             EXPECT_EQ(AnimeNames(db.m_AnimeSets[0]), (std::vector<std::string>{"立ち", "b"}));
             EXPECT_EQ(db.m_AnimeSets[0].m_Animes[0].m_Frames.at(0).m_nTime, 9);
         },
         nullptr},
        {"an animation whose name runs past the end", kDbAnime,
         [](Writer& w) { w.I32(3).I16(7).U8(2).I16(5).I32(1).I32(5000); }, [](Writer&) {}, nullptr,
         "bad string length"},
        {"an animation with an empty name", kDbAnime,
         [](Writer& w) { w.I32(3).I16(7).U8(2).I16(5).I32(1).I32(1).I32(1).I32(3).I32(4).I32(6).I32(1).I32(0); },
         [](Writer& w) { AppendAnime(w, 680, "b"); },
         [](cDatabase& db) {
             const cEdAnime& anime = db.m_Animes[0];
             // The name has the stored length 1, so no bytes follow it. The frame checks below
             // would fail if a zero were expected there.
             EXPECT_EQ(anime.m_strName, "");
             EXPECT_EQ(anime.m_wSampleNo, 7);
             EXPECT_EQ(anime.m_bySampleKind, 2);
             EXPECT_EQ(anime.m_wSampleStart, 5);
             ASSERT_EQ(anime.m_Frames.size(), 1u);
             EXPECT_EQ(anime.m_Frames[0].m_nFrame, 4);
             EXPECT_EQ(anime.m_Frames[0].m_nTime, 6);
             EXPECT_EQ(anime.m_Frames[0].m_bCommand, 1);
         },
         nullptr},
        {"an animation whose name holds a zero before its own is cut there", kDbAnime,
         [](Writer& w) { w.I32(3).I16(7).U8(2).I16(5).I32(1).I32(5).U8('a').U8('b').U8(0).U8('c').U8(0).I32(0); },
         [](Writer& w) { AppendAnime(w, 680, "b"); },
         [](cDatabase& db) {
             // The stored length is 5: 'a', 'b', 0, 'c', 0. The name ends at the first zero, but
             // all five bytes are used up, or the frame count after them would be read from the
             // wrong place.
             EXPECT_EQ(db.m_Animes[0].m_strName, "ab");
             EXPECT_TRUE(db.m_Animes[0].m_Frames.empty());
             EXPECT_EQ(db.m_Animes[1].m_strName, "b");
         },
         nullptr},
        {"an animation whose name lacks its zero", kDbAnime,
         [](Writer& w) { w.I32(3).I16(7).U8(2).I16(5).I32(1).I32(2).U8('a').U8('b').I32(0); },
         [](Writer& w) { AppendAnime(w, 680, "b"); }, nullptr, "no terminating zero"},
        {"an animation with a name of length 0", kDbAnime,
         [](Writer& w) { w.I32(3).I16(7).U8(2).I16(5).I32(1).I32(0).I32(0); },
         [](Writer& w) { AppendAnime(w, 680, "b"); }, nullptr, "bad string length"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The header announces two records, and the two functions add one each without a header of
        // their own.
        Writer w = Writer::List(680, 2);
        c.first(w);
        c.second(w);
        WriteBytes("forms.dat", w.bytes);
        cDatabase db;
        const int loaded = db.LoadList(c.which, "forms.dat");
        if (c.fault) {
            EXPECT_EQ(loaded, 0);
            EXPECT_NE(db.LastError().find(c.fault), std::string::npos) << db.LastError();
            // Each expected text names the cause, so a load that fails for some other reason does
            // not pass.
            continue;
        }
        ASSERT_EQ(loaded, 1) << db.LastError();
        c.check(db);
        // The second record was found where the first ended: it saves as it was written.
        Writer alone = Writer::List(680, 1);
        // The same second record in a file of its own shows how it saves when nothing stands in
        // front of it.
        c.second(alone);
        WriteBytes("second.dat", alone.bytes);
        cDatabase single;
        ASSERT_EQ(single.LoadList(c.which, "second.dat"), 1) << single.LastError();
        ASSERT_EQ(db.SaveList(c.which, "both.dat"), 1);
        ASSERT_EQ(single.SaveList(c.which, "one.dat"), 1);
        // Both files start with eight bytes of version and count, which differ in the count. From
        // byte 8 on the single file is one record, and that has to be the tail of the file with
        // two. Comparing the sizes first keeps the start of the tail inside the larger file.
        const Bytes both = ReadBytes("both.dat"), one = ReadBytes("one.dat");
        EXPECT_TRUE(both.size() > one.size() - 8 &&
                    std::equal(one.begin() + 8, one.end(), both.end() - static_cast<long>(one.size() - 8)));
    }
}

// ---------------------------------------------------------------- kind tables

TEST_F(DatabaseTest, EffectKindTablesGiveLabelsRangesAndDefaults)
{
    // The descriptor looked up by kind and parameter, and what it should hold. Parameters are
    // numbered from 1 here, not from 0 as in m_nParams.
    struct Case {
        const ParamDescriptor& descriptor;
        const char* label;
        int minimum, maximum, defaultValue;
    } cases[] = {
        {CharaEffectParamDesc(kCharaEffectRotateA, 3), "終了角度", 0, 9999, 1440},
        {ScrEffectParamDesc(kScrEffectMove, 2), "開始座標X(dot)", -640, 640, 0},
        {CharaEffectParamDesc(kCharaEffectWaveH, 5), "波の粗さ(dot)", 1, 4, 2},
        {CharaEffectParamDesc(kCharaEffectColor, 4), "色", 16, 207, 16},
        {ScrEffectParamDesc(kScrEffectLens, 5), "ズレY(dot)", -240, 240, 0},
        {ScrEffectParamDesc(kScrEffectMosaic, 3), "終了強度", 1, 240, 60},
        {CharaEffectParamDesc(kCharaEffectBlink, 3), "", 0, 0, 0},
        {CharaEffectParamDesc(kCharaEffectNone, 1), "", 0, 0, 0},
        {CharaEffectParamDesc(kCharaEffectKindCount, 1), "", 0, 0, 0},
        {ScrEffectParamDesc(kScrEffectBlink, 6), "", 0, 0, 0},
    };
    // The last four cases ask for something that does not exist: a parameter the kind does not
    // use, the kind for no effect, a kind past the last, and a sixth parameter. They must still
    // give a descriptor, with 0 for both limits and the default.
    for (const Case& c : cases) {
        EXPECT_EQ(c.descriptor.label, Sjis(c.label));
        EXPECT_EQ(c.descriptor.minimum, c.minimum) << c.label;
        EXPECT_EQ(c.descriptor.maximum, c.maximum) << c.label;
        EXPECT_EQ(c.descriptor.defaultValue, c.defaultValue) << c.label;
    }
    // Parameter 1 of every kind is the run time.
    for (int k = 1; k < kCharaEffectKindCount; ++k)
        EXPECT_EQ(CharaEffectParamDesc(k, 1).label, Sjis("実行時間(1/10s)")) << k;
    // Starts at 1, since kind 0 has no parameters, and stops before the count, which is not a kind
    // itself.
    for (int k = 1; k < kScrEffectKindCount; ++k)
        EXPECT_EQ(ScrEffectParamDesc(k, 1).label, Sjis("実行時間(1/10s)")) << k;

    // Kinds start at 1 and the names at 0, so the name of a kind is found at kind - 1. The index
    // count - 1 is then one past the last name and holds the entry that ends the table.
    EXPECT_EQ(CharaEffectKindNames[kCharaEffectBurst - 1], Sjis("破裂"));
    EXPECT_EQ(CharaEffectKindNames[kCharaEffectBlur - 1], Sjis("ぼかし"));
    EXPECT_EQ(std::string(CharaEffectKindNames[kCharaEffectKindCount - 1]), "");
    EXPECT_EQ(ScrEffectKindNames[kScrEffectShakeV - 1], Sjis("振動（縦）"));
    EXPECT_EQ(std::string(ScrEffectKindNames[kScrEffectKindCount - 1]), "");
    // The notes are found in the same way as the names, at kind - 1, and their table has a closing
    // entry too.
    EXPECT_EQ(CharaEffectNotes[kCharaEffectRotateB - 1],
              Sjis("Direct3D有効時：回転Aと回転Bは同じ\nDirect3D無効時：やや遅い。巨大キャラには描画精度重視"));
    EXPECT_EQ(ScrEffectNotes[kScrEffectMosaic - 1],
              Sjis("Direct3D有効時：遅過ぎ\nDirect3D無効時：画面が16bit色以上だと遅過ぎ"));
    EXPECT_EQ(std::string(ScrEffectNotes[kScrEffectKindCount - 1]), "");
    // Directions start at 0, so this table takes the direction itself as index, without the - 1 of
    // the effect tables. Its closing entry is at the count.
    EXPECT_EQ(SwordDirectionNames[kSwordBack], Sjis("後"));
    EXPECT_EQ(std::string(SwordDirectionNames[kSwordDirectionCount]), "");
}

} // namespace
