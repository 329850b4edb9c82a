#pragma once
#include "support/TempDir.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// Little-endian byte strings for hand-built data file fixtures.
struct Bytes {
    std::vector<unsigned char> data;

    Bytes& Raw(const void* p, size_t n)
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
};

// One registered member of a record layout: `count` elements of `width` bytes (8 means
// a double), present in files whose version is above `above` and below `below`.
struct LayoutField {
    int width;
    int count = 1;
    int above = INT_MIN;
    int below = INT_MAX;
};

// The record block of a layout at a file version: the number of registered members, their
// values (from `values` by position in the layout, else 0), then the string count 0.
inline Bytes PlainBlock(const std::vector<LayoutField>& layout, int version,
                        const std::map<int, std::vector<double>>& values)
{
    Bytes members;
    int registered = 0;
    for (size_t i = 0; i < layout.size(); ++i) {
        const LayoutField& f = layout[i];
        if (version <= f.above || version >= f.below)
            continue;
        ++registered;
        auto found = values.find(static_cast<int>(i));
        for (int e = 0; e < f.count; ++e) {
            double v = 0;
            if (found != values.end() && !found->second.empty())
                v = found->second[std::min<size_t>(e, found->second.size() - 1)];
            switch (f.width) {
            case 1: members.I8(static_cast<int>(v)); break;
            case 2: members.I16(static_cast<int>(v)); break;
            case 4: members.I32(static_cast<int64_t>(v)); break;
            default: members.F64(v); break;
            }
        }
    }
    Bytes block;
    block.I32(registered).Add(members).I32(0);
    return block;
}

// A data file: the version, then the top record.
inline Bytes DataFileBytes(int version, const Bytes& record)
{
    Bytes file;
    file.I32(version).Add(record);
    return file;
}

inline std::vector<unsigned char> WithoutVersion(const std::vector<unsigned char>& file)
{
    return std::vector<unsigned char>(file.begin() + 4, file.end());
}
