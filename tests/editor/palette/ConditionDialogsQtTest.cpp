/*
 * Drives the condition chooser and the condition dialogs as a user would and checks what is left
 * in the cEdCondition under edit. A test queues a callback with WhenModal before the dialog opens;
 * the callback inspects or changes controls and then sends the click that ends the dialog, after
 * which DoModal's result and the condition are compared. The fixture points the shared condition
 * environment at its own variable lists and layer and registers a fake definition window, so a
 * test mostly has to prepare the condition itself.
 */
#include "dialogs/InputDialogs.h"
#include "framework/MessageBox.h"
#include "palette/ConditionDialogs.h"
#include "palette/EditModel.h"
#include "qt/QtTestApp.h"
#include "qt/DialogDrive.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

namespace {

// Gives the dialogs a current definition window to find. Both answers are the constant 0, in line
// with the layer 0 of the fixture.
class FakeBlockWindow : public cDefinitionWindow {
public:
    int32_t DefinitionKind() const override { return 0; }
    int32_t CurrentPage() const override { return 0; }
};

// Sends the dialog the WM_COMMAND of a button click, with the id and BN_CLICKED packed into one
// parameter. No mouse event is produced and the control's own window is passed as 0.
void Click(cDialog& dialog, uint16_t id)
{
    SendMessage(dialog.m_hWnd, WM_COMMAND, MakeWParam(id, BN_CLICKED), 0);
}

class ConditionDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApp();
        common.assign(4, cGValInfo());
        // Only entry 1 has a name; the rename test replaces it and can tell old from new.
        common[1].m_strName = "coins";
        stageVars.assign(3, cGValInfo());
        env.commonVariables = &common;
        env.stageVariables = &stageVars;
        env.layer = &layer;
        SetCurrentDefinitionWindow(&block, 0);
    }
    void TearDown() override
    {
        ClearCurrentDefinitionWindow(&block);
        // The environment outlives the fixture but holds pointers to its lists and layer, so it is
        // reset before those members are destroyed.
        env = ConditionEnv();
    }
    // Opens the chooser on the condition and returns DoModal's result: 1 when the choice was
    // confirmed, 0 when it was cancelled or not kept. allowDistance travels in m_nValue[0]; the
    // tests expect button 1273 to be enabled when it is 1.
    int32_t RunChooser(cEdCondition& condition, int32_t isNew, int32_t allowDistance = 0)
    {
        cListEditContext target;
        target.m_pElement = &condition;
        target.m_bNew = isNew;
        target.m_nValue[0] = allowDistance;
        cDlgCondSelect chooser(nullptr, target, &registry);
        return chooser.DoModal(0);
    }

    ConditionEnv& env = ConditionEnvironment();
    GValInfoList common, stageVars;
    int32_t layer = 0;
    FakeBlockWindow block;
    cWindowRegistry registry;
    ScriptedMessageBoxes boxes;
};

TEST_F(ConditionDialogs, ChosenKindGetsItsDefaultsAndOkKeepsIt)
{
    cEdCondition condition;
    WhenModal(IDD_COND_SELECT, [](cDialog& chooser) {
        EXPECT_TRUE(GetDlgItem(chooser.m_hWnd, 1273)->isEnabled()) << "allowed by the flow page";
        // The inner callback is queued before the click on 1273, because that click is what opens
        // the second dialog.
        WhenModal(ConditionDialogId(7), [](cDialog& dialog) { Click(dialog, 1000); });
        Click(chooser, 1273);
    });
    EXPECT_EQ(RunChooser(condition, 1, 1), 1);
    EXPECT_EQ(condition.m_cKind, 7);
    // No control was touched, so the 10 can only come from the defaults given to kind 7 when it
    // was chosen.
    EXPECT_EQ(condition.m_nValue, 10);
}

TEST_F(ConditionDialogs, ExistingConditionOpensItsDialogAndCancelKeepsIt)
{
    cEdCondition condition;
    condition.m_cKind = 3;
    condition.m_wLeftNumber = 4;
    condition.m_nValue = 12;
    // With isNew 0 the kind's own dialog is the one awaited here, not the chooser.
    WhenModal(ConditionDialogId(3), [](cDialog& dialog) {
        // The control is moved to 99 so that a cancel which wrote back would show up as 99 instead
        // of 12.
        static_cast<cDlgCond&>(dialog).Value(1046)->SetValue(99);
        Click(dialog, 1001);
    });
    EXPECT_EQ(RunChooser(condition, 0), 0);
    EXPECT_EQ(condition.m_nValue, 12);
    EXPECT_EQ(condition.m_wLeftNumber, 4);
}

TEST_F(ConditionDialogs, WithoutADefinitionWindowTheNewConditionIsNotKept)
{
    ClearCurrentDefinitionWindow(&block);
    cEdCondition condition;
    WhenModal(IDD_COND_SELECT, [](cDialog& chooser) {
        EXPECT_FALSE(GetDlgItem(chooser.m_hWnd, 1273)->isEnabled()) << "block list on the block layer";
        // No callback is queued for a second dialog: this click alone has to end the chooser with
        // 0.
        Click(chooser, 1267);
    });
    EXPECT_EQ(RunChooser(condition, 1), 0);
}

TEST_F(ConditionDialogs, StatusConditionRangesFollowTheStatus)
{
    struct Case {
        int8_t subject, status;
        int32_t minimum, maximum;
        bool percent;
    };
    // Each case starts from 5000 with the percent flag set. The first range cuts it to 999 and the
    // last to 8, both clearing the flag; the middle range contains 5000, so value and flag
    // survive.
    const Case cases[] = {{2, 0, -999, 999, false}, {0, 1, -999999, 999999, true}, {1, 6, -8, 8, false}};
    for (const Case& c : cases) {
        cEdCondition condition;
        condition.m_cKind = 4;
        condition.m_cSubject = c.subject;
        condition.m_cLeftIndex = c.status;
        condition.m_nValue = 5000;
        condition.m_bPercent = 1;
        cListEditContext target;
        target.m_pElement = &condition;
        cDlgCond dialog(nullptr, target, &registry, 4);
        WhenModal(ConditionDialogId(4), [&c](cDialog& d) {
            auto& cond = static_cast<cDlgCond&>(d);
            cCtrlEditVal<int32_t>* value = cond.Value(1403);
            EXPECT_EQ(value->m_Min, c.minimum);
            EXPECT_EQ(value->m_Max, c.maximum);
            EXPECT_EQ(cond.IsEnabled(1175), c.percent);
            // Only subject 2 is tested here: 1402 must be off for it, while the other subjects
            // pass in either state.
            EXPECT_FALSE(cond.IsEnabled(1402) && c.subject == 2);
            Click(d, 1000);
        });
        EXPECT_EQ(dialog.DoModal(0), 1);
        EXPECT_EQ(condition.m_nValue, std::clamp(5000, c.minimum, c.maximum)) << int(c.status);
        EXPECT_EQ(condition.m_bPercent, c.percent ? 1 : 0);
    }
}

TEST_F(ConditionDialogs, CharaVariableStatusOffersTheEightVariablesWithoutRename)
{
    cEdCondition condition;
    // Subject and left index keep their default values, which is the combination this test is
    // about.
    condition.m_cKind = 4;
    cListEditContext target;
    target.m_pElement = &condition;
    cDlgCond dialog(nullptr, target, &registry, 4);
    WhenModal(ConditionDialogId(4), [](cDialog& d) {
        auto& cond = static_cast<cDlgCond&>(d);
        EXPECT_TRUE(cond.IsEnabled(1402));
        EXPECT_FALSE(cond.IsEnabled(1405));
        EXPECT_EQ(cond.Combo16(1402)->m_pItems, CharaVarNames);
        Click(d, 1001);
    });
    dialog.DoModal(0);
}

TEST_F(ConditionDialogs, AnExistingStateConditionShowsItsOwnRowsAndOkKeepsIt)
{
    // The last four fields are the expected selected row and row count of the state box, then of
    // the value box.
    struct Case {
        int8_t subject, state;
        int16_t value;
        int stateRow, stateRows, valueRow, valueRows;
    };
    // Stored numbers are not row numbers. In the second case state 5 sits in row 4 of 6 and value
    // 3 in row 2 of 10, so the dialog has to map them to rows on opening and back again on OK.
    const Case cases[] = {
        {2, 0, 1, 0, 2, 1, 2},   // システム 横スクロール: オートスクロール
        {0, 5, 3, 4, 6, 2, 10},  // 自分 巨大化: ×9
    };
    for (const Case& c : cases) {
        cEdCondition condition;
        condition.m_cKind = 5;
        condition.m_cSubject = c.subject;
        condition.m_cLeftIndex = c.state;
        condition.m_wLeftNumber = c.value;
        // Copied before the dialog opens, so that the comparison after OK covers the whole
        // condition and not just the three fields set above.
        const cEdCondition stored = condition;
        cListEditContext target;
        target.m_pElement = &condition;
        cDlgCond dialog(nullptr, target, &registry, 5);
        WhenModal(ConditionDialogId(5), [&c](cDialog& d) {
            auto* states = qobject_cast<QComboBox*>(GetDlgItem(d.m_hWnd, 1173));
            auto* values = qobject_cast<QComboBox*>(GetDlgItem(d.m_hWnd, 1397));
            EXPECT_EQ(states->currentIndex(), c.stateRow);
            EXPECT_EQ(states->count(), c.stateRows);
            EXPECT_EQ(values->currentIndex(), c.valueRow);
            EXPECT_EQ(values->count(), c.valueRows);
            Click(d, 1000);
        });
        EXPECT_EQ(dialog.DoModal(0), 1);
        EXPECT_TRUE(condition == stored) << int(c.subject);
    }
}

TEST_F(ConditionDialogs, CommonVariableRenameIsWrittenAndAFailedWriteIsReported)
{
    TempDir dir;
    // Without this folder the second pass would simply create a file of that name and the write
    // would not fail.
    ASSERT_EQ(::mkdir("taken", 0755), 0);
    // The writable pass comes first, while no message box has been shown yet; the failing pass
    // then expects exactly one.
    for (bool writable : {true, false}) {
        // A folder cannot be written as a file.
        env.commonVariableFile = writable ? "GValInfo.dat" : "taken";
        cEdCondition condition;
        condition.m_cKind = 1;
        condition.m_wLeftNumber = 1;
        cListEditContext target;
        target.m_pElement = &condition;
        cDlgCond dialog(nullptr, target, &registry, 1);
        WhenModal(ConditionDialogId(1), [](cDialog& d) {
            WhenModal(IDD_INPUT_STRING, [](cDialog& input) {
                SetWindowTextSjis(GetDlgItem(input.m_hWnd, 1003), "gold");
                Click(input, 1000);
            });
            Click(d, 1050);
            // The condition dialog is cancelled after the rename was confirmed, which is why
            // DoModal gives 0 although the name has changed.
            Click(d, 1001);
        });
        EXPECT_EQ(dialog.DoModal(0), 0);
        EXPECT_EQ(common[1].m_strName, "gold") << "a rename is not undone by cancel";
        if (writable) {
            GValInfoList read;
            ASSERT_EQ(ReadGValInfo(read, "GValInfo.dat"), 1);
            EXPECT_EQ(read.CheckedAt(1).m_strName, "gold");
            EXPECT_TRUE(boxes.Boxes().empty());
        } else {
            EXPECT_EQ(boxes.Boxes().size(), 1u) << "a failed write is reported";
        }
    }
}

// Each condition dialog writes the condition only on "OK": an existing condition whose every
// control was changed and then cancelled keeps its bytes.
TEST_F(ConditionDialogs, CancelAfterChangingEveryControlKeepsTheConditionsBytes)
{
    TempDir dir;
    // Goes through the saved file, so the comparison covers whatever Save writes without naming
    // single fields.
    const auto bytes = [](cEdCondition& condition) {
        EXPECT_EQ(condition.Save("condition.dat"), 1);
        return ReadBytes("condition.dat");
    };
    // Runs the kind's dialog: when `change`, every control changed twice over (a change can
    // enable others or offer other rows); then `button`.
    const auto run = [this](cEdCondition& condition, int32_t isNew, bool change, uint16_t button) {
        cListEditContext target;
        target.m_pElement = &condition;
        target.m_bNew = isNew;
        cDlgCond dialog(nullptr, target, &registry, condition.m_cKind);
        WhenModal(ConditionDialogId(condition.m_cKind), [change, button](cDialog& d) {
            // Without `change` the loop body never runs and the dialog is closed as it opened.
            for (int round = 0; change && round < 2; ++round)
                ChangeEveryControl(d, round == 1);
            Click(d, button);
        });
        dialog.DoModal(0);
    };
    for (int8_t kind = 1; kind <= 7; ++kind) {
        // The new condition's defaults, then the values of a user's changes.
        for (bool changed : {false, true}) {
            cEdCondition condition;
            condition.m_cKind = kind;
            // The first run confirms a new condition with 1000 to produce a realistic stored
            // state; the second reopens it as an existing one, changes everything and cancels with
            // 1001.
            run(condition, 1, changed, 1000);
            const std::vector<unsigned char> stored = bytes(condition);
            run(condition, 0, true, 1001);
            EXPECT_EQ(bytes(condition), stored) << "kind " << int(kind) << " changed " << changed;
        }
    }
}

}  // namespace
