#pragma once
#include "data/Stage.h"
#include "framework/Path.h"
#include "framework/Thread.h"

#include <functional>
#include <string>

// Loading a stage file on a worker thread. The stage is read into a new object and
// takes its place only when the whole file was read, so a failed load leaves the open
// stage as it was. The stage's form chooses the program's reactions:
// - editor: a damaged file is restored from its backup in "data\work\" (with a notice)
//   or refused with an error box;
// - game: a damaged file or a stage without a hero is refused with an error box and a
//   request to close the program.

// Runs on the calling thread while the worker reads, first as soon as it has started
// (the game dispatches its messages, the editor shows its notice); true once the
// program is quitting, which abandons the load.
using StageLoadPump = std::function<bool()>;

// The damage check before a load; 1 when the load may go on. It shows its own boxes.
int CheckStageFile(const std::string& path, StageForm form);
int CheckStageFile(const PathForms& path, StageForm form);

// Loads `path` (with `findNewest`, the newest "vekm_NNN" version of it) into `stage` on
// `thread`. On success `settings`, when given, takes the stage's settings part with its
// cells and palette released. 1 when the stage was loaded.
int LoadStageFile(cStage& stage, cThread& thread, const std::string& path, int32_t findNewest, cStage* settings,
                  const StageLoadPump& pump = StageLoadPump());

// The worker's body: `argument` is the loader's job.
unsigned LoadStageFileThread(void* argument);
