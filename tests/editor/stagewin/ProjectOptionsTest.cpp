// The project options sheet offscreen: Apply and OK write "data\PrjOption.dat", Cancel
// leaves it, a failed save is said; the enabling rule and the stage-to-placed values.
#include "stagewin/ProjectOptions.h"
#include "palette/BlockDataWindow.h"
#include "palette/CharaDataWindow.h"
#include "palette/ItemDataWindow.h"
#include "palette/EditModel.h"

#include "app/ProjectLoad.h"
#include "data/EditorGlobals.h"
#include "data/Inherit.h"
#include "framework/FileDialog.h"
#include "framework/MessageBox.h"
#include "framework/Path.h"
#include "framework/ShiftJis.h"
#include "SheetFixture.h"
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

class ProjectOptions : public SheetFixture {
protected:
    // The stored values differ from those EditBothPages enters (1 against 0, "kept" against
    // "game"), so each test can tell a value that was written from one that was left alone.
    void SetUp() override
    {
        std::filesystem::create_directories("data");
        g.prjOption.m_bAutoSearch = 1;
        g.prjOption.m_strGamePath = "kept";
        g.prjOption.m_nSource[cPrjOption::kSituationStageToPlaced][kInheritTypeItem] = kInheritCommon;
        ASSERT_TRUE(g.prjOption.Save(kPrjOptionFile));
        // The bytes are taken after the save and before the sheet opens, so the comparison after a
        // cancel would also catch a change made by opening it.
        before = ReadBytes(ResolvePath(kPrjOptionFile));
        OpenProjectOptions(context, [this] { ++closes; });
        ASSERT_NE(lpSheetPrjOption, nullptr);
    }
    // Deleting a null pointer does nothing, which the cancel test relies on: there the registry
    // has already deleted the sheet and the global is null.
    void TearDown() override { delete lpSheetPrjOption; }
    cPropSheet* Sheet() override { return lpSheetPrjOption; }

    void EditBothPages()
    {
        // This click must come first. It turns the automatic search off and so enables 1372; a
        // disabled Qt widget drops key events and "game" would never arrive.
        Click(0, 1373);
        Type(0, 1372, "game");
        Pick(1, 1256, 1);
        Click(1, 1257);
    }

    std::vector<unsigned char> before;
};

TEST_F(ProjectOptions, ApplyWritesBothPagesToTheFile)
{
    EXPECT_TRUE(Item(0, 1372)->isEnabled() == false) << "the path is off while the search is automatic";
    EXPECT_EQ(qobject_cast<QComboBox*>(Item(1, 1254))->currentIndex(), -1) << "a stored 1 shows no selection";
    // The tick is read before the edit because the click only flips it: a default of 1 must be
    // loaded back as 0, and 0 as 1.
    const int tick = g.prjOption.m_bbInherit[cPrjOption::kSituationStage][kInheritTypeBlock][0];
    EditBothPages();
    EXPECT_TRUE(Item(0, 1372)->isEnabled());
    EXPECT_EQ(g.prjOption.m_strGamePath, "kept") << "nothing before apply";
    ClickSheet(12321);
    // A fresh object is loaded, so the checks below prove what is in the file rather than what the
    // project holds in memory.
    cPrjOption loaded;
    ASSERT_TRUE(loaded.Load(kPrjOptionFile));
    EXPECT_EQ(loaded.m_bAutoSearch, 0);
    EXPECT_EQ(loaded.m_strGamePath, "game");
    EXPECT_EQ(loaded.m_nSource[cPrjOption::kSituationStageToPlaced][kInheritTypeBlock], kInheritStage);
    EXPECT_EQ(loaded.m_nSource[cPrjOption::kSituationStageToPlaced][kInheritTypeItem], kInheritCommon);
    EXPECT_EQ(loaded.m_bbInherit[cPrjOption::kSituationStage][kInheritTypeBlock][0], tick ? 0 : 1);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// "参照" asks for a program by any name: a name typed without an extension is taken as it is.
TEST_F(ProjectOptions, TheGameProgramIsChosenWithoutAnAddedExtension)
{
    ScriptedFileDialogs files;
    // The answer is an absolute path in the working folder. The edit must end up with the relative
    // form ".\pellicor-game", with the folder cut off and a backslash as separator.
    files.Answer(Utf8ToSjis(std::filesystem::current_path().string()) + "/pellicor-game");
    Click(0, 1373);
    Click(0, 1371);
    ASSERT_EQ(files.Requests().size(), 1u);
    EXPECT_EQ(files.Requests()[0].defaultExtension, "");
    EXPECT_EQ(qobject_cast<QLineEdit*>(Item(0, 1372))->text().toStdString(), ".\\pellicor-game");
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(ProjectOptions, CancelKeepsTheOptionsAndTheFile)
{
    EditBothPages();
    ClickSheet(2);
    // The sheet is deleted only when the registry handles its next message, so the null check has
    // to come after this call.
    LetRegistryClose();
    EXPECT_EQ(lpSheetPrjOption, nullptr);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(ReadBytes(ResolvePath(kPrjOptionFile)), before);
    EXPECT_EQ(g.prjOption.m_bAutoSearch, 1);
    EXPECT_EQ(g.prjOption.m_strGamePath, "kept");
}

TEST_F(ProjectOptions, AFailedSaveIsSaidAndOkKeepsTheSheet)
{
    std::filesystem::remove(ResolvePath(kPrjOptionFile));
    // A folder with the file's own name makes the save fail, and the entry inside it keeps the
    // folder from being removed or replaced as an empty one could be.
    std::filesystem::create_directories(ResolvePath(kPrjOptionFile) + "/blocked");
    EditBothPages();
    ClickSheet(1);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(SjisToUtf8(boxes.Boxes()[0].text), "data\\PrjOption.dat の保存に失敗しました！");
    EXPECT_NE(lpSheetPrjOption, nullptr);
}

} // namespace

namespace {

// "ブロック", "キャラ" and "アイテム" open their data window on the project's default definition.
TEST_F(ProjectOptions, TheDefinitionButtonsOpenTheDefaultDefinitions)
{
    for (int id : {1430, 1431, 1432})
        EXPECT_TRUE(Item(0, id)->isEnabled()) << id;
    Click(0, 1432);
    EXPECT_EQ(nEditSource, kEditDefault);
    // Comparing addresses shows that the window edits the project's own default and not a copy.
    EXPECT_EQ(lpEditItem, &g.prjOption.m_DefItem);
    ASSERT_TRUE(ItemWindowHolder());
    ItemWindowHolder().reset();
    // Opening a data window disables the sheet, and QAbstractButton::click() does nothing on a
    // disabled button, so the windows are enabled again before the next click.
    context.registry->EnableAll(1);
    Click(0, 1431);
    EXPECT_EQ(nEditSource, kEditDefault);
    EXPECT_EQ(lpEditChara, &g.prjOption.m_DefChara);
    ASSERT_TRUE(CharaWindowHolder());
    EXPECT_FALSE(Item(0, 1430)->isEnabled()) << "the sheet waits while the window is open";
    CharaWindowHolder().reset();
    context.registry->EnableAll(1);
    Click(0, 1430);
    EXPECT_EQ(lpEditBlock, &g.prjOption.m_DefBlock);
    EXPECT_TRUE(BlockWindowHolder());
    BlockWindowHolder().reset();
}

} // namespace
