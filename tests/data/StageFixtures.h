#pragma once
#include "data/DefinitionFixtures.h"
#include "data/Palette.h"
#include "data/Stage.h"

#include <functional>

// A hero definition.
inline cEdChara Hero(int16_t graphic = 1, const std::string& name = "hero")
{
    cEdChara hero = Drawn<cEdChara>(graphic, name);
    hero.m_cControl = 0;
    return hero;
}

// Stage tests start from the definition tests' settings; the stage under test is the
// one that kind-2 inheritance refers to.
class StageTest : public DefinitionTest {
protected:
    // The bytes `write` puts into a data file after its version.
    static std::vector<unsigned char> Written(const std::function<void(DataFile&)>& write)
    {
        DataFile* file = OpenDataFileForWrite("piece.dat");
        EXPECT_NE(file, nullptr);
        if (!file)
            return {};
        write(*file);
        EXPECT_EQ(CloseDataFile(file), 1);
        return WithoutVersion(ReadBytes("piece.dat"));
    }

    // A small valid stage file: a hero, a block, an item, three variable names.
    static void SaveSmallStage(const char* name)
    {
        cStage stage;
        stage.PutCharaAt(2, 12, Hero());
        stage.BlockCells().Set(static_cast<size_t>(CellIndex(3, 14, stage.m_nPitchShift)), Drawn<cEdBlock>(4, "floor"));
        stage.ItemCells().Set(static_cast<size_t>(CellIndex(5, 10, stage.m_nPitchShift)), Drawn<cEdItem>(2, "coin"));
        stage.m_VarNames.resize(3);
        stage.m_VarNames[1].m_strName = "v1";
        ASSERT_EQ(stage.Save(name), 1);
    }

    // The same on a grid of 3 x 1 cells, which loads fast enough to try every length.
    static void SaveTinyStage(const char* name)
    {
        cStage stage;
        stage.SetSize(3, 1, 0, 0);
        stage.PutCharaAt(0, 0, Hero());
        stage.BlockCells().Set(1, Drawn<cEdBlock>(4, "floor"));
        stage.ItemCells().Set(2, Drawn<cEdItem>(2, "coin"));
        stage.m_VarNames.resize(3);
        stage.m_VarNames[1].m_strName = "v1";
        ASSERT_EQ(stage.Save(name), 1);
    }
};

inline std::vector<int> Cells(const CellLayer<cEdBlock>& cells, const cStage& stage)
{
    std::vector<int> graphics;
    for (int32_t row = 0; row < stage.m_nHeight; ++row)
        for (int32_t column = 0; column < stage.m_nWidth; ++column)
            graphics.push_back(cells[static_cast<size_t>(CellIndex(column, row, stage.m_nPitchShift))].m_wGraphic);
    return graphics;
}
