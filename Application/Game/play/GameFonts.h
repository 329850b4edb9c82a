#pragma once
#include "globals/GameGlobals.h"

class Font;

// The game's three fonts (0 small digits, 1 the small font, 2 the large font), set by
// the start-up once they are made; none before.
extern Font* GameFonts[kFontCount];

constexpr int kSmallFont = 1;
