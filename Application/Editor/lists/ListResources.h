#pragma once

// Registers the editor's accelerator tables 105 to 112 and the list popup menus 112 to
// 117, 176 and 177 (once per run; later calls do nothing).
void RegisterListResources();
