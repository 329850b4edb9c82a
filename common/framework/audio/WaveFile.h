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
    uint16_t extraSize = 0; // cbSize, when the chunk holds it
};

// Walks the chunks of a RIFF WAVE image: the "fmt " chunk (format tag 1 required),
// then the first "data" chunk after it, whose bytes lie at `dataOffset`. False (with
// `error` set) for anything else, for a chunk that runs past the image, and for samples
// that decoded would take more than kMaxDecodedWaveBytes.
bool FindWaveChunks(const std::vector<uint8_t>& bytes, WaveFormat& format, size_t& dataOffset, uint32_t& dataSize,
                    std::string& error);

// True when the mixer can play samples of this format: 8 or 16 bits, at least one
// channel and a rate.
bool IsDecodablePcm(const WaveFormat& format);

// Decodes whole sample frames of PCM bytes of a decodable format into `sound`.
void DecodePcm(const WaveFormat& format, const uint8_t* data, size_t size, PcmSound& sound);

// Parses a whole file image. False (with `error` set) for anything that is not a PCM
// RIFF WAVE file whose chunks lie inside the image.
bool ParseWave(const std::vector<uint8_t>& bytes, WaveFormat& format, PcmSound& sound, std::string& error);

// A sound is held decoded, four bytes a sample: one that would take more than this is
// not read (6 minutes of stereo at 44100 Hz, 25 of mono at 22050 Hz).
constexpr uint64_t kMaxDecodedWaveBytes = uint64_t{1} << 27;
// A wave file larger than this is not read (16-bit samples of the decoded bound).
constexpr uint64_t kMaxWaveFileBytes = kMaxDecodedWaveBytes / 2 + 4096;

// Reads the file at a stored project path.
bool ReadWave(const std::string& storedPath, WaveFormat& format, PcmSound& sound, std::string& error);
