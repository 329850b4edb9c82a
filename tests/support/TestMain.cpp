#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Headless whatever starts the tests; a value given from outside is kept.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Caches the code under test keeps (the font files, glyphs) go beside the build, never
    // into the caches of whoever runs the tests.
    setenv("XDG_CACHE_HOME", PELLICOR_BIN_DIR "/../test-cache", 1);
    // A session bus that is not there: without one, the toolkit's accessibility has the bus
    // library fork a launcher from the threaded program, and under the sanitizers that child
    // can hang in the allocator and the program with it.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pellicor-tests-bus", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
