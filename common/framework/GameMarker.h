#pragma once

// The game program's mark, read by the editor without running the file: an ELF section
// of this name whose contents are exactly the four bytes "GAME".
constexpr const char* kGameMarkerSection = ".pellicor_game";

// Put once into the game program's sources (and into any program that stands in for it).
#define PELLICOR_GAME_MARKER                                                                               \
    extern "C" __attribute__((section(".pellicor_game"), used, retain)) const char pellicor_game_marker[4] = { \
        'G', 'A', 'M', 'E'}
