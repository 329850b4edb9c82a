/*
 * Defines the shared font table, every entry null until set.
 */
#include "play/GameFonts.h"

Font* GameFonts[kFontCount] = {};
