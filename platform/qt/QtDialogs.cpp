#include "QtDialogs.h"

#include "QtWin.h"
#include "Window.h"
#include "framework/Path.h"
#include "framework/ShiftJis.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMessageBox>
#include <QHeaderView>
#include <QMimeDatabase>
#include <QScreen>
#include <QSpacerItem>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Local(const std::string& sjis)
{
    return SjisToQString(sjis);
}

// The project folder (the current one) through the process's own link to it: the toolkit
// reaches a folder below it by this name when it cannot show the folder's own.
const QString kProjectLink = QStringLiteral("/proc/self/cwd");

// A Linux path as the toolkit names it; empty when its bytes are no name the toolkit can
// give back (a folder named in another encoding than UTF-8).
QString ToolkitName(const std::string& linuxPath)
{
    const QByteArray bytes = QByteArray::fromStdString(linuxPath);
    const QString name = QFile::decodeName(bytes);
    return QFile::encodeName(name) == bytes ? name : QString();
}

// A chosen Linux path in the form the path helpers take.
std::string Stored(const QString& path)
{
    if (path == kProjectLink || path.startsWith(kProjectLink + '/')) {
        std::string inside = "." + QStringToSjisLossy(path.mid(kProjectLink.size()));
        MakeAbsolutePath(inside);
        return inside;
    }
    return QStringToSjisLossy(path);
}

// The folder a file dialog starts in: the folder for its kind, else the nearest one above it
// that exists, else the project folder; never the toolkit's memory of another project's.
QString StartFolder(const std::string& folder)
{
    std::string project;
    if (char* here = getcwd(nullptr, 0)) {
        project = here;
        std::free(here);
    }
    std::string path = folder.empty() ? project : ResolvePath(folder);
    if (path.empty() || path[0] != '/')
        path = project + "/" + path;
    const auto isFolder = [](const std::string& p) {
        struct stat info {};
        return ::stat(p.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    };
    while (!isFolder(path) && path != project && path.size() > 1)
        path.erase(std::max<size_t>(path.find_last_of('/'), 1));
    if (!isFolder(path))
        path = project;
    if (QString name = ToolkitName(path); !name.isEmpty())
        return name;
    if (path.compare(0, project.size(), project) != 0 || (path.size() > project.size() && path[project.size()] != '/'))
        return kProjectLink;
    const std::string rest = path.substr(project.size());
    const QString below = ToolkitName(rest);
    return rest.empty() || !below.isEmpty() ? kProjectLink + below : kProjectLink;
}

// The toolkit gives sizes and dates in the system's locale and a folder's type untranslated:
// the file list shows them in the default locale.
class LocalFileColumns : public QIdentityProxyModel {
public:
    explicit LocalFileColumns(QObject* parent)
        : QIdentityProxyModel(parent), folderType_(QMimeDatabase().mimeTypeForName("inode/directory").comment())
    {
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || index.column() < 1 || index.column() > 3)
            return QIdentityProxyModel::data(index, role);
        const QFileInfo info = files->fileInfo(mapToSource(index));
        const QLocale locale;
        switch (index.column()) {
        case 1: return info.isDir() ? QString() : locale.formattedDataSize(info.size());
        case 2: return info.isDir() ? folderType_ : QIdentityProxyModel::data(index, role);
        default: return locale.toString(info.lastModified(), QLocale::ShortFormat);
        }
    }

private:
    QString folderType_;
};

// Widens a file dialog, as far as the screen allows, until the last column of its detail
// view shows whole (once shown: a hidden view has no width of its own yet).
void ShowLastColumn(QTreeView* view)
{
    QWidget* dialog = view->window();
    const QScreen* screen = dialog->screen();
    const int missing = view->header()->length() - view->viewport()->width();
    if (!view->isVisible() || missing <= 0 || !screen)
        return;
    const QMargins frame = FrameMarginsOf(dialog);
    const int room = screen->availableGeometry().width() - frame.left() - frame.right();
    dialog->resize(std::min(dialog->width() + missing, std::max(room, dialog->width())), dialog->height());
}

// Runs ShowLastColumn once the dialog has been shown and laid out.
class LastColumnOnShow : public QObject {
public:
    explicit LastColumnOnShow(QTreeView* view) : QObject(view), view_(view) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            QTimer::singleShot(0, view_, [view = view_] { ShowLastColumn(view); });
        return false;
    }

private:
    QTreeView* view_;
};

void ShowColumnsInLocale(QFileDialog& dialog)
{
    dialog.setProxyModel(new LocalFileColumns(&dialog));
    // Sizes, types and dates shown whole once a folder is read.
    auto* view = dialog.findChild<QTreeView*>("treeView");
    auto* files = dialog.findChild<QFileSystemModel*>();
    if (view && files) {
        QObject::connect(files, &QFileSystemModel::directoryLoaded, view, [view] {
            for (int column = 1; column <= 3; ++column)
                view->resizeColumnToContents(column);
            ShowLastColumn(view);
        });
        dialog.installEventFilter(new LastColumnOnShow(view));
    }
}

// Keeps a box at least as wide as its title needs in the window manager's title bar; a box
// whose text is wider keeps its width.
void WidenToTitle(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    const QMargins frame = FrameMarginsOf(&box);
    int width = TitleBarWidth(box.windowTitle(), box.font(), frame.top()) - frame.left() - frame.right();
    if (const QScreen* screen = box.screen())
        width = std::min(width, screen->availableGeometry().width() - frame.left() - frame.right());
    const QMargins inside = grid->contentsMargins();
    width -= inside.left() + inside.right();
    if (width > 0)
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), 0, 0, 1,
                      grid->columnCount());
}

// The text with a chance to break the line after each path separator and within every long
// run of letters without one, so that a long path wraps at the box's edge instead of running
// past it (the toolkit breaks lines only between words, and Japanese text anywhere).
QString WithLineBreakChances(const QString& text)
{
    constexpr int kLongestRun = 24;
    const QChar kZeroWidthSpace(0x200B);
    QString out;
    int run = 0;
    for (const QChar c : text) {
        out += c;
        if (c.isSpace() || c.unicode() >= 0x2E80) {  // Japanese text breaks anywhere already
            run = 0;
        } else if (c == u'\\' || c == u'/' || ++run >= kLongestRun) {
            out += kZeroWidthSpace;
            run = 0;
        }
    }
    return out;
}

}  // namespace

int TitleBarWidth(const QString& title, QFont font, int captionHeight)
{
    // Title bars mostly show their text bold; the icon and up to three buttons (minimise,
    // maximise, close) take about one title-bar height each, the gaps about one more.
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + 5 * captionHeight;
}

DialogTestHooks& GetDialogTestHooks()
{
    static DialogTestHooks hooks;
    return hooks;
}

int QtMessageBoxes::Show(WindowRef owner, const std::string& text, const std::string& caption, uint32_t type)
{
    if (GetDialogTestHooks().messageBox)
        return GetDialogTestHooks().messageBox(owner, text, caption, type);
    QMessageBox box(static_cast<QWidget*>(owner));
    ShowOnlyCloseButton(&box);
    box.setWindowTitle(Local(caption));
    box.setText(WithLineBreakChances(Local(text)));
    switch (type & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MB_YESNOCANCEL: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    WidenToTitle(box);  // after the setters, which lay the box out anew
    switch (box.exec()) {
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Cancel: return IDCANCEL;
    default: return (type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
    }
}

WindowRef QtMessageBoxes::ActiveWindow()
{
    return QApplication::activeWindow();
}

std::string QtFilterOf(const std::vector<std::pair<std::string, std::string>>& filter)
{
    std::string out;
    for (const auto& [description, patterns] : filter) {
        std::string list = patterns;
        for (char& c : list)
            if (c == ';')
                c = ' ';
        if (!out.empty())
            out += ";;";
        // The toolkit filters by the list in the last parentheses: a description that ends
        // with its own list gets the patterns there, once.
        const size_t close = description.find_last_not_of(' ');
        const size_t open = close != std::string::npos && description[close] == ')' ? description.rfind('(', close)
                                                                                      : std::string::npos;
        if (open == std::string::npos) {
            out += description + " (" + list + ")";
            continue;
        }
        const size_t first = description.find_first_not_of(' ', open + 1);
        const size_t last = description.find_last_not_of(' ', close - 1);
        if (first >= close)
            out += description.substr(0, open + 1) + list + description.substr(close);
        else
            out += description.substr(0, first) + list + description.substr(last + 1);
    }
    return out;
}

bool QtFileDialogs::Open(const FileDialogRequest& request, std::vector<std::string>& chosen)
{
    if (GetDialogTestHooks().fileDialog)
        return GetDialogTestHooks().fileDialog(FileDialogKind::Open, request, chosen) && !chosen.empty();
    QFileDialog dialog(static_cast<QWidget*>(request.owner), Local(request.title), StartFolder(request.initialFolder),
                       Local(QtFilterOf(request.filter)));
    ShowColumnsInLocale(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(Local(request.defaultExtension));
    if (!dialog.exec())
        return false;
    QStringList files = dialog.selectedFiles();
    chosen.clear();
    if (files.size() == 1) {
        chosen.push_back(Stored(files.front()));
    } else if (files.size() > 1) {
        chosen.push_back(Stored(QFileInfo(files.front()).absolutePath()));
        for (const QString& file : files)
            chosen.push_back(Stored(QFileInfo(file).fileName()));
    }
    return !chosen.empty();
}

bool QtFileDialogs::Save(const FileDialogRequest& request, std::string& chosen)
{
    if (GetDialogTestHooks().fileDialog) {
        std::vector<std::string> answer;
        if (!GetDialogTestHooks().fileDialog(FileDialogKind::Save, request, answer) || answer.empty())
            return false;
        chosen = answer.front();
        return true;
    }
    QString start = StartFolder(request.initialFolder);
    if (!request.proposedName.empty())
        start = start.isEmpty() ? Local(request.proposedName) : start + "/" + Local(request.proposedName);
    QFileDialog dialog(static_cast<QWidget*>(request.owner), Local(request.title), start,
                       Local(QtFilterOf(request.filter)));
    ShowColumnsInLocale(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);  // a new name may be given
    dialog.setDefaultSuffix(Local(request.defaultExtension));
    if (!dialog.exec() || dialog.selectedFiles().isEmpty())
        return false;
    chosen = Stored(dialog.selectedFiles().front());
    return true;
}

bool QtFileDialogs::Folder(WindowRef owner, const std::string& initialFolder, const std::string& title,
                           std::string& chosen)
{
    if (GetDialogTestHooks().fileDialog) {
        FileDialogRequest request;
        request.owner = owner;
        request.initialFolder = initialFolder;
        request.title = title;
        std::vector<std::string> answer;
        if (!GetDialogTestHooks().fileDialog(FileDialogKind::Folder, request, answer) || answer.empty())
            return false;
        chosen = answer.front();
        return true;
    }
    QFileDialog dialog(static_cast<QWidget*>(owner), Local(title), StartFolder(initialFolder));
    ShowColumnsInLocale(dialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (!dialog.exec() || dialog.selectedFiles().isEmpty() || dialog.selectedFiles().front().isEmpty())
        return false;
    chosen = Stored(dialog.selectedFiles().front());
    return true;
}

void SetWaitCursor()
{
    if (QApplication::overrideCursor())
        QApplication::changeOverrideCursor(Qt::WaitCursor);
    else
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void SetArrowCursor()
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}
