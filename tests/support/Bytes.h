#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Little-endian byte strings for hand-built data file fixtures.
struct Bytes {
    std::vector<unsigned char> data;

    // Not inlined: GCC 12 follows an inlined append of a few bytes into false bounds warnings.
    [[gnu::noinline]] Bytes& Raw(const void* p, size_t n)
    {
        const auto* b = static_cast<const unsigned char*>(p);
        data.insert(data.end(), b, b + n);
        return *this;
    }
    Bytes& I8(int v) { int8_t x = static_cast<int8_t>(v); return Raw(&x, 1); }
    Bytes& I16(int v) { int16_t x = static_cast<int16_t>(v); return Raw(&x, 2); }
    Bytes& I32(int64_t v) { int32_t x = static_cast<int32_t>(v); return Raw(&x, 4); }
    Bytes& F64(double v) { return Raw(&v, 8); }
    // A stored string: its length with the zero, then the text and the zero unless empty.
    Bytes& Str(const std::string& s)
    {
        I32(static_cast<int64_t>(s.size()) + 1);
        if (!s.empty())
            Raw(s.c_str(), s.size() + 1);
        return *this;
    }
    Bytes& Add(const Bytes& other) { return Raw(other.data.data(), other.data.size()); }
    // A list: its count, then the elements.
    Bytes& List(const std::vector<Bytes>& elements)
    {
        I32(static_cast<int64_t>(elements.size()));
        for (const Bytes& e : elements)
            Add(e);
        return *this;
    }
    size_t size() const { return data.size(); }
    int32_t ReadI32(size_t offset) const
    {
        int32_t v = 0;
        (void)data.at(offset + 3);  // range check
        std::memcpy(&v, data.data() + offset, 4);
        return v;
    }
};
