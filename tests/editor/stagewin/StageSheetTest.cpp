// The stage settings sheet, the background dialog, the stage options and the new-stage
// dialog offscreen over a project in a temporary folder.
#include "stagewin/StageDialogs.h"
#include "stagewin/StageSheet.h"

#include "app/ProjectLoad.h"
#include "data/EditorGlobals.h"
#include "framework/MessageBox.h"
#include "framework/Path.h"
#include "framework/ShiftJis.h"
#include "stage/NewStage.h"
#include "SheetFixture.h"
#include "qt/QtTestApp.h"
#include "support/TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

class StageSheet : public SheetFixture {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories("e_data");
        g.stage.Reset();
        g.stage.Validate();
        // The expected limits and hidden widths in the tests below follow from this stage of 40 by
        // 20 blocks.
        g.stage.SetSize(40, 20, 0, 0);
        g.stage.m_nUndoCount = 3;
        g.stageEditState.m_bStageOpen = 1;
        // A fixed 64 GiB of free memory (2 to the power 36 bytes) keeps the results independent of
        // the machine that runs the test.
        g.stageEditState.freeMemory = [] { return uint64_t(1) << 36; };
        OpenStageSheet(context, [this] { ++closes; }, [this] { ++applies; });
        ASSERT_NE(lpSheetStage, nullptr);
        ASSERT_NE(lpSheetStage->m_hSheetWnd, nullptr);
    }
    void TearDown() override { delete lpSheetStage; }
    cPropSheet* Sheet() override { return lpSheetStage; }

    std::string Text(int page, int id)
    {
        // A control that is missing or no label gives "(none)", so a wrong id shows up as a failed
        // comparison and not as a crash.
        auto* label = qobject_cast<QLabel*>(Item(page, id));
        return label ? SjisToUtf8(QStringToSjisLossy(label->text())) : std::string("(none)");
    }
    // Answers the next modal dialog with its button `id` once it shows.
    static void AnswerModal(int id, int triesLeft = 200)
    {
        // Call this before the click that opens the dialog, since that click does not return until
        // the dialog closes; the timer fires inside the dialog's own event loop. It looks every 10
        // ms, 201 times at most with the default, so a dialog that never shows is given up after
        // about two seconds.
        QTimer::singleShot(10, [id, triesLeft] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && top->objectName() == QString::number(IDD_BACKGROUND))
                    if (auto* button = top->findChild<QAbstractButton*>(QString::number(id))) {
                        button->click();
                        // Returning here also keeps the timer from being armed again after the
                        // answer.
                        return;
                    }
            if (triesLeft > 0)
                AnswerModal(id, triesLeft - 1);
        });
    }

    int applies = 0;
};

TEST_F(StageSheet, ApplyWritesTheStageAndRaisesTheSize)
{
    // A width of 10 is less than the sheet accepts, so the apply raises it to 20. The checks below
    // expect the raised value in the stage and in the edit as well.
    Type(0, 11210, "10");
    Type(0, 1002, "Hills");
    // The combo index counts from 0 and the stored level from 1, so index 12 becomes level 13.
    Pick(1, 1271, 12);  // "レベル3 (速度制限=600)"
    Type(2, 1312, "20");
    EXPECT_EQ(g.stage.m_strName, "") << "nothing reaches the stage before apply";
    EXPECT_TRUE(lpSheetStage->ApplyEnabled());
    ClickSheet(12321);
    EXPECT_EQ(applies, 1);
    EXPECT_EQ(g.stage.m_nWidth, 20);
    EXPECT_EQ(g.stage.m_nHeight, 20);
    EXPECT_EQ(g.stage.m_strName, "Hills");
    EXPECT_EQ(g.stage.m_nHitLevel, 13);
    EXPECT_EQ(g.stage.m_HeroWalkBlock.width, 20);
    EXPECT_EQ(g.stageEditState.bStageModified, 1);
    EXPECT_EQ(qobject_cast<QLineEdit*>(Item(0, 11210))->text(), "20");
    // The apply also writes the editor's configuration, which is why SetUp creates "e_data" first.
    EXPECT_TRUE(std::filesystem::exists("e_data/EditConfig.dat"));
    EXPECT_TRUE(boxes.Boxes().empty());
}

// A scroll limit not in force shows the nearest value its box allows; an OK or apply
// without an edit keeps the stage's own value, while one the user typed is kept too.
TEST_F(StageSheet, ALimitNotInForceKeepsItsValueUnlessTheUserChangedIt)
{
    ASSERT_EQ(g.stage.m_nScrollRight, 0);
    ASSERT_EQ(g.stage.m_nScrollBottom, 0);
    // The stage holds 0 but the box shows 19, the nearest value it allows. The apply that follows
    // must not carry this 19 into the stage.
    EXPECT_EQ(qobject_cast<QLineEdit*>(Item(0, 11216))->text(), "19");
    ASSERT_TRUE(lpSheetStage->Apply());
    EXPECT_EQ(g.stage.m_nScrollRight, 0);
    EXPECT_EQ(g.stage.m_nScrollBottom, 0);

    // The limit is switched on to make its box editable and off again after typing. The flag
    // therefore ends at 0 while the typed 30 is stored; the bottom limit was never edited and
    // stays 0.
    Click(0, 1266);
    Type(0, 11216, "30");
    Click(0, 1266);
    ASSERT_TRUE(lpSheetStage->Apply());
    EXPECT_EQ(g.stage.m_bScrollLimitRight, 0);
    EXPECT_EQ(g.stage.m_nScrollRight, 30);
    EXPECT_EQ(g.stage.m_nScrollBottom, 0);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(StageSheet, BothMemoryAmountsAreShownFromTheTopOfTheirLabel)
{
    auto* label = qobject_cast<QLabel*>(Item(0, 1427));
    ASSERT_NE(label, nullptr);
    const std::string amounts = Text(0, 1427);
    EXPECT_EQ(std::count(amounts.begin(), amounts.end(), '\n'), 2) << "two amounts and a line end";
    EXPECT_TRUE(label->alignment() & Qt::AlignTop);
    // Two lines of the label's font must fit its height, or the second amount would be cut off.
    EXPECT_LE(2 * label->fontMetrics().lineSpacing(), label->contentsRect().height());
}

TEST_F(StageSheet, EnablingRulesAndHiddenWidthsFollowTheControls)
{
    Click(0, 1265);
    Type(0, 11214, "30");
    Click(0, 1266);
    // Column 39 is the last of the 40, so the right limit hides nothing and its label gives 0. The
    // left label gives 20, not the typed 30, which leaves 20 columns in view.
    Type(0, 11216, "39");
    EXPECT_TRUE(Item(0, 11214)->isEnabled());
    EXPECT_EQ(Text(0, 1429), "隠れる幅 20(bl)");
    EXPECT_EQ(Text(0, 1430), "隠れる幅 0(bl)");
    Click(0, 1285);
    for (int id : {1316, 1317, 1318, 1319, 1320})
        EXPECT_FALSE(Item(0, id)->isEnabled()) << id;
    EXPECT_FALSE(Item(1, 11223)->isEnabled());
    Click(1, 1434);
    EXPECT_TRUE(Item(1, 11223)->isEnabled());
    // The ids 1318 and 1319 occur on page 0 as well as here, so a control is identified only by
    // its page and id together.
    EXPECT_FALSE(Item(2, 1319)->isEnabled());
    Pick(2, 1318, 1);
    EXPECT_TRUE(Item(2, 1319)->isEnabled());
}

TEST_F(StageSheet, BackgroundsChangeInPlaceAndACancelledInsertGoesAgain)
{
    const size_t count = g.stage.m_Backgrounds.size();
    // In this dialog 1001 cancels and 1000 accepts. The answer is armed before each click because
    // the click blocks while the dialog is open.
    AnswerModal(1001);
    Click(0, 1219);
    EXPECT_EQ(g.stage.m_Backgrounds.size(), count) << "the cancelled new entry is removed";
    AnswerModal(1000);
    Click(0, 1219);
    ASSERT_EQ(g.stage.m_Backgrounds.size(), count + 1) << "kept at once, before any apply";
    ClickSheet(2);  // cancel the sheet: the list keeps the entry
    QApplication::processEvents();
    EXPECT_EQ(g.stage.m_Backgrounds.size(), count + 1);
}

TEST_F(StageSheet, ARightClickOnTheBackgroundListShowsItsMenu)
{
    auto* list = qobject_cast<QListWidget*>(Item(0, 1222));
    ASSERT_TRUE(list);
    QString shown;
    // The timer is set before the event is sent: a menu that runs its own loop holds sendEvent
    // until it is closed. For a menu that returns at once, processEvents below gives the timer its
    // turn.
    QTimer::singleShot(0, [&shown] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            for (QAction* action : popup->actions())
                shown += action->text();
            popup->close();
        }
    });
    const QPoint at(4, 4);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    // A scroll area such as QListWidget receives its context menu events through the viewport, so
    // the event goes there with a position in viewport coordinates.
    QApplication::sendEvent(list->viewport(), &event);
    QApplication::processEvents();
    EXPECT_NE(shown.indexOf(QString::fromUtf8("削除")), -1) << shown.toStdString();
}

TEST(StageOptions, OkSetsTheUndoCountAndMarksTheStage)
{
    TestApp();
    TempDir dir;
    ScriptedMessageBoxes boxes;
    EditorGlobals<SheetTestNoWindows> g;
    EditorProject project = EditorProject::Of(g);
    g.stage.Reset();
    g.stage.Validate();
    g.stage.m_nUndoCount = 3;
    g.stageEditState.freeMemory = [] { return uint64_t(1) << 36; };
    cDlgStageOption dialog(nullptr, nullptr, project);
    // DoModal blocks, so the typing and the click are queued beforehand and run inside the
    // dialog's event loop.
    QTimer::singleShot(0, [&dialog] {
        auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(dialog.m_hWnd, 1036));
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, "5");
        qobject_cast<QAbstractButton*>(GetDlgItem(dialog.m_hWnd, 1000))->click();
    });
    EXPECT_EQ(dialog.DoModal(0), 1);
    EXPECT_EQ(g.stage.m_nUndoCount, 5);
    EXPECT_EQ(g.stageEditState.bStageModified, 1);
}

// A stage palette file that is not there, or no path at all: the box says so and the open
// stage, its undo history and its path stay; Cancel changes nothing either.
TEST(NewStageDialog, AMissingPaletteFileOrCancelKeepsTheOpenStage)
{
    TestApp();
    TempDir dir;
    ScriptedMessageBoxes boxes;
    EditorGlobals<SheetTestNoWindows> g;
    EditorProject project = EditorProject::Of(g);
    g.stage.Reset();
    g.stage.Validate();
    g.stage.m_strName = "open";
    g.stageEditState.m_bStageOpen = 1;
    g.stageEditState.m_strStagePath = "data\\vekm\\Open.vekm_680";
    // One step in the history is enough to show whether a refused new stage has cleared it.
    g.stageEditState.m_UndoSteps.push_back(cUndoStep());
    const struct {
        const char* paletteFile;
        int button;
        const char* box;  // after the question whether the open stage goes
    } cases[] = {
        {"", IDOK, "ステージパレットファイル  が見つかりません！"},
        {"data\\vekp\\none.vekp", IDOK, "ステージパレットファイル data\\vekp\\none.vekp が見つかりません！"},
        {"", IDCANCEL, nullptr},
    };
    for (const auto& c : cases) {
        // Nothing is typed into the dialog here, so the palette choice and path of each case are
        // set in the configuration before it is built.
        project.config.m_nPaletteChoice = kNewPaletteFile;
        project.config.m_strPaletteFile = c.paletteFile;
        boxes.Clear();
        boxes.Answer(IDYES);
        cDlgNewStage dialog(nullptr, nullptr, project);
        QTimer::singleShot(0, [&dialog, &c] {
            qobject_cast<QAbstractButton*>(GetDlgItem(dialog.m_hWnd, c.button == IDOK ? 1000 : 1001))->click();
        });
        // An OK that fails on the missing palette returns 0 just as Cancel does; the boxes are
        // what tells the two apart.
        EXPECT_EQ(dialog.DoModal(0), 0) << c.paletteFile;
        std::vector<std::string> shown;
        for (const auto& box : boxes.Boxes())
            shown.push_back(SjisToUtf8(box.text));
        // OK brings the question, answered with the queued IDYES, and then the error, so the error
        // is at index 1. Cancel asks nothing. The ASSERT keeps shown[1] from being read when there
        // is no second box.
        ASSERT_EQ(shown.size(), c.box ? 2u : 0u) << c.paletteFile;
        if (c.box) {
            EXPECT_EQ(shown[1], c.box);
        }
        EXPECT_EQ(g.stage.m_strName, "open");
        EXPECT_EQ(g.stageEditState.m_strStagePath, "data\\vekm\\Open.vekm_680");
        EXPECT_EQ(g.stageEditState.m_UndoSteps.size(), 1u);
        EXPECT_EQ(project.config.m_strPaletteFile, c.paletteFile);
    }
}

} // namespace
