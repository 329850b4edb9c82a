/*
 * Keeps the editor's palettes, a common and a stage window per kind of object plus a character
 * group window, in step with the main window. Create builds them around a PaletteProject made from
 * the editor's project, and fills the shared environments and opener slots through which dialogs
 * and definition windows are reached. An edit runs the opener of its kind, and closing that window
 * ends in OnDefinitionClosed, which branches on where the edited object came from. Commands, layer
 * changes and idle ticks refresh m_pContext, so the stored callbacks read it when they run.
 * EditPlaced and EditDefault return false until Create has made m_pProject.
 */
#include "palette/PaletteWindows.h"

#include "palette/BlockDataWindow.h"
#include "palette/CharaDataWindow.h"
#include "palette/ItemDataWindow.h"
#include "commands/CommandDialogs.h"
#include "commands/ObjectCommandDialogs.h"
#include "view/EditorImages.h"
#include "commands/CommandDialogsMore.h"
#include "commands/ItemCommandDialogs.h"
#include "palette/ConditionDialogs.h"
#include "palette/DataMoveDialog.h"
#include "palette/EditModel.h"
#include "palette/PaletteKinds.h"

#include <QApplication>

#include <algorithm>

namespace {

cPaletteWindows* g_family = nullptr;

}  // namespace

// The three slots are shared by the whole program and start empty, so a slot is tested before it
// is called. A kind out of range is clamped, for instance 5 gives slot 2, so a filled slot alone
// does not prove the kind valid.
DefinitionOpener& DefinitionOpenerOf(int32_t kind)
{
    static DefinitionOpener openers[3];
    return openers[std::clamp(kind, 0, 2)];
}

cPaletteWindows* PaletteWindowFamily()
{
    return g_family;
}

cPaletteWindows::cPaletteWindows()
{
    g_family = this;
}

// The windows go first, then the openers and the page runner, whose lambdas capture this and would
// otherwise be left pointing at a dead object. The family pointer is cleared only if it still
// names this object, so a newer family keeps its registration.
cPaletteWindows::~cPaletteWindows()
{
    Destroy();
    DefinitionOpenerOf(kPaletteBlocks) = nullptr;  // they point at this family
    DefinitionOpenerOf(kPaletteCharas) = nullptr;
    DefinitionOpenerOf(kPaletteItems) = nullptr;
    FlowChangePageRunner() = nullptr;
    if (g_family == this)
        g_family = nullptr;
}

// Does nothing beyond storing the context when the windows exist or no project is there. Destroy
// clears m_bCreated, so the same object can build its windows again for a new main window.
void cPaletteWindows::Create(EditorContext& context)
{
    m_pContext = &context;
    if (m_bCreated || !context.project)
        return;
    EditorProject& p = *context.project;
    m_pProject = std::make_unique<PaletteProject>(PaletteProject{p.state, p.options, p.stage, p.commonPalette,
                                                                 nullptr, [] { QApplication::beep(); }});
    // The undo snapshot of a placed object's apply holds the layer of its kind; the main
    // window takes it, so that its undo controls follow.
    if (context.redrawStage)
        m_pProject->saveUndo = [this](int32_t mask) {
            // The context's own hook is looked up at the time of the call; without one the
            // snapshot is taken directly on the project's state.
            if (m_pContext && m_pContext->saveUndo) {
                m_pContext->saveUndo(mask);
                return;
            }
            m_pProject->state.SaveUndo(mask, m_pProject->stage);
        };
    m_pProject->database = &p.database;
    ConditionEnv& env = ConditionEnvironment();
    // The environments receive plain addresses inside the project, so the project must stay alive
    // and in place for as long as a dialog may read them.
    env.commonVariables = &p.commonVarNames;
    env.stageVariables = &p.stage.m_VarNames;
    env.layer = &p.state.m_nLayer;
    DefinitionOpenerOf(kPaletteBlocks) = [this](cDlgPlt&, PaletteProject& project) {
            OpenBlockWindow(project, m_pContext ? m_pContext->registry : nullptr,
                            [this] { OnDefinitionClosed(kPaletteBlocks); });
        };
    CommandEnvironment().database = &p.database;
    ObjectCommandEnvironment().pickCell = SelectGraphicCell;
    ObjectCommandEnvironment().shotSheet = [] { return &EditorBitmaps().Slot(kSlotShot); };
    // Captures the project by reference, because the address of its stored page number is handed
    // to the window; the project therefore has to outlive this opener.
    DefinitionOpenerOf(kPaletteItems) = [this, &p](cDlgPlt&, PaletteProject& project) {
            OpenItemWindow(project, m_pContext ? m_pContext->registry : nullptr, &p.config.m_nItemPage,
                           [this] { OnDefinitionClosed(kPaletteItems); });
        };
    CommandProjectEnv& commands = CommandProjectEnvironment();
    commands.commonVariables = &p.commonVarNames;
    commands.stageVariables = &p.stage.m_VarNames;
    commands.commonItems = &p.commonPalette.m_Items;
    commands.stageItems = &p.stage.m_PaletteItems;
    commands.pickCell = SelectGraphicCellByKind;
    // An item counts too, but only while a flow change edit has its flows set; a current item
    // alone gives false.
    commands.charaWindowCurrent = [] {
        return lpCurCharaData != nullptr || (lpCurItemData != nullptr && FlowChangeEdit().flows != nullptr);
    };
    // Dereferences m_pProject without a test: it is made above and Destroy leaves it in place, so
    // it is there whenever this runner is set.
    FlowChangePageRunner() = [this](cDialog* host) {
        return RunItemFlowPage(host, *m_pProject, m_pContext ? m_pContext->registry : nullptr);
    };
    commands.editingCommonEntry = [] { return nEditSource == kEditCommonPalette; };
    DefinitionOpenerOf(kPaletteCharas) = [this, &p](cDlgPlt&, PaletteProject& project) {
            OpenCharaWindow(project, m_pContext ? m_pContext->registry : nullptr, &p.config.m_nCharaPage,
                            [this] { OnDefinitionClosed(kPaletteCharas); });
        };
    // Set before the windows are made, so a nested call of Create stops at its guard instead of
    // building a second set.
    m_bCreated = true;
    // Common then stage, per kind, as the main window makes them.
    for (int32_t kind = 0; kind < 3; ++kind)
        for (int32_t palette = 0; palette < 2; ++palette) {
            auto& window = m_Windows[palette][kind];
            window.reset(new cDlgPlt(context.registry, *m_pProject, p.config, *this, palette, kind));
            window->Create(0, 0);
            // Where a small screen makes them overlap, the main window never covers a
            // palette's cells and buttons.
            KeepAboveOwner(window->m_hWnd, static_cast<QWidget*>(context.mainWindow));
            // The group window is made once, straight after the stage's character palette, and is
            // given the main window's left and top as they are at that moment.
            if (kind == kPaletteCharas && palette == kStagePalette) {
                const QRect main = MainWindowRect();
                m_pGroup.reset(new cDlgCharaGroup(
                    context.registry, p.stage, p.config,
                    [this](uint32_t message, WPARAM wParam, LPARAM lParam) { SendToMain(message, wParam, lParam); },
                    main.left(), main.top()));
                m_pGroup->Create(0, 0);
                KeepAboveOwner(m_pGroup->m_hWnd, static_cast<QWidget*>(context.mainWindow));
            }
        }
    m_nShownLayer = -1;
    ShowLayer(p.state.m_nLayer);
}

// Refuses a missing project, a layer above the items, a kind without an opener and a negative cell
// before the stage is touched. BeginPlacedEdit may still refuse the cell, and then no window
// opens.
bool cPaletteWindows::EditPlaced(int32_t layer, int32_t cellIndex)
{
    if (!m_pProject || layer > kPaletteItems || !DefinitionOpenerOf(layer) || cellIndex < 0)
        return false;
    cStage& stage = m_pProject->stage;
    // The object type follows the layer: blocks and items are tested by name and what remains is
    // taken as a character.
    const bool begun = layer == kPaletteBlocks  ? BeginPlacedEdit<cEdBlock>(stage, cellIndex)
                       : layer == kPaletteItems ? BeginPlacedEdit<cEdItem>(stage, cellIndex)
                                                : BeginPlacedEdit<cEdChara>(stage, cellIndex);
    if (!begun)
        return false;
    if (cDlgPlt* window = PaletteWindow(kStagePalette, layer))
        DefinitionOpenerOf(layer)(*window, *m_pProject);
    return true;
}

// Brings the editor back to where the edit began. A placed object returns the layer to the user's
// own and activates the main window; a palette entry renews the pen and activates the palette it
// came from; a default definition leaves layer, palettes and pen alone. The stage redraw at the
// end is asked for in every case.
void cPaletteWindows::OnDefinitionClosed(int32_t kind)
{
    const int32_t origin = nEditSource;
    if (origin == kEditPlaced && m_pProject && m_pProject->state.m_nLayer != m_pProject->state.m_nUserLayer)
        m_pProject->state.SetLayer(m_pProject->state.m_nUserLayer);
    // Runs after the layer was put back, so the palettes shown belong to the restored layer and
    // not to the one used for the edit.
    if (origin != kEditDefault && m_pContext && m_pContext->project) {
        ShowLayer(m_pContext->project->state.m_nLayer);
        RepaintAll();
    }
    if (origin == kEditStagePalette || origin == kEditCommonPalette) {
        // ByKind turns the run-time kind into a type, so one generic lambda serves blocks,
        // characters and items.
        ByKind(kind, [&](auto* tag) { PenFromEditedEntry<Tag<decltype(tag)>>(*m_pProject); });
        if (cDlgPlt* window = PaletteWindow(origin == kEditStagePalette ? kStagePalette : kCommonPalette, kind))
            if (window->m_hWnd)
                window->m_hWnd->activateWindow();
    } else if (origin == kEditPlaced && m_pContext && m_pContext->mainWindow) {
        static_cast<QWidget*>(m_pContext->mainWindow)->activateWindow();
    }
    RedrawMain();
}

bool cPaletteWindows::EditDefault(int32_t kind)
{
    if (!m_pProject || kind > kPaletteItems || !DefinitionOpenerOf(kind))
        return false;
    // The source and the matching edit pointer must be set before the opener runs, since the
    // opener is told only the window and the project. The pointer leads straight into the
    // project's options, not to a copy.
    nEditSource = kEditDefault;
    if (kind == kPaletteBlocks)
        lpEditBlock = &m_pProject->options.m_DefBlock;
    else if (kind == kPaletteItems)
        lpEditItem = &m_pProject->options.m_DefItem;
    else
        lpEditChara = &m_pProject->options.m_DefChara;
    if (cDlgPlt* window = PaletteWindow(kStagePalette, kind))
        DefinitionOpenerOf(kind)(*window, *m_pProject);
    return true;
}

// Can be called repeatedly: the destructor calls it again after the main window's end already did,
// and resetting empty holders changes nothing. m_pProject is kept, and Create replaces it only
// once the windows built on it are gone.
void cPaletteWindows::Destroy()
{
    // A definition window goes with the palette windows that hold it.
    BlockWindowHolder().reset();
    CharaWindowHolder().reset();
    ItemWindowHolder().reset();
    m_pGroup.reset();
    for (auto& row : m_Windows)
        for (auto& window : row)
            window.reset();
    m_bCreated = false;
    m_nShownLayer = -1;
}

// Sets the visibility of every palette anew, so it also serves to hide them: -1 matches no kind.
// With layer 1 the two windows of kind 1 appear if their placement says shown, and the other four
// are hidden.
void cPaletteWindows::ShowLayer(int32_t layer)
{
    // Without a stage every palette stays hidden.
    if (!m_pProject || !m_pProject->state.m_bStageOpen)
        layer = -1;
    for (int32_t kind = 0; kind < 3; ++kind)
        for (int32_t palette = 0; palette < 2; ++palette)
            if (cDlgPlt* window = m_Windows[palette][kind].get())
                window->Show(kind == layer && window->Placement().m_bShown ? 1 : 0);
    // The group window accompanies the character layer only, and has a shown flag of its own in
    // the configuration.
    if (m_pGroup)
        m_pGroup->Show(layer == kPaletteCharas &&
                               m_pContext && m_pContext->project &&
                               m_pContext->project->config.m_Placements[cEditConfig::kGroupWindow].m_bShown
                           ? 1
                           : 0);
    m_nShownLayer = layer;
}

void cPaletteWindows::RepaintAll()
{
    for (auto& row : m_Windows)
        for (auto& window : row)
            if (window && window->m_hWnd && window->m_hWnd->isVisible())
                window->OnPaint();
}

constexpr uint16_t kCmdEditPlacedBlock = 49001;
constexpr uint16_t kCmdEditPlacedChara = 49002;
constexpr uint16_t kCmdEditPlacedItem = 49003;

bool cPaletteWindows::Handles(uint16_t command) const
{
    return command == kCmdEditPlacedBlock || command == kCmdEditPlacedChara || command == kCmdEditPlacedItem;
}

// The last branch of the choice stands for characters alone, because Handles has already let
// through just the three ids.
void cPaletteWindows::OnCommand(uint16_t command, EditorContext& context)
{
    m_pContext = &context;
    if (Handles(command))
        EditPlaced(command == kCmdEditPlacedBlock   ? kPaletteBlocks
                   : command == kCmdEditPlacedItem ? kPaletteItems
                                                   : kPaletteCharas,
                   context.cellIndex);
}

// Ignored until the windows are made, apart from storing the context.
void cPaletteWindows::OnLayerChanged(EditorContext& context, int32_t layer)
{
    m_pContext = &context;
    if (!m_bCreated)
        return;
    if (layer == -2) {
        for (auto& row : m_Windows)
            for (auto& window : row)
                if (window)
                    window->Show(0);
        if (m_pGroup)
            m_pGroup->Show(0);
        m_nShownLayer = -1;
        return;
    }
    // With a project whose layer is 2, -1 becomes ShowLayer(2); without a project -1 is passed on
    // and hides everything.
    ShowLayer(layer == -1 && context.project ? context.project->state.m_nLayer : layer);
}

// Paints directly on each tick instead of waiting for a change, skipping hidden windows. The
// character window's holder can still hold a dialog that is already closed, hence the test of
// m_bClosed.
void cPaletteWindows::OnIdle(EditorContext& context)
{
    m_pContext = &context;
    if (!m_bCreated)
        return;
    RepaintAll();
    if (m_pGroup && m_pGroup->m_hWnd && m_pGroup->m_hWnd->isVisible())
        m_pGroup->Refresh();
    // The character window's pictures follow the page's values.
    if (cSheetCharaData* chara = CharaWindowHolder().get(); chara && !chara->m_bClosed)
        chara->PaintCurPage();
}

void cPaletteWindows::SendToMain(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (m_pContext && m_pContext->mainWindow)
        SendMessage(static_cast<HWND>(m_pContext->mainWindow), message, wParam, lParam);
}

void cPaletteWindows::RedrawMain()
{
    if (m_pContext && m_pContext->redrawStage)
        m_pContext->redrawStage();
}

// Gives null for an index out of range and also for a window not yet made or already destroyed, so
// callers test the result.
cDlgPlt* cPaletteWindows::PaletteWindow(int32_t palette, int32_t kind)
{
    if (palette < 0 || palette > 1 || kind < 0 || kind > 2)
        return nullptr;
    return m_Windows[palette][kind].get();
}

void cPaletteWindows::OpenDefinition(cDlgPlt& window)
{
    if (DefinitionOpener& opener = DefinitionOpenerOf(window.Kind()); opener && m_pProject)
        opener(window, *m_pProject);
}

// The position is that of the window with its frame, while width and height are those of the area
// inside it. Without a main window a 640 by 480 area at the origin stands in.
QRect cPaletteWindows::MainWindowRect()
{
    if (m_pContext && m_pContext->mainWindow) {
        auto* main = static_cast<QWidget*>(m_pContext->mainWindow);
        return QRect(main->x(), main->y(), main->width(), main->height());
    }
    return QRect(0, 0, 640, 480);
}

// Ownership passes to the window list; PaletteWindowFamily finds the object from its construction
// on, before any palette exists.
void RegisterPaletteWindows(cEditorWindows& windows)
{
    windows.Register(std::make_unique<cPaletteWindows>());
}
