#pragma once
#include "framework/audio/Mixer.h"
#include "framework/audio/VoxApi.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// The ogg players of the BGM manager, made by the plug-in libvox.so, one per slot.
class cVox : private IAudioSource {
public:
    cVox() = default;
    ~cVox() override { Release(); }
    cVox(const cVox&) = delete;
    cVox& operator=(const cVox&) = delete;

    // Loads the plug-in and finds "CreateVox"; 0 (with the error box) when it cannot.
    int32_t Load();
    // One player per slot; 0 (out-of-memory report) when a player cannot be made.
    int32_t Create(int32_t count);
    // Plays a stored project path on a slot; 0 when it cannot be loaded.
    int32_t Play(int32_t slot, const char* path, int32_t loop);
    void Stop();
    void Release();

    int32_t PlayingSlot() const { return m_nPlaying; }
    bool IsLoaded() const { return m_hLibrary != nullptr; }

    // Where the plug-in is looked for: libvox.so beside the program unless set.
    static void SetLibraryPath(const std::string& linuxPath);
    static std::string LibraryPath();

private:
    void MixInto(float* stereo, int frames) override;
    bool Silent() const override;
    // Silent once every piece started is known to have ended: a start counts up
    // m_nStarted; a stop, or a block that no player filled, brings m_nEnded up to the
    // starts seen before it (a start during the block keeps them apart).
    void EndStarted(uint32_t started) { m_nEnded.store(started); }

    std::vector<VoxPlayer*> m_Players;
    int32_t m_nCount = 0;
    int32_t m_nPlaying = -1;
    void* m_hLibrary = nullptr;
    CreateVoxFunction m_pCreateVox = nullptr;
    bool m_bInMixer = false;
    std::atomic<uint32_t> m_nStarted{0};
    std::atomic<uint32_t> m_nEnded{0};
};
