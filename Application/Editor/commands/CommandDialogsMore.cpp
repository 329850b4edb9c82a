/*
 * Builds the parameter dialogs for a further group of command kinds: messages, warps, targets,
 * status operations, items, graphics, effects, pictures, colours, sounds, music and code. Each
 * kind has a template laid out at run time and a dialog class over one shared base. A constructor
 * binds control ids to parameter slots of the command, or to its move record, text or flags;
 * opening attaches and fills the controls; a user change re-runs the rules that enable, tick and
 * refill controls; "OK" copies the controls back into the command. Rows, variable names and
 * previews come from two shared environment objects, so these must be filled before a dialog is
 * constructed. Control ids have meaning within one template only, as several are reused for
 * different controls.
 */
#include "commands/CommandDialogsMore.h"

#include "data/Chara.h"
#include "data/Database.h"
#include "dialogs/InputDialogs.h"
#include "framework/MessageBox.h"
#include "text/CodeCheck.h"
#include "text/ComboLists.h"
#include "text/OptionText.h"
#include "view/EditorImages.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {

// Ids of the two closing buttons that Register appends to each template it builds; the dialogs
// that override the "OK" step compare against these.
constexpr uint16_t kOk = 1000;
constexpr uint16_t kCancel = 1001;
// With UDS_AUTOBUDDY an up-down takes the control created just before it as its partner, and
// UDS_SETBUDDYINT makes it write its number there. Register therefore has to add each up-down
// directly after its edit.
constexpr uint32_t kSpin = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS;
// A new column in a layout.
constexpr CtrlType kColumn = CtrlType::GroupBox;

const char* const kNone = "\x82\xC8\x82\xB5" /* なし */;
const char* const kLoadFailed = "\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x8E\xB8\x94\x73\x81\x49" /* 読み込み失敗！ */;
const char* const kRenameCaption = "\x95\xCF\x90\x94\x96\xBC\x82\xCC\x93\xFC\x97\xCD" /* 変数名の入力 */;
const char* const kOffset = "\x95\x5C\x8E\xA6\x88\xCA\x92\x75\x82\xCC\x83\x59\x83\x8C\x58\x28\x64\x6F\x74\x29" /* 表示位置のズレX(dot) */;
const char* const kOffsetY = "\x95\x5C\x8E\xA6\x88\xCA\x92\x75\x82\xCC\x83\x59\x83\x8C\x59\x28\x64\x6F\x74\x29" /* 表示位置のズレY(dot) */;
const char* const kFollow = "\x89\xE6\x96\xCA\x82\xC9\x92\xC7\x8F\x5D\x82\xB7\x82\xE9\x81\x69\x83\x58\x83\x4E\x83\x8D\x81\x5B\x83\x8B\x82\xB5\x82\xC4\x82\xE0\x88\xCA\x92\x75\x82\xAA\x95\xCF\x82\xED\x82\xE7\x82\xC8\x82\xA2\x81\x6A" /* 画面に追従する（スクロールしても位置が変わらない） */;
const char* const kPause = "\x88\xEA\x8E\x9E\x92\xE2\x8E\x7E" /* 一時停止 */;

// One row of a template's layout. An empty label draws no caption, a partner of 0 means there is
// none, and 0xFFFF is the id of texts that no code looks up.
struct Item {
    uint16_t id;
    CtrlType type;
    const char* label;
    uint16_t partner;  // the up-down of an edit, the edit of a trackbar
};

// Lays out the items in columns of label and control; "_" buttons and up-downs sit
// beside the control before them.
void Register(uint16_t id, int32_t kind, std::initializer_list<Item> items, bool okDefault = true)
{
    // Items are placed top to bottom from (8, 8). `y` is the top of the next row, `bottom` the
    // lowest row end over all columns, and `right` the far edge of the widest text, which can
    // reach past its own column.
    DialogTemplate dialog;
    dialog.id = id;
    dialog.caption = CommandKindNames[kind].text;
    int x = 8, y = 8, bottom = 8, right = 0;
    for (const Item& item : items) {
        auto add = [&dialog](uint16_t ctrl, CtrlType type, int cx, int cy, int w, int h, const char* text,
                             uint32_t style = WS_VISIBLE) { dialog.controls.push_back({ctrl, type, cx, cy, w, h, text, style}); };
        switch (item.type) {
        // Starts the next column 420 dots further right, so the second one begins at x 428. The
        // `continue` skips the update of `bottom`, which already holds the end of the previous
        // column.
        case kColumn:
            x += 420;
            y = 8;
            continue;
        case CtrlType::CheckBox:
            add(item.id, item.type, x, y, 410, 22, item.label);
            y += 26;
            break;
        case CtrlType::Static: {
            // As wide as its longest line (about 7 dots a byte), one line high each.
            int lines = 1, longest = 0, run = 0;
            // Counts bytes, so a two-byte Shift-JIS character adds 2 to the run. Looking for '\n'
            // byte by byte works because a Shift-JIS trail byte is 0x40 or above and can't be
            // mistaken for a line break.
            for (const char* c = item.label; *c; ++c) {
                run = *c == '\n' ? 0 : run + 1;
                lines += *c == '\n' ? 1 : 0;
                longest = std::max(longest, run);
            }
            // A line of 50 bytes needs 350 dots and gets the minimum of 410; one of 80 bytes gets
            // 560 and pushes `right` out, which widens the dialog below.
            const int width = std::max(410, longest * 7);
            // Text 1450 is created without WS_VISIBLE, so it stays hidden until
            // cDlgCmdGetItem::OnInitDialog decides whether to show it.
            add(item.id, item.type, x, y, width, 18 * lines, item.label, item.id == 1450 ? 0 : WS_VISIBLE);
            right = std::max(right, x + width);
            y += 18 * lines + 6;
            break;
        }
        case CtrlType::Button:
            // A button shares the row of the item before it and does not advance `y`. After a
            // combo box at y 8 the next row is at 36, so the button lands at y 10 and x 396, just
            // right of the combo's end at 390. It can't be the first item of a column, since y
            // would then be 8 - 26 = -18.
            add(item.id, item.type, x + 388, y - 26, item.label[0] == '_' ? 24 : 28, 24, item.label);
            break;
        case CtrlType::MultiLineEdit:
            add(item.id, item.type, x, y, 410, 240, "");
            y += 246;
            break;
        default: {
            if (*item.label)
                add(0xFFFF, CtrlType::Static, x, y + 3, 150, 20, item.label);
            // Combo boxes and edits without an up-down take free text or long names and get 230
            // dots. An edit with a partner gets 90, which leaves the up-down its place at x + 242
            // (152 + 90).
            const bool wide = item.type == CtrlType::ComboBox || (item.type == CtrlType::Edit && !item.partner);
            const int width = wide ? 230 : item.type == CtrlType::Trackbar ? 110 : 90;
            const int height = item.type == CtrlType::Picture ? 32 : 24;
            // The control goes in before its partner: the up-down pairs with the control added
            // last. For a trackbar the partner is the edit that shows its number, placed 4 dots
            // after the bar's end (152 + 110 = 262).
            add(item.id, item.type, x + 152, y, item.type == CtrlType::Picture ? 32 : width, height, "");
            if (item.type == CtrlType::Trackbar)
                add(item.partner, CtrlType::Edit, x + 266, y, 50, 24, "");
            else if (item.partner)
                add(item.partner, CtrlType::UpDown, x + 242, y, 16, 24, "", WS_VISIBLE | kSpin);
            // An ordinary row takes 28 dots and a picture row 36. The button case relies on the 28
            // when it steps back 26.
            y += height + 4;
            break;
        }
        }
        bottom = std::max(bottom, y);
    }
    // Normally the last column's left edge plus 420, which is 428 for one column and 848 for two,
    // unless a wide text reaches further. "OK" and cancel are placed from this right edge, so they
    // stay inside the dialog whatever its width.
    const int width = std::max(x + 420, right + 8);
    dialog.controls.push_back({kOk, okDefault ? CtrlType::DefaultButton : CtrlType::Button, width - 184, bottom + 6, 80,
                               26, "OK", WS_VISIBLE});
    dialog.controls.push_back({kCancel, CtrlType::Button, width - 96, bottom + 6, 80, 26, "\xB7\xAC\xDD\xBE\xD9" /* ｷｬﾝｾﾙ */, WS_VISIBLE});
    dialog.width = width;
    // The buttons start 6 dots below the lowest row and are 26 high, which leaves 8 dots of margin
    // under them.
    dialog.height = bottom + 40;
    RegisterDialogTemplate(dialog);
}

// The project's database, or a shared empty one while the environment has none, so callers can
// read tables and sizes without a null test. It is looked up anew on each call; the result should
// not be kept across a change of the environment's database.
const cDatabase& Db()
{
    static const cDatabase kEmpty;
    const CommandEnv& env = CommandEnvironment();
    return env.database ? *env.database : kEmpty;
}

// Copies a name table into rows. Either a null pointer or an empty string ends the table, so a
// name in the middle can't be blank.
std::vector<std::string> Rows(const char* const* names)
{
    std::vector<std::string> rows;
    for (int i = 0; names[i] && names[i][0]; ++i)
        rows.emplace_back(names[i]);
    return rows;
}

// Rows for a list whose entry 0 is not offered: row 0 shows entry 1, row 1 entry 2, and so on.
// Combos over such rows are bound with 1 as their first value, which makes the selected value
// equal to the list index. An empty list, or one holding just entry 0, gives no rows.
template <typename List>
std::vector<std::string> NumberedRows(const List& list)
{
    std::vector<std::string> rows;
    for (size_t i = 1; i < list.size(); ++i)
        rows.push_back(NumberedName(static_cast<int32_t>(i), list[i].m_strName));
    return rows;
}

// Pulls the number in the edit back into the edit's current range; with a range of 0 to 100, an
// entered 500 becomes 100. An edit that is absent or has no window yet is left alone. The minimum
// must not exceed the maximum, as std::clamp requires.
void Recheck(cCtrlEditVal<int32_t>* edit)
{
    if (edit && edit->m_hWnd)
        edit->SetValue(std::clamp(edit->GetValue(), edit->m_Min, edit->m_Max));
}

// Sets the range first and then clamps, so the number is measured against the new limits and not
// the old ones. A null edit is ignored, which lets callers pass the result of Value32 directly.
void SetRangeChecked(cCtrlEditVal<int32_t>* edit, int32_t minimum, int32_t maximum)
{
    if (!edit)
        return;
    edit->SetRange(minimum, maximum);
    Recheck(edit);
}

// Puts an image into a picture control, resizing the label to the image. If the id is missing or
// belongs to another kind of control, the cast gives null and nothing happens.
void ShowImage(HWND dialog, uint16_t id, const QImage& image)
{
    if (auto* label = qobject_cast<QLabel*>(GetDlgItem(dialog, id))) {
        label->resize(image.size());
        label->setPixmap(QPixmap::fromImage(image));
    }
}

// Plays sound entry `index` as a preview: 1 when it started; "読み込み失敗！" when the
// file could not be played; nothing for 0 or an index outside the table.
int32_t PreviewSoundEntry(HWND owner, int32_t index)
{
    const CommandEnv& env = CommandEnvironment();
    // The range test comes before any indexing, and it also covers the empty database, whose table
    // has no such entry.
    if (index <= 0 || static_cast<size_t>(index) >= Db().m_Sounds.size())
        return 0;
    // An unset preview function counts as a file that could not be played, so the user gets the
    // message in both cases.
    if (env.playSound && env.playSound(Db().m_Sounds[static_cast<size_t>(index)].m_strFileName))
        return 1;
    ErrMesBoxToF(owner, "%s", kLoadFailed);
    return 0;
}

}  // namespace

// One instance for the whole program, created on first use and returned by reference so that the
// editor can fill it in. The dialogs test its lists and callbacks before using them: a missing
// list gives empty rows.
CommandProjectEnv& CommandProjectEnvironment()
{
    static CommandProjectEnv env;
    return env;
}

// Enters the templates once; later calls return at the guard. The cDlgCmdMore constructor calls
// this, so opening a dialog needs no separate registration step. The ids given here must match
// those that the dialog classes bind, since nothing else ties a control to its parameter.
void RegisterMoreCommandTemplates()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    using T = CtrlType;
    // The one template whose "OK" is not the default button (the final `false`); its text field
    // takes several lines. Buttons 1378 and 1051 rename the variable chosen in the combo box right
    // before them.
    Register(239, CMD_MESSAGE,
             {{1002, T::MultiLineEdit, "", 0},
              {1235, T::CheckBox, "\x23\x43\x31\x81\x60\x32\x35\x35\x2E\x20\x82\xC5\x83\x52\x83\x82\x83\x93\x95\xCF\x90\x94\x81\x41\x20\x23\x53\x31\x81\x60\x32\x35\x35\x2E\x20\x82\xC5\x83\x58\x83\x65\x81\x5B\x83\x57\x95\xCF\x90\x94\x82\xF0\x95\x5C\x8E\xA6" /* #C1～255. でコモン変数、 #S1～255. でステージ変数を表示 */, 0},
              {1236, T::CheckBox, "\x8E\xA9\x93\xAE\x82\xC5\x8D\x58\x90\x56\x81\x69\x95\xCF\x90\x94\x82\xCC\x95\xCF\x89\xBB\x82\xC9\x91\xCE\x89\x9E\x81\x6A" /* 自動で更新（変数の変化に対応） */, 0},
              {1115, T::Edit, "\x8D\x58\x90\x56\x8A\xD4\x8A\x75\x81\x69\x31\x2F\x36\x30\x73\x81\x6A" /* 更新間隔（1/60s） */, 1116},
              {0xFFFF, T::Static, "\x83\x49\x83\x76\x83\x56\x83\x87\x83\x93\x3A\x20\x7A\x20\x83\x5B\x83\x8D\x96\x84\x82\xDF\x81\x41\x70\x20\x83\x76\x83\x89\x83\x58\x8B\x4C\x8D\x86\x81\x69\x97\xE1\x20\x23\x43\x31\x5F\x33\x7A\x70\x2E\x81\x6A" /* オプション: z ゼロ埋め、p プラス記号（例 #C1_3zp.） */, 0},
              {1046, T::ComboBox, "\x83\x52\x83\x82\x83\x93\x95\xCF\x90\x94" /* コモン変数 */, 0},
              {1378, T::Button, "_", 0},
              {1050, T::ComboBox, "\x83\x58\x83\x65\x81\x5B\x83\x57\x95\xCF\x90\x94" /* ステージ変数 */, 0},
              {1051, T::Button, "_", 0},
              {0, kColumn, "", 0},
              {1238, T::CheckBox, "\x83\x45\x83\x43\x83\x93\x83\x68\x83\x45\x82\xCC\x95\x5C\x8E\xA6" /* ウインドウの表示 */, 0},
              {1237, T::CheckBox, "\x83\x81\x83\x62\x83\x5A\x81\x5B\x83\x57\x82\xCC\x8F\xC1\x8B\x8E\x28\x83\x81\x83\x62\x83\x5A\x81\x5B\x83\x57\x49\x44\x82\xAA\x94\xF1\x90\xDD\x92\xE8\x82\xC8\x82\xE7\x8F\xC1\x8B\x8E\x82\xCD\x8E\xB8\x94\x73\x29" /* メッセージの消去(メッセージIDが非設定なら消去は失敗) */, 0},
              {1457, T::CheckBox, "\x83\x81\x83\x62\x83\x5A\x81\x5B\x83\x57\x49\x44" /* メッセージID */, 0},
              {1458, T::Edit, "", 1459},
              {0xFFFF, T::Static, "\x81\x99\x93\xAF\x88\xEA\x49\x44\x82\xCC\x83\x81\x83\x62\x83\x5A\x81\x5B\x83\x57\x82\xC6\x8D\xA1\x89\xF1\x82\xCC\x83\x81\x83\x62\x83\x5A\x81\x5B\x83\x57\x82\xF0\x93\xFC\x82\xEA\x91\xD6\x82\xA6\x82\xE9" /* ☆同一IDのメッセージと今回のメッセージを入れ替える */, 0},
              {1232, T::ComboBox, "\x95\x5C\x8E\xA6\x88\xCA\x92\x75" /* 表示位置 */, 0},
              {1206, T::Edit, "\x8D\xC0\x95\x57\x58\x28\x62\x6C\x29" /* 座標X(bl) */, 1207},
              {1040, T::Edit, kOffset, 1045},
              {1210, T::Edit, "\x8D\xC0\x95\x57\x59\x28\x62\x6C\x29" /* 座標Y(bl) */, 1211},
              {1048, T::Edit, kOffsetY, 1049},
              {1234, T::CheckBox, "\x89\xE6\x96\xCA\x82\xA9\x82\xE7\x82\xCD\x82\xDD\x8F\x6F\x82\xC8\x82\xA2\x82\xE6\x82\xA4\x82\xC9\x8E\xA9\x93\xAE\x92\xB2\x90\xAE" /* 画面からはみ出ないように自動調整 */, 0},
              {1456, T::CheckBox, kFollow, 0},
              {1233, T::ComboBox, "\x95\x5C\x8E\xA6\x8E\x9E\x8A\xD4" /* 表示時間 */, 0},
              {1113, T::Edit, "\x8E\x9E\x8A\xD4\x28\x31\x2F\x31\x30\x73\x29" /* 時間(1/10s) */, 1114},
              {1231, T::CheckBox, kPause, 0}},
             false);
    Register(264, CMD_WARP,
             {{1127, T::ComboBox, "\x90\xDD\x92\xE8\x83\x5E\x83\x43\x83\x76" /* 設定タイプ */, 0},
              {1128, T::ComboBox, "\x95\xFB\x8C\xFC" /* 方向 */, 0},
              {1122, T::Edit, "\x8B\x97\x97\xA3\x28\x68\x62\x6C\x29" /* 距離(hbl) */, 1123},
              {11240, T::Edit, "\x81\x7B\x95\xAA\x90\x67\x92\x6C\x81\x7E" /* ＋分身値× */, 11270},
              {1129, T::ComboBox, "\x96\xDA\x95\x57\x83\x5E\x83\x43\x83\x76" /* 目標タイプ */, 0},
              {1135, T::Edit, "\x96\xDA\x95\x57\x58\x28\x62\x6C\x29" /* 目標X(bl) */, 1136},
              {1137, T::Edit, "\x81\x7B\x28\x64\x6F\x74\x29" /* ＋(dot) */, 1138},
              {1144, T::CheckBox, "\x89\x45\x8C\xFC\x82\xAB\x82\xC8\x82\xE7\x94\xBD\x93\x5D" /* 右向きなら反転 */, 0},
              {1388, T::Edit, "\x96\xDA\x95\x57\x59\x28\x62\x6C\x29" /* 目標Y(bl) */, 1389},
              {1390, T::Edit, "\x81\x7B\x28\x64\x6F\x74\x29" /* ＋(dot) */, 1391},
              {1145, T::CheckBox, "\x89\x45\x8C\xFC\x82\xAB\x82\xC8\x82\xE7\x94\xBD\x93\x5D" /* 右向きなら反転 */, 0}});
    // Ids 1390 and 1391 are combo boxes here but an edit and its up-down in the warp template, so
    // code handling an id has to know which dialog it belongs to.
    Register(265, CMD_SET_TARGET,
             {{1390, T::ComboBox, "\x91\xCE\x8F\xDB" /* 対象 */, 0},
              {1391, T::ComboBox, "\x91\xCE\x8F\xDB\x94\xCD\x88\xCD" /* 対象範囲 */, 0},
              {1261, T::Edit, "\x91\xCE\x8F\xDB\x90\xA8\x97\xCD" /* 対象勢力 */, 1262},
              {1397, T::CheckBox, "\x91\x53\x90\xA8\x97\xCD" /* 全勢力 */, 0},
              {1395, T::CheckBox, "\x91\xCE\x8F\xDB\x83\x4C\x83\x83\x83\x89\x49\x44" /* 対象キャラID */, 0},
              {1263, T::Edit, "", 1264},
              {1392, T::CheckBox, "\x8E\xA9\x95\xAA\x82\xCD\x91\xCE\x8F\xDB\x8A\x4F" /* 自分は対象外 */, 0},
              {1393, T::CheckBox, "\x96\xB3\x93\x47\x81\x69\x83\x56\x83\x87\x83\x62\x83\x67\x82\xAA\x93\x96\x82\xBD\x82\xE9\x81\x6A\x83\x4C\x83\x83\x83\x89\x82\xCD\x91\xCE\x8F\xDB\x8A\x4F" /* 無敵（ショットが当たる）キャラは対象外 */, 0},
              {1396, T::CheckBox, "\x96\xB3\x93\x47\x81\x69\x83\x56\x83\x87\x83\x62\x83\x67\x82\xAA\x82\xB7\x82\xE8\x94\xB2\x82\xAF\x82\xE9\x81\x6A\x83\x4C\x83\x83\x83\x89\x82\xCD\x91\xCE\x8F\xDB\x8A\x4F" /* 無敵（ショットがすり抜ける）キャラは対象外 */, 0},
              {1394, T::CheckBox, "\x83\x75\x83\x8D\x83\x62\x83\x4E\x83\x4C\x83\x83\x83\x89\x82\xCD\x91\xCE\x8F\xDB\x8A\x4F" /* ブロックキャラは対象外 */, 0}});
    // The first column starts with the left side, the second holds the right side's status and
    // variable controls. Both sides carry controls for a status and for a variable at once, and
    // the rules enable those that fit the chosen kinds. Here 1051 is the right variable combo and
    // 1052 its rename button, whereas in the message and code templates 1051 is itself a rename
    // button.
    Register(215, CMD_STATUS,
             {{11175, T::ComboBox, "\x8D\xB6\x95\xD3" /* 左辺 */, 0},
              {1400, T::ComboBox, "", 0},
              {1401, T::ComboBox, "\x82\xCC" /* の */, 0},
              {11176, T::ComboBox, "\x82\xF0\x81\x5E" /* を／ */, 0},
              {1402, T::ComboBox, "\x82\xCC" /* の */, 0},
              {1405, T::Button, "_", 0},
              {1174, T::ComboBox, "\x82\xF0" /* を */, 0},
              {11177, T::ComboBox, "\x89\x45\x95\xD3" /* 右辺 */, 0},
              {1403, T::Edit, "\x92\xE8\x90\x94" /* 定数 */, 1404},
              {1048, T::Edit, "\x97\x90\x90\x94" /* 乱数 */, 1053},
              {1054, T::Edit, "\x81\x60" /* ～ */, 1055},
              {0, kColumn, "", 0},
              {11178, T::ComboBox, "\x83\x58\x83\x65\x81\x5B\x83\x5E\x83\x58" /* ステータス */, 0},
              {1176, T::ComboBox, "\x82\xCC" /* の */, 0},
              {11179, T::ComboBox, "\x95\xCF\x90\x94" /* 変数 */, 0},
              {1051, T::ComboBox, "\x82\xCC" /* の */, 0},
              {1052, T::Button, "_", 0},
              {1175, T::CheckBox, "\x81\x93\x82\xC5\x8E\x77\x92\xE8" /* ％で指定 */, 0},
              {11180, T::ComboBox, "", 0},
              {1398, T::CheckBox, "\x83\x4C\x83\x83\x83\x89\x82\xCC\x93\xAA\x8F\xE3\x82\xC9\x83\x6F\x81\x5B\x82\xF0\x95\x5C\x8E\xA6" /* キャラの頭上にバーを表示 */, 0},
              {1399, T::CheckBox, "\x91\xCE\x8F\xDB\x83\x4C\x83\x83\x83\x89\x81\x69\x8D\xB6\x95\xD3\x81\x6A\x82\xAA\x96\xB3\x93\x47\x82\xC8\x82\xE7\x96\xB3\x8C\xF8" /* 対象キャラ（左辺）が無敵なら無効 */, 0}});
    Register(266, CMD_STATUS2,
             {{11174, T::ComboBox, "", 0},
              {1173, T::ComboBox, "\x82\xCC" /* の */, 0},
              {1397, T::ComboBox, "\x82\xF0" /* を */, 0},
              {0xFFFF, T::Static, "\x82\xC9\x82\xB7\x82\xE9" /* にする */, 0},
              {0xFFFF, T::Static, "\x81\xA6\x81\x75\x94\xF2\x8D\x73\x81\x76\x82\xCC\x95\xCF\x8D\x58\x82\xCD\x8E\xE5\x90\x6C\x8C\xF6\x82\xCC\x82\xDD\x97\x4C\x8C\xF8" /* ※「飛行」の変更は主人公のみ有効 */, 0}});
    // The long note 1450 warns that flows an item has just added can't be operated on until 1/10 s
    // later. It starts hidden.
    Register(268, CMD_GET_ITEM,
             {{1408, T::ComboBox, "\x8E\xE6\x93\xBE\x83\x41\x83\x43\x83\x65\x83\x80" /* 取得アイテム */, 0},
              {1409, T::ComboBox, "\x82\xCC" /* の */, 0},
              {1450, T::Static,
               "\x81\xA6\x82\xB1\x82\xCC\x83\x52\x83\x7D\x83\x93\x83\x68\x82\xC5\x81\x75\x83\x74\x83\x8D\x81\x5B\x82\xCC\x95\xCF\x8D\x58\x81\x76\x83\x52\x83\x7D\x83\x93\x83\x68\x82\xF0\x8A\xDC\x82\xF1\x82\xBE\x83\x41\x83\x43\x83\x65\x83\x80\x82\xF0\x8E\xE6\x93\xBE\x82\xB3\x82\xB9\x82\xBD\x92\xBC\x8C\xE3\x82\xCD\x0A\x82\xBB\x82\xCC\x83\x41\x83\x43\x83\x65\x83\x80\x82\xC9\x82\xE6\x82\xC1\x82\xC4\x92\xC7\x89\xC1\x82\xB3\x82\xEA\x82\xBD\x83\x74\x83\x8D\x81\x5B\x82\xC9\x91\xCE\x82\xB5\x82\xC4\x81\x75\x83\x74\x83\x8D\x81\x5B\x82\xCC\x91\x80\x8D\xEC\x81\x76\x83\x52\x83\x7D\x83\x93\x83\x68\x82\xAA\x8E\xC0\x8D\x73\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81\x49\x81\x69\x31\x2F\x31\x30\x73\x8C\xE3\x82\xC8\x82\xE7\x96\xE2\x91\xE8\x82\xC8\x82\xAD\x91\x80\x8D\xEC\x82\xC5\x82\xAB\x82\xDC\x82\xB7\x81\x6A" /* ※このコマンドで「フローの変更」コマンドを含んだアイテムを取得させた直後は そのアイテムによって追加されたフローに対して「フローの操作」コマンドが実行できません！（1/10s後なら問題なく操作できます） */,
               0}});
    // The picture 1070 is laid out at 32 by 32 dots, the size of the image that DrawPreview
    // paints.
    Register(232, CMD_CHANGE_GRAPHIC,
             {{1254, T::ComboBox, "\x83\x4F\x83\x89\x83\x74\x83\x42\x83\x62\x83\x4E" /* グラフィック */, 0},
              {1036, T::Edit, "\x82\xCC" /* の */, 1037},
              {1446, T::Button, "\x88\xEA\x97\x97" /* 一覧 */, 0},
              {1038, T::Edit, "\x83\x59\x83\x8C" /* ズレ */, 1039},
              {1070, T::Picture, "", 0}});
    Register(230, CMD_CHANGE_ANIMESET, {{1223, T::ComboBox, "\x83\x41\x83\x6A\x83\x81\x83\x5A\x83\x62\x83\x67" /* アニメセット */, 0}});
    Register(227, CMD_ANIME, {{1263, T::ComboBox, "\x83\x41\x83\x6A\x83\x81" /* アニメ */, 0}});
    Register(234, CMD_EFFECT,
             {{1230, T::ComboBox, "\x83\x47\x83\x74\x83\x46\x83\x4E\x83\x67" /* エフェクト */, 0},
              {1232, T::ComboBox, "\x95\x5C\x8E\xA6\x88\xCA\x92\x75" /* 表示位置 */, 0},
              {1206, T::Edit, "\x8D\xC0\x95\x57\x58\x28\x62\x6C\x29" /* 座標X(bl) */, 1207},
              {1210, T::Edit, "\x8D\xC0\x95\x57\x59\x28\x62\x6C\x29" /* 座標Y(bl) */, 1211},
              {1040, T::Edit, kOffset, 1045},
              {1048, T::Edit, kOffsetY, 1049},
              {1208, T::Edit, "\x95\x5C\x8E\xA6\x94\x7B\x97\xA6\x28\x25\x29" /* 表示倍率(%) */, 1209},
              {1231, T::CheckBox, kPause, 0}});
    // The character and screen effect templates share these labels along with the ids 1178 and
    // 1168, which is what lets BindEffectRun serve both dialogs.
    const char* const runType = "\x8E\xC0\x8D\x73\x83\x5E\x83\x43\x83\x76" /* 実行タイプ */;
    const char* const loop = "\x83\x8B\x81\x5B\x83\x76\x8E\xC0\x8D\x73" /* ループ実行 */;
    Register(213, CMD_CHARA_EFFECT,
             {{1264, T::ComboBox, "\x83\x4C\x83\x83\x83\x89\x83\x47\x83\x74\x83\x46\x83\x4E\x83\x67" /* キャラエフェクト */, 0}, {1178, T::ComboBox, runType, 0}, {1168, T::CheckBox, loop, 0}});
    Register(231, CMD_SCR_EFFECT,
             {{1235, T::ComboBox, "\x89\xE6\x96\xCA\x83\x47\x83\x74\x83\x46\x83\x4E\x83\x67" /* 画面エフェクト */, 0}, {1178, T::ComboBox, runType, 0}, {1168, T::CheckBox, loop, 0}});
    Register(233, CMD_PICTURE,
             {{1234, T::ComboBox, "\x83\x73\x83\x4E\x83\x60\x83\x83\x81\x5B" /* ピクチャー */, 0},
              {1460, T::CheckBox, "\x83\x73\x83\x4E\x83\x60\x83\x83\x81\x5B\x49\x44" /* ピクチャーID */, 0},
              {1461, T::Edit, "", 1462},
              {0xFFFF, T::Static, "\x81\x99\x93\xAF\x88\xEA\x49\x44\x82\xCC\x83\x73\x83\x4E\x83\x60\x83\x83\x81\x5B\x82\xC6\x93\xFC\x91\xD6" /* ☆同一IDのピクチャーと入替 */, 0},
              {1232, T::ComboBox, "\x95\x5C\x8E\xA6\x88\xCA\x92\x75" /* 表示位置 */, 0},
              {1206, T::Edit, "\x8D\xC0\x95\x57\x58\x28\x62\x6C\x29" /* 座標X(bl) */, 1207},
              {1040, T::Edit, kOffset, 1045},
              {1210, T::Edit, "\x8D\xC0\x95\x57\x59\x28\x62\x6C\x29" /* 座標Y(bl) */, 1211},
              {1048, T::Edit, kOffsetY, 1049},
              {0, kColumn, "", 0},
              {1208, T::Edit, "\x95\x5C\x8E\xA6\x94\x7B\x97\xA6\x28\x25\x29" /* 表示倍率(%) */, 1209},
              {1456, T::CheckBox, kFollow, 0},
              {1181, T::CheckBox, "\x83\x4C\x83\x83\x83\x89\x82\xE6\x82\xE8\x8E\xE8\x91\x4F\x82\xC9\x95\x5C\x8E\xA6" /* キャラより手前に表示 */, 0},
              {1233, T::ComboBox, "\x95\x5C\x8E\xA6\x8E\x9E\x8A\xD4" /* 表示時間 */, 0},
              {1113, T::Edit, "\x8E\x9E\x8A\xD4\x28\x31\x2F\x31\x30\x73\x29" /* 時間(1/10s) */, 1114},
              {1231, T::CheckBox, kPause, 0}});
    Register(238, CMD_SCREEN_COLOR,
             {{0xFFFF, T::Static, "\x81\xA6\x44\x69\x72\x65\x63\x74\x33\x44\x8E\x67\x97\x70\x8E\x9E\x82\xDC\x82\xBD\x82\xCD\x89\xE6\x96\xCA\x82\xAA\x32\x35\x36\x90\x46\x28\x38\x62\x69\x74\x29\x82\xCC\x8A\xC2\x8B\xAB\x82\xC5\x82\xCC\x82\xDD\x97\x4C\x8C\xF8" /* ※Direct3D使用時または画面が256色(8bit)の環境でのみ有効 */, 0},
              {1245, T::Trackbar, "R", 1242},
              {1246, T::Trackbar, "G", 1243},
              {1247, T::Trackbar, "B", 1244},
              {1251, T::Trackbar, "%", 1250},
              {1249, T::Picture, "", 0},
              {1241, T::CheckBox, "\x8C\xB3\x82\xCC\x90\x46\x82\xC9\x96\xDF\x82\xB7" /* 元の色に戻す */, 0},
              {1113, T::Edit, "\x95\xCF\x8D\x58\x82\xC9\x97\x76\x82\xB7\x82\xE9\x8E\x9E\x8A\xD4\x28\x31\x2F\x31\x30\x73\x29" /* 変更に要する時間(1/10s) */, 1114},
              {1248, T::CheckBox, "\x8F\x75\x8A\xD4\x95\x5C\x8E\xA6" /* 瞬間表示 */, 0},
              {1208, T::Edit, "\x8F\x75\x8A\xD4\x95\x5C\x8E\xA6\x89\xF1\x90\x94" /* 瞬間表示回数 */, 1209}});
    Register(240, CMD_CHANGE_BACK, {{1259, T::Edit, "\x94\x77\x8C\x69\x94\xD4\x8D\x86" /* 背景番号 */, 1260}, {1261, T::ComboBox, "\x82\xF0" /* を */, 0}});
    Register(228, CMD_SOUND,
             {{1131, T::ComboBox, "\x8C\xF8\x89\xCA\x89\xB9" /* 効果音 */, 0}, {1435, T::CheckBox, "\x83\x4C\x83\x83\x83\x89\x82\xAA\x89\xE6\x96\xCA\x8A\x4F\x82\xC8\x82\xE7\x8D\xC4\x90\xB6\x82\xB5\x82\xC8\x82\xA2" /* キャラが画面外なら再生しない */, 0}});
    Register(229, CMD_BGM,
             {{11222, T::ComboBox, "BGM", 0}, {1309, T::Button, "\x8D\xC4\x90\xB6" /* 再生 */, 0}, {1168, T::CheckBox, "\x83\x8B\x81\x5B\x83\x76\x8D\xC4\x90\xB6" /* ループ再生 */, 0}});
    Register(252, CMD_CODE,
             {{1377, T::Edit, "\x83\x52\x81\x5B\x83\x68" /* コード */, 0},
              {0xFFFF, T::Static, "\x83\x49\x83\x75\x83\x57\x83\x46\x83\x4E\x83\x67\x3A\x20\x6D\x79\x20\x74\x67\x20\x70\x6C\x20\x73\x79\x73" /* オブジェクト: my tg pl sys */, 0},
              {0xFFFF, T::Static,
               "\x83\x4C\x83\x83\x83\x89\x83\x58\x83\x65\x81\x5B\x83\x5E\x83\x58\x3A\x20\x76\x31\x81\x60\x38\x20\x68\x70\x20\x73\x70\x20\x6D\x68\x70\x20\x6D\x73\x70\x20\x63\x69\x64\x20\x7A\x20\x6D\x61\x72\x6B\x20\x73\x69\x67\x68\x74\x0A\x20\x20\x70\x6F\x77\x65\x72\x20\x69\x6D\x70\x20\x64\x65\x66\x20\x69\x6D\x70\x64\x20\x73\x74\x6F\x70\x20\x67\x65\x74\x73\x63\x0A\x83\x56\x83\x58\x83\x65\x83\x80\x83\x58\x83\x65\x81\x5B\x83\x5E\x83\x58\x3A\x20\x74\x69\x6D\x65\x20\x73\x63\x72\x6C\x78\x20\x73\x63\x72\x6C\x79\x20\x73\x63\x6F\x72\x65\x20\x6C\x69\x66\x65\x0A\x95\xCF\x90\x94\x3A\x20\x43\x31\x81\x60\x32\x35\x35\x20\x53\x31\x81\x60\x32\x35\x35\x20\x76\x31\x81\x60\x38" /* キャラステータス: v1～8 hp sp mhp msp cid z mark sight   power imp def impd stop getsc システムステータス: time scrlx scrly score life 変数: C1～255 S1～255 v1～8 */,
               0},
              {0xFFFF, T::Static,
               "\x89\x89\x8E\x5A\x8E\x71\x3A\x20\x3D\x20\x2B\x20\x2D\x20\x2A\x20\x2F\x20\x25\x20\x20\x8A\xD6\x90\x94\x3A\x20\x72\x61\x6E\x64\x28\x8D\xC5\x8F\xAC\x92\x6C\x2C\x8D\xC5\x91\xE5\x92\x6C\x29\x0A\x97\xE1\x3A\x20\x68\x70\x20\x3D\x20\x68\x70\x20\x2B\x20\x31\x30\x20\x2F\x20\x73\x79\x73\x2E\x74\x69\x6D\x65\x20\x3D\x20\x74\x67\x2E\x76\x33\x20\x2F\x20\x43\x35\x20\x3D\x20\x72\x61\x6E\x64\x28\x30\x2C\x35\x29\x0A\x81\xA6\x8C\x76\x8E\x5A\x93\x72\x92\x86\x82\xC5\x20\x2D\x32\x31\x34\x37\x34\x38\x33\x36\x34\x38\x81\x60\x32\x31\x34\x37\x34\x38\x33\x36\x34\x37\x20\x82\xF0\x92\xB4\x82\xA6\x82\xE9\x82\xC6\x0A\x20\x20\x90\xB3\x82\xB5\x82\xA2\x8C\x8B\x89\xCA\x82\xC9\x82\xC8\x82\xE8\x82\xDC\x82\xB9\x82\xF1" /* 演算子: = + - * / %  関数: rand(最小値,最大値) 例: hp = hp + 10 / sys.time = tg.v3 / C5 = rand(0,5) ※計算途中で -2147483648～2147483647 を超えると   正しい結果になりません */,
               0},
              {0xFFFF, T::Static, "\x95\xCF\x90\x94\x81\x69\x8E\x51\x8D\x6C\x81\x41\x83\x8A\x83\x6C\x81\x5B\x83\x80\x82\xC9\x81\x6A" /* 変数（参考、リネームに） */, 0},
              {1045, T::ComboBox, "\x83\x52\x83\x82\x83\x93\x95\xCF\x90\x94" /* コモン変数 */, 0},
              {1378, T::Button, "_", 0},
              {1049, T::ComboBox, "\x83\x58\x83\x65\x81\x5B\x83\x57\x95\xCF\x90\x94" /* ステージ変数 */, 0},
              {1051, T::Button, "_", 0}});
}

// ---------------------------------------------------------------- shared base

cDlgCmdMore::cDlgCmdMore(int32_t kind, uint16_t dialogId, cDialog* parent, const cListEditContext& target,
                         cWindowRegistry* registry, cCtrl* owner)
    : cDlgCmd(dialogId, parent, target, registry, owner), m_nKind(kind)
{
    // Templates first, then the defaults for a command just being created, then the parameter list
    // is brought to the kind's length. Derived constructors run after this and bind controls to
    // parameter slots by index, so each slot has to exist by now and the list must not be resized
    // while the dialog lives.
    RegisterMoreCommandTemplates();
    if (m_Target.m_bNew)
        SetMoreCommandDefaults(m_Cmd, kind);
    ResizeCommandParams(m_Cmd);
}

// The base attaches and fills its own control vectors; this adds the text edits, sliders, 32-bit
// check boxes and buttons. The base also runs UpdateCtrls, at a time when these are not attached
// yet, and m_bAttached makes the overrides return early until they are. Buttons hold no data, so
// they have no DataToCtrl loop.
void cDlgCmdMore::OnInitDialog()
{
    cDlgCmd::OnInitDialog();
    m_bInitialized = 0;
    AttachCtrls(this, m_TextEdits);
    AttachCtrls(this, m_Sliders);
    AttachCtrls(this, m_Checks32);
    AttachCtrlsUnlisted(this, m_Buttons);
    for (size_t i = 0; i < m_TextEdits.size(); ++i)
        m_TextEdits[i].m_Ctrl.DataToCtrl();
    for (size_t i = 0; i < m_Sliders.size(); ++i)
        m_Sliders[i].m_Ctrl.DataToCtrl();
    for (size_t i = 0; i < m_Checks32.size(); ++i)
        m_Checks32[i].m_Ctrl.DataToCtrl();
    // Set after the last control has its value, since the rules called next read the controls and
    // not the command. m_bInitialized goes back to 1 before DrawPreview because an override may
    // draw nothing while it is 0.
    m_bAttached = true;
    UpdateCtrls();
    m_bInitialized = 1;
    DrawPreview();
}

// Repaints the preview after each message once set-up is done, so a picture follows typed numbers
// and dragged sliders without separate notifications. The window is tested after the base call
// because that message may have closed the dialog.
LRESULT cDlgCmdMore::DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = cDlgCmd::DialogProc(window, message, wParam, lParam);
    if (m_bInitialized && m_hWnd)
        DrawPreview();
    return result;
}

// The value behind the selected row of a combo box, whatever integer width it was bound with. A
// combo without a window is passed over, and 0 is returned when none is found, so a caller can't
// tell a missing control from a chosen 0.
int32_t cDlgCmdMore::ComboValue(uint16_t id)
{
    if (auto* combo = CtrlWithId(m_Combos32, id); combo && combo->m_hWnd)
        return combo->GetSelData();
    if (auto* combo = CtrlWithId(m_Combos16, id); combo && combo->m_hWnd)
        return combo->GetSelData();
    if (auto* combo = CtrlWithId(m_Combos8, id); combo && combo->m_hWnd)
        return combo->GetSelData();
    return 0;
}

// State of a check box bound to a 32-bit parameter or to a byte field, in that order; 0 when
// neither vector has it attached.
int32_t cDlgCmdMore::CheckValue(uint16_t id)
{
    if (auto* box = CtrlWithId(m_Checks32, id); box && box->m_hWnd)
        return box->GetCheck();
    if (auto* box = CtrlWithId(m_Checks, id); box && box->m_hWnd)
        return box->GetCheck();
    return 0;
}

// Carries out a rule computed from the current control values: first the forced ticks, then the
// enabled states. Ids with no matching check box are skipped. Sliders are switched through their
// own Enable, other controls through EnableId.
void cDlgCmdMore::Apply(const CtrlRule& rule)
{
    for (const auto& [id, state] : rule.check) {
        if (auto* box = CtrlWithId(m_Checks32, id))
            box->SetCheck(state);
        else if (auto* small = CtrlWithId(m_Checks, id))
            small->SetCheck(static_cast<uint8_t>(state));
    }
    for (const auto& [id, on] : rule.enable) {
        if (auto* slider = CtrlWithId(m_Sliders, id))
            slider->Enable(on);
        else
            EnableId(id, on);
    }
}

// Binds a number edit to a parameter slot by its index; `spin` is the id of the up-down beside it,
// which must agree with the template.
void cDlgCmdMore::ParamValue(uint16_t id, size_t index, int32_t minimum, int32_t maximum, uint16_t spin)
{
    BindValue(id, P(index), minimum, maximum, spin);
}

void cDlgCmdMore::ParamCheck(uint16_t id, size_t index) { AddEntry(m_Checks32).Set(id, P(index)); }

// `first` is the value the top row stands for. With 0 the value equals the row number; with 1 the
// top row stores 1.
void cDlgCmdMore::ParamCombo(uint16_t id, size_t index, const char* const* items, int32_t first)
{
    AddEntry(m_Combos32).Set(id, P(index), items, first);
}

// The combo keeps the pointer to the rows, as ShowStatusRows shows by comparing it. The vector has
// to be one that lives as long as the dialog, which is why the callers pass members and not
// locals.
void cDlgCmdMore::ParamRows(uint16_t id, size_t index, const std::vector<std::string>* rows, int32_t first)
{
    AddEntry(m_Combos32).Set(id, P(index), rows, first);
}

// Common part of the character and screen effect dialogs: parameter 0 is the effect, 1 the way it
// runs and 2 the loop tick.
void cDlgCmdMore::BindEffectRun(uint16_t effectCombo, const std::vector<std::string>& rows)
{
    ParamRows(effectCombo, 0, &rows);
    ParamCombo(1178, 1, PlaybackModeNames);
    ParamCheck(1168, 2);
}

void cDlgCmdMore::Button(uint16_t id) { AddEntry(m_Buttons).Set(id); }

// List 0 is the common variable table and any other number the stage table. Without a table the
// rows are emptied, so names from an earlier fill can't linger.
void cDlgCmdMore::FillVariableRows(std::vector<std::string>& rows, int32_t list)
{
    const CommandProjectEnv& env = CommandProjectEnvironment();
    const GValInfoList* names = list == 0 ? env.commonVariables : env.stageVariables;
    rows = names ? NumberedRows(*names) : std::vector<std::string>();
}

// The two combos write into members of the dialog and not into the command. They serve to look up
// and rename variables, so choosing a row changes nothing in the stored command.
void cDlgCmdMore::BindVariableCombos(uint16_t commonCombo, uint16_t stageCombo)
{
    FillVariableRows(m_CommonRows, 0);
    FillVariableRows(m_StageRows, 1);
    AddEntry(m_Combos16).Set(commonCombo, &m_wCommonVar, &m_CommonRows, 1);
    AddEntry(m_Combos16).Set(stageCombo, &m_wStageVar, &m_StageRows, 1);
    Button(1378);
    Button(1051);
}

// Renames the variable selected in a combo box. The selected value is used directly as the table
// index, because the rows start at entry 1. With no selection, no table or a number past its end
// it beeps and returns false; a cancelled input returns false too. After a rename the rows are
// rebuilt and the same number is selected again.
bool cDlgCmdMore::RenameVariable(uint16_t comboId, int32_t list, std::vector<std::string>& rows, bool saveCommon)
{
    cCtrl* combo = CtrlWithId(m_Combos16, comboId);
    if (!combo)
        combo = CtrlWithId(m_Combos32, comboId);
    const int32_t number = combo && GetComboSel(combo->m_hWnd) >= 0 ? ComboValue(comboId) : 0;
    CommandProjectEnv& env = CommandProjectEnvironment();
    GValInfoList* names = list == 0 ? env.commonVariables : env.stageVariables;
    if (number <= 0 || !names || number >= static_cast<int32_t>(names->size())) {
        QApplication::beep();
        return false;
    }
    // The input works on a copy, so the table keeps the old name when the user cancels.
    std::string name = (*names)[static_cast<size_t>(number)].m_strName;
    if (InputString(this, m_pWindowRegistry, &name, 12, 1, kRenameCaption, this, 1) != 1)
        return false;
    (*names)[static_cast<size_t>(number)].m_strName = name;
    rows = NumberedRows(*names);
    // The rows changed behind the combo, so the list is handed over again to refill it. The lookup
    // is repeated by width because SelectData takes the bound type, 16-bit in the message and code
    // dialogs and 32-bit in the status dialog.
    if (auto* small = CtrlWithId(m_Combos16, comboId)) {
        small->SetItemList(&rows);
        small->SelectData(static_cast<int16_t>(number));
    } else if (auto* wide = CtrlWithId(m_Combos32, comboId)) {
        wide->SetItemList(&rows);
        wide->SelectData(number);
    }
    // The common table has a file of its own and is written at once when the caller asks for it;
    // stage variables are not saved here. If the write fails the user is told, but the new name
    // stays in memory and the result is still true.
    if (saveCommon && list == 0 && !SaveGValInfoFile(*names, env.commonVariableFile))
        ErrMesBoxToF(m_hWnd, "%s\n%s", env.commonVariableFile, LastDataFileError().c_str());
    return true;
}

// "OK" for kinds with a pause tick. The controls are read back first, as m_cParallel is derived
// from the parameter that the tick has just filled; the other way round it would follow the old
// setting. This path closes the dialog itself and does not ask OkAllowed.
void cDlgCmdMore::OkWithPause(size_t pauseIndex)
{
    ControlsToData();
    m_Cmd.m_cParallel = ParallelOfPause(m_Cmd.m_params[pauseIndex]);
    Close(1);
}

// ---------------------------------------------------------------- message, warp, target

cDlgCmdMessage::cDlgCmdMessage(uint16_t dialogId, cDialog* parent, const cListEditContext& target,
                               cWindowRegistry* registry, cCtrl* owner)
    : cDlgCmdMore(CMD_MESSAGE, dialogId, parent, target, registry, owner)
{
    // The slot numbers follow the stored parameter order, not the order on screen: the Y
    // coordinate is slot 2 although it is shown after the X offset, slot 3. Changing an index here
    // would change the meaning of stored commands.
    AddEntry(m_TextEdits).SetLines(1002, &m_Cmd.m_strText, 1, 39, 29);
    ParamCheck(1235, 9);
    ParamCheck(1236, 11);
    ParamValue(1115, 16, 1, 9999, 1116);
    BindVariableCombos(1046, 1050);
    ParamCheck(1238, 14);
    ParamCheck(1237, 15);
    ParamCheck(1457, 12);
    ParamValue(1458, 13, 0, 999, 1459);
    ParamCombo(1232, 0, MessagePositionNames);
    ParamValue(1206, 1, 0, 20, 1207);
    ParamValue(1040, 3, -999, 999, 1045);
    ParamValue(1210, 2, 0, 15, 1211);
    ParamValue(1048, 4, -999, 999, 1049);
    ParamCheck(1234, 5);
    ParamCheck(1456, 10);
    ParamCombo(1233, 6, MessageDurationNames);
    ParamValue(1113, 7, 1, 9999, 1114);
    ParamCheck(1231, 8);
}

void cDlgCmdMessage::UpdateCtrls()
{
    if (!m_bAttached)
        return;
    // The inputs are matched by position: erase tick, variable tick, automatic update, position,
    // duration, message ID tick. All are plain integers, so swapped ones would compile and enable
    // the wrong controls.
    Apply(MessageCtrls({CheckValue(1237), CheckValue(1235), CheckValue(1236), ComboValue(1232), ComboValue(1233),
                        CheckValue(1457)}));
}

void cDlgCmdMessage::OnOwnCommand(WPARAM wParam, LPARAM lParam)
{
    // "OK" goes through slot 8, the pause tick bound to 1231. The rename buttons pair 1378 with
    // the common combo 1046 and 1051 with the stage combo 1050, and ask for the common file to be
    // saved.
    switch (LoWord(wParam)) {
    case kOk: OkWithPause(8); return;
    case 1378: RenameVariable(1046, 0, m_CommonRows, true); return;
    case 1051: RenameVariable(1050, 1, m_StageRows, true); return;
    default: cDlgCmd::OnOwnCommand(wParam, lParam); return;
    }
}

cDlgCmdWarp::cDlgCmdWarp(uint16_t dialogId, cDialog* parent, const cListEditContext& target, cWindowRegistry* registry,
                         cCtrl* owner)
    : cDlgCmdMore(CMD_WARP, dialogId, parent, target, registry, owner)
{
    // A warp keeps its settings in the command's move record and not in the parameter list. The
    // record must exist before the controls are bound, since they hold the addresses of its
    // fields; replacing it while the dialog is open would leave them pointing at the old one.
    EnsureWarpRecord(m_Cmd);
    if (!m_Cmd.m_pMove)
        CreateMove(m_Cmd.m_pMove);
    cEdMove& move = *m_Cmd.m_pMove;
    BindCombo(1127, &move.m_cAimType, WarpAimTypeNames);
    BindCombo(1128, &move.m_cDirection, DirectionNames);
    BindValue(1122, &move.m_wDistance, int16_t(0), int16_t(64), 1123);
    BindValue(11240, &move.m_wDistanceClone, int16_t(-40), int16_t(40), 11270);
    BindCombo(1129, &move.m_cTargetCoordType, WarpTargetCoordTypeNames);
    BindValue(1135, &move.m_wTargetX, int16_t(-640), int16_t(640), 1136);
    BindValue(1137, &move.m_wTargetXDot, int16_t(-640), int16_t(640), 1138);
    BindCheck(1144, &move.m_bFlipX);
    BindValue(1388, &move.m_wTargetY, int16_t(-640), int16_t(640), 1389);
    BindValue(1390, &move.m_wTargetYDot, int16_t(-640), int16_t(640), 1391);
    BindCheck(1145, &move.m_bFlipY);
}

void cDlgCmdWarp::UpdateCtrls()
{
    // The warp type and the target type decide between them which of the distance and coordinate
    // controls are enabled.
    if (m_bAttached)
        Apply(WarpCtrls(ComboValue(1127), ComboValue(1129)));
}

cDlgCmdSetTarget::cDlgCmdSetTarget(uint16_t dialogId, cDialog* parent, const cListEditContext& target,
                                   cWindowRegistry* registry, cCtrl* owner)
    : cDlgCmdMore(CMD_SET_TARGET, dialogId, parent, target, registry, owner)
{
    // Slots and screen order differ here as well: the range combo uses slot 3, while the faction
    // number and its "all" tick use 1 and 2.
    ParamCombo(1390, 0, TargetSelectNames);
    ParamCombo(1391, 3, TargetRangeNames);
    ParamValue(1261, 1, 0, 7, 1262);
    ParamCheck(1397, 2);
    ParamCheck(1395, 8);
    ParamValue(1263, 9, 0, 99, 1264);
    ParamCheck(1392, 4);
    ParamCheck(1393, 5);
    ParamCheck(1396, 6);
    ParamCheck(1394, 7);
}

void cDlgCmdSetTarget::UpdateCtrls()
{
    // The target kind and the two ticks for "all factions" and "character ID" settle which of the
    // edits can be used.
    if (m_bAttached)
        Apply(TargetCtrls(ComboValue(1390), CheckValue(1397), CheckValue(1395)));
}

// ---------------------------------------------------------------- status operations and items

cDlgCmdStatus::cDlgCmdStatus(uint16_t dialogId, cDialog* parent, const cListEditContext& target,
                             cWindowRegistry* registry, cCtrl* owner)
    : cDlgCmdMore(CMD_STATUS, dialogId, parent, target, registry, owner)
{
    // Row numbers of both status lists equal the indices in their descriptor tables, so a stored
    // status number selects its row directly.
    for (const StatusDescriptor& status : CharaStatusTable)
        m_CharaStatuses.emplace_back(status.text);
    for (const StatusDescriptor& status : SystemStatusTable)
        m_SystemStatuses.emplace_back(status.text);
    m_CharaVars = Rows(CharaVarNames);
    FillVariableRows(m_CommonRows, 0);
    FillVariableRows(m_StageRows, 1);
    const auto& p = m_Cmd.m_params;
    // Picks the variable rows that fit the stored command before the combos are bound. On the
    // left, kind 0 with status 0 names a character's own variable; otherwise slot 1 chooses common
    // (0) or stage. So slots 0 = 1 and 1 = 1 start with the stage names. The right side tests kind
    // 2 and slots 13 and 10 in the same way.
    m_LeftRows = p[0] == 0 && p[4] == 0 ? m_CharaVars : p[1] == 0 ? m_CommonRows : m_StageRows;
    m_RightRows = p[6] == 2 && p[13] == 0 ? m_CharaVars : p[10] == 0 ? m_CommonRows : m_StageRows;
    ParamCombo(11175, 0, OperandKindNames);
    ParamCombo(1400, 3, SubjectSystemNames);
    ParamRows(1401, 4, p[3] == 2 ? &m_SystemStatuses : &m_CharaStatuses);
    ParamCombo(11176, 1, VariableKindNames);
    // The left and right combos each get a row vector of their own, numbered from 1.
    // ShowVariableRows later overwrites its contents while the combo goes on pointing to the same
    // vector.
    ParamRows(1402, 2, &m_LeftRows, 1);
    Button(1405);
    ParamCombo(1174, 5, ArithOpNames);
    ParamCombo(11177, 6, ValueKindNames);
    // Starting limits for the constant and the two random bounds. UpdateStatusChoice replaces them
    // with the chosen status's own limits when the left side is a status.
    ParamValue(1403, 7, -999999, 999999, 1404);
    ParamValue(1048, 8, -999999, 999999, 1053);
    ParamValue(1054, 9, -999999, 999999, 1055);
    ParamCombo(11178, 12, SubjectSystemNames);
    ParamRows(1176, 13, p[12] == 2 ? &m_SystemStatuses : &m_CharaStatuses);
    ParamCombo(11179, 10, VariableKindNames);
    ParamRows(1051, 11, &m_RightRows, 1);
    Button(1052);
    ParamCheck(1175, 14);
    ParamCombo(11180, 15, CalcModeNames);
    ParamCheck(1398, 16);
    ParamCheck(1399, 17);
}

// Takes the choices from the controls, because the command itself still holds the old values until
// "OK". The result is a snapshot: it has to be taken again after a call that may move a selection.
StatusOpInputs cDlgCmdStatus::Inputs()
{
    StatusOpInputs in;
    in.leftKind = ComboValue(11175);
    in.leftSubject = ComboValue(1400);
    in.leftStatus = ComboValue(1401);
    in.leftVarKind = ComboValue(11176);
    in.rightKind = ComboValue(11177);
    in.rightSubject = ComboValue(11178);
    in.rightStatus = ComboValue(1176);
    in.rightVarKind = ComboValue(11179);
    return in;
}

// Switches a variable combo to character, common or stage names. Nothing is done when no names
// apply, or when the rows already match and one is selected, so an unrelated change leaves the
// combo alone. The number is kept if the new list has it: with 8 rows, 3 stays 3 while 200 falls
// back to 1.
void cDlgCmdStatus::ShowVariableRows(uint16_t comboId, std::vector<std::string>& rows, StatusVarRows kind)
{
    if (kind == kVarRowsNone)
        return;
    const std::vector<std::string>& wanted = kind == kVarRowsChara ? m_CharaVars : kind == kVarRowsCommon ? m_CommonRows : m_StageRows;
    cCtrlCombo<int32_t>* combo = Combo32(comboId);
    if (!combo || (rows == wanted && GetComboSel(combo->m_hWnd) >= 0))
        return;
    const int32_t value = combo->GetSelData();
    rows = wanted;
    combo->SetItemList(&rows);
    combo->SelectData(value >= 1 && value <= static_cast<int32_t>(rows.size()) ? value : 1);
}

// Switches a status combo between the character and the system list, which subject 2 uses. The
// lists are fixed members, so comparing pointers is enough to see that nothing changed. A number
// beyond the new list goes back to 0.
void cDlgCmdStatus::ShowStatusRows(uint16_t comboId, int32_t subject)
{
    const std::vector<std::string>* wanted = subject == 2 ? &m_SystemStatuses : &m_CharaStatuses;
    cCtrlCombo<int32_t>* combo = Combo32(comboId);
    if (!combo || combo->m_pItemList == wanted)
        return;
    const int32_t value = combo->GetSelData();
    combo->SetItemList(wanted);
    combo->SelectData(value >= 0 && value < static_cast<int32_t>(wanted->size()) ? value : 0);
}

// The base has already run UpdateCtrls; this adds the step for a chosen status on each side, which
// sets the operand limits. m_bInitialized stays 0 meanwhile, so UpdateStatusChoice does not run
// its clamping step or record the status while the dialog opens.
void cDlgCmdStatus::OnInitDialog()
{
    cDlgCmdMore::OnInitDialog();
    m_bInitialized = 0;
    UpdateStatusChoice(1401);
    UpdateStatusChoice(1176);
    UpdateCtrls();
    m_bInitialized = 1;
}

void cDlgCmdStatus::UpdateCtrls()
{
    if (!m_bAttached)
        return;
    // The choices are read, the status lists switched, and the choices read again: ShowStatusRows
    // can reset a status to 0, and the variable rows and the enabled states below depend on that
    // status. Using the first snapshot would apply rules for a status no longer selected.
    StatusOpInputs in = Inputs();
    if (in.leftKind == 0)
        ShowStatusRows(1401, in.leftSubject);
    if (in.rightKind == 2)
        ShowStatusRows(1176, in.rightSubject);
    in = Inputs();
    ShowVariableRows(1402, m_LeftRows, StatusLeftVarRows(in));
    ShowVariableRows(1051, m_RightRows, StatusRightVarRows(in));
    Apply(StatusOpCtrls(in));
}

// The narrower update after a status was picked on the left (1401) or the right (1176). It
// refreshes just that side's variable combo and button, and for the left also the operand limits,
// instead of applying the full set of rules.
void cDlgCmdStatus::UpdateStatusChoice(uint16_t id)
{
    if (!m_bAttached)
        return;
    const StatusOpInputs in = Inputs();
    const CtrlRule sides = StatusOpCtrls(in);
    // Takes the full rule but applies it to one combo and its rename button, leaving the other
    // controls as they are.
    auto applySide = [this, &sides](uint16_t combo, uint16_t button) {
        CtrlRule part;
        part.enable = {{combo, sides.Enabled(combo)}, {button, sides.Enabled(button)}};
        Apply(part);
    };
    if (id == 1401) {
        // With a variable on the left no status sets the limits, so applying the choice rule is
        // all that is left to do.
        if (in.leftKind == 1) {
            Apply(StatusChoiceCtrls(in));
            return;
        }
        ShowVariableRows(1402, m_LeftRows, StatusLeftVarRows(in));
        applySide(1402, 1405);
        // The left status dictates what its operand may be. A constant (right kind 0) gets the
        // limits on 1403, a random value (kind 1) on both of its bounds; the other right kinds
        // have no number to limit. An unknown status changes no limits.
        if (const StatusDescriptor* status = StatusOf(in.leftSubject, in.leftStatus)) {
            if (in.rightKind == 0)
                Value32(1403)->SetRange(status->nOperandMin, status->nOperandMax);
            else if (in.rightKind == 1)
                for (uint16_t edit : {uint16_t(1048), uint16_t(1054)})
                    Value32(edit)->SetRange(status->nOperandMin, status->nOperandMax);
        }
        Apply(StatusChoiceCtrls(in));
        if (m_bInitialized) {
            // Numbers are clamped when the status really differs from the last one recorded; -1
            // means none was recorded yet. If the limits go to 0 to 100, a constant of 500 becomes
            // 100. This runs after SetRange, since Recheck uses the edits' current limits.
            if (LastStatusIndex() != -1 && LastStatusIndex() != in.leftStatus)
                for (uint16_t edit : {uint16_t(1403), uint16_t(1048), uint16_t(1054)})
                    Recheck(Value32(edit));
            LastStatusIndex() = in.leftStatus;
        }
    } else if (id == 1176 && in.rightKind == 2) {
        ShowVariableRows(1051, m_RightRows, StatusRightVarRows(in));
        applySide(1051, 1052);
    }
}

// A picked status takes the narrow path; a change of any other control can alter which lists and
// controls apply, so it runs the full update.
void cDlgCmdStatus::OnCtrlChanged(uint16_t id)
{
    if (id == 1401 || id == 1176)
        UpdateStatusChoice(id);
    else
        UpdateCtrls();
}

void cDlgCmdStatus::OnOwnCommand(WPARAM wParam, LPARAM lParam)
{
    const uint16_t id = LoWord(wParam);
    // Renaming works when the side is set to a variable, which is kind 1 on the left and kind 3 on
    // the right; a press in other states is swallowed. The variable kind combo supplies the table:
    // 0 common, 1 stage. The final `false` means no file is written from here.
    if (id == 1405 || id == 1052) {
        const bool left = id == 1405;
        if (ComboValue(left ? 11175 : 11177) == (left ? 1 : 3))
            RenameVariable(left ? 1402 : 1051, ComboValue(left ? 11176 : 11179), left ? m_LeftRows : m_RightRows, false);
        return;
    }
    cDlgCmd::OnOwnCommand(wParam, lParam);
}

cDlgCmdStatus2::cDlgCmdStatus2(uint16_t dialogId, cDialog* parent, const cListEditContext& target,
                               cWindowRegistry* registry, cCtrl* owner)
    : cDlgCmdMore(CMD_STATUS2, dialogId, parent, target, registry, owner)
{
    // StateOf returns null past a subject's last state, which ends the loop. The options of the
    // stored state start at its nMin, so the top row stands for that value; an unknown state gives
    // an empty option list with 0 as the first value.
    const int32_t subject = m_Cmd.m_params[0];
    for (int32_t i = 0; const StateDescriptor* state = StateOf(subject, i); ++i)
        m_States.push_back(state->text);
    const StateDescriptor* state = StateOf(subject, m_Cmd.m_params[1]);
    int32_t first = 0;
    if (state) {
        m_Options.assign(state->options.begin(), state->options.end());
        first = state->nMin;
    }
    ParamCombo(11174, 0, SubjectSystemNames);
    ParamRows(1173, 1, &m_States);
    ParamRows(1397, 2, &m_Options, first);
}

// Fits the value combo to the chosen state. If the subject has no state at the selected number,
// state 0 is selected instead; if there is none either, the values are left as they were.
void cDlgCmdStatus2::UpdateOptions()
{
    cCtrlCombo<int32_t>* states = Combo32(1173);
    cCtrlCombo<int32_t>* values = Combo32(1397);
    if (!m_bAttached || !states || !values)
        return;
    const StateDescriptor* state = StateOf(ComboValue(11174), ComboValue(1173));
    if (!state) {
        states->SelectData(0);
        state = StateOf(ComboValue(11174), 0);
    }
    if (!state)
        return;
    // The value is read before the options and the first value change, because both alter which
    // value a row stands for. It survives if the state allows it, otherwise nMin is taken: a 3
    // becomes 0 for a state ranging from 0 to 1.
    const int32_t value = values->GetSelData();
    m_Options.assign(state->options.begin(), state->options.end());
    values->SetMin(state->nMin);
    values->SelectData(value >= state->nMin && value <= state->nMax ? value : state->nMin);
}

// Rebuilds the state list for the chosen subject and keeps the selected number where it still
// exists, else 0. UpdateOptions has to come last, as it reads the state selected here.
void cDlgCmdStatus2::UpdateCtrls()
{
    cCtrlCombo<int32_t>* states = Combo32(1173);
    if (!m_bAttached || !states)
        return;
    const int32_t subject = ComboValue(11174);
    const int32_t chosen = states->GetSelData();
    m_States.clear();
    for (int32_t i = 0; const StateDescriptor* state = StateOf(subject, i); ++i)
        m_States.push_back(state->text);
    states->SetItemList(&m_States);
    states->SelectData(chosen >= 0 && chosen < static_cast<int32_t>(m_States.size()) ? chosen : 0);
    UpdateOptions();
}

void cDlgCmdStatus2::OnInitDialog()
{
    cDlgCmdMore::OnInitDialog();
    m_bInitialized = 0;
    UpdateOptions();
    UpdateCtrls();
    m_bInitialized = 1;
}

// Another state changes just its values. Other changes go through the full update, since a
// different subject has a different list of states.
void cDlgCmdStatus2::OnCtrlChanged(uint16_t id)
{
    if (id == 1173)
        UpdateOptions();
    else
        UpdateCtrls();
}

cDlgCmdGetItem::cDlgCmdGetItem(uint16_t dialogId, cDialog* parent, const cListEditContext& target,
                               cWindowRegistry* registry, cCtrl* owner)
    : cDlgCmdMore(CMD_GET_ITEM, dialogId, parent, target, registry, owner)
{
    // An entry of the common palette is offered a palette list of its own. The item rows come from
    // the stored palette, 0 for common and others for stage, and are numbered from 1; without a
    // list they stay empty.
    const CommandProjectEnv& env = CommandProjectEnvironment();
    const bool commonOnly = env.editingCommonEntry && env.editingCommonEntry();
    const CheckedVector<cEdItem>* items = m_Cmd.m_params[0] == 0 ? env.commonItems : env.stageItems;
    if (items)
        m_Items = NumberedRows(*items);
    ParamCombo(1408, 0, commonOnly ? ItemPaletteNamesCommon : ItemPaletteNames);
    ParamRows(1409, 1, &m_Items, 1);
}

// Refills the item rows after a palette change. The number is read before the rows are replaced
// and then selected again, so item 3 of the common palette turns into item 3 of the stage palette
// and not into an item of the same name.
void cDlgCmdGetItem::UpdateCtrls()
{
    cCtrlCombo<int32_t>* combo = Combo32(1409);
    if (!m_bAttached || !combo)
        return;
    const CommandProjectEnv& env = CommandProjectEnvironment();
    const CheckedVector<cEdItem>* items = ComboValue(1408) == 0 ? env.commonItems : env.stageItems;
    const int32_t value = combo->GetSelData();
    m_Items = items ? NumberedRows(*items) : std::vector<std::string>();
    combo->SetItemList(&m_Items);
    combo->SelectData(value);
}

void cDlgCmdGetItem::OnInitDialog()
{
    cDlgCmdMore::OnInitDialog();
    const CommandProjectEnv& env = CommandProjectEnvironment();
    // Shows the note that Register created hidden, provided the callback is set and reports that
    // the character window is current.
    ShowWindow(GetDlgItem(m_hWnd, 1450), env.charaWindowCurrent && env.charaWindowCurrent() ? 1 : 0);
}

// ---------------------------------------------------------------- graphics and animations

cDlgCmdChangeGraphic::cDlgCmdChangeGraphic(uint16_t dialogId, cDialog* parent, const cListEditContext& target,
                                           cWindowRegistry* registry, cCtrl* owner)
    : cDlgCmdMore(CMD_CHANGE_GRAPHIC, dialogId, parent, target, registry, owner)
{
    // These limits apply until the first UpdateCtrls, which sets those that belong to the chosen
    // graphic kind.
    ParamCombo(1254, 0, GraphicKindNames);
    ParamValue(1036, 1, 1, 119, 1037);
    Button(1446);
    ParamValue(1038, 2, -999, 999, 1039);
}

void cDlgCmdChangeGraphic::UpdateCtrls()
{
    if (!m_bAttached)
        return;
    // The limits depend on the kind of graphic and on the number of extra character images in the
    // database. Both numbers are clamped at once, so switching the kind can't leave an image
    // number the new kind lacks.
    const GraphicChangeRange range =
        GraphicChangeRanges(ComboValue(1254), static_cast<int32_t>(Db().m_BmpCharaExcs.size()));
    EnableId(1038, range.shiftOn);
    SetRangeChecked(Value32(1038), range.shiftMin, range.shiftMax);
    // A table with no entry beyond 0 leaves image 1 alone in the range.
    SetRangeChecked(Value32(1036), range.imageMin, std::max(range.imageMin, range.imageMax));
    EnableId(1446, range.pickerOn);
    DrawPreview();
}

// Draws the graphic as a character would show it, from a temporary character filled from the
// controls; the command is not touched. It does nothing during set-up, when the numbers may not be
// loaded, and UpdateCtrls can therefore call it at any time.
void cDlgCmdChangeGraphic::DrawPreview()
{
    if (!m_bInitialized || !m_hWnd)
        return;
    cEdChara shown;
    shown.m_cGraphicKind = static_cast<int8_t>(ComboValue(1254));
    shown.m_wGraphic = static_cast<int16_t>(Value32(1036)->GetValue());
    shown.m_wGraphicShift = static_cast<int16_t>(Value32(1038)->GetValue());
    shown.m_cMarkDisplay = 0;
    shown.m_wMark = 0;
    m_Preview = QImage(32, 32, QImage::Format_ARGB32);
    m_Preview.fill(Qt::black);
    {
        // The inner block destroys the painter before ShowImage converts the image, since an image
        // should not be copied while a painter is still active on it.
        QPainter painter(&m_Preview);
        DrawCharaImage(painter, 0, 0, shown, false);
    }
    ShowImage(m_hWnd, 1070, m_Preview);
}

void cDlgCmdChangeGraphic::OnOwnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LoWord(wParam) == 1446) {
        const CommandProjectEnv& env = CommandProjectEnvironment();
        // The picker gets the current graphic kind and reports a choice by returning true;
        // otherwise, or when no picker is set, the image number stays as it is.
        int16_t cell = 0;
        if (env.pickCell && env.pickCell(&cell, ComboValue(1254), this, CtrlWithId(m_Buttons, 1446)))
            Value32(1036)->SetValue(cell);
        return;
    }
    cDlgCmd::OnOwnCommand(wParam, lParam);
}

cDlgCmdChangeAnimeSet::cDlgCmdChangeAnimeSet(uint16_t dialogId, cDialog* parent, const cListEditContext& target,
                                             cWindowRegistry* registry, cCtrl* owner)
    : cDlgCmdMore(CMD_CHANGE_ANIMESET, dialogId, parent, target, registry, owner)
{
    // The animation sets are stored from value 0, unlike the animations in the next class, whose
    // first row stores 1.
    MakeDbNameList(m_Rows, Db().m_AnimeSets, nullptr, 0, 3, 1);
    ParamRows(1223, 0, &m_Rows);
}

cDlgCmdAnime::cDlgCmdAnime(uint16_t dialogId, cDialog* parent, const cListEditContext& target,
                           cWindowRegistry* registry, cCtrl* owner)
    : cDlgCmdMore(CMD_ANIME, dialogId, parent, target, registry, owner)
{
    // The 1 given to MakeDbNameList and the 1 given to ParamRows belong together: the list starts
    // at entry 1 and its top row stores 1, so the stored number is the table index.
    MakeDbNameList(m_Rows, Db().m_Animes, nullptr, 1, 3, 0);
    ParamRows(1263, 0, &m_Rows, 1);
}

// ---------------------------------------------------------------- effects

cDlgCmdEffect::cDlgCmdEffect(uint16_t dialogId, cDialog* parent, const cListEditContext& target,
                             cWindowRegistry* registry, cCtrl* owner)
    : cDlgCmdMore(CMD_EFFECT, dialogId, parent, target, registry, owner)
{
    // The extra text names row 0, which means erasing the effect; the effects themselves follow
    // from 1. EffectCtrls gets this number and can tell erasing from showing.
    MakeDbNameList(m_Rows, Db().m_Effects, "\x83\x47\x83\x74\x83\x46\x83\x4E\x83\x67\x82\xCC\x8F\xC1\x8B\x8E" /* エフェクトの消去 */, 0, 3, 0);
    ParamRows(1230, 0, &m_Rows);
    ParamCombo(1232, 1, EffectPositionNames);
    ParamValue(1206, 2, 0, 511, 1207);
    ParamValue(1210, 3, 0, 511, 1211);
    ParamValue(1040, 4, -999, 999, 1045);
    ParamValue(1048, 5, -999, 999, 1049);
    ParamValue(1208, 6, 1, 1000, 1209);
    ParamCheck(1231, 7);
}

void cDlgCmdEffect::UpdateCtrls()
{
    if (m_bAttached)
        Apply(EffectCtrls(ComboValue(1230), ComboValue(1232)));
}

void cDlgCmdEffect::OnOwnCommand(WPARAM wParam, LPARAM lParam)
{
    // Slot 7 is the pause tick bound in the constructor; the two numbers have to stay the same.
    if (LoWord(wParam) == kOk)
        OkWithPause(7);
    else
        cDlgCmd::OnOwnCommand(wParam, lParam);
}

cDlgCmdCharaEffect::cDlgCmdCharaEffect(uint16_t dialogId, cDialog* parent, const cListEditContext& target,
                                       cWindowRegistry* registry, cCtrl* owner)
    : cDlgCmdMore(CMD_CHARA_EFFECT, dialogId, parent, target, registry, owner)
{
    // Row 0 is "なし", so a stored 0 stands for no effect.
    MakeDbNameList(m_Rows, Db().m_CharaEffects, kNone, 0, 3, 0);
    BindEffectRun(1264, m_Rows);
}

cDlgCmdScrEffect::cDlgCmdScrEffect(uint16_t dialogId, cDialog* parent, const cListEditContext& target,
                                   cWindowRegistry* registry, cCtrl* owner)
    : cDlgCmdMore(CMD_SCR_EFFECT, dialogId, parent, target, registry, owner)
{
    MakeDbNameList(m_Rows, Db().m_ScrEffects, kNone, 0, 3, 0);
    BindEffectRun(1235, m_Rows);
}

// ---------------------------------------------------------------- pictures, colour, backgrounds

cDlgCmdPicture::cDlgCmdPicture(uint16_t dialogId, cDialog* parent, const cListEditContext& target,
                               cWindowRegistry* registry, cCtrl* owner)
    : cDlgCmdMore(CMD_PICTURE, dialogId, parent, target, registry, owner)
{
    // Row 0 erases: the picture with the given ID, or all of them when no ID is set, as its text
    // says.
    MakeDbNameList(m_Rows, Db().m_Pictures, "\x83\x73\x83\x4E\x83\x60\x83\x83\x81\x5B\x82\xCC\x8F\xC1\x8B\x8E\x28\x49\x44\x94\xF1\x90\xDD\x92\xE8\x82\xC8\x82\xE7\x91\x53\x8F\xC1\x8B\x8E\x29" /* ピクチャーの消去(ID非設定なら全消去) */, 0, 3, 0);
    ParamRows(1234, 0, &m_Rows);
    ParamCheck(1460, 12);
    ParamValue(1461, 13, 0, 999, 1462);
    ParamCombo(1232, 1, EffectPositionNames);
    ParamValue(1206, 2, 0, 511, 1207);
    ParamValue(1040, 4, -999, 999, 1045);
    ParamValue(1210, 3, 0, 511, 1211);
    ParamValue(1048, 5, -999, 999, 1049);
    ParamValue(1208, 7, 1, 1000, 1209);
    ParamCheck(1456, 11);
    ParamCheck(1181, 6);
    ParamCombo(1233, 8, PictureDurationNames);
    ParamValue(1113, 9, 1, 9999, 1114);
    ParamCheck(1231, 10);
}

void cDlgCmdPicture::UpdateCtrls()
{
    // Passed in the order picture, position, duration, ID tick; picture 0, the erase row, is among
    // the cases the rule has to tell apart.
    if (m_bAttached)
        Apply(PictureCtrls(ComboValue(1234), ComboValue(1232), ComboValue(1233), CheckValue(1460)));
}

void cDlgCmdPicture::OnOwnCommand(WPARAM wParam, LPARAM lParam)
{
    // Slot 10 holds the picture's pause tick, while the effect dialog keeps its own in slot 7.
    if (LoWord(wParam) == kOk)
        OkWithPause(10);
    else
        cDlgCmd::OnOwnCommand(wParam, lParam);
}

cDlgCmdScreenColor::cDlgCmdScreenColor(uint16_t dialogId, cDialog* parent, const cListEditContext& target,
                                       cWindowRegistry* registry, cCtrl* owner)
    : cDlgCmdMore(CMD_SCREEN_COLOR, dialogId, parent, target, registry, owner)
{
    // Each slider is tied to the edit that shows its number (1242 to 1244 and 1250). The colours
    // run from 0 to 255 and the percentage from 0 to 100.
    AddEntry(m_Sliders).Set(1245, P(0), 0, 255, 30, 1, 1242);
    AddEntry(m_Sliders).Set(1246, P(1), 0, 255, 30, 1, 1243);
    AddEntry(m_Sliders).Set(1247, P(2), 0, 255, 30, 1, 1244);
    AddEntry(m_Sliders).Set(1251, P(3), 0, 100, 10, 1, 1250);
    ParamCheck(1241, 4);
    ParamValue(1113, 5, 0, 999, 1114);
    ParamCheck(1248, 6);
    ParamValue(1208, 7, 1, 99, 1209);
}

void cDlgCmdScreenColor::UpdateCtrls()
{
    if (m_bAttached)
        Apply(ScreenColorCtrls(CheckValue(1241), CheckValue(1248)));
}

// Colours the swatch from the three colour sliders as 0xRRGGBB: 255, 128 and 0 give 0xFF8000. The
// percentage is not part of it. A slider that can't be found counts as 0, and the clamp keeps each
// part within its 8 bits so that it can't spill into the next. QColor::fromRgb ignores the top
// byte, which is left at 0.
void cDlgCmdScreenColor::DrawPreview()
{
    if (!m_bAttached || !m_hWnd)
        return;
    auto position = [this](uint16_t id) {
        cCtrlSlider* slider = CtrlWithId(m_Sliders, id);
        return static_cast<uint32_t>(std::clamp(slider ? slider->GetPos() : 0, 0, 255));
    };
    m_nSwatch = position(1245) << 16 | position(1246) << 8 | position(1247);
    QImage swatch(32, 32, QImage::Format_RGB32);
    swatch.fill(QColor::fromRgb(m_nSwatch));
    ShowImage(m_hWnd, 1249, swatch);
}

cDlgCmdChangeBack::cDlgCmdChangeBack(uint16_t dialogId, cDialog* parent, const cListEditContext& target,
                                     cWindowRegistry* registry, cCtrl* owner)
    : cDlgCmdMore(CMD_CHANGE_BACK, dialogId, parent, target, registry, owner)
{
    ParamValue(1259, 0, 1, 8, 1260);
    ParamCombo(1261, 1, ShowHideNames);
}

// ---------------------------------------------------------------- sound, music, code

cDlgCmdSound::cDlgCmdSound(uint16_t dialogId, cDialog* parent, const cListEditContext& target,
                           cWindowRegistry* registry, cCtrl* owner)
    : cDlgCmdMore(CMD_SOUND, dialogId, parent, target, registry, owner)
{
    // Starts at entry 1, as with the animations, so the selected value can index the sound table
    // directly in PreviewSoundEntry.
    MakeDbNameList(m_Rows, Db().m_Sounds, nullptr, 1, 3, 0);
    ParamRows(1131, 0, &m_Rows, 1);
    // The on-screen tick is a field of the command itself, so it uses BindCheck with an address
    // and not a parameter slot.
    BindCheck(1435, &m_Cmd.m_bSoundOnScreenOnly);
}

void cDlgCmdSound::OnOwnCommand(WPARAM wParam, LPARAM lParam)
{
    // Picking a sound plays it at once, and the message ends here without reaching the base. The
    // chosen number still arrives in the command, because "OK" reads all controls back.
    if (LoWord(wParam) == 1131 && HiWord(wParam) == CBN_SELCHANGE)
        PreviewSoundEntry(m_hWnd, ComboValue(1131));
    else
        cDlgCmd::OnOwnCommand(wParam, lParam);
}

cDlgCmdBgm::cDlgCmdBgm(uint16_t dialogId, cDialog* parent, const cListEditContext& target, cWindowRegistry* registry,
                       cCtrl* owner)
    : cDlgCmdMore(CMD_BGM, dialogId, parent, target, registry, owner)
{
    // Row 0 is the command to stop the music; the pieces follow from 1.
    MakeDbNameList(m_Rows, Db().m_Bgms, "\x42\x47\x4D\x82\xCC\x92\xE2\x8E\x7E" /* BGMの停止 */, 0, 3, 0);
    ParamRows(11222, 0, &m_Rows);
    Button(1309);
    ParamCheck(1168, 1);
}

namespace {

// Ends a preview that may be playing; without a callback it does nothing. Each way of leaving the
// music dialog calls it.
void StopMusic()
{
    if (const CommandProjectEnv& env = CommandProjectEnvironment(); env.stopMusic)
        env.stopMusic();
}

}  // namespace

// Closing by the window's close box does not pass through the button handling, so the preview is
// stopped here, before the base closes the dialog.
LRESULT cDlgCmdBgm::DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE)
        StopMusic();
    return cDlgCmdMore::DialogProc(window, message, wParam, lParam);
}

void cDlgCmdBgm::OnOwnCommand(WPARAM wParam, LPARAM lParam)
{
    const uint16_t id = LoWord(wParam);
    // Both buttons stop the preview first and then take the base's normal path, which reads the
    // controls back or discards them.
    if (id == kOk || id == kCancel) {
        StopMusic();
        cDlgCmd::OnOwnCommand(wParam, lParam);
        return;
    }
    if (id != 1309 || HiWord(wParam) != BN_CLICKED)
        return cDlgCmd::OnOwnCommand(wParam, lParam);
    // The row for stopping the music and numbers outside the table have no file to play, so the
    // button does nothing for them.
    const int32_t music = ComboValue(11222);
    if (music < 1 || static_cast<size_t>(music) >= Db().m_Bgms.size())
        return;
    const CommandProjectEnv& env = CommandProjectEnvironment();
    // A missing player is reported in the same way as a file that fails to play.
    if (!env.playMusic || !env.playMusic(Db().m_Bgms[static_cast<size_t>(music)].m_strFileName))
        ErrMesBoxToF(m_hWnd, "%s", kLoadFailed);
}

cDlgCmdCode::cDlgCmdCode(uint16_t dialogId, cDialog* parent, const cListEditContext& target, cWindowRegistry* registry,
                         cCtrl* owner)
    : cDlgCmdMore(CMD_CODE, dialogId, parent, target, registry, owner)
{
    AddEntry(m_TextEdits).Set(1377, &m_Cmd.m_strText, 100, 0);
    // These combos are a reference for writing the code: they list the variable numbers and names
    // and are not stored with the command.
    BindVariableCombos(1045, 1049);
}

void cDlgCmdCode::OnOwnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LoWord(wParam)) {
    case kOk:
        // Checks the text in the window, as the command's own text is still the old one at this
        // point. Unless the result is 1 the dialog stays open with the text untouched; otherwise
        // the controls are read back before closing with 1, the result for an accepted dialog.
        if (CheckCodeExpression(GetWindowTextSjis(GetDlgItem(m_hWnd, 1377)), 0) == 1) {
            ControlsToData();
            Close(1);
        }
        return;
    // The same rename buttons as in the message dialog, but paired with this template's combos,
    // 1045 and 1049.
    case 1378: RenameVariable(1045, 0, m_CommonRows, true); return;
    case 1051: RenameVariable(1049, 1, m_StageRows, true); return;
    default: cDlgCmd::OnOwnCommand(wParam, lParam); return;
    }
}
