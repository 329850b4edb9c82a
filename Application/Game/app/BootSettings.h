#pragma once
#include "framework/DataRecord.h"

#include <cstdint>

// The start dialog's answer, kept in "user_data\Boot.dat".
class BootSettings : public DataRecord {
public:
    using DataRecord::Load;
    using DataRecord::Save;

    BootSettings();
    void RegisterFields(int32_t version) override;

    int32_t m_nDrawMode = 1;  // 1 Direct3D, 0 DirectDraw
    int32_t m_bDontAsk = 0;   // 1: the start dialog is not shown again
};
