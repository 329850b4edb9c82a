#pragma once
#include "draw/Surface.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The darkness outside the hero's sight: a mask larger than the screen with the
// visible hole at its centre, and the work surface its circle is cut from.
extern DDSURFACEDATA SightMaskSurface;
extern DDSURFACEDATA SightWorkSurface;

// The sword pictures: four surfaces a sword type (its two pictures, then the two again
// as their mirrored copies), and the effect pictures (two forms each, effect n at
// 2n - 2 and 2n - 1).
extern DDSurfaceArray SwordImages;
extern DDSurfaceArray EffectSurfaces;

// Copies every 16 x 16 shot cell of the shot sheets into the middle of a 32 x 32 cell of
// the shot work sheets.
void BuildShotSheets();
// The pictures of the database's character special bitmaps, sword types and effects;
// a file that cannot be read is reported in the report log and left empty.
void LoadCharaSpecialImages();
void LoadSwordImages();
void LoadEffectImages();
// Releases the three picture sets above; they live until the game ends.
void ReleaseStagePictureSets();

// Releases a picture set and makes it `count` empty surfaces.
void ResizePictureSet(DDSurfaceArray& set, size_t count);
// Surface `index` of a picture set from a file: `form` 0 in video memory under
// DirectDraw, 1 in system memory; a tile width mirrors it cell by cell; with `borrow`
// it shows that surface's texture. A failure is written to the report log with
// `failure` (a format taking the file name) and leaves the surface empty.
void LoadPictureSurface(DDSurfaceArray& set, size_t index, const std::string& file, int32_t form,
                        int32_t tileWidth, const char* failure, DDSURFACEDATA* borrow = nullptr);
