#include "framework/InlineVector.h"
#include "framework/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Strings longer than the small-string buffer, so that a lost or doubled element shows
// under the sanitizers.
std::string Text(int n)
{
    return "element number " + std::to_string(n) + " with a long tail";
}

enum class Op {
    PushBack,        // a new element at the end
    PushOwnFront,    // a copy of the first element at the end
    InsertFront,     // a new element at the front
    InsertOwnBack,   // a copy of the last element at the front
    EraseFirst,
    EraseMiddle,     // the elements from 1 up to the last one
    PopBack,
    ResizeUp,        // three more default elements
    ResizeDown,      // down to one element
    ResizeWithOwn,   // five more copies of the first element
    AssignOwn,       // four copies of the last element
    AssignLonger,    // a range longer than the room held
    Clear,
};

// The same step on the inline vector and on a std::vector.
template <typename List>
void Apply(List& list, Op op, int& counter)
{
    switch (op) {
    case Op::PushBack: list.push_back(Text(++counter)); break;
    case Op::PushOwnFront: if (!list.empty()) list.push_back(list.front()); break;
    case Op::InsertFront: list.insert(list.begin(), Text(++counter)); break;
    case Op::InsertOwnBack: if (!list.empty()) list.insert(list.begin(), list.back()); break;
    case Op::EraseFirst: if (!list.empty()) list.erase(list.begin()); break;
    case Op::EraseMiddle: if (list.size() > 2) list.erase(list.begin() + 1, list.end() - 1); break;
    case Op::PopBack: if (!list.empty()) list.pop_back(); break;
    case Op::ResizeUp: list.resize(list.size() + 3); break;
    case Op::ResizeDown: list.resize(1); break;
    case Op::ResizeWithOwn: if (!list.empty()) list.resize(list.size() + 5, list.front()); break;
    case Op::AssignOwn: if (!list.empty()) list.assign(4, list.back()); break;
    case Op::AssignLonger: {
        std::vector<std::string> source;
        for (int i = 0; i < 7; ++i)
            source.push_back(Text(++counter));
        list.assign(source.begin(), source.end());
        break;
    }
    case Op::Clear: list.clear(); break;
    }
}

// Edits that cross between the held room (two elements) and the heap, in both directions,
// with arguments that are elements of the list itself.
TEST(InlineVector, EditsMatchAStdVectorAcrossTheHeldRoom)
{
    using enum Op;
    const std::vector<std::vector<Op>> cases = {
        {PushBack, PushBack, PushBack, PushBack},
        {PushBack, PushBack, PushOwnFront, PushOwnFront},
        {PushBack, PushBack, InsertOwnBack, InsertFront, EraseFirst},
        {PushBack, InsertFront, InsertFront, EraseMiddle, PushBack},
        {PushBack, PushBack, PushBack, ResizeDown, PushBack, PushBack},
        {ResizeUp, PopBack, PopBack, PushOwnFront, ResizeWithOwn},
        {PushBack, AssignOwn, EraseMiddle, AssignLonger, ResizeDown},
        {AssignLonger, Clear, PushBack, PushBack, InsertOwnBack},
        {PushBack, ResizeWithOwn, Clear, ResizeUp, AssignOwn},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        InlineVector<std::string, 2> list;
        std::vector<std::string> expected;
        int listCounter = 0, expectedCounter = 0;
        for (size_t s = 0; s < cases[c].size(); ++s) {
            Apply(list, cases[c][s], listCounter);
            Apply(expected, cases[c][s], expectedCounter);
            ASSERT_EQ(std::vector<std::string>(list.begin(), list.end()), expected) << "case " << c << " step " << s;
            ASSERT_GE(list.capacity(), list.size());
        }
    }
}

// Copies are independent and a moved-from list is empty and usable, whether the
// elements were held in the list or on the heap.
TEST(InlineVector, CopiesAndMovesOfHeldAndHeapLists)
{
    for (size_t count : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(9)}) {
        InlineVector<std::string, 2> list;
        for (size_t i = 0; i < count; ++i)
            list.push_back(Text(static_cast<int>(i)));
        const std::vector<std::string> held(list.begin(), list.end());

        InlineVector<std::string, 2> copy(list);
        if (!copy.empty())
            copy[0] = "changed";
        EXPECT_EQ(std::vector<std::string>(list.begin(), list.end()), held) << count;

        InlineVector<std::string, 2> moved(std::move(list));
        EXPECT_EQ(std::vector<std::string>(moved.begin(), moved.end()), held) << count;
        EXPECT_TRUE(list.empty());
        list.push_back("again");
        EXPECT_EQ(list.size(), 1u);

        InlineVector<std::string, 2> assigned;
        assigned.push_back("old");
        assigned = std::move(moved);
        EXPECT_EQ(std::vector<std::string>(assigned.begin(), assigned.end()), held) << count;
        assigned.swap(copy);
        EXPECT_EQ(std::vector<std::string>(copy.begin(), copy.end()), held) << count;

        const CheckedVector<std::string> asVector = copy;
        EXPECT_EQ(std::vector<std::string>(asVector.begin(), asVector.end()), held) << count;
        InlineVector<std::string, 2> fromVector;
        fromVector = asVector;
        EXPECT_EQ(fromVector, copy) << count;
    }
}

TEST(InlineVector, ABadPositionIsReportedAndYieldsElementZero)
{
    TempDir dir;
    ASSERT_EQ(CreateReportLog((dir.Path() + "/Report.txt").c_str()), 1);
    int closeRequests = 0;
    SetFatalCloseHook([&closeRequests] { ++closeRequests; });
    InlineVector<int, 1> list;
    EXPECT_EQ(&list.CheckedAt(0), &CheckedVector<int>::DefaultElement());
    list.push_back(7);
    list.push_back(8);
    EXPECT_EQ(&list.CheckedAt(-1), &list[0]);
    EXPECT_EQ(&list.CheckedAt(2), &list[0]);
    EXPECT_EQ(&list.CheckedAt(1), &list[1]);
    EXPECT_EQ(closeRequests, 3);
    const InlineVector<int, 1>& shown = list;
    EXPECT_EQ(shown.CheckedAt(5), 7);
    EXPECT_EQ(closeRequests, 4);
    const std::vector<unsigned char> log = ReadBytes(dir.Path() + "/Report.txt");
    EXPECT_EQ(std::string(log.begin(), log.end()),
              "err V[0] ( 0 , 4 )\nerr V[-1] ( 2 , 4 )\nerr V[2] ( 2 , 4 )\nerr V[5] ( 2 , 4 )\n");
    SetFatalCloseHook(nullptr);
}

}  // namespace
