#pragma once
#include "lists/ListModel.h"

#include <cstdint>
#include <string>

class cEdAnime;
class cEdAnimeFrame;
class cEdEffectFrame;
class cEdSwordPos;
class cWorldMapEventPage;
class cStageBackground;

// Every editable list of the editor: its owner, its binding values, how its commands are
// set up, what its rows show and which element editor it opens. The owners take their
// bindings, command set-up and editor calls from here.

// How a list's commands are set up: not at all (no ids, no keys, no menu), from a preset
// (SetupCommands) or with explicit ids (SetAccel and SetPopupMenu).
enum class ListCommandSetup { None, Preset, Explicit };

struct ListCommandConfig {
    ListCommandSetup setup = ListCommandSetup::None;
    int32_t accelTable = 0;
    int32_t menu = 0;
    int32_t kind = 0;  // preset
    int32_t set = 0;
    ListCommandIds accelIds{};  // explicit
    ListCommandIds menuIds{};
};

// What a row shows.
enum class ListRowSource {
    Name,           // a database record's name, "%s"
    AnimeFrames,    // "%s ×%d": an animation's name and number of frames
    AnimeFrame,     // "%d-%d", "実行 %d-%d" with the command flag
    EffectFrame,    // "%d-%d"
    SwordPos,       // "%s(%d,%d) 横%d 縦%d 時間%d"
    Flow,           // FormatFlowRow (text/)
    Condition,      // FormatConditionRow (text/), with the owner's context
    KeyCond,        // FormatKeyCondRow (text/)
    Command,        // FormatCommandSummary (text/), with the owner's context
    EventName,      // a world map event's name, "%s"
    EventPage,      // "ワールド番号 %d"
    Background,     // "○"/"‐", then " 色番号%d" or " %s"
    Path,           // a file path, "%s"
};

// How an element editor gets its element: no editor, found by the editor itself (plain)
// or through an edit context (context form).
enum class ListEditorForm { None, Plain, Context };

// Where an element editor is placed: its own stored position, centred on the list, or at
// the list's top-left corner.
enum class ListEditorAnchor { None, ListCentred, ListTopLeft };

struct ListInstance {
    const char* element;  // element type
    uint16_t dialogId;
    uint16_t listId;
    // binding
    int32_t multiSel;
    int32_t numbered;
    int32_t minCount;
    int32_t maxCount;
    int32_t firstIndex;
    int32_t endRow;
    int32_t allowNoSel;
    ListCommandConfig commands;
    ListRowSource rowText;
    // element editor
    uint16_t editorId;
    ListEditorForm form;
    int32_t windowMode;              // 1 hides, 2 disables the other windows while it runs
    ListEditorAnchor editAnchor;     // edit button and double click
    ListEditorAnchor insertAnchor;   // insert-and-edit
    uint16_t insertMenuId;           // the popup's insert item that the owner handles itself; 0 none
    int32_t cancelCurrentOnly;       // a cancelled insert-and-edit deletes only the current row
    int32_t selectNextAfterInsert;   // a kept insert-and-edit moves on to the row after the new one
};

// The instances, one per owner dialog and list box.
const ListInstance* ListInstances(size_t& count);
// The instance of a list box of a dialog; null when there is none.
const ListInstance* FindListInstance(uint16_t dialogId, uint16_t listId);

// The anchor flag and whether the list itself is the anchor control.
void ListEditorPlacement(ListEditorAnchor anchor, int32_t& anchorFlag, bool& listIsAnchor);

// The binding of an instance over the owner's containers.
template <typename T>
void SetListBinding(ListBind<T>& bind, const ListInstance& instance, std::type_identity_t<BoundList<T>> bound, CheckedVector<T>* work,
                    T* edit, ListItemText<T> itemText)
{
    bind.Set(instance.listId, bound, work, edit, instance.multiSel, std::move(itemText), instance.numbered,
             instance.minCount, instance.maxCount, instance.firstIndex, instance.endRow, instance.allowNoSel);
}

// The command set-up of an instance on an attached list; 0 when a preset was unknown.
template <typename T>
int32_t ConfigureListCommands(cListModel<T>& list, const ListInstance& instance)
{
    const ListCommandConfig& c = instance.commands;
    switch (c.setup) {
    case ListCommandSetup::Preset: return list.SetupCommands(c.accelTable, c.menu, c.kind, c.set);
    case ListCommandSetup::Explicit:
        list.SetAccel(c.accelTable, c.accelIds);
        list.SetPopupMenu(c.menu, c.menuIds);
        return 1;
    case ListCommandSetup::None: break;
    }
    return 1;
}

// ---- row texts: (text to fill, data index, element)

// A database record's or a world map event's name.
template <typename T>
void NameRowText(std::string& text, int32_t, const T* record)
{
    FormatString(text, "%s", record->m_strName.c_str());
}

void AnimeRowText(std::string& text, int32_t index, const cEdAnime* anime);
void AnimeFrameRowText(std::string& text, int32_t index, const cEdAnimeFrame* frame);
void EffectFrameRowText(std::string& text, int32_t index, const cEdEffectFrame* frame);
void SwordPosRowText(std::string& text, int32_t index, const cEdSwordPos* position);
void WorldMapEventPageRowText(std::string& text, int32_t index, const cWorldMapEventPage* page);
void StageBackgroundRowText(std::string& text, int32_t index, const cStageBackground* background);
void PathRowText(std::string& text, int32_t index, const std::string* path);
