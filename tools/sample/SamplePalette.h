#pragma once
#include <cstdint>
#include <vector>

// The sample's 256 colours. 0 is the transparent colour (black, the top-left dot of the
// palette picture); 1-15 greys; 16-207 twelve ramps of 16 (dark to light) that the
// colour schemes of the 256-colour mode turn; 208-239 eight groups of 4 that cycle;
// 240 the box frame, 241 the text colour, 242-255 fixed picture colours.
namespace sample {

enum Hue : int { kBlue, kSky, kGreen, kLime, kYellow, kOrange, kRed, kPink, kPurple, kBrown, kTeal, kSkin, kHueCount };

constexpr uint8_t kClear = 0;
constexpr uint8_t kFrameColour = 240;
constexpr uint8_t kTextColour = 241;
constexpr uint8_t kInk = 242;      // near black, for outlines
constexpr uint8_t kNavy = 243;     // window boxes
constexpr uint8_t kNavyLight = 244;
// The cycling groups of 4 from 208, in the order of the hit-range colour names: "赤",
// "緑", "青", "黄", "赤紫", "青紫", "黒", "虹" (a stage draws choice c in entry 208 + 4 c).
constexpr uint8_t kCycleGroups = 8;
constexpr uint8_t kCycleFire = 208;  // red
constexpr uint8_t kCycleWater = 216;  // blue
constexpr uint8_t kCycleGold = 220;  // yellow

// Grey level 1 (darkest) to 15 (white).
constexpr uint8_t Grey(int level) { return static_cast<uint8_t>(level); }
// Level 0 (dark) to 15 (light) of a ramp.
constexpr uint8_t Ramp(int hue, int level) { return static_cast<uint8_t>(16 + 16 * hue + level); }

// 256 colours 0x00RRGGBB.
std::vector<uint32_t> SamplePalette();
// The palette of colour scheme 0-23 of the 256-colour mode: schemes below 12 turn the
// ramps toward lower entries by 16 x scheme, later ones repeat one ramp over all twelve.
std::vector<uint32_t> SchemePalette(int scheme);
// The 65536-byte blend table of a palette: entry a x 256 + b is the nearest colour to
// the even mix of a and b (never the transparent colour unless both are).
std::vector<uint8_t> BlendTable(const std::vector<uint32_t>& palette);
// The blend table of colour scheme 0-23.
std::vector<uint8_t> SchemeBlendTable(int scheme);

} // namespace sample
