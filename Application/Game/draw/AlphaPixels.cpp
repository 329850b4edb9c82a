// Pixel loops of the alpha and colour-change blits.
#include "draw/FxKernels.h"
#include "draw/SoftDevice.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fx {
namespace {

// The offsets of a w x h rectangle at (x, y) of dst and (sx, sy) of src that lie in both
// surfaces: rows i0 to i1, columns j0 to j1.
struct Overlap {
    int32_t i0, i1, j0, j1;

    Overlap(const View& dst, int32_t x, int32_t y, int32_t w, int32_t h, const View& src, int32_t sx, int32_t sy)
        : i0(std::max({0, -y, -sy})), i1(std::min({h, dst.height - y, src.height - sy})),
          j0(std::max({0, -x, -sx})), j1(std::min({w, dst.width - x, src.width - sx}))
    {
    }
};

// Calls put(dst x, dst y, source pixel) for every pixel of the rectangle that lies in both
// surfaces and is not skipped as transparent.
template <class Clear, class Put>
void ForEachPair(const View& dst, int32_t x, int32_t y, int32_t w, int32_t h, const View& src, int32_t sx,
                 int32_t sy, Clear isClear, Put put)
{
    const Overlap o(dst, x, y, w, h, src, sx, sy);
    for (int32_t i = o.i0; i < o.i1; ++i) {
        for (int32_t j = o.j0; j < o.j1; ++j) {
            const uint32_t s = src.Get(sx + j, sy + i);
            if (isClear(s))
                continue;
            put(x + j, y + i, s);
        }
    }
}

// Calls row(dst pixels, source pixels, count) for each row of the rectangle that lies in
// both surfaces, top to bottom.
template <class Row>
void ForEachRow(const View& dst, int32_t x, int32_t y, int32_t w, int32_t h, const View& src, int32_t sx,
                int32_t sy, Row row)
{
    const Overlap o(dst, x, y, w, h, src, sx, sy);
    if (o.j0 >= o.j1)
        return;
    for (int32_t i = o.i0; i < o.i1; ++i)
        row(dst.At(x + o.j0, y + i), src.At(sx + o.j0, sy + i), o.j1 - o.j0);
}

// A row may be mixed n pixels at a time, each group read before it is written, unless a
// pixel written would be read later in its group (a surface drawn onto itself).
bool GroupsReadAhead(const uint8_t* out, const uint8_t* in, int32_t bytes, int32_t n)
{
    const uintptr_t o = reinterpret_cast<uintptr_t>(out), s = reinterpret_cast<uintptr_t>(in);
    return o <= s || o - s >= static_cast<uintptr_t>(n * bytes);
}

// Pixels from i on one at a time: half(source, destination) written, source pixels at the
// key left out when keyed.
template <class Pixel, class Half>
void HalfTail(uint8_t* out, const uint8_t* in, int32_t i, int32_t count, bool keyed, uint32_t key, Half half)
{
    for (; i < count; ++i) {
        Pixel s, d;
        std::memcpy(&s, in + static_cast<size_t>(i) * sizeof(Pixel), sizeof(Pixel));
        if (keyed && s == key)
            continue;
        std::memcpy(&d, out + static_cast<size_t>(i) * sizeof(Pixel), sizeof(Pixel));
        d = static_cast<Pixel>(half(s, d));
        std::memcpy(out + static_cast<size_t>(i) * sizeof(Pixel), &d, sizeof(Pixel));
    }
}

// DirectDraw 32 bits: the colour bytes averaged (rounded down) with the fourth byte kept;
// onto the colour key the source's colour bytes.
inline uint32_t Half32(uint32_t s, uint32_t d, uint32_t key)
{
    const uint32_t colour = d == key ? s & 0xFFFFFFu : (s & d & 0xFFFFFFu) + (((s ^ d) >> 1) & 0x7F7F7Fu);
    return (d & 0xFF000000u) | colour;
}

#if defined(__x86_64__) && defined(__GNUC__)
const bool kHasEights = SoftHasEights();

// HalfRow32 eight pixels at a time; gives back how many it drew.
__attribute__((target("avx2"))) int32_t HalfEights32(uint8_t* out, const uint8_t* in, int32_t count, bool keyed,
                                                     uint32_t key)
{
    const __m256i k = _mm256_set1_epi32(static_cast<int>(key)), rgb = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i low = _mm256_set1_epi32(0x007F7F7F), top = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i keying = keyed ? _mm256_set1_epi32(-1) : _mm256_setzero_si256();
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i* o = reinterpret_cast<__m256i*>(out + static_cast<size_t>(i) * 4);
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + static_cast<size_t>(i) * 4));
        const __m256i d = _mm256_loadu_si256(o);
        const __m256i half = _mm256_add_epi32(_mm256_and_si256(_mm256_and_si256(s, d), rgb),
                                              _mm256_and_si256(_mm256_srli_epi32(_mm256_xor_si256(s, d), 1), low));
        const __m256i colour = _mm256_blendv_epi8(half, _mm256_and_si256(s, rgb), _mm256_cmpeq_epi32(d, k));
        const __m256i mixed = _mm256_or_si256(_mm256_and_si256(d, top), colour);
        const __m256i skip = _mm256_and_si256(_mm256_cmpeq_epi32(s, k), keying);
        _mm256_storeu_si256(o, _mm256_blendv_epi8(mixed, d, skip));
    }
    return i;
}
#endif

// A row of Half32, source pixels at the key left out when keyed.
void HalfRow32(uint8_t* out, const uint8_t* in, int32_t count, bool keyed, uint32_t key)
{
    int32_t i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (kHasEights && GroupsReadAhead(out, in, 4, 8))
        i = HalfEights32(out, in, count, keyed, key);
#endif
#if defined(__SSE2__)
    if (GroupsReadAhead(out, in, 4, 4)) {
        const __m128i k = _mm_set1_epi32(static_cast<int>(key)), rgb = _mm_set1_epi32(0x00FFFFFF);
        const __m128i low = _mm_set1_epi32(0x007F7F7F), top = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        const __m128i keying = keyed ? _mm_set1_epi32(-1) : _mm_setzero_si128();
        for (; i + 4 <= count; i += 4) {
            __m128i* o = reinterpret_cast<__m128i*>(out + static_cast<size_t>(i) * 4);
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + static_cast<size_t>(i) * 4));
            const __m128i d = _mm_loadu_si128(o);
            const __m128i half = _mm_add_epi32(_mm_and_si128(_mm_and_si128(s, d), rgb),
                                               _mm_and_si128(_mm_srli_epi32(_mm_xor_si128(s, d), 1), low));
            const __m128i onto = _mm_cmpeq_epi32(d, k);
            const __m128i colour =
                _mm_or_si128(_mm_and_si128(onto, _mm_and_si128(s, rgb)), _mm_andnot_si128(onto, half));
            const __m128i mixed = _mm_or_si128(_mm_and_si128(d, top), colour);
            const __m128i skip = _mm_and_si128(_mm_cmpeq_epi32(s, k), keying);
            _mm_storeu_si128(o, _mm_or_si128(_mm_and_si128(skip, d), _mm_andnot_si128(skip, mixed)));
        }
    }
#endif
    HalfTail<uint32_t>(out, in, i, count, keyed, key, [key](uint32_t s, uint32_t d) { return Half32(s, d, key); });
}

// DirectDraw 16 bits: each channel scaled to 0-255, averaged and scaled back (truncating);
// onto the colour key the source.
inline uint32_t Half16(uint32_t s, uint32_t d, uint32_t key, const Format& f)
{
    if (d == key)
        return s;
    uint32_t out = 0;
    for (int c : {R, G, B}) {
        const uint32_t mix = (To255(f.Get(s, c), f.mask[c]) + To255(f.Get(d, c), f.mask[c])) >> 1;
        out |= From255(mix, f.mask[c]) << f.shift[c];
    }
    return out;
}

// Channels of at most 8 bits: their scalings are exact in floats (below).
bool HalfRow16Fits(const Format& f) { return f.mask[R] < 256 && f.mask[G] < 256 && f.mask[B] < 256; }

// A row of Half16, source pixels at the key left out when keyed. Four pixels at a time the
// scalings a x b / c (c at most 255, quotients below 256) go through floats as
// a x (b / c) + 1 / (2c), truncated: the float's error stays far below 1 / (2c), and a
// quotient that is not whole lies at least 1 / c below the next whole number.
void HalfRow16(uint8_t* out, const uint8_t* in, int32_t count, bool keyed, uint32_t key, const Format& f)
{
    int32_t i = 0;
#if defined(__SSE2__)
    if (GroupsReadAhead(out, in, 2, 4)) {
        const __m128i zero = _mm_setzero_si128(), k = _mm_set1_epi32(static_cast<int>(key));
        const __m128i keying = keyed ? _mm_set1_epi32(-1) : zero;
        __m128i shift[3], mask[3];
        __m128 up[3], upBias[3], down[3];
        const __m128 downBias = _mm_set1_ps(0.5f / 255.0f);
        for (int c : {R, G, B}) {
            const float m = static_cast<float>(f.mask[c]);
            shift[c] = _mm_cvtsi32_si128(static_cast<int>(f.shift[c]));
            mask[c] = _mm_set1_epi32(static_cast<int>(f.mask[c]));
            up[c] = _mm_set1_ps(f.mask[c] ? 255.0f / m : 0.0f);
            upBias[c] = _mm_set1_ps(f.mask[c] ? 0.5f / m : 0.0f);
            down[c] = _mm_set1_ps(m / 255.0f);
        }
        auto scaled = [](__m128i v, __m128 by, __m128 bias) {
            return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(v), by), bias));
        };
        auto to255 = [&](__m128i pixels, int c) {
            return scaled(_mm_and_si128(_mm_srl_epi32(pixels, shift[c]), mask[c]), up[c], upBias[c]);
        };
        for (; i + 4 <= count; i += 4) {
            uint8_t* o = out + static_cast<size_t>(i) * 2;
            const uint8_t* p = in + static_cast<size_t>(i) * 2;
            const __m128i s = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
            const __m128i d = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(o)), zero);
            __m128i mixed = zero;
            for (int c : {R, G, B}) {
                const __m128i mix = _mm_srli_epi32(_mm_add_epi32(to255(s, c), to255(d, c)), 1);
                mixed = _mm_or_si128(mixed, _mm_sll_epi32(scaled(mix, down[c], downBias), shift[c]));
            }
            const __m128i onto = _mm_cmpeq_epi32(d, k);
            __m128i put = _mm_or_si128(_mm_and_si128(onto, s), _mm_andnot_si128(onto, mixed));
            const __m128i skip = _mm_and_si128(_mm_cmpeq_epi32(s, k), keying);
            put = _mm_or_si128(_mm_and_si128(skip, d), _mm_andnot_si128(skip, put));
            // The low 16 bits of each, sign-extended so that the signed pack keeps them.
            put = _mm_srai_epi32(_mm_slli_epi32(put, 16), 16);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_packs_epi32(put, zero));
        }
    }
#endif
    HalfTail<uint16_t>(out, in, i, count, keyed, key,
                       [key, &f](uint32_t s, uint32_t d) { return Half16(s, d, key, f); });
}

} // namespace

void AlphaPixels(const Mode& m, const View& dst, int32_t x, int32_t y, int32_t w, int32_t h, const View& src,
                 int32_t sx, int32_t sy, int32_t mode, const uint8_t* blendTable)
{
    const Format& f = m.surface;
    auto keyed = [&](uint32_t s) { return mode == 1 && s == m.colorKey; };
    auto texture = [&](uint32_t s) { return mode == 1 && TextureClear(m.bpp, s); };
    if (m.d3d && m.bpp == 16) {
        ForEachPair(dst, x, y, w, h, src, sx, sy, texture, [&](int32_t dx, int32_t dy, uint32_t s) {
            const uint32_t d = dst.Get(dx, dy);
            if (dst.realBack) {
                const Format& b = m.back;
                dst.Put(dx, dy,
                        ((f.Get(s, R) + b.Get(d, R)) >> 1) << b.shift[R] |
                            ((b.Get(d, G) + 2 * f.Get(s, G)) >> 1) << b.shift[G] |
                            ((f.Get(s, B) + b.Get(d, B)) >> 1) << b.shift[B]);
                return;
            }
            uint32_t out = f.AlphaBit();
            for (int c : {R, G, B})
                out |= f.Put((f.Get(s, c) + f.Get(d, c)) >> 1, c);
            dst.Put(dx, dy, out);
        });
    } else if (m.d3d && m.bpp == 32) {
        ForEachPair(dst, x, y, w, h, src, sx, sy, texture, [&](int32_t dx, int32_t dy, uint32_t s) {
            const uint32_t d = dst.Get(dx, dy);
            dst.Put(dx, dy,
                    0xFF000000u | Rgb32((Byte(s, R) + Byte(d, R)) >> 1, (Byte(s, G) + Byte(d, G)) >> 1,
                                        (Byte(s, B) + Byte(d, B)) >> 1));
        });
    } else if (!m.d3d && m.bpp == 8) {
        auto indexZero = [&](uint32_t s) { return mode == 1 && s == 0; };
        ForEachPair(dst, x, y, w, h, src, sx, sy, indexZero, [&](int32_t dx, int32_t dy, uint32_t s) {
            const uint32_t d = dst.Get(dx, dy);
            dst.Put(dx, dy, d == 0 ? s : blendTable[d * 256 + s]);
        });
    } else if (!m.d3d && m.bpp == 16 && SoftFastPaths() && dst.bytes == 2 && src.bytes == 2 && HalfRow16Fits(f)) {
        ForEachRow(dst, x, y, w, h, src, sx, sy, [&](uint8_t* out, const uint8_t* in, int32_t count) {
            HalfRow16(out, in, count, mode == 1, m.colorKey, f);
        });
    } else if (!m.d3d && m.bpp == 16) {
        ForEachPair(dst, x, y, w, h, src, sx, sy, keyed, [&](int32_t dx, int32_t dy, uint32_t s) {
            dst.Put(dx, dy, Half16(s, dst.Get(dx, dy), m.colorKey, f));
        });
    } else if (!m.d3d && m.bpp == 32 && SoftFastPaths() && dst.bytes == 4 && src.bytes == 4) {
        ForEachRow(dst, x, y, w, h, src, sx, sy, [&](uint8_t* out, const uint8_t* in, int32_t count) {
            HalfRow32(out, in, count, mode == 1, m.colorKey);
        });
    } else if (!m.d3d && m.bpp == 32) {
        ForEachPair(dst, x, y, w, h, src, sx, sy, keyed, [&](int32_t dx, int32_t dy, uint32_t s) {
            const uint32_t d = dst.Get(dx, dy);
            if (d == m.colorKey)
                dst.PutColour(dx, dy, s);
            else
                dst.PutColour(dx, dy,
                              Rgb32((Byte(s, R) + Byte(d, R)) >> 1, (Byte(s, G) + Byte(d, G)) >> 1,
                                    (Byte(s, B) + Byte(d, B)) >> 1));
        });
    }
}

void ColourChangePixels(const Mode& m, const View& dst, int32_t x, int32_t y, int32_t w, int32_t h,
                        const View& src, int32_t sx, int32_t sy, int32_t mode, const PaletteColour& c,
                        uint8_t palNum, const uint8_t* blendTable, int32_t level)
{
    const Format& f = m.surface;
    const uint32_t colour[3] = {c.red, c.green, c.blue};
    if (m.d3d) {
        if (level <= 0 || (m.bpp != 16 && m.bpp != 32))
            return;
        static constexpr int32_t weights[4] = {128, 64, 32, 16};
        const float a = static_cast<float>(level <= 4 ? weights[level - 1] : 0) / 255.0f;
        // The colour in channel units and its share.
        uint32_t units[3];
        float share[3];
        for (int ch : {R, G, B}) {
            units[ch] = m.bpp == 16 ? colour[ch] * f.mask[ch] / 255 : colour[ch];
            share[ch] = static_cast<float>(units[ch]) * (1.0f - a);
        }
        auto mixed = [&](uint32_t value, int ch) {
            if (level == 1)
                return (value + units[ch]) >> 1;
            return static_cast<uint32_t>(static_cast<float>(value) * a + share[ch]);
        };
        auto texture = [&](uint32_t s) { return mode == 1 && TextureClear(m.bpp, s); };
        ForEachPair(dst, x, y, w, h, src, sx, sy, texture, [&](int32_t dx, int32_t dy, uint32_t s) {
            if (m.bpp == 32) {
                dst.Put(dx, dy, 0xFF000000u | Rgb32(mixed(Byte(s, R), R), mixed(Byte(s, G), G), mixed(Byte(s, B), B)));
                return;
            }
            uint32_t out[3];
            for (int ch : {R, G, B})
                out[ch] = mixed(f.Get(s, ch), ch);
            if (dst.realBack && level == 1) // the green sum is not halved here
                out[G] = f.Get(s, G) + units[G];
            else if (dst.realBack)
                out[G] *= 2;
            if (dst.realBack)
                dst.Put(dx, dy, out[R] << m.back.shift[R] | out[G] << m.back.shift[G] | out[B] << m.back.shift[B]);
            else
                dst.Put(dx, dy, PackTexture16(m, dst, out));
        });
        return;
    }
    if (level == 0)
        return;
    auto keyed = [&](uint32_t s) { return mode == 1 && s == m.colorKey; };
    if (m.bpp == 8) {
        ForEachPair(dst, x, y, w, h, src, sx, sy, keyed, [&](int32_t dx, int32_t dy, uint32_t s) {
            for (int32_t n = 0; n < level; ++n)
                s = blendTable[s * 256 + palNum];
            dst.Put(dx, dy, s);
        });
    } else if (m.bpp == 16) {
        ForEachPair(dst, x, y, w, h, src, sx, sy, keyed, [&](int32_t dx, int32_t dy, uint32_t s) {
            uint32_t out = 0;
            for (int ch : {R, G, B}) {
                const uint32_t target = To255(colour[ch], f.mask[ch]);
                uint32_t value = To255(f.Get(s, ch), f.mask[ch]);
                for (int32_t n = 0; n < level; ++n)
                    value = (value + target) >> 1;
                out |= From255(value, f.mask[ch]) << f.shift[ch];
            }
            dst.Put(dx, dy, out);
        });
    } else if (m.bpp == 32) {
        ForEachPair(dst, x, y, w, h, src, sx, sy, keyed, [&](int32_t dx, int32_t dy, uint32_t s) {
            uint32_t out[3] = {Byte(s, R), Byte(s, G), Byte(s, B)};
            for (int ch : {R, G, B})
                for (int32_t n = 0; n < level; ++n)
                    out[ch] = (out[ch] + colour[ch]) >> 1;
            dst.PutColour(dx, dy, Rgb32(out[R], out[G], out[B]));
        });
    }
}

} // namespace fx
