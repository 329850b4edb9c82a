/*
 * Parses a Standard MIDI File and rebuilds it as one merged track. Convert checks the header, lets
 * ReadTrack collect the events of each track into a shared list and byte pool, sorts the list by
 * time and writes the image with fresh delta times. The constructor runs this on a file from disk
 * and logs the reason when it fails, so an empty image is the sign of failure that callers test.
 * Every event in the image carries its own status byte, which lets a reader start at any event
 * without knowing the one before.
 */
#include "framework/audio/MidiFile.h"

#include "framework/Log.h"
#include "framework/Path.h"
#include "framework/audio/WaveFile.h"

#include <algorithm>
#include <cstring>

namespace {

// "Midi %s Create ファイルが開けません"
const char kCannotOpen[] = "Midi %s Create \x83t\x83@\x83" "C\x83\x8B\x82\xAA\x8A" "J\x82\xAF\x82\xDC\x82\xB9\x82\xF1";
// "Midi %s Init 標準MIDIでない(4)"
const char kNotMidi4[] = "Midi %s Init \x95W\x8F\x80MIDI\x82\xC5\x82\xC8\x82\xA2(4)";
// "Midi %s Init 標準MIDIでない(6)"
const char kNotMidi6[] = "Midi %s Init \x95W\x8F\x80MIDI\x82\xC5\x82\xC8\x82\xA2(6)";
// "Midi %s Init 対応フォーマットが2でない"
const char kFormat2[] =
    "Midi %s Init \x91\xCE\x89\x9E\x83t\x83H\x81[\x83}\x83" "b\x83g\x82\xAA" "2\x82\xC5\x82\xC8\x82\xA2";
// "Midi %s Init 対応フォーマットが0または1でない"
const char kFormatOther[] = "Midi %s Init \x91\xCE\x89\x9E\x83t\x83H\x81[\x83}\x83" "b\x83g\x82\xAA"
                            "0\x82\xDC\x82\xBD\x82\xCD" "1\x82\xC5\x82\xC8\x82\xA2";
// "Midi %s Init ファイルが壊れています": a count or event runs past the end of the file.
const char kBroken[] =
    "Midi %s Init \x83t\x83@\x83" "C\x83\x8B\x82\xAA\x89\xF3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7";
// "Midi %s Init イベントが大きすぎます": a long message that no stream buffer can hold.
const char kEventTooLarge[] =
    "Midi %s Init \x83" "C\x83x\x83\x93\x83g\x82\xAA\x91\xE5\x82\xAB\x82\xB7\x82\xAC\x82\xDC\x82\xB7";

uint32_t Be32(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// One event with its absolute time in ticks. It refers to its bytes by offset because the pool
// reallocates as it grows, which would invalidate pointers. The time has 64 bits since a long run
// of deltas can add up to more than 32 bits hold.
struct Event {
    uint64_t time;
    uint32_t track;
    uint32_t offset; // into the event byte pool
    uint32_t length; // status byte and data
};

// Reads one track's events from `pos` up to and including its end of track.
// Returns nullptr and moves `pos` behind the end-of-track event, or the failure format.
const char* ReadTrack(const std::vector<uint8_t>& file, size_t& pos, uint32_t track, std::vector<Event>& events,
                      std::vector<uint8_t>& pool, uint64_t& endTime)
{
    const size_t size = file.size();
    const uint8_t* data = file.data();
    if (size - pos < 8)
        return kBroken;
    // Skips the chunk's tag and length. The length is not used: the track ends at its end-of-track
    // event.
    pos += 8;
    uint8_t running = 0;
    uint64_t time = 0;
    for (;;) {
        int count = 0;
        uint32_t delta = cMidiFile::ReadVarLen(data + pos, size - pos, count);
        if (count == 0)
            return kBroken;
        pos += count;
        time += delta;
        if (pos >= size)
            return kBroken;
        uint8_t status = data[pos];
        if (status >= 0x80) {
            ++pos;
            // Channel messages set the running status, so in 90 3C 40 00 3E 40 the bytes 3E 40
            // after the delta 00 are another 0x90 event. Meta and system exclusive events leave it
            // unchanged.
            if (status < 0xF0)
                running = status;
        } else if (running == 0) {
            return kBroken;
        } else {
            status = running;
        }
        const size_t start = pos; // first byte after the status
        size_t dataLength = 0;
        // Success also guarantees at least one data byte, which the read of data[start] below
        // relies on.
        if (!MidiEventDataLength(status, data + start, size - start, dataLength))
            return kBroken;
        // The end-of-track event is not stored. Convert adds a single one for the merged track, as
        // one left in the middle would end the piece early.
        if (status == 0xFF && data[start] == 0x2F) {
            pos = start + dataLength;
            endTime = time;
            return nullptr;
        }
        if (status == 0xF0 || status == 0xF7) {
            // The stream sends the status byte and the data, without the count.
            uint32_t n = cMidiFile::ReadVarLen(data + start, size - start, count);
            // The player cannot split a long message over buffers, and one larger than an empty
            // buffer would never be passed. With a count of 100 the message has 101 bytes, padded
            // to 104, plus 12 for the event header: 116.
            if (MidiLongEventSize(1 + static_cast<size_t>(n)) > kMidiBufferSize)
                return kEventTooLarge;
        }
        Event e{time, track, static_cast<uint32_t>(pool.size()), static_cast<uint32_t>(1 + dataLength)};
        pool.push_back(status);
        pool.insert(pool.end(), data + start, data + start + dataLength);
        events.push_back(e);
        pos = start + dataLength;
    }
}

void PutBe32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

} // namespace

bool MidiEventDataLength(uint8_t status, const uint8_t* data, size_t available, size_t& length)
{
    // Returns the length in full, including the type byte and the count bytes where they exist.
    // For FF 51 03 07 A1 20 that is 1 + 1 + 3 = 5. The count is compared with what remains after
    // those bytes, so the sum is formed only once it is known to fit.
    int count = 0;
    if (status == 0xFF) {
        if (available < 1)
            return false;
        uint32_t n = cMidiFile::ReadVarLen(data + 1, available - 1, count);
        if (count == 0 || n > available - 1 - count)
            return false;
        length = 1 + count + n;
        return true;
    }
    if (status == 0xF0 || status == 0xF7) {
        uint32_t n = cMidiFile::ReadVarLen(data, available, count);
        if (count == 0 || n > available - count)
            return false;
        length = count + n;
        return true;
    }
    length = (status >= 0xC0 && status <= 0xDF) ? 1 : 2;
    return length <= available;
}

uint32_t cMidiFile::ReadVarLen(const uint8_t* data, size_t available, int& count)
{
    // Each byte gives seven bits, highest first, and a set top bit means that another follows: 81
    // 48 is (1 << 7) + 72 = 200.
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        if (static_cast<size_t>(i) >= available)
            break;
        value = (value << 7) | (data[i] & 0x7F);
        if (!(data[i] & 0x80)) {
            count = i + 1;
            return value;
        }
    }
    count = 0;
    return 0;
}

int cMidiFile::WriteVarLen(uint32_t value, uint8_t* out)
{
    int length;
    if (value < 0x80)
        length = 1;
    else if (value < 0x4000)
        length = 2;
    else if (value < 0x200000)
        length = 3;
    else if (value <= 0x0FFFFFFF)
        length = 4;
    else
        return 0;
    // The reverse of ReadVarLen: 200 needs two bytes, 200 >> 7 = 1 with the top bit set gives 81,
    // and the low seven bits give 48.
    for (int i = 0; i < length; ++i) {
        int shift = 7 * (length - 1 - i);
        out[i] = static_cast<uint8_t>(((value >> shift) & 0x7F) | (i + 1 < length ? 0x80 : 0));
    }
    return length;
}

const char* cMidiFile::Convert(const std::vector<uint8_t>& file, std::vector<uint8_t>& image)
{
    image.clear();
    const uint8_t* data = file.data();
    if (file.size() < 4 || std::memcmp(data, "MThd", 4) != 0)
        return kNotMidi4;
    if (file.size() < 8)
        return kBroken;
    if (Be32(data + 4) != 6)
        return kNotMidi6;
    // 18 bytes cover the 14-byte header chunk and the tag of the first track, which are read
    // below.
    if (file.size() < 18)
        return kBroken;
    uint16_t format = Be16(data + 8);
    if (format == 2)
        return kFormat2;
    if (format > 2)
        return kFormatOther;
    if (std::memcmp(data + 14, "MTrk", 4) != 0)
        return kNotMidi4;

    const uint16_t tracks = Be16(data + 10);
    std::vector<Event> events;
    std::vector<uint8_t> pool;
    uint64_t lastEnd = 0;
    size_t pos = 14;
    for (uint32_t t = 0; t < tracks; ++t) {
        uint64_t end = 0;
        if (const char* failure = ReadTrack(file, pos, t, events, pool, end))
            return failure;
        lastEnd = std::max(lastEnd, end);
    }
    // The closing event takes the latest end of all tracks, so silence after the last note is
    // kept. It has the highest track number and is appended last, which keeps it at the end
    // through the stable sort. A file with no tracks yields just this event.
    Event closing{lastEnd, tracks == 0 ? 0u : tracks - 1u, static_cast<uint32_t>(pool.size()), 3};
    const uint8_t endOfTrack[3] = {0xFF, 0x2F, 0x00};
    pool.insert(pool.end(), endOfTrack, endOfTrack + 3);
    events.push_back(closing);

    // Each track is already in time order: a stable sort by time, then track, is the merge.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.time != b.time ? a.time < b.time : a.track < b.track;
    });

    image.assign(kMidiImageHeaderSize, 0);
    std::memcpy(image.data(), "MThd", 4);
    PutBe32(image.data() + 4, 6);
    // Bytes 8 to 10 stay zero from the assign, which makes the format 0 and the high byte of the
    // track count 0.
    image[11] = 1; // format 0, one track
    image[12] = data[12];
    image[13] = data[13];
    std::memcpy(image.data() + 14, "MTrk", 4);
    uint64_t previous = 0;
    for (const Event& e : events) {
        uint8_t var[4];
        // Every gap is at most one delta of the file, so it always fits in 4 bytes.
        int n = WriteVarLen(static_cast<uint32_t>(e.time - previous), var);
        image.insert(image.end(), var, var + n);
        image.insert(image.end(), pool.begin() + e.offset, pool.begin() + e.offset + e.length);
        previous = e.time;
    }
    // The track length can be filled in only now, when all events have been written.
    PutBe32(image.data() + 18, static_cast<uint32_t>(image.size() - kMidiImageHeaderSize));
    return nullptr;
}

cMidiFile::cMidiFile(const std::string& path) : m_FileName(path)
{
    std::vector<uint8_t> file;
    if (!ReadWholeFile(ResolvePath(path), file, kMaxMidiFileBytes)) {
        WriteLogBoth(kCannotOpen, m_FileName.c_str());
        return;
    }
    if (const char* failure = Convert(file, m_Image))
        WriteLogBoth(failure, m_FileName.c_str());
}

uint16_t cMidiFile::Division() const
{
    // The division sits at bytes 12 and 13 of the header; without an image the result is 0.
    return m_Image.size() >= kMidiImageHeaderSize ? Be16(m_Image.data() + 12) : 0;
}
