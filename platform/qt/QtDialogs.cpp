#include "QtDialogs.h"

#include "QtWin.h"
#include "framework/Path.h"
#include "framework/ShiftJis.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {

QString Local(const std::string& sjis)
{
    return SjisToQString(sjis);
}

// A chosen Linux path in the form the path helpers take.
std::string Stored(const QString& path)
{
    return QStringToSjisLossy(path);
}

QString StartFolder(const std::string& folder)
{
    if (folder.empty())
        return QString();
    return QString::fromStdString(ResolvePath(folder));
}

}  // namespace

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
    box.setWindowTitle(Local(caption));
    box.setText(Local(text));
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
        out += description + " (" + list + ")";
    }
    return out;
}

bool QtFileDialogs::Open(const FileDialogRequest& request, std::vector<std::string>& chosen)
{
    if (GetDialogTestHooks().fileDialog)
        return GetDialogTestHooks().fileDialog(FileDialogKind::Open, request, chosen) && !chosen.empty();
    QFileDialog dialog(static_cast<QWidget*>(request.owner), Local(request.title), StartFolder(request.initialFolder),
                       Local(QtFilterOf(request.filter)));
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
    QString folder = QFileDialog::getExistingDirectory(static_cast<QWidget*>(owner), Local(title),
                                                       StartFolder(initialFolder), QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return false;
    chosen = Stored(folder);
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
