/*
 * Exercises the path layer that stands between project data, whose names are Shift-JIS with
 * backslashes, and a Linux file system with slashes and exact case. The tests go from pure text
 * helpers to lookups on disk, then to the rules on which files data may open, where logs may open
 * and what the programs may write. Those that need files build them below a TempDir, whose folder
 * is also the current folder that relative names start from. A test that changes into a project
 * folder makes that the project root for the calls that follow, so the order of chdir and checks
 * matters. The last test covers the Shift-JIS and UTF-8 conversion the paths rest on.
 */
#include "framework/BmpLayout.h"
#include "framework/DataRecord.h"
#include "framework/Log.h"
#include "framework/Path.h"
#include "framework/ShiftJis.h"
#include "framework/audio/WaveFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// "ソ" is 83 5C in Shift-JIS: its trail byte is the byte of a backslash.
const std::string kSo = "\x83\x5C";

TEST(PathTest, StringHelpers)
{
    // The result is 1 when an extension was found and replaced or cut, and 0 when there was none;
    // then the output is still filled, with the path unchanged. A null extension takes the dot
    // away too.
    struct Case {
        std::string path;
        const char* extension;
        std::string changed;
        int result;
    };
    const Case cases[] = {
        {"data\\vekm\\a.vekm", "vekp", "data\\vekm\\a.vekp", 1},
        {"data\\vekm\\a.vekm", nullptr, "data\\vekm\\a", 1},
        {"my.folder\\file", "vekp", "my.folder\\file", 0}, // a dot in a folder is not an extension
        {"noext", "x", "noext", 0},
    };
    // Each case goes through the std::string form and the char buffer form, which must agree on
    // both result and text.
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(ChangeExtension(out, c.path, c.extension), c.result) << c.path;
        EXPECT_EQ(out, c.changed) << c.path;
        char buffer[kMaxPath];
        EXPECT_EQ(ChangeExtension(buffer, c.path.c_str(), c.extension), c.result);
        EXPECT_EQ(std::string(buffer), c.changed);
    }

    std::string p = "data\\vekm\\a.vekm";
    StripFileName(p);
    EXPECT_EQ(p, "data\\vekm\\");
    p = "name";
    StripFileName(p);
    EXPECT_EQ(p, "");
    // A search by bytes would take the 5C of the last character for the final separator and leave
    // an empty name. Read by characters, the last separator is the one after "data".
    p = "data\\" + kSo;
    StripDirectory(p);
    EXPECT_EQ(p, kSo); // the trail byte is no separator
    // The opposite slip: with the trail byte taken as a separator nothing would follow it, and the
    // whole text would stay instead of "a\".
    p = "a\\b" + kSo;
    StripFileName(p);
    EXPECT_EQ(p, "a\\");

    // The case has to match exactly here, unlike in ListFiles, which takes "a.MID" for "mid".
    EXPECT_EQ(HasExtension("a.MID", "mid"), 0);
    EXPECT_EQ(HasExtension("a.mid", "mid"), 1);
    std::string ext;
    // Only the last dot starts the extension: "a.b.ogg" gives "ogg", and cutting it leaves "a.b".
    EXPECT_EQ(GetExtension(ext, "x\\a.b.ogg"), 1);
    EXPECT_EQ(ext, "ogg");
    p = "x\\a.b.ogg";
    EXPECT_EQ(RemoveExtension(p), 1);
    EXPECT_EQ(p, "x\\a.b");
}

TEST(PathTest, RelativeAndAbsolutePaths)
{
    TempDir dir;
    std::string rel = "bgm\\song.mid";
    // A path that is relative already comes back as it was, with no ".\" put before it; only one
    // made from an absolute path gets that prefix, as checked below.
    EXPECT_EQ(MakeRelativePath(rel), 1);
    EXPECT_EQ(rel, "bgm\\song.mid");
    std::string abs = rel;
    ASSERT_EQ(MakeAbsolutePath(abs), 1);
    // The absolute form has slashes throughout, and its folder part is in Shift-JIS like the rest
    // of the stored path.
    EXPECT_EQ(abs, Utf8ToSjis(dir.Path()) + "/bgm/song.mid");
    ASSERT_EQ(MakeRelativePath(abs), 1);
    EXPECT_EQ(abs, ".\\bgm\\song.mid");
    std::string outside = "/usr/share/x";
    ASSERT_EQ(MakeRelativePath(outside), 1);
    // rfind with position 0 can only match at the start, so this is a prefix test. How many ".."
    // follow depends on how deep the temporary folder lies, so only the first is checked.
    EXPECT_EQ(outside.rfind("..\\", 0), 0u);
}

// A project folder whose name is no Shift-JIS text (other bytes, or Shift-JIS bytes on disk)
// keeps its own bytes in the paths made from the current folder: they lead back to it and
// to no other folder, even beside one named by the converted text.
TEST(PathTest, AbsolutePathsKeepTheBytesOfAProjectFolderOfAnyName)
{
    TempDir dir;
    // The first name holds bytes that no UTF-8 text has. The second is the raw pair 83 5C, whose
    // backslash is an ordinary name byte on Linux, and the third is the same character converted,
    // so the two can be mistaken for each other. The last ends in a lead byte with no trail byte,
    // right before the separator that follows it in a path.
    const std::string names[] = {"bad\xFF\xFE\x80name", kSo, SjisToUtf8(kSo), "a\x83"};
    // All folders exist before the first lookup. A path that was wrongly converted would then find
    // the file of the neighbouring folder, and the comparison of the full path shows it.
    for (const std::string& name : names) {
        std::filesystem::create_directories(name + "/data");
        WriteBytes(name + "/data/x.dat", {1});
    }
    for (const std::string& name : names) {
        const std::string folder = dir.Path() + "/" + name;
        ASSERT_EQ(::chdir(folder.c_str()), 0);
        std::string path = "data\\x.dat";
        ASSERT_EQ(MakeAbsolutePath(path), 1);
        EXPECT_EQ(ResolvePath(path), folder + "/data/x.dat") << path;
        // This file is never made: the folder's bytes have to survive also when the last part is
        // not on disk.
        std::string report = "Report.txt";
        ASSERT_EQ(MakeAbsolutePath(report), 1);
        EXPECT_EQ(ResolvePath(report), folder + "/Report.txt");
        std::string here = ".";
        ASSERT_EQ(MakeAbsolutePath(here), 1);
        EXPECT_EQ(ResolvePath(here), folder);
        // The absolute path made above goes back to the project's form, so the odd bytes of the
        // folder drop out again.
        EXPECT_EQ(MakeProjectPath(path), 1);
        EXPECT_EQ(path, "data\\x.dat");
        ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
    }
}

// The project's form of a path below it has no leading ".\"; one outside keeps its "..".
TEST(PathTest, ProjectPathsLeaveOutTheCurrentFolder)
{
    TempDir dir;
    // The first path mixes a slash form with an absolute start and comes out with backslashes
    // only. The third is in the project's form already and must pass unchanged, so applying the
    // function twice does no harm.
    const struct {
        std::string in, out;
    } cases[] = {
        {Utf8ToSjis(dir.Path()) + "/data/vekm/s.vekm_680", "data\\vekm\\s.vekm_680"},
        {".\\data\\vekm\\s.vekm_680", "data\\vekm\\s.vekm_680"},
        {"data\\vekm\\s.vekm_680", "data\\vekm\\s.vekm_680"},
        {"..\\other\\s.vekm_680", "..\\other\\s.vekm_680"},
    };
    for (const auto& c : cases) {
        std::string path = c.in;
        EXPECT_EQ(MakeProjectPath(path), 1);
        EXPECT_EQ(path, c.out) << c.in;
    }
}

// A path as a shell gives it (UTF-8, '/') names a file by its stored form, which opens it again.
TEST(PathTest, ALinuxPathOfAFileHasAStoredFormThatResolvesBackToIt)
{
    TempDir dir;
    const std::string stage = "data/vekm/\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\xE9\x9D\xA2.vekm_680";  // テスト面
    // On disk the name is E3 82 BD, without a 5C byte; the backslash byte appears only in the
    // stored form.
    const std::string so = "data/" + SjisToUtf8(kSo) + ".dat";  // a trail byte 0x5C
    std::filesystem::create_directories("data/vekm");
    // The emoji file is made as well, so that its refusal below can only come from the missing
    // Shift-JIS form and not from a missing file.
    for (const std::string& file : {stage, so, std::string("data/\xF0\x9F\x98\x80.dat")})
        WriteBytes(file, {1});
    const struct {
        std::string in;
        bool stored;
        std::string out;
    } cases[] = {
        {stage, true, "data\\vekm\\" + Utf8ToSjis("\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\xE9\x9D\xA2") + ".vekm_680"},
        {"./" + so, true, "data\\" + kSo + ".dat"},
        {dir.Path() + "/" + stage, true, "data\\vekm\\" + Utf8ToSjis("\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\xE9\x9D\xA2") + ".vekm_680"},
        {"data/vekm/none.vekm_680", false, ""},      // no such file
        {"data/vekm", false, ""},                     // a folder
        {"data/\xF0\x9F\x98\x80.dat", false, ""},  // no Shift-JIS form
    };
    for (const auto& c : cases) {
        // Starts empty, and the refused cases expect it to be empty still: a failed call leaves no
        // half-made path.
        std::string stored;
        EXPECT_EQ(StoredPathOfFile(c.in, stored), c.stored) << c.in;
        EXPECT_EQ(stored, c.out) << c.in;
        if (c.stored) {
            // Compares the files themselves rather than the spelling, as the input may be absolute
            // or start with "./" while the resolved path does not.
            EXPECT_TRUE(std::filesystem::equivalent(ResolvePath(stored), c.in)) << c.in;
        }
    }
}

TEST(PathTest, StoredPathsOpenLinuxFilesWhateverTheCase)
{
    TempDir dir;
    std::filesystem::create_directories("bmp");
    WriteBytes("bmp/chara.bmp", {1});
    EXPECT_EQ(ResolvePath("bmp\\Chara.BMP"), "bmp/chara.bmp");
    // The folder is found whatever its case, while the last part, which is not on disk, keeps the
    // case it was given. A new file thus lands in the existing folder instead of a second one
    // beside it.
    EXPECT_EQ(ResolvePath("BMP\\new.bmp"), "bmp/new.bmp");
    // With no part on disk only the separators change.
    EXPECT_EQ(ResolvePath("nothing\\x"), "nothing/x");

    // A Shift-JIS name whose second byte is 0x5C.
    std::string name = "data\\" + kSo + ".dat";
    std::filesystem::create_directories("data");
    std::string utf8 = SjisToUtf8(kSo);
    EXPECT_EQ(utf8, "\xE3\x82\xBD");
    WriteBytes("data/" + utf8 + ".dat", {0xA8, 2, 0, 0});
    EXPECT_EQ(ResolvePath(name), "data/" + utf8 + ".dat");
    // Takes the stored name as it is: the open call does the conversion and the lookup itself.
    DataFile* file = OpenDataFileForRead(name.c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(CloseDataFile(file), 1);
}

TEST(PathTest, ResolvedPathsKeepExactPartsAndMatchTheCaseOfOthers)
{
    TempDir dir;
    std::filesystem::create_directories("Data/Database");
    // Two folders that differ only in case need a file system that tells them apart. An exact name
    // must win over a match by case; "TWO", which fits neither exactly, is expected to give "Two".
    std::filesystem::create_directories("Two");
    std::filesystem::create_directories("two");
    WriteBytes("Data/Database/anime.dat", {1});
    const std::string abs = Utf8ToSjis(dir.Path());
    // Parts are matched one after the other. From the first part that is not found the rest stays
    // as written: "data\Missing\ANIME.dat" gives "Data", then "Missing/ANIME.dat". Doubled
    // separators become one, "." and ".." stay in place, and an empty path becomes the current
    // folder.
    const struct {
        std::string stored, found;
    } cases[] = {
        {"Data\\Database\\anime.dat", "Data/Database/anime.dat"},
        {"data\\DATABASE\\Anime.DAT", "Data/Database/anime.dat"},
        {"Data\\database\\anime.dat", "Data/Database/anime.dat"},
        {"Data\\Database\\missing.dat", "Data/Database/missing.dat"},
        {"data\\Missing\\ANIME.dat", "Data/Missing/ANIME.dat"},
        {"Data\\Database\\anime.dat\\x", "Data/Database/anime.dat/x"},
        {"Data\\\\Database//anime.dat", "Data/Database/anime.dat"},
        {".\\Data\\.\\Database\\anime.dat", "./Data/./Database/anime.dat"},
        {"Data\\..\\data\\Database", "Data/../Data/Database"},
        {"two", "two"},
        {"Two", "Two"},
        {"TWO", "Two"},
        {abs + "\\data\\database\\anime.dat", dir.Path() + "/Data/Database/anime.dat"},
        {abs + "/Data/Database/anime.dat", dir.Path() + "/Data/Database/anime.dat"},
        {"\\\\", "/"},
        {".", "."},
        {"", "."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolvePath(c.stored), c.found) << c.stored;
}

TEST(PathTest, ProjectDataNamesOnlyPathsInsideTheProjectFolder)
{
    // No files are made here, so the verdicts rest on the text. The depth may never fall below the
    // start: "bmp\..\bmp\x.bmp" goes 1, 0, 1, 2 and passes, while "bmp\..\..\x.bmp" goes 1, 0, -1
    // and fails. A leading separator or a drive letter is refused, also without a backslash after
    // the colon. 259 bytes is the longest path accepted.
    const struct {
        std::string path;
        bool inside;
    } cases[] = {
        {"bmp\\back\\Sky.bmp", true},
        {".\\bgm\\Title.ogg", true},
        {"bmp\\..\\bmp\\x.bmp", true},
        {"bmp/effect/x.bmp", true},
        {"..\\outside\\secret.bmp", false},
        {"..\\..\\..\\..\\..\\..\\..\\dev\\zero", false},
        {"bmp\\..\\..\\x.bmp", false},
        {"\\dev\\zero", false},
        {"/etc/passwd", false},
        {"C:\\Windows\\x.wav", false},
        {"c:x.wav", false},
        {"", false},
        {std::string(259, 'a'), true},
        {std::string(260, 'a'), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsProjectPath(c.path), c.inside) << c.path;
}

TEST(PathTest, ProjectFilesAreRegularFilesInsideTheProject)
{
    TempDir dir;
    std::filesystem::create_directories("outside");
    // A folder with the name of a picture: the extension says nothing about what kind of file it
    // is.
    std::filesystem::create_directories("project/bmp/folder.bmp");
    WriteBytes("outside/secret.bmp", {'B', 'M'});
    WriteBytes("project/bmp/a.bmp", {'B', 'M'});
    // The link leads out of the project and also to a device. The expected reason below is the
    // outside one, so the place is judged before the kind.
    std::filesystem::create_symlink("/dev/zero", "project/bmp/zero.bmp");
    ASSERT_EQ(::mkfifo("project/bmp/pipe.bmp", 0600), 0);
    // From here "project" is the current folder and so the project, with "outside" as its
    // neighbour, reachable by "..".
    ASSERT_EQ(::chdir("project"), 0);
    EXPECT_EQ(ResolveProjectFile("BMP\\A.bmp"), "bmp/a.bmp");
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadProjectFile("bmp\\a.bmp", bytes, kMaxBmpFileBytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{'B', 'M'}));
    // The file has two bytes and the limit is one: a file over the limit is refused with EFBIG,
    // not cut to fit.
    EXPECT_FALSE(ReadProjectFile("bmp\\a.bmp", bytes, 1));
    EXPECT_EQ(LastFileError(), EFBIG);
    if (std::FILE* file = OpenProjectFile("bmp\\a.bmp")) {
        EXPECT_EQ(std::fgetc(file), 'B');
        std::fclose(file);
    } else {
        ADD_FAILURE() << "bmp\\a.bmp not opened";
    }
    // A pipe without a writer is refused at once rather than waited on. Each refusal leaves
    // its reason, which has words of its own.
    const std::pair<std::string, int> refusals[] = {
        {"..\\outside\\secret.bmp", kFileOutsideProject}, {"bmp\\zero.bmp", kFileOutsideProject},
        {"bmp\\pipe.bmp", kFileNotRegular},                {"bmp\\folder.bmp", kFileNotRegular},
        {"bmp\\missing.bmp", ENOENT},                      {"bmp\\" + std::string(kMaxPath, 'a'), ENAMETOOLONG},
    };
    // The three ways to a file apply the same rule, so none of them can be used to get round
    // another. The reason is read after the last call, before another one can replace it.
    for (const auto& [refused, reason] : refusals) {
        EXPECT_EQ(ResolveProjectFile(refused), "") << refused;
        EXPECT_EQ(OpenProjectFile(refused), nullptr) << refused;
        EXPECT_FALSE(ReadProjectFile(refused, bytes, kMaxBmpFileBytes)) << refused;
        EXPECT_EQ(LastFileError(), reason) << refused;
        EXPECT_NE(FileErrorReason(reason), std::strerror(reason)) << refused << ": words for the box";
    }
    // A success has to clear the reason the last refusal left, or a caller would report an old
    // error.
    EXPECT_TRUE(ReadProjectFile("bmp\\a.bmp", bytes, kMaxBmpFileBytes));
    EXPECT_EQ(LastFileError(), 0);
    // ReadWholeFile has no project rule and reads the neighbour folder, yet it refuses a pipe as
    // well, where a plain open would wait for a writer.
    EXPECT_TRUE(ReadWholeFile("../outside/secret.bmp", bytes, kMaxBmpFileBytes));
    EXPECT_FALSE(ReadWholeFile("bmp/pipe.bmp", bytes, kMaxBmpFileBytes));
    ASSERT_EQ(::chdir(".."), 0);
}

// A sound or a piece of music that project data names and that is a pipe (or a device) is
// left out at once, and the log says so once however often it is asked for.
TEST(PathTest, ASpecialFileNamedByDataIsLeftOutAndToldOnce)
{
    TempDir dir;
    ASSERT_EQ(CreateReportLog((dir.Path() + "/Report.txt").c_str()), 1);
    std::filesystem::create_directories("wave");
    ASSERT_EQ(::mkfifo("wave/pipe.wav", 0600), 0);
    std::vector<uint8_t> bytes;
    // Two rounds of two calls ask for the pipe four times in all, while one line is expected in
    // the log. The error code is set again in each round, also when nothing more is logged.
    for (int ask = 0; ask < 2; ++ask) {
        EXPECT_EQ(ResolveProjectFile("wave\\pipe.wav"), "");
        EXPECT_FALSE(ReadProjectFile("wave\\pipe.wav", bytes, kMaxBmpFileBytes));
        EXPECT_EQ(LastFileError(), kFileNotRegular);
    }
    std::ifstream in("Report.txt");
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string line = "wave\\pipe.wav: left out, the file is a pipe, not a regular file\n";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    // The second search starts one byte after the first hit, so it finds only a repeated line.
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << log;
}

// The inside-the-project rule holds for where a path leads, links followed: a link to a file
// or a folder outside is refused as a path that leaves the project is, and says so in the log once.
TEST(PathTest, LinksInTheProjectLeadOnlyToFilesInsideIt)
{
    TempDir dir;
    // The log is made by its full name, before the change into "project" below, and so lies
    // outside the project folder.
    ASSERT_EQ(CreateReportLog((dir.Path() + "/Report.txt").c_str()), 1);
    std::filesystem::create_directories("outside");
    std::filesystem::create_directories("project/wave");
    std::filesystem::create_directories("project/se");
    WriteBytes("outside/secret.wav", {'R', 'I'});
    WriteBytes("project/se/jump.wav", {'R', 'I'});
    const std::string root = dir.Path();
    // A relative target counts from the folder of the link: "../se/jump.wav" in project/wave is
    // project/se/jump.wav. "Whole.wav" is absolute but ends inside, so it is allowed. "Hop.wav"
    // points to a neighbour and leaves only at the second link. "Gone.wav" and "Soon.wav" lead to
    // no file and serve the save cases.
    const std::pair<const char*, std::string> links[] = {
        {"project/wave/Jump.wav", "../se/jump.wav"},
        {"project/wave/Whole.wav", root + "/project/se/jump.wav"},
        {"project/wave/Chain.wav", "Jump.wav"},
        {"project/alias", "se"},
        {"project/wave/Out.wav", "../../outside/secret.wav"},
        {"project/wave/Away.wav", root + "/outside/secret.wav"},
        {"project/wave/Hop.wav", "Out.wav"},
        {"project/linked", "../outside"},
        {"project/wave/Up.wav", "../.."},
        {"project/wave/Gone.wav", "../../outside/none.wav"},
        {"project/wave/Soon.wav", "../se/none.wav"},
    };
    for (const auto& [link, to] : links)
        std::filesystem::create_symlink(to, link);
    // "Up.wav" leads two folders up from project/wave, to the temporary folder, so the last path
    // reaches the outside file though its text has no "..". Checking the text alone would let it
    // pass.
    const struct {
        const char* stored;
        bool opened;
    } cases[] = {
        {"wave\\Jump.wav", true},   {"wave\\Whole.wav", true},         {"wave\\Chain.wav", true},
        {"alias\\jump.wav", true},  {"wave\\Out.wav", false},          {"wave\\Away.wav", false},
        {"wave\\Hop.wav", false},   {"linked\\secret.wav", false},     {"wave\\Up.wav\\outside\\secret.wav", false},
    };
    ASSERT_EQ(::chdir("project"), 0);
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes;
        EXPECT_EQ(ReadProjectFile(c.stored, bytes, kMaxWaveFileBytes), c.opened) << c.stored;
        EXPECT_EQ(!ResolveProjectFile(c.stored).empty(), c.opened) << c.stored;
        std::FILE* file = OpenProjectFile(c.stored);
        EXPECT_EQ(file != nullptr, c.opened) << c.stored;
        if (file)
            std::fclose(file);
        // The targets of these cases all exist, so a file that does not open is one that leads
        // outside, and the two answers are exact opposites.
        EXPECT_EQ(LeadsOutsideProject(c.stored), !c.opened) << c.stored;
    }
    // A save goes where the links end, also to a file not made yet.
    const std::pair<const char*, bool> saves[] = {
        {"wave\\Gone.wav", true}, {"linked\\new.wav", true}, {"wave\\Soon.wav", false},
        {"wave\\new.wav", false}, {"..\\outside\\secret.wav", false},
    };
    for (const auto& [stored, outside] : saves)
        EXPECT_EQ(LeadsOutsideProject(stored), outside) << stored;
    ASSERT_EQ(::chdir(".."), 0);
    std::ifstream in("Report.txt", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each refused file once, though it was asked for three times.
    for (const auto& c : cases) {
        const std::string line = std::string(c.stored) + ": not opened, the path does not stay inside the project folder";
        size_t lines = 0;
        // Counts the hits by starting each search one byte after the last one, until none is left.
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++lines;
        EXPECT_EQ(lines, c.opened ? 0u : 1u) << c.stored;
    }
}

// A log opens only where it is a regular file of its own: never through a symbolic link
// (its target stays as it was), nor where another name shares the file; it appends.
TEST(PathTest, LogsOpenOnlyAsRegularFilesOfTheirOwn)
{
    TempDir dir;
    ASSERT_EQ(::mkfifo("pipe.txt", 0600), 0);
    std::filesystem::create_directories("folder.txt");
    const std::vector<unsigned char> victim = {'m', 'i', 'n', 'e'};
    WriteBytes("victim.txt", victim);
    std::filesystem::create_symlink(dir.Path() + "/victim.txt", "link.txt");
    std::filesystem::create_symlink(dir.Path() + "/nothing.txt", "dangling.txt");
    // From here victim.txt has two names, so a write by either would change the file under the
    // other.
    std::filesystem::create_hard_link("victim.txt", "hard.txt");
    // A link is told as a link whether or not its target exists; it is not followed to find out.
    const struct {
        const char* name;
        const char* reason;
    } refused[] = {
        {"pipe.txt", "not a regular file"},   {"folder.txt", "not a regular file"},
        {"link.txt", "it is a symbolic link"}, {"dangling.txt", "it is a symbolic link"},
        {"hard.txt", "it has another hard link"},
    };
    // The refusal must hold for each way of opening, and the reason is the same for all three.
    for (const auto& c : refused)
        for (const LogOpening how : {LogOpening::Emptied, LogOpening::Kept, LogOpening::Existing}) {
            std::string reason;
            EXPECT_EQ(OpenLogFile(c.name, how, &reason), -1) << c.name;
            EXPECT_EQ(reason, c.reason) << c.name;
        }
    // Opening "link.txt" or "hard.txt" with Emptied would have cut this file to nothing if the
    // refusal came only after the open had truncated it.
    EXPECT_EQ(ReadBytes("victim.txt"), victim);
    // A create through the dangling link would have made its target.
    EXPECT_FALSE(std::filesystem::exists("nothing.txt"));
    // Existing never creates: a missing log is a failure and stays missing.
    EXPECT_EQ(OpenLogFile("missing.txt", LogOpening::Existing), -1);
    EXPECT_FALSE(std::filesystem::exists("missing.txt"));

    // Each call opens the file anew, so what adds up across calls is what is on disk. An ASSERT
    // that fails in here leaves only the lambda, and the test goes on to compare the content.
    const auto append = [](LogOpening how, const char* text) {
        const int fd = OpenLogFile("log.txt", how);
        ASSERT_GE(fd, 0);
        ::lseek(fd, 0, SEEK_SET);  // appends wherever the offset stands
        ASSERT_EQ(::write(fd, text, std::strlen(text)), static_cast<ssize_t>(std::strlen(text)));
        ::close(fd);
    };
    // Kept makes the file when it is missing, which the Existing call after it relies on.
    append(LogOpening::Kept, "old");
    append(LogOpening::Existing, "+");
    append(LogOpening::Kept, "+");
    EXPECT_EQ(ReadBytes("log.txt"), (std::vector<unsigned char>{'o', 'l', 'd', '+', '+'}));
    append(LogOpening::Emptied, "new");
    EXPECT_EQ(ReadBytes("log.txt"), (std::vector<unsigned char>{'n', 'e', 'w'}));
}

// The gate of what the programs write, create or make on their own: nothing through a
// symbolic link to no file, nothing whose place, links followed, lies outside the project.
// The fixed files of data/ and data/database/ that exist, paths that name a place outside
// the project, and what the user chose follow links as before.
TEST(PathTest, TheGateOfTheProgramsOwnWrites)
{
    TempDir dir;
    namespace fs = std::filesystem;
    const std::string outside = dir.Path() + "/outside/";
    fs::create_directories("outside/folder");
    WriteBytes("outside/file.dat", {1});
    for (const char* folder : {"project/user_data", "project/data/database", "project/data/vekm", "project/inside"})
        fs::create_directories(folder);
    WriteBytes("project/inside/file.dat", {1});
    ASSERT_EQ(::chdir("project"), 0);
    // The links differ in two ways: whether they end inside or outside, and whether something is
    // there. "Gone.dat" and "away" lead outside to nothing, "Soon.dat" and "ahead" inside to
    // nothing.
    const std::pair<const char*, std::string> links[] = {
        {"user_data/Out.dat", outside + "file.dat"},      {"user_data/Gone.dat", outside + "none.dat"},
        {"user_data/Soon.dat", "../inside/none.dat"},     {"user_data/In.dat", "../inside/file.dat"},
        {"user_data/linked", outside + "folder"},         {"user_data/away", outside + "nothing"},
        {"user_data/ahead", "../inside/nothing"},         {"data/Shared.dat", outside + "file.dat"},
        {"data/database/Gone.dat", outside + "none.dat"}, {"data/vekm/Out.vekm_680", outside + "file.dat"},
    };
    for (const auto& [link, to] : links)
        fs::create_symlink(to, link);
    const std::string out = "the file is a link that leads outside the project folder";
    const std::string outFolder = "the folder is a link that leads outside the project folder";
    // Where both reasons fit, as for "user_data/Gone.dat", the outside one is given.
    // "data/Shared.dat" passes because it lies directly in data/ and its target exists;
    // "data/database/Gone.dat" fails on the missing target, and "data/vekm/Out.vekm_680" because
    // its folder is not one of the two exempt ones. A path that openly names the outside folder is
    // not refused.
    const struct {
        std::string path;
        OwnPlace what;
        std::string refused;
    } cases[] = {
        {"user_data/Out.dat", OwnPlace::File, out},
        {"user_data/Gone.dat", OwnPlace::File, out},
        {"./user_data/../user_data/Gone.dat", OwnPlace::File, out},
        {dir.Path() + "/project/user_data/Gone.dat", OwnPlace::File, out},
        {"user_data/Soon.dat", OwnPlace::File, "the file is a symbolic link to no file"},
        {"user_data/In.dat", OwnPlace::File, ""},
        {"user_data/New.dat", OwnPlace::File, ""},
        {"user_data/linked/New.dat", OwnPlace::File, out},
        {"Report_Game.txt", OwnPlace::File, ""},
        {"data/vekm/Out.vekm_680", OwnPlace::File, out},
        {"data/Shared.dat", OwnPlace::File, ""},
        {"data/database/Gone.dat", OwnPlace::File, out},
        {"../outside/file.dat", OwnPlace::File, ""},
        {outside + "file.dat", OwnPlace::File, ""},
        {"user_data/linked/story", OwnPlace::Folder, outFolder},
        {"user_data/away", OwnPlace::Folder, outFolder},
        {"user_data/ahead", OwnPlace::Folder, "the folder is a symbolic link to no folder"},
        {"user_data/story", OwnPlace::Folder, ""},
    };
    for (const auto& c : cases) {
        // Starts at -1 so that the 0 expected for an allowed write has to come from the call. A
        // refusal gives EXDEV for both reasons, also for a link to no file.
        int error = -1;
        EXPECT_EQ(RefusedOwnWrite(c.path, FollowLinks(c.path), c.what, &error), c.refused) << c.path;
        EXPECT_EQ(error, c.refused.empty() ? 0 : EXDEV) << c.path;
        // Works by its lifetime: the check above runs without it, the one below with it, and it
        // ends with this round, so the next case starts under the strict rule again.
        const ChosenByUser chosen;
        EXPECT_EQ(RefusedOwnWrite(c.path, FollowLinks(c.path), c.what), "") << c.path;
    }
    ASSERT_EQ(::chdir(".."), 0);
}

TEST(PathTest, ListFilesMatchesTheExtension)
{
    TempDir dir;
    std::filesystem::create_directories("bgm");
    for (const char* n : {"bgm/b.mid", "bgm/a.MID", "bgm/c.ogg"})
        WriteBytes(n, {0});
    std::vector<std::string> list;
    ASSERT_EQ(ListFiles(list, "bgm", "mid"), 1);
    // The files were made with "b" first, yet "a" is expected first: the list is in order of name.
    // Each entry carries its folder in stored form and keeps its own case.
    EXPECT_EQ(list, (std::vector<std::string>{"bgm\\a.MID", "bgm\\b.mid"}));
    std::vector<std::string> none;
    // No match gives 0; the 1 above for two files shows that the result is a success flag and not
    // a count.
    EXPECT_EQ(ListFiles(none, "bgm", "wav"), 0);
}

TEST(ShiftJisTest, ConvertsAtTheEdges)
{
    const std::string hajime = "\x82\xCD\x82\xB6\x82\xDF\x82\xA9\x82\xE7"; // はじめから
    EXPECT_EQ(SjisToUtf8(hajime), "はじめから");
    std::string back;
    EXPECT_TRUE(Utf8ToSjis("はじめから", back));
    EXPECT_EQ(back, hajime);
    // One character without a counterpart fails the whole conversion, whereas the other direction
    // puts U+FFFD, the bytes EF BF BD, in place of a bad byte and goes on.
    EXPECT_FALSE(Utf8ToSjis("\xF0\x9F\x98\x80", back)); // an emoji has no Shift-JIS form
    EXPECT_EQ(SjisToUtf8("\xFF"), "\xEF\xBF\xBD");
    // A cut or bad input leaves nothing behind for the next conversion, on any thread.
    const auto convertAfterBadInput = [&] {
        // Three bytes are one whole character, 82 CD, and a lead byte 82 with nothing after it,
        // which becomes one replacement character.
        EXPECT_EQ(SjisToUtf8(hajime.substr(0, 3)), "は\xEF\xBF\xBD");
        // If the lone 82 were still held back, it would pair with the first byte of this text and
        // shift all characters after it.
        EXPECT_EQ(SjisToUtf8(hajime), "はじめから");
        std::string sjis;
        // The first two of the three bytes of a UTF-8 character: the cut sequence must fail and
        // leave no trace in the call below.
        EXPECT_FALSE(Utf8ToSjis("\xE3\x81", sjis));
        EXPECT_TRUE(Utf8ToSjis("はじめから", sjis));
        EXPECT_EQ(sjis, hajime);
    };
    convertAfterBadInput();
    // The second run covers a thread that has not converted anything yet. It is joined at once, as
    // the lambda refers to locals of this test.
    std::thread(convertAfterBadInput).join();
}

} // namespace
