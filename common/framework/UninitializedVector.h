#pragma once
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// An allocator whose vectors leave new elements uninitialised, for buffers that are about
// to be written over in full (a value given explicitly is still stored). `Base` gives the
// memory.
template <typename T, template <typename> class Base = std::allocator>
struct UninitializedAllocator : Base<T> {
    UninitializedAllocator() = default;
    template <typename U>
    UninitializedAllocator(const UninitializedAllocator<U, Base>&) noexcept
    {
    }
    template <typename U>
    struct rebind {
        using other = UninitializedAllocator<U, Base>;
    };
    template <typename U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

template <typename T, template <typename> class Base = std::allocator>
using UninitializedVector = std::vector<T, UninitializedAllocator<T, Base>>;
