/*
 * Keeps the editor's settings and its window placements, and converts them between file versions.
 * RegisterFields selects the members a version holds; the placements are not among them and follow
 * as separate records. Load reads the settings, then the placements, clamping each to the screen
 * size, so SetScreenSize has to be called before Load for the upper bounds to apply.
 */
#include "data/EditConfig.h"

#include <algorithm>

const char* const kEditConfigFile = "e_data\\EditConfig.dat";

cWindowPlacement::cWindowPlacement()
{
    ShareFieldTables(kCurrentDataVersion);
    Reset();
}

void cWindowPlacement::Reset()
{
    DataRecord::Reset();
    m_bShown = 1;
}

void cWindowPlacement::RegisterFields(int32_t version)
{
    ClearFields();
    if (version > 71)
        AddField(&m_bValid);
    AddField(&m_nX);
    AddField(&m_nY);
    AddField(&m_nWidth);
    AddField(&m_nHeight);
    if (version > 121)
        AddField(&m_bShown);
}

void cWindowPlacement::Set(int32_t x, int32_t y, int32_t width, int32_t height)
{
    m_bValid = 1;
    m_nX = x;
    m_nY = y;
    m_nWidth = width;
    m_nHeight = height;
}

void cWindowPlacement::ClampToScreen(int32_t screenWidth, int32_t screenHeight)
{
    m_nX = std::max(m_nX, 0);
    m_nY = std::max(m_nY, 0);
    // Without this test an unset size of 0 would pull every window to the left edge. With a width
    // of 1920, an x of -50 becomes 0 and an x of 2500 becomes 1920.
    if (screenWidth > 0)
        m_nX = std::min(m_nX, screenWidth);
    if (screenHeight > 0)
        m_nY = std::min(m_nY, screenHeight);
}

cEditConfig::cEditConfig()
{
    ShareFieldTables(kCurrentDataVersion);
    Reset();
}

void cEditConfig::Reset()
{
    DataRecord::Reset();
    m_nStatusBarHeight = 20;
    m_nToolBarHeight = 28;
    m_strTemplateStage = "data\\vekm\\Default.vekm_***";
    m_nPaletteChoice = 1;
    m_nWorldMapOption2 = 1;
    m_nWorldMapOption3 = 1;
    m_bConvTransparent = 1;
    m_nConvLineIn = 1;
    m_nConvLineOut = 15;
    m_strConvFolder = "bmp\\convert";
    for (cWindowPlacement& placement : m_Placements)
        placement.Reset();
}

void cEditConfig::RegisterFields(int32_t version)
{
    ClearFields();
    // The placeholder string keeps the strings after it in step. Version 100 stores it first,
    // version 129 not at all, and version 130 as the fourth of five strings, just before the
    // conversion folder.
    if (version <= 128)
        AddString(&strDummy);
    if (version > 72)
        AddString(&m_strLastStage);
    if (version >= 288) {
        AddField(&m_nStatusBarHeight);
        AddField(&m_nToolBarHeight);
    }
    if (version >= 130) {
        AddString(&m_strTemplateStage);
        AddField(&m_nPaletteChoice);
        AddString(&m_strPaletteFile);
    }
    if (version > 94) {
        AddField(&m_nBlockPage);
        AddField(&m_nCharaPage);
        AddField(&m_nItemPage);
    }
    if (version > 197) {
        AddField(&m_nAnchorX);
        AddField(&m_nAnchorY);
    }
    if (version == 130)
        AddString(&strDummy);
    AddField(&m_nWorldMapOption1);
    AddField(&m_nWorldMapOption2);
    AddField(&m_nWorldMapOption3);
    AddField(&m_bConvTransparent);
    AddField(&m_nConvTransIndex);
    if (version > 86) {
        AddField(&m_bConvLineColor);
        AddField(&m_nConvLineIn);
        AddField(&m_nConvLineOut);
    }
    AddField(&m_bConvSameOutput);
    AddString(&m_strConvFolder);
}

void cEditConfig::SetScreenSize(int32_t width, int32_t height)
{
    m_nScreenWidth = width;
    m_nScreenHeight = height;
}

void cEditConfig::Load(DataFile& file)
{
    // A damaged file leaves the settings as they were.
    const cEditConfig before(*this);
    DataRecord::Load(file);
    const int32_t v = nFileVersion;
    if (v >= 130) {
        // The placements are read and written in array order, so the order of the Placement enum
        // is part of the file format: an entry inserted in the middle would shift the later
        // windows.
        for (cWindowPlacement& placement : m_Placements) {
            if (file.Failed())
                break;
            placement.Load(file);
            placement.ClampToScreen(m_nScreenWidth, m_nScreenHeight);
        }
    }
    if (file.Failed()) {
        *this = before;
        return;
    }
    // These members were not in the file, so without this they would keep whatever the object held
    // before the load.
    if (v < 198) {
        m_nAnchorX = 0;
        m_nAnchorY = 0;
    }
    if (v < 288) {
        m_nStatusBarHeight = 20;
        m_nToolBarHeight = 28;
    }
    CopyShownFlags();
}

void cEditConfig::Save(DataFile& file)
{
    // Done before writing, so that the stored palette flags agree with those of the block
    // palettes.
    CopyShownFlags();
    DataRecord::Save(file);
    for (cWindowPlacement& placement : m_Placements)
        placement.Save(file);
}

void cEditConfig::CopyShownFlags()
{
    // With the common block palette hidden and the stage one shown, the common character and item
    // palettes become hidden and the stage ones shown.
    const int32_t common = m_Placements[kCommonBlockPalette].m_bShown;
    const int32_t stage = m_Placements[kStageBlockPalette].m_bShown;
    m_Placements[kCommonCharaPalette].m_bShown = common;
    m_Placements[kCommonItemPalette].m_bShown = common;
    m_Placements[kStageCharaPalette].m_bShown = stage;
    m_Placements[kStageItemPalette].m_bShown = stage;
}
