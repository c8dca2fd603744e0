#pragma once
// AudioManager: the project's audio settings (the global manager of slot 3, class 11, stored
// version 2) and the owner of the audio kit's system: it starts, configures, closes and
// restarts that system, builds the output groups every sound is routed into, selects output
// devices and tells the engine when the audio configuration changed.
//
// Map:
//   settings ........ stored fields, clamps (CheckConsistency, also in every setter)
//   life cycle ...... InitSoundSystem, SetupOutput, CloseSoundSystem, ReloadSoundSystem,
//                     AwakeFromLoad (AudioManagerStart.cpp)
//   queries ......... the running output: clock, rate, buffer, drivers, groups
//   devices ......... SelectOutputDevice, the kit's system events, the configuration-changed
//                     notice (AudioManagerDevices.cpp)
//   frame ........... Update, FixedUpdate, pending starts, pause accounting, the object lists
//                     (AudioManagerUpdate.cpp)
//   services ........ the script-filter buffer pool, effect definitions and plug-in look-up
//                     (AudioManagerServices.cpp)
//
// While m_DisableAudio is set no kit system is ever made; every query answers 0 or null.
// Main thread only, but for the kit's callbacks (AudioKitCallbacks.h).

#include "Modules/Audio/Public/AudioPluginData.h"
#include "Modules/Audio/Public/csas/AudioHandle.h"
#include "Modules/Audio/Public/sound/SoundHandle.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializeDeclaration.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class AudioListener;
class AudioMixer;
class AudioPlayableOutput;
class DSPGraph;
class AudioSource;
class GameObject;
class ISampleClip;
class IWWWStream;
class SoundManager;
struct AudioEffectInternal;
struct ScriptFilterBuffers;

// A kit output device: the 16 bytes of the kit's driver identifier.
struct DeviceId
{
    uint8_t bytes[16] = {};
    bool IsZero() const;
    bool operator==(const DeviceId& other) const;
};

// What the master unit shares with effects: the tick written by the master unit on the mixer
// thread, the rest by the main thread (the start, and rate and flags at every update) while
// effects on the mixer thread read them.
struct AudioEffectHostData
{
    enum Flags : uint32_t
    {
        kFlagUpdated = 1u << 0,
        kFlagPlayerPaused = 1u << 1
    };
    std::atomic<int32_t> sampleRate { 0 };
    uint32_t dspBufferLength = 0;
    std::atomic<uint32_t> flags { 0 };
    std::atomic<uint64_t> dspTick { 0 };
};

class AudioManager : public GlobalGameManager
{
    TRELM_DECLARE_OBJECT_CLASS(AudioManager, GlobalGameManager)
    TRELM_DECLARE_SERIALIZE(AudioManager)
public:
    explicit AudioManager(MemLabelId label);

    // ---- settings -------------------------------------------------------------------------
    void Reset() override;
    // Volume 0..1, rolloff and doppler 0..10, speaker mode 1..7, rate 0..96000, buffer sizes
    // 0..8192, virtual voices 1..4095, real voices 1..255 (NaN volumes and scales become 0).
    void CheckConsistency() override;
    // Starts the kit system when none runs, rebuilds it when a setting it was built with
    // changed, then applies volume and 3-D settings. Nothing when audio is disabled or the
    // stored settings could not be read.
    void AwakeFromLoad(int mode) override;
    void CleanupOnUnregister() override;
    // False when the stored record could not be read whole (the manager then starts nothing).
    bool IsLoadAccepted() const override { return !m_ReadFailed; }

    bool IsAudioDisabled() const { return m_DisableAudio; }
    // Each setter stores the clamped value (a NaN or infinite one is refused with a warning);
    // AwakeFromLoad applies it.
    void SetVolume(float volume);
    void SetRolloffScale(float scale);
    void SetDopplerFactor(float factor);
    void SetSpeakerMode(int32_t mode);
    void SetSampleRate(int32_t rate);
    void SetDSPBufferSize(int32_t frames);
    void SetRequestedDSPBufferSize(int32_t frames);
    void SetVirtualVoiceCount(int32_t count);
    void SetRealVoiceCount(int32_t count);
    void SetDisableAudio(bool disabled);

    // ---- life cycle -----------------------------------------------------------------------
    // Output type 0 is the automatic choice: the "audio-output" boot option, else the
    // platform's device. False when no system runs afterwards.
    bool InitSoundSystem(int32_t outputType);
    // Releases everything built on the system and closes it; the system object stays.
    void CloseSoundSystem();
    // Close, start again, bring every audio object back, then the configuration notice.
    void ReloadSoundSystem();
    // Moves reverb units under the master's target (reverb zones call it).
    void RerouteReverbDSP();

    // ---- queries (0 or null while closed or disabled) -------------------------------------
    AudioKit::System* GetFMODSystem() const { return m_FMODSystem; }
    AudioKit::ChannelGroup GetChannelGroup_FMODMaster() const { return m_ChannelGroup_FMODMaster; }
    AudioKit::ChannelGroup GetChannelGroup_FX_IgnoreVolume() const { return m_ChannelGroup_FX_IgnoreVolume; }
    AudioKit::ChannelGroup GetChannelGroup_FX_UseVolume() const { return m_ChannelGroup_FX_UseVolume; }
    AudioKit::ChannelGroup GetChannelGroup_NoFX_IgnoreVolume() const { return m_ChannelGroup_NoFX_IgnoreVolume; }
    AudioKit::ChannelGroup GetChannelGroup_NoFX_UseVolume() const { return m_ChannelGroup_NoFX_UseVolume; }
    // Where a mixer without an output group plays: the group of sources with listener effects
    // and volume.
    AudioKit::ChannelGroup GetMixerTargetGroup() const { return m_ChannelGroup_FX_UseVolume; }
    // Output frames mixed so far.
    uint64_t GetDSPClock() const;
    int GetOutputSampleRate() const;
    int GetDSPBufferSize() const;
    int GetNumOutputDrivers() const;
    // Of the speaker mode in force: modes 1..6 give 1, 2, 4, 5, 6, 8; any other, or no
    // system, 2.
    int GetOutputChannelCount() const;
    float GetVolume() const { return m_ActiveVolume; }
    bool IsRunningOnEmulatedOutput() const { return m_EmulatedOutput; }
    const AudioEffectHostData& GetEffectHostData() const { return m_HostData; }
    AudioEffectHostData& GetEffectHostData() { return m_HostData; }
    // Main thread: another thread gets an error and null.
    SoundManager* GetSoundManager() const;
    // The sound of a clip made from a download stream, opened through the stream's file hooks
    // (format, frequency and channels only for raw data); null when the kit refuses it.
    SoundHandle::Instance* CreateStreamSound(IWWWStream* stream, int32_t soundType, int32_t format, int32_t frequency, int32_t channels,
        bool streamed, bool compressed, ISampleClip* clip);
    // Counts the kit system's closes: a sound made under an older count was freed with its system.
    // Main thread (the loading thread reads it through LoadingThreadSounds).
    uint32_t GetSoundSystemGeneration() const { return m_SoundSystemGeneration; }

    // The sound manager as the loading thread may use it: held while a clip makes its sound
    // (SoundManager::LoadFMODSound only), so a close waits for the sounds in the making and no
    // sound is made on a system that is closing. Get() is null while closed or disabled.
    class LoadingThreadSounds
    {
    public:
        explicit LoadingThreadSounds(const AudioManager& audio);
        ~LoadingThreadSounds();
        LoadingThreadSounds(const LoadingThreadSounds&) = delete;
        LoadingThreadSounds& operator=(const LoadingThreadSounds&) = delete;
        SoundManager* Get() const { return m_Sounds; }
        uint32_t GetGeneration() const { return m_Generation; }

    private:
        const AudioManager& m_Audio;
        SoundManager* m_Sounds;
        uint32_t m_Generation;
    };

    // ---- frame update, pause and object lists (AudioManagerUpdate.cpp) ----------------------
    // Mixers, pending starts, listeners and sources, host data, the kit's update, a headless WAV
    // output's share of the frame (mixed on the frame clock), a requested reload, the configuration notice; then the sound manager's update. Nothing without a system.
    // playerPaused: the player's pause state, copied into the effects' host data; the frame's
    // scaled and unscaled times (seconds) advance the mixers' snapshot transitions.
    void Update(bool playerPaused = false, float deltaTime = 0.0f, float unscaledDeltaTime = 0.0f);
    // On the frame clock: the output's frames due now, mixed outside a frame (a paused player
    // runs none); nothing otherwise.
    void MixDueFrames();
    // False for a real-time output under a headless run's fixed clock: what is queued for it
    // against the engine's time (a movie's sound) would outrun it.
    bool IsOutputOnEngineClock() const { return m_OutputOnEngineClock; }
    // The fixed-step update of every listener, then of every active source.
    void FixedUpdate();
    // A value already in force does nothing.
    void SetScriptPause(bool paused);
    void SetApplicationPause(bool paused);
    bool GetScriptPause() const { return m_ScriptPaused; }
    bool GetApplicationPause() const { return m_ApplicationPaused; }
    // One interval at a time: opens at the first pause flag, closes when both are clear.
    void UpdatePauseAccounting();
    // DSP ticks spent paused, closed intervals only.
    uint64_t GetPausedDSPTicks() const { return m_PausedDSPTicks; }
    void ProcessPendingStarts();
    // Linking puts a node at the front (unlinking it first); walks visit in linking order.
    void AddActiveSource(ListNode<AudioSource>& node);
    void AddPendingStart(ListNode<AudioSource>& node);
    void AddListener(ListNode<AudioListener>& node);
    // Unlinks the node first.
    void AddMixer(ListNode<AudioMixer>& node);
    // Audio playable outputs, while they exist: released before the system closes or restarts.
    void AddPlayableOutput(ListNode<AudioPlayableOutput>& node);
    void RemoveListener(ListNode<AudioListener>& node);
    // The listener added last, or null; HasListener also counts a node without an owner.
    bool HasListener() const { return !m_Listeners.empty(); }
    AudioListener* GetFirstListener() const;
    // 1 (fixed step) when the game object or an ancestor carries a 3-D rigid body, else 2.
    static int GetVelocityUpdateMode(const GameObject& gameObject);

    // ---- services (AudioManagerServices.cpp) ----------------------------------------------
    // The script filters' managed buffers, made on first use; main thread (see the struct).
    ScriptFilterBuffers& GetScriptFilterBuffers();
    dynamic_array<AudioEffectInternal*>& GetEffectDefinitions();
    // The definition named by m_SpatializerPlugin / m_AmbisonicDecoderPlugin; an empty name
    // never matches.
    const AudioEffectInternal* FindSpatializerDefinition();
    const AudioEffectInternal* FindAmbisonicDecoderDefinition(uint32_t kind);

    // ---- devices and notifications --------------------------------------------------------
    // Null or all-zero selects the default device. False for an unknown identifier or a device
    // that does not start (the previous one is selected again).
    bool SelectOutputDevice(const DeviceId* id);
    void SetRequestedOutputDevice(const DeviceId* id);
    const DeviceId& GetRequestedOutputDevice() const { return m_RequestedDevice; }
    const DeviceId& GetCurrentOutputDevice() const { return m_CurrentDevice; }
    // Delivers a due notice: the engine's callback list, then the script side. A third nested
    // notice is refused.
    void NotifyConfigurationChanged();
    // The kit's system events (on the thread of the kit call that raised them).
    AudioKit::Result OnSystemCallback(AudioKit::System* system, int32_t type, void* data1, void* data2);
    // The engine's DSP graph for this output (Modules/Audio/Public/csas): made at the start for
    // the output's format and kept across a reload; its block is mixed into every kit block
    // (system events 12 and 13) and its events are processed at every update.
    AudioHandle GetDSPGraph() const { return m_DSPGraph; }
    // Re-initialises the graph handle names to the running output's format, or makes one there
    // when the handle is not valid; a valid handle is left alone with onlyWhenMissing.
    void ConfigureDSPGraph(AudioHandle& graph, bool onlyWhenMissing);
    // The kit's mixer thread, around each block (system events 12 and 13).
    void BeginGraphMix(uint32_t frames);
    void ReadGraphMix(float* block, uint32_t frames);

    // The internal output recorder made for the renderer output plug-in at each start; empty
    // while closed. Main thread.
    AudioKit::OutputRecorder GetOutputRecorder() const { return m_Recorder; }

    // Set by a device failure; the next update rebuilds the system.
    bool IsResetRequested() const { return m_ResetRequested; }
    void ClearResetRequest() { m_ResetRequested = false; }

    // The stored settings, read by sources and the module interface.
    float m_Volume;
    float m_RolloffScale;
    float m_DopplerFactor;
    int32_t m_DefaultSpeakerMode;
    int32_t m_SampleRate;
    int32_t m_DSPBufferSize;
    int32_t m_VirtualVoiceCount;
    int32_t m_RealVoiceCount;
    core::string m_SpatializerPlugin;
    core::string m_AmbisonicDecoderPlugin;
    bool m_DisableAudio;
    bool m_VirtualizeEffects;
    int32_t m_RequestedDSPBufferSize;
    // The listener-level block of spatializers without their own: its listener matrix is the
    // front listener's.
    SpatializerData m_ListenerData;

protected:
    ~AudioManager() override;

private:
    void SetDefaultValues();
    void CleanupObjectLists();
    bool AcceptFinite(float value, const char* setting) const;
    // Each source of the active list still in it when its turn comes; false when an update
    // destroyed the manager.
    bool UpdateActiveSources(void (AudioSource::*update)());
    // The same for the listener list; false when a call destroyed the manager.
    template<class Call>
    bool ForEachListener(Call call);
    bool UpdateListeners(void (AudioListener::*update)());
    // Each listener of the list re-applies its filters (after a reload).
    void ApplyListenerFilters();
    void CleanupServices();
    void DestroyDSPGraph();
    // m_DSPGraph and the graph the mixer thread mixes.
    void SetDSPGraph(const AudioHandle& graph);
    bool SetupOutput(bool forceDriverRate, int32_t outputType);
    bool SetupSampleRate(bool forceDriverRate, int driverRate);
    bool CreateMasterUnitAndGroups();
    void ReleaseSystemObject();
    bool CheckResult(AudioKit::Result result, const char* step, int line) const;
    // Main thread: what LoadingThreadSounds hands out (null while disabled); closing counts one more generation.
    void PublishForLoadingThread(bool closing);

    // Run-time state.
    float m_ActiveVolume;
    AudioKit::System* m_FMODSystem;
    AudioKit::ChannelGroup m_ChannelGroup_FMODMaster;
    AudioKit::ChannelGroup m_ChannelGroup_FX_IgnoreVolume;
    AudioKit::ChannelGroup m_ChannelGroup_FX_UseVolume;
    AudioKit::ChannelGroup m_ChannelGroup_NoFX_IgnoreVolume;
    AudioKit::ChannelGroup m_ChannelGroup_NoFX_UseVolume;
    AudioKit::Dsp m_MasterDSP;
    uint32_t m_DriverCaps;
    int32_t m_DriverSpeakerMode;
    int32_t m_LastRequestedDSPBufferSize;
    int32_t m_ActiveSpeakerMode;
    int32_t m_ActiveSampleRate;
    int32_t m_ActiveDSPBufferSize;
    int32_t m_ActiveVirtualVoices;
    int32_t m_ActiveRealVoices;
    uint32_t m_DefaultDSPBufferLength;
    SoundManager* m_SoundManager;
    // The loading thread reads these two only under m_LoadingThreadLock; the main thread
    // writes them only under it.
    mutable ReadWriteLock m_LoadingThreadLock;
    SoundManager* m_LoadingThreadSounds;
    uint32_t m_SoundSystemGeneration;
    bool m_ConfigChangedPending;
    bool m_DeviceWasChanged;
    bool m_ResetRequested;
    int32_t m_NotifyDepth;
    DeviceId m_RequestedDevice;
    DeviceId m_CurrentDevice;
    bool m_EmulatedOutput;
    // A headless WAV output: each frame's update mixes the samples of the platform clock's advance
    // since the output started (the host's fixed frame clock headless), so sound keeps pace with
    // game time and identical runs write identical files.
    bool m_MixesOnFrameClock;
    // The output takes its frames as the engine's clock runs: mixed on the frame clock, pumped by
    // its caller (memory), or in real time in an interactive session (whose clock is real).
    bool m_OutputOnEngineClock;
    double m_FrameClockStart;    // platform clock seconds when the output started
    uint64_t m_FrameClockMixed;  // sample frames mixed since then
    uint32_t m_RendererOutputHandle;
    AudioKit::OutputRecorder m_Recorder;
    int32_t m_RecorderSettings[2] = {1, 1};
    // The graph and its block between events 12 and 13 (the kit's mixer thread; the main thread
    // changes the handle only while no system runs). The block is read into m_GraphMix and added
    // to the kit's block.
    AudioHandle m_DSPGraph;
    // The graph the mixer thread mixes (m_DSPGraph's while it is valid), published after
    // m_GraphMix is sized for it.
    std::atomic<DSPGraph*> m_MixedGraph;
    bool m_GraphMixBegun;
    dynamic_array<float> m_GraphMix;
    bool m_ReadFailed;
    AudioEffectHostData m_HostData;

    // Frame update and pause (AudioManagerUpdate.cpp).
    // On the frame clock: this frame's share of samples mixed into the WAV output.
    void MixFrameShare();
    List<AudioSource> m_ActiveSources;
    List<AudioSource> m_PendingStarts;
    List<AudioListener> m_Listeners;
    List<AudioMixer> m_Mixers;
    List<AudioPlayableOutput> m_PlayableOutputs;
    // Each playable output's release walk (CloseSoundSystem).
    void ReleasePlayableOutputs();
    bool m_ScriptPaused;
    bool m_ApplicationPaused;
    uint64_t m_PausedDSPTicks;
    uint64_t m_PauseStartClock;
    bool m_PauseIntervalOpen;

    // Services (AudioManagerServices.cpp).
    ScriptFilterBuffers* m_ScriptFilterBuffers;
    dynamic_array<AudioEffectInternal*> m_EffectDefinitions;
};

// Settings as the loader makes them: reset, not awoken, so nothing starts (tools and tests).
// Destroy with Object::DestroyObject.
AudioManager* NewUnstartedAudioManager();

// Manager slot 3; null before the settings load (and in builds without audio).
AudioManager* GetAudioManagerPtr();
