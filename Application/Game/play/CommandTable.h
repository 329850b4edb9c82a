#pragma once
// The installers of the command handler tables, one per command subject, each defined in
// that subject's own file and called once by InstallCommandHandlers (CommandTable.cpp).
// A new subject adds its declaration here and its call there.

void InstallMovementCommands();  // kinds 2 to 10 and the movement set-ups
void InstallStatusAndCodeCommands();  // kinds 22 (status operation) and 36 (code)
void InstallActionCommands();    // kinds 11 to 27
void InstallPresentationCommands();  // kinds 19 and 28 to 36
