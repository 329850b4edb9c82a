/*
 * Recolours 256-colour BMP files for the project's palette layout and maintains the list of files
 * to convert. ConvertBitmap reads a whole file, passes its bytes to ConvertBitmapBytes and writes
 * only if that succeeds, so a refused input leaves the output file untouched. The byte conversion
 * checks the layout, builds one lookup from the input's table, the settings and the second
 * palette, then sends the pixels through it. The list functions turn dropped paths into stored
 * names and work out where a result goes.
 */
#include "worldmap/BitmapConvert.h"

#include "framework/BmpLayout.h"
#include "framework/FormatString.h"
#include "framework/Log.h"
#include "framework/MessageBox.h"
#include "framework/Path.h"
#include "framework/ShiftJis.h"
#include "framework/TempFile.h"

#include <algorithm>
#include <filesystem>

#include <cstdio>
#include <iterator>
#include <unistd.h>

namespace {

// %s のロードに失敗！
const char* const kLoadFailed = "%s \x82\xCC\x83\x8D\x81[\x83h\x82\xC9\x8E\xB8\x94s\x81I";
// %s は256色ではありません！
const char* const kNot256 = "%s \x82\xCD" "256\x90" "F\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81I";
// %s のオープンに失敗！
const char* const kOpenFailed = "%s \x82\xCC\x83I\x81[\x83v\x83\x93\x82\xC9\x8E\xB8\x94s\x81I";

constexpr size_t kFileHeader = 14;
constexpr size_t kInfoHeader = 40;
constexpr size_t kTableBytes = 256 * 4;

// Put together byte by byte because BMP fields are little-endian and can sit at unaligned offsets.
uint32_t Read16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | p[1] << 8); }
uint32_t Read32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
void Write32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Moves a match out of the entries that pixels matched by colour must not use, so the result is
// within 16 to 207 and never 0, the value given to the transparent index. A match on 12 gives 16,
// one on 100 stays 100.
int32_t MapNearest(int32_t n)
{
    if (n == 0)
        return 52;
    if (n == 255)
        return 31;
    if ((n >= 1 && n <= 15) || (n >= 208 && n <= 254))
        return 16;
    return n;
}

}  // namespace

int32_t NearestColourIndex(const ColourTable& table, uint32_t colour)
{
    int32_t best = 0;
    int64_t bestDistance = INT64_MAX;
    for (int32_t i = 0; i < 256; ++i) {
        int64_t distance = 0;
        // Shifts 0, 8 and 16 leave the top byte out. For 0x102030 against an entry 0x102233 the
        // differences are 3, 2 and 0, a distance of 9 + 4 + 0 = 13.
        for (int shift = 0; shift < 24; shift += 8) {
            const int64_t d = static_cast<int64_t>((table[static_cast<size_t>(i)] >> shift) & 0xFF) -
                              static_cast<int64_t>((colour >> shift) & 0xFF);
            distance += d * d;
        }
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

BitmapConvertError ConvertBitmapBytes(const std::vector<uint8_t>& input, const BitmapConvertSettings& settings,
                                      const ColourTable& mainTable, const ColourTable& secondTable,
                                      std::vector<uint8_t>& output)
{
    // Cleared first, so a refusal leaves it empty; for the same reason input and output must be
    // different vectors.
    output.clear();
    const size_t size = input.size();
    const uint8_t* data = input.data();
    // What the picture loader refuses is refused here, before anything is allocated.
    BmpLayout layout;
    switch (CheckBmpLayout(data, size, layout)) {
    case BmpCheck::Ok:
        break;
    // The size test comes first so that the reads at 14 and 28 stay inside the buffer; a file
    // under 30 bytes gives NotIndexed.
    case BmpCheck::Unsupported:
        // another depth, or a compressed 8-bit picture
        return size >= 30 && Read32(data + 14) != 12 && Read16(data + 28) == 8 ? BitmapConvertError::Load
                                                                                : BitmapConvertError::NotIndexed;
    case BmpCheck::Damaged:
        return BitmapConvertError::Load;
    }
    if (layout.bitsPerPixel != 8)
        return BitmapConvertError::NotIndexed;
    // The output's 4-byte table cannot follow a core header; top-down rows are refused.
    if (layout.headerSize < kInfoHeader || layout.topDown)
        return BitmapConvertError::Load;
    const size_t tableAt = kFileHeader + layout.headerSize;
    const size_t tableEntries = layout.colours == 0 ? 256 : layout.colours;
    const size_t pixelsAt = layout.pixelOffset;
    const size_t width = static_cast<size_t>(layout.width);
    const size_t height = static_cast<size_t>(layout.height);
    const size_t stride = layout.stride;
    const size_t pixelBytes = stride * height;
    // The last row may end without its padding.
    const size_t present = std::min(pixelBytes, size - pixelsAt);
    // A full table covers every byte value, so the scan runs only for shorter ones: with 16
    // entries, a pixel of 16 is refused. Row padding is not checked, as it never becomes a pixel.
    for (size_t y = 0; y < height && tableEntries < 256; ++y)
        for (size_t x = 0; x < width; ++x)
            if (data[pixelsAt + y * stride + x] >= tableEntries)
                return BitmapConvertError::Load;  // an index beyond the file's own table

    // Entries past a short table stay 0, and the check above ensures that no pixel uses them.
    ColourTable inputTable{};
    for (size_t i = 0; i < tableEntries; ++i)
        inputTable[i] = Read32(data + tableAt + 4 * i) & 0xFFFFFF;

    // One lookup per table entry: a pixel's result depends on its index only.
    std::array<uint8_t, 256> result{};
    for (int32_t i = 0; i < 256; ++i) {
        // The transparent test comes first and wins if both settings name the same index. With
        // transparentIndex 0, lineIn 1, lineOut 15 and both options on, 0 stays 0, 1 becomes 15
        // and the rest are matched by colour.
        if (settings.useTransparent && i == settings.transparentIndex)
            result[static_cast<size_t>(i)] = 0;
        else if (settings.replaceLine && i == settings.lineIn)
            result[static_cast<size_t>(i)] = static_cast<uint8_t>(settings.lineOut);
        else
            result[static_cast<size_t>(i)] =
                static_cast<uint8_t>(MapNearest(NearestColourIndex(secondTable, inputTable[static_cast<size_t>(i)])));
    }

    // The headers as read; the table always holds 256 entries and the rows follow it at once.
    output.assign(data, data + tableAt);
    const size_t outPixelsAt = tableAt + kTableBytes;
    // These fields lie within the copied headers, so they can be set before the resize. With a
    // 40-byte header the table starts at 54 and the rows at 54 + 1024 = 1078; a 10 by 4 picture
    // has rows of 12 bytes, making the file 1078 + 48 = 1126 bytes.
    Write32(output.data() + 10, static_cast<uint32_t>(outPixelsAt));
    Write32(output.data() + 2, static_cast<uint32_t>(outPixelsAt + pixelBytes));
    // Zero colours used means a full table of 256 in a BMP header, whatever count the input
    // stated.
    Write32(output.data() + kFileHeader + 32, 0);
    // The added bytes are zero, which supplies any padding missing from the input's last row.
    output.resize(outPixelsAt + pixelBytes);
    for (size_t i = 0; i < 256; ++i) {
        // MapNearest never yields these entries, so the main table's colours here cannot alter a
        // pixel matched against the second table. A lineOut such as 15 does show the main table's
        // colour.
        const bool fromMain = (i >= 10 && i <= 15) || (i >= 208 && i <= 239);
        Write32(output.data() + tableAt + 4 * i, fromMain ? mainTable[i] : secondTable[i]);
    }
    uint8_t* rows = output.data() + outPixelsAt;
    std::copy(data + pixelsAt, data + pixelsAt + present, rows);
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x) {
            uint8_t& pixel = rows[y * stride + x];
            pixel = result[pixel];
        }
    return BitmapConvertError::None;
}

int ConvertBitmap(const std::string& outputPath, const std::string& inputPath, const BitmapConvertSettings& settings,
                  const ColourTable& mainTable, const ColourTable& secondTable)
{
    auto fail = [](const char* format, const std::string& name) {
        WriteLog(format, name.c_str());
        MessageBoxes().Show(nullptr, FormatString(format, name.c_str()), kErrorTitle, MB_OK | MB_ICONERROR);
        return 0;
    };
    std::vector<uint8_t> input, output;
    if (!ReadWholeFile(ResolvePath(inputPath), input, kMaxBmpFileBytes))
        return fail(kLoadFailed, inputPath);
    switch (ConvertBitmapBytes(input, settings, mainTable, secondTable, output)) {
    case BitmapConvertError::None:
        break;
    case BitmapConvertError::NotIndexed:
        return fail(kNot256, inputPath);
    default:
        return fail(kLoadFailed, inputPath);
    }
    // A named object, so it lives until the function returns and spans the write below.
    const ChosenByUser chosen;  // the output folder of the user's settings
    if (!ReplaceFileWith(ResolvePath(outputPath), output.data(), output.size()))
        return fail(kOpenFailed, outputPath);
    return 1;
}

// False when the list is full or holds the name already. Names are compared exactly, so a
// difference in case makes two entries.
bool AddConvertName(std::vector<std::string>& list, const std::string& name)
{
    if (list.size() >= kConvertListMax || std::find(list.begin(), list.end(), name) != list.end())
        return false;
    list.push_back(name);
    return true;
}

void AddDroppedPaths(std::vector<std::string>& list, const std::vector<std::string>& linuxPaths)
{
    for (const std::string& linuxPath : linuxPaths) {
        std::string path;
        if (!Utf8ToSjis(linuxPath, path) || !MakeRelativePath(path))
            continue;
        // One spelling per file lets the duplicate test work: ".\bmp\a.bmp" is stored as
        // "bmp\a.bmp".
        if (path.rfind(".\\", 0) == 0)
            path.erase(0, 2);
        // With an error code the test does not throw; a path that cannot be examined counts as no
        // folder and goes on to the ".bmp" test.
        std::error_code ec;
        if (std::filesystem::is_directory(linuxPath, ec)) {
            std::vector<std::string> files;
            ListFiles(files, path.c_str(), "bmp");
            for (const std::string& file : files)
                AddConvertName(list, file);
        } else if (EndsWithNoCase(path, ".bmp")) {
            AddConvertName(list, path);
        }
    }
}

std::string ConvertOutputName(const std::string& input, const std::string& folder, bool sameAsInput)
{
    if (sameAsInput)
        return input;
    const std::vector<std::string> parts = SplitPath(input);
    return folder + "\\" + (parts.empty() ? input : parts.back());
}
