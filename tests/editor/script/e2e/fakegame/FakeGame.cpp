// A stand-in for the game program in the editor's test play tests: it appends its
// arguments to "fake-game-argv.txt" in the current folder ("run", then one "arg\tTEXT"
// line each) and stays alive for PELLICOR_FAKE_GAME_MS milliseconds (default 1500).
#include "framework/GameMarker.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#ifndef FAKE_GAME_UNMARKED
PELLICOR_GAME_MARKER;
#endif

int main(int argc, char** argv)
{
    {
        std::ofstream out("fake-game-argv.txt", std::ios::app | std::ios::binary);
        out << "run\n";
        for (int i = 1; i < argc; ++i)
            out << "arg\t" << argv[i] << "\n";
    }
    const char* ms = std::getenv("PELLICOR_FAKE_GAME_MS");
    std::this_thread::sleep_for(std::chrono::milliseconds(ms ? std::atoi(ms) : 1500));
    return 0;
}
