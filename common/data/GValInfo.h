#pragma once
#include "framework/DataRecord.h"

#include <cstdint>
#include <string>

// The name of one variable: the stage variables of a stage and the project's common
// variables ("data\GValInfo.dat") are lists of these.
class cGValInfo : public DataRecord {
public:
    std::string m_strName;

    cGValInfo();

    using DataRecord::Load;
    using DataRecord::Save;
    using DataRecord::RegisterFields;
    void RegisterFields(int32_t version) override;
};

using GValInfoList = CheckedVector<cGValInfo>;

constexpr int32_t kStageVariableCount = 255;
constexpr const char* kGValInfoFileName = "data\\GValInfo.dat";

// The variable names of a reset stage: 255 empty names.
void ResetStageVariableNames(GValInfoList& names);

// The common-variable names; each answers 0 when the file cannot be read or written
// (LastDataFileError() says why). A failed load leaves the list as it was.
int ReadGValInfo(GValInfoList& names, const char* fileName = kGValInfoFileName);
int SaveGValInfoFile(GValInfoList& names, const char* fileName = kGValInfoFileName);
