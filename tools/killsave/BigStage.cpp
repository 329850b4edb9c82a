// big-stage IN OUT: run in a project folder; writes OUT, the stage IN grown to 512 x 512
// with a block in every cell outside the view the editor opens on (each cell's name its
// own, so the file is large and its save takes a while).
#include "data/Stage.h"
#include "data/StageGrid.h"
#include "framework/DataRecord.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: big-stage IN OUT\n");
        return 2;
    }
    SetDataVersion(kCurrentDataVersion, 0);
    cStage stage;
    if (stage.Load(argv[1]) != 1 || stage.SetSize(kMaxStageCells, kMaxStageCells, 0, 0) != 1) {
        std::fprintf(stderr, "%s: %s\n", argv[1], LastDataFileError().c_str());
        return 1;
    }
    int32_t heroColumn = -1, heroRow = -1;
    stage.FindHero(heroColumn, heroRow);
    const int32_t left = std::clamp(heroColumn - 10, 0, kMaxStageCells - 20);
    const int32_t top = std::clamp(heroRow - 7, 0, kMaxStageCells - 15);
    cEdBlock model;
    for (size_t i = 0; i < stage.BlockCells().size() && model.IsEmpty(); ++i)
        model = stage.BlockCells()[i];
    if (model.IsEmpty()) {
        std::fprintf(stderr, "%s: no block to copy\n", argv[1]);
        return 1;
    }
    for (int32_t row = 0; row < kMaxStageCells; ++row)
        for (int32_t column = 0; column < kMaxStageCells; ++column) {
            if (column >= left && column < left + 24 && row >= top && row < top + 18)
                continue;
            const size_t index = static_cast<size_t>(CellIndex(column, row, stage.m_nPitchShift));
            if (!stage.BlockCells()[index].IsEmpty())
                continue;
            cEdBlock& block = stage.BlockCells().Edit(index);
            block = model;
            block.m_strName = "cell " + std::to_string(row * kMaxStageCells + column);
        }
    if (stage.Save(argv[2]) != 1) {
        std::fprintf(stderr, "%s: %s\n", argv[2], LastDataFileError().c_str());
        return 1;
    }
    // An empty cell in that view, as a point of the view: where a click paints.
    for (int32_t row = top + 1; row < top + 13; ++row)
        for (int32_t column = left + 1; column < left + 18; ++column)
            if (stage.BlockCells()[static_cast<size_t>(CellIndex(column, row, stage.m_nPitchShift))].IsEmpty()) {
                std::printf("%d %d\n", (column - left) * 32 + 16, (row - top) * 32 + 16);
                return 0;
            }
    std::fprintf(stderr, "%s: no empty cell in view\n", argv[1]);
    return 1;
}
