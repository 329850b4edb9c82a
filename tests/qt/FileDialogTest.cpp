#include "QtDialogs.h"
#include "QtTestApp.h"
#include "Translations.h"
#include "framework/Path.h"
#include "support/TempDir.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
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
#include <fstream>
#include <functional>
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

// Polls every 20 ms, while a file dialog is up, until `ready` is done with the dialog's file view.
void WhenFileViewShown(QTimer& poll, const std::function<bool(QFileDialog&, QTreeView&)>& ready)
{
    QObject::connect(&poll, &QTimer::timeout, [&poll, ready] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* view = dialog ? dialog->findChild<QTreeView*>("treeView") : nullptr;
        if (view && ready(*dialog, *view))
            poll.stop();
    });
    poll.start(20);
}

// Runs one dialog of `kind` on `folder`, reads its file view once the folder is listed, and cancels.
Shown ShowAndCancel(FileDialogKind kind, const std::string& folder, int entries, const FilterList& filter)
{
    Shown shown;
    QTimer poll;
    int ticks = 0;
    WhenFileViewShown(poll, [&](QFileDialog& dialog, QTreeView& view) {
        QAbstractItemModel* model = view.model();
        const QModelIndex root = view.rootIndex();
        int clipped = 0;
        for (int row = 0; row < model->rowCount(root); ++row)
            for (int column = 1; column <= 3; ++column)
                if (view.fontMetrics().horizontalAdvance(model->index(row, column, root).data().toString()) >=
                    view.columnWidth(column))
                    ++clipped;
        const bool dateInView =
            view.header()->sectionViewportPosition(3) + view.columnWidth(3) <= view.viewport()->width();
        if ((model->rowCount(root) < entries || clipped || !dateInView) && ++ticks < 250)
            return false;
        shown.clipped = clipped;
        shown.dateInView = dateInView;
        auto text = [](const QVariant& value) { return value.toString().toStdString(); };
        for (int row = 0; row < model->rowCount(root); ++row) {
            std::vector<std::string>& columns = shown.rows[text(model->index(row, 0, root).data())];
            for (int column = 1; column < model->columnCount(root); ++column)
                columns.push_back(text(model->index(row, column, root).data()));
        }
        shown.typeHeader = text(model->headerData(2, Qt::Horizontal));
        if (auto* types = dialog.findChild<QComboBox*>("fileTypeCombo"))
            shown.filterText = types->currentText().toStdString();
        if (auto* files = dialog.findChild<QFileSystemModel*>())
            for (const QString& pattern : files->nameFilters())
                shown.patterns.push_back(pattern.toStdString());
        dialog.reject();
        return true;
    });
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

// A dialog run on `request` (open, or the folder dialog with `folder`): the names it lists and
// the folder it shows once listed; it then chooses `choose` (accepts) or cancels.
struct Reached {
    std::vector<std::string> names;  // UTF-8
    std::string folder;
    bool answered = false;
    std::vector<std::string> chosen;
};

Reached RunDialog(FileDialogKind kind, const std::string& initialFolder, const std::string& choose)
{
    Reached reached;
    QTimer poll;
    int ticks = 0;
    WhenFileViewShown(poll, [&](QFileDialog& dialog, QTreeView& view) {
        const QAbstractItemModel* model = view.model();
        const QModelIndex root = view.rootIndex();
        std::vector<std::string> names;
        QModelIndex wanted;
        for (int row = 0; row < model->rowCount(root); ++row) {
            names.push_back(model->index(row, 0, root).data().toString().toStdString());
            if (!choose.empty() && names.back() == choose)
                wanted = model->index(row, 0, root);
        }
        // The listing comes in the background: wait until it shows the entries (the one to choose).
        if ((names.empty() || (!choose.empty() && !wanted.isValid())) && ++ticks < 250)
            return false;
        reached.names = names;
        reached.folder = dialog.directory().absolutePath().toStdString();
        if (!wanted.isValid()) {
            dialog.reject();
            return true;
        }
        // As a user does: a click on the file in the list, then on the dialog's Open button.
        view.scrollTo(wanted);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(wanted).center());
        auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
        QPushButton* open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
        if (!open) {
            ADD_FAILURE() << "no Open button";
            dialog.reject();
            return true;
        }
        QTest::mouseClick(open, Qt::LeftButton);
        return true;
    });
    // A dialog that did not answer fails the test instead of hanging it.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [&] {
        ADD_FAILURE() << "the dialog did not close";
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    giveUp.start(20000);
    FileDialogRequest request;
    request.initialFolder = initialFolder;
    request.filter = {{"All", "*"}};
    std::string one;
    if (kind == FileDialogKind::Open) {
        reached.answered = QtFileDialogs().Open(request, reached.chosen);
    } else {
        reached.answered = QtFileDialogs().Folder(nullptr, initialFolder, "", one);
        reached.chosen = {one};
    }
    return reached;
}

// The same file or folder (by device and inode).
bool SameFile(const std::string& a, const std::string& b)
{
    struct stat x {}, y {};
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

// A project in a folder whose name is no UTF-8 (Shift-JIS bytes, as copied from another
// system): each dialog starts in the project's folder for its kind, or in the project folder
// where that one is missing, never in a folder the toolkit visited before, and a chosen file
// comes back as a path that opens it.
TEST(QtFileDialogStart, EachDialogStartsInTheProjectsFolderThoughItsNameIsNoUtf8)
{
    TestApp();
    TempDir outer;
    const std::string project = outer.Path() + "/\x83X\x83""e\x81[\x83W";  // ステージ in Shift-JIS
    ASSERT_EQ(::mkdir(project.c_str(), 0700), 0);
    std::filesystem::create_directory("elsewhere");
    std::ofstream("elsewhere/other.vekm_680") << "another project's stage";
    RunDialog(FileDialogKind::Open, outer.Path() + "/elsewhere", "");  // the toolkit's last folder
    ASSERT_EQ(::chdir(project.c_str()), 0);
    std::filesystem::create_directories("data/vekm");
    std::ofstream("data/vekm/Stage1.vekm_680") << "stage";

    const Reached stages = RunDialog(FileDialogKind::Open, "data\\vekm\\", "Stage1.vekm_680");
    EXPECT_EQ(stages.names, std::vector<std::string>{"Stage1.vekm_680"});
    EXPECT_TRUE(SameFile(stages.folder, project + "/data/vekm")) << stages.folder;
    ASSERT_TRUE(stages.answered);
    ASSERT_EQ(stages.chosen.size(), 1u);
    EXPECT_TRUE(SameFile(ResolvePath(stages.chosen[0]), project + "/data/vekm/Stage1.vekm_680")) << stages.chosen[0];
    std::string relative = stages.chosen[0];
    ASSERT_TRUE(MakeProjectPath(relative)) << stages.chosen[0];
    EXPECT_EQ(relative, "data\\vekm\\Stage1.vekm_680");

    for (const char* missing : {"bmp\\", ""}) {
        const Reached start = RunDialog(FileDialogKind::Open, missing, "");
        EXPECT_EQ(start.names, std::vector<std::string>{"data"}) << missing;
        EXPECT_TRUE(SameFile(start.folder, project)) << missing << " " << start.folder;
    }
    const Reached folder = RunDialog(FileDialogKind::Folder, "data\\", "");
    EXPECT_EQ(folder.names, std::vector<std::string>{"vekm"});
    EXPECT_TRUE(SameFile(folder.folder, project + "/data")) << folder.folder;
    ASSERT_EQ(::chdir(outer.Path().c_str()), 0);
}

}  // namespace
