#include "globals/GameGlobals.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"
#include "play/StageRun.h"

#include <algorithm>
#include <cmath>

namespace {

bool RectsOverlap(const RectD& a, const RectD& b)
{
    return a.left <= b.right && a.right >= b.left && a.top <= b.bottom && a.bottom >= b.top;
}

RectD RectOf(const cFieldObj& obj)
{
    return RectD{obj.m_dX, obj.m_dY, obj.m_dRight, obj.m_dBottom};
}

// A flyer that passes through blocks is never in the way.
bool PassesBlocks(const cCharaObj& chara)
{
    return chara.m_Def.m_cFlight != 0 && chara.m_cBlockHit == 0;
}

// Moves the hero's record of who targets it from `from` to `to` (null: drops it).
void RetargetHeroRecord(cCharaObj* from, cCharaObj* to)
{
    if (Player.empty())
        return;
    auto& list = Player.front().m_vTargetedBy;
    auto it = std::find(list.begin(), list.end(), from);
    if (it == list.end())
        return;
    if (to != nullptr && std::find(list.begin(), list.end(), to) == list.end())
        *it = to;
    else
        list.erase(it);
}

}  // namespace

int32_t PlayScene::FindHitCellAtCorners(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t side)
{
    const int32_t shift = m_ScrollX.m_nPitchShift;
    const int32_t corners[4][2] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
    int32_t best = 0;
    int32_t bestValue = -1;
    for (const auto& corner : corners) {
        const int32_t index = corner[0] + (corner[1] << shift);
        const int32_t value = static_cast<int8_t>(BlockMap.CheckedAt(index).HitModeFor(side));
        if (value > bestValue) {
            best = index;
            bestValue = value;
        }
    }
    return best;
}

int PlayScene::IsPlaceBlocked(cCharaObj& chara)
{
    if (PassesBlocks(chara))
        return 0;
    const int32_t cell = FindHitCellAtCorners(chara.m_nCellL, chara.m_nCellT, chara.m_nCellR, chara.m_nCellB,
                                              chara.m_nSide);
    if (BlockMap.CheckedAt(cell).HitModeFor(chara.m_nSide) != 0)
        return 1;
    return OverlapsOtherChara(chara, Charas);
}

int PlayScene::OverlapsOtherChara(cCharaObj& chara, std::list<cNpcObj>& charas)
{
    if (PassesBlocks(chara))
        return 0;
    const RectD own = RectOf(chara);
    for (const cNpcObj& other : charas) {
        if (other.IsBlockChara() && !other.m_bDead && other.m_bActive && other.m_nId != chara.m_nId &&
            RectsOverlap(RectOf(other), own))
            return 1;
    }
    return 0;
}

int PlayScene::IsCellOccupied(int32_t cell, int32_t column, int32_t row, const cEdShot& record)
{
    const RectD box{column * 32.0, row * 32.0, (column + 1) * 32.0 - 0.1, (row + 1) * 32.0 - 0.1};
    cBlockCell& block = BlockMap.CheckedAt(cell);
    for (cHeroObj& hero : Player) {
        if (hero.m_bDead || block.HitModeFor(hero.m_nSide) == 0 || !RectsOverlap(RectOf(hero), box))
            continue;
        hero.m_nModeChangeWait = 2;
        if (record.m_bFailOnHero)
            return 1;
    }
    for (cNpcObj& chara : Charas) {
        if (chara.m_bDead || !chara.m_bActive || block.HitModeFor(chara.m_nSide) == 0 ||
            !RectsOverlap(RectOf(chara), box))
            continue;
        chara.m_nModeChangeWait = 2;
        if (record.m_bFailOnEnemy)
            return 1;
    }
    return 0;
}

void PlayScene::SummonChara(std::list<cNpcObj>& charas, double x, double y, int32_t side, int32_t facing,
                            int32_t /*summonerFacing*/, const cEdShot& record, const cEdChara& def, int32_t& serial)
{
    for (int32_t i = 0; i <= def.m_cClones; ++i) {
        cEdChara work = def;
        work.m_cFacingRight = static_cast<int8_t>(facing);
        work.m_cFaction = static_cast<int8_t>(side);
        if (record.m_bNoScore)
            work.m_nScore = 0;

        cNpcObj temp;
        temp.Create(serial, work, nullptr, x + 16.0, y + 16.0, static_cast<int16_t>(i));
        temp.m_dX = x + temp.m_nHotX + work.CalcParam1(i, work.m_cFacingRight);
        temp.m_dY = y + temp.m_nHotY + work.CalcParam2(i, work.m_cFacingRight);
        temp.m_dRight = temp.m_dX + temp.m_nHitW - 1;
        temp.m_dBottom = temp.m_dY + temp.m_nHitH - 1;
        if (!temp.IsInsideArea(1)) {
            RetargetHeroRecord(&temp, nullptr);
            continue;
        }
        temp.ClampX();
        temp.ClampY();
        charas.push_back(temp);
        cNpcObj& placed = charas.back();
        RetargetHeroRecord(&temp, &placed);
        placed.UpdateScreenRect();
        if (IsPlaceBlocked(placed)) {
            RetargetHeroRecord(&placed, nullptr);
            charas.pop_back();
            continue;
        }
        if (record.m_bLifetimeOn)
            placed.m_nLife = record.m_wLifetime * 6 * RunSteps();
        m_CharaGroups.CheckedAt(placed.m_nSide).push_back(&placed);
        ++serial;
    }
}

void PlayScene::SummonItem(std::list<cItemObj>& items, double x, double y, int32_t /*facing*/,
                           const cEdShot& record, const cEdItem& def, int32_t& serial)
{
    cItemObj item;
    item.SetFromDef(serial, def, 0);
    item.m_dX = x + item.m_nHotX + def.m_wOffsetX;
    item.m_dY = y + item.m_nHotY + def.m_wOffsetY;
    item.m_dRight = item.m_dX + item.m_nHitW - 1;
    item.m_dBottom = item.m_dY + item.m_nHitH - 1;
    if (!item.IsInsideArea(1))
        return;
    item.ClampX(kClampWholeStage);
    item.ClampY(kClampWholeStage);
    if (record.m_bLifetimeOn)
        item.m_nLife = record.m_wLifetime * 6 * RunSteps();
    items.push_back(item);
    ++serial;
}

int PlayScene::SummonBlock(double x, double y, int32_t /*facing*/, const cEdShot& record, const cEdBlock& def)
{
    const int32_t column = static_cast<int32_t>(std::trunc(x + 16.5)) >> 5;
    const int32_t row = static_cast<int32_t>(std::trunc(y + 16.5)) >> 5;
    const int32_t index = column + (row << m_ScrollX.m_nPitchShift);
    cBlockCell& cell = BlockMap.CheckedAt(index);

    if (cell.m_bNoSummonChange) {
        if (SystemData.m_bCompatBlockSummon)
            return 0;
        if (!cell.IsEmpty() && CheckBlockConditions(cell))
            return 0;
    }

    // Puts the definition in; 0 when a fail flag and an object in the cell undid it.
    auto summon = [&]() {
        if (!record.m_bFailOnHero && !record.m_bFailOnEnemy) {
            cell = cBlockCell(def);
            cell.m_bCondLatched = 0;
            IsCellOccupied(index, column, row, record);
            return 1;
        }
        const cBlockCell old = cell;
        cell = cBlockCell(def);
        cell.m_bCondLatched = 0;
        if (IsCellOccupied(index, column, row, record)) {
            cell = old;
            return 0;
        }
        return 1;
    };
    auto erase = [&]() {
        cell = cBlockCell(CommonPalette.m_Blocks.CheckedAt(0));
        cell.m_bCondLatched = 0;
    };

    switch (record.m_cBlockSummonType) {
    case 0:
        return summon();
    case 1:
        erase();
        return 1;
    case 2: {
        if (std::find(m_SummonedBlocks.begin(), m_SummonedBlocks.end(), index) != m_SummonedBlocks.end())
            return 0;
        if (!cell.IsEmpty() && CheckBlockConditions(cell)) {
            erase();
        } else if (!summon()) {
            return 0;
        }
        m_SummonedBlocks.push_back(index);
        return 1;
    }
    default:
        return 0;
    }
}
