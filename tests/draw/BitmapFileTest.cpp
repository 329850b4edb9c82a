/*
 * Checks that BMP data becomes the right pixels, palette indices and colours, and that broken
 * input is refused with an error naming the file. Most tests parse bytes already in memory, taken
 * from sample files under the test data folder or built on the spot with known pixels. The last
 * two go through LoadBitmapFile instead, which finds the file from a stored path with backslashes,
 * so they depend on a temporary folder and the working directory.
 */
#include "DrawTestSupport.h"
#include "draw/BitmapFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

const std::string kSuite = std::string(PELLICOR_TESTDATA) + "/bmpsuite/";

// Directory iteration has no fixed order, hence the sort. A missing folder throws and fails the
// test, but an empty one makes the loops over it check nothing.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kSuite + folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Passes the path on as the name for error texts, which lets the broken-file test look for the
// file name in the message.
bool Load(const std::string& path, cBitmapFile& bmp, std::string* error = nullptr)
{
    std::vector<unsigned char> bytes = ReadBytes(path);
    return ReadBitmapBytes(bytes.data(), bytes.size(), bmp, error, path);
}

TEST(BitmapFile, EveryGoodSuiteFileLoads)
{
    for (const std::string& name : FilesIn("g")) {
        SCOPED_TRACE(name);
        cBitmapFile bmp;
        std::string error;
        ASSERT_TRUE(Load(kSuite + "g/" + name, bmp, &error)) << error;
        EXPECT_GT(bmp.nWidth, 0);
        EXPECT_GT(bmp.nHeight, 0);
        EXPECT_EQ(bmp.vPixels.size(), static_cast<size_t>(bmp.nWidth) * bmp.nHeight);
    }
}

TEST(BitmapFile, EncodingsOfTheSamePictureGiveTheSamePixels)
{
    // Exact: each group holds encodings of one picture (the 8-bit ones are dithered).
    const std::vector<std::pair<const char*, std::vector<const char*>>> groups = {
        {"pal8.bmp", {"pal8-0.bmp", "pal8rle.bmp", "pal8topdown.bmp", "pal8v4.bmp", "pal8v5.bmp", "pal8os2.bmp"}},
        {"rgb24.bmp", {"rgb24pal.bmp", "rgb32.bmp", "rgb32bf.bmp", "rgb32bfdef.bmp"}},
    };
    for (const auto& [first, others] : groups) {
        cBitmapFile expected;
        ASSERT_TRUE(Load(kSuite + "g/" + first, expected));
        for (const char* name : others) {
            SCOPED_TRACE(name);
            cBitmapFile bmp;
            ASSERT_TRUE(Load(kSuite + "g/" + name, bmp));
            EXPECT_EQ(bmp.vPixels, expected.vPixels);
        }
    }
    cBitmapFile reference;
    ASSERT_TRUE(Load(kSuite + "g/rgb24.bmp", reference));
    // 16-bit encodings keep 5 or 6 bits a component.
    for (const char* name : {"rgb16.bmp", "rgb16-565.bmp", "rgb16bfdef.bmp", "rgb16-565pal.bmp"}) {
        SCOPED_TRACE(name);
        cBitmapFile bmp;
        ASSERT_TRUE(Load(kSuite + "g/" + name, bmp));
        int worst = 0;
        for (size_t i = 0; i < bmp.vPixels.size(); ++i)
            for (int shift : {0, 8, 16})
                worst = std::max(worst, std::abs(static_cast<int>((bmp.vPixels[i] >> shift) & 0xFF) -
                                                 static_cast<int>((reference.vPixels[i] >> shift) & 0xFF)));
        // Five bits give 32 levels about 8 apart (255 / 31 is 8.2), so a component may drift from
        // the 24-bit picture by about one step.
        EXPECT_LE(worst, 8);
    }
    // The compressed 4-bit file equals the plain one.
    cBitmapFile plain4, rle4;
    ASSERT_TRUE(Load(kSuite + "g/pal4.bmp", plain4));
    ASSERT_TRUE(Load(kSuite + "g/pal4rle.bmp", rle4));
    // Indices are compared instead of colours because two palette entries may hold the same
    // colour, which would hide a wrong index.
    EXPECT_EQ(rle4.vIndices, plain4.vIndices);
}

// Only the listed files have to fail. For the others in b and for those in q either outcome
// passes, but a file that loads must have exactly width times height pixels.
TEST(BitmapFile, BrokenSuiteFilesAreRefusedOrReadSafely)
{
    const std::vector<std::string> mustFail = {"badbitcount.bmp", "badheadersize.bmp", "badplanes.bmp",
                                               "badwidth.bmp",    "reallybig.bmp",     "rgb16-880.bmp",
                                               "rletopdown.bmp",  "shortfile.bmp",     "badpalettesize.bmp"};
    for (const std::string& name : FilesIn("b")) {
        SCOPED_TRACE(name);
        cBitmapFile bmp;
        std::string error;
        bool loaded = Load(kSuite + "b/" + name, bmp, &error);
        if (std::find(mustFail.begin(), mustFail.end(), name) != mustFail.end()) {
            EXPECT_FALSE(loaded);
            EXPECT_NE(error.find(name), std::string::npos);
        }
        if (loaded) {
            EXPECT_EQ(bmp.vPixels.size(), static_cast<size_t>(bmp.nWidth) * bmp.nHeight);
        }
    }
    for (const std::string& name : FilesIn("q")) {
        SCOPED_TRACE(name);
        cBitmapFile bmp;
        if (Load(kSuite + "q/" + name, bmp)) {
            EXPECT_EQ(bmp.vPixels.size(), static_cast<size_t>(bmp.nWidth) * bmp.nHeight);
        }
    }
}

TEST(BitmapFile, ABottomUpEightBitFileKeepsItsIndicesAndRowOrder)
{
    // 3 x 2 pixels: rows padded to 4 bytes and stored bottom row first.
    std::vector<unsigned char> bytes = MakeBmp8(3, 2, {1, 2, 3, 4, 5, 6}, {0, 0x112233, 0x445566, 0, 0, 0, 0xABCDEF});
    cBitmapFile bmp;
    ASSERT_TRUE(ReadBitmapBytes(bytes.data(), bytes.size(), bmp, nullptr, "fixture"));
    EXPECT_EQ(bmp.nBitCount, 8);
    // The padding is gone and the top row comes first. With the rows swapped, Pixel(0, 0) would be
    // index 4 and Pixel(2, 1) index 3, both colour 0.
    EXPECT_EQ(std::vector<uint8_t>(bmp.vIndices.begin(), bmp.vIndices.end()), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(bmp.Pixel(0, 0), 0x112233u);
    EXPECT_EQ(bmp.Pixel(2, 1), 0xABCDEFu);
    EXPECT_EQ(bmp.vColors.size(), 256u);
}

TEST(BitmapFile, EveryTruncationIsRefusedWithTheFileName)
{
    std::vector<unsigned char> bytes = MakeBmp24(5, 3, std::vector<uint32_t>(15, 0x336699));
    // Tries each length from 0 up to one byte short, so cuts in the headers and in the pixel rows
    // are both covered.
    for (size_t size = 0; size < bytes.size(); ++size) {
        cBitmapFile bmp;
        std::string error;
        EXPECT_FALSE(ReadBitmapBytes(bytes.data(), size, bmp, &error, "cut.bmp")) << size;
        // rfind with position 0 matches only at the start, so the message has to begin with the
        // name.
        EXPECT_EQ(error.rfind("cut.bmp", 0), 0u) << size;
    }
    cBitmapFile bmp;
    EXPECT_TRUE(ReadBitmapBytes(bytes.data(), bytes.size(), bmp, nullptr, "whole.bmp"));
    EXPECT_EQ(bmp.Pixel(4, 2), 0x336699u);
}

TEST(BitmapFile, AStoredPathIsResolvedAndAMissingFileIsAnError)
{
    TempDir dir;
    std::filesystem::create_directories(dir.Path() + "/bmp");
    WriteBytes(dir.Path() + "/bmp/Block.bmp", MakeBmp24(2, 2, {1, 2, 3, 4}));
    cBitmapFile bmp;
    EXPECT_TRUE(LoadBitmapFile("BMP\\block.BMP", bmp));
    EXPECT_EQ(bmp.Pixel(1, 1), 4u);
    std::string error;
    EXPECT_FALSE(LoadBitmapFile("bmp\\none.bmp", bmp, &error));
    EXPECT_NE(error.find("bmp\\none.bmp"), std::string::npos);
}

// An effect picture named outside the project folder is not opened, even when it exists.
TEST(BitmapFile, APictureOutsideTheProjectIsRefused)
{
    TempDir dir;
    std::filesystem::create_directories("outside");
    std::filesystem::create_directories("project/bmp/effect");
    WriteBytes("outside/secret.bmp", MakeBmp24(2, 2, {1, 2, 3, 4}));
    WriteBytes("project/bmp/effect/a.bmp", MakeBmp24(2, 2, {1, 2, 3, 4}));
    // From here on the project folder is the working directory, and the outside folder next to it
    // is reached through "..".
    ASSERT_EQ(::chdir("project"), 0);
    cBitmapFile bmp;
    // Going up is accepted as long as the result stays inside: this path resolves to
    // bmp/effect/a.bmp.
    EXPECT_TRUE(LoadBitmapFile("bmp\\effect\\..\\effect\\a.bmp", bmp));
    std::string error;
    EXPECT_FALSE(LoadBitmapFile("..\\outside\\secret.bmp", bmp, &error));
    EXPECT_NE(error.find("..\\outside\\secret.bmp"), std::string::npos);
    EXPECT_FALSE(LoadBitmapFile("bmp\\effect", bmp));
    // The working directory belongs to the whole process, so it is put back. The checks in between
    // are EXPECTs, which do not leave the test before this step.
    ASSERT_EQ(::chdir(".."), 0);
}

}  // namespace
