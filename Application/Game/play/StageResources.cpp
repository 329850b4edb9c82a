/*
 * Builds the pictures a stage draws from: the darkness mask with its sight hole, the shot sheets
 * with a margin round each shot, and the picture sets named by the database. The set loaders size
 * a DDSurfaceArray with ResizePictureSet and then fill its slots through LoadPictureSurface, so a
 * surface and its parameters share one index. Database entry 0 is skipped, so the slots of entry n
 * start at a multiple of n - 1. A picture that fails to load leaves its slot empty and the loop
 * goes on, so later indexes do not shift.
 */
#include "play/StageResources.h"

#include "draw/Distortion.h"
#include "draw/DrawContext.h"
#include "draw/PaletteFill.h"
#include "framework/Log.h"
#include "framework/MessageBox.h"
#include "globals/GameGlobals.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"
#include "play/SpriteSrc.h"

DDSURFACEDATA SightMaskSurface;
DDSURFACEDATA SightWorkSurface;
DDSurfaceArray EffectSurfaces;

namespace {

constexpr int32_t kScreenW = 640;
constexpr int32_t kScreenH = 480;
constexpr int32_t kCell = 32;
constexpr uint32_t kBackColour = 16;

}  // namespace

void PlayScene::BuildSightMask(DDSURFACEDATA* mask, DDSURFACEDATA* work)
{
    DDReleaseSurface(mask);
    DDReleaseSurface(work);
    const int32_t r = Player.empty() ? 0 : Player[0].m_nSightR;
    // A full screen beyond the hole on each side keeps the screen covered wherever on it the
    // hole's centre lies. For r = 100 the mask is 1480 x 1160 with its centre at 740, 580, which
    // leaves 640 and 480 pixels outside the hole.
    if (!DDCreateSurface(mask, 2 * r + 2 * kScreenW, 2 * r + 2 * kScreenH, 1, 1, DTMEMORYTYPE_SYSTEM, nullptr, 0)) {
        ReportOutOfMemory();
        return;
    }
    DDFillSurface(mask, kBackColour);
    // Radius 0 leaves the mask without a hole, and returning here keeps Player[0] from being read
    // when there is no hero.
    if (r == 0)
        return;
    const int32_t cx = mask->nWidth / 2;
    const int32_t cy = mask->nHeight / 2;
    const int8_t sight = Player[0].m_Def.m_cSight;
    if (sight != 1 && sight != 2) {
        DDFillRect(mask, cx - r, cy - r, 2 * r, 2 * r, 0);
        return;
    }
    if (!DDCreateSurface(work, 2 * r, 2 * r, 1, 1, DTMEMORYTYPE_SYSTEM, nullptr, 0)) {
        ReportOutOfMemory();
        return;
    }
    // The circle is copied out of this surface, so its fill becomes the colour of the hole.
    if (SystemData.m_nBitmapMode != 0)
        DDFillSurfaceColor(work, dwColorKey);
    else
        DDFillSurface(work, 0);
    DDCircleBlt(mask, cx, cy, r, r, r, 1, work, r, r, kBltOpaque);
}

void BuildShotSheets()
{
    for (int32_t facing = 0; facing < 2; ++facing) {
        DDSURFACEDATA* work = UserSurface(kSurfShotWork + facing);
        DDSURFACEDATA* sheet = UserSurface(kSurfShotSheet + facing);
        DDFillSurface(work, 0);
        // The offset of 8 centres 16 pixels in 32 (8 + 16 + 8): k = 3, c = 2 is copied from 48, 32
        // to 104, 72. The margin keeps the 0 filled in above.
        for (int32_t c = 0; c < 30; ++c)
            for (int32_t k = 0; k < 8; ++k)
                DDBlt(work, kCell * k + 8, kCell * c + 8, 16, 16, sheet, 16 * k, 16 * c, kBltOpaque);
    }
}

// One surface of a resource set from a picture file (the first form in video memory
// under DirectDraw, the second in system memory; a tile width mirrors it cell by
// cell); a failure is logged with `failure` (a format taking the file name) and leaves
// the surface empty.
void LoadPictureSurface(DDSurfaceArray& set, size_t index, const std::string& file, int32_t form,
                        int32_t tileWidth, const char* failure, DDSURFACEDATA* borrow)
{
    // The index must lie within the size last given to ResizePictureSet. The parameters are set
    // before loading and stay in place after a failure.
    DDSURFACEDATA& sd = set.surfaces[index];
    DDSURFACEPARAM& param = set.params[index];
    param.szFileName = file;
    param.bColorKey = 1;
    param.nDDMemoryType = form;
    param.nD3DMemoryType = DTMEMORYTYPE_SYSTEM;
    param.nTileWidth = tileWidth;
    param.lpNoDevice = borrow;
    sd.lpMirrorSD = borrow;
    const uint32_t code = DDCreateSurfaceFromFile(&sd, file, 1, nDDBpp, form, DTMEMORYTYPE_SYSTEM, borrow, nullptr,
                                                  tileWidth, 0, 0);
    if (!DDCheckSurfaceError(code)) {
        DDReleaseSurface(&sd);
        WriteLog(failure, file.c_str());
    }
}

void ResizePictureSet(DDSurfaceArray& set, size_t count)
{
    // The assignments below overwrite the old descriptors, so their surfaces have to be released
    // first.
    DDReleaseSurfaces(set);
    set.surfaces.assign(count, DDSURFACEDATA());
    set.params.assign(count, DDSURFACEPARAM());
}

void ReleaseStagePictureSets()
{
    for (DDSurfaceArray* set : {&CharaSpecialSurfaces, &SwordImages, &EffectSurfaces})
        ResizePictureSet(*set, 0);
}

void LoadCharaSpecialImages()
{
    // "専用bmp %s 読み込み失敗！"
    static const char* const kFailure =
        "\x90\xEA\x97\x70\x62\x6D\x70 %s \x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x8E\xB8\x94\x73\x81\x49";
    const size_t entries = Database.m_BmpCharaExcs.size();
    // The test for more than one entry also keeps the unsigned entries - 1 from wrapping round
    // when the table is empty.
    ResizePictureSet(CharaSpecialSurfaces, entries > 1 ? 4 * (entries - 1) : 0);
    for (size_t n = 1; n < entries; ++n) {
        const cEdBmpCharaExc& entry = Database.m_BmpCharaExcs[n];
        // The mirrored copy is flipped in units of this width, 96 for a giant size of 3. Entry 2
        // fills slots 4 to 7, its mirrored system memory copy being 4 + 2 + 1 = 7.
        const int32_t cell = entry.m_bGiant ? kCell * entry.m_nGiantSize : kCell;
        for (int32_t form = 0; form < 2; ++form)
            for (int32_t facing = 0; facing < 2; ++facing)
                LoadPictureSurface(CharaSpecialSurfaces, 4 * (n - 1) + 2 * form + facing, entry.m_strFileName, form,
                                    facing ? cell : 0, kFailure);
    }
}

void LoadEffectImages()
{
    // "エフェクト %s 読み込み失敗！"
    static const char* const kFailure =
        "\x83\x47\x83\x74\x83\x46\x83\x4E\x83\x67 %s \x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x8E\xB8\x94\x73\x81\x49";
    const size_t entries = Database.m_Effects.size();
    ResizePictureSet(EffectSurfaces, entries > 1 ? 2 * (entries - 1) : 0);
    for (size_t n = 1; n < entries; ++n)
        for (int32_t form = 0; form < 2; ++form)
            LoadPictureSurface(EffectSurfaces, 2 * (n - 1) + static_cast<size_t>(form),
                               Database.m_Effects[n].m_strFileName, form, 0, kFailure);
}
