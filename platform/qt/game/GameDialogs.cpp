/*
 * Builds the start and name entry dialogs from templates in code, fits them to the toolkit's fonts
 * and moves values between their controls and the caller's variables. Each constructor registers
 * the templates before its base takes the dialog number, and works out the position that
 * OnInitDialog later applies. OnInitDialog attaches the bound controls, lists them in m_Controls
 * and then fills them. Button 1000 runs Accept, which reads the controls back before the dialog
 * closes with its result; 1001 closes with 0 and leaves the caller's variables alone.
 */
#include "GameDialogs.h"

#include "QtWin.h"
#include "framework/CheckedVector.h"
#include "framework/Log.h"
#include "framework/MessageBox.h"

#include <QAbstractButton>
#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QLineEdit>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <climits>

namespace {

// The dialogs' own font makes one dialog unit about 1.5 dots each way.
int Du(int units)
{
    // Multiplies before dividing, as 3 / 2 alone would be 1; odd units round down, so 7 gives 10
    // and 15 gives 22.
    return units * 3 / 2;
}

ControlTemplate Control(uint16_t id, CtrlType type, int x, int y, int w, int h, const char* text)
{
    return ControlTemplate{id, type, Du(x), Du(y), Du(w), Du(h), text, WS_VISIBLE};
}

QAbstractButton* Button(HWND control)
{
    return qobject_cast<QAbstractButton*>(control);
}

// Sets a control's text; a missing control is logged and closes the program.
void SetItemText(HWND dialog, uint16_t id, const char* text)
{
    HWND control = GetDlgItem(dialog, id);
    if (!control) {
        WriteECLogF("\x83R\x83\x93\x83g\x83\x8D\x81[\x83\x8B" "ID \x81\x79%u\x81\x7A \x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81I",
                    static_cast<unsigned>(id));  // コントロールID 【%u】 が見つかりません！
        RequestFatalClose();
        return;
    }
    SetWindowTextSjis(control, text);
}

// The innermost group box a control stands in (its top left corner inside it); null when none.
const QWidget* GroupBoxAround(HWND dialog, const QWidget* child)
{
    // Group boxes are siblings of the controls they surround, not parents, so only the geometry
    // tells which box a control belongs to. A later box replaces the current one only if it lies
    // within it.
    const QWidget* box = nullptr;
    for (const QWidget* other : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (other != child && qobject_cast<const QGroupBox*>(other) &&
            other->geometry().contains(child->geometry().topLeft()) && (!box || box->geometry().contains(other->geometry())))
            box = other;
    return box;
}

// The right edge a control may reach: the inside of its group box `box`, else the
// dialog's, and short of a control that stands to its right on the same line.
int RightLimit(HWND dialog, const QWidget* child, const QWidget* box)
{
    // By the template numbers, the mode box spans 22 to 306, which gives 302. The Direct3D button
    // at 30 is then held to 116 by the DirectDraw button at 120, leaving it 86 dots of room.
    int limit = std::min(dialog->width(), box ? box->geometry().right() : INT_MAX) - 4;
    const QRect own = child->geometry();
    for (const QWidget* other : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect rect = other->geometry();
        if (other != child && !qobject_cast<const QGroupBox*>(other) && rect.left() > own.left() &&
            rect.top() <= own.bottom() && rect.bottom() >= own.top())
            limit = std::min(limit, rect.left() - 4);
    }
    return limit;
}

// A wrapped text as tall as its lines, moved up where it would reach past the bottom of
// its group box `box` or the dialog.
void ShowAllLines(HWND dialog, QLabel* label, const QWidget* box)
{
    // The label must already wrap, since the height for a given width depends on it. A label that
    // is tall enough is left as it is, never shrunk.
    const int needed = label->heightForWidth(label->width());
    if (needed <= label->height())
        return;
    const int bottom = std::min(dialog->height() - 4, box ? box->geometry().bottom() - 3 : INT_MAX);
    // For a note at 75 that needs 30 dots in a box whose usable bottom is 100, the top becomes 70.
    // The outer bound keeps a very tall text from starting above the dialog.
    const int top = std::max(0, std::min(label->y(), bottom - needed));
    label->setGeometry(label->x(), top, label->width(), needed);
}

// Fits the dialog to the toolkit's text: the dialogs' own font size (9 points, 12
// dots), texts as wide as they need within the dialog or their group box (two lines
// for a long note), and an empty picture drawn as nothing.
void FitGameDialog(HWND dialog)
{
    QFont font = dialog->font();
    // Set before any measuring, because the size hints and line heights below depend on the font
    // the children take from the dialog.
    font.setPixelSize(12);
    dialog->setFont(font);
    for (QWidget* child : dialog->findChildren<QWidget*>()) {
        auto* label = qobject_cast<QLabel*>(child);
        if (label && label->text().isEmpty() && label->pixmap().isNull()) {
            label->setFrameShape(QFrame::NoFrame);
            continue;
        }
        if (!label && !qobject_cast<QAbstractButton*>(child))
            continue;
        const QWidget* box = GroupBoxAround(dialog, child);
        const int room = RightLimit(dialog, child, box) - child->x();
        const int wanted = child->sizeHint().width();
        // Controls are only resized when their text needs more than they have; one with space to
        // spare keeps its template width.
        if (wanted > child->width())
            child->resize(std::min(wanted, room), child->height());
        // Only labels can wrap; a button with too long a text just stops at the room. Wrapping is
        // switched on before the height is asked for.
        if (label && wanted > room) {
            label->setWordWrap(true);
            label->resize(room, std::max(child->height(), label->heightForWidth(room)));
        }
        // Also catches a label that an earlier pass set to wrap, as StartDialog runs this twice in
        // English.
        if (label && label->wordWrap())
            ShowAllLines(dialog, label, box);
    }
}

}  // namespace

void cGameRadioButton::DataToCtrl()
{
    if (QAbstractButton* button = Button(m_hWnd))
        button->setChecked(m_pValue && *m_pValue == m_nOwn);
}

// Only the checked button writes. The two drawing mode buttons share one variable, so an unchecked
// one must not overwrite the other's choice.
void cGameRadioButton::CtrlToData()
{
    QAbstractButton* button = Button(m_hWnd);
    if (button && m_pValue && button->isChecked())
        *m_pValue = m_nOwn;
}

void cGameCheckBox::DataToCtrl()
{
    if (QAbstractButton* button = Button(m_hWnd))
        button->setChecked(m_pValue && *m_pValue != 0);
}

// Stores exactly 1 or 0, so another non-zero flag comes back as 1. Without a button or a target
// nothing is written.
void cGameCheckBox::CtrlToData()
{
    QAbstractButton* button = Button(m_hWnd);
    if (button && m_pValue)
        *m_pValue = button->isChecked() ? 1 : 0;
}

void RegisterGameDialogTemplates()
{
    static bool registered = false;
    if (registered)
        return;
    // Every dialog constructor calls this function; the flag makes the later calls do nothing.
    registered = true;

    DialogTemplate start;
    start.id = IDD_START;
    start.width = Du(222);
    start.height = Du(171);
    start.style = WS_POPUP | WS_CAPTION;
    start.controls = {
        Control(1075, CtrlType::Picture, 7, 7, 20, 21, ""),
        Control(1006, CtrlType::GroupBox, 15, 15, 190, 55, "\x95`\x89\xE6\x83\x82\x81[\x83h"),  // 描画モード
        Control(1002, CtrlType::RadioButton, 20, 30, 42, 10, "Direct3D"),
        Control(1003, CtrlType::RadioButton, 80, 30, 45, 10, "DirectDraw"),
        // 詳細な設定は環境設定ファイル「System.ini」で行って下さい。
        Control(1005, CtrlType::Static, 20, 50, 177, 12,
                "\x8F\xDA\x8D\xD7\x82\xC8\x90\xDD\x92\xE8\x82\xCD\x8A\xC2\x8B\xAB\x90\xDD\x92\xE8\x83t\x83@\x83""C\x83\x8B"
                "\x81u" "System.ini" "\x81v\x82\xC5\x8D""s\x82\xC1\x82\xC4\x89\xBA\x82\xB3\x82\xA2\x81""B"),
        // 次回からこのダイアログを表示しない
        Control(1004, CtrlType::CheckBox, 50, 85, 120, 10,
                "\x8E\x9F\x89\xF1\x82\xA9\x82\xE7\x82\xB1\x82\xCC\x83_\x83""C\x83""A\x83\x8D\x83O\x82\xF0\x95\\\x8E\xA6"
                "\x82\xB5\x82\xC8\x82\xA2"),
        Control(1000, CtrlType::DefaultButton, 80, 105, 50, 25, "\x83Q\x81[\x83\x80\x8A""J\x8E""n"),  // ゲーム開始
        Control(1001, CtrlType::Button, 80, 140, 50, 18, "\x83Q\x81[\x83\x80\x92\x86\x8E~"),           // ゲーム中止
    };
    RegisterDialogTemplate(start);

    DialogTemplate name;
    name.id = IDD_NAME_ENTRY;
    name.width = Du(110);
    name.height = Du(65);
    name.style = WS_POPUP;
    // Ids need only be unique within one dialog: 1003 is the edit field here but the DirectDraw
    // button in the start dialog.
    name.controls = {
        Control(1075, CtrlType::Picture, 7, 7, 20, 21, ""),
        Control(1003, CtrlType::Edit, 75, 12, 24, 14, ""),
        Control(1000, CtrlType::DefaultButton, 30, 35, 50, 18, "OK"),
        Control(1007, CtrlType::Static, 15, 15, 56, 16,
                "\x93o\x98^\x96\xBC(3\x95\xB6\x8E\x9A\x82\xDC\x82\xC5)"),  // 登録名(3文字まで)
    };
    RegisterDialogTemplate(name);
}

// Accept runs as the argument of Close, so the values are taken before the closing begins. A
// command that CanCommand refuses reaches neither the base class nor the closing.
void cGameDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (!CanCommand(LoWord(wParam)))
        return;
    cDialog::OnCommand(wParam, lParam);
    if (LoWord(wParam) == 1000)
        Close(Accept());
    else if (LoWord(wParam) == 1001)
        Close(0);
}

// `boot` must not be null and must outlive the dialog, because the three bound controls keep
// addresses inside it. The comma expression registers the templates before the base class receives
// the number.
StartDialog::StartDialog(cWindowRegistry* registry, BootSettings* boot, const std::string& title, int32_t english,
                         int32_t mainLeft, int32_t mainTop)
    : cGameDialog((RegisterGameDialogTemplates(), IDD_START), nullptr, 1, registry),
      m_pBoot(boot),
      m_strTitle(title),
      m_bEnglish(english),
      m_Direct3D(&boot->m_nDrawMode, 1),
      m_DirectDraw(&boot->m_nDrawMode, 0),
      m_DontAsk(&boot->m_bDontAsk)
{
    SetFrameParams(0, 0, 100, 100, 640, 480, 0, 0, 0, 0, 0);
    // With the main window at (100, 50) the dialog goes to (233, 154) and the pointer to (414,
    // 352).
    m_nPosX = mainLeft + 320 - 187;
    m_nPosY = mainTop + 240 - 136;
    QCursor::setPos(m_nPosX + 181, m_nPosY + 198);
}

void StartDialog::OnInitDialog()
{
    cDialog::OnInitDialog();
    SetWindowTextSjis(m_hWnd, m_strTitle);
    MoveTo(m_nPosX, m_nPosY);
    m_Direct3D.Attach(this, 1002);
    m_DirectDraw.Attach(this, 1003);
    m_DontAsk.Attach(this, 1004);
    m_Note.Attach(this, 1005);
    FitGameDialog(m_hWnd);
    for (cCtrl* control : {static_cast<cCtrl*>(&m_Direct3D), static_cast<cCtrl*>(&m_DirectDraw),
                           static_cast<cCtrl*>(&m_DontAsk), static_cast<cCtrl*>(&m_Note)})
        m_Controls.push_back(control);
    // Comes after the attaching, since DataToCtrl works through each control's window handle.
    DataToControls();
    if (m_bEnglish) {
        SetItemText(m_hWnd, 1006, "Drawing mode");
        SetItemText(m_hWnd, 1000, "Start");
        SetItemText(m_hWnd, 1001, "Cancel");
        SetItemText(m_hWnd, 1005, "Configure the detail settings at \"System.ini\".");
        SetItemText(m_hWnd, 1004, "Do not ask this dialog again");
        // The English texts need other widths than the Japanese ones just measured, so the fit is
        // repeated.
        FitGameDialog(m_hWnd);
    }
}

int32_t StartDialog::Accept()
{
    // The choices must be in the settings before they are saved, or the file would hold the old
    // ones.
    ControlsToData();
    m_pBoot->Save("user_data\\Boot.dat");
    return 1;
}

LRESULT StartDialog::DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    LRESULT handled = cDialog::DialogProc(window, message, wParam, lParam);
    // Closing the window counts as cancelling: the result is 0, and Accept is not run, so nothing
    // is saved.
    if (message == WM_CLOSE) {
        Close(0);
        return 1;
    }
    if (message == WM_DESTROY)
        return 1;
    return handled;
}

NameEntryDialog::NameEntryDialog(cWindowRegistry* registry, std::string* name, int32_t english, int32_t windowed,
                                 int32_t mainLeft, int32_t mainTop)
    : cGameDialog((RegisterGameDialogTemplates(), IDD_NAME_ENTRY), nullptr, 1, registry), m_pName(name), m_bEnglish(english)
{
    SetFrameParams(0, 0, 100, 100, 640, 480, 0, 0, 0, 0, 0);
    // For a main window at (100, 50) this gives (340, 270) when windowed; otherwise the main
    // window's position is ignored and it stays (240, 220).
    m_nPosX = 240 + (windowed ? mainLeft : 0);
    m_nPosY = 220 + (windowed ? mainTop : 0);
    // By the template numbers the OK button covers 45 to 119 across and 52 to 78 down, so the
    // pointer lands on it.
    QCursor::setPos(m_nPosX + 80, m_nPosY + 65);
}

void NameEntryDialog::OnInitDialog()
{
    cDialog::OnInitDialog();
    MoveTo(m_nPosX, m_nPosY);
    FitGameDialog(m_hWnd);
    // Without a target the field is neither attached nor listed, so Accept has nothing to store.
    if (m_pName) {
        TextBinding binding;
        binding.id = 1003;
        binding.target = m_pName;
        binding.maxLength = 4;
        binding.lineWidth = 3;
        binding.lineCount = 1;
        binding.doubleByte = 1;
        m_Field.Attach(this, binding);
        m_Controls.push_back(&m_Field);
    }
    DataToControls();
    // Done after the field is filled, so that the selection takes in the whole name and typing
    // replaces it.
    if (HWND field = GetDlgItem(m_hWnd, 1003)) {
        field->setFocus();
        SetEditSelection(field, 0, 2147483647);
    }
    if (m_bEnglish)
        SetItemText(m_hWnd, 1007, "     Name");
}

int32_t NameEntryDialog::Accept()
{
    ControlsToData();
    return IDOK;
}
