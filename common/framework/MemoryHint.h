#pragma once
#include <cstddef>

// The size of a huge page.
constexpr size_t kHugePageBytes = size_t{2} << 20;

// Asks the system to back a large block that is about to be filled with huge pages, so
// that filling it takes one fault per 2 MB instead of one per 4 KB page. A hint only:
// nothing else changes, whether or not the system takes it.
void AdviseHugePages(void* start, size_t bytes);

// `bytes` rounded up to whole huge pages.
size_t WholeHugePages(size_t bytes);

// A zeroed mapping of WholeHugePages(bytes), starting on a huge page and advised for
// them; null when it cannot be mapped. Freed with UnmapHugePages and the same bytes.
void* MapHugePages(size_t bytes);
void UnmapHugePages(void* start, size_t bytes);

// Memory for large pictures, carved from huge-page mappings that pictures loaded together
// share, so that a set of pictures costs a few faults instead of one for every 4 KB. A
// mapping goes when its last block is freed. Blocks are not zeroed. Under
// AddressSanitizer every block is the allocator's, so that a write past its end is caught.
void* AllocatePictureMemory(size_t bytes);
// Maps and touches `bytes` of picture memory ahead of the pictures that will take it, so
// that their faults are paid on the calling thread.
void PreparePictureMemory(size_t bytes);
void FreePictureMemory(void* block);
