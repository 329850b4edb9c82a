// The system settings sheet offscreen in a temporary project: OK, Cancel and a failed save.
#include "worldmap/SystemSheet.h"

#include "framework/MessageBox.h"
#include "framework/Path.h"
#include "framework/ShiftJis.h"
#include "qt/QtTestApp.h"
#include "support/TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

constexpr int kModes = 0;  // the sheet's tabs
constexpr int kTerms = 1;
constexpr int kIni = 2;

class SystemSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApp();
        std::filesystem::create_directories("data");
        system.Reset();
        ASSERT_EQ(system.Save("data\\System.dat"), 1);
        before = ReadBytes(ResolvePath("data\\System.dat"));
        lpSheetSystem = new cSheetSystem(nullptr, &registry, system, [this] { ++closes; });
        lpSheetSystem->CreatePages();
        ASSERT_NE(lpSheetSystem->m_hSheetWnd, nullptr);
    }
    void TearDown() override
    {
        delete lpSheetSystem;
        lpSheetSystem = nullptr;
    }

    cSheetSystem& Sheet() { return *lpSheetSystem; }
    QWidget* Item(int page, int id)
    {
        Sheet().SetCurPage(page);
        QApplication::processEvents();
        return GetDlgItem(Sheet().m_Pages[static_cast<size_t>(page)]->m_hWnd, id);
    }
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
        emit combo->activated(index);
    }
    QAbstractButton* Check(int page, int id)
    {
        auto* button = qobject_cast<QAbstractButton*>(Item(page, id));
        EXPECT_NE(button, nullptr) << id;
        return button;
    }
    void ClickSheet(int id)
    {
        auto* button = Sheet().m_hSheetWnd->findChild<QAbstractButton*>(QString::number(id));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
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
        Type(kTerms, 1375, "World");
        Type(kIni, 1418, "UseD3D");
        Type(kIni, 1426, "7");
        Type(kIni, 1442, "stage\\a.stg");
        Pick(kIni, 1467, 0);
    }

    TempDir dir;
    ScriptedMessageBoxes boxes;
    cWindowRegistry registry;
    cSystemData system;
    std::vector<unsigned char> before;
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

    cSystemData loaded;
    ASSERT_EQ(loaded.Load("data\\System.dat"), 1);
    EXPECT_EQ(loaded.m_Texts[0], "World");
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
    std::filesystem::create_directories("data/System.dat/blocked");
    Type(kTerms, 1375, "World");
    ClickSheet(1);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find("System.dat"), std::string::npos) << boxes.Boxes()[0].text;
    LetRegistryClose();
    ASSERT_NE(lpSheetSystem, nullptr) << "the sheet stays open";
    EXPECT_EQ(Sheet().m_Work.m_Texts[0], "World");

    // once the file can be written, Apply succeeds
    std::filesystem::remove_all("data/System.dat");
    ClickSheet(12321);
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
        EXPECT_EQ(Item(kModes, c.dependent)->isEnabled(), !c.enabledAfter) << c.check;
        Check(kModes, c.check)->click();
        EXPECT_EQ(Item(kModes, c.dependent)->isEnabled(), c.enabledAfter) << c.check;
    }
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

}  // namespace
