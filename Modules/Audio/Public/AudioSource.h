#pragma once
// AudioSource (class 82): the component that plays clips. Its channels play into its private
// dry group, under its wet group that carries the filter units, under one of the audio
// manager's four output groups or the kit group of its output mixer group. Play queues the paused main
// channel as a pending start which the manager's next update starts (at once, or on the DSP
// clock); one-shots start unpaused at once and survive Stop(false).
//
// Map:
//   life ........... construction, awake, enable/disable, clean-up (AudioSource.cpp)
//   playback ....... Play, PlayOneShot, AddChannel, Stop, Pause, IsPlaying, SetPitch, the pause
//                    state (AudioSourcePlayback.cpp)
//   routing ........ private groups, output routing, the filter chain (AudioSourceRouting.cpp)
//   parameters ..... the 3-D parameter cache (listener, rolloff, blend, spread, doppler,
//                    reverb send) and its push to every channel, the plug-ins' blocks, the
//                    ambisonic decoder (AudioSourceParameters.cpp)
//   settings ....... stored layout v4 and its older versions, limits, setters, Reset
//                    (AudioSourceSettings.cpp)
//
// Main thread only. Every call out (filters, clips, the kit's end callbacks) may destroy the
// source: the functions that go on after one check that it still lives.

#include "Modules/Audio/Public/AudioBehaviour.h"
#include "Modules/Audio/Public/sound/SoundChannel.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

class AudioClip;
class AudioMixerGroup;
class IAudioFilterComponent;
class SoundChannelInstance;
struct AmbisonicData;
struct SpatializerData;

class AudioSource : public AudioBehaviour
{
    TRELM_DECLARE_OBJECT_CLASS(AudioSource, AudioBehaviour)
    TRELM_DECLARE_SERIALIZE(AudioSource)
public:
    enum RolloffMode : int32_t
    {
        kRolloffLogarithmic = 0,
        kRolloffLinear = 1,
        kRolloffCustom = 2
    };
    static constexpr int kStoredVersion = 4;

    // What UpdateParameters computes from the settings, the transform and the first listener,
    // and every channel gets.
    struct ParameterCache
    {
        Vector3f position { 0.0f, 0.0f, 0.0f };
        Vector3f velocity { 0.0f, 0.0f, 0.0f };
        float distance = 0.0f; // to the first listener; 0 without one
        Vector3f relativeVelocity { 0.0f, 0.0f, 0.0f };
        Vector3f relativePosition { 0.0f, 0.0f, 0.0f };
        float panLevel = 0.0f; // spatial blend 0..1
        float spread = 0.0f;   // degrees 0..360
        float stereoPan = 0.0f;
        float minDistance = 0.0f;
        float maxDistance = 0.0f;
        float reverbZoneMix = 0.0f; // 0..1.1
        int32_t reverbLevel = 0;    // millibels, -10000 off
        float dopplerPitch = 0.0f;
        float dopplerLevel = 0.0f; // the setting at the previous update
        float sourceMatrix[16] = {};
        float listenerMatrix[16] = {};
        int32_t outputChannels = 0;
        float distanceAttenuation = 0.0f; // 0..1
        float volume = 0.0f;
        bool mute = false;
        int32_t priority = 0;
    };

    // A one-shot channel still alive.
    struct OneShot
    {
        explicit OneShot(const SoundChannel& soundChannel) : node(this), channel(soundChannel) {}
        ListNode<OneShot> node;
        SoundChannel channel;
    };

    explicit AudioSource(MemLabelId label);
    // The "OnDidAddComponent" and "OnDidRemoveComponent" handlers.
    static void InitializeClass();

    // ---- life -----------------------------------------------------------------------------
    void AwakeFromLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    // Stops everything, releases the filters' units, the private groups and the spatializer,
    // and leaves the manager's lists; on disable and when the manager closes the kit system.
    void Cleanup();

    // ---- playback (AudioSourcePlayback.cpp) ----------------------------------------------
    // delay 0: at the next audio update; -t: t seconds of DSP time after it; t > 0: at DSP time
    // t seconds, paused time excluded.
    void Play(double delay = 0.0);
    // t seconds after the next audio update (negative: now).
    void PlayDelayed(double seconds);
    // At DSP time t seconds, paused time excluded (negative: now).
    void PlayScheduled(double time);
    // The deprecated sample delay of the script's Play(ulong): converted at 44100 Hz whatever
    // the output rate, as scripts have always had it, after a deprecation warning.
    void PlayWithSampleDelay(uint64_t samples);
    void PlayOneShot(AudioClip& clip, float volumeScale);
    // Adopts a channel made elsewhere (the video player's); its pause is not the source's.
    void AddChannel(const SoundChannel& channel);
    // False when the source was destroyed on the way (by a filter asked).
    bool Stop(bool stopOneShots);
    void Pause();
    void UnPause();
    bool IsPlaying() const;
    // NaN and infinity are refused; a negative pitch is refused for compressed clips.
    void SetPitch(float pitch);
    // The pause of the manager (application or script) or the source applied to its channels.
    void UpdatePauseState();
    // The filter chain is rebuilt when it was marked dirty. False when the source was destroyed
    // by a filter it asked.
    bool ApplyFilters();
    // Output routing, then every setting clamped and applied, then the parameter cache. False
    // when the source was destroyed on the way.
    bool ApplySettings();
    // The manager's pending-start processing: the main channel starts at that DSP tick.
    void SetScheduledStart(uint64_t tick);
    // "OnDidAddComponent" / "OnDidRemoveComponent": the chain follows the components.
    void MarkFiltersDirtyFromMessage();
    // Recomputes the parameter cache (AudioSourceParameters.cpp).
    void UpdateParameters();
    // The rolloff gain at distance d by the rolloff mode, 0..1.
    float EvaluateRolloff(float distance) const;
    // While enabled and active: the cache, pushed to every live channel (the dead ones are
    // dropped); the effects go inactive while every channel plays virtual. False when the
    // source was destroyed on the way.
    bool UpdateChannels();

    // ---- settings (AudioSourceSettings.cpp) ----------------------------------------------
    void SetVolume(float volume);
    float GetVolume() const { return m_Volume; }
    float GetPitch() const { return m_Pitch; }
    void SetLoop(bool loop);
    bool GetLoop() const { return Loop; }
    void SetPriority(int32_t priority);
    int32_t GetPriority() const { return Priority; }
    // One pan-level key of the value clamped to 0..1.
    void SetSpatialBlend(float blend);
    void SetPlayOnAwake(bool play) { m_PlayOnAwake = play; }
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    // A different clip stops the main channel first.
    void SetClip(AudioClip* clip);
    AudioClip* GetClip() const;
    void SetOutputAudioMixerGroup(AudioMixerGroup* group);
    // Attaches the private groups to the output again (a mixer rerouting its sources); false
    // when a filter asked destroyed the source.
    bool ApplyOutputRouting();
    int32_t GetOutputAudioMixerGroupID() const { return OutputAudioMixerGroup.GetInstanceID(); }
    void SetSpatialize(bool spatialize);
    void SetIgnoreListenerPause(bool ignore);
    void SetIgnoreListenerVolume(bool ignore);

    // ---- queries --------------------------------------------------------------------------
    const SoundChannel& GetMainChannel() const { return m_Channel; }
    size_t GetOneShotCount() const;
    // In the order played; an empty handle past the end.
    SoundChannel GetOneShotChannel(size_t index) const;
    size_t GetAddedChannelCount() const { return m_AddedChannels.size(); }
    bool IsInActiveList() const { return m_ActiveNode.IsInList(); }
    bool IsInPendingList() const { return m_PendingNode.IsInList(); }
    double GetPendingDelay() const { return m_PendingDelay; }
    bool HasScheduledStart() const { return m_HasScheduledStart; }
    AudioKit::ChannelGroup GetDryGroup() const { return m_dryGroup; }
    AudioKit::ChannelGroup GetWetGroup() const { return m_wetGroup; }
    AudioKit::Dsp GetSpatializerDSP() const { return m_SpatializerDSP; }
    // The spatializer plug-in's block while a spatializer unit exists, else null.
    const SpatializerData* GetSpatializerData() const { return m_SpatializerData; }
    // Made by the first ambisonic clip played; null before.
    AmbisonicData* GetAmbisonicData() const { return m_AmbisonicData; }
    bool AreEffectsVirtualized() const { return m_EffectsVirtualized; }
    const ParameterCache& GetParameterCache() const { return m_Cache; }
    // The stored record could not be read whole: the source plays nothing.
    bool HasReadFailed() const { return m_ReadFailed; }

    // ---- settings, in declaration order (their limits are in AudioSourceSettings.cpp) -----
    AnimationCurve panLevelCustomCurve;
    AnimationCurve reverbZoneMixCustomCurve;
    AnimationCurve spreadCustomCurve;
    AnimationCurve rolloffCustomCurve;
    int32_t Priority;
    float DopplerLevel;
    float MinDistance;
    float MaxDistance;
    float Pan2D;
    float m_Pitch;
    float m_Volume;
    int32_t rolloffMode;
    bool Loop;
    bool Mute;
    bool Spatialize;
    bool SpatializePostEffects;
    bool BypassEffects;
    bool BypassListenerEffects;
    bool BypassReverbZones;
    bool m_IgnoreListenerPause;

    ListNode<AudioSource> m_ActiveNode;
    ListNode<AudioSource> m_PendingNode;
    double m_PendingDelay;
    bool m_HasScheduledStart;

protected:
    ~AudioSource() override;
    // Stops the added channels and leaves the manager.
    void CleanupOnUnregister() override;

private:
    // False, with a warning naming the setting, for NaN or an infinity.
    bool AcceptFinite(float value, const char* setting) const;
    // Routing (AudioSourceRouting.cpp); false when the source was destroyed on the way.
    bool SetupGroups();
    bool SetEffectsActive(bool active);
    AudioKit::ChannelGroup OutputTargetGroup() const;
    void ReleaseGroupsAndFilters();
    // Playback.
    bool StartGeneratorFilter();
    bool ActivateEffectsAfterUpdate(bool isVirtual);
    bool LeaveManagerWhenIdle(bool countAddedChannels);
    void ReleasePlaybackForDestruction();
    void ReattachAddedChannels();
    void ShiftSchedule(uint64_t ticks);
    void StopMainChannel();
    // Frees every one-shot record, stopping its channel when asked (not in the destructor).
    void StopOneShots(bool stopChannels);
    void StopGenerator();
    IAudioFilterComponent* ResolveGenerator() const;
    // Parameters: pushes the cache to one channel; the answer is whether it plays virtual.
    bool UpdateChannelParameters(SoundChannelInstance& channel);
    // The audibility of the spatializer's distance gain and its input connection's mix.
    void UpdateSpatializerGain(float& volume);
    void CopyMatricesToPluginData();
    // One channel's push outside the frame update (a play, an adopted channel), then the
    // matrices into the plug-in blocks; the answer is whether it plays virtual.
    bool PushParametersTo(SoundChannelInstance& channel);
    // The decoder of an ambisonic clip's channel, with the block and the decoder's parameters.
    void SetupAmbisonic(SoundChannelInstance& channel);
    void ReleaseSpatializer();
    int VelocityUpdateMode();
    // Settings.
    void SetDefaultSettings();
    void ConvertVersion1(float minVolume, float maxVolume, float rolloffFactor);
    void NormaliseCurveTimes();
    void MarkFiltersDirty();

    ParameterCache m_Cache;
    dynamic_array<SoundChannel> m_ChannelsToUpdate;
    List<OneShot> m_OneShots;
    bool m_FiltersDirty;
    PPtr<AudioClip> m_audioClip;
    PPtr<AudioMixerGroup> OutputAudioMixerGroup;
    SoundChannel m_Channel;
    AudioKit::ChannelGroup m_dryGroup;
    AudioKit::ChannelGroup m_wetGroup;
    bool m_IgnoreListenerVolume;
    bool m_PlayOnAwake;
    bool m_PlayWhenListenerAppears;
    bool m_HasScheduledEnd;
    int32_t m_VelocityUpdateMode;
    uint64_t m_PauseDSPClock;
    bool m_PauseClockSet;
    uint32_t m_StartSamplePosition;
    bool m_Paused;
    bool m_EffectsVirtualized;
    // The script filter playing in place of a clip, by instance ID: it may go at any call out.
    int32_t m_GeneratorFilterID;
    AudioKit::Dsp m_SpatializerDSP;
    // Made with the spatializer unit for a definition with the spatializer flag (the plug-in
    // unit's own, or ours for an effect made in place); its flags kept.
    SpatializerData* m_SpatializerData;
    bool m_OwnsSpatializerData;
    uint64_t m_SpatializerFlags;
    // The spatializer's input connection, fetched once; dropped whenever the chain is dirty.
    AudioKit::DspConnection m_DspCon;
    AmbisonicData* m_AmbisonicData;
    dynamic_array<SoundChannel> m_AddedChannels;
    bool m_LegacyUpgrade;
    bool m_ReadFailed;
};
