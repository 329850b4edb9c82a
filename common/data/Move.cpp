/*
 * Stores the movement settings of a command and the texts for their choices. RegisterFields picks
 * the fields a given file version holds, the base class reads them, and Load then gives the fields
 * absent from older files their old-style values. The version limits in those two methods
 * therefore have to agree. The name tables are indexed by the stored value and end with an empty
 * string.
 */
#include "data/Move.h"

#include <boost/make_shared.hpp>

cEdMove::cEdMove()
{
    ShareFieldTables(kCurrentDataVersion);
    Reset();
    // These defaults are put in after Reset, so that it cannot overwrite them. They also replace
    // the header's initial values: speed, for example, starts at 10 instead of 0. The class has no
    // Reset of its own, so they come from construction.
    m_bMirrorAngle = 1;
    m_bTargetXOn = 1;
    m_bTargetYOn = 1;
    m_bUntilTarget = 1;
    m_bFlipX = 1;
    m_bFlipY = 0;
    m_bReverseOnTurn = 1;
    m_wSpeed = 10;
    m_dTurnFactor = 1.0;
}

int CreateMove(boost::shared_ptr<cEdMove>& pointer)
{
    pointer = boost::make_shared<cEdMove>();
    return 1;
}

// The list is cleared first because the set of fields depends on the version, and leftovers from
// another version would otherwise remain. A new field needs a version condition here and a
// matching fallback in Load.
void cEdMove::RegisterFields(int32_t version)
{
    ClearFields();
    AddField(&m_cAimType);
    AddField(&m_cDirection);
    AddField(&m_wAngle);
    AddField(&m_wAngleClone);
    // Present from version 158 on, which pairs with the test for versions below 158 in Load.
    if (version > 157)
        AddField(&m_bMirrorAngle);
    AddField(&m_bTargetXOn);
    AddField(&m_bTargetYOn);
    AddField(&m_wTargetX);
    AddField(&m_wTargetY);
    AddField(&m_wTargetXDot);
    AddField(&m_wTargetYDot);
    AddField(&m_cTargetCoordType);
    AddField(&m_bUntilTarget);
    AddField(&m_bNoHorizontal);
    AddField(&m_bNoVertical);
    AddField(&m_bFlipX);
    AddField(&m_bFlipY);
    AddField(&m_bReverseOnTurn);
    AddField(&m_bNoJitter);
    if (version > 161)
        AddField(&m_bKeepFacing);
    AddField(&m_cTimingType);
    AddField(&m_wSpeed);
    AddField(&m_wSpeedClone);
    AddField(&m_wDistance);
    AddField(&m_wDistanceClone);
    if (version > 158)
        AddField(&m_cDistanceUnit);
    AddField(&m_wRadius);
    AddField(&m_wRadiusClone);
    AddField(&m_bInertia);
    AddField(&m_wMaxSpeed);
    AddField(&m_dTurnFactor);
    if (version > 161)
        AddField(&m_bNoMoveAnime);
}

void cEdMove::Load(DataFile& file)
{
    DataRecord::Load(file);
    // A failed read returns before the version fallbacks are applied, leaving whatever was read;
    // the caller has to check the file state.
    if (file.Failed())
        return;
    int32_t v = nFileVersion;
    if (v < kCurrentDataVersion) {
        // The constructor turns mirroring on, so without this an old move could start mirroring
        // its angle. A version 157 file gets all four fallbacks, a version 160 file just the two
        // in the last block.
        if (v < 158)
            m_bMirrorAngle = 0;
        if (v < 159)
            m_cDistanceUnit = 0;
        if (v < 162) {
            m_bKeepFacing = 0;
            m_bNoMoveAnime = 0;
        }
    }
    Validate();
}

void cEdMove::Save(DataFile& file)
{
    Validate();
    DataRecord::Save(file);
}

// IsEqual takes non-const records, so the casts let const moves be compared.
bool cEdMove::operator==(const cEdMove& other) const
{
    return const_cast<cEdMove*>(this)->IsEqual(const_cast<cEdMove&>(other)) != 0;
}

const char* const MoveAimTypeNames[3] = {"\x95\xFB\x8C\xFC\x82\xC5\x8E\x77\x92\xE8" /* 方向で指定 */, "\x96\xDA\x95\x57\x8D\xC0\x95\x57\x82\xC5\x8E\x77\x92\xE8" /* 目標座標で指定 */, ""};
// The numbers differ from MoveAimTypeNames: value 1 means target coordinates for a movement but
// direction and distance from the target for a warp, where target coordinates are 2.
const char* const WarpAimTypeNames[4] = {"\x95\xFB\x8C\xFC\x82\xC6\x8B\x97\x97\xA3\x82\xC5\x8E\x77\x92\xE8" /* 方向と距離で指定 */, "\x83\x5E\x81\x5B\x83\x51\x83\x62\x83\x67\x82\xA9\x82\xE7\x82\xCC\x95\xFB\x8C\xFC\x82\xC6\x8B\x97\x97\xA3\x82\xC5\x8E\x77\x92\xE8" /* ターゲットからの方向と距離で指定 */,
                                         "\x96\xDA\x95\x57\x8D\xC0\x95\x57\x82\xC5\x8E\x77\x92\xE8" /* 目標座標で指定 */, ""};
// Position 12, the input direction, must stay equal to kDirectionInput.
const char* const DirectionNames[14] = {
    "\x91\x4F" /* 前 */, "\x8C\xE3" /* 後 */, "\x8D\xB6" /* 左 */, "\x89\x45" /* 右 */, "\x91\x4F\x59" /* 前Y */, "\x8C\xE3\x59" /* 後Y */, "\x8F\xE3" /* 上 */,
    "\x89\xBA" /* 下 */, "\x8D\xB6\x8F\xE3" /* 左上 */, "\x8D\xB6\x89\xBA" /* 左下 */, "\x89\x45\x8F\xE3" /* 右上 */, "\x89\x45\x89\xBA" /* 右下 */, "\x93\xFC\x97\xCD\x95\xFB\x8C\xFC" /* 入力方向 */, "",
};
const char* const TargetCoordTypeNames[5] = {"\x94\x7A\x92\x75\x88\xCA\x92\x75\x82\xA9\x82\xE7\x82\xCC\x91\x8A\x91\xCE\x8D\xC0\x95\x57" /* 配置位置からの相対座標 */, "\x91\x8A\x91\xCE\x8D\xC0\x95\x57" /* 相対座標 */, "\x90\xE2\x91\xCE\x8D\xC0\x95\x57" /* 絶対座標 */,
                                             "\x89\xE6\x96\xCA\x8D\xC0\x95\x57" /* 画面座標 */, ""};
// Lacks the first entry of TargetCoordTypeNames, so each meaning sits one lower. A stored 1 is an
// absolute position here but a relative one there, and a value cannot be carried over unchanged.
const char* const WarpTargetCoordTypeNames[4] = {"\x91\x8A\x91\xCE\x8D\xC0\x95\x57" /* 相対座標 */, "\x90\xE2\x91\xCE\x8D\xC0\x95\x57" /* 絶対座標 */, "\x89\xE6\x96\xCA\x8D\xC0\x95\x57" /* 画面座標 */, ""};
// The first two entries are fixed turns, clockwise and anticlockwise. The other two depend on
// facing: value 2 turns clockwise when facing left and anticlockwise when facing right, and value
// 3 does the reverse.
const char* const RotationNames[5] = {"\x89\x45\x89\xF1\x82\xE8" /* 右回り */, "\x8D\xB6\x89\xF1\x82\xE8" /* 左回り */, "\x8D\xB6\x8C\xFC\x82\xAB\x82\xC8\x82\xE7\x89\x45\x89\xF1\x82\xE8\x81\x41\x89\x45\x8C\xFC\x82\xAB\x82\xC8\x82\xE7\x8D\xB6\x89\xF1\x82\xE8" /* 左向きなら右回り、右向きなら左回り */,
                                      "\x8D\xB6\x8C\xFC\x82\xAB\x82\xC8\x82\xE7\x8D\xB6\x89\xF1\x82\xE8\x81\x41\x89\x45\x8C\xFC\x82\xAB\x82\xC8\x82\xE7\x89\x45\x89\xF1\x82\xE8" /* 左向きなら左回り、右向きなら右回り */, ""};
const char* const FacingNames[7] = {
    "\x8D\xB6\x82\xF0\x8C\xFC\x82\xAD" /* 左を向く */,
    "\x89\x45\x82\xF0\x8C\xFC\x82\xAD" /* 右を向く */,
    "\x83\x5E\x81\x5B\x83\x51\x83\x62\x83\x67\x82\xAA\x82\xA2\x82\xE9\x95\xFB\x82\xF0\x8C\xFC\x82\xAD" /* ターゲットがいる方を向く */,
    "\x83\x5E\x81\x5B\x83\x51\x83\x62\x83\x67\x82\xAA\x82\xA2\x82\xE9\x95\xFB\x82\xCC\x8B\x74\x82\xF0\x8C\xFC\x82\xAD" /* ターゲットがいる方の逆を向く */,
    "\x8D\xC5\x8C\xE3\x82\xC9\x83\x75\x83\x8D\x83\x62\x83\x4E\x82\xAA\x93\x96\x82\xBD\x82\xC1\x82\xBD\x95\xFB\x82\xF0\x8C\xFC\x82\xAD" /* 最後にブロックが当たった方を向く */,
    "\x8D\xC5\x8C\xE3\x82\xC9\x83\x75\x83\x8D\x83\x62\x83\x4E\x82\xAA\x93\x96\x82\xBD\x82\xC1\x82\xBD\x95\xFB\x82\xCC\x8B\x74\x82\xF0\x8C\xFC\x82\xAD" /* 最後にブロックが当たった方の逆を向く */,
    "",
};
// Each choice names two of time, speed and distance; the third follows from them.
const char* const TimeSpeedDistanceTypeNames[4] = {"\x8E\x9E\x8A\xD4\x82\xC6\x91\xAC\x93\x78\x82\xF0\x8E\x77\x92\xE8" /* 時間と速度を指定 */, "\x8E\x9E\x8A\xD4\x82\xC6\x8B\x97\x97\xA3\x82\xF0\x8E\x77\x92\xE8" /* 時間と距離を指定 */,
                                                   "\x91\xAC\x93\x78\x82\xC6\x8B\x97\x97\xA3\x82\xF0\x8E\x77\x92\xE8" /* 速度と距離を指定 */, ""};
const char* const CircleTimingTypeNames[3] = {"\x8E\x9E\x8A\xD4\x82\xF0\x8E\x77\x92\xE8" /* 時間を指定 */, "\x91\xAC\x93\x78\x82\xF0\x8E\x77\x92\xE8" /* 速度を指定 */, ""};
const char* const JumpTypeNames[4] = {
    "\x8D\x82\x82\xB3\x82\xAA\x83\x4C\x81\x5B\x82\xC5\x92\xB2\x90\xDF\x82\xC5\x82\xAB\x82\xC8\x82\xA2" /* 高さがキーで調節できない */,
    "\x8D\x82\x82\xB3\x82\xAA\x83\x4C\x81\x5B\x82\xC5\x92\xB2\x90\xDF\x82\xC5\x82\xAB\x82\xE9\x28\x8E\xE5\x90\x6C\x8C\xF6\x82\xCC\x82\xDD\x97\x4C\x8C\xF8\x29" /* 高さがキーで調節できる(主人公のみ有効) */,
    "\x8A\xB5\x90\xAB\x88\xDA\x93\xAE\x91\xAC\x93\x78\x82\xC9\x89\x9E\x82\xB6\x82\xC4\x8D\x82\x82\xB3\x82\xF0\x8C\x88\x92\xE8\x28\x8E\xE5\x90\x6C\x8C\xF6\x82\xCC\x82\xDD\x97\x4C\x8C\xF8\x29" /* 慣性移動速度に応じて高さを決定(主人公のみ有効) */,
    "",
};
// Value 0, the hbl unit, is also what Load gives to moves from before version 159.
const char* const DistanceUnitNames[3] = {"\x28\x68\x62\x6C\x29\x82\xC5\x8E\x77\x92\xE8" /* (hbl)で指定 */, "\x28\x64\x6F\x74\x29\x82\xC5\x8E\x77\x92\xE8" /* (dot)で指定 */, ""};
