#include "framework/MemoryHint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <thread>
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
// size where its blocks become mappings of their own, which go whole when freed (under
// AddressSanitizer every block is the heap's).
TEST(MemoryHintTest, HugePageAllocatorBlocksHoldTheirEntries)
{
    const void* mapping = nullptr;
    size_t mappingBytes = 0;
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
    EXPECT_FALSE(Mapped(mapping, mappingBytes));
#endif
}

// Picture blocks of any size never overlap: each keeps its own bytes while others are
// taken and freed around it, on several threads at once while memory is prepared ahead,
// and again after all went.
TEST(MemoryHintTest, PictureBlocksKeepTheirBytes)
{
    const std::vector<size_t> sizes = {64, 300 << 10, 1228800, kHugePageBytes, kHugePageBytes + 1, 5u << 20, 131072};
    auto fill = [](std::vector<std::pair<unsigned char*, size_t>>& blocks, unsigned char seed) {
        for (size_t i = 0; i < blocks.size(); ++i)
            std::memset(blocks[i].first, seed + static_cast<unsigned char>(i), blocks[i].second);
    };
    auto intact = [](const std::vector<std::pair<unsigned char*, size_t>>& blocks, unsigned char seed) {
        for (size_t i = 0; i < blocks.size(); ++i) {
            const unsigned char want = seed + static_cast<unsigned char>(i);
            if (std::count(blocks[i].first, blocks[i].first + blocks[i].second, want) !=
                static_cast<std::ptrdiff_t>(blocks[i].second))
                return false;
        }
        return true;
    };
    for (int round = 0; round < 2; ++round) {
        std::vector<std::thread> threads;
        std::vector<int> ok(4, 0);
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                const auto seed = static_cast<unsigned char>(16 * t + 1);
                std::vector<std::pair<unsigned char*, size_t>> kept, passing;
                for (size_t bytes : sizes) {
                    kept.emplace_back(static_cast<unsigned char*>(AllocatePictureMemory(bytes)), bytes);
                    passing.emplace_back(static_cast<unsigned char*>(AllocatePictureMemory(bytes)), bytes);
                }
                fill(kept, seed);
                fill(passing, static_cast<unsigned char>(seed + 100));
                const bool passingIntact = intact(passing, static_cast<unsigned char>(seed + 100));
                for (auto& [block, bytes] : passing)
                    FreePictureMemory(block);
                // Freed neighbours leave these as they were; new blocks take other bytes.
                std::vector<std::pair<unsigned char*, size_t>> later;
                for (size_t bytes : sizes)
                    later.emplace_back(static_cast<unsigned char*>(AllocatePictureMemory(bytes)), bytes);
                fill(later, static_cast<unsigned char>(seed + 50));
                ok[static_cast<size_t>(t)] =
                    passingIntact && intact(kept, seed) && intact(later, static_cast<unsigned char>(seed + 50));
                for (auto* blocks : {&kept, &later})
                    for (auto& [block, bytes] : *blocks)
                        FreePictureMemory(block);
            });
        threads.emplace_back([] {
            for (size_t bytes : {size_t{1}, size_t{3} << 20, size_t{16} << 20})
                PreparePictureMemory(bytes);
        });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(ok, std::vector<int>(4, 1)) << "round " << round;
    }
    FreePictureMemory(nullptr);
}
