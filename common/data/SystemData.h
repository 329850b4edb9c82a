#pragma once
#include "data/SystemDataRecords.h"
#include "framework/DataRecord.h"

#include <cstdint>
#include <optional>
#include <string>

// The game-wide settings of a project and every fixed text of the game screens,
// stored as one record in "data\System.dat".
class cSystemData : public DataRecord {
public:
    // Full sizes of the lists; the position of an entry is its identity.
    static constexpr int32_t kCarryOverCount = 25;
    static constexpr int32_t kStatusItemCount = 5;
    static constexpr int32_t kGameModeCount = 4;  // story, challenge, free, test play
    static constexpr int32_t kTitleMenuCount = 7;
    static constexpr int32_t kMapMenuCount = 4;
    static constexpr int32_t kOptionMenuCount = 6;
    static constexpr int32_t kRankingKindCount = 4;
    static constexpr int32_t kSoundFileCount = 17;
    static constexpr int32_t kBgmNumberCount = 4;  // title, story, challenge, options
    static constexpr int32_t kTextCount = 28;
    static constexpr int32_t kIniKeyCount = 10;

    std::string m_strTitle;
    CheckedVector<uint8_t> m_CarryOver;     // hero properties kept from stage to stage
    CheckedVector<uint8_t> m_ResetOnDeath;  // ... that return to the stage's own after a death
    int32_t m_bStageClear1Up = 0;
    int32_t m_nScorePer1Up = 0;
    int32_t m_bHideInPause = 0;
    int32_t m_bSymbolImages = 0;
    int32_t m_nFontIndex = 0;  // into FontNameTable
    int32_t m_bEvenSpacing = 0;
    int32_t m_bReplaySaveKeys = 0;
    int32_t m_bTestFlowsAlways = 0;
    CheckedVector<cSysStatusItem> m_StatusItems;
    int32_t m_bTitleImage = 0;
    CheckedVector<cSysMenuItem> m_TitleMenu;
    CheckedVector<cSysMenuItem> m_MapMenu;
    CheckedVector<cSysMenuItem> m_OptionMenu;
    CheckedVector<std::string> m_RankingKinds;
    int32_t m_bStoryShareLives = 0;
    int32_t m_bMapOnDeath = 0;
    int32_t m_bMapShowLives = 0;
    int32_t m_nChallengeWorlds = 0;
    int32_t m_bChallengeAllWorlds = 0;
    CheckedVector<int32_t> m_InitialLives;    // per game mode
    CheckedVector<int32_t> m_UnlimitedLives;  // per game mode
    CheckedVector<cSysRankingSet> m_Rankings; // per game mode
    int32_t m_bStoryShowHiScore = 0;
    int32_t m_bStoryShowTotal = 0;
    int32_t m_bStoryResetVars = 0;
    int32_t m_bStoryPauseRetry = 0;
    int32_t m_bChallengeShowHiScore = 0;
    int32_t m_bChallengeShowTotal = 0;
    int32_t m_bChallengeResetVars = 0;
    int32_t m_bChallengePauseRetry = 0;
    int32_t m_bFreeResetVars = 0;
    int32_t m_bTestResetVars = 0;
    int32_t m_nBitmapMode = 0;  // 0 = 256 colours with a palette, 1 = 24-bit
    uint8_t m_byTransR = 0;     // transparent colour of 24-bit bitmaps
    uint8_t m_byTransG = 0;
    uint8_t m_byTransB = 0;
    CheckedVector<std::string> m_SoundFiles;
    CheckedVector<int32_t> m_BgmNumbers;  // indexes into the database's BGM list, compared unsigned
    CheckedVector<uint8_t> m_BgmLoop;
    CheckedVector<std::string> m_Texts;
    CheckedVector<cSysIniKey> m_IniKeys;
    int32_t m_bCompatAutoScroll = 0;
    int32_t m_bCompatFlyEnlarge = 0;
    int32_t m_bStatusDeathEffect = 0;
    int32_t m_bInvincibleEffect = 0;
    int32_t m_nInvincibleSpeed = 0;
    int32_t m_bColorAnimation = 0;
    int32_t m_bCompatFlowCond = 0;
    int32_t m_bCompatThunderShot = 0;
    int32_t m_bCompatBlockSummon = 0;
    int32_t m_bCompatKeyCond = 0;
    int32_t m_bCompatBlockRide = 0;
    int32_t m_nD3DDepth = 0;  // into DepthNamesD3D
    int32_t m_nDDDepth = 0;   // into DepthNamesDD

    cSystemData();

    using DataRecord::Load;
    using DataRecord::Save;
    using DataRecord::RegisterFields;
    void RegisterFields(int32_t version) override;
    void Load(DataFile& file) override;
    void Save(DataFile& file) override;

    // Every default setting and text.
    void Reset();

    // The number of BGM records of the database, which Load and Save check the BGM
    // numbers against. Until it is given, the numbers are not checked.
    void SetBgmRecordCount(uint32_t count) { m_bgmRecordCount = count; }
    // A BGM number not below the count becomes 0.
    void Validate(uint32_t bgmRecordCount);

    // The number of ranking columns a game mode records (0 when it keeps no ranking).
    int32_t CountEnabled(int32_t gameMode) const;

private:
    void Migrate(int32_t version);
    void PadListsToDefaults();

    // The default texts, Shift-JIS.
    static const char* const kDefaultTexts[kTextCount];
    static const char* const kDefaultTitleMenu[kTitleMenuCount];
    static const char* const kDefaultMapMenu[kMapMenuCount];
    static const char* const kDefaultOptionMenu[kOptionMenuCount];
    static const char* const kDefaultRankingKinds[kRankingKindCount];
    static const char* const kDefaultStatusLabels[kStatusItemCount];

    std::optional<uint32_t> m_bgmRecordCount;
};
