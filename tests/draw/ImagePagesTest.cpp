#include "draw/SoftDevice.h"
#include "framework/MemoryHint.h"
#include "sdl/display/SdlMemory.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

bool AllBytes(const void* block, size_t bytes, unsigned char value)
{
    const auto* at = static_cast<const unsigned char*>(block);
    return std::all_of(at, at + bytes, [value](unsigned char byte) { return byte == value; });
}

#ifdef __SANITIZE_ADDRESS__
#define SKIP_WITHOUT_PAGES() GTEST_SKIP() << "no prepared pages under AddressSanitizer"
#else
#define SKIP_WITHOUT_PAGES() (void)0
#endif

// Blocks taken while the pages are still being touched come zeroed and keep what is
// written into them; the pages run out, and none are left once released.
TEST(ImagePages, BlocksComeZeroedAndKeepTheirBytesWhileThePagesAreTouched)
{
    SKIP_WITHOUT_PAGES();
    PrepareImagePages(4);
    const struct {
        size_t bytes;
        unsigned char fill;
    } kBlocks[] = {{kHugePageBytes, 0xA5}, {kHugePageBytes + 1, 0x5A}, {kHugePageBytes / 2, 0x3C}};
    void* blocks[3] = {};
    for (size_t i = 0; i < 3; ++i) {
        blocks[i] = TakeImagePages(kBlocks[i].bytes);
        ASSERT_NE(blocks[i], nullptr) << i;
        EXPECT_TRUE(AllBytes(blocks[i], WholeHugePages(kBlocks[i].bytes), 0)) << i;
        std::memset(blocks[i], kBlocks[i].fill, kBlocks[i].bytes);
    }
    EXPECT_EQ(TakeImagePages(1), nullptr);  // all four pages are taken
    ReleaseImagePages();
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(AllBytes(blocks[i], kBlocks[i].bytes, kBlocks[i].fill)) << i;
        UnmapHugePages(blocks[i], kBlocks[i].bytes);
    }
    PrepareImagePages(2);
    void* first = TakeImagePages(kHugePageBytes);
    ReleaseImagePages();  // the second page goes unused
    EXPECT_EQ(TakeImagePages(1), nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(AllBytes(first, kHugePageBytes, 0));
    UnmapHugePages(first, kHugePageBytes);
}

// SDL's large blocks come from the pages (zeroed by calloc, their bytes kept when realloc
// moves them out), its small ones and those past the pages from the C library.
TEST(ImagePages, SdlTakesItsLargeBlocksFromThePages)
{
    SKIP_WITHOUT_PAGES();
    UsePreparedPagesForSdl();
    PrepareImagePages(2);
    auto* large = static_cast<unsigned char*>(SDL_calloc(1, kHugePageBytes));
    ASSERT_NE(large, nullptr);
    EXPECT_TRUE(AllBytes(large, kHugePageBytes, 0));
    std::memset(large, 0x11, kHugePageBytes);
    auto* small = static_cast<unsigned char*>(SDL_malloc(64));
    ASSERT_NE(small, nullptr);
    std::memset(small, 0x22, 64);
    // Grown past what is left: out of the pages, with its bytes.
    large = static_cast<unsigned char*>(SDL_realloc(large, 2 * kHugePageBytes));
    ASSERT_NE(large, nullptr);
    EXPECT_TRUE(AllBytes(large, kHugePageBytes, 0x11));
    // The page left goes to the next large block, which shrunk leaves it with its bytes.
    auto* next = static_cast<unsigned char*>(SDL_malloc(kHugePageBytes));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(TakeImagePages(1), nullptr);
    std::memset(next, 0x33, kHugePageBytes);
    next = static_cast<unsigned char*>(SDL_realloc(next, 64));
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(AllBytes(next, 64, 0x33));
    EXPECT_TRUE(AllBytes(small, 64, 0x22));
    EXPECT_EQ(SDL_calloc(SIZE_MAX / 2, 4), nullptr);
    SDL_free(small);
    SDL_free(next);
    SDL_free(large);
    ReleaseImagePages();
}

}  // namespace
