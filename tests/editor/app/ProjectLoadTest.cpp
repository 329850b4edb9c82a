/*
 * Runs the editor's project load and start-up against a real folder on disk, made anew for each
 * test. ProjectFolderTest copies the template into a temporary folder, answers message boxes from
 * a script and loads into its own globals through FakeImages, which records picture requests
 * instead of decoding them. A typical test calls MakeData, spoils a file or a setting, then calls
 * Load or EditorMain and compares the boxes, files and globals left behind. The validation context
 * is shared beyond a test's own objects, so the test that changes it puts it back.
 */
#include "app/EditorStartup.h"
#include "app/ProjectLoad.h"
#include "data/ProjectFolders.h"
#include "data/EditorGlobals.h"
#include "data/ValidationSetup.h"
#include "framework/FileProblem.h"
#include "framework/Log.h"
#include "framework/MessageBox.h"
#include "framework/Path.h"
#include "framework/ShiftJis.h"
#include "framework/SingleInstance.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// An empty type for the window parameter of EditorGlobals, so the project data can be had without
// any real window.
struct NoWindows {};
using Globals = EditorGlobals<NoWindows>;

// 既に起動しています
const char* const kAlreadyRunning = "\x8A\xF9\x82\xC9\x8BN\x93\xAE\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7";
// が読み込めません！
const char* const kCannotRead = "\x82\xAA\x93\xC7\x82\xDD\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1\x81I";
// パレットの生成に失敗！
const char* const kPaletteFailed = "\x83p\x83\x8C\x83" "b\x83g\x82\xCC\x90\xB6\x90\xAC\x82\xC9\x8E\xB8\x94s\x81I";
// 「default」フォルダから
const char* const kCopyHint = "\x81u" "default\x81v\x83t\x83H\x83\x8B\x83_\x82\xA9\x82\xE7";
// プロジェクトのロードに失敗しました！
const char* const kProjectFailed = "\x83v\x83\x8D\x83W\x83" "F\x83N\x83g\x82\xCC\x83\x8D\x81[\x83h\x82\xC9\x8E\xB8"
                                   "\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81I";

// Picture store that decodes nothing. A picture fails when its file is in unreadable, compared as
// the exact string the load passes, so entries need the project's backslash form. The lists add up
// over several loads until a test clears them; only the special bitmaps are cleared by
// ResetCharaExc.
class FakeImages : public IEditorImages {
public:
    std::set<std::string> unreadable;
    bool readerTells = false;  // an unreadable picture has its reader's box, as the real reader's
    std::vector<int32_t> loaded, released, filled;
    // While false, TryLoadSlots answers false for each picture, which leaves them to LoadSlot one
    // by one.
    bool readsAhead = false;
    std::vector<int32_t> readAhead, askedInTurn;

    // Gives one answer per picture in the order asked. A failure here shows no box, because it
    // does not go through Refuse; the box belongs to the later read in turn.
    std::vector<bool> TryLoadSlots(const std::vector<std::pair<int32_t, BitmapLoadDesc>>& pictures) override
    {
        std::vector<bool> read;
        for (const auto& [slot, desc] : pictures) {
            read.push_back(readsAhead && !unreadable.count(desc.file));
            if (read.back())
                readAhead.push_back(slot);
        }
        return read;
    }
    std::vector<SheetCopy> copies;
    std::vector<std::pair<size_t, BitmapLoadDesc>> special;
    size_t specialSlots = 0;

    bool LoadSlot(int32_t slot, const BitmapLoadDesc& desc) override
    {
        // Noted before the check, so askedInTurn holds failed slots as well, while loaded holds
        // only those that succeeded.
        askedInTurn.push_back(slot);
        if (unreadable.count(desc.file))
            return Refuse(desc);
        loaded.push_back(slot);
        return true;
    }
    // Returns false in both modes; readerTells only decides whether a box comes first. This box
    // puts kCannotRead straight after the file name, while the load's own box has a space between,
    // and so a test can tell who spoke.
    bool Refuse(const BitmapLoadDesc& desc)
    {
        if (readerTells)
            ErrMesBox((desc.file + kCannotRead + "\nwhy").c_str());
        return false;
    }
    void ReleaseSlot(int32_t slot) override { released.push_back(slot); }
    void FillSlot(int32_t slot, int32_t) override { filled.push_back(slot); }
    void CopySlot(const SheetCopy& copy) override { copies.push_back(copy); }
    void ResetCharaExc(size_t count) override
    {
        specialSlots = count;
        special.clear();
    }
    bool LoadCharaExc(size_t slot, const BitmapLoadDesc& desc) override
    {
        if (unreadable.count(desc.file))
            return Refuse(desc);
        special.emplace_back(slot, desc);
        return true;
    }
};

// Writes the start of an 8-bit BMP: 54 header bytes, zero but for "BM", then 256 entries of blue,
// green, red and a spare byte, 1078 bytes in all. The shade goes into green, so two tables written
// with different shades can be told apart after loading.
void WriteColourTable(const char* path, uint8_t shade)
{
    std::vector<unsigned char> bytes(54, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    for (int i = 0; i < 256; ++i) {
        const uint8_t value = i == 9 ? 15 : static_cast<uint8_t>(i);  // entry 9 has the colour of entry 15
        bytes.insert(bytes.end(), {value, shade, value, 0});
    }
    WriteBytes(path, bytes);
}

// A project folder: "default\" from the template, "data\" copied from it, the colour tables.
class ProjectFolderTest : public ::testing::Test {
protected:
    // XDG_RUNTIME_DIR points into the test's folder, so runtime files kept there do not meet those
    // of the user's own session.
    void SetUp() override
    {
        fs::copy(PELLICOR_DEFAULT_DIR, "default", fs::copy_options::recursive);
        setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
    }
    // Makes a complete project. The yes is queued before CreateDefaultData asks its question, and
    // the boxes are cleared at the end so that a test counts only its own. A failed ASSERT_TRUE
    // leaves just this helper, not the calling test.
    void MakeData()
    {
        boxes.Answer(IDYES);
        ASSERT_TRUE(CreateDefaultData(nullptr));
        CreateProjectFolders();
        WriteColourTable("bmp/plt/Palette.bmp", 1);
        WriteColourTable("bmp/plt/Palette2.bmp", 2);
        boxes.Clear();
    }
    bool Load() { return LoadProject(project, images); }
    // Searches the raw bytes of the box texts, so a Japanese part must be given in Shift-JIS, as
    // the constants above are.
    bool Shown(const std::string& part) const
    {
        for (const auto& box : boxes.Boxes())
            if (box.text.find(part) != std::string::npos)
                return true;
        return false;
    }

    // Members are built in this order and destroyed in reverse: the folder exists before anything
    // else and goes last, and globals exists before project is made from it.
    TempDir dir;
    ScriptedMessageBoxes boxes;
    Globals globals;
    EditorProject project = EditorProject::Of(globals);
    FakeImages images;
};

TEST_F(ProjectFolderTest, ATemplateProjectLoads)
{
    MakeData();
    ASSERT_TRUE(Load());
    EXPECT_TRUE(boxes.Boxes().empty());
    const EditorPalettes& palettes = EditorColourTables();
    // Colours are held as 0x00BBGGRR. Entry 3 was written as blue 3, green 1, red 3, which gives
    // 0x00030103; the second table differs only in its green of 2.
    EXPECT_EQ(palettes.editor[3], 0x00030103u);
    EXPECT_EQ(palettes.second[3], 0x00030203u);
    // Entries 9 and 15 have the same colour, and the lower index is the one expected.
    EXPECT_EQ(palettes.opaqueIndex, 9);
    EXPECT_EQ(palettes.transColour, palettes.editor[0]);
    // Every slot but the two empty backgrounds, then the pick sheets composed.
    EXPECT_EQ(images.loaded.size(), 31u);
    EXPECT_EQ(images.released, (std::vector<int32_t>{kSlotStageBack, kSlotWorldBack}));
    EXPECT_EQ(images.filled, (std::vector<int32_t>{29, 30, 31, 32}));
    EXPECT_EQ(images.copies.size(), 1u + 8 + 8 + 120 + 1);
    // Each special bitmap entry takes two slots, one for the picture as stored and one for its
    // mirror image.
    EXPECT_EQ(images.specialSlots, 2 * globals.database.m_BmpCharaExcs.size());
    // Loading a project opens no stage; that is left to ReopenLastStage.
    EXPECT_EQ(globals.stageEditState.m_bStageOpen, 0);
    for (const char* folder : kProjectFolders)
        EXPECT_TRUE(PathExists(folder)) << folder;
}

TEST_F(ProjectFolderTest, AMissingOrDamagedFileStopsTheLoadNamingIt)
{
    enum Spoil { kRemoved, kCutShort, kPipe, kHuge };  // a pipe without a writer: never waited on
    struct Case {
        const char* file;     // Linux path below the project folder
        Spoil spoil;
        const char* message;  // a part of the box shown
        const char* reason = "";  // its last line, where the palette's box gives one
    };
    const Case cases[] = {
        {"data/GValInfo.dat", kRemoved, "data\\GValInfo.dat"},
        {"data/database/Anime.dat", kRemoved, "Anime.dat"},
        {"data/database/Sound.dat", kCutShort, "Sound.dat"},
        {"data/System.dat", kCutShort, "data\\System.dat"},
        {"data/System.dat", kPipe, "data\\System.dat"},
        {"data/CommonPalette.vekc", kRemoved, "data\\CommonPalette.vekc"},
        {"data/PrjOption.dat", kCutShort, "data\\PrjOption.dat"},
        {"data/WorldMap.dat", kRemoved, "data\\WorldMap.dat"},
        {"bmp/plt/Palette.bmp", kRemoved, "bmp\\plt\\Palette.bmp", "ファイルまたはフォルダがありません"},
        {"bmp/plt/Palette.bmp", kPipe, "bmp\\plt\\Palette.bmp", "通常のファイルではありません"},
        {"bmp/plt/Palette.bmp", kHuge, "bmp\\plt\\Palette.bmp", "ファイルが大きすぎます"},
        {"bmp/plt/Palette2.bmp", kCutShort, "bmp\\plt\\Palette2.bmp"},
        {"bmp/plt/Palette2.bmp", kPipe, "bmp\\plt\\Palette2.bmp"},
    };
    for (const Case& c : cases) {
        // Data must be gone before MakeData, since CreateDefaultData copies the template only when
        // no data folder exists. Otherwise the damage of the case before would stay.
        fs::remove_all("data");
        MakeData();
        // Half a file keeps a sound beginning: Palette2.bmp shrinks from 1078 to 539 bytes, which
        // leaves the whole header and 121 full colours of 256.
        if (c.spoil == kCutShort)
            fs::resize_file(c.file, fs::file_size(c.file) / 2);
        else if (c.spoil == kHuge)
            fs::resize_file(c.file, uint64_t{4} << 30);  // no blocks: at once
        else
            fs::remove(c.file);
        // The ordinary file was removed by the last branch above, as mkfifo fails on a name
        // already in use.
        if (c.spoil == kPipe) {
            ASSERT_EQ(::mkfifo(c.file, 0600), 0) << c.file;
        }
        EXPECT_FALSE(Load()) << c.file;
        EXPECT_TRUE(Shown(c.message)) << c.file;
        // The two colour tables lie outside data, so the hint to copy from the template does not
        // fit them and the palette's own message is expected.
        const bool paletteFile = std::string(c.file).find("plt") != std::string::npos;
        EXPECT_TRUE(Shown(paletteFile ? kPaletteFailed : kCopyHint)) << c.file;
        // Cases without a reason are checked only for the parts above; the others must match the
        // first box from start to end.
        if (*c.reason) {
            // Not found only when it is not there.
            const char* const what = c.spoil == kRemoved ? " が見つかりません！\n" : " が読み込めません！\n";
            EXPECT_EQ(SjisToUtf8(boxes.Boxes().front().text),
                      "パレットの生成に失敗！\n" + std::string(c.message) + what + c.reason);
        }
        // MakeData writes the colour tables again in the next round. A pipe left there could keep
        // that write waiting for a reader, and removing data does not clear bmp.
        fs::remove(c.file);
    }
}

TEST_F(ProjectFolderTest, AnUnreadableSheetStopsTheLoadButABackgroundDoesNot)
{
    MakeData();
    // A background may be missing without a word: the load succeeds and shows no box.
    globals.worldMap.m_strBackPicture = "bmp\\back\\Gone.bmp";
    images.unreadable = {"bmp\\back\\Gone.bmp"};
    EXPECT_TRUE(Load());
    EXPECT_TRUE(boxes.Boxes().empty());
    // Mark.bmp is one of the editor's own sheets, so the same kind of failure now ends the load.
    images.unreadable.insert("bmp\\Mark.bmp");
    EXPECT_FALSE(Load());
    EXPECT_TRUE(Shown(std::string("bmp\\Mark.bmp ") + kCannotRead));
}

// What is read ahead is not read again; a picture that fails there, or lies outside the
// project, is read in its turn, and the first sheet that fails ends the load with its box.
TEST_F(ProjectFolderTest, PicturesReadAheadAreNotReadAgain)
{
    MakeData();
    images.readsAhead = true;
    // The stage background points above the project folder and is unreadable too. The load asks
    // for it in its turn, gets a refusal and still succeeds, because it is only a background.
    globals.stage.m_Backgrounds.resize(1);
    globals.stage.m_Backgrounds[0].m_strPicture = "..\\Outside.bmp";
    images.unreadable = {"..\\Outside.bmp"};
    ASSERT_TRUE(Load());
    // The same 31 pictures that a plain template load reads one by one.
    EXPECT_EQ(images.readAhead.size(), 31u);
    EXPECT_EQ(images.askedInTurn, (std::vector<int32_t>{kSlotStageBack}));
    EXPECT_TRUE(boxes.Boxes().empty());

    images.readAhead.clear();
    images.askedInTurn.clear();
    // Two sheets fail ahead, but the load ends at the first one it retries, Item.bmp. Mark.bmp is
    // never asked for in turn, and there is one box, not two.
    images.unreadable.insert({"bmp\\Mark.bmp", "bmp\\Item.bmp"});
    EXPECT_FALSE(Load());
    EXPECT_EQ(images.askedInTurn, (std::vector<int32_t>{kSlotStageBack, kSlotItem}));
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_TRUE(Shown(std::string("bmp\\Item.bmp ") + kCannotRead));
}

TEST_F(ProjectFolderTest, SpecialBitmapsAreReadAsStoredAndMirrored)
{
    // Entry i owns slots 2i and 2i + 1, so four entries need 8 slots. Entry 0 is skipped and entry
    // 2 has no file name, which leaves two reads each for entries 1 and 3.
    CheckedVector<cEdBmpCharaExc> entries(4);
    entries[0].m_strFileName = "bmp\\chara_sp\\Zero.bmp";  // entry 0 is never read
    entries[1].m_strFileName = "bmp\\chara_sp\\One.bmp";
    entries[3].m_strFileName = "bmp\\chara_sp\\Big.bmp";
    entries[3].m_bGiant = 1;
    entries[3].m_nGiantSize = 3;
    ASSERT_TRUE(LoadCharaExcBitmaps(images, entries));
    EXPECT_EQ(images.specialSlots, 8u);
    ASSERT_EQ(images.special.size(), 4u);
    EXPECT_EQ(images.special[0].first, 2u);
    // The odd slot is the mirrored read. An ordinary bitmap is mirrored in pieces 32 wide, a giant
    // one of size 3 in pieces of 3 * 32 = 96.
    EXPECT_EQ(images.special[1].second.mirrorWidth, 32);
    EXPECT_EQ(images.special[3].first, 7u);
    EXPECT_EQ(images.special[3].second.mirrorWidth, 96);
    images.unreadable = {"bmp\\chara_sp\\One.bmp"};
    EXPECT_FALSE(LoadCharaExcBitmaps(images, entries));
    EXPECT_TRUE(Shown("bmp\\chara_sp\\One.bmp"));
}

// A picture that cannot be read is told once: by its reader with the reason, or, where the
// reader said nothing, by the load.
TEST_F(ProjectFolderTest, AnUnreadablePictureIsToldOnce)
{
    MakeData();
    CheckedVector<cEdBmpCharaExc> entries(2);
    entries[1].m_strFileName = "bmp\\chara_sp\\One.bmp";
    // When the load itself speaks, a special bitmap has its own wording, different from that of a
    // sheet.
    const std::string chara = std::string("bmp\\chara_sp\\One.bmp ") +
                              "\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x81I";  // の読み込みに失敗！
    const struct {
        bool readerTells;
        bool sheet;  // an image of the set, else a special bitmap
        std::string box;
    } cases[] = {
        {true, true, std::string("bmp\\Block.bmp") + kCannotRead + "\nwhy"},
        {false, true, std::string("bmp\\Block.bmp ") + kCannotRead},
        {true, false, std::string("bmp\\chara_sp\\One.bmp") + kCannotRead + "\nwhy"},
        {false, false, chara},
    };
    for (const auto& c : cases) {
        boxes.Clear();
        images.readerTells = c.readerTells;
        images.unreadable = {c.sheet ? "bmp\\Block.bmp" : "bmp\\chara_sp\\One.bmp"};
        EXPECT_FALSE(c.sheet ? Load() : LoadCharaExcBitmaps(images, entries));
        // Exactly one box, compared as a whole below: the load must add nothing once the reader
        // has told the reason.
        ASSERT_EQ(boxes.Boxes().size(), 1u) << c.box;
        EXPECT_EQ(boxes.Boxes()[0].text, c.box);
    }
}

TEST_F(ProjectFolderTest, DataComesFromTheTemplateOnlyWhenTheUserAgrees)
{
    // After a no, nothing is created, not even an empty data folder, and the question can be asked
    // again.
    boxes.Answer(IDNO);
    EXPECT_FALSE(CreateDefaultData(nullptr));
    EXPECT_FALSE(fs::exists("data"));
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    boxes.Answer(IDYES);
    EXPECT_TRUE(CreateDefaultData(nullptr));
    EXPECT_TRUE(fs::exists("data/database/Anime.dat"));
    boxes.Clear();
    EXPECT_TRUE(CreateDefaultData(nullptr));  // data exists: no question
    // With no template there is nothing to offer, so the call fails without asking. The boxes were
    // last cleared before the call with data present, so the check at the end covers both silent
    // calls.
    fs::remove_all("data");
    fs::remove_all("default");
    EXPECT_FALSE(CreateDefaultData(nullptr));
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(ProjectFolderTest, TheStageTemplateIsCopiedOnlyWhenDataHasNone)
{
    MakeData();
    // The copy made by MakeData already holds a stage template, so the folder is emptied first.
    fs::remove_all("data/vekm");
    fs::create_directories("data/vekm");
    // A template with the older ending _500 counts as present and keeps the _680 one from being
    // copied.
    fs::copy_file("default/vekm/Default.vekm_680", "data/vekm/Default.vekm_500");
    SupplyDefaultStageTemplate();
    EXPECT_FALSE(fs::exists("data/vekm/Default.vekm_680"));
    fs::remove("data/vekm/Default.vekm_500");
    SupplyDefaultStageTemplate();
    EXPECT_TRUE(fs::exists("data/vekm/Default.vekm_680"));
}

// The template copied into data/vekm at the start is the editor's own write: a link planted
// in its place, to a file outside or to none, is not written through; the place outside gets
// nothing and the refusal is told once with its reason.
TEST_F(ProjectFolderTest, TheStageTemplateIsNotCopiedThroughALink)
{
    MakeData();
    const std::string outside = dir.Path() + ".outside";
    // The outside folder lies beside the temporary one, not in it, so it needs its own removal;
    // the destructor does this even when an ASSERT leaves the test early.
    struct Removed {
        std::string path;
        ~Removed() { fs::remove_all(path); }
    } removed{outside};
    fs::permissions("default/vekm/Default.vekm_680", fs::perms::owner_exec, fs::perm_options::add);
    // The three links lead to a missing file in an outside subfolder, to a missing file in the
    // outside folder itself, and to a missing neighbour. The last is relative, so it resolves
    // beside the link, in data/vekm.
    const std::pair<std::string, const char*> links[] = {
        {outside + "/autostart/x.desktop", "the file is a link that leads outside the project folder"},
        {outside + "/x.desktop", "the file is a link that leads outside the project folder"},
        {"Soon.vekm_680", "the file is a symbolic link to no file"},
    };
    for (const auto& [to, reason] : links) {
        SCOPED_TRACE(to);
        fs::remove_all(outside);
        fs::create_directories(outside + "/autostart");
        fs::remove("data/vekm/Default.vekm_680");
        fs::create_symlink(to, "data/vekm/Default.vekm_680");
        // A problem once told is not told again, and the first two cases give the same text.
        // Without this reset the second round would show no box.
        ForgetToldFileProblems();
        boxes.Clear();
        SupplyDefaultStageTemplate();
        // The second call is deliberate: it meets the same refusal and must not add a second box.
        SupplyDefaultStageTemplate();
        EXPECT_TRUE(fs::is_empty(outside + "/autostart"));
        // The one entry allowed is the autostart folder made above.
        EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
        EXPECT_FALSE(fs::exists("data/vekm/Soon.vekm_680"));
        // exists follows a link while is_symlink looks at the link itself, so this proves that the
        // link was neither replaced nor removed.
        EXPECT_TRUE(fs::is_symlink("data/vekm/Default.vekm_680"));
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_NE(boxes.Boxes()[0].text.find(std::string("data\\vekm\\Default.vekm_680: ") + reason), std::string::npos)
            << boxes.Boxes()[0].text;
    }
}

// The project's folders are made inside it only: with user_data a link to a folder outside,
// its folders are not made there (the refusal goes to the log); the others are made.
TEST_F(ProjectFolderTest, NoFolderIsMadeThroughALinkOutOfTheProject)
{
    const std::string outside = dir.Path() + ".outside";
    struct Removed {
        std::string path;
        ~Removed() { fs::remove_all(path); }
    } removed{outside};
    fs::create_directories(outside);
    // The log is opened before the folders are made, or the refusals would have nowhere to go. It
    // is read back below by its bare name, as the temporary folder is the current one.
    ASSERT_EQ(CreateReportLog((dir.Path() + "/Report.txt").c_str()), 1);
    fs::create_symlink(outside, "user_data");
    CreateProjectFolders();
    EXPECT_TRUE(fs::is_empty(outside));
    // The refused folders do not stop the rest, nested ones included.
    for (const char* folder : {"e_data", "data/vekm/old_ver", "bgm"})
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
    std::ifstream in("Report.txt", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* folder : {"story", "challenge", "free", "vekr"}) {
        const std::string line =
            std::string("user_data\\") + folder + ": not made, the folder is a link that leads outside the project folder";
        EXPECT_NE(log.find(line), std::string::npos) << log;
    }
}

TEST_F(ProjectFolderTest, TheLastStageReopensOrAnEmptyOneTakesItsPlace)
{
    MakeData();
    globals.stage.m_nUndoCount = 2;
    // An empty path means no last stage: the call returns false and opens nothing.
    EXPECT_FALSE(ReopenLastStage(project, ""));
    EXPECT_EQ(globals.stageEditState.m_bStageOpen, 0);

    // A stage that is gone also returns false, but leaves an empty stage of 32 by 32 with no path,
    // so that a later save cannot be taken for the lost file.
    EXPECT_FALSE(ReopenLastStage(project, "data\\vekm\\Gone.vekm_680"));
    EXPECT_EQ(globals.stage.m_nWidth, 32);
    EXPECT_EQ(globals.stage.m_nHeight, 32);
    EXPECT_EQ(globals.stageEditState.m_strStagePath, "");

    // A path stored in the form of a relative path below the project comes back in the
    // project's own form.
    EXPECT_TRUE(ReopenLastStage(project, ".\\data\\vekm\\Default.vekm_680"));
    EXPECT_EQ(globals.stageEditState.m_bStageOpen, 1);
    EXPECT_EQ(globals.stageEditState.m_strStagePath, "data\\vekm\\Default.vekm_680");
    // The undo limit must agree with the count the stage holds after loading.
    EXPECT_EQ(globals.stageEditState.UndoLimit(), globals.stage.m_nUndoCount);
}

// The palettes read after the database are checked against its list sizes: a sound the
// project's list holds stays, whatever the size of a list no file was read into.
TEST_F(ProjectFolderTest, ThePaletteKeepsReferencesToEveryEntryOfTheDatabase)
{
    MakeData();
    // CurrentValidationContext gives a reference to shared state, so a copy is kept here and put
    // back at the end for later tests.
    const ValidationContext saved = CurrentValidationContext();
    {
        cDatabase database;
        ASSERT_EQ(database.LoadDatabases(), 1);
        // Four sounds make 3 the highest valid index, which is the one the new item uses.
        database.m_Sounds.resize(4);
        ASSERT_EQ(database.SaveList(kDbSound, DatabaseFileNames[kDbSound]), 1);
        // The sizes are filled in before the palette is loaded and saved, so that the reference to
        // sound 3 is within the list while the file is being prepared.
        FillValidationContext(CurrentValidationContext(), database);
        cPalette palette;
        ASSERT_EQ(palette.Load(kCommonPaletteFile), 1);
        cEdItem item;
        item.m_wSound = 3;
        palette.m_Items.push_back(item);
        ASSERT_EQ(palette.Save(kCommonPaletteFile), 1);
    }
    // An empty context makes the load fill in the sizes itself. If it checked the palette before
    // that, sound 3 would not match the list it came from.
    CurrentValidationContext() = ValidationContext();
    ASSERT_TRUE(Load());
    ASSERT_EQ(globals.commonPalette.m_Items.size(), 3u);
    EXPECT_EQ(globals.commonPalette.m_Items[2].m_wSound, 3);
    CurrentValidationContext() = saved;
}

// Stands in for the windows and the message loop. The loop returns 0 at once, so EditorMain runs
// from start to finish, and the counters show how far it came.
class FakeShell : public IEditorShell {
public:
    FakeImages images;
    int windowsCreated = 0;
    int loops = 0;
    IEditorImages& Images() override { return images; }
    bool CreateWindows() override
    {
        ++windowsCreated;
        return true;
    }
    int RunMessageLoop() override
    {
        ++loops;
        return 0;
    }
};

TEST_F(ProjectFolderTest, StartUpWithoutAProjectFailsWithoutAWindow)
{
    // Without a template there is no data and no question, so start-up ends silently, though its
    // log has been written.
    fs::remove_all("default");
    FakeShell shell;
    EXPECT_EQ(EditorMain(project, shell), kEditorExitStartupFailed);
    EXPECT_EQ(shell.windowsCreated, 0);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_TRUE(fs::exists("Report_Editor.txt"));
}

TEST_F(ProjectFolderTest, AFailedProjectLoadForgetsTheLastStage)
{
    MakeData();
    fs::remove("bmp/plt/Palette.bmp");
    globals.editConfig.m_strLastStage = "data\\vekm\\Default.vekm_680";
    // The last stage has to be in the file, because the check below reads the file again rather
    // than the globals.
    ASSERT_TRUE(globals.editConfig.Save(kEditConfigFile));
    FakeShell shell;
    EXPECT_EQ(EditorMain(project, shell), kEditorExitStartupFailed);
    EXPECT_TRUE(Shown(kPaletteFailed));
    EXPECT_TRUE(Shown(kProjectFailed));
    cEditConfig written;
    ASSERT_TRUE(written.Load(kEditConfigFile));
    EXPECT_EQ(written.m_strLastStage, "");
    EXPECT_EQ(shell.windowsCreated, 0);
}

TEST_F(ProjectFolderTest, AFullRunSavesTheLastStageAndTheVariableNames)
{
    MakeData();
    FakeShell shell;
    globals.editConfig.m_strLastStage = "data\\vekm\\Default.vekm_680";
    ASSERT_TRUE(globals.editConfig.Save(kEditConfigFile));
    // Cleared in memory after the save, so the stage can come back only if EditorMain reads the
    // configuration file.
    globals.editConfig.m_strLastStage.clear();
    EXPECT_EQ(EditorMain(project, shell), kEditorExitNormal);
    EXPECT_EQ(shell.windowsCreated, 1);
    EXPECT_EQ(shell.loops, 1);
    EXPECT_EQ(globals.stageEditState.m_bStageOpen, 1);
    cEditConfig written;
    ASSERT_TRUE(written.Load(kEditConfigFile));
    EXPECT_EQ(written.m_strLastStage, "data\\vekm\\Default.vekm_680");
    std::ifstream report("Report_Editor.txt");
    std::string first;
    std::getline(report, first);
    EXPECT_EQ(first, "App : ver 680");
}

TEST_F(ProjectFolderTest, ASecondCopyStopsAtTheLock)
{
    MakeData();
    // Holds the editor's lock under the same name EditorMain uses, and keeps it until the test
    // ends, so the start below meets a running copy.
    cSingleInstance running("\x83G\x83" "f\x83" "B\x83^\x81[");  // エディター
    ASSERT_EQ(running.Acquire(), cSingleInstance::Result::Held);
    const std::string runningLog = "App : ver 680\nthe running copy's line\n";
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // EditorMain opens the log.
    std::ofstream("Report_Editor.txt") << runningLog;
    FakeShell shell;
    EXPECT_EQ(EditorMain(project, shell), kEditorExitStartupFailed);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, kAlreadyRunning);
    EXPECT_EQ(shell.windowsCreated, 0);
    // The running copy's log stays whole; the second copy's lines follow.
    std::ifstream in("Report_Editor.txt");
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // rfind from position 0 matches only at the very start, so this asks whether the log still
    // begins with the running copy's text.
    EXPECT_EQ(log.rfind(runningLog, 0), 0u) << log;
    // The lock is the user's, whatever the project.
    EXPECT_NE(log.find("End : failure: another copy of the editor runs for this user (one at a time, whatever its "
                       "project) (exit 1)\n",
                       runningLog.size()),
              std::string::npos)
        << log;
}

TEST_F(ProjectFolderTest, ALockThatCannotBeMadeIsNoRunningCopy)
{
    MakeData();
    // A link in the lock's place: the lock cannot be made, and no copy runs.
    const std::string lock = SingleInstancePath("\x83G\x83" "f\x83" "B\x83^\x81[");  // エディター
    // The link's target does not exist. ELOOP, expected in the log below, is what Linux reports
    // when a file is opened with links refused.
    ASSERT_EQ(symlink((dir.Path() + "/elsewhere").c_str(), lock.c_str()), 0);
    FakeShell shell;
    EXPECT_EQ(EditorMain(project, shell), 0);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(shell.loops, 1);
    std::ifstream report("Report_Editor.txt");
    const std::string text((std::istreambuf_iterator<char>(report)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(lock + ": " + std::strerror(ELOOP) + "; running without the one-copy guard"), std::string::npos)
        << text;
    // The lock was not created through the link either.
    EXPECT_FALSE(fs::exists(dir.Path() + "/elsewhere"));
}

} // namespace

// While saves are held (nested too), the configuration file is not written; when the last
// hold ends it is written once, with the configuration as it stands then.
TEST_F(ProjectFolderTest, HeldConfigurationSavesWriteTheFileOnceAtTheEnd)
{
    // MakeData is not called here, so the folder is made by hand.
    fs::create_directories("e_data");
    cEditConfig config;
    // Reads the file afresh at each call, and "(none)" stands for a file that could not be loaded,
    // here one not yet written.
    auto written = [] {
        cEditConfig read;
        return read.Load(kEditConfigFile) ? read.m_strLastStage : std::string("(none)");
    };
    {
        EditConfigSavesHeld outer;
        config.m_strLastStage = "first";
        EXPECT_EQ(SaveEditConfig(config), kEditConfigSaveHeld);
        {
            EditConfigSavesHeld inner;
            config.m_strLastStage = "second";
            EXPECT_EQ(SaveEditConfig(config), kEditConfigSaveHeld);
        }
        // The inner hold has ended, but the outer one still counts, so there is no file yet.
        EXPECT_EQ(written(), "(none)");
        config.m_strLastStage = "third";
        SaveEditConfig(config);
        // Changed after the last SaveEditConfig and still written, so the hold works on config
        // itself and not on a copy. config must therefore outlive the outermost hold, as it does
        // here by being declared first.
        config.m_strLastStage = "after the last save";
    }
    EXPECT_EQ(written(), "after the last save");
    config.m_strLastStage = "unheld";
    EXPECT_EQ(SaveEditConfig(config), kEditConfigSaved);
    EXPECT_EQ(written(), "unheld");
}
