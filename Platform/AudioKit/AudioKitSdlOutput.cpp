/*
 * Plays the mixer's output through SDL and lists the playback devices SDL knows. Drivers are
 * numbered with 0 as the default device and n as SDL's device n - 1, both in the listing functions
 * and when an output is opened. Once started, an output is driven by SDL: its callback asks the
 * mixer for each block. Changes of the device list are found by comparing hashes of the device
 * names, starting from the one taken in Start.
 */
#include "Platform/AudioKit/AudioKitSdlOutput.h"

#include "Platform/AudioKit/AudioKitInternal.h"
#include "Platform/AudioKit/AudioKitTestHooks.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>

namespace AudioKit
{
namespace
{
// SDL's audio subsystem is reference counted: each user holds one count while it needs it.
class SdlAudioScope
{
public:
    // The outcome is kept because only a successful init adds a count; giving one back after a
    // failure would take another user's.
    SdlAudioScope() : m_Ok(SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {}
    ~SdlAudioScope()
    {
        if (m_Ok)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    bool Ok() const { return m_Ok; }

private:
    bool m_Ok;
};

// SdlDriverInfo also derives the default driver's id from this text, so rewording it can change
// that id.
const char* const kDefaultDeviceName = "Default output device";

// Folds the names, in list order, into one number, so that a renamed or reordered device normally
// shows as well as an added one.
uint64_t DeviceListHash()
{
    uint64_t hash = 0xcbf29ce484222325ull;
    int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i)
        if (const char* name = SDL_GetAudioDeviceName(i, 0))
            for (const char* p = name; *p != '\0'; ++p)
                hash = (hash ^ uint8_t(*p)) * 0x100000001b3ull;
    // A count of -1 (no list available) skips the loop and is mixed in as 0, giving the same hash
    // each time.
    return hash ^ uint64_t(count < 0 ? 0 : count);
}

class SdlOutput final : public Output
{
public:
    SdlOutput(SystemState& system, int driver) : m_System(system), m_Driver(driver) {}
    // The body runs before the members are destroyed, so the device is closed while m_Scope still
    // holds the audio subsystem.
    ~SdlOutput() override { Stop(); }

    // On failure m_Device stays 0. It has room for one device, so a running output needs Stop
    // before another Start.
    Result Start() override
    {
        if (!m_Scope.Ok())
            return ResultOutputInit;
        // A null name makes SDL open its default device.
        const char* name = nullptr;
        if (m_Driver > 0)
        {
            name = SDL_GetAudioDeviceName(m_Driver - 1, 0);
            if (name == nullptr)
                return ResultOutputDriver;
        }
        SDL_AudioSpec want = {};
        want.freq = m_System.sampleRate;
        want.format = AUDIO_F32SYS;
        want.channels = uint8_t(m_System.outputChannels);
        // Counted in sample frames, not bytes, and the field has 16 bits: a block length above
        // 65535 would be cut.
        want.samples = uint16_t(m_System.blockLength);
        want.callback = &SdlOutput::Callback;
        want.userdata = this;
        SDL_AudioSpec have = {};
        // No changes allowed: SDL converts to what the device takes, the mixer keeps its format.
        m_Device = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
        if (m_Device == 0)
            return ResultOutputInit;
        // Without this first hash, the first poll would compare against 0 and report a change.
        m_DeviceHash = DeviceListHash();
        m_LastPoll = std::chrono::steady_clock::now();
        // SDL opens devices paused; callbacks begin only here, after the fields are set.
        SDL_PauseAudioDevice(m_Device, 0);
        return ResultOk;
    }

    void Stop() override
    {
        // Closing waits for a running callback: no block is mixed afterwards.
        if (m_Device != 0)
            SDL_CloseAudioDevice(m_Device);
        // Clearing the id makes a second Stop, such as the destructor's, do nothing.
        m_Device = 0;
    }

    bool DeviceListChanged() override
    {
        // Enumerating devices is slow on some back ends: at most once a second.
        auto now = std::chrono::steady_clock::now();
        // False here means "not looked yet": a change that lasts is reported by a later poll.
        if (now - m_LastPoll < std::chrono::seconds(1))
            return false;
        m_LastPoll = now;
        uint64_t hash = DeviceListHash();
        bool changed = hash != m_DeviceHash;
        // Storing the new hash makes each change reported once.
        m_DeviceHash = hash;
        return changed;
    }

private:
    // Runs on SDL's audio thread, so what it reaches in the system state is used alongside other
    // threads.
    static void SDLCALL Callback(void* userData, Uint8* stream, int length)
    {
        SdlOutput* self = static_cast<SdlOutput*>(userData);
        // SDL gives the length in bytes: in stereo a frame is 8 bytes, so 4096 bytes ask for 512
        // frames.
        const int frameBytes = int(sizeof(float)) * self->m_System.outputChannels;
        MixInto(self->m_System, reinterpret_cast<float*>(stream), uint32_t(length / frameBytes));
    }

    SdlAudioScope m_Scope;
    SystemState& m_System;
    int m_Driver;
    SDL_AudioDeviceID m_Device = 0;
    uint64_t m_DeviceHash = 0;
    std::chrono::steady_clock::time_point m_LastPoll;
};
} // namespace

// Each true result needs one SdlAudioLetGo; a false one took no count. While a count is held, the
// short scopes in the listing functions do not shut the subsystem down.
bool SdlAudioHold()
{
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

void SdlAudioLetGo()
{
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlDriverCount()
{
    SdlAudioScope scope;
    if (!scope.Ok())
        return 0;
    // Listing is quiet where opening is not (ALSA prints its failures): no device listed, none
    // to open, not even the default. A back end that cannot count (-1) still has its default.
    const int count = TestHooks::OutputDevicesHidden() ? 0 : SDL_GetNumAudioDevices(0);
    if (count == 0)
        return 0;
    // The default comes on top of the listed devices: 3 listed give 4 drivers, and -1 gives 1.
    return 1 + (count > 0 ? count : 0);
}

// The rate and speaker mode are written only when SDL reports a device's format; otherwise, as for
// index 0, they keep the caller's values.
bool SdlDriverInfo(int index, DriverInfo* info)
{
    SdlAudioScope scope;
    if (!scope.Ok() || index < 0)
        return false;
    const char* name = kDefaultDeviceName;
    if (index > 0)
    {
        name = SDL_GetAudioDeviceName(index - 1, 0);
        if (name == nullptr)
            return false;
    }
    std::snprintf(info->name, sizeof(info->name), "%s", name);
    // Taken from the full name, not from the copy that may have been cut to fit info->name.
    info->id = DriverIdFromName(name);
    SDL_AudioSpec spec = {};
    if (index > 0 && SDL_GetAudioDeviceSpec(index - 1, 0, &spec) == 0 && spec.freq > 0)
    {
        info->rate = spec.freq;
        // Indexed by channel count: 6 gives Speaker5Point1, while 0, 3 and 7 have no mode of their
        // own and fall back to stereo.
        static const int32_t kModes[] = {SpeakerStereo, SpeakerMono, SpeakerStereo, SpeakerStereo, SpeakerQuad,
                                         SpeakerSurround, Speaker5Point1, SpeakerStereo, Speaker7Point1};
        info->speakerMode = spec.channels <= 8 ? kModes[spec.channels] : Speaker7Point1;
    }
    return true;
}

// Opens no device: a bad driver number or a failed SDL init shows only in Start.
Output* CreateSdlOutput(SystemState& system, int driver, Result* result)
{
    Output* output = KitNew<SdlOutput>(system, driver);
    *result = output != nullptr ? ResultOk : ResultMemory;
    return output;
}
} // namespace AudioKit
