/*
 * Drives the bound controls through real Qt widgets behind Win32-style windows and messages.
 * RegisterTestTemplate describes the dialog, TestDialog ties its controls to the fields of a
 * Record, and the BoundControls fixture creates it anew for each of its tests. Those tests type,
 * click, paste or send messages, then compare what the widget shows with what the record holds,
 * since the two may differ until focus leaves or the controls are read back. Other tests cover the
 * id lookups, change-command matching, stepping through a list of records, and a dialog used as a
 * property sheet page.
 */
#include "controls/BoundDialog.h"
#include "controls/CtrlEntry.h"

#include "WindowRegistry.h"
#include "framework/Log.h"
#include "framework/MessageBox.h"
#include "qt/QtTestApp.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

constexpr uint16_t kTestDialog = 60001;

// The record the test dialog edits.
struct Record {
    int32_t count = 5;        // 1..999 with an up-down
    uint8_t level = 250;      // 0..255, up-down step 10
    double scale = 1.0;       // step 0.25
    int32_t offset = 3;       // -100..100
    int32_t colour = 128;     // trackbar 0..255 with partner edit
    int32_t kind = 2;         // combo, first value 1
    int8_t wide = 0;          // combo over 129 items
    int32_t flag = 0;         // check box
};

const char* const kKinds[] = {"one", "two", "three", ""};

// Runs again for each TestDialog that is built, so the same template id is registered repeatedly
// with equal contents.
void RegisterTestTemplate()
{
    DialogTemplate dialog;
    dialog.id = kTestDialog;
    dialog.caption = "test";
    dialog.width = 400;
    dialog.height = 300;
    auto add = [&dialog](uint16_t id, CtrlType type, int x, int y, int w, int h, uint32_t style = 0) {
        dialog.controls.push_back(ControlTemplate{id, type, x, y, w, h, "", WS_VISIBLE | style});
    };
    // UDS_AUTOBUDDY takes the preceding window as the buddy, so an up-down must be added directly
    // after the edit it steps. Moving one of these lines would pair it with another control.
    constexpr uint32_t kUpDown = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS;
    add(2001, CtrlType::Edit, 10, 10, 80, 22, ES_NUMBER);
    add(2002, CtrlType::UpDown, 90, 10, 16, 22, kUpDown);
    add(2003, CtrlType::Edit, 10, 40, 80, 22, ES_NUMBER);
    add(2004, CtrlType::UpDown, 90, 40, 16, 22, kUpDown);
    add(2005, CtrlType::Edit, 10, 70, 80, 22);
    add(2006, CtrlType::Edit, 10, 100, 80, 22);
    add(2010, CtrlType::Trackbar, 120, 10, 200, 24);
    add(2011, CtrlType::Edit, 330, 10, 50, 22);
    add(2020, CtrlType::ComboBox, 120, 40, 120, 22);
    add(2021, CtrlType::ComboBox, 120, 70, 120, 22);
    add(2030, CtrlType::CheckBox, 120, 100, 120, 22);
    add(2040, CtrlType::Picture, 10, 140, 50, 40);
    add(2041, CtrlType::Picture, 70, 140, 50, 40);
    add(2050, CtrlType::HScrollBar, 10, 200, 200, 16);
    RegisterDialogTemplate(dialog);
}

// Binding and attaching are two stages. The constructor only notes ids, fields and ranges, as
// there are no windows yet; OnInitDialog attaches the entries once the controls exist. The record
// belongs to the caller and must outlive the dialog.
class TestDialog : public cBoundDialog {
public:
    // The comma expression registers the template before the base constructor is handed its id.
    TestDialog(cWindowRegistry* registry, Record* record)
        : cBoundDialog((RegisterTestTemplate(), kTestDialog), nullptr, 1, registry), m_pRecord(record)
    {
        m_cgInts.resize(3);
        // After the range come the id of the up-down, with 0 for none, and the step.
        m_cgInts.CheckedAt(0).m_Bind.Set(2001, &record->count, 1, 999, 2002, 1);
        m_cgInts.CheckedAt(1).m_Bind.Set(2006, &record->offset, -100, 100, 0, 1);
        m_cgInts.CheckedAt(2).m_Bind.Set(2011, &record->offset, 0, 10, 0, 1);  // attached only on demand
        m_cgLevel.m_Bind.Set(2003, &record->level, 0, 255, 2004, 10);
        m_cgScale.m_Bind.Set(2005, &record->scale, 0.0, 100.0, 0, 0.25);
        // 30 is the page step, and 2011 is the partner edit that shows the position as a number.
        m_cgSlider.m_Bind.Set(2010, &record->colour, 0, 255, 30, 1, 2011);
        // The final 1 is the value of the first item, so a position is the value minus 1: kind 2
        // selects index 1.
        m_cgKind.m_Bind.Set(2020, &record->kind, kKinds, 1);
        // 129 items give positions 0 to 128, and 128 is the first one that no longer fits the
        // int8_t field.
        for (int i = 0; i < 129; ++i)
            m_WideItems.push_back("item" + std::to_string(i));
        m_cgWide.m_Bind.Set(2021, &record->wide, &m_WideItems, 0);
        m_cgFlag.m_Bind.Set(2030, &record->flag);
    }

    // The order matters: drop the spare entry, attach, copy the record into the controls, and only
    // then allow write-back.
    void OnInitDialog() override
    {
        cBoundDialog::OnInitDialog();
        m_cgInts.resize(2);  // the spare entry goes before anything is attached
        AttachCtrls(this, m_cgInts);
        AttachCtrl(this, m_cgLevel);
        AttachCtrl(this, m_cgScale);
        AttachCtrl(this, m_cgSlider);
        AttachCtrl(this, m_cgKind);
        AttachCtrl(this, m_cgWide);
        AttachCtrl(this, m_cgFlag);
        DataToControls();
        // A notification during set-up writes nothing back.
        SetWindowTextSjis(GetDlgItem(m_hWnd, 2001), "42");
        SendMessage(m_hWnd, WM_COMMAND, MakeWParam(2001, EN_UPDATE), 0);
        // Set last, because notifications that arrive earlier must not reach the record. The "42"
        // above is the proof: count has to remain 5.
        m_bInitialized = 1;
    }

    // Keeps the reported ids in order, so a test can tell both which control changed and how
    // often.
    void OnCtrlChanged(uint16_t id) override { changes.push_back(id); }

    Record* m_pRecord;
    cCtrlEntryVector<cCtrlEditVal<int32_t>, EditValBind<int32_t>> m_cgInts;
    cCtrlEntry<cCtrlEditVal<uint8_t>, EditValBind<uint8_t>> m_cgLevel;
    cCtrlEntry<cCtrlEditVal<double>, EditValBind<double>> m_cgScale;
    cCtrlEntry<cCtrlSlider, SliderBind> m_cgSlider;
    cCtrlEntry<cCtrlCombo<int32_t>, ComboBind<int32_t>> m_cgKind;
    // Declared before m_cgWide, so the list is built before and destroyed after the combo entry
    // whose binding receives its address.
    std::vector<std::string> m_WideItems;
    cCtrlEntry<cCtrlCombo<int8_t>, ComboBind<int8_t>> m_cgWide;
    cCtrlEntry<cCtrlCheck<int32_t>, CheckBind<int32_t>> m_cgFlag;
    std::vector<uint16_t> changes;
};

// Registry and record are declared ahead of the dialog and outlive it. The message boxes are
// scripted, so an error report can be inspected afterwards instead of waiting for a user.
class BoundControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs its application object before the first widget is made.
        TestApp();
        // The log goes into this test's own temporary folder, where the lookup test reads it back
        // byte for byte.
        ASSERT_EQ(CreateReportLog((dir.Path() + "/Report_Editor.txt").c_str()), 1);
        ResetEditorFaultBox();
        dialog = std::make_unique<TestDialog>(&registry, &record);
        dialog->Create(0, 1);
        ASSERT_NE(dialog->m_hWnd, nullptr);
    }
    void TearDown() override { dialog.reset(); }

    QLineEdit* Edit(int id) { return qobject_cast<QLineEdit*>(GetDlgItem(dialog->m_hWnd, id)); }
    std::string Text(int id) { return GetWindowTextSjis(GetDlgItem(dialog->m_hWnd, id)); }
    // Empties the field with Delete, then sends the keys one at a time, so the field is checked
    // after each key as with a real user. An empty string just clears the field, and the clearing
    // is itself a change that reaches the record.
    void Retype(int id, const char* keys)
    {
        QLineEdit* edit = Edit(id);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, keys);
    }

    TempDir dir;
    ScriptedMessageBoxes boxes;
    cWindowRegistry registry;
    Record record;
    std::unique_ptr<TestDialog> dialog;
};

TEST_F(BoundControls, AttachShowsTheRecordAndSetUpChangesNothing)
{
    EXPECT_EQ(record.count, 5);  // the "42" sent during set-up was not read back
    // Two whole-number entries plus level, scale, slider, the two combos and the check box. The
    // dropped third entry must not be counted.
    EXPECT_EQ(dialog->m_Controls.size(), 8u);
    EXPECT_EQ(Text(2003), "250");
    EXPECT_EQ(Text(2005), "1.00");
    EXPECT_EQ(Text(2011), "128");
    EXPECT_EQ(qobject_cast<QComboBox*>(GetDlgItem(dialog->m_hWnd, 2020))->currentIndex(), 1);
    // The control takes "-" and "." itself: the template's digits-only style is gone.
    EXPECT_FALSE(GetWindowStyle(Edit(2001)) & ES_NUMBER);
    // With this style a Win32 up-down writes its position into the buddy by itself, which would
    // bypass the bound edit's own formatting.
    EXPECT_FALSE(GetWindowStyle(GetDlgItem(dialog->m_hWnd, 2002)) & UDS_SETBUDDYINT);
    // The window holds a pointer to the control object inside the vector, so resizing m_cgInts
    // after attaching could leave that pointer stale.
    EXPECT_EQ(GetProp(Edit(2001), "CTRL_EDITVAL_CLASS"), &dialog->m_cgInts.CheckedAt(0).m_Ctrl);
}

TEST_F(BoundControls, TypingKeepsTheFieldANumber)
{
    // The shown text and the stored value are listed apart because they may differ while typing.
    // "0" in the 1..999 field stays visible as "0" although 1 is stored.
    struct Case {
        int id;
        const char* keys;
        const char* shown;
        int32_t stored;
    } cases[] = {
        {2006, "007", "7", 7},
        {2006, "-0", "-0", 0},
        {2006, "-05", "-5", -5},
        {2006, "1.5", "15", 15},     // "." is swallowed in a whole-number field
        {2001, "1000", "999", 999},  // clamped to the range while typing
        {2001, "0", "0", 1},         // below the minimum: left as typed, stored in the range
        {2001, "-", "-", 1},         // a lone minus never stores a value outside 1..999
        {2006, "x7y", "7", 7},
    };
    for (const Case& c : cases) {
        Retype(c.id, c.keys);
        EXPECT_EQ(Text(c.id), c.shown) << c.keys;
        // Only 2001 and 2006 occur in the table, so the id alone tells which field to read.
        int32_t stored = c.id == 2001 ? record.count : record.offset;
        EXPECT_EQ(stored, c.stored) << c.keys;
    }
    // "-0" then "5" as two steps.
    Retype(2006, "-0");
    QTest::keyClicks(Edit(2006), "5");
    EXPECT_EQ(Text(2006), "-5");
    EXPECT_EQ(record.offset, -5);
}

TEST_F(BoundControls, PastedTextKeepsItsDigits)
{
    QLineEdit* edit = Edit(2006);
    edit->selectAll();
    QApplication::clipboard()->setText("a1b2");
    // Pasting inserts the whole text at once, so the filter has to work on a string as well as on
    // single keys: "a1b2" loses its letters and stores 12.
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Text(2006), "12");
    EXPECT_EQ(record.offset, 12);
}

TEST_F(BoundControls, AFieldEmptiedOrBelowItsMinimumIsFilledOnLeaving)
{
    Retype(2001, "");
    EXPECT_EQ(Text(2001), "");
    // The record already holds the minimum while the field is still blank, and the text catches up
    // only on leaving.
    EXPECT_EQ(record.count, 1);
    // Calling the handler directly stands in for a focus change, so the test does not depend on
    // which window is active.
    dialog->m_cgInts.CheckedAt(0).m_Ctrl.OnKillFocus();
    EXPECT_EQ(Text(2001), "1");
    // Leaving a field that shows a kept "-" shows the number in the range.
    Retype(2001, "-");
    dialog->m_cgInts.CheckedAt(0).m_Ctrl.OnKillFocus();
    EXPECT_EQ(Text(2001), "1");
    // A number below the minimum, left as typed, gives way to the minimum on leaving.
    Retype(2001, "0");
    EXPECT_EQ(Text(2001), "0");
    dialog->m_cgInts.CheckedAt(0).m_Ctrl.OnKillFocus();
    EXPECT_EQ(Text(2001), "1");
    EXPECT_EQ(record.count, 1);
}

TEST_F(BoundControls, UpDownStepsWithoutWrapping)
{
    auto* upDown = GetDlgItem(dialog->m_hWnd, 2004);
    // From 250 a step of 10 would give 260. It stops at 255, where plain uint8_t arithmetic would
    // wrap to 4. The next step down starts from there and gives 245.
    QTest::mouseClick(upDown->findChild<QToolButton*>("#UP"), Qt::LeftButton);
    EXPECT_EQ(Text(2003), "255");
    EXPECT_EQ(record.level, 255);
    // The arrow keys in the buddy edit step it too.
    QTest::keyClick(Edit(2003), Qt::Key_Down);
    EXPECT_EQ(Text(2003), "245");
    EXPECT_EQ(record.level, 245);
    // The up-down sits at its buddy's right edge.
    EXPECT_EQ(upDown->geometry().left(), Edit(2003)->geometry().right() + 1);
}

TEST_F(BoundControls, InputMethodDigitsArriveAsTyped)
{
    QLineEdit* edit = Edit(2005);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // An input method delivers its text as one commit without key presses. The full-width digits
    // and point must arrive as plain ones and the trailing kana must be dropped, leaving 12.5.
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("１２．５あ"));
    QApplication::sendEvent(edit, &commit);
    EXPECT_EQ(Text(2005), "12.5");
    EXPECT_DOUBLE_EQ(record.scale, 12.5);

    // In a whole-number field the point is swallowed.
    QLineEdit* whole = Edit(2006);
    whole->selectAll();
    QTest::keyClick(whole, Qt::Key_Delete);
    // sendEvent handles the event at once and does not take ownership, so the same local object
    // can be sent a second time.
    QApplication::sendEvent(whole, &commit);
    EXPECT_EQ(Text(2006), "100");  // 125 clamped to the field's maximum
    EXPECT_EQ(record.offset, 100);
}

TEST_F(BoundControls, RealFieldKeepsTypedDigitsUntilLeft)
{
    Retype(2005, "1.237");
    EXPECT_EQ(Text(2005), "1.237");
    // Stored at two decimals, not at the nearest multiple of the 0.25 step: 1.237 becomes 1.24.
    // The typed text stays untouched until the field is left.
    EXPECT_DOUBLE_EQ(record.scale, 1.24);
    dialog->m_cgScale.m_Ctrl.OnKillFocus();
    EXPECT_EQ(Text(2005), "1.24");
}

TEST_F(BoundControls, DraggedSliderUpdatesItsPartnerEdit)
{
    auto* slider = qobject_cast<QSlider*>(GetDlgItem(dialog->m_hWnd, 2010));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->value(), 128);
    EXPECT_EQ(slider->pageStep(), 30);
    // Press, move and release reproduce a mouse drag without depending on the slider's pixel
    // layout.
    slider->setSliderDown(true);
    slider->setSliderPosition(200);
    slider->setSliderDown(false);
    EXPECT_EQ(Text(2011), "200");
    EXPECT_EQ(record.colour, 128);  // the field takes the position at the next read-back
    dialog->ControlsToData();
    EXPECT_EQ(record.colour, 200);

    // A message from another control changes nothing.
    EXPECT_EQ(dialog->m_cgSlider.m_Ctrl.OnScroll(WM_HSCROLL, 0, 0), 0);
    // Disabling the slider must reach its partner edit too.
    dialog->m_cgSlider.m_Ctrl.Enable(0);
    EXPECT_FALSE(Edit(2011)->isEnabled());
}

TEST_F(BoundControls, ComboPositionsStandForValues)
{
    auto* combo = qobject_cast<QComboBox*>(GetDlgItem(dialog->m_hWnd, 2020));
    auto& kind = dialog->m_cgKind.m_Ctrl;
    // The selection moves from index 1 to 2, which stands for 3 as the first value is 1. Unlike
    // the slider, the combo writes this to the record without a separate read-back.
    QTest::keyClick(combo, Qt::Key_Down);  // the user picks the third item
    EXPECT_EQ(record.kind, 3);
    EXPECT_EQ(dialog->changes.back(), 2020);

    // No selection leaves the field alone.
    combo->setCurrentIndex(-1);
    kind.CtrlToData();
    EXPECT_EQ(record.kind, 3);
    // 0 is the answer for no selection, and with a first value of 1 no item stands for it.
    EXPECT_EQ(kind.GetSelData(), 0);

    // A refill keeps the selected value when an item still stands for it...
    std::vector<std::string> items = {"a", "b", "c", "d", "e"};
    kind.SetItemList(&items);
    // Five items starting at 1 cover 1 to 5, so this selects the last one, which the shorter list
    // no longer has.
    kind.SelectData(5);
    std::vector<std::string> fewer = {"a", "b", "c"};
    kind.SetItemList(&fewer);
    EXPECT_EQ(kind.GetSelData(), 1);  // 5 has no item: the first is selected
    kind.SelectData(2);
    kind.SetItemList(&fewer);
    EXPECT_EQ(kind.GetSelData(), 2);

    // ...and SetMin renumbers the items but leaves the field to the read-back, which
    // stores the selection: never below the new first value.
    record.kind = 1;
    kind.SelectData(1);
    // The three items now stand for 2, 3 and 4. The selected value 1 has no item any more, so the
    // selection falls to index 0, which means 2.
    kind.SetMin(2);
    EXPECT_EQ(record.kind, 1);
    EXPECT_EQ(combo->currentIndex(), 0);
    kind.CtrlToData();
    EXPECT_EQ(record.kind, 2);

    // A value without an item shows no selection.
    kind.SelectData(40);
    EXPECT_EQ(combo->currentIndex(), -1);

    // Values pass through the field's type: position 128 of a signed 8-bit field.
    auto* wide = qobject_cast<QComboBox*>(GetDlgItem(dialog->m_hWnd, 2021));
    wide->setCurrentIndex(128);
    dialog->m_cgWide.m_Ctrl.CtrlToData();
    // 128 does not fit a signed 8-bit field and becomes 128 - 256.
    EXPECT_EQ(record.wide, -128);
}

TEST_F(BoundControls, CheckBoxStoresItsState)
{
    auto* box = qobject_cast<QCheckBox*>(GetDlgItem(dialog->m_hWnd, 2030));
    // The click is aimed near the left edge at mid height, where the box itself is drawn, and not
    // at the middle of the 120 wide control.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    EXPECT_EQ(record.flag, 1);
    // 2 is the Win32 indeterminate state. The field receives the state number as it is, not a
    // plain yes or no.
    dialog->m_cgFlag.m_Ctrl.SetCheck(2);
    EXPECT_EQ(dialog->m_cgFlag.m_Ctrl.GetCheck(), 2);
    dialog->m_cgFlag.m_Ctrl.CtrlToData();
    EXPECT_EQ(record.flag, 2);
    record.flag = 0;
    dialog->DataToControls();
    EXPECT_FALSE(box->isChecked());
}

TEST_F(BoundControls, LookupsByIdReportAMissingIdOnce)
{
    cCtrlEntryVector<cCtrlButton, ItemBind> buttons;
    // An empty vector is accepted and attaches nothing.
    EXPECT_EQ(AttachCtrls(dialog.get(), buttons), 0);
    buttons.resize(2);
    buttons[0].m_Bind.Set(2030);
    // Both entries share one id on purpose: the lookup below must return the first match.
    buttons[1].m_Bind.Set(2030);
    size_t listed = dialog->m_Controls.size();
    EXPECT_EQ(AttachCtrlsUnlisted(dialog.get(), buttons), 2);
    // The unlisted variant attaches the controls without adding them to the dialog's own list, so
    // that count must not move.
    EXPECT_EQ(dialog->m_Controls.size(), listed);
    EXPECT_EQ(FindCtrlById(buttons, 2030), &buttons[0]);
    EXPECT_EQ(EnableCtrlById(buttons, 2030, 0), 1);
    EXPECT_FALSE(GetDlgItem(dialog->m_hWnd, 2030)->isEnabled());

    EXPECT_EQ(FindCtrlById(buttons, 4321), nullptr);
    // This is the second failed lookup of 4321. The box appears only for the first, while the log
    // receives a line for both.
    EXPECT_EQ(ShowCtrlById(buttons, 4321, 0), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // コントロールID 【4321】 が見つかりません！
    const std::string line =
        "\x83R\x83\x93\x83g\x83\x8D\x81[\x83\x8BID \x81y4321\x81z \x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC"
        "\x82\xB9\x82\xF1\x81I";
    EXPECT_EQ(boxes.Boxes()[0].text, line);
    auto log = ReadBytes(dir.Path() + "/Report_Editor.txt");
    EXPECT_EQ(std::string(log.begin(), log.end()), line + "\n" + line + "\n");
}

TEST_F(BoundControls, PictureAndScrollBar)
{
    cCtrlEntryVector<cCtrlPicture, PictureBind> pictures;
    pictures.resize(2);
    // A size of 0 by 0 keeps the template's 50 by 40, whereas the second picture is forced to 32
    // by 16.
    pictures[0].m_Bind.Set(2040, 0, 0);
    pictures[1].m_Bind.Set(2041, 32, 16);
    AttachCtrlsUnlisted(dialog.get(), pictures);
    QWidget* fixed = GetDlgItem(dialog->m_hWnd, 2040);
    EXPECT_EQ(fixed->size(), QSize(50, 40));
    // The bitmap matches the area inside the frame, not the outer size of the widget.
    EXPECT_EQ(pictures[0].m_Ctrl.m_bmpBack.Width(), fixed->contentsRect().width());
    QWidget* sized = GetDlgItem(dialog->m_hWnd, 2041);
    EXPECT_EQ(sized->geometry(), QRect(70, 140, 32, 16));  // resized where it stands
    EXPECT_EQ(pictures[1].m_Ctrl.m_bmpBack.Height(), 16);
    pictures[1].m_Ctrl.m_bmpBack.Fill(0x00FF0000u);
    // Drawing changes only the back bitmap. Present is what puts it on the label.
    pictures[1].m_Ctrl.Present();
    EXPECT_FALSE(qobject_cast<QLabel*>(sized)->pixmap().isNull());
    // The picture keeps its colours while a modal window disables its window.
    const QPoint middle = sized->contentsRect().center();
    EXPECT_EQ(sized->grab().toImage().pixel(middle), qRgb(0, 0, 255));  // the bitmap holds 0x00BBGGRR
    dialog->m_hWnd->setEnabled(false);
    EXPECT_EQ(sized->grab().toImage().pixel(middle), qRgb(0, 0, 255));
    dialog->m_hWnd->setEnabled(true);
    pictures[1].m_Ctrl.MoveTo(5, 6);
    EXPECT_EQ(sized->geometry(), QRect(5, 6, 32, 16));

    cCtrlScroll bar;
    ScrollBind bind;
    bind.id = 2050;
    bind.maximum = 10;
    bar.Attach(dialog.get(), bind);
    // The argument is a step, not a position. 4 and then 20 more would reach 24 and stop at 10; 1
    // more from there moves nothing, so the last call returns 0.
    EXPECT_EQ(bar.NewPos(4), 1);
    EXPECT_EQ(bar.NewPos(20), 1);  // stops at the end of the range
    EXPECT_EQ(bar.GetPos(), 10);
    EXPECT_EQ(bar.NewPos(1), 0);
}

TEST(CtrlRefTest, ChangeCommandsByKind)
{
    // The control kind decides which notification code counts as a change. For an edit of kind 2,
    // EN_CHANGE does and EN_UPDATE does not, and kind 0 accepts none of the codes tried here.
    struct Case {
        int32_t kind;
        uint32_t code;
        int32_t change;
    } cases[] = {{1, BN_CLICKED, 1}, {5, BN_CLICKED, 1}, {5, 3, 0},        {2, EN_CHANGE, 1}, {2, EN_UPDATE, 0},
                 {3, EN_CHANGE, 1},  {7, CBN_SELCHANGE, 1}, {8, LBN_SELCHANGE, 1}, {0, BN_CLICKED, 0}, {10, 0, 0}};
    for (const Case& c : cases) {
        CtrlRef ref;
        ref.Set(c.kind, 77, nullptr);
        EXPECT_EQ(ref.IsChangeCommand(MakeWParam(77, c.code)), c.change) << c.kind << " " << c.code;
        // The right code from another control id must not match.
        EXPECT_EQ(ref.IsChangeCommand(MakeWParam(78, c.code)), 0);
    }
    // Static, so that the lambdas can write to it without a capture. A lambda with a capture could
    // not be turned into a plain function pointer.
    static int called = 0;
    std::vector<CtrlRef> rows(2);
    rows[0].Set(1, 10, [](cDialog*) { called = 1; });
    rows[1].Set(1, 11, [](cDialog*) { called = 2; });
    EXPECT_EQ(CallChangedCtrlRef(rows, nullptr, MakeWParam(11, BN_CLICKED)), 1);
    EXPECT_EQ(called, 2);
    EXPECT_EQ(CallChangedCtrlRef(rows, nullptr, MakeWParam(12, BN_CLICKED)), 0);
}

}  // namespace

namespace {

TEST_F(BoundControls, StepEditedRecordWrapsPastEntryZero)
{
    struct Def {
        int32_t value = 0;
    };
    // Entry 0 holds the default and is skipped when stepping, so four entries give the cycle 1, 2,
    // 3: one step on from 3 leads to 1, and one back from 1 leads to 3.
    CheckedVector<Def> list(4);
    for (int i = 0; i < 4; ++i)
        list[i].value = i * 10;
    Def buffer;
    cCtrlPlain number;
    number.Attach(dialog.get(), ItemBind{2011});
    struct Case {
        int32_t from, step, to;
    } cases[] = {{3, 1, 1}, {1, -1, 3}, {2, 1, 3}};
    for (const Case& c : cases) {
        Def* current = &list[c.from];
        buffer = *current;
        buffer.value += 1;  // an edit of the shown entry
        int32_t index = c.from;
        // The buffer goes back into the entry being left before the index and pointer move; only
        // then does the callback load the new entry. The other way round, the edit would be lost.
        StepEditedRecord(current, index, c.step, dialog.get(), &number, list, buffer,
                         [&buffer](Def* def) { buffer = *def; });
        EXPECT_EQ(index, c.to);
        EXPECT_EQ(current, &list[c.to]);
        EXPECT_EQ(list[c.from].value, c.from * 10 + 1);  // the edit went back into the list
        EXPECT_EQ(buffer.value, list[c.to].value);
        EXPECT_EQ(GetWindowTextSjis(number.m_hWnd), "No." + std::to_string(c.to));
        // Restores the entry, because later rows start from it again and compare against index *
        // 10.
        list[c.from].value = c.from * 10;
    }
    // With the default and one definition it stays on entry 1.
    CheckedVector<Def> pair(2);
    Def* current = &pair[1];
    int32_t index = 1;
    // No number control is passed here, so the step has to work without one.
    StepEditedRecord(current, index, 1, dialog.get(), nullptr, pair, buffer, [](Def*) {});
    EXPECT_EQ(index, 1);
}

TEST(DlgButtonEntryTest, SetClearsTheHolderAndRowsAreFoundById)
{
    // A made-up non-null address that is only compared, not dereferenced. It lets the test see
    // that Set clears the holder.
    cDialog* held = reinterpret_cast<cDialog*>(0x10);
    std::vector<DlgButtonEntry2> rows(3);
    rows[1].Set(1100, 171, &held, 5, 6);
    // A row may go without a holder, so Set must accept null here.
    rows[2].Set(1101, 172, nullptr, 7, 8);
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(rows[1].m_nValue2, 6);
    EXPECT_EQ(DlgButtonRowOf(rows, 1101), 2);
    EXPECT_EQ(DlgButtonRowOf(rows, 0), -1);  // row 0 is empty and never chosen
    EXPECT_EQ(DlgButtonRowOf(rows, 999), -1);
}

}  // namespace

#include "PropSheet.h"

namespace {

// Sits on the sheet's window and notes the page named in wParam of each PSM_CHANGED. Other
// messages are answered with 0 and not recorded.
class SheetRecorder : public cMessageTarget {
public:
    LRESULT ReceiveMessage(HWND, uint32_t message, WPARAM wParam, LPARAM) override
    {
        if (message == PSM_CHANGED)
            pages.push_back(reinterpret_cast<HWND>(wParam));
        return 0;
    }
    std::vector<HWND> pages;
};

TEST(BoundPage, EveryCommandTellsTheSheet)
{
    TestApp();
    ScriptedMessageBoxes boxes;
    cWindowRegistry registry;
    Record record;
    // Declared before the sheet, which is handed its address, so the page is destroyed after the
    // sheet.
    TestDialog page(&registry, &record);
    cPropSheet sheet(1, nullptr, nullptr);
    sheet.m_Pages.push_back(&page);
    // Creating the sheet also creates the window of its page; the test does not call Create on the
    // page itself.
    sheet.Create();
    ASSERT_NE(sheet.m_hSheetWnd, nullptr);
    SheetRecorder recorder;
    // Installed after creation, so messages sent while the sheet was being built are not counted.
    SetMessageTarget(sheet.m_hSheetWnd, &recorder);

    // A focus notification changes no field, yet the sheet hears of it.
    SendMessage(page.m_hWnd, WM_COMMAND, MakeWParam(2006, EN_KILLFOCUS), 0);
    EXPECT_EQ(recorder.pages, std::vector<HWND>{page.m_hWnd});
    EXPECT_TRUE(page.changes.empty());
    // A typed change is read back at once on a page.
    QLineEdit* edit = qobject_cast<QLineEdit*>(GetDlgItem(page.m_hWnd, 2006));
    edit->selectAll();
    // Typing over the selection replaces the old text in a single change. Clearing the field
    // first, as Retype does, would report 2006 more than once.
    QTest::keyClicks(edit, "9");
    EXPECT_EQ(record.offset, 9);
    EXPECT_EQ(page.changes, std::vector<uint16_t>{2006});
    // Only a lower bound, as one keystroke may cause several commands and the sheet hears of each.
    EXPECT_GE(recorder.pages.size(), 2u);
    // The recorder is destroyed before the sheet, so it is removed first; otherwise the window
    // would keep a pointer to a dead object.
    SetMessageTarget(sheet.m_hSheetWnd, nullptr);
}

}  // namespace
