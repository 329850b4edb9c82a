/*
 * Runs one palette window: a scrolling grid of block, character or item images with a menu bar,
 * pen and click-mode buttons, a popup menu and a status line. DialogProc and OnCommand take the
 * input, cPaletteModel changes the list, and OnPaint redraws the grid from it. The pen tool, click
 * mode, selection and held copy live in the project's shared state, so the common and stage
 * windows of one kind pass changes on to each other through Other(). After a change to the list,
 * UpdateScroll must run before OnPaint, because the height limit and top row depend on the entry
 * count.
 */
#include "palette/PaletteWindow.h"

#include "MenuRegistry.h"
#include "app/EditorStartup.h"
#include "dialogs/InputDialogs.h"
#include "framework/FormatString.h"
#include "lists/ListResources.h"
#include "palette/DataMoveDialog.h"
#include "palette/EditModel.h"
#include "palette/PaletteKinds.h"
#include "view/EditorImages.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QToolBar>

#include <algorithm>

namespace {

constexpr uint32_t VK_F7_KEY = 0x76;
// Eight columns of 32 dots; the scroll bar is added to the right of this.
constexpr int32_t kClientWidth = 256;
constexpr int32_t kMaxClientHeight = 960;

// Shift-JIS bytes, first by palette (common, stage), then by kind. A letter A to F or a digit
// after a hex escape has to be escaped as well, as in \x83\x41, or the compiler would read it as
// part of the previous escape.
const char* const kTitles[2][3] = {
    {"[\x83R\x83\x82\x83\x93]\x83u\x83\x8D\x83\x62\x83N\x83p\x83\x8C\x83\x62\x83g" /* [コモン]ブロックパレット */,
     "[\x83R\x83\x82\x83\x93]\x83L\x83\x83\x83\x89\x83p\x83\x8C\x83\x62\x83g" /* [コモン]キャラパレット */,
     "[\x83R\x83\x82\x83\x93]\x83\x41\x83\x43\x83\x65\x83\x80\x83p\x83\x8C\x83\x62\x83g" /* [コモン]アイテムパレット */},
    {"[\x83X\x83\x65\x81\x5B\x83W]\x83u\x83\x8D\x83\x62\x83N\x83p\x83\x8C\x83\x62\x83g" /* [ステージ]ブロックパレット */,
     "[\x83X\x83\x65\x81\x5B\x83W]\x83L\x83\x83\x83\x89\x83p\x83\x8C\x83\x62\x83g" /* [ステージ]キャラパレット */,
     "[\x83X\x83\x65\x81\x5B\x83W]\x83\x41\x83\x43\x83\x65\x83\x80\x83p\x83\x8C\x83\x62\x83g" /* [ステージ]アイテムパレット */},
};

// The position in the array is the pen tool number kept in the state, so this order must match the
// tips in OnInitDialog and the mapping in OnCommand.
const uint16_t kPenButtons[5] = {ID_PEN_NORMAL, ID_PEN_LINE, ID_PEN_RECT, ID_PEN_FILL, ID_PEN_EDIT};
const uint16_t kClickButtons[2] = {ID_CLICK_EDIT, ID_CLICK_MENU};

const char* const kCountCaption = "\x83\x66\x81\x5B\x83\x5E\x90\x94";  // データ数

// The two palettes of a kind have neighbouring slots: kind 2 with palette 1 gives the base plus 5.
int32_t PlacementSlot(int32_t palette, int32_t kind)
{
    return cEditConfig::kCommonBlockPalette + kind * 2 + palette;
}

// Finds the button by its object name, which holds the command number in decimal. setChecked emits
// toggled but not triggered. A missing toolbar is ignored, so this may be called before the window
// is built.
void CheckToolButton(QWidget* toolbar, uint16_t id, bool checked)
{
    if (!toolbar)
        return;
    for (QAction* action : toolbar->findChildren<QAction*>(QString::number(id)))
        action->setChecked(checked);
}

}  // namespace

// A kind outside 0 to 2 is clamped to the nearest title, and a palette other than the stage one
// gets the common title.
const char* PaletteTitle(int32_t palette, int32_t kind)
{
    return kTitles[palette == kStagePalette ? 1 : 0][std::clamp(kind, 0, 2)];
}

int32_t PaletteOuterWidth()
{
    return kClientWidth + GetSystemMetrics(SM_CXVSCROLL) + 2 * GetSystemMetrics(SM_CXFRAME);
}

// The static flag makes repeated calls harmless, so each window constructor can call this without
// checking whether another did.
void RegisterPaletteResources()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    DialogTemplate dialog;
    dialog.id = IDD_PALETTE;
    dialog.caption = "\x83p\x83\x8C\x83\x62\x83g\x81\x69\x89\xBC\x81\x6A";  // パレット（仮）
    dialog.width = kClientWidth;
    dialog.height = 320;
    dialog.style = WS_POPUP | WS_CAPTION | WS_THICKFRAME;
    // 1006 is the drawing surface, which LayoutBars and OnPaint look up by this number.
    dialog.controls = {ControlTemplate{1006, CtrlType::Picture, 0, 0, kClientWidth, 320, "", WS_VISIBLE},
                       ControlTemplate{1009, CtrlType::VScrollBar, kClientWidth, 0, 16, 320, "", WS_VISIBLE}};
    RegisterDialogTemplate(dialog);

    RegisterMenuResource(IDM_PALETTE, MenuResource{MenuPopupResource{
                                          "\x83\x66\x81\x5B\x83\x5E(&D)" /* データ(&D) */,
                                          {{ID_PLT_COUNT, "\x83\x66\x81\x5B\x83\x5E\x90\x94\x82\xCC\x95\xCF\x8D\x58(&C)" /* データ数の変更(&C) */},
                                           {ID_PLT_MOVE, "\x83\x66\x81\x5B\x83\x5E\x82\xCC\x88\xDA\x93\xAE(&M)" /* データの移動(&M) */}}}});
    // Entries with id 0 and no text divide the groups; OpenPopup skips id 0 when it enables the
    // commands.
    RegisterMenuResource(
        IDM_PALETTE_POPUP,
        MenuResource{MenuPopupResource{
            "",
            {{ID_PLT_EDIT, "\x95\xD2\x8F\x57" /* 編集 */},
             {0, ""},
             {ID_PLT_CUT, "\x90\xD8\x82\xE8\x8E\xE6\x82\xE8" /* 切り取り */},
             {ID_PLT_COPY, "\x83R\x83s\x81\x5B" /* コピー */},
             {ID_PLT_PASTE, "\x93\x5C\x82\xE8\x95\x74\x82\xAF" /* 貼り付け */},
             {ID_PLT_INSERT_COPIED, "\x83R\x83s\x81\x5B\x82\xB5\x82\xBD\x83\x66\x81\x5B\x83\x5E\x82\xF0\x91\x7D\x93\xFC" /* コピーしたデータを挿入 */},
             {0, ""},
             {ID_PLT_INSERT_NEW, "\x90\x56\x8B\x4B\x91\x7D\x93\xFC" /* 新規挿入 */},
             {ID_PLT_DELETE, "\x8D\xED\x8F\x9C" /* 削除 */},
             {0, ""},
             {ID_PLT_APPEND_COPIED, "\x96\x96\x94\xF6\x82\xD6\x83R\x83s\x81\x5B\x82\xB5\x82\xBD\x83\x66\x81\x5B\x83\x5E\x82\xF0\x8D\xEC\x90\xAC" /* 末尾へコピーしたデータを作成 */},
             {ID_PLT_APPEND_NEW, "\x96\x96\x94\xF6\x82\xD6\x90\x56\x8B\x4B\x8D\xEC\x90\xAC" /* 末尾へ新規作成 */}}}});

    RegisterListResources();  // accelerator table 105 among them
}

// The value serves as the starting number and receives the answer; the range is 1 to
// kMaxPaletteEntries. Only a result of 1 from InputValue counts as confirmed.
bool IPaletteHost::AskCount(cDlgPlt& window, int32_t& value)
{
    return InputValue(&window, window.m_pWindowRegistry, &value, 1, kMaxPaletteEntries, kCountCaption,
                      window.GetPos().x, window.GetPos().y) == 1;
}

void IPaletteHost::RunDataMove(cDlgPlt& window)
{
    RunDataMoveDialog(window, window.Model());
}

// The comma expression registers the resources before the base class receives the template number.
// The start position is settled first, then the height that fits below it.
cDlgPlt::cDlgPlt(cWindowRegistry* registry, PaletteProject& project, cEditConfig& config, IPaletteHost& host,
                 int32_t palette, int32_t kind)
    : cDialog((RegisterPaletteResources(), IDD_PALETTE), nullptr, 1, registry), m_Model(project, palette, kind),
      m_Config(config), m_Host(host)
{
    const cWindowPlacement& place = Placement();
    // A provisional size; the second call below replaces the height and its limit once FitHeight
    // has worked them out.
    SetFrameParams(kClientWidth, kMaxClientHeight, kClientWidth, 32, kClientWidth, kMaxClientHeight,
                   WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, 2, 1, 2);
    if (place.m_bValid) {
        m_nReqX = place.m_nX;
        m_nReqY = place.m_nY;
    } else {
        // Beside the main window; the stage palette below the common one (its whole frame).
        const QRect main = m_Host.MainWindowRect();
        // With a main window at 0, 0 and 640 wide this gives 648, 8. A stage palette whose common
        // window is 400 high overall moves down to y 408, directly under it. Without that common
        // window it keeps y 8.
        m_nReqX = main.left() + main.width() + 8;
        m_nReqY = main.top() + 8;
        if (palette == kStagePalette)
            if (cDlgPlt* common = m_Host.PaletteWindow(kCommonPalette, kind); common && common->m_hWnd)
                m_nReqY = main.top() + OuterRectOf(common->m_hWnd).height() + 8;
    }
    // There is no window yet, so FitHeight measures from m_nReqY, which must be set by now.
    FitHeight();
    // The stored height is that of the drawing area, not the whole window. FitHeight keeps the
    // limit at one cell or more, so the clamp bounds stay in order. For the split below, take 1000
    // dots of room and 100 of chrome: DrawRoomBelow gives 900, less the second window's 100 and
    // halved is 400, and two windows of 500 fill the room.
    int32_t height = place.m_bValid ? std::clamp(place.m_nHeight, 32, m_nMaxDrawHeight) : m_nMaxDrawHeight;
    // Without a stored size the common palette leaves the lower half of its room to the stage one.
    if (!place.m_bValid && palette == kCommonPalette)
        height = std::max(std::min(height, (DrawRoomBelow(m_nReqY) - ChromeHeight()) / 2), kPaletteCellDots);
    SetFrameParams(kClientWidth, height, kClientWidth, 32, kClientWidth, m_nMaxDrawHeight,
                   WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, 2, 1, 2);
}

// Returns a reference into the configuration, so what WM_DESTROY sets here is what SaveEditConfig
// then writes.
cWindowPlacement& cDlgPlt::Placement()
{
    return m_Config.m_Placements[PlacementSlot(Palette(), Kind())];
}

// The window of the same kind for the opposite palette; null when it does not exist, so callers
// test it.
cDlgPlt* cDlgPlt::Other()
{
    return m_Host.PaletteWindow(Palette() == kStagePalette ? kCommonPalette : kStagePalette, Kind());
}

// The menu bar takes the first row and the toolbar the second. The surface is placed from the
// m_nDraw values as they stand, so the layout has to be up to date before this runs.
void cDlgPlt::LayoutBars()
{
    if (!m_hWnd)
        return;
    const int32_t row = ToolbarRowHeight;
    if (m_pMenuBar)
        m_pMenuBar->setGeometry(0, 0, m_hWnd->width(), row);
    if (m_hToolbar)
        m_hToolbar->setGeometry(0, row, m_hWnd->width(), row);
    if (HWND surface = GetDlgItem(m_hWnd, 1006))
        surface->setGeometry(m_nDrawLeft, m_nDrawTop, m_nDrawWidth, m_nDrawHeight);
}

void cDlgPlt::OnInitDialog()
{
    cDialog::OnInitDialog();
    SetWindowTextSjis(m_hWnd, PaletteTitle(Palette(), Kind()));

    m_pStatus = new QLabel(m_hWnd);
    m_pStatus->setObjectName("status");
    m_hStatusBar = m_pStatus;
    auto* menuBar = new QMenuBar(m_hWnd);
    // Keeps the menu bar inside the window, where LayoutBars places it, even on platforms with a
    // global menu bar.
    menuBar->setNativeMenuBar(false);
    if (QMenu* data = LoadMenuPopup(IDM_PALETTE, 0, m_hWnd)) {
        // setParent without flags would reset the window flags and the menu would stop being a
        // popup, so they are passed along.
        data->setParent(menuBar, data->windowFlags());
        menuBar->addMenu(data);
    }
    m_pMenuBar = m_hMenu = menuBar;

    auto* toolbar = new QToolBar(m_hWnd);
    m_hToolbar = toolbar;
    const char* const penTips[5] = {"\x95\x81\x92\xCA" /* 普通 */, "\x92\xBC\x90\xFC" /* 直線 */,
                                    "\x8B\xE9\x8C\x60" /* 矩形 */, "\x93\x68\x82\xE8\x92\xD7\x82\xB5" /* 塗り潰し */,
                                    "\x83p\x83\x89\x83\x81\x81\x5B\x83\x5E\x81\x5B\x82\xCC\x95\xD2\x8F\x57" /* パラメーターの編集 */};
    ToolButton pens[5];
    for (int i = 0; i < 5; ++i)
        pens[i].Set(i, kPenButtons[i], TBSTATE_ENABLED, TBSTYLE_CHECK, penTips[i]);
    AddToolButtons(pens, 5, "e_bmp\\ToolBar_Pen.bmp");
    ToolButton separator;
    separator.Set(0, 0, 0, TBSTYLE_SEP, "");
    AddStdToolButtons(&separator, 1);
    ToolButton clicks[2];
    clicks[0].Set(0, ID_CLICK_EDIT, TBSTATE_ENABLED, TBSTYLE_CHECK,
                  "\x89\x45\x83N\x83\x8A\x83\x62\x83N\x82\xC5\x83p\x83\x8C\x83\x62\x83g\x83\x66\x81\x5B\x83\x5E\x82\xCC\x95\xD2\x8F\x57" /* 右クリックでパレットデータの編集 */);
    clicks[1].Set(1, ID_CLICK_MENU, TBSTATE_ENABLED, TBSTYLE_CHECK,
                  "\x89\x45\x83N\x83\x8A\x83\x62\x83N\x82\xC5\x83\x81\x83\x6A\x83\x85\x81\x5B" /* 右クリックでメニュー */);
    AddToolButtons(clicks, 2, "e_bmp\\ToolBar_PltEdit.bmp");
    // The state outlives the window, so a newly opened palette shows the tool and click mode
    // already in force.
    const cStageEditState& state = m_Model.Project().state;
    for (int i = 0; i < 5; ++i)
        CheckToolButton(toolbar, kPenButtons[i], state.m_nPenTool == i);
    for (int i = 0; i < 2; ++i)
        CheckToolButton(toolbar, kClickButtons[i], state.m_nPaletteClickMode == i);

    RecalcLayout();
    UpdateScroll();
    LayoutBars();
    AddAccelerator(m_hWnd, IDA_MAIN);
    DataToControls();
    m_pPopup = LoadMenuPopup(IDM_PALETTE_POPUP, 0, m_hWnd);
    m_bInteractive = 1;  // completed right clicks count from now on
    // OnPaint returns at once until this is set, so nothing is painted from a half-built window.
    m_bInitialized = 1;
}

// Takes the scrolled rows into account. The result can lie outside the list; EditEntry and
// OpenPopup check the range themselves.
int32_t cDlgPlt::CellAtCursor() const
{
    return PaletteCellAt(m_Mouse.x, m_Mouse.y, m_nTopRow);
}

// The two toolbar rows are the menu bar and the toolbar.
int32_t cDlgPlt::ChromeHeight() const
{
    const QMargins frame = FrameMarginsOf(m_hWnd);
    return frame.top() + frame.bottom() + 2 * ToolbarRowHeight + StatusBarHeight;
}

// QRect::bottom() is the last row inside the rectangle, hence the plus 1. With a work area from 0
// to 1039, a top of 40 and 100 dots of chrome the result is 900. It can be negative for a low
// window, so callers raise it to at least one cell.
int32_t cDlgPlt::DrawRoomBelow(int32_t top) const
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);
    return work.bottom() + 1 - std::max(top, static_cast<int32_t>(work.top())) - ChromeHeight();
}

void cDlgPlt::FitHeight()
{
    // Rounds up to whole rows: 17 entries give 16 / 8 + 1 = 3 rows, 16 entries give 2. An empty
    // list still counts as one row.
    const int32_t rows = (GetCount() - 1) / kPaletteColumns + 1;
    // The window ends at the bottom of the work area at most.
    const int32_t top = m_hWnd ? m_hWnd->y() : m_nReqY;
    const int32_t height = std::min(rows * kPaletteCellDots, DrawRoomBelow(top));
    // At least one row stays visible, even when the window sits too low for it.
    m_nMaxDrawHeight = std::max(height, kPaletteCellDots);
    m_nMaxHeight = m_nMaxDrawHeight;
    m_rcMaxSize.bottom = m_nMaxDrawHeight + 2 * ToolbarRowHeight + StatusBarHeight;
    if (m_hWnd && m_hWnd->y() < 0)
        MoveTo(m_hWnd->x(), 8);
}

// Brings window size and scroll bar in line with the entry count. The window is shrunk when it
// exceeds the new limit but not enlarged when the list grows.
void cDlgPlt::UpdateScroll()
{
    FitHeight();
    if (m_hWnd) {
        // Here the chrome is measured from the widget itself, without the window frame that
        // ChromeHeight includes.
        const int32_t chrome = m_hWnd->height() - m_nDrawHeight;
        m_hWnd->setMaximumHeight(m_nMaxDrawHeight + chrome);
        if (m_nDrawHeight > m_nMaxDrawHeight)
            m_hWnd->resize(m_hWnd->width(), m_nMaxDrawHeight + chrome);
        RecalcLayout();
    }
    if (m_VScroll.m_hWnd) {
        m_VScroll.SetRange(0, PaletteLastRow(GetCount()));
        m_VScroll.SetPage(std::max(m_nDrawHeight / kPaletteCellDots, 1));
        // Deleting entries can leave the top row past the end, so it is clamped first; reading the
        // position back then adopts whatever the bar accepted.
        m_nTopRow = std::clamp(m_nTopRow, 0, PaletteLastRow(GetCount()));
        m_VScroll.SetPos(m_nTopRow);
        m_nTopRow = m_VScroll.GetPos();
    }
}

void cDlgPlt::SelectAtCursor()
{
    m_Model.SelectAt(CellAtCursor());
}

// BeginPaletteEdit prepares the edit context that the definition window works on, so that window
// opens only if it succeeds. Entry 0 is not refused here; the callers do that.
void cDlgPlt::EditEntry(int32_t index)
{
    if (index < 0 || index >= GetCount())
        return;
    bool begun = ByKind(Kind(), [&](auto* tag) {
        return BeginPaletteEdit<Tag<decltype(tag)>>(m_Model.Project(), Palette(), index);
    });
    if (begun)
        m_Host.OpenDefinition(*this);
}

// Changes just the buttons. OnCommand stores the tool in the state and calls this for both
// windows.
void cDlgPlt::SetPenTool(int32_t tool)
{
    for (int i = 0; i < 5; ++i)
        CheckToolButton(m_hToolbar, kPenButtons[i], i == tool);
}

void cDlgPlt::SetClickMode(int32_t mode)
{
    for (int i = 0; i < 2; ++i)
        CheckToolButton(m_hToolbar, kClickButtons[i], i == mode);
}

void cDlgPlt::DrawEntries(QPainter& painter)
{
    const int32_t count = GetCount();
    for (int32_t r = 0; r < kPaletteMaxRows; ++r) {
        for (int32_t c = 0; c < kPaletteColumns; ++c) {
            // With top row 2, the fourth cell of the second visible row is entry (2 + 1) * 8 + 3 =
            // 27, drawn at 96, 32.
            const int32_t index = (m_nTopRow + r) * kPaletteColumns + c;
            // Leaves the inner loop only; the remaining rows start beyond the end too and stop at
            // their first cell.
            if (index >= count)
                break;
            const int32_t x = c * kPaletteCellDots, y = r * kPaletteCellDots;
            ByKind(Kind(), [&](auto* tag) {
                using T = Tag<decltype(tag)>;
                const T& entry = PaletteListOf<T>(m_Model.Project(), Palette())[static_cast<size_t>(index)];
                if constexpr (std::is_same_v<T, cEdBlock>)
                    DrawBlockImage(painter, x, y, entry, false);
                else if constexpr (std::is_same_v<T, cEdChara>)
                    DrawCharaImage(painter, x, y, entry, false);
                else
                    DrawItemImage(painter, x, y, entry, false);
            });
        }
    }
}

// Empty unless the shared selection belongs to this palette and lies within the list.
std::string cDlgPlt::StatusText() const
{
    const cStageEditState& state = const_cast<cPaletteModel&>(m_Model).Project().state;
    const int32_t index = state.m_nSelIndex;
    if (state.m_nSelPalette != Palette() || index < 0 || index >= GetCount())
        return std::string();
    return FormatString("%d : %s", index, m_Model.NameAt(index).c_str());
}

void cDlgPlt::OnPaint()
{
    if (!m_bInitialized || !m_hWnd)
        return;
    const int32_t width = std::max(m_nDrawWidth, 1), height = std::max(m_nDrawHeight, 1);
    if (m_BackBuffer.width() != width || m_BackBuffer.height() != height)
        m_BackBuffer = QImage(width, height, QImage::Format_ARGB32);
    m_BackBuffer.fill(Qt::black);
    {
        // The enclosing block ends the painter before the buffer is handed to the label.
        QPainter painter(&m_BackBuffer);
        DrawEntries(painter);
        const cStageEditState& state = m_Model.Project().state;
        // Keeps the outline inside its cell: a pen of 2 is inset by 1 and the rectangle is 30
        // wide, so the stroke covers exactly 32 dots. A cell scrolled out of view falls outside
        // the buffer and is clipped.
        auto frameAt = [&](int32_t index, Qt::PenStyle style, int width) {
            painter.setPen(QPen(Qt::white, width, style));
            painter.setBrush(Qt::NoBrush);
            const int inset = width / 2;
            painter.drawRect((index % kPaletteColumns) * kPaletteCellDots + inset,
                             (index / kPaletteColumns - m_nTopRow) * kPaletteCellDots + inset, kPaletteCellDots - width,
                             kPaletteCellDots - width);
        };
        if (state.m_nSelPalette == Palette() && state.m_nSelIndex != -1)
            frameAt(state.m_nSelIndex, Qt::SolidLine, 2);
        // Drawn after the selection frame, so the dots stay visible when the copied entry is also
        // the selected one.
        if (state.m_bCopyHeld && state.m_nCopySourcePalette == Palette())
            frameAt(state.m_nCopySourceIndex, Qt::DotLine, 1);
    }
    ShowImageOnLabel(qobject_cast<QLabel*>(GetDlgItem(m_hWnd, 1006)), m_BackBuffer);
    if (m_pStatus)
        m_pStatus->setText(SjisToQString(StatusText()));
}

void cDlgPlt::OnLButtonDown(WPARAM, LPARAM)
{
    SelectAtCursor();
    OnPaint();
}

void cDlgPlt::OnRButtonDown(WPARAM, LPARAM)
{
    cStageEditState& state = m_Model.Project().state;
    // In mode 0 the press opens the entry for editing without selecting it. In mode 1 the menu
    // waits for the button's release, handled in DialogProc.
    if (state.m_nPaletteClickMode == 0) {
        const int32_t index = CellAtCursor();
        if (index != 0) {
            EditEntry(index);
            state.bStageModified = 1;
        }
    } else {
        m_Model.SetModified();
    }
    OnPaint();
}

// Selects first, because the popup commands act on the selection index and not on the cursor.
void cDlgPlt::OpenPopup()
{
    SelectAtCursor();
    OnPaint();
    const int32_t index = CellAtCursor();
    if (index < 0 || index >= GetCount() || !m_pPopup)
        return;
    const cStageEditState& state = m_Model.Project().state;
    for (QAction* action : m_pPopup->actions()) {
        // The action's object name carries its command number; dividers yield 0 and are left
        // alone.
        const uint16_t id = static_cast<uint16_t>(action->objectName().toUInt());
        if (id)
            action->setEnabled(PalettePopupEnabled(id, index, state.m_bCopyHeld, state.m_bCut));
    }
    TrackPopup(m_pPopup);
}

// Follows a change to the list. The data is validated before anything is redrawn, and the scroll
// range is updated before this window paints. Pass false to leave the selection untaken.
void cDlgPlt::RefreshAfterEntryOp(bool takeSelection)
{
    ValidateWithInheritance(m_Model.Project());
    UpdateScroll();
    m_Host.RedrawMain();
    if (takeSelection)
        TakeSelection();
    OnPaint();
}

// Entry 0 is protected: of these commands only the two that append at the end work while it is
// selected.
void cDlgPlt::RunPopupCommand(uint16_t command)
{
    cStageEditState& state = m_Model.Project().state;
    const int32_t index = state.m_nSelIndex;
    switch (command) {
    case ID_PLT_EDIT:
        if (index == 0)
            break;
        EditEntry(index);
        ValidateWithInheritance(m_Model.Project());
        state.ClearPaletteCopy();
        m_Host.RedrawMain();
        break;
    case ID_PLT_CUT:
    case ID_PLT_COPY:
        if (index != 0)
            m_Model.CopyCommand(index, command == ID_PLT_CUT ? 1 : 0);
        OnPaint();
        break;
    case ID_PLT_PASTE:
        // A cut entry cannot be pasted over another; it can only be inserted or appended.
        if (index != 0 && state.m_bCopyHeld && !state.m_bCut) {
            m_Model.PasteEntry(index);
            m_Model.SetModified();
            RefreshAfterEntryOp(true);
        }
        break;
    case ID_PLT_DELETE:
        if (index != 0) {
            m_Model.DeleteEntry(index);
            m_Model.SetModified();
            RefreshAfterEntryOp(true);
        }
        break;
    case ID_PLT_INSERT_NEW:
        // InsertNewEntry can refuse, in which case nothing is marked as modified or refreshed.
        if (index != 0 && m_Model.InsertNewEntry(index)) {
            m_Model.SetModified();
            RefreshAfterEntryOp(true);
        }
        break;
    case ID_PLT_INSERT_COPIED:
    case ID_PLT_APPEND_COPIED: {
        if (!state.m_bCopyHeld || (command == ID_PLT_INSERT_COPIED && index == 0))
            break;
        cDlgPlt* other = Other();
        // Stands in for the opposite palette's model when its window does not exist, so that
        // inserting can still reach both lists of the project.
        cPaletteModel otherModel(m_Model.Project(), Palette() == kStagePalette ? kCommonPalette : kStagePalette, Kind());
        // Read before the insertion, so the test below does not depend on what the insertion does
        // to the copy state.
        const int32_t sourcePalette = state.m_nCopySourcePalette;
        if (m_Model.InsertCopiedEntry(command == ID_PLT_APPEND_COPIED ? kPaletteEnd : index,
                                      other ? other->Model() : otherModel)) {
            m_Model.SetModified();
            if (sourcePalette != Palette())
                (other ? other->Model() : otherModel).SetModified();
            RefreshAfterEntryOp(command == ID_PLT_INSERT_COPIED);
            // The other window may show the source list, so it is refreshed as well, but without
            // taking the selection.
            if (other)
                other->RefreshAfterEntryOp(false);
        }
        break;
    }
    case ID_PLT_APPEND_NEW:
        if (m_Model.InsertNewEntry(kPaletteEnd)) {
            m_Model.SetModified();
            RefreshAfterEntryOp(false);
        }
        break;
    default: break;
    }
}

void cDlgPlt::ChangeCount()
{
    // The user sees the count without entry 0: a list of 33 is offered as 32.
    int32_t count = GetCount() - 1;
    if (m_pWindowRegistry)
        m_pWindowRegistry->EnableAll(0);
    const bool ok = m_Host.AskCount(*this, count);
    // Comes before the test for cancelling, so the windows are enabled again in either case.
    if (m_pWindowRegistry)
        m_pWindowRegistry->EnableAll(1);
    if (!ok)
        return;
    m_Model.SetCount(count);
    UpdateScroll();
    m_Host.RedrawMain();
    OnPaint();
}

// RunDataMove reports no result, so this full refresh runs whether or not entries were moved.
void cDlgPlt::AfterDataMove()
{
    ValidateWithInheritance(m_Model.Project());
    UpdateScroll();
    m_Host.RedrawMain();
    TakeSelection();
    OnPaint();
}

void cDlgPlt::OnCommand(WPARAM wParam, LPARAM lParam)
{
    cDialog::OnCommand(wParam, lParam);
    const uint16_t id = LoWord(wParam);
    cStageEditState& state = m_Model.Project().state;
    switch (id) {
    case 40003:
    case 40004:
    case 40005:
    case 40006:
    case 40010:
    case 40011:
    case 40133: m_Host.SendToMain(WM_COMMAND, MakeWParam(id, 0), 0); return;
    case ID_PEN_NORMAL:
    case ID_PEN_LINE:
    case ID_PEN_RECT:
    case ID_PEN_FILL:
    case ID_PEN_EDIT: {
        // The first four pen ids are consecutive and give 0 to 3; ID_PEN_EDIT lies apart from them
        // (40087 - 40044 would be 43) and is mapped to 4 by hand.
        const int32_t tool = id == ID_PEN_EDIT ? 4 : id - ID_PEN_NORMAL;
        state.SetPenTool(tool);
        SetPenTool(tool);
        if (cDlgPlt* other = Other())
            other->SetPenTool(tool);
        return;
    }
    case ID_CLICK_EDIT:
    case ID_CLICK_MENU: {
        const int32_t mode = id - ID_CLICK_EDIT;
        state.SetPaletteClickMode(mode);
        SetClickMode(mode);
        if (cDlgPlt* other = Other())
            other->SetClickMode(mode);
        OnPaint();
        return;
    }
    case ID_PLT_COUNT: ChangeCount(); return;
    case ID_PLT_MOVE:
        m_Host.RunDataMove(*this);
        AfterDataMove();
        return;
    default: RunPopupCommand(id); return;
    }
}

LRESULT cDlgPlt::DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE)
        return 1;  // the main window shows and hides palette windows
    // Done before the base handles the message, while the window can still be measured. The
    // drawing size is stored, which is what the constructor expects back.
    if (message == WM_DESTROY && m_hWnd) {
        Placement().Set(m_hWnd->x(), m_hWnd->y(), m_nDrawWidth, m_nDrawHeight);
        SaveEditConfig(m_Config);
        m_pPopup = nullptr;  // the window's child
    }
    // These keys go to the main window and return early, so the base dialog does not see them.
    if (message == WM_KEYDOWN) {
        if (wParam == VK_SPACE) {
            m_Host.SendToMain(WM_KEYDOWN, VK_SPACE, 0);
            return 1;
        }
        if (wParam == VK_F5 || wParam == VK_F7_KEY) {
            m_Host.SendToMain(WM_COMMAND, MakeWParam(wParam == VK_F5 ? 40006 : 40133, 0), 0);
            return 1;
        }
    }
    // The base goes first; the cases below then read the size and scroll position it leaves
    // behind.
    LRESULT result = cDialog::DialogProc(window, message, wParam, lParam);
    switch (message) {
    case WM_SIZE: {
        LayoutBars();
        // Pulls the top row back when a taller window would show past the limit. With a limit of
        // 320, a height of 256 and top row 3, 96 + 256 exceeds 320, so the top row becomes 64 / 32
        // = 2. Negative results end up as 0.
        if (m_nTopRow * kPaletteCellDots + m_nDrawHeight >= m_nMaxDrawHeight) {
            m_nTopRow = (m_nMaxDrawHeight - m_nDrawHeight) / kPaletteCellDots;
            if (m_nTopRow < 1)
                m_nTopRow = 0;
        }
        if (m_VScroll.m_hWnd) {
            m_VScroll.SetPage(std::max(m_nDrawHeight / kPaletteCellDots, 1));
            m_VScroll.SetPos(m_nTopRow);
            m_nTopRow = m_VScroll.GetPos();
        }
        OnPaint();
        break;
    }
    case WM_VSCROLL:
        if (m_VScroll.m_hWnd) {
            m_nTopRow = m_VScroll.GetPos();
            OnPaint();
        }
        break;
    case WM_RBUTTONUP:
        // Mode 0 has already acted on the press, so the release matters only in menu mode, and
        // only for a click that IsClickActive confirms.
        if (m_Model.Project().state.m_nPaletteClickMode == 1 && IsClickActive())
            OpenPopup();
        break;
    default: break;
    }
    return result;
}
