#include "data/StageFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

cEdBlock Named(int16_t graphic, const char* name)
{
    cEdBlock block;
    block.m_wGraphic = graphic;
    block.m_strName = name;
    return block;
}

// The records the cells hold, each once; the layer's own count of them agrees.
template <typename T>
size_t RecordCount(const CellLayer<T>& cells)
{
    size_t count = 0;
    cells.ForEachHeldRecord([&count](const T&) { ++count; });
    EXPECT_EQ(cells.HeldRecordCount(), count);
    return count;
}

std::vector<std::string> Names(const CellLayer<cEdBlock>& cells)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < cells.size(); ++i)
        names.push_back(cells[i].m_strName);
    return names;
}

CellLayer<cEdBlock> Filled(size_t count, const cEdBlock& block)
{
    CellLayer<cEdBlock> cells;
    cells.Assign(count, cEdBlock());
    for (size_t i = 0; i < count; ++i)
        cells.Set(i, block);
    return cells;
}

} // namespace

// Cells set alike hold one record; each way of changing one cell changes that cell
// alone, and a copy changes apart from the original.
TEST(SharedCells, CellsSetAlikeShareOneRecordThatAChangeToOneCellLeavesAlone)
{
    CellLayer<cEdBlock> cells = Filled(8, Named(4, "floor"));
    EXPECT_EQ(cells.HeldCount(), 8u);
    EXPECT_EQ(RecordCount(cells), 1u);

    cells.Edit(1).m_strName = "edited";
    cells.Edit(2).m_strName = "recorded";
    cells.Set(3, Named(5, "set"));
    cells.Clear(4);
    CellLayer<cEdBlock> copy = cells;
    copy.Edit(0).m_strName = "copy";
    copy.Edit(5).m_strName = "copy";

    const std::vector<std::string> expected = {"floor", "edited", "recorded", "set", "", "floor", "floor", "floor"};
    EXPECT_EQ(Names(cells), expected);
    EXPECT_EQ(cells.HeldCount(), 7u);
    EXPECT_EQ(RecordCount(cells), 4u);
    EXPECT_EQ(copy[0].m_strName, "copy");
    EXPECT_EQ(copy[5].m_strName, "copy");
    EXPECT_EQ(copy[6].m_strName, "floor");
    EXPECT_EQ(RecordCount(copy), 6u);
}

// A record with exactly one other holder, a cell or a step, is copied before a cell
// holding it changes: the other holder keeps it as it was.
TEST(SharedCells, AnEditLeavesTheOneOtherHolderOfTheRecordAlone)
{
    const cEdBlock floor = Named(4, "floor");
    struct Case {
        const char* holders;
        // Cell 0 and one other holder of its record; the step, when that holder is one.
        std::function<std::shared_ptr<CellChanges<cEdBlock>>(CellLayer<cEdBlock>&)> build;
    };
    const Case cases[] = {
        {"two cells set alike", [&](CellLayer<cEdBlock>& cells) {
             cells.Set(0, floor);
             cells.Set(1, floor);
             return nullptr;
         }},
        {"two cells of a batch", [&](CellLayer<cEdBlock>& cells) {
             CellLayer<cEdBlock>::Batch batch(cells);
             batch.Set(0, floor);
             batch.Set(1, floor);
             return nullptr;
         }},
        {"two cells loaded", [&](CellLayer<cEdBlock>& cells) {
             cells.Share(1, cells.Put(0, floor).first);
             return nullptr;
         }},
        {"a cell and a step", [&](CellLayer<cEdBlock>& cells) {
             cells.Set(0, floor);
             auto changes = std::make_shared<CellChanges<cEdBlock>>();
             cells.RecordInto(0, changes);
             cells.Set(0, floor);  // noted, the same record kept
             return changes;
         }},
    };
    for (const Case& c : cases) {
        CellLayer<cEdBlock> cells;
        cells.Assign(2, cEdBlock());
        const auto changes = c.build(cells);
        cells.Edit(0).m_strName = "edited";
        EXPECT_EQ(cells[0].m_strName, "edited") << c.holders;
        if (!changes) {
            EXPECT_EQ(cells[1].m_strName, "floor") << c.holders;
            continue;
        }
        cells.RecordInto(0, nullptr);
        cells.Restore(*changes);
        EXPECT_EQ(cells[0].m_strName, "floor") << c.holders;
    }
}

// A change made to the records of the cells reaches a step only where the step's cell
// still holds it: what the step restores is the record as it was.
TEST(SharedCells, ARecordAStepSharesWithCellsChangesForTheCellsOnly)
{
    CellLayer<cEdBlock> cells = Filled(4, Named(4, "floor"));
    auto changes = std::make_shared<CellChanges<cEdBlock>>();
    cells.RecordInto(0, changes);
    cells.Set(0, Named(7, "wall"));
    cells.RecordInto(0, nullptr);

    cells.ForEachHeldRecord([](cEdBlock& block) { block.m_strName += "+"; });
    EXPECT_EQ(Names(cells), (std::vector<std::string>{"wall+", "floor+", "floor+", "floor+"}));
    EXPECT_EQ(RecordCount(cells), 2u);

    cells.Restore(*changes);
    EXPECT_EQ(Names(cells), (std::vector<std::string>{"floor", "floor+", "floor+", "floor+"}));
}

// A step taken before the layer was built again (a new stage size, a new layer) still
// restores its cells, and goes on noting changes after the rebuild.
TEST(SharedCells, AStepTakenBeforeTheLayerWasRebuiltStillRestores)
{
    for (const bool resized : {false, true}) {
        CellLayer<cEdBlock> cells = Filled(4, Named(4, "floor"));
        auto changes = std::make_shared<CellChanges<cEdBlock>>();
        cells.RecordInto(0, changes);
        cells.Set(0, Named(7, "wall"));
        if (resized) {
            const GridShape shape = GridShape::OfSize(4, 1);
            cells.Resize(shape, shape, 0, 0);
        } else {
            const CellLayer<cEdBlock> rebuilt = cells;
            cells.Assign(4, cEdBlock());
            for (size_t i = 0; i < 4; ++i)
                cells.Set(i, rebuilt[i]);
        }
        cells.RecordInto(0, changes);
        cells.Set(1, Named(8, "roof"));
        cells.Set(0, Named(9, "door"));
        cells.RecordInto(0, nullptr);
        EXPECT_EQ(Names(cells), (std::vector<std::string>{"door", "roof", "floor", "floor"})) << resized;
        cells.Restore(*changes);
        EXPECT_EQ(Names(cells), (std::vector<std::string>{"floor", "floor", "floor", "floor"})) << resized;
        EXPECT_GE(RecordCount(cells), 1u) << resized;
    }
}

// A batch sets what Set sets, one record a value however the values alternate; a step
// restores what the cells held; once it ends, its records are the cells' alone.
TEST(SharedCells, ABatchSetsAsSetWithOneRecordAValue)
{
    CellLayer<cEdBlock> cells = Filled(8, Named(4, "floor"));
    cells.Set(7, Named(6, "door"));
    auto changes = std::make_shared<CellChanges<cEdBlock>>();
    cells.RecordInto(0, changes);
    const cEdBlock wall = Named(7, "wall"), roof = Named(8, "roof"), gate = Named(9, "gate"), empty;
    {
        CellLayer<cEdBlock>::Batch batch(cells);
        for (size_t i = 0; i < 6; ++i)
            batch.Set(i, i % 2 ? roof : wall);
        batch.Set(6, empty);
        batch.Set(7, gate);
        batch.Set(4, wall);
    }
    cells.RecordInto(0, nullptr);
    EXPECT_EQ(Names(cells), (std::vector<std::string>{"wall", "roof", "wall", "roof", "wall", "roof", "", "gate"}));
    EXPECT_EQ(RecordCount(cells), 3u);

    const cEdBlock* own = cells.Shared(7);
    cells.Edit(7).m_strName = "gate+";
    EXPECT_EQ(cells.Shared(7), own) << "a record one cell holds changes in place";

    cells.Restore(*changes);
    EXPECT_EQ(Names(cells), (std::vector<std::string>{"floor", "floor", "floor", "floor", "floor", "floor", "floor",
                                                      "door"}));
}

// What a batch reads follows the cells as it sets them, also where a record compared
// before was the cell's own and the cell then took another value.
TEST(SharedCells, ABatchReadsTheCellsAsTheyAreNow)
{
    CellLayer<cEdBlock> cells;
    cells.Assign(4, cEdBlock());
    cells.Set(0, Named(4, "floor"));
    cells.Set(1, Named(5, "wall"));
    const cEdBlock floor = Named(4, "floor"), roof = Named(8, "roof");
    CellLayer<cEdBlock>::Batch batch(cells);
    struct Case {
        size_t cell;
        bool reads;
    };
    for (const Case& at : {Case{0, true}, Case{1, false}, Case{2, false}})
        EXPECT_EQ(batch.Reads(at.cell, floor), at.reads) << at.cell;
    batch.Set(0, roof);
    batch.Set(1, roof);
    batch.Set(2, floor);
    for (const Case& at : {Case{0, false}, Case{1, false}, Case{2, true}, Case{3, false}})
        EXPECT_EQ(batch.Reads(at.cell, floor), at.reads) << at.cell;
    EXPECT_TRUE(batch.Reads(1, roof)) << "another value, compared as it is";
}
