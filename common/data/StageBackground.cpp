/*
 * Describes how one background layer is laid out in a data file, so that its version selects which
 * members are registered and in what order. Skipped positions go to a dummy.
 */
#include "data/StageBackground.h"

cStageBackground::cStageBackground()
{
    ShareFieldTables(kCurrentDataVersion);
    Reset();
    SetDefaults();
}

void cStageBackground::SetDefaults()
{
    m_bShowAtStart = 1;
    m_bColorFill = 0;
    m_nColor = 16;
    m_bFront = 0;
    m_dScrollX = 0.1;
    m_dScrollY = 0.1;
    m_bAutoScrollX = 0;
    m_bAutoScrollY = 0;
    m_strPicture.clear();
    m_dOffsetX = 0.0;
    m_dOffsetY = 0.0;
}

void cStageBackground::RegisterFields(int32_t version)
{
    ClearFields();
    if (version >= 62)
        AddField(&m_bShowAtStart);
    AddField(&m_bColorFill);
    AddField(&m_nColor);
    AddField(&m_bFront);
    if (version >= 61) {
        AddField(&m_dScrollX);
        AddField(&m_dScrollY);
        AddField(&m_bAutoScrollX);
        AddField(&m_bAutoScrollY);
    } else {
        // 32-bit scroll factors of the oldest files are skipped.
        AddField(&nDummy);
        AddField(&nDummy);
    }
    AddString(&m_strPicture);
    // Version 61 holds two dummy values where version 62 has the offsets; below 61 the picture
    // name comes last.
    if (version >= 62) {
        AddField(&m_dOffsetX);
        AddField(&m_dOffsetY);
    } else if (version == 61) {
        AddField(&nDummy);
        AddField(&nDummy);
    }
}

void ResetStageBackgrounds(CheckedVector<cStageBackground>& backgrounds)
{
    // Discards the former entries; the one left keeps colour 16 from SetDefaults as its fill.
    backgrounds.assign(1, cStageBackground());
    backgrounds[0].m_bColorFill = 1;
}
