#pragma once
#include "support/Bytes.h"
#include "support/TempDir.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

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
