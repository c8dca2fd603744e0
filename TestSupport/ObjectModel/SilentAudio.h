/*
 * Implements the audio interface with empty bodies and fixed zero, false or null answers, so a
 * test can run code that calls audio without any sound output. It keeps no state: a setter changes
 * nothing that a later getter returns.
 */
#pragma once
// An audio module that hears nothing and answers 0 or false: tests derive from it and override
// only what they look at (header only, so a test needs no audio library to use it).
#include "Runtime/Interfaces/IAudio.h"

class SilentAudio : public IAudio
{
public:
    void SetScriptPause(bool) override {}
    void SetApplicationPause(bool) override {}
    void FixedUpdate() override {}
    void Update(bool, float, float) override {}
    // The clock stands still at 0, so a test of code that waits for it to advance needs an
    // override.
    uint64_t GetDSPClock() override { return 0; }
    // A rate of 0 is no usable divisor; a test whose code divides by it has to override this.
    int GetOutputSampleRate() override { return 0; }
    int GetDSPBufferSize() override { return 0; }
    void NotifyVideoPlayersQuit() override {}
    void NotifyVideoPlayersFrame() override {}
    void NotifyVideoPlayersSceneLoaded() override {}
    void NotifyVideoPlayersD() override {}
    void NotifyVideoPlayersE() override {}
    AudioClip* CreateStreamedClip(IWWWStream*, const char*, bool, bool, int32_t) override { return nullptr; }
    bool IsURLTypeSupported(const char*) override { return false; }
    AudioCustomFilter* CreateCustomFilter(MonoBehaviour*) override { return nullptr; }
    void DestroyCustomFilter(AudioCustomFilter*) override {}
    bool GetOrCreateCustomFilterDSP(AudioCustomFilter*, AudioKit::Dsp*) override { return false; }
    bool GetCustomFilterDSP(AudioCustomFilter*, AudioKit::Dsp*) override { return false; }
    void SetCustomFilterEnabled(AudioCustomFilter*, bool) override {}
    void SetCustomFilterGeneratorSource(AudioCustomFilter*, AudioSource*) override {}
    AudioKit::Result SetDSPBypass(AudioKit::Dsp&, bool) override { return AudioKit::Result(0); }
    void ApplySettings(int) override {}
    bool SelectOutputDevice(const DeviceId*) override { return false; }
    void SetRequestedOutputDevice(const DeviceId*) override {}
    int GetNumOutputDrivers() override { return 0; }
    // Audio counts as enabled here, so code that asks first does not take its path for disabled
    // audio.
    bool IsAudioDisabled() override { return false; }
};
