#include "data/DefinitionFixtures.h"
#include "data/InheritTicks.h"

#include <gtest/gtest.h>

namespace {

enum class Op { Assign, Resize, Push, Fill, ShiftUp, Clear, Set };
struct Step {
    Op op;
    size_t n = 0;
    uint8_t value = 0;
};

// One step on a tick list or on a vector of bytes; the Fill answer for a Fill.
template <typename List>
int32_t Apply(List& list, const Step& step)
{
    switch (step.op) {
    case Op::Assign: list.assign(step.n, step.value); break;
    case Op::Resize: list.resize(step.n, step.value); break;
    case Op::Push: list.push_back(step.value); break;
    case Op::Fill: return list.Fill(step.value);
    case Op::ShiftUp: list.ShiftUp(static_cast<int32_t>(step.n), step.value); break;
    case Op::Clear: list.clear(); break;
    case Op::Set: list[step.n] = step.value; break;
    }
    return 0;
}

} // namespace

// Kept inside up to 4 ticks and on the heap beyond, the ticks do what a vector of bytes does.
TEST(InheritTicksTest, TheyActAsAVectorOfBytesInsideAndOnTheHeap)
{
    const std::vector<std::vector<Step>> cases = {
        {{Op::Assign, 3, 1}, {Op::Push, 0, 2}, {Op::ShiftUp, 1, 7}, {Op::Set, 0, 0}},
        {{Op::Assign, 4, 1}, {Op::Push, 0, 2}, {Op::Push, 0, 3}, {Op::ShiftUp, 0, 9}, {Op::Resize, 2, 0}},
        {{Op::Resize, 9, 5}, {Op::Fill, 0, 1}, {Op::Set, 8, 0}, {Op::Clear}, {Op::Resize, 3, 4}, {Op::Fill, 0, 2}},
        {{Op::ShiftUp, 0, 1}, {Op::Assign, 2, 6}, {Op::ShiftUp, 2, 1}, {Op::ShiftUp, 1, 3}, {Op::Assign, 0, 0}},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        InheritTicks<4> ticks;
        CheckedVector<uint8_t> bytes;
        for (size_t s = 0; s < cases[c].size(); ++s) {
            EXPECT_EQ(Apply(ticks, cases[c][s]), Apply(bytes, cases[c][s])) << c << "/" << s;
            EXPECT_EQ(ticks, bytes) << c << "/" << s;
            InheritTicks<4> copy(ticks);
            EXPECT_EQ(copy, bytes) << c << "/" << s;
            InheritTicks<4> moved(std::move(copy));
            EXPECT_EQ(moved, bytes) << c << "/" << s;
            EXPECT_TRUE(copy.empty());
            copy = moved;
            moved = std::move(copy);
            InheritTicks<4> assigned(6, 0xEE);
            assigned = bytes;
            EXPECT_EQ(moved, bytes) << c << "/" << s;
            EXPECT_EQ(assigned, bytes) << c << "/" << s;
        }
    }
}

// The stored form is that of a byte list: the count, then the ticks; a count the file
// cannot hold fails the file and leaves the ticks as they were.
TEST_F(DefinitionTest, TicksAreStoredAsAByteList)
{
    for (size_t count : {0u, 3u, 4u, 9u}) {
        CheckedVector<uint8_t> bytes(count);
        for (size_t i = 0; i < count; ++i)
            bytes[i] = static_cast<uint8_t>(i + 1);
        InheritTicks<4> ticks;
        ticks = bytes;
        DataFile* out = OpenDataFileForWrite("ticks.dat");
        ASSERT_NE(out, nullptr);
        SaveByteList(ticks, *out);
        ASSERT_EQ(CloseDataFile(out), 1);
        Bytes expected;
        expected.I32(static_cast<int64_t>(count)).Raw(bytes.data(), count);
        EXPECT_EQ(ReadBytes("ticks.dat"), DataFileBytes(680, expected).data) << count;
        DataFile* in = OpenDataFileForRead("ticks.dat");
        ASSERT_NE(in, nullptr);
        InheritTicks<4> loaded(6, 0xEE);
        LoadByteList(loaded, *in);
        EXPECT_EQ(CloseDataFile(in), 1) << count;
        EXPECT_EQ(loaded, bytes) << count;
    }
    WriteBytes("short.dat", DataFileBytes(680, Bytes().I32(9).I8(1).I8(2)).data);
    DataFile* in = OpenDataFileForRead("short.dat");
    ASSERT_NE(in, nullptr);
    InheritTicks<4> kept(2, 7);
    LoadByteList(kept, *in);
    EXPECT_EQ(CloseDataFile(in), 0);
    EXPECT_EQ(kept, CheckedVector<uint8_t>(2, 7));
}
