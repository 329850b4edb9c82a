#include "data/ChunkedList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

namespace {

// An entry whose size divides no huge page, so that the full chunks' size is no power of two.
struct Wide {
    std::string text;
    char pad[120] = {};
    Wide(std::string value) : text(std::move(value)) {}
    bool operator==(const std::string& other) const { return text == other; }
};
static_assert(!std::has_single_bit(ChunkedList<Wide>::kLargest));

template <typename T>
class ChunkedListTest : public testing::Test {};
using EntryTypes = testing::Types<std::string, Wide>;
TYPED_TEST_SUITE(ChunkedListTest, EntryTypes);

}  // namespace

// Entries keep their place and value while the list grows past chunks of every size,
// and copies and moves take every entry.
TYPED_TEST(ChunkedListTest, EntriesStayWhereTheyAreThroughEveryChunkSize)
{
    using List = ChunkedList<TypeParam>;
    // The growing chunks end where the full ones start.
    const size_t growing = std::bit_floor(List::kLargest) - List::kFirst;
    const size_t count = growing + List::kLargest * 2 + List::kFirst * 3;
    const std::vector<size_t> watched = {0,
                                         List::kFirst - 1,
                                         List::kFirst,
                                         List::kFirst * 3,
                                         growing - 1,
                                         growing,
                                         growing + List::kLargest - 1,
                                         growing + List::kLargest,
                                         count - 1};
    List list;
    std::vector<const TypeParam*> places;
    for (size_t i = 0; i < count; ++i) {
        const TypeParam& entry = list.push_back(std::to_string(i));
        if (std::find(watched.begin(), watched.end(), i) != watched.end())
            places.push_back(&entry);
    }
    ASSERT_EQ(list.size(), count);
    for (size_t n = 0; n < watched.size(); ++n) {
        EXPECT_EQ(&list[watched[n]], places[n]) << watched[n];
        EXPECT_TRUE(list[watched[n]] == std::to_string(watched[n])) << watched[n];
    }
    size_t next = 0;
    list.ForEach([&](const TypeParam& entry) { EXPECT_TRUE(entry == std::to_string(next++)); });
    EXPECT_EQ(next, count);

    const List copy(list);
    List moved(std::move(list));
    EXPECT_EQ(list.size(), 0u);
    ASSERT_EQ(copy.size(), count);
    ASSERT_EQ(moved.size(), count);
    for (size_t i : watched) {
        EXPECT_TRUE(copy[i] == std::to_string(i)) << i;
        EXPECT_EQ(&moved[i], places[static_cast<size_t>(std::find(watched.begin(), watched.end(), i) - watched.begin())]);
    }
}
