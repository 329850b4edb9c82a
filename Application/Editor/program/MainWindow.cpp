/*
 * Runs the editor's main window: menu, toolbar, status bar, scroll bars and the child surface that
 * shows the stage. Mouse input on the surface and choices in the menu become window messages,
 * which DialogProc and OnCommand hand on to m_View, m_Files or the windows registered with
 * EditorWindows(). Painting is deferred: a change only marks the back buffer stale, and the
 * surface redraws it at its next paint event. Other windows reach back through the callbacks in
 * m_Context, and the project's state is shared by all of them. When the stage is replaced, the
 * window is not refreshed in place; the frame window is asked to rebuild it once the current
 * message is done.
 */
#include "program/MainWindow.h"

#include "data/ValidationSetup.h"
#include "dialogs/InputDialogs.h"
#include "palette/CharaGroupWindow.h"
#include "palette/PaletteWindow.h"
#include "program/FrameWindow.h"
#include "stage/StageDraw.h"
#include "view/EditorImages.h"
#include "view/StageViewPaint.h"

#include "MenuRegistry.h"
#include "QtDialogs.h"
#include "framework/Log.h"
#include "framework/MessageBox.h"
#include "framework/ShiftJis.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QWheelEvent>

#include <algorithm>

// WM_DESTROY and the destructor both clear this, each only while it still points at their own
// window, so a pointer to another main window is left alone.
cMainWindow* lpMainWindow = nullptr;

namespace {

// 全ての配置データ（ブロック・キャラ・アイテム）をクリアしますか？
const char* const kClearAll = "\x91S\x82\xC4\x82\xCC\x94z\x92u\x83" "f\x81[\x83^\x81i\x83u\x83\x8D\x83" "b\x83N\x81" "E\x83L\x83\x83\x83\x89\x81" "E\x83" "A\x83" "C\x83" "e\x83\x80\x81j\x82\xF0\x83N\x83\x8A\x83" "A\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";
// 全てのブロックをクリアしますか？
const char* const kClearBlocks = "\x91S\x82\xC4\x82\xCC\x83u\x83\x8D\x83" "b\x83N\x82\xF0\x83N\x83\x8A\x83" "A\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";
// 全てのキャラをクリアしますか？
const char* const kClearCharas = "\x91S\x82\xC4\x82\xCC\x83L\x83\x83\x83\x89\x82\xF0\x83N\x83\x8A\x83" "A\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";
// 全てのアイテムをクリアしますか？
const char* const kClearItems = "\x91S\x82\xC4\x82\xCC\x83" "A\x83" "C\x83" "e\x83\x80\x82\xF0\x83N\x83\x8A\x83" "A\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";
// データクリアの確認
const char* const kClearTitle = "\x83" "f\x81[\x83^\x83N\x83\x8A\x83" "A\x82\xCC\x8Am\x94" "F";

// The view's drawing surface: paints the main window's back buffer; its mouse input
// reaches the main window as messages in the main window's coordinates.
class StageSurface : public QWidget {
public:
    StageSurface(QWidget* parent, cMainWindow& owner) : QWidget(parent), owner_(owner)
    {
        // Without tracking, Qt reports moves only while a button is held, and the view would not
        // hear of plain cursor movement.
        setMouseTracking(true);
        setObjectName(QString::number(kStageSurfaceId));
        // Qt no longer erases the background first, so PaintSurface must cover the whole rectangle
        // on every paint, with black when there is no picture yet.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override { owner_.PaintSurface(this); }
    void mouseMoveEvent(QMouseEvent* e) override { Forward(WM_MOUSEMOVE, e); }
    void mousePressEvent(QMouseEvent* e) override
    {
        // Every button except the right one is reported as the left, the middle one included. The
        // release and double-click handlers follow the same rule, so a press and its release
        // match.
        Forward(e->button() == Qt::RightButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        Forward(e->button() == Qt::RightButton ? WM_RBUTTONUP : WM_LBUTTONUP, e);
    }
    // Qt sends this in place of the second press, which is why Mouse counts the double-click
    // messages as presses.
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        Forward(e->button() == Qt::RightButton ? WM_RBUTTONDBLCLK : WM_LBUTTONDBLCLK, e);
    }
    void wheelEvent(QWheelEvent* e) override
    {
        // Sideways movement is used only when there is no vertical one. The delta travels as 16
        // signed bits in the high word: -120 becomes 0xFF88, and DialogProc casts it back to -120.
        const int delta = e->angleDelta().y() ? e->angleDelta().y() : e->angleDelta().x();
        SendMessage(parentWidget(), WM_MOUSEWHEEL, MakeWParam(0, static_cast<uint16_t>(static_cast<int16_t>(delta))),
                    0);
    }

private:
    // Rebuilds the Win32 form of a mouse message from the Qt event: the held buttons and modifier
    // keys as wParam bits, the position packed in lParam. SendMessage is synchronous, so the main
    // window has dealt with the input before the event returns.
    void Forward(uint32_t message, QMouseEvent* e)
    {
        WPARAM keys = 0;
        if (e->buttons() & Qt::LeftButton)
            keys |= 0x0001;
        if (e->buttons() & Qt::RightButton)
            keys |= 0x0002;
        if (e->modifiers() & Qt::ShiftModifier)
            keys |= 0x0004;
        if (e->modifiers() & Qt::ControlModifier)
            keys |= 0x0008;
        // The surface's own offset is added here and Mouse takes the draw origin off again. With
        // the surface at (0, 50), an event at (10, 20) is sent as (10, 70) and ends as (10, 20) in
        // the view.
        const QPoint at = e->position().toPoint() + pos();
        SendMessage(parentWidget(), message, keys, MakeLParam(at.x(), at.y()));
        // An ignored mouse event would go on to the parent widget, which has already received it
        // as a message.
        e->accept();
    }

    cMainWindow& owner_;
};

// One entry of the menu tree. A node with children becomes a submenu and its id is not used; a
// node without children is a command, or a separator when its id is 0.
struct MenuNode {
    uint16_t id;       // 0 with no children: a separator
    const char* text;  // UTF-8
    std::vector<MenuNode> children;
};

// The table is built on the first call and kept, so the reference stays valid. BuildMenu makes the
// real menu from it, and the constructor measures its titles before any window exists.
const std::vector<MenuNode>& MainMenuTable()
{
    static const std::vector<MenuNode> menu = {
        {0, "ファイル(&F)",
         {{kCmdNewStage, "ステージの新規作成(&N)\tCtrl+N", {}},
          {kCmdOpenStage, "ステージを開く(&O)\tCtrl+O", {}},
          {kCmdCloseStage, "ステージを閉じる(&C)", {}},
          {0, nullptr, {}},
          {kCmdSaveAll, "コモンパレットの上書き保存＆ステージの上書き保存(&S)\tCtrl+S", {}},
          {kCmdSaveStageAs, "コモンパレットの上書き保存＆ステージの新規保存(&A)", {}},
          {kCmdSaveCommonPalette, "コモンパレットの上書き保存(&B)", {}}}},
        {0, "編集(&E)",
         {{kCmdUndo, "元に戻す(&U)\tCtrl+Z", {}},
          {kCmdRedo, "やり直し(&R)\tCtrl+Y", {}},
          {0, nullptr, {}},
          {0, "パレット変更(&P)",
           {{kCmdLayerBlocks, "ブロック(&B)", {}}, {kCmdLayerCharas, "キャラ(&C)", {}}, {kCmdLayerItems, "アイテム(&I)", {}}}},
          {0, "配置データのクリア(&C)",
           {{kCmdClearAll, "全ての配置データをクリア(&A)", {}},
            {kCmdClearBlocks, "全てのブロックをクリア(&B)", {}},
            {kCmdClearCharas, "全てのキャラをクリア(&C)", {}},
            {kCmdClearItems, "全てのアイテムをクリア(&I)", {}}}}}},
        {0, "表示(&V)",
         {{kCmdShowCommonPalette, "コモンパレット(&C)", {}},
          {kCmdShowStagePalette, "ステージパレット(&S)", {}},
          {kCmdShowGroup, "グループ情報(&G)", {}}}},
        {0, "ステージ(&S)",
         {{kCmdStageSettings, "ステージの設定(&E)", {}},
          {0, nullptr, {}},
          {kCmdLoadStagePalette, "ステージパレットの読み込み(&L)", {}},
          {kCmdSaveStagePalette, "ステージパレットの保存(&A)", {}},
          {0, nullptr, {}},
          {kCmdStageOptions, "ステージオプション(&O)", {}}}},
        {0, "プロジェクト(&P)",
         {{kCmdDatabase, "データベース(&D)", {}},
          {kCmdWorldMap, "ワールドマップ(&W)", {}},
          {kCmdSystem, "システム(&S)", {}},
          {0, nullptr, {}},
          {kCmdProjectOptions, "プロジェクトオプション(&O)", {}}}},
        {0, "テストプレイ(&T)",
         {{kCmdTestPlay, "テストプレイ(&T)\tF5 or Ctrl+T", {}},
          {kCmdTestPlayAll, "ゲーム全体のテストプレイ(&G)\tF7 or Ctrl+G", {}}}},
        {0, "その他(&O)", {{kCmdBitmapTool, "ビットマップ変換ツール(&B)", {}}}},
    };
    return menu;
}

void AddMenuNodes(QMenu* menu, const std::vector<MenuNode>& nodes, HWND owner)
{
    for (const MenuNode& node : nodes) {
        // Children are tested before the id because submenus carry id 0 as well; in the other
        // order they would turn into separators.
        if (!node.children.empty()) {
            AddMenuNodes(menu->addMenu(QString::fromUtf8(node.text)), node.children, owner);
            continue;
        }
        if (!node.id) {
            menu->addSeparator();
            continue;
        }
        // The menu shows the keys after the tab; only the accelerator table takes them.
        QAction* action = menu->addAction(QString::fromUtf8(node.text));
        // The name is the command id in decimal, the same form CheckAction compares with for the
        // toolbar.
        action->setObjectName(QString::number(node.id));
        // The lambda keeps its own copy of the number, and with the menu as context object the
        // connection ends when the menu is destroyed.
        const uint16_t command = node.id;
        QObject::connect(action, &QAction::triggered, menu,
                         [owner, command] { SendMessage(owner, WM_COMMAND, MakeWParam(command, 0), 0); });
    }
}

} // namespace

// Supplies, by id, the dialog template the constructor names and the accelerator table
// OnInitDialog attaches, so it has to run before the first main window is made.
void RegisterMainWindowResources()
{
    DialogTemplate dialog;
    dialog.id = kMainWindowDialog;
    dialog.caption = "Pellicor";
    dialog.width = 640;
    dialog.height = 480;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
    // The view's scroll bars; the window places them beside the drawing surface.
    dialog.controls.push_back(ControlTemplate{1008, CtrlType::HScrollBar, 0, 0, 16, 16, "", WS_VISIBLE});
    dialog.controls.push_back(ControlTemplate{1009, CtrlType::VScrollBar, 0, 0, 16, 16, "", WS_VISIBLE});
    RegisterDialogTemplate(dialog);

    // The keys send ids of their own, apart from those of the menu and the toolbar, so OnCommand
    // lists each variant. F7 has no entry here; OnKey handles it.
    const uint8_t ctrl = FVIRTKEY | FCONTROL;
    RegisterAcceleratorTable(kMainAccelerators, {
                                                    {ctrl, 'N', kCmdNewStageKey},
                                                    {ctrl, 'O', kCmdOpenStageKey},
                                                    {ctrl, 'S', kCmdSaveAllKey},
                                                    {ctrl, 'T', kCmdTestPlayKey},
                                                    {ctrl, 'Y', kCmdRedoKey},
                                                    {ctrl, 'Z', kCmdUndoKey},
                                                    {ctrl, 'G', kCmdTestPlayAllKey},
                                                    {FVIRTKEY, VK_F5, kCmdTestPlayF5},
                                                });
}

// Settles the position and size and fills the callbacks. The widgets come later, in OnInitDialog,
// so nothing here may rely on them.
cMainWindow::cMainWindow(cFrameWindow& frame, EditorProject& project, cWindowRegistry* registry)
    : cDialog(kMainWindowDialog, nullptr, 1, registry), m_Frame(frame), m_Project(project),
      m_View(project.stage, project.state, *this),
      m_Files(project.stage, project.state, project.commonPalette, project.options, project.stageLoader, *this)
{
    m_hParentWnd = frame.m_hWnd;
    nFocusTarget = 0;
    // The stored size is that of the view, not of the whole window, just as WM_DESTROY writes it.
    // It is clamped on reading: a stored width of 900 becomes 640 and one of 200 becomes 384.
    const cWindowPlacement& placement = project.config.m_Placements[cEditConfig::kMainWindow];
    int32_t width = 640, height = 480;
    if (placement.m_bValid) {
        width = std::clamp(placement.m_nWidth, 384, 640);
        height = std::clamp(placement.m_nHeight, 160, 480);
        m_nReqX = placement.m_nX;
        m_nReqY = placement.m_nY;
    } else {
        // 80 dots lower than (50, 50): the character group window opens that far above it.
        m_nReqX = 50;
        m_nReqY = 50 + kGroupWindowRise;
    }
    // This call comes before the fitting below, which reads the outer size in m_rcWindowSize; the
    // fitted size then needs the second call.
    SetFrameParams(width, height, 384, 160, 640, 480, WS_CAPTION | WS_THICKFRAME, 1, 1, 1, 3);
    if (!placement.m_bValid) {
        // On a small screen the view gives way, down to the width its menus need, so that the
        // window ends inside the work area and leaves room for the palettes beside it; past
        // that the window moves left.
        QScreen* screen = QGuiApplication::primaryScreen();
        const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);
        // A throwaway menu bar, used only to measure the titles. It must not be native, or its
        // size hint need not reflect them.
        QMenuBar titles;
        titles.setNativeMenuBar(false);
        for (const MenuNode& popup : MainMenuTable())
            titles.addMenu(QString::fromUtf8(popup.text));
        // What the frame and scroll bar add to the view's width: outer width less view width.
        const int32_t chromeWidth = m_rcWindowSize.right - m_rcWindowSize.left - width;
        // The menu bar also spans the vertical scroll bar, so the view may be narrower than the
        // titles by that much. The result stays within the limits given to SetFrameParams.
        const int32_t narrowest = std::clamp(titles.sizeHint().width() - GetSystemMetrics(SM_CXVSCROLL), 384, 640);
        // Room is kept for a palette only while the common block palette has no stored place;
        // otherwise it opens where it was and nothing is reserved.
        const int32_t beside = project.config.m_Placements[cEditConfig::kCommonBlockPalette].m_bValid
                                   ? 0 : 8 + PaletteOuterWidth();
        // QRect::right() is the last column inside the rectangle, so one is added to get the edge
        // just past it.
        const int32_t room = work.right() + 1 - beside;
        // With room 600, chrome 16 and x 50, a 640 view ends at 706, which is 106 too far, so it
        // shrinks to 534. If the menus need 560 it stops there, and the next line moves x from 50
        // to 24. The left edge of the work area wins over everything else.
        width = std::max(width - std::max(m_nReqX + chromeWidth + width - room, 0), narrowest);
        m_nReqX = std::max(std::min(m_nReqX, room - chromeWidth - width), static_cast<int32_t>(work.left()));
        // The bottom edge is handled by height alone; y is not moved. A window ending at 640 over
        // a work area ending at 600 loses 40, so 480 becomes 440, but never less than 160.
        const int32_t bottom = m_nReqY + m_rcWindowSize.bottom - m_rcWindowSize.top;
        height = std::max(height - std::max(bottom - (work.bottom() + 1), 0), 160);
        SetFrameParams(width, height, 384, 160, 640, 480, WS_CAPTION | WS_THICKFRAME, 1, 1, 1, 3);
    }
    // The callbacks below capture this window, so the context may be used only while the window
    // lives. Its mainWindow handle is set in OnInitDialog, when there is one.
    m_Context.project = &m_Project;
    m_Context.registry = registry;
    m_Context.images = &EditorBitmaps();
    m_Context.progress = this;
    m_Context.saveUndo = [this](int32_t mask) { SaveUndo(mask); };
    m_Context.stageModified = [this] {
        m_Project.state.bStageModified = 1;
        UpdateTitle();
    };
    m_Context.redrawStage = [this] { Repaint(); };
    m_Context.undoChanged = [this] { UpdateUndoControls(); };
    m_Context.stageReplaced = [this] { RebuildTail(); };
    m_Context.showWindows = [this] { ShowWindows(); };
    // Opening only sets nFocusTarget; closing takes the full route of the other data windows
    // through OnWorldMapClosed, which also puts the target back to 0.
    m_Context.worldMapMode = [this](bool open) {
        if (open)
            nFocusTarget = 1;
        else
            OnWorldMapClosed();
    };
    // This callback sits in the project's state, which outlives the window when it is rebuilt; the
    // destructor therefore takes it out again.
    m_Project.state.onLayerChanged = [this](int32_t layer) {
        UpdateLayerMenu();
        UpdateLayerButtons();
        EditorWindows().LayerChanged(m_Context, layer);
        Repaint();
    };
}

cMainWindow::~cMainWindow()
{
    // Goes first, so that no layer change during the teardown calls into a window that is half
    // gone.
    m_Project.state.onLayerChanged = nullptr;
    // The other windows are told while the context still holds the main window's handle;
    // WM_DESTROY, sent by the call below, clears it.
    EditorWindows().MainWindowDestroyed(m_Context);
    // Closes the window (its WM_DESTROY stores the placement) and leaves the registry.
    Destroy();
    if (m_pWindowRegistry)
        m_pWindowRegistry->RemoveDialog(this);
    if (lpMainWindow == this)
        lpMainWindow = nullptr;
}

void cMainWindow::BuildMenu()
{
    m_pMenuBar = new QMenuBar(m_hWnd);
    m_pMenuBar->setObjectName(QString::number(kMainMenu));
    // Keeps the bar inside the window on platforms that would otherwise move it to a bar shared by
    // the whole screen.
    m_pMenuBar->setNativeMenuBar(false);
    for (const MenuNode& popup : MainMenuTable())
        AddMenuNodes(m_pMenuBar->addMenu(QString::fromUtf8(popup.text)), popup.children, m_hWnd);
    m_hMenu = m_pMenuBar;
}

// Builds three groups divided by separators: file and undo, layers, test play. The first group
// uses the menu's own command ids, while the other two have button ids, so their state must be set
// separately from the menu's.
void cMainWindow::BuildToolbar()
{
    auto* toolbar = new QToolBar(m_hWnd);
    toolbar->setObjectName(QString::number(kToolbarId));
    toolbar->setIconSize(QSize(16, 15));
    m_hToolbar = toolbar;
    ToolButton standard[6];
    standard[0].Set(6, kCmdNewStage, TBSTATE_ENABLED, TBSTYLE_BUTTON, "\x90V\x8B" "K\x8D\xEC\x90\xAC");  // 新規作成
    standard[1].Set(7, kCmdOpenStage, TBSTATE_ENABLED, TBSTYLE_BUTTON, "\x8AJ\x82\xAD");  // 開く
    standard[2].Set(8, kCmdSaveAll, TBSTATE_ENABLED, TBSTYLE_BUTTON, "\x8F\xE3\x8F\x91\x82\xAB\x95\xDB\x91\xB6");  // 上書き保存
    standard[3].Set(0, 0, 0, TBSTYLE_SEP, nullptr);
    standard[4].Set(3, kCmdUndo, TBSTATE_ENABLED, TBSTYLE_BUTTON, "\x8C\xB3\x82\xC9\x96\xDF\x82\xB7");  // 元に戻す
    standard[5].Set(4, kCmdRedo, TBSTATE_ENABLED, TBSTYLE_BUTTON, "\x82\xE2\x82\xE8\x92\xBC\x82\xB5");  // やり直し
    AddStdToolButtons(standard, 6);

    ToolButton separator;
    separator.Set(0, 0, 0, TBSTYLE_SEP, nullptr);
    AddStdToolButtons(&separator, 1);
    ToolButton layers[3];
    // The literals are split because a \x escape takes in every hex digit that follows: "\x83"
    // directly before b would be read as the single escape \x83b.
    layers[0].Set(0, kCmdLayerBlocksButton, TBSTATE_ENABLED, TBSTYLE_CHECK,
                  "\x83u\x83\x8D\x83" "b\x83N\x83p\x83\x8C\x83" "b\x83g");  // ブロックパレット
    layers[1].Set(1, kCmdLayerCharasButton, TBSTATE_ENABLED, TBSTYLE_CHECK,
                  "\x83L\x83\x83\x83\x89\x83p\x83\x8C\x83" "b\x83g");  // キャラパレット
    layers[2].Set(2, kCmdLayerItemsButton, TBSTATE_ENABLED, TBSTYLE_CHECK,
                  "\x83" "A\x83" "C\x83" "e\x83\x80\x83p\x83\x8C\x83" "b\x83g");  // アイテムパレット
    AddToolButtons(layers, 3, "e_bmp\\ToolBar_Palette.bmp");
    AddStdToolButtons(&separator, 1);
    ToolButton play[2];
    play[0].Set(0, kCmdTestPlayButton, TBSTATE_ENABLED, TBSTYLE_BUTTON,
                "\x83" "e\x83X\x83g\x83v\x83\x8C\x83" "C");  // テストプレイ
    play[1].Set(1, kCmdTestPlayAllButton, TBSTATE_ENABLED, TBSTYLE_BUTTON,
                "\x83Q\x81[\x83\x80\x91S\x91\xCC\x82\xCC\x83" "e\x83X\x83g\x83v\x83\x8C\x83" "C");  // ゲーム全体のテストプレイ
    AddToolButtons(play, 2, "e_bmp\\ToolBar_TestPlay.bmp");
}

// Order matters here: the menu, toolbar and surface must exist before the Update calls and the
// first layout, and m_bInitialised is set last so that nothing is painted from a window that is
// half built.
void cMainWindow::OnInitDialog()
{
    cDialog::OnInitDialog();
    m_Context.mainWindow = m_hWnd;  // owner and placement anchor of the windows opened from here
    m_hWnd->setWindowIcon(QApplication::windowIcon());
    UpdateTitle();
    auto* status = new QStatusBar(m_hWnd);
    status->setObjectName(QString::number(kStatusBarId));
    status->setSizeGripEnabled(true);
    m_hStatusBar = status;
    BuildMenu();
    BuildToolbar();
    m_pSurface = new StageSurface(m_hWnd, *this);
    UpdateMenu();
    UpdateToolbar();
    UpdateViewMenu();
    UpdateLayerMenu();
    UpdateLayerButtons();
    UpdateUndoMenu();
    UpdateUndoButtons();
    // Sent by hand to run LayoutSurface and SetScrollRanges now. The scroll bars need their ranges
    // before a position is set below. The repaint that follows the message does nothing yet,
    // because m_bInitialised is still 0.
    SendMessage(m_hWnd, WM_SIZE, 0, MakeLParam(m_hWnd->width(), m_hWnd->height()));
    if (!m_Project.stage.BlockCells().empty() && m_Project.stage.HasHero())
        m_View.ScrollToHero();
    // The bars hold the leading copy of the scroll position. Without these two calls the next
    // TakeScrollPosition would pull the view back from the hero to the bars' old place.
    m_HScroll.SetPos(m_View.m_nScrollX);
    m_VScroll.SetPos(m_View.m_nScrollY);
    AddAccelerator(nullptr, kMainAccelerators);
    m_Project.config.m_nStatusBarHeight = StatusBarHeight;
    m_Project.config.m_nToolBarHeight = ToolbarRowHeight;
    DataToControls();
    m_bInitialised = 1;
    m_bInteractive = 1;
}

// Fits the surface to the draw area and tells the view its new size. A size message can come while
// there is no surface, before OnInitDialog has made it or after WM_DESTROY, and is then ignored.
void cMainWindow::LayoutSurface()
{
    if (!m_pSurface)
        return;
    m_View.m_nViewWidth = std::max(m_nDrawWidth, 0);
    m_View.m_nViewHeight = std::max(m_nDrawHeight, 0);
    m_pSurface->setGeometry(m_nDrawLeft, m_nDrawTop, m_View.m_nViewWidth, m_View.m_nViewHeight);
    // The status bar starts below the horizontal scroll bar, which lies directly under the
    // surface: with a draw top of 50, a height of 480 and a scroll bar of 17 its top is 547.
    if (m_hStatusBar)
        m_hStatusBar->setGeometry(0, m_nDrawTop + m_nDrawHeight + GetSystemMetrics(SM_CYHSCROLL), m_rcClient.right,
                                  StatusBarHeight);
}

// The bars count in cells, not dots: a stage 100 cells wide gives the range 0 to 99, an empty one
// 0 to 0, and the page is the number of whole cells that fit in the view. The view's size must be
// current, so LayoutSurface runs first on a resize.
void cMainWindow::SetScrollRanges()
{
    const cStage& stage = m_Project.stage;
    m_HScroll.SetRange(0, std::max(stage.m_nWidth - 1, 0));
    m_HScroll.SetPage(m_View.m_nViewWidth / kCellDots);
    m_VScroll.SetRange(0, std::max(stage.m_nHeight - 1, 0));
    m_VScroll.SetPage(m_View.m_nViewHeight / kCellDots);
    // A new range can leave the bar at another position, so the view reads it back.
    TakeScrollPosition();
}

// Copies from the bars to the view, never the other way. Code that moves a bar has to call this
// afterwards, and a bar without a window counts as 0.
void cMainWindow::TakeScrollPosition()
{
    m_View.m_nScrollX = m_HScroll.m_hWnd ? m_HScroll.GetPos() : 0;
    m_View.m_nScrollY = m_VScroll.m_hWnd ? m_VScroll.GetPos() : 0;
}

void cMainWindow::Repaint()
{
    OnPaint();
}

void cMainWindow::OnPaint()
{
    // The window's own paint has nothing to draw: the surface covers the view.
    if (!m_bInitialised || !m_pSurface || Painter())
        return;
    // Drawn when the surface paints: the changes until then make one picture.
    m_bBackStale = true;
    // Only schedules a paint event. The status text below is worked out at once, though, from the
    // cursor cell as it is now.
    m_pSurface->update();
    const QString text = SjisToQString(CursorCellText(m_View.m_nCursorColumn, m_View.m_nCursorRow));
    // The text is compared first, so moving within one cell does not set the same message again.
    if (auto* status = qobject_cast<QStatusBar*>(m_hStatusBar); status && status->currentMessage() != text)
        status->showMessage(text);
}

// Renders the stage into m_Back only when it is stale; a paint caused by uncovering the window
// just copies the finished picture.
void cMainWindow::PaintSurface(QWidget* surface)
{
    if (m_bBackStale && m_bInitialised) {
        // A QImage with a zero side is null and cannot be painted on, hence at least one dot each
        // way, even for a view of size 0.
        const QSize size(std::max(m_View.m_nViewWidth, 1), std::max(m_View.m_nViewHeight, 1));
        if (m_Back.size() != size)
            m_Back = QImage(size, QImage::Format_RGB32);
        PaintStageView(m_Back, m_View, m_Project.state, m_Project.stage, IsShiftDown());
        m_bBackStale = false;
    }
    QPainter painter(surface);
    if (m_Back.isNull())
        painter.fillRect(surface->rect(), Qt::black);
    else
        painter.drawImage(0, 0, m_Back);
}

bool cMainWindow::IsShiftDown()
{
    return cWindow::IsShiftDown() != 0;
}

void cMainWindow::SetWaitCursor(bool wait)
{
    if (wait)
        ::SetWaitCursor();
    else
        ::SetArrowCursor();
}

void cMainWindow::FocusView()
{
    // Disabled, it leaves the focus with the window that disabled it (a data window).
    if (m_hWnd && m_hWnd->isEnabled()) {
        m_hWnd->activateWindow();
        m_hWnd->setFocus();
    }
}

void cMainWindow::OpenCellObject(int32_t layer, int32_t cellIndex)
{
    // The definition windows are later windows: they open through the registration.
    static const uint16_t kEditCommands[3] = {kCmdEditPlacedBlock, kCmdEditPlacedChara, kCmdEditPlacedItem};
    // The layer indexes the command table, so anything outside 0 to 2 is dropped first.
    if (layer < 0 || layer >= 3)
        return;
    // The command carries no cell number, so the opened window finds the cell in the context; it
    // has to be set before Dispatch.
    m_Context.cellIndex = cellIndex;
    // With no definition window to call back, the layer switched for the edit comes back.
    if (!EditorWindows().Dispatch(kEditCommands[layer], m_Context) &&
        m_Project.state.m_nLayer != m_Project.state.m_nUserLayer)
        m_Project.state.SetLayer(m_Project.state.m_nUserLayer);
}

void cMainWindow::ShowProgress(const char* text, const char* title)
{
    ::ShowProgress(this, m_pWindowRegistry, text, title, static_cast<cWindow*>(this), 1, 1);
}

void cMainWindow::CloseProgress()
{
    ::CloseProgress();
}

void cMainWindow::UpdateUndoControls()
{
    UpdateUndoButtons();
    UpdateUndoMenu();
}

void cMainWindow::RedrawPalettes()
{
    EditorWindows().RedrawPalettes(m_Context);
}

// True only during a drag; OnFrame makes the same test before it does any work.
bool cMainWindow::WantsFrames() const
{
    return m_Project.state.m_bDragging != 0;
}

// ---------------------------------------------------------------- states

void cMainWindow::EnableAction(uint16_t id, bool enable)
{
    EnableCommandActions(m_pMenuBar, m_hToolbar, id, enable);
}

// The flag picks one place, not both: false ticks the menu entry, true the toolbar button. Layers
// have different ids in the two, so each is set by a call of its own.
void cMainWindow::CheckAction(uint16_t id, bool check, bool toolbar)
{
    const QString name = QString::number(id);
    if (!toolbar) {
        CheckMenu(id, check ? 1 : 0);
        return;
    }
    if (m_hToolbar)
        for (QAction* action : m_hToolbar->actions())
            if (action->objectName() == name)
                action->setChecked(check);
}

void cMainWindow::UpdateMenu()
{
    static const uint16_t kAlways[] = {kCmdNewStage, kCmdOpenStage, kCmdSaveCommonPalette, kCmdDatabase, kCmdWorldMap,
                                       kCmdSystem,   kCmdProjectOptions, kCmdTestPlayAll, kCmdBitmapTool};
    static const uint16_t kWithStage[] = {kCmdCloseStage, kCmdSaveStageAs, kCmdSaveAll, 40052, 40053, 40054, 40055,
                                          40056, 40057, 40058, 40059, kCmdStageSettings, kCmdLoadStagePalette,
                                          kCmdSaveStagePalette, kCmdStageOptions, kCmdTestPlay};
    const bool open = StageOpen();
    // Both lists are switched off before anything is switched on; with no stage open the second
    // one stays off.
    for (uint16_t id : kWithStage)
        EnableAction(id, false);
    for (uint16_t id : kAlways)
        EnableAction(id, false);
    for (uint16_t id : kAlways)
        EnableAction(id, true);
    for (uint16_t id : kWithStage)
        EnableAction(id, open);
}

void cMainWindow::UpdateToolbar()
{
    const bool open = StageOpen();
    for (uint16_t id : {kCmdNewStage, kCmdOpenStage, kCmdTestPlayAllButton})
        EnableAction(id, true);
    // Undo and redo are judged here only by whether a stage is open. UpdateUndoMenu has to run
    // afterwards, as in OnInitDialog, to take the step counts into account.
    for (uint16_t id : {kCmdSaveAll, kCmdUndo, kCmdRedo, kCmdLayerBlocksButton, kCmdLayerCharasButton,
                        kCmdLayerItemsButton, kCmdTestPlayButton})
        EnableAction(id, open);
}

// The block palette's flag stands for its whole set of three, since TogglePaletteFlag sets all
// three alike.
void cMainWindow::UpdateViewMenu()
{
    const cEditConfig& config = m_Project.config;
    CheckAction(kCmdShowCommonPalette, config.m_Placements[cEditConfig::kCommonBlockPalette].m_bShown != 0, false);
    CheckAction(kCmdShowStagePalette, config.m_Placements[cEditConfig::kStageBlockPalette].m_bShown != 0, false);
    CheckAction(kCmdShowGroup, config.m_Placements[cEditConfig::kGroupWindow].m_bShown != 0, false);
}

void cMainWindow::UpdateLayerMenu()
{
    const int32_t layer = m_Project.state.m_nLayer;
    CheckAction(kCmdLayerBlocks, layer == 0, false);
    CheckAction(kCmdLayerCharas, layer == 1, false);
    CheckAction(kCmdLayerItems, layer == 2, false);
}

// With no stage open all three buttons are disabled and unchecked, while the menu goes on marking
// the current layer.
void cMainWindow::UpdateLayerButtons()
{
    const bool open = StageOpen();
    const int32_t layer = m_Project.state.m_nLayer;
    const uint16_t buttons[3] = {kCmdLayerBlocksButton, kCmdLayerCharasButton, kCmdLayerItemsButton};
    for (int32_t i = 0; i < 3; ++i) {
        EnableAction(buttons[i], open);
        CheckAction(buttons[i], open && layer == i, true);
    }
}

void cMainWindow::UpdateUndoMenu()
{
    EnableAction(kCmdUndo, StageOpen() && m_Project.state.m_nUndoCount > 0);
    EnableAction(kCmdRedo, StageOpen() && m_Project.state.m_nRedoCount > 0);
}

// EnableAction is given both the menu bar and the toolbar, so one pass over the undo ids serves
// both.
void cMainWindow::UpdateUndoButtons()
{
    UpdateUndoMenu();
}

void cMainWindow::UpdateTitle()
{
    // Callbacks can ask for the title before the window exists, or after it is gone.
    if (m_hWnd)
        m_hWnd->setWindowTitle(SjisToQString(MainWindowTitle(m_Project.state.m_strStagePath)));
}

// ---------------------------------------------------------------- windows

void cMainWindow::CreatePaletteWindows()
{
    EditorWindows().MainWindowCreated(m_Context);
}

// The registered windows are told through LayerChanged as well: -1 goes with showing and -2 with
// hiding, in place of a real layer from 0 to 2.
void cMainWindow::ShowWindows()
{
    Show(1);
    EditorWindows().LayerChanged(m_Context, -1);
}

void cMainWindow::HideWindows()
{
    Show(0);
    EditorWindows().LayerChanged(m_Context, -2);
}

void cMainWindow::Minimize()
{
    // The main window stays minimised rather than hidden: it keeps the taskbar entry
    // that restores the editor.
    m_bMinimized = 1;
    EditorWindows().LayerChanged(m_Context, -2);
    // The system may have minimised the window already, in which case only the other windows are
    // left to hide.
    if (m_hWnd && !m_hWnd->isMinimized())
        m_hWnd->showMinimized();
}

// The common ending for the data windows: bring the editor's windows back, enable them again, then
// redraw the palettes and the stage, whose pictures may depend on what was edited.
void cMainWindow::ClosedCallback()
{
    ShowWindows();
    if (m_pWindowRegistry)
        m_pWindowRegistry->EnableAll(1);
    RedrawPalettes();
    Repaint();
}

void cMainWindow::OnBlockEdited() { ClosedCallback(); }
void cMainWindow::OnCharaEdited() { ClosedCallback(); }
void cMainWindow::OnItemEdited() { ClosedCallback(); }

void cMainWindow::OnDatabaseClosed()
{
    // Refilled from the edited database first, because the palette and the stage are validated
    // next and must be checked against the new definitions.
    FillValidationContext(CurrentValidationContext(), m_Project.database);
    m_Project.commonPalette.Validate();
    m_Project.stage.Validate();
    ClosedCallback();
}

void cMainWindow::OnSystemSettingsClosed() { OnDatabaseClosed(); }

void cMainWindow::OnProjectOptionsClosed()
{
    m_Project.stage.Validate();
    ClosedCallback();
}

void cMainWindow::OnStageSettingsClosed()
{
    m_Project.stage.Validate();
    SetScrollRanges();
    // Undo starts afresh from the stage as Validate left it, so this follows the validation; the
    // undo controls read the step counts and so come after it.
    m_Project.state.InitUndo(m_Project.stage);
    UpdateUndoControls();
    ClosedCallback();
}

// Unlike the end of the stage settings, this keeps the undo history and does not validate; it only
// adapts the scroll bars and the display to the new size.
void cMainWindow::OnStageResized()
{
    SetScrollRanges();
    UpdateUndoControls();
    UpdateTitle();
    Repaint();
}

void cMainWindow::OnWorldMapClosed()
{
    nFocusTarget = 0;
    ClosedCallback();
}

// ---------------------------------------------------------------- messages

LRESULT cMainWindow::DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    // The base class sees every message first; its answer is returned for those not handled below.
    const LRESULT base = cDialog::DialogProc(window, message, wParam, lParam);
    // Messages of other windows end here. WM_DESTROY goes on even when the handle no longer
    // matches, so that the placement and options are still stored.
    if (window != m_hWnd && message != WM_DESTROY)
        return base;
    switch (message) {
    case WM_DESTROY:
        if (m_hWnd || window) {
            const QWidget* widget = window;
            if (widget) {
                const QRect frame = widget->frameGeometry();
                // Position of the outer frame but size of the view: exactly the pair the
                // constructor reads back.
                m_Project.config.m_Placements[cEditConfig::kMainWindow].Set(frame.x(), frame.y(), m_View.m_nViewWidth,
                                                                             m_View.m_nViewHeight);
            }
            // A failed save is logged and reported, but the window still closes. The box belongs
            // to the active window, since this one is on its way out.
            if (!m_Project.options.Save(kPrjOptionFile)) {
                WriteLog("%s", LastDataFileError().c_str());
                SaveFailureBoxTo(MessageBoxes().ActiveWindow(),
                                 WithDataFileReason(Utf8ToSjis(std::string(kPrjOptionFile) + " の保存に失敗しました！")));
            }
        }
        if (lpMainWindow == this)
            lpMainWindow = nullptr;
        m_Context.mainWindow = nullptr;
        m_bInitialised = 0;
        // Qt deletes the surface together with its parent window; a null pointer makes
        // LayoutSurface and OnPaint return early from now on.
        m_pSurface = nullptr;
        return 1;
    case WM_SIZE:
        // The layout comes first because the scroll pages are computed from the view size it sets.
        LayoutSurface();
        SetScrollRanges();
        break;
    case WM_CLOSE:
        // The other windows are closed before the question about saving, and either one can stop
        // the exit. The end is only requested, so the window is not deleted inside its own message
        // handler.
        if (EditorWindows().CloseAll(m_Context) && ConfirmSave())
            m_Frame.RequestDestroy();
        return 1;
    case WM_KEYDOWN:
        OnKey(static_cast<uint32_t>(wParam));
        break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
        Mouse(message, wParam, lParam);
        break;
    case WM_MOUSEWHEEL:
        Wheel(static_cast<int16_t>(HiWord(wParam)));
        break;
    case WM_HSCROLL:
    case WM_VSCROLL:
        TakeScrollPosition();
        break;
    // OnCommand does the work; the case is here only for the repaint that follows the switch.
    case WM_COMMAND:
        break;
    case WM_SYSCOMMAND:
        if (wParam == SC_MINIMIZE) {
            Minimize();
            return 1;
        }
        // Restoring concerns all the editor's windows, so the request goes to the frame window
        // instead of being handled here.
        if (wParam == SC_RESTORE && hFrameWnd)
            SendMessage(hFrameWnd, WM_SYSCOMMAND, SC_RESTORE, 0);
        return 0;
    default:
        return base;
    }
    // Every case that breaks out of the switch ends in a repaint, which is cheap because it only
    // marks the picture stale. The handle is tested again since the handling may have ended the
    // window.
    if (m_hWnd)
        Repaint();
    return 1;
}

void cMainWindow::Mouse(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    ViewMouse& mouse = m_View.m_Mouse;
    // The halves are read as signed, because a drag can leave the window to the left or above: -5
    // arrives as 0xFFFB and must not become 65531.
    mouse.x = static_cast<int16_t>(LoWord(static_cast<uintptr_t>(lParam))) - m_nDrawLeft;
    mouse.y = static_cast<int16_t>(HiWord(static_cast<uintptr_t>(lParam))) - m_nDrawTop;
    mouse.leftHeld = (wParam & 0x0001) != 0;
    mouse.rightHeld = (wParam & 0x0002) != 0;
    mouse.leftPressed = message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK;
    mouse.rightPressed = message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK;
    mouse.leftReleased = message == WM_LBUTTONUP;
    mouse.rightReleased = message == WM_RBUTTONUP;
    // A press counts as held whatever the button bits say, so the view never sees a button pressed
    // but not held.
    if (mouse.leftPressed)
        mouse.leftHeld = true;
    if (mouse.rightPressed)
        mouse.rightHeld = true;
    m_View.OnMouse(message);
    if (message == WM_LBUTTONDOWN)
        UpdateTitle();
}

void cMainWindow::OnKey(uint32_t key)
{
    switch (key) {
    case VK_SPACE:
        if (StageOpen())
            m_Project.state.NextLayer();
        FocusView();
        break;
    case 'D':
    case 'Q':
    case 'R':
        // These keys act only in view mode 5, and the title is refreshed only when the view
        // reports that it used the key.
        if (m_Project.state.m_nViewMode == 5 && m_View.OnSelectionKey(static_cast<int32_t>(key)))
            UpdateTitle();
        break;
    case VK_F5:
        // A press the accelerator table has already turned into a test play starts none more.
        if (m_bF5Accelerated)
            m_bF5Accelerated = false;
        else
            SendMessage(m_hWnd, WM_COMMAND, MakeWParam(kCmdTestPlayKey, 0), 0);
        break;
    // Needs no guard like the one for F5, as no accelerator turns this key into a command as well.
    case VK_F7:
        SendMessage(m_hWnd, WM_COMMAND, MakeWParam(kCmdTestPlayAllKey, 0), 0);
        break;
    default:
        break;
    }
}

void cMainWindow::Wheel(int32_t delta)
{
    // The division drops the remainder: 240 gives 2 notches and -120 gives -1, while 60 gives 0
    // and scrolls nothing.
    const int32_t notches = delta / 120;
    if (!notches)
        return;
    // The stage chooses the axis: 0 scrolls sideways, 1 up and down, and any other value leaves
    // the bars alone. The sign is turned so that a positive delta leads to lower positions.
    const int32_t direction = m_Project.stage.m_nWheelDirection;
    if (direction == 0)
        m_HScroll.NewPos(-notches);
    else if (direction == 1)
        m_VScroll.NewPos(-notches);
    TakeScrollPosition();
}

// Carries a drag on between mouse messages: it polls the mouse itself, so the view can keep
// scrolling while the pointer rests. Outside a drag the messages through Mouse are enough.
void cMainWindow::OnFrame()
{
    if (!m_bInitialised || !m_Project.state.m_bDragging)
        return;
    UpdateMouse(1, 7);
    ViewMouse& mouse = m_View.m_Mouse;
    mouse.x = m_Mouse.x;
    mouse.y = m_Mouse.y;
    mouse.leftHeld = m_Mouse.leftDown != 0;
    mouse.rightHeld = m_Mouse.rightDown != 0;
    mouse.leftPressed = m_Mouse.leftPressed != 0;
    mouse.rightPressed = m_Mouse.rightPressed != 0;
    mouse.leftReleased = m_Mouse.leftReleased != 0;
    mouse.rightReleased = m_Mouse.rightReleased != 0;
    if (!m_View.OnFrame())
        return;
    // The bars are moved only while a button is still down; the view then takes over their new
    // position before the repaint.
    if (mouse.leftHeld || mouse.rightHeld) {
        DragScroll(nullptr, nullptr);
        TakeScrollPosition();
    }
    Repaint();
}

// ---------------------------------------------------------------- commands

void cMainWindow::RebuildTail()
{
    // The old undo steps belong to the stage that was replaced. The rebuild on the last line is
    // posted, so this window is still alive when the caller goes on, as OnCommand does with
    // UpdateTitle.
    m_Project.state.InitUndo(m_Project.stage);
    UpdateUndoControls();
    m_Frame.RequestRebuild();
}

// Saves the common palette, then the stage: 1 overwrites the current file, 0 is the save under a
// new name. The modified mark goes only when the stage was really saved, so a failed or cancelled
// save still leads to the question on closing.
void cMainWindow::SaveAll(int32_t overwrite)
{
    if (!StageOpen())
        return;
    m_Files.SaveCommonPalette();
    if (m_Files.SaveStage(overwrite))
        m_Project.state.bStageModified = 0;
    UpdateTitle();
}

void cMainWindow::ConfirmClear(const char* question, int32_t mask)
{
    // Without a stage the question is not even shown, and any answer but yes leaves the data as it
    // is. The mask chooses the layers to clear.
    if (!StageOpen() || MesBoxTo(m_hWnd, question, kClearTitle, MB_YESNO) != IDYES)
        return;
    m_View.ClearLayers(mask);
    UpdateTitle();
}

void cMainWindow::TogglePaletteFlag(bool common)
{
    if (!StageOpen())
        return;
    cEditConfig& config = m_Project.config;
    const int32_t first = common ? cEditConfig::kCommonBlockPalette : cEditConfig::kStageBlockPalette;
    // The first palette of the set decides for all three, whose places lie two apart in the table.
    // If it is shown and the others are hidden, all three end up hidden.
    const int32_t shown = config.m_Placements[first].m_bShown ? 0 : 1;
    for (int32_t i = 0; i < 3; ++i)
        config.m_Placements[first + 2 * i].m_bShown = shown;
    SaveEditConfig(config);
    UpdateViewMenu();
    // The layer has not changed; the call makes the palette windows apply the new flags.
    EditorWindows().LayerChanged(m_Context, m_Project.state.m_nLayer);
}

void cMainWindow::OnCommand(WPARAM wParam, LPARAM lParam)
{
    cDialog::OnCommand(wParam, lParam);
    const uint16_t id = LoWord(wParam);
    cStageEditState& state = m_Project.state;
    switch (id) {
    case kCmdOpenStage:
    case kCmdOpenStageKey:
        // The other windows close first; if one refuses, the file command is never started and the
        // current stage stays.
        if (EditorWindows().CloseAll(m_Context) && m_Files.OpenStageCommand())
            RebuildTail();
        break;
    case kCmdCloseStage:
        if (StageOpen() && EditorWindows().CloseAll(m_Context)) {
            ::SetWaitCursor();
            if (m_Files.CloseStageCommand())
                RebuildTail();
            ::SetArrowCursor();
        }
        break;
    case kCmdSaveAll:
    case kCmdSaveAllKey: SaveAll(1); break;
    case kCmdSaveStageAs: SaveAll(0); break;
    case kCmdSaveCommonPalette: m_Files.SaveCommonPalette(); break;
    case kCmdUndo:
    case kCmdUndoKey:
        WriteECLogF("Undo !!! LOWORD(wParam) = %d", id);
        [[fallthrough]];
    case kCmdRedo:
    case kCmdRedoKey:
        if (StageOpen()) {
            // Both commands share this branch, so the id is looked at again to tell undo from
            // redo. The controls are updated afterwards, when the step counts have changed.
            if (id == kCmdUndo || id == kCmdUndoKey)
                m_View.UndoCommand();
            else
                m_View.RedoCommand();
            UpdateUndoControls();
            RedrawPalettes();
        }
        break;
    case kCmdLayerBlocks:
    case kCmdLayerBlocksButton:
    case kCmdLayerCharas:
    case kCmdLayerCharasButton:
    case kCmdLayerItems:
    case kCmdLayerItemsButton:
        if (StageOpen()) {
            const int32_t layer = id == kCmdLayerBlocks || id == kCmdLayerBlocksButton   ? 0
                                  : id == kCmdLayerCharas || id == kCmdLayerCharasButton ? 1
                                                                                         : 2;
            // Sets the layer the user chose, the one OpenCellObject returns to after a temporary
            // switch.
            state.SetUserLayer(layer);
            FocusView();
        }
        // A check button flips itself when clicked. Setting all three again keeps the active one
        // down, even if it was the one clicked or no stage is open.
        UpdateLayerButtons();
        break;
    case kCmdClearAll: ConfirmClear(kClearAll, kMaskAll); break;
    case kCmdClearBlocks: ConfirmClear(kClearBlocks, kMaskBlocks); break;
    case kCmdClearCharas: ConfirmClear(kClearCharas, kMaskCharas); break;
    case kCmdClearItems: ConfirmClear(kClearItems, kMaskItems); break;
    case kCmdShowCommonPalette: TogglePaletteFlag(true); break;
    case kCmdShowStagePalette: TogglePaletteFlag(false); break;
    case kCmdShowGroup:
        if (StageOpen()) {
            cWindowPlacement& group = m_Project.config.m_Placements[cEditConfig::kGroupWindow];
            group.m_bShown = group.m_bShown ? 0 : 1;
            SaveEditConfig(m_Project.config);
            UpdateViewMenu();
            EditorWindows().LayerChanged(m_Context, state.m_nLayer);
        }
        break;
    case kCmdLoadStagePalette:
        if (StageOpen() && m_Files.LoadStagePalette()) {
            RebuildTail();
            // A loaded palette changes the stage, so it needs saving. The rebuild is only
            // requested by now, and the mark is in place before it happens.
            state.bStageModified = 1;
        }
        break;
    case kCmdSaveStagePalette:
        if (StageOpen())
            m_Files.SaveStagePalette();
        break;
    case kCmdTestPlayF5:
        // The key message of the same press is already queued; it comes before this reset.
        m_bF5Accelerated = true;
        // Clears the mark if no key message used it up; otherwise the next F5 press would be
        // swallowed. With the window as context object, the call is dropped if the window is
        // destroyed first.
        QMetaObject::invokeMethod(m_hWnd, [this] { m_bF5Accelerated = false; }, Qt::QueuedConnection);
        [[fallthrough]];
    default: {
        // The windows of later issues; with none registered the command does nothing.
        static const uint16_t kNeedStage[] = {kCmdStageSettings, kCmdStageOptions, kCmdTestPlay, kCmdTestPlayKey,
                                              kCmdTestPlayButton, kCmdTestPlayF5};
        // Commands without a case of their own arrive here, a new stage and the database among
        // them. Those in the list are ignored while no stage is open; the test play of the whole
        // game is not in it and runs without one.
        const bool needsStage = std::find(std::begin(kNeedStage), std::end(kNeedStage), id) != std::end(kNeedStage);
        if (!needsStage || StageOpen())
            EditorWindows().Dispatch(id, m_Context);
        break;
    }
    }
    UpdateTitle();
}
