#include "play/CommandTable.h"
#include "play/FlowRun.h"

void InstallMovementCommands()
{
}
