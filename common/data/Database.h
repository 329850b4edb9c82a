#pragma once
#include "data/DatabaseAnime.h"
#include "data/DatabaseChara.h"
#include "data/DatabaseEffect.h"
#include "data/DatabaseMedia.h"
#include "framework/DataRecord.h"

#include <functional>
#include <string>
#include <vector>

// The ten stored lists of the database, in the order they are read and written.
enum DatabaseFile : int {
    kDbAnimeSet = 0,
    kDbAnime,
    kDbBmpCharaExc,
    kDbSwordType,
    kDbEffect,
    kDbCharaEffect,
    kDbScrEffect,
    kDbPicture,
    kDbSound,
    kDbBgm,
    kDbFileCount
};

// "data\database\AnimeSet.dat" and so on, in list order.
extern const char* const DatabaseFileNames[kDbFileCount];

// The project database: ten lists of records, one file each in "data\database\", and
// the reversed copies of the two effect lists that the game fills at start-up. In every
// stored list but the animation sets and the sword types, entry 0 stands for none.
class cDatabase : public DataRecord {
public:
    CheckedVector<cEdAnimeSet> m_AnimeSets;
    CheckedVector<cEdAnime> m_Animes;
    CheckedVector<cEdBmpCharaExc> m_BmpCharaExcs;
    CheckedVector<cEdSwordType> m_SwordTypes;
    CheckedVector<cEdEffect> m_Effects;
    CheckedVector<cEdCharaEffect> m_CharaEffects;
    CheckedVector<cEdScrEffect> m_ScrEffects;
    CheckedVector<cEdPicture> m_Pictures;
    CheckedVector<cEdSound> m_Sounds;
    CheckedVector<cEdBgm> m_Bgms;
    CheckedVector<cEdCharaEffect> m_CharaEffectsReversed;  // not stored
    CheckedVector<cEdScrEffect> m_ScrEffectsReversed;      // not stored

    cDatabase();
    using DataRecord::RegisterFields;
    void RegisterFields(int32_t version) override;
    // The default lists; the reversed lists are left alone.
    void Reset();

    // Reads the ten files in order and stops at the first that cannot be read: that
    // list and the later ones keep their contents, the failure is reported with the
    // file's name and the result is 0. After all ten, FixDatabaseEntries; 1.
    int LoadDatabases();
    // FixDatabaseEntries, then writes the ten files in order, each through a temporary
    // file that replaces the old one only when it was written whole. A file that fails
    // stays as it was and the others are still written; the failures are reported with
    // the files written and not written, and the result is 0.
    int SaveDatabases();
    // Entry 0 of the character-effect and screen-effect lists gets the kind 0. A list
    // without an entry 0 is reported as damaged and the result is 0.
    int FixDatabaseEntries();

    // One list from or to a file of its kind; 0 with LastError() on failure, the list
    // unchanged. A stored effect list without its entry 0 is refused as damaged.
    int LoadList(DatabaseFile which, const char* fileName);
    int SaveList(DatabaseFile which, const char* fileName);

    // Why the last operation failed, naming the file.
    const std::string& LastError() const { return m_strError; }
    // The files the last SaveDatabases wrote and those it could not write.
    const std::vector<std::string>& SavedFiles() const { return m_SavedFiles; }
    const std::vector<std::string>& UnsavedFiles() const { return m_UnsavedFiles; }
    // True when the last SaveDatabases wrote nothing since the user chose to keep the set
    // another program had changed on disk.
    bool KeptChangedSet() const { return m_bKeptChangedSet; }
    // Why each of those was not written, in words for a box ("" when not known).
    const std::vector<std::string>& UnsavedReasons() const { return m_UnsavedReasons; }

    // How a program shows a file that could not be read (the editor's and the game's
    // message boxes differ), and the text of a save that failed. Either way the reason
    // also goes to the report log.
    using LoadFailureHook = std::function<void(const std::string& fileName)>;
    using SaveFailureHook = std::function<void(const std::string& message)>;
    static void SetLoadFailureHook(LoadFailureHook hook);
    static void SetSaveFailureHook(SaveFailureHook hook);

private:
    template <typename F>
    decltype(auto) VisitList(DatabaseFile which, F&& visit);
    bool LacksEntryZero(DatabaseFile which);

    std::string m_strError;
    std::vector<std::string> m_SavedFiles;
    std::vector<std::string> m_UnsavedFiles;
    std::vector<std::string> m_UnsavedReasons;
    bool m_bKeptChangedSet = false;
};

// The message of a save that left files unwritten (Shift-JIS): each file not written with
// its reason when one is given, then the files that were.
std::string DatabaseSaveFailureText(const std::vector<std::string>& unsaved, const std::vector<std::string>& saved,
                                    const std::vector<std::string>& reasons = {});
