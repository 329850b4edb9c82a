/*
 * Checks that InstallQtTranslations turns the message box buttons and the default locale Japanese.
 * The same Yes/No/Cancel box is shown before and after the call, so the change can be put down to
 * it. Translators and locale belong to the whole process, so the test ends by putting both back.
 */
#include "QtDialogs.h"
#include "QtTestApp.h"
#include "Translations.h"
#include "framework/MessageBox.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// The standard buttons' texts of the next Yes/No/Cancel box, which is then answered with No.
QStringList ButtonsOfAYesNoCancelBox()
{
    QStringList texts;
    // Show blocks until the box is answered, so the reader is queued first and runs inside the
    // box's own event loop.
    QTimer::singleShot(0, [&texts] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // A missing button adds an empty text, which keeps the positions fixed.
        for (QMessageBox::StandardButton which : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
            texts << (box->button(which) ? box->button(which)->text() : QString());
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(QtMessageBoxes().Show(nullptr, "?", "?", MB_YESNOCANCEL), IDNO);
    return texts;
}

TEST(QtTranslations, MessageBoxButtonsAndTheLocaleAreJapaneseOnceInstalled)
{
    TestApp();
    const QLocale before;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    ASSERT_TRUE(QFileInfo::exists(folder + "/qtbase_ja.qm"))
        << "Qt's Japanese translations are missing in " << folder.toStdString() << " (the set-up installs them)";
    EXPECT_EQ(ButtonsOfAYesNoCancelBox(), (QStringList{"&Yes", "&No", "Cancel"}));

    ASSERT_TRUE(InstallQtTranslations());
    ASSERT_TRUE(InstallQtTranslations());  // a second call adds nothing
    EXPECT_EQ(TestApp().findChildren<QTranslator*>().size(), 1);
    EXPECT_EQ(QLocale().language(), QLocale::Japanese) << "for the whole program, from its start";
    const QStringList texts = ButtonsOfAYesNoCancelBox();
    // The indexing below needs all three entries, hence ASSERT.
    ASSERT_EQ(texts.size(), 3);
    // Just the start is compared, as a shortcut mark such as (&Y) may follow the word.
    EXPECT_TRUE(texts[0].startsWith(QString::fromUtf8("はい"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[1].startsWith(QString::fromUtf8("いいえ"))) << texts[1].toStdString();
    EXPECT_TRUE(texts[2].startsWith(QString::fromUtf8("キャンセル"))) << texts[2].toStdString();

    // The other tests of this program meet Qt's own texts and locale as they were.
    qDeleteAll(TestApp().findChildren<QTranslator*>());
    QLocale::setDefault(before);
}

}  // namespace
