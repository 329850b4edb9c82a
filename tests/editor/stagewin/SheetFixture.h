/*
 * Lets a test drive a property sheet by page number and control id. A derived fixture opens its
 * sheet in SetUp, deletes it in TearDown and hands it out through Sheet(). Type, Pick and Click
 * reach their control through Item(), which turns to the page first. The context points at members
 * of the fixture, so the sheet must go before they do.
 */
#pragma once
// A project in a temporary folder for the sheets of the main window, offscreen.
#include "app/EditorWindows.h"
#include "app/ProjectLoad.h"
#include "data/EditorGlobals.h"
#include "framework/MessageBox.h"
#include "qt/QtTestApp.h"
#include "support/TempDir.h"

#include "PropSheet.h"
#include "QtWin.h"
#include "WindowRegistry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

struct SheetTestNoWindows {};

class SheetFixture : public ::testing::Test {
protected:
    SheetFixture()
    {
        TestApp();
        context.project = &project;
        context.registry = &registry;
    }

    virtual cPropSheet* Sheet() = 0;
    QWidget* Item(int page, int id)
    {
        Sheet()->SetCurPage(page);
        QApplication::processEvents();
        return GetDlgItem(Sheet()->m_Pages[static_cast<size_t>(page)]->m_hWnd, id);
    }
    void Type(int page, int id, const QString& text)
    {
        auto* edit = qobject_cast<QLineEdit*>(Item(page, id));
        ASSERT_NE(edit, nullptr) << id;
        edit->setFocus();
        edit->selectAll();
        // With the old text selected, the keys replace it; they pass through validators as real
        // typing does.
        QTest::keyClicks(edit, text);
    }
    void Pick(int page, int id, int index)
    {
        auto* combo = qobject_cast<QComboBox*>(Item(page, id));
        ASSERT_NE(combo, nullptr) << id;
        combo->setCurrentIndex(index);
        // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is emitted
        // by hand.
        emit combo->activated(index);
    }
    void Click(int page, int id)
    {
        auto* button = qobject_cast<QAbstractButton*>(Item(page, id));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    void ClickSheet(int id)
    {
        auto* button = Sheet()->m_hSheetWnd->findChild<QAbstractButton*>(QString::number(id));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    // A closed sheet is deleted by the registry at the next message.
    void LetRegistryClose()
    {
        QApplication::processEvents();
        MSG message;
        registry.PreTranslate(message);
    }

    // Members are destroyed in reverse order, so the folder outlives those below.
    TempDir dir;
    ScriptedMessageBoxes boxes;
    EditorGlobals<SheetTestNoWindows> g;
    EditorProject project = EditorProject::Of(g);
    cWindowRegistry registry;
    EditorContext context;
    int closes = 0;
};
