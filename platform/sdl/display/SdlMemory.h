#pragma once

// Gives SDL's large blocks (the window's frame, the display texture) mappings of their
// own in whole huge pages, so that their first filling takes a few page faults instead of
// one for every 4 KB; the rest goes to the C library. Called before SDL allocates
// anything. Under AddressSanitizer SDL keeps the C library's blocks.
void UseHugePagesForSdl();
