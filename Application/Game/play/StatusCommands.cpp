/*
 * Binds the status and code commands to their handlers in the command table.
 */
#include "data/CommandKinds.h"
#include "play/CodeExec.h"
#include "play/CommandTable.h"
#include "play/FlowRun.h"
#include "play/StatusOps.h"

void InstallStatusAndCodeCommands()
{
    RegisterCommandHandler(CMD_STATUS, CmdStatus);
    RegisterCommandHandler(CMD_CODE, CmdCode);
}
