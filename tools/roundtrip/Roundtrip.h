#pragma once
#include "framework/DataRecord.h"
#include "framework/Path.h"

#include <string>
#include <vector>

// One kind of project file that pellicor-roundtrip can read and write again.
struct RoundtripKind {
    const char* description;
    // True when a file of this name (the last path component) is of this kind.
    bool (*matches)(const std::string& fileName);
    // Reads `in` and writes `out`; on failure returns false with a reason naming the file
    // and writes nothing.
    bool (*run)(const std::string& in, const std::string& out, std::string& error);
};

std::vector<RoundtripKind>& RoundtripKinds();

struct RoundtripRegistrar {
    explicit RoundtripRegistrar(const RoundtripKind& kind) { RoundtripKinds().push_back(kind); }
};

// Reads `in` into a new record of type T and writes it to `out` (the run of most kinds).
template <typename T>
bool RoundtripRecord(const std::string& in, const std::string& out, std::string& error)
{
    T record;
    if (!record.Load(in.c_str()) || !record.Save(out.c_str())) {
        error = LastDataFileError();
        return false;
    }
    return true;
}

// True when `fileName` ends with `suffix` (such as ".vekm_") and three digits.
inline bool HasVersionedSuffix(const std::string& fileName, const std::string& suffix)
{
    if (fileName.size() < suffix.size() + 3)
        return false;
    const size_t digits = fileName.size() - 3;
    for (size_t i = digits; i < fileName.size(); ++i)
        if (fileName[i] < '0' || fileName[i] > '9')
            return false;
    return EndsWithNoCase(fileName.substr(0, digits), suffix);
}

// File names of a kind compare without regard to ASCII case.
inline bool SameFileName(const std::string& a, const std::string& b)
{
    return EqualsNoCase(a, b);
}
