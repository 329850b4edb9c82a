/*
 * Loads, upgrades, checks, compares and saves character definitions, and holds the option texts
 * for their fields. RegisterFields names the plain fields of a file version, while the carried
 * item and the flows are read and written by steps of their own. After reading, Load runs in a
 * fixed order: Migrate brings an older record to the current layout, ApplyInherit copies the
 * ticked field groups, and Validate checks the result against the current context. The group table
 * and Migrate must agree on tick positions. CalcParam1 and CalcParam2 derive a clone's start
 * offsets from the stored values.
 */
#include "data/Chara.h"

#include "data/Block.h"
#include "data/Definition.h"
#include "data/Inherit.h"

#include <algorithm>

// The texts are Shift-JIS bytes. A literal is split where the next character is itself a hex
// digit, as in the "C" here, because a hex escape would otherwise swallow it.
const char* const ControlNames[3] = {
    "\x83v\x83\x8C\x83" "C\x83\x84\x81[",          // プレイヤー
    "\x83R\x83\x93\x83s\x83\x85\x81[\x83^\x81[",   // コンピューター
    "",
};
const char* const PlayerNumberNames[2] = {"1", ""};
const char* const FlightNames[5] = {
    "OFF",
    "ON (\x83u\x83\x8D\x83" "b\x83N\x82\xF0\x82\xB7\x82\xE8\x94\xB2\x82\xAF\x82\xE9)",        // ON (ブロックをすり抜ける)
    "ON (\x83u\x83\x8D\x83" "b\x83N\x82\xC9\x93\x96\x82\xBD\x82\xE9)",                        // ON (ブロックに当たる)
    "ON (\x83u\x83\x8D\x83" "b\x83N\x82\xC9\x93\x96\x82\xBD\x82\xE9\x82\xC6\x91\xA6\x8E\x80)",  // ON (ブロックに当たると即死)
    "",
};
const char* const InvincibleNames[4] = {
    "OFF",
    "ON (\x83V\x83\x87\x83" "b\x83g\x82\xAA\x93\x96\x82\xBD\x82\xE9)",                  // ON (ショットが当たる)
    "ON (\x83V\x83\x87\x83" "b\x83g\x82\xAA\x82\xB7\x82\xE8\x94\xB2\x82\xAF\x82\xE9)",  // ON (ショットがすり抜ける)
    "",
};
const char* const BlockOnOffNames[3] = {"OFF", "ON", ""};
// From position 1 on, position n stands for (n + 1) squared: 1 is 4, 2 is 9 and 9 is 100.
const char* const GiantNames[11] = {
    "\x82\xB5\x82\xC8\x82\xA2",  // しない
    "\x81~4", "\x81~9", "\x81~16", "\x81~25", "\x81~36", "\x81~49", "\x81~64", "\x81~81", "\x81~100",  // ×4 .. ×100
    "",
};
// The same sizes without the leading "none" choice, so a size sits one position lower than in
// GiantNames: 4 is at 0 here and at 1 there.
const char* const GiantSizeNames[10] = {
    "\x81~4", "\x81~9", "\x81~16", "\x81~25", "\x81~36", "\x81~49", "\x81~64", "\x81~81", "\x81~100", "",
};
const char* const SightNames[6] = {
    "\x89\xE6\x96\xCA\x93\xE0\x91S\x82\xC4",                                                 // 画面内全て
    "\x83L\x83\x83\x83\x89\x82\xF0\x92\x86\x90S\x82\xC6\x82\xB5\x82\xBD\x89~\x8C`",          // キャラを中心とした円形
    "\x83L\x83\x83\x83\x89\x82\xCC\x91O\x95\xFB\x82\xC9\x89~\x8C`",                          // キャラの前方に円形
    "\x83L\x83\x83\x83\x89\x82\xF0\x92\x86\x90S\x82\xC6\x82\xB5\x82\xBD\x90\xB3\x95\xFB\x8C`",  // キャラを中心とした正方形
    "\x83L\x83\x83\x83\x89\x82\xCC\x91O\x95\xFB\x82\xC9\x90\xB3\x95\xFB\x8C`",                  // キャラの前方に正方形
    "",
};
const char* const BodyHitRangeNames[5] = {
    // キャラ対キャラの当たり判定範囲（推奨）
    "\x83L\x83\x83\x83\x89\x91\xCE\x83L\x83\x83\x83\x89\x82\xCC\x93\x96\x82\xBD\x82\xE8\x94\xBB\x92\xE8\x94\xCD"
    "\x88\xCD\x81i\x90\x84\x8F\xA7\x81j",
    // キャラ対ショットの当たり判定範囲
    "\x83L\x83\x83\x83\x89\x91\xCE\x83V\x83\x87\x83" "b\x83g\x82\xCC\x93\x96\x82\xBD\x82\xE8\x94\xBB\x92\xE8\x94\xCD"
    "\x88\xCD",
    // ショット対キャラの当たり判定範囲
    "\x83V\x83\x87\x83" "b\x83g\x91\xCE\x83L\x83\x83\x83\x89\x82\xCC\x93\x96\x82\xBD\x82\xE8\x94\xBB\x92\xE8\x94\xCD"
    "\x88\xCD",
    "32\x81~32",  // 32×32
    "",
};
const char* const ActionRangeNames[5] = {
    "\x89\xE6\x96\xCA\x93\xE0",                          // 画面内
    "X\x8D\xC0\x95W\x82\xCC\x82\xDD\x89\xE6\x96\xCA\x93\xE0",  // X座標のみ画面内
    "Y\x8D\xC0\x95W\x82\xCC\x82\xDD\x89\xE6\x96\xCA\x93\xE0",  // Y座標のみ画面内
    "\x91S\x94\xCD\x88\xCD",                             // 全範囲
    "",
};
const char* const ActionJudgeNames[4] = {
    // 範囲かグループが真なら成立
    "\x94\xCD\x88\xCD\x82\xA9\x83O\x83\x8B\x81[\x83v\x82\xAA\x90^\x82\xC8\x82\xE7\x90\xAC\x97\xA7",
    // 一度範囲かグループが真になると、以後無条件で成立
    "\x88\xEA\x93x\x94\xCD\x88\xCD\x82\xA9\x83O\x83\x8B\x81[\x83v\x82\xAA\x90^\x82\xC9\x82\xC8\x82\xE9\x82\xC6\x81"
    "A\x88\xC8\x8C\xE3\x96\xB3\x8F\xF0\x8C\x8F\x82\xC5\x90\xAC\x97\xA7",
    // 範囲とグループが偽なら成立
    "\x94\xCD\x88\xCD\x82\xC6\x83O\x83\x8B\x81[\x83v\x82\xAA\x8BU\x82\xC8\x82\xE7\x90\xAC\x97\xA7",
    "",
};

namespace {

using CharaGroup = void (*)(cEdChara&, const cEdChara&);
// The position of an entry is the number of its inherit tick, so entries may not be reordered:
// tick 25 copies the body hit range and tick 29 the defence. Fields in one entry are inherited
// together. A new entry in the middle also needs a tick inserted in Migrate, or the ticks of older
// files would select the wrong groups.
const CharaGroup kCharaGroups[cEdChara::kInheritGroupCount] = {
    CopyNameGroup<cEdChara>,
    CopyFields<&cEdChara::m_cControl, &cEdChara::m_cPlayer>,
    CopyFields<&cEdChara::m_cFaction>,
    CopyFields<&cEdChara::m_cCharaId>,
    CopyConditionGroup<cEdChara>,
    CopyFields<&cEdChara::m_cFacingRight>,
    CopyFields<&cEdChara::m_cClones>,
    CopyFields<&cEdChara::m_wOffsetX, &cEdChara::m_wOffsetXClone, &cEdChara::m_bMirrorX>,
    CopyFields<&cEdChara::m_wOffsetY, &cEdChara::m_wOffsetYClone, &cEdChara::m_bMirrorY>,
    CopyFields<&cEdChara::m_cGraphicKind, &cEdChara::m_wGraphic, &cEdChara::m_wGraphicShift>,
    CopyFields<&cEdChara::m_wAnimeSet>,
    CopyFields<&cEdChara::m_cZ>,
    CopyFields<&cEdChara::m_bTransparent>,
    CopyFields<&cEdChara::m_wEffect, &cEdChara::m_cEffectRun, &cEdChara::m_bEffectLoop>,
    CopyFields<&cEdChara::m_wDeathEffect, &cEdChara::m_cDeathEffectRun>,
    CopyFields<&cEdChara::m_cMarkDisplay, &cEdChara::m_wMark>,
    CopyFields<&cEdChara::m_cFixedFacing>,
    CopyFields<&cEdChara::m_cFlight>,
    CopyFields<&cEdChara::m_cInvincible, &cEdChara::m_cInvincibleEffect>,
    CopyFields<&cEdChara::m_cBlock>,
    CopyFields<&cEdChara::m_cGiant>,
    CopyFields<&cEdChara::m_bSyncAutoScroll>,
    CopyFields<&cEdChara::m_cSight, &cEdChara::m_cSightRange>,
    CopyFields<&cEdChara::m_nHp>,
    CopyFields<&cEdChara::m_nSp>,
    CopyFields<&cEdChara::m_cBodyHitRange>,
    CopyFields<&cEdChara::m_nBodyPower>,
    CopyFields<&cEdChara::m_cBodyImpact>,
    CopyFields<&cEdChara::m_wBodyEffect>,
    CopyFields<&cEdChara::m_nDefence>,
    CopyFields<&cEdChara::m_cImpactResist>,
    CopyFields<&cEdChara::m_wStopEase>,
    CopyFields<&cEdChara::m_cActionRange, &cEdChara::m_cActionJudge>,
    CopyFields<&cEdChara::m_wGroup, &cEdChara::m_bHasGroup>,
    CopyFields<&cEdChara::m_nScore>,
    CopyFields<&cEdChara::m_bCarryItem>,
    [](cEdChara& d, const cEdChara& s) {
        // The whole list is replaced, never merged. A source without flows leaves one default
        // flow, so the list is not empty after this copy.
        d.m_flows = s.m_flows;
        if (d.m_flows.empty())
            d.m_flows.emplace_back();
    },
};

// A start offset with its per-clone part, in 32-bit arithmetic, mirrored when asked.
double CloneOffset(int16_t base, int16_t perClone, uint8_t mirror, int32_t clone, int32_t facing)
{
    // Unsigned arithmetic lets an overflow wrap instead of being undefined; negative values still
    // come out right. Base 10 with -4 per clone gives clone 3 the value 10 - 12 = -2, and clone 0
    // gets the base alone.
    auto value = static_cast<int32_t>(static_cast<uint32_t>(base) +
                                      static_cast<uint32_t>(clone) * static_cast<uint32_t>(perClone));
    // The sign is turned in double, where even the lowest 32-bit value has a counterpart. With
    // facing 1 and the mirror flag set, -2 becomes 2.
    double result = value;
    return facing == 1 && mirror ? -result : result;
}

} // namespace

cEdChara::cEdChara()
{
    ShareFieldTables(kCurrentDataVersion);
    Reset();
}

void cEdChara::Reset()
{
    // The carried item is not added in RegisterFields, so it is cleared here by hand.
    m_nCarriedItem = 0;
    DataRecord::Reset();
    // One unset tick for each entry of kCharaGroups: a new record inherits nothing.
    m_bbInherit.assign(kInheritGroupCount, 0);
    m_cControl = 1;
    m_cFaction = 1;
    m_cZ = 3;
    m_bEffectLoop = 1;
    m_nHp = 10;
    m_nDefence = 0;
    m_cGraphicKind = 1;
    m_wGraphic = 0;
    m_cGiant = 1;
    m_wStopEase = 10;
    m_cFixedFacing = 1;
    m_bCarryItem = 1;
}

void cEdChara::RegisterFields(int32_t version)
{
    RegisterDefinitionHead(*this);
    AddField(&m_cFacingRight);
    AddField(&m_cClones);
    AddField(&m_wOffsetX);
    AddField(&m_wOffsetXClone);
    AddField(&m_wOffsetY);
    AddField(&m_wOffsetYClone);
    AddField(&m_bMirrorX);
    AddField(&m_bMirrorY);
    AddField(&m_wGraphic);
    AddField(&m_cGraphicKind);
    AddField(&m_wGraphicShift);
    AddField(&m_wAnimeSet);
    AddField(&m_cZ);
    AddField(&m_bTransparent);
    AddField(&m_wEffect);
    // A field that came with a later version is added only from that version on, so Migrate has to
    // supply its value for older files. The version numbers in both places must match.
    if (version >= 196)
        AddField(&m_cEffectRun);
    AddField(&m_bEffectLoop);
    AddField(&m_wDeathEffect);
    if (version >= 196)
        AddField(&m_cDeathEffectRun);
    AddField(&m_cMarkDisplay);
    AddField(&m_wMark);
    AddField(&m_cControl);
    AddField(&m_cPlayer);
    AddField(&m_cFaction);
    AddField(&m_cCharaId);
    AddField(&m_cFlight);
    AddField(&m_cFixedFacing);
    AddField(&m_cInvincible);
    if (version >= 285)
        AddField(&m_cInvincibleEffect);
    AddField(&m_cBlock);
    AddField(&m_cGiant);
    if (version >= 210)
        AddField(&m_bSyncAutoScroll);
    AddField(&m_cSight);
    AddField(&m_cSightRange);
    AddField(&m_nHp);
    AddField(&m_nSp);
    AddField(&m_wStopEase);
    if (version >= 201)
        AddField(&m_cBodyHitRange);
    AddField(&m_nBodyPower);
    AddField(&m_cBodyImpact);
    AddField(&m_wBodyEffect);
    if (version >= 168)
        AddField(&m_nDefence);
    AddField(&m_cImpactResist);
    AddField(&m_nScore);
    AddField(&m_bCarryItem);
    AddField(&m_bHasGroup);
    AddField(&m_wGroup);
    AddField(&m_cActionRange);
    AddField(&m_cActionJudge);
}

void cEdChara::Load(DataFile& file)
{
    DataRecord::Load(file);
    LoadDefinitionBody(
        *this, file, [&] { file.ReadInt32(m_nCarriedItem); },
        [&] { ReadRecordVector(m_flows, file, RecordListForm::Empty); });
    // A record that was read only in part is neither migrated nor validated.
    if (file.Failed())
        return;
    const ValidationContext& context = CurrentValidationContext();
    // This runs before ApplyInherit, so it removes only flows that came from the file itself.
    if (context.bGameProgram && !context.bKeepTestPlayFlows)
        RemoveTestPlayFlows(m_flows);
    // The ticks must be in their current positions before ApplyInherit uses them.
    if (nFileVersion < kCurrentDataVersion)
        Migrate(nFileVersion);
    // Inheriting comes before validation so that copied values are checked too.
    ApplyInherit();
    Validate(context);
}

void cEdChara::Migrate(int32_t v)
{
    // A field group that a version added: its tick is inserted at its position then.
    auto insertTick = [this](int32_t position) {
        // An older file may hold fewer ticks than there are groups now, so the list gets its full
        // length before the shift.
        m_bbInherit.resize(kInheritGroupCount, 0);
        m_bbInherit.ShiftUp(position, 1);
    };
    // The steps run from oldest to newest, and each position is the one valid at that version. The
    // defence tick goes in at 27, moves to 28 with the insertion at 24 and to 29 with the one at
    // 21, which is its place in kCharaGroups.
    if (v < 168) {
        m_nDefence = 0;
        insertTick(27);
    }
    // Both fields joined groups that already existed, so no tick is inserted.
    if (v < 196) {
        m_cEffectRun = 0;
        m_cDeathEffectRun = 0;
    }
    if (v < 201) {
        m_cBodyHitRange = 0;
        insertTick(24);
    }
    // Values from 2 up move one higher to make room for a new choice: a stored 2 becomes 3. Files
    // older than 201 were just given 0 and are not affected.
    if (v < 206 && m_cBodyHitRange >= 2)
        ++m_cBodyHitRange;
    if (v < 210) {
        m_bSyncAutoScroll = 0;
        insertTick(21);
    }
    // Graphic kind 3 is the shot sheet; numbers of other kinds stay as they are.
    if (v < 219 && m_cGraphicKind == 3)
        m_wGraphic = MigrateShotGraphic(m_wGraphic);
    if (v < 285)
        m_cInvincibleEffect = 1;
}

void cEdChara::Save(DataFile& file)
{
    // Saving can change the record in memory: numbers out of range are replaced and hollow flows
    // removed before anything is written.
    Validate(CurrentValidationContext());
    DataRecord::Save(file);
    // The two steps must keep the order Load reads them in, the carried item before the flows.
    SaveDefinitionBody(
        *this, file, [&] { file.WriteInt32(m_nCarriedItem); }, [&] { WriteRecordVector(m_flows, file); });
}

void cEdChara::Validate(const ValidationContext& context)
{
    ClearBadInheritSource(*this, context, &ValidationContext::PaletteSizes::nCharas);
    // Only kind 4 is measured against this count, and its fallback is 1, not 0 as for the numbers
    // below.
    if (m_cGraphicKind == 4 && !IndexBelow(m_wGraphic, context.nBmpCharaExc))
        m_wGraphic = 1;
    if (m_cGiant <= 0)
        m_cGiant = 1;
    if (!IndexBelow(m_wAnimeSet, context.nAnimeSets))
        m_wAnimeSet = 0;
    if (!IndexBelow(m_wEffect, context.nCharaEffects))
        m_wEffect = 0;
    if (!IndexBelow(m_wDeathEffect, context.nCharaEffects))
        m_wDeathEffect = 0;
    // The body effect is checked against the general effect list, unlike the two character effects
    // above.
    if (!IndexBelow(m_wBodyEffect, context.nEffects))
        m_wBodyEffect = 0;
    for (cEdCondition& condition : m_conditions)
        condition.Validate(context);
    // A flow without conditions, key conditions and commands goes; the editor keeps
    // one that carries a memo.
    for (size_t i = 0; i < m_flows.size();) {
        cEdFlow& flow = m_flows[i];
        flow.Validate(context);
        // Judged after the flow's own Validate, so what counts is what that call leaves.
        bool hollow = flow.m_conditions.empty() && flow.m_keyConds.empty() && flow.m_commands.empty();
        bool noMemo = context.bGameProgram || flow.m_strMemo.c_str()[0] == 0;
        // The index advances only when nothing is erased, because the next flow moves into the
        // freed place.
        if (hollow && noMemo)
            m_flows.erase(m_flows.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

void cEdChara::ValidateFlows(const ValidationContext& context)
{
    // Load and Save do not call this themselves, so a caller that needs this pass has to ask for
    // it.
    for (cEdFlow& flow : m_flows)
        flow.ValidateCommands(context);
}

void cEdChara::ApplyInherit()
{
    ApplyInheritGroups(*this, kCharaGroups);
}

double cEdChara::CalcParam1(int32_t clone, int32_t facing) const
{
    return CloneOffset(m_wOffsetX, m_wOffsetXClone, m_bMirrorX, clone, facing);
}

double cEdChara::CalcParam2(int32_t clone, int32_t facing) const
{
    // The vertical offset has its own mirror flag, but it too is turned only for facing 1.
    return CloneOffset(m_wOffsetY, m_wOffsetYClone, m_bMirrorY, clone, facing);
}

bool cEdChara::operator==(const cEdChara& other) const
{
    // The flows are passed as a separate comparison because they are specific to characters and
    // not part of the shared definition.
    return SameDefinition(*this, other, [&] { return m_flows == other.m_flows; });
}
