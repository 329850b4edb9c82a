#pragma once
#include "framework/CheckedVector.h"
#include "framework/audio/MidiPlayer.h"
#include "framework/audio/Vox.h"

#include <cstdint>

constexpr int kBgmOggNameSize = 260;
constexpr int kBgmMidiNameSize = 264;

// Background music per BGM number, from an ogg file or a MIDI file chosen by the
// file's extension. The name tables belong to the caller.
class cBgmManager {
public:
    enum FileType : int32_t { Undecided = 0, Ogg = 1, Midi = 2 };

    cBgmManager() = default;
    ~cBgmManager() { Release(); }
    cBgmManager(const cBgmManager&) = delete;
    cBgmManager& operator=(const cBgmManager&) = delete;

    int32_t Init(int32_t slotCount, char (*oggNames)[kBgmOggNameSize], char (*midiNames)[kBgmMidiNameSize],
                 int32_t bgmCount);
    int32_t SetFile(int32_t bgm, const char* path);
    int32_t Play(int32_t slot, int32_t bgm, int32_t loop, int32_t force);
    void Stop();
    void Release();

    bool IsReady() const { return m_bReady != 0; }
    int32_t CurrentBgm() const { return m_nCurrentBgm; }
    int32_t FileTypeOf(int32_t bgm) const;
    int32_t PlayingKind(int32_t slot) const;
    cVox& Vox() { return m_Vox; }
    cMidiSet& MidiSet() { return m_MidiSet; }

private:
    void CreateSlots(int32_t count);
    bool PlayOgg(int32_t slot, int32_t bgm, int32_t loop);
    bool PlayMidi(int32_t slot, int32_t bgm, int32_t loop);

    int32_t m_bReady = 0;
    cVox m_Vox;
    char (*m_OggNames)[kBgmOggNameSize] = nullptr;
    cMidiSet m_MidiSet;
    char (*m_MidiNames)[kBgmMidiNameSize] = nullptr;
    int32_t m_nCurrentBgm = -1;
    CheckedVector<int32_t> m_FileTypes;
    CheckedVector<int32_t> m_PlayingKinds;
};
