#pragma once
#include "data/Block.h"
#include "data/CellLayer.h"
#include "data/Chara.h"
#include "data/GValInfo.h"
#include "data/Inherit.h"
#include "data/Item.h"
#include "data/StageBackground.h"
#include "data/StageGrid.h"
#include "data/StagePlaced.h"
#include "data/StageSlot.h"
#include "framework/DataRecord.h"

#include <cstdint>
#include <string>

// One stage: its settings, its own palette, the blocks, characters and items placed on
// it, its backgrounds and the names of its stage variables ("data\vekm\*.vekm_NNN").

// Which program holds the stage. The editor keeps placed objects on a cell grid (cell
// index = column + (row << exponent); only placed cells hold a record); the game keeps
// them as lists in file order, each entry with its own column and row (blocks stored
// alike but for their position share one record).
enum class StageForm { Editor, Game };

constexpr const char* kStageExtension = "vekm";
constexpr int32_t kMaxStageCells = 512;  // largest width and height in cells

// A hit range in dots.
struct HitRange {
    int32_t width;
    int32_t height;
};

// The ranking flags, by position (1 = the value is ranked).
enum RankingFlag : int32_t {
    kRankScore,
    kRankTimeLeft,
    kRankClearTime,
    kRankHpLeft,
    kRankSpLeft,
    kRankingFlagCount
};

class cStage : public DataRecord {
public:
    std::string m_strName;
    // Placed objects of the game form: lists in file order.
    PlacedList<cEdBlock> m_Blocks;
    PlacedList<cEdChara> m_Charas;
    PlacedList<cEdItem> m_Items;
    // The stage palette; entry 0 of each list is the empty default.
    CheckedVector<cEdBlock> m_PaletteBlocks;
    CheckedVector<cEdChara> m_PaletteCharas;
    CheckedVector<cEdItem> m_PaletteItems;
    CheckedVector<cStageBackground> m_Backgrounds;
    GValInfoList m_VarNames;

    int32_t m_nWidth = 0;       // in cells
    int32_t m_nPitch = 1;       // row pitch, a power of two not below the width
    int32_t m_nPitchShift = 0;  // its exponent
    int32_t m_nHeight = 0;
    int32_t m_bScrollLimitLeft = 0;  // the scroll limits below are in force
    int32_t m_bScrollLimitRight = 0;
    int32_t m_bScrollLimitTop = 0;
    int32_t m_bScrollLimitBottom = 0;
    int32_t m_nScrollLeft = 0;  // scroll limits in cells
    int32_t m_nScrollRight = 0;
    int32_t m_nScrollTop = 0;
    int32_t m_nScrollBottom = 0;
    int32_t m_nFrameRate = 0;
    int32_t m_bTimeLimit = 0;
    int32_t m_nTimeLimit = 0;
    int32_t m_nWarningTime = 0;  // the warning sound starts this much before the end
    int32_t m_nScrollKindX = 0;  // StageScrollKindNames
    int32_t m_nScrollKindY = 0;
    int32_t m_nAutoScrollX = 0;  // auto-scroll speeds
    int32_t m_nAutoScrollY = 0;
    double m_dGravity = 0.0;
    int32_t m_nHitLevel = 0;      // HitLevelNames position + 1
    int32_t m_nHitPrecision = 0;  // HitPrecisionNames
    int32_t m_nBgm = 0;           // database BGM
    int32_t m_bBgmLoop = 0;
    int32_t m_bBgmKeep = 0;       // no restart when the next stage has the same BGM
    int32_t m_bUseZ = 0;          // Z order of characters, items, shots and swords
    int32_t m_bTakeStock = 0;     // the hero's status comes from the stock at the start
    int32_t m_bStoreStock = 0;    // and goes to the stock after a clear
    int32_t m_bStatusWindow = 0;
    int32_t m_bSkipClearWait = 0; // after a clear, no wait for the decision key (not ranked)
    int32_t m_bShowStageNo = 0;   // the "STAGE X" picture
    int32_t m_bShowReady = 0;
    int32_t m_bShowClear = 0;
    int32_t m_bShowGameOver = 0;

    CheckedVector<int32_t> m_RankingFlags;  // RankingFlag
    StageSlots m_Slots;

    // Hit ranges; positions are RangePositionNames, displays RangeDisplayNames, colours
    // RangeColorNames.
    HitRange m_HeroWalkBlock{};
    HitRange m_HeroFlyBlock{};
    HitRange m_HeroWalkChara{};
    HitRange m_HeroFlyChara{};
    HitRange m_HeroShot{};
    HitRange m_HeroItem{};
    int32_t m_nHeroWalkBlockPos = 0;
    int32_t m_nHeroFlyBlockPos = 0;
    int32_t m_nHeroWalkCharaPos = 0;
    int32_t m_nHeroFlyCharaPos = 0;
    int32_t m_nHeroBlockShow = 0;
    int32_t m_nHeroCharaShow = 0;
    int32_t m_nHeroShotShow = 0;
    int32_t m_nHeroItemShow = 0;
    int32_t m_nHeroBlockColor = 0;
    int32_t m_nHeroCharaColor = 0;
    int32_t m_nHeroShotColor = 0;
    int32_t m_nHeroItemColor = 0;
    HitRange m_EnemyWalkBlock{};
    HitRange m_EnemyFlyBlock{};
    HitRange m_EnemyWalkChara{};
    HitRange m_EnemyFlyChara{};
    HitRange m_EnemyShot{};
    int32_t m_nEnemyWalkBlockPos = 0;
    int32_t m_nEnemyFlyBlockPos = 0;
    int32_t m_nEnemyWalkCharaPos = 0;
    int32_t m_nEnemyFlyCharaPos = 0;
    HitRange m_ItemChara{};
    HitRange m_HeroShotChara{};
    HitRange m_HeroShotShot{};
    HitRange m_EnemyShotChara{};
    HitRange m_EnemyShotShot{};
    int32_t m_nUndoCount = 0;  // the editor's undo steps for this stage

    int32_t m_nWheelDirection = 0;  // WheelDirectionNames; in memory only

    // The loader's state, in memory only.
    std::string m_strLoadPath;
    int32_t m_bFindNewest = 0;
    int32_t m_bLoaded = 0;  // the last threaded load succeeded

    int32_t m_nWidthDots = 0;
    int32_t m_nHeightDots = 0;
    int32_t m_nHitSteps6 = 0;  // in memory only
    // Derived by SetHitLevel.
    int32_t m_nHitSteps = 0;
    double m_dHitSteps = 0.0;
    double m_dHitSteps2 = 0.0;  // squared
    double m_dSpeedLimit = 0.0;
    double m_dGravityStep = 0.0;
    double m_dSpeedLimitStep = 0.0;
    int32_t m_nHitSteps8 = 0;

    int32_t m_bNoDamageOffScreen = 0;
    int32_t m_nHeroNoDamageSame = 0;   // in 1/60 s, against the same character
    int32_t m_nHeroNoDamageAny = 0;    // after any damage (knock-back too)
    int32_t m_nEnemyNoDamageSame = 0;
    int32_t m_nEnemyNoDamageAny = 0;

    using DataRecord::Load;
    using DataRecord::Save;

    explicit cStage(StageForm form = StageForm::Editor);
    cStage(const cStage& other) = default;
    cStage& operator=(const cStage& other) = default;
    cStage& operator=(cStage&& other) = default;

    StageForm Form() const { return m_form; }

    // The cell layers of the editor form; every reader and writer of a cell goes through them.
    CellLayer<cEdBlock>& BlockCells() { return m_BlockCells; }
    CellLayer<cEdChara>& CharaCells() { return m_CharaCells; }
    CellLayer<cEdItem>& ItemCells() { return m_ItemCells; }
    const CellLayer<cEdBlock>& BlockCells() const { return m_BlockCells; }
    const CellLayer<cEdChara>& CharaCells() const { return m_CharaCells; }
    const CellLayer<cEdItem>& ItemCells() const { return m_ItemCells; }

    void RegisterFields(int32_t version) override;
    // The stage file body after the version.
    void Load(DataFile& file) override;
    void Save(DataFile& file) override;
    // A body whose settings part (record block, ranking flags, slots, backgrounds,
    // variable names) comes from `settings`, with every cell or list entry written after
    // a cell index of 0.
    void SaveWithSettingsOf(DataFile& file, cStage& settings);

    void Reset();
    void Validate();
    // Every palette and placed definition validates; with `flag`, each then runs its
    // second check.
    void ValidateAll(int32_t flag);

    // Inheritance after the common palette changed: palette entries and placed
    // definitions from the common palette, then placed ones from the stage palette.
    void ApplyInheritBlocks();
    void ApplyInheritCharas();
    void ApplyInheritItems();
    // After the stage palette changed: placed definitions from the stage palette.
    void RefreshStageInheritBlocks();
    void RefreshStageInheritCharas();
    void RefreshStageInheritItems();

    // Copies the settings part of `other`; with `releaseCells` also empties the placed
    // objects and the stage palette.
    void AssignSettings(cStage& other, int32_t releaseCells);

    // The stage palette as a "*.vekp" file; 0 when it cannot be read or written.
    int LoadPaletteFile(const char* path, int32_t stripCR);
    int SavePaletteFile(const char* path);

    // Resizes the grid keeping the content; rows and columns are added or cut at the
    // top with `expandUp`, at the left with `expandLeft`. A hero the cut removes is
    // put into cell 0. 0 (and no change) for a size below 1.
    int SetSize(int32_t width, int32_t height, int32_t expandLeft, int32_t expandUp);

    // The first hero over the visible cells in row-major order; (-1, -1) when none.
    void FindHero(int32_t& column, int32_t& row) const;
    // The position of the first hero in the placed-character list, -1 when none.
    int32_t FindHeroIndex() const;
    bool HasHero() const;
    // Puts a copy of a character into a cell, keeping at most one hero.
    void PutChara(int32_t index, const cEdChara& definition);
    void PutCharaAt(int32_t column, int32_t row, const cEdChara& definition);
    // With no hero placed, puts a copy of `definition` inheriting from entry
    // `sourceIndex` of the project options' default source into cell 0.
    void EnsureHero(const cEdChara& definition, int32_t sourceIndex);
    // Clears every hero but the last one in row-major order.
    void RemoveExtraHeroes();
    // Stores the hit level and derives the steps per frame and the per-step limits.
    void SetHitLevel(int32_t level);

    GridShape Shape() const;
    PaletteLists Palette() { return PaletteLists{&m_PaletteBlocks, &m_PaletteCharas, &m_PaletteItems}; }
    // Replaces the contents by a stage loaded into another object; the loader's
    // members of this object stay.
    void TakeLoaded(cStage&& loaded);

private:
    void SetDefaults();
    void ClampScrollLimits();
    void Migrate(int32_t version);
    void LoadCells(DataFile& file);
    void SaveCells(DataFile& file);
    void ValidateSettings();
    void ValidateLoaded();
    // The game form's placed records.
    void ValidatePlaced(bool second);
    int ResizeGrid(int32_t width, int32_t height, int32_t expandLeft, int32_t expandUp);

    StageForm m_form;
    CellLayer<cEdBlock> m_BlockCells;
    CellLayer<cEdChara> m_CharaCells;
    CellLayer<cEdItem> m_ItemCells;
};

// A placed character that is the hero (the player controls it).
inline bool IsHero(const cEdChara& chara)
{
    return chara.m_wGraphic != 0 && chara.m_cControl == 0;
}

// Option names of the stage settings, each ended by "".
extern const char* const StageScrollKindNames[3];
extern const char* const StageExpandXNames[3];  // SetSize's expand left: 0, 1
extern const char* const StageExpandYNames[3];  // SetSize's expand up: 0, 1
extern const char* const HitLevelNames[20];     // stored value = position + 1
extern const char* const HitPrecisionNames[7];
extern const char* const RangePositionNames[3];
extern const char* const RangePositionShortNames[3];
extern const char* const RangeDisplayNames[4];
extern const char* const RangeColorNames[9];
extern const char* const WheelDirectionNames[3];
