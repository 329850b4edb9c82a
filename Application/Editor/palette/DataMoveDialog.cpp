/*
 * Two modal dialogs of the palettes, laid out from templates that are registered once. The first
 * collects a range, a destination and an operation in bound controls and hands them to RunDataMove
 * on OK. The second draws a sheet of 32-pixel cells, frames the one under the mouse and stores the
 * clicked cell through the caller's pointer. The free functions at the end of each part create the
 * dialog, run it and delete it; 0 means that nothing was done, be it cancel or lack of memory.
 */
#include "palette/DataMoveDialog.h"

#include "framework/MessageBox.h"
#include "palette/PaletteRules.h"
#include "palette/PaletteWindow.h"
#include "view/EditorImages.h"

#include <QLabel>

#include <new>

namespace {

constexpr int kOk = 1000;
constexpr int kCancel = 1001;
const char* const kOperations[] = {"\x88\xDA\x93\xAE" /* 移動 */, "\x83R\x83s\x81\x5B\x81\x95\x91\x7D\x93\xFC" /* コピー＆挿入 */,
                                   "\x8D\xED\x8F\x9C" /* 削除 */, ""};

ControlTemplate Control(uint16_t id, CtrlType type, int x, int y, int w, int h, const char* text, uint32_t style = 0)
{
    return ControlTemplate{id, type, x, y, w, h, text, WS_VISIBLE | style};
}

}  // namespace

void RegisterDataMoveTemplates()
{
    // Both dialog constructors call this, so the flag keeps the templates from being registered
    // twice.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // UDS_AUTOBUDDY pairs an up-down with the control before it, so each one is listed right after
    // its edit.
    const uint32_t spin = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS;
    DialogTemplate move;
    move.id = IDD_DATA_MOVE;
    // The second byte of a character is escaped where it is a hex digit: a plain "f" after \x83
    // would be read as part of that escape.
    move.caption = "\x83\x66\x81\x5B\x83\x5E\x82\xCC\x88\xDA\x93\xAE";  // データの移動
    move.width = 330;
    move.height = 100;
    move.controls = {
        Control(1038, CtrlType::Edit, 10, 12, 50, 22, "", ES_RIGHT),
        Control(1039, CtrlType::UpDown, 60, 12, 16, 22, "", spin),
        Control(0xFFFF, CtrlType::Static, 80, 16, 16, 18, "\x81\x60" /* ～ */),
        Control(1004, CtrlType::Edit, 98, 12, 50, 22, "", ES_RIGHT),
        Control(1012, CtrlType::UpDown, 148, 12, 16, 22, "", spin),
        Control(0xFFFF, CtrlType::Static, 168, 16, 30, 18, "\x94\xD4\x82\xF0" /* 番を */),
        Control(1005, CtrlType::Edit, 200, 12, 50, 22, "", ES_RIGHT),
        Control(1013, CtrlType::UpDown, 250, 12, 16, 22, "", spin),
        Control(0xFFFF, CtrlType::Static, 270, 16, 30, 18, "\x94\xD4\x82\xD6" /* 番へ */),
        Control(1040, CtrlType::ComboBox, 10, 42, 120, 24, ""),
        Control(kOk, CtrlType::DefaultButton, 150, 66, 80, 24, "OK"),
        Control(kCancel, CtrlType::Button, 240, 66, 80, 24, "\xB7\xAC\xDD\xBE\xD9" /* ｷｬﾝｾﾙ */),
    };
    RegisterDialogTemplate(move);

    DialogTemplate cell;
    cell.id = IDD_GRAPHIC_CELL;
    cell.caption = "\x83O\x83\x89\x83t\x83\x42\x83\x62\x83N";  // グラフィック
    cell.width = kPickerColumns * 32;
    cell.height = kPickerRows * 32;
    cell.controls = {Control(1006, CtrlType::Picture, 0, 0, kPickerColumns * 32, kPickerRows * 32, "")};
    RegisterDialogTemplate(cell);
}

// The comma expression registers the templates before the base class is given the id.
cDlgDataMove::cDlgDataMove(cDialog* parent, cWindowRegistry* registry, cPaletteModel& model, int32_t left,
                           int32_t top)
    : cBoundDialog((RegisterDataMoveTemplates(), IDD_DATA_MOVE), parent, 1, registry), m_Model(model),
      m_nCount(model.GetCount())
{
    m_bLiveReadBack = 0;
    m_nReqX = left;
    m_nReqY = top;
    // Entry 0 is not offered. With 10 entries the range runs over 1 .. 9 and the destination over
    // 1 .. 10, one past the last entry. The lower bound of 1 keeps the limits in order for a list
    // of one entry or none.
    const int32_t last = std::max(m_nCount - 1, 1);
    m_cgFirst.m_Bind.Set(1038, &m_nFirst, 1, last, 1039, 1);
    m_cgLast.m_Bind.Set(1004, &m_nLast, 1, last, 1012, 1);
    m_cgDestination.m_Bind.Set(1005, &m_nDestination, 1, std::max(m_nCount, 1), 1013, 1);
    m_cgOperation.m_Bind.Set(1040, &m_nOperation, kOperations, 0);
}

void cDlgDataMove::OnInitDialog()
{
    cBoundDialog::OnInitDialog();
    AttachCtrl(this, m_cgFirst);
    AttachCtrl(this, m_cgLast);
    AttachCtrl(this, m_cgDestination);
    AttachCtrl(this, m_cgOperation);
    DataToControls();
    // Comes after DataToControls because it reads the operation from the combo.
    UpdateEnables();
    m_bInitialized = 1;
}

void cDlgDataMove::UpdateEnables()
{
    // A delete needs no destination. The combo is asked rather than m_nOperation, which OK brings
    // up to date.
    m_cgDestination.m_Ctrl.Enable(m_cgOperation.m_Ctrl.GetSelData() != kDataDelete);
}

void cDlgDataMove::OnCtrlChanged(uint16_t)
{
    UpdateEnables();
}

void cDlgDataMove::OnOwnCommand(WPARAM wParam, LPARAM)
{
    if (HiWord(wParam) != BN_CLICKED)
        return;
    if (LoWord(wParam) == kOk) {
        // Brings the four members up to date before RunDataMove reads them; cancel skips both.
        ControlsToData();
        RunDataMove(m_Model, m_nFirst, m_nLast, m_nDestination, m_nOperation);
        Close(IDOK);
    } else if (LoWord(wParam) == kCancel) {
        Close(0);
    }
}

LRESULT cDlgDataMove::DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        Close(0);
        return 1;
    }
    return cBoundDialog::DialogProc(window, message, wParam, lParam);
}

int32_t RunDataMoveDialog(cDlgPlt& window, cPaletteModel& model)
{
    // Opens at the palette window's own position.
    auto* dialog = new (std::nothrow)
        cDlgDataMove(&window, window.m_pWindowRegistry, model, window.GetPos().x, window.GetPos().y);
    if (!dialog) {
        ReportOutOfMemory();
        return 0;
    }
    const int32_t result = dialog->DoModal(4);
    DeleteDialog(dialog);
    return result;
}

// Returned by reference so that a caller can install its own source; while it is empty, OnPaint
// uses the editor's images.
std::function<const cBitmap*(int32_t sheet)>& PickSheetSource()
{
    static std::function<const cBitmap*(int32_t)> source;
    return source;
}

// The pointer is kept until a click, so the caller's cell must outlive the dialog.
cDlgGraphicCell::cDlgGraphicCell(cDialog* parent, int16_t* cell, int32_t sheet)
    : cBoundDialog((RegisterDataMoveTemplates(), IDD_GRAPHIC_CELL), parent, 1, nullptr), m_pCell(cell), m_nSheet(sheet)
{
    SetFrameParams(kPickerColumns * 32, kPickerRows * 32, 0, 0, 0, 0, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 0);
}

void cDlgGraphicCell::OnInitDialog()
{
    cBoundDialog::OnInitDialog();
    if (HWND surface = GetDlgItem(m_hWnd, 1006))
        surface->setGeometry(0, 0, kPickerColumns * 32, kPickerRows * 32);
    DataToControls();
    m_bInitialized = 1;
    // Draws once now, so the sheet is there before the mouse first moves.
    OnPaint();
}

// Redraws everything each time, which also wipes the frame of the previous cell.
void cDlgGraphicCell::OnPaint()
{
    if (!m_hWnd)
        return;
    if (m_Back.Image().isNull())
        m_Back.Create(kPickerColumns * 32, kPickerRows * 32, 32, 0);
    m_Back.Fill(0u);
    // The sheet number is clamped to 0 .. 4 just for the built-in slots; an installed source gets
    // it unchanged.
    const cBitmap* sheet = PickSheetSource() ? PickSheetSource()(m_nSheet)
                                             : &EditorBitmaps().Slot(kSlotPickBlocks + std::clamp(m_nSheet, 0, 4));
    if (sheet && !sheet->Image().isNull())
            m_Back.Blt(0, 0, sheet->Image().width(), sheet->Image().height(), *sheet, 0, 0);
    m_nCursorCell = PickerCellAt(m_Mouse.x, m_Mouse.y);
    // Cells are numbered down the columns: with more than one row, cell kPickerRows + 1 is column
    // 1, row 1, framed at (32, 32). A negative cell gets no frame.
    if (m_nCursorCell >= 0) {
        m_Back.SetPen(PS_SOLID, 2, Rgb(255, 255, 255));
        m_Back.Frame((m_nCursorCell / kPickerRows) * 32, (m_nCursorCell % kPickerRows) * 32, 32, 32);
        m_Back.ReleasePen();
    }
    if (auto* label = qobject_cast<QLabel*>(GetDlgItem(m_hWnd, 1006)))
        label->setPixmap(QPixmap::fromImage(m_Back.Image()));
}

void cDlgGraphicCell::OnLButtonDown(WPARAM, LPARAM)
{
    // The cell under the click itself, never one remembered from an earlier message.
    const int32_t cell = PickerCellAt(m_Mouse.x, m_Mouse.y);
    // A click outside the cells leaves the picker open.
    if (cell < 0)
        return;
    if (m_pCell)
        *m_pCell = static_cast<int16_t>(cell);
    Close(IDOK);
}

LRESULT cDlgGraphicCell::DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    // Escape (IDCANCEL, the picker having no buttons) closes it as the close box does.
    if (message == WM_CLOSE || (message == WM_COMMAND && LoWord(wParam) == IDCANCEL)) {
        Close(0);
        return 1;
    }
    LRESULT result = cBoundDialog::DialogProc(window, message, wParam, lParam);
    // Repaints after the base class has handled the move; the flag holds this back until
    // OnInitDialog has set up the surface.
    if (message == WM_MOUSEMOVE && m_bInitialized)
        OnPaint();
    return result;
}

int32_t SelectGraphicCell(int16_t* cell, int32_t sheet, cDialog* parent, cCtrl* opener)
{
    auto* dialog = new (std::nothrow) cDlgGraphicCell(parent, cell, sheet);
    if (!dialog) {
        ReportOutOfMemory();
        return 0;
    }
    dialog->m_pOwnerObject = opener;
    const int32_t result = dialog->DoModal(0);
    DeleteDialog(dialog);
    // Any result but IDOK becomes 0, and the caller's cell then keeps its value.
    return result == IDOK ? IDOK : 0;
}

int32_t SelectGraphicCellByKind(int16_t* cell, int32_t graphicKind, cDialog* parent, cCtrl* opener)
{
    const int32_t sheet = PickerSheetOfGraphicKind(graphicKind);
    // A kind without a sheet answers 0, just like a cancelled picker.
    if (sheet < 0)
        return 0;
    return SelectGraphicCell(cell, sheet, parent, opener);
}
