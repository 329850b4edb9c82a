// A WAV file as the sound loaders read it.
#include "FuzzSupport.h"
#include "framework/audio/WaveFile.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    WaveFormat format;
    PcmSound sound;
    std::string error;
    ParseWave(bytes, format, sound, error);
    return 0;
}
