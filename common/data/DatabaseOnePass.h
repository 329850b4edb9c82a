#pragma once
#include "data/DatabaseAnime.h"
#include "data/DatabaseChara.h"
#include "data/DatabaseEffect.h"
#include "data/DatabaseMedia.h"
#include "framework/DataRecord.h"

// The readers that take a database record of today's stored form in one pass, straight
// from the bytes of the file being read, nested lists included (an animation set: its own
// block, its animations following as those of the animation list). False for any other
// form leaves the file where it was: the record's Load then takes the checked reading.
bool LoadInOnePass(cEdAnime& anime, DataFile& file);
bool LoadInOnePass(cEdAnimeSet& set, DataFile& file);
bool LoadInOnePass(cEdBmpCharaExc& bmp, DataFile& file);
bool LoadInOnePass(cEdSwordType& sword, DataFile& file);
bool LoadInOnePass(cEdEffect& effect, DataFile& file);
bool LoadInOnePass(cEdKindEffect& effect, DataFile& file);
bool LoadInOnePass(cEdFileEntry& entry, DataFile& file);
