#include "framework/MemoryHint.h"
#include "sdl/display/SdlMemory.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

bool AllBytes(const void* block, size_t bytes, unsigned char value)
{
    const auto* p = static_cast<const unsigned char*>(block);
    return std::all_of(p, p + bytes, [value](unsigned char b) { return b == value; });
}

bool OnHugePage(const void* block) { return reinterpret_cast<uintptr_t>(block) % kHugePageBytes == 0; }

}  // namespace

// SDL's large blocks are mappings of their own (outside AddressSanitizer, which keeps
// them the C library's), zeroed by calloc; realloc keeps a block's bytes whichever way it
// moves; small blocks stay the C library's, and a calloc whose size overflows is refused.
TEST(SdlMemory, LargeBlocksAreMappingsOfTheirOwnAndKeepTheirBytes)
{
    UseHugePagesForSdl();
#ifdef __SANITIZE_ADDRESS__
    const bool mapped = false;
#else
    const bool mapped = true;
#endif
    auto* large = static_cast<unsigned char*>(SDL_calloc(1, kHugePageBytes));
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(OnHugePage(large), mapped);
    EXPECT_TRUE(AllBytes(large, kHugePageBytes, 0));
    std::memset(large, 0x11, kHugePageBytes);
    auto* small = static_cast<unsigned char*>(SDL_malloc(64));
    ASSERT_NE(small, nullptr);
    EXPECT_FALSE(OnHugePage(small));
    std::memset(small, 0x22, 64);

    large = static_cast<unsigned char*>(SDL_realloc(large, 2 * kHugePageBytes + 5));
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(OnHugePage(large), mapped);
    EXPECT_TRUE(AllBytes(large, kHugePageBytes, 0x11));
    large = static_cast<unsigned char*>(SDL_realloc(large, 100));
    ASSERT_NE(large, nullptr);
    EXPECT_TRUE(AllBytes(large, 100, 0x11));
    small = static_cast<unsigned char*>(SDL_realloc(small, kHugePageBytes));
    ASSERT_NE(small, nullptr);
    EXPECT_TRUE(AllBytes(small, 64, 0x22));

    if (mapped) {
        EXPECT_EQ(SDL_calloc(SIZE_MAX / 2, 4), nullptr);
    }
    SDL_free(nullptr);
    SDL_free(large);
    SDL_free(small);
}
