#pragma once
#include "framework/DataRecord.h"
#include "framework/InlineVector.h"

#include <cstdint>
#include <string>

// Bitmaps that characters use beside the shared sheets: "Bmp_CharaExc.dat" (a sheet of
// a character's own) and "SwordType.dat" (swords drawn beside a character).

class cEdBmpCharaExc final : public DataRecord {
public:
    std::string m_strName;
    int32_t m_bNameFromFile = 0;  // ファイル名と同じ (files from 152 on, kept from 153 on)
    std::string m_strFileName;    // パス, relative to the project folder
    int32_t m_bGiant = 0;         // 巨大キャラ (files from 172 on)
    int32_t m_nGiantSize = 2;     // covers n x n cells, 2 to 10 (files from 172 on)

    cEdBmpCharaExc();
    using DataRecord::Load;
    using DataRecord::RegisterFields;
    using DataRecord::Save;
    void RegisterFields(int32_t version) override;
    void Load(DataFile& file) override;
    void Reset();
};

// Where the cut-out of a sword position is placed relative to its character.
enum SwordDirection : int32_t { kSwordFront = 0, kSwordBack, kSwordUp, kSwordDown, kSwordDirectionCount };

// "前", "後", "上", "下" and an empty end entry.
extern const char* const SwordDirectionNames[kSwordDirectionCount + 1];

class cEdSwordPos final : public DataRecord {
public:
    int32_t m_nOffsetX = 0;     // 位置のズレX(dot), -320 to 320
    int32_t m_nOffsetY = 0;     // 位置のズレY(dot), -240 to 240
    int32_t m_bMirrorX = 1;     // 右向きなら反転 for X (files from 138 on)
    int32_t m_bMirrorY = 0;     // 右向きなら反転 for Y (files from 138 on)
    int32_t m_nDirection = 0;   // SwordDirection
    int32_t m_nSrcX = 0;        // cut-out in the bitmap
    int32_t m_nSrcY = 0;
    int32_t m_nSrcWidth = 0;    // 横幅
    int32_t m_nSrcHeight = 0;   // 縦幅
    int32_t m_nTime = 0;        // 表示時間(1/10s), 0 to 999

    cEdSwordPos();
    using DataRecord::RegisterFields;
    void RegisterFields(int32_t version) override;
    void Reset();
};

class cEdSwordType final : public DataRecord {
public:
    std::string m_strName;
    int32_t m_bNameFromFile = 0;  // name = the left bitmap's name (files from 151, kept from 153)
    std::string m_strBmpLeft;     // ビットマップ（左向き用）
    std::string m_strBmpRight;    // ビットマップ（右向き用）
    // Most types have one position: it is held in the record.
    InlineVector<cEdSwordPos, 1> m_Positions;

    cEdSwordType();
    using DataRecord::Load;
    using DataRecord::RegisterFields;
    using DataRecord::Save;
    void RegisterFields(int32_t version) override;
    void Load(DataFile& file) override;
    void Save(DataFile& file) override;
    void Reset();

private:
    // Adds the one position of a new type.
    void SetDefaultPositions();
};
