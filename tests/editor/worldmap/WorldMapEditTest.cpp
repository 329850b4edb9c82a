/*
 * Drives the world map editor as mouse and menu would, with pen presses, rectangle picks, popup
 * commands, undo and redo, and reads the results from the map and the edit state. Dialogs are
 * replaced by functions that return OK or cancel, and free memory by a hook, so a test can decide
 * both. The last tests save and close a map in a temporary folder with scripted message box
 * answers.
 */
#include "worldmap/WorldMapEdit.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Rows lie 1 << m_nPitchShift cells apart. The reference serves for reading and writing; x and y
// are not checked against the map size.
int32_t& Cell(cWorldMap& map, int32_t x, int32_t y)
{
    return map.m_Cells[static_cast<size_t>(x + (y << map.m_nPitchShift))];
}

// The editor is built from the state and the map, so both must be declared before it.
struct WorldMapEditTest : ::testing::Test {
    cWorldMap map;
    cWorldMapEditState state;
    cWorldMapEdit edit{state, map};
    std::function<uint64_t()> savedFree = WorldMapFreeMemory;

    // The hook is global, so it is put back after each test. Reporting 2^40 bytes free keeps the
    // real machine's memory from cutting the undo history short.
    void SetUp() override { WorldMapFreeMemory = [] { return uint64_t{1} << 40; }; }
    void TearDown() override { WorldMapFreeMemory = savedFree; }

    // Writes the rows with the fixed pitch of the pattern buffer; the width becomes that of the
    // longest row. Cells that a shorter row leaves out keep what they held before.
    void SetPattern(std::initializer_list<std::initializer_list<int32_t>> rows)
    {
        int32_t i = 0, width = 0;
        for (const auto& row : rows) {
            int32_t j = 0;
            for (int32_t value : row)
                state.m_ChipPattern[static_cast<size_t>(i * cWorldMapEditState::kPatternColumns + j++)] = value;
            width = std::max(width, j);
            ++i;
        }
        state.m_nPatternWidth = width;
        state.m_nPatternHeight = i;
    }
    void EventMode()
    {
        // The mode must change first, because the switch exchanges the pen state and would put
        // away the values set below.
        edit.SetPaletteMode(1);
        state.m_nSelIndex = 0;
        state.m_nPatternWidth = state.m_nPatternHeight = 1;
        state.m_CurrentEvent = map.m_Templates[0];
    }
};

TEST_F(WorldMapEditTest, UndoKeepsThreeStepsAndRedoReplaysThem)
{
    const WorldPenOptions options;
    SetPattern({{1}});
    // Press n puts chip n + 1 in column n, so each cell tells which edit is still in force.
    for (int32_t step = 0; step < 4; ++step) {
        state.m_ChipPattern[0] = step + 1;
        edit.PenDown(step, 0, options, nullptr);
    }
    EXPECT_EQ(Cell(map, 3, 0), 4);
    int undos = 0;
    while (edit.CanUndo()) {
        edit.Undo();
        ++undos;
    }
    EXPECT_EQ(undos, 3);
    // The first edit is beyond the history.
    EXPECT_EQ(Cell(map, 0, 0), 1);
    EXPECT_EQ(Cell(map, 1, 0), 0);
    // Two of the three undone edits return, so column 2 has its chip again and column 3 stays
    // empty.
    edit.Redo();
    edit.Redo();
    EXPECT_EQ(Cell(map, 2, 0), 3);
    EXPECT_EQ(Cell(map, 3, 0), 0);
    // A new edit empties the redo stack.
    edit.PenDown(10, 10, options, nullptr);
    EXPECT_FALSE(edit.CanRedo());
}

TEST_F(WorldMapEditTest, ShortMemoryDropsTheHistoryButEditsGoOn)
{
    const WorldPenOptions options;
    SetPattern({{2}});
    edit.PenDown(0, 0, options, nullptr);
    edit.Undo();
    ASSERT_TRUE(edit.CanRedo());
    edit.Redo();
    edit.PenDown(1, 0, options, nullptr);
    ASSERT_TRUE(edit.CanUndo());

    // Free memory of exactly one state's size already counts as too little.
    const uint64_t needed = edit.StateBytes();
    WorldMapFreeMemory = [needed] { return needed; };
    // Undo cannot store the state it replaces: nothing is restored and the history goes.
    edit.Undo();
    EXPECT_EQ(Cell(map, 1, 0), 2);
    EXPECT_FALSE(edit.CanUndo());
    edit.PenDown(2, 0, options, nullptr);
    EXPECT_EQ(Cell(map, 2, 0), 2);
    EXPECT_FALSE(edit.CanUndo());
    EXPECT_FALSE(edit.CanRedo());
}

TEST_F(WorldMapEditTest, UndoRestoresPlacedEvents)
{
    EventMode();
    WorldPenOptions options;
    // With this option off the pen places the event at once and asks no dialog, so none is passed.
    options.editBefore = 0;
    edit.PenDown(4, 4, options, nullptr);
    ASSERT_TRUE(map.HasEventAt(4, 4));
    edit.OpenPopup(4, 4);
    // The popup commands take no position; they act on the cell given to the last OpenPopup.
    edit.PopupDelete();
    EXPECT_FALSE(map.HasEventAt(4, 4));
    edit.Undo();
    EXPECT_TRUE(map.HasEventAt(4, 4));
    edit.Undo();
    EXPECT_TRUE(map.m_Events.empty());
}

TEST_F(WorldMapEditTest, StampSkipsInvalidChipsAndCellsBeyondTheGrid)
{
    SetPattern({{1, -1, 3}, {4, 10, 6}});
    // The pattern is 3 x 2, so from here one column and one row stick out over the edge and must
    // be dropped.
    const int32_t right = map.m_nWidth - 2, bottom = map.m_nHeight - 1;
    edit.StampChips(right, bottom);
    EXPECT_EQ(Cell(map, right, bottom), 1);
    EXPECT_EQ(Cell(map, right + 1, bottom), 0);  // -1 is no chip
    edit.StampChips(0, 0);
    EXPECT_EQ(Cell(map, 0, 1), 4);
    EXPECT_EQ(Cell(map, 1, 1), 0);  // 10 is beyond the ten chip types
    EXPECT_EQ(Cell(map, 2, 1), 6);
}

TEST_F(WorldMapEditTest, PickCopiesTheRectangleInEitherDirection)
{
    Cell(map, 3, 2) = 5;
    Cell(map, 4, 3) = 7;
    // The drag runs from the lower right to the upper left corner, yet the pattern must start at
    // the upper left: chip 5 from (3, 2) lands on (10, 10) and chip 7 on (11, 11).
    edit.StartPick(4, 3);
    EXPECT_EQ(state.m_nSelIndex, -1);
    edit.EndPick(3, 2);
    EXPECT_EQ(state.m_nPatternWidth, 2);
    EXPECT_EQ(state.m_nPatternHeight, 2);
    EXPECT_EQ(state.m_nPickState, 0);
    edit.StampChips(10, 10);
    EXPECT_EQ(Cell(map, 10, 10), 5);
    EXPECT_EQ(Cell(map, 11, 11), 7);
}

TEST_F(WorldMapEditTest, PenPlacementRules)
{
    struct Case {
        const char* name;
        bool selected, occupied;
        WorldPenOptions options;
        bool dialogOk;
        WorldPenAction action;
        bool undoStep;  // after the press, with the dialog's answer
        bool placedNew;
    };
    // The options are edit placed, edit before placing and automatic numbers. On an occupied cell
    // the first wins over the second, as the case with both set shows. A cancelled dialog must
    // leave no undo step.
    const Case cases[] = {
        {"no template", false, false, {0, 0, 1}, true, WorldPenAction::None, false, false},
        {"place at once", true, false, {0, 0, 1}, true, WorldPenAction::Place, true, true},
        {"edit first, OK", true, false, {0, 1, 1}, true, WorldPenAction::EditThenPlace, true, true},
        {"edit first, cancel", true, false, {0, 1, 1}, false, WorldPenAction::EditThenPlace, false, false},
        {"edit placed, cancel", true, true, {1, 0, 1}, false, WorldPenAction::EditPlaced, false, false},
        {"edit placed, OK", true, true, {1, 1, 1}, true, WorldPenAction::EditPlaced, true, false},
        {"occupied, replace", true, true, {0, 0, 1}, true, WorldPenAction::Place, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The map is reset before EventMode, which copies the map's first template into the pen.
        map.Reset();
        edit.ClearUndo();
        EventMode();
        if (!c.selected)
            state.m_nSelIndex = -1;
        if (c.occupied) {
            cWorldMapEvent old;
            old.m_strName = "old";
            // Put straight into the map, the old event leaves no undo step that could hide a
            // missing one from the pen.
            map.PutEvent(old, 2, 2);
        }
        // Asked before the press, since the press itself can change whether the cell is occupied.
        EXPECT_EQ(edit.EventAction(2, 2, c.options), c.action);
        int dialogs = 0;
        edit.PenDown(2, 2, c.options, [&](cWorldMapEvent&) {
            ++dialogs;
            return c.dialogOk;
        });
        EXPECT_EQ(dialogs, c.action == WorldPenAction::EditPlaced || c.action == WorldPenAction::EditThenPlace ? 1 : 0);
        EXPECT_EQ(edit.CanUndo(), c.undoStep);
        const cWorldMapEvent* there = map.FindEventAt(2, 2);
        EXPECT_EQ(there && there->m_strName == map.m_Templates[0].m_strName, c.placedNew);
        // Replacing must remove the old event, not add a second one on the same cell.
        EXPECT_LE(map.m_Events.size(), 1u);
    }
}

TEST_F(WorldMapEditTest, PlacedCopiesTakeFreeWorldNumbers)
{
    EventMode();
    const WorldPenOptions atOnce{0, 0, 1};
    edit.PenDown(1, 1, atOnce, nullptr);
    edit.PenDown(2, 1, atOnce, nullptr);
    EXPECT_EQ(map.FindEventAt(1, 1)->m_Pages[0].m_nWorld, 1);
    EXPECT_EQ(map.FindEventAt(2, 1)->m_Pages[0].m_nWorld, 2);
    // Replacing an event frees its number for the copy.
    edit.PenDown(1, 1, atOnce, nullptr);
    // The old event at (1, 1) has to give up number 1 before a free one is sought; otherwise the
    // copy would get 3.
    EXPECT_EQ(map.FindEventAt(1, 1)->m_Pages[0].m_nWorld, 1);
}

TEST_F(WorldMapEditTest, PopupEnablingAndClipboard)
{
    EventMode();
    WorldPenOptions options{0, 0, 0};
    WorldPopupEnables empty = edit.OpenPopup(5, 5);
    EXPECT_FALSE(empty.edit || empty.cut || empty.copy || empty.remove || empty.paste);
    EXPECT_TRUE(empty.create);
    // A new event whose dialog is cancelled leaves nothing behind.
    EXPECT_FALSE(edit.PopupNew(options, [](cWorldMapEvent&) { return false; }));
    EXPECT_FALSE(map.HasEventAt(5, 5));
    EXPECT_FALSE(edit.CanUndo());
    // The dialog changes the event it is handed, and that name must reach the map.
    EXPECT_TRUE(edit.PopupNew(options, [](cWorldMapEvent& e) {
        e.m_strName = "town";
        return true;
    }));
    WorldPopupEnables on = edit.OpenPopup(5, 5);
    EXPECT_TRUE(on.edit && on.cut && on.copy && on.remove);
    EXPECT_FALSE(on.paste);
    edit.PopupCut();
    EXPECT_FALSE(map.HasEventAt(5, 5));
    // Opening the popup on another cell moves the target, so the paste lands on (6, 6) and takes
    // that position instead of the (5, 5) it was cut from.
    EXPECT_TRUE(edit.OpenPopup(6, 6).paste);
    edit.PopupPaste(options);
    ASSERT_TRUE(map.HasEventAt(6, 6));
    EXPECT_EQ(map.FindEventAt(6, 6)->m_strName, "town");
    EXPECT_EQ(map.FindEventAt(6, 6)->m_nX, 6);
}

TEST_F(WorldMapEditTest, PaletteModesKeepTheirOwnPenState)
{
    SetPattern({{1, 2}, {3, 4}});
    state.m_nSelIndex = 3;
    EventMode();
    EXPECT_EQ(state.m_nPatternWidth, 1);
    state.m_nTemplateRow = 0;
    // Going back to chips must bring back index 3 and the 2 x 2 size, which EventMode had
    // overwritten with 0 and 1 x 1.
    edit.SetPaletteMode(0);
    EXPECT_EQ(state.m_nSelIndex, 3);
    EXPECT_EQ(state.m_nPatternWidth, 2);
    EXPECT_EQ(state.m_nPatternHeight, 2);
    edit.SetPaletteMode(1);
    EXPECT_EQ(state.m_nSelIndex, 0);
    EXPECT_EQ(state.m_nPatternWidth, 1);
}

TEST(WorldMapFile, FailedSaveIsReportedAndKeepsTheChangedFlag)
{
    TempDir dir;
    ScriptedMessageBoxes boxes;
    cWorldMap map;
    int32_t modified = 1;
    // No "data" folder: the save cannot be made.
    EXPECT_FALSE(SaveWorldMap(map, modified, nullptr));
    EXPECT_EQ(modified, 1);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find("WorldMap.dat"), std::string::npos);
    // Yes at closing with a failed save keeps the window open.
    boxes.Answer(IDYES);
    EXPECT_FALSE(CloseWorldMap(map, modified, nullptr));
    EXPECT_EQ(modified, 1);
}

TEST(WorldMapFile, CloseAnswersReloadOrSave)
{
    TempDir dir;
    std::filesystem::create_directory("data");
    ScriptedMessageBoxes boxes;
    cWorldMap map;
    int32_t modified = 0;
    Cell(map, 1, 1) = 3;
    // This save puts a map with chip 3 on disk, the state that answering No has to return to.
    ASSERT_TRUE(SaveWorldMap(map, modified, nullptr));

    // No: the edits are dropped and the map equals the file.
    Cell(map, 1, 1) = 9;
    // The extra event exists in memory only, so its absence later shows that the events were read
    // again too.
    map.m_Events.resize(1);
    modified = 1;
    boxes.Answer(IDNO);
    EXPECT_TRUE(CloseWorldMap(map, modified, nullptr));
    EXPECT_EQ(Cell(map, 1, 1), 3);
    EXPECT_TRUE(map.m_Events.empty());

    // Cancel: the window stays and the edits too.
    Cell(map, 1, 1) = 5;
    modified = 1;
    boxes.Answer(IDCANCEL);
    EXPECT_FALSE(CloseWorldMap(map, modified, nullptr));
    EXPECT_EQ(Cell(map, 1, 1), 5);

    // Yes: saved, then read back.
    boxes.Answer(IDYES);
    EXPECT_TRUE(CloseWorldMap(map, modified, nullptr));
    EXPECT_EQ(modified, 0);
    // A fresh map read from the file shows that chip 5 reached the disk and not just the map in
    // memory.
    cWorldMap saved;
    ASSERT_TRUE(saved.Load(kWorldMapFileName));
    EXPECT_EQ(Cell(saved, 1, 1), 5);
}

}  // namespace
