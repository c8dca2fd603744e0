#pragma once
// IAudio: what the engine asks of the audio module through its interface slot (GetIAudio; null
// while the module is not loaded, and every caller then skips audio). Each operation forwards
// to the audio manager of slot 3 and does nothing, or answers 0, false or null, without one or
// without a running kit system. Main thread.

#include <cstdint>

namespace AudioKit
{
enum Result : int32_t;
class Dsp;
}
class AudioClip;
class AudioCustomFilter;
class AudioSource;
class IWWWStream;
class MonoBehaviour;
struct DeviceId;

class IAudio
{
public:
    virtual ~IAudio() {}

    virtual void SetScriptPause(bool paused) = 0;
    // The player's pause (any state but running pauses).
    virtual void SetApplicationPause(bool paused) = 0;
    virtual void FixedUpdate() = 0;
    // The manager's frame update, then the sound manager's. playerPaused: the player's pause
    // state, which effects see in their host data; the frame's scaled and unscaled seconds, by
    // which the mixers advance their transitions.
    virtual void Update(bool playerPaused, float deltaTime, float unscaledDeltaTime) = 0;
    // Output frames mixed so far; output rate in Hz; frames per mix block.
    virtual uint64_t GetDSPClock() = 0;
    virtual int GetOutputSampleRate() = 0;
    virtual int GetDSPBufferSize() = 0;

    // Video players: the player's quit, each rendered frame, the integration of a single scene
    // load, and two the engine never calls. This engine has no video player, so none has effect.
    virtual void NotifyVideoPlayersQuit() = 0;
    virtual void NotifyVideoPlayersFrame() = 0;
    virtual void NotifyVideoPlayersSceneLoaded() = 0;
    virtual void NotifyVideoPlayersD() = 0;
    virtual void NotifyVideoPlayersE() = 0;

    // A new clip playing from the download stream; null (the object destroyed again) when the
    // stream's type cannot be played.
    virtual AudioClip* CreateStreamedClip(IWWWStream* stream, const char* url, bool streamed, bool is3D, int32_t audioType) = 0;
    // The path's extension names a known sound type other than MPEG.
    virtual bool IsURLTypeSupported(const char* path) = 0;

    // Script filters: a behaviour's filter (its unit made bypassed when audio runs), deleted by
    // DestroyCustomFilter (null is ignored). The unit into *dsp, made on first demand by
    // GetOrCreateCustomFilterDSP; false when there is none.
    virtual AudioCustomFilter* CreateCustomFilter(MonoBehaviour* behaviour) = 0;
    virtual void DestroyCustomFilter(AudioCustomFilter* filter) = 0;
    virtual bool GetOrCreateCustomFilterDSP(AudioCustomFilter* filter, AudioKit::Dsp* dsp) = 0;
    virtual bool GetCustomFilterDSP(AudioCustomFilter* filter, AudioKit::Dsp* dsp) = 0;
    // The behaviour's enabled state: a disabled filter passes its input and calls no script.
    virtual void SetCustomFilterEnabled(AudioCustomFilter* filter, bool enabled) = 0;
    // The source playing the filter in place of a clip (null: none); the filter's destruction
    // stops it.
    virtual void SetCustomFilterGeneratorSource(AudioCustomFilter* filter, AudioSource* source) = 0;
    virtual AudioKit::Result SetDSPBypass(AudioKit::Dsp& dsp, bool bypass) = 0;

    // The manager's AwakeFromLoad with the mode: applies changed settings.
    virtual void ApplySettings(int mode) = 0;
    // Null selects the default device; false without a manager.
    virtual bool SelectOutputDevice(const DeviceId* id) = 0;
    virtual void SetRequestedOutputDevice(const DeviceId* id) = 0;
    virtual int GetNumOutputDrivers() = 0;
    // True without a manager.
    virtual bool IsAudioDisabled() = 0;
};
