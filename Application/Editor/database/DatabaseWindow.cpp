// before the toolkit, whose "slots" keyword would clash with the set's member
#include "framework/audio/MciSoundSet.h"

#include "database/DatabaseWindow.h"

#include "app/EditorStartup.h"
#include "database/DatabasePages.h"
#include "framework/MessageBox.h"
#include "view/EditorImages.h"
#include "framework/audio/BgmManager.h"


#include <cstring>
#include <new>

// Handed to the registry by the constructor; OpenDatabaseWindow and OnClose delete through it and
// then reset it to null. The idle and frame code tests it before each use.
cSheetDatabase* lpSheetDatabase = nullptr;

// The players of a window opened without the editor's.
struct cSheetDatabase::OwnAudio {
    cBgmManager music;
    char oggNames[1][kBgmOggNameSize] = {};
    char midiNames[1][kBgmMidiNameSize] = {};
    // The two players are set up separately, each on its first request. These flags tell Music()
    // and Sounds() whether setup is still due, because creating the struct for one player leaves
    // the other untouched.
    bool musicReady = false;
    MciSoundSet sounds;
    bool soundsReady = false;
};

// The database is kept by reference, so it must outlive the sheet. The services are moved in and
// belong to the sheet from here on.
cSheetDatabase::cSheetDatabase(int32_t modeless, QWidget* parent, cWindowRegistry* registry, cDatabase& database,
                               DatabaseWindowServices services)
    : cPropSheet(modeless, nullptr, registry), m_Database(database), m_Services(std::move(services))
{
    m_hParentWnd = parent;
    m_pRegistryKey = this;
    if (registry)
        registry->AddSheet(this, lpSheetDatabase);
}

// Teardown runs from the users to the used: the music stops, the buttons let go, the pages are
// deleted, then the sheet's own players. The closed callback comes last, when no page is left.
cSheetDatabase::~cSheetDatabase()
{
    // Picks the player directly instead of calling Music(), which would create one just to stop
    // it.
    if (cBgmManager* music = m_Services.music ? m_Services.music : (m_pOwnAudio ? &m_pOwnAudio->music : nullptr))
        music->Stop();
    m_Buttons.Detach();
    for (cDialog* page : m_Pages)
        DeleteDialog(page);
    // Leaves no pointers to deleted pages behind for the base class destructor.
    m_Pages.clear();
    if (m_pOwnAudio) {
        if (m_pOwnAudio->soundsReady)
            MciRelease(m_pOwnAudio->sounds);
        m_pOwnAudio->music.Release();
        delete m_pOwnAudio;
    }
    if (m_Services.closed)
        m_Services.closed();
}

void cSheetDatabase::CreatePages()
{
    RegisterDatabaseTemplates();
    // Indexed by the kDb constants, so page order follows them and not the order of creation. Each
    // index below kDbFileCount must be filled, or the null check below reports it as out of
    // memory.
    cDbPageBase* pages[kDbFileCount] = {};
    pages[kDbAnimeSet] = new (std::nothrow) cPageAnimeSet(m_Database, m_pWindowRegistry, this);
    pages[kDbAnime] = new (std::nothrow) cPageAnime(m_Database, m_pWindowRegistry, this);
    pages[kDbBmpCharaExc] = new (std::nothrow) cPageBmpCharaExc(m_Database, m_pWindowRegistry, this);
    pages[kDbSwordType] = new (std::nothrow) cPageSwordType(m_Database, m_pWindowRegistry, this);
    pages[kDbEffect] = new (std::nothrow) cPageEffect(m_Database, m_pWindowRegistry, this);
    pages[kDbCharaEffect] = new (std::nothrow) cPageCharaEffect(m_Database, m_pWindowRegistry, this);
    pages[kDbScrEffect] = new (std::nothrow) cPageScrEffect(m_Database, m_pWindowRegistry, this);
    pages[kDbPicture] = new (std::nothrow) cPagePicture(kDbPicture, m_Database.m_Pictures, m_pWindowRegistry, this);
    pages[kDbSound] = new (std::nothrow) cPageSound(kDbSound, m_Database.m_Sounds, m_pWindowRegistry, this);
    pages[kDbBgm] = new (std::nothrow) cPageBgm(kDbBgm, m_Database.m_Bgms, m_pWindowRegistry, this);
    for (cDbPageBase* page : pages) {
        if (!page) {
            // All or nothing: the pages already made are deleted here. None is in m_Pages yet, so
            // the destructor will not delete them a second time.
            for (cDbPageBase* made : pages)
                DeleteDialog(made);
            ReportOutOfMemory();
            return;
        }
    }
    for (cDbPageBase* page : pages)
        m_Pages.push_back(page);
    Create();
    // Without a window there is nothing to put buttons on; the pages stay in m_Pages and the
    // destructor deletes them.
    if (!m_hSheetWnd)
        return;
    // The literal is split after \x83 because the following f is a hex digit and would be read as
    // part of the escape.
    SetWindowTextSjis(m_hSheetWnd, "\x83" "f\x81[\x83^\x83x\x81[\x83X");  // データベース
    m_Buttons.Build(*this, [this] { OnOk(); }, [this] { OnCancel(); }, [this] { OnApply(); });
}

cDbPageBase* cSheetDatabase::Page(int index) const
{
    // A negative or too large index gives null, also before CreatePages has run. The cast holds
    // because CreatePages adds only cDbPageBase objects.
    return index >= 0 && static_cast<size_t>(index) < m_Pages.size()
               ? static_cast<cDbPageBase*>(m_Pages[static_cast<size_t>(index)])
               : nullptr;
}

bool cSheetDatabase::ApplyEnabled() const
{
    return m_Buttons.ApplyEnabled();
}

bool cSheetDatabase::SaveAll()
{
    // Commit comes first because the files are written from m_Database, while edits sit in the
    // pages' working copies until then.
    for (int i = 0; i < kDbFileCount; ++i)
        if (cDbPageBase* page = Page(i))
            page->Commit();
    std::string failure = SaveDatabaseFiles(m_Database, m_Services.rebuildCharaExc);
    if (failure.empty())
        return true;
    // An empty string meant success, so there is a message to show here. It goes through "%s" so
    // that a percent sign in it is not taken as a format.
    if (m_Database.KeptChangedSet())
        KeptChangedFileBox(m_hSheetWnd, failure);
    else
        ErrMesBoxToF(m_hSheetWnd, "%s", failure.c_str());
    return false;
}

void cSheetDatabase::OnApply()
{
    // After a failed save the button keeps its state, so Apply can be tried again.
    if (SaveAll())
        m_Buttons.SetApplyEnabled(false);
}

void cSheetDatabase::OnOk()
{
    if (SaveAll() && m_hSheetWnd)
        m_hSheetWnd->close();  // the registry deletes the sheet at the next message
}

// Closes without Commit, which drops edits still in the pages; what an earlier Apply stored
// remains.
void cSheetDatabase::OnCancel()
{
    if (m_hSheetWnd)
        m_hSheetWnd->close();
}

void cSheetDatabase::DrawPreview(int32_t step)
{
    int current = GetCurPage();
    // Only the two animation pages advance: the casts find which one is current, and its OnFrame
    // runs before the sample is drawn with the step. Other pages just repaint and ignore the step.
    if (current == kDbAnimeSet || current == kDbAnime) {
        if (auto* set = dynamic_cast<cPageAnimeSet*>(Page(current)))
            set->OnFrame();
        if (auto* anime = dynamic_cast<cPageAnime*>(Page(current)))
            anime->OnFrame();
        Page(current)->DrawSample(step);
    } else if (cDbPageBase* page = Page(current)) {
        page->OnPaint();
    }
}

cBgmManager* cSheetDatabase::Music()
{
    if (m_Services.music)
        return m_Services.music;
    if (!m_pOwnAudio)
        m_pOwnAudio = new OwnAudio;
    // Init runs once per sheet. The returned pointer belongs to the sheet and ends with it.
    if (!m_pOwnAudio->musicReady) {
        m_pOwnAudio->music.Init(1, m_pOwnAudio->oggNames, m_pOwnAudio->midiNames, 1);
        m_pOwnAudio->musicReady = true;
    }
    return &m_pOwnAudio->music;
}

MciSoundSet* cSheetDatabase::Sounds()
{
    if (m_Services.sounds)
        return m_Services.sounds;
    if (!m_pOwnAudio)
        m_pOwnAudio = new OwnAudio;
    if (!m_pOwnAudio->soundsReady) {
        MciInit(m_pOwnAudio->sounds);
        // The null entry ends the file list.
        const char* const files[] = {kEditorWaveFile, nullptr};
        MciOpen(m_pOwnAudio->sounds, "waveaudio", files);
        m_pOwnAudio->soundsReady = true;
    }
    return &m_pOwnAudio->sounds;
}

void OpenDatabaseWindow(EditorContext& context, DatabaseWindowServices services)
{
    if (!context.project)
        return;
    if (context.registry) {
        context.registry->ShowAll(0);
        context.registry->EnableAll(0);
    }
    delete lpSheetDatabase;
    lpSheetDatabase = nullptr;
    // The lists are padded before the sheet exists, since the page constructors receive them.
    PadDatabaseLists(context.project->database);
    auto* sheet = new (std::nothrow) cSheetDatabase(1, static_cast<QWidget*>(context.mainWindow), context.registry,
                                                    context.project->database, std::move(services));
    if (!sheet) {
        ReportOutOfMemory();
        return;
    }
    // Set before CreatePages, so code that runs while the pages are built already finds the sheet.
    lpSheetDatabase = sheet;
    sheet->CreatePages();
}

namespace {

// Borrowed, not owned. OnCommand copies both pointers into the services, so a change reaches the
// next window opened, not the current one.
cBgmManager* g_editorMusic = nullptr;
MciSoundSet* g_editorSounds = nullptr;

class DatabaseWindowEntry : public IEditorWindow {
public:
    bool Handles(uint16_t command) const override { return command == IDM_DATABASE; }

    void OnCommand(uint16_t, EditorContext& context) override
    {
        DatabaseWindowServices services;
        // Copied into locals because the callbacks below capture them by value and run long after
        // this call has returned.
        EditorProject* project = context.project;
        IEditorImages* images = context.images;
        cWindowRegistry* registry = context.registry;
        services.music = g_editorMusic;
        services.sounds = g_editorSounds;
        services.drawImages = [](cBitmap& target, const std::vector<ImageBlit>& blits) {
            // The copy below moves 4 bytes per pixel, so only a 32-bit target with memory will do.
            // A row 32 pixels wide is 128 bytes.
            if (target.BitsPerPixel() != 32 || !target.Bits())
                return;
            QImage image(target.Width(), target.Height(), QImage::Format_RGB32);
            image.fill(Qt::black);
            {
                // The inner block ends the painter before the image's pixels are read.
                QPainter painter(&image);
                DrawBlits(painter, blits);
            }
            // Row by row, since the target's pitch may differ from the image's line length.
            for (int y = 0; y < image.height(); ++y)
                std::memcpy(target.Bits() + y * target.Pitch(), image.constScanLine(y), static_cast<size_t>(image.width()) * 4);
        };
        if (images && project)
            services.rebuildCharaExc = [images, project] {
                return LoadCharaExcBitmaps(*images, project->database.m_BmpCharaExcs);
            };
        // The main window and the windows of its current layer come back (not every
        // registered window), then everything is enabled and redrawn.
        services.closed = [project, registry, context] {
            // Palette and stage are validated before the windows that show them return.
            if (project) {
                project->commonPalette.Validate();
                project->stage.Validate();
            }
            if (context.showWindows)
                context.showWindows();
            if (registry)
                registry->EnableAll(1);
            // The captured context is const inside this lambda, so a modifiable copy is passed.
            EditorContext redraw = context;
            EditorWindows().RedrawPalettes(redraw);
            if (context.redrawStage)
                context.redrawStage();
        };
        OpenDatabaseWindow(context, std::move(services));
    }

    void OnIdle(EditorContext&) override
    {
        if (lpSheetDatabase)
            lpSheetDatabase->DrawPreview(1);
    }

    // The samples move while their pages are shown.
    bool WantsFrames(const EditorContext&) const override
    {
        // With no sheet open, -1 matches neither page and no frames are requested.
        int page = lpSheetDatabase ? lpSheetDatabase->GetCurPage() : -1;
        return page == kDbAnimeSet || page == kDbAnime;
    }

    bool OnClose(EditorContext&) override
    {
        // The destructor does not commit, so edits not applied are lost; it still runs the closed
        // callback.
        delete lpSheetDatabase;
        lpSheetDatabase = nullptr;
        return true;
    }
};

}  // namespace

// Passing null for either makes the sheet create its own player of that kind.
void SetDatabaseWindowAudio(cBgmManager* music, MciSoundSet* sounds)
{
    g_editorMusic = music;
    g_editorSounds = sounds;
}

void RegisterDatabaseWindow(cEditorWindows& windows)
{
    windows.Register(std::make_unique<DatabaseWindowEntry>());
}
