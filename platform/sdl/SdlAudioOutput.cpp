#include "sdl/SdlAudioOutput.h"

#include <SDL.h>

void SdlAudioOutput::LeaveSignalsAlone()
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

bool SdlAudioOutput::Open(std::string& error, int blockFrames)
{
    if (device_)
        return true;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            return false;
        }
        initialisedAudio_ = true;
    }
    SDL_AudioSpec want{};
    want.freq = kMixRate;
    want.format = AUDIO_S16SYS;
    want.channels = kMixChannels;
    want.samples = static_cast<Uint16>(blockFrames);
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        error = SDL_GetError();
        Close();
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioOutput::Close()
{
    if (device_) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (initialisedAudio_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        initialisedAudio_ = false;
    }
}

uint64_t SdlAudioOutput::FramesPlayed() const
{
    if (!device_)
        return frames_;
    SDL_LockAudioDevice(device_);
    uint64_t frames = frames_;
    SDL_UnlockAudioDevice(device_);
    return frames;
}

void SdlAudioOutput::Callback(void* self, uint8_t* stream, int length)
{
    auto* output = static_cast<SdlAudioOutput*>(self);
    const int frames = length / static_cast<int>(sizeof(int16_t) * kMixChannels);
    output->mixer_.RenderS16(reinterpret_cast<int16_t*>(stream), frames);
    output->frames_ += static_cast<uint64_t>(frames);
}
