#pragma once
#include "framework/CheckedVector.h"

#include <cstdint>

// Cell grids of stages and the world map: cells lie row by row at a power-of-two
// pitch, cell index = column + (row << exponent). Columns from the width up to the
// pitch exist and stay empty.

// exponent = number of halvings that take width - 1 to 0; pitch = 1 << exponent.
void CalcPitch(int32_t& pitch, int32_t& exponent, int32_t width);

// A cell by column and row.
struct CellPoint {
    int32_t x = 0;
    int32_t y = 0;
};

struct GridShape {
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 1;
    int32_t exponent = 0;

    // The shape of a grid of this size, its pitch from CalcPitch.
    static GridShape OfSize(int32_t width, int32_t height);

    int32_t CellCount() const { return pitch * height; }
    // The width and pitch agree (pitch = 1 << exponent, not below the width), the
    // size is not empty and the cell count fits in 32 bits.
    bool IsConsistent() const;
    bool Contains(int32_t column, int32_t row) const
    {
        return column >= 0 && column < width && row >= 0 && row < height;
    }
    // A stored cell index of a visible cell: inside the list and left of the width.
    bool ContainsIndex(int32_t index) const;
};

inline int32_t CellIndex(int32_t column, int32_t row, int32_t exponent)
{
    return column + (row << exponent);
}
inline int32_t CellColumn(int32_t index, int32_t pitch)
{
    return index & (pitch - 1);
}
inline int32_t CellRow(int32_t index, int32_t exponent)
{
    return index >> exponent;
}

inline bool GridShape::ContainsIndex(int32_t index) const
{
    return index >= 0 && index < CellCount() && CellColumn(index, pitch) < width;
}

// Where content moves when a grid changes size: new position = old position + shift.
// With `expandLeft` columns are added or lost at the left, else at the right; with
// `expandUp` rows at the top, else at the bottom.
struct ResizeShift {
    int32_t columns = 0;
    int32_t rows = 0;
};
ResizeShift ShiftOnResize(const GridShape& before, const GridShape& after, int32_t expandLeft, int32_t expandUp);

// The new place of an old cell, false when the resize cuts it off.
bool MapCellOnResize(const GridShape& before, const GridShape& after, int32_t expandLeft, int32_t expandUp,
                     int32_t& column, int32_t& row);

// Calls `carry(from, to)` with the old and new index of every cell below `count` in the
// old grid that both grids hold. `after` must be consistent; nothing is carried over
// from a `before` that is not.
template <typename Carry>
void ForEachCarriedCell(const GridShape& before, const GridShape& after, int32_t expandLeft, int32_t expandUp,
                        size_t count, Carry&& carry)
{
    int32_t rows = before.IsConsistent() ? before.height : 0;
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t column = 0; column < before.width; ++column) {
            int32_t from = CellIndex(column, row, before.exponent);
            int32_t newColumn = column, newRow = row;
            if (static_cast<size_t>(from) >= count ||
                !MapCellOnResize(before, after, expandLeft, expandUp, newColumn, newRow))
                continue;
            carry(static_cast<size_t>(from), static_cast<size_t>(CellIndex(newColumn, newRow, after.exponent)));
        }
    }
}

// Rebuilds `cells` (a list of `before`'s shape) at `after`'s shape: every cell that both
// grids hold is carried over to its new place, all others become `empty`.
template <typename T>
void ResizeCells(CheckedVector<T>& cells, const GridShape& before, const GridShape& after, int32_t expandLeft,
                 int32_t expandUp, const T& empty)
{
    CheckedVector<T> resized(static_cast<size_t>(after.CellCount()), empty);
    ForEachCarriedCell(before, after, expandLeft, expandUp, cells.size(),
                       [&](size_t from, size_t to) { resized[to] = cells[from]; });
    cells.swap(resized);
}
