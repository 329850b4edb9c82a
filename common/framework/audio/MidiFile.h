#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A Standard MIDI File of format 0 or 1, read whole and turned into a format-0 image
// whose one track holds every event of the file in time order, each with its status
// byte. Errors are written to the report log and leave the image empty.

// A MIDI file larger than this is not read.
constexpr uint64_t kMaxMidiFileBytes = uint64_t{1} << 26;
constexpr size_t kMidiImageHeaderSize = 22; // "MThd" chunk and the "MTrk" chunk header

class cMidiFile {
public:
    explicit cMidiFile(const std::string& path);
    virtual ~cMidiFile() = default;
    cMidiFile(const cMidiFile&) = delete;
    cMidiFile& operator=(const cMidiFile&) = delete;

    bool HasImage() const { return !m_Image.empty(); }
    const std::vector<uint8_t>& Image() const { return m_Image; }
    const std::string& FileName() const { return m_FileName; }
    uint16_t Division() const;

    // Reads a variable-length number of at most 4 bytes from `available` bytes; `count`
    // is the number of bytes read, or 0 when the number is longer than 4 bytes or runs
    // past the end.
    static uint32_t ReadVarLen(const uint8_t* data, size_t available, int& count);
    // Writes `value` (at most 0x0FFFFFFF) and returns the bytes written, 0 for larger values.
    static int WriteVarLen(uint32_t value, uint8_t* out);

    // Builds the image from the bytes of a file. On failure returns the report-log
    // format of the reason (with one %s for the file name) and leaves `image` empty.
    static const char* Convert(const std::vector<uint8_t>& file, std::vector<uint8_t>& image);

protected:
    std::vector<uint8_t> m_Image;
    std::string m_FileName;
};

// Bytes that follow the status byte of an event whose data starts at `data` with
// `available` bytes left; false when the event runs past them.
bool MidiEventDataLength(uint8_t status, const uint8_t* data, size_t available, size_t& length);

// The largest long message (status byte and data) that fits into one stream buffer.
constexpr size_t kMidiBufferSize = 24000;
constexpr size_t kMidiEventHeaderSize = 12;
inline size_t MidiLongEventSize(size_t messageBytes)
{
    return kMidiEventHeaderSize + ((messageBytes + 3) & ~static_cast<size_t>(3));
}
