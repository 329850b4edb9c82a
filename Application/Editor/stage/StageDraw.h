#pragma once
#include "data/Chara.h"
#include "data/Database.h"
#include "data/Stage.h"
#include "stage/StageView.h"

#include <cstdint>
#include <string>
#include <vector>

// What the stage view draws, computed without a drawing surface: the visible cells,
// the grid and guide lines, the tool overlay and where each object image comes from.
// Colours are 0x00BBGGRR values.

constexpr uint32_t kGridColour = 0xFFFFFF;
constexpr uint32_t kCentreGuideColour = 0x2040FF;
constexpr uint32_t kScrollLimitColour = 0x40FF20;
constexpr uint32_t kPickOverlayColour = 0x8000FF;
constexpr uint32_t kToolOverlayColour = 0xFF0080;

// Slots of the editor's image set.
enum EditorBitmapSlot : int32_t {
    kSlotStageBack = 0,
    kSlotBlock = 1,
    kSlotChara = 2,  // sheet j at 2 + 2j, its mirrored copy at 3 + 2j
    kSlotItem = 18,
    kSlotItemMini = 19,
    kSlotShot = 20,
    kSlotShotMirrored = 21,
    kSlotMark = 22,
    kSlotWorldBack = 23,
    kSlotWorldChip = 24,
    kSlotWorldEvent = 25,
    kSlotSymbol = 26,
    kSlotAccessory = 27,
    kSlotPickBlocks = 28,  // the cell picker's sheets: blocks, characters, items, shots, marks
    kEditorBitmapCount = 33
};

struct Line {
    int32_t x1, y1, x2, y2;
    bool operator==(const Line&) const = default;
};

struct ViewRect {
    int32_t x, y, width, height;
    bool operator==(const ViewRect&) const = default;
};

// One visible stage cell and its top-left corner in the view.
struct ViewCell {
    int32_t cell;
    int32_t x, y;
};

// The cells of view rows 0 .. height / 32 and columns 0 .. width / 32 (bounds included)
// that lie inside the stage.
std::vector<ViewCell> VisibleCells(const cStage& stage, int32_t viewWidth, int32_t viewHeight, int32_t leftColumn,
                                   int32_t topRow);

std::vector<Line> GridLines(int32_t viewWidth, int32_t viewHeight);
// The centre cell of a 640 x 480 screen from the view's top-left corner.
std::vector<Line> CentreGuideLines();
// The enabled scroll limits, just outside the cells the game's camera may show.
std::vector<Line> ScrollLimitLines(const cStage& stage, int32_t leftColumn, int32_t topRow);

// "座標 (%d,%d)" for the status bar.
std::string CursorCellText(int32_t column, int32_t row);

// The tool overlay: outlines in one colour, and pattern cells drawn under them (the
// window draws the pattern index of the current layer, or of all three with Shift).
struct PatternCellDraw {
    int32_t x, y;
    int32_t patternIndex;
};
struct ToolOverlay {
    uint32_t colour = kToolOverlayColour;
    std::vector<PatternCellDraw> cells;
    std::vector<ViewRect> outlines;
};
ToolOverlay BuildToolOverlay(const cStageView& view, const cStageEditState& state, const cStage& stage);

// Where one copy of an object image comes from: a slot of the editor's image set or of
// the character special bitmaps, a source rectangle and the target rectangle (a target
// of another size than the source is stretched).
struct ImageBlit {
    bool specialBitmap = false;  // a slot of the character special bitmaps
    int32_t slot = 0;
    ViewRect source{};
    ViewRect target{};
};

// The copies that draw one block (kind 0), character (1) or item (2) image at (x, y),
// full size or halved, the mark last. `chara` is the character definition of a
// character object (none draws nothing for the sheets that need it).
std::vector<ImageBlit> ObjectImageBlits(int32_t x, int32_t y, int32_t objectKind, int32_t graphicKind,
                                        int32_t image, int32_t frameColumn, const cEdChara* chara,
                                        int32_t markSwitch, int32_t mark, bool half, const cDatabase& database);

std::vector<ImageBlit> BlockImageBlits(int32_t x, int32_t y, const cEdBlock& block, bool half,
                                       const cDatabase& database);
std::vector<ImageBlit> CharaImageBlits(int32_t x, int32_t y, const cEdChara& chara, bool half,
                                       const cDatabase& database);
std::vector<ImageBlit> ItemImageBlits(int32_t x, int32_t y, const cEdItem& item, bool half,
                                      const cDatabase& database);
