// The new stage built apart from the edited one: template, newest version and the four
// palette choices; failures leave nothing half made.
#include "data/Inherit.h"
#include "framework/MessageBox.h"
#include "framework/ShiftJis.h"
#include "stage/NewStage.h"
#include "ProgressRecorder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Gives each test template files and a palette file on disk, plus a common palette in memory.
// Tests go through Build and then look at out_, the boxes and the notices.
class NewStageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories("data/vekm");
        fs::create_directories("data/vekp");
        // The lists are shared by the whole program, so they are saved here and put back in
        // TearDown, before common_ is destroyed with the fixture.
        saved_ = CommonPaletteLists();
        CommonPaletteLists() = common_.Lists();
        common_.Reset();
        common_.Validate();
        common_.m_Blocks[1].m_strName = Utf8ToSjis("コモン1");
        // A template with a stage palette of its own, at two versions.
        cStage stage;
        stage.Reset();
        stage.Validate();
        stage.SetSize(30, 16, 0, 0);
        stage.m_PaletteBlocks[1].m_strName = "template";
        // The two saved versions differ only in this name, so `old` or `new` in the result tells
        // which file was loaded.
        stage.m_strName = "old";
        ASSERT_TRUE(stage.Save("data\\vekm\\Default.vekm_500"));
        stage.m_strName = "new";
        ASSERT_TRUE(stage.Save("data\\vekm\\Default.vekm_680"));
        // Renamed only after both stages are saved: the template files keep `template`, and only
        // the palette file holds `from file`.
        stage.m_PaletteBlocks[1].m_strName = "from file";
        ASSERT_TRUE(stage.SavePaletteFile("data\\vekp\\p.vekp"));
    }
    void TearDown() override { CommonPaletteLists() = saved_; }

    bool Build(const std::string& templatePath, int32_t choice, const std::string& paletteFile = "")
    {
        return BuildNewStage({templatePath, choice, paletteFile}, common_, options_, loader_, out_, &progress_);
    }
    // Converts to UTF-8 so that expectations can be written as plain text, and gives an empty
    // string when there is no such box.
    std::string Box(size_t i = 0) const
    {
        return i < boxes_.Boxes().size() ? SjisToUtf8(boxes_.Boxes()[i].text) : std::string();
    }

    TempDir dir_;
    ScriptedMessageBoxes boxes_;
    // Holds a reference to boxes_, so boxes_ is declared first and outlives it.
    ProgressRecorder progress_{boxes_};
    PaletteLists saved_;
    cPalette common_;
    cPrjOption options_;
    cThread loader_;
    cStage out_;
};

// The stars stand in place of the version number; with 500 and 680 on disk, 680 has to be picked.
const char* const kTemplate = "data\\vekm\\Default.vekm_***";

TEST_F(NewStageTest, TheNewestTemplateVersionIsCopied)
{
    ASSERT_TRUE(Build(kTemplate, kNewPaletteTemplate));
    EXPECT_EQ(out_.m_strName, "new");
    EXPECT_EQ(out_.m_nWidth, 30);
    EXPECT_EQ(out_.m_PaletteBlocks[1].m_strName, "template");
    EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(NewStageTest, AnEmptyTemplateMakesADefaultStage)
{
    ASSERT_TRUE(Build("", kNewPaletteTemplate));
    // The default size is 20 by 15, unlike the template's 30 by 16, so the template cannot have
    // been used.
    EXPECT_EQ(out_.m_nWidth, 20);
    EXPECT_EQ(out_.m_nHeight, 15);
}

TEST_F(NewStageTest, EachPaletteChoiceMakesItsStagePalette)
{
    // Lets block entries inherit from the common palette. Only the common choice may act on it;
    // the other three must still give kInheritNone.
    options_.m_nSource[cPrjOption::kSituationStage][kInheritTypeBlock] = kInheritCommon;
    const struct {
        int32_t choice;
        const char* file;
        std::string entry1;
        int32_t inheritKind;
    } cases[] = {
        {kNewPaletteTemplate, "", "template", kInheritNone},
        {kNewPaletteEmpty, "", "", kInheritNone},
        {kNewPaletteCommon, "", Utf8ToSjis("コモン1"), kInheritCommon},
        {kNewPaletteFile, "data\\vekp\\p.vekp", "from file", kInheritNone},
    };
    for (const auto& c : cases) {
        // Starting from a fresh stage keeps an entry made by the previous choice from satisfying
        // the checks.
        out_ = cStage();
        progress_.shown.clear();
        ASSERT_TRUE(Build(kTemplate, c.choice, c.file)) << c.choice;
        EXPECT_EQ(progress_.shown, std::vector<std::string>{"ステージを作成しています... / ステージの新規作成"});
        // Zero means that as many notices were closed as were shown.
        EXPECT_EQ(progress_.open, 0) << c.choice;
        ASSERT_GE(out_.m_PaletteBlocks.size(), 2u) << c.choice;
        EXPECT_EQ(out_.m_PaletteBlocks[1].m_strName, c.entry1) << c.choice;
        EXPECT_EQ(out_.m_PaletteBlocks[1].m_cInheritKind, c.inheritKind) << c.choice;
        if (c.inheritKind) {
            // Entry 1 has to point at the common entry of the same number, not merely carry its
            // name.
            EXPECT_EQ(out_.m_PaletteBlocks[1].m_wInheritIndex, 1) << c.choice;
        }
        EXPECT_TRUE(out_.m_PaletteBlocks[0].m_strName.empty()) << c.choice;
    }
    EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(NewStageTest, FailuresAreReportedAndBuildNothing)
{
    fs::create_directories("data/vekp");
    {
        std::ofstream bad("data/vekp/bad.vekp", std::ios::binary);
        bad << "not a palette";
    }
    // The third case names a folder that does exist, and it must be reported as not found like a
    // missing file. The missing template is reported by its pattern, stars included.
    const struct {
        const char* templatePath;
        int32_t choice;
        const char* file;
        const char* text;
    } cases[] = {
        {kTemplate, kNewPaletteFile, "data\\vekp\\none.vekp", "ステージパレットファイル data\\vekp\\none.vekp が見つかりません！"},
        {kTemplate, kNewPaletteFile, "", "ステージパレットファイル  が見つかりません！"},
        {kTemplate, kNewPaletteFile, "data\\vekp", "ステージパレットファイル data\\vekp が見つかりません！"},
        {"data\\vekm\\None.vekm_***", kNewPaletteEmpty, "", "ステージファイル data\\vekm\\None.vekm_*** が見つかりません！"},
        {kTemplate, kNewPaletteFile, "data\\vekp\\bad.vekp",
         "ステージパレットファイル data\\vekp\\bad.vekp の読み込みに失敗しました！"},
    };
    for (const auto& c : cases) {
        boxes_.Clear();
        progress_.shown.clear();
        EXPECT_FALSE(Build(c.templatePath, c.choice, c.file)) << c.file;
        ASSERT_FALSE(boxes_.Boxes().empty()) << c.file;
        // Only the last box is compared, so a case may show others before it.
        EXPECT_EQ(Box(boxes_.Boxes().size() - 1), c.text);
        EXPECT_EQ(progress_.shown.size(), 1u) << c.file;
        EXPECT_EQ(progress_.open, 0) << c.file;
        // The recorder noted the number of boxes when the notice closed. With one box in all that
        // number must be 0, which means the notice was closed first.
        EXPECT_EQ(progress_.boxesAtClose, boxes_.Boxes().size() - 1) << "the notice goes before the box: " << c.file;
    }
}

} // namespace
