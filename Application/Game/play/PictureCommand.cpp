/*
 * Runs the picture command: it takes pictures off the stage, or loads one from the picture
 * database and shows it, waiting for it if asked. A picture sits in scene.m_Pictures and its
 * bitmap at the same index in Off_Pic.surfaces, so an addition or removal has to touch both lists.
 * DoPicture settles removals first, then loads, places and inserts, and last runs the optional
 * modal wait.
 */
#include "app/SystemIni.h"
#include "draw/DrawContext.h"
#include "framework/CheckedVector.h"
#include "framework/Log.h"
#include "framework/MessageBox.h"
#include "globals/GameGlobals.h"
#include "play/CharaObj.h"
#include "play/FlowRun.h"
#include "play/ModalWait.h"
#include "play/PictureObj.h"
#include "play/PlayScene.h"
#include "play/PresentCommands.h"
#include "play/StatusOps.h"
#include "sound/GameReport.h"

#include <algorithm>
#include <iterator>


namespace {

// The values are indexes into the command's m_params, so renumbering one makes Param read a
// different setting.
enum PictureParam : int32_t {
    kPicNumber = 0,
    kPicPosition = 1,
    kPicCellX = 2,
    kPicCellY = 3,
    kPicOffsetX = 4,
    kPicOffsetY = 5,
    kPicLayer = 6,
    kPicZoom = 7,
    kPicDisplay = 8,
    kPicTime = 9,
    kPicPause = 10,
    kPicFixed = 11,
    kPicIdFlag = 12,
    kPicId = 13,
};
enum PictureDisplay : int32_t { kUntilKey = 0, kForTime = 2 };
constexpr int32_t kDDVideoMemory = 0;
constexpr int32_t kDDSystemMemory = 1;
// "%s 読み込み失敗！"
constexpr const char* kLoadFailed = "%s \x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x8E\xB8\x94\x73\x81\x49";

int32_t Param(const cEdCommand& command, int32_t index)
{
    return command.m_params.CheckedAt(index);
}

void RemoveAllPictures(PlayScene& scene)
{
    // Releasing goes through the list entries, so it has to come before the clears.
    DDReleaseSurfaces(Off_Pic);
    Off_Pic.surfaces.clear();
    Off_Pic.params.clear();
    scene.m_Pictures.clear();
}

// Takes picture `index` out of the picture list and the surface lists.
void RemovePictureAt(PlayScene& scene, size_t index)
{
    // An index missing from either list removes nothing, so neither list loses an entry alone.
    if (index >= scene.m_Pictures.size() || index >= Off_Pic.surfaces.size())
        return;
    RemoveSurface(Off_Pic, &*std::next(Off_Pic.surfaces.begin(), static_cast<std::ptrdiff_t>(index)));
    scene.m_Pictures.erase(std::next(scene.m_Pictures.begin(), static_cast<std::ptrdiff_t>(index)));
}

// The index of the first picture shown with the id flag and `id`, or -1.
int32_t FindPictureById(const PlayScene& scene, int32_t id)
{
    int32_t index = 0;
    for (const cPictureObj& picture : scene.m_Pictures) {
        if (picture.m_bIdFlag && picture.m_nIdValue == id)
            return index;
        ++index;
    }
    return -1;
}

int32_t PictureMemory(int32_t zoom)
{
    if (lpDTCon != nullptr)
        return kDDVideoMemory;
    // A zoomed picture is stretched when drawn, so it goes to system memory unless the settings
    // allow stretching in video memory.
    if (zoom != 100 && !GameSettings.DD_VideoStretch)
        return kDDSystemMemory;
    int32_t freeMB = 0;
    int32_t totalMB = 0;
    GetVideoMemoryMB(freeMB, totalMB);
    // System memory is used when less than a fifth of video memory is free: of 64 MB, 12 free is
    // under 12.8 and gives system memory, 13 gives video memory.
    return freeMB < totalMB * 0.2 ? kDDSystemMemory : kDDVideoMemory;
}

}  // namespace

// Number 0 without the id flag clears all pictures; with the flag it removes just the first one
// with that id. Any other number shows a picture, which takes the place of an id match. Every path
// returns 0.
int DoPicture(cCharaObj& chara, cEdCommand& command)
{
    PlayScene& scene = *g_pPlayScene;
    if (scene.m_bCloseRequest)
        return 0;
    const int32_t number = Param(command, kPicNumber);
    const int32_t idFlag = Param(command, kPicIdFlag);
    if (number == 0 && !idFlag) {
        RemoveAllPictures(scene);
        return 0;
    }
    size_t at = scene.m_Pictures.size();
    if (idFlag) {
        const int32_t found = FindPictureById(scene, Param(command, kPicId));
        if (found >= 0) {
            RemovePictureAt(scene, static_cast<size_t>(found));
            // Keeps the old place in the drawing order: of three pictures, replacing index 1
            // leaves two and inserts at 1 again. Without a match the new picture goes to the end.
            at = static_cast<size_t>(found);
        }
        if (number == 0)
            return 0;
    }
    at = std::min({at, scene.m_Pictures.size(), Off_Pic.surfaces.size()});

    const cEdPicture& record = Database.m_Pictures.CheckedAt(number);
    const int32_t zoom = Param(command, kPicZoom);
    const auto surfaceAt = std::next(Off_Pic.surfaces.begin(), static_cast<std::ptrdiff_t>(at));
    DDSURFACEDATA& surface = *Off_Pic.surfaces.insert(surfaceAt, DDSURFACEDATA());
    DDSURFACEPARAM param;
    param.szFileName = record.m_strFileName;
    Off_Pic.params.insert(std::next(Off_Pic.params.begin(), static_cast<std::ptrdiff_t>(at)), param);
    const uint32_t code = DDCreateSurfaceFromFile(&surface, record.m_strFileName, 1, nDDBpp, PictureMemory(zoom),
                                                  DTMEMORYTYPE_SYSTEM, nullptr, nullptr, 0, 0, 0);
    if (!DDCheckSurfaceError(code)) {
        // The blank entry leaves too, so that the surfaces stay in step with the pictures.
        RemoveSurface(Off_Pic, &surface);
        ErrMesBoxF(kLoadFailed, record.m_strFileName.c_str());
        WriteLog(kLoadFailed, record.m_strFileName.c_str());
        RequestFatalClose();
        return 0;
    }

    // The size comes from the loaded bitmap, so this cannot move above the load.
    const int32_t w = PercentOf(surface.nWidth, zoom);
    const int32_t h = PercentOf(surface.nHeight, zoom);
    double x = 0.0;
    double y = 0.0;
    CalcEffectPos(x, y, w, h, chara, Param(command, kPicPosition), Param(command, kPicCellX), Param(command, kPicCellY),
                  Param(command, kPicOffsetX), Param(command, kPicOffsetY));
    const int32_t display = Param(command, kPicDisplay);
    // Tenths of a second become frames: 15 gives 90 frames, or 1.5 seconds at 60 frames a second.
    const int32_t frames = Param(command, kPicTime) * 6;
    const auto shown = scene.m_Pictures.insert(
        std::next(scene.m_Pictures.begin(), static_cast<std::ptrdiff_t>(at)),
        cPictureObj(number, x, y, w, h, Param(command, kPicFixed), Param(command, kPicLayer), zoom, display, frames,
                    Param(command, kPicPause), idFlag, Param(command, kPicId)));

    if (!Param(command, kPicPause))
        return 0;
    if (display == kUntilKey)
        scene.m_Wait.Set(kWaitPicture, 1, 0, 0);
    else if (display == kForTime)
        scene.m_Wait.Set(kWaitPicture, 0, frames, 0);
    const cPictureObj* const shownPicture = &*shown;
    RunModalWait(scene);
    // The picture may have ended during the wait; only a picture still listed is removed.
    size_t index = 0;
    for (const cPictureObj& picture : scene.m_Pictures) {
        // The address is compared but never read through, since the picture behind it may already
        // be gone.
        if (&picture == shownPicture) {
            RemovePictureAt(scene, index);
            break;
        }
        ++index;
    }
    return 0;
}

void CmdPicture(cCharaObj& chara, cCommandRun& run)
{
    DoPicture(chara, *run.m_lpCommand);
}
