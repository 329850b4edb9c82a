#pragma once
#include "Dialog.h"
#include "WindowRegistry.h"
#include "data/Database.h"
#include "data/EditConfig.h"
#include "palette/PaletteModel.h"
#include "stage/StageDraw.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <string>

class QLabel;
class QPainter;
class QMenu;
class cDlgPlt;

constexpr uint16_t IDD_PALETTE = 103;
constexpr uint16_t IDM_PALETTE = 168;
constexpr uint16_t IDM_PALETTE_POPUP = 179;
constexpr uint16_t IDA_MAIN = 105;

enum PaletteCommand : uint16_t {
    ID_PEN_NORMAL = 40044,
    ID_PEN_LINE = 40045,
    ID_PEN_RECT = 40046,
    ID_PEN_FILL = 40047,
    ID_PEN_EDIT = 40087,
    ID_PLT_COUNT = 40088,
    ID_PLT_MOVE = 40089,
    ID_CLICK_EDIT = 40139,
    ID_CLICK_MENU = 40140,
};

// What the palette windows ask of the main window and the program.
class IPaletteHost {
public:
    virtual ~IPaletteHost() = default;
    // Sends a message to the main window (accelerator commands, Space, F5, F7).
    virtual void SendToMain(uint32_t message, WPARAM wParam, LPARAM lParam) {}
    virtual void RedrawMain() {}
    // The palette window of a palette and kind; null when it does not exist.
    virtual cDlgPlt* PaletteWindow(int32_t palette, int32_t kind) = 0;
    // Opens the definition window of the kind on the edit context just set.
    virtual void OpenDefinition(cDlgPlt& window) {}
    // The main window's position and client width, for a window without a placement.
    virtual QRect MainWindowRect() { return QRect(0, 0, 640, 480); }
    // Asks for a number ("データ数"); false when cancelled.
    virtual bool AskCount(cDlgPlt& window, int32_t& value);
    // Runs the data move dialog on the window's list.
    virtual void RunDataMove(cDlgPlt& window);
};

// The outer width of a palette window with its frame, as the window base reckons it.
int32_t PaletteOuterWidth();

// Registers template 103, menus 168 and 179 and, unless the main window did, table 105.
void RegisterPaletteResources();

// One of the six palette windows: a grid of 32 x 32 images, eight to a row.
class cDlgPlt : public cDialog {
public:
    cDlgPlt(cWindowRegistry* registry, PaletteProject& project, cEditConfig& config, IPaletteHost& host,
            int32_t palette, int32_t kind);

    void OnInitDialog() override;
    void OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnLButtonDown(WPARAM wParam, LPARAM lParam) override;
    void OnRButtonDown(WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    LRESULT DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override;

    int32_t GetCount() const { return m_Model.GetCount(); }
    int32_t CellAtCursor() const;
    void UpdateScroll();
    void FitHeight();
    void SelectAtCursor();
    void TakeSelection() { m_Model.TakeSelection(); }
    void EditEntry(int32_t index);
    void SetPenTool(int32_t tool);
    void SetClickMode(int32_t mode);
    // The popup menu on the entry under the cursor (the completed right click).
    void OpenPopup();
    // Runs a popup command on the selection index.
    void RunPopupCommand(uint16_t command);
    // The status bar's text.
    std::string StatusText() const;
    // The picture painted last (the drawing area).
    const QImage& BackBuffer() const { return m_BackBuffer; }

    cPaletteModel& Model() { return m_Model; }
    int32_t Palette() const { return m_Model.Palette(); }
    int32_t Kind() const { return m_Model.Kind(); }
    cWindowPlacement& Placement();
    // The frame, toolbars and status bar around the drawing area.
    int32_t ChromeHeight() const;
    // The drawing height a window whose top is at `top` has down to the bottom of the work area.
    int32_t DrawRoomBelow(int32_t top) const;

    int32_t m_nTopRow = 0;
    int32_t m_bInitialized = 0;
    int32_t m_nMaxDrawHeight = 960;
    QMenu* m_pPopup = nullptr;
    QLabel* m_pStatus = nullptr;
    QWidget* m_pMenuBar = nullptr;

private:
    void DrawEntries(QPainter& painter);
    void RefreshAfterEntryOp(bool takeSelection);
    void ChangeCount();
    void AfterDataMove();
    void LayoutBars();
    cDlgPlt* Other();

    cPaletteModel m_Model;
    cEditConfig& m_Config;
    IPaletteHost& m_Host;
    QImage m_BackBuffer;
};

// The title of a palette window.
const char* PaletteTitle(int32_t palette, int32_t kind);
