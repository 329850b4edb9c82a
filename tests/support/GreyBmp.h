#pragma once
#include <cstdint>
#include <functional>
#include <vector>

// An 8-bit BMP file whose colour table holds the 256 greys (entry i is grey i), its rows
// bottom-up and padded to 4 bytes; `pixel` gives the index at (x, y).
inline std::vector<unsigned char> GreyBmp8(int width, int height, const std::function<uint8_t(int, int)>& pixel)
{
    const int stride = (width + 3) / 4 * 4;
    std::vector<unsigned char> b(54 + 1024 + static_cast<size_t>(stride * height), 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<uint32_t>(b.size()));
    put32(10, 54 + 1024);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    b[26] = 1;
    b[28] = 8;
    for (uint32_t i = 0; i < 256; ++i)
        put32(54 + 4 * i, i | i << 8 | i << 16);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b[54 + 1024 + static_cast<size_t>((height - 1 - y) * stride + x)] = pixel(x, y);
    return b;
}

// A 1 x 1 one.
inline std::vector<unsigned char> GreyBmp8(uint8_t pixel)
{
    return GreyBmp8(1, 1, [pixel](int, int) { return pixel; });
}
