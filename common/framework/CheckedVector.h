#pragma once
#include <cstdint>
#include <functional>
#include <iterator>
#include <list>
#include <string>
#include <vector>

// What a guarded access does after its report: each program sets how it closes
// (the game posts a close request to its main window, the editor destroys its frame).
using FatalCloseHook = std::function<void()>;
void SetFatalCloseHook(FatalCloseHook hook);
void RequestFatalClose();

// Writes "err V[p] ( n , s )" or "err L[p] ( n , s )" to both logs and asks the program to close.
void ReportBadIndex(char listKind, int32_t position, int32_t size, int32_t elementSize);
// The report line of a bad position whose close request is being handled, taken once
// by the close hook ("" when the request has another cause).
std::string TakeBadIndexReport();

// A vector whose access by position is guarded: a position outside the list is
// reported, the program is asked to close, and element 0 (or, on an empty list, a
// default element of the type) is returned so the current step can end safely.
template <typename T>
class CheckedVector : public std::vector<T> {
public:
    using std::vector<T>::vector;

    T& CheckedAt(int32_t position)
    {
        if (position >= 0 && static_cast<size_t>(position) < this->size())
            return (*this)[static_cast<size_t>(position)];
        ReportBadIndex('V', position, static_cast<int32_t>(this->size()), static_cast<int32_t>(sizeof(T)));
        if (this->empty())
            return DefaultElement();
        return this->front();
    }

    const T& CheckedAt(int32_t position) const
    {
        return const_cast<CheckedVector*>(this)->CheckedAt(position);
    }

    // Answers the element count.
    int32_t Fill(const T& value)
    {
        for (T& element : *this)
            element = value;
        return static_cast<int32_t>(this->size());
    }

    // Inserts `value` at `position` by moving the entries from there one place up;
    // the last entry drops out, so the size stays the same.
    void ShiftUp(int32_t position, const T& value)
    {
        if (position < 0 || static_cast<size_t>(position) >= this->size())
            return;
        for (size_t i = this->size() - 1; i > static_cast<size_t>(position); --i)
            (*this)[i] = (*this)[i - 1];
        (*this)[static_cast<size_t>(position)] = value;
    }

    static T& DefaultElement()
    {
        static T element{};
        return element;
    }
};

// Access to a linked list by position, with the same guard; a bad position returns a
// static default element of the type, built on first use.
template <typename T>
T& CheckedListAt(std::list<T>& list, int32_t position)
{
    if (position >= 0 && static_cast<size_t>(position) < list.size())
        return *std::next(list.begin(), position);
    ReportBadIndex('L', position, static_cast<int32_t>(list.size()), static_cast<int32_t>(sizeof(T)));
    static T element{};
    return element;
}
