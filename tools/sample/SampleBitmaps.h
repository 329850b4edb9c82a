#pragma once
#include "SampleCanvas.h"

#include <string>
#include <vector>

namespace sample {

// One picture of the sample: its stored project path ("bmp\..." with '\') and pixels.
struct SampleBitmap {
    std::string path;
    cSampleCanvas canvas;
};

// The stage background picture that the sample's stages show behind everything.
constexpr const char* kSkyBackground = "bmp\\back\\Sky.bmp";
// The world map's background picture.
constexpr const char* kWorldBackground = "bmp\\WorldBack.bmp";

// Every picture the sample project needs, in a fixed order: the palette picture, the
// sheets and screens the game loads at start-up and in play, and the backgrounds.
std::vector<SampleBitmap> DrawSampleBitmaps();
// What only the editor reads: the second colour table picture and the toolbar strips.
std::vector<SampleBitmap> DrawEditorBitmaps(const cSampleCanvas& palettePicture);

// Image numbers of the sample's sheets that its definitions use.
constexpr int kHeroImage = 1;       // character sheet row 1: the hero
constexpr int kSlimeImage = 2;      // a slime
constexpr int kBirdImage = 3;       // a bird
constexpr int kGroundBlock = 1;     // grass on earth
constexpr int kEarthBlock = 3;      // plain earth
constexpr int kBrickBlock = 2;      // bricks
constexpr int kBonusBlock = 7;      // the shining block
constexpr int kCoinItem = 1;
constexpr int kHeartItem = 3;

} // namespace sample
