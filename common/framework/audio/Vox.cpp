/*
 * Plays ogg music through players made by a plug-in that is opened at run time, and feeds their
 * sound to the mixer as one source. Load has to succeed before Create can make players, and Create
 * before Play finds a slot to use. One slot plays at a time, since Play stops the current one
 * first. The mixer calls back into MixInto, which reports through two counters whether anything is
 * still sounding.
 */
#include "framework/audio/Vox.h"

#include "framework/Path.h"
#include "framework/audio/ErrorBox.h"

#include <dlfcn.h>
#include <limits.h>
#include <new>
#include <unistd.h>

namespace {

std::mutex g_pathLock;
std::string g_libraryPath;

// "oggの初期化に失敗！"
const char kVoxInitFailed[] = "ogg\x82\xCC\x8F\x89\x8A\xFA\x89\xBB\x82\xC9\x8E\xB8\x94s\x81I";

} // namespace

void cVox::SetLibraryPath(const std::string& linuxPath)
{
    std::lock_guard lock(g_pathLock);
    g_libraryPath = linuxPath;
}

std::string cVox::LibraryPath()
{
    std::lock_guard lock(g_pathLock);
    // An empty stored path selects the default beside the program. The result is a copy, so it
    // stays valid after the lock is gone.
    return g_libraryPath.empty() ? ProgramFolder() + "/libvox.so" : g_libraryPath;
}

int32_t cVox::Load()
{
    Release();
    // Only the plug-in beside the program is loaded, never one found on a search path.
    m_hLibrary = ::dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_hLibrary)
        m_pCreateVox = reinterpret_cast<CreateVoxFunction>(::dlsym(m_hLibrary, "CreateVox"));
    // A plug-in of another interface version is no use either.
    bool usable = false;
    if (m_pCreateVox) {
        // The version can only be read through a player's operations table, so a throwaway player
        // is made for the check. It is released before any dlclose, because its Release function
        // lives in the library.
        if (VoxPlayer* probe = m_pCreateVox()) {
            usable = probe->operations && probe->operations->version == kVoxInterfaceVersion;
            if (probe->operations && probe->operations->Release)
                probe->operations->Release(probe);
        }
    }
    if (!usable) {
        if (m_hLibrary)
            ::dlclose(m_hLibrary);
        m_hLibrary = nullptr;
        m_pCreateVox = nullptr;
        ShowAudioErrorBox(kVoxInitFailed);
        return 0;
    }
    return 1;
}

int32_t cVox::Create(int32_t count)
{
    // The source leaves the mixer before its players are released, because MixInto walks
    // m_Players.
    if (m_bInMixer) {
        TheMixer().RemoveSource(this);
        m_bInMixer = false;
    }
    for (VoxPlayer*& player : m_Players)
        if (player)
            player->operations->Release(player);
    m_Players.clear();
    m_nCount = 0;
    m_nPlaying = -1;
    EndStarted(m_nStarted.load());
    // The old players are gone by this point, so a refused call leaves no slots at all. A count of
    // 0 is accepted and gives a source without players.
    if (!m_pCreateVox || count < 0)
        return 0;
    try {
        m_Players.assign(static_cast<size_t>(count), nullptr);
    } catch (const std::bad_alloc&) {
        ReportAudioOutOfMemory();
        return 0;
    }
    m_nCount = count;
    for (VoxPlayer*& player : m_Players) {
        player = m_pCreateVox();
        if (!player) {
            ReportAudioOutOfMemory();
            return 0;
        }
    }
    TheMixer().AddSource(this);
    m_bInMixer = true;
    return 1;
}

int32_t cVox::Play(int32_t slot, const char* path, int32_t loop)
{
    if (!path || !*path)
        return 0;
    // Slots are checked here: a slot without a player is refused.
    if (slot < 0 || slot >= m_nCount || !m_Players[static_cast<size_t>(slot)])
        return 0;
    Stop();
    VoxPlayer* player = m_Players[static_cast<size_t>(slot)];
    const VoxOperations& op = *player->operations;
    op.Unload(player);
    const std::string file = ResolveProjectFile(path);
    if (!file.empty() && op.Load(player, file.c_str())) {
        op.SetRepeat(player, loop ? kVoxLoopForever : 0);
        op.Play(player);
        m_nPlaying = slot;
        // From here the two counters differ, so Silent answers false until a stop or an unfilled
        // block evens them out.
        m_nStarted.fetch_add(1);
        TheMixer().Wake();
        return 1;
    }
    m_nPlaying = -1;
    return 0;
}

void cVox::Stop()
{
    if (m_nPlaying >= 0 && m_nPlaying < m_nCount) {
        VoxPlayer* player = m_Players[static_cast<size_t>(m_nPlaying)];
        if (player)
            player->operations->Stop(player);
    }
    m_nPlaying = -1;
    EndStarted(m_nStarted.load());
}

void cVox::Release()
{
    if (m_bInMixer) {
        TheMixer().RemoveSource(this);
        m_bInMixer = false;
    }
    // Every player goes before dlclose, as the functions behind its operations table are unmapped
    // with the library.
    for (VoxPlayer*& player : m_Players) {
        if (player)
            player->operations->Release(player);
        player = nullptr;
    }
    m_Players.clear();
    m_nCount = 0;
    m_nPlaying = -1;
    if (m_hLibrary)
        ::dlclose(m_hLibrary);
    m_hLibrary = nullptr;
    m_pCreateVox = nullptr;
}

void cVox::MixInto(float* stereo, int frames)
{
    // The count is taken before rendering. If it is 4 and a Play during the block raises it to 5,
    // EndStarted stores 4, the counters stay apart and the new piece is not taken for ended.
    const uint32_t started = m_nStarted.load();
    bool sounding = false;
    // A player that writes fewer frames than asked for has reached its end and no longer counts as
    // sounding, though what it wrote stays in the mix.
    for (VoxPlayer* player : m_Players)
        if (player && player->operations->Render(player, stereo, frames, kMixRate) == frames)
            sounding = true;
    if (!sounding)
        EndStarted(started);
}

bool cVox::Silent() const
{
    return m_nEnded.load() == m_nStarted.load();
}
