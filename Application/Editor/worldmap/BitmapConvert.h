#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The bitmap conversion tool's conversion: a 256-colour BMP file into the project's
// colour layout (entry 0 and entries 16 to 207 of the second palette), keeping the
// transparent index and an optional line colour apart.

struct BitmapConvertSettings {
    int32_t useTransparent = 1;
    int32_t transparentIndex = 0;
    int32_t replaceLine = 0;
    int32_t lineIn = 1;
    int32_t lineOut = 15;
};

// Colour tables as the editor loads them: each entry a little-endian blue, green, red,
// reserved (0x00RRGGBB).
using ColourTable = std::array<uint32_t, 256>;

enum class BitmapConvertError { None, Load, NotIndexed, Open };

// The nearest entry by the squared distance of the three colour bytes; the lowest
// index among equals.
int32_t NearestColourIndex(const ColourTable& table, uint32_t colour);

// Converts the file's bytes. Refused are the files the picture loader refuses (other
// depths than 8 bits give NotIndexed, the rest Load), and top-down and core-header
// files (Load). The table is read after the file's own information header and the rows
// where the file says. The output keeps the headers but always carries 256 table entries
// right after them.
BitmapConvertError ConvertBitmapBytes(const std::vector<uint8_t>& input, const BitmapConvertSettings& settings,
                                      const ColourTable& mainTable, const ColourTable& secondTable,
                                      std::vector<uint8_t>& output);

// Converts one file (stored paths) and writes the result through a temporary file
// renamed over the output, so that "same as input" never leaves a half-written file.
// 1 on success; 0 after an error box naming the file.
int ConvertBitmap(const std::string& outputPath, const std::string& inputPath, const BitmapConvertSettings& settings,
                  const ColourTable& mainTable, const ColourTable& secondTable);

// The tool's file list: at most this many names, each once.
constexpr size_t kConvertListMax = 1000;
bool AddConvertName(std::vector<std::string>& list, const std::string& name);
// Dropped paths (Linux UTF-8): each made relative to the project folder; a folder adds
// the "*.bmp" files directly in it, a ".bmp" file itself; anything else is ignored.
void AddDroppedPaths(std::vector<std::string>& list, const std::vector<std::string>& linuxPaths);
// Where an input is written: over itself, or into the folder under its own file name.
std::string ConvertOutputName(const std::string& input, const std::string& folder, bool sameAsInput);
