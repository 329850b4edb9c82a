#include "framework/audio/MciDevice.h"

#include "framework/Path.h"
#include "framework/audio/MidiFile.h"
#include "framework/audio/MidiSynth.h"
#include "framework/audio/Mixer.h"
#include "framework/audio/TaskThread.h"
#include "framework/audio/WaveFile.h"

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

TaskThread& Notices()
{
    // Never destroyed: a notice may still be raised while the program exits.
    static TaskThread* thread = [] {
        auto* t = new TaskThread;
        t->Start();
        return t;
    }();
    return *thread;
}

void PostNotice(const MciNotify& notify, uint32_t deviceId)
{
    Notices().Post([notify, deviceId] { notify(MCI_NOTIFY_SUCCESSFUL, deviceId); });
}

class Device {
public:
    virtual ~Device() = default;
    virtual uint32_t Play(bool fromCurrent, uint32_t fromMs, const MciNotify* notify, uint32_t id) = 0;
    virtual void Stop() = 0;
    virtual void SeekToStart() = 0;
    virtual void Pause() = 0;
    virtual bool Playing() = 0;
};

class WaveDevice : public Device {
public:
    explicit WaveDevice(std::shared_ptr<const PcmSound> sound) : sound_(std::move(sound)) {}
    ~WaveDevice() override { Stop(); }

    uint32_t Play(bool fromCurrent, uint32_t fromMs, const MciNotify* notify, uint32_t id) override
    {
        int64_t frame = fromCurrent ? CurrentFrame() : static_cast<int64_t>(fromMs) * sound_->rate / 1000;
        Stop();
        VoiceParams params;
        params.startFrame = frame;
        if (notify && *notify) {
            MciNotify target = *notify;
            params.onEnd = [target, id] { PostNotice(target, id); };
        }
        voice_ = TheMixer().PlayVoice(sound_, params);
        frame_ = frame;
        return 0;
    }
    void Stop() override
    {
        frame_ = CurrentFrame();
        if (voice_)
            TheMixer().StopVoice(voice_);
        voice_ = 0;
    }
    void SeekToStart() override
    {
        Stop();
        frame_ = 0;
    }
    void Pause() override { Stop(); }
    bool Playing() override { return voice_ && TheMixer().VoicePlaying(voice_); }

private:
    int64_t CurrentFrame() const
    {
        int64_t frame = voice_ ? TheMixer().VoiceFrame(voice_) : -1;
        return frame >= 0 ? frame : (voice_ ? sound_->Frames() : frame_);
    }

    std::shared_ptr<const PcmSound> sound_;
    int32_t voice_ = 0;
    int64_t frame_ = 0;
};

// Plays the merged track of a MIDI file; every event's time is worked out in frames.
class SequencerDevice : public Device, private IMidiSequence {
public:
    explicit SequencerDevice(const cMidiFile& file) : image_(file.Image()) { BuildTimes(file.Division()); }
    ~SequencerDevice() override
    {
        MidiOutput& output = MidiOutput::Instance();
        std::lock_guard lock(output.Lock());
        output.DetachLocked(this);
        if (running_ || startPending_)
            if (IMidiSynth* synth = output.SynthLocked())
                synth->NotesOff();
    }

    bool Attach(std::string& error)
    {
        MidiOutput& output = MidiOutput::Instance();
        if (!output.Acquire(error))
            return false;
        std::lock_guard lock(output.Lock());
        output.AttachLocked(this);
        return true;
    }

    uint32_t Play(bool fromCurrent, uint32_t fromMs, const MciNotify* notify, uint32_t id) override
    {
        MidiOutput& output = MidiOutput::Instance();
        std::lock_guard lock(output.Lock());
        IMidiSynth* synth = output.SynthLocked();
        if (!synth)
            return MCIERR_INVALID_DEVICE_ID;
        if (!fromCurrent) {
            clock_ = static_cast<double>(fromMs) * kMixRate / 1000.0;
            next_ = 0;
            // Settings before the start point are sent at once; notes are not.
            while (next_ < events_.size() && events_[next_].frame < clock_) {
                const uint8_t* e = image_.data() + events_[next_].offset;
                if (e[0] >= 0xA0 && e[0] < 0xF0)
                    Send(*synth, events_[next_]);
                ++next_;
            }
        }
        notify_ = notify ? *notify : MciNotify();
        id_ = id;
        running_ = false;
        startPending_ = true;
        return 0;
    }
    void Stop() override
    {
        MidiOutput& output = MidiOutput::Instance();
        std::lock_guard lock(output.Lock());
        running_ = startPending_ = false;
        notify_ = nullptr;
        if (IMidiSynth* synth = output.SynthLocked())
            synth->NotesOff();
    }
    void SeekToStart() override
    {
        Stop();
        std::lock_guard lock(MidiOutput::Instance().Lock());
        clock_ = 0.0;
        next_ = 0;
    }
    void Pause() override { Stop(); }
    bool Playing() override
    {
        std::lock_guard lock(MidiOutput::Instance().Lock());
        return running_ || startPending_;
    }

private:
    struct Event {
        double frame;
        uint32_t offset; // of the status byte in the image
        uint32_t length;
    };

    void BuildTimes(uint16_t division)
    {
        const uint8_t* data = image_.data();
        const size_t end = image_.size();
        size_t pos = kMidiImageHeaderSize;
        double frame = 0.0;
        double tempo = 500000.0;
        while (pos < end) {
            int count = 0;
            uint32_t delta = cMidiFile::ReadVarLen(data + pos, end - pos, count);
            if (count == 0 || pos + count >= end)
                break;
            pos += count;
            size_t length = 0;
            if (!MidiEventDataLength(data[pos], data + pos + 1, end - pos - 1, length))
                break;
            frame += delta * FramesPerTick(division, tempo);
            events_.push_back({frame, static_cast<uint32_t>(pos), static_cast<uint32_t>(1 + length)});
            if (data[pos] == 0xFF && data[pos + 1] == 0x51 && length == 5)
                tempo = (data[pos + 3] << 16) | (data[pos + 4] << 8) | data[pos + 5];
            pos += 1 + length;
        }
    }

    static double FramesPerTick(uint16_t division, double tempo)
    {
        if (division & 0x8000) {
            int fps = -static_cast<int8_t>(division >> 8);
            double rate = fps == 29 ? 29.97 : fps;
            double ticks = rate * (division & 0xFF);
            return ticks > 0.0 ? kMixRate / ticks : 0.0;
        }
        return division ? kMixRate * tempo / 1e6 / division : 0.0;
    }

    void Send(IMidiSynth& synth, const Event& event)
    {
        const uint8_t* e = image_.data() + event.offset;
        if (e[0] == 0xF0) {
            int count = 0;
            uint32_t n = cMidiFile::ReadVarLen(e + 1, event.length - 1, count);
            std::vector<uint8_t> message(1 + n);
            message[0] = 0xF0;
            std::memcpy(message.data() + 1, e + 1 + count, n);
            synth.LongMessage(message.data(), message.size());
        } else if (e[0] < 0xF0) {
            uint32_t word = e[0] | (e[1] << 8) | (event.length > 2 ? e[2] << 16 : 0);
            synth.ShortMessage(word);
        }
    }

    void BeginBlock() override
    {
        if (startPending_) {
            startPending_ = false;
            running_ = true;
        }
    }
    int64_t FramesToNextEvent() override
    {
        if (!running_ || next_ >= events_.size())
            return kNever;
        double wait = events_[next_].frame - clock_;
        return wait <= 0.0 ? 0 : static_cast<int64_t>(std::ceil(wait));
    }
    void Advance(int frames, IMidiSynth& synth) override
    {
        if (!running_)
            return;
        clock_ += frames;
        while (next_ < events_.size() && events_[next_].frame <= clock_)
            Send(synth, events_[next_++]);
        if (next_ >= events_.size()) {
            running_ = false;
            if (notify_)
                PostNotice(notify_, id_);
            notify_ = nullptr;
        }
    }

    std::vector<uint8_t> image_;
    std::vector<Event> events_;
    size_t next_ = 0;
    double clock_ = 0.0;
    bool running_ = false;
    bool startPending_ = false;
    MciNotify notify_;
    uint32_t id_ = 0;
};

std::mutex g_devicesLock;
std::map<uint32_t, std::shared_ptr<Device>> g_devices;
uint32_t g_nextId = 1;

std::shared_ptr<Device> Find(uint32_t id)
{
    std::lock_guard lock(g_devicesLock);
    auto it = g_devices.find(id);
    return it == g_devices.end() ? nullptr : it->second;
}

uint32_t Apply(uint32_t id, void (Device::*operation)())
{
    auto device = Find(id);
    if (!device)
        return MCIERR_INVALID_DEVICE_ID;
    ((*device).*operation)();
    return 0;
}

} // namespace

uint32_t MciOpenDevice(MCI_OPEN_PARMS& parms)
{
    parms.wDeviceID = 0;
    if (!parms.lpstrDeviceType || !parms.lpstrElementName)
        return MCIERR_INVALID_DEVICE_NAME;
    std::shared_ptr<Device> device;
    if (std::strcmp(parms.lpstrDeviceType, "waveaudio") == 0) {
        auto sound = std::make_shared<PcmSound>();
        WaveFormat format;
        std::string error;
        if (!ReadWave(parms.lpstrElementName, format, *sound, error))
            return MCIERR_INVALID_FILE;
        device = std::make_shared<WaveDevice>(std::move(sound));
    } else if (std::strcmp(parms.lpstrDeviceType, "sequencer") == 0) {
        if (ResolveProjectFile(parms.lpstrElementName).empty())
            return MCIERR_INVALID_FILE;
        cMidiFile file(parms.lpstrElementName);
        if (!file.HasImage())
            return MCIERR_INVALID_FILE;
        auto sequencer = std::make_shared<SequencerDevice>(file);
        std::string error;
        if (!sequencer->Attach(error))
            return MCIERR_INVALID_DEVICE_NAME;
        device = std::move(sequencer);
    } else {
        return MCIERR_INVALID_DEVICE_NAME;
    }
    std::lock_guard lock(g_devicesLock);
    parms.wDeviceID = g_nextId++;
    if (g_nextId == 0)
        g_nextId = 1;
    g_devices[parms.wDeviceID] = std::move(device);
    return 0;
}

uint32_t MciCloseDevice(uint32_t deviceId)
{
    std::shared_ptr<Device> device;
    {
        std::lock_guard lock(g_devicesLock);
        auto it = g_devices.find(deviceId);
        if (it == g_devices.end())
            return MCIERR_INVALID_DEVICE_ID;
        device = std::move(it->second);
        g_devices.erase(it);
    }
    device->Stop();
    return 0;
}

uint32_t MciPlayDevice(uint32_t deviceId, bool fromCurrent, uint32_t fromMs, const MciNotify* notify)
{
    auto device = Find(deviceId);
    return device ? device->Play(fromCurrent, fromMs, notify, deviceId) : MCIERR_INVALID_DEVICE_ID;
}

uint32_t MciStopDevice(uint32_t deviceId)
{
    return Apply(deviceId, &Device::Stop);
}

uint32_t MciSeekDeviceToStart(uint32_t deviceId)
{
    return Apply(deviceId, &Device::SeekToStart);
}

uint32_t MciPauseDevice(uint32_t deviceId)
{
    return Apply(deviceId, &Device::Pause);
}

bool MciDevicePlaying(uint32_t deviceId)
{
    auto device = Find(deviceId);
    return device && device->Playing();
}

void MciWaitNotices()
{
    Notices().WaitIdle();
}
