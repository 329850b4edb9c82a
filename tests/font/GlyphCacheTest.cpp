#include "GlyphCache.h"
#include "StampedFiles.h"
#include "support/SparseFile.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// A rasteriser whose glyphs follow from the text and the face's size, counting what it
// is asked; faces named "none" do not open, faces named "bare" have no font file.
class CountingRasterizer : public IGlyphRasterizer {
public:
    explicit CountingRasterizer(std::string file) : m_strFile(std::move(file)) {}

    std::unique_ptr<IFontFace> OpenFace(const std::string& name, int32_t height, int32_t width) override
    {
        ++opened;
        if (name == "none")
            return nullptr;
        return std::make_unique<Face>(*this, name == "bare" ? std::string() : m_strFile, height, width);
    }

    void Prepare() override { ++prepared; }

    int opened = 0;
    int asked = 0;
    int prepared = 0;

private:
    class Face : public IFontFace {
    public:
        Face(CountingRasterizer& owner, std::string file, int32_t height, int32_t width)
            : m_Owner(owner), m_strFile(std::move(file)), m_nHeight(height), m_nWidth(width)
        {
        }
        void Measure(const std::string& line, int32_t& width, int32_t& height) override
        {
            ++m_Owner.asked;
            width = static_cast<int32_t>(line.size()) * (m_nWidth + 1);
            height = m_nHeight;
        }
        bool Render(const std::string& line, GlyphBitmap& bitmap) override
        {
            ++m_Owner.asked;
            bitmap = GlyphBitmap();
            if (line == "x")
                return false;
            bitmap.width = static_cast<int32_t>(line.size()) * (m_nWidth + 1);
            bitmap.height = m_nHeight;
            for (int32_t i = 0; i < bitmap.width * bitmap.height; ++i)
                bitmap.coverage.push_back(static_cast<uint8_t>(line[static_cast<size_t>(i) % line.size()] * 7 + i));
            return true;
        }
        std::string SourceFile() const override { return m_strFile; }

    private:
        CountingRasterizer& m_Owner;
        std::string m_strFile;
        int32_t m_nHeight, m_nWidth;
    };

    std::string m_strFile;
};

// What a face answers for every line of the fixture.
struct Answers {
    std::vector<std::pair<int32_t, int32_t>> sizes;
    std::vector<std::pair<bool, std::vector<uint8_t>>> drawings;
    bool operator==(const Answers& other) const { return sizes == other.sizes && drawings == other.drawings; }
};

const glyphcache::FaceKey kGothic{"Gothic", 16, 8};
const std::vector<std::string> kLines = {"NEW GAME", "0123456789", "\x82\xA0\x82\xA2", "x", ""};

Answers Ask(IFontFace& face)
{
    Answers answers;
    for (const std::string& line : kLines) {
        int32_t w = 0, h = 0;
        face.Measure(line, w, h);
        answers.sizes.emplace_back(w, h);
        GlyphBitmap bitmap;
        const bool drawn = face.Render(line, bitmap);
        answers.drawings.emplace_back(drawn, bitmap.coverage);
        EXPECT_EQ(bitmap.coverage.size(), static_cast<size_t>(bitmap.width) * bitmap.height);
    }
    return answers;
}

// A cache file written by one start over the fixture's font file and deciding files;
// `fresh` is what the real faces answer.
class GlyphCache : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::remove_all(dir.Path() + "/cache");
        WriteText(font, "font");
        WriteText(library, "library");
        std::filesystem::remove(later);
        for (const std::string& path : {font, library})
            MakeOld(path);
        keyHolds = true;
        CountingRasterizer real(font);
        {
            cCachedRasterizer cached = Cached(real);
            fresh = Ask(*cached.OpenFace("Gothic", 16, 8));
        }
        ASSERT_TRUE(std::filesystem::exists(cache));
    }

    cCachedRasterizer Cached(IGlyphRasterizer& real, const std::string& file = std::string())
    {
        return cCachedRasterizer(
            real, file.empty() ? cache : file, [this] { return std::vector<std::string>{library, later}; },
            [this] { return keyHolds; });
    }

    // What the face answers on a start over the cache file, and how often the real
    // rasteriser was asked to open a face or for a line.
    Answers Start(int& opened, int& asked, const std::string& face = "Gothic")
    {
        CountingRasterizer real(font);
        Answers answers;
        {
            cCachedRasterizer cached = Cached(real);
            if (std::unique_ptr<IFontFace> open = cached.OpenFace(face, 16, 8))
                answers = Ask(*open);
        }
        opened = real.opened;
        asked = real.asked;
        return answers;
    }

    TempDir dir;
    const std::string cache = dir.Path() + "/cache/pellicor/glyphs";
    const std::string font = dir.Path() + "/font.ttf";
    const std::string library = dir.Path() + "/libfont.so";
    const std::string later = dir.Path() + "/later.so";
    bool keyHolds = true;
    Answers fresh;
};

TEST_F(GlyphCache, KeptLinesAreAnsweredWithoutTheFontWhileTheirKeyHolds)
{
    int opened = -1, asked = -1;
    EXPECT_EQ(fresh, Start(opened, asked));
    EXPECT_EQ(0, opened);
    EXPECT_EQ(0, asked);

    // The real rasteriser gets ready at once only when the file holds no face.
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held" : "none held");
        CountingRasterizer counting(font);
        cCachedRasterizer cached = Cached(counting, held ? cache : dir.Path() + "/none");
        cached.Prepare();
        cached.OpenFace("Gothic", 16, 8);  // waits for the file to be read
        EXPECT_EQ(held ? 0 : 1, counting.prepared);
        cached.PrepareLater();
        EXPECT_EQ(held ? 1 : 2, counting.prepared);
    }

    // A line not kept opens the face then, is answered as the face draws it, and is kept.
    CountingRasterizer real(font);
    {
        cCachedRasterizer cached = Cached(real);
        std::unique_ptr<IFontFace> face = cached.OpenFace("Gothic", 16, 8);
        EXPECT_EQ(0, real.opened);
        GlyphBitmap bitmap, expected;
        EXPECT_TRUE(face->Render("OPTIONS", bitmap));
        EXPECT_EQ(1, real.opened);
        EXPECT_TRUE(real.OpenFace("Gothic", 16, 8)->Render("OPTIONS", expected));
        EXPECT_EQ(expected.coverage, bitmap.coverage);
        EXPECT_EQ(expected.width, bitmap.width);
    }
    glyphcache::Faces faces;
    ASSERT_TRUE(glyphcache::Load(cache, faces));
    const glyphcache::Face& kept = faces[kGothic];
    EXPECT_EQ(1u, kept.rendered.count("OPTIONS"));
    EXPECT_EQ(font, kept.file);

    // Lines asked once the first frame has been shown are drawn, not kept.
    {
        CountingRasterizer counting(font);
        cCachedRasterizer cached = Cached(counting);
        std::unique_ptr<IFontFace> face = cached.OpenFace("Gothic", 16, 8);
        cached.PrepareLater();
        GlyphBitmap bitmap;
        EXPECT_TRUE(face->Render("CONTINUE", bitmap));
        EXPECT_EQ(1, counting.opened);
    }
    ASSERT_TRUE(glyphcache::Load(cache, faces));
    EXPECT_EQ(0u, faces[kGothic].rendered.count("CONTINUE"));
    EXPECT_EQ(1u, faces[kGothic].rendered.count("OPTIONS"));

    // Another size of the same face is a face of its own.
    Answers other;
    {
        CountingRasterizer counting(font);
        cCachedRasterizer cached = Cached(counting);
        other = Ask(*cached.OpenFace("Gothic", 12, 8));
        EXPECT_EQ(1, counting.opened);
    }
    EXPECT_FALSE(other == fresh);
}

// Faces that do not open stay unopened, and faces without a font file to stamp are not kept.
TEST_F(GlyphCache, FacesThatCannotBeStampedAreAskedEveryTime)
{
    for (const char* name : {"none", "bare"}) {
        SCOPED_TRACE(name);
        for (int start = 0; start < 2; ++start) {
            int opened = 0, asked = 0;
            const Answers answers = Start(opened, asked, name);
            EXPECT_EQ(1, opened);
            EXPECT_EQ(std::string(name) == "none" ? 0 : 2 * static_cast<int>(kLines.size()), asked);
        }
    }
}

// Any change to what decided the kept glyphs makes the faces draw again, which gives
// what a fresh start gives; the file then holds those answers again.
TEST_F(GlyphCache, AChangeToWhatDecidedTheGlyphsDrawsThemAgain)
{
    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"font file touched", [&] { ::utimensat(AT_FDCWD, font.c_str(), nullptr, 0); }},
        {"font file rewritten", [&] { WriteText(font, "FONT"); MakeOld(font); }},
        {"font file removed", [&] { std::filesystem::remove(font); }},
        {"library replaced", [&] { WriteText(library, "library, newer"); MakeOld(library); }},
        {"a file that was missing appears", [&] { WriteText(later, "x"); }},
        {"the further key no longer holds", [&] { keyHolds = false; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.change();
        if (!std::filesystem::exists(font))
            WriteText(font, "font");  // the face opens it again, a new file
        int opened = 0, asked = 0;
        EXPECT_EQ(fresh, Start(opened, asked));
        EXPECT_EQ(1, opened);
        EXPECT_EQ(2 * static_cast<int>(kLines.size()), asked);
        glyphcache::Faces faces;
        EXPECT_TRUE(glyphcache::Load(cache, faces));
    }
}

// A cache file cut short, edited or of another kind is the same as none.
TEST_F(GlyphCache, ADamagedCacheFileIsIgnored)
{
    const std::string whole = ReadText(cache);
    const size_t body = whole.find("glyphs\n");
    ASSERT_NE(std::string::npos, body);
    auto flipped = [&](size_t at) {
        std::string text = whole;
        text[at] = static_cast<char>(text[at] ^ 0x10);
        return text;
    };
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"header only", "pellicor-glyphs 1\n"},
        {"other header", "pellicor-glyphs 2" + whole.substr(whole.find('\n'))},
        {"cut in its stamps", whole.substr(0, body - 3)},
        {"cut in its glyphs", whole.substr(0, body + 40)},
        {"without its checksum", whole.substr(0, whole.size() - 8)},
        {"a glyph dot changed", flipped(whole.size() - 20)},
        {"a stamp changed", flipped(whole.find("stamp\t") + 7)},
        {"longer", whole + "x"},
        {"binary", std::string("\0\xff\t\n\x01", 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(cache, c.text);
        glyphcache::Faces faces;
        EXPECT_FALSE(glyphcache::Load(cache, faces));
        EXPECT_TRUE(faces.empty());
        int opened = 0, asked = 0;
        EXPECT_EQ(fresh, Start(opened, asked));
        EXPECT_EQ(1, opened);
    }
}

TEST_F(GlyphCache, ACacheFileOverItsBoundIsNotRead)
{
    const std::string whole = ReadText(cache);
    ASSERT_TRUE(WriteSparseFile(cache, {whole.begin(), whole.end()}, glyphcache::kMaxFileBytes + 1));
    glyphcache::Faces faces;
    bool loaded = true;
    const std::optional<uint64_t> growth = PeakGrowthDuring([&] { loaded = glyphcache::Load(cache, faces); });
    EXPECT_FALSE(loaded);
    if (growth) {
        EXPECT_LT(*growth, glyphcache::kMaxFileBytes / 4);
    }
    int opened = 0, asked = 0;
    EXPECT_EQ(fresh, Start(opened, asked));
    EXPECT_EQ(1, opened);
}

// A cache that cannot be written, or none at all, leaves the faces drawing as they do.
TEST_F(GlyphCache, ACacheThatCannotBeWrittenIsGoneWithout)
{
    WriteText(dir.Path() + "/file", "x");
    for (const std::string& file : {dir.Path() + "/file/glyphs", std::string()}) {
        SCOPED_TRACE(file);
        CountingRasterizer real(font);
        cCachedRasterizer cached(real, file, nullptr, nullptr);
        EXPECT_EQ(fresh, Ask(*cached.OpenFace("Gothic", 16, 8)));
        EXPECT_FALSE(cached.Save());
    }
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/file/glyphs"));
    EXPECT_FALSE(glyphcache::Save(cache, {}, {"with\ttab"}));
}

// The file keeps a bounded number of lines: text that changes does not grow it for ever.
TEST_F(GlyphCache, TheFileKeepsABoundedNumberOfLines)
{
    CountingRasterizer real(font);
    {
        cCachedRasterizer cached = Cached(real);
        std::unique_ptr<IFontFace> face = cached.OpenFace("Gothic", 16, 8);
        int32_t w = 0, h = 0;
        for (size_t i = 0; i < cCachedRasterizer::kMaxLines + 10; ++i)
            face->Measure(std::to_string(i), w, h);
    }
    glyphcache::Faces faces;
    ASSERT_TRUE(glyphcache::Load(cache, faces));
    const glyphcache::Face& face = faces[kGothic];
    EXPECT_EQ(cCachedRasterizer::kMaxLines, face.measured.size() + face.rendered.size());
}

}  // namespace
