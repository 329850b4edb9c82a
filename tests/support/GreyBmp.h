#pragma once
#include <cstdint>
#include <vector>

// A 1 x 1 8-bit BMP file whose colour table holds the 256 greys (entry i is grey i).
inline std::vector<unsigned char> GreyBmp8(uint8_t pixel)
{
    std::vector<unsigned char> b(54 + 1024 + 4, 0);  // one row padded to 4 bytes
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<uint32_t>(b.size()));
    put32(10, 54 + 1024);
    put32(14, 40);
    put32(18, 1);
    put32(22, 1);
    b[26] = 1;
    b[28] = 8;
    for (uint32_t i = 0; i < 256; ++i)
        put32(54 + 4 * i, i | i << 8 | i << 16);
    b[54 + 1024] = pixel;
    return b;
}
