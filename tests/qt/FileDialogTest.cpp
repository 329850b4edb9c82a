#include "QtDialogs.h"
#include "QtTestApp.h"
#include "Translations.h"
#include "support/TempDir.h"

#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <map>

namespace {

using FilterList = std::vector<std::pair<std::string, std::string>>;

TEST(QtFileFilter, ListsEachPatternOnceInTheFormTheToolkitReads)
{
    struct Case {
        FilterList filter;
        std::string qt;
    };
    const Case cases[] = {
        {{{"StageFile ( *.vekm_680 )", "*.vekm_680"}}, "StageFile ( *.vekm_680 )"},
        {{{"BgmFile ( *.mid;*.ogg )", "*.mid;*.ogg"}}, "BgmFile ( *.mid *.ogg )"},
        // The description's list gives way to the patterns that really apply.
        {{{"ExeFile ( *.exe )", "*"}}, "ExeFile ( * )"},
        {{{"Stages", "*.vekm_*;*.vekr_*"}}, "Stages (*.vekm_* *.vekr_*)"},
        {{{"Note (draft) files", "*.txt"}}, "Note (draft) files (*.txt)"},
        {{{"BitmapFile ( *.bmp )", "*.bmp"}, {"WaveFile ( *.wav )", "*.wav"}},
         "BitmapFile ( *.bmp );;WaveFile ( *.wav )"},
        {{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QtFilterOf(c.filter), c.qt) << (c.filter.empty() ? "" : c.filter.front().first);
}

// What the shown dialog lists, by name: size, type and date columns; and the patterns it filters by.
struct Shown {
    std::map<std::string, std::vector<std::string>> rows;  // UTF-8
    std::string typeHeader;
    std::string filterText;
    std::vector<std::string> patterns;
    int clipped = -1;  // texts wider than their column
    bool dateInView = false;  // the last column lies whole inside the view
};

// Runs one dialog of `kind` on `folder`, reads its file view once the folder is listed, and cancels.
Shown ShowAndCancel(FileDialogKind kind, const std::string& folder, int entries, const FilterList& filter)
{
    Shown shown;
    QTimer poll;
    int ticks = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* view = dialog ? dialog->findChild<QTreeView*>("treeView") : nullptr;
        if (!view)
            return;
        QAbstractItemModel* model = view->model();
        const QModelIndex root = view->rootIndex();
        int clipped = 0;
        for (int row = 0; row < model->rowCount(root); ++row)
            for (int column = 1; column <= 3; ++column)
                if (view->fontMetrics().horizontalAdvance(model->index(row, column, root).data().toString()) >=
                    view->columnWidth(column))
                    ++clipped;
        const bool dateInView =
            view->header()->sectionViewportPosition(3) + view->columnWidth(3) <= view->viewport()->width();
        if ((model->rowCount(root) < entries || clipped || !dateInView) && ++ticks < 250)
            return;
        shown.clipped = clipped;
        shown.dateInView = dateInView;
        auto text = [](const QVariant& value) { return value.toString().toStdString(); };
        for (int row = 0; row < model->rowCount(root); ++row) {
            std::vector<std::string>& columns = shown.rows[text(model->index(row, 0, root).data())];
            for (int column = 1; column < model->columnCount(root); ++column)
                columns.push_back(text(model->index(row, column, root).data()));
        }
        shown.typeHeader = text(model->headerData(2, Qt::Horizontal));
        if (auto* types = dialog->findChild<QComboBox*>("fileTypeCombo"))
            shown.filterText = types->currentText().toStdString();
        if (auto* files = dialog->findChild<QFileSystemModel*>())
            for (const QString& pattern : files->nameFilters())
                shown.patterns.push_back(pattern.toStdString());
        poll.stop();
        dialog->reject();
    });
    poll.start(20);
    FileDialogRequest request;
    request.initialFolder = folder;
    request.filter = filter;
    std::vector<std::string> chosen;
    std::string one;
    switch (kind) {
    case FileDialogKind::Open: EXPECT_FALSE(QtFileDialogs().Open(request, chosen)); break;
    case FileDialogKind::Save: EXPECT_FALSE(QtFileDialogs().Save(request, one)); break;
    case FileDialogKind::Folder: EXPECT_FALSE(QtFileDialogs().Folder(nullptr, folder, "", one)); break;
    }
    return shown;
}

TEST(QtFileDialogLook, TypesSizesAndDatesAreJapaneseAndWhole)
{
    TestApp();
    const QLocale before;
    ASSERT_TRUE(InstallQtTranslations());
    TempDir dir;
    std::filesystem::create_directory("sub");
    {
        QFile stage("a.vekm_680");
        ASSERT_TRUE(stage.open(QIODevice::WriteOnly));
        stage.write(QByteArray(200, '\0'));
    }
    const QDateTime when(QDate(2020, 3, 4), QTime(5, 6, 7));
    const timespec times[2] = {{when.toSecsSinceEpoch(), 0}, {when.toSecsSinceEpoch(), 0}};
    for (const char* name : {"a.vekm_680", "sub"})
        ASSERT_EQ(::utimensat(AT_FDCWD, name, times, 0), 0) << name;
    using Row = std::vector<std::string>;
    const std::string date = "2020/03/04 5:06";
    for (FileDialogKind kind : {FileDialogKind::Open, FileDialogKind::Save, FileDialogKind::Folder}) {
        const bool folders = kind == FileDialogKind::Folder;
        const Shown shown = ShowAndCancel(kind, dir.Path(), folders ? 1 : 2,
                                          {{"BgmFile ( *.vekm_680;*.ogg )", "*.vekm_680;*.ogg"}});
        const int k = static_cast<int>(kind);
        EXPECT_EQ(shown.typeHeader, "タイプ") << k;
        EXPECT_EQ(shown.clipped, 0) << k;
        EXPECT_TRUE(shown.dateInView) << k;
        ASSERT_TRUE(shown.rows.count("sub")) << k;
        EXPECT_EQ(shown.rows.at("sub"), (Row{"", "フォルダー", date})) << k;
        if (folders) {
            EXPECT_FALSE(shown.rows.count("a.vekm_680")) << "folders only";
            continue;
        }
        ASSERT_TRUE(shown.rows.count("a.vekm_680")) << k;
        EXPECT_EQ(shown.rows.at("a.vekm_680"), (Row{"200 バイト", "不明", date})) << k;
        EXPECT_EQ(shown.filterText, "BgmFile ( *.vekm_680 *.ogg )") << k;
        EXPECT_EQ(shown.patterns, (Row{"*.vekm_680", "*.ogg"})) << k;
    }
    qDeleteAll(TestApp().findChildren<QTranslator*>());
    QLocale::setDefault(before);
}

}  // namespace
