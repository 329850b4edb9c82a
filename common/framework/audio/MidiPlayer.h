#pragma once
#include "framework/CheckedVector.h"
#include "framework/audio/MidiFile.h"
#include "framework/audio/MidiStream.h"

#include "framework/audio/TaskThread.h"

#include <array>
#include <memory>
#include <mutex>
#include <string>

// Plays the image of a MIDI file through a stream with two buffers that its callback
// thread refills; loops at the end when asked. The state is shared between the owner's
// thread and the callback thread under one lock.
class cMidiPlayer : public cMidiFile {
public:
    enum State : int32_t { Stopped = 0, Playing = 1, Paused = 2 };

    explicit cMidiPlayer(const std::string& path);
    ~cMidiPlayer() override;

    void Restart(int32_t loop);
    // 0: stop and rewind (the first buffer is queued again at once); 1: pause.
    void Pause(int32_t mode);

    int32_t GetState() const;
    uint32_t GetPosition() const;
    // Waits until the callback thread has handled every notice posted so far.
    void WaitCallbacks();

    // The text of a stream result; for 0 the last text given.
    static std::string LogError(uint32_t code);

    static constexpr uint8_t kBufferCount = 2;
    static constexpr uint32_t kBufferSize = static_cast<uint32_t>(kMidiBufferSize);

private:
    void Open();
    void OutLocked();
    void RestartLocked(int32_t loop);
    void PauseLocked(int32_t mode);
    uint32_t FillBuffer(MIDIHDR& header);
    void OnPositionCallback(MIDIHDR* header);
    void Check(uint32_t result, const char* operation) const;
    uint32_t EndOfImage() const { return static_cast<uint32_t>(m_Image.size()); }


    mutable std::mutex m_Lock;
    int32_t m_nCurrentBuffer = 0;
    cMidiStream m_Stream;
    std::array<MIDIHDR, kBufferCount> m_Headers{};
    std::array<std::vector<uint8_t>, kBufferCount> m_Buffers;
    uint32_t m_nPosition = kMidiImageHeaderSize;
    int32_t m_nState = Stopped;
    int32_t m_nLoop = 0;
    // Delta time of skipped meta events, carried to the next event written.
    uint64_t m_nCarriedDelta = 0;
    bool m_bOpened = false;

    TaskThread m_Thread; // the callback thread
};

// The MIDI players of the BGM manager's slots; at most one piece exists at a time.
class cMidiSet {
public:
    cMidiSet() = default;
    ~cMidiSet() { DeleteAll(); }
    cMidiSet(const cMidiSet&) = delete;
    cMidiSet& operator=(const cMidiSet&) = delete;

    // Deletes every player and gives the set `count` empty slots.
    void SetSlots(int32_t count);
    // Deletes every player and leaves no slots.
    void Clear() { SetSlots(0); }
    void StopAll(int32_t mode);
    int32_t Play(int32_t slot, const std::string& path, int32_t loop);
    void DeleteAll();

    int32_t SlotCount() const { return static_cast<int32_t>(m_Players.size()); }
    cMidiPlayer* Player(int32_t slot) const;

private:
    CheckedVector<std::unique_ptr<cMidiPlayer>> m_Players;
};
