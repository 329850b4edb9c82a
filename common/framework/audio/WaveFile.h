#pragma once
#include "framework/audio/Mixer.h"

#include <cstdint>
#include <string>
#include <vector>

// RIFF WAVE files with PCM samples of 8 or 16 bits, decoded to floats.

struct WaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

// Parses a whole file image. False (with `error` set) for anything that is not a PCM
// RIFF WAVE file whose chunks lie inside the image.
bool ParseWave(const std::vector<uint8_t>& bytes, WaveFormat& format, PcmSound& sound, std::string& error);

// Reads the file at a stored project path.
bool ReadWave(const std::string& storedPath, WaveFormat& format, PcmSound& sound, std::string& error);

// Reads a whole file into memory; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& linuxPath, std::vector<uint8_t>& bytes);
