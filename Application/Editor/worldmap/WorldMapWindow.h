#pragma once
#include "app/EditorWindows.h"
#include "controls/BoundDialog.h"
#include "controls/CtrlEntry.h"
#include "worldmap/WorldMapEdit.h"
#include "worldmap/WorldMapEventUi.h"
#include "worldmap/WorldMapView.h"

#include "Dialog.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <string>

class QLabel;
class QMenu;

constexpr uint16_t IDD_WORLD_MAP = 152;
constexpr uint16_t IDD_WORLD_SETTINGS = 153;
constexpr uint16_t IDD_CHIP_PALETTE = 154;
constexpr uint16_t IDM_WORLD_MAP = 155;
constexpr uint16_t IDM_WORLD_POPUP = 163;
constexpr uint16_t IDM_WORLD_MAP_OPEN = 40064;

// The map view as drawn: background colour and picture, chips, events, grid, tool frame.
void PaintWorldMap(QImage& target, const cWorldMap& map, const cWorldMapEditState& state, int32_t firstColumn,
                   int32_t firstRow, const WorldCursor& cursor);
// The chip palette: five chips a row from `firstRow`, the selected one framed.
void PaintChipPalette(QImage& target, const cWorldMap& map, int32_t selected, int32_t firstRow);

// "マップチップパレット": picks the chip that the pen stamps.
class cDlgChipPlt : public cDialog {
public:
    cDlgChipPlt(cWindowRegistry* registry, cWorldMap& map, cWorldMapEditState& state, cEditConfig& config,
                int32_t defaultX, int32_t defaultY, std::function<void()> picked);
    ~cDlgChipPlt() override;

    void OnInitDialog() override;
    void OnPaint() override;
    LRESULT DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override;

    // The bar's range from the chip count, its page from the height; the first row follows.
    void UpdateScroll();
    // A click at (x, y) of the drawing area.
    void PickAt(int32_t x, int32_t y);
    std::string StatusText() const { return ChipStatusText(m_Map, m_State.m_nSelIndex); }
    const QImage& BackBuffer() const { return m_Back; }

    int32_t m_nTopRow = 0;
    int32_t m_bInitialized = 0;

private:
    cWorldMap& m_Map;
    cWorldMapEditState& m_State;
    cEditConfig& m_Config;
    std::function<void()> m_Picked;
    QLabel* m_pStatus = nullptr;
    QImage m_Back;
};

// "ワールドマップの設定": size, start position, background colour and picture.
class cDlgWorldMapSettings : public cBoundDialog {
public:
    cDlgWorldMapSettings(QWidget* parent, cWindowRegistry* registry, cWorldMap& map, IEditorImages* images);

    void OnInitDialog() override;
    LRESULT DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override;
    // Picture 1259 filled with the colour the edit shows.
    void ShowColour();
    // "参照": a picture file relative to the project folder into text 1255.
    void Browse();
    // OK: every control read, the grid resized, the picture loaded again.
    void Accept();

    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;

protected:
    void OnOwnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    cWorldMap& m_Map;
    IEditorImages* m_pImages;
    cCtrlEntry<cCtrlEditVal<int32_t>, EditValBind<int32_t>> m_cgWidth, m_cgHeight, m_cgStartX, m_cgStartY, m_cgColour;
    cCtrlEntry<cCtrlCheck<int32_t>, CheckBind<int32_t>> m_cgUsePicture;
    cCtrlEntry<cTextEdit, TextBind> m_cgPicture;
};

// "ワールドマップ": the map view with its pen, palettes, undo, save and close prompt.
class cWorldMapWindow : public cDialog {
public:
    explicit cWorldMapWindow(const EditorContext& context);
    ~cWorldMapWindow() override;

    void OnInitDialog() override;
    void OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    LRESULT DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override;
    // The idle tick: the cursor, and a pick that left the view.
    void OnFrame();
    bool WantsFrames() const { return m_State.m_bPickActive != 0; }

    // Opens the palette of the mode and closes the other.
    void SetPaletteMode(int32_t mode);
    // The palette beside the window once the window stands where it will stay (unless the
    // palette has a stored place).
    void PlacePalette();
    // The palette of the current mode (none while the window is made).
    cDialog* Palette() const;
    // Looks up the event under the cursor and sets the popup's items; the menu itself is
    // shown by the right release.
    void PreparePopup();
    void UpdateUndoStates();
    void UpdateModeChecks();
    void Repaint() { OnPaint(); }
    WorldEventUi EventUi();
    WorldPenOptions PenOptions() const;

    cWorldMapEdit& Edit() { return m_Edit; }
    cDlgChipPlt* ChipPalette() { return m_pChipPalette; }
    const QImage& BackBuffer() const { return m_Back; }
    const WorldCursor& Cursor() const { return m_Cursor; }
    int32_t FirstColumn() const { return m_nFirstColumn; }
    int32_t FirstRow() const { return m_nFirstRow; }
    QMenu* Popup() { return m_pPopup; }
    int32_t& Modified();
    bool Initialised() const { return m_bInitialised != 0; }
    // The window refuses to be minimised, but a window manager may minimise it all the
    // same: the editor then hides and shows its palette with it.
    bool Minimised() const;
    void ShowPalette(bool show);
    // Back from minimised, with its palette.
    void Restore();
    void Focus();

private:
    void BuildMenu();
    void BuildToolbar();
    void Layout();
    void TakeScrollPosition();
    void Mouse(uint32_t message, WPARAM wParam, LPARAM lParam);
    void AfterPen();
    void RunSettings();
    void ConfirmClear(bool chips);
    void DestroyPalettes();
    void Closed();
    void CheckToolbar(uint16_t id, bool check);

    EditorContext m_Context;
    EditorProject& m_Project;
    cWorldMapEditState& m_State;
    cWorldMapEdit m_Edit;
    cDlgChipPlt* m_pChipPalette = nullptr;
    cDlgWorldMapSettings* m_pSettings = nullptr;
    QWidget* m_pSurface = nullptr;
    QMenu* m_pPopup = nullptr;
    QImage m_Back;
    WorldCursor m_Cursor;
    int32_t m_nFirstColumn = 0;
    int32_t m_nFirstRow = 0;
    int32_t m_bPenDown = 0;
    int32_t m_bInitialised = 0;
    int32_t m_bClosed = 0;
};

// The world map window of the program while it exists.
cWorldMapWindow* WorldMapWindow();
// Command 40064: the edit state reset, the other windows hidden and disabled, the window
// opened and focused.
void OpenWorldMapWindow(EditorContext& context);

void RegisterWorldMapWindows(cEditorWindows& windows);

// Enters the window's control tables (done before it opens).
void RegisterWorldMapResources();
