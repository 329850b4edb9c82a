#pragma once
#include "app/EditorWindows.h"
#include "app/ProjectLoad.h"
#include "stage/StageFiles.h"
#include "stage/StageView.h"

#include "Dialog.h"

#include <QImage>

class QMenuBar;
class QWidget;
class cFrameWindow;

// Command ids of menu 128, the toolbar and accelerator table 105.
enum MainCommand : uint16_t {
    kCmdNewStage = 40079, kCmdNewStageKey = 40003,
    kCmdOpenStage = 40074, kCmdOpenStageKey = 40004,
    kCmdCloseStage = 40130,
    kCmdSaveAll = 40077, kCmdSaveAllKey = 40005,
    kCmdSaveStageAs = 40076,
    kCmdSaveCommonPalette = 40129,
    kCmdUndo = 40052, kCmdUndoKey = 40011,
    kCmdRedo = 40053, kCmdRedoKey = 40010,
    kCmdLayerBlocks = 40054, kCmdLayerCharas = 40055, kCmdLayerItems = 40056,
    kCmdLayerBlocksButton = 40048, kCmdLayerCharasButton = 40049, kCmdLayerItemsButton = 40050,
    kCmdClearAll = 40161, kCmdClearBlocks = 40057, kCmdClearCharas = 40058, kCmdClearItems = 40059,
    kCmdShowCommonPalette = 40148, kCmdShowStagePalette = 40149, kCmdShowGroup = 40150,
    kCmdStageSettings = 40013,
    kCmdLoadStagePalette = 40083, kCmdSaveStagePalette = 40084,
    kCmdStageOptions = 40085,
    kCmdDatabase = 40063, kCmdWorldMap = 40064, kCmdSystem = 40122, kCmdProjectOptions = 40062,
    kCmdTestPlay = 40060, kCmdTestPlayKey = 40006, kCmdTestPlayButton = 40081, kCmdTestPlayF5 = 40165,
    kCmdTestPlayAll = 40131, kCmdTestPlayAllKey = 40133, kCmdTestPlayAllButton = 40134,
    kCmdBitmapTool = 40061,
    // Not in the menu: a right double click on a placed object asks the definition window
    // registered for its layer to open it (EditorContext::cellIndex).
    kCmdEditPlacedBlock = 49001, kCmdEditPlacedChara = 49002, kCmdEditPlacedItem = 49003,
};

constexpr uint16_t kMainWindowDialog = 104;
constexpr uint16_t kMainMenu = 128;
constexpr uint16_t kMainAccelerators = 105;
constexpr uint16_t kStageSurfaceId = 1006;
constexpr uint16_t kToolbarId = 124;
constexpr uint16_t kStatusBarId = 1;

// Registers dialog 104 and accelerator table 105.
void RegisterMainWindowResources();

// The editor's working window: the stage view with its menu, toolbar and status bar.
class cMainWindow : public cDialog, public IStageViewHost, public IStageFilesHost {
public:
    cMainWindow(cFrameWindow& frame, EditorProject& project, cWindowRegistry* registry);
    ~cMainWindow() override;

    void OnInitDialog() override;
    LRESULT DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override;
    void OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    // Drags that left the view, on every idle frame.
    void OnFrame();

    void UpdateMenu();
    void UpdateToolbar();
    void UpdateViewMenu();
    void UpdateLayerMenu();
    void UpdateLayerButtons();
    void UpdateUndoMenu();
    void UpdateUndoButtons();
    void UpdateTitle() override;
    void UpdateUndoControls() override;

    // The palette windows of the later windows, made with the main window.
    void CreatePaletteWindows();
    void ShowWindows();
    void HideWindows();
    void Minimize();
    void RedrawPalettes() override;

    // Call-backs of the windows opened from here, when they close.
    void OnBlockEdited();
    void OnCharaEdited();
    void OnItemEdited();
    void OnDatabaseClosed();
    void OnSystemSettingsClosed();
    void OnProjectOptionsClosed();
    void OnStageSettingsClosed();
    // The stage settings were applied: the size may have changed.
    void OnStageResized();
    void OnWorldMapClosed();

    void SaveUndo(int32_t mask) { m_View.SaveUndo(mask); }
    int32_t ConfirmSave() { return m_Files.ConfirmSave(); }
    int32_t SaveStage(int32_t overwrite) { return m_Files.SaveStage(overwrite); }
    void ClearUndo() { m_Files.ClearUndo(); }

    EditorContext& Context() { return m_Context; }
    cStageView& View() { return m_View; }
    cStageFiles& Files() { return m_Files; }
    // A frame is wanted on every idle tick (a drag runs).
    bool WantsFrames() const;
    // Paints the view into the back buffer and shows it.
    void Repaint();
    // Paints the back buffer onto the surface (the surface's paint event).
    void PaintSurface(QWidget* surface);
    int32_t m_bMinimized = 0;
    bool Initialised() const { return m_bInitialised != 0; }

    // IStageViewHost and IStageFilesHost.
    bool IsShiftDown() override;
    void SetWaitCursor(bool wait) override;
    void FocusView() override;
    void OpenCellObject(int32_t layer, int32_t cellIndex) override;
    WindowRef Owner() override { return m_hWnd; }
    void ShowProgress(const char* text, const char* title) override;
    void CloseProgress() override;

private:
    bool StageOpen() const { return m_Project.state.m_bStageOpen != 0; }
    void BuildMenu();
    void BuildToolbar();
    void EnableAction(uint16_t id, bool enable);
    void CheckAction(uint16_t id, bool check, bool toolbar);
    void LayoutSurface();
    void TakeScrollPosition();
    void SetScrollRanges();
    void Mouse(uint32_t message, WPARAM wParam, LPARAM lParam);
    void OnKey(uint32_t key);
    void Wheel(int32_t delta);
    void ConfirmClear(const char* question, int32_t mask);
    void TogglePaletteFlag(bool common);
    void RebuildTail();
    void SaveAll(int32_t overwrite);
    void ClosedCallback();

    cFrameWindow& m_Frame;
    EditorProject& m_Project;
    cStageView m_View;
    cStageFiles m_Files;
    EditorContext m_Context;
    QWidget* m_pSurface = nullptr;
    QMenuBar* m_pMenuBar = nullptr;
    QImage m_Back;
    bool m_bBackStale = false;  // the view changed since m_Back was drawn
    int32_t m_bInitialised = 0;
    // F5 comes as accelerator 40165 and as a key: one press, one test play.
    bool m_bF5Accelerated = false;
};

extern cMainWindow* lpMainWindow;
