#include "roundtrip/Roundtrip.h"

#include <cctype>

std::vector<RoundtripKind>& RoundtripKinds()
{
    static std::vector<RoundtripKind> kinds;
    return kinds;
}

bool SameFileName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool EndsWithNoCase(const std::string& name, const std::string& suffix)
{
    return name.size() >= suffix.size() && SameFileName(name.substr(name.size() - suffix.size()), suffix);
}
