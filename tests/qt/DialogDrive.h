#pragma once
#include "Dialog.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QToolButton>

#include <functional>

// Driving the dialogs of the Qt tests as a user does.

// A window opened with no owner lies on the screen, centred where it fits.
inline void ExpectCentredOnScreen(const QWidget* window)
{
    const QRect work = window->screen()->availableGeometry(), outer = OuterRectOf(window);
    EXPECT_TRUE(work.contains(outer)) << outer.x() << "," << outer.y() << " " << outer.width() << "x" << outer.height();
    if (outer.width() < work.width()) {
        EXPECT_LE(std::abs(outer.center().x() - work.center().x()), 1);
    }
    if (outer.height() < work.height()) {
        EXPECT_LE(std::abs(outer.center().y() - work.center().y()), 1);
    }
}

// Runs `act` on the modal dialog of template `id` once it is up (polling the event loop:
// at once, then every 5 ms).
inline void WhenModal(uint16_t id, std::function<void(cDialog&)> act, int tries = 200, int delayMs = 0)
{
    QTimer::singleShot(delayMs, [id, act, tries] {
        QWidget* top = QApplication::activeModalWidget();
        auto* dialog = top ? static_cast<cDialog*>(GetProp(top, "DLG_CLASS")) : nullptr;
        if (dialog && dialog->m_wTemplateId == id) {
            act(*dialog);
            return;
        }
        ASSERT_GT(tries, 0) << "dialog " << id << " never opened";
        WhenModal(id, act, tries - 1, 5);
    });
}

// A command of a control as the user's action sends it.
inline void SendCommand(cDialog& dialog, uint16_t id, uint16_t code = BN_CLICKED)
{
    SendMessage(dialog.m_hWnd, WM_COMMAND, MakeWParam(id, code), 0);
}

// The user picks row `row` of a combo box.
inline void SelectRow(cDialog& dialog, uint16_t id, int row)
{
    qobject_cast<QComboBox*>(GetDlgItem(dialog.m_hWnd, id))->setCurrentIndex(row);
    SendCommand(dialog, id, CBN_SELCHANGE);
}

// The user changes every enabled control of the dialog once, push buttons apart (they
// open other windows): each check box is clicked, each combo box takes each of its rows in
// turn and stays on its first row (`lastRow` false: the controls that depend on it then
// go through their choices for that row) or on its last, each edit gets new text, each
// up-down steps up and each trackbar a page.
inline void ChangeEveryControl(cDialog& dialog, bool lastRow)
{
    for (QWidget* widget : dialog.m_hWnd->findChildren<QWidget*>()) {
        bool numbered = false;
        const int id = widget->objectName().toInt(&numbered);
        if (!numbered || !widget->isEnabled() || !widget->isVisibleTo(dialog.m_hWnd))
            continue;
        if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)) {
            qobject_cast<QAbstractButton*>(widget)->click();
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            for (int row = 0; row < combo->count(); ++row)  // a choice may refill the rows
                SelectRow(dialog, static_cast<uint16_t>(id), row);
            if (!lastRow && combo->count() > 0)
                SelectRow(dialog, static_cast<uint16_t>(id), 0);
        } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
            line->setText("7");
            emit line->textEdited("7");
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
            text->setPlainText("changed");
        } else if (auto* slider = qobject_cast<QSlider*>(widget)) {
            slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
        } else if (auto* up = widget->findChild<QToolButton*>("#UP")) {
            up->click();
        }
    }
}

// The entries of a vector that found no control of their id in the dialog.
template <typename Vector>
int Unattached(const Vector& entries)
{
    int missing = 0;
    for (size_t i = 0; i < entries.size(); ++i)
        missing += entries[i].m_Ctrl.m_hWnd ? 0 : 1;
    return missing;
}
