#include "QtDialogs.h"
#include "QtTestApp.h"
#include "QtWin.h"
#include "Window.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QMessageBox>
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

}  // namespace
