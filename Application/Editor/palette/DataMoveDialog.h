#pragma once
#include "controls/BoundDialog.h"
#include "controls/CtrlEntry.h"
#include "palette/PaletteModel.h"

#include <cstdint>

class cDlgPlt;

constexpr uint16_t IDD_DATA_MOVE = 138;
constexpr uint16_t IDD_GRAPHIC_CELL = 276;

// "データの移動": moves, copies or deletes a range of entries of one palette list.
class cDlgDataMove : public cBoundDialog {
public:
    cDlgDataMove(cDialog* parent, cWindowRegistry* registry, cPaletteModel& model, int32_t left, int32_t top);
    void OnInitDialog() override;
    LRESULT DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override;
    void UpdateEnables();

    cPaletteModel& m_Model;
    int32_t m_nCount;
    int32_t m_nFirst = 1;
    int32_t m_nLast = 1;
    int32_t m_nDestination = 1;
    int32_t m_nOperation = kDataMove;
    cCtrlEntry<cCtrlEditVal<int32_t>, EditValBind<int32_t>> m_cgFirst, m_cgLast, m_cgDestination;
    cCtrlEntry<cCtrlCombo<int32_t>, ComboBind<int32_t>> m_cgOperation;

protected:
    void OnOwnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCtrlChanged(uint16_t id) override;
};

// Runs the dialog over a palette window with every registered window disabled.
int32_t RunDataMoveDialog(cDlgPlt& window, cPaletteModel& model);

// "グラフィック": one of the five pick sheets; a click stores the cell under it.
class cDlgGraphicCell : public cBoundDialog {
public:
    cDlgGraphicCell(cDialog* parent, int16_t* cell, int32_t sheet);
    void OnInitDialog() override;
    void OnPaint() override;
    void OnLButtonDown(WPARAM wParam, LPARAM lParam) override;
    LRESULT DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override;

    int16_t* m_pCell;
    int32_t m_nSheet;
    int32_t m_nCursorCell = -1;
    cBitmap m_Back;
};

// The picture of a pick sheet; unset: slots 28 .. 32 of the editor's image set.
std::function<const cBitmap*(int32_t sheet)>& PickSheetSource();

// Opens the picker on a sheet; IDOK with the picked cell in `cell`, else 0.
int32_t SelectGraphicCell(int16_t* cell, int32_t sheet, cDialog* parent, cCtrl* opener);
// By graphic kind; "専用bmp" opens nothing and answers 0.
int32_t SelectGraphicCellByKind(int16_t* cell, int32_t graphicKind, cDialog* parent, cCtrl* opener);

// Enters the window's control tables (done before it opens).
void RegisterDataMoveTemplates();
