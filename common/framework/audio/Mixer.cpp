/*
 * Mixes sounds and attached sources into one clipped stereo stream, on whichever thread calls
 * Render. The voice and source methods change their lists under the mutex that Render holds while
 * mixing, so a change falls between blocks. End callbacks are gathered during the mix and run
 * after the unlock. Wake and WaitWhileSilent let an output thread sleep through silence, using a
 * counter and a mutex of their own.
 */
#include "framework/audio/Mixer.h"

#include <algorithm>
#include <cmath>

float VolumeToGain(int32_t hundredthsOfDecibel)
{
    // The lowest volume gives exact silence, where the formula would still leave 0.00001.
    if (hundredthsOfDecibel <= kVolumeMin)
        return 0.0f;
    if (hundredthsOfDecibel >= kVolumeMax)
        return 1.0f;
    // A gain is 10^(dB/20), and hundredths make the divisor 2000: -600 gives 10^-0.3, about 0.5.
    return static_cast<float>(std::pow(10.0, hundredthsOfDecibel / 2000.0));
}

void ReadInterpolated(const float* samples, int64_t frames, int channels, double position, bool wrap,
                      float& left, float& right)
{
    left = right = 0.0f;
    if (channels <= 0 || position < 0.0)
        return;
    int64_t index = static_cast<int64_t>(position);
    if (index >= frames)
        return;
    // At position 2.25 the index is 2 and t is 0.25; samples of 0.4 and 0.8 there give 0.5.
    float t = static_cast<float>(position - static_cast<double>(index));
    const float* a = samples + index * channels;
    // The last frame blends towards the first when wrapping, which keeps a loop's seam smooth, and
    // towards silence otherwise.
    const float* b = index + 1 < frames ? a + channels : (wrap ? samples : nullptr);
    auto at = [&](int channel) {
        float va = a[channel];
        float vb = b ? b[channel] : 0.0f;
        return t == 0.0f ? va : va + (vb - va) * t;
    };
    left = at(0);
    right = channels > 1 ? at(1) : left;
}

void Mixer::AddSource(IAudioSource* source)
{
    {
        std::lock_guard lock(mutex_);
        if (!source || std::find(sources_.begin(), sources_.end(), source) != sources_.end())
            return;
        sources_.push_back(source);
    }
    // Woken only after the source is listed, so that a waiting thread which looks again finds it.
    Wake();
}

void Mixer::RemoveSource(IAudioSource* source)
{
    // Render holds this lock across MixInto, so the call waits for a block in progress. A source
    // must not call it from MixInto.
    std::lock_guard lock(mutex_);
    sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

int32_t Mixer::PlayVoice(std::shared_ptr<const PcmSound> sound, VoiceParams params)
{
    // Empty sounds are refused here, which also keeps MixVoice from taking fmod by a length of
    // zero.
    if (!sound || sound->Frames() == 0 || sound->rate <= 0)
        return 0;
    int32_t id;
    {
        std::lock_guard lock(mutex_);
        Voice voice;
        voice.id = id = nextVoiceId_++;
        if (nextVoiceId_ <= 0)
            nextVoiceId_ = 1;
        voice.sound = std::move(sound);
        voice.gain = VolumeToGain(params.volume);
        voice.loop = params.loop;
        // A negative start becomes 0. A start past the end wraps in a loop; otherwise the voice
        // ends in the next block and onEnd is still called.
        voice.position = static_cast<double>(std::max<int64_t>(params.startFrame, 0));
        voice.onEnd = std::move(params.onEnd);
        voices_.push_back(std::move(voice));
    }
    Wake();
    return id;
}

void Mixer::StopVoice(int32_t id)
{
    std::lock_guard lock(mutex_);
    // The erased voice takes its onEnd with it, uncalled. An unknown id changes nothing.
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; }),
                  voices_.end());
}

bool Mixer::VoicePlaying(int32_t id) const
{
    std::lock_guard lock(mutex_);
    return std::any_of(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
}

int64_t Mixer::VoiceFrame(int32_t id) const
{
    std::lock_guard lock(mutex_);
    for (const Voice& v : voices_)
        if (v.id == id)
            return static_cast<int64_t>(v.position);
    return -1;
}

void Mixer::SetVoiceVolume(int32_t id, int32_t volume)
{
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.id == id)
            v.gain = VolumeToGain(volume);
}

void Mixer::StopAllVoices()
{
    std::lock_guard lock(mutex_);
    voices_.clear();
}

bool Mixer::MixVoice(Voice& voice, float* stereo, int frames)
{
    const PcmSound& sound = *voice.sound;
    const int64_t length = sound.Frames();
    // Sound frames per output frame: a 22050 Hz sound moves by 0.5, so each of its frames lasts
    // two of the mix.
    const double step = static_cast<double>(sound.rate) / kMixRate;
    for (int i = 0; i < frames; ++i) {
        if (voice.position >= static_cast<double>(length)) {
            if (!voice.loop)
                return false;
            // Keeping the remainder holds the loop in time: with 100 frames, position 100.5
            // becomes 0.5, not 0.
            voice.position = std::fmod(voice.position, static_cast<double>(length));
        }
        float left, right;
        ReadInterpolated(sound.samples.data(), length, sound.channels, voice.position, voice.loop, left, right);
        stereo[2 * i] += left * voice.gain;
        stereo[2 * i + 1] += right * voice.gain;
        voice.position += step;
    }
    // A voice that reaches its end on the block's last frame is reported now, not one block later.
    return voice.loop || voice.position < static_cast<double>(length);
}

void Mixer::Render(float* stereo, int frames)
{
    if (frames <= 0)
        return;
    std::fill(stereo, stereo + static_cast<size_t>(frames) * kMixChannels, 0.0f);
    std::vector<std::function<void()>> ended;
    {
        std::lock_guard lock(mutex_);
        for (IAudioSource* source : sources_)
            source->MixInto(stereo, frames);
        for (auto it = voices_.begin(); it != voices_.end();) {
            if (MixVoice(*it, stereo, frames)) {
                ++it;
                continue;
            }
            // Moved out before the erase destroys the voice.
            if (it->onEnd)
                ended.push_back(std::move(it->onEnd));
            it = voices_.erase(it);
        }
    }
    // Clipped once after everything is added, so that loud parts may still cancel each other in
    // the sum.
    for (size_t i = 0; i < static_cast<size_t>(frames) * kMixChannels; ++i)
        stereo[i] = std::clamp(stereo[i], -1.0f, 1.0f);
    // Run without the lock, so a callback may start the next voice; the mutex is not recursive,
    // and PlayVoice would otherwise deadlock.
    for (auto& notify : ended)
        notify();
}

void Mixer::RenderS16(int16_t* stereo, int frames)
{
    if (frames <= 0)
        return;
    scratch_.resize(static_cast<size_t>(frames) * kMixChannels);
    Render(scratch_.data(), frames);
    // Render has clipped to -1..1, so the result stays within -32767..32767 and the cast cannot
    // overflow.
    for (size_t i = 0; i < scratch_.size(); ++i)
        stereo[i] = static_cast<int16_t>(std::lrint(scratch_[i] * 32767.0f));
}

bool Mixer::Silent() const
{
    // The sources are asked under this lock and may take their own inside it, the same order as in
    // Render.
    std::lock_guard lock(mutex_);
    return voices_.empty() &&
           std::all_of(sources_.begin(), sources_.end(), [](const IAudioSource* s) { return s->Silent(); });
}

void Mixer::WaitWhileSilent(std::chrono::milliseconds longest, const std::function<bool()>& stop)
{
    // The count is read before the state, so that a start after the look ends the wait.
    const uint64_t seen = wakes_.load();
    if (stop() || !Silent())
        return;
    std::unique_lock lock(wakeMutex_);
    // A Wake since the count was read makes the test true at once, so none is missed. `stop` is
    // not tested again here: whoever changes it must call Wake to end the wait early.
    wakeSignal_.wait_for(lock, longest, [&] { return wakes_.load() != seen; });
}

void Mixer::Wake()
{
    wakes_.fetch_add(1);
    // Taken once, so that the signal comes after a waiter's last look at the count.
    { std::lock_guard lock(wakeMutex_); }
    wakeSignal_.notify_all();
}

Mixer& TheMixer()
{
    // Never destroyed: sources held by static objects may still leave it at exit.
    static Mixer* mixer = new Mixer;
    return *mixer;
}
