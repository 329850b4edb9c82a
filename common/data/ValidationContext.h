#pragma once
#include "framework/CheckedVector.h"

#include <cstdint>

// What record validation checks against, as plain numbers: the size of every database
// list and of the two palettes in use. The database and the palettes fill it; the
// records only read it. Loading a record validates it against CurrentValidationContext().
struct ValidationContext {
    // Number of definitions of each class in one palette.
    struct PaletteSizes {
        int32_t nBlocks;
        int32_t nCharas;
        int32_t nItems;
    };

    // Entries in each database list, the reserved entry 0 included. The defaults are
    // those of a database no file has been read into.
    int32_t nAnimeSets = 1;
    int32_t nAnimes = 2;
    int32_t nBmpCharaExc = 2;
    int32_t nEffects = 2;
    int32_t nCharaEffects = 2;
    int32_t nScrEffects = 2;
    int32_t nPictures = 2;
    int32_t nSounds = 2;
    int32_t nBgms = 2;
    // One entry per sword type: the display times of its positions, in list order.
    CheckedVector<CheckedVector<int32_t>> swordPositionTimes{CheckedVector<int32_t>{1}};

    // The common palette and the palette of the stage being edited or played.
    PaletteSizes commonPalette{2, 2, 2};
    PaletteSizes stagePalette{2, 2, 2};

    // The reading program: the game program drops flow memos, and drops test-play-only
    // flows unless it was started by the editor or the system data keeps them.
    int32_t bGameProgram = 0;
    int32_t bKeepTestPlayFlows = 0;

    int32_t SwordTypeCount() const { return static_cast<int32_t>(swordPositionTimes.size()); }

    // Run time of a sword command: the display times of the type's positions added one
    // by one, held at 9999 whenever the sum passes it. 0 for a type that does not exist.
    int16_t SwordTypeLength(int32_t swordType) const;
};

ValidationContext& CurrentValidationContext();

// True when `index`, read as unsigned, is a position of a list of `count` entries.
inline bool IndexBelow(int32_t index, int32_t count)
{
    return count > 0 && static_cast<uint32_t>(index) < static_cast<uint32_t>(count);
}

// The index an out-of-range reference falls back to: `preferred` when the list holds
// it, else entry 0 (so a list holding only its reserved entry never gets one past its end).
inline int32_t FallbackIndex(int32_t preferred, int32_t count)
{
    return preferred < count ? preferred : 0;
}
