// Every reader that takes a whole file refuses one over the bound of its kind before it
// reads or allocates anything; a file at the bound is still read.
#include "audio/AudioFixtures.h"
#include "framework/DataRecord.h"
#include "framework/audio/MidiFile.h"
#include "framework/audio/WaveFile.h"
#include "sound/SoundEffects.h"
#include "support/SparseFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

// A PCM wave header whose data chunk holds the rest of a file of `size` bytes.
Bytes WaveHead(uint64_t size)
{
    Bytes head = MakeWav(1, 1, 22050, 16, {});
    const uint64_t rest = size - head.size();
    for (int i = 0; i < 4; ++i) {
        head[4 + i] = static_cast<uint8_t>((size - 8) >> (8 * i));
        head[head.size() - 4 + i] = static_cast<uint8_t>(rest >> (8 * i));
    }
    return head;
}

struct Kind {
    const char* name;
    const char* linuxPath;
    uint64_t bound;
    std::function<Bytes(uint64_t size)> head;
    std::function<bool()> read;  // true when the reader took the file
};

TEST(WholeFileBounds, AFileOverItsKindsBoundIsRefusedWithoutBeingRead)
{
    LogFolder folder;
    std::filesystem::create_directories("data");
    std::filesystem::create_directories("wave");
    std::filesystem::create_directories("bgm");
    const Bytes version{0xA8, 0x02, 0, 0};  // 680
    const Kind kinds[] = {
        {"data record", "data/big.dat", kMaxDataFileBytes, [&](uint64_t) { return version; },
         [] {
             DataFile* file = OpenDataFileForRead("data\\big.dat");
             return file && CloseDataFile(file) == 1;
         }},
        {"wave", "wave/big.wav", kMaxWaveFileBytes, WaveHead,
         [] {
             WaveFormat format;
             PcmSound sound;
             std::string error;
             return ReadWave("wave\\big.wav", format, sound, error);
         }},
        {"sound table wave", "wave/big.wav", kMaxWaveFileBytes, WaveHead,
         [] {
             WAVEDATA wave;
             return ReadWaveFile("wave\\big.wav", wave);
         }},
        {"MIDI", "bgm/big.mid", kMaxMidiFileBytes,
         [](uint64_t) { return MakeSmf(0, 96, {Bytes{0x00, 0xFF, 0x2F, 0x00}}); },
         [] { return cMidiFile("bgm\\big.mid").HasImage(); }},
    };
    for (const Kind& kind : kinds) {
        // The smallest file over the bound is refused, and memory does not grow by it.
        ASSERT_TRUE(WriteSparseFile(kind.linuxPath, kind.head(kind.bound + 1), kind.bound + 1)) << kind.name;
        bool read = true;
        const std::optional<uint64_t> growth = PeakGrowthDuring([&] { read = kind.read(); });
        EXPECT_FALSE(read) << kind.name;
        if (growth) {
            EXPECT_LT(*growth, kind.bound / 4) << kind.name;
        }
        // A small file of the same form is read.
        const Bytes small = kind.head(64 * 1024);
        ASSERT_TRUE(WriteSparseFile(kind.linuxPath, small, std::max<uint64_t>(small.size(), 64 * 1024))) << kind.name;
        EXPECT_TRUE(kind.read()) << kind.name;
        std::filesystem::remove(kind.linuxPath);
    }
}

} // namespace
