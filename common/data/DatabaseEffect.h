#pragma once
#include "data/EffectKinds.h"
#include "framework/DataRecord.h"

#include <cstdint>
#include <string>

// Effects of the database: "Effect.dat" (short animations from a bitmap of their own),
// "CharaEffect.dat" and "ScrEffect.dat" (timed transformations of a character or of
// the whole screen).

class cEdEffectFrame final : public DataRecord {
public:
    int32_t m_nFrame = 0;  // コマ: frame k is the rectangle at k x width in the bitmap
    int32_t m_nTime = 1;   // 表示時間(1/10s), 0 to 999

    cEdEffectFrame();
    using DataRecord::RegisterFields;
    void RegisterFields(int32_t version) override;
    void Reset();
};

class cEdEffect final : public DataRecord {
public:
    std::string m_strName;
    int32_t m_bNameFromFile = 0;  // ファイル名と同じ (files from 151, kept from 153)
    std::string m_strFileName;    // パス, relative to the project folder
    int32_t m_nWidth = 32;        // 横幅, 1 to 640
    int32_t m_nHeight = 32;       // 縦幅, 1 to 480
    int32_t m_bEnlarge = 0;       // 巨大化を許可
    CheckedVector<cEdEffectFrame> m_Frames;

    cEdEffect();
    using DataRecord::Load;
    using DataRecord::RegisterFields;
    using DataRecord::Save;
    void RegisterFields(int32_t version) override;
    void Load(DataFile& file) override;
    void Save(DataFile& file) override;
    void Reset();
};

// A name, a kind and five parameters whose meaning depends on the kind (the
// descriptor tables of EffectKinds.h); parameter 1 is the run time in tenths of a second.
class cEdKindEffect : public DataRecord {
public:
    std::string m_strName;
    int32_t m_nKind = 1;  // 0 means no effect
    int32_t m_nParams[kEffectParamCount] = {};

    using DataRecord::Load;
    using DataRecord::RegisterFields;
    using DataRecord::Save;
    void RegisterFields(int32_t version) override;
    void Reset();

protected:
    cEdKindEffect() = default;
    // Parameter p (1 to 5) gets the default of its descriptor.
    void SetParamDefault(const ParamDescriptor& descriptor, int parameter);
};

class cEdCharaEffect final : public cEdKindEffect {
public:
    cEdCharaEffect();
    using cEdKindEffect::Load;
    void Load(DataFile& file) override;
};

class cEdScrEffect final : public cEdKindEffect {
public:
    cEdScrEffect();
    using cEdKindEffect::Load;
    void Load(DataFile& file) override;
};
