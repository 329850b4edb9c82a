// The ogg player plug-in: decodes ogg files with libvorbisfile and hands the samples
// to the host's mixer when it asks for them.
#include "framework/audio/VoxApi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <mutex>
#include <string>
#include <vector>
#include <vorbis/vorbisfile.h>

namespace {

// What the resampler below takes: rates it can step through at 44100 Hz and the channel
// counts of the Vorbis channel mappings (only the first two are played).
constexpr long kMinRate = 1000;
constexpr long kMaxRate = 192000;
constexpr int kMaxChannels = 8;

struct OggPlayer : VoxPlayer {
    std::mutex lock;
    OggVorbis_File file{};
    std::string path;   // reopened to rewind: the file is read as a stream, never sought
    bool loaded = false;
    bool playing = false;
    bool ended = false; // nothing more to decode
    int32_t repeat = 0;
    long rate = 0;
    std::vector<float> decoded; // stereo frames at the file's rate, from `position`'s base
    double position = 0.0;      // read position in `decoded`, in frames
};

OggPlayer* Self(VoxPlayer* player) { return static_cast<OggPlayer*>(player); }

bool Playable(const vorbis_info* info)
{
    return info && info->channels >= 1 && info->channels <= kMaxChannels && info->rate >= kMinRate &&
           info->rate <= kMaxRate;
}

void Close(OggPlayer& p)
{
    if (p.loaded)
        ov_clear(&p.file);
    p.loaded = false;
}

// Opens p.path from its start and reads it as a stream: without seeking, libvorbisfile
// does not search the links up front (a search that leaks on a damaged later link);
// each link's header is checked as decoding reaches it.
bool Open(OggPlayer& p)
{
    Close(p);
    FILE* fp = std::fopen(p.path.c_str(), "rb");
    if (!fp)
        return false;
    if (ov_open_callbacks(fp, &p.file, nullptr, 0, OV_CALLBACKS_STREAMONLY) != 0) {
        std::fclose(fp);
        return false;
    }
    p.loaded = true;
    const vorbis_info* info = ov_info(&p.file, -1);
    if (!Playable(info)) {
        Close(p);
        return false;
    }
    p.rate = info->rate;
    return true;
}

void Rewind(OggPlayer& p)
{
    p.decoded.clear();
    p.position = 0.0;
    p.ended = false;
    if (p.loaded && !Open(p))
        p.ended = true;
}

// Appends the next decoded block; false at the end of the piece (after its repeats).
bool DecodeMore(OggPlayer& p)
{
    for (int attempts = 0; attempts < 64; ++attempts) {
        float** pcm = nullptr;
        int section = 0;
        long frames = ov_read_float(&p.file, &pcm, 4096, &section);
        if (frames == OV_HOLE)
            continue;
        if (frames < 0)
            return false;
        if (frames == 0) {
            if (p.repeat <= 0 || !Open(p))
                return false;
            if (p.repeat != kVoxLoopForever)
                --p.repeat;
            continue;
        }
        vorbis_info* info = ov_info(&p.file, section);
        if (!Playable(info))
            return false;
        p.rate = info->rate;
        const int channels = info->channels;
        for (long i = 0; i < frames; ++i) {
            p.decoded.push_back(pcm[0][i]);
            p.decoded.push_back(channels > 1 ? pcm[1][i] : pcm[0][i]);
        }
        return true;
    }
    return false;
}

uint8_t Load(VoxPlayer* player, const char* path)
{
    OggPlayer& p = *Self(player);
    std::lock_guard guard(p.lock);
    Close(p);
    p.playing = false;
    p.decoded.clear();
    p.position = 0.0;
    p.ended = false;
    if (!path)
        return 0;
    p.path = path;
    return Open(p) ? 1 : 0;
}

void Play(VoxPlayer* player)
{
    OggPlayer& p = *Self(player);
    std::lock_guard guard(p.lock);
    if (p.loaded)
        p.playing = true;
}

void Stop(VoxPlayer* player)
{
    OggPlayer& p = *Self(player);
    std::lock_guard guard(p.lock);
    p.playing = false;
    Rewind(p);
}

void Unload(VoxPlayer* player)
{
    OggPlayer& p = *Self(player);
    std::lock_guard guard(p.lock);
    p.playing = false;
    Close(p);
    p.decoded.clear();
}

void SetRepeat(VoxPlayer* player, int32_t count)
{
    OggPlayer& p = *Self(player);
    std::lock_guard guard(p.lock);
    p.repeat = count < 0 ? 0 : count;
}

void Release(VoxPlayer* player)
{
    Unload(player);
    delete Self(player);
}

int32_t Render(VoxPlayer* player, float* stereo, int32_t frames, int32_t rate)
{
    OggPlayer& p = *Self(player);
    std::lock_guard guard(p.lock);
    if (!p.loaded || !p.playing || rate <= 0)
        return 0;
    int32_t written = 0;
    while (written < frames) {
        const double step = static_cast<double>(p.rate) / rate;
        size_t index = static_cast<size_t>(p.position);
        const double t = p.position - static_cast<double>(index);
        // The frame after `index` is needed too unless the position falls on a frame.
        const size_t needed = index + (t > 0.0 ? 2 : 1);
        if (p.decoded.size() / 2 < needed) {
            if (!p.ended && DecodeMore(p))
                continue;
            p.ended = true;
            if (p.decoded.size() / 2 <= index) {
                p.playing = false;
                break;
            }
        }
        const float* a = &p.decoded[2 * index];
        float left = a[0], right = a[1];
        if (t > 0.0 && p.decoded.size() / 2 > index + 1) {
            left += static_cast<float>((a[2] - a[0]) * t);
            right += static_cast<float>((a[3] - a[1]) * t);
        }
        stereo[2 * written] += left;
        stereo[2 * written + 1] += right;
        ++written;
        p.position += step;
        // Drop what has been played once it is a good part of the buffer.
        size_t played = std::min(static_cast<size_t>(p.position), p.decoded.size() / 2);
        if (played >= 8192) {
            p.decoded.erase(p.decoded.begin(), p.decoded.begin() + 2 * static_cast<std::ptrdiff_t>(played));
            p.position -= static_cast<double>(played);
        }
    }
    return written;
}

const VoxOperations kOperations = {kVoxInterfaceVersion, Load, Play, Stop, Unload, SetRepeat, Release, Render};

} // namespace

extern "C" __attribute__((visibility("default"))) VoxPlayer* CreateVox()
{
    OggPlayer* player = new (std::nothrow) OggPlayer;
    if (player)
        player->operations = &kOperations;
    return player;
}
