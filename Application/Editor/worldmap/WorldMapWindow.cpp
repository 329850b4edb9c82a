/*
 * Runs the world map editor on screen: the map window, its chip palette and its settings dialog.
 * Mouse and command messages reach the window's DialogProc and OnCommand, become calls on
 * cWorldMapEdit, and end in a refresh of the palette, the undo buttons and the picture. The
 * window, the palettes and the edit object share the project's map and edit state, so a chip
 * picked in the palette is the pen of the next press. A global pointer holds the one window, and
 * closing it saves the placement, drops the undo steps and gives the editor's other windows back.
 */
#include "worldmap/WorldMapWindow.h"

#include "MenuRegistry.h"
#include "app/EditorStartup.h"
#include "framework/FileDialog.h"
#include "framework/FormatString.h"
#include "framework/MessageBox.h"
#include "framework/Path.h"
#include "framework/ShiftJis.h"
#include "view/EditorImages.h"
#include "worldmap/BitmapConvertDialog.h"
#include "worldmap/WorldEventRules.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>
#include <new>

namespace {

// Names two things: the picture control of the chip palette's template and the WorldSurface of the
// map window.
constexpr uint16_t kSurfaceId = 1006;
// At 32 dots a cell the largest view shows 640 / 32 = 20 columns and 480 / 32 = 15 rows, which are
// also the smallest map sizes the settings dialog takes.
constexpr int32_t kMaxClientWidth = 640;
constexpr int32_t kMaxClientHeight = 480;
// Five chips of 32 dots across and, with the height below, two rows of them. PaintChipPalette
// draws exactly two rows, so a taller palette needs its loop changed as well.
constexpr int32_t kChipPaletteWidth = 160;
constexpr int32_t kChipPaletteHeight = 64;
// An index into the editor's colour table, not a colour value; it shows wherever the palette has
// no chip.
constexpr int32_t kChipPaletteBack = 53;

// Settings dialog controls.
constexpr uint16_t kOk = 1000;
constexpr uint16_t kCancel = 1001;
// An edit and its spin belong together through the Bind.Set calls in the settings constructor. The
// numbers follow no pattern (the height spin is 11166), so one id can't be worked out from
// another.
constexpr uint16_t kWidthEdit = 11210, kWidthSpin = 11212;
constexpr uint16_t kHeightEdit = 11211, kHeightSpin = 11166;
constexpr uint16_t kStartXEdit = 1213, kStartXSpin = 1214;
constexpr uint16_t kStartYEdit = 1215, kStartYSpin = 1216;
constexpr uint16_t kColourEdit = 1257, kColourSpin = 1258, kColourSample = 1259;
constexpr uint16_t kUsePicture = 1035;
constexpr uint16_t kPictureText = 1255, kPictureBrowse = 1256;

// Set by OpenWorldMapWindow and cleared by the window's destructor. After the user closes the
// window the object can still be here with a null m_hWnd, so code that needs the real window has
// to test both.
cWorldMapWindow* g_worldMapWindow = nullptr;

// The literals in this code are UTF-8 while the dialog and menu resources take Shift-JIS bytes, so
// captions pass through here. Strings written as \x escapes are Shift-JIS already and must not.
std::string Sjis(const char* utf8)
{
    return Utf8ToSjis(utf8);
}

// A 0x00RRGGBB entry of the editor's colour table.
QColor TableColour(int32_t index)
{
    // The clamp keeps an out-of-range colour index from reading outside the table: -1 gives entry
    // 0 and 300 gives entry 255. An entry 0x00FF8000 splits into red 255, green 128 and blue 0.
    const uint32_t v = EditorColourTables().editor[static_cast<size_t>(std::clamp(index, 0, 255))];
    return QColor(static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF));
}

// The answer can be null, and the drawing code then leaves that picture out and carries on with
// the rest.
const QImage* WorldImage(int32_t slot)
{
    return EditorBitmaps().Drawable(false, slot);
}

// The chip sheet is five cells wide, like the palette. Picture 7 lies in column 7 % 5 = 2 and row
// 7 / 5 = 1, so it is copied from (64, 32).
void DrawChip(QPainter& painter, const QImage* chips, int32_t picture, int32_t x, int32_t y)
{
    if (!chips || picture < 0)
        return;
    painter.drawImage(QPoint(x, y), *chips,
                      QRect((picture % kChipPaletteColumns) * kWorldCellDots, (picture / kChipPaletteColumns) * kWorldCellDots,
                            kWorldCellDots, kWorldCellDots));
}

// The pen is two dots wide and centred on the outline, so the rectangle is drawn one dot inside. A
// 32-dot cell at 0 gets dots 0-1 and 30-31, and nothing spills into its neighbours.
void DrawFrame(QPainter& painter, const QColor& colour, int32_t x, int32_t y, int32_t width, int32_t height)
{
    painter.setPen(QPen(colour, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(x + 1, y + 1, width - 2, height - 2);
}

// WS_VISIBLE is added here, so callers pass just the extra bits, such as ES_RIGHT for a number
// edit.
ControlTemplate Control(uint16_t id, CtrlType type, int x, int y, int w, int h, const char* utf8, uint32_t style = 0)
{
    return ControlTemplate{id, type, x, y, w, h, Sjis(utf8), WS_VISIBLE | style};
}

}  // namespace

// The dialogs call this through a comma expression in their base initialisers, because the
// templates must be registered before the base constructor receives the id. The static flag makes
// the later calls return at once.
void RegisterWorldMapResources()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;

    DialogTemplate window;
    window.id = IDD_WORLD_MAP;
    window.caption = Sjis("ワールドマップ");
    window.width = kMaxClientWidth;
    window.height = kMaxClientHeight;
    window.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    window.controls = {ControlTemplate{1008, CtrlType::HScrollBar, 0, 0, 16, 16, "", WS_VISIBLE},
                       ControlTemplate{1009, CtrlType::VScrollBar, 0, 0, 16, 16, "", WS_VISIBLE}};
    RegisterDialogTemplate(window);

    DialogTemplate chips;
    chips.id = IDD_CHIP_PALETTE;
    chips.caption = Sjis("マップチップパレット");
    chips.width = kChipPaletteWidth;
    chips.height = kChipPaletteHeight;
    chips.style = WS_POPUP | WS_CAPTION | WS_THICKFRAME;
    chips.controls = {ControlTemplate{kSurfaceId, CtrlType::Picture, 0, 0, kChipPaletteWidth, kChipPaletteHeight, "",
                                      WS_VISIBLE},
                      ControlTemplate{1009, CtrlType::VScrollBar, 0, 0, 16, 16, "", WS_VISIBLE}};
    RegisterDialogTemplate(chips);

    // By the Win32 meaning of UDS_AUTOBUDDY a spin pairs with the control created just before it,
    // so each edit must stay directly ahead of its spin in the list below.
    const uint32_t spin = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS;
    DialogTemplate settings;
    settings.id = IDD_WORLD_SETTINGS;
    settings.caption = Sjis("ワールドマップの設定");
    settings.width = 360;
    settings.height = 300;
    settings.controls = {
        Control(0xFFFF, CtrlType::GroupBox, 10, 8, 160, 80, "サイズ"),
        Control(0xFFFF, CtrlType::Static, 20, 30, 50, 20, "横幅"),
        Control(kWidthEdit, CtrlType::Edit, 80, 28, 60, 22, "", ES_RIGHT),
        Control(kWidthSpin, CtrlType::UpDown, 140, 28, 16, 22, "", spin),
        Control(0xFFFF, CtrlType::Static, 20, 58, 50, 20, "縦幅"),
        Control(kHeightEdit, CtrlType::Edit, 80, 56, 60, 22, "", ES_RIGHT),
        Control(kHeightSpin, CtrlType::UpDown, 140, 56, 16, 22, "", spin),
        Control(0xFFFF, CtrlType::GroupBox, 190, 8, 160, 80, "初期位置"),
        Control(0xFFFF, CtrlType::Static, 200, 30, 50, 20, "X"),
        Control(kStartXEdit, CtrlType::Edit, 260, 28, 60, 22, "", ES_RIGHT),
        Control(kStartXSpin, CtrlType::UpDown, 320, 28, 16, 22, "", spin),
        Control(0xFFFF, CtrlType::Static, 200, 58, 50, 20, "Y"),
        Control(kStartYEdit, CtrlType::Edit, 260, 56, 60, 22, "", ES_RIGHT),
        Control(kStartYSpin, CtrlType::UpDown, 320, 56, 16, 22, "", spin),
        Control(0xFFFF, CtrlType::GroupBox, 10, 96, 340, 150, "背景"),
        Control(0xFFFF, CtrlType::Static, 20, 120, 60, 20, "背景色"),
        Control(kColourEdit, CtrlType::Edit, 80, 118, 60, 22, "", ES_RIGHT),
        Control(kColourSpin, CtrlType::UpDown, 140, 118, 16, 22, "", spin),
        Control(kColourSample, CtrlType::Picture, 170, 112, 32, 32, ""),
        Control(kUsePicture, CtrlType::CheckBox, 20, 152, 200, 20, "背景画像を使用する"),
        Control(0xFFFF, CtrlType::Static, 20, 180, 60, 20, "背景画像"),
        Control(kPictureText, CtrlType::Edit, 80, 178, 200, 22, ""),
        Control(kPictureBrowse, CtrlType::Button, 286, 177, 56, 24, "参照"),
        Control(0xFFFF, CtrlType::Static, 20, 210, 320, 20, "※背景色→背景画像の順で表示されます。"),
        Control(kOk, CtrlType::DefaultButton, 150, 260, 90, 26, "OK"),
        Control(kCancel, CtrlType::Button, 250, 260, 90, 26, "ｷｬﾝｾﾙ"),
    };
    RegisterDialogTemplate(settings);

    // Undo and redo use the toolbar's ids here, which lets UpdateUndoStates enable the menu item
    // and the button with one call. The two palette modes have menu ids of their own, so
    // UpdateModeChecks sets the menu and the toolbar separately. An id of 0 is a separator.
    RegisterMenuResource(IDM_WORLD_MAP,
                         MenuResource{MenuPopupResource{Sjis("ファイル(&F)"),
                                                        {{kCmdWorldSaveButton, Sjis("上書き保存(&S)\tCtrl+S")},
                                                         {0, ""},
                                                         {kCmdWorldExit, Sjis("終了(&X)")}}},
                                      MenuPopupResource{Sjis("編集(&E)"),
                                                        {{kCmdWorldUndoButton, Sjis("元に戻す(&U)\tCtrl+Z")},
                                                         {kCmdWorldRedoButton, Sjis("やり直し(&R)\tCtrl+Y")},
                                                         {0, ""},
                                                         {kCmdWorldClearChips, Sjis("全てのマップチップをクリア(&C)")},
                                                         {kCmdWorldClearEvents, Sjis("全てのイベントをクリア(&E)")}}},
                                      MenuPopupResource{Sjis("パレット(&P)"),
                                                        {{kCmdWorldChipModeMenu, Sjis("マップチップパレット(&M)")},
                                                         {kCmdWorldEventModeMenu, Sjis("イベントパレット(&E)")}}},
                                      MenuPopupResource{Sjis("設定(&S)"),
                                                        {{kCmdWorldSettings, Sjis("ワールドマップの設定(&W)")}}}});
    // PreparePopup finds these items by the ids that WorldPopupStates lists. An item added here
    // but not there would keep its enabled state whatever lies under the mouse.
    RegisterMenuResource(IDM_WORLD_POPUP, MenuResource{MenuPopupResource{"",
                                                                         {{kCmdWorldEdit, Sjis("編集")},
                                                                          {0, ""},
                                                                          {kCmdWorldNew, Sjis("新規作成")},
                                                                          {0, ""},
                                                                          {kCmdWorldCut, Sjis("切り取り")},
                                                                          {kCmdWorldCopy, Sjis("コピー")},
                                                                          {kCmdWorldPaste, Sjis("貼り付け")},
                                                                          {0, ""},
                                                                          {kCmdWorldDelete, Sjis("削除")}}}});
    // The main window's table carries the same three keys; without it the window has its own.
    if (!LoadAccelerators(105)) {
        // The keys send kCmdWorldSave, kCmdWorldRedo and kCmdWorldUndo, while the menu and toolbar
        // send the button ids. OnCommand therefore lists both ids for each of the three.
        const uint8_t ctrl = FVIRTKEY | FCONTROL;
        RegisterAcceleratorTable(105, {{ctrl, 'S', kCmdWorldSave}, {ctrl, 'Y', kCmdWorldRedo}, {ctrl, 'Z', kCmdWorldUndo}});
    }
}

namespace {

// The drawing area: its mouse input reaches the window in the window's coordinates.
class WorldSurface : public PictureLabel {
public:
    explicit WorldSurface(QWidget* parent) : PictureLabel(parent)
    {
        setObjectName(QString::number(kSurfaceId));
        // Without tracking, Qt reports moves only while a button is held, and the cell frame could
        // not follow a free mouse through mouse messages.
        setMouseTracking(true);
    }
};

}  // namespace

// ---------------------------------------------------------------- drawing

void PaintWorldMap(QImage& target, const cWorldMap& map, const cWorldMapEditState& state, int32_t firstColumn,
                   int32_t firstRow, const WorldCursor& cursor)
{
    const int32_t width = target.width(), height = target.height();
    // Later layers cover earlier ones: back colour, back picture, chips, event icons, grid, and
    // last the pick or pen frame. Moving a step changes what hides what.
    target.fill(TableColour(map.m_nBackColor));
    QPainter painter(&target);
    // The picture scrolls with the map in whole cells: with first column 3 the copy starts at x =
    // 96 of the picture. Where no picture is drawn the back colour stays.
    if (map.m_bBackPicture)
        if (const QImage* back = WorldImage(kSlotWorldBack))
            painter.drawImage(QPoint(0, 0), *back,
                              QRect(firstColumn * kWorldCellDots, firstRow * kWorldCellDots, width, height));

    const QImage* chips = WorldImage(kSlotWorldChip);
    // The <= takes in a cell cut off by the edge: a view 200 dots wide has 200 / 32 = 6 whole
    // cells, and c = 6 draws the remaining 8 dots. For an exact multiple the extra cell falls
    // outside the image and is clipped.
    for (int32_t r = 0; r <= height / kWorldCellDots; ++r)
        for (int32_t c = 0; c <= width / kWorldCellDots; ++c) {
            const int32_t x = firstColumn + c, y = firstRow + r;
            // A view can reach past the edge of the grid. The cells there are left with the
            // background.
            if (x < 0 || y < 0 || x >= map.m_nWidth || y >= map.m_nHeight)
                continue;
            // Rows are stored a power of two apart, not m_nWidth apart. With a shift of 8, cell
            // (3, 2) is at 3 + 2 * 256 = 515.
            const size_t cell = static_cast<size_t>(x + (y << map.m_nPitchShift));
            // The width and height alone don't prove that the cell exists, so the index is also
            // held against the real length of the array.
            if (cell >= map.m_Cells.size())
                continue;
            // A cell holds an index into m_Chips, and that chip's m_nPicture gives the place on
            // the sheet. A value outside the list, such as -1, draws nothing and lets the
            // background show.
            const int32_t index = map.m_Cells[cell];
            if (index >= 0 && static_cast<size_t>(index) < map.m_Chips.size())
                DrawChip(painter, chips, map.m_Chips[static_cast<size_t>(index)].m_nPicture, c * kWorldCellDots,
                         r * kWorldCellDots);
        }

    const QImage* events = WorldImage(kSlotWorldEvent);
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    for (const cWorldMapEvent& event : map.m_Events) {
        // The icon comes from the first page, so an event without pages has nothing to show and
        // must not reach the m_Pages[0] below.
        if (event.m_Pages.empty())
            continue;
        const cWorldMapEventPage& page = event.m_Pages[0];
        // Puts a 16-dot icon in the top right of the cell. An event in column 5 with first column
        // 2 starts at 3 * 32 + 15 = 111. Events outside the view get coordinates outside the
        // image, where the painter clips them.
        const int32_t x = (event.m_nX - firstColumn) * kWorldCellDots + 15;
        const int32_t y = (event.m_nY - firstRow) * kWorldCellDots + 1;
        // Drawn opaquely: the transparent colour shows.
        painter.fillRect(x, y, 16, 16, TableColour(EditorColourTables().transIndex));
        // A 32-dot cell of the event sheet is shrunk to 16 dots. The sheet's left column serves
        // pages with a world number, the second column those with 0, and m_nGraphic chooses the
        // row.
        if (events)
            painter.drawImage(QRect(x, y, 16, 16), *events,
                              QRect(page.m_nWorld ? 0 : kWorldCellDots, page.m_nGraphic * kWorldCellDots, kWorldCellDots,
                                    kWorldCellDots));
        painter.setPen(QPen(QColor(255, 255, 0), 1));
        painter.setBrush(Qt::NoBrush);
        // An outline drawn with a one-dot pen covers one dot more than the size given, so 15
        // encloses the 16-dot icon.
        painter.drawRect(x, y, 15, 15);
        // The number is written for pages of this one type, and 0 counts as having no number.
        if (page.m_nType == kWorldEventWorld && page.m_nWorld) {
            painter.setPen(Qt::white);
            painter.drawText(QRect(x + WorldNumberOffset(page.m_nWorld), y, 32, 16), Qt::AlignLeft | Qt::AlignTop,
                             QString::number(page.m_nWorld));
        }
    }

    DrawGrid(painter, width, height);

    const QColor frame = state.m_nPickState == 1 ? QColor(255, 0, 128) : QColor(128, 0, 255);
    // The pick may run in any direction. From column 6 to a cursor at column 3, left is 3 and
    // columns is 4, both end cells included. Both ends are map cells, so the scroll position is
    // taken off; a start scrolled out of view gives a negative left and a clipped frame.
    if (state.m_bPickActive) {
        const int32_t left = std::min(state.m_nPickColumn, cursor.column) - firstColumn;
        const int32_t top = std::min(state.m_nPickRow, cursor.row) - firstRow;
        const int32_t columns = std::abs(state.m_nPickColumn - cursor.column) + 1;
        const int32_t rows = std::abs(state.m_nPickRow - cursor.row) + 1;
        DrawFrame(painter, frame, left * kWorldCellDots, top * kWorldCellDots, columns * kWorldCellDots,
                  rows * kWorldCellDots);
    } else if (state.m_nPickState == 0) {
        // Here cursor.x and cursor.y are already dots in the view, so no scroll position is taken
        // off. The frame is as large as the pattern and shows the cells that a press would stamp.
        DrawFrame(painter, frame, cursor.x, cursor.y, state.m_nPatternWidth * kWorldCellDots,
                  state.m_nPatternHeight * kWorldCellDots);
    }
}

void PaintChipPalette(QImage& target, const cWorldMap& map, int32_t selected, int32_t firstRow)
{
    target.fill(TableColour(kChipPaletteBack));
    QPainter painter(&target);
    const QImage* chips = WorldImage(kSlotWorldChip);
    const int32_t count = static_cast<int32_t>(map.m_Chips.size());
    // Just the two rows from firstRow are drawn, whatever the height of the target.
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t c = 0; c < kChipPaletteColumns; ++c) {
            const int32_t index = (firstRow + r) * kChipPaletteColumns + c;
            // Leaves the inner loop alone. The next row starts at a still higher index and stops
            // at its first chip, so nothing past the list is read.
            if (index >= count)
                break;
            DrawChip(painter, chips, map.m_Chips[static_cast<size_t>(index)].m_nPicture, c * kWorldCellDots,
                     r * kWorldCellDots);
        }
    if (selected != -1) {
        // The row is counted from the scroll position: chip 12 with first row 1 gives row 2 - 1 =
        // 1 and column 2, so the frame is at (64, 32). A selection scrolled out of the two rows
        // gets no frame.
        const int32_t row = selected / kChipPaletteColumns - firstRow;
        if (selected >= 0 && row >= 0 && row < 2)
            DrawFrame(painter, QColor(127, 0, 255), (selected % kChipPaletteColumns) * kWorldCellDots,
                      row * kWorldCellDots, kWorldCellDots, kWorldCellDots);
    }
}

// ---------------------------------------------------------------- chip palette

cDlgChipPlt::cDlgChipPlt(cWindowRegistry* registry, cWorldMap& map, cWorldMapEditState& state, cEditConfig& config,
                         int32_t defaultX, int32_t defaultY, std::function<void()> picked)
    : cDialog((RegisterWorldMapResources(), IDD_CHIP_PALETTE), nullptr, 1, registry), m_Map(map), m_State(state),
      m_Config(config), m_Picked(std::move(picked))
{
    // A stored placement wins over the default position. Of its size just the height is taken,
    // held between one chip row (32) and two (64), so a damaged or old value can't give an
    // unusable palette.
    const cWindowPlacement& place = m_Config.m_Placements[cEditConfig::kWorldMapChipPalette];
    int32_t height = kChipPaletteHeight;
    if (place.m_bValid) {
        m_nReqX = place.m_nX;
        m_nReqY = place.m_nY;
        height = std::clamp(place.m_nHeight, 32, kChipPaletteHeight);
    } else {
        m_nReqX = defaultX;
        m_nReqY = defaultY;
    }
    // The same value is given for the least and the greatest width, which keeps the palette five
    // chips wide while its height may change.
    SetFrameParams(kChipPaletteWidth, height, kChipPaletteWidth, 32, kChipPaletteWidth, kChipPaletteHeight,
                   WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, 0, 1, 2);
}

cDlgChipPlt::~cDlgChipPlt()
{
    Destroy();  // while this object still takes WM_DESTROY
}

void cDlgChipPlt::OnInitDialog()
{
    cDialog::OnInitDialog();
    // A tool window whose caption has no system menu: no minimise or maximise buttons, so
    // the 160-pixel frame has room for the title.
    m_hWnd->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_pStatus = new QLabel(m_hWnd);
    m_pStatus->setObjectName("status");
    m_hStatusBar = m_pStatus;
    if (HWND surface = GetDlgItem(m_hWnd, kSurfaceId))
        surface->setGeometry(m_nDrawLeft, m_nDrawTop, m_nDrawWidth, m_nDrawHeight);
    // OnPaint returns at once until this flag is set, so it has to come before the first paint
    // below. UpdateScroll goes ahead of the paint because it supplies the top row.
    m_bInitialized = 1;
    m_bInteractive = 1;
    UpdateScroll();
    OnPaint();
}

void cDlgChipPlt::UpdateScroll()
{
    if (!m_VScroll.m_hWnd)
        return;
    const WorldScroll scroll = ChipPaletteScroll(static_cast<int32_t>(m_Map.m_Chips.size()), m_nDrawHeight);
    m_VScroll.SetRange(scroll.minimum, scroll.maximum);
    m_VScroll.SetPage(scroll.page);
    // Read back after the range and page are set, since the bar may have moved its position to fit
    // them.
    m_nTopRow = m_VScroll.GetPos();
}

// Turns the clicked chip into a pattern of one cell, replacing a larger pattern picked from the
// map. The index is stored unchecked, so a click on an empty place gives one past the list, which
// the painters skip. The callback then redraws the map, whose pen frame depends on the pattern's
// size.
void cDlgChipPlt::PickAt(int32_t x, int32_t y)
{
    const int32_t index = ChipPaletteIndexAt(std::max(x, 0), std::max(y, 0), m_nTopRow);
    m_State.m_nSelIndex = index;
    m_State.m_ChipPattern[0] = index;
    m_State.m_nPatternWidth = 1;
    m_State.m_nPatternHeight = 1;
    OnPaint();
    if (m_Picked)
        m_Picked();
}

void cDlgChipPlt::OnPaint()
{
    if (!m_bInitialized || !m_hWnd || Painter())
        return;
    // A QImage of zero size is null and can't be painted on, so each side is at least one dot. The
    // image is kept between paints and made anew when the size differs.
    const QSize size(std::max(m_nDrawWidth, 1), std::max(m_nDrawHeight, 1));
    if (m_Back.size() != size)
        m_Back = QImage(size, QImage::Format_RGB32);
    PaintChipPalette(m_Back, m_Map, m_State.m_nSelIndex, m_nTopRow);
    ShowImageOnLabel(qobject_cast<QLabel*>(GetDlgItem(m_hWnd, kSurfaceId)), m_Back);
    if (m_pStatus)
        m_pStatus->setText(SjisToQString(StatusText()));
}

LRESULT cDlgChipPlt::DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE)
        return 1;  // it goes with the world map window
    // The placement is read before the base handler runs, while the widget still has its geometry.
    // The size saved is that of the drawing area, which is what the constructor expects back.
    if (message == WM_DESTROY && m_hWnd) {
        m_Config.m_Placements[cEditConfig::kWorldMapChipPalette].Set(m_hWnd->x(), m_hWnd->y(), m_nDrawWidth,
                                                                      m_nDrawHeight);
        SaveEditConfig(m_Config);
    }
    const LRESULT result = cDialog::DialogProc(window, message, wParam, lParam);
    // Messages meant for another window get the base handling alone; the cases below deal with the
    // palette itself.
    if (window != m_hWnd)
        return result;
    switch (message) {
    case WM_SIZE:
        if (HWND surface = GetDlgItem(m_hWnd, kSurfaceId))
            surface->setGeometry(m_nDrawLeft, m_nDrawTop, m_nDrawWidth, m_nDrawHeight);
        UpdateScroll();
        break;
    case WM_VSCROLL:
        if (m_VScroll.m_hWnd)
            m_nTopRow = m_VScroll.GetPos();
        break;
    case WM_LBUTTONDOWN: {
        // The cast to int16_t keeps the sign: 0xFFFB becomes -5 and not 65531, so a point left of
        // or above the window fails the range test below. Subtracting the draw origin gives dots
        // inside the chip area.
        const int32_t x = static_cast<int16_t>(LoWord(static_cast<uintptr_t>(lParam))) - m_nDrawLeft;
        const int32_t y = static_cast<int16_t>(HiWord(static_cast<uintptr_t>(lParam))) - m_nDrawTop;
        if (x >= 0 && y >= 0 && x < m_nDrawWidth && y < m_nDrawHeight)
            PickAt(x, y);
        break;
    }
    default: return result;
    }
    // Reached by the cases that break: size, scroll and left press. Other messages have returned
    // the base result without a repaint.
    OnPaint();
    return 1;
}

// ---------------------------------------------------------------- settings

cDlgWorldMapSettings::cDlgWorldMapSettings(QWidget* parent, cWindowRegistry* registry, cWorldMap& map,
                                           IEditorImages* images)
    : cBoundDialog((RegisterWorldMapResources(), IDD_WORLD_SETTINGS), nullptr, 1, registry), m_nWidth(map.m_nWidth),
      m_nHeight(map.m_nHeight), m_Map(map), m_pImages(images)
{
    m_hParentWnd = parent;
    m_bLiveReadBack = 0;
    // Width and height are bound to the dialog's own copies because a new size has to go through
    // SetSize, which Accept calls. The other fields are bound straight to the map.
    m_cgWidth.m_Bind.Set(kWidthEdit, &m_nWidth, 20, 200, kWidthSpin, 1);
    m_cgHeight.m_Bind.Set(kHeightEdit, &m_nHeight, 15, 150, kHeightSpin, 1);
    // The limits of the start cell are those of the largest map, 200 by 150, and not of the size
    // now entered. After OK RunSettings calls Validate on the map.
    m_cgStartX.m_Bind.Set(kStartXEdit, &map.m_nStartX, 0, 199, kStartXSpin, 1);
    m_cgStartY.m_Bind.Set(kStartYEdit, &map.m_nStartY, 0, 149, kStartYSpin, 1);
    m_cgColour.m_Bind.Set(kColourEdit, &map.m_nBackColor, 16, 207, kColourSpin, 1);
    m_cgUsePicture.m_Bind.Set(kUsePicture, &map.m_bBackPicture);
    m_cgPicture.m_Bind.Set(kPictureText, &map.m_strBackPicture, kMaxPath, 0);
}

void cDlgWorldMapSettings::OnInitDialog()
{
    cBoundDialog::OnInitDialog();
    AttachCtrl(this, m_cgWidth);
    AttachCtrl(this, m_cgHeight);
    AttachCtrl(this, m_cgStartX);
    AttachCtrl(this, m_cgStartY);
    AttachCtrl(this, m_cgColour);
    AttachCtrl(this, m_cgUsePicture);
    AttachCtrl(this, m_cgPicture);
    // The controls must be attached before they can be filled, and ShowColour reads the colour
    // edit, so it has to follow the fill.
    DataToControls();
    ShowColour();
    m_bInitialized = 1;
}

void cDlgWorldMapSettings::ShowColour()
{
    auto* sample = m_hWnd ? qobject_cast<QLabel*>(GetDlgItem(m_hWnd, kColourSample)) : nullptr;
    if (!sample)
        return;
    QPixmap colour(32, 32);
    // Takes the number from the edit once that is attached, so the sample follows typing before
    // OK; until then it shows the map's colour.
    colour.fill(TableColour(m_cgColour.m_Ctrl.m_hWnd ? m_cgColour.m_Ctrl.GetValue() : m_Map.m_nBackColor));
    sample->setPixmap(colour);
}

void cDlgWorldMapSettings::Browse()
{
    std::string chosen;
    if (!OpenFileDialog(m_hWnd, chosen, "BitmapFile ( *.bmp )\0*.bmp\0\0", "bmp\\",
                        "\x94w\x8Ci\x89\xE6\x91\x9C\x82\xCC\x91I\x91\xF0", "bmp", 0))  // 背景画像の選択
        return;
    // A path that can't be made relative is dropped and the old text stays. One that can loses a
    // leading ".\", so ".\bmp\a.bmp" becomes "bmp\a.bmp". The result goes into the edit alone; the
    // map gets it in Accept.
    if (!MakeRelativePath(chosen))
        return;
    if (chosen.rfind(".\\", 0) == 0)
        chosen.erase(0, 2);
    if (!ChosenPathFits(m_hWnd, chosen, kMaxPath - 1))
        return;
    m_cgPicture.m_Ctrl.SetTextString(chosen);
}

void cDlgWorldMapSettings::Accept()
{
    // Must come first: it fills m_nWidth and m_nHeight, which SetSize uses, and the picture name
    // that is tested next.
    ControlsToData();
    m_Map.SetSize(m_nWidth, m_nHeight);
    // The picture is loaded again on each OK with a name, changed or not. With an empty name the
    // slot is left as it was, and m_bBackPicture decides whether the map draws it.
    if (!m_Map.m_strBackPicture.empty() && m_pImages) {
        const auto descs = EditorBitmapDescs(std::string(), m_Map.m_strBackPicture);
        m_pImages->LoadSlot(kSlotWorldBack, descs[kSlotWorldBack]);
    }
    Close(IDOK);
}

void cDlgWorldMapSettings::OnOwnCommand(WPARAM wParam, LPARAM)
{
    const uint16_t id = LoWord(wParam);
    // Tested before the click filter because it is a change notice, not a click. It keeps the
    // sample in step with the number.
    if (id == kColourEdit && HiWord(wParam) == EN_CHANGE) {
        ShowColour();
        return;
    }
    if (HiWord(wParam) != BN_CLICKED)
        return;
    switch (id) {
    case kOk: Accept(); break;
    // Closes without ControlsToData, so what was entered is not copied from the controls. The
    // answer 0 is not IDOK, and RunSettings then leaves out its work after OK.
    case kCancel: Close(0); break;
    case kPictureBrowse: Browse(); break;
    default: break;
    }
}

LRESULT cDlgWorldMapSettings::DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        Close(0);
        return 1;
    }
    return cBoundDialog::DialogProc(window, message, wParam, lParam);
}

// ---------------------------------------------------------------- window

cWorldMapWindow* WorldMapWindow()
{
    return g_worldMapWindow;
}

// The initialisers dereference context.project, so a project must be loaded, and
// OpenWorldMapWindow checks that. The window and m_Edit keep references into the project, which
// therefore has to outlive them.
cWorldMapWindow::cWorldMapWindow(const EditorContext& context)
    : cDialog((RegisterWorldMapResources(), IDD_WORLD_MAP), nullptr, 1, context.registry), m_Context(context),
      m_Project(*context.project), m_State(context.project->worldMapState),
      m_Edit(context.project->worldMapState, context.project->worldMap)
{
    m_hParentWnd = static_cast<QWidget*>(context.mainWindow);
    const cWindowPlacement& place = m_Project.config.m_Placements[cEditConfig::kWorldMapWindow];
    int32_t width = kMaxClientWidth, height = kMaxClientHeight;
    // A stored size is held within the limits, at least 192 by 160. Without a stored placement the
    // window opens at the main window's corner in its largest size.
    if (place.m_bValid) {
        m_nReqX = place.m_nX;
        m_nReqY = place.m_nY;
        width = std::clamp(place.m_nWidth, 192, kMaxClientWidth);
        height = std::clamp(place.m_nHeight, 160, kMaxClientHeight);
    } else if (m_hParentWnd) {
        m_nReqX = m_hParentWnd->x();
        m_nReqY = m_hParentWnd->y();
    }
    SetFrameParams(width, height, 192, 160, kMaxClientWidth, kMaxClientHeight, WS_CAPTION | WS_THICKFRAME, 1, 1, 1, 3);
    // Each opening starts with no unsaved changes; the presses and commands that follow set the
    // flag.
    Modified() = 0;
}

cWorldMapWindow::~cWorldMapWindow()
{
    // The palettes go first, because their callbacks capture this window and would otherwise be
    // left pointing at a destroyed object.
    DestroyPalettes();
    DeleteDialog(m_pSettings);
    Destroy();
    if (g_worldMapWindow == this)
        g_worldMapWindow = nullptr;
}

// Hands out the project's own flag by reference, so that callers can set it and SaveWorldMap and
// CloseWorldMap can change it in place.
int32_t& cWorldMapWindow::Modified()
{
    return m_Project.state.m_bWorldMapModified;
}

WorldPenOptions cWorldMapWindow::PenOptions() const
{
    // Read from the configuration at each use, so a change of the options counts from the next
    // press.
    return WorldPenOptionsOf(m_Project.config);
}

// Built anew for each use, because the owner and the default position depend on where the window
// is now. The callbacks capture this window, so whatever keeps the struct must be gone before the
// window is.
WorldEventUi cWorldMapWindow::EventUi()
{
    WorldEventUi ui;
    ui.map = &m_Project.worldMap;
    ui.state = &m_State;
    ui.config = &m_Project.config;
    ui.commonVarNames = &m_Project.commonVarNames;
    ui.registry = m_pWindowRegistry;
    ui.owner = m_hWnd;
    if (m_hWnd) {
        // Places the palette at the right edge of the drawing area: a window at x = 100 with draw
        // left 4 and width 640 gives 744.
        ui.defaultX = m_hWnd->x() + m_nDrawLeft + m_nDrawWidth;
        ui.defaultY = m_hWnd->y() + 10;
    }
    ui.changed = [this] { Modified() = 1; };
    ui.redrawMap = [this] { Repaint(); };
    return ui;
}

void cWorldMapWindow::BuildMenu()
{
    auto* bar = new QMenuBar(m_hWnd);
    bar->setObjectName(QString::number(IDM_WORLD_MAP));
    bar->setNativeMenuBar(false);
    const MenuResource* menu = FindMenuResource(IDM_WORLD_MAP);
    // The menu pointer is part of the loop condition, so a resource that isn't found leaves an
    // empty bar.
    for (size_t i = 0; menu && i < menu->size(); ++i)
        if (QMenu* popup = LoadMenuPopup(IDM_WORLD_MAP, static_cast<int>(i), m_hWnd)) {
            // QWidget::setParent resets the window flags unless they are passed. Handing back the
            // popup's own flags keeps it a popup window instead of a plain child drawn in the bar.
            popup->setParent(bar, popup->windowFlags());
            bar->addMenu(popup);
        }
    m_hMenu = bar;
}

void cWorldMapWindow::BuildToolbar()
{
    auto* toolbar = new QToolBar(m_hWnd);
    toolbar->setIconSize(QSize(16, 15));
    m_hToolbar = toolbar;
    ToolButton standard[5];
    standard[0].Set(8, kCmdWorldSaveButton, TBSTATE_ENABLED, TBSTYLE_BUTTON,
                    "\x8F\xE3\x8F\x91\x82\xAB\x95\xDB\x91\xB6");  // 上書き保存
    standard[1].Set(0, 0, 0, TBSTYLE_SEP, nullptr);
    standard[2].Set(3, kCmdWorldUndoButton, TBSTATE_ENABLED, TBSTYLE_BUTTON, "\x8C\xB3\x82\xC9\x96\xDF\x82\xB7");  // 元に戻す
    standard[3].Set(4, kCmdWorldRedoButton, TBSTATE_ENABLED, TBSTYLE_BUTTON, "\x82\xE2\x82\xE8\x92\xBC\x82\xB5");  // やり直し
    standard[4].Set(0, 0, 0, TBSTYLE_SEP, nullptr);
    AddStdToolButtons(standard, 5);
    // Check buttons for the two palette modes. UpdateModeChecks sets both after a change, so one
    // of them is down at a time.
    ToolButton modes[2];
    // The literal is broken before letters such as b because a \x escape swallows each hex digit
    // that follows: \x83b would be read as one number.
    modes[0].Set(0, kCmdWorldChipMode, TBSTATE_ENABLED, TBSTYLE_CHECK,
                 "\x83}\x83" "b\x83v\x83`\x83" "b\x83v\x83p\x83\x8C\x83" "b\x83g");  // マップチップパレット
    modes[1].Set(1, kCmdWorldEventMode, TBSTATE_ENABLED, TBSTYLE_CHECK,
                 "\x83" "C\x83x\x83\x93\x83g\x83p\x83\x8C\x83" "b\x83g");  // イベントパレット
    AddToolButtons(modes, 2, "e_bmp\\ToolBar_WorldPalette.bmp");
}

void cWorldMapWindow::OnInitDialog()
{
    cDialog::OnInitDialog();
    auto* status = new QStatusBar(m_hWnd);
    status->setObjectName(QString::number(1));
    status->setSizeGripEnabled(true);
    m_hStatusBar = status;
    BuildMenu();
    BuildToolbar();
    m_pSurface = new WorldSurface(m_hWnd);
    m_hWnd->setMouseTracking(true);
    // The menu and the toolbar have to exist before their checks and enabled states can be set.
    UpdateModeChecks();
    UpdateUndoStates();
    AddAccelerator(nullptr, 105);
    m_pPopup = LoadMenuPopup(IDM_WORLD_POPUP, 0, m_hWnd);
    m_bInitialised = 1;
    m_bInteractive = 1;
    // Runs Layout at once, so the drawing area and scroll ranges are ready before a palette is
    // placed beside them. The flags above come first because OnPaint does nothing without
    // m_bInitialised.
    SendMessage(m_hWnd, WM_SIZE, 0, MakeLParam(m_hWnd->width(), m_hWnd->height()));
    SetPaletteMode(m_State.m_nPaletteMode);
}

void cWorldMapWindow::Layout()
{
    if (!m_pSurface)
        return;
    m_pSurface->setGeometry(m_nDrawLeft, m_nDrawTop, std::max(m_nDrawWidth, 0), std::max(m_nDrawHeight, 0));
    // The status bar goes below the horizontal scroll bar, so that bar's height is added to the
    // bottom of the drawing area.
    if (m_hStatusBar)
        m_hStatusBar->setGeometry(0, m_nDrawTop + m_nDrawHeight + GetSystemMetrics(SM_CYHSCROLL), m_rcClient.right,
                                  StatusBarHeight);
    const cWorldMap& map = m_Project.worldMap;
    // By the Win32 rule a bar stops at maximum - page + 1. A map of 100 columns in a 640-dot view
    // has maximum 99 and page 20, so the last first column is 80 and column 99 sits at the right
    // edge.
    const WorldScroll columns = WorldMapScroll(map.m_nWidth, m_nDrawWidth);
    const WorldScroll rows = WorldMapScroll(map.m_nHeight, m_nDrawHeight);
    if (m_HScroll.m_hWnd) {
        m_HScroll.SetRange(columns.minimum, columns.maximum);
        m_HScroll.SetPage(columns.page);
    }
    if (m_VScroll.m_hWnd) {
        m_VScroll.SetRange(rows.minimum, rows.maximum);
        m_VScroll.SetPage(rows.page);
    }
    // The new range or page may have moved the bars, so the first cell is read back from them and
    // not kept from before.
    TakeScrollPosition();
}

void cWorldMapWindow::TakeScrollPosition()
{
    m_nFirstColumn = m_HScroll.m_hWnd ? m_HScroll.GetPos() : 0;
    m_nFirstRow = m_VScroll.m_hWnd ? m_VScroll.GetPos() : 0;
}

void cWorldMapWindow::OnPaint()
{
    if (!m_bInitialised || !m_pSurface || Painter())
        return;
    const QSize size(std::max(m_nDrawWidth, 1), std::max(m_nDrawHeight, 1));
    if (m_Back.size() != size)
        m_Back = QImage(size, QImage::Format_RGB32);
    PaintWorldMap(m_Back, m_Project.worldMap, m_State, m_nFirstColumn, m_nFirstRow, m_Cursor);
    ShowImageOnLabel(static_cast<QLabel*>(m_pSurface), m_Back);
    // The text is set only when it differs from the one shown, so a repaint with the cursor on the
    // same cell leaves the status bar alone.
    const QString text = SjisToQString(WorldCursorText(m_Cursor.column, m_Cursor.row));
    if (auto* status = qobject_cast<QStatusBar*>(m_hStatusBar); status && status->currentMessage() != text)
        status->showMessage(text);
}

// The buttons carry their command id as object name. QAction::setChecked doesn't emit triggered,
// so setting the check here is not a click by the user.
void cWorldMapWindow::CheckToolbar(uint16_t id, bool check)
{
    if (m_hToolbar)
        for (QAction* action : m_hToolbar->actions())
            if (action->objectName() == QString::number(id))
                action->setChecked(check);
}

void cWorldMapWindow::UpdateUndoStates()
{
    EnableCommandActions(m_hMenu, m_hToolbar, kCmdWorldUndoButton, m_Edit.CanUndo());
    EnableCommandActions(m_hMenu, m_hToolbar, kCmdWorldRedoButton, m_Edit.CanRedo());
}

void cWorldMapWindow::UpdateModeChecks()
{
    // Mode 0 is chips and any other value counts as events, the same split that SetPaletteMode and
    // Mouse make.
    const bool chips = m_State.m_nPaletteMode == 0;
    CheckToolbar(kCmdWorldChipMode, chips);
    CheckToolbar(kCmdWorldEventMode, !chips);
    CheckMenu(kCmdWorldChipModeMenu, chips ? 1 : 0);
    CheckMenu(kCmdWorldEventModeMenu, chips ? 0 : 1);
}

// Closes both kinds whatever the mode. The rest of the window tells the modes' palettes apart by
// m_pChipPalette being null, so that pointer must not outlive its dialog.
void cWorldMapWindow::DestroyPalettes()
{
    DeleteDialog(m_pChipPalette);
    CloseWorldEventPalette();
}

void cWorldMapWindow::SetPaletteMode(int32_t mode)
{
    // Has to precede the new palette: it puts away the old mode's pen and loads the other one, and
    // the palette then opens showing the right selection. OnInitDialog passes the mode already
    // set, just to get the palette made.
    m_Edit.SetPaletteMode(mode);
    DestroyPalettes();
    if (m_State.m_nPaletteMode == 0) {
        const int32_t x = m_hWnd ? m_hWnd->x() + m_nDrawLeft + m_nDrawWidth : 0;
        const int32_t y = m_hWnd ? m_hWnd->y() + 10 : 0;
        m_pChipPalette = new (std::nothrow) cDlgChipPlt(m_pWindowRegistry, m_Project.worldMap, m_State,
                                                        m_Project.config, x, y, [this] { Repaint(); });
        if (!m_pChipPalette) {
            ReportOutOfMemory();
            return;
        }
        m_pChipPalette->m_hParentWnd = m_hWnd;
        m_pChipPalette->Create(0, 1);
    } else {
        OpenWorldEventPalette(EventUi());
    }
    PlacePalette();
    UpdateModeChecks();
    Repaint();
}

void cWorldMapWindow::PlacePalette()
{
    cDialog* palette = Palette();
    const int slot = m_pChipPalette ? cEditConfig::kWorldMapChipPalette : cEditConfig::kWorldMapEventPalette;
    // A valid stored placement is left alone, since the palette has already taken it; otherwise it
    // is set beside the window.
    if (!m_hWnd || !palette || !palette->m_hWnd || m_Project.config.m_Placements[slot].m_bValid)
        return;
    PlaceBeside(palette->m_hWnd, m_hWnd, 10);
}

void cWorldMapWindow::AfterPen()
{
    // A stroke or a pick can change the selection that the palette shows, so it is drawn again.
    // The map itself is not: callers must end in Repaint, as DialogProc and OnCommand do.
    if (m_pChipPalette)
        m_pChipPalette->OnPaint();
    else
        RefreshWorldEventPalette();
    UpdateUndoStates();
}

void cWorldMapWindow::PreparePopup()
{
    // Called even when there is no menu, because it also records the cell. The popup's commands
    // act on that cell later, when m_Cursor may have moved on.
    const WorldPopupEnables enables = m_Edit.OpenPopup(m_Cursor.column, m_Cursor.row);
    if (!m_pPopup)
        return;
    for (const auto& [id, enabled] : WorldPopupStates(enables))
        if (QAction* action = FindMenuAction(m_pPopup, id))
            action->setEnabled(enabled);
}

void cWorldMapWindow::Mouse(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    const int32_t x = static_cast<int16_t>(LoWord(static_cast<uintptr_t>(lParam))) - m_nDrawLeft;
    const int32_t y = static_cast<int16_t>(HiWord(static_cast<uintptr_t>(lParam))) - m_nDrawTop;
    // Tested on the raw point, since WorldCursorAt clamps: a press on a scroll bar would otherwise
    // count as one on the edge cell.
    const bool inside = x >= 0 && y >= 0 && x < m_nDrawWidth && y < m_nDrawHeight;
    m_Cursor = WorldCursorAt(x, y, m_nDrawWidth, m_nDrawHeight, m_nFirstColumn, m_nFirstRow);
    const WorldEventUi ui = EventUi();
    const WorldEventDialog dialog = [ui](cWorldMapEvent& event) { return EditWorldEvent(event, ui); };
    const bool chips = m_State.m_nPaletteMode == 0;
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (!inside)
            return;
        // The press itself sets the flag; PenDown's answer is not used.
        Modified() = 1;
        m_bPenDown = 1;
        m_Edit.PenDown(m_Cursor.column, m_Cursor.row, PenOptions(), dialog);
        AfterPen();
        break;
    case WM_MOUSEMOVE:
        // A drag draws only if its press began inside, which m_bPenDown remembers. The MK_LBUTTON
        // bit guards against a release that never arrived here. PenMove takes no undo step, so the
        // whole drag goes back with one undo.
        if (m_bPenDown && (wParam & 0x0001) && inside) {
            m_Edit.PenMove(m_Cursor.column, m_Cursor.row, PenOptions(), dialog);
            AfterPen();
        }
        break;
    case WM_LBUTTONUP: m_bPenDown = 0; break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        if (!inside)
            return;
        Modified() = 1;
        if (chips)
            m_Edit.StartPick(m_Cursor.column, m_Cursor.row);
        break;
    case WM_RBUTTONUP:
        if (chips) {
            // OnFrame may have ended or cancelled the pick already. No test for inside is needed,
            // as the cursor is clamped and the pick then ends on an edge cell.
            if (m_State.m_bPickActive) {
                m_Edit.EndPick(m_Cursor.column, m_Cursor.row);
                if (m_pChipPalette)
                    m_pChipPalette->OnPaint();
            }
        } else if (!(wParam & 0x0001) && inside) {
            // The popup opens on release, and not while the left button is still held. The menu is
            // placed by the surface, since x and y are counted from its corner; exec returns once
            // the menu is closed.
            PreparePopup();
            if (m_pPopup && m_pSurface)
                m_pPopup->exec(m_pSurface->mapToGlobal(QPoint(x, y)));
        }
        break;
    default: break;
    }
}

// The editor's idle loop calls this. It moves the cell frame and looks after a pick whose mouse
// has left the drawing area, where the mouse messages are not enough.
void cWorldMapWindow::OnFrame()
{
    if (!m_bInitialised || !m_hWnd)
        return;
    UpdateMouse(1, 7);
    const bool outside = m_Mouse.x < 0 || m_Mouse.y < 0 || m_Mouse.x >= m_nDrawWidth || m_Mouse.y >= m_nDrawHeight;
    const WorldCursor before = m_Cursor;
    const int32_t pickBefore = m_State.m_bPickActive;
    m_Cursor = WorldCursorAt(m_Mouse.x, m_Mouse.y, m_nDrawWidth, m_nDrawHeight, m_nFirstColumn, m_nFirstRow);
    // Outside the view a pick has three ways on. A new right press cancels it; a release, or a
    // button found up, ends it on the clamped edge cell; a button still held scrolls the map and
    // keeps the pick going.
    if (m_State.m_bPickActive && outside) {
        if (m_Mouse.rightPressed) {
            m_Edit.CancelPick();
        } else if (m_Mouse.rightReleased || !m_Mouse.rightDown) {
            m_Edit.EndPick(m_Cursor.column, m_Cursor.row);
            if (m_pChipPalette)
                m_pChipPalette->OnPaint();
        } else {
            DragScroll(nullptr, nullptr);
            TakeScrollPosition();
            // The scroll changed the first cell, so the cell under the same mouse point is a new
            // one: with the mouse past the right edge of a 640-dot view, first column 4 instead of
            // 3 makes it 23 instead of 22.
            m_Cursor = WorldCursorAt(m_Mouse.x, m_Mouse.y, m_nDrawWidth, m_nDrawHeight, m_nFirstColumn, m_nFirstRow);
            Repaint();
            return;
        }
    }
    // Only a change is drawn: a repaint every tick would keep the idle loop busy.
    if (m_Cursor.column != before.column || m_Cursor.row != before.row || m_State.m_bPickActive != pickBefore)
        Repaint();
}

// The chip palette if there is one, else the event palette, else null, so callers have to test the
// answer.
cDialog* cWorldMapWindow::Palette() const
{
    return m_pChipPalette ? static_cast<cDialog*>(m_pChipPalette) : WorldEventPaletteWindow();
}

bool cWorldMapWindow::Minimised() const
{
    return m_bInitialised && m_hWnd && m_hWnd->isMinimized();
}

void cWorldMapWindow::ShowPalette(bool show)
{
    if (cDialog* palette = Palette())
        palette->Show(show ? 1 : 0);
}

void cWorldMapWindow::Restore()
{
    if (m_hWnd)
        m_hWnd->showNormal();
    // The palette is a window of its own and has to be shown separately.
    ShowPalette(true);
}

void cWorldMapWindow::Focus()
{
    if (m_hWnd) {
        m_hWnd->activateWindow();
        m_hWnd->setFocus();
    }
}

void cWorldMapWindow::RunSettings()
{
    cDialog* palette = Palette();
    // The map window and its palette are hidden and disabled while the settings are open. Both are
    // brought back at the end, after OK and cancel alike.
    Show(0);
    Enable(0);
    if (palette) {
        palette->Show(0);
        palette->Enable(0);
    }
    DeleteDialog(m_pSettings);
    m_pSettings = new (std::nothrow) cDlgWorldMapSettings(m_hWnd, m_pWindowRegistry, m_Project.worldMap, m_Context.images);
    if (!m_pSettings) {
        ReportOutOfMemory();
        return;
    }
    // Runs until the dialog closes. The result is kept in a variable because the dialog is deleted
    // before it is looked at.
    const int32_t result = m_pSettings->DoModal(0);
    DeleteDialog(m_pSettings);
    if (result == IDOK) {
        m_Project.worldMap.Validate();
        // The map may have a new size, so Layout has to set the scroll ranges again, and the size
        // message gets it called.
        SendMessage(m_hWnd, WM_SIZE, 0, MakeLParam(m_hWnd->width(), m_hWnd->height()));
        AfterPen();
        // Steps taken before the new settings must not be restored over the new map. AfterPen set
        // the buttons while those steps still existed, which is why UpdateUndoStates follows once
        // more.
        m_Edit.ClearUndo();
        UpdateUndoStates();
        Modified() = 1;
    }
    Show(1);
    Enable(1);
    // Asked for again, so that a pointer from before the modal dialog is not reused.
    palette = Palette();
    if (palette) {
        palette->Show(1);
        palette->Enable(1);
    }
}

void cWorldMapWindow::ConfirmClear(bool chips)
{
    const char* const question = chips ? "\x91S\x82\xC4\x82\xCC\x83}\x83" "b\x83v\x83`\x83" "b\x83v\x82\xF0\x83N\x83\x8A\x83" "A\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H"  // 全てのマップチップをクリアしますか？
                                       : "\x91S\x82\xC4\x82\xCC\x83" "C\x83x\x83\x93\x83g\x82\xF0\x83N\x83\x8A\x83" "A\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";  // 全てのイベントをクリアしますか？
    const char* const title = "\x83" "f\x81[\x83^\x83N\x83\x8A\x83" "A\x82\xCC\x8Am\x94" "F";  // データクリアの確認
    // Any answer but Yes, closing the box included, leaves the map as it is.
    if (MessageBoxes().Show(m_hWnd, question, title, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (chips)
        m_Edit.ClearChips();
    else
        m_Edit.ClearEvents();
    Modified() = 1;
    AfterPen();
}

void cWorldMapWindow::OnCommand(WPARAM wParam, LPARAM lParam)
{
    cDialog::OnCommand(wParam, lParam);
    const WorldEventUi ui = EventUi();
    const WorldEventDialog dialog = [ui](cWorldMapEvent& event) { return EditWorldEvent(event, ui); };
    // Set by the cases whose map change is reported after the switch. Settings and the two clears
    // set the modified flag themselves, and saving passes it to SaveWorldMap.
    bool changed = false;
    switch (LoWord(wParam)) {
    case kCmdWorldSave:
    case kCmdWorldSaveButton: SaveWorldMap(m_Project.worldMap, Modified(), m_hWnd); break;
    case kCmdWorldUndo:
    case kCmdWorldUndoButton:
        m_Edit.Undo();
        // Going back also counts as a change: after a save, an undo makes the map differ from its
        // file.
        changed = true;
        break;
    case kCmdWorldRedo:
    case kCmdWorldRedoButton:
        m_Edit.Redo();
        changed = true;
        break;
    case kCmdWorldExit:
        // Posted: the close destroys the menu whose item is still being handled.
        PostMessage(m_hWnd, WM_CLOSE, 0, 0);
        return;
    case kCmdWorldSettings: RunSettings(); break;
    case kCmdWorldClearChips: ConfirmClear(true); break;
    case kCmdWorldClearEvents: ConfirmClear(false); break;
    case kCmdWorldChipMode:
    case kCmdWorldChipModeMenu:
        SetPaletteMode(0);
        // A new palette can take the activation, so it is given back to the map window.
        if (m_hWnd)
            m_hWnd->activateWindow();
        break;
    case kCmdWorldEventMode:
    case kCmdWorldEventModeMenu:
        SetPaletteMode(1);
        if (m_hWnd)
            m_hWnd->activateWindow();
        break;
    case kCmdWorldEdit: changed = m_Edit.PopupEdit(dialog); break;
    case kCmdWorldNew:
        m_Edit.PopupNew(PenOptions(), dialog);
        changed = true;
        break;
    case kCmdWorldCut:
    case kCmdWorldCopy:
        if (const cWorldMapEvent* event = m_Edit.PopupEvent()) {
            // The clipboard takes the event first, because the pointer leads into the map and a
            // cut may remove what it points at. A copy answers false, as the map stays the same.
            SetWorldEventPaletteClipboard(*event);
            changed = LoWord(wParam) == kCmdWorldCut ? m_Edit.PopupCut() : (m_Edit.PopupCopy(), false);
        }
        break;
    case kCmdWorldPaste: changed = m_Edit.PopupPaste(PenOptions()); break;
    case kCmdWorldDelete: changed = m_Edit.PopupDelete(); break;
    default: break;
    }
    if (changed) {
        Modified() = 1;
        AfterPen();
    }
    Repaint();
}

void cWorldMapWindow::Closed()
{
    // Lets the closing work run once, even if the destroy message comes again.
    if (m_bClosed)
        return;
    m_bClosed = 1;
    if (m_hWnd) {
        m_Project.config.m_Placements[cEditConfig::kWorldMapWindow].Set(m_hWnd->x(), m_hWnd->y(), m_nDrawWidth,
                                                                         m_nDrawHeight);
        SaveEditConfig(m_Project.config);
    }
    m_Edit.ClearUndo();
    DestroyPalettes();
    // From here on OnPaint and OnFrame return at once, so neither works on a window that is going
    // away.
    m_bInitialised = 0;
    // Undoes what OpenWorldMapWindow did to the other windows. With the worldMapMode callback that
    // is left to it; without one they are shown and enabled directly.
    if (m_Context.worldMapMode) {
        m_Context.worldMapMode(false);
    } else {
        if (m_Context.showWindows)
            m_Context.showWindows();
        if (m_pWindowRegistry)
            m_pWindowRegistry->EnableAll(1);
    }
}

LRESULT cWorldMapWindow::DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        // Comes before the base handler because Closed still reads the window's position for the
        // stored placement.
        Closed();
        const LRESULT result = cDialog::DialogProc(window, message, wParam, lParam);
        // The surface is a child of the window and goes with it. The null pointer is what Layout,
        // OnPaint and Mouse test for.
        m_pSurface = nullptr;
        m_pPopup = nullptr;  // the window's child
        return result;
    }
    if (message == WM_CLOSE) {
        // CloseWorldMap asks about unsaved changes, and false keeps the window open. The message
        // counts as handled either way, so the base never closes the window by itself.
        if (CloseWorldMap(m_Project.worldMap, Modified(), m_hWnd))
            Destroy();
        return 1;
    }
    if (message == WM_SYSCOMMAND && wParam == SC_MINIMIZE)
        return 1;
    const LRESULT base = cDialog::DialogProc(window, message, wParam, lParam);
    if (window != m_hWnd)
        return base;
    switch (message) {
    case WM_SIZE: Layout(); break;
    case WM_HSCROLL:
    case WM_VSCROLL: TakeScrollPosition(); break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK: Mouse(message, wParam, lParam); break;
    default: return base;
    }
    // Reached by the size, scroll and mouse cases. Messages in the default case return earlier, so
    // they don't each cause a repaint.
    Repaint();
    return 1;
}

// ---------------------------------------------------------------- opening

void OpenWorldMapWindow(EditorContext& context)
{
    if (!context.project)
        return;
    if (g_worldMapWindow) {
        // Three states are possible: an open window is brought to the front, an object whose
        // window was closed is deleted and built anew, and with no object the work starts below.
        if (g_worldMapWindow->m_hWnd) {
            g_worldMapWindow->m_hWnd->activateWindow();
            return;
        }
        DeleteDialog(g_worldMapWindow);
    }
    // Reset before the window is made, because its OnInitDialog reads the palette mode and pen
    // from this state.
    context.project->worldMapState.Reset(&context.project->worldMap);
    if (context.registry) {
        // The other windows are hidden and disabled before the map window exists. It gets the same
        // registry, so doing this later could hide it as well.
        context.registry->ShowAll(0);
        context.registry->EnableAll(0);
    }
    g_worldMapWindow = new (std::nothrow) cWorldMapWindow(context);
    if (!g_worldMapWindow) {
        ReportOutOfMemory();
        return;
    }
    g_worldMapWindow->Create(0, 1);
    // The first placing came from OnInitDialog while Create was still at work; this one uses the
    // window as Create left it.
    g_worldMapWindow->PlacePalette();
    if (context.worldMapMode)
        context.worldMapMode(true);
    g_worldMapWindow->Focus();
}

namespace {

// Connects the editor's list of windows to the global map window. It keeps no state, so the idle,
// frame and close calls all look at g_worldMapWindow afresh.
class WorldMapWindowsEntry : public IEditorWindow {
public:
    bool Handles(uint16_t command) const override
    {
        return command == IDM_BMP_CONVERT || command == IDM_WORLD_MAP_OPEN;
    }
    void OnCommand(uint16_t command, EditorContext& context) override
    {
        if (command == IDM_BMP_CONVERT)
            RunBitmapConvertTool(context);
        else if (command == IDM_WORLD_MAP_OPEN)
            OpenWorldMapWindow(context);
    }
    void OnIdle(EditorContext&) override
    {
        if (g_worldMapWindow)
            g_worldMapWindow->OnFrame();
    }
    bool WantsFrames(const EditorContext&) const override
    {
        return g_worldMapWindow && g_worldMapWindow->WantsFrames();
    }
    bool OnClose(EditorContext&) override
    {
        if (g_worldMapWindow && g_worldMapWindow->m_hWnd) {
            // SendMessage returns after the close has been handled. If m_hWnd is still set, the
            // user chose Cancel or the save failed, and false keeps the editor open. Otherwise the
            // object left over is deleted below.
            SendMessage(g_worldMapWindow->m_hWnd, WM_CLOSE, 0, 0);
            if (g_worldMapWindow->m_hWnd)
                return false;
        }
        DeleteDialog(g_worldMapWindow);
        return true;
    }
};

}  // namespace

void RegisterWorldMapWindows(cEditorWindows& windows)
{
    // The list takes ownership of the entry through the unique_ptr.
    windows.Register(std::make_unique<WorldMapWindowsEntry>());
}
