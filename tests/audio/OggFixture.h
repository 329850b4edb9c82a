/*
 * Makes small Ogg Vorbis files for tests, decodes them to samples and alters fields in their
 * headers. The encoder pushes a generated tone through libvorbis into packets and through libogg
 * into pages, which go straight to disk. The header patch works on such a finished file in place
 * and recomputes the first page's checksum, since a decoder drops a page whose checksum does not
 * match. Nothing is shared between the functions but the file at the given path.
 */
#pragma once
#include "../support/OggPageCrc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

// A short stereo tone encoded to an ogg file with libvorbisenc; `serial` numbers its
// logical stream (links of a chained file need different ones).
inline bool EncodeOggTone(const std::string& path, int frames, int rate = 44100, int serial = 1)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 2, rate, 0.4f) != 0) {
        std::fclose(out);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    auto writePage = [&] {
        std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), out);
        std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), out);
    };
    // Flushing, unlike pageout, also emits partly filled pages, so the audio packets begin on a
    // fresh page as Vorbis requires.
    while (ogg_stream_flush(&stream, &page))
        writePage();
    // Drains what the encoder can give so far. Analysis holds samples back until a block is full,
    // and pageout holds packets back until a page is worth writing, so a call may write nothing.
    auto encodeBlocks = [&] {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page))
                    writePage();
            }
        }
    };
    const int chunk = 1024;
    for (int done = 0; done < frames; done += chunk) {
        int n = std::min(chunk, frames - done);
        float** buffer = vorbis_analysis_buffer(&dsp, n);
        for (int i = 0; i < n; ++i) {
            // Time counts from the start of the file, not of the chunk, so the sines run on
            // without a click at chunk borders.
            double t = static_cast<double>(done + i) / rate;
            buffer[0][i] = static_cast<float>(0.4 * std::sin(2 * M_PI * 440 * t));
            buffer[1][i] = static_cast<float>(0.3 * std::sin(2 * M_PI * 660 * t));
        }
        vorbis_analysis_wrote(&dsp, n);
        encodeBlocks();
    }
    // The samples still held back come out only after this zero-length write, which also marks the
    // last packet as the end of the stream.
    vorbis_analysis_wrote(&dsp, 0); // end of stream
    encodeBlocks();
    while (ogg_stream_flush(&stream, &page))
        writePage();
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return std::fclose(out) == 0;
}

// Every frame of an ogg file as interleaved stereo floats.
inline std::vector<float> DecodeOgg(const std::string& path)
{
    std::vector<float> out;
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0)
        return out;
    for (;;) {
        float** pcm;
        int section;
        long n = ov_read_float(&file, &pcm, 4096, &section);
        // Zero is the end of the file and a negative value an error; either way the frames decoded
        // so far are returned.
        if (n <= 0)
            break;
        for (long i = 0; i < n; ++i) {
            out.push_back(pcm[0][i]);
            out.push_back(pcm[1][i]);
        }
    }
    ov_clear(&file);
    return out;
}

// Rewrites `size` bytes (little-endian `value`) at `offset` of an ogg file's
// identification header (first page) and its page checksum, so that the file stays
// valid but for what the header declares.
inline bool PatchOggIdHeader(const std::string& path, size_t offset, uint32_t value, int size)
{
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in)
        return false;
    std::vector<unsigned char> bytes;
    for (int c; (c = std::fgetc(in)) != EOF;)
        bytes.push_back(static_cast<unsigned char>(c));
    std::fclose(in);
    // The first page: 27 header bytes, its segment table, then the packet "\x01vorbis",
    // version (4), channels (1), rate (4).
    if (bytes.size() < 27 || bytes[26] == 0)
        return false;
    const size_t segments = bytes[26];
    size_t body = 27 + segments, bodySize = 0;
    // The segment table lists the body's lengths: a 30-byte header packet has one entry of 30, so
    // the body starts at 28.
    for (size_t i = 0; i < segments; ++i)
        bodySize += bytes[27 + i];
    if (bytes.size() < body + bodySize || bodySize < offset + static_cast<size_t>(size) || bytes[body] != 1)
        return false;
    for (int i = 0; i < size; ++i)
        bytes[body + offset + static_cast<size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
    // The checksum is defined over the page with its own four bytes zero.
    for (size_t i = 22; i < 26; ++i)
        bytes[i] = 0;
    const uint32_t crc = OggPageCrc(bytes.data(), body + bodySize);
    for (int i = 0; i < 4; ++i)
        bytes[22 + static_cast<size_t>(i)] = static_cast<unsigned char>(crc >> (8 * i));
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // Closing comes first so that it happens even after a short write.
    return std::fclose(out) == 0 && written;
}

// The rate follows 7 bytes of packet type and "vorbis", 4 of version and 1 of channels: offset 12.
inline bool SetOggHeaderRate(const std::string& path, uint32_t rate) { return PatchOggIdHeader(path, 12, rate, 4); }
