/*
 * Loads each picture in the suite's three folders through cBitmap and checks the outcome by
 * folder: in "g" just the listed names may load, in "b" none may, in "q" either answer passes. A
 * refusal must raise exactly one message box, a success none. Loaded "g" pictures of 127 by 64
 * pixels, names with "gs" apart, are then compared pixel by pixel with colours that Reference
 * decodes from the raw bytes without cBitmap, so that the loader is not checked against itself.
 */
#include "Bitmap.h"
#include "QtTestApp.h"
#include "framework/MessageBox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

// The public BMP test images: what the loader takes it reads right, all else it
// refuses with a message.

namespace {

const std::string kSuite = std::string(PELLICOR_TESTDATA) + "/bmpsuite/";

std::string Bytes(const std::string& path)
{
    // A file that cannot be opened gives an empty string, which the size checks in U32 and
    // Reference report as a failure.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t U32(const std::string& b, size_t at)
{
    if (at + 4 > b.size()) {
        ADD_FAILURE() << "a test file is missing or too short";
        return 0;
    }
    // Each char goes through uint8_t, as a signed char of 0x80 or more would spread its sign over
    // the higher bytes. Bytes 36 04 00 00 (hex) give 0x436 = 1078.
    return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 | static_cast<uint8_t>(b[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

// Colour of a loaded pixel: 8-bit indices go through the file's own colour table.
uint32_t ColourOf(const cBitmap& bitmap, const std::string& file, int x, int y)
{
    uint32_t value = bitmap.Pixel(x, y);
    if (bitmap.BitsPerPixel() != 8)
        return value;
    // The table follows the 14-byte file header and the info header. A 12-byte header has 3-byte
    // entries, so index 2 lies at 14 + 12 + 6 = 32; with a 40-byte header it lies at 14 + 40 + 8 =
    // 62.
    uint32_t headerSize = U32(file, 14);
    size_t entry = headerSize == 12 ? 3 : 4;
    size_t at = 14 + headerSize + value * entry;
    return static_cast<uint8_t>(file[at]) | static_cast<uint8_t>(file[at + 1]) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(file[at + 2])) << 16;
}

// Independent reading of the two plain reference files.
std::vector<uint32_t> Reference(const std::string& name)
{
    std::string b = Bytes(kSuite + "g/" + name);
    if (b.size() < 54) {
        ADD_FAILURE() << "missing test file " << name;
        return {};
    }
    int width = static_cast<int>(U32(b, 18)), height = static_cast<int>(U32(b, 22));
    int bits = static_cast<uint8_t>(b[28]);
    uint32_t offset = U32(b, 10);
    // Rows are padded to a multiple of four bytes: 127 pixels take 128 bytes at 8 bits, and 381
    // bytes become 384 at 24 bits.
    int stride = (width * bits / 8 + 3) / 4 * 4;
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The file stores its bottom row first, so y = 0 of 64 rows is read from stored row 63
            // and the result runs from the top down.
            size_t at = offset + static_cast<size_t>((height - 1 - y) * stride);
            if (bits == 8) {
                // 54 is the 14-byte file header plus a 40-byte info header; the colour table
                // starts there with four bytes an entry.
                size_t e = 54 + 4 * static_cast<uint8_t>(b[at + static_cast<size_t>(x)]);
                pixels.push_back(static_cast<uint8_t>(b[e]) | static_cast<uint8_t>(b[e + 1]) << 8 |
                                 static_cast<uint32_t>(static_cast<uint8_t>(b[e + 2])) << 16);
            } else {
                size_t p = at + static_cast<size_t>(x * 3);
                pixels.push_back(static_cast<uint8_t>(b[p]) | static_cast<uint8_t>(b[p + 1]) << 8 |
                                 static_cast<uint32_t>(static_cast<uint8_t>(b[p + 2])) << 16);
            }
        }
    return pixels;
}

}  // namespace

TEST(BmpSuite, AcceptedFilesReadRightAndTheRestAreRefused)
{
    TestApp();
    GlobalPalette() = GlobalPaletteState();
    SetTransColor24(0xFF000000u);  // no 24-bit pixel is transparent
    // Good files of 8, 24 and 32 bits without compression.
    const std::set<std::string> accepted = {
        "g/pal8-0.bmp", "g/pal8.bmp",  "g/pal8gs.bmp",  "g/pal8nonsquare.bmp", "g/pal8os2.bmp",
        "g/pal8topdown.bmp", "g/pal8v4.bmp", "g/pal8v5.bmp", "g/pal8w124.bmp", "g/pal8w125.bmp",
        "g/pal8w126.bmp", "g/rgb24.bmp", "g/rgb24pal.bmp", "g/rgb32.bmp",
    };
    const std::vector<uint32_t> palettized = Reference("pal8.bmp");
    const std::vector<uint32_t> truecolour = Reference("rgb24.bmp");
    int checked = 0;
    // Pictures are read as a project names them: the suite's folder is the project.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(kSuite);
    for (const char* folder : {"g", "q", "b"}) {
        for (const auto& entry : std::filesystem::directory_iterator(kSuite + folder)) {
            std::string name = std::string(folder) + "/" + entry.path().filename().string();
            std::string file = Bytes(entry.path().string());
            // A fresh recorder for each file, so the box counts below belong to this file alone.
            ScriptedMessageBoxes boxes;
            cBitmap bitmap;
            int loaded = bitmap.Load((std::string(folder) + "\\" + entry.path().filename().string()).c_str(), 0, 1, 0, 0);
            ++checked;
            if (folder == std::string("g")) {
                EXPECT_EQ(loaded, accepted.count(name) ? 1 : 0) << name;
            } else if (folder == std::string("b")) {
                EXPECT_EQ(loaded, 0) << name;
            }
            if (!loaded) {
                EXPECT_EQ(boxes.Boxes().size(), 1u) << name;
                continue;
            }
            EXPECT_TRUE(boxes.Boxes().empty()) << name;
            // Good files show the reference picture of their kind, where the size is the reference's.
            if (folder != std::string("g") || bitmap.Width() != 127 || bitmap.Height() != 64 || name.find("gs") != std::string::npos)
                continue;
            // The size check above also keeps y * 127 + x inside the reference's 127 * 64 = 8128
            // entries. 32-bit pictures are held against the 24-bit reference.
            const std::vector<uint32_t>& expected = bitmap.BitsPerPixel() == 8 ? palettized : truecolour;
            int wrong = 0;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 127; ++x)
                    wrong += ColourOf(bitmap, file, x, y) != expected[static_cast<size_t>(y * 127 + x)];
            EXPECT_EQ(wrong, 0) << name;
        }
    }
    // The loop uses EXPECT, which goes on after a failure, so this line still restores the folder
    // for later tests.
    std::filesystem::current_path(previous);
    // Without a lower bound, empty folders would pass with nothing checked.
    EXPECT_GT(checked, 80);
}
