#pragma once
#include <cstdint>
#include <functional>

// A small stand-in for the system's media control devices: "waveaudio" plays a RIFF
// WAVE file as a mixer voice, "sequencer" a Standard MIDI File on the shared
// synthesiser. Positions are in milliseconds.

struct MCI_OPEN_PARMS {
    uintptr_t dwCallback = 0;
    uint32_t wDeviceID = 0;
    const char* lpstrDeviceType = nullptr;
    const char* lpstrElementName = nullptr;
    const char* lpstrAlias = nullptr;
};

constexpr uint32_t MCIERR_INVALID_DEVICE_ID = 257;
constexpr uint32_t MCIERR_FILE_NOT_FOUND = 275;
constexpr uint32_t MCIERR_INVALID_DEVICE_NAME = 263;
constexpr uint32_t MCIERR_INVALID_FILE = 296;

constexpr uint32_t MCI_NOTIFY_SUCCESSFUL = 1;

// Receives the end notice of a play with notify: flags and the device id. It is called
// on the sound notice thread; a window posts it on to its own thread.
using MciNotify = std::function<void(uint32_t flags, uint32_t deviceId)>;

uint32_t MciOpenDevice(MCI_OPEN_PARMS& parms); // device type and element given
uint32_t MciCloseDevice(uint32_t deviceId);
// Plays from `fromMs`, or from where the device stands when `fromCurrent` is set.
uint32_t MciPlayDevice(uint32_t deviceId, bool fromCurrent, uint32_t fromMs, const MciNotify* notify);
uint32_t MciStopDevice(uint32_t deviceId);
uint32_t MciSeekDeviceToStart(uint32_t deviceId);
uint32_t MciPauseDevice(uint32_t deviceId);
bool MciDevicePlaying(uint32_t deviceId);
// Waits until every end notice raised so far has been delivered.
void MciWaitNotices();
