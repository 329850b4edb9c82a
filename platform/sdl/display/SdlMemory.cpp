#include "sdl/display/SdlMemory.h"

#include "draw/SoftDevice.h"
#include "framework/MemoryHint.h"

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

std::mutex g_Mutex;
std::unordered_map<void*, size_t> g_Blocks;  // blocks from the pages, by their asked size
std::atomic<size_t> g_Held{0};               // g_Blocks' size, read without the lock

bool Large(size_t bytes) { return bytes >= kHugePageBytes / 2; }

void* FromPages(size_t bytes)
{
    void* block = TakeImagePages(bytes);
    if (block) {
        std::lock_guard lock(g_Mutex);
        g_Blocks.emplace(block, bytes);
        g_Held = g_Blocks.size();
    }
    return block;
}

// The asked size of a block from the pages, which is forgotten; 0 for any other block.
size_t ForgetBlock(void* block)
{
    if (g_Held == 0)
        return 0;
    std::lock_guard lock(g_Mutex);
    auto found = g_Blocks.find(block);
    if (found == g_Blocks.end())
        return 0;
    const size_t bytes = found->second;
    g_Blocks.erase(found);
    g_Held = g_Blocks.size();
    return bytes;
}

void* SDLCALL Allocate(size_t bytes)
{
    void* block = Large(bytes) ? FromPages(bytes) : nullptr;
    return block ? block : std::malloc(bytes);
}

void* SDLCALL AllocateZeroed(size_t count, size_t size)
{
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    void* block = Large(count * size) ? FromPages(count * size) : nullptr;  // the pages come zeroed
    return block ? block : std::calloc(count, size);
}

void SDLCALL Free(void* block)
{
    if (!block)
        return;
    if (const size_t bytes = ForgetBlock(block))
        UnmapHugePages(block, bytes);
    else
        std::free(block);
}

void* SDLCALL Reallocate(void* block, size_t bytes)
{
    size_t old = 0;
    if (g_Held != 0) {
        std::lock_guard lock(g_Mutex);
        auto found = block ? g_Blocks.find(block) : g_Blocks.end();
        if (found != g_Blocks.end())
            old = found->second;
    }
    if (old == 0)
        return std::realloc(block, bytes);
    void* moved = Allocate(bytes);
    if (!moved)
        return nullptr;
    std::memcpy(moved, block, old < bytes ? old : bytes);
    Free(block);
    return moved;
}

}  // namespace

void UsePreparedPagesForSdl() { SDL_SetMemoryFunctions(Allocate, AllocateZeroed, Reallocate, Free); }
