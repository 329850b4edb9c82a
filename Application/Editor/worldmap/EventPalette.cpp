/*
 * Runs a modeless palette that lists the map's event templates and keeps the shared world map edit
 * state in step with the selected row. The list is bound straight to the map's template vector and
 * the three check boxes to integers in the editor configuration, so map and configuration must
 * outlive the dialog. Edits, insertions, deletions and count changes end in SelectCurrent, which
 * hands the row to the state and notifies the map window. Clipboard contents travel both ways:
 * TakeMapClipboard brings in an event from the map, and OnOwnCommand passes out what was cut or
 * copied in the list.
 */
#include "worldmap/EventPalette.h"

#include "app/EditorStartup.h"
#include "controls/DialogTemplates.h"
#include "dialogs/InputDialogs.h"
#include "lists/ListInstances.h"
#include "lists/ListResources.h"
#include "worldmap/WorldEventRules.h"

namespace {

constexpr uint16_t kList = 1241;
constexpr uint16_t kInsert = 1066;
constexpr uint16_t kDelete = 1067;
constexpr uint16_t kEdit = 1226;
constexpr uint16_t kCount = 11071;
constexpr uint16_t kEditBefore = 1035;
constexpr uint16_t kAutoNumbers = 1036;
constexpr uint16_t kEditPlaced = 1037;
constexpr uint16_t kCmdInsertKey = 40033;   // Ctrl+I
constexpr uint16_t kCmdInsertMenu = 40042;  // the popup's "新規挿入"
constexpr uint16_t kCmdCutKey = 40009;
constexpr uint16_t kCmdCopyKey = 40001;
constexpr uint16_t kCmdCutMenu = 40038;
constexpr uint16_t kCmdCopyMenu = 40039;

// The bytes are Shift-JIS. The literals are split because a hex escape swallows every hex digit
// after it: in one piece, \x83C would be read as a single number instead of byte 83 followed by
// the letter C.
const char* const kCaption = "\x83" "C\x83x\x83\x93\x83g\x83p\x83\x8C\x83" "b\x83g";  // イベントパレット
const char* const kCountCaption = "\x83" "f\x81[\x83^\x90\x94";                       // データ数

}  // namespace

void RegisterEventPaletteTemplate()
{
    // The constructor calls this for each palette, so the flag keeps a second palette from
    // registering the template again.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    DialogTemplate palette;
    palette.id = IDD_EVENT_PALETTE;
    palette.caption = kCaption;
    palette.width = 230;
    palette.height = 352;
    palette.controls = {
        ControlTemplate{1006, CtrlType::Picture, 0, 0, 16, 16, "", 0},
        // イベント一覧(テンプレート)
        Control(0xFFFF, CtrlType::Static, 8, 6, 214, 18,
                "\x83" "C\x83x\x83\x93\x83g\x88\xEA\x97\x97(\x83" "e\x83\x93\x83v\x83\x8C\x81[\x83g)"),
        Control(kList, CtrlType::ListBox, 8, 26, 214, 200, ""),
        Control(kInsert, CtrlType::Button, 8, 232, 50, 24, "\x91}\x93\xFC"),         // 挿入
        Control(kDelete, CtrlType::Button, 62, 232, 50, 24, "\x8D\xED\x8F\x9C"),     // 削除
        Control(kEdit, CtrlType::Button, 116, 232, 50, 24, "\x95\xD2\x8FW"),         // 編集
        Control(kCount, CtrlType::Button, 170, 232, 52, 24, "\xC3\xDE\xB0\xC0\x90\x94"),  // ﾃﾞｰﾀ数
        Control(kEditPlaced, CtrlType::CheckBox, 8, 264, 214, 20,
                "\x94z\x92u\x8D\xCF\x82\xDD\x82\xC8\x82\xE7\x95\xD2\x8FW"),  // 配置済みなら編集
        Control(kEditBefore, CtrlType::CheckBox, 8, 288, 214, 20,
                "\x94z\x92u\x92\xBC\x91O\x82\xC9\x95\xD2\x8FW"),  // 配置直前に編集
        Control(kAutoNumbers, CtrlType::CheckBox, 8, 312, 214, 20,
                "\x83\x8F\x81[\x83\x8B\x83h\x94\xD4\x8D\x86\x82\xF0\x8E\xA9\x93\xAE\x82\xC5\x90U\x82\xE8\x95\xAA"
                "\x82\xAF"),  // ワールド番号を自動で振り分け
    };
    RegisterDialogTemplate(palette);
}

namespace {

const ListInstance& TemplateListInstance()
{
    // Looked up at the first call and then kept, so the instance for this dialog and list has to
    // be registered before the first palette is built.
    static const ListInstance* instance = FindListInstance(IDD_EVENT_PALETTE, kList);
    return *instance;
}

}  // namespace

// The comma expression registers the template before the base class receives its id.
cDlgEventPlt::cDlgEventPlt(cDialog* parent, const EventPaletteEnv& env, cWindowRegistry* registry)
    : cBoundDialog((RegisterEventPaletteTemplate(), IDD_EVENT_PALETTE), parent, 1, registry), m_Env(env)
{
    const cWindowPlacement& place = m_Env.config->m_Placements[cEditConfig::kWorldMapEventPalette];
    m_nReqX = place.m_bValid ? place.m_nX : m_Env.defaultX;
    m_nReqY = place.m_bValid ? place.m_nY : m_Env.defaultY;
    SetListBinding<cWorldMapEvent>(m_cgTemplates.m_Bind, TemplateListInstance(), nullptr, &m_Env.map->m_Templates,
                                   nullptr, NameRowText<cWorldMapEvent>);
    m_Checks.resize(3);
    m_Checks[0].m_Bind.Set(kEditPlaced, &m_Env.config->m_nWorldMapOption1);
    m_Checks[1].m_Bind.Set(kEditBefore, &m_Env.config->m_nWorldMapOption2);
    m_Checks[2].m_Bind.Set(kAutoNumbers, &m_Env.config->m_nWorldMapOption3);
    m_Buttons.resize(1);
    m_Buttons[0].m_Bind.Set(kCount);
    // The event dialog edits the list element by reference; without an element there is nothing to
    // refer to, so null is returned.
    Templates().SetEditorFactory([this](const cListEditorArgs& args) -> cDialog* {
        if (!args.m_pContext || !args.m_pContext->m_pElement)
            return nullptr;
        return new cDlgWorldEvent(args.m_pParent, *static_cast<cWorldMapEvent*>(args.m_pContext->m_pElement),
                                  m_Env.dialog, args.m_pRegistry);
    });
}

cDlgEventPlt::~cDlgEventPlt()
{
    // EditCurrent and InsertTemplate hand out the address of this pointer, so an event dialog may
    // still exist when the palette goes.
    DeleteDialog(m_pEventDialog);
    Destroy();  // while this object still takes WM_DESTROY, which stores the placement
}

void cDlgEventPlt::OnInitDialog()
{
    cBoundDialog::OnInitDialog();
    RegisterListResources();
    if (HWND picture = GetDlgItem(m_hWnd, 1006))
        ShowWindow(picture, false);
    AttachCtrl(this, m_cgTemplates);
    AttachCtrls(this, m_Checks);
    AttachCtrls(this, m_Buttons);
    ConfigureListCommands(Templates(), TemplateListInstance());
    ConnectPopup(Templates(), [this] { SelectCurrent(); });
    // The row remembered in the edit state is restored before SelectCurrent reads the list's
    // index; in the other order the pen would get whatever row the list started with.
    Templates().SetCurSel(m_Env.state->m_nTemplateRow, 1);
    DataToControls();
    SelectCurrent();
    m_bInitialized = 1;
}

void cDlgEventPlt::SelectCurrent()
{
    // Reports through this variable whether the map data was altered, so merely moving the
    // selection need not mark the map as changed. The selected callback runs each time. Both
    // callbacks are tested first because calling an empty std::function throws.
    int32_t modified = 0;
    SelectWorldTemplate(*m_Env.state, m_Env.map->m_Templates, Templates().GetCurIndex(), modified);
    if (modified && m_Env.changed)
        m_Env.changed();
    if (m_Env.selected)
        m_Env.selected();
}

int32_t cDlgEventPlt::EditCurrent()
{
    const int32_t result = Templates().EditCurrentAs(TemplateListInstance(), &m_pEventDialog, m_pWindowRegistry, &m_Context);
    // Runs after Cancel too, so the pen's template is taken from the row again whatever the
    // result.
    SelectCurrent();
    return result;
}

int32_t cDlgEventPlt::InsertTemplate()
{
    const int32_t result =
        Templates().InsertAndEditAs(TemplateListInstance(), &m_pEventDialog, m_pWindowRegistry, &m_Context);
    SelectCurrent();
    return result;
}

void cDlgEventPlt::TakeMapClipboard(const cWorldMapEvent& event)
{
    Templates().m_Clipboard.assign(1, event);
}

void cDlgEventPlt::Refill()
{
    Templates().Fill();
    Templates().Refresh();
}

void cDlgEventPlt::OnOwnCommand(WPARAM wParam, LPARAM)
{
    // The low word is the control or command id, the high word the notification code, 0 for a
    // button click. The insert commands are matched by id alone, since in Win32 an accelerator
    // arrives with a high word of 1 and would fail a test for 0.
    const uint16_t id = LoWord(wParam);
    const uint16_t code = HiWord(wParam);
    cCtrlList<cWorldMapEvent>& list = Templates();
    if (id == kList && code == LBN_SELCHANGE) {
        SelectCurrent();
    } else if ((id == kList && code == LBN_DBLCLK) || (id == kEdit && code == 0)) {
        EditCurrent();
    } else if ((id == kInsert && code == 0) || id == kCmdInsertMenu || id == kCmdInsertKey) {
        InsertTemplate();
    } else if (id == kDelete && code == 0) {
        list.Delete(-1, 0);
        SelectCurrent();
    } else if (id == kCount && code == 0) {
        int32_t count = list.ElementCount();
        if (InputValue(this, m_pWindowRegistry, &count, 1, 99, kCountCaption, this, 1) == 1)
            list.SetCount(count);
        SelectCurrent();
    } else {
        const bool cutOrCopy = id == kCmdCutKey || id == kCmdCopyKey || id == kCmdCutMenu || id == kCmdCopyMenu;
        // Read before the command runs, because a cut can remove the row. Without a row nothing
        // was cut or copied, and the state's clipboard must keep its contents.
        const bool hadRow = list.GetCurIndex() != -1;
        if (list.OnAccelCommand(wParam) || list.OnMenuCommand(wParam)) {
            if (cutOrCopy && hadRow)
                TakeListClipboard(*m_Env.state, list.m_Clipboard);
            SelectCurrent();
        }
    }
}

LRESULT cDlgEventPlt::DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE)
        return 1;  // closed only with the world map window
    if (message == WM_DESTROY && m_hWnd) {
        // The position is taken while the window still exists, before the base class handles the
        // message.
        m_Env.config->m_Placements[cEditConfig::kWorldMapEventPalette].Set(m_hWnd->x(), m_hWnd->y(), 0, 0);
        SaveEditConfig(*m_Env.config);
    }
    return cBoundDialog::DialogProc(window, message, wParam, lParam);
}
