/*
 * Builds in code the layouts of the ten database pages and three smaller dialogs, and hands each
 * to RegisterDialogTemplate under its dialog id. RegisterDatabaseTemplates is the entry point and
 * does its work once per run. It takes a page skeleton from Page, appends that page's own controls
 * with C, Value and SampleControls, then registers the result. The smaller dialogs start from an
 * empty DialogTemplate and end with OkCancel. Control ids are plain numbers that mean something
 * only within one dialog, so the same number often names different controls in different
 * templates.
 */
#include "database/DatabaseWindow.h"

#include "QtWin.h"

// The templates of the database window's pages and dialogs, in dots.

namespace {

// Shared by plain labels and group boxes, so it can't single out one control. A label whose text
// has to be reached later needs an id of its own, as the parameter labels of the effect pages
// have.
constexpr uint16_t kStatic = 0xFFFF;
// UDS_AUTOBUDDY pairs the up-down control with the window created just before it, so each one must
// directly follow its edit in the control list. UDS_SETBUDDYINT is not among the flags, so the
// control does not write its number into the edit by itself.
constexpr uint32_t kSpin = UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS;

// The texts are Shift-JIS bytes written as escapes. A hex escape swallows every hex digit after
// it, so a literal is split wherever the next character is 0-9, A-F or a-f: "\x83" "C" gives two
// bytes, while "\x83C" would be read as one oversized escape. Keep the splits when editing.
const char* const kName = "\x96\xBC\x8F\xCC";                                              // 名称
const char* const kNameFromFile = "\x83t\x83@\x83" "C\x83\x8B\x96\xBC\x82\xC6\x93\xAF\x82\xB6";  // ファイル名と同じ
const char* const kPath = "\x83p\x83X";                                                   // パス
const char* const kBrowse = "\x8EQ\x8F\xC6";                                              // 参照
const char* const kNew = "\x90V\x8BK";                                                    // 新規
const char* const kClear = "\x83N\x83\x8A\x83" "A";                                       // クリア
const char* const kCount = "\x83" "f\x81[\x83^\x90\x94";                                  // データ数
const char* const kPlay = "\x8D\xC4\x90\xB6";                                             // 再生
const char* const kEdit = "\x95\xD2\x8FW";                                                // 編集
const char* const kInsert = "\x91}\x93\xFC";                                              // 挿入
const char* const kDelete = "\x8D\xED\x8F\x9C";                                           // 削除
const char* const kFrame = "\x83R\x83}";                                                  // コマ
// The second byte of the first character is 0x5C, the backslash, so it has to be written as an
// escape too. A bare backslash there would start an escape sequence of its own.
const char* const kTime = "\x95\x5C\x8E\xA6\x8E\x9E\x8A\xD4(1/10s)";                      // 表示時間(1/10s)
const char* const kCancel = "\xB7\xAC\xDD\xBE\xD9";                                       // ｷｬﾝｾﾙ
const char* const kWidth = "\x89\xA1\x95\x9D";                                            // 横幅
const char* const kHeight = "\x8F" "c\x95\x9D";                                           // 縦幅

// Adds WS_VISIBLE to whatever style is passed, so callers give only the extra flags, such as
// ES_RIGHT.
ControlTemplate C(uint16_t id, CtrlType type, int x, int y, int w, int h, const char* text = "", uint32_t style = 0)
{
    return ControlTemplate{id, type, x, y, w, h, text, WS_VISIBLE | style};
}

// A label, a numeric edit and its up-down control in one row.
void Value(std::vector<ControlTemplate>& out, uint16_t label, const char* text, uint16_t edit, uint16_t spin, int x,
           int y, int labelWidth = 130)
{
    // The label sits 3 dots lower so that its text lines up with the text in the 22-dot edit. A
    // row is labelWidth + 86 dots wide: at x 245 with a label of 170, the edit starts at 415, the
    // up-down control at 485, and the row ends at 501.
    out.push_back(C(label, CtrlType::Static, x, y + 3, labelWidth, 18, text));
    out.push_back(C(edit, CtrlType::Edit, x + labelWidth, y, 70, 22, "", ES_RIGHT));
    // Must stay right after the edit, or the automatic pairing picks another control.
    out.push_back(C(spin, CtrlType::UpDown, x + labelWidth + 70, y, 16, 22, "", kSpin));
}

// Makes the skeleton common to the pages; callers append to its controls before registering it.
// `page` must be a valid index into DatabasePages, which supplies the dialog id, the caption and
// the id of the list. The other common controls keep the same IDC_DB_ ids on each page.
DialogTemplate Page(int32_t page, bool path, bool play)
{
    const DatabasePageInfo& info = DatabasePages[page];
    DialogTemplate t;
    t.id = info.dialogId;
    t.caption = info.caption;
    t.width = 600;
    t.height = 420;
    // A child window, since a page is shown inside another window; the dialogs further down leave
    // the style at its default.
    t.style = WS_CHILD;
    t.controls = {
        C(info.listId, CtrlType::ListBox, 10, 10, 220, 360),
        C(IDC_DB_NEW, CtrlType::Button, 10, 378, 68, 26, kNew),
        C(IDC_DB_CLEAR, CtrlType::Button, 84, 378, 68, 26, kClear),
        C(IDC_DB_COUNT, CtrlType::Button, 158, 378, 72, 26, kCount),
        C(kStatic, CtrlType::Static, 245, 13, 60, 18, kName),
        C(IDC_DB_NAME, CtrlType::Edit, 310, 10, 170, 22),
    };
    // The path block ends at y 92, so a page that asks for it has to place its own controls below
    // that.
    if (path) {
        t.controls.push_back(C(IDC_DB_NAME_FROM_FILE, CtrlType::CheckBox, 310, 38, 200, 22, kNameFromFile));
        t.controls.push_back(C(kStatic, CtrlType::Static, 245, 71, 60, 18, kPath));
        t.controls.push_back(C(IDC_DB_PATH, CtrlType::Edit, 310, 68, 210, 22));
        t.controls.push_back(C(IDC_DB_BROWSE, CtrlType::Button, 526, 67, 60, 24, kBrowse));
    }
    if (play)
        t.controls.push_back(C(IDC_DB_PLAY, CtrlType::Button, 526, 97, 60, 24, kPlay));
    return t;
}

// The sample block shared by the animation set and animation pages: two rows, 62 dots high from
// `y`. Both pages get the same ids, so a changed id affects both.
void SampleControls(std::vector<ControlTemplate>& out, int y)
{
    out.push_back(C(kStatic, CtrlType::Static, 245, y + 3, 60, 18, "\x83T\x83\x93\x83v\x83\x8B"));  // サンプル
    out.push_back(C(1254, CtrlType::ComboBox, 310, y, 100, 24));
    out.push_back(C(kStatic, CtrlType::Static, 414, y + 3, 16, 18, "\x82\xCC"));  // の
    out.push_back(C(1036, CtrlType::Edit, 430, y, 60, 22, "", ES_RIGHT));
    out.push_back(C(1037, CtrlType::UpDown, 490, y, 16, 22, "", kSpin));
    out.push_back(C(1446, CtrlType::Button, 512, y - 1, 60, 24, "\x88\xEA\x97\x97"));  // 一覧
    out.push_back(C(1038, CtrlType::Edit, 310, y + 30, 60, 22, "", ES_RIGHT));
    out.push_back(C(1039, CtrlType::UpDown, 370, y + 30, 16, 22, "", kSpin));
    out.push_back(C(kStatic, CtrlType::Static, 390, y + 33, 140, 18,
                    "\x83R\x83}\x81i\x8AJ\x8En\x88\xCA\x92u\x81j"));  // コマ（開始位置）
    out.push_back(C(1070, CtrlType::Picture, 540, y + 30, 32, 32));
}

// The pair is 170 dots wide, so `x` must leave that much room. The ids are 1000 and 1001, not the
// Windows values IDOK (1) and IDCANCEL (2), and command handlers have to test for these.
void OkCancel(std::vector<ControlTemplate>& out, int x, int y)
{
    out.push_back(C(1000, CtrlType::DefaultButton, x, y, 80, 26, "OK"));
    out.push_back(C(1001, CtrlType::Button, x + 90, y, 80, 26, kCancel));
}

}  // namespace

void RegisterDatabaseTemplates()
{
    static bool registered = false;
    if (registered)
        return;
    // Set before the templates are built; later calls return above without registering anything
    // again.
    registered = true;

    // 0: animation sets
    DialogTemplate set = Page(kDbAnimeSet, false, false);
    // The longer captions here need 170 dots instead of the default 130. The three rows are 28
    // dots apart, and the last one ends at y 118, above the group box at 126.
    Value(set.controls, kStatic, "\x94\xF2\x8Ds\x8E\x9E\x82\xCC\x83R\x83}\x82\xCC\x83Y\x83\x8C", 1201, 1202, 245, 40,
          170);  // 飛行時のコマのズレ
    Value(set.controls, kStatic, "\x96\xB3\x93G\x8E\x9E\x82\xCC\x83R\x83}\x82\xCC\x83Y\x83\x8C", 1199, 1200, 245, 68,
          170);  // 無敵時のコマのズレ
    Value(set.controls, kStatic,
          "\x83u\x83\x8D\x83" "b\x83N\x8E\x9E\x82\xCC\x83R\x83}\x82\xCC\x83Y\x83\x8C", 1263, 1264, 245, 96,
          170);  // ブロック時のコマのズレ
    set.controls.push_back(C(kStatic, CtrlType::GroupBox, 240, 126, 350, 150,
                             "\x83" "A\x83j\x83\x81\x83p\x83^\x81[\x83\x93"));  // アニメパターン
    set.controls.push_back(C(1160, CtrlType::ListBox, 250, 146, 240, 120));
    set.controls.push_back(C(1067, CtrlType::Button, 500, 146, 80, 26, kEdit));
    SampleControls(set.controls, 290);
    RegisterDialogTemplate(set);

    // 1: animations
    DialogTemplate anime = Page(kDbAnime, false, false);
    anime.controls.push_back(C(1226, CtrlType::Button, 310, 40, 150, 26,
                               "\x83p\x83^\x81[\x83\x93\x82\xCC\x95\xD2\x8FW"));  // パターンの編集
    SampleControls(anime.controls, 80);
    RegisterDialogTemplate(anime);

    // 2: special bitmaps
    DialogTemplate exc = Page(kDbBmpCharaExc, true, false);
    exc.controls.push_back(C(14391, CtrlType::CheckBox, 310, 100, 120, 22,
                             "\x8B\x90\x91\xE5\x83L\x83\x83\x83\x89"));  // 巨大キャラ
    exc.controls.push_back(C(1266, CtrlType::ComboBox, 440, 100, 90, 24));
    RegisterDialogTemplate(exc);

    // 3: sword types
    DialogTemplate sword = Page(kDbSwordType, false, false);
    // This page has two bitmap paths with their own browse buttons, so it asks Page for no path
    // block and has neither IDC_DB_PATH nor IDC_DB_BROWSE. The check box that goes with a path is
    // therefore added by hand, at the place Page would give it.
    sword.controls.push_back(C(IDC_DB_NAME_FROM_FILE, CtrlType::CheckBox, 310, 38, 200, 22, kNameFromFile));
    sword.controls.push_back(C(kStatic, CtrlType::Static, 245, 68, 300, 18,
                               "\x83r\x83" "b\x83g\x83}\x83" "b\x83v\x81i\x8D\xB6\x8C\xFC\x82\xAB\x97p\x81j"));
    sword.controls.push_back(C(1208, CtrlType::Edit, 245, 88, 275, 22));
    sword.controls.push_back(C(1209, CtrlType::Button, 526, 87, 60, 24, kBrowse));
    sword.controls.push_back(C(kStatic, CtrlType::Static, 245, 116, 300, 18,
                               "\x83r\x83" "b\x83g\x83}\x83" "b\x83v\x81i\x89" "E\x8C\xFC\x82\xAB\x97p\x81j"));
    sword.controls.push_back(C(1210, CtrlType::Edit, 245, 136, 275, 22));
    sword.controls.push_back(C(1211, CtrlType::Button, 526, 135, 60, 24, kBrowse));
    sword.controls.push_back(C(kStatic, CtrlType::GroupBox, 240, 166, 350, 240,
                               "\x83\x5C\x81[\x83h\x82\xCC\x88\xCA\x92u"));  // ソードの位置
    sword.controls.push_back(C(1215, CtrlType::ListBox, 250, 186, 330, 180));
    sword.controls.push_back(C(1214, CtrlType::Button, 250, 372, 70, 26, kInsert));
    sword.controls.push_back(C(1212, CtrlType::Button, 326, 372, 70, 26, kEdit));
    sword.controls.push_back(C(1213, CtrlType::Button, 402, 372, 70, 26, kDelete));
    RegisterDialogTemplate(sword);

    // 4: effects
    DialogTemplate effect = Page(kDbEffect, true, false);
    // Two values share a row thanks to the narrow label: the first ends at 245 + 60 + 86 = 391,
    // and the second starts at 420.
    Value(effect.controls, kStatic, kWidth, 11210, 11212, 245, 100, 60);
    Value(effect.controls, kStatic, kHeight, 11211, 11166, 420, 100, 60);
    effect.controls.push_back(C(1225, CtrlType::CheckBox, 245, 130, 200, 22,
                                "\x8B\x90\x91\xE5\x89\xBB\x82\xF0\x8B\x96\x89\xC2"));  // 巨大化を許可
    effect.controls.push_back(C(kStatic, CtrlType::GroupBox, 240, 160, 350, 240, "\x83" "A\x83j\x83\x81"));  // アニメ
    effect.controls.push_back(C(1206, CtrlType::ListBox, 250, 180, 240, 210));
    effect.controls.push_back(C(1227, CtrlType::Button, 500, 180, 80, 26, kInsert));
    effect.controls.push_back(C(1228, CtrlType::Button, 500, 212, 80, 26, kEdit));
    effect.controls.push_back(C(1229, CtrlType::Button, 500, 244, 80, 26, kDelete));
    RegisterDialogTemplate(effect);

    // 5, 6: character and screen effects
    for (int32_t page : {kDbCharaEffect, kDbScrEffect}) {
        DialogTemplate kind = Page(page, false, false);
        kind.controls.push_back(C(kStatic, CtrlType::Static, 245, 43, 60, 18, "\x8C\xF8\x89\xCA"));  // 効果
        kind.controls.push_back(C(1040, CtrlType::ComboBox, 310, 40, 170, 24));
        // The ids don't run in step, so each parameter takes its three from the same index:
        // parameter 3 uses 1168, 1169 and 1058. The tables hold five entries, so kEffectParamCount
        // must not exceed five without extending them.
        const uint16_t labels[] = {1165, 1166, 1167, 1168, 1170};
        const uint16_t edits[] = {1160, 1161, 1162, 1169, 1171};
        const uint16_t spins[] = {1163, 1164, 1057, 1058, 1059};
        // The labels start empty but have their own ids, so their texts can be set while the page
        // is open. Rows are 30 dots apart: the fifth is at y 194 and ends at 216, just above the
        // group box at 230. A sixth would run into it.
        for (int p = 0; p < kEffectParamCount; ++p)
            Value(kind.controls, labels[p], "", edits[p], spins[p], 245, 74 + 30 * p, 150);
        kind.controls.push_back(C(kStatic, CtrlType::GroupBox, 240, 230, 350, 90, "\x95\xE2\x91\xAB"));  // 補足
        kind.controls.push_back(C(1455, CtrlType::Static, 250, 250, 330, 60, "\x95\xE2\x91\xAB"));
        // Only the character effect page has a member for a colour sample picture, so the screen
        // effect page gets no control for it.
        if (page == kDbCharaEffect)
            kind.controls.push_back(C(1185, CtrlType::Picture, 245, 330, 32, 32));
        RegisterDialogTemplate(kind);
    }

    // 7, 8, 9: pictures, sound effects, music
    RegisterDialogTemplate(Page(kDbPicture, true, false));
    RegisterDialogTemplate(Page(kDbSound, true, true));
    RegisterDialogTemplate(Page(kDbBgm, true, true));

    DialogTemplate pattern;
    pattern.id = IDD_ANIME_PATTERN;
    pattern.caption = "\x83" "A\x83j\x83\x81\x83p\x83^\x81[\x83\x93";  // アニメパターン
    pattern.width = 420;
    pattern.height = 300;
    // The assignment replaces the whole list, so it has to come before the calls that append. Ids
    // are reused with other meanings: 1067 deletes here but is the edit button on the animation
    // set page, and 1201 is a check box here but a numeric edit there.
    pattern.controls = {
        C(1206, CtrlType::ListBox, 10, 10, 180, 240),
        C(1066, CtrlType::Button, 200, 10, 70, 26, kInsert),
        C(1067, CtrlType::Button, 280, 10, 70, 26, kDelete),
        C(1201, CtrlType::CheckBox, 200, 46, 200, 22,
          "\x83R\x83}\x83\x93\x83h\x82\xF0\x8E\xC0\x8Ds\x82\xB7\x82\xE9"),  // コマンドを実行する
    };
    Value(pattern.controls, kStatic, kFrame, 1202, 1203, 200, 76, 120);
    Value(pattern.controls, kStatic, kTime, 1204, 1205, 200, 106, 120);
    pattern.controls.push_back(C(1070, CtrlType::Picture, 200, 140, 32, 32));
    OkCancel(pattern.controls, 200, 262);
    RegisterDialogTemplate(pattern);

    DialogTemplate frame;
    frame.id = IDD_EFFECT_FRAME;
    frame.caption = "\x83" "A\x83j\x83\x81";  // アニメ
    frame.width = 260;
    frame.height = 110;
    // The two values use the same ids as in the animation pattern dialog, 1202 to 1205.
    Value(frame.controls, kStatic, kFrame, 1202, 1203, 10, 10, 120);
    Value(frame.controls, kStatic, kTime, 1204, 1205, 10, 40, 120);
    OkCancel(frame.controls, 40, 76);
    RegisterDialogTemplate(frame);

    DialogTemplate position;
    position.id = IDD_SWORD_POS;
    position.caption = "\x83\x5C\x81[\x83h\x82\xCC\x88\xCA\x92u";  // ソードの位置
    position.width = 470;
    position.height = 270;
    position.controls = {
        C(kStatic, CtrlType::Static, 10, 13, 100, 18, "\x8DU\x8C\x82\x95\xFB\x8C\xFC"),  // 攻撃方向
        C(1128, CtrlType::ComboBox, 120, 10, 80, 24),
    };
    // With a label of 140 the row ends at 10 + 140 + 86 = 236, which leaves just enough room for
    // the mirror check box at 240. A wider label would push the up-down control under it.
    Value(position.controls, kStatic, "\x88\xCA\x92u\x82\xCC\x83Y\x83\x8CX(dot)", 1040, 1045, 10, 44, 140);
    position.controls.push_back(C(1053, CtrlType::CheckBox, 240, 44, 160, 22,
                                  "\x89" "E\x8C\xFC\x82\xAB\x82\xC8\x82\xE7\x94\xBD\x93]"));  // 右向きなら反転
    Value(position.controls, kStatic, "\x88\xCA\x92u\x82\xCC\x83Y\x83\x8CY(dot)", 1048, 1049, 10, 74, 140);
    position.controls.push_back(C(1055, CtrlType::CheckBox, 240, 74, 160, 22,
                                  "\x89" "E\x8C\xFC\x82\xAB\x82\xC8\x82\xE7\x94\xBD\x93]"));
    Value(position.controls, kStatic, kWidth, 11210, 11212, 10, 104, 140);
    Value(position.controls, kStatic, kHeight, 11211, 11166, 240, 104, 80);
    position.controls.push_back(
        C(kStatic, CtrlType::Static, 10, 138, 450, 18,
          "\x95\x5C\x8E\xA6\x8C\xB3\x8D\xC0\x95W\x81i\x83r\x83" "b\x83g\x83}\x83" "b\x83v\x82\xCC\x82\xC7\x82\xB1\x82\xA9"
          "\x82\xE7\x95\x5C\x8E\xA6\x82\xB7\x82\xE9\x82\xA9\x81j"));  // 表示元座標（ビットマップのどこから表示するか）
    // Labels of 30 dots let both coordinates fit on one line: X ends at 126, and Y runs from 150
    // to 266.
    Value(position.controls, kStatic, "X", 1216, 1217, 10, 160, 30);
    Value(position.controls, kStatic, "Y", 1218, 1219, 150, 160, 30);
    Value(position.controls, kStatic, kTime, 1113, 1114, 10, 194, 140);
    OkCancel(position.controls, 150, 232);
    RegisterDialogTemplate(position);
}
