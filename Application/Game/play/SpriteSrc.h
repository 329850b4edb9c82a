#pragma once
#include "draw/Blit.h"
#include "draw/Font.h"  // UserSurface
#include "draw/Surface.h"

#include <cstdint>

class cFieldObj;

// User surfaces of the play's sheets. Every sheet has two forms: the first is drawn in
// the DirectDraw mode with video stretching on, the second otherwise.
enum PlaySurface : int32_t {
    kSurfBlock = 2,           // 2, 3
    kSurfCharaSheet = 4,      // 4 + 2 * sheet + facing, sheets 0 to 7
    kSurfShotSheet = 20,      // 20, 21 by facing
    kSurfSecondForm = 18,     // characters and shots: the second form lies this far on
    kSurfItem = 40,           // 40, 41
    kSurfItemMini = 42,
    kSurfMark = 43,           // 43, 44
    kSurfStatusWindow = 46,
    kSurfAccessory = 49,
    kSurfWord = 51,
    kSurfBackground = 55,     // 55 to 62
    kSurfShotWork = 63,       // 63, 64 by facing
    kSurfScreenWork = 67,
    kSurfScreenWork2 = 68,
};

// Sprite kinds of a picture.
enum SpriteKind : int32_t {
    kSpriteBlock = 0,
    kSpriteChara = 1,
    kSpriteItem = 2,
    kSpriteShot = 3,
    kSpriteSpecial = 4,
};

// What a sprite is chosen for.
enum SpriteUse : int32_t {
    kUsePicture = 0,
    kUseRunning = 1,   // a running character or shot: its facing chooses the surfaces
    kUseItem = 2,      // a running item
};

// Whether sprites come from the first form of their sheets (DirectDraw with video
// stretching), set by SelectSpriteSurfaces.
extern int32_t g_bSpriteFirstForm;
// The mark sheet and the shot work sheet chosen for the stage.
extern DDSURFACEDATA* g_pMarkSheet;
extern DDSURFACEDATA* g_pShotWorkSheet;

// The images of the character special bitmaps: entry n (from 1) uses surfaces
// 4n - 4 (first form, facing 0), 4n - 3 (first form, facing 1), 4n - 2 and 4n - 1
// (second form).
extern DDSurfaceArray CharaSpecialSurfaces;

// Chooses the surfaces of the stage's sprites for the drawing mode and the
// video-stretch setting of "System.ini".
void SelectSpriteSurfaces(int32_t videoStretch);

// The source of one sprite.
struct cSpriteSrc {
    DDSURFACEDATA* pNormal = nullptr;       // first form
    DDSURFACEDATA* pSecond = nullptr;       // second form
    DDSURFACEDATA* pNormalOther = nullptr;  // first form of the other facing
    DDSURFACEDATA* pSecondOther = nullptr;
    DDSURFACEDATA* pChosen = nullptr;
    DDSURFACEDATA* pChosenOther = nullptr;
    int32_t nColorFlag = 0;                 // the draw state below applies
    const DDDRAWSTATE* pDrawState = nullptr;
    int32_t bCell = 0;                      // a special-bitmap cell of cell scale nScale
    int32_t nScale = 1;
    int32_t sx = 0;
    int32_t sy = 0;

    // `object` gives the facing for kUseRunning (may be null for other uses).
    void Select(int32_t use, int32_t kind, int32_t image, int32_t frame, const cFieldObj* object, int32_t offset);
};

// A 16 x 16 picture of a block, character, item, shot or special-bitmap cell.
void DrawMiniSprite(DDSURFACEDATA* target, int32_t x, int32_t y, int32_t kind, int32_t image, int32_t frame);

// Mark `mark` of the mark sheet over an object's screen rectangle: stretched onto it
// for a size factor above 1, else 32 x 32 at its top left.
void DrawMark(DDSURFACEDATA* target, const cFieldObj& object, int32_t mark, int32_t sizeFactor);
