#pragma once
#include <cstddef>

// The size of a huge page.
constexpr size_t kHugePageBytes = size_t{2} << 20;

// Asks the system to back a large block that is about to be filled with huge pages, so
// that filling it takes one fault per 2 MB instead of one per 4 KB page. A hint only:
// nothing else changes, whether or not the system takes it.
void AdviseHugePages(void* start, size_t bytes);
