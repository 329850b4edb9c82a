#include "sdl/SdlAudioOutput.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <dlfcn.h>
#include <type_traits>

namespace {

constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";
// The longest the device's thread waits in a silent mixer before it hands over a block.
constexpr std::chrono::milliseconds kLongestSilentWait{1000};

// The SDL calls of this output. The library is opened when a device is first opened, so
// that a program using SDL only for sound does not load it and its libraries at start.
struct SdlCalls {
    decltype(&SDL_SetHint) SetHint = nullptr;
    decltype(&SDL_WasInit) WasInit = nullptr;
    decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
    decltype(&SDL_GetError) GetError = nullptr;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
    decltype(&SDL_TLSCleanup) TLSCleanup = nullptr;
    bool complete = false;
};

// Null when the library or one of its calls cannot be had.
const SdlCalls* Sdl()
{
    static const SdlCalls calls = [] {
        SdlCalls sdl;
        void* library = dlopen(kSdlLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return sdl;
        bool all = true;
        auto bind = [&](auto& call, const char* name) {
            call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(dlsym(library, name));
            all = all && call;
        };
        bind(sdl.SetHint, "SDL_SetHint");
        bind(sdl.WasInit, "SDL_WasInit");
        bind(sdl.InitSubSystem, "SDL_InitSubSystem");
        bind(sdl.QuitSubSystem, "SDL_QuitSubSystem");
        bind(sdl.GetError, "SDL_GetError");
        bind(sdl.OpenAudioDevice, "SDL_OpenAudioDevice");
        bind(sdl.PauseAudioDevice, "SDL_PauseAudioDevice");
        bind(sdl.CloseAudioDevice, "SDL_CloseAudioDevice");
        bind(sdl.TLSCleanup, "SDL_TLSCleanup");
        sdl.complete = all;
        return sdl;
    }();
    return calls.complete ? &calls : nullptr;
}

std::atomic<bool> g_leaveSignalsAlone{false};

} // namespace

void SdlAudioOutput::LeaveSignalsAlone()
{
    g_leaveSignalsAlone = true;
}

void SdlAudioOutput::EndThread()
{
    if (const SdlCalls* sdl = Sdl())
        sdl->TLSCleanup();
}

bool SdlAudioOutput::Open(std::string& error, int blockFrames)
{
    if (device_)
        return true;
    const SdlCalls* sdl = Sdl();
    if (!sdl) {
        error = std::string("cannot load ") + kSdlLibrary;
        return false;
    }
    if (g_leaveSignalsAlone)
        sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (!sdl->WasInit(SDL_INIT_AUDIO)) {
        if (sdl->InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = sdl->GetError();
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
    closing_ = false;
    device_ = sdl->OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        error = sdl->GetError();
        Close();
        return false;
    }
    sdl->PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioOutput::Close()
{
    // Only an opened device or subsystem needs the calls, which were had then.
    if (device_) {
        // SDL takes the device's lock to close it, which the callback holds while it waits.
        closing_ = true;
        mixer_.Wake();
        Sdl()->CloseAudioDevice(device_);
        device_ = 0;
    }
    if (initialisedAudio_) {
        Sdl()->QuitSubSystem(SDL_INIT_AUDIO);
        initialisedAudio_ = false;
    }
}

uint64_t SdlAudioOutput::FramesPlayed() const
{
    return frames_.load();
}

void SdlAudioOutput::Callback(void* self, uint8_t* stream, int length)
{
    auto* output = static_cast<SdlAudioOutput*>(self);
    output->mixer_.WaitWhileSilent(kLongestSilentWait, [output] { return output->closing_.load(); });
    const int frames = length / static_cast<int>(sizeof(int16_t) * kMixChannels);
    output->mixer_.RenderS16(reinterpret_cast<int16_t*>(stream), frames);
    output->frames_ += static_cast<uint64_t>(frames);
}
