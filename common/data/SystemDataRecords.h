#pragma once
#include "framework/DataRecord.h"

#include <cstdint>
#include <string>

// The small records kept in the lists of the system data.

// One item of the title, world map or options menu.
class cSysMenuItem : public DataRecord {
public:
    int32_t m_bEnabled = 1;  // the item is listed in its menu
    std::string m_strText;

    cSysMenuItem();
    cSysMenuItem(int32_t enabled, const std::string& text);

    using DataRecord::Load;
    using DataRecord::Save;
    using DataRecord::RegisterFields;
    void RegisterFields(int32_t version) override;
};

// One item of the status display (world score, score, HP, SP, lives by position).
class cSysStatusItem : public DataRecord {
public:
    int32_t m_bShow = 0;
    int32_t m_bSymbol = 0;        // shows its symbol image
    std::string m_strLabel;       // written before the value
    int32_t m_bShowNumber = 0;    // HP and SP: the number beside the gauge
    int32_t m_nDigits = 0;        // maximum digits of the value
    int32_t m_nLowThreshold = 0;  // HP and SP: low colour at or below this
    int32_t m_nLowUnit = 0;       // 0 = absolute value, 1 = percent of the maximum

    cSysStatusItem();

    using DataRecord::Load;
    using DataRecord::Save;
    using DataRecord::RegisterFields;
    void RegisterFields(int32_t version) override;
    void Load(DataFile& file) override;
};

// The ranking settings of one game mode.
class cSysRankingSet : public DataRecord {
public:
    static constexpr int32_t kColumnCount = 5;  // score, time left, clear time, HP, SP

    int32_t m_bOn = 0;
    CheckedVector<uint8_t> m_Columns;  // 1 for each value the ranking records

    cSysRankingSet();

    using DataRecord::Load;
    using DataRecord::Save;
    using DataRecord::RegisterFields;
    void RegisterFields(int32_t version) override;
    void Load(DataFile& file) override;
    void Save(DataFile& file) override;
};

// One entry of the System.ini key table: a key name and its default.
class cSysIniKey : public DataRecord {
public:
    int32_t m_nKind = 0;  // 0 = number key, 1 = text key
    std::string m_strKey;
    int32_t m_nValue = 0;
    std::string m_strText;

    cSysIniKey();

    using DataRecord::Load;
    using DataRecord::Save;
    using DataRecord::RegisterFields;
    void RegisterFields(int32_t version) override;

    void SetNumber(const std::string& key, int32_t value);
    void SetText(const std::string& key, const std::string& text);
};

// A list of strings: a 32-bit count, then each string as a 32-bit length + 1 and, when
// that is not 1, the text with its zero. Carriage returns are kept.
void LoadStringList(CheckedVector<std::string>& list, DataFile& file);
void SaveStringList(CheckedVector<std::string>& list, DataFile& file);
