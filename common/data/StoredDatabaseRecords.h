#pragma once
#include "data/DatabaseAnime.h"
#include "data/DatabaseChara.h"
#include "data/DatabaseEffect.h"
#include "data/DatabaseMedia.h"
#include "framework/DataRecord.h"

// The database records' readers of their stored form in one pass, straight from the bytes
// of the file being read (with `withFrames` / `withPositions`, their nested lists too).
// False for any other form leaves the file where it was: the record's Load then takes the
// checked reading.
bool LoadStoredAnime(cEdAnime& anime, DataFile& file, bool withFrames);
bool LoadStoredSet(cEdAnimeSet& set, DataFile& file);
bool LoadStoredBmp(cEdBmpCharaExc& bmp, DataFile& file);
bool LoadStoredSword(cEdSwordType& sword, DataFile& file, bool withPositions);
bool LoadStoredEffect(cEdEffect& effect, DataFile& file, bool withFrames);
bool LoadStoredKindEffect(cEdKindEffect& effect, DataFile& file);
bool LoadStoredEntry(cEdFileEntry& entry, DataFile& file);
