/*
 * Computes the shape of cell grids and follows single cells through a resize. A shape gets its
 * pitch and exponent from the width alone, and MapCellOnResize turns the difference of two shapes
 * into a shift and tests the cell against both.
 */
#include "data/StageGrid.h"

void CalcPitch(int32_t& pitch, int32_t& exponent, int32_t width)
{
    exponent = 0;
    // Starting at width - 1 lets a power of two be its own pitch: 16 takes four halvings (15, 7,
    // 3, 1) and gives pitch 16, while 17 takes five and gives 32.
    for (int32_t rest = width - 1; rest > 0; rest /= 2)
        ++exponent;
    pitch = 1 << exponent;
}

GridShape GridShape::OfSize(int32_t width, int32_t height)
{
    GridShape shape;
    shape.width = width;
    shape.height = height;
    CalcPitch(shape.pitch, shape.exponent, width);
    return shape;
}

bool GridShape::IsConsistent() const
{
    // The exponent's range is tested before 1 is shifted by it, as a shift by a negative or too
    // large count is undefined.
    if (width < 1 || height < 1 || exponent < 0 || exponent > 30 || pitch != (1 << exponent) || pitch < width)
        return false;
    return static_cast<int64_t>(pitch) * height <= INT32_MAX;
}

ResizeShift ShiftOnResize(const GridShape& before, const GridShape& after, int32_t expandLeft, int32_t expandUp)
{
    ResizeShift shift;
    if (expandLeft == 1)
        shift.columns = after.width - before.width;
    if (expandUp == 1)
        shift.rows = after.height - before.height;
    return shift;
}

bool MapCellOnResize(const GridShape& before, const GridShape& after, int32_t expandLeft, int32_t expandUp,
                     int32_t& column, int32_t& row)
{
    if (!before.Contains(column, row))
        return false;
    ResizeShift shift = ShiftOnResize(before, after, expandLeft, expandUp);
    int32_t newColumn = column + shift.columns;
    int32_t newRow = row + shift.rows;
    if (!after.Contains(newColumn, newRow))
        return false;
    // The caller's column and row change only on success.
    column = newColumn;
    row = newRow;
    return true;
}
