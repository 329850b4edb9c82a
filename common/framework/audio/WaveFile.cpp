/*
 * Turns the bytes of a RIFF WAVE file into float samples for the mixer. ReadWave fetches the file
 * and ParseWave does the rest in three steps: find the chunks, check the format, decode. Each step
 * relies on the one before it, because the decoder divides by format fields that only the check
 * has shown to be usable.
 */
#include "framework/audio/WaveFile.h"

#include "framework/Path.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p)
{
    // Each byte is widened before its shift, since a top byte of 0x80 or more shifted by 24 would
    // not fit a signed int.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

} // namespace

bool FindWaveChunks(const std::vector<uint8_t>& bytes, WaveFormat& format, size_t& dataOffset, uint32_t& dataSize,
                    std::string& error)
{
    const size_t size = bytes.size();
    const uint8_t* data = bytes.data();
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return false;
    }
    bool haveFormat = false;
    size_t pos = 12;
    while (pos + 8 <= size) {
        const uint8_t* id = data + pos;
        uint32_t length = Le32(data + pos + 4);
        pos += 8;
        // The loop condition keeps pos at or below size here, so the subtraction cannot wrap.
        // Adding length to pos instead could overflow where size_t has 32 bits.
        if (length > size - pos) {
            error = "chunk runs past the end of the file";
            return false;
        }
        const uint8_t* body = data + pos;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            if (length < 16) {
                error = "format chunk too short";
                return false;
            }
            format.formatTag = Le16(body);
            format.channels = Le16(body + 2);
            format.samplesPerSec = Le32(body + 4);
            format.avgBytesPerSec = Le32(body + 8);
            format.blockAlign = Le16(body + 12);
            format.bitsPerSample = Le16(body + 14);
            // The extra size field takes bytes 16 and 17, so a plain 16-byte format chunk does not
            // have it and gets 0.
            format.extraSize = length >= 18 ? Le16(body + 16) : 0;
            if (format.formatTag != 1) {
                error = "not PCM";
                return false;
            }
            haveFormat = true;
        } else if (std::memcmp(id, "data", 4) == 0) {
            if (!haveFormat) {
                error = "data chunk before the format chunk";
                return false;
            }
            // Depths below 8 bits count as one byte a sample, which keeps the division away from
            // zero; IsDecodablePcm turns them down later. At 16 bits a chunk of 67108864 bytes
            // holds 33554432 samples, or 134217728 bytes as floats, which is exactly the limit and
            // still accepted.
            const uint64_t bytesPerSample = format.bitsPerSample >= 8 ? format.bitsPerSample / 8 : 1;
            if (length / bytesPerSample * sizeof(float) > kMaxDecodedWaveBytes) {
                error = "too long a sound to hold (" + std::to_string(length / bytesPerSample * sizeof(float) >> 20) +
                        " MiB decoded, at most " + std::to_string(kMaxDecodedWaveBytes >> 20) + ")";
                return false;
            }
            dataOffset = pos;
            dataSize = length;
            return true;
        }
        // Chunks are padded to an even length: one of 5 bytes moves pos by 6. If the pad byte is
        // absent at the end of the file, pos lands one past size and the loop ends.
        pos += length + (length & 1);
    }
    error = haveFormat ? "no data chunk" : "no format chunk";
    return false;
}

bool IsDecodablePcm(const WaveFormat& format)
{
    return format.channels != 0 && format.samplesPerSec != 0 &&
           (format.bitsPerSample == 8 || format.bitsPerSample == 16);
}

void DecodePcm(const WaveFormat& format, const uint8_t* body, size_t size, PcmSound& sound)
{
    const size_t bytesPerSample = format.bitsPerSample / 8;
    // Rounds down to whole frames. Seven bytes of 16-bit stereo give 3 samples, then 1 frame, so 2
    // samples are decoded and the last 3 bytes are ignored.
    const size_t count = size / bytesPerSample / format.channels * format.channels;
    sound.rate = static_cast<int32_t>(format.samplesPerSec);
    sound.channels = format.channels;
    sound.samples.resize(count);
    for (size_t i = 0; i < count; ++i) {
        // 8-bit samples are unsigned with silence at 128, so 0 becomes -1.0 and 255 about 0.992.
        // 16-bit samples are signed, and -32768 becomes -1.0.
        if (bytesPerSample == 1)
            sound.samples[i] = (static_cast<float>(body[i]) - 128.0f) / 128.0f;
        else
            sound.samples[i] = static_cast<float>(static_cast<int16_t>(Le16(body + 2 * i))) / 32768.0f;
    }
}

bool ParseWave(const std::vector<uint8_t>& bytes, WaveFormat& format, PcmSound& sound, std::string& error)
{
    size_t offset = 0;
    uint32_t length = 0;
    if (!FindWaveChunks(bytes, format, offset, length, error))
        return false;
    // This has to come before DecodePcm, which divides by the bytes per sample and by the channel
    // count.
    if (!IsDecodablePcm(format)) {
        error = "unsupported PCM format";
        return false;
    }
    DecodePcm(format, bytes.data() + offset, length, sound);
    return true;
}

bool ReadWave(const std::string& storedPath, WaveFormat& format, PcmSound& sound, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!ReadProjectFile(storedPath, bytes, kMaxWaveFileBytes)) {
        error = "cannot open the file";
        return false;
    }
    return ParseWave(bytes, format, sound, error);
}
