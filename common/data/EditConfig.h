#pragma once
#include "framework/DataRecord.h"

#include <cstdint>
#include <string>

// A remembered window position.
class cWindowPlacement : public DataRecord {
public:
    int32_t m_bValid = 0;   // a window stored its position here
    int32_t m_nX = 0;
    int32_t m_nY = 0;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int32_t m_bShown = 1;   // the window is to be shown

    using DataRecord::Load;
    using DataRecord::Save;

    cWindowPlacement();
    cWindowPlacement(const cWindowPlacement& other) = default;
    cWindowPlacement& operator=(const cWindowPlacement& other) = default;

    void Reset();
    void RegisterFields(int32_t version) override;

    // Stores a window's position and marks the placement valid; the shown flag stays.
    void Set(int32_t x, int32_t y, int32_t width, int32_t height);
    // Brings the left and top edges into 0 .. the screen's size, so that a window never
    // comes back off screen. A size of 0 or less leaves that edge's upper bound open.
    void ClampToScreen(int32_t screenWidth, int32_t screenHeight);
};

// "e_data\EditConfig.dat": the editor's per-user settings, with every window placement.
class cEditConfig : public DataRecord {
public:
    enum Placement : int32_t {
        kMainWindow = 0,
        kCommonBlockPalette,
        kStageBlockPalette,
        kCommonCharaPalette,
        kStageCharaPalette,
        kCommonItemPalette,
        kStageItemPalette,
        kGroupWindow,
        kWorldMapWindow,
        kWorldMapChipPalette,
        kWorldMapEventPalette,
        kPlacementCount
    };

    std::string m_strLastStage;          // stage open at the last exit
    int32_t m_nStatusBarHeight = 20;     // measured by the main window
    int32_t m_nToolBarHeight = 28;
    std::string m_strTemplateStage;      // new-stage dialog: stage copied as template
    int32_t m_nPaletteChoice = 1;        // new-stage dialog: how the palette is made
    std::string m_strPaletteFile;        // new-stage dialog: stage palette file copied
    int32_t m_nBlockPage = 0;            // page last shown by each definition window
    int32_t m_nCharaPage = 0;
    int32_t m_nItemPage = 0;
    int32_t m_nAnchorX = 0;              // stage settings: side kept when the size changes
    int32_t m_nAnchorY = 0;
    int32_t m_nWorldMapOption1 = 0;      // edit the event of an occupied cell
    int32_t m_nWorldMapOption2 = 1;      // 配置直前に編集
    int32_t m_nWorldMapOption3 = 1;      // ワールド番号を自動で振り分け
    int32_t m_bConvTransparent = 1;      // bitmap conversion tool
    int32_t m_nConvTransIndex = 0;
    int32_t m_bConvLineColor = 0;
    int32_t m_nConvLineIn = 1;
    int32_t m_nConvLineOut = 15;
    int32_t m_bConvSameOutput = 0;
    std::string m_strConvFolder;
    cWindowPlacement m_Placements[kPlacementCount];

    using DataRecord::Load;
    using DataRecord::Save;

    cEditConfig();
    cEditConfig(const cEditConfig& other) = default;
    cEditConfig& operator=(const cEditConfig& other) = default;

    void Reset();
    void RegisterFields(int32_t version) override;
    void Load(DataFile& file) override;
    void Save(DataFile& file) override;

    // The screen the placements read from a file are clamped to; until the program sets
    // it, only the lower bounds apply.
    void SetScreenSize(int32_t width, int32_t height);

private:
    // The character and item palettes follow the shown flags of the block palettes.
    void CopyShownFlags();

    int32_t m_nScreenWidth = 0;
    int32_t m_nScreenHeight = 0;
};

extern const char* const kEditConfigFile;  // "e_data\EditConfig.dat"
