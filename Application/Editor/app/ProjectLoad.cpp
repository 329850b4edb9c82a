/*
 * Reads a project from disk into an EditorProject and fills the editor's picture slots.
 * CreateDefaultData first makes sure there is a data folder; LoadProject then reads names,
 * databases, records, colour tables and pictures, and its first failing required step ends the
 * load; ReopenLastStage comes last and starts the undo history. For pictures, EditorBitmapDescs
 * and PickSheetCopies only describe the work, and LoadImageSet carries it out through
 * IEditorImages. The colour tables are kept in one shared set, reached through EditorColourTables.
 */
#include "app/ProjectLoad.h"

#include "data/ProjectFolders.h"
#include "data/StageLoader.h"
#include "data/ValidationSetup.h"
#include "framework/BmpLayout.h"
#include "framework/DataRecord.h"
#include "framework/FileProblem.h"
#include "framework/FormatString.h"
#include "framework/Log.h"
#include "framework/Path.h"
#include "framework/ProgramEnd.h"
#include "framework/ShiftJis.h"
#include "framework/TempFile.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// データが存在しません！デフォルトデータを作成しますか？\n
const char* const kNoDataQuestion = "\x83" "f\x81[\x83^\x82\xAA\x91\xB6\x8D\xDD\x82\xB5\x82\xDC\x82\xB9\x82\xF1\x81I\x83" "f\x83t\x83H\x83\x8B\x83g\x83" "f\x81[\x83^\x82\xF0\x8D\xEC\x90\xAC\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H\n";
// デフォルトデータ作成の確認
const char* const kNoDataTitle = "\x83" "f\x83t\x83H\x83\x8B\x83g\x83" "f\x81[\x83^\x8D\xEC\x90\xAC\x82\xCC\x8Am\x94" "F";
// %s の読み込みに失敗しました！\nこのファイルが存在しない場合は「default」フォルダから「data」フォルダへ同名のファイルをコピーして下さい。
const char* const kLoadFailureFormat = "%s \x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81I\n\x82\xB1\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x91\xB6\x8D\xDD\x82\xB5\x82\xC8\x82\xA2\x8F\xEA\x8D\x87\x82\xCD\x81udefault\x81v\x83t\x83H\x83\x8B\x83_\x82\xA9\x82\xE7\x81udata\x81v\x83t\x83H\x83\x8B\x83_\x82\xD6\x93\xAF\x96\xBC\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x82\xF0\x83R\x83s\x81[\x82\xB5\x82\xC4\x89\xBA\x82\xB3\x82\xA2\x81" "B";
// パレットの生成に失敗！\n%s が見つかりません！
const char* const kPaletteMissingFormat = "\x83p\x83\x8C\x83" "b\x83g\x82\xCC\x90\xB6\x90\xAC\x82\xC9\x8E\xB8\x94s\x81I\n%s \x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81I";
// パレットの生成に失敗！\n%s が読み込めません！
const char* const kPaletteUnreadableFormat = "\x83p\x83\x8C\x83" "b\x83g\x82\xCC\x90\xB6\x90\xAC\x82\xC9\x8E\xB8\x94s\x81I\n%s \x82\xAA\x93\xC7\x82\xDD\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1\x81I";
// %s が読み込めません！
const char* const kCannotReadFormat = "%s \x82\xAA\x93\xC7\x82\xDD\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1\x81I";
// %s の読み込みに失敗！
const char* const kCharaExcFailedFormat = "%s \x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x81I";

const char* const kSystemDataFile = "data\\System.dat";

bool IsFolder(const std::string& storedPath)
{
    // With an error_code, a path that is missing or cannot be examined gives false instead of an
    // exception.
    std::error_code error;
    return fs::is_directory(ResolvePath(storedPath), error);
}

} // namespace

const char* const ColorNames[11] = {
    "\x82\xC8\x82\xB5", "\x94\x92", "\x8D\x95", "\x90\xD4", "\x97\xCE", "\x90\xC2",
    "\x89\xA9", "\x90\xD4\x8E\x87", "\x90\xC2\x8E\x87", "4\x90" "F", "",
};  // なし 白 黒 赤 緑 青 黄 赤紫 青紫 4色

void CreateProjectFolders()
{
    MakeProjectFolders(0);
}

namespace {

// A folder that is no project ends the start without a box: why goes to standard error
// and is the cause on the log's end line.
bool NoProjectHere(const std::string& why)
{
    std::error_code error;
    const std::string text = fs::current_path(error).string() + ": " + why;
    std::fprintf(stderr, "pellicor-editor: %s\n", text.c_str());
    // The text is built in UTF-8, as standard error gets it; the noted cause is converted to
    // Shift-JIS.
    NoteFailure(Utf8ToSjis(text));
    return false;
}

// The sample tool as the user can start it: beside this program, where it is there.
std::string SampleToolPath()
{
    const std::string beside = ProgramFolder() + "/pellicor-make-sample";
    // Falls back to the bare name, which a shell looks up in its search path.
    return ::access(beside.c_str(), X_OK) == 0 ? beside : "pellicor-make-sample";
}

} // namespace

// True when a data folder exists or was just copied from the default folder. False when there is
// no default folder either, the user declines, or the copy fails.
bool CreateDefaultData(WindowRef owner)
{
    if (IsFolder("data"))
        return true;
    if (!IsFolder("default"))
        return NoProjectHere("no project here (no data folder, nor a default folder to make one from); " +
                             SampleToolPath() + " FOLDER writes a game to start from");
    if (MesBoxTo(owner, kNoDataQuestion, kNoDataTitle, MB_YESNO) != IDYES)
        return NoProjectHere("no project here: the data folder was not made from the default folder");
    std::string source = "default", target = "data";
    MakeAbsolutePath(source);
    MakeAbsolutePath(target);
    const fs::path from = ResolvePath(source), to = ResolvePath(target);
    std::error_code error;
    fs::copy(from, to, fs::copy_options::recursive, error);
    if (!error)
        return true;
    WriteLog("copy of %s failed: %s", source.c_str(), error.message().c_str());
    // Put together before remove_all, which overwrites error with its own result.
    const std::string why = "the data folder could not be made from the default folder: " + error.message();
    // A half-copied data folder has to go: the next start would find it, take it for a project and
    // skip the question.
    fs::remove_all(to, error);
    return NoProjectHere(why);
}

void ShowLoadFailure(const std::string& path)
{
    ErrMesBoxF(kLoadFailureFormat, path.c_str());
}

EditorPalettes& EditorColourTables()
{
    // Made on the first call and shared from then on; LoadProject fills it, so the colours mean
    // nothing before that.
    static EditorPalettes palettes;
    return palettes;
}

// On failure the table is left untouched and error, if given, tells why: the number from the
// failed open, EFBIG when the size is over the limit or cannot be found out, 0 when the colours
// cannot be read in full.
bool ReadBmpColourTable(const std::string& path, std::array<uint32_t, 256>& table, int* error)
{
    FILE* file = OpenProjectFile(path);
    if (!file) {
        if (error)
            *error = LastFileError();
        return false;
    }
    // A file larger than any picture is no palette picture either.
    struct stat st{};
    const bool bounded = ::fstat(::fileno(file), &st) == 0 && static_cast<uint64_t>(st.st_size) <= kMaxBmpFileBytes;
    uint8_t bytes[256 * 4];
    // The colours are expected right after the 14-byte file header and a 40-byte info header, at
    // byte 54. All 1024 bytes must be there, so a file that ends before byte 1078 fails.
    const bool read = bounded && std::fseek(file, 14 + 40, SEEK_SET) == 0 &&
                      std::fread(bytes, 1, sizeof bytes, file) == sizeof bytes;
    std::fclose(file);
    if (!read) {
        if (error)
            *error = bounded ? 0 : EFBIG;
        return false;
    }
    // A BMP stores blue, green, red and a spare byte, so an entry becomes 0x00RRGGBB when the
    // spare is 0: bytes FF 80 00 00 give 0x000080FF.
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<uint32_t>(bytes[4 * i]) | static_cast<uint32_t>(bytes[4 * i + 1]) << 8 |
                   static_cast<uint32_t>(bytes[4 * i + 2]) << 16 | static_cast<uint32_t>(bytes[4 * i + 3]) << 24;
    return true;
}

std::array<BitmapLoadDesc, kEditorBitmapCount> EditorBitmapDescs(const std::string& stageBackground,
                                                                 const std::string& worldBackground)
{
    std::array<BitmapLoadDesc, kEditorBitmapCount> descs;
    // A mirror of 0 is a plain sheet; the mirrored slots pass the width of the cells to be turned
    // over, 32 for characters and 16 for shots.
    auto sheet = [](const char* file, bool mask, int32_t mirror = 0) {
        BitmapLoadDesc desc;
        desc.file = file;
        desc.mask = mask;
        desc.mirrorWidth = mirror;
        return desc;
    };
    descs[kSlotStageBack] = sheet(stageBackground.c_str(), false);
    descs[kSlotBlock] = sheet("bmp\\Block.bmp", false);
    // Each character sheet takes two neighbouring slots, plain then mirrored: for j = 2,
    // Character3.bmp goes to kSlotChara + 4 and kSlotChara + 5.
    for (int32_t j = 0; j < 8; ++j) {
        const std::string file = FormatString("bmp\\Character%d.bmp", j + 1);
        descs[kSlotChara + 2 * j] = sheet(file.c_str(), true);
        descs[kSlotChara + 2 * j + 1] = sheet(file.c_str(), true, 32);
    }
    descs[kSlotItem] = sheet("bmp\\Item.bmp", true);
    descs[kSlotItemMini] = sheet("bmp\\Item_Mini.bmp", true);
    descs[kSlotShot] = sheet("bmp\\Shot.bmp", true);
    descs[kSlotShotMirrored] = sheet("bmp\\Shot.bmp", true, 16);
    descs[kSlotMark] = sheet("bmp\\Mark.bmp", true);
    descs[kSlotWorldBack] = sheet(worldBackground.c_str(), false);
    descs[kSlotWorldChip] = sheet("bmp\\WorldMapChip.bmp", true);
    descs[kSlotWorldEvent] = sheet("bmp\\WorldEvent.bmp", true);
    descs[kSlotSymbol] = sheet("bmp\\Symbol.bmp", true);
    descs[kSlotAccessory] = sheet("bmp\\Accessory.bmp", true);
    // Covers each slot from kSlotPickBlocks to the end, so the pick sheets must stay last: a slot
    // added behind them would be given this description too. Their contents come later, from
    // PickSheetCopies.
    for (int32_t slot = kSlotPickBlocks; slot < kEditorBitmapCount; ++slot) {
        descs[slot] = sheet("E", true);
        descs[slot].width = 256;
        descs[slot].height = 480;
    }
    return descs;
}

std::vector<SheetCopy> PickSheetCopies()
{
    constexpr int32_t kWhole = 1 << 16;  // more than any sheet: the whole source
    std::vector<SheetCopy> copies;
    copies.push_back(SheetCopy{kSlotPickBlocks, kSlotBlock, ViewRect{0, 0, kWhole, kWhole}, 0, 0});
    // Takes the leftmost 32 pixels of each character sheet and sets them side by side: sheet j
    // lands at x = 32 * j, so the eighth starts at 224 and fills the 256-wide pick sheet exactly.
    for (int32_t j = 0; j < 8; ++j)
        copies.push_back(SheetCopy{kSlotPickBlocks + 1, kSlotChara + 2 * j, ViewRect{0, 0, 32, kWhole}, 32 * j, 0});
    // Takes every other 32-pixel column of the item sheet and closes the gaps: for j = 3 the
    // source column at x = 192 lands at x = 96.
    for (int32_t j = 0; j < 8; ++j)
        copies.push_back(SheetCopy{kSlotPickBlocks + 2, kSlotItem, ViewRect{64 * j, 0, 32, kWhole}, 32 * j, 0});
    // Spreads 16-pixel shots over 32-pixel cells, with + 8 to centre them. The 30 rows of a source
    // column fold into two columns of 15: j = 1, k = 17 is read from (32, 272) and lands at (104,
    // 72). The lowest row ends at y = 472, inside the 480-high sheet.
    for (int32_t j = 0; j < 4; ++j)
        for (int32_t k = 0; k < 30; ++k)
            copies.push_back(SheetCopy{kSlotPickBlocks + 3, kSlotShot, ViewRect{32 * j, 16 * k, 16, 16},
                                       64 * j + 32 * (k / 15) + 8, 32 * (k % 15) + 8});
    copies.push_back(SheetCopy{kSlotPickBlocks + 4, kSlotMark, ViewRect{0, 0, kWhole, kWhole}, 0, 0});
    return copies;
}

bool LoadCharaExcBitmaps(IEditorImages& images, const CheckedVector<cEdBmpCharaExc>& entries)
{
    // Two slots for each entry, plain at 2 * i and mirrored at 2 * i + 1. The loop starts at entry
    // 1, so slots 0 and 1 get no picture.
    images.ResetCharaExc(2 * entries.size());
    for (size_t i = 1; i < entries.size(); ++i) {
        const cEdBmpCharaExc& entry = entries[i];
        // An entry without a file is passed over but keeps its pair of slots, so slot numbers
        // still follow from the entry's index.
        if (entry.m_strFileName.empty())
            continue;
        BitmapLoadDesc desc;
        desc.file = entry.m_strFileName;
        desc.mask = true;
        // Taken before the loads so that ErrMesBoxUnlessTold can compare against it and not add a
        // second box for the same failure.
        const uint64_t boxes = BoxesShownOnThread();
        bool loaded = images.LoadCharaExc(2 * i, desc);
        // A giant character is mirrored over its full width: size 3 gives 96 pixels, an ordinary
        // one 32.
        desc.mirrorWidth = entry.m_bGiant ? 32 * entry.m_nGiantSize : 32;
        loaded = loaded && images.LoadCharaExc(2 * i + 1, desc);
        if (!loaded) {
            ErrMesBoxUnlessTold(boxes, FormatString(kCharaExcFailedFormat, entry.m_strFileName.c_str()));
            return false;
        }
    }
    return true;
}

void SupplyDefaultStageTemplate()
{
    std::string existing, source;
    // A template already in the data folder is kept. With none in the default folder either, the
    // load simply goes on without one.
    if (FindVersionedFile(existing, "data\\vekm\\Default.vekm", kStageExtension))
        return;
    if (!FindVersionedFile(source, "default\\vekm\\Default.vekm", kStageExtension))
        return;
    // The name comes from the file that was found, so the copy keeps that file's own extension.
    std::string name = source;
    StripDirectory(name);
    const std::string stored = "data\\vekm\\" + name;
    const std::string target = ResolvePath(stored);
    // Saved as any file is: a disk that fills leaves no half template. The place is the
    // editor's own choice: a link planted there is not written through, and that is told.
    cReplacingFile copy;
    // Something already at the target, or at the end of a link there, is left alone.
    if (FollowLinks(target).exists)
        return;
    // Commit is reached only after a complete copy. Of the failures of Open and CopyFrom only
    // EXDEV is told to the user, and the project load continues in either case.
    if (copy.Open(target) && copy.CopyFrom(ResolvePath(source)))
        copy.Commit();
    else if (copy.ErrorNumber() == EXDEV)
        TellSaveFailed(stored, stored + ": " + copy.Error(), "");
}

namespace {

// Reads one project file with its failure box.
bool LoadFile(DataRecord& record, const char* path)
{
    if (record.Load(path))
        return true;
    WriteLog("%s", LastDataFileError().c_str());
    ShowLoadFailure(path);
    return false;
}

bool LoadColourTable(const char* path, std::array<uint32_t, 256>& table)
{
    int error = 0;
    if (ReadBmpColourTable(path, table, &error))
        return true;
    // Not found only when it is not there: a file there that cannot be read says so.
    const bool missing = error == ENOENT || error == ENOTDIR;
    // The reason is worked out from the number ReadBmpColourTable gave back, so it stays right
    // whatever file calls happen in between.
    ErrMesBox(WithReason(FormatString(missing ? kPaletteMissingFormat : kPaletteUnreadableFormat, path),
                         FileErrorReason(error))
                  .c_str());
    return false;
}

bool LoadImageSet(EditorProject& project, IEditorImages& images)
{
    // A stage without backgrounds gives an empty name, which makes the loop below release the slot
    // instead of loading it.
    const std::string stageBack =
        project.stage.m_Backgrounds.empty() ? std::string() : project.stage.m_Backgrounds[0].m_strPicture;
    const auto descs = EditorBitmapDescs(stageBack, project.worldMap.m_strBackPicture);
    // The project's pictures are read side by side first; one that fails there is read
    // again in its turn, which shows its box. A path outside the project goes straight to
    // its turn, so its log line is written once.
    std::vector<std::pair<int32_t, BitmapLoadDesc>> ahead;
    for (int32_t slot = 0; slot < kEditorBitmapCount; ++slot) {
        const BitmapLoadDesc& desc = descs[static_cast<size_t>(slot)];
        // The slot number travels with its description, because skipped slots make positions in
        // this list differ from slot numbers.
        if (desc.file == "E" || IsProjectPath(desc.file))
            ahead.emplace_back(slot, desc);
    }
    const std::vector<bool> read = images.TryLoadSlots(ahead);
    std::array<bool, kEditorBitmapCount> loaded{};
    // Puts the results back under their slot numbers. A slot without a result stays false and is
    // loaded in its turn below.
    for (size_t i = 0; i < ahead.size() && i < read.size(); ++i)
        loaded[static_cast<size_t>(ahead[i].first)] = read[i];
    for (int32_t slot = 0; slot < kEditorBitmapCount; ++slot) {
        const BitmapLoadDesc& desc = descs[static_cast<size_t>(slot)];
        const bool background = slot == kSlotStageBack || slot == kSlotWorldBack;
        if (background && desc.file.empty()) {
            images.ReleaseSlot(slot);
            continue;
        }
        const uint64_t boxes = BoxesShownOnThread();
        // The order matters: LoadSlot runs only for a slot not read ahead, and a background that
        // still fails is passed over. Any other picture that fails ends the load.
        if (loaded[static_cast<size_t>(slot)] || images.LoadSlot(slot, desc) || background)
            continue;
        ErrMesBoxUnlessTold(boxes, FormatString(kCannotReadFormat, desc.file.c_str()));
        return false;
    }
    // Cleared before the copies, which cover only parts of these sheets. The first pick sheet is
    // not cleared; it receives the block sheet as a whole.
    for (int32_t slot = kSlotPickBlocks + 1; slot < kEditorBitmapCount; ++slot)
        images.FillSlot(slot, 0);
    // Has to wait until the loop above has filled the source slots.
    for (const SheetCopy& copy : PickSheetCopies())
        images.CopySlot(copy);
    return true;
}

} // namespace

bool LoadProject(EditorProject& project, IEditorImages& images)
{
    // Set before LoadDatabases, so that a database file that fails shows its box through this
    // hook; the branch after that call therefore shows none itself.
    cDatabase::SetLoadFailureHook([](const std::string& fileName) { ShowLoadFailure(fileName); });
    if (!ReadGValInfo(project.commonVarNames, kGValInfoFileName)) {
        WriteLog("%s", LastDataFileError().c_str());
        ShowLoadFailure(kGValInfoFileName);
        return false;
    }
    if (!project.database.LoadDatabases())
        return false;
    // The records read from here on are checked against this database's list sizes.
    FillValidationContext(CurrentValidationContext(), project.database);
    // The chain stops at the first file that fails, so the user gets one box and not four.
    if (!LoadFile(project.systemData, kSystemDataFile) || !LoadFile(project.commonPalette, kCommonPaletteFile) ||
        !LoadFile(project.options, kPrjOptionFile) || !LoadFile(project.worldMap, kWorldMapFileName))
        return false;
    SupplyDefaultStageTemplate();

    EditorPalettes& palettes = EditorColourTables();
    if (!LoadColourTable("bmp\\plt\\Palette.bmp", palettes.editor))
        return false;
    palettes.transIndex = 0;
    palettes.transColour = palettes.editor[0];
    palettes.opaqueIndex = 0;
    // Looks for the first entry with the same colour as entry 15, ignoring the top byte. Entry 15
    // matches itself, so the search ends there at the latest; if entry 7 has the same colour, the
    // result is 7.
    for (size_t i = 0; i < palettes.editor.size(); ++i)
        if ((palettes.editor[i] & 0xFFFFFF) == (palettes.editor[15] & 0xFFFFFF)) {
            palettes.opaqueIndex = static_cast<int32_t>(i);
            break;
        }
    if (!LoadColourTable("bmp\\plt\\Palette2.bmp", palettes.second))
        return false;
    const cSystemData& system = project.systemData;
    // Packed like the table entries, blue in the low byte: red 255, green 0, blue 128 give
    // 0xFF0080.
    palettes.transColour24 = static_cast<uint32_t>(system.m_byTransB) | static_cast<uint32_t>(system.m_byTransG) << 8 |
                             static_cast<uint32_t>(system.m_byTransR) << 16;

    // Needs the world map for its background name and the databases for the character bitmaps, so
    // it comes after both are read.
    if (!LoadImageSet(project, images) || !LoadCharaExcBitmaps(images, project.database.m_BmpCharaExcs))
        return false;
    // Reached only when everything above has loaded. No stage counts as open until ReopenLastStage
    // says so.
    project.state.m_bStageOpen = 0;
    project.state.m_strStagePath.clear();
    return true;
}

bool ReopenLastStage(EditorProject& project, const std::string& lastPath)
{
    // Works on a copy, so the caller's stored path is not rewritten.
    std::string path = lastPath;
    MakeProjectPath(path);
    bool opened = false;
    if (!path.empty()) {
        opened = LoadStageFile(project.stage, project.stageLoader, path, 0, nullptr) != 0;
        // A failed load may leave the stage partly filled, so it is emptied and given a size of 32
        // by 32. With an empty path nothing was read and the stage is left as it is.
        if (!opened) {
            project.stage.Reset();
            project.stage.SetSize(32, 32, 0, 0);
        }
    }
    project.state.m_bStageOpen = opened ? 1 : 0;
    // UnInitEditor stores this path as the last stage, so one that failed to open is no longer
    // remembered unless the user opens a stage before the end.
    project.state.m_strStagePath = opened ? path : std::string();
    // Comes last so the undo history starts from the stage as loaded or emptied above.
    project.state.InitUndo(project.stage);
    return opened;
}
