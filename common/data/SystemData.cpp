/*
 * Reads, upgrades, completes and writes the game's system settings. Load takes the plain fields
 * through the table that RegisterFields builds for the file's version, then the lists in a fixed
 * order. A file older than the current version next passes through Migrate, which supplies values
 * and list entries that its version lacked. Short lists are then filled up from the defaults, and
 * BGM numbers are checked if a record count is known. Save writes the current form only, so its
 * list order has to match the one in Load.
 */
#include "data/SystemData.h"

namespace {

// Inserts `value` at `position` of a list of fixed size: the list is brought to
// `fullSize`, the entries from `position` move one place up and the last one drops out.
template <typename T>
void InsertAt(CheckedVector<T>& list, int32_t fullSize, int32_t position, const T& value)
{
    // For a list that is one entry short, this adds a blank at the end, and that blank is what the
    // shift then drops.
    list.resize(static_cast<size_t>(fullSize));
    list.ShiftUp(position, value);
}

// The same for a key: the new entry is a number key made from the entry it displaces,
// so that entry's text stays with it.
void InsertNumberKey(CheckedVector<cSysIniKey>& keys, int32_t position, const char* key, int32_t value)
{
    keys.resize(cSystemData::kIniKeyCount);
    // A copy, taken before the shift moves the displaced entry one place up.
    cSysIniKey inserted = keys.CheckedAt(position);
    inserted.SetNumber(key, value);
    keys.ShiftUp(position, inserted);
}

// Appends only the missing tail and leaves existing entries alone: a list of 3 against 5 defaults
// gains defaults[3] and defaults[4]. A list that is long enough stays as it is.
template <typename T>
void PadTo(CheckedVector<T>& list, const CheckedVector<T>& defaults)
{
    for (size_t i = list.size(); i < defaults.size(); ++i)
        list.push_back(defaults[i]);
}

} // namespace

cSystemData::cSystemData()
{
    ShareFieldTables(kCurrentDataVersion);
    Reset();
}

// The calls follow the stored order of the fields, so a new field must go where the file has it,
// behind a test for the version that introduced it. A field that is not registered keeps its value
// during a load until Migrate sets it.
void cSystemData::RegisterFields(int32_t version)
{
    ClearFields();
    AddString(&m_strTitle);
    if (version >= 185)
        AddField(&m_bStageClear1Up);
    AddField(&m_nScorePer1Up);
    AddField(&m_bHideInPause);
    AddField(&m_bSymbolImages);
    if (version >= 205)
        AddField(&m_nFontIndex);
    if (version >= 170)
        AddField(&m_bEvenSpacing);
    if (version >= 113)
        AddField(&m_bTestFlowsAlways);
    if (version >= 184)
        AddField(&m_bReplaySaveKeys);
    if (version >= 157)
        AddField(&m_bTitleImage);
    AddField(&m_bStoryShareLives);
    if (version >= 191) {
        AddField(&m_bMapOnDeath);
        AddField(&m_bMapShowLives);
    }
    AddField(&m_nChallengeWorlds);
    AddField(&m_bChallengeAllWorlds);
    if (version >= 167) {
        AddField(&m_bStoryShowHiScore);
        AddField(&m_bStoryShowTotal);
        // The inner tests stand between the older fields because the newer ones are stored there,
        // not at the end of the block.
        if (version >= 188)
            AddField(&m_bStoryResetVars);
        if (version >= 224)
            AddField(&m_bStoryPauseRetry);
        AddField(&m_bChallengeShowHiScore);
        AddField(&m_bChallengeShowTotal);
        if (version >= 188)
            AddField(&m_bChallengeResetVars);
        if (version >= 224)
            AddField(&m_bChallengePauseRetry);
        if (version >= 188)
            AddField(&m_bFreeResetVars);
        if (version >= 192)
            AddField(&m_bTestResetVars);
    }
    if (version >= 187) {
        AddField(&m_nBitmapMode);
        AddField(&m_byTransR);
        AddField(&m_byTransG);
        AddField(&m_byTransB);
    }
    if (version >= 214)
        AddField(&m_bCompatAutoScroll);
    // Files of versions 221 to 259 hold a value at this place. It has to be registered for them,
    // or every field after it would be read from the wrong position.
    if (version >= 221 && version <= 259)
        AddField(&nDummy);
    if (version >= 261)
        AddField(&m_bCompatFlyEnlarge);
    if (version >= 272)
        AddField(&m_bStatusDeathEffect);
    if (version >= 287)
        AddField(&m_bInvincibleEffect);
    if (version >= 515)
        AddField(&m_nInvincibleSpeed);
    if (version >= 289)
        AddField(&m_bColorAnimation);
    if (version >= 525)
        AddField(&m_bCompatFlowCond);
    if (version >= 555)
        AddField(&m_bCompatThunderShot);
    if (version >= 637)
        AddField(&m_bCompatBlockSummon);
    if (version >= 669)
        AddField(&m_bCompatKeyCond);
    if (version >= 677)
        AddField(&m_bCompatBlockRide);
    // This test for 670 comes after the one for 677 because the tests go by stored position, not
    // by version: files of 670 to 676 have these two fields but not m_bCompatBlockRide.
    if (version >= 670) {
        AddField(&m_nD3DDepth);
        AddField(&m_nDDDepth);
    }
}

void cSystemData::Load(DataFile& file)
{
    const int32_t version = nFileVersion;
    DataRecord::Load(file);
    LoadByteList(m_CarryOver, file);
    // The version tests on the lists pair up with steps in Migrate: a file up to version 500 has
    // no such list, and the step for versions below 501 fills it with zeros.
    if (version > 500)
        LoadByteList(m_ResetOnDeath, file);
    ReadRecordVector(m_StatusItems, file, RecordListForm::Empty);
    LoadIntList(m_InitialLives, file);
    if (version > 190)
        LoadIntList(m_UnlimitedLives, file);
    if (version > 185)
        ReadRecordVector(m_Rankings, file, RecordListForm::Empty);
    LoadStringList(m_Texts, file);
    LoadStringList(m_SoundFiles, file);
    LoadIntList(m_BgmNumbers, file);
    if (version > 201)
        LoadByteList(m_BgmLoop, file);
    ReadRecordVector(m_TitleMenu, file, RecordListForm::Empty);
    ReadRecordVector(m_MapMenu, file, RecordListForm::Empty);
    ReadRecordVector(m_OptionMenu, file, RecordListForm::Empty);
    if (version >= 674)
        LoadStringList(m_RankingKinds, file);
    ReadRecordVector(m_IniKeys, file, RecordListForm::Empty);
    // A failed read is not migrated, since the steps expect lists in the complete layout of their
    // version; it only gets the padding below.
    if (!file.Failed() && version < kCurrentDataVersion)
        Migrate(version);
    // Code elsewhere reaches the lists by position: a short list from an old or damaged
    // file (or a failed read) is completed with the defaults.
    PadListsToDefaults();
    // Done after the padding so that numbers taken from the defaults are checked too. Without a
    // record count the numbers stay as read.
    if (m_bgmRecordCount)
        Validate(*m_bgmRecordCount);
}

void cSystemData::Save(DataFile& file)
{
    // Checked again here, so that a number beyond the current record count is not written.
    if (m_bgmRecordCount)
        Validate(*m_bgmRecordCount);
    DataRecord::Save(file);
    SaveByteList(m_CarryOver, file);
    SaveByteList(m_ResetOnDeath, file);
    WriteRecordVector(m_StatusItems, file);
    SaveIntList(m_InitialLives, file);
    SaveIntList(m_UnlimitedLives, file);
    WriteRecordVector(m_Rankings, file);
    SaveStringList(m_Texts, file);
    SaveStringList(m_SoundFiles, file);
    SaveIntList(m_BgmNumbers, file);
    SaveByteList(m_BgmLoop, file);
    WriteRecordVector(m_TitleMenu, file);
    WriteRecordVector(m_MapMenu, file);
    WriteRecordVector(m_OptionMenu, file);
    SaveStringList(m_RankingKinds, file);
    WriteRecordVector(m_IniKeys, file);
}

// The steps run from the oldest version to the newest, and each position refers to the list as the
// earlier steps left it. In a file of version 160, the m_CarryOver entry inserted at 16 moves to
// 17 with the insertion at 14 and to 18 with the one at 9. Reordering the steps would put entries
// in the wrong places.
void cSystemData::Migrate(int32_t version)
{
    if (version < 113)
        m_bTestFlowsAlways = 0;
    if (version < 157)
        m_bTitleImage = 0;
    if (version < 167) {
        m_bStoryShowHiScore = 1;
        m_bStoryShowTotal = 1;
        m_bChallengeShowHiScore = 1;
        m_bChallengeShowTotal = 1;
    }
    if (version < 168)
        InsertAt<uint8_t>(m_CarryOver, kCarryOverCount, 16, 1);
    if (version < 169) {
        InsertAt(m_MapMenu, kMapMenuCount, 1, cSysMenuItem(1, kDefaultMapMenu[1]));
        // Autosave on, off and the message about a missing save slot, in this order.
        for (int32_t text : {16, 15, 14})
            InsertAt<std::string>(m_Texts, kTextCount, 12, kDefaultTexts[text]);
    }
    if (version < 170)
        m_bEvenSpacing = 0;
    if (version < 181) {
        // Load reads rankings only from version 186 on, so this works on the sets the object
        // already held.
        for (size_t i = 0; i < m_Rankings.size() && i < static_cast<size_t>(kGameModeCount); ++i) {
            CheckedVector<uint8_t>& columns = m_Rankings[i].m_Columns;
            // Makes sure that columns 3 and 4 exist before they are written.
            columns.resize(cSysRankingSet::kColumnCount, 0);
            columns[3] = 0;
            columns[4] = 0;
        }
        // Remaining HP and SP columns.
        InsertAt<std::string>(m_Texts, kTextCount, 8, kDefaultTexts[8]);
        InsertAt<std::string>(m_Texts, kTextCount, 9, kDefaultTexts[9]);
    }
    if (version < 184)
        m_bReplaySaveKeys = 1;
    if (version < 185)
        m_bStageClear1Up = 1;
    if (version < 187) {
        m_nBitmapMode = 0;
        m_byTransR = 0;
        m_byTransG = 177;
        m_byTransB = 0;
    }
    if (version < 188) {
        m_bStoryResetVars = 1;
        m_bChallengeResetVars = 1;
        m_bFreeResetVars = 1;
    }
    if (version < 191) {
        // Files of these versions have no such list, so it gets its full size before the four
        // modes are set by position.
        m_UnlimitedLives.resize(kGameModeCount, 0);
        m_UnlimitedLives[0] = 0;
        m_UnlimitedLives[1] = 0;
        m_UnlimitedLives[2] = 0;
        m_UnlimitedLives[3] = 1;
        m_bMapOnDeath = 0;
        m_bMapShowLives = 0;
    }
    if (version < 192)
        m_bTestResetVars = 1;
    if (version < 193) {
        // Retry and back to the map after a death.
        InsertAt<std::string>(m_Texts, kTextCount, 22, kDefaultTexts[22]);
        InsertAt<std::string>(m_Texts, kTextCount, 23, kDefaultTexts[23]);
    }
    if (version < 201)
        InsertAt<uint8_t>(m_CarryOver, kCarryOverCount, 14, 0);
    if (version < 202)
        m_BgmLoop.assign(kBgmNumberCount, 1);
    if (version < 205)
        m_nFontIndex = 60;
    if (version < 210)
        InsertAt<uint8_t>(m_CarryOver, kCarryOverCount, 9, 0);
    if (version < 214)
        m_bCompatAutoScroll = 1;
    if (version < 224) {
        m_bStoryPauseRetry = 0;
        m_bChallengePauseRetry = 0;
    }
    if (version < 261)
        m_bCompatFlyEnlarge = 1;
    if (version < 272)
        m_bStatusDeathEffect = 0;
    if (version < 286) {
        InsertNumberKey(m_IniKeys, 0, "Direct3D", 1);
        // Entry 3 was entry 2 before the insertion at 0. Values of 3 and above are lowered to 2.
        if (m_IniKeys[3].m_nValue >= 3)
            m_IniKeys[3].m_nValue = 2;
    }
    if (version < 287)
        m_bInvincibleEffect = 0;
    // Needs m_nBitmapMode to be final. A file below version 187 was given mode 0 above and so gets
    // 1 here, while a version 200 file with a stored mode of 1 gets 0.
    if (version < 289)
        m_bColorAnimation = m_nBitmapMode == 0 ? 1 : 0;
    if (version < 501)
        m_ResetOnDeath.assign(kCarryOverCount, 0);
    if (version < 515)
        m_nInvincibleSpeed = 16;
    if (version < 525)
        m_bCompatFlowCond = 1;
    if (version < 555)
        m_bCompatThunderShot = 1;
    if (version < 567)
        InsertNumberKey(m_IniKeys, 4, "DD_VideoStretch", 0);
    if (version < 568) {
        // These two go in front of "DD_VideoStretch", which moves from 4 to 6. A file of version
        // 567 skips the step before and takes only this one.
        InsertNumberKey(m_IniKeys, 4, "D3D_FontCache", 0);
        InsertNumberKey(m_IniKeys, 5, "DD_FontCache", 1);
    }
    if (version < 587) {
        m_StatusItems.resize(kStatusItemCount);
        for (int32_t i : {2, 3}) {
            m_StatusItems[static_cast<size_t>(i)].m_nLowThreshold = 33;
            m_StatusItems[static_cast<size_t>(i)].m_nLowUnit = 1;
        }
    }
    // Versions up to 616 get 1, versions 617 to 636 get 0.
    if (version < 637)
        m_bCompatBlockSummon = version <= 616 ? 1 : 0;
    if (version < 669)
        m_bCompatKeyCond = 1;
    if (version < 670) {
        m_nD3DDepth = 0;
        m_nDDDepth = 2;
    }
    if (version < 672) {
        m_IniKeys.resize(kIniKeyCount);
        // Overwrites entry 9 in place, so no other key moves; the resize guarantees that the entry
        // exists.
        m_IniKeys[9].SetNumber("English", 0);
    }
    if (version < 677)
        m_bCompatBlockRide = 1;
}

void cSystemData::PadListsToDefaults()
{
    // A newly constructed object supplies the default lists.
    const cSystemData defaults;
    PadTo(m_CarryOver, defaults.m_CarryOver);
    PadTo(m_ResetOnDeath, defaults.m_ResetOnDeath);
    PadTo(m_StatusItems, defaults.m_StatusItems);
    PadTo(m_TitleMenu, defaults.m_TitleMenu);
    PadTo(m_MapMenu, defaults.m_MapMenu);
    PadTo(m_OptionMenu, defaults.m_OptionMenu);
    PadTo(m_RankingKinds, defaults.m_RankingKinds);
    PadTo(m_InitialLives, defaults.m_InitialLives);
    PadTo(m_UnlimitedLives, defaults.m_UnlimitedLives);
    PadTo(m_Rankings, defaults.m_Rankings);
    // PadTo looks only at the number of sets, so a set that came from the file with too few
    // columns is filled up here with columns that are off.
    for (cSysRankingSet& ranking : m_Rankings)
        if (ranking.m_Columns.size() < static_cast<size_t>(cSysRankingSet::kColumnCount))
            ranking.m_Columns.resize(cSysRankingSet::kColumnCount, 0);
    PadTo(m_SoundFiles, defaults.m_SoundFiles);
    PadTo(m_BgmNumbers, defaults.m_BgmNumbers);
    PadTo(m_BgmLoop, defaults.m_BgmLoop);
    PadTo(m_Texts, defaults.m_Texts);
    PadTo(m_IniKeys, defaults.m_IniKeys);
}

void cSystemData::Validate(uint32_t bgmRecordCount)
{
    for (int32_t& number : m_BgmNumbers)
        if (static_cast<uint32_t>(number) >= bgmRecordCount)
            number = 0;
}

int32_t cSystemData::CountEnabled(int32_t gameMode) const
{
    const cSysRankingSet& ranking = m_Rankings.CheckedAt(gameMode);
    // A ranking that is switched off counts as 0, whatever its columns say.
    if (ranking.m_bOn == 0)
        return 0;
    int32_t count = 0;
    for (uint8_t column : ranking.m_Columns)
        if (column != 0)
            ++count;
    return count;
}
