#include "data/StageFixtures.h"

#include <algorithm>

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

// Forty blocks of three kinds in a 40 x 7 stage, one a column in row column % 7: a
// floor, the floor with another name (differs in the record block) and the floor with a
// condition (differs after the position).
void SaveBlocksOfThreeKinds(cStage& stage, const char* name)
{
    stage.SetSize(40, 7, 0, 0);
    stage.PutCharaAt(0, 0, Hero());
    const cEdBlock floor = Drawn<cEdBlock>(4, "floor");
    cEdBlock named = floor;
    named.m_strName = "floor2";
    cEdBlock conditioned = floor;
    conditioned.m_conditions.resize(1);
    const cEdBlock* kinds[] = {&floor, &named, &conditioned};
    for (int32_t column = 0; column < 40; ++column)
        stage.BlockCells().Edit(static_cast<size_t>(CellIndex(column, column % 7, stage.m_nPitchShift))) =
            *kinds[column % 3];
    ASSERT_EQ(stage.Save(name), 1);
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

// Cells stored alike but for their position are read into one record; cells that
// differ in the record block or after the position keep their own. Every cell reads as
// it was saved and the stage saves the bytes it read.
TEST_F(StageTest, CellsStoredAlikeButForThePositionShareOneRecord)
{
    cStage stage;
    SaveBlocksOfThreeKinds(stage, "alike.vekm");

    cStage loaded;
    ASSERT_EQ(loaded.Load("alike.vekm"), 1);
    size_t records = 0;
    loaded.BlockCells().ForEachHeldRecord([&records](const cEdBlock&) { ++records; });
    EXPECT_EQ(records, 3u);
    for (size_t i = 0; i < stage.BlockCells().size(); ++i) {
        EXPECT_TRUE(loaded.BlockCells()[i] == stage.BlockCells()[i]) << i;
        EXPECT_EQ(loaded.BlockCells()[i].m_strName, stage.BlockCells()[i].m_strName) << i;
    }
    ASSERT_EQ(loaded.Save("again.vekm"), 1);
    EXPECT_EQ(ReadBytes("again.vekm"), ReadBytes("alike.vekm"));
}

// The record block ahead of a definition's cell position is measured only when all of
// it is there.
TEST_F(StageTest, AStoredRecordBlockIsMeasuredOnlyWhenWhole)
{
    cEdBlock block = Drawn<cEdBlock>(4, "floor");
    const std::vector<unsigned char> whole = Written([&](DataFile& file) { block.Save(file); });
    const std::vector<unsigned char> stored = Written([&](DataFile& file) { block.DataRecord::Save(file); });
    ASSERT_GT(whole.size(), stored.size() + 4);
    cEdBlock probe;
    EXPECT_EQ(probe.StoredBlockBytes(whole.data(), whole.size()), stored.size());
    for (size_t cut = 0; cut < stored.size(); ++cut)
        EXPECT_EQ(probe.StoredBlockBytes(whole.data(), cut), 0u) << cut;
}

// The game reads blocks stored alike but for their position into one record, each entry
// keeping its own cell; every entry reads as the block saved there, and a game-form save
// writes the bytes it read.
TEST_F(StageTest, TheGameReadsBlocksStoredAlikeIntoOneRecordEachAtItsOwnCell)
{
    cStage stage;
    SaveBlocksOfThreeKinds(stage, "alike.vekm");
    cStage game(StageForm::Game);
    ASSERT_EQ(game.Load("alike.vekm"), 1) << LastDataFileError();
    EXPECT_EQ(game.m_Blocks.RecordCount(), 3u);
    ASSERT_EQ(game.m_Blocks.size(), 40u);
    // The file holds them in row-major order.
    size_t entry = 0;
    for (int32_t row = 0; row < 7; ++row)
        for (int32_t column = row; column < 40; column += 7, ++entry) {
            cEdBlock read = game.m_Blocks.At(entry);
            cEdBlock saved = stage.BlockCells()[static_cast<size_t>(CellIndex(column, row, stage.m_nPitchShift))];
            saved.m_wCol = static_cast<int16_t>(column);
            saved.m_wRow = static_cast<int16_t>(row);
            EXPECT_TRUE(Alike(read, saved)) << column << ", " << row;
            EXPECT_EQ(read.m_strName, saved.m_strName) << column << ", " << row;
        }
    ASSERT_EQ(game.Save("game.vekm"), 1);
    cStage again(StageForm::Game);
    ASSERT_EQ(again.Load("game.vekm"), 1);
    ASSERT_EQ(again.Save("game2.vekm"), 1);
    EXPECT_EQ(ReadBytes("game2.vekm"), ReadBytes("game.vekm"));
}

// Rows of blocks read in file order: a run; a block followed once by one kind and later
// by a kind alike in the record block but not after the position; names of two lengths;
// more kinds alike in the record block than one lookup keeps. Every cell reads as saved
// in both forms, and the editor saves the bytes it read.
TEST_F(StageTest, CellsThatRepeatEarlierOnesReadAsSavedInRunsAndPatterns)
{
    const cEdBlock floor = Drawn<cEdBlock>(4, "floor");
    std::vector<cEdBlock> kinds{floor, floor};
    kinds[1].m_strName = "a floor with a longer name";
    for (size_t conditions = 1; conditions <= 10; ++conditions) {
        kinds.push_back(floor);
        kinds.back().m_conditions.resize(conditions);
    }
    const std::vector<std::vector<size_t>> rows = {
        {0, 0, 0, 0},
        {0, 2, 0, 2, 0, 3, 0, 3},
        {0, 1, 0, 1, 1, 0},
        {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 2, 11, 3, 10},
    };
    cStage stage;
    stage.SetSize(14, static_cast<int32_t>(rows.size()), 0, 0);
    stage.PutCharaAt(13, 0, Hero());
    for (size_t row = 0; row < rows.size(); ++row)
        for (size_t column = 0; column < rows[row].size(); ++column)
            stage.BlockCells().Edit(static_cast<size_t>(CellIndex(static_cast<int32_t>(column),
                                                                  static_cast<int32_t>(row), stage.m_nPitchShift))) =
                kinds[rows[row][column]];
    ASSERT_EQ(stage.Save("runs.vekm"), 1);

    cStage loaded;
    ASSERT_EQ(loaded.Load("runs.vekm"), 1) << LastDataFileError();
    cStage game(StageForm::Game);
    ASSERT_EQ(game.Load("runs.vekm"), 1) << LastDataFileError();
    size_t entry = 0;
    for (size_t row = 0; row < rows.size(); ++row)
        for (size_t column = 0; column < rows[row].size(); ++column, ++entry) {
            const size_t cell =
                static_cast<size_t>(CellIndex(static_cast<int32_t>(column), static_cast<int32_t>(row), loaded.m_nPitchShift));
            cEdBlock saved = stage.BlockCells()[cell];
            cEdBlock read = loaded.BlockCells()[cell];
            EXPECT_TRUE(read == saved) << "editor " << column << ", " << row;
            EXPECT_EQ(read.m_strName, saved.m_strName) << "editor " << column << ", " << row;
            saved.m_wCol = static_cast<int16_t>(column);
            saved.m_wRow = static_cast<int16_t>(row);
            ASSERT_LT(entry, game.m_Blocks.size());
            read = game.m_Blocks.At(entry);
            EXPECT_TRUE(Alike(read, saved)) << "game " << column << ", " << row;
            EXPECT_EQ(read.m_strName, saved.m_strName) << "game " << column << ", " << row;
        }
    EXPECT_EQ(entry, game.m_Blocks.size());
    ASSERT_EQ(loaded.Save("again.vekm"), 1);
    EXPECT_EQ(ReadBytes("again.vekm"), ReadBytes("runs.vekm"));
}

// Characters alike, each carrying the item in its cell, are stored with the item's
// position among the items written: they still share one record in the editor, the
// editor saves the bytes it read, and the game reads each one's own item.
TEST_F(StageTest, CharactersCarryingItemsAlikeShareOneRecord)
{
    cStage stage;
    stage.SetSize(12, 3, 0, 0);
    stage.PutCharaAt(11, 2, Hero());
    const cEdChara carrier = Drawn<cEdChara>(5, "carrier");
    ASSERT_EQ(carrier.m_bCarryItem, 1);
    for (int32_t row = 0; row < 2; ++row)
        for (int32_t column = 0; column < 12; ++column) {
            const auto cell = static_cast<size_t>(CellIndex(column, row, stage.m_nPitchShift));
            stage.CharaCells().Set(cell, carrier);
            stage.ItemCells().Set(cell, Drawn<cEdItem>(2, "coin"));
        }
    ASSERT_EQ(stage.Save("carriers.vekm"), 1);

    cStage loaded;
    ASSERT_EQ(loaded.Load("carriers.vekm"), 1) << LastDataFileError();
    size_t records = 0;
    loaded.CharaCells().ForEachHeldRecord([&records](const cEdChara&) { ++records; });
    EXPECT_EQ(records, 2u);  // the carriers' and the hero's
    ASSERT_EQ(loaded.Save("again.vekm"), 1);
    EXPECT_EQ(ReadBytes("again.vekm"), ReadBytes("carriers.vekm"));

    // The game shares them too, each entry with its own cell and carried item, and
    // writes them back so.
    cStage game(StageForm::Game);
    ASSERT_EQ(game.Load("carriers.vekm"), 1) << LastDataFileError();
    ASSERT_EQ(game.Save("game.vekm"), 1) << LastDataFileError();
    cStage again(StageForm::Game);
    ASSERT_EQ(again.Load("game.vekm"), 1) << LastDataFileError();
    for (const cStage* form : {&game, &again}) {
        EXPECT_EQ(form->m_Charas.RecordCount(), 2u);
        EXPECT_EQ(form->m_Items.RecordCount(), 1u);
        ASSERT_EQ(form->m_Charas.size(), 25u);
        ASSERT_EQ(form->m_Items.size(), 24u);
        for (size_t i = 0; i < 24; ++i) {
            const cEdChara chara = form->m_Charas[i];
            EXPECT_EQ(chara.m_nCarriedItem, static_cast<int32_t>(i)) << i;
            EXPECT_EQ(chara.m_wCol, static_cast<int16_t>(i % 12)) << i;
            EXPECT_EQ(chara.m_wRow, static_cast<int16_t>(i / 12)) << i;
            EXPECT_EQ(chara.m_strName, "carrier");
            EXPECT_EQ(form->m_Items[i].m_wCol, static_cast<int16_t>(i % 12)) << i;
        }
        EXPECT_EQ(form->FindHeroIndex(), 24);
    }
}

// A stage of 20,000 blocks unlike each other, then the same 20,000 again in the same
// order: each repeat finds the record read long before, in both forms, and reads as saved.
TEST_F(StageTest, CellsThatRepeatCellsReadLongBeforeShareTheirRecords)
{
    constexpr int32_t kColumns = 200, kRows = 200;
    cStage stage;
    stage.SetSize(kColumns, kRows, 0, 0);
    stage.PutCharaAt(0, 0, Hero());
    for (int32_t row = 0; row < kRows; ++row)
        for (int32_t column = 0; column < kColumns; ++column) {
            const int32_t kind = (row % (kRows / 2)) * kColumns + column;
            cEdBlock& block = stage.BlockCells().Edit(static_cast<size_t>(CellIndex(column, row, stage.m_nPitchShift)));
            block = Drawn<cEdBlock>(4, ("block " + std::to_string(kind)).c_str());
            block.m_nActionX = kind;
        }
    ASSERT_EQ(stage.Save("twice.vekm"), 1);

    cStage loaded;
    ASSERT_EQ(loaded.Load("twice.vekm"), 1) << LastDataFileError();
    size_t records = 0;
    loaded.BlockCells().ForEachHeldRecord([&records](const cEdBlock&) { ++records; });
    EXPECT_EQ(records, size_t{kColumns * kRows / 2});
    cStage game(StageForm::Game);
    ASSERT_EQ(game.Load("twice.vekm"), 1) << LastDataFileError();
    EXPECT_EQ(game.m_Blocks.RecordCount(), size_t{kColumns * kRows / 2});
    for (int32_t row : {0, kRows / 2 - 1, kRows / 2, kRows - 1})
        for (int32_t column : {0, kColumns - 1}) {
            const size_t cell = static_cast<size_t>(CellIndex(column, row, stage.m_nPitchShift));
            EXPECT_TRUE(loaded.BlockCells()[cell] == stage.BlockCells()[cell]) << column << ", " << row;
            EXPECT_EQ(loaded.BlockCells()[cell].m_strName, stage.BlockCells()[cell].m_strName);
            const cEdBlock read = game.m_Blocks.At(static_cast<size_t>(row * kColumns + column));
            EXPECT_EQ(read.m_strName, stage.BlockCells()[cell].m_strName);
            EXPECT_EQ(read.m_wCol, column);
            EXPECT_EQ(read.m_wRow, row);
        }
    ASSERT_EQ(loaded.Save("again.vekm"), 1);
    EXPECT_EQ(ReadBytes("again.vekm"), ReadBytes("twice.vekm"));
}

// A file that gives a cell twice (no editor writes one; other tools and damage can):
// blocks X, Y, X at cells 0, 1, 2 with the second entry's index made 0. The later entry
// replaces cell 0 alone; cell 2 still reads as its own bytes say, in both forms.
TEST_F(StageTest, ACellGivenTwiceTakesTheLaterEntryAndNoOtherCellChanges)
{
    cStage stage;
    stage.PutCharaAt(0, 1, Hero());
    cEdBlock x = Drawn<cEdBlock>(4, "x");
    const cEdBlock y = Drawn<cEdBlock>(5, "y");
    stage.BlockCells().Set(0, x);
    stage.BlockCells().Set(1, y);
    stage.BlockCells().Set(2, x);
    ASSERT_EQ(stage.Save("twice.vekm"), 1);
    std::vector<unsigned char> bytes = ReadBytes("twice.vekm");
    // The block list: its count, then cell index 0 and X at column 0, row 0.
    const std::vector<unsigned char> first = Written([&](DataFile& file) {
        file.WriteInt32(3);
        file.WriteInt32(0);
        x.Save(file);
    });
    const auto at = std::search(bytes.begin(), bytes.end(), first.begin(), first.end());
    ASSERT_NE(at, bytes.end());
    const auto second = static_cast<size_t>(at - bytes.begin()) + first.size();
    ASSERT_EQ(bytes[second], 1);
    bytes[second] = 0;
    WriteBytes("twice.vekm", bytes);

    cStage editor;
    ASSERT_EQ(editor.Load("twice.vekm"), 1) << LastDataFileError();
    EXPECT_EQ(editor.BlockCells()[0].m_strName, "y");
    EXPECT_EQ(editor.BlockCells()[0].m_wGraphic, 5);
    EXPECT_TRUE(editor.BlockCells()[1].IsEmpty());
    EXPECT_EQ(editor.BlockCells()[2].m_strName, "x");
    EXPECT_EQ(editor.BlockCells()[2].m_wGraphic, 4);

    cStage game(StageForm::Game);
    ASSERT_EQ(game.Load("twice.vekm"), 1) << LastDataFileError();
    ASSERT_EQ(game.m_Blocks.size(), 3u);
    const char* names[] = {"x", "y", "x"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(game.m_Blocks[i].m_strName, names[i]) << i;
        EXPECT_EQ(game.m_Blocks[i].m_wCol, static_cast<int16_t>(i)) << i;
    }
}

// A layer whose first 66,048 cells all differ, more than the table of cells read keeps,
// then 87,552 cells of one floor: the floor still shares one record in both forms, also
// where the file is parsed while it is read.
TEST_F(StageTest, CellsAfterManyDistinctOnesStillShareTheirRecords)
{
    constexpr int32_t kColumns = 512, kRows = 300, kDistinct = 66048;
    cStage stage;
    stage.SetSize(kColumns, kRows, 0, 0);
    stage.PutCharaAt(0, 0, Hero());
    const cEdBlock floor = Drawn<cEdBlock>(4, "floor");
    for (int32_t i = 0; i < kColumns * kRows; ++i) {
        const auto cell = static_cast<size_t>(CellIndex(i % kColumns, i / kColumns, stage.m_nPitchShift));
        if (i >= kDistinct) {
            stage.BlockCells().Set(cell, floor);
            continue;
        }
        cEdBlock& block = stage.BlockCells().Edit(cell);
        block.m_wGraphic = 4;
        block.m_nActionX = i;
    }
    ASSERT_EQ(stage.Save("many.vekm"), 1);
    // A file read on a thread while it is parsed; the same with the file read no further
    // than the parse asks, so that cells lie across the end of what is in.
    constexpr size_t kApart = size_t{8} << 20;
    ASSERT_GE(ReadBytes("many.vekm").size(), kApart);
    for (const bool held : {false, true}) {
        ReadApartForTests(kApart, held);
        cStage loaded;
        ASSERT_EQ(loaded.Load("many.vekm"), 1) << LastDataFileError();
        size_t records = 0;
        loaded.BlockCells().ForEachHeldRecord([&records](const cEdBlock&) { ++records; });
        EXPECT_EQ(records, size_t{kDistinct + 1}) << held;
        const auto last = static_cast<size_t>(CellIndex(kColumns - 1, kRows - 1, loaded.m_nPitchShift));
        EXPECT_EQ(loaded.BlockCells()[last].m_strName, "floor");
        const auto distinct = static_cast<size_t>(CellIndex((kDistinct - 1) % kColumns, (kDistinct - 1) / kColumns,
                                                            loaded.m_nPitchShift));
        EXPECT_EQ(loaded.BlockCells()[distinct].m_nActionX, kDistinct - 1);
        cStage game(StageForm::Game);
        ASSERT_EQ(game.Load("many.vekm"), 1) << LastDataFileError();
        ReadApartForTests(0, false);
        EXPECT_EQ(game.m_Blocks.RecordCount(), size_t{kDistinct + 1}) << held;
        EXPECT_EQ(game.m_Blocks.At(kColumns * kRows - 1).m_strName, "floor");
        if (held) {
            ASSERT_EQ(loaded.Save("again.vekm"), 1);
            EXPECT_EQ(ReadBytes("again.vekm"), ReadBytes("many.vekm"));
        }
    }
}

// The same cells saved from records that many cells share (as a fill places them) and
// from records of their own: the same bytes, each cell's position and carried item
// included. A stage whose every cell differs saves the bytes it read.
TEST_F(StageTest, CellsSharingRecordsSaveAsCellsWithRecordsOfTheirOwn)
{
    const cEdBlock blocks[] = {Drawn<cEdBlock>(4, "floor"), Drawn<cEdBlock>(6, "wall"), Drawn<cEdBlock>(7, "")};
    const cEdChara carrier = Drawn<cEdChara>(5, "carrier");
    const cEdItem coin = Drawn<cEdItem>(2, "coin");
    auto build = [&](cStage& stage, bool shared) {
        stage.SetSize(24, 16, 0, 0);
        stage.PutCharaAt(23, 15, Hero());
        CellLayer<cEdBlock>::Batch blockFill(stage.BlockCells());
        CellLayer<cEdChara>::Batch charaFill(stage.CharaCells());
        CellLayer<cEdItem>::Batch itemFill(stage.ItemCells());
        for (int32_t row = 0; row < 15; ++row)
            for (int32_t column = 0; column < 24; ++column) {
                const auto cell = static_cast<size_t>(CellIndex(column, row, stage.m_nPitchShift));
                const cEdBlock& block = blocks[(column + row) % 3];
                const bool chara = (column + 2 * row) % 3 == 0, item = (column * row) % 4 == 1;
                if (shared) {
                    blockFill.Set(cell, block);
                    if (chara)
                        charaFill.Set(cell, carrier);
                    if (item)
                        itemFill.Set(cell, coin);
                    continue;
                }
                stage.BlockCells().Edit(cell) = block;
                if (chara)
                    stage.CharaCells().Edit(cell) = carrier;
                if (item)
                    stage.ItemCells().Edit(cell) = coin;
            }
    };
    cStage shared, own;
    build(shared, true);
    build(own, false);
    size_t records = 0;
    shared.BlockCells().ForEachHeldRecord([&records](const cEdBlock&) { ++records; });
    ASSERT_EQ(records, 3u);
    ASSERT_EQ(shared.Save("shared.vekm"), 1);
    ASSERT_EQ(own.Save("own.vekm"), 1);
    EXPECT_EQ(ReadBytes("shared.vekm"), ReadBytes("own.vekm"));

    cStage distinct;
    distinct.SetSize(24, 16, 0, 0);
    distinct.PutCharaAt(23, 15, Hero());
    for (int32_t i = 0; i < 24 * 16; ++i) {
        const auto cell = static_cast<size_t>(CellIndex(i % 24, i / 24, distinct.m_nPitchShift));
        distinct.BlockCells().Edit(cell) = Drawn<cEdBlock>(4, "block " + std::to_string(i));
        if (i % 2)
            distinct.CharaCells().Edit(cell) = Drawn<cEdChara>(5, "chara " + std::to_string(i));
    }
    ASSERT_EQ(distinct.Save("distinct.vekm"), 1);
    cStage loaded;
    ASSERT_EQ(loaded.Load("distinct.vekm"), 1) << LastDataFileError();
    ASSERT_EQ(loaded.Save("again.vekm"), 1);
    EXPECT_EQ(ReadBytes("again.vekm"), ReadBytes("distinct.vekm"));
}

// An entry replaced takes a record of its own once; replaced again, it overwrites that
// record, and the entries that shared its first record keep it.
TEST_F(StageTest, AnEntryReplacedAgainAndAgainTakesNoMoreRecords)
{
    PlacedList<cEdChara> list;
    const uint32_t enemy = list.AddRecord(Drawn<cEdChara>(5, "enemy"));
    list.Append(enemy, 0, 0);
    list.Append(enemy, 1, 0);
    list.push_back(Hero());
    for (int16_t i = 0; i < 100; ++i) {
        cEdChara changed = list.At(0);
        changed.m_wRow = i;
        list.Replace(0, changed);
        cEdChara hero = list.At(2);
        hero.m_wCol = i;
        list.Replace(2, hero);
    }
    EXPECT_EQ(list.RecordCount(), 3u);
    EXPECT_EQ(list.At(0).m_wRow, 99);
    EXPECT_EQ(list.At(1).m_wRow, 0);
    EXPECT_EQ(list.At(1).m_strName, "enemy");
    EXPECT_EQ(list.At(2).m_wCol, 99);
    EXPECT_EQ(list.At(2).m_strName, "hero");
}
