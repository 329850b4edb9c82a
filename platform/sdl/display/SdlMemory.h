#pragma once

// Gives SDL's large blocks (the window's frame, the display texture) memory from the
// prepared image pages while any are left, so that filling them takes no page faults;
// the rest goes to the C library. Called before SDL allocates anything.
void UsePreparedPagesForSdl();
