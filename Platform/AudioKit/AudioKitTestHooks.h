#pragma once
// Test hooks of the audio kit: conditions a test cannot make with a real device (a refused
// rate, an output that does not start, a changing device list) and a log of the system's
// set-up calls. Process-wide, any thread; Reset gives the kit its own behaviour back. Nothing
// but tests calls these.
#include "Platform/AudioKit/AudioKitTypes.h"

#include <string>
#include <vector>

namespace AudioKit::TestHooks
{
// A driver of the memory output in place of its one "Memory" driver.
struct TestDriver
{
    std::string name;
    int rate = 48000;
    int32_t speakerMode = SpeakerStereo;
    bool failsToStart = false; // Init or SetDriver on it answers ResultOutputInit
};

void Reset();

// While on, each set-up call of a system (create, output, driver, speaker mode, DSP buffer,
// software format and channels, callbacks, file system, plug-ins, init, close, release) and
// each channel setter and each play (PlaySound, PlayDSP, with the paused flag) adds one line, such as
// "SetDSPBufferSize 512 4" or "Channel.SetMute 1". TakeCallLog returns the lines and empties it.
void SetCallLogging(bool on);
std::vector<std::string> TakeCallLog();

// SetSoftwareFormat with this rate answers ResultInvalidParam (0: none refused).
void RefuseSampleRate(int rate);
// Init with this output type answers ResultOutputInit (every listed type fails).
void FailOutputInit(int32_t outputType, bool fail);
// SDL lists no output device (a machine without sound hardware).
void HideOutputDevices(bool hide);
// The memory output's drivers (empty: its own single driver); the next Update of every system
// reports a device-list change (system callback 0).
void SetMemoryDrivers(const std::vector<TestDriver>& drivers);
// How often a stream loader went to wait with nothing to do, every system's together.
uint64_t LoaderIdleWaits();

// ---- what the kit asks (its own files) ----------------------------------------------------
void LogCall(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool IsSampleRateRefused(int rate);
bool IsOutputInitFailing(int32_t outputType);
bool OutputDevicesHidden();
bool DriverFailsToStart(int32_t outputType, int driver);
// The driver count and record of the memory output while drivers are set; false otherwise.
bool MemoryDriverCount(int* count);
bool MemoryDriverInfo(int index, char* name, int nameLength, int* rate, int32_t* speakerMode);
// True once per system state after SetMemoryDrivers (keyed by the state's address).
bool TakeDeviceListChange(const void* system);
// A loader goes to wait with nothing to do.
void CountLoaderIdleWait();
} // namespace AudioKit::TestHooks
