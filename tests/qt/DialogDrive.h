#pragma once
#include "Dialog.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <QComboBox>

#include <functional>

// Driving the dialogs of the Qt tests as a user does.

// Runs `act` on the modal dialog of template `id` once it is up (polling the event loop).
inline void WhenModal(uint16_t id, std::function<void(cDialog&)> act, int tries = 200)
{
    QTimer::singleShot(5, [id, act, tries] {
        QWidget* top = QApplication::activeModalWidget();
        auto* dialog = top ? static_cast<cDialog*>(GetProp(top, "DLG_CLASS")) : nullptr;
        if (dialog && dialog->m_wTemplateId == id) {
            act(*dialog);
            return;
        }
        ASSERT_GT(tries, 0) << "dialog " << id << " never opened";
        WhenModal(id, act, tries - 1);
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

// The entries of a vector that found no control of their id in the dialog.
template <typename Vector>
int Unattached(const Vector& entries)
{
    int missing = 0;
    for (size_t i = 0; i < entries.size(); ++i)
        missing += entries[i].m_Ctrl.m_hWnd ? 0 : 1;
    return missing;
}
