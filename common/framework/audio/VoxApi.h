#pragma once
#include <cstdint>

// The interface of the ogg player plug-in (libvox.so). Its one export, "CreateVox",
// makes a player object; every operation takes the object as its first argument.

extern "C" {

struct VoxPlayer;

constexpr int32_t kVoxInterfaceVersion = 1;
constexpr int32_t kVoxLoopForever = 0x7FFFFFFF;

struct VoxOperations {
    int32_t version; // kVoxInterfaceVersion
    // Loads a file (a Linux path); non-zero when it was loaded.
    uint8_t (*Load)(VoxPlayer* player, const char* path);
    void (*Play)(VoxPlayer* player);
    void (*Stop)(VoxPlayer* player);
    // Releases the loaded file; called before a new file is loaded.
    void (*Unload)(VoxPlayer* player);
    // Times the piece is played again after its end: 0 once, kVoxLoopForever always.
    void (*SetRepeat)(VoxPlayer* player, int32_t count);
    void (*Release)(VoxPlayer* player);
    // Adds the next `frames` stereo frames at `rate` Hz into `stereo` (called by the
    // mixer on the audio thread); returns the frames of music written.
    int32_t (*Render)(VoxPlayer* player, float* stereo, int32_t frames, int32_t rate);
};

struct VoxPlayer {
    const VoxOperations* operations;
};

typedef VoxPlayer* (*CreateVoxFunction)(void);
}
