#include "data/ChunkedList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// Entries keep their place and value while the list grows past chunks of every size,
// and copies and moves take every entry.
TEST(ChunkedList, EntriesStayWhereTheyAreThroughEveryChunkSize)
{
    using List = ChunkedList<std::string>;
    const size_t count = List::kLargest * 2 + List::kFirst * 3;
    const std::vector<size_t> watched = {0,
                                         List::kFirst - 1,
                                         List::kFirst,
                                         List::kFirst * 3,
                                         List::kLargest - List::kFirst - 1,
                                         List::kLargest - List::kFirst,
                                         List::kLargest * 2 - List::kFirst,
                                         count - 1};
    List list;
    std::vector<const std::string*> places;
    for (size_t i = 0; i < count; ++i) {
        const std::string& entry = list.push_back(std::to_string(i));
        if (std::find(watched.begin(), watched.end(), i) != watched.end())
            places.push_back(&entry);
    }
    ASSERT_EQ(list.size(), count);
    for (size_t n = 0; n < watched.size(); ++n) {
        EXPECT_EQ(&list[watched[n]], places[n]) << watched[n];
        EXPECT_EQ(list[watched[n]], std::to_string(watched[n]));
    }
    size_t next = 0;
    list.ForEach([&](const std::string& entry) { EXPECT_EQ(entry, std::to_string(next++)); });
    EXPECT_EQ(next, count);

    const List copy(list);
    List moved(std::move(list));
    EXPECT_EQ(list.size(), 0u);
    ASSERT_EQ(copy.size(), count);
    ASSERT_EQ(moved.size(), count);
    for (size_t i : watched) {
        EXPECT_EQ(copy[i], std::to_string(i));
        EXPECT_EQ(&moved[i], places[static_cast<size_t>(std::find(watched.begin(), watched.end(), i) - watched.begin())]);
    }
}
