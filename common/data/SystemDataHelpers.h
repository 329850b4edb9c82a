#pragma once
#include "data/SystemData.h"

#include <cstdint>
#include <string>

// Name tables that give the stored indexes of the system data their meaning, and the
// game's arithmetic over the system data. Each table ends with an empty string.

constexpr int32_t kFontNameCount = 122;  // face names before the empty end entry
constexpr int32_t kDefaultFontIndex = 60;
extern const char* const FontNameTable[kFontNameCount + 1];
extern const char* const BitmapModeNames[3];
extern const char* const DepthNamesDD[4];
extern const char* const DepthNamesD3D[3];

// The face name for a stored font index; an index that names no face gives the default face.
const char* FontFaceName(int32_t fontIndex);

// Width of a text in characters: a double-byte character counts 1, a line feed 0.
int32_t TextWidthChars(const std::string& text);

// Left x of the column of texts m_Texts[start .. start + count - 1] centred on x; with the
// cursor flag one character of room is added for the menu cursor. Characters are 16 dots.
int32_t CenterTextX(const cSystemData& system, int32_t x, int32_t start, int32_t count, int32_t cursor);

// The framed box of such a column: its size in dots and the text drawn in it, one line
// per text (each line begins with a blank for the cursor when the flag is set).
struct TextListLayout {
    int32_t width = 0;
    int32_t height = 0;
    std::string text;
};
// False when there is nothing to draw.
bool LayoutTextList(const cSystemData& system, int32_t start, int32_t count, int32_t cursor, TextListLayout& layout);

// 1 when the value counts as low for the threshold of status item `item` (2 HP, 3 SP).
int32_t CheckStatusThreshold(const cSystemData& system, int32_t item, int32_t value, int32_t maximum);
