#pragma once
#include "framework/DataRecord.h"

#include <cstdint>
#include <string>

// One background layer of a stage: a picture or a colour fill, scrolled with the view
// or on its own.
class cStageBackground : public DataRecord {
public:
    int32_t m_bShowAtStart = 1;
    int32_t m_bColorFill = 0;  // fill with a colour instead of the picture
    int32_t m_nColor = 16;     // colour number, 16 to 207
    int32_t m_bFront = 0;      // drawn in front of the characters
    double m_dScrollX = 0.1;   // scroll speed factors; 1.0 moves with the view
    double m_dScrollY = 0.1;
    int32_t m_bAutoScrollX = 0;
    int32_t m_bAutoScrollY = 0;
    std::string m_strPicture;
    double m_dOffsetX = 0.0;  // auto-scroll offsets in dots
    double m_dOffsetY = 0.0;

    cStageBackground();

    using DataRecord::Load;
    using DataRecord::Save;
    using DataRecord::RegisterFields;
    void RegisterFields(int32_t version) override;

    void SetDefaults();
};

// The background list of a reset stage: one entry filled with a colour.
void ResetStageBackgrounds(CheckedVector<cStageBackground>& backgrounds);
