// The system settings sheet offscreen in a temporary project: its six pages, OK, Apply,
// Cancel and a failed save.
// The audio headers first: their members must not meet the toolkit's keyword macros.
#include "audio/AudioFixtures.h"
#include "framework/audio/BgmManager.h"

#include "worldmap/SystemSheet.h"

#include "Dialog.h"

#include "framework/MessageBox.h"
#include "framework/Path.h"
#include "framework/ShiftJis.h"
#include "qt/QtTestApp.h"
#include "support/TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <set>

namespace {

// These index m_Pages as well as the tabs, from zero, while the tab texts and the test names count
// pages from one: kMedia is page three.
constexpr int kGeneral = 0;  // the sheet's tabs
constexpr int kModes = 1;
constexpr int kMedia = 2;
constexpr int kMenus = 3;
constexpr int kTerms = 4;
constexpr int kIni = 5;

// Fixture with a default System.dat on disk and a sheet open over the same data. The sheet edits
// its own copy, m_Work; OK and Apply carry that copy to `system` and the file. Tests therefore
// look in three places: m_Work, `system` and a freshly loaded file.
class SystemSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApp();
        std::filesystem::create_directories("data");
        system.Reset();
        ASSERT_EQ(system.Save("data\\System.dat"), 1);
        // Taken before a sheet exists, so a cancelled edit can be compared with the untouched file
        // byte by byte.
        before = ReadBytes(ResolvePath("data\\System.dat"));
        Reopen();
    }
    // A new sheet over the data, with the BGM entries of `bgms`.
    void Reopen()
    {
        // On the first call the pointer is null and the delete does nothing; later calls replace
        // the open sheet.
        delete lpSheetSystem;
        lpSheetSystem = new cSheetSystem(nullptr, &registry, system, [this] { ++closes; });
        // The media go in before the pages are built, so a test that changes `bgms` calls Reopen
        // afterwards to have the new entries in its combo boxes.
        lpSheetSystem->SetMedia(&bgms, nullptr, nullptr);
        lpSheetSystem->CreatePages();
        ASSERT_NE(lpSheetSystem->m_hSheetWnd, nullptr);
    }
    void TearDown() override
    {
        // A closed sheet has already left the pointer null, and deleting null is harmless. A sheet
        // still open must go here, before the fixture members it refers to are destroyed.
        delete lpSheetSystem;
        lpSheetSystem = nullptr;
    }

    cSheetSystem& Sheet() { return *lpSheetSystem; }
    // The page is part of the address, because ids repeat between pages: 1327 is a score edit on
    // kGeneral and a check box on kModes. Switching to the page and running the events also makes
    // its controls visible, as a user would find them.
    QWidget* Item(int page, int id)
    {
        Sheet().SetCurPage(page);
        QApplication::processEvents();
        return GetDlgItem(Sheet().m_Pages[static_cast<size_t>(page)]->m_hWnd, id);
    }
    // Selecting the old text first makes the keys replace it. The keys go through the widget's own
    // input handling, so the edit notifies the page as real typing does. A failed ASSERT leaves
    // this helper but not the calling test.
    void Type(int page, int id, const QString& text)
    {
        auto* edit = qobject_cast<QLineEdit*>(Item(page, id));
        ASSERT_NE(edit, nullptr) << id;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    void Pick(int page, int id, int index)
    {
        auto* combo = qobject_cast<QComboBox*>(Item(page, id));
        ASSERT_NE(combo, nullptr) << id;
        combo->setCurrentIndex(index);
        // Qt emits activated for a user's choice and not for setCurrentIndex, so the signal is
        // sent by hand.
        emit combo->activated(index);
    }
    QAbstractButton* Check(int page, int id)
    {
        auto* button = qobject_cast<QAbstractButton*>(Item(page, id));
        // ASSERT needs a function returning void, so a missing button is reported with EXPECT and
        // null is returned.
        EXPECT_NE(button, nullptr) << id;
        return button;
    }
    // The sheet's buttons carry their command id as object name: 1 is OK, 2 is Cancel and 12321 is
    // Apply.
    void ClickSheet(int id)
    {
        auto* button = Sheet().m_hSheetWnd->findChild<QAbstractButton*>(QString::number(id));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    // Finishes a close that a click has started. Afterwards lpSheetSystem is null if the sheet
    // closed, and still set if it refused, as after a failed save.
    void LetRegistryClose()
    {
        QApplication::processEvents();
        MSG message;
        registry.PreTranslate(message);
    }
    // Edits on both pages: the first term, an identifier, an integer default, the
    // free stage and the DirectDraw depth.
    void EditBothPages()
    {
        // In the data these five land in m_Texts[0], m_IniKeys[0].m_strKey, m_IniKeys[1].m_nValue,
        // m_IniKeys[8].m_strText and m_nDDDepth. The depth starts at 2, so picking index 0 is a
        // real change.
        Type(kTerms, 1375, "World");
        Type(kIni, 1418, "UseD3D");
        Type(kIni, 1426, "7");
        Type(kIni, 1442, "stage\\a.stg");
        Pick(kIni, 1467, 0);
    }

    // Declared first, so it is set up before SetUp writes its relative paths and is destroyed
    // after the other members.
    TempDir dir;
    ScriptedMessageBoxes boxes;
    cWindowRegistry registry;
    cSystemData system;
    CheckedVector<cEdBgm> bgms;
    std::vector<unsigned char> before;
    // Counts the calls of the callback given to the sheet in Reopen.
    int closes = 0;
};

TEST_F(SystemSheet, OkWritesTheFileWhichLoadsBackWithTheEdits)
{
    EditBothPages();
    EXPECT_EQ(system.m_Texts[0], Utf8ToSjis("ワールド")) << "nothing reaches the data before OK";
    EXPECT_TRUE(Sheet().ApplyEnabled());
    ClickSheet(1);
    EXPECT_TRUE(boxes.Boxes().empty());
    LetRegistryClose();
    EXPECT_EQ(lpSheetSystem, nullptr) << "OK closes the sheet";
    EXPECT_EQ(closes, 1);

    // A fresh object can hold these values only if they came through the file.
    cSystemData loaded;
    ASSERT_EQ(loaded.Load("data\\System.dat"), 1);
    EXPECT_EQ(loaded.m_Texts[0], "World");
    // The neighbouring term was not edited and must come back with its default.
    EXPECT_EQ(loaded.m_Texts[1], Utf8ToSjis("ステージ"));
    EXPECT_EQ(loaded.m_IniKeys[0].m_strKey, "UseD3D");
    EXPECT_EQ(loaded.m_IniKeys[1].m_nValue, 7);
    EXPECT_EQ(loaded.m_IniKeys[8].m_strText, "stage\\a.stg");
    EXPECT_EQ(loaded.m_nDDDepth, 0);
    EXPECT_EQ(loaded.m_nD3DDepth, 0);
    EXPECT_EQ(system.m_IniKeys[0].m_strKey, "UseD3D") << "the editor's data holds the edits too";
}

TEST_F(SystemSheet, CancelLeavesTheFileAndTheDataUnchanged)
{
    EditBothPages();
    ClickSheet(2);
    LetRegistryClose();
    EXPECT_EQ(lpSheetSystem, nullptr);
    EXPECT_EQ(ReadBytes(ResolvePath("data\\System.dat")), before);
    EXPECT_EQ(system.m_Texts[0], Utf8ToSjis("ワールド"));
    EXPECT_EQ(system.m_IniKeys[0].m_strKey, "Direct3D");
    EXPECT_EQ(system.m_nDDDepth, 2);
}

TEST_F(SystemSheet, AFailedSaveIsReportedAndOkKeepsTheSheetAndItsEdits)
{
    std::filesystem::remove(ResolvePath("data\\System.dat"));
    // A directory now has the file's name, so it cannot be opened for writing. The entry inside
    // keeps a plain remove from clearing it away.
    std::filesystem::create_directories("data/System.dat/blocked");
    Type(kTerms, 1375, "World");
    ClickSheet(1);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find("System.dat"), std::string::npos) << boxes.Boxes()[0].text;
    // Gives the sheet its chance to close, so that the check below proves it stayed open.
    LetRegistryClose();
    ASSERT_NE(lpSheetSystem, nullptr) << "the sheet stays open";
    EXPECT_EQ(Sheet().m_Work.m_Texts[0], "World");

    // once the file can be written, Apply succeeds
    std::filesystem::remove_all("data/System.dat");
    ClickSheet(12321);
    // Still the one box from the failed OK: Apply reported nothing.
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    cSystemData loaded;
    ASSERT_EQ(loaded.Load("data\\System.dat"), 1);
    EXPECT_EQ(loaded.m_Texts[0], "World");
}

TEST_F(SystemSheet, PlayModeChecksGreyTheirControlsAndSharedLivesClearsItsDependents)
{
    struct Case {
        int check;       // clicked once, from its default (checked)
        int dependent;   // greyed by that click (or, for "∞", enabled)
        bool enabledAfter;
    };
    const Case cases[] = {
        {1327, 1321, true},   // story "∞" off: its lives edit comes on
        {1325, 1326, false},  // story ranking off: its score column greys
        {1342, 1355, false},  // free ranking off: its SP column greys
        {1320, 1356, false},  // shared lives off: back to the map greys
    };
    for (const Case& c : cases) {
        // The state before the click must be the opposite of the one after it, so a control that
        // never changes fails the test.
        EXPECT_EQ(Item(kModes, c.dependent)->isEnabled(), !c.enabledAfter) << c.check;
        Check(kModes, c.check)->click();
        EXPECT_EQ(Item(kModes, c.dependent)->isEnabled(), c.enabledAfter) << c.check;
    }
    // Switching shared lives off also unchecks its two dependents, and they are saved as 0.
    // Ranking columns differ: they grey but keep their check, so m_Columns[0] is still 1 in the
    // file.
    EXPECT_FALSE(Check(kModes, 1356)->isChecked());
    EXPECT_FALSE(Check(kModes, 1358)->isChecked());
    ClickSheet(1);
    cSystemData loaded;
    ASSERT_EQ(loaded.Load("data\\System.dat"), 1);
    EXPECT_EQ(loaded.m_bStoryShareLives, 0);
    EXPECT_EQ(loaded.m_bMapOnDeath, 0);
    EXPECT_EQ(loaded.m_bMapShowLives, 0);
    EXPECT_EQ(loaded.m_UnlimitedLives[0], 0);
    EXPECT_EQ(loaded.m_InitialLives[0], 5);
    EXPECT_EQ(loaded.m_Rankings[0].m_bOn, 0);
    EXPECT_EQ(loaded.m_Rankings[0].m_Columns[0], 1) << "a greyed column keeps its value";
    EXPECT_EQ(loaded.m_Rankings[2].m_bOn, 0);
}

TEST_F(SystemSheet, SixPagesInOrderEachWithEveryBoundControl)
{
    // Listed in tab order, which is not the numeric order: 277 is the second page.
    const uint16_t templates[] = {248, 277, 249, 250, 251, 272};
    ASSERT_EQ(Sheet().m_Pages.size(), std::size(templates));
    auto* tabs = Sheet().m_hSheetWnd->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    for (size_t i = 0; i < std::size(templates); ++i) {
        SCOPED_TRACE(templates[i]);
        cDialog* page = Sheet().m_Pages[i];
        EXPECT_EQ(page->m_wTemplateId, templates[i]);
        EXPECT_EQ(tabs->tabText(static_cast<int>(i)), QString::number(i + 1));
        // no id twice in a template, and every bound control found its window
        std::set<uint16_t> ids;
        for (const ControlTemplate& control : FindDialogTemplate(templates[i])->controls)
            if (control.id != 0xFFFF) {
                EXPECT_TRUE(ids.insert(control.id).second) << control.id;
            }
        EXPECT_FALSE(page->m_Controls.empty());
        // A bound control without a window, or with an id the template lacks, would exchange no
        // data with the page.
        for (cCtrl* control : page->m_Controls) {
            ASSERT_NE(control->m_hWnd, nullptr) << control->m_wId;
            EXPECT_TRUE(ids.count(control->m_wId)) << control->m_wId;
        }
        // An enabling rule for an id outside its template would have no control to grey.
        for (const SysCtrlEnable& rule : SystemPageEnables(templates[i], system))
            EXPECT_TRUE(ids.count(rule.id)) << rule.id;
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(SystemSheet, EveryLabelAndCheckBoxShowsItsWholeText)
{
    for (size_t i = 0; i < Sheet().m_Pages.size(); ++i) {
        // A page must be current for isVisible to be true of its controls, and hidden controls are
        // not measured below.
        Sheet().SetCurPage(static_cast<int>(i));
        QApplication::processEvents();
        QWidget* page = Sheet().m_Pages[i]->m_hWnd;
        for (QWidget* control : page->findChildren<QWidget*>()) {
            auto* label = qobject_cast<QLabel*>(control);
            auto* button = qobject_cast<QCheckBox*>(control);
            const bool text = (label && !label->text().isEmpty()) || (button && !button->text().isEmpty());
            if (text && control->isVisible()) {
                // The size hint is the width the text needs in the current font; a narrower
                // control would cut it off.
                EXPECT_LE(control->sizeHint().width(), control->width())
                    << "page " << i + 1 << ": " << (label ? label->text() : button->text()).toStdString();
            }
        }
    }
}

TEST_F(SystemSheet, TheSheetGrownByItsPagesStaysOnTheScreen)
{
    QWidget* sheet = Sheet().m_hSheetWnd;
    const QRect work = sheet->screen()->availableGeometry();
    const QRect frame = sheet->frameGeometry();
    EXPECT_GE(frame.left(), work.left());
    EXPECT_GE(frame.top(), work.top());
    // A sheet larger than the screen cannot keep both edges on it. The left and top edges are
    // checked regardless, the far ones only if the frame fits.
    if (frame.width() <= work.width()) {
        EXPECT_LE(frame.right(), work.right());
    }
    if (frame.height() <= work.height()) {
        EXPECT_LE(frame.bottom(), work.bottom());
    }
    // the buttons keep a margin from the window's edges
    QWidget* ok = sheet->findChild<QWidget*>("1");
    ASSERT_NE(ok, nullptr);
    // The button's position is relative to its parent, so it is mapped to the sheet before the
    // comparison.
    const QRect button(ok->mapTo(sheet, QPoint(0, 0)), ok->size());
    // QRect::bottom is the last row inside the rectangle. In a sheet 400 high it may be at most
    // 396, which leaves rows 397 to 399 free.
    EXPECT_LT(button.bottom(), sheet->height() - 3);
}

TEST_F(SystemSheet, ApplyWritesTheEditsOfPagesOneThreeAndFourWhichLoadBackEqual)
{
    cEdBgm none, bgm;
    bgm.m_strName = "title";
    bgm.m_strFileName = "bgm\\title.mid";
    // The empty entry takes index 0, so index 1 in a music combo box means "title".
    bgms.assign({none, bgm});
    Reopen();
    Type(kGeneral, 1317, "My Game");
    Pick(kGeneral, 1454, 18);          // Arial
    // From here the order matters: a switch is clicked before the control it enables is used,
    // since a greyed edit takes no keys. 1357 comes before 1327, 1409 before 1412, and 1362 before
    // 1003.
    Check(kGeneral, 1357)->click();    // 1UP on: its score comes on
    Type(kGeneral, 1327, "2500");
    Check(kGeneral, 1368)->click();    // a compatibility switch
    Check(kMedia, 1329)->click();      // keep the Z position
    Check(kMedia, 1459)->click();      // ... and reset it after a death
    Pick(kMedia, 1409, 1);             // 24-bit bitmaps: the colour comes on
    Type(kMedia, 1412, "77");
    Type(kMedia, 1355, "wave\\cursor.wav");
    Pick(kMedia, 1352, 1);             // story music: entry 1
    Check(kMedia, 1454)->click();      // ... not looped
    Check(kMenus, 1362)->click();      // score without its symbol: its text comes on
    Type(kMenus, 1003, "SC");
    Type(kMenus, 1392, "30");
    Pick(kMenus, 1463, 1);             // percent
    Check(kMenus, 1375)->click();      // "つづきから" off
    Type(kMenus, 1013, "Save!");
    Type(kMenus, 1025, "Fixed");
    EXPECT_TRUE(Sheet().ApplyEnabled());
    ClickSheet(12321);
    EXPECT_TRUE(boxes.Boxes().empty());
    // Apply leaves the sheet open and goes grey again until the next edit.
    EXPECT_FALSE(Sheet().ApplyEnabled());

    cSystemData loaded;
    ASSERT_EQ(loaded.Load("data\\System.dat"), 1);
    EXPECT_EQ(loaded.m_strTitle, "My Game");
    EXPECT_EQ(loaded.m_nFontIndex, 18);
    EXPECT_EQ(loaded.m_bStageClear1Up, 1);
    EXPECT_EQ(loaded.m_nScorePer1Up, 2500);
    EXPECT_EQ(loaded.m_bCompatBlockRide, 1);
    EXPECT_EQ(loaded.m_CarryOver[2], 1);
    EXPECT_EQ(loaded.m_ResetOnDeath[2], 1);
    EXPECT_EQ(loaded.m_nBitmapMode, 1);
    EXPECT_EQ(loaded.m_byTransG, 77);
    EXPECT_EQ(loaded.m_SoundFiles[0], "wave\\cursor.wav");
    // The combo index is stored as the music number, and slot 1 also holds the cleared loop flag.
    EXPECT_EQ(loaded.m_BgmNumbers[1], 1);
    EXPECT_EQ(loaded.m_BgmLoop[1], 0);
    EXPECT_EQ(loaded.m_StatusItems[1].m_strLabel, "SC");
    EXPECT_EQ(loaded.m_StatusItems[2].m_nLowThreshold, 30);
    EXPECT_EQ(loaded.m_StatusItems[2].m_nLowUnit, 1);
    EXPECT_EQ(loaded.m_TitleMenu[1].m_bEnabled, 0);
    EXPECT_EQ(loaded.m_MapMenu[0].m_strText, "Save!");
    EXPECT_EQ(loaded.m_RankingKinds[1], "Fixed");
    // the whole record: the editor's data, saved again, gives the same file
    ASSERT_EQ(system.Save("data\\Again.dat"), 1);
    EXPECT_EQ(ReadBytes(ResolvePath("data\\Again.dat")), ReadBytes(ResolvePath("data\\System.dat")));
}

TEST_F(SystemSheet, RulesOfPagesOneThreeAndFourGreyTheirControls)
{
    struct Case {
        int page;
        int clicked;  // from its default
        int dependent;
        bool enabledAfter;
    };
    const Case cases[] = {
        {kGeneral, 1357, 1327, true},   // 1UP on: score per 1UP
        {kGeneral, 1361, 1329, true},   // invincibility effect on: its speed
        {kMedia, 1340, 1470, false},    // maximum HP no longer kept: its reset greys
        {kMedia, 1338, 1468, true},     // remaining HP kept: its reset comes on
        {kMenus, 1359, 1002, true},     // world score without symbol: its text
        {kMenus, 1358, 1360, false},    // world score hidden: its digits
        {kMenus, 1378, 1011, false},    // "リプレイ" off: its text
        {kMenus, 1387, 1026, false},    // "ランキング登録" off: the ranking kinds
    };
    // The rows share one sheet and build on each other. 1359 first enables the text 1002, then
    // 1358 hides the whole item, which greys 1002 again although its own switch is still set.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clicked);
        EXPECT_EQ(Item(c.page, c.dependent)->isEnabled(), !c.enabledAfter);
        Check(c.page, c.clicked)->click();
        EXPECT_EQ(Item(c.page, c.dependent)->isEnabled(), c.enabledAfter);
    }
    EXPECT_FALSE(Item(kMenus, 1002)->isEnabled()) << "hidden item: text greyed whatever its symbol";
    EXPECT_FALSE(Item(kMedia, 1412)->isEnabled());
    Pick(kMedia, 1409, 1);
    EXPECT_TRUE(Item(kMedia, 1412)->isEnabled());
    Type(kMedia, 1412, "177");
    Pick(kMedia, 1409, 0);
    EXPECT_FALSE(Item(kMedia, 1412)->isEnabled());
    // The value is read from the working copy, as nothing has been applied yet.
    EXPECT_EQ(Sheet().m_Work.m_byTransG, 177) << "the greyed colour keeps its value";
}

TEST_F(SystemSheet, FontSampleIsDrawnInWhiteOnBlack)
{
    auto* label = qobject_cast<QLabel*>(Item(kGeneral, 1076));
    ASSERT_NE(label, nullptr);
    const QImage sample = label->pixmap().toImage();
    ASSERT_EQ(sample.size(), QSize(430, 19));
    int white = 0, other = 0;
    for (int y = 0; y < sample.height(); ++y)
        for (int x = 0; x < sample.width(); ++x) {
            // Masking drops the alpha byte, so white is 0xFFFFFF and black is 0.
            const QRgb pixel = sample.pixel(x, y) & 0xFFFFFF;
            // Each comparison adds 0 or 1. Smoothed text would leave grey pixels at the edges of
            // the letters, and those land in `other`.
            white += pixel == 0xFFFFFF;
            other += pixel != 0xFFFFFF && pixel != 0;
        }
    EXPECT_GT(white, 100);
    EXPECT_EQ(other, 0) << "one colour, no smoothing";
    EXPECT_EQ(sample.pixel(429, 0) & 0xFFFFFF, 0u) << "the rest stays black";
}

TEST_F(SystemSheet, PlayButtonsPlayNothingForNoneAndReportWhatCannotBePlayed)
{
    cEdBgm none, bgm;
    bgm.m_strFileName = "bgm\\missing.mid";
    bgms.assign({none, bgm});
    Reopen();
    // The play methods belong to the page's own class, so the cDialog pointer is cast, and a wrong
    // page type gives null.
    auto* media = dynamic_cast<cPageSystem3*>(Sheet().m_Pages[kMedia]);
    ASSERT_NE(media, nullptr);
    // The argument is the music slot, not the entry: slot 0 plays whatever its combo box 1349 has
    // selected, here the empty entry.
    EXPECT_FALSE(media->PlayBgm(0)) << "なし";
    EXPECT_FALSE(media->PlaySound(0)) << "no file";
    EXPECT_TRUE(boxes.Boxes().empty());

    Pick(kMedia, 1349, 1);
    Type(kMedia, 1355, "wave\\missing.wav");
    // The result is false both for nothing chosen and for a failure, so the boxes tell them apart:
    // none earlier, now one for each call.
    EXPECT_FALSE(media->PlayBgm(0));
    EXPECT_FALSE(media->PlaySound(0));
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    for (const auto& box : boxes.Boxes())
        EXPECT_EQ(box.text, Utf8ToSjis("読み込み失敗！"));
}

TEST_F(SystemSheet, TheMusicPreviewStopsWhenTheSheetCloses)
{
    auto* synth = new RecordingSynth;
    // The scope owns the synth and is declared before `music`, so it outlives the manager that
    // plays through it.
    SynthScope scope{std::unique_ptr<IMidiSynth>(synth)};
    WriteFile("title.mid", MakeSmf(0, 96, {{0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00}}));
    char ogg[1][kBgmOggNameSize] = {};
    char midi[1][kBgmMidiNameSize] = {};
    cBgmManager music;
    music.Init(1, ogg, midi, 1);
    boxes.Clear();  // without the ogg player, its box
    cEdBgm none, bgm;
    bgm.m_strFileName = "title.mid";
    bgms.assign({none, bgm});
    // Reopen gives the sheet no music manager, so this test replaces the fixture's sheet with one
    // that has it.
    delete lpSheetSystem;
    lpSheetSystem = new cSheetSystem(nullptr, &registry, system, nullptr);
    lpSheetSystem->SetMedia(&bgms, &music, nullptr);
    lpSheetSystem->CreatePages();

    Pick(kMedia, 1349, 1);
    auto* media = dynamic_cast<cPageSystem3*>(Sheet().m_Pages[kMedia]);
    ASSERT_NE(media, nullptr);
    ASSERT_TRUE(media->PlayBgm(0));
    ASSERT_NE(music.MidiSet().Player(0), nullptr);
    EXPECT_EQ(music.MidiSet().Player(0)->GetState(), cMidiPlayer::Playing);
    // Together with the Clear above, this shows that starting the preview reported nothing.
    EXPECT_TRUE(boxes.Boxes().empty());

    // Cancel is enough to stop the music. The sheet also has to be gone before the test returns,
    // because it was given a pointer to the local `music`.
    ClickSheet(2);
    LetRegistryClose();
    ASSERT_EQ(lpSheetSystem, nullptr);
    // The sheet stops the player but does not free it; the manager still holds it until Release.
    ASSERT_NE(music.MidiSet().Player(0), nullptr);
    EXPECT_EQ(music.MidiSet().Player(0)->GetState(), cMidiPlayer::Stopped);
    music.Release();
}

}  // namespace
