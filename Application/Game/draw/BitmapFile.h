#pragma once
#include "draw/SoftDevice.h"
#include "framework/UninitializedVector.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

// Pixels in one block from malloc that an image can take over whole (Release); new
// pixels are left unset, as they are about to be written.
class cPixelBlock {
public:
    using value_type = uint32_t;
    using iterator = uint32_t*;
    using const_iterator = const uint32_t*;

    cPixelBlock() = default;
    cPixelBlock(const cPixelBlock& other) { *this = other; }
    cPixelBlock(cPixelBlock&& other) noexcept { Swap(other); }
    cPixelBlock& operator=(const cPixelBlock& other)
    {
        if (this != &other) {
            resize(other.m_nSize);
            if (m_nSize)
                std::memcpy(m_pPixels, other.m_pPixels, m_nSize * sizeof(uint32_t));
        }
        return *this;
    }
    cPixelBlock& operator=(cPixelBlock&& other) noexcept
    {
        cPixelBlock gone(std::move(*this));
        Swap(other);
        return *this;
    }
    ~cPixelBlock() { std::free(m_pPixels); }

    size_t size() const { return m_nSize; }
    bool empty() const { return m_nSize == 0; }
    uint32_t* data() { return m_pPixels; }
    const uint32_t* data() const { return m_pPixels; }
    uint32_t* begin() { return m_pPixels; }
    uint32_t* end() { return m_pPixels + m_nSize; }
    const uint32_t* begin() const { return m_pPixels; }
    const uint32_t* end() const { return m_pPixels + m_nSize; }
    uint32_t& operator[](size_t i) { return m_pPixels[i]; }
    const uint32_t& operator[](size_t i) const { return m_pPixels[i]; }
    bool operator==(const cPixelBlock& other) const
    {
        return m_nSize == other.m_nSize && (m_nSize == 0 || std::memcmp(m_pPixels, other.m_pPixels, m_nSize * sizeof(uint32_t)) == 0);
    }

    // `count` pixels, the first ones kept; the block stays when it is large enough.
    void resize(size_t count)
    {
        if (count > m_nCapacity) {
            if (count > SIZE_MAX / sizeof(uint32_t))
                throw std::bad_alloc();
            void* grown = std::realloc(m_pPixels, count * sizeof(uint32_t));
            if (!grown)
                throw std::bad_alloc();
            m_pPixels = static_cast<uint32_t*>(grown);
            m_nCapacity = count;
        }
        m_nSize = count;
    }
    void clear() { m_nSize = 0; }
    // The block, for std::free; the pixels are empty after.
    uint32_t* Release()
    {
        uint32_t* pixels = m_pPixels;
        m_pPixels = nullptr;
        m_nSize = m_nCapacity = 0;
        return pixels;
    }

private:
    void Swap(cPixelBlock& other) noexcept
    {
        std::swap(m_pPixels, other.m_pPixels);
        std::swap(m_nSize, other.m_nSize);
        std::swap(m_nCapacity, other.m_nCapacity);
    }
    uint32_t* m_pPixels = nullptr;
    size_t m_nSize = 0;
    size_t m_nCapacity = 0;
};

// A bitmap read from a BMP file, as the drawing layer uses one: its stored depth, its
// colour table (up to 8 bits a pixel) with one index a pixel, and every pixel as
// 0x00RRGGBB; rows top-down whatever the file's order.
struct cBitmapFile {
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    int32_t nBitCount = 0;                // 1, 4, 8, 16, 24 or 32
    std::vector<PALETTEENTRY> vColors;    // the colour table (depths up to 8)
    UninitializedVector<uint8_t> vIndices;   // nWidth x nHeight colour-table indices (depths up to 8)
    cPixelBlock vPixels;                     // nWidth x nHeight colours 0x00RRGGBB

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
