/*
 * Keeps its elements in one contiguous run at data_, which points either into the object's own
 * bytes or at a heap block. Adding builds elements in raw room, ShrinkTo destroys them from the
 * back, and Grow and Release switch between the two kinds of room. Copies go through assign; moves
 * go through TakeFrom, which takes over a heap block whole but must move held elements one by one.
 * Clearing or shrinking keeps the heap room for reuse.
 */
#pragma once
#include "framework/CheckedVector.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

// A vector that holds its first N elements in itself and takes heap memory only for
// more: for lists that mostly hold one or a few records. Access by position is guarded
// as in CheckedVector. Iterators are pointers; growing past the held room moves the
// elements, as a vector does.
template <typename T, size_t N>
class InlineVector {
    static_assert(N > 0, "an inline vector holds at least one element in itself");

public:
    using value_type = T;
    using size_type = size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using iterator = T*;
    using const_iterator = const T*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    InlineVector() = default;
    explicit InlineVector(size_t count) { resize(count); }
    InlineVector(size_t count, const T& value) { assign(count, value); }
    InlineVector(std::initializer_list<T> values) { assign(values.begin(), values.end()); }
    template <typename Alloc>
    InlineVector(const std::vector<T, Alloc>& values) { assign(values.begin(), values.end()); }
    InlineVector(const InlineVector& other) { assign(other.begin(), other.end()); }
    // The member initializers have already made this list empty with its held room, the state
    // TakeFrom needs.
    InlineVector(InlineVector&& other) noexcept { TakeFrom(other); }
    ~InlineVector()
    {
        // Release frees memory without running destructors, so the elements must go first.
        clear();
        Release();
    }

    InlineVector& operator=(const InlineVector& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    InlineVector& operator=(InlineVector&& other) noexcept
    {
        // Without this test a self-move would destroy the elements before taking them.
        if (this != &other) {
            clear();
            Release();
            TakeFrom(other);
        }
        return *this;
    }
    template <typename Alloc>
    InlineVector& operator=(const std::vector<T, Alloc>& values)
    {
        assign(values.begin(), values.end());
        return *this;
    }
    InlineVector& operator=(std::initializer_list<T> values)
    {
        assign(values.begin(), values.end());
        return *this;
    }
    // The elements as a vector, for code that takes one.
    operator CheckedVector<T>() const { return CheckedVector<T>(begin(), end()); }

    iterator begin() { return data_; }
    iterator end() { return data_ + size_; }
    const_iterator begin() const { return data_; }
    const_iterator end() const { return data_ + size_; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    size_t capacity() const { return capacity_; }
    T* data() { return data_; }
    const T* data() const { return data_; }

    T& operator[](size_t position) { return data_[position]; }
    const T& operator[](size_t position) const { return data_[position]; }
    T& at(size_t position)
    {
        if (position >= size_)
            throw std::out_of_range("InlineVector::at");
        return data_[position];
    }
    const T& at(size_t position) const { return const_cast<InlineVector*>(this)->at(position); }
    T& front() { return data_[0]; }
    const T& front() const { return data_[0]; }
    // Needs a non-empty list, as front and pop_back do; none of them checks.
    T& back() { return data_[size_ - 1]; }
    const T& back() const { return data_[size_ - 1]; }

    T& CheckedAt(int32_t position)
    {
        // The sign is tested before the cast, which would turn -1 into a huge position. A bad
        // position is reported and then answered with the first element, so the caller still gets
        // a usable reference.
        if (position >= 0 && static_cast<size_t>(position) < size_)
            return data_[position];
        ReportBadIndex('V', position, static_cast<int32_t>(size_), static_cast<int32_t>(sizeof(T)));
        if (empty())
            return CheckedVector<T>::DefaultElement();
        return front();
    }
    const T& CheckedAt(int32_t position) const { return const_cast<InlineVector*>(this)->CheckedAt(position); }

    void reserve(size_t count)
    {
        if (count > capacity_)
            Grow(count);
    }

    template <typename... Args>
    T& emplace_back(Args&&... args)
    {
        if (size_ == capacity_) {
            // The arguments may name an element of this list: build the new one first.
            T made(std::forward<Args>(args)...);
            // Doubling keeps repeated appends cheap: a full list with room for 4 grows to 8.
            Grow(NextCapacity(size_ + 1));
            ::new (static_cast<void*>(data_ + size_)) T(std::move(made));
        } else {
            ::new (static_cast<void*>(data_ + size_)) T(std::forward<Args>(args)...);
        }
        // The count rises only after construction, so an element whose constructor throws is never
        // counted or destroyed.
        return data_[size_++];
    }
    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }
    void pop_back() { data_[--size_].~T(); }

    void resize(size_t count)
    {
        // At most one of these two steps acts. New elements are value-initialized, so plain
        // numbers start at zero.
        ShrinkTo(count);
        reserve(count);
        for (; size_ < count; ++size_)
            ::new (static_cast<void*>(data_ + size_)) T();
    }
    void resize(size_t count, const T& value)
    {
        // `value` may be an element of this list, and growing would destroy it before it is copied
        // into the new places. Without growth it stays where it is and can be used directly.
        if (count > size_ && count > capacity_) {
            T copy(value);
            resize(count, copy, 0);
            return;
        }
        resize(count, value, 0);
    }

    void assign(size_t count, const T& value)
    {
        // Copied first because clear would destroy `value` if it belongs to this list.
        T copy(value);
        clear();
        resize(count, copy, 0);
    }
    template <typename It>
        requires(!std::is_integral_v<It>)
    void assign(It first, It last)
    {
        // The range is walked once to count and again to copy, so it needs iterators that allow
        // more than one pass.
        const size_t count = static_cast<size_t>(std::distance(first, last));
        if (count > capacity_) {
            // The source may lie in this list only when it fits, so the old room can go.
            InlineVector fresh;
            fresh.Grow(count);
            for (; first != last; ++first)
                fresh.emplace_back(*first);
            *this = std::move(fresh);
            return;
        }
        // Live elements are overwritten, then the surplus is destroyed or the rest appended.
        // Giving 2 values to a list of 5 assigns two and destroys three; giving 5 to a list of 3
        // with room assigns three and builds two.
        size_t i = 0;
        for (; first != last && i < size_; ++first, ++i)
            data_[i] = *first;
        ShrinkTo(i);
        for (; first != last; ++first)
            emplace_back(*first);
    }

    void clear() { ShrinkTo(0); }

    iterator erase(const_iterator position) { return erase(position, position + 1); }
    iterator erase(const_iterator first, const_iterator last)
    {
        T* from = data_ + (first - data_);
        T* to = data_ + (last - data_);
        // An empty range must skip the move, which would otherwise move elements onto themselves.
        // Erasing positions 1 and 2 of five moves the last two down to 1 and 2, and ShrinkTo(3)
        // destroys the two left behind.
        if (from != to) {
            T* end = std::move(to, data_ + size_, from);
            ShrinkTo(static_cast<size_t>(end - data_));
        }
        return from;
    }

    iterator insert(const_iterator position, const T& value)
    {
        // Kept as a number because growing makes `position` invalid; the value is copied because
        // the shift may move it.
        const size_t at = static_cast<size_t>(position - data_);
        T copy(value);
        if (at == size_) {
            emplace_back(std::move(copy));
        } else {
            // Inserting X at 1 in A B C first appends C, making the size 4, then moves B to
            // position 2 and puts X in the gap: A X B C. The last element needs construction since
            // its place is raw memory; the others are assigned.
            emplace_back(std::move(data_[size_ - 1]));
            std::move_backward(data_ + at, data_ + size_ - 2, data_ + size_ - 1);
            data_[at] = std::move(copy);
        }
        return data_ + at;
    }

    void swap(InlineVector& other) noexcept
    {
        // Elements held in the object really move, so pointers to them do not follow the swap as
        // they do for a heap block.
        InlineVector held(std::move(other));
        other = std::move(*this);
        *this = std::move(held);
    }

    friend bool operator==(const InlineVector& a, const InlineVector& b)
    {
        // The form with both ends also compares lengths, so a list never equals its own longer
        // continuation.
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    T* Held() { return std::launder(reinterpret_cast<T*>(held_)); }
    // The address alone tells which room is in use; no separate flag has to be kept in step.
    bool IsHeld() const { return data_ == reinterpret_cast<const T*>(held_); }

    size_t NextCapacity(size_t wanted) const { return std::max<size_t>(wanted, capacity_ * 2); }

    // Moves the elements to room for `count`, from the heap.
    void Grow(size_t count)
    {
        T* room = std::allocator<T>().allocate(count);
        // The new room is filled before the old elements are destroyed. Release then frees the old
        // block using the old capacity_, so data_ and capacity_ may change only afterwards; size_
        // stays as it was.
        std::uninitialized_move(data_, data_ + size_, room);
        std::destroy(data_, data_ + size_);
        Release();
        data_ = room;
        capacity_ = static_cast<uint32_t>(count);
    }
    // Gives back heap room (the elements are gone) and returns to the held room.
    void Release()
    {
        // Deallocation needs the exact count that was allocated, which is what capacity_ holds for
        // a heap block.
        if (!IsHeld())
            std::allocator<T>().deallocate(data_, capacity_);
        data_ = Held();
        capacity_ = N;
    }
    void TakeFrom(InlineVector& other)
    {
        // This list must be empty and using its held room on entry, or its elements and block
        // would be lost. Both lists have the same N, so held elements always fit.
        if (other.IsHeld()) {
            std::uninitialized_move(other.data_, other.data_ + other.size_, data_);
            size_ = other.size_;
            other.clear();
        } else {
            data_ = other.data_;
            size_ = other.size_;
            capacity_ = other.capacity_;
            // The source goes back to its held room, so the block has one owner and is freed once.
            other.data_ = other.Held();
            other.size_ = 0;
            other.capacity_ = N;
        }
    }
    void ShrinkTo(size_t count)
    {
        // The count in a register: an element's destructor may be a call.
        size_t held = size_;
        if (held <= count)
            return;
        while (held > count)
            data_[--held].~T();
        size_ = static_cast<uint32_t>(count);
    }
    // `value` lies outside this list's room or the room does not move.
    void resize(size_t count, const T& value, int)
    {
        ShrinkTo(count);
        reserve(count);
        for (; size_ < count; ++size_)
            ::new (static_cast<void*>(data_ + size_)) T(value);
    }

    // While the held room is in use this points into the object itself, so copying the object's
    // raw bytes elsewhere would leave the copy pointing at the old one.
    T* data_ = Held();
    uint32_t size_ = 0;
    uint32_t capacity_ = N;
    // Raw bytes aligned for T: no element exists here until one is built in place, so T needs no
    // default constructor for an empty list.
    alignas(T) unsigned char held_[N * sizeof(T)];
};
