#pragma once

// Registers the challenge select and options scenes with the scene manager.
void InstallScenesB();
