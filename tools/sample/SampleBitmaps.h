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

// The stage background pictures: behind each stage, and the snow falling in front.
constexpr const char* kSkyBackground = "bmp\\back\\Sky.bmp";
constexpr const char* kCaveBackground = "bmp\\back\\Cave.bmp";
constexpr const char* kNightBackground = "bmp\\back\\Night.bmp";
constexpr const char* kSnowfallPicture = "bmp\\back\\Snowfall.bmp";
// The world map's background picture.
constexpr const char* kWorldBackground = "bmp\\WorldBack.bmp";
// The hit effect (four frames of 32 x 32 side by side), the goal's two special bitmaps
// (two frames each) and the sword's pictures for each facing.
constexpr const char* kSparkPicture = "bmp\\effect\\Spark.bmp";
constexpr const char* kGoalFlagPicture = "bmp\\chara\\GoalFlag.bmp";
constexpr const char* kGoalPolePicture = "bmp\\chara\\GoalPole.bmp";
constexpr const char* kSwordLeftPicture = "bmp\\sword\\SwordL.bmp";
constexpr const char* kSwordRightPicture = "bmp\\sword\\SwordR.bmp";

// Every picture the sample project needs, in a fixed order: the palette picture, the
// sheets and screens the game loads at start-up and in play, and the backgrounds.
std::vector<SampleBitmap> DrawSampleBitmaps();
// What only the editor reads: the second colour table picture and the toolbar strips.
std::vector<SampleBitmap> DrawEditorBitmaps(const cSampleCanvas& palettePicture);

// Image numbers of the sample's sheets that its definitions use.
constexpr int kHeroImage = 1;       // character sheet row 1: the hero
constexpr int kSlimeImage = 2;      // the meadow's walker and flyer
constexpr int kBirdImage = 3;
constexpr int kRobotImage = 4;      // the cave's walker, flyer and shooter
constexpr int kGhostImage = 5;
constexpr int kCannonImage = 6;
constexpr int kPenguinImage = 7;    // the snow's walker, flyer and shooter
constexpr int kOwlImage = 8;
constexpr int kSnowmanImage = 9;
constexpr int kGroundBlock = 1;     // grass on earth
constexpr int kEarthBlock = 3;      // plain earth
constexpr int kBrickBlock = 2;      // bricks
constexpr int kIceBlock = 6;
constexpr int kBonusBlock = 7;      // the "?" box
constexpr int kCaveStoneBlock = 8;  // stone in a cold grey
constexpr int kPoleBlock = 15;      // the goal's pole, walked through
constexpr int kCaveBrickBlock = 66; // bricks in purple
constexpr int kEmptyBlock = 72;     // the box once it gave its heart: brown stone
constexpr int kSnowBlock = 73;      // snow on earth
constexpr int kCoinItem = 1;
constexpr int kHeartItem = 3;
constexpr int kGoalFlagBitmap = 1;  // special bitmaps 1 and 2: the goal's flag and pole

} // namespace sample
