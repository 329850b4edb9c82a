/*
 * Fills two handler tables indexed by command kind; a later registration for a kind replaces the
 * earlier one, and a kind outside the tables is logged and dropped.
 */
#include "play/CommandTable.h"

#include "framework/Log.h"
#include "play/FlowRun.h"

void RegisterCommandHandler(int32_t kind, CommandHandler handler)
{
    if (kind < 2 || kind >= kCommandHandlerCount) {
        WriteLog("command handler for kind %d ignored", kind);
        return;
    }
    CommandHandlers[kind] = handler;
}

void RegisterMoveSetup(int32_t kind, MoveSetupHandler setup)
{
    if (kind < 2 || kind >= kCommandHandlerCount) {
        WriteLog("movement set-up for kind %d ignored", kind);
        return;
    }
    MoveSetupHandlers[kind] = setup;
}

void InstallCommandHandlers()
{
    static bool installed = false;
    if (installed)
        return;
    // Set before the installers run, so a nested call returns at once.
    installed = true;
    InstallMovementCommands();
    InstallStatusAndCodeCommands();
    InstallActionCommands();
    InstallPresentationCommands();
}
