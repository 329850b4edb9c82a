// The editable list's model over an in-memory list box: rows, selection, the edit
// commands with their clipboard and limits, command ids and keys, the file list.
#include "lists/ListModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Both counters are bumped by the hooks that SetUp installs. Table tests set g_beeps back to 0 for
// each case, so there it counts the beeps of one case. g_guards is zeroed in SetUp alone, so a
// single hit anywhere in a test is still there when TearDown looks.
int g_beeps = 0;
int g_guards = 0;

// Elements carry a number: an int itself, a string its decimal text ("" is 0).
int32_t ValueOf(int32_t v) { return v; }
// The empty check comes first because std::stoi throws on an empty string. With it, the blank
// element of either type reads as 0, and one table of numbers serves both types.
int32_t ValueOf(const std::string& v) { return v.empty() ? 0 : std::stoi(v); }
template <typename T>
T Make(int32_t v)
{
    // The branch has to be constexpr: with T = int32_t the string branch would not compile. 0
    // becomes the empty string rather than "0", so Make(0) equals a default-constructed element,
    // which is what the commands insert and clear to.
    if constexpr (std::is_same_v<T, std::string>)
        return v ? std::to_string(v) : std::string();
    else
        return v;
}

// The cases below initialise this by position, so the field order is part of the table: Shape{1,
// 0, 5, 0, 1, 0, 1} is a multi-selection list of 0 to 5 elements, nothing hidden, with an end row,
// no numbers and an edit element.
struct Shape {
    int32_t multi = 1;
    // min and max bound the element count. A command that would leave this range is refused with a
    // beep, except that a multi-row delete stops at min and still counts as done.
    int32_t min = 0;
    int32_t max = 99;
    // Data index of the first row shown; the elements before it stay hidden. With first 1, row 0
    // shows data index 1, which holds 20.
    int32_t first = 0;
    // 1 adds a row of 64 dashes after the elements. Two elements then make three rows, and row 2
    // is the end row, which has no data index.
    int32_t endRow = 1;
    int32_t numbered = 0;
    int32_t edit = 1;
};

// A list over elements 10, 20, .. (data index i holds (i + 1) * 10).
template <typename T>
struct Harness {
    // The binding points at these members, so they are declared before list and outlive it on
    // destruction. For the same reason a Harness must not be copied or moved once it is built.
    CheckedVector<T> work;
    // -1 is a value no element holds, so a test can tell "nothing was loaded" from a blank
    // element, which reads as 0.
    T edit = Make<T>(-1);
    cMemListBox box;
    cListModel<T> list;

    // The box and the binding must agree on single or multiple selection, so both take it from
    // shape.multi.
    Harness(const Shape& shape, int32_t elements) : box(shape.multi != 0)
    {
        for (int32_t i = 0; i < elements; ++i)
            work.push_back(Make<T>((i + 1) * 10));
        ListBind<T> bind;
        // The bound vector is null, so the list works directly on work and no transfer is
        // involved. Element 10 shows as "v10" and a blank one as "v0". With shape.edit 0 the list
        // gets no edit element at all, which changes how it treats the caret row.
        bind.Set(1000, nullptr, &work, shape.edit ? &edit : nullptr, shape.multi,
                 [](std::string& text, int32_t, const T* e) { text = "v" + std::to_string(ValueOf(*e)); },
                 shape.numbered, shape.min, shape.max, shape.first, shape.endRow, 0);
        // Work has to be filled before this call: attaching builds the rows and makes row 0
        // current, so with elements 10, 20 and nothing hidden the edit element already holds 10
        // before a row is picked.
        list.AttachModel(bind, &box);
    }
    // The user selects rows (the last one is the caret), then the owner reads the selection.
    void Pick(const std::vector<int32_t>& rows)
    {
        // The first click is plain and replaces the selection, the later ones hold Ctrl and add to
        // it. {3, 1} therefore selects rows 1 and 3 with the caret on 1.
        for (size_t i = 0; i < rows.size(); ++i)
            box.Click(rows[i], i > 0, false);
        // Click changes the box alone. OnSelChange is the step that carries the new selection into
        // the list's flags, current row and edit element.
        list.OnSelChange();
        list.Refresh();
    }
    // Returns the whole vector, hidden elements included, so a case with first 1 lists the hidden
    // 10 in its expected values too.
    std::vector<int32_t> Values() const
    {
        std::vector<int32_t> out;
        for (const T& e : work)
            out.push_back(ValueOf(e));
        return out;
    }
    // Converts the clipboard to numbers as Values does for the vector, so that both element types
    // are compared with the same expected lists.
    std::vector<int32_t> Clip() const
    {
        std::vector<int32_t> out;
        for (const T& e : list.m_Clipboard)
            out.push_back(ValueOf(e));
        return out;
    }
};

// Each TYPED_TEST on this fixture runs twice, with int32_t and with std::string, so a command that
// worked for plain numbers alone would fail in the second run.
template <typename T>
class ListModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_beeps = 0;
        g_guards = 0;
        ListBeepHook() = [] { ++g_beeps; };
        SetFatalCloseHook([] { ++g_guards; });
    }
    // The guard count is tested before the hooks go. They are set back to null because they
    // outlive the fixture object and would otherwise stay in force for the tests that do not use
    // it.
    void TearDown() override
    {
        // An index outside a vector fails the test here even when the values it left behind look
        // right.
        EXPECT_EQ(g_guards, 0) << "no access may leave its vector";
        ListBeepHook() = nullptr;
        SetFatalCloseHook(nullptr);
    }
};

using ElementTypes = ::testing::Types<int32_t, std::string>;
TYPED_TEST_SUITE(ListModelTest, ElementTypes);

enum class Op { Append, Insert, Paste, Copy, Cut, Clear, Delete, DeleteCurrent, SetCount };

// One command on a fresh list. Read PasteBeforeCurrent as: elements 10, 20, 30, row 1 picked,
// clipboard 7, 8. Paste returns 1 and leaves 10, 7, 8, 20, 30 with row 1 current and alone
// selected, 7 in the edit element and the clipboard as it was.
struct EditCase {
    const char* name;
    Shape shape;
    int32_t elements;
    std::vector<int32_t> pick;  // rows the user selects; empty: as attached
    bool clearFlags;            // no row flagged before the command
    std::vector<int32_t> clipboard;
    Op op;
    // RunOp hands this to Delete and SetCount and ignores it for the rest. For Delete, -1 stands
    // for the selection instead of one given row.
    int32_t argument;
    // expected
    int32_t result;
    // Data and rows count differently once an element is hidden: in HiddenFirstElementStays the
    // values are 10, 30 while current row 0 is the element 30.
    std::vector<int32_t> values;
    // This and selected are compared only after a command that succeeded and was not Copy. In the
    // other cases the box rows must be unchanged instead.
    int32_t curRow;
    std::vector<int32_t> selected;  // selected rows of the list box
    int32_t editValue;              // -1: not checked
    std::vector<int32_t> clipAfter;
    bool noCurrentRow = false;  // no current row before the command
};

const Shape kMulti{};
const Shape kSingle{0, 0, 99, 0, 1, 0, 1};
// Full with three elements, so one more is refused.
const Shape kFull3{1, 0, 3, 0, 1, 0, 1};
const Shape kMin1{1, 1, 99, 0, 1, 0, 1};
const Shape kSingleMin1{0, 1, 99, 0, 1, 0, 1};
// With min equal to max the count cannot change: the cases expect append, insert, paste and delete
// to be refused, while copy and clear still work because they leave the count alone.
const Shape kFixed{1, 3, 3, 0, 1, 0, 1};
const Shape kFirst1{1, 1, 99, 1, 1, 1, 1};
// Neither a minimum nor an end row, so this list can end up with no rows at all; see m_bAllowNoSel
// in the attach test.
const Shape kNoEnd{1, 0, 99, 0, 0, 0, 1};

// How the current row moves: in DeleteMultiRowsOneAndThree the caret is on row 3, and one deleted
// row lies above it, so it becomes row 2, where 50 now stands. In DeleteMultiLastLeavesEndRow the
// row that moves up is the end row, so the edit element turns blank; without an end row the last
// element, 20, becomes current. DeleteMultiStopsAtMinimum removes 10 and 20 from the top, then
// keeps 30 because min is 1, and still returns 1.
const std::vector<EditCase> kEditCases = {
    {"AppendWhenFullBeeps", kFull3, 3, {}, false, {}, Op::Append, 0, 0, {10, 20, 30}, 0, {0}, 10, {}},
    {"AppendAddsDefaultRow", kMulti, 2, {}, false, {}, Op::Append, 0, 1, {10, 20, 0}, 2, {0}, 0, {}},
    {"InsertWithEndRowAppends", kSingle, 2, {2}, false, {}, Op::Insert, 0, 1, {10, 20, 0}, 2, {2}, 0, {}},
    {"InsertSelectsOnlyNewRow", kMulti, 5, {3, 2}, false, {}, Op::Insert, 0, 1, {10, 20, 0, 30, 40, 50}, 2, {2}, 0,
     {}},
    {"InsertWhenFullBeeps", kFull3, 3, {1}, false, {}, Op::Insert, 0, 0, {10, 20, 30}, 1, {1}, 20, {}},
    {"PasteEmptyClipboard", kMulti, 2, {1}, false, {}, Op::Paste, 0, 1, {10, 20}, 1, {1}, 20, {}},
    {"PasteIntoEmptyAtEndRow", kMulti, 0, {}, false, {7, 8}, Op::Paste, 0, 1, {7, 8}, 0, {0}, 7, {7, 8}},
    {"PasteBeforeCurrent", kMulti, 3, {1}, false, {7, 8}, Op::Paste, 0, 1, {10, 7, 8, 20, 30}, 1, {1}, 7, {7, 8}},
    {"PasteThatDoesNotFitBeeps", Shape{1, 0, 5, 0, 1, 0, 1}, 4, {1}, false, {7, 8, 9}, Op::Paste, 0, 0,
     {10, 20, 30, 40}, 1, {1}, 20, {7, 8, 9}},
    {"PasteThatFitsExactly", Shape{1, 0, 5, 0, 1, 0, 1}, 3, {0}, false, {7, 8}, Op::Paste, 0, 1, {7, 8, 10, 20, 30},
     0, {0}, 7, {7, 8}},
    {"PasteWithoutRowBeeps", Shape{1, 0, 5, 0, 0, 0, 1}, 0, {}, false, {7}, Op::Paste, 0, 0, {}, -1, {}, -1, {7}},
    {"CopySingleEndRowBeeps", kSingle, 2, {2}, false, {5}, Op::Copy, 0, 0, {10, 20}, 2, {2}, -1, {5}},
    {"CopyMultiOnlyEndRowEmpties", kMulti, 2, {2}, false, {5}, Op::Copy, 0, 1, {10, 20}, 2, {2}, -1, {}},
    {"CopyMultiRowsInOrder", kMulti, 5, {3, 1}, false, {}, Op::Copy, 0, 1, {10, 20, 30, 40, 50}, 1, {1, 3}, 20,
     {20, 40}},
    {"CutNothingFlaggedEmptiesThenBeeps", kMulti, 3, {}, true, {5}, Op::Cut, 0, 0, {10, 20, 30}, 0, {}, -1, {}},
    {"CopyNothingFlaggedEmpties", kMulti, 3, {}, true, {5}, Op::Copy, 0, 1, {10, 20, 30}, 0, {}, -1, {}},
    {"PasteNothingFlaggedBeeps", kMulti, 3, {}, true, {5}, Op::Paste, 0, 0, {10, 20, 30}, 0, {}, -1, {5}},
    {"CutOnlyElementAtMinimum", kMin1, 1, {0}, false, {}, Op::Cut, 0, 0, {10}, 0, {0}, 10, {10}},
    {"CutRowsMovesThemToClipboard", kMulti, 4, {1, 2}, false, {}, Op::Cut, 0, 1, {10, 40}, 1, {1}, 40, {20, 30}},
    {"DeleteSingleLastOfThree", kSingle, 3, {2}, false, {}, Op::Delete, -1, 1, {10, 20}, 1, {1}, 20, {}},
    {"DeleteSingleOnlyElement", kSingle, 1, {0}, false, {}, Op::Delete, -1, 1, {}, 0, {0}, 0, {}},
    {"DeleteSingleEndRowDoesNothing", kSingle, 2, {2}, false, {}, Op::Delete, -1, 1, {10, 20}, 2, {2}, -1, {}},
    {"DeleteSingleAtMinimumBeeps", kSingleMin1, 1, {0}, false, {}, Op::Delete, -1, 0, {10}, 0, {0}, 10, {}},
    {"DeleteMultiRowsOneAndThree", kMulti, 5, {1, 3}, false, {}, Op::Delete, -1, 1, {10, 30, 50}, 2, {2}, 50, {}},
    {"DeleteMultiStopsAtMinimum", kMin1, 3, {0, 1, 2}, false, {}, Op::Delete, -1, 1, {30}, 0, {0}, 30, {}},
    {"DeleteCurrentOnly", kMulti, 5, {3, 2}, false, {}, Op::DeleteCurrent, 0, 1, {10, 20, 40, 50}, 2, {2}, 40, {}},
    {"DeleteMultiLastLeavesEndRow", kMulti, 3, {2}, false, {}, Op::Delete, -1, 1, {10, 20}, 2, {2}, 0, {}},
    {"DeleteMultiLastWithoutEndRow", kNoEnd, 3, {2}, false, {}, Op::Delete, -1, 1, {10, 20}, 1, {1}, 20, {}},
    {"DeleteMultiWithoutCurrentRow", kMulti, 4, {1, 2}, false, {}, Op::Delete, -1, 1, {10, 40}, 0, {0}, 10, {}, true},
    {"DeleteMultiAllToEmpty", kMulti, 2, {0, 1}, false, {}, Op::Delete, -1, 1, {}, 0, {0}, 0, {}},
    {"FixedCountRefusesAppend", kFixed, 3, {1}, false, {5}, Op::Append, 0, 0, {10, 20, 30}, 1, {1}, 20, {5}},
    {"FixedCountRefusesInsert", kFixed, 3, {1}, false, {5}, Op::Insert, 0, 0, {10, 20, 30}, 1, {1}, 20, {5}},
    {"FixedCountRefusesPaste", kFixed, 3, {1}, false, {5}, Op::Paste, 0, 0, {10, 20, 30}, 1, {1}, 20, {5}},
    {"FixedCountRefusesDelete", kFixed, 3, {1}, false, {5}, Op::Delete, -1, 0, {10, 20, 30}, 1, {1}, 20, {5}},
    {"FixedCountCopies", kFixed, 3, {1}, false, {5}, Op::Copy, 0, 1, {10, 20, 30}, 1, {1}, 20, {20}},
    {"FixedCountClears", kFixed, 3, {1}, false, {}, Op::Clear, 0, 1, {10, 0, 30}, 1, {1}, 0, {}},
    {"ClearSingleEndRowNothing", kSingle, 2, {2}, false, {}, Op::Clear, 0, 1, {10, 20}, 2, {2}, -1, {}},
    {"ClearMultiFlaggedRows", kMulti, 4, {0, 2, 4}, false, {}, Op::Clear, 0, 1, {0, 20, 0, 40}, 4, {0, 2, 4}, -1,
     {}},
    {"SetCountZeroKeepsHidden", Shape{1, 0, 99, 1, 1, 0, 1}, 4, {1}, false, {}, Op::SetCount, 0, 1, {10}, 0, {0}, 0,
     {}},
    {"SetCountBelowMinimumBeeps", kFirst1, 4, {1}, false, {}, Op::SetCount, 0, 0, {10, 20, 30, 40}, 1, {1}, 30, {}},
    {"SetCountAboveMaximumBeeps", kFull3, 2, {1}, false, {}, Op::SetCount, 4, 0, {10, 20}, 1, {1}, 20, {}},
    {"SetCountCutsCurrentRow", kMulti, 5, {4}, false, {}, Op::SetCount, 2, 1, {10, 20}, 0, {0}, 10, {}},
    {"SetCountGrows", kMulti, 2, {1}, false, {}, Op::SetCount, 4, 1, {10, 20, 0, 0}, 1, {1}, 20, {}},
    {"HiddenFirstElementStays", kFirst1, 3, {0, 1}, false, {}, Op::Delete, -1, 1, {10, 30}, 0, {0}, 30, {}},
};

// The auto parameter makes this a template, so it takes lists of both element types. It passes on
// the command's own result: 1 for done, 0 for refused.
int32_t RunOp(auto& list, Op op, int32_t argument)
{
    switch (op) {
    case Op::Append: return list.Append();
    case Op::Insert: return list.InsertNew();
    // Pastes before the current row, all or nothing: with max 5, four elements and three on the
    // clipboard would make 7 and are refused whole, while three and two fit exactly. An empty
    // clipboard counts as success and changes nothing.
    case Op::Paste: return list.Paste();
    case Op::Copy: return list.Copy();
    // Cut copies first and deletes second, so a refused deletion has already replaced the
    // clipboard: CutOnlyElementAtMinimum returns 0 and still leaves 10 on it.
    case Op::Cut: return list.Cut();
    // Blanks the flagged elements in place, so the count stays. A flagged end row is passed over:
    // rows 0, 2 and 4 of four elements turn 10 and 30 into blanks.
    case Op::Clear: return list.ClearItems();
    case Op::Delete: return list.Delete(argument, 0);
    // The second argument 1 restricts the deletion to the given row: with rows 3 and 2 picked,
    // only 30 in the current row 2 goes and 40 stays.
    case Op::DeleteCurrent: return list.Delete(list.m_nCurRow, 1);
    // A count that cuts off the current row moves it to row 0, as when five elements with row 4
    // current shrink to 2. Growing adds blank elements and keeps the current row.
    case Op::SetCount: return list.SetCount(argument);
    }
    // Only there for a value outside the enumeration; -1 matches neither of the expected results,
    // 0 and 1.
    return -1;
}

TYPED_TEST(ListModelTest, EditCommands)
{
    using T = TypeParam;
    // Each case builds its own Harness, because the clipboard, the flags and the box selection
    // would otherwise carry over from the previous command.
    for (const EditCase& c : kEditCases) {
        SCOPED_TRACE(c.name);
        // Reset before the list is attached and picked, so a beep during that set-up would also
        // break the count checked below.
        g_beeps = 0;
        Harness<T> h(c.shape, c.elements);
        if (!c.pick.empty())
            h.Pick(c.pick);
        // Clears the list's flags while the box still shows its selection. The two now disagree,
        // and the expected results show that the commands go by the flags.
        if (c.clearFlags)
            h.list.m_SelFlags.Fill(0);
        // Has to come after Pick, which sets the current row again.
        if (c.noCurrentRow)
            h.list.m_nCurRow = -1;
        for (int32_t v : c.clipboard)
            h.list.m_Clipboard.push_back(Make<T>(v));
        // Taken right before the command, so a difference afterwards comes from the command and
        // not from the set-up.
        std::vector<std::string> rowsBefore = h.box.m_Rows;

        int32_t result = RunOp(h.list, c.op, c.argument);
        EXPECT_EQ(result, c.result);
        // Exactly one beep for a refusal and none for success, even for Cut, which runs two steps.
        EXPECT_EQ(g_beeps, c.result ? 0 : 1);
        EXPECT_EQ(h.Values(), c.values);
        EXPECT_EQ(h.Clip(), c.clipAfter);
        // Copy is treated like a refusal here because it must leave the list's rows untouched as
        // well.
        if (c.result && c.op != Op::Copy) {
            EXPECT_EQ(h.list.m_nCurRow, c.curRow);
            EXPECT_EQ(h.box.SelectedRows(), c.selected);
            EXPECT_EQ(static_cast<int32_t>(h.box.m_Rows.size()), h.list.RowCount());
        } else {
            EXPECT_EQ(h.box.m_Rows, rowsBefore) << "a refusal does not rebuild the rows";
        }
        if (c.editValue >= 0) {
            EXPECT_EQ(ValueOf(h.edit), c.editValue);
        }
    }
}

// The number is padded with zeros to the digits of the highest row number: nine rows give "1", ten
// give "01".
TYPED_TEST(ListModelTest, RowsAreNumberedToTheWidthOfTheCount)
{
    using T = TypeParam;
    Shape numbered = kMulti;
    numbered.numbered = 1;
    Harness<T> nine(numbered, 9);
    EXPECT_EQ(nine.box.m_Rows.front(), "1 v10");
    EXPECT_EQ(nine.box.m_Rows[8], "9 v90");
    Harness<T> ten(numbered, 10);
    EXPECT_EQ(ten.box.m_Rows.front(), "01 v10");
    EXPECT_EQ(ten.box.m_Rows[9], "10 v100");

    // The width counts the data rows, not the hidden first element.
    Harness<T> nineRows(kFirst1, 10);
    // Ten elements less the hidden one make nine rows, so one digit is enough; counting all ten
    // would have given "01 v20".
    EXPECT_EQ(nineRows.box.m_Rows.front(), "1 v20");
    EXPECT_EQ(nineRows.box.m_Rows[8], "9 v100");

    // 120 elements with one hidden give 119 numbered rows and the end row, 120 in all. Row 118
    // carries number 119 and shows data index 119, the value 1200. The end row has no number.
    Harness<T> database(kFirst1, 120);
    ASSERT_EQ(database.box.m_Rows.size(), 120u);
    EXPECT_EQ(database.box.m_Rows.front(), "001 v20");
    EXPECT_EQ(database.box.m_Rows[118], "119 v1200");
    EXPECT_EQ(database.box.m_Rows.back(), std::string(64, '-'));
}

TYPED_TEST(ListModelTest, EmptyListShowsOnlyTheCurrentEndRow)
{
    using T = TypeParam;
    // The element count equals first, so in the second pass the vector holds one hidden element
    // and the list must still count as empty.
    for (int32_t first : {0, 1}) {
        Shape shape = kMulti;
        shape.first = first;
        Harness<T> h(shape, first);
        ASSERT_EQ(h.box.m_Rows.size(), 1u);
        EXPECT_EQ(h.list.GetCurSel(), 0);
        // GetCurSel gives a row and GetCurIndex a data index. The end row has a row but no
        // element, hence 0 and -1.
        EXPECT_EQ(h.list.GetCurIndex(), -1);
        EXPECT_EQ(h.box.SelectedRows(), std::vector<int32_t>{0});
        EXPECT_EQ(ValueOf(h.edit), -1) << "the end row loads nothing";
    }
}

TYPED_TEST(ListModelTest, SetCurSelCorrectsRows)
{
    using T = TypeParam;
    Harness<T> single(kSingle, 3);
    single.Pick({2});
    single.list.SetCurSel(-1, 1);
    EXPECT_EQ(single.list.m_nCurRow, 0);
    EXPECT_EQ(ValueOf(single.edit), 10);

    // Three elements and the end row make rows 0 to 3, so 4 is one too far. A single-selection box
    // loses its selection. The row Refresh brings back is 2, saved by Pick; the move to row 0
    // above has not replaced it.
    single.list.SetCurSel(4, 1);  // the row count
    EXPECT_EQ(single.box.GetCurSel(), -1);
    single.list.Refresh();
    EXPECT_EQ(single.box.GetCurSel(), 2) << "the saved row comes back";

    Harness<T> multi(kMulti, 3);
    multi.Pick({1});
    // With multiple selection the same row 4 is replaced by the last row, 3. Box and current row
    // go there, but the list's flags and the edit element keep what Pick left, so they differ from
    // the box until the selection is read again.
    multi.list.SetCurSel(4, 1);
    EXPECT_EQ(multi.list.m_nCurRow, 3);
    EXPECT_EQ(multi.box.m_nCaret, 3);
    EXPECT_EQ(multi.box.m_nAnchor, 3);
    EXPECT_EQ(multi.list.m_SelFlags[3], 0) << "the flag stays";
    EXPECT_EQ(multi.box.SelectedRows(), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(ValueOf(multi.edit), 20) << "the substituted row is not loaded";
}

TYPED_TEST(ListModelTest, DeselectedCaretRow)
{
    using T = TypeParam;
    // Rows 1 and 3 are picked and 3 is then taken out, so the caret stands on a row that is not
    // selected. With an edit element the list moves on to the selected row 1 and loads 20, keeping
    // 3 as the anchor. Without one it stays on row 3, and GetCurSel reports -1 because that row is
    // not selected.
    for (int32_t edit : {1, 0}) {
        Shape shape = kMulti;
        shape.edit = edit;
        Harness<T> h(shape, 5);
        h.Pick({1, 3});
        h.box.Click(3, true, false);  // Ctrl-click takes row 3 out again
        h.list.OnSelChange();
        if (edit) {
            EXPECT_EQ(h.list.m_nCurRow, 1);
            EXPECT_EQ(ValueOf(h.edit), 20);
            EXPECT_EQ(h.list.m_nAnchor, 3);
        } else {
            EXPECT_EQ(h.list.m_nCurRow, 3);
            EXPECT_EQ(h.list.GetCurSel(), -1);
            EXPECT_EQ(h.list.GetCurIndex(), -1);
        }
    }
}

TYPED_TEST(ListModelTest, EndRowShowsTheBlankElementAndStoresNothing)
{
    using T = TypeParam;
    Harness<T> h(kMulti, 2);
    h.Pick({2});
    EXPECT_EQ(h.list.GetCurIndex(), -1);
    EXPECT_EQ(ValueOf(h.edit), 0);
    // A value that would show up in the vector if StoreCurrent wrote anything for the end row.
    h.edit = Make<T>(77);
    h.list.StoreCurrent();
    EXPECT_EQ(h.Values(), (std::vector<int32_t>{10, 20}));
}

TYPED_TEST(ListModelTest, RefreshRepairsAnEmptySelection)
{
    using T = TypeParam;
    Harness<T> same(kMulti, 4);
    same.Pick({2});
    // The selection is lost but the number of flags still equals the number of rows, so Refresh
    // can apply the selection it saved.
    same.list.m_SelFlags.Fill(0);
    same.list.m_nCurRow = -1;
    same.list.Refresh();
    EXPECT_EQ(same.list.m_nCurRow, 2) << "same row count: the saved selection";
    EXPECT_EQ(same.box.SelectedRows(), std::vector<int32_t>{2});

    Harness<T> other(kMulti, 4);
    other.Pick({2});
    // Three flags against five rows: the saved selection belongs to another row count, so Refresh
    // falls back to row 0.
    other.list.m_SelFlags.assign(3, 0);
    other.list.Refresh();
    EXPECT_EQ(other.list.m_nCurRow, 0);
    EXPECT_EQ(other.box.SelectedRows(), std::vector<int32_t>{0});

    Harness<T> single(kSingle, 4);
    single.Pick({3});
    // Shrinks the vector without telling the list. Fill rebuilds it to one element and the end
    // row, so the saved row 3 no longer exists.
    single.work.resize(1);
    single.list.Fill();
    single.list.Refresh();
    EXPECT_EQ(single.list.m_nCurRow, 0) << "row 0, not the last row";
}

TYPED_TEST(ListModelTest, StoreCurrentWritesOnlyTheCurrentRow)
{
    using T = TypeParam;
    Harness<T> h(kMulti, 4);
    // Both rows are selected but the caret is on 2, so 99 must replace 30 alone. The row text has
    // to follow without a Refresh.
    h.Pick({0, 2});
    h.edit = Make<T>(99);
    h.list.StoreCurrent();
    EXPECT_EQ(h.Values(), (std::vector<int32_t>{10, 20, 99, 40}));
    EXPECT_EQ(h.box.m_Rows[2], "v99");
}

TYPED_TEST(ListModelTest, SelectNextAtTheLastRowStaysInside)
{
    using T = TypeParam;
    Harness<T> h(kNoEnd, 3);
    h.Pick({2});
    // Without an end row the last row is 2 and there is nothing to step to. The test fixes the
    // range of the current row, not the exact row; an index beyond the vector would also be caught
    // in TearDown.
    h.list.SelectNext(1);
    h.list.Refresh();
    EXPECT_GE(h.list.m_nCurRow, 0);
    EXPECT_LT(h.list.m_nCurRow, 3);
}

TYPED_TEST(ListModelTest, DataTransfer)
{
    using T = TypeParam;
    CheckedVector<T> bound;
    for (int32_t v : {10, 20, 30, 40, 50})
        bound.push_back(Make<T>(v));
    CheckedVector<T> work;
    T edit{};
    cMemListBox box(true);
    cListModel<T> list;
    ListBind<T> bind;
    // Here the owner's vector is bound too: DataToCtrl copies bound into work, CtrlToData copies
    // work back, and the commands touch work alone. Attaching already makes the first copy, so
    // work holds five elements right after it.
    bind.Set(1, &bound, &work, &edit, 1, nullptr, 0, 0, 99, 0, 1, 0);
    list.AttachModel(bind, &box);
    EXPECT_EQ(work.size(), 5u);
    box.Click(1, false, false);
    box.Click(4, true, false);
    list.OnSelChange();

    // Both the current row 4 and the selection exceed the two elements left. The last element, row
    // 1, becomes the only selected row.
    bound.resize(2);
    list.DataToCtrl();
    EXPECT_EQ(list.m_nCurRow, 1) << "the last element becomes current";
    EXPECT_EQ(CountSelected(list.m_SelFlags), 1);
    EXPECT_EQ(ValueOf(edit), 20);

    // Put straight into work, without Fill. CtrlToData copies whatever work holds, so bound grows
    // from 2 to 3.
    work.push_back(Make<T>(60));
    list.CtrlToData();
    EXPECT_EQ(bound.size(), 3u);

    bound.clear();
    list.DataToCtrl();
    list.Refresh();
    EXPECT_EQ(list.GetCurSel(), 0) << "the end row";
    EXPECT_EQ(list.GetCurIndex(), -1);
}

TYPED_TEST(ListModelTest, AttachDerivesNoSelectionAndKeepsFlags)
{
    using T = TypeParam;
    // An empty selection is allowed just where the list may have no rows: minimum 0 and no end
    // row. The third shape has no end row either, but its minimum of 1 keeps a row there.
    EXPECT_EQ(Harness<T>(kNoEnd, 2).list.m_bAllowNoSel, 1);
    EXPECT_EQ(Harness<T>(kMulti, 2).list.m_bAllowNoSel, 0);
    EXPECT_EQ(Harness<T>(Shape{1, 1, 9, 0, 0, 0, 1}, 2).list.m_bAllowNoSel, 0);

    Harness<T> h(kMulti, 4);
    h.Pick({3, 2});
    ListBind<T> bind;
    bind.Set(1000, nullptr, &h.work, &h.edit, 1, nullptr, 0, 0, 99, 0, 1, 0);
    // Any value other than 0 will do, to show that attaching again scrolls to the top. The flags
    // of rows 2 and 3 survive because the row count is the same, and row 0 is added as the new
    // current row.
    h.list.m_nTopRow = 2;
    h.list.AttachModel(bind, &h.box);
    EXPECT_EQ(h.list.m_nTopRow, 0);
    EXPECT_EQ(h.list.m_SelFlags[0], 1);
    EXPECT_EQ(h.list.m_SelFlags[2], 1);
    EXPECT_EQ(h.list.m_SelFlags[3], 1);
    EXPECT_EQ(h.list.m_nCurRow, 0);
}

TYPED_TEST(ListModelTest, LinkedListModeCopiesAndLoadsButShowsAndEditsNothing)
{
    using T = TypeParam;
    std::list<T> bound{Make<T>(10), Make<T>(20), Make<T>(30)};
    std::list<T> work;
    T edit = Make<T>(-1);
    cMemListBox box(true);
    cListModel<T> list;
    ListBind<T> bind;
    bind.Set(1, nullptr, nullptr, &edit, 1, nullptr, 0, 0, 99, 0, 1, 0);
    // Mode 0 works on std::list through its own pair of pointers, so the vector pointers passed to
    // Set are null.
    bind.m_nMode = 0;
    bind.m_pBoundList = &bound;
    bind.m_pWorkList = &work;
    list.AttachModel(bind, &box);
    list.DataToCtrl();
    EXPECT_EQ(work, bound);
    EXPECT_TRUE(box.m_Rows.empty()) << "no rows in this mode";
    list.SetCurSel(1, 1);
    EXPECT_EQ(ValueOf(edit), 20);
    // The end row is still counted from the three elements, although the box has no rows.
    EXPECT_EQ(list.IsEndRow(3), 1);
    for (Op op : {Op::Append, Op::Insert, Op::Clear, Op::Delete, Op::SetCount}) {
        // Set again for each command, so that each one starts with a real element as current and
        // has something it could change.
        list.m_nCurRow = 1;
        RunOp(list, op, op == Op::SetCount ? 1 : -1);
    }
    edit = Make<T>(77);
    list.StoreCurrent();
    EXPECT_EQ(work, bound) << "the edit commands and the store leave the list alone";
    work.pop_back();
    list.CtrlToData();
    EXPECT_EQ(bound.size(), 2u);
}

TEST(RecordVectors, InsertAndErase)
{
    CheckedVector<int32_t> v{1, 2, 3, 4, 5};
    // Four elements are asked for from index 3 but two exist. Those two go and the result is 0: it
    // tells whether the whole range lay inside the vector, not whether anything was erased.
    EXPECT_EQ(EraseRecordsAt(v, 3, 4), 0);
    EXPECT_EQ(v, (CheckedVector<int32_t>{1, 2, 3}));
    // An index equal to the size is allowed and appends.
    InsertRecordAt(v, 3, 9);
    InsertRecordAt(v, 0, 7);
    EXPECT_EQ(v, (CheckedVector<int32_t>{7, 1, 2, 3, 9}));
    // For erasing, the size itself is already outside: nothing changes and the result is 0.
    // Erasing no elements at a valid index, as in the next call, counts as success.
    EXPECT_EQ(EraseRecordAt(v, 5), 0);
    EXPECT_EQ(EraseRecordsAt(v, 1, 0), 1);
    EXPECT_EQ(EraseRecordsAt(v, 1, 2), 1);
    EXPECT_EQ(v, (CheckedVector<int32_t>{7, 3, 9}));
}

TYPED_TEST(ListModelTest, EachListHasItsOwnClipboard)
{
    using T = TypeParam;
    Harness<T> a(kMulti, 3), b(kMulti, 3);
    a.Pick({1});
    ASSERT_EQ(a.list.Copy(), 1);
    b.Pick({0});
    // b has copied nothing, so this is the paste of an empty clipboard: it returns 1 and changes
    // nothing. A shared clipboard would have brought in 20.
    EXPECT_EQ(b.list.Paste(), 1);
    EXPECT_EQ(b.Values(), (std::vector<int32_t>{10, 20, 30}));
    EXPECT_EQ(a.list.Paste(), 1);
    EXPECT_EQ(a.list.Paste(), 1);
    EXPECT_EQ(a.Values(), (std::vector<int32_t>{10, 20, 20, 20, 30}));
    EXPECT_EQ(ValueOf(a.edit), 20);
}

TYPED_TEST(ListModelTest, OpenEditorFreezesTheVector)
{
    using T = TypeParam;
    CheckedVector<T> bound{Make<T>(5)};
    Harness<T> h(kMulti, 3);
    // Set after attaching, so the 5 has not been copied yet. If DataToCtrl ran below, it would
    // replace the three values.
    h.list.m_pBound = &bound;
    h.Pick({1});
    // Needed because pasting an empty clipboard returns 1; with an element on it, the 0 can only
    // come from the open editor.
    h.list.m_Clipboard.push_back(Make<T>(1));
    h.list.m_bEditorOpen = 1;
    // An editor may hold a pointer to its element, and growing or shrinking the vector would leave
    // that pointer dangling, so these commands are refused while one is open. Copy is not in the
    // list because it leaves the vector alone.
    for (Op op : {Op::Append, Op::Insert, Op::Paste, Op::Cut, Op::Clear, Op::Delete, Op::SetCount}) {
        g_beeps = 0;
        EXPECT_EQ(RunOp(h.list, op, op == Op::SetCount ? 1 : -1), 0);
        EXPECT_EQ(g_beeps, 1);
    }
    h.list.DataToCtrl();
    EXPECT_EQ(h.Values(), (std::vector<int32_t>{10, 20, 30}));
}

// ---- command ids, keys and the row under the mouse

struct PresetCase {
    int32_t kind, set;
    ListCommandIds accel, menu;
};

TEST(ListCommandIds, Presets)
{
    // The slots run cut, copy, paste, append, insert, clear, delete. Kind 0 fills append and
    // clear, kind 1 insert and delete; a slot of 0 is unused. The menus have no append entry.
    const PresetCase cases[] = {
        {0, 1, {40009, 40001, 40007, 40002, 0, 40008, 0}, {40038, 40039, 40040, 0, 0, 40041, 0}},
        {0, 4, {40098, 40091, 40096, 40092, 0, 40097, 0}, {40115, 40116, 40117, 0, 0, 40118, 0}},
        {1, 1, {40009, 40001, 40007, 0, 40033, 0, 40032}, {40038, 40039, 40040, 0, 40042, 0, 40043}},
        {1, 2, {40019, 40012, 40017, 0, 40034, 0, 40035}, {40103, 40104, 40105, 0, 40106, 0, 40107}},
        {1, 3, {40029, 40022, 40027, 0, 40036, 0, 40037}, {40108, 40109, 40110, 0, 40111, 0, 40112}},
    };
    for (const PresetCase& c : cases) {
        cMemListBox box(true);
        cListModel<int32_t> list;
        // The box alone is enough: the ids and keys work without a vector attached.
        list.m_pBox = &box;
        EXPECT_EQ(list.SetupCommands(108, 115, c.kind, c.set), 1);
        EXPECT_EQ(list.m_AccelIds, c.accel);
        EXPECT_EQ(list.m_MenuIds, c.menu);
    }
    cMemListBox box(true);
    cListModel<int32_t> list;
    list.m_pBox = &box;
    // Kind 2 is unknown, so the call returns 0 and both id sets keep their initial values, in
    // which append and insert, and clear and delete, are set together.
    EXPECT_EQ(list.SetupCommands(105, 112, 2, 1), 0);
    EXPECT_EQ(list.m_AccelIds, (ListCommandIds{40009, 40001, 40007, 40002, 40033, 40008, 40032}))
        << "the ids stay as they were built";
    EXPECT_EQ(list.m_MenuIds, (ListCommandIds{40038, 40039, 40040, 0, 40042, 40041, 40043}));
    EXPECT_EQ(box.m_Accelerators, std::vector<int32_t>{105}) << "the table is registered all the same";
    EXPECT_EQ(box.m_nMenu, 112);
}

struct KeyCase {
    const char* name;
    int32_t kind;  // -1 unconfigured, -2 explicit with both shared-key slots
    uint32_t key;
    int32_t ctrl;
    std::vector<uint16_t> sent;
};

TEST(ListCommandIds, KeysOfModalOwners)
{
    const KeyCase cases[] = {
        {"AppendKey", 0, 'I', 1, {40002}},
        {"ClearKey", 0, VK_DELETE, 0, {40008}},
        {"ClearKeyWithCtrl", 0, VK_DELETE, 1, {40008}},
        {"InsertKey", 1, 'I', 1, {40033}},
        {"DeleteKey", 1, VK_DELETE, 0, {40032}},
        {"CutNeedsCtrl", 1, 'X', 0, {}},
        {"Cut", 1, 'X', 1, {40009}},
        {"UnconfiguredAppendsAndInserts", -1, 'I', 1, {40002, 40033}},
        {"UnconfiguredClearsAndDeletes", -1, VK_DELETE, 0, {40008, 40032}},
        {"UnconfiguredCut", -1, 'X', 1, {40009}},
        {"UnconfiguredPasteNeedsCtrl", -1, 'V', 0, {}},
        {"BothSlotsSendInOrder", -2, 'I', 1, {40002, 40033}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        cMemListBox box(true);
        cListModel<int32_t> list;
        list.m_pBox = &box;
        // Kind -1 takes neither branch, so the list keeps the ids it was built with.
        if (c.kind >= 0)
            list.SetupCommands(105, 112, c.kind, 1);
        else if (c.kind == -2)
            list.SetAccel(105, {40009, 40001, 40007, 40002, 40033, 40008, 40032});
        // A key does not run the command itself. It sends the id, which the box records here and
        // which the owner would pass back through OnAccelCommand.
        list.OnKeyDown(c.key, 0, c.ctrl);
        EXPECT_EQ(box.m_Sent, c.sent);
    }
}

TYPED_TEST(ListModelTest, CommandsRunOnlyInTheFocusedList)
{
    using T = TypeParam;
    Harness<T> a(kMulti, 3), b(kMulti, 3);
    a.list.SetupCommands(105, 112, 0, 1);
    b.list.SetupCommands(108, 115, 1, 1);
    a.Pick({0});
    b.Pick({0});
    b.box.m_bFocus = true;
    EXPECT_EQ(a.list.OnAccelCommand(40009), 0);
    // Unused slots hold 0, so an id of 0 must not match one of them.
    EXPECT_EQ(b.list.OnAccelCommand(0), 0);
    // The high word is 1 as for a Windows accelerator; the id is taken from the low word. Both
    // lists know 40009, so it is the focus that makes b cut its first row and leaves a alone.
    EXPECT_EQ(b.list.OnAccelCommand(MakeWParam(40009, 1)), 1);
    EXPECT_EQ(a.Values(), (std::vector<int32_t>{10, 20, 30}));
    EXPECT_EQ(b.Values(), (std::vector<int32_t>{20, 30}));
    EXPECT_EQ(b.list.OnMenuCommand(40042), 1);  // insert from the menu
    EXPECT_EQ(b.Values(), (std::vector<int32_t>{0, 20, 30}));
    EXPECT_EQ(b.list.OnAccelCommand(40042), 0) << "a menu id is not an accelerator id";
}

TYPED_TEST(ListModelTest, SelectAtTheRowUnderThePoint)
{
    using T = TypeParam;
    Harness<T> h(kMulti, 4);
    h.Pick({1, 2});
    EXPECT_EQ(h.list.SelectAt(500, 5), 0) << "outside";
    EXPECT_EQ(h.list.SelectAt(5, 110), 0) << "below the last row";
    EXPECT_EQ(h.list.SelectAt(5, 1), 1);
    EXPECT_EQ(h.box.SelectedRows(), std::vector<int32_t>{0}) << "an unselected row becomes the only one";
    EXPECT_TRUE(h.box.m_bFocus);
    h.Pick({1, 2});
    // This point lies on row 1, which is already selected. The selection stays, but the row
    // becomes current and its 20 is loaded.
    EXPECT_EQ(h.list.SelectAt(5, 14), 1);
    EXPECT_EQ(h.box.SelectedRows(), (std::vector<int32_t>{1, 2})) << "a selected row keeps the selection";
    EXPECT_EQ(ValueOf(h.edit), 20);
    EXPECT_EQ(h.list.SelectAt(5, 50), 1);  // the end row
    EXPECT_EQ(h.list.m_nCurRow, 4);
    EXPECT_EQ(ValueOf(h.edit), 20) << "the end row loads nothing";
}

TEST(FileList, AddAndReset)
{
    CheckedVector<std::string> names{"B"};
    cMemListBox box(false);
    cListModel<std::string> list;
    ListBind<std::string> bind;
    bind.Set(1328, nullptr, &names, nullptr, 0, [](std::string& t, int32_t, const std::string* n) { t = *n; }, 0, 0,
             1000, 0, 1, 0);
    list.AttachModel(bind, &box);
    // With 1, a name already present is skipped, counting names added earlier in the same call:
    // "A" goes in once and "B" not at all. The comparison respects case, so "a" is new below, and
    // with 0 it is added a second time.
    list.AddItems({"A", "B", "A"}, 1);
    EXPECT_EQ(names, (CheckedVector<std::string>{"B", "A"}));
    list.AddItem("a", 1);
    list.AddItem("a", 0);
    EXPECT_EQ(names, (CheckedVector<std::string>{"B", "A", "a", "a"}));
    // Four names and the end row.
    EXPECT_EQ(box.m_Rows.size(), 5u);
    list.ResetItems();
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(box.m_Rows, std::vector<std::string>{std::string(64, '-')});
}

}  // namespace
