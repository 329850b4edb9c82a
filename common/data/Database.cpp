/*
 * Holds the ten record lists of the database and moves them between memory and their files.
 * LoadList and SaveList reach the list of a DatabaseFile value through VisitList, and
 * LoadDatabases and SaveDatabases run them over the ten in enum order. FixDatabaseEntries runs
 * after a full load and before a save, so that entry 0 of the two effect lists keeps the kind for
 * no effect. The latest failure text stays in m_strError, and programs are told of failures
 * through hooks shared by all cDatabase objects.
 */
#include "data/Database.h"

#include "framework/ChangedFiles.h"
#include "framework/FormatString.h"
#include "framework/Log.h"
#include "framework/Path.h"
#include "framework/ShiftJis.h"

// Indexed by DatabaseFile, so the order must match that enum: position 4 is Effect.dat for
// kDbEffect.
const char* const DatabaseFileNames[kDbFileCount] = {
    "data\\database\\AnimeSet.dat",    "data\\database\\Anime.dat",       "data\\database\\Bmp_CharaExc.dat",
    "data\\database\\SwordType.dat",   "data\\database\\Effect.dat",      "data\\database\\CharaEffect.dat",
    "data\\database\\ScrEffect.dat",   "data\\database\\Picture.dat",     "data\\database\\Sound.dat",
    "data\\database\\Bgm.dat",
};

namespace {

cDatabase::LoadFailureHook g_loadFailureHook;
cDatabase::SaveFailureHook g_saveFailureHook;

// Empties the list and fills it with `count` default records.
template <typename T>
void FillDefault(CheckedVector<T>& list, size_t count)
{
    // Without the clear, resize would keep the records already there with their old contents.
    list.clear();
    list.resize(count);
}

// The effect lists keep their entry 0 for no effect.
bool NeedsEntryZero(DatabaseFile which)
{
    return which == kDbCharaEffect || which == kDbScrEffect;
}

std::string NoEntryZero(const char* fileName)
{
    return FormatString("%s: the list holds no entry 0", fileName);
}

} // namespace

void cDatabase::SetLoadFailureHook(LoadFailureHook hook)
{
    g_loadFailureHook = std::move(hook);
}

void cDatabase::SetSaveFailureHook(SaveFailureHook hook)
{
    g_saveFailureHook = std::move(hook);
}

cDatabase::cDatabase()
{
    ShareFieldTables(nDataVersion);
    Reset();
}

void cDatabase::RegisterFields(int32_t version)
{
    // The database registers no fields of its own; its content is in the lists, each stored in its
    // own file.
    ClearFields();
}

void cDatabase::Reset()
{
    DataRecord::Reset();
    FillDefault(m_AnimeSets, 1);
    FillDefault(m_Animes, 2);
    m_Animes[0].m_strName = "\x82\xC8\x82\xB5";                                 // なし
    m_Animes[1].m_strName = "\x83" "A\x83N\x83V\x83\x87\x83\x93" "A";          // アクションA
    FillDefault(m_BmpCharaExcs, 2);
    FillDefault(m_SwordTypes, 1);
    FillDefault(m_Effects, 2);
    FillDefault(m_CharaEffects, 2);
    FillDefault(m_ScrEffects, 2);
    FillDefault(m_Pictures, 2);
    FillDefault(m_Sounds, 2);
    FillDefault(m_Bgms, 2);
}

template <typename F>
decltype(auto) cDatabase::VisitList(DatabaseFile which, F&& visit)
{
    // The return type is deduced from all branches together, so a visitor has to return the same
    // type for each list, as the int and bool lambdas here do. A value outside the enum ends at
    // m_Bgms.
    switch (which) {
    case kDbAnimeSet:
        return visit(m_AnimeSets);
    case kDbAnime:
        return visit(m_Animes);
    case kDbBmpCharaExc:
        return visit(m_BmpCharaExcs);
    case kDbSwordType:
        return visit(m_SwordTypes);
    case kDbEffect:
        return visit(m_Effects);
    case kDbCharaEffect:
        return visit(m_CharaEffects);
    case kDbScrEffect:
        return visit(m_ScrEffects);
    case kDbPicture:
        return visit(m_Pictures);
    case kDbSound:
        return visit(m_Sounds);
    case kDbBgm:
    default:
        return visit(m_Bgms);
    }
}

bool cDatabase::LacksEntryZero(DatabaseFile which)
{
    // Other lists may be empty: for kDbPicture the first test is already false and the list is not
    // looked at.
    return NeedsEntryZero(which) && VisitList(which, [](auto& list) { return list.empty(); });
}

int cDatabase::LoadList(DatabaseFile which, const char* fileName)
{
    return VisitList(which, [&](auto& list) {
        // Read into a copy, so a file that fails half-way leaves the list as it was.
        auto loaded = list;
        if (!LoadListFile(loaded, fileName, RecordListForm::Keep)) {
            m_strError = LastDataFileError();
            return 0;
        }
        // The entry 0 of the effect lists stands for no effect: a list without it is damaged.
        if (NeedsEntryZero(which) && loaded.empty()) {
            m_strError = NoEntryZero(fileName);
            return 0;
        }
        list.swap(loaded);
        return 1;
    });
}

int cDatabase::SaveList(DatabaseFile which, const char* fileName)
{
    return VisitList(which, [&](auto& list) {
        if (!SaveListFile(list, fileName)) {
            m_strError = LastDataFileError();
            return 0;
        }
        return 1;
    });
}

int cDatabase::LoadDatabases()
{
    for (int i = 0; i < kDbFileCount; ++i) {
        const char* fileName = DatabaseFileNames[i];
        // A failure at kDbEffect comes after the four lists before it were replaced, so the
        // database then mixes newly read and earlier lists.
        if (!LoadList(static_cast<DatabaseFile>(i), fileName)) {
            WriteLog("%s", m_strError.c_str());
            if (g_loadFailureHook)
                g_loadFailureHook(fileName);
            return 0;
        }
    }
    return FixDatabaseEntries();
}

int cDatabase::FixDatabaseEntries()
{
    int result = 1;
    for (DatabaseFile which : {kDbCharaEffect, kDbScrEffect}) {
        if (LacksEntryZero(which)) {
            // When both lists are empty, each gets its log line, but m_strError ends up naming
            // only the screen effect file.
            m_strError = NoEntryZero(DatabaseFileNames[which]);
            WriteLog("%s", m_strError.c_str());
            result = 0;
        }
    }
    if (!m_CharaEffects.empty())
        m_CharaEffects[0].m_nKind = kCharaEffectNone;
    if (!m_ScrEffects.empty())
        m_ScrEffects[0].m_nKind = kScrEffectNone;
    return result;
}

int cDatabase::SaveDatabases()
{
    m_SavedFiles.clear();
    m_UnsavedFiles.clear();
    m_UnsavedReasons.clear();
    m_bKeptChangedSet = false;
    // The result can be dropped here, since the write loop tests each effect list again with
    // LacksEntryZero and records it as unsaved.
    FixDatabaseEntries();
    // The ten files refer to one another by index: where another program saved any of them
    // since, one question replaces the whole set or keeps the whole set on disk.
    std::vector<std::string> changed;
    for (const char* fileName : DatabaseFileNames) {
        std::string path = fileName;
        MakeAbsolutePath(path);
        if (FileChangedOnDisk(ResolvePath(path)))
            changed.push_back(fileName);
    }
    // The question comes before the first write, so keeping the set on disk leaves all ten files
    // untouched. They are then listed as unsaved with empty reasons, and the save failure hook is
    // not called.
    if (!changed.empty() && !AskAboutChangedFileSet(Utf8ToSjis("データベース"), kDbFileCount, changed)) {
        m_bKeptChangedSet = true;
        m_UnsavedFiles.assign(DatabaseFileNames, DatabaseFileNames + kDbFileCount);
        m_UnsavedReasons.assign(kDbFileCount, std::string());
        return 0;
    }
    // Stays in scope for all ten writes, the whole set having been settled by the one question
    // above.
    const ChangedFilesUnasked unasked;
    for (int i = 0; i < kDbFileCount; ++i) {
        DatabaseFile which = static_cast<DatabaseFile>(i);
        const char* fileName = DatabaseFileNames[i];
        // An effect list without its entry 0 would be refused when read back: the old
        // file stays (FixDatabaseEntries has logged why).
        if (LacksEntryZero(which)) {
            // Each branch that adds to m_UnsavedFiles also adds a reason, even an empty one,
            // because DatabaseSaveFailureText pairs the two by index.
            m_UnsavedFiles.push_back(fileName);
            m_UnsavedReasons.emplace_back();
        } else if (SaveList(which, fileName)) {
            m_SavedFiles.push_back(fileName);
        } else {
            m_UnsavedFiles.push_back(fileName);
            m_UnsavedReasons.push_back(LastDataFileReason());
            WriteLog("%s", m_strError.c_str());
        }
    }
    if (m_UnsavedFiles.empty())
        return 1;
    if (g_saveFailureHook)
        g_saveFailureHook(DatabaseSaveFailureText(m_UnsavedFiles, m_SavedFiles, m_UnsavedReasons));
    return 0;
}

std::string DatabaseSaveFailureText(const std::vector<std::string>& unsaved, const std::vector<std::string>& saved,
                                    const std::vector<std::string>& reasons)
{
    std::string text;
    for (size_t i = 0; i < unsaved.size(); ++i) {
        // %s の保存に失敗しました！
        text += FormatString("%s \x82\xCC\x95\xDB\x91\xB6\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81I\n",
                             unsaved[i].c_str());
        // The reasons may be fewer than the files or empty: for files A and B with the reasons ""
        // and "disk full", only B's line is followed by one.
        if (i < reasons.size() && !reasons[i].empty())
            text += reasons[i] + "\n";
    }
    if (!saved.empty()) {
        // 次のファイルは保存されました：
        text += "\x8E\x9F\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x82\xCD\x95\xDB\x91\xB6\x82\xB3\x82\xEA\x82\xDC\x82\xB5"
                "\x82\xBD\x81" "F";
        // Each name brings its line break in front, so the first one ends the heading and the text
        // closes without a trailing break.
        for (const std::string& name : saved)
            text += "\n" + name;
    }
    return text;
}
