/*
 * Lets save data code run without a real project. LinkedProject installs a TestProject and a
 * FakeCharaType through global pointers, and the code under test then reaches map size, lives,
 * flags and character records through them. SaveFile::Build produces the matching bytes by hand,
 * independently of the record classes, so loading is checked against a separately written layout.
 * The character part of those bytes has to stay in step with the fields of FakeChara.
 */
#pragma once
// Stand-ins for the project records that the save data reads through its links, and a
// writer that builds save files from their layout.
#include "data/SaveData.h"
#include "data/SaveDataLinks.h"
#include "framework/DataRecord.h"
#include "support/Bytes.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

// A small character definition: a few stock members and a flow list.
class FakeChara : public DataRecord {
public:
    using DataRecord::Load;
    using DataRecord::Save;

    FakeChara()
    {
        RegisterFields(nDataVersion);
        Reset();
        // Set after Reset, so a fresh character starts with 10 whatever Reset puts into the
        // fields.
        m_nMaxHp = 10;
    }
    // The order of these calls is the order in the file, and SaveFile::Build writes its character
    // bytes to match. The version argument is ignored, so the layout is the same for old and new
    // files. Clearing first keeps a second call from registering the fields twice.
    void RegisterFields(int32_t) override
    {
        ClearFields();
        AddField(&m_byGraphicKind);
        AddField(&m_wGraphic);
        AddField(&m_wAnimeSet);
        AddField(&m_nMaxHp);
        AddField(&m_wEffect);
        AddField(&m_byEffectRun);
        AddField(&m_byEffectLoop);
        AddString(&m_strName);
    }
    // The flow list comes after the registered fields, and Save must keep the same order.
    void Load(DataFile& file) override
    {
        DataRecord::Load(file);
        LoadIntList(m_Flows, file);
    }
    void Save(DataFile& file) override
    {
        DataRecord::Save(file);
        SaveIntList(m_Flows, file);
    }

    uint8_t m_byGraphicKind = 0;
    int16_t m_wGraphic = 0;
    int16_t m_wAnimeSet = 0;
    int32_t m_nMaxHp = 0;
    int16_t m_wEffect = 0;
    uint8_t m_byEffectRun = 0;
    uint8_t m_byEffectLoop = 0;
    std::string m_strName;
    CheckedVector<int32_t> m_Flows;
};

// The casts below do not check the type: the records passed in must be FakeChara objects, as
// Create and Clone make them.
class FakeCharaType : public cStockCharaType {
public:
    std::unique_ptr<DataRecord> Create() const override { return std::make_unique<FakeChara>(); }
    std::unique_ptr<DataRecord> Clone(const DataRecord& source) const override
    {
        return std::make_unique<FakeChara>(static_cast<const FakeChara&>(source));
    }
    // Copies the members that belong to one stock item. Item 0 moves two members and item 4 three,
    // while a number without a case, such as 2, leaves the target as it was.
    void CopyStockItem(int32_t item, DataRecord& to, const DataRecord& from) const override
    {
        auto& t = static_cast<FakeChara&>(to);
        auto& f = static_cast<const FakeChara&>(from);
        switch (item) {
        case 0:
            t.m_byGraphicKind = f.m_byGraphicKind;
            t.m_wGraphic = f.m_wGraphic;
            break;
        case 1:
            t.m_wAnimeSet = f.m_wAnimeSet;
            break;
        case 4:
            t.m_wEffect = f.m_wEffect;
            t.m_byEffectRun = f.m_byEffectRun;
            t.m_byEffectLoop = f.m_byEffectLoop;
            break;
        case 13:
            t.m_nMaxHp = f.m_nMaxHp;
            break;
        case 21:
            t.m_Flows = f.m_Flows;
            break;
        }
    }
    // The effect number is narrowed to 16 bits and the other two values to 8, so tests should pass
    // values that fit.
    void SetInitialEffect(DataRecord& chara, int32_t number, int32_t runType, int32_t loop) const override
    {
        auto& c = static_cast<FakeChara&>(chara);
        c.m_wEffect = static_cast<int16_t>(number);
        c.m_byEffectRun = static_cast<uint8_t>(runType);
        c.m_byEffectLoop = static_cast<uint8_t>(loop);
    }
    // Gives a reference into the record, so the caller can change the number in place; it is valid
    // as long as the record lives.
    int16_t& GraphicNumber(DataRecord& chara) const override { return static_cast<FakeChara&>(chara).m_wGraphic; }
};

// A project whose values a test sets.
class TestProject : public cSaveDataProject {
public:
    // 25 flags per list, all off, and four ranking tables with five columns each, all on.
    TestProject()
    {
        carryOver.assign(25, 0);
        resetOnDeath.assign(25, 0);
        columns.assign(4, CheckedVector<uint8_t>(5, 1));
    }
    int32_t MapWidth() const override { return mapWidth; }
    int32_t MapHeight() const override { return mapHeight; }
    int32_t MapStartX() const override { return startX; }
    int32_t MapStartY() const override { return startY; }
    // Matches the whole key exactly. With the default empty list the answer is 0 for every key.
    int WorldMapHasStage(const std::string& key) const override
    {
        for (const std::string& k : mapKeys)
            if (k == key)
                return 1;
        return 0;
    }
    int32_t ChallengeWorlds() const override { return challengeWorlds; }
    // `mode` indexes arrays of four, so it must be 0 to 3. In the methods that take it, the
    // parameter hides the member `mode`, which GameMode returns.
    int32_t InitialLives(int32_t mode) const override { return initialLives[mode]; }
    int32_t UnlimitedLives(int32_t mode) const override { return unlimited[mode]; }
    const CheckedVector<uint8_t>& CarryOver() const override { return carryOver; }
    const CheckedVector<uint8_t>& ResetOnDeath() const override { return resetOnDeath; }
    int32_t ResetVarsOnDeath(int32_t mode) const override { return resetVars[mode]; }
    const CheckedVector<uint8_t>& RankingColumns(int32_t mode) const override { return columns.CheckedAt(mode); }
    int32_t GameMode() const override { return mode; }

    int32_t mapWidth = 20, mapHeight = 15, startX = 9, startY = 7;
    std::vector<std::string> mapKeys;
    int32_t challengeWorlds = 40;
    // Mode 3 differs from the others: 99 lives here, and 0 in `resetVars`.
    int32_t initialLives[4] = {5, 5, 5, 99};
    int32_t unlimited[4] = {0, 0, 0, 0};
    CheckedVector<uint8_t> carryOver, resetOnDeath;
    int32_t resetVars[4] = {1, 1, 1, 0};
    CheckedVector<CheckedVector<uint8_t>> columns;
    int32_t mode = 0;
};

// Installs a test project and the fake character type for one test.
class LinkedProject {
public:
    // The installed pointers refer to this object's own members, so it must stay alive while save
    // data code runs.
    LinkedProject()
    {
        SetDataVersion(680, 0);
        SetSaveDataProject(&project);
        SetStockCharaType(&charaType);
    }
    // Takes the links back so that no later test reaches destroyed members. It sets null rather
    // than the earlier links, so two of these objects must not overlap.
    ~LinkedProject()
    {
        SetSaveDataProject(nullptr);
        SetStockCharaType(nullptr);
    }
    TestProject project;
    FakeCharaType charaType;
};

// The plain fields of a save file, by number (1 to 32), with the version from which
// a file holds each.
struct SaveField {
    int number;
    int32_t fromVersion;
};
// The list order is the order in the file. A version 180 file holds 22 of the 32: the 20 with
// version 0, plus fields 19 (from 166) and 26 (from 169).
inline const std::vector<SaveField>& SaveFields()
{
    static const std::vector<SaveField> fields = {
        {1, 0},    {2, 0},    {3, 0},    {4, 0},   {5, 0},   {6, 0},   {7, 0},   {8, 0},
        {9, 0},    {10, 0},   {11, 0},   {12, 0},  {13, 0},  {14, 0},  {15, 182}, {16, 182},
        {17, 0},   {18, 0},   {19, 166}, {20, 194}, {21, 190}, {22, 191}, {23, 191}, {24, 0},
        {25, 0},   {26, 169}, {27, 0},   {28, 0},  {29, 678}, {30, 678}, {31, 678}, {32, 679}};
    return fields;
}

// Contents of a save file written by code from the layout: field n holds `fieldValue(n)`.
struct SaveFile {
    int32_t version = 680;
    // Inside the default map and the default challenge world count; ranking table 3.
    int32_t (*fieldValue)(int number) = [](int n) {
        // Field 7 holds 107 and field 8 holds 108, so values read into the wrong member stand out.
        // Fields 2, 3, 24 and 28 need small values to stay in range. A replacement lambda must
        // capture nothing, since this is a plain function pointer.
        return n == 2 ? 3 : n == 3 ? 4 : n == 24 ? 5 : n == 28 ? 3 : 100 + n;
    };
    std::string stage = "c01.", entryName = "abc";
    uint16_t savedAt[8] = {2024, 5, 3, 17, 13, 45, 30, 500};
    std::vector<int32_t> stockFlags = std::vector<int32_t>(25, 0);
    int storedCharas = 1;
    std::vector<std::pair<std::string, int32_t>> highScores = {{"c01.", 1200}};
    int challengeRecords = 40;
    std::vector<int32_t> worlds = std::vector<int32_t>(1000, 0);
    std::vector<int32_t> vars = std::vector<int32_t>(256, 0);

    // Writes the sections in file order: version, plain fields, strings, time, stock flags,
    // characters, high scores, challenge records, worlds and variables. Each list is preceded by
    // its count, so changing a member's size changes the count with it.
    Bytes Build() const
    {
        Bytes b;
        b.I32(version);
        // The count has to agree with the loop that follows, so both use the same version test.
        int count = 0;
        for (const SaveField& f : SaveFields())
            count += version >= f.fromVersion;
        b.I32(count);
        for (const SaveField& f : SaveFields())
            if (version >= f.fromVersion)
                b.I32(fieldValue(f.number));
        // Two strings follow, the stage and the entry name.
        b.I32(2).Str(stage).Str(entryName);
        for (uint16_t v : savedAt)
            b.I16(v);
        // Files up to version 500 have no stock flags, not even a count of zero.
        if (version > 500) {
            b.I32(static_cast<int32_t>(stockFlags.size()));
            for (int32_t v : stockFlags)
                b.I32(v);
        }
        b.I32(storedCharas);
        for (int i = 0; i < storedCharas; ++i) {
            // Five numbers after their count, then a string count of zero; the character's own
            // record follows directly.
            b.I32(5).I32(30).I32(40).I32(50).I32(3).I32(7).I32(0);
            // FakeChara: 7 fields, its name, its flows
            b.I32(7).I8(2).I16(5).I16(6).I32(70).I16(8).I8(1).I8(1).I32(1).Str("hero").I32(2).I32(11).I32(12);
        }
        b.I32(static_cast<int32_t>(highScores.size()));
        // One number and one string for each score: the count 1 stands before both.
        for (const auto& [key, score] : highScores)
            b.I32(1).I32(score).I32(1).Str(key);
        b.I32(challengeRecords);
        // Two numbers and no string for each record; record 3 holds 1 and 30.
        for (int i = 0; i < challengeRecords; ++i)
            b.I32(2).I32(i % 2).I32(i * 10).I32(0);
        b.I32(static_cast<int32_t>(worlds.size()));
        for (int32_t v : worlds)
            b.I32(v);
        b.I32(static_cast<int32_t>(vars.size()));
        for (int32_t v : vars)
            b.I32(v);
        return b;
    }
};
