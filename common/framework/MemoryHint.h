#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

// The size of a huge page.
constexpr size_t kHugePageBytes = size_t{2} << 20;

// Asks the system to back a large block that is about to be filled with huge pages, so
// that filling it takes one fault per 2 MB instead of one per 4 KB page. A hint only:
// nothing else changes, whether or not the system takes it.
void AdviseHugePages(void* start, size_t bytes);

// Asks the system to make the pages wholly inside a block that is about to be written
// present at once, in one call instead of one fault per 4 KB page. A hint only: the
// contents are left as they are, and small blocks are left alone, and so are blocks
// whose first and last pages are present (the heap's warm memory, given again).
void PrefaultForWriting(void* start, size_t bytes);

// `bytes` rounded up to whole huge pages.
size_t WholeHugePages(size_t bytes);

// True for a block worth a huge-page mapping of its own: half a huge page or more.
constexpr bool TakesHugePages(size_t bytes)
{
    return bytes >= kHugePageBytes / 2;
}

// A zeroed mapping of WholeHugePages(bytes), starting on a huge page and advised for
// them; null when it cannot be mapped. Freed with UnmapHugePages and the same bytes.
void* MapHugePages(size_t bytes);
void UnmapHugePages(void* start, size_t bytes);

// Large blocks kept from one use to the next, so that a program that loads a large file
// again and again does not map, fault in (zero) and unmap its memory each time. A block
// given back with KeepHugePages stays mapped and resident, up to kMostKeptBytes in all,
// the newest kept; TakeHugePages gives the smallest kept block that holds `bytes` (the
// rest of it staying kept), else a new MapHugePages block. What a kept block holds is
// undefined. Both are safe from any thread.
constexpr size_t kMostKeptBytes = size_t{256} << 20;
void* TakeHugePages(size_t bytes);
void KeepHugePages(void* start, size_t bytes);
// The bytes kept now.
size_t KeptHugePageBytes();
// Unmaps every kept block.
void ReleaseKeptHugePages();

// An allocator for containers filled soon after they are made: a block of half a huge
// page or more is a huge-page mapping of its own, kept when freed for the next one
// (TakeHugePages); a smaller block comes from the heap, its pages made present at once.
// Under AddressSanitizer every block is the heap's, so that a write past its end is caught.
template <typename T>
struct HugePageAllocator : std::allocator<T> {
    using is_always_equal = std::true_type;
    template <typename U>
    struct rebind {
        using other = HugePageAllocator<U>;
    };
    HugePageAllocator() = default;
    template <typename U>
    HugePageAllocator(const HugePageAllocator<U>&) noexcept
    {
    }

    T* allocate(size_t count)
    {
        if (!Mapped(count)) {
            T* block = std::allocator<T>::allocate(count);
            PrefaultForWriting(block, count * sizeof(T));
            return block;
        }
        if (void* block = TakeHugePages(count * sizeof(T)))
            return static_cast<T*>(block);
        throw std::bad_alloc();
    }
    void deallocate(T* block, size_t count)
    {
        if (Mapped(count))
            KeepHugePages(block, count * sizeof(T));
        else
            std::allocator<T>::deallocate(block, count);
    }
    template <typename U>
    bool operator==(const HugePageAllocator<U>&) const noexcept
    {
        return true;
    }

private:
    static bool Mapped(size_t count)
    {
#ifdef __SANITIZE_ADDRESS__
        (void)count;
        return false;
#else
        return count <= SIZE_MAX / sizeof(T) && TakesHugePages(count * sizeof(T));
#endif
    }
};
