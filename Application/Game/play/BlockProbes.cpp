/*
 * Finds which map cell counts when a character touches blocks, and whether a place is taken. The
 * cell probes sample points, ask each cell for its hit mode against the character's side and
 * return the index of the strongest. They return an index even when nothing was hit, so the caller
 * has to read that cell's hit mode again. The occupancy checks return 1 for a taken place and 0
 * for a free one.
 */
#include "play/BlockMap.h"
#include "play/BlockRect.h"
#include "play/CharaObj.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"

#include <cstdlib>

namespace {

// The shift rounds down for negative dots too: dot -1 lies in cell -1, where a division by 32
// would give 0.
int32_t CellOfDot(int32_t dot)
{
    return dot >> 5;
}

// Probes with size factors below 1 behave as size 1 (the floor probe would divide by 0).
int32_t ProbeSizeFactor(const cCharaObj& object)
{
    const int32_t factor = object.SizeFactor();
    return factor < 1 ? 1 : factor;
}

// The strongest of a row of probes along a horizontal line; on a tie the one nearer the
// middle wins.
struct RowChoice {
    // Lower than any hit mode, so the first probe is taken even when it offers 0.
    int32_t best = -1;
    int32_t distance = 0;
    int32_t cell = 0;

    void Offer(int32_t index, int32_t value, int32_t x, int32_t middle)
    {
        const int32_t d = std::abs(x - middle);
        if (value > best || (value == best && d < distance)) {
            best = value;
            distance = d;
            cell = index;
        }
    }
};

}  // namespace

// With a pitch shift of 5, column 3 in row 2 has the index 3 + 64 = 67.
int32_t BlockCellIndex(int32_t column, int32_t row)
{
    return column + (row << g_pPlayScene->m_ScrollX.m_nPitchShift);
}

// The edge must be exactly vertical or horizontal; anything else gives cell 0. Probes lie one base
// size less a dot apart: a base height of 32 and a size factor of 2 give offsets 0, 31 and 62. On
// a vertical edge a tie keeps the upper cell, on a horizontal one the cell nearer the middle.
int32_t PlayScene::FindHitCellOnEdge(const cCharaObj& object, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const int32_t probes = ProbeSizeFactor(object) + 1;
    const int32_t side = object.m_nSide;
    if (x1 == x2) {
        const int32_t column = CellOfDot(x1);
        int32_t best = -1;
        int32_t cell = 0;
        for (int32_t i = 0; i < probes; ++i) {
            const int32_t index = BlockCellIndex(column, CellOfDot(y1 + i * (object.m_nBaseHitH - 1)));
            const int32_t value = BlockMap.CheckedAt(index).HitModeFor(side);
            if (value > best) {
                best = value;
                cell = index;
            }
        }
        return cell;
    }
    if (y1 == y2) {
        const int32_t row = CellOfDot(y1);
        const int32_t middle = (x1 + x2) / 2;
        RowChoice choice;
        for (int32_t i = 0; i < probes; ++i) {
            const int32_t x = x1 + i * (object.m_nBaseHitW - 1);
            const int32_t index = BlockCellIndex(CellOfDot(x), row);
            choice.Offer(index, BlockMap.CheckedAt(index).HitModeFor(side), x, middle);
        }
        return choice.cell;
    }
    return 0;
}

int32_t PlayScene::FindFloorCell(const cCharaObj& object)
{
    const int32_t factor = ProbeSizeFactor(object);
    // The count is always odd, so one probe falls near the middle: factors 1 and 2 give 3 probes,
    // factor 3 gives 5.
    const int32_t probes = (factor & 1) ? factor + 2 : factor + 1;
    const int32_t step = object.m_nHitW / (probes - 1);
    const int32_t left = static_cast<int32_t>(object.m_dX);
    const int32_t right = static_cast<int32_t>(object.m_dRight);
    const int32_t row = CellOfDot(static_cast<int32_t>(object.m_dBottom));
    const int32_t middle = (left + right) / 2;
    RowChoice choice;
    for (int32_t i = 0; i < probes; ++i) {
        // The last probe takes the right edge itself, because the step is rounded down: a width of
        // 94 with 5 probes steps by 23 and would end at 92.
        const int32_t x = i == probes - 1 ? right : left + i * step;
        const int32_t index = BlockCellIndex(CellOfDot(x), row);
        choice.Offer(index, BlockMap.CheckedAt(index).HitModeFor(object.m_nSide), x, middle);
    }
    return choice.cell;
}

int32_t PlayScene::FindHitCellAtCorners(int32_t columnL, int32_t rowT, int32_t columnR, int32_t rowB, int32_t side)
{
    const int32_t corners[4] = {BlockCellIndex(columnL, rowT), BlockCellIndex(columnR, rowT),
                                BlockCellIndex(columnL, rowB), BlockCellIndex(columnR, rowB)};
    int32_t best = -1;
    int32_t cell = 0;
    for (int32_t index : corners) {
        const int32_t value = BlockMap.CheckedAt(index).HitModeFor(side);
        // Only a stronger block replaces the choice, so a tie keeps the earlier corner, upper
        // before lower and left before right.
        if (value > best) {
            best = value;
            cell = index;
        }
    }
    return cell;
}

int PlayScene::IsPlaceBlocked(const cCharaObj& chara)
{
    if (PassesBlocks(chara))
        return 0;
    // Reads the character's stored cell bounds, not its position, so these must be up to date
    // before the call.
    const int32_t cell = FindHitCellAtCorners(chara.m_nCellL, chara.m_nCellT, chara.m_nCellR, chara.m_nCellB, chara.m_nSide);
    if (BlockMap.CheckedAt(cell).HitModeFor(chara.m_nSide) != 0)
        return 1;
    return OverlapsOtherChara(chara, Charas);
}

int PlayScene::OverlapsOtherChara(const cCharaObj& chara, std::list<cNpcObj>& list)
{
    if (PassesBlocks(chara))
        return 0;
    const RectD rect = CharaRect(chara);
    return m_BlockCharaIndex.Visit(list, [&](const cNpcObj& other) {
        // The character's own id is skipped, since it may be in the list itself and would
        // otherwise block its own place.
        return !other.m_bDead && other.m_bActive && other.m_nId != chara.m_nId && RectsOverlap(CharaRect(other), rect);
    }) ? 1 : 0;
}

int PlayScene::IsCellOccupied(int32_t cell, int32_t column, int32_t row, const cEdShot& summon)
{
    // Column 2 spans 64 to 95.9, which leaves out dot 96, the start of the next column.
    const RectD cellRect{column * 32.0, row * 32.0, (column + 1) * 32 - 0.1, (row + 1) * 32 - 0.1};
    cBlockCell& block = BlockMap.CheckedAt(cell);
    auto blocks = [&](cCharaObj& object) {
        if (block.HitModeFor(object.m_nSide) == 0 || !RectsOverlap(CharaRect(object), cellRect))
            return false;
        // This mark is set on each object found in the cell, even when the summon's flags let it
        // go ahead, because the flag is tested after this call. A return of 1 ends the search, so
        // later objects stay unmarked.
        object.m_nModeChangeWait = 2;
        return true;
    };
    for (cHeroObj& hero : Player) {
        if (!hero.m_bDead && blocks(hero) && summon.m_bFailOnHero)
            return 1;
    }
    for (cNpcObj& chara : Charas) {
        if (!chara.m_bDead && chara.m_bActive && blocks(chara) && summon.m_bFailOnEnemy)
            return 1;
    }
    return 0;
}
