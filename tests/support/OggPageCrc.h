#pragma once
#include <cstddef>
#include <cstdint>

// The CRC of an ogg page (polynomial 0x04C11DB7, no reflection, start 0) over `bytes`,
// taken with the page's own checksum field zeroed.
inline uint32_t OggPageCrc(const unsigned char* bytes, size_t size)
{
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        crc ^= static_cast<uint32_t>(bytes[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}
