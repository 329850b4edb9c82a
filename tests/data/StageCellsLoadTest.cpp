#include "data/StageFixtures.h"

#include <gtest/gtest.h>

namespace {

// Two cells alike in every stored member, empty ones too.
template <typename T>
bool Alike(T& a, T& b)
{
    return a.IsEqual(b) == 1 && a.m_bbInherit == b.m_bbInherit && a.m_wCol == b.m_wCol && a.m_wRow == b.m_wRow &&
           a.m_conditions == b.m_conditions;
}

template <typename T>
void ExpectAlike(const CellLayer<T>& loaded, const CellLayer<T>& validated, const char* layer)
{
    ASSERT_EQ(loaded.size(), validated.size()) << layer;
    for (size_t i = 0; i < loaded.size(); ++i) {
        T a = loaded[i], b = validated[i];
        EXPECT_TRUE(Alike(a, b)) << layer << " cell " << i;
    }
}

} // namespace

// A stage loaded in editor form has every cell, filled or left empty by the file, as a
// whole validation pass over the grid leaves it.
TEST_F(StageTest, AnEditorLoadLeavesEveryCellAsAWholeValidationPassWould)
{
    cStage stage;
    stage.SetSize(40, 7, 0, 0);
    stage.PutCharaAt(2, 3, Hero());
    cEdChara enemy = Drawn<cEdChara>(5, "enemy");
    enemy.m_wAnimeSet = 3;  // outside the empty database: validation clears it
    stage.PutCharaAt(39, 6, enemy);
    cEdBlock block = Drawn<cEdBlock>(4, "floor");
    block.m_conditions.resize(1);
    stage.BlockCells().Set(static_cast<size_t>(CellIndex(39, 0, stage.m_nPitchShift)), block);
    stage.ItemCells().Set(static_cast<size_t>(CellIndex(0, 6, stage.m_nPitchShift)), Drawn<cEdItem>(2, "coin"));
    ASSERT_EQ(stage.Save("cells.vekm"), 1);

    cStage loaded;
    ASSERT_EQ(loaded.Load("cells.vekm"), 1);
    cStage validated = loaded;
    validated.Validate();
    ExpectAlike(loaded.BlockCells(), validated.BlockCells(), "block");
    ExpectAlike(loaded.CharaCells(), validated.CharaCells(), "chara");
    ExpectAlike(loaded.ItemCells(), validated.ItemCells(), "item");
    // An empty block cell loses the block type of a fresh definition.
    EXPECT_EQ(cEdBlock().m_cBlockType, 1);
    EXPECT_EQ(loaded.BlockCells()[1].m_cBlockType, 0);
    EXPECT_EQ(loaded.CharaCells()[static_cast<size_t>(CellIndex(39, 6, loaded.m_nPitchShift))].m_wAnimeSet, 0);
}
