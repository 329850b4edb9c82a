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
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
