#pragma once
#include "framework/CheckedVector.h"
#include "framework/ShiftJis.h"

#include <string>

// Texts of the tests are written in UTF-8; the code under test works in Shift-JIS.
inline std::string U(const std::string& sjis)
{
    return SjisToUtf8(sjis);
}

inline std::string S(const std::string& utf8)
{
    return Utf8ToSjis(utf8);
}

// Counts the guarded-access reports while it lives.
class GuardCounter {
public:
    GuardCounter()
    {
        SetFatalCloseHook([this] { ++count_; });
    }
    ~GuardCounter() { SetFatalCloseHook(nullptr); }
    GuardCounter(const GuardCounter&) = delete;
    GuardCounter& operator=(const GuardCounter&) = delete;

    int Count() const { return count_; }

private:
    int count_ = 0;
};
