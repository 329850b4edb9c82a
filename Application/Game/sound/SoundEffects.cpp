/*
 * Loads wave files into buffers and plays them through the installed device's mixer.
 * SetSoundDevice comes first, then DS_Init opens the device, DS_LoadSounds fills the table, and
 * DS_UnInit releases it and closes the device; InitSoundTable lays out the table and runs the
 * middle two. A file passes through ReadWaveFile and DecodeWaveFile into samples that its buffers
 * share, while each buffer has its own volume, position and voice. g_sound keeps plain pointers to
 * the caller's tables, so these must live until DS_UnInit or the next DS_Init.
 */
#include "sound/SoundEffects.h"

#include "framework/MessageBox.h"

#include "data/Database.h"
#include "data/SystemData.h"
#include "framework/FileProblem.h"
#include "framework/FormatString.h"
#include "framework/Log.h"
#include "framework/Path.h"
#include "framework/ProgramEnd.h"

#include <algorithm>
#include <map>
#include <new>
#include <utility>
#include <sys/stat.h>

namespace {

struct SoundLayerState {
    // What SetSoundDevice was given. It may be set while sound is off: the DS_ functions go by
    // `device`, and a null there makes them do nothing.
    ISoundDevice* installed = nullptr;
    ISoundDevice* device = nullptr;  // open between DS_Init and DS_UnInit
    // The result of an early open, kept until DS_Init takes it over so that the device is not
    // opened twice.
    enum { kNotOpened, kOpenedFirst, kFailedFirst } first = kNotOpened;  // DS_OpenDeviceFirst
    WaveFormat primaryFormat;
    WindowRef window = nullptr;
    std::vector<DSSOUNDDATA>* sounds = nullptr;
    std::vector<DSSOUNDPARAM>* params = nullptr;
    // A table's load decodes each file once for every sound that names it (null: it could not be).
    struct Decoded {
        std::shared_ptr<const PcmSound> samples;
        uint32_t blockAlign = 1;
    };
    std::map<std::string, Decoded>* decoded = nullptr;  // by resolved path, while DS_LoadSounds runs
    // Grows with each decoded file and returns to 0 in DS_Init and DS_UnInit; releasing a single
    // sound takes nothing off.
    uint64_t decodedBytes = 0;  // of every sound loaded since DS_Init
    uint64_t decodedBound = kMaxSoundTableBytes;
};

SoundLayerState g_sound;

// Null for a sound that is not loaded, for an index out of range, and for a slot left empty when
// its duplication failed.
cSoundBuffer* BufferAt(const DSSOUNDDATA& sound, int32_t index)
{
    if (!sound.m_pBuffers || index < 0 || static_cast<size_t>(index) >= sound.m_pBuffers->size())
        return nullptr;
    return (*sound.m_pBuffers)[static_cast<size_t>(index)].get();
}

} // namespace

// A block size of 0 becomes 1, because SetCurrentPosition divides by it.
cSoundBuffer::cSoundBuffer(Mixer& mixer, std::shared_ptr<const PcmSound> samples, uint32_t blockAlign)
    : m_Mixer(mixer), m_pSamples(std::move(samples)), m_nBlockAlign(blockAlign ? blockAlign : 1)
{
}

cSoundBuffer::~cSoundBuffer()
{
    // The mixer is held by reference, so a buffer must not outlive it.
    if (m_nVoice)
        m_Mixer.StopVoice(m_nVoice);
}

std::unique_ptr<cSoundBuffer> cSoundBuffer::Duplicate() const
{
    // The samples are shared, not copied. The volume is carried over, the position and the voice
    // are not.
    auto copy = std::make_unique<cSoundBuffer>(m_Mixer, m_pSamples, m_nBlockAlign);
    copy->m_nVolume = m_nVolume;
    return copy;
}

void cSoundBuffer::Play(uint32_t flags)
{
    // A playing buffer goes on as it is and the new flags are ignored; to restart one, DS_Play
    // stops it first.
    if (IsPlaying())
        return;
    VoiceParams params;
    params.volume = m_nVolume;
    // Remembered so that SetCurrentPosition can start the replacement voice with the same looping.
    m_bLooping = (flags & DSBPLAY_LOOPING) != 0;
    params.loop = m_bLooping;
    params.startFrame = m_nPosition;
    m_nVoice = m_Mixer.PlayVoice(m_pSamples, std::move(params));
}

void cSoundBuffer::Stop()
{
    if (!m_nVoice)
        return;
    // The frame is asked for while the voice still exists, so that a later Play resumes there. A
    // negative answer keeps the earlier position.
    int64_t frame = m_Mixer.VoiceFrame(m_nVoice);
    if (frame >= 0)
        m_nPosition = frame;
    m_Mixer.StopVoice(m_nVoice);
    m_nVoice = 0;
}

void cSoundBuffer::SetCurrentPosition(uint32_t bytes)
{
    // Rounds down to a whole frame and stops at the end of the samples: byte 1002 with 4 bytes a
    // frame gives frame 250. A buffer that is not playing uses the position at its next Play.
    int64_t frame = bytes / m_nBlockAlign;
    m_nPosition = std::min<int64_t>(frame, m_pSamples->Frames());
    if (IsPlaying()) {
        // A playing buffer goes on from the new place.
        m_Mixer.StopVoice(m_nVoice);
        // The old voice has to be stopped before its number is overwritten, or this buffer could
        // no longer reach it.
        VoiceParams params;
        params.volume = m_nVolume;
        params.loop = m_bLooping;
        params.startFrame = m_nPosition;
        m_nVoice = m_Mixer.PlayVoice(m_pSamples, std::move(params));
    }
}

uint32_t cSoundBuffer::GetCurrentPosition() const
{
    int64_t frame = m_nVoice ? m_Mixer.VoiceFrame(m_nVoice) : -1;
    if (frame < 0)
        frame = m_nPosition;
    // Counted in bytes of the file's own format, not of the decoded floats: frame 250 with 4 bytes
    // a frame is 1000.
    return static_cast<uint32_t>(frame * m_nBlockAlign);
}

void cSoundBuffer::SetVolume(int32_t volume)
{
    m_nVolume = std::clamp(volume, kVolumeMin, kVolumeMax);
    // A current voice changes at once; later voices take the stored volume when they start.
    if (m_nVoice)
        m_Mixer.SetVoiceVolume(m_nVoice, m_nVolume);
}

bool cSoundBuffer::IsPlaying() const
{
    // The number stays set after a voice has run out by itself, so the mixer has to be asked as
    // well.
    return m_nVoice != 0 && m_Mixer.VoicePlaying(m_nVoice);
}

uint32_t cSoundBuffer::SizeInBytes() const
{
    return static_cast<uint32_t>(m_pSamples->Frames() * m_nBlockAlign);
}

void SetSoundDevice(ISoundDevice* device)
{
    // This closes just an early open that DS_Init has not taken over. A device in use stays in use
    // until DS_UnInit or the next DS_Init.
    if (g_sound.first == SoundLayerState::kOpenedFirst && g_sound.installed)
        g_sound.installed->Close();
    g_sound.first = SoundLayerState::kNotOpened;
    g_sound.installed = device;
}

void DS_OpenDeviceFirst()
{
    // One attempt: a failure is remembered too, and DS_Init then fails without trying again.
    if (g_sound.device || g_sound.first != SoundLayerState::kNotOpened)
        return;
    g_sound.first = g_sound.installed && g_sound.installed->Open() ? SoundLayerState::kOpenedFirst
                                                                   : SoundLayerState::kFailedFirst;
}

bool DS_IsInitialized()
{
    return g_sound.device != nullptr;
}

bool DS_Init(WindowRef window, uint32_t samplesPerSec, uint16_t bitsPerSample, uint16_t channels)
{
    if (g_sound.device) {
        g_sound.device->Close();
        g_sound.device = nullptr;
    }
    // Takes the early result and clears it in one step. An early open is used as it is, an early
    // failure fails here, and without either the device is opened now. If the mark stayed,
    // DS_UnInit would close the device twice.
    const auto first = std::exchange(g_sound.first, SoundLayerState::kNotOpened);
    const bool open = first == SoundLayerState::kOpenedFirst ||
                      (first == SoundLayerState::kNotOpened && g_sound.installed && g_sound.installed->Open());
    if (!open) {
        WriteECLog("DIRECTSOUNDCREATE_ERR!");
        return false;
    }
    g_sound.device = g_sound.installed;
    // The mix itself stays at the mixer's rate; the format is kept as the primary's.
    WaveFormat& format = g_sound.primaryFormat;
    format = WaveFormat{};
    format.formatTag = 1;
    format.channels = channels;
    format.samplesPerSec = samplesPerSec;
    format.bitsPerSample = bitsPerSample;
    // The 22050 Hz, 8 bits and 1 channel of InitSoundTable give a block of 1 byte and 22050 bytes
    // a second; 16 bits and 2 channels would give a block of 4.
    format.blockAlign = static_cast<uint16_t>(bitsPerSample / 8 * channels);
    format.avgBytesPerSec = format.blockAlign * samplesPerSec;
    format.extraSize = 18;
    g_sound.window = window;
    // Until DS_LoadSounds names a table again, PlayCursorSound has nothing to play.
    g_sound.sounds = nullptr;
    g_sound.params = nullptr;
    g_sound.decodedBytes = 0;
    return true;
}

void DS_UnInit()
{
    // An early open that DS_Init did not take over has no `device`, so it needs its own close.
    if (g_sound.first == SoundLayerState::kOpenedFirst && g_sound.installed)
        g_sound.installed->Close();
    g_sound.first = SoundLayerState::kNotOpened;
    if (!g_sound.device)
        return;
    // The sounds go while the device is still set, since DS_ReleaseSound does nothing without it,
    // and before the close, since their buffers stop voices on its mixer.
    if (g_sound.sounds)
        for (DSSOUNDDATA& sound : *g_sound.sounds)
            DS_ReleaseSound(sound);
    g_sound.device->Close();
    g_sound.device = nullptr;
    g_sound.sounds = nullptr;
    g_sound.params = nullptr;
    g_sound.decodedBytes = 0;
}

int DS_LoadSounds(std::vector<DSSOUNDDATA>& sounds, std::vector<DSSOUNDPARAM>& params, int32_t volume)
{
    if (!g_sound.device)
        return 1;
    g_sound.sounds = &sounds;
    g_sound.params = &params;
    std::map<std::string, SoundLayerState::Decoded> decoded;
    g_sound.decoded = &decoded;
    // Clears the pointer on each way out, an exception included, because the map it leads to is
    // local to this call.
    struct DecodedEnd {
        ~DecodedEnd() { g_sound.decoded = nullptr; }
    } decodedEnd;
    for (size_t i = 0; i < sounds.size(); ++i) {
        // Loaded sounds are left alone, so a repeated call fills in just the missing ones.
        if (sounds[i].m_pBuffers)
            continue;
        // A sound without a parameter entry has no file to load.
        if (i >= params.size())
            continue;
        const DSSOUNDPARAM& param = params[i];
        // A volume other than 0 overrides the one of the parameter entry. The result is ignored: a
        // sound that fails stays silent and the rest still load.
        DS_CreateSound(sounds[i], param.m_strFileName, param.m_nBufferCount, volume != 0 ? volume : param.m_nVolume);
    }
    return 1;
}

bool DS_CreateSound(DSSOUNDDATA& sound, const std::string& fileName, int32_t bufferCount, int32_t volume)
{
    // No device counts as success here and in the loaders below, so playing without sound is not
    // an error.
    if (!g_sound.device)
        return true;
    sound = DSSOUNDDATA{};
    // A sound needs at least its loaded buffer.
    if (bufferCount < 1) {
        WriteECLogF("%s\x82\xCC\x83\x81\x83\x82\x83\x8A\x8Am\x95\xDB\x8E\xB8\x94s\x81I", fileName.c_str());
        return false;
    }
    try {
        sound.m_pBuffers = std::make_unique<SoundBufferArray>(static_cast<size_t>(bufferCount));
    } catch (const std::bad_alloc&) {
        // "%sのメモリ確保失敗！"
        WriteECLogF("%s\x82\xCC\x83\x81\x83\x82\x83\x8A\x8Am\x95\xDB\x8E\xB8\x94s\x81I", fileName.c_str());
        return false;
    }
    SoundBufferArray& buffers = *sound.m_pBuffers;
    // Buffer 0 holds the decoded file; the others are duplicates of it, so it must be loaded
    // first.
    if (!DS_LoadWave(buffers[0], fileName))
        return false;
    for (int32_t i = 1; i < bufferCount; ++i) {
        if (!DS_DuplicateBuffer(buffers[static_cast<size_t>(i)], *buffers[0])) {
            // "%sのメモリ共用バッファの生成失敗！"
            WriteECLogF("%s\x82\xCC\x83\x81\x83\x82\x83\x8A\x8B\xA4\x97p\x83o\x83"
                        "b\x83t\x83@\x82\xCC\x90\xB6\x90\xAC\x8E\xB8\x94s\x81I",
                        fileName.c_str());
            return false;
        }
    }
    // Set once all buffers exist. An earlier return leaves the count of a fresh DSSOUNDDATA.
    sound.m_nBufferCount = bufferCount;
    sound.m_strName = fileName;
    // 0 stands for "no volume given": the buffers then keep the one they were created with.
    if (volume != 0)
        for (int32_t i = 0; i < bufferCount; ++i)
            DS_SetVolume(sound, i, volume, 0);
    return true;
}

namespace {

// The samples of a wave file, decoded or refused; null when it cannot be played.
std::shared_ptr<const PcmSound> DecodeWaveFile(const std::string& fileName, uint32_t& blockAlign)
{
    // "%s読み込み失敗！"
    const char* const kReadFailed = "%s\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x8E\xB8\x94s\x81I";
    WAVEDATA wave;
    if (!ReadWaveFile(fileName, wave)) {
        WriteECLogF(kReadFailed, fileName.c_str());
        return nullptr;
    }
    const uint64_t frameBytes = static_cast<uint64_t>(wave.format.bitsPerSample / 8) * wave.format.channels;
    // The decoded size is worked out before decoding, so a file over the bound costs no sample
    // memory. With 16 bits and 2 channels, 1000000 bytes are 250000 frames, or 2000000 bytes as
    // floats. A format that cannot be decoded counts as 0 and ends at the empty-sound check below.
    const uint64_t bytes = IsDecodablePcm(wave.format) && frameBytes != 0
                               ? wave.size / frameBytes * wave.format.channels * sizeof(float)
                               : 0;
    if (g_sound.decodedBytes + bytes > g_sound.decodedBound) {
        TellReadRefused("sound table", fileName,
                        FormatString("%s: not loaded, the sounds would take more than %llu MiB decoded",
                                     fileName.c_str(), static_cast<unsigned long long>(g_sound.decodedBound >> 20)));
        WriteECLogF(kReadFailed, fileName.c_str());
        return nullptr;
    }
    auto samples = std::make_shared<PcmSound>();
    if (bytes != 0)
        DecodePcm(wave.format, wave.samples.data(), wave.size, *samples);
    FreeWaveData(wave);
    if (samples->Frames() == 0) {
        // "%s生成失敗！": no buffer for this format or for an empty sound
        WriteECLogF("%s\x90\xB6\x90\xAC\x8E\xB8\x94s\x81I", fileName.c_str());
        return nullptr;
    }
    // Counted after success, from the samples really held, so refused and empty files use up none
    // of the bound.
    g_sound.decodedBytes += samples->samples.size() * sizeof(float);
    blockAlign = static_cast<uint32_t>(frameBytes);
    return samples;
}

}  // namespace

bool DS_LoadWave(std::unique_ptr<cSoundBuffer>& place, const std::string& fileName)
{
    if (!g_sound.device)
        return true;
    SoundLayerState::Decoded decoded;
    // Outside DS_LoadSounds there is no shared map, and each call decodes its file anew.
    if (!g_sound.decoded) {
        decoded.samples = DecodeWaveFile(fileName, decoded.blockAlign);
    } else {
        const std::string resolved = ResolveProjectFile(fileName);
        // Keyed by the resolved path, so different spellings of one file share its samples; the
        // plain name serves when nothing was resolved.
        auto known = g_sound.decoded->find(resolved.empty() ? fileName : resolved);
        if (known == g_sound.decoded->end()) {
            decoded.samples = DecodeWaveFile(fileName, decoded.blockAlign);
            // A failed decode is stored too, as null samples, so a bad file named by many sounds
            // is read and logged once per table load.
            known = g_sound.decoded->emplace(resolved.empty() ? fileName : resolved, decoded).first;
        }
        decoded = known->second;
    }
    if (!decoded.samples)
        return false;
    place = std::make_unique<cSoundBuffer>(g_sound.device->GetMixer(), std::move(decoded.samples), decoded.blockAlign);
    return true;
}

void SetSoundTableBound(uint64_t bytes)
{
    // Applies to files decoded from now on; sounds already loaded stay, even above the new bound.
    g_sound.decodedBound = bytes;
}

bool DS_DuplicateBuffer(std::unique_ptr<cSoundBuffer>& place, const cSoundBuffer& source)
{
    if (!g_sound.device)
        return true;
    try {
        place = source.Duplicate();
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void DS_ReleaseSound(DSSOUNDDATA& sound)
{
    if (!g_sound.device || !sound.m_pBuffers)
        return;
    // The duplicates go before the buffer they share.
    SoundBufferArray& buffers = *sound.m_pBuffers;
    // Counts down with an unsigned index: 3 buffers go as 2, 1, 0, and an empty array skips the
    // loop.
    for (size_t i = buffers.size(); i-- > 0;)
        buffers[i].reset();
    sound.m_pBuffers.reset();
}

void DS_Play(DSSOUNDDATA& sound, uint32_t flags)
{
    if (!g_sound.device)
        return;
    // The buffers take turns: with 3 of them the plays use 0, 1, 2, 0, so a new play can overlap
    // the earlier ones.
    if (cSoundBuffer* buffer = BufferAt(sound, sound.m_nNext)) {
        // All three steps are needed: Play ignores a buffer that is still playing, and Stop keeps
        // the place it had reached.
        buffer->Stop();
        buffer->SetCurrentPosition(0);
        buffer->Play(flags);
    }
    // A sound whose duplicates failed (count 0) keeps playing its first buffer.
    if (++sound.m_nNext >= sound.m_nBufferCount)
        sound.m_nNext = 0;
}

int32_t DS_GetVolume(const DSSOUNDDATA& sound, int32_t index)
{
    if (!g_sound.device)
        return 0;
    const cSoundBuffer* buffer = BufferAt(sound, index);
    return buffer ? buffer->GetVolume() : 0;
}

int32_t DS_SetVolume(DSSOUNDDATA& sound, int32_t index, int32_t volume, int relative)
{
    if (!g_sound.device)
        return 0;
    cSoundBuffer* buffer = BufferAt(sound, index);
    if (!buffer)
        return 0;
    // Added in 64 bits, so a large relative change is clamped instead of overflowing.
    int64_t value = volume;
    if (relative == 1)
        value += buffer->GetVolume();
    int32_t set = static_cast<int32_t>(std::clamp<int64_t>(value, kVolumeMin, kVolumeMax));
    buffer->SetVolume(set);
    return set;
}

void PlayCursorSound(uint16_t keys, uint32_t axes, int32_t number)
{
    if (!g_sound.device || !g_sound.sounds || number < 0 || static_cast<size_t>(number) >= g_sound.sounds->size())
        return;
    DSSOUNDDATA& sound = (*g_sound.sounds)[static_cast<size_t>(number)];
    // Each bit of axes lets one pair of key bits through. With keys 5 and axes 3 both tests pass,
    // and the sound is played twice in this call.
    if ((axes & 1) && (keys & (1 | 2)))
        DS_Play(sound, 0);
    if ((axes & 2) && (keys & (4 | 8)))
        DS_Play(sound, 0);
}

bool ReadWaveFile(const std::string& fileName, WAVEDATA& wave)
{
    std::vector<uint8_t> bytes;
    if (!ReadProjectFile(fileName, bytes, kMaxWaveFileBytes)) {
        // A sound with no file stays silent; a file that is there and refused is told.
        const std::string path = ResolveProjectFile(fileName);
        struct stat st{};
        if (!path.empty() && ::stat(path.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_size) > kMaxWaveFileBytes)
            TellReadRefused("wave", fileName,
                            FormatString("%s: not read, the file is larger than %llu bytes", fileName.c_str(),
                                         static_cast<unsigned long long>(kMaxWaveFileBytes)));
        return false;
    }
    WaveFormat format;
    size_t offset = 0;
    uint32_t size = 0;
    std::string error;
    // The offset and size found here are used below to cut the samples out of the file's bytes.
    if (!FindWaveChunks(bytes, format, offset, size, error)) {
        TellReadRefused("wave", fileName, fileName + ": " + error);
        return false;
    }
    // The samples stay where they were read: no second copy of a large file.
    wave.format = format;
    // Drops what precedes the samples, then what follows them: 1060 bytes with offset 44 and size
    // 1000 shrink to 1016, then to 1000.
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    bytes.resize(size);
    wave.samples = std::move(bytes);
    wave.size = size;
    return true;
}

void FreeWaveData(WAVEDATA& wave)
{
    wave.samples.clear();
    // clear alone would keep the memory reserved; this asks for it to be given back.
    wave.samples.shrink_to_fit();
    wave.size = 0;
}

bool InitSoundTable(WindowRef window, const cSystemData& system, const cDatabase& database, int32_t volume,
                    SoundTable& sounds, SoundParamTable& params)
{
    // Every system sound keeps its place even when the database has no sounds.
    const size_t size = std::max<size_t>(kSystemSoundCount, kDatabaseSoundBase + database.m_Sounds.size());
    sounds.resize(size);
    params.resize(size);
    auto fill = [&params](size_t position, const std::string& fileName) {
        DSSOUNDPARAM& param = params[position];
        param.m_strFileName = fileName;
        param.m_nBufferCount = 1;
        // With 0 here the volume passed to DS_LoadSounds decides.
        param.m_nVolume = 0;
        param.m_nFlag = 1;
    };
    for (size_t i = 0; i < static_cast<size_t>(kSystemSoundCount); ++i)
        fill(i, i < system.m_SoundFiles.size() ? system.m_SoundFiles[i] : std::string());
    // Entry 0 of the database is passed over, and entry n takes place kDatabaseSoundBase + n.
    for (size_t n = 1; n < database.m_Sounds.size(); ++n)
        fill(kDatabaseSoundBase + n, database.m_Sounds[n].m_strFileName);
    if (!DS_Init(window, 22050, 8, 1)) {
        const char* failed = "DS_Init\x8E\xB8\x94s\x81I";  // "DS_Init失敗！"
        WriteECLog(failed);
        // The player sees why the game does not start: the device, or what it lacked.
        std::string reason = g_sound.installed ? g_sound.installed->LastError() : std::string();
        if (reason.empty())
            reason = std::string("no sound device") + kSilentPlayAdvice;
        WriteLog("sound: %s", reason.c_str());
        ErrMesBox((std::string(failed) + "\n" + reason).c_str());
        NoteFailure(std::string(failed) + " " + reason);  // the end line keeps to one line
        return false;
    }
    // Sounds that fail to load do not change the result: once the device is open, the game starts.
    DS_LoadSounds(sounds, params, volume);
    return true;
}
