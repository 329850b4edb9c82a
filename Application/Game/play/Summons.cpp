/*
 * Puts characters, items and blocks into the running stage as a shot record asks. Characters and
 * items are built as temporaries, positioned by hot spot and offset, tested against the area and
 * then copied into their list. The serial number advances only for an object that stays. Blocks
 * have no list: SummonBlock overwrites a cell of BlockMap and can restore it.
 */
#include "globals/GameGlobals.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"
#include "play/StageRun.h"

#include <algorithm>
#include <cmath>

void PlayScene::SummonChara(std::list<cNpcObj>& charas, double x, double y, int32_t side, int32_t facing,
                            int32_t /*summonerFacing*/, const cEdShot& record, const cEdChara& def, int32_t& serial)
{
    // m_cClones counts the extra copies, so 0 still summons one character.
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
            // The temporary ends with this pass, so a hero record that refers to it is cleared
            // here, or moved to the list element further down.
            RetargetHeroRecord(&temp, nullptr);
            continue;
        }
        temp.ClampX();
        temp.ClampY();
        charas.push_back(temp);
        cNpcObj& placed = charas.back();
        m_BlockCharaIndex.Added(charas, placed);
        RetargetHeroRecord(&temp, &placed);
        placed.UpdateScreenRect();
        // Tested with the character already in the list. On failure the steps are undone before
        // pop_back destroys the element, since the record and the index must not keep referring to
        // it.
        if (IsPlaceBlocked(placed)) {
            RetargetHeroRecord(&placed, nullptr);
            m_BlockCharaIndex.Removed(placed);
            charas.pop_back();
            continue;
        }
        if (record.m_bLifetimeOn)
            placed.m_nLife = record.m_wLifetime * 6 * RunSteps();
        // The group stores a pointer, which stays valid because std::list does not move its
        // elements.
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
    // Picks the cell under the centre of a 32-dot square at x, y: an x of 40 gives 56 and so
    // column 1.
    const int32_t column = static_cast<int32_t>(std::trunc(x + 16.5)) >> 5;
    const int32_t row = static_cast<int32_t>(std::trunc(y + 16.5)) >> 5;
    const int32_t index = column + (row << m_ScrollX.m_nPitchShift);
    cBlockCell& cell = BlockMap.CheckedAt(index);

    // A protected cell refuses at once in the compatibility mode, otherwise only while it is
    // filled and its conditions hold.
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
        // The old cell is saved because the occupation test runs with the new block already in
        // place.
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
        // Type 2 switches a cell over, erasing an active block or else summoning one, and refuses
        // a cell already listed. A failed summon is not listed and can be tried again.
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
