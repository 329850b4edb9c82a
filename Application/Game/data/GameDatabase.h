#pragma once
#include "data/Database.h"
#include "data/EffectPrep.h"
#include "framework/MenuCursor.h"

// The game's database at start-up: the ten files read with the game's messages, then
// the run-time tables that play reads every frame. Element i of a table belongs to
// entry i of its database list. The tables are built once and only read afterwards.

using StepTable = cAnimeCounter::Table;

// Where the program keeps its run-time tables.
struct DatabaseTables {
    StepTable& animeSteps;                 // one step list per animation
    StepTable& effectSteps;                // one step list per effect
    EffectParamTable& charaEffects;        // character effects played forwards
    EffectParamTable& charaEffectsReversed;
    EffectParamTable& scrEffects;          // screen effects played forwards
    EffectParamTable& scrEffectsReversed;
};

// Reads the ten database files; the first that cannot be read is named in an error
// box ("%s のロードに失敗！") and the result is 0. On success the database numbers
// that records are validated against become this database's list sizes.
int LoadGameDatabases(cDatabase& database);

// The reversed copies of the character-effect and screen-effect lists, taken afresh
// from the lists (the backward preparation changes them in place).
void CopyReversedEffects(cDatabase& database);

// One step list per animation (effect): each frame shown for its display time,
// then an end code. Entry 0 loops its frames one step each and refuses every change
// that is not forced; an animation's steps lock from its first command frame on.
void PostProcessAnimes(StepTable& table, const cDatabase& database);
void PostProcessEffects(StepTable& table, const cDatabase& database);

// Prepares every effect forwards from the list and backwards from the reversed copy,
// which must have been taken from the list first (CopyReversedEffects).
void PostProcessCharaEffects(EffectParamTable& forward, EffectParamTable& reversed, cDatabase& database);
void PostProcessScrEffects(EffectParamTable& forward, EffectParamTable& reversed, cDatabase& database);

// The whole start-up step: the files, the reversed copies and the four preparations in
// this order. On a file that cannot be read the report log gets "データベースの読み込みに
// 失敗…", no table is touched and the result is 0.
int LoadAndPrepareDatabase(cDatabase& database, const DatabaseTables& tables);
