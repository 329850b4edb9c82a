#pragma once
#include "PropSheet.h"
#include "app/EditorWindows.h"
#include "controls/BoundDialog.h"
#include "controls/SheetButtons.h"
#include "database/DatabaseModel.h"

#include <functional>
#include <string>
#include <vector>

class cBitmap;
class cBgmManager;
struct MciSoundSet;
class cDbPageBase;

constexpr uint16_t IDM_DATABASE = 40063;
constexpr uint16_t IDD_ANIME_PATTERN = 221;
constexpr uint16_t IDD_EFFECT_FRAME = 236;
constexpr uint16_t IDD_SWORD_POS = 223;
// The buttons of the sheet window (objectNames "1", "2" and "12321").
constexpr uint16_t IDC_SHEET_OK = 1;
constexpr uint16_t IDC_SHEET_CANCEL = 2;
constexpr uint16_t IDC_SHEET_APPLY = 12321;

// Registers the templates of the ten pages and the three dialogs (once).
void RegisterDatabaseTemplates();

// What the window needs of the program beside the database.
struct DatabaseWindowServices {
    // Draws image copies into a 32 x 32 sample (the editor's image set); none: nothing drawn.
    std::function<void(cBitmap&, const std::vector<ImageBlit>&)> drawImages;
    // The special bitmaps are made again from the list; false on failure.
    std::function<bool()> rebuildCharaExc;
    // The sheet was closed (the main window validates and shows its windows).
    std::function<void()> closed;
    // The editor's music player and sound preview set; none: the window makes its own.
    cBgmManager* music = nullptr;
    MciSoundSet* sounds = nullptr;
};

// The modeless database window with its ten pages.
class cSheetDatabase : public cPropSheet {
public:
    cSheetDatabase(int32_t modeless, QWidget* parent, cWindowRegistry* registry, cDatabase& database,
                   DatabaseWindowServices services);
    ~cSheetDatabase() override;

    // Builds the pages and opens the window.
    void CreatePages();
    // Every page's working copy into the database, then the ten files; false (after a box
    // naming the files not written) when a file could not be written.
    bool SaveAll();
    // The sample of the current page, advanced one tick with `step`.
    void DrawPreview(int32_t step);
    // The buttons of the window: OK applies and closes (it stays open when the save
    // failed), Cancel closes, Apply applies.
    void OnOk();
    void OnCancel();
    void OnApply();
    bool ApplyEnabled() const;

    cDbPageBase* Page(int index) const;
    cDatabase& Database() { return m_Database; }
    DatabaseWindowServices& Services() { return m_Services; }
    // The editor's music player or the window's own (made on first use).
    cBgmManager* Music();
    MciSoundSet* Sounds();
    // The shared sample player of the two animation pages and the pattern dialog.
    cAnimeCounter m_AnimePlayer;
    bool m_bHasAnime = false;

private:
    cDatabase& m_Database;
    DatabaseWindowServices m_Services;
    cSheetButtons m_Buttons;
    struct OwnAudio;
    OwnAudio* m_pOwnAudio = nullptr;
};

// The open database window, if any.
extern cSheetDatabase* lpSheetDatabase;

// Opens the database window over the editor (the previous one is deleted first).
void OpenDatabaseWindow(EditorContext& context, DatabaseWindowServices services);

// The editor's music player and sound preview set for the "再生" buttons of the window
// opened by command (the shell sets them once its players exist).
void SetDatabaseWindowAudio(cBgmManager* music, MciSoundSet* sounds);

// Enters the window for command 40063; its idle tick draws the samples.
void RegisterDatabaseWindow(cEditorWindows& windows);
