/*
 * Holds the constant table that describes the editor's lists, and the functions that turn an
 * element into its row text. An owner looks up its entry by dialog and list id, then hands it to
 * SetListBinding, ConfigureListCommands and the editor calls of cCtrlList. ListEditorPlacement
 * translates the entry's anchor for those calls. The row text functions share one signature, so
 * each can be bound as a list's item text, and those that don't need the index leave it unnamed.
 */
#include "lists/ListInstances.h"

#include "data/DatabaseAnime.h"
#include "data/DatabaseChara.h"
#include "data/DatabaseEffect.h"
#include "data/StageBackground.h"
#include "data/WorldMap.h"
#include "text/OptionText.h"

namespace {

using S = ListCommandSetup;
using R = ListRowSource;
using F = ListEditorForm;
using A = ListEditorAnchor;

// The default set-up is None, for which ConfigureListCommands registers nothing and still returns
// 1.
constexpr ListCommandConfig kNone{};
constexpr ListCommandConfig Preset(int32_t table, int32_t menu, int32_t kind, int32_t set)
{
    return {S::Preset, table, menu, kind, set, {}, {}};
}
constexpr ListCommandConfig kDatabase = Preset(105, 112, 0, 1);
// Kind 1 has the insert command in slot 4 and delete in slot 6, where kind 0 uses slots 3 and 5;
// kind and set must name a row of the preset table in ListModel.cpp.
constexpr ListCommandConfig kInsertDelete = Preset(108, 115, 1, 1);
// The editor lists leave insert to their owner.
constexpr ListCommandConfig kEditorSet1{S::Explicit, 108, 115, 0, 0, {40009, 40001, 40007, 0, 0, 0, 40032},
                                        {40038, 40039, 40040, 0, 0, 0, 40043}};
// Same ids as preset kind 1, set 2, but with slot 4 left 0 in both lists: 40034 for the key and
// 40106 for the menu are missing. The menu id returns as insertMenuId in the instance, where the
// owner handles it.
constexpr ListCommandConfig kEditorSet2{S::Explicit, 110, 116, 0, 0, {40019, 40012, 40017, 0, 0, 0, 40035},
                                        {40103, 40104, 40105, 0, 0, 0, 40107}};
// Table numbers don't follow the set numbers: set 2 goes with table 110, set 3 with 109.
constexpr ListCommandConfig kEditorSet3{S::Explicit, 109, 117, 0, 0, {40029, 40022, 40027, 0, 0, 0, 40037},
                                        {40108, 40109, 40110, 0, 0, 0, 40112}};
// Dialog 201 holds four lists, and each takes a different id set, so a command id arriving there
// belongs to one list.
constexpr ListCommandConfig kEditorSet4{S::Explicit, 112, 177, 0, 0, {40098, 40091, 40096, 0, 0, 0, 40102},
                                        {40115, 40116, 40117, 0, 0, 0, 40120}};

// A database page's main list: numbered, 1 to `max` records from `first`.
constexpr ListInstance Database(const char* element, uint16_t dialog, uint16_t list, int32_t max, int32_t first)
{
    // The values are positional, in the order of ListInstance. With `first` 1, row 0 shows data
    // index 1, because the current row is added to the first index.
    return {element, dialog, list, 1, 1, 1, max, first, 1, 0, kDatabase, R::Name,
            0, F::None, 0, A::None, A::None, 0, 0, 0};
}

// A condition list of a definition page (editor 170).
constexpr ListInstance Conditions(uint16_t dialog, uint16_t list, const ListCommandConfig& commands, uint16_t insertMenu)
{
    // `insertMenu` has to be the insert id left out of `commands`: 40042 goes with kEditorSet1,
    // 40106 with kEditorSet2.
    return {"cEdCondition", dialog, list, 1, 0, 0, 99, 0, 1, 0, commands, R::Condition,
            170, F::Context, 0, A::ListCentred, A::ListCentred, insertMenu, 0, 1};
}

// Dialog and list id together form the key and must stay unique as a pair. List 1206 occurs in
// dialogs 221 and 211, and cEdCommand has two entries with different editors, 205 and 216, so
// neither the list id nor the element name is enough. Neighbouring integers convert silently, so a
// swapped pair would still compile.
const ListInstance kInstances[] = {
    Database("cEdAnime", 226, 1160, 999, 1),
    Database("cEdAnimeSet", 212, 1159, 999, 0),
    {"cEdAnime", 212, 1160, 0, 0, 4, 4, 0, 0, 0, kNone, R::AnimeFrames,
     221, F::Plain, 0, A::ListCentred, A::None, 0, 0, 0},
    {"cEdAnimeFrame", 221, 1206, 1, 0, 1, 99, 0, 1, 0, kInsertDelete, R::AnimeFrame,
     0, F::None, 0, A::None, A::None, 0, 0, 0},
    Database("cEdBgm", 220, 1198, 999, 1),
    Database("cEdBmpCharaExc", 141, 1054, 999, 1),
    Database("cEdEffect", 211, 1158, 999, 1),
    {"cEdEffectFrame", 211, 1206, 1, 0, 1, 99, 0, 1, 0, kInsertDelete, R::EffectFrame,
     236, F::Plain, 0, A::ListCentred, A::ListCentred, 0, 1, 1},
    Database("cEdCharaEffect", 210, 1157, 999, 1),
    Database("cEdPicture", 237, 1232, 999, 1),
    Database("cEdScrEffect", 235, 1224, 999, 1),
    Database("cEdSound", 199, 1057, 999, 1),
    Database("cEdSwordType", 222, 1207, 99, 0),
    {"cEdSwordPos", 222, 1215, 1, 0, 1, 99, 0, 1, 0, kInsertDelete, R::SwordPos,
     223, F::Plain, 0, A::ListCentred, A::ListCentred, 0, 1, 1},
    Conditions(137, 1044, kEditorSet1, 40042),
    Conditions(140, 1044, kEditorSet1, 40042),
    Conditions(202, 1044, kEditorSet1, 40042),
    {"cEdFlow", 201, 1082, 1, 1, 1, 999, 0, 1, 0, kInsertDelete, R::Flow,
     0, F::None, 0, A::None, A::None, 0, 0, 0},
    Conditions(201, 1086, kEditorSet2, 40106),
    {"cEdKeyCond", 201, 1094, 1, 0, 0, 99, 0, 1, 0, kEditorSet3, R::KeyCond,
     204, F::Context, 0, A::None, A::ListCentred, 40111, 0, 1},
    {"cEdCommand", 201, 1095, 1, 0, 0, 999, 0, 1, 0, kEditorSet4, R::Command,
     205, F::Context, 0, A::ListCentred, A::ListTopLeft, 40119, 1, 1},
    {"cEdCommand", 203, 1095, 1, 0, 0, 999, 0, 1, 0, kEditorSet1, R::Command,
     216, F::Context, 0, A::ListCentred, A::ListCentred, 40042, 1, 1},
    {"cWorldMapEvent", 158, 1241, 1, 1, 1, 99, 0, 1, 0, kEditorSet1, R::EventName,
     161, F::Context, 2, A::None, A::None, 40042, 0, 0},
    {"cWorldMapEventPage", 161, 1254, 1, 1, 1, 99, 0, 1, 0, kInsertDelete, R::EventPage,
     0, F::None, 0, A::None, A::None, 0, 0, 0},
    {"cStageBackground", 144, 1222, 1, 1, 0, 8, 0, 1, 0, kInsertDelete, R::Background,
     136, F::Plain, 0, A::ListCentred, A::ListCentred, 0, 1, 1},
    {"string", 188, 1328, 0, 0, 0, 1000, 0, 1, 0, kNone, R::Path,
     0, F::None, 0, A::None, A::None, 0, 0, 0},
};

}  // namespace

const ListInstance* ListInstances(size_t& count)
{
    // The caller gets a pointer to the static table itself, valid for the whole run and not to be
    // freed.
    count = std::size(kInstances);
    return kInstances;
}

const ListInstance* FindListInstance(uint16_t dialogId, uint16_t listId)
{
    for (const ListInstance& instance : kInstances)
        if (instance.dialogId == dialogId && instance.listId == listId)
            return &instance;
    return nullptr;
}

void ListEditorPlacement(ListEditorAnchor anchor, int32_t& anchorFlag, bool& listIsAnchor)
{
    // ListCentred gives flag 1 and no anchor control; OpenEditDialog then takes the list as anchor
    // and centres on it. ListTopLeft gives flag 0 with the list as explicit anchor, so centring
    // stays off. None gives neither, and the editor receives a null anchor.
    anchorFlag = anchor == ListEditorAnchor::ListCentred ? 1 : 0;
    listIsAnchor = anchor == ListEditorAnchor::ListTopLeft;
}

void AnimeRowText(std::string& text, int32_t, const cEdAnime* anime)
{
    // The frame count is cast because %d takes an int and size() returns a wider unsigned type. A
    // record "Walk" with 8 frames reads "Walk ×8".
    FormatString(text, "%s \x81\x7E%d" /* %s ×%d */, anime->m_strName.c_str(),
                 static_cast<int32_t>(anime->m_Frames.size()));
}

void AnimeFrameRowText(std::string& text, int32_t, const cEdAnimeFrame* frame)
{
    // Frame 3 with time 10 reads "3-10", or "実行 3-10" when the command flag is set.
    if (frame->m_bCommand)
        FormatString(text, "\x8E\xC0\x8D\x73 %d-%d" /* 実行 %d-%d */, frame->m_nFrame, frame->m_nTime);
    else
        FormatString(text, "%d-%d", frame->m_nFrame, frame->m_nTime);
}

void EffectFrameRowText(std::string& text, int32_t, const cEdEffectFrame* frame)
{
    FormatString(text, "%d-%d", frame->m_nFrame, frame->m_nTime);
}

void SwordPosRowText(std::string& text, int32_t, const cEdSwordPos* position)
{
    FormatString(text, "%s(%d,%d) \x89\xA1%d \x8F\x63%d \x8E\x9E\x8A\xD4%d" /* %s(%d,%d) 横%d 縦%d 時間%d */,
                 OptionText(SwordDirectionNames, position->m_nDirection), position->m_nOffsetX,
                 position->m_nOffsetY, position->m_nSrcWidth, position->m_nSrcHeight, position->m_nTime);
}

void WorldMapEventPageRowText(std::string& text, int32_t, const cWorldMapEventPage* page)
{
    FormatString(text, "\x83\x8F\x81\x5B\x83\x8B\x83\x68\x94\xD4\x8D\x86 %d" /* ワールド番号 %d */, page->m_nWorld);
}

void StageBackgroundRowText(std::string& text, int32_t, const cStageBackground* background)
{
    // Plain assignment drops whatever the caller's string held; the parts below are appended to
    // the mark. A colour fill hides the picture name: colour 5 shown at start reads "○ 色番号5".
    text = background->m_bShowAtStart ? "\x81\x9B" /* ○ */ : "\x81\x5D" /* ‐ */;
    if (background->m_bColorFill)
        text += FormatString(" \x90\x46\x94\xD4\x8D\x86%d" /* 色番号%d */, background->m_nColor);
    else
        text += FormatString(" %s", background->m_strPicture.c_str());
}

void PathRowText(std::string& text, int32_t, const std::string* path)
{
    // The path goes in as an argument and not as the format, so a percent sign in a file name is
    // shown unchanged.
    FormatString(text, "%s", path->c_str());
}
