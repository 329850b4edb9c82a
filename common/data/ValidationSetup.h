#pragma once
#include "data/Database.h"
#include "data/Palette.h"
#include "data/ValidationContext.h"

// Fills the numbers that record validation reads from the objects that hold them.

// The size of every database list and the run times of the sword types.
void FillValidationContext(ValidationContext& context, const cDatabase& database);
// The database, the common palette and the lists of the current stage's palette.
void FillValidationContext(ValidationContext& context, const cDatabase& database, const PaletteLists& common,
                           const PaletteLists& stage);
