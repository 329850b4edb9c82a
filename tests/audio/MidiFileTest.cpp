#include "AudioFixtures.h"

#include "framework/audio/MidiFile.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <gtest/gtest.h>

namespace {

// Track 0: tempo, a note on, its note off by running status, end.
// Track 1: a text event, a program change, a note at the same time as track 0's note
// off, its note off by running status, end 96 ticks later than track 0.
const Bytes kTrack0 = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, // tempo 500000
                       0x00, 0x90, 0x3C, 0x64,                   // note on
                       0x60, 0x3C, 0x00,                         // running status, at 96
                       0x00, 0xFF, 0x2F, 0x00};
const Bytes kTrack1 = {0x00, 0xFF, 0x01, 0x02, 'h', 'i', // text
                       0x00, 0xC0, 0x05,                 // program change
                       0x60, 0x90, 0x40, 0x64,           // at 96
                       0x30, 0x40, 0x00,                 // running status, at 144
                       0x30, 0xFF, 0x2F, 0x00};          // end at 192

Bytes ImageOf(const Bytes& file)
{
    Bytes image;
    EXPECT_EQ(cMidiFile::Convert(file, image), nullptr);
    return image;
}

Bytes Header(uint32_t trackLength)
{
    Bytes h = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x00, 0x60, 'M', 'T', 'r', 'k'};
    AppendBe32(h, trackLength);
    return h;
}

} // namespace

TEST(MidiFile, MergesTwoTracksInTimeOrderWithEveryStatusWritten)
{
    const Bytes events = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, // track 0 at 0
                          0x00, 0x90, 0x3C, 0x64,                   // track 0 at 0
                          0x00, 0xFF, 0x01, 0x02, 'h', 'i',         // track 1 at 0
                          0x00, 0xC0, 0x05,                         // track 1 at 0
                          0x60, 0x90, 0x3C, 0x00,                   // track 0 at 96 first
                          0x00, 0x90, 0x40, 0x64,                   // track 1 at 96
                          0x30, 0x90, 0x40, 0x00,                   // 144
                          0x30, 0xFF, 0x2F, 0x00};                  // one end, at 192
    Bytes expected = Header(static_cast<uint32_t>(events.size()));
    expected.insert(expected.end(), events.begin(), events.end());
    EXPECT_EQ(ImageOf(MakeSmf(1, 0x60, {kTrack0, kTrack1})), expected);
}

TEST(MidiFile, FormatZeroKeepsItsEventsAndDivision)
{
    Bytes image = ImageOf(MakeSmf(0, 0xE728, {kTrack0})); // an SMPTE division is copied too
    ASSERT_GE(image.size(), kMidiImageHeaderSize);
    EXPECT_EQ(image[12], 0xE7);
    EXPECT_EQ(image[13], 0x28);
    Bytes body(image.begin() + kMidiImageHeaderSize, image.end());
    EXPECT_EQ(body, (Bytes{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0x90, 0x3C, 0x64, 0x60, 0x90, 0x3C, 0x00,
                           0x00, 0xFF, 0x2F, 0x00}));
}

TEST(MidiFile, RefusedHeadersWriteTheirReportLines)
{
    struct Case {
        const char* name;
        Bytes file;
        const char* line; // UTF-8
    };
    Bytes badMagic = MakeSmf(0, 96, {kTrack0});
    badMagic[3] = 'x';
    Bytes badLength = MakeSmf(0, 96, {kTrack0});
    badLength[7] = 7;
    Bytes noTrack = MakeSmf(0, 96, {kTrack0});
    noTrack[14] = 'X';
    const Case cases[] = {
        {"magic.mid", badMagic, "Init 標準MIDIでない(4)"},
        {"length.mid", badLength, "Init 標準MIDIでない(6)"},
        {"format2.mid", MakeSmf(2, 96, {kTrack0}), "Init 対応フォーマットが2でない"},
        {"format3.mid", MakeSmf(3, 96, {kTrack0}), "Init 対応フォーマットが0または1でない"},
        {"notrack.mid", noTrack, "Init 標準MIDIでない(4)"},
        {"missing.mid", {}, "Create ファイルが開けません"},
    };
    for (const Case& c : cases) {
        LogFolder folder;
        if (!c.file.empty())
            WriteFile(c.name, c.file);
        cMidiFile midi(c.name);
        EXPECT_FALSE(midi.HasImage()) << c.name;
        EXPECT_EQ(SjisToUtf8(folder.Log()), std::string("Midi ") + c.name + " " + c.line + "\n") << c.name;
    }
}

TEST(MidiFile, EveryTruncationIsRefusedWithALine)
{
    const Bytes file = MakeSmf(1, 0x60, {kTrack0, kTrack1});
    LogFolder folder;
    for (size_t size = 0; size < file.size(); ++size) {
        WriteFile("cut.mid", Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size)));
        cMidiFile midi("cut.mid");
        EXPECT_FALSE(midi.HasImage()) << size;
    }
    std::string log = folder.Log();
    EXPECT_EQ(static_cast<size_t>(std::count(log.begin(), log.end(), '\n')), file.size());
    WriteFile("whole.mid", file);
    EXPECT_TRUE(cMidiFile("whole.mid").HasImage());
}

TEST(MidiFile, MalformedEventsAreRefused)
{
    struct Case {
        const char* what;
        Bytes track;
        const char* line;
    };
    Bytes fits = {0x00, 0xF0};
    Bytes tooLarge = {0x00, 0xF0};
    // The stream sends F0 and the data: 23987 bytes fill a 24000-byte buffer exactly.
    Append(fits, {0x81, 0xBB, 0x33}); // 23987
    fits.insert(fits.end(), 23987, 0x11);
    Append(fits, {0x00, 0xFF, 0x2F, 0x00});
    Append(tooLarge, {0x81, 0xBB, 0x34}); // 23988
    tooLarge.insert(tooLarge.end(), 23988, 0x11);
    Append(tooLarge, {0x00, 0xFF, 0x2F, 0x00});
    const Case cases[] = {
        {"five-byte delta", {0x80, 0x80, 0x80, 0x80, 0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00}, "Init ファイルが壊れています"},
        {"data before any status", {0x00, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00}, "Init ファイルが壊れています"},
        {"meta length past the end", {0x00, 0xFF, 0x01, 0x7F, 'a', 0x00, 0xFF, 0x2F, 0x00}, "Init ファイルが壊れています"},
        {"no end of track", {0x00, 0x90, 0x3C, 0x64}, "Init ファイルが壊れています"},
        {"message larger than a buffer", tooLarge, "Init イベントが大きすぎます"},
        {"message that fills a buffer", fits, nullptr},
    };
    for (const Case& c : cases) {
        LogFolder folder;
        WriteFile("f.mid", MakeSmf(0, 96, {c.track}));
        cMidiFile midi("f.mid");
        EXPECT_EQ(midi.HasImage(), c.line == nullptr) << c.what;
        EXPECT_EQ(SjisToUtf8(folder.Log()), c.line ? std::string("Midi f.mid ") + c.line + "\n" : "") << c.what;
    }
}

TEST(MidiFile, VarLenWriterAndReaderAgree)
{
    struct Case {
        uint32_t value;
        Bytes bytes;
    };
    const Case cases[] = {
        {0x00, {0x00}},
        {0x7F, {0x7F}},
        {0x80, {0x81, 0x00}},
        {0x2000, {0xC0, 0x00}},
        {0x3FFF, {0xFF, 0x7F}},
        {0x4000, {0x81, 0x80, 0x00}},
        {0x1FFFFF, {0xFF, 0xFF, 0x7F}},
        {0x200000, {0x81, 0x80, 0x80, 0x00}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
        {0x10000000, {}},
        {0xFFFFFFFF, {}},
    };
    for (const Case& c : cases) {
        uint8_t out[8] = {};
        int written = cMidiFile::WriteVarLen(c.value, out);
        EXPECT_EQ(Bytes(out, out + written), c.bytes) << std::hex << c.value;
        if (c.bytes.empty())
            continue;
        int count = -1;
        EXPECT_EQ(cMidiFile::ReadVarLen(c.bytes.data(), c.bytes.size(), count), c.value);
        EXPECT_EQ(count, static_cast<int>(c.bytes.size()));
        // Cut short by one byte, the number runs past what is there.
        EXPECT_EQ((cMidiFile::ReadVarLen(c.bytes.data(), c.bytes.size() - 1, count), count), 0);
    }
    const uint8_t five[] = {0x81, 0x80, 0x80, 0x80, 0x00};
    int count = -1;
    cMidiFile::ReadVarLen(five, sizeof five, count);
    EXPECT_EQ(count, 0);
}

TEST(MidiFile, ReadsTheThirdPartyTestFiles)
{
    // Broken files and formats this reader does not play are refused, and so are the
    // files with system status bytes in their tracks (two data bytes are read after
    // them, which leaves the rest of the track unreadable unless the message really has
    // two, as F2 has); everything else reads. None may
    // crash or read outside the file (the sanitizers watch).
    const std::set<std::string> refused = {
        "test-2-tracks-type-2.mid",     "test-corrupt-file-missing-byte.mid", "test-empty-file.mid",
        "test-not-a-midi-file.mid",     "test-non-midi-track.mid",
    };
    LogFolder folder;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(PELLICOR_TESTDATA "/midi")) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".mid")
            continue;
        ++files;
        const bool illegal =
            name.rfind("test-illegal-message-", 0) == 0 && name != "test-illegal-message-f2-xx-xx.mid";
        cMidiFile midi(entry.path().string());
        EXPECT_EQ(midi.HasImage(), !illegal && !refused.count(name)) << name;
    }
    EXPECT_GT(files, 50);
}
