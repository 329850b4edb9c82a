#include "sdl/display/SdlMemory.h"

#include "framework/MemoryHint.h"

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#ifndef __SANITIZE_ADDRESS__
namespace {

std::mutex g_Mutex;
std::unordered_map<void*, size_t> g_Blocks;  // the mapped blocks, by their asked size

// A mapping starts on a huge page; a block elsewhere is the C library's.
bool MaybeMapped(void* block) { return (reinterpret_cast<uintptr_t>(block) & (kHugePageBytes - 1)) == 0; }

void* Map(size_t bytes)
{
    void* block = MapHugePages(bytes);
    if (block) {
        std::lock_guard lock(g_Mutex);
        g_Blocks.emplace(block, bytes);
    }
    return block;
}

// The asked size of a mapped block, 0 for the C library's; with `forget`, it is no longer held.
size_t MappedBytes(void* block, bool forget)
{
    if (!block || !MaybeMapped(block))
        return 0;
    std::lock_guard lock(g_Mutex);
    auto found = g_Blocks.find(block);
    if (found == g_Blocks.end())
        return 0;
    const size_t bytes = found->second;
    if (forget)
        g_Blocks.erase(found);
    return bytes;
}

void* SDLCALL Allocate(size_t bytes)
{
    void* block = TakesHugePages(bytes) ? Map(bytes) : nullptr;
    return block ? block : std::malloc(bytes);
}

void* SDLCALL AllocateZeroed(size_t count, size_t size)
{
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    void* block = TakesHugePages(count * size) ? Map(count * size) : nullptr;  // a fresh mapping reads as zeros
    return block ? block : std::calloc(count, size);
}

void SDLCALL Free(void* block)
{
    if (const size_t bytes = MappedBytes(block, true))
        UnmapHugePages(block, bytes);
    else
        std::free(block);
}

void* SDLCALL Reallocate(void* block, size_t bytes)
{
    // A block of the C library's stays there, whatever its new size.
    const size_t old = MappedBytes(block, false);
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

void UseHugePagesForSdl() { SDL_SetMemoryFunctions(Allocate, AllocateZeroed, Reallocate, Free); }
#else
void UseHugePagesForSdl() {}
#endif
