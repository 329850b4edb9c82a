#include "framework/audio/BgmManager.h"

#include "framework/Log.h"
#include "framework/Path.h"

#include <cstring>
#include <string>

namespace {

// Copies `text` into a table entry; false (entry emptied) when it does not fit.
template <size_t N>
bool StoreName(char (&entry)[N], const std::string& text)
{
    if (text.size() >= N) {
        entry[0] = 0;
        return false;
    }
    std::memcpy(entry, text.c_str(), text.size() + 1);
    return true;
}

bool InRange(int32_t index, size_t size) { return index >= 0 && static_cast<size_t>(index) < size; }

} // namespace

int32_t cBgmManager::Init(int32_t slotCount, char (*oggNames)[kBgmOggNameSize],
                          char (*midiNames)[kBgmMidiNameSize], int32_t bgmCount)
{
    m_MidiSet.Clear();
    // Without the ogg plug-in the error box has been shown and 0 is answered, but MIDI
    // music still plays: only ogg requests are refused.
    const int32_t result = m_Vox.Load();
    if (!result)
        WriteECLog("m_Vox.Init\x8E\xB8\x94s\x81I"); // "m_Vox.Init失敗！"
    CreateSlots(slotCount);
    m_OggNames = oggNames;
    m_MidiNames = midiNames;
    m_FileTypes.assign(static_cast<size_t>(bgmCount > 0 ? bgmCount : 0), Undecided);
    m_bReady = 1;
    return result;
}

void cBgmManager::CreateSlots(int32_t count)
{
    if (count < 0)
        count = 0;
    m_MidiSet.SetSlots(count);
    m_Vox.Create(count);
    m_PlayingKinds.assign(static_cast<size_t>(count), 0);
}

int32_t cBgmManager::SetFile(int32_t bgm, const char* path)
{
    if (!m_bReady)
        return 0;
    int32_t& type = m_FileTypes.CheckedAt(bgm);
    if (!InRange(bgm, m_FileTypes.size()))
        return 0; // reported; the program is closing
    char (&ogg)[kBgmOggNameSize] = m_OggNames[bgm];
    char (&midi)[kBgmMidiNameSize] = m_MidiNames[bgm];
    const std::string name = path ? path : "";
    std::string extension;
    if (!GetExtension(extension, name)) {
        ogg[0] = midi[0] = 0;
        type = Undecided;
        return 0;
    }
    // A name longer than its table entry is refused and the entry left empty.
    if (extension == "mid" || extension == "MID") {
        std::string midiName;
        ChangeExtension(midiName, name, "mid");
        type = StoreName(midi, midiName) ? Midi : Undecided;
        return type == Midi ? 1 : 0;
    }
    if (extension == "ogg" || extension == "OGG") {
        type = StoreName(ogg, name) ? Ogg : Undecided;
        return type == Ogg ? 1 : 0;
    }
    if (!StoreName(ogg, name) || !StoreName(midi, name))
        ogg[0] = midi[0] = 0;
    type = Undecided;
    return 0;
}

bool cBgmManager::PlayMidi(int32_t slot, int32_t bgm, int32_t loop)
{
    if (ResolveProjectFile(m_MidiNames[bgm]).empty() || !m_MidiSet.Play(slot, m_MidiNames[bgm], loop))
        return false;
    m_PlayingKinds.CheckedAt(slot) = Midi;
    m_Vox.Stop();
    return true;
}

bool cBgmManager::PlayOgg(int32_t slot, int32_t bgm, int32_t loop)
{
    if (!m_Vox.Play(slot, m_OggNames[bgm], loop))
        return false;
    m_PlayingKinds.CheckedAt(slot) = Ogg;
    m_MidiSet.StopAll(0);
    return true;
}

int32_t cBgmManager::Play(int32_t slot, int32_t bgm, int32_t loop, int32_t force)
{
    if (!m_bReady)
        return 1; // music is off: nothing to do
    if (bgm == m_nCurrentBgm && !force)
        return 1;
    m_nCurrentBgm = bgm;
    const int32_t type = m_FileTypes.CheckedAt(bgm);
    bool playing = false;
    if (InRange(bgm, m_FileTypes.size())) {
        if (type == Midi)
            playing = PlayMidi(slot, bgm, loop);
        else if (type == Ogg)
            playing = PlayOgg(slot, bgm, loop);
        else
            playing = PlayOgg(slot, bgm, loop) || PlayMidi(slot, bgm, loop);
    }
    if (playing)
        return 1;
    if (InRange(slot, m_PlayingKinds.size()))
        m_PlayingKinds[static_cast<size_t>(slot)] = 0;
    m_nCurrentBgm = -1;
    m_Vox.Stop();
    m_MidiSet.StopAll(0);
    return 0;
}

void cBgmManager::Stop()
{
    if (!m_bReady)
        return;
    m_MidiSet.StopAll(0);
    m_Vox.Stop();
}

void cBgmManager::Release()
{
    if (!m_bReady)
        return;
    m_Vox.Release();
    m_MidiSet.Clear();
    m_PlayingKinds.clear();
    m_nCurrentBgm = -1;
    m_bReady = 0;
}

int32_t cBgmManager::FileTypeOf(int32_t bgm) const
{
    return InRange(bgm, m_FileTypes.size()) ? m_FileTypes[static_cast<size_t>(bgm)] : Undecided;
}

int32_t cBgmManager::PlayingKind(int32_t slot) const
{
    return InRange(slot, m_PlayingKinds.size()) ? m_PlayingKinds[static_cast<size_t>(slot)] : 0;
}
