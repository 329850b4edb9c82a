#pragma once
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <functional>

// Right-clicks a list's row (its top left corner when it has none) with the cursor there, as a
// user does; `whileShown` runs while the menu is up. The texts of the popup menu that opened,
// empty when none did.
inline QString MenuOnRightClick(QListWidget* list, int row = 0, const std::function<void()>& whileShown = {})
{
    QApplication::setActiveWindow(list->window());
    const QPoint at = list->item(row) ? list->visualItemRect(list->item(row)).center() : QPoint(4, 4);
    QCursor::setPos(list->viewport()->mapToGlobal(at));
    QString shown;
    QTimer::singleShot(0, [&shown, &whileShown] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            for (QAction* action : popup->actions())
                shown += action->text();
            if (whileShown)
                whileShown();
            popup->close();
        }
    });
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, at);
    return shown;
}
