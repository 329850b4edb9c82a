/*
 * Holds the settings of a command that creates objects and supplies the texts and parameter
 * descriptions for its choices. RegisterFields binds the members in stored order for a given
 * version; Load fills in what older data lacks and then validates, and Save validates before
 * writing. The numbers stored for formation and trajectory select both a name and a row of
 * parameter descriptors, so those tables must keep the same order.
 */
#include "data/Shot.h"

cEdShot::cEdShot()
{
    ShareFieldTables(kCurrentDataVersion);
    Reset();
    // Set after Reset(), so whatever it leaves in these members, a new record mirrors its angle
    // and X offset, keeps the user's side and has normal size.
    m_bMirrorAngle = 1;
    m_bFlipX = 1;
    m_bSameSide = 1;
    m_bFlipY = 0;
    m_cGiant = 1;
}

// The order of the calls is the stored layout: a field may not be moved, and one added later needs
// a version test here and a value for older data in Load.
void cEdShot::RegisterFields(int32_t version)
{
    ClearFields();
    AddField(&m_cCount);
    AddField(&m_cFormation);
    AddField(m_wFormationParams, 3);
    if (version > 670)
        AddField(&m_cFormationTarget);
    AddField(&m_cDirection);
    AddField(&m_bAimAtTarget);
    RegisterAngleFields(*this, version);
    AddField(&m_wSpread);
    AddField(&m_bShiftWithAngle);
    AddField(&m_cShotClones);
    AddField(&m_wOffsetX);
    AddField(&m_wOffsetXClone);
    AddField(&m_wOffsetY);
    AddField(&m_wOffsetYClone);
    AddField(&m_bFlipX);
    AddField(&m_bFlipY);
    AddField(&m_wGraphic);
    AddField(&m_cZ);
    AddField(&m_bTransparent);
    AddField(&m_bSameSide);
    AddField(&m_cSide);
    // The unused members are still registered because they take up room in the stored data;
    // without them the fields that follow would be read from the wrong place.
    AddField(&m_cUnused1);
    AddField(&m_cGiant);
    AddField(&m_cUnused2);
    AddField(&m_cTrajectory);
    AddField(m_wTrajectoryParams, 3);
    if (version > 210)
        AddField(&m_bSyncAutoScroll);
    AddField(&m_wSpeed);
    AddField(&m_wSpeedClone);
    // Version 213 is the first with these three. The test v < 213 in Load covers the same
    // boundary, so the two must agree.
    if (version > 212) {
        AddField(&m_bAccel);
        AddField(&m_wAccel);
        AddField(&m_wAccelClone);
    }
    AddField(&m_wDistance);
    AddField(&m_bDistanceOn);
    AddField(&m_wDistanceClone);
    AddField(&m_bStayAtEnd);
    AddField(&m_bLifetimeOn);
    AddField(&m_wLifetime);
    AddField(&m_wLifetimeClone);
    AddField(&m_cPierceBlocks);
    AddField(&m_cPierceCharas);
    if (version > 635)
        AddField(&m_cPierceBlockCharas);
    AddField(&m_cVanishOnShot);
    AddField(&m_cVanishValue);
    AddField(&m_nPower);
    AddField(&m_wUnused3);
    AddField(&m_cImpact);
    AddField(&m_wEffect);
    AddField(&m_cHitItemSource);
    AddField(&m_wHitItem);
    AddField(&m_cBlockSummonType);
    AddField(&m_bFailOnHero);
    if (version > 196)
        AddField(&m_bFailOnEnemy);
    AddField(&m_cSummonPalette);
    AddField(&m_wSummonDef);
    AddField(&m_cSummonSide);
    AddField(&m_bNoScore);
    AddField(&m_bFaceAway);
}

void cEdShot::Load(DataFile& file)
{
    bool read = LoadMigrating(*this, file, [this](int32_t v) {
        // A new record has mirroring on, but data older than version 158 gets it off.
        if (v < 158)
            m_bMirrorAngle = 0;
        // Data up to version 196 holds only the hero flag, so the enemy flag copies it.
        if (v < 197)
            m_bFailOnEnemy = m_bFailOnHero;
        if (v < 212)  // the four homing movement types follow the auto-scroll
            m_bSyncAutoScroll = (m_cTrajectory >= 4 && m_cTrajectory <= 7) ? 1 : 0;
        if (v < 213) {
            m_bAccel = 0;
            m_wAccel = 0;
            m_wAccelClone = 0;
        }
        if (v < 636)
            m_cPierceBlockCharas = m_cPierceCharas;
        if (v <= 670)
            m_cFormationTarget = 0;
    });
    if (read)
        Validate(CurrentValidationContext());
}

void cEdShot::Save(DataFile& file)
{
    // Corrects this record itself, not a copy, so saving can change members in memory.
    Validate(CurrentValidationContext());
    DataRecord::Save(file);
}

void cEdShot::Validate(const ValidationContext& context)
{
    if (m_cGiant <= 0)
        m_cGiant = 1;
    if (!IndexBelow(m_wEffect, context.nEffects))
        m_wEffect = 0;
}

// The offset plus the clone value's share, negated only when facing is 1 and the flip flag is set:
// with m_wOffsetX 10, m_wOffsetXClone 5 and cloneValue 2 the result is 20, or -20 when flipped.
double cEdShot::CalcParam1(int32_t cloneValue, int32_t facing) const
{
    double offset = m_wOffsetX + m_wOffsetXClone * cloneValue;
    return (facing == 1 && m_bFlipX) ? -offset : offset;
}

// Works as CalcParam1 does, but with the Y flag, which is off in a new record, so by default the
// facing leaves the Y offset alone.
double cEdShot::CalcParam2(int32_t cloneValue, int32_t facing) const
{
    double offset = m_wOffsetY + m_wOffsetYClone * cloneValue;
    return (facing == 1 && m_bFlipY) ? -offset : offset;
}

bool cEdShot::operator==(const cEdShot& other) const
{
    return const_cast<cEdShot*>(this)->IsEqual(const_cast<cEdShot&>(other)) != 0;
}

const char* const ShotFormationNames[7] = {"\x92\xBC\x90\x69\x41" /* 直進A */, "\x92\xBC\x90\x69\x42" /* 直進B */, "\x8A\x67\x8E\x55" /* 拡散 */, "\x97\x8E\x97\x8B" /* 落雷 */, "\x94\x9A\x94\xAD" /* 爆発 */, "\x95\xEF\x88\xCD" /* 包囲 */, ""};
const char* const ShotTargetNames[4] = {"\x83\x5E\x81\x5B\x83\x51\x83\x62\x83\x67" /* ターゲット */, "\x8E\xE5\x90\x6C\x8C\xF6" /* 主人公 */, "\x8E\xA9\x95\xAA" /* 自分 */, ""};
// Positions 4 to 7 are the homing types, the range Load tests for old data; a name inserted ahead
// of them would also change what stored numbers mean.
const char* const ShotTrajectoryNames[11] = {
    "\x92\xBC\x90\x69" /* 直進 */,
    "\x8E\xE5\x90\x6C\x8C\xF6\x82\xF0\x91\x5F\x82\xA4" /* 主人公を狙う */,
    "\x8B\xDF\x82\xA2\x83\x4C\x83\x83\x83\x89\x82\xF0\x91\x5F\x82\xA4" /* 近いキャラを狙う */,
    "\x83\x5E\x81\x5B\x83\x51\x83\x62\x83\x67\x82\xF0\x91\x5F\x82\xA4" /* ターゲットを狙う */,
    "\x8E\xE5\x90\x6C\x8C\xF6\x82\xD6\x97\x55\x93\xB1" /* 主人公へ誘導 */,
    "\x8B\xDF\x82\xA2\x83\x4C\x83\x83\x83\x89\x82\xD6\x97\x55\x93\xB1\x81\x69\x91\xCE\x8F\xDB\x8E\x80\x96\x53\x8E\x9E\x81\x41\x97\x55\x93\xB1\x82\xF0\x96\xB3\x8C\xF8\x89\xBB\x81\x6A" /* 近いキャラへ誘導（対象死亡時、誘導を無効化） */,
    "\x83\x5E\x81\x5B\x83\x51\x83\x62\x83\x67\x82\xD6\x97\x55\x93\xB1" /* ターゲットへ誘導 */,
    "\x8B\xDF\x82\xA2\x83\x4C\x83\x83\x83\x89\x82\xD6\x97\x55\x93\xB1\x81\x69\x91\xCE\x8F\xDB\x8E\x80\x96\x53\x8E\x9E\x81\x41\x91\xCE\x8F\xDB\x82\xF0\x95\xCF\x8D\x58\x81\x6A" /* 近いキャラへ誘導（対象死亡時、対象を変更） */,
    "\x83\x45\x83\x46\x81\x5B\x83\x75" /* ウェーブ */,
    "\x97\x8E\x89\xBA" /* 落下 */,
    "",
};
const char* const BlockSummonTypeNames[4] = {"\x83\x75\x83\x8D\x83\x62\x83\x4E\x82\xF0\x8F\xA2\x8A\xAB" /* ブロックを召喚 */, "\x83\x75\x83\x8D\x83\x62\x83\x4E\x82\xF0\x8F\xC1\x82\xB7" /* ブロックを消す */,
                                             "\x83\x75\x83\x8D\x83\x62\x83\x4E\x82\xAA\x82\xC8\x82\xAF\x82\xEA\x82\xCE\x8F\xA2\x8A\xAB\x81\x41\x83\x75\x83\x8D\x83\x62\x83\x4E\x82\xAA\x82\xA0\x82\xEA\x82\xCE\x8F\xC1\x82\xB7" /* ブロックがなければ召喚、ブロックがあれば消す */, ""};
const char* const SummonPaletteNames[3] = {"\x83\x52\x83\x82\x83\x93\x83\x70\x83\x8C\x83\x62\x83\x67" /* コモンパレット */, "\x83\x58\x83\x65\x81\x5B\x83\x57\x83\x70\x83\x8C\x83\x62\x83\x67" /* ステージパレット */, ""};
// Offers the common palette alone, at the same position 0 as in SummonPaletteNames, so a stored 0
// means the same under either list.
const char* const SummonPaletteNamesCommon[2] = {"\x83\x52\x83\x82\x83\x93\x83\x70\x83\x8C\x83\x62\x83\x67" /* コモンパレット */, ""};
const char* const SummonSideTypeNames[4] = {"\x83\x70\x83\x8C\x83\x62\x83\x67\x82\xCC\x90\xDD\x92\xE8\x82\xC9\x8F\x80\x82\xB8\x82\xE9" /* パレットの設定に準ずる */, "\x8E\x67\x97\x70\x8E\xD2\x82\xC6\x93\xAF\x82\xB6" /* 使用者と同じ */, "\x94\xD4\x8D\x86\x82\xC5\x8E\x77\x92\xE8" /* 番号で指定 */, ""};

namespace {
// Fills the slots a choice does not use, which keeps each row three entries wide.
constexpr ParamDescriptor kNone = {"", 0, 0, 0};
constexpr ParamDescriptor kInterval = {"\x8A\xD4\x8A\x75\x28\x68\x62\x6C\x29" /* 間隔(hbl) */, 0, 40, 0};
constexpr ParamDescriptor kCourse = {"\x8B\x4F\x93\xB9\x95\xCF\x8D\x58\x28\x68\x62\x6C\x29" /* 軌道変更(hbl) */, 0, 40, 0};
constexpr ParamDescriptor kSide = {"\x91\xCE\x8F\xDB\x90\xA8\x97\xCD" /* 対象勢力 */, 0, 7, 0};
constexpr ParamDescriptor kHomingStart = {"\x97\x55\x93\xB1\x8A\x4A\x8E\x6E\x28\x68\x62\x6C\x29" /* 誘導開始(hbl) */, 0, 40, 0};
constexpr ParamDescriptor kHomingEnd = {"\x97\x55\x93\xB1\x8F\x49\x97\xB9\x28\x68\x62\x6C\x29" /* 誘導終了(hbl) */, 0, 999, 999};
} // namespace

// The row of a formation starts at three times its number: formation 3 starts at entry 9 and uses
// all three slots, for the interval, the number of columns and their spacing.
const ParamDescriptor ShotFormationParams[18] = {
    kInterval, kNone, kNone,
    kInterval, kNone, kNone,
    {"\x8A\x70\x93\x78" /* 角度 */, 0, 180, 30}, kNone, kNone,
    kInterval, {"\x97\xF1\x82\xCC\x90\x94" /* 列の数 */, 1, 50, 1}, {"\x97\xF1\x82\xCC\x8A\xD4\x8A\x75\x28\x68\x62\x6C\x29" /* 列の間隔(hbl) */, 0, 40, 0},
    kNone, kNone, kNone,
    {"\x8B\x97\x97\xA3\x28\x68\x62\x6C\x29" /* 距離(hbl) */, 0, 40, 6}, kNone, kNone,
};

// Ten rows of three. The slot of the target side depends on the row: it is the second for
// trajectory 2 (entry 7) but the third for 5 and 7 (entries 17 and 23), where the homing start and
// end come first.
const ParamDescriptor ShotTrajectoryParams[30] = {
    kNone, kNone, kNone,
    kCourse, kNone, kNone,
    kCourse, kSide, kNone,
    kCourse, kNone, kNone,
    kHomingStart, kHomingEnd, kNone,
    kHomingStart, kHomingEnd, kSide,
    kHomingStart, kHomingEnd, kNone,
    kHomingStart, kHomingEnd, kSide,
    {"\x94\x67\x82\xCC\x8D\xC5\x91\xE5\x28\x68\x62\x6C\x29" /* 波の最大(hbl) */, 0, 100, 4}, {"\x94\x67\x82\xCC\x91\xAC\x93\x78" /* 波の速度 */, 0, 100, 4}, {"\x8A\x4A\x8E\x6E\x8A\x70\x93\x78" /* 開始角度 */, 0, 359, 0},
    kCourse, kNone, kNone,
};
