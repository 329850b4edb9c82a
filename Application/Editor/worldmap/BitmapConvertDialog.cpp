/*
 * Runs the bitmap conversion tool as a modal dialog whose controls are bound to fields of the
 * project's edit configuration. The constructor registers the template and binds the controls;
 * OnInitDialog then attaches them, sets up file drops and shows the stored values. Files arrive
 * from a file dialog or by dropping, are gathered in m_Files without repeats, and go one by one
 * through ConvertBitmap when the user starts the conversion. The configuration is saved after the
 * dialog has closed, while the file list goes with the dialog.
 */
#include "worldmap/BitmapConvertDialog.h"

#include "app/EditorStartup.h"
#include "app/ProjectLoad.h"
#include "controls/DialogTemplates.h"
#include "framework/FileDialog.h"
#include "framework/MessageBox.h"
#include "framework/Path.h"
#include "framework/ShiftJis.h"
#include "lists/ListResources.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <list>
#include <new>

namespace {

// The template, the bindings and the command switch share these ids. The spin controls' ids 1330,
// 1340 and 1342 are written as plain numbers in both the template and the bindings, and have to
// agree there.
constexpr uint16_t kConvert = 1007;
constexpr uint16_t kAdd = 1008;
constexpr uint16_t kClear = 1009;
constexpr uint16_t kList = 1328;
constexpr uint16_t kTransIndex = 1329;
constexpr uint16_t kSame = 1331;
constexpr uint16_t kFolder = 1332;
constexpr uint16_t kBrowse = 1333;
constexpr uint16_t kUseTrans = 1334;
constexpr uint16_t kReplaceLine = 1338;
constexpr uint16_t kLineIn = 1339;
constexpr uint16_t kLineOut = 1341;

// 任意のビットマップをPellicorで利用可能なビットマップに変換します。…
const char* const kIntro = "\x94" "C\x88\xD3\x82\xCC\x83r\x83" "b\x83g\x83}\x83" "b\x83v\x82\xF0Pellicor\x82\xC5\x97\x98\x97p\x89\xC2\x94\\\x82\xC8\x83r\x83" "b\x83g\x83}\x83" "b\x83v\x82\xC9\x95\xCF\x8A\xB7\x82\xB5\x82\xDC\x82\xB7\x81" "B\n\x81i\x81ubmp\\palette2.bmp\x81v\x82\xCC\x90" "F\x94\xD4\x8D\x86" "0\x82\xC6" "16\x81`207\x82\xCC\x92\x86\x82\xCC\x8B\xDF\x8E\x97\x90" "F\x82\xC9\x92u\x82\xAB\x8A\xB7\x82\xA6\x82\xDC\x82\xB7\x81j\n\x91\xCE\x89\x9E\x83t\x83@\x83" "C\x83\x8B\x82\xCD\x93\xFC\x8Fo\x97\xCD\x82\xC6\x82\xE0\x82\xC9" "256\x90" "F(8bit)\x82\xCC\x83r\x83" "b\x83g\x83}\x83" "b\x83v\x82\xCC\x82\xDD\x82\xC5\x82\xB7\x81" "B\x81i256\x90" "F\x81\xA8" "256\x90" "F\x82\xCC\x95\xCF\x8A\xB7\x82\xCC\x82\xDD\x81j";
// ※色番号10～15がPellicorにおける線色です。…
const char* const kLineNote = "\x81\xA6\x90" "F\x94\xD4\x8D\x86" "10\x81`15\x82\xAAPellicor\x82\xC9\x82\xA8\x82\xAF\x82\xE9\x90\xFC\x90" "F\x82\xC5\x82\xB7\x81" "B\n\r\x90\xFC\x90" "F\x82\xCD\x81" "A\x83I\x83v\x83V\x83\x87\x83\x93\x83\x82\x81[\x83h\x82\xC5\x83J\x83\x89\x81[\x82\xAA\x95\xCF\x8DX\x82\xB3\x82\xEA\x82\xC4\x82\xE0\x95\xCF\x89\xBB\x82\xB5\x82\xDC\x82\xB9\x82\xF1\x81" "B";
const char* const kCaption = "\x83r\x83" "b\x83g\x83}\x83" "b\x83v\x95\xCF\x8A\xB7\x83" "c\x81[\x83\x8B";  // ビットマップ変換ツール
const char* const kSelectTitle = "bmp\x82\xCC\x91I\x91\xF0";  // bmpの選択
const char* const kFolderTitle = "\x8Fo\x97\xCD\x90\xE6\x82\xCC\x83p\x83X\x8Ew\x92\xE8";  // 出力先のパス指定
const char* const kDone = "\x95\xCF\x8A\xB7\x8A\xAE\x97\xB9\x81I";  // 変換完了！
const char* const kDoneTitle = "\x95\xCF\x8A\xB7\x8A\xAE\x97\xB9";  // 変換完了
// Description and pattern are each closed by a null, with a further null ending the list. It is an
// array because a string built from it up to the first null would keep the description alone.
const char kBmpFilter[] = "BitmapFile ( *.bmp )\0*.bmp\0\0";

}  // namespace

void RegisterBitmapConvertTemplate()
{
    // The constructor of each dialog comes through here, so the flag keeps a second opening of the
    // tool from registering the template again.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    DialogTemplate tool;
    tool.id = IDD_BMP_CONVERT;
    tool.caption = kCaption;
    tool.width = 600;
    tool.height = 470;
    // 0xFFFF marks texts and frames that no code here looks up. Each spin control directly follows
    // its edit field and touches its right edge: the field at 140 is 60 wide, so its spin starts
    // at 200.
    tool.controls = {
        Control(0xFFFF, CtrlType::Static, 10, 8, 580, 54, kIntro),
        Control(kList, CtrlType::ListBox, 10, 66, 500, 150, ""),
        Control(kAdd, CtrlType::Button, 10, 222, 120, 24, "\x83\x8A\x83X\x83g\x82\xD6\x92\xC7\x89\xC1"),  // リストへ追加
        Control(kClear, CtrlType::Button, 140, 222, 120, 24, "\x83\x8A\x83X\x83g\x82\xCC\x83N\x83\x8A\x83" "A"),  // リストのクリア
        Control(0xFFFF, CtrlType::GroupBox, 10, 254, 245, 80,
                "\x93\xFC\x97\xCD\x91\xA4\x82\xCC\x81i\x95\xCF\x8A\xB7\x91O\x82\xCC\x81j\x93\xA7\x89\xDF\x90" "F"),  // 入力側の（変換前の）透過色
        Control(kUseTrans, CtrlType::CheckBox, 20, 274, 220, 20,
                "\x93\xA7\x89\xDF\x90" "F\x82\xF0\x8Eg\x97p\x82\xB5\x82\xC4\x82\xA2\x82\xE9"),  // 透過色を使用している
        Control(0xFFFF, CtrlType::Static, 20, 302, 110, 18, "\x93\xA7\x89\xDF\x90" "F\x82\xCC\x90" "F\x94\xD4\x8D\x86"),  // 透過色の色番号
        Control(kTransIndex, CtrlType::Edit, 140, 298, 60, 22, "", ES_RIGHT),
        Control(1330, CtrlType::UpDown, 200, 298, 16, 22, "", kBuddySpin),
        Control(0xFFFF, CtrlType::GroupBox, 265, 254, 245, 80, "\x90\xFC\x90" "F\x82\xCC\x92u\x8A\xB7"),  // 線色の置換
        Control(kReplaceLine, CtrlType::CheckBox, 275, 270, 140, 20, "\x90\xFC\x90" "F\x82\xF0\x92u\x8A\xB7\x82\xB7\x82\xE9"),  // 線色を置換する
        Control(0xFFFF, CtrlType::Static, 275, 292, 100, 18, "\x90\xFC\x90" "F\x82\xCC\x90" "F\x94\xD4\x8D\x86"),  // 線色の色番号
        Control(0xFFFF, CtrlType::Static, 380, 292, 40, 18, "\x93\xFC\x97\xCD"),  // 入力
        Control(kLineIn, CtrlType::Edit, 420, 288, 60, 22, "", ES_RIGHT),
        Control(1340, CtrlType::UpDown, 480, 288, 16, 22, "", kBuddySpin),
        Control(0xFFFF, CtrlType::Static, 275, 312, 140, 18, "\x8Fo\x97\xCD (10\x81`15\x82\xF0\x90\x84\x8F\xA7)"),  // 出力 (10～15を推奨)
        Control(kLineOut, CtrlType::Edit, 420, 310, 60, 22, "", ES_RIGHT),
        Control(1342, CtrlType::UpDown, 480, 310, 16, 22, "", kBuddySpin),
        Control(0xFFFF, CtrlType::Static, 10, 340, 500, 36, kLineNote),
        Control(0xFFFF, CtrlType::GroupBox, 10, 378, 500, 50, "\x8Fo\x97\xCD\x90\xE6\x82\xCC\x83p\x83X"),  // 出力先のパス
        Control(kSame, CtrlType::CheckBox, 20, 398, 200, 20,
                "\x93\xFC\x97\xCD\x82\xC6\x93\xAF\x82\xB6\x81i\x81\xA6\x8F\xE3\x8F\x91\x82\xAB\x82\xB7\x82\xE9\x81j"),  // 入力と同じ（※上書きする）
        Control(kFolder, CtrlType::Edit, 225, 396, 210, 22, ""),
        Control(kBrowse, CtrlType::Button, 440, 396, 60, 24, "\x8EQ\x8F\xC6"),  // 参照
        Control(kConvert, CtrlType::DefaultButton, 390, 438, 120, 26, "\x95\xCF\x8A\xB7\x81I\x81I"),  // 変換！！
    };
    RegisterDialogTemplate(tool);
}

namespace {

// Dropped files reach the tool from the window system.
class DropFilter : public QObject {
public:
    explicit DropFilter(cDlgBmpConvert& dialog) : QObject(nullptr), dialog_(dialog) {}
    // Qt delivers a drop only after the drag was accepted, so enter and move events are accepted
    // when they carry URLs. Returning true ends the event here; drags without URLs and events of
    // other types go on to the widget.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            // Qt's drag-enter and drag-move events both derive from QDropEvent, so one cast serves
            // the two.
            auto* drag = static_cast<QDropEvent*>(event);
            if (drag->mimeData()->hasUrls()) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            std::vector<std::string> paths;
            // URLs that are not local files are left out. toStdString gives UTF-8, the form
            // AddDroppedPaths expects.
            for (const QUrl& url : drop->mimeData()->urls())
                if (url.isLocalFile())
                    paths.push_back(url.toLocalFile().toStdString());
            dialog_.AddDropped(paths);
            drop->acceptProposedAction();
            return true;
        }
        return false;
    }

private:
    // Not owned: the dialog must exist for as long as events can reach the filter.
    cDlgBmpConvert& dialog_;
};

}  // namespace

// The folder flag is the inverse of its setting: a folder matters only when results do not go over
// their inputs.
BmpConvertEnables BitmapConvertEnables(const cEditConfig& config)
{
    return {config.m_bConvTransparent != 0, config.m_bConvLineColor != 0, config.m_bConvSameOutput == 0};
}

// The comma expression registers the template before the base class is constructed with its id; a
// call in the body would come too late, since base classes are constructed first.
cDlgBmpConvert::cDlgBmpConvert(QWidget* parent, cWindowRegistry* registry, cEditConfig& config,
                               const ColourTable& mainTable, const ColourTable& secondTable)
    : cBoundDialog((RegisterBitmapConvertTemplate(), IDD_BMP_CONVERT), nullptr, 1, registry), m_Config(config), m_Main(mainTable),
      m_Second(secondTable)
{
    m_hParentWnd = parent;
    // With an empty folder ConvertOutputName would build a path starting with a backslash, such as
    // "\a.bmp", so a default is put in before the field is bound.
    if (m_Config.m_strConvFolder.empty())
        m_Config.m_strConvFolder = "bmp\\convert";
    m_cgUseTrans.m_Bind.Set(kUseTrans, &m_Config.m_bConvTransparent);
    m_cgReplaceLine.m_Bind.Set(kReplaceLine, &m_Config.m_bConvLineColor);
    m_cgSame.m_Bind.Set(kSame, &m_Config.m_bConvSameOutput);
    // The limits 0 and 255 match the 256 table entries. The conversion cuts lineOut to one byte,
    // so a value of 256 would turn into 0.
    m_cgTransIndex.m_Bind.Set(kTransIndex, &m_Config.m_nConvTransIndex, 0, 255, 1330, 1);
    m_cgLineIn.m_Bind.Set(kLineIn, &m_Config.m_nConvLineIn, 0, 255, 1340, 1);
    m_cgLineOut.m_Bind.Set(kLineOut, &m_Config.m_nConvLineOut, 0, 255, 1342, 1);
    m_cgFolder.m_Bind.Set(kFolder, &m_Config.m_strConvFolder, kMaxPath, 0);
    SetListBinding<std::string>(m_cgFiles.m_Bind, *FindListInstance(IDD_BMP_CONVERT, kList), nullptr, &m_Files,
                                nullptr, PathRowText);
}

void cDlgBmpConvert::OnInitDialog()
{
    cBoundDialog::OnInitDialog();
    RegisterListResources();
    AttachCtrl(this, m_cgFiles);
    AttachCtrl(this, m_cgUseTrans);
    AttachCtrl(this, m_cgReplaceLine);
    AttachCtrl(this, m_cgSame);
    AttachCtrl(this, m_cgTransIndex);
    AttachCtrl(this, m_cgLineIn);
    AttachCtrl(this, m_cgLineOut);
    AttachCtrl(this, m_cgFolder);
    if (m_hWnd) {
        m_hWnd->setAcceptDrops(true);
        // The window is the filter's parent and deletes it with itself. The list gets the same
        // filter because Qt sends a drop to the widget under the pointer if that widget accepts
        // drops.
        auto* filter = new DropFilter(*this);
        filter->setParent(m_hWnd);
        m_hWnd->installEventFilter(filter);
        if (HWND list = GetDlgItem(m_hWnd, kList)) {
            list->setAcceptDrops(true);
            list->installEventFilter(filter);
        }
    }
    // The settings are shown once the controls are attached, and m_bInitialized is set last, when
    // the first values are in place.
    DataToControls();
    UpdateEnables();
    m_bInitialized = 1;
}

// Works from the configuration, not from the check boxes, so a changed box counts only once its
// value has been stored there.
void cDlgBmpConvert::UpdateEnables()
{
    const BmpConvertEnables enables = BitmapConvertEnables(m_Config);
    m_cgTransIndex.m_Ctrl.Enable(enables.transIndex);
    m_cgLineIn.m_Ctrl.Enable(enables.lineColours);
    m_cgLineOut.m_Ctrl.Enable(enables.lineColours);
    m_cgFolder.m_Ctrl.Enable(enables.folder);
}

// Brings the list control in line with m_Files; code that changes the vector directly has to call
// this afterwards.
void cDlgBmpConvert::FillList()
{
    cCtrlList<std::string>& list = m_cgFiles.m_Ctrl;
    list.OnSelChange();
    list.Fill();
    list.Refresh();
}

void cDlgBmpConvert::AddFiles()
{
    std::list<std::string> names;
    std::string first;
    if (!OpenFileDialog(m_hWnd, first, kBmpFilter, "bmp\\", kSelectTitle, "bmp", 1, &names))
        return;
    // Taken by value because the path is rewritten in place. Stripping ".\" gives the same form as
    // AddDroppedPaths, so a file picked here and dropped later counts as one name.
    for (std::string name : names) {
        MakeRelativePath(name);
        if (name.rfind(".\\", 0) == 0)
            name.erase(0, 2);
        AddConvertName(m_Files, name);
    }
    FillList();
}

void cDlgBmpConvert::AddDropped(const std::vector<std::string>& linuxPaths)
{
    AddDroppedPaths(m_Files, linuxPaths);
    FillList();
}

// The configured folder is replaced only after every step has succeeded; cancelling, a path that
// cannot be made relative or one that does not fit keeps the old one.
void cDlgBmpConvert::BrowseOutput()
{
    std::string chosen;
    if (!BrowseFolder(m_hWnd, chosen, "bmp\\convert\\", kFolderTitle))
        return;
    if (!MakeRelativePath(chosen))
        return;
    if (chosen.rfind(".\\", 0) == 0)
        chosen.erase(0, 2);
    // ConvertOutputName adds its own backslash, so trailing ones are removed: "bmp\out\" becomes
    // "bmp\out".
    while (!chosen.empty() && chosen.back() == '\\')
        chosen.pop_back();
    if (!ChosenPathFits(m_hWnd, chosen, kMaxPath - 1))
        return;
    m_Config.m_strConvFolder = chosen;
    DataToControls();
}

BitmapConvertSettings cDlgBmpConvert::Settings() const
{
    // The values must follow the member order of BitmapConvertSettings; all its members are
    // int32_t, so a swapped pair would compile unnoticed.
    return {m_Config.m_bConvTransparent, m_Config.m_nConvTransIndex, m_Config.m_bConvLineColor,
            m_Config.m_nConvLineIn, m_Config.m_nConvLineOut};
}

bool cDlgBmpConvert::ConvertAll()
{
    // Turns away an empty list, and a second start that arrives while a run is still going on, for
    // instance during a message box.
    if (m_bRunning || m_Files.empty())
        return false;
    m_bRunning = true;
    // Takes over what is in the controls before the settings are copied; otherwise the run could
    // use older values than the user sees.
    ControlsToData();
    const BitmapConvertSettings settings = Settings();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // ConvertBitmap reports a failing file in its own error box, and the loop carries on with the
    // next.
    for (const std::string& input : m_Files)
        ConvertBitmap(ConvertOutputName(input, m_Config.m_strConvFolder, m_Config.m_bConvSameOutput != 0), input,
                      settings, m_Main, m_Second);
    // Qt stacks override cursors, so each one set needs its restore; it comes before the closing
    // box, which thus appears with the normal cursor.
    QApplication::restoreOverrideCursor();
    MessageBoxes().Show(m_hWnd, kDone, kDoneTitle, MB_OK);
    m_bRunning = false;
    return true;
}

void cDlgBmpConvert::OnOwnCommand(WPARAM wParam, LPARAM)
{
    // BN_CLICKED is 0, the high word that menu commands carry too, so those pass this test and
    // reach the default branch.
    if (HiWord(wParam) != BN_CLICKED)
        return;
    switch (LoWord(wParam)) {
    case kAdd: AddFiles(); break;
    case kClear: m_cgFiles.m_Ctrl.ResetItems(); break;
    case kBrowse: BrowseOutput(); break;
    case kConvert: ConvertAll(); break;
    case IDCANCEL: Close(0); break;  // Escape: the tool has no cancel button
    default:
        // Commands the dialog does not know belong to the file list: first as an accelerator,
        // then, if not taken, as a menu command.
        if (!m_cgFiles.m_Ctrl.OnAccelCommand(wParam))
            m_cgFiles.m_Ctrl.OnMenuCommand(wParam);
        break;
    }
}

LRESULT cDlgBmpConvert::DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    // Ends the tool with result 0, as IDCANCEL does; the message is not passed on to the base
    // class.
    if (message == WM_CLOSE) {
        Close(0);
        return 1;
    }
    return cBoundDialog::DialogProc(window, message, wParam, lParam);
}

void RunBitmapConvertTool(EditorContext& context)
{
    // The tool's settings live in the project, so without one there is nothing to bind the
    // controls to.
    if (!context.project)
        return;
    EditorPalettes& tables = EditorColourTables();
    // The nothrow form gives null when there is no memory for the dialog object, which is what the
    // test below relies on.
    auto* dialog = new (std::nothrow) cDlgBmpConvert(static_cast<QWidget*>(context.mainWindow), context.registry,
                                                     context.project->config, tables.editor, tables.second);
    if (!dialog) {
        ReportOutOfMemory();
        return;
    }
    dialog->DoModal(4);
    DeleteDialog(dialog);
    // Saved however the dialog was closed, since there is no cancel that takes settings back. The
    // controls are bound into this configuration, so the project must outlive the dialog.
    SaveEditConfig(context.project->config);
}
