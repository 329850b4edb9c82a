#include "QtDialogs.h"
#include "QtTestApp.h"
#include "QtWin.h"
#include "Window.h"
#include "framework/ShiftJis.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The width of the next box, which is then answered.
int WidthOfShownBox(const std::string& text, const std::string& caption)
{
    int width = 0;
    QTimer::singleShot(0, [&width] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        width = box->width();
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(QtMessageBoxes().Show(nullptr, text, caption, MB_OK | MB_ICONINFORMATION), IDOK);
    return width;
}

// The width the toolkit gives such a box by itself.
int WidthOfPlainBox(const std::string& text, const std::string& caption)
{
    QMessageBox box;
    ShowOnlyCloseButton(&box);
    box.setWindowTitle(QString::fromStdString(caption));
    box.setText(QString::fromStdString(text));
    box.setIcon(QMessageBox::Information);
    box.setStandardButtons(QMessageBox::Ok);
    box.show();
    const int width = box.width();
    box.hide();
    return width;
}

TEST(QtMessageBox, AShortTextWidensTheBoxToItsTitleAndALongTextKeepsItsWidth)
{
    TestApp();
    const std::string title = "The caption of this box is much longer than its text and its buttons";
    QFont bold = TestApp().font();
    bold.setBold(true);
    const QMargins frame = FrameMarginsOf(nullptr);
    // Room for the title and the window's icon and three buttons beside it.
    const int needed = QFontMetrics(bold).horizontalAdvance(QString::fromStdString(title)) + 4 * frame.top();
    EXPECT_LT(WidthOfPlainBox("OK?", title), needed) << "the toolkit alone cuts the title";
    EXPECT_GE(WidthOfShownBox("OK?", title) + frame.left() + frame.right(), needed);

    const std::string text = "This text is far wider than the short caption of its box, so the box is as wide as "
                             "the text.";
    EXPECT_EQ(WidthOfShownBox(text, "Box"), WidthOfPlainBox(text, "Box"));
}

// A path far wider than the screen, with no blank in it, wraps inside the box: every piece of
// the text fits the label's width, the whole text is there, and the box lies on the screen.
TEST(QtMessageBox, ALongPathWrapsInsideTheBox)
{
    TestApp();
    const std::string path = "data\\vekm\\" + std::string(120, 'd') + "\\" + std::string(130, 'e') + "\\Stage.vekm_680";
    const std::string text = Utf8ToSjis("ステージファイル " + path + " の読み込みに失敗しました！\nパスが長すぎます");
    bool checked = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        auto* label = box ? box->findChild<QLabel*>("qt_msgbox_label") : nullptr;
        if (!label)
            return;
        checked = true;
        EXPECT_LE(label->minimumSizeHint().width(), label->width());
        EXPECT_LE(label->geometry().right(), box->contentsRect().right());
        EXPECT_TRUE(box->screen()->availableGeometry().contains(box->geometry())) << box->width();
        EXPECT_EQ(label->text().remove(QChar(0x200B)), SjisToQString(text));
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(QtMessageBoxes().Show(nullptr, text, kErrorTitle, MB_OK | MB_ICONERROR), IDOK);
    EXPECT_TRUE(checked);
}

}  // namespace
