#pragma once
#include "draw/SoftDevice.h"
#include "framework/UninitializedVector.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A bitmap read from a BMP file, as the drawing layer uses one: its stored depth, its
// colour table (up to 8 bits a pixel) with one index a pixel, and every pixel as
// 0x00RRGGBB; rows top-down whatever the file's order.
struct cBitmapFile {
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    int32_t nBitCount = 0;                // 1, 4, 8, 16, 24 or 32
    std::vector<PALETTEENTRY> vColors;    // the colour table (depths up to 8)
    UninitializedVector<uint8_t> vIndices;   // nWidth x nHeight colour-table indices (depths up to 8)
    UninitializedVector<uint32_t> vPixels;   // nWidth x nHeight colours 0x00RRGGBB

    // Empty again; its buffers stay for the next picture read into it.
    void Clear()
    {
        nWidth = nHeight = nBitCount = 0;
        vColors.clear();
        vIndices.clear();
        vPixels.clear();
    }
    uint32_t Pixel(int32_t x, int32_t y) const { return vPixels[static_cast<size_t>(y) * nWidth + x]; }
    uint8_t Index(int32_t x, int32_t y) const { return vIndices[static_cast<size_t>(y) * nWidth + x]; }
};

// Reads a BMP file (a stored Shift-JIS path, resolved case-insensitively). False with
// `error` set for a missing, unreadable or malformed file; never reads outside it.
bool LoadBitmapFile(const std::string& storedPath, cBitmapFile& bitmap, std::string* error = nullptr);
// The same from bytes in memory (`name` only names the file in the error).
bool ReadBitmapBytes(const uint8_t* data, size_t size, cBitmapFile& bitmap, std::string* error, const std::string& name);
