#pragma once
#include "data/Block.h"
#include "data/Chara.h"
#include "data/Inherit.h"
#include "data/Item.h"
#include "data/PrjOption.h"
#include "data/RecordBytes.h"
#include "data/ValidationContext.h"
#include "framework/DataRecord.h"
#include "support/Roundtrip.h"

#include <gtest/gtest.h>

// Every test of definitions starts from the editor's settings, a context of an empty
// database, no palettes registered as sources and no project options, in a fresh
// project folder; and leaves them so.
class DefinitionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDataVersion(680, 0);
        savedContext_ = CurrentValidationContext();
        savedCommon_ = CommonPaletteLists();
        savedStage_ = StagePaletteLists();
        savedOptions_ = CurrentProjectOptions();
        CurrentValidationContext() = ValidationContext();
        CommonPaletteLists() = PaletteLists();
        StagePaletteLists() = PaletteLists();
        SetCurrentProjectOptions(nullptr);
    }
    void TearDown() override
    {
        CurrentValidationContext() = savedContext_;
        CommonPaletteLists() = savedCommon_;
        StagePaletteLists() = savedStage_;
        SetCurrentProjectOptions(savedOptions_);
        SetDataVersion(680, 0);
    }

    template <typename R>
    bool LoadFile(R& record, int version, const Bytes& bytes)
    {
        WriteBytes("in.dat", DataFileBytes(version, bytes).data);
        return record.Load("in.dat") == 1;
    }
    template <typename R>
    std::vector<unsigned char> Saved(R& record)
    {
        EXPECT_EQ(record.Save("out.dat"), 1);
        return WithoutVersion(ReadBytes("out.dat"));
    }
    // Every shorter copy of a file fails to load, names the file, and leaves the
    // record as `unchanged` says.
    template <typename R, typename Unchanged>
    void ExpectEveryTruncationFails(const std::vector<unsigned char>& bytes, Unchanged&& unchanged)
    {
        for (size_t length = 0; length < bytes.size(); ++length) {
            WriteBytes("cut.dat", std::vector<unsigned char>(bytes.begin(), bytes.begin() + length));
            R record;
            EXPECT_EQ(record.Load("cut.dat"), 0) << "length " << length;
            EXPECT_NE(LastDataFileError().find("cut.dat"), std::string::npos) << "length " << length;
            unchanged(record, length);
        }
    }

    // pellicor-roundtrip reads the file of this name in the project folder and writes
    // the same bytes again.
    void ExpectToolKeepsBytes(const std::string& name)
    {
        std::string in = dir.Path() + "/" + name;
        std::string out = dir.Path() + "/roundtrip.out";
        std::string error;
        ASSERT_EQ(RunRoundtrip(in, out, &error), 0) << name << ": " << error;
        EXPECT_EQ(ReadBytes(out), ReadBytes(in)) << name;
    }

    ValidationContext& Context() { return CurrentValidationContext(); }

    TempDir dir;

private:
    ValidationContext savedContext_;
    PaletteLists savedCommon_;
    PaletteLists savedStage_;
    cPrjOption* savedOptions_ = nullptr;
};

// Registered members of the three definitions, by their number (1-based) in file order.
inline const std::vector<LayoutField> kBlockLayout = {
    {1}, {2}, {1}, {1}, {2}, {1}, {2}, {1}, {1}, {1}, {2}, {1}, {1}, {1}, {4}, {1}, {2}, {1},
};
inline const std::vector<LayoutField> kCharaLayout = {
    {1}, {2}, {1}, {1}, {1}, {1}, {2}, {2}, {2}, {2}, {1}, {1}, {2}, {1}, {2}, {2}, {1}, {1},
    {2}, {1, 1, 195}, {1}, {2}, {1, 1, 195}, {1}, {2}, {1}, {1}, {1}, {1}, {1}, {1}, {1},
    {1, 1, 284}, {1}, {1}, {1, 1, 209}, {1}, {1}, {4}, {4}, {2}, {1, 1, 200}, {4}, {1}, {2},
    {4, 1, 167}, {1}, {4}, {1}, {1}, {2}, {1}, {1},
};
inline const std::vector<LayoutField> kItemLayout = {
    {1}, {2}, {1}, {1}, {2}, {2}, {2}, {1}, {2}, {1}, {1}, {1}, {2}, {1}, {1}, {1}, {2},
};
using Values = std::map<int, std::vector<double>>;
inline int F(int field) { return field - 1; }

// The defaults of a reset definition, by field number.
inline const Values kCharaDefaults = {{F(14), {1}}, {F(17), {3}}, {F(21), {1}}, {F(26), {1}}, {F(28), {1}},
                                      {F(31), {1}}, {F(35), {1}}, {F(39), {10}}, {F(41), {10}}, {F(49), {1}}};
inline const Values kItemDefaults = {{F(8), {2}}, {F(10), {6}}, {F(14), {1}}, {F(16), {1}}};

// The record block of a definition: its plain fields, then one string, the name.
inline Bytes DefinitionBlock(const std::vector<LayoutField>& layout, int version, const Values& values,
                             const std::string& name = "")
{
    Bytes plain = PlainBlock(layout, version, values);
    plain.data.resize(plain.data.size() - 4);  // the string count 0
    return plain.I32(1).Str(name);
}

inline Values With(Values values, const Values& changes)
{
    for (const auto& [field, value] : changes)
        values[field] = value;
    return values;
}

inline Bytes TickList(const std::vector<int>& ticks)
{
    Bytes b;
    b.I32(static_cast<int64_t>(ticks.size()));
    for (int t : ticks)
        b.I8(t);
    return b;
}

struct CharaFixture {
    int version = 680;
    Values values = kCharaDefaults;
    std::string name;
    std::vector<int> ticks = std::vector<int>(37, 0);
    std::vector<Bytes> conditions, flows;
};

inline Bytes CharaBytes(const CharaFixture& c)
{
    Bytes b = DefinitionBlock(kCharaLayout, c.version, c.values, c.name);
    b.I16(0).I16(0).I32(0).Add(TickList(c.ticks));
    return b.List(c.conditions).List(c.flows);
}

// A definition that is not empty.
template <typename T>
T Drawn(int16_t graphic = 1, const std::string& name = "")
{
    T def;
    def.m_wGraphic = graphic;
    def.m_strName = name;
    return def;
}
