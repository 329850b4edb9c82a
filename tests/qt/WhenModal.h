#pragma once
#include "Dialog.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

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
