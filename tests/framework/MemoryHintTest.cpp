#include "framework/MemoryHint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>
#include <sys/mman.h>

// The hints leave what a block holds as it was, whatever its start and size; empty
// and small blocks are let be.
TEST(MemoryHintTest, AdvisedBlocksKeepTheirBytes)
{
    std::vector<unsigned char> block((size_t{5} << 20) + 123);
    std::iota(block.begin(), block.end(), static_cast<unsigned char>(7));
    const std::vector<unsigned char> before = block;
    for (auto hint : {AdviseHugePages, PrefaultForWriting}) {
        for (size_t offset : {0u, 1u, 4095u, 4097u, 5u << 20})
            hint(block.data() + offset, block.size() - offset);
        hint(block.data() + 3, 100);
        hint(nullptr, block.size());
    }
    EXPECT_EQ(block, before);
    block.assign(block.size(), 1);
    EXPECT_EQ(block.back(), 1);
}

// A mapping in huge pages starts on one, is whole huge pages long and reads as zeros.
TEST(MemoryHintTest, HugePageMappingsAreAlignedAndZeroed)
{
    EXPECT_EQ(WholeHugePages(0), 0u);
    EXPECT_EQ(WholeHugePages(1), kHugePageBytes);
    EXPECT_EQ(WholeHugePages(kHugePageBytes), kHugePageBytes);
    EXPECT_EQ(WholeHugePages(kHugePageBytes + 1), 2 * kHugePageBytes);
    EXPECT_EQ(MapHugePages(0), nullptr);
    for (size_t bytes : {size_t{1}, kHugePageBytes, 3 * kHugePageBytes + 5}) {
        auto* block = static_cast<unsigned char*>(MapHugePages(bytes));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kHugePageBytes, 0u);
        const size_t whole = WholeHugePages(bytes);
        EXPECT_EQ(std::count(block, block + whole, 0), static_cast<std::ptrdiff_t>(whole));
        block[whole - 1] = 9;
        UnmapHugePages(block, bytes);
    }
}

// Whether the pages of [start, start + bytes) are mapped: mincore refuses an unmapped page.
bool Mapped(const void* start, size_t bytes)
{
    std::vector<unsigned char> pages((bytes + 4095) / 4096);
    return ::mincore(const_cast<void*>(start), bytes, pages.data()) == 0;
}

// A container on the huge-page allocator keeps what it holds as it grows across the
// size where its blocks become mappings of their own, which are kept when freed and go
// whole when the kept blocks are let go (under AddressSanitizer every block is the heap's).
TEST(MemoryHintTest, HugePageAllocatorBlocksHoldTheirEntries)
{
    [[maybe_unused]] const void* mapping = nullptr;
    [[maybe_unused]] size_t mappingBytes = 0;
    {
        std::vector<uint32_t, HugePageAllocator<uint32_t>> small(1000, 7);
        std::vector<uint32_t, HugePageAllocator<uint32_t>> grown;
        for (uint32_t i = 0; i < (3u << 20) / 4; ++i)
            grown.push_back(i * 2654435761u);
        for (uint32_t i = 0; i < grown.size(); ++i)
            ASSERT_EQ(grown[i], i * 2654435761u) << i;
        EXPECT_EQ(std::count(small.begin(), small.end(), 7u), 1000);
        mapping = grown.data();
        mappingBytes = WholeHugePages(grown.capacity() * 4);
#ifndef __SANITIZE_ADDRESS__
        EXPECT_EQ(reinterpret_cast<uintptr_t>(mapping) % kHugePageBytes, 0u);
        EXPECT_TRUE(Mapped(mapping, mappingBytes));
#endif
    }
#ifndef __SANITIZE_ADDRESS__
    EXPECT_TRUE(Mapped(mapping, mappingBytes));
#endif
    ReleaseKeptHugePages();
#ifndef __SANITIZE_ADDRESS__
    EXPECT_FALSE(Mapped(mapping, mappingBytes));
#endif
}

// A kept block serves the next block it holds, the rest of it staying kept for another;
// a block larger than all that is kept goes at once.
TEST(MemoryHintTest, KeptBlocksServeTheNextBlocks)
{
    ReleaseKeptHugePages();
    auto* first = static_cast<unsigned char*>(TakeHugePages(3 * kHugePageBytes));
    ASSERT_NE(first, nullptr);
    KeepHugePages(first, 3 * kHugePageBytes);
    void* small = TakeHugePages(kHugePageBytes / 2);
    void* rest = TakeHugePages(2 * kHugePageBytes);
    EXPECT_EQ(small, first);
    EXPECT_EQ(rest, first + kHugePageBytes);
    EXPECT_TRUE(Mapped(first, 3 * kHugePageBytes));
    KeepHugePages(small, kHugePageBytes / 2);
    KeepHugePages(rest, 2 * kHugePageBytes);
    ReleaseKeptHugePages();
    EXPECT_FALSE(Mapped(first, 3 * kHugePageBytes));

    const size_t huge = kMostKeptBytes + kHugePageBytes;
    void* large = TakeHugePages(huge);
    ASSERT_NE(large, nullptr);
    KeepHugePages(large, huge);
    EXPECT_FALSE(Mapped(large, kHugePageBytes));
}
