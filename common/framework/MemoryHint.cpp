#include "framework/MemoryHint.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// madvise over the whole pages inside the block.
void AdviseWholePages(void* start, size_t bytes, int advice)
{
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (!start || pageSize <= 0)
        return;
    const uintptr_t page = static_cast<uintptr_t>(pageSize);
    const uintptr_t from = (reinterpret_cast<uintptr_t>(start) + page - 1) & ~(page - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(start) + bytes) & ~(page - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, advice);
}

} // namespace

void AdviseHugePages(void* start, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    if (bytes >= kHugePageBytes)
        AdviseWholePages(start, bytes, MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
}

void PrefaultForWriting(void* start, size_t bytes)
{
#ifndef MADV_POPULATE_WRITE
    // Older headers lack it; an older kernel refuses it, and the block faults as before.
    constexpr int MADV_POPULATE_WRITE = 23;
#endif
    // A smaller block mostly lies in pages the heap already has.
    constexpr size_t kLeastBytes = 64 << 10;
    if (bytes >= kLeastBytes)
        AdviseWholePages(start, bytes, MADV_POPULATE_WRITE);
}

size_t WholeHugePages(size_t bytes)
{
    return (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
}

void* MapHugePages(size_t bytes)
{
    const size_t mapped = WholeHugePages(bytes);
    if (mapped == 0)
        return nullptr;
    // Mapped one huge page larger, then cut to a huge page boundary.
    void* area = ::mmap(nullptr, mapped + kHugePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(area);
    const uintptr_t aligned = (start + kHugePageBytes - 1) & ~(uintptr_t{kHugePageBytes} - 1);
    if (aligned > start)
        ::munmap(area, aligned - start);
    ::munmap(reinterpret_cast<void*>(aligned + mapped), kHugePageBytes - (aligned - start));
    AdviseHugePages(reinterpret_cast<void*>(aligned), mapped);
    return reinterpret_cast<void*>(aligned);
}

void UnmapHugePages(void* start, size_t bytes)
{
    if (!start)
        return;
    ::munmap(start, WholeHugePages(bytes));
}

namespace {

#ifndef __SANITIZE_ADDRESS__
// Blocks are cut one after another from the newest mapping; a mapping counts its blocks.
class cPicturePool {
public:
    void* Allocate(size_t bytes)
    {
        bytes = (bytes + kAlign - 1) / kAlign * kAlign;
        std::lock_guard<std::mutex> lock(mutex_);
        auto current = chunks_.find(current_);
        if (current == chunks_.end() || current->second.bytes - current->second.used < bytes) {
            const size_t size = WholeHugePages(bytes);
            void* start = MapHugePages(size);
            if (!start)
                return std::malloc(bytes);
            current = MakeCurrent(start, size);
        }
        void* block = reinterpret_cast<void*>(current->first + current->second.used);
        current->second.used += bytes;
        ++current->second.live;
        return block;
    }

    // A fresh mapping of `bytes`, its pages touched before it serves any block, becomes the
    // newest one.
    void Prepare(size_t bytes)
    {
        const size_t size = WholeHugePages(bytes);
        auto* start = static_cast<volatile char*>(MapHugePages(size));
        if (!start)
            return;
        // Every small page, should the system give no huge ones.
        const size_t page = static_cast<size_t>(std::max(::sysconf(_SC_PAGESIZE), 1L));
        for (size_t at = 0; at < size; at += page)
            start[at] = 0;
        std::lock_guard<std::mutex> lock(mutex_);
        MakeCurrent(const_cast<char*>(start), size);
    }

    void Free(void* block)
    {
        const uintptr_t at = reinterpret_cast<uintptr_t>(block);
        std::lock_guard<std::mutex> lock(mutex_);
        auto chunk = chunks_.upper_bound(at);
        if (chunk == chunks_.begin() || at >= std::prev(chunk)->first + std::prev(chunk)->second.bytes) {
            std::free(block);
            return;
        }
        --chunk;
        if (--chunk->second.live > 0)
            return;
        if (chunk->first == current_) {
            chunk->second.used = 0;  // its pages are kept for the next pictures
            return;
        }
        UnmapHugePages(reinterpret_cast<void*>(chunk->first), chunk->second.bytes);
        chunks_.erase(chunk);
    }

private:
    static constexpr size_t kAlign = 64;
    struct Chunk {
        size_t bytes;
        size_t used;
        size_t live;
    };
    using Chunks = std::map<uintptr_t, Chunk>;

    // Under the lock: the mapping at `start` becomes the newest, the one before it going
    // when no block of it is left.
    Chunks::iterator MakeCurrent(void* start, size_t size)
    {
        auto current = chunks_.find(current_);
        if (current != chunks_.end() && current->second.live == 0) {
            UnmapHugePages(reinterpret_cast<void*>(current->first), current->second.bytes);
            chunks_.erase(current);
        }
        current_ = reinterpret_cast<uintptr_t>(start);
        return chunks_.emplace(current_, Chunk{size, 0, 0}).first;
    }

    std::mutex mutex_;
    Chunks chunks_;
    uintptr_t current_ = 0;
};

cPicturePool& PicturePool()
{
    static cPicturePool* pool = new cPicturePool;  // kept to the very end: pictures may outlive statics
    return *pool;
}
#endif

} // namespace

void* AllocatePictureMemory(size_t bytes)
{
#ifdef __SANITIZE_ADDRESS__
    return std::malloc(bytes);
#else
    return PicturePool().Allocate(bytes);
#endif
}

void PreparePictureMemory(size_t bytes)
{
#ifdef __SANITIZE_ADDRESS__
    (void)bytes;
#else
    PicturePool().Prepare(bytes);
#endif
}

void FreePictureMemory(void* block)
{
#ifdef __SANITIZE_ADDRESS__
    std::free(block);
#else
    if (block)
        PicturePool().Free(block);
#endif
}
