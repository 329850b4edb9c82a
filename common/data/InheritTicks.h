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
            std::memcpy(bytes_, other.bytes_, kBytes);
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
    uint8_t* data() { return OnHeap() ? Heap() : bytes_; }
    const uint8_t* data() const { return OnHeap() ? Heap() : bytes_; }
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
    // Inside, the ticks fill the bytes; on the heap, the bytes hold the block's address and
    // its capacity. The object is these bytes (N, at least the address and capacity's 12)
    // and the count, whose top bit says which.
    static constexpr size_t kBytes = (std::max<size_t>(N, sizeof(uint8_t*) + sizeof(uint32_t)) + 3) / 4 * 4;

    bool OnHeap() const { return onHeap_; }
    uint8_t* Heap() const
    {
        uint8_t* heap;
        std::memcpy(&heap, bytes_, sizeof heap);
        return heap;
    }
    uint32_t Capacity() const
    {
        if (!onHeap_)
            return N;
        uint32_t capacity;
        std::memcpy(&capacity, bytes_ + sizeof(uint8_t*), sizeof capacity);
        return capacity;
    }
    void SetHeap(uint8_t* heap, uint32_t capacity)
    {
        std::memcpy(bytes_, &heap, sizeof heap);
        std::memcpy(bytes_ + sizeof heap, &capacity, sizeof capacity);
        onHeap_ = true;
    }
    void Reserve(size_t count)
    {
        const size_t held = Capacity();
        if (count <= held)
            return;
        size_t capacity = std::max<size_t>(count, 2u * held);
        auto* grown = new uint8_t[capacity];
        std::memcpy(grown, data(), size_);
        Free();
        SetHeap(grown, static_cast<uint32_t>(capacity));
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
        onHeap_ = other.onHeap_;
        std::memcpy(bytes_, other.bytes_, kBytes);
        other.onHeap_ = false;
        other.size_ = 0;
    }
    void Free()
    {
        if (OnHeap())
            delete[] Heap();
        onHeap_ = false;
    }

    uint8_t bytes_[kBytes] = {};
    uint32_t size_ : 31 = 0;
    uint32_t onHeap_ : 1 = 0;
};
