#pragma once
#include "framework/MenuCursor.h"

#include <cstdint>

// An extra animation played over a character's base animation, started by a flow's
// animation entry or by the animation command.
struct cAnimeLayer {
    cAnimeCounter m_Anime;
    int32_t m_bTimed = 0;      // started by a flow's entry: it has a length
    int32_t m_nLenLeft = 0;    // frames left of that length
    int32_t m_nCmdFrames = 0;  // the command's run time in frames
    int32_t m_nOwner = 0;      // serial of the flow run that started it
    int32_t m_bPaused = 0;
};
