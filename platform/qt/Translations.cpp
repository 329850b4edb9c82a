/*
 * Puts Qt's own texts into Japanese by loading a translation file into a translator that the
 * running application owns.
 */
#include "Translations.h"

#include "framework/Log.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool InstallQtTranslations()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    static const char kName[] = "qtbase_ja";
    // The object name marks an earlier success, so a repeated call loads nothing and installs no
    // second translator.
    if (app->findChild<QTranslator*>(kName, Qt::FindDirectChildrenOnly))
        return true;
    // Owned by the application: it goes with it (and leaves its list of translators).
    auto* translator = new QTranslator(app);
    translator->setObjectName(kName);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(kName, folder) || !QCoreApplication::installTranslator(translator)) {
        WriteLog("Qt translations: %s not found in %s", kName, folder.toLocal8Bit().constData());
        // Deleting it also removes the named child, so a later call tries again.
        delete translator;
        return false;
    }
    return true;
}
