#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// The inheritance ticks of a definition, one byte per field group. Up to N ticks are
// kept inside the object, so a definition (and every empty cell of a stage grid) makes
// no allocation for them; a longer list (an old or foreign file) goes to the heap.
// The interface is that of a vector of bytes.
template <size_t N>
class InheritTicks {
public:
    using value_type = uint8_t;
    using size_type = size_t;
    using iterator = uint8_t*;
    using const_iterator = const uint8_t*;
    using reference = uint8_t&;
    using const_reference = const uint8_t&;

    InheritTicks() = default;
    InheritTicks(size_t count, uint8_t value) { assign(count, value); }
    InheritTicks(const InheritTicks& other)
    {
        if (other.OnHeap()) {
            CopyIn(other.data(), other.size());
        } else {
            std::memcpy(inline_, other.inline_, N);
            size_ = other.size_;
        }
    }
    InheritTicks(InheritTicks&& other) noexcept { Take(other); }
    ~InheritTicks() { Free(); }

    InheritTicks& operator=(const InheritTicks& other)
    {
        if (this != &other)
            CopyIn(other.data(), other.size());
        return *this;
    }
    InheritTicks& operator=(InheritTicks&& other) noexcept
    {
        if (this != &other) {
            Free();
            Take(other);
        }
        return *this;
    }
    InheritTicks& operator=(const std::vector<uint8_t>& ticks)
    {
        CopyIn(ticks.data(), ticks.size());
        return *this;
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    uint8_t* data() { return OnHeap() ? heap_ : inline_; }
    const uint8_t* data() const { return OnHeap() ? heap_ : inline_; }
    uint8_t* begin() { return data(); }
    uint8_t* end() { return data() + size_; }
    const uint8_t* begin() const { return data(); }
    const uint8_t* end() const { return data() + size_; }
    uint8_t& operator[](size_t i) { return data()[i]; }
    const uint8_t& operator[](size_t i) const { return data()[i]; }

    void clear() { size_ = 0; }
    void assign(size_t count, uint8_t value)
    {
        Reserve(count);
        std::memset(data(), value, count);
        size_ = static_cast<uint32_t>(count);
    }
    void resize(size_t count, uint8_t value = 0)
    {
        Reserve(count);
        if (count > size_)
            std::memset(data() + size_, value, count - size_);
        size_ = static_cast<uint32_t>(count);
    }
    void push_back(uint8_t value)
    {
        resize(size_ + 1u, value);
    }
    // Answers the tick count.
    int32_t Fill(uint8_t value)
    {
        std::memset(data(), value, size_);
        return static_cast<int32_t>(size_);
    }
    // Inserts `value` at `position`, moving the ticks from there one place up; the last
    // tick drops out, so the size stays the same.
    void ShiftUp(int32_t position, uint8_t value)
    {
        if (position < 0 || static_cast<size_t>(position) >= size_)
            return;
        uint8_t* at = data() + position;
        std::memmove(at + 1, at, size_ - 1u - static_cast<size_t>(position));
        *at = value;
    }

    friend bool operator==(const InheritTicks& a, const InheritTicks& b)
    {
        return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
    }
    friend bool operator==(const InheritTicks& a, const std::vector<uint8_t>& b)
    {
        return a.size_ == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    bool OnHeap() const { return capacity_ > N; }
    void Reserve(size_t count)
    {
        if (count <= capacity_)
            return;
        size_t capacity = std::max<size_t>(count, 2u * capacity_);
        auto* grown = new uint8_t[capacity];
        std::memcpy(grown, data(), size_);
        Free();
        heap_ = grown;
        capacity_ = static_cast<uint32_t>(capacity);
    }
    void CopyIn(const uint8_t* from, size_t count)
    {
        Reserve(count);
        if (count > 0)
            std::memmove(data(), from, count);
        size_ = static_cast<uint32_t>(count);
    }
    void Take(InheritTicks& other)
    {
        size_ = other.size_;
        capacity_ = other.capacity_;
        if (other.OnHeap())
            heap_ = other.heap_;
        else
            std::memcpy(inline_, other.inline_, N);
        other.capacity_ = N;
        other.size_ = 0;
    }
    void Free()
    {
        if (OnHeap())
            delete[] heap_;
        capacity_ = N;
    }

    union {
        uint8_t inline_[N] = {};
        uint8_t* heap_;
    };
    uint32_t size_ = 0;
    uint32_t capacity_ = N;
};
