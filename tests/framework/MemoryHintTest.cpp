#include "framework/MemoryHint.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

// The hint leaves what a block holds as it was, whatever its start and size; empty
// and small blocks are let be.
TEST(MemoryHintTest, AdvisedBlocksKeepTheirBytes)
{
    std::vector<unsigned char> block((size_t{5} << 20) + 123);
    std::iota(block.begin(), block.end(), static_cast<unsigned char>(7));
    const std::vector<unsigned char> before = block;
    for (size_t offset : {0u, 1u, 4095u, 4097u})
        AdviseHugePages(block.data() + offset, block.size() - offset);
    AdviseHugePages(block.data() + 3, 100);
    AdviseHugePages(nullptr, block.size());
    EXPECT_EQ(block, before);
    block.assign(block.size(), 1);
    EXPECT_EQ(block.back(), 1);
}
