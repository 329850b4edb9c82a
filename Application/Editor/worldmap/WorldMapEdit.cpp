/*
 * Applies pen, pick and popup actions to a world map and keeps its undo and redo history. Pen
 * input either stamps a chip pattern or places an event, depending on the palette mode; events may
 * first pass through a dialog callback that works on a copy. PushUndo has to run before the map
 * changes, and dialog actions call it only once the dialog has accepted. Popup commands act on the
 * square remembered by OpenPopup. Saving and closing the map are free functions that also look
 * after the changed flag.
 */
#include "worldmap/WorldMapEdit.h"

#include "framework/DataRecord.h"
#include "framework/FormatString.h"
#include "framework/Log.h"

#include <algorithm>
#include <cstdlib>

namespace {

// ワールドマップが変更された可能性があります。\n保存しますか？
const char* const kWorldMapChanged = "\x83\x8F\x81[\x83\x8B\x83h\x83}\x83" "b\x83v\x82\xAA\x95\xCF\x8DX\x82\xB3\x82\xEA\x82\xBD\x89\xC2\x94\\\x90\xAB\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x81" "B\n\x95\xDB\x91\xB6\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";
// 保存確認
const char* const kConfirmTitle = "\x95\xDB\x91\xB6\x8Am\x94" "F";
// ワールドマップ %s の保存に失敗しました！
const char* const kWorldMapNotSaved = "\x83\x8F\x81[\x83\x8B\x83h\x83}\x83" "b\x83v %s \x82\xCC\x95\xDB\x91\xB6\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81I";
// %s の読み込みに失敗しました！
const char* const kNotLoaded = "%s \x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81I";

constexpr uint64_t kEventBytes = 76;
constexpr uint64_t kPageBytes = 16;

}  // namespace

// Held as a replaceable function, so the memory figure can be supplied from elsewhere.
std::function<uint64_t()> WorldMapFreeMemory = [] { return GetFreePhysMemory(); };

// Estimates one snapshot: 4 bytes a cell, 76 an event and 16 a page. With 100 cells and 2 events
// of 3 pages each that is 400 + 2 * (76 + 48) = 648. Text is not counted.
uint64_t cWorldMapEdit::StateBytes() const
{
    uint64_t bytes = 4 * static_cast<uint64_t>(map_.m_Cells.size());
    for (const cWorldMapEvent& event : map_.m_Events)
        bytes += kEventBytes + kPageBytes * event.m_Pages.size();
    return bytes;
}

// Cells and events lie in two parallel stacks, so both are always pushed and erased together. The
// result 0 means that no snapshot was taken and the whole history is gone.
int cWorldMapEdit::PushState(SnapshotStack which)
{
    auto& cells = which == SnapshotStack::Undo ? state_.m_UndoCells : state_.m_RedoCells;
    auto& events = which == SnapshotStack::Undo ? state_.m_UndoEvents : state_.m_RedoEvents;
    if (WorldMapFreeMemory() <= StateBytes()) {
        WriteLog("world map undo dropped: memory is short");
        ClearUndo();
        return 0;
    }
    // At the limit the oldest snapshot gives way to the new one.
    if (cells.size() >= static_cast<size_t>(kWorldMapUndoSteps)) {
        cells.erase(cells.begin());
        events.erase(events.begin());
    }
    cells.push_back(map_.m_Cells);
    events.push_back(map_.m_Events);
    return 1;
}

// A new edit makes the redo states meaningless, so they are dropped even if the snapshot itself
// could not be taken.
void cWorldMapEdit::PushUndo()
{
    PushState(SnapshotStack::Undo);
    state_.m_RedoCells.clear();
    state_.m_RedoEvents.clear();
}

// Undo and redo are the same move in opposite directions. Snapshots hold cells and events but
// neither size nor pitch, so they fit only a map whose dimensions have not changed.
void cWorldMapEdit::Step(SnapshotStack from)
{
    auto& cells = from == SnapshotStack::Undo ? state_.m_UndoCells : state_.m_RedoCells;
    auto& events = from == SnapshotStack::Undo ? state_.m_UndoEvents : state_.m_RedoEvents;
    if (cells.empty())
        return;
    // The state replaced goes onto the other stack first; without room nothing is restored.
    if (!PushState(from == SnapshotStack::Undo ? SnapshotStack::Redo : SnapshotStack::Undo))
        return;
    // Reached only after a successful push: a failed one has emptied both stacks, and back() would
    // have nothing to return.
    map_.m_Cells = std::move(cells.back());
    map_.m_Events = std::move(events.back());
    cells.pop_back();
    events.pop_back();
}

void cWorldMapEdit::ClearUndo()
{
    state_.m_UndoCells.clear();
    state_.m_UndoEvents.clear();
    state_.m_RedoCells.clear();
    state_.m_RedoEvents.clear();
}

// Each palette mode has its own tool, pick state, selection and pattern size. The outgoing values
// are parked in the old mode's slot before the new mode's are loaded; asking for the current mode
// changes nothing.
void cWorldMapEdit::SetPaletteMode(int32_t mode)
{
    mode = mode ? 1 : 0;
    if (mode == state_.m_nPaletteMode)
        return;
    cWorldMapEditState::ModeSlot& old = state_.m_ModeSlots[state_.m_nPaletteMode];
    // The values are matched by position, so their order must follow the members of ModeSlot.
    old = {state_.m_nTool,       state_.m_nPickState,    state_.m_nSelIndex,
           state_.m_nTemplateRow, state_.m_nPatternWidth, state_.m_nPatternHeight};
    const cWorldMapEditState::ModeSlot& now = state_.m_ModeSlots[mode];
    state_.m_nTool = now.tool;
    state_.m_nPickState = now.pickState;
    state_.m_nSelIndex = now.selIndex;
    state_.m_nTemplateRow = now.templateRow;
    state_.m_nPatternWidth = now.patternWidth;
    state_.m_nPatternHeight = now.patternHeight;
    state_.m_nPaletteMode = mode;
}

void cWorldMapEdit::SetTool(int32_t tool)
{
    state_.m_nTool = tool;
    if (tool == 0)
        state_.m_nPickState = 0;
}

// Clips the pattern to the map. Squares before the left or top edge are skipped, as later ones may
// still fall inside, while passing the right or bottom edge ends the loop. A pattern 3 wide at
// column -1 fills columns 0 and 1.
void cWorldMapEdit::StampChips(int32_t column, int32_t row)
{
    const uint32_t chipCount = static_cast<uint32_t>(map_.m_Chips.size());
    for (int32_t i = 0; i < state_.m_nPatternHeight; ++i) {
        const int32_t y = row + i;
        if (y < 0)
            continue;
        if (y >= map_.m_nHeight)
            break;
        for (int32_t j = 0; j < state_.m_nPatternWidth; ++j) {
            const int32_t x = column + j;
            if (x < 0)
                continue;
            if (x >= map_.m_nWidth)
                break;
            // Pattern rows are kPatternColumns apart, whatever the current pattern width.
            const int32_t value = state_.m_ChipPattern[static_cast<size_t>(i * cWorldMapEditState::kPatternColumns + j)];
            // The unsigned comparison rejects negative values as well as those past the chip list;
            // such a square keeps its old chip. A map row starts at y shifted by the pitch: with a
            // shift of 5, (3, 2) is cell 67.
            if (static_cast<uint32_t>(value) < chipCount)
                map_.m_Cells[static_cast<size_t>(x + (y << map_.m_nPitchShift))] = value;
        }
    }
}

// Editing a placed event takes precedence over editing before placing; on an empty square the
// first option has no effect.
WorldPenAction cWorldMapEdit::EventAction(int32_t column, int32_t row, const WorldPenOptions& options) const
{
    if (state_.m_nSelIndex == -1 || column < 0 || row < 0 || column >= map_.m_nWidth || row >= map_.m_nHeight)
        return WorldPenAction::None;
    if (options.editPlaced && map_.HasEventAt(column, row))
        return WorldPenAction::EditPlaced;
    return options.editBefore ? WorldPenAction::EditThenPlace : WorldPenAction::Place;
}

// The event is passed by value, so numbering it leaves the template or clipboard it came from
// unchanged.
void cWorldMapEdit::PlaceCopy(cWorldMapEvent event, int32_t column, int32_t row, const WorldPenOptions& options)
{
    if (options.autoNumbers)
        map_.AssignWorldNumbers(event, map_.FindEventAt(column, row));
    map_.PutEvent(event, column, row);
}

// The two dialog cases take their own undo step; stamping and plain placing rely on the caller
// having done so.
bool cWorldMapEdit::ApplyPen(int32_t column, int32_t row, const WorldPenOptions& options, const WorldEventDialog& dialog)
{
    if (state_.m_nPaletteMode == 0) {
        StampChips(column, row);
        return true;
    }
    switch (EventAction(column, row, options)) {
    case WorldPenAction::None:
        return false;
    case WorldPenAction::EditPlaced: {
        cWorldMapEvent* placed = map_.FindEventAt(column, row);
        // The dialog gets a copy, so a refusal leaves the placed event and the undo history
        // untouched.
        cWorldMapEvent copy = *placed;
        if (!dialog || !dialog(copy))
            return false;
        PushUndo();
        map_.PutEvent(copy, column, row);
        return true;
    }
    case WorldPenAction::EditThenPlace:
        // The template is copied into scratch_, so neither the numbering nor the dialog alters
        // m_CurrentEvent.
        scratch_ = state_.m_CurrentEvent;
        if (options.autoNumbers)
            map_.AssignWorldNumbers(scratch_, map_.FindEventAt(column, row));
        if (!dialog || !dialog(scratch_))
            return false;
        PushUndo();
        map_.PutEvent(scratch_, column, row);
        return true;
    case WorldPenAction::Place:
        PlaceCopy(state_.m_CurrentEvent, column, row, options);
        return true;
    }
    return false;
}

bool cWorldMapEdit::PenDown(int32_t column, int32_t row, const WorldPenOptions& options, const WorldEventDialog& dialog)
{
    // Pushes only for the actions that ApplyPen does not cover itself. A click that does nothing
    // therefore keeps the redo states.
    if (state_.m_nPaletteMode == 0 || EventAction(column, row, options) == WorldPenAction::Place)
        PushUndo();
    return ApplyPen(column, row, options, dialog);
}

// Takes no snapshot for stamping or plain placing, so what a drag adds is undone together with the
// step PenDown took.
bool cWorldMapEdit::PenMove(int32_t column, int32_t row, const WorldPenOptions& options, const WorldEventDialog& dialog)
{
    return ApplyPen(column, row, options, dialog);
}

// Clearing the selection also stops event placing, since EventAction returns None for index -1.
void cWorldMapEdit::StartPick(int32_t column, int32_t row)
{
    state_.m_nPickState = 1;
    state_.m_bPickActive = 1;
    state_.m_nSelIndex = -1;
    state_.m_nPickColumn = column;
    state_.m_nPickRow = row;
}

// The drag may run in any direction: from column 5 to 2 gives left 2 and width 4. An oversized
// area is cut to the pattern's limits, keeping its left and top part.
void cWorldMapEdit::EndPick(int32_t column, int32_t row)
{
    if (!state_.m_bPickActive)
        return;
    const int32_t left = std::min(column, state_.m_nPickColumn);
    const int32_t top = std::min(row, state_.m_nPickRow);
    const int32_t width = std::min(std::abs(column - state_.m_nPickColumn) + 1, cWorldMapEditState::kPatternColumns);
    const int32_t height = std::min(std::abs(row - state_.m_nPickRow) + 1, cWorldMapEditState::kPatternRows);
    state_.m_nPatternWidth = width;
    state_.m_nPatternHeight = height;
    for (int32_t i = 0; i < height; ++i)
        for (int32_t j = 0; j < width; ++j) {
            const int32_t x = left + j, y = top + i;
            // The drag may have gone over an edge, and the cell index is valid only inside the
            // map.
            if (x < 0 || y < 0 || x >= map_.m_nWidth || y >= map_.m_nHeight)
                continue;
            state_.m_ChipPattern[static_cast<size_t>(i * cWorldMapEditState::kPatternColumns + j)] =
                map_.m_Cells[static_cast<size_t>(x + (y << map_.m_nPitchShift))];
        }
    // Tool 0 also resets the pick state.
    SetTool(0);
    state_.m_bPickActive = 0;
}

// The pattern stays as it was, but the selection cleared by StartPick is not brought back.
void cWorldMapEdit::CancelPick()
{
    SetTool(0);
    state_.m_bPickActive = 0;
}

// The square is kept for the popup command that follows. Pasting needs only a filled clipboard,
// not an event on the square.
WorldPopupEnables cWorldMapEdit::OpenPopup(int32_t column, int32_t row)
{
    popupColumn_ = column;
    popupRow_ = row;
    WorldPopupEnables enables;
    const bool event = PopupEvent() != nullptr;
    enables.edit = enables.cut = enables.copy = enables.remove = event;
    enables.paste = state_.m_bClipboardHeld != 0;
    return enables;
}

// The cast is needed because FindEventAt is not const; the result is handed out as read-only. The
// event is looked up afresh at each call, so no pointer has to survive a change of the event list.
const cWorldMapEvent* cWorldMapEdit::PopupEvent() const
{
    return const_cast<cWorldMap&>(map_).FindEventAt(popupColumn_, popupRow_);
}

bool cWorldMapEdit::PopupEdit(const WorldEventDialog& dialog)
{
    const cWorldMapEvent* placed = PopupEvent();
    if (!placed)
        return false;
    cWorldMapEvent copy = *placed;
    if (!dialog || !dialog(copy))
        return false;
    PushUndo();
    map_.PutEvent(copy, popupColumn_, popupRow_);
    return true;
}

// The scratch event is reset and given its position before it is numbered and shown, so nothing
// from an earlier edit remains.
bool cWorldMapEdit::PopupNew(const WorldPenOptions& options, const WorldEventDialog& dialog)
{
    scratch_.Reset();
    scratch_.m_nX = popupColumn_;
    scratch_.m_nY = popupRow_;
    if (options.autoNumbers)
        map_.AssignWorldNumbers(scratch_, map_.FindEventAt(popupColumn_, popupRow_));
    if (!dialog || !dialog(scratch_))
        return false;
    PushUndo();
    map_.PutEvent(scratch_, popupColumn_, popupRow_);
    return true;
}

// The map does not change, so no undo step is taken.
bool cWorldMapEdit::PopupCopy()
{
    const cWorldMapEvent* placed = PopupEvent();
    if (!placed)
        return false;
    state_.m_Clipboard = *placed;
    state_.m_bClipboardHeld = 1;
    return true;
}

bool cWorldMapEdit::PopupCut()
{
    if (!PopupEvent())
        return false;
    // The snapshot comes first, while the event is still in the map, and the copy is taken before
    // the removal for the same reason.
    PushUndo();
    PopupCopy();
    map_.RemoveEvent(PopupEvent());
    return true;
}

bool cWorldMapEdit::PopupPaste(const WorldPenOptions& options)
{
    if (!state_.m_bClipboardHeld)
        return false;
    PushUndo();
    // The clipboard stays filled, so the same event can be pasted again.
    PlaceCopy(state_.m_Clipboard, popupColumn_, popupRow_, options);
    return true;
}

bool cWorldMapEdit::PopupDelete()
{
    if (!PopupEvent())
        return false;
    PushUndo();
    // Removes by square, whereas PopupCut removes the one event it has copied.
    map_.RemoveEventsAt(popupColumn_, popupRow_);
    return true;
}

void cWorldMapEdit::ClearChips()
{
    // Clears the chips only; the events stay.
    PushUndo();
    map_.ClearCells();
}

void cWorldMapEdit::ClearEvents()
{
    // Clears the events only; the cells stay.
    PushUndo();
    map_.m_Events.clear();
}

// The changed flag is reset only after a successful write. A failure is logged and shown, and the
// false result lets CloseWorldMap stop.
bool SaveWorldMap(cWorldMap& map, int32_t& modified, WindowRef owner, const char* path)
{
    if (!map.Save(path)) {
        WriteLog("world map not saved: %s", path);
        SaveFailureBoxTo(owner, WithDataFileReason(FormatString(kWorldMapNotSaved, path)), MB_OK | MB_ICONERROR);
        return false;
    }
    modified = 0;
    return true;
}

// False means the map stays open, either because the user cancelled or because the save failed.
// Answering No goes on to the reread, which replaces the edits with the file's contents.
bool CloseWorldMap(cWorldMap& map, int32_t& modified, WindowRef owner, const char* path)
{
    if (modified) {
        const int answer = MessageBoxes().Show(owner, kWorldMapChanged, kConfirmTitle, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return false;
        if (answer == IDYES && !SaveWorldMap(map, modified, owner, path))
            return false;
    }
    // Loaded into a separate map, so a failed read leaves the current one in place; the failure is
    // reported, but closing still succeeds.
    cWorldMap reread;
    if (reread.Load(path)) {
        map = reread;
    } else {
        WriteLog("world map not read again: %s", path);
        MessageBoxes().Show(owner, FormatString(kNotLoaded, path), kErrorTitle, MB_OK | MB_ICONERROR);
    }
    modified = 0;
    return true;
}
