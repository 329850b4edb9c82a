/*
 * Feeds a converted MIDI image to a stream, using two buffers in turn. FillBuffer translates image
 * events into stream events and flags the last one of a full buffer, or the closing one. When the
 * stream reaches a flagged event, its notice goes to the callback thread, where OnPositionCallback
 * queues the next buffer or ends or loops the piece. Methods ending in Locked expect m_Lock to be
 * held. cMidiSet owns the players by slot and deletes the old piece before it makes a new one.
 */
#include "framework/audio/MidiPlayer.h"

#include "framework/Log.h"
#include "framework/Path.h"

#include <algorithm>
#include <cstring>

namespace {

// The bytes FF 2F 00 packed with the first byte lowest, as in a short message. OnPositionCallback
// recognises the end of the piece by this value.
constexpr uint32_t kClosingEvent = 0x002FFF;

void PutLe32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

std::mutex g_errorTextLock;
std::string g_errorText;

} // namespace

std::string cMidiPlayer::LogError(uint32_t code)
{
    std::lock_guard lock(g_errorTextLock);
    if (code != MMSYSERR_NOERROR)
        g_errorText = MidiErrorText(code);
    return g_errorText;
}

void cMidiPlayer::Check(uint32_t result, const char* operation) const
{
    if (result != MMSYSERR_NOERROR)
        WriteLogBoth("Midi %s %s %s", m_FileName.c_str(), operation, LogError(result).c_str());
}

cMidiPlayer::cMidiPlayer(const std::string& path) : cMidiFile(path)
{
    if (HasImage())
        Open();
}

cMidiPlayer::~cMidiPlayer()
{
    if (!m_bOpened)
        return;
    // The thread has to stop before Reset: a refill after it would queue a buffer again, and
    // UnprepareHeader and Close would then return MIDIERR_STILLPLAYING.
    m_Thread.Stop();
    Check(m_Stream.Reset(), "Reset");
    for (MIDIHDR& header : m_Headers)
        Check(m_Stream.UnprepareHeader(&header), "Unprepare");
    Check(m_Stream.Close(), "Close");
}

void cMidiPlayer::Open()
{
    for (uint8_t i = 0; i < kBufferCount; ++i) {
        m_Buffers[i].assign(kBufferSize, 0);
        m_Headers[i].lpData = m_Buffers[i].data();
        m_Headers[i].dwBufferLength = kBufferSize;
        m_Headers[i].dwUser = i;
    }
    m_Thread.Start();
    m_bOpened = true;
    Check(m_Stream.Open([this](uint32_t message, MIDIHDR* header) {
        if (message == MOM_POSITIONCB)
            m_Thread.Post([this, header] { OnPositionCallback(header); });
    }),
          "Open");
    Check(m_Stream.SetTimeDivision(Division()), "Property");
    std::lock_guard lock(m_Lock);
    m_nPosition = kMidiImageHeaderSize;
    m_nState = Stopped;
    // The first buffer is queued while the stream is still halted, so Restart has events to play
    // at once.
    OutLocked();
}

void cMidiPlayer::OutLocked()
{
    MIDIHDR& header = m_Headers[m_nCurrentBuffer];
    // A queued header still belongs to the stream and must not be refilled.
    if (m_nPosition >= EndOfImage() || (header.dwFlags & MHDR_INQUEUE))
        return;
    m_nPosition += FillBuffer(header);
    Check(m_Stream.PrepareHeader(&header), "Prepare");
    Check(m_Stream.Out(&header), "Out");
    m_nCurrentBuffer = 1 - m_nCurrentBuffer;
}

uint32_t cMidiPlayer::FillBuffer(MIDIHDR& header)
{
    uint8_t* buffer = header.lpData;
    std::memset(buffer, 0, header.dwBufferLength);
    const uint8_t* image = m_Image.data();
    const uint32_t end = EndOfImage();
    uint32_t pos = m_nPosition;
    uint32_t used = 0;
    // Offset of the last event written, or UINT32_MAX while the buffer is empty.
    uint32_t lastEvent = UINT32_MAX;
    while (pos < end) {
        int count = 0;
        uint32_t delta = ReadVarLen(image + pos, end - pos, count);
        if (count == 0 || pos + count >= end)
            break; // the image is built by the reader; it never ends inside an event
        const uint8_t* e = image + pos + count;
        const uint32_t left = end - pos - count;
        const uint8_t status = e[0];
        uint32_t consumed;
        uint32_t size = kMidiEventHeaderSize;
        uint32_t word = 0;
        const uint8_t* longData = nullptr;
        uint32_t longLength = 0;
        bool closing = false;
        if (status == 0xFF) {
            int n = 0;
            uint32_t length = left >= 2 ? ReadVarLen(e + 2, left - 2, n) : 0;
            if (left < 2 || n == 0 || length > left - 2 - n)
                break;
            consumed = 2 + n + length;
            if (e[1] == 0x51 && length == 3) {
                // For FF 51 03 07 A1 20 the three data bytes make 0x07A120, or 500000 microseconds
                // a quarter note.
                word = (MEVT_TEMPO << 24) | (e[3 + 0] << 16) | (e[3 + 1] << 8) | e[3 + 2];
            } else if (e[1] == 0x2F) {
                word = kClosingEvent | MEVT_F_CALLBACK;
                closing = true;
            } else {
                // Other meta events are dropped but their time is not: a skipped event with delta
                // 96 before a note with delta 24 gives the note 120.
                m_nCarriedDelta += delta;
                pos += count + consumed;
                continue;
            }
        } else if (status == 0xF0 || status == 0xF7) {
            int n = 0;
            uint32_t length = ReadVarLen(e + 1, left - 1, n);
            if (n == 0 || length > left - 1 - n)
                break;
            consumed = 1 + n + length;
            // The status byte is sent as part of the message, hence the extra one. A count of 5
            // makes 6 message bytes, which pad to 8 and take 20 bytes with the header.
            longLength = length + 1;
            size = static_cast<uint32_t>(MidiLongEventSize(longLength));
            word = MEVT_F_LONG | longLength;
            longData = e + 1 + n;
        } else {
            consumed = (status >= 0xC0 && status <= 0xDF) ? 2 : 3;
            if (consumed > left)
                break;
            // The first byte goes lowest: 90 3C 40 becomes 0x403C90.
            word = status | (e[1] << 8) | (consumed == 3 ? (e[2] << 16) : 0);
        }
        // The event that does not fit stays unread, since neither `pos` nor the carried delta has
        // changed for it; the next call starts there. The flag set on the last event written makes
        // the stream ask for that next buffer. 2000 short events of 12 bytes fill one.
        if (used + size > header.dwBufferLength) {
            if (lastEvent != UINT32_MAX) {
                uint32_t last;
                std::memcpy(&last, buffer + lastEvent + 8, 4);
                PutLe32(buffer + lastEvent + 8, last | MEVT_F_CALLBACK);
            }
            break;
        }
        // The carried time has 64 bits, but the stream's field has 32, so the sum is capped.
        uint64_t total = std::min<uint64_t>(m_nCarriedDelta + delta, UINT32_MAX);
        m_nCarriedDelta = 0;
        PutLe32(buffer + used, static_cast<uint32_t>(total));
        PutLe32(buffer + used + 4, 0);
        PutLe32(buffer + used + 8, word);
        if (longData) {
            buffer[used + kMidiEventHeaderSize] = status;
            std::memcpy(buffer + used + kMidiEventHeaderSize + 1, longData, longLength - 1);
        }
        lastEvent = used;
        used += size;
        pos += count + consumed;
        if (closing)
            break;
    }
    header.dwBytesRecorded = used;
    header.dwFlags = 0;
    header.lpNext = nullptr;
    header.dwOffset = 0;
    header.reserved = 0;
    // The count includes skipped meta events. The caller adds it to m_nPosition, which is not
    // changed here.
    return pos - m_nPosition;
}

void cMidiPlayer::Restart(int32_t loop)
{
    std::lock_guard lock(m_Lock);
    RestartLocked(loop);
}

void cMidiPlayer::RestartLocked(int32_t loop)
{
    m_nLoop = loop;
    // While playing, only the loop setting changes.
    if (m_nState == Playing)
        return;
    Check(m_Stream.Restart(), "Restart");
    const bool wasStopped = m_nState == Stopped;
    m_nState = Playing;
    // After a stop only one buffer is queued, so the second follows here. After a pause the queue
    // is still as it was.
    if (wasStopped && m_nPosition < EndOfImage())
        OutLocked();
}

void cMidiPlayer::Pause(int32_t mode)
{
    std::lock_guard lock(m_Lock);
    PauseLocked(mode);
}

void cMidiPlayer::PauseLocked(int32_t mode)
{
    if (mode == 0) {
        // Stop has to precede OutLocked: it hands back the queued headers, and OutLocked does
        // nothing with one still in the queue. Leftover carried time is cleared so that it cannot
        // delay the first event.
        Check(m_Stream.Stop(), "Stop");
        m_nState = Stopped;
        m_nPosition = kMidiImageHeaderSize;
        m_nCarriedDelta = 0;
        OutLocked();
    } else if (m_nState == Playing) {
        Check(m_Stream.Pause(), "Pause");
        m_nState = Paused;
    }
}

int32_t cMidiPlayer::GetState() const
{
    std::lock_guard lock(m_Lock);
    return m_nState;
}

uint32_t cMidiPlayer::GetPosition() const
{
    std::lock_guard lock(m_Lock);
    return m_nPosition;
}

void cMidiPlayer::OnPositionCallback(MIDIHDR* header)
{
    std::lock_guard lock(m_Lock);
    if (static_cast<uint64_t>(header->dwOffset) + kMidiEventHeaderSize > header->dwBytesRecorded)
        return;
    uint32_t word;
    std::memcpy(&word, header->lpData + header->dwOffset + 8, 4);
    if ((word & 0xFFFFFF) == kClosingEvent) {
        // The rewind comes first in either case, as RestartLocked returns early while the state is
        // Playing.
        PauseLocked(0);
        if (m_nLoop)
            RestartLocked(1);
    } else if (m_nPosition < EndOfImage()) {
        OutLocked();
    }
}

void cMidiPlayer::WaitCallbacks()
{
    m_Thread.WaitIdle();
}

void cMidiSet::SetSlots(int32_t count)
{
    DeleteAll();
    m_Players.clear();
    m_Players.resize(static_cast<size_t>(std::max(count, 0)));
}

void cMidiSet::DeleteAll()
{
    for (auto& player : m_Players)
        player.reset();
}

void cMidiSet::StopAll(int32_t mode)
{
    for (auto& player : m_Players)
        if (player)
            player->Pause(mode);
}

int32_t cMidiSet::Play(int32_t slot, const std::string& path, int32_t loop)
{
    // The current piece ends before the new path is checked, so a wrong extension also leaves the
    // set without a player.
    StopAll(1);
    DeleteAll();
    if (!HasExtension(path.c_str(), "mid"))
        return 0;
    std::unique_ptr<cMidiPlayer>& place = m_Players.CheckedAt(slot);
    if (m_Players.empty())
        return 0; // no slot to hold a player
    place = std::make_unique<cMidiPlayer>(path);
    // A player whose file could not be converted stays in its slot, without an image.
    if (!place->HasImage())
        return 0;
    place->Restart(loop);
    return 1;
}

cMidiPlayer* cMidiSet::Player(int32_t slot) const
{
    if (slot < 0 || static_cast<size_t>(slot) >= m_Players.size())
        return nullptr;
    return m_Players[static_cast<size_t>(slot)].get();
}
