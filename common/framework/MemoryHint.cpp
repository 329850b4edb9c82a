/*
 * Passes paging advice to the kernel for large blocks, and hands out anonymous mappings aligned to
 * huge pages that are reused rather than unmapped. TakeHugePages searches one process-wide list
 * under its lock and falls back to MapHugePages; KeepHugePages puts a block back, unmapping the
 * oldest ones to stay within the limits. Sizes go through WholeHugePages on the way in and out, so
 * a caller gives back the byte count it asked for.
 */
#include "framework/MemoryHint.h"

#include <cstdint>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// True when the page at `at` is present.
bool Resident(uintptr_t at, uintptr_t page)
{
    unsigned char present = 0;
    // A failed query counts as not present, so the advice is still given.
    return ::mincore(reinterpret_cast<void*>(at), page, &present) == 0 && (present & 1);
}

// madvise over the whole pages inside the block; with `unlessPresent`, not when its first
// and last pages are present already (memory the heap had and gives again).
void AdviseWholePages(void* start, size_t bytes, int advice, bool unlessPresent = false)
{
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (!start || pageSize <= 0)
        return;
    const uintptr_t page = static_cast<uintptr_t>(pageSize);
    // Rounds inward, so that pages shared with neighbouring memory are left out: with 4096-byte
    // pages, 0x3000 bytes at 0x1100 give 0x2000 to 0x4000, two pages.
    const uintptr_t from = (reinterpret_cast<uintptr_t>(start) + page - 1) & ~(page - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(start) + bytes) & ~(page - 1);
    if (to <= from || (unlessPresent && Resident(from, page) && Resident(to - page, page)))
        return;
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
        AdviseWholePages(start, bytes, MADV_POPULATE_WRITE, true);
}

size_t WholeHugePages(size_t bytes)
{
    // The result is 0 for 0 bytes, and also for a size so large that the sum wraps; callers treat
    // 0 as nothing to map.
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
    // For 2 MB mapped at 5 MB, the area ends at 9 MB and the aligned start is 6 MB: 1 MB is cut in
    // front and 1 MB behind.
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

struct KeptBlock {
    void* start;
    size_t bytes;  // whole huge pages
};

// The kept blocks, oldest first.
struct KeptBlocks {
    static constexpr size_t kMostBlocks = 256;
    std::mutex lock;
    KeptBlock blocks[kMostBlocks];
    size_t count = 0;
    size_t bytes = 0;

    // Closes the gap by shifting, which keeps the oldest first. The caller holds the lock, and
    // unmaps or hands out the block itself.
    void Remove(size_t i)
    {
        bytes -= blocks[i].bytes;
        for (size_t j = i + 1; j < count; ++j)
            blocks[j - 1] = blocks[j];
        --count;
    }
};

KeptBlocks& Kept()
{
    static KeptBlocks kept;
    return kept;
}

} // namespace

void* TakeHugePages(size_t bytes)
{
    const size_t wanted = WholeHugePages(bytes);
    if (wanted == 0)
        return nullptr;
    KeptBlocks& kept = Kept();
    {
        std::lock_guard<std::mutex> hold(kept.lock);
        // An index equal to the count means that no block fits.
        size_t best = kept.count;
        for (size_t i = 0; i < kept.count; ++i)
            if (kept.blocks[i].bytes >= wanted && (best == kept.count || kept.blocks[i].bytes < kept.blocks[best].bytes))
                best = i;
        if (best < kept.count) {
            KeptBlock block = kept.blocks[best];
            if (block.bytes == wanted) {
                kept.Remove(best);
            } else {
                // The rest stays kept, in the block's place.
                kept.blocks[best] = {static_cast<char*>(block.start) + wanted, block.bytes - wanted};
                // Taking 2 MB of a 6 MB block leaves 4 MB listed, so the count stays; munmap
                // accepts the parts separately.
                kept.bytes -= wanted;
            }
            return block.start;
        }
    }
    return MapHugePages(bytes);
}

void KeepHugePages(void* start, size_t bytes)
{
    const size_t whole = WholeHugePages(bytes);
    if (!start || whole == 0)
        return;
    // Such a block could not fit even after every other one was dropped.
    if (whole > kMostKeptBytes) {
        UnmapHugePages(start, bytes);
        return;
    }
    KeptBlocks& kept = Kept();
    std::lock_guard<std::mutex> hold(kept.lock);
    // Ends at the latest with an empty list, where the size check above guarantees room.
    while (kept.count > 0 && (kept.count == KeptBlocks::kMostBlocks || kept.bytes + whole > kMostKeptBytes)) {
        UnmapHugePages(kept.blocks[0].start, kept.blocks[0].bytes);
        kept.Remove(0);
    }
    kept.blocks[kept.count++] = {start, whole};
    kept.bytes += whole;
}

size_t KeptHugePageBytes()
{
    KeptBlocks& kept = Kept();
    std::lock_guard<std::mutex> hold(kept.lock);
    return kept.bytes;
}

void ReleaseKeptHugePages()
{
    KeptBlocks& kept = Kept();
    std::lock_guard<std::mutex> hold(kept.lock);
    // Goes from the end, so that Remove has nothing to shift.
    while (kept.count > 0) {
        UnmapHugePages(kept.blocks[kept.count - 1].start, kept.blocks[kept.count - 1].bytes);
        kept.Remove(kept.count - 1);
    }
}
