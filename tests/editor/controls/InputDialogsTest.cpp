/*
 * Drives the value, string and progress dialogs as a user would, by keys and clicks on their real
 * controls. InputValue and InputString return only after their dialog has closed, so each test
 * first queues its actions with WhenOpen and then makes the call. The queued step finds the dialog
 * through its global pointer, types, and ends with button 1000 to accept or 1001 to cancel. The
 * progress window is not modal and is checked directly between calls.
 */
#include "dialogs/InputDialogs.h"

#include "framework/MessageBox.h"
#include "framework/ShiftJis.h"
#include "qt/QtTestApp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

// The literal is broken after \x83 because the letter f would otherwise be read as another hex
// digit of the escape.
const char* const kCount = "\x83""f\x81[\x83^\x90\x94";                 // データ数
const char* const kVariable = "\x95\xCF\x90\x94\x96\xBC\x82\xCC\x93\xFC\x97\xCD";  // 変数名の入力

// Runs `act` once the modal dialog in `slot` is up.
template <typename Dialog>
void WhenOpen(Dialog*& slot, std::function<void(Dialog&)> act)
{
    // The zero timer fires when an event loop runs, which is the modal dialog's own. The slot is
    // captured by reference because the pointer is still null when the timer is set; the action is
    // copied since the caller's object is gone by then.
    QTimer::singleShot(0, [&slot, act] {
        ASSERT_NE(slot, nullptr);
        act(*slot);
    });
}

QLineEdit* Field(cDialog& dialog)
{
    // Both input dialogs give their edit field the id 1003.
    return qobject_cast<QLineEdit*>(GetDlgItem(dialog.m_hWnd, 1003));
}

// Types characters that have no key of their own.
void TypeText(QWidget* widget, const QString& text)
{
    for (QChar c : text) {
        // The key code says nothing here; the edit field takes the character from the event's
        // text. One event carries one QChar.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

void Click(cDialog& dialog, int id)
{
    qobject_cast<QAbstractButton*>(GetDlgItem(dialog.m_hWnd, id))->click();
}

class InputDialogs : public ::testing::Test {
protected:
    // The application object must exist before a widget is made.
    void SetUp() override { TestApp(); }
    ScriptedMessageBoxes boxes;
    cWindowRegistry registry;
};

TEST_F(InputDialogs, ValueDialogKeepsTheNumberInItsLimits)
{
    // Accepting limits the number: 1000 becomes 999, 0 becomes 1, and an empty field gives the
    // minimum.
    struct Case {
        const char* keys;
        int closeWith;
        int32_t result, value;
    } cases[] = {
        {"42", 1000, 1, 42}, {"1000", 1000, 1, 999}, {"0", 1000, 1, 1},
        {"", 1000, 1, 1},    {"77", 1001, 0, 10},    // cancelled: the caller's value stays
    };
    for (const Case& c : cases) {
        int32_t value = 10;
        std::string caption, selected;
        WhenOpen<cDlgInputValue>(lpDlgInputValue, [&](cDlgInputValue& dialog) {
            caption = GetWindowTextSjis(dialog.m_hWnd);
            selected = QStringToSjisLossy(Field(dialog)->selectedText());
            // The field opens with its whole text selected, so one Delete empties it before the
            // new keys.
            QTest::keyClick(Field(dialog), Qt::Key_Delete);
            QTest::keyClicks(Field(dialog), c.keys);
            Click(dialog, c.closeWith);
        });
        EXPECT_EQ(InputValue(nullptr, &registry, &value, 1, 999, kCount, nullptr, 0), c.result) << c.keys;
        EXPECT_EQ(value, c.value) << c.keys;
        EXPECT_EQ(caption, kCount);
        EXPECT_EQ(selected, "10");  // the whole text is selected, so typing replaces it
        EXPECT_EQ(lpDlgInputValue, nullptr);
    }
}

TEST_F(InputDialogs, ValueDialogStepsWithItsUpDownAndClosesOnRequest)
{
    int32_t value = 998;
    WhenOpen<cDlgInputValue>(lpDlgInputValue, [](cDlgInputValue& dialog) {
        QWidget* upDown = GetDlgItem(dialog.m_hWnd, 1011);
        // Three steps from 998 would pass 999; the clicks after the first must leave it there.
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(upDown->findChild<QToolButton*>("#UP"), Qt::LeftButton);
        Click(dialog, 1000);
    });
    EXPECT_EQ(InputValue(nullptr, &registry, &value, 1, 999, kCount, 100, 100), 1);
    EXPECT_EQ(value, 999);

    WhenOpen<cDlgInputValue>(lpDlgInputValue, [](cDlgInputValue& dialog) {
        QTest::keyClicks(Field(dialog), "5");
        // Closing the window counts as a cancel: the typed 5 is thrown away and the call returns
        // 0.
        dialog.m_hWnd->close();
    });
    EXPECT_EQ(InputValue(nullptr, &registry, &value, 1, 999, kCount, 100, 100), 0);
    EXPECT_EQ(value, 999);
}

TEST_F(InputDialogs, StringDialogCountsDoubleByteCharacters)
{
    std::string name = "abc";
    WhenOpen<cDlgInputString>(lpDlgInputString, [](cDlgInputString& dialog) {
        QTest::keyClick(Field(dialog), Qt::Key_Delete);
        // Thirteen characters typed into a field of twelve.
        TypeText(Field(dialog), QString::fromUtf8("あいうえおかきくけこさしす"));
        Click(dialog, 1000);
    });
    // The limit of 12 counts characters here, so the thirteenth is lost and the name takes up to
    // 24 bytes in Shift-JIS.
    EXPECT_EQ(InputString(nullptr, &registry, &name, 12, 1, kVariable, nullptr, 0), 1);
    EXPECT_EQ(name, Utf8ToSjis("あいうえおかきくけこさし"));
    EXPECT_EQ(name.size(), 24u);

    // Counting bytes, the same field reads back at most twelve of them.
    WhenOpen<cDlgInputString>(lpDlgInputString, [](cDlgInputString& dialog) {
        QTest::keyClick(Field(dialog), Qt::Key_Delete);
        QTest::keyClicks(Field(dialog), QString::fromUtf8("abcdefghijklmnop"));
        Click(dialog, 1000);
    });
    // With the flag at 0 the limit counts bytes, and sixteen letters come back as twelve.
    EXPECT_EQ(InputString(nullptr, &registry, &name, 12, 0, kVariable, 0, 0), 1);
    EXPECT_EQ(name, "abcdefghijkl");

    WhenOpen<cDlgInputString>(lpDlgInputString, [](cDlgInputString& dialog) {
        QTest::keyClicks(Field(dialog), "zz");
        Click(dialog, 1001);
    });
    EXPECT_EQ(InputString(nullptr, &registry, &name, 12, 0, kVariable, 0, 0), 0);
    EXPECT_EQ(name, "abcdefghijkl");
}

TEST_F(InputDialogs, ProgressWindowIsReplacedAndClosed)
{
    const char* notice = "\x83X\x83""e\x81[\x83W\x82\xF0\x95\xDB\x91\xB6\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7...";
    ShowProgress(nullptr, &registry, "first", "one", static_cast<cWindow*>(nullptr), 0, 1);
    cDlgProgress* first = lpDlgProgress;
    ASSERT_NE(first, nullptr);
    // A second call while a window is up replaces it, so the registry must hold one window and not
    // two.
    ShowProgress(nullptr, &registry, notice, "two", 50, 60, 0);
    ASSERT_NE(lpDlgProgress, nullptr);
    EXPECT_EQ(registry.Windows().size(), 1u);  // the first window went
    EXPECT_EQ(GetWindowTextSjis(GetDlgItem(lpDlgProgress->m_hWnd, 1017)), notice);
    EXPECT_EQ(GetWindowTextSjis(lpDlgProgress->m_hWnd), "two");
    EXPECT_TRUE(lpDlgProgress->m_hWnd->isVisible());
    CloseProgress();
    // The pointer and the registry entry are gone as soon as the call returns, without events
    // being processed in between.
    EXPECT_EQ(lpDlgProgress, nullptr);
    EXPECT_TRUE(registry.Windows().empty());
    CloseProgress();  // nothing open: only the cursor comes back
    EXPECT_TRUE(boxes.Boxes().empty());
}

// Every id a dialog binds is a control of its template.
TEST_F(InputDialogs, BoundIdsExistInTheirTemplates)
{
    // The dialogs are given the addresses of these two, so they are declared first and outlive
    // them.
    int32_t value = 0;
    std::string text;
    // The dialogs are built but not opened; their bound ids are already set by the constructors.
    cDlgInputValue valueDialog(nullptr, &registry, &value, 0, 9, "", DialogPlace());
    cDlgInputString stringDialog(nullptr, &registry, &text, 8, 0, "", DialogPlace());
    cDlgProgress progress(nullptr, &registry, "", "", DialogPlace());
    struct Bound {
        uint16_t dialog;
        std::vector<uint32_t> ids;
    } bound[] = {
        {IDD_INPUT_VALUE, {valueDialog.m_cgValue.m_Bind.m_nId, valueDialog.m_cgValue.m_Bind.m_nSpinId, 1000, 1001}},
        {IDD_INPUT_STRING, {stringDialog.m_cgText.m_Bind.id, 1000, 1001}},
        {IDD_PROGRESS, {progress.m_cgNotice.m_Bind.m_nId}},
    };
    for (const Bound& b : bound) {
        const DialogTemplate* layout = FindDialogTemplate(b.dialog);
        ASSERT_NE(layout, nullptr);
        // The template's ids go into a set first, then each bound id is looked up there, so a
        // failure names the dialog and the id it lacks.
        std::set<uint32_t> ids;
        for (const ControlTemplate& control : layout->controls)
            ids.insert(control.id);
        for (uint32_t id : b.ids)
            EXPECT_TRUE(ids.count(id)) << "dialog " << b.dialog << " lacks " << id;
    }
}

}  // namespace
