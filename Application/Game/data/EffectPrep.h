#pragma once
#include "data/Database.h"
#include "framework/CheckedVector.h"

#include <cstdint>

// The prepared values of one character or screen effect, played forwards or
// backwards: a running effect copies them when it starts and then steps the current
// value once per frame. Every entry of both effect lists is prepared in both directions
// after the database has loaded.
struct cEffectParam {
    int16_t m_nEffect = 0;                    // effect number
    const cEdKindEffect* m_pDef = nullptr;    // its record in the forward or the reversed list

    // Both lists.
    double m_dValue = 0.0;  // current value
    double m_dStep = 0.0;   // change of the value per frame

    // Character effects.
    int32_t m_nStart = 0;    // value at the start
    int32_t m_nEnd = 0;      // value at the end
    int32_t m_nCounter = 0;  // wave phase, blink and translucency frames
    int32_t m_nToggle = 0;   // blink and translucency: the hidden half

    // Screen effects.
    double m_dOffset = 0.0;  // shakes: offset of the picture
    int32_t m_nWord1 = 0;    // move: x of the point; shakes: direction; waves: phase; blink: visible flag
    int32_t m_nWord2 = 0;    // move: y of the point; blink: frame counter
};

using EffectParamTable = CheckedVector<cEffectParam>;

// Fills `param` for character effect `index` of `database`: from the character-effect
// list, or with `reversed` from the set's reversed copy, whose start and end
// parameters are first exchanged in place (not for blinking and translucency). A kind
// outside 1 to 16 gets only the number and the record.
void PrepareCharaEffect(cEffectParam& param, int16_t index, int reversed, cDatabase& database);

// The same for screen effect `index`: a move exchanges its start and end points, the
// shakes and blinking stay as they are, every other kind exchanges start and end. A
// kind outside 1 to 13 gets only the number and the record.
void PrepareScrEffect(cEffectParam& param, int16_t index, int reversed, cDatabase& database);
