#pragma once
// SoundChannelInstance: one playing (or about to play) voice of the sound layer around one kit
// channel and the sound handle it plays. It may exist before its kit channel (a loading sound, a
// start the kit deferred): every setter buffers its value, and the buffer reaches the kit
// channel when it arrives (SetFMODChannel). It ends with the kit's end callback (which destroys
// it), with Stop without a kit channel, or with its sound. Main thread.
//
// Map:
//   ParameterBuffer ... the values waiting for a kit channel, with their marks
//   life .............. constructor, destructor, SetFMODChannel, Stop, Update, the end callback
//   setters, queries .. buffered while pending, sent at once with a kit channel
//   factors ........... volume, pitch, pause, stereo pan, 3-D pan level recomputed from fields

#include "Modules/Audio/Public/sound/SoundHandle.h"
#include "Modules/Audio/Public/sound/SoundLayerChecks.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Utilities/LinkedList.h"

struct AmbisonicData;
struct AudioEffectInternal;

class SoundChannelInstance
{
public:
    struct ParameterBuffer
    {
        enum Mark : uint32_t
        {
            kPosition = 1u << 0,
            kVelocity = 1u << 1,
            kMinMaxDistance = 1u << 2,
            kSpread = 1u << 3,
            kGroup = 1u << 4,
            kDelayHighFirst = 1u << 5, // + delay type
            kDelayLowFirst = 1u << 9,  // + delay type
            kPositionPCM = 1u << 13,
            kPriority = 1u << 14,
            kReverb = 1u << 15,
            kMute = 1u << 16,
            kLoop = 1u << 17,
            kDirty = 1u << 31 // something waits
        };

        AudioKit::Vector3 pos;
        AudioKit::Vector3 vel;
        float minDist = 0.0f, maxDist = 0.0f;
        float spread = 0.0f;
        AudioKit::ChannelGroup group;
        uint32_t delayhi[AudioKit::DelayTypeCount] = {};
        uint32_t delaylo[AudioKit::DelayTypeCount] = {};
        uint32_t position_pcm = 0;
        int32_t priority = 0;
        AudioKit::ReverbChannelProperties reverbproperties;
        bool mute = false;
        bool loop = false;
        uint32_t marks = 0;

        bool Has(uint32_t mark) const { return (marks & mark) != 0; }
        // Marks a value stored: waiting without a kit channel, sent with one.
        void Note(uint32_t mark, bool hasChannel);
        // Sends what waits, in the fixed order, each mark cleared whatever the kit answers.
        void Apply(AudioKit::Channel channel);
    };

    SoundChannelInstance(const SoundHandle& handle, bool paused);
    virtual ~SoundChannelInstance();

    // The kit voice arrives: buffered values and every factor go to it.
    void SetFMODChannel(AudioKit::Channel channel);
    AudioKit::Channel GetFMODChannel() const { return m_FMODChannel; }
    void ApplyBufferedParameters();
    // Without a kit channel the instance is destroyed at once; with one the kit's end callback
    // destroys it. Either way no SoundChannel reaches it afterwards.
    void Stop();
    // Retries a position the kit was not ready for.
    void Update();
    // The ambisonic decoder of this channel, made once from the description with block as the
    // plug-in's data, and put on the kit channel (now, or when it arrives). Null when the kit
    // refuses it.
    AudioKit::Dsp CreateAmbisonicDecoder(AudioKit::System& system, const AudioEffectInternal& decoder, AmbisonicData* block);
    // The kit's channel callback: the end of playback destroys the owner.
    static AudioKit::Result FMODChannelCallback(AudioKit::Channel channel, int32_t type, void* data1, void* data2);

    // ---- setters: the kit result, 0 when nothing was sent -----------------------------------
    AudioKit::Result set3DAttributes(const AudioKit::Vector3* pos, const AudioKit::Vector3* vel);
    AudioKit::Result set3DMinMaxDistance(float minDist, float maxDist);
    AudioKit::Result set3DSpread(float spread);
    AudioKit::Result setChannelGroup(AudioKit::ChannelGroup group);
    AudioKit::Result setDelay(int32_t delaytype, uint32_t delayhi, uint32_t delaylo);
    AudioKit::Result setMute(bool mute);
    AudioKit::Result setPriority(int32_t priority);
    AudioKit::Result setReverbProperties(const AudioKit::ReverbChannelProperties* reverbproperties);
    AudioKit::Result SetPositionPCM(uint32_t position);
    AudioKit::Result SetLoop(bool loop);

    // ---- queries --------------------------------------------------------------------------
    AudioKit::Result getDelay(int32_t delaytype, uint32_t* delayhi, uint32_t* delaylo) const;
    AudioKit::Result getReverbProperties(AudioKit::ReverbChannelProperties* reverbproperties) const;
    // True while pending.
    AudioKit::Result isVirtual(bool* isVirtual) const;
    // False while pending.
    AudioKit::Result isPlaying(bool* playing) const;

    // ---- factors (the source writes the fields, then calls the update) ---------------------
    void UpdateVolume();
    void UpdatePitch();
    void UpdatePauseState();
    void UpdateStereoPan();
    void Update3DPanLevel();

    const SoundHandle& GetSoundHandle() const { return m_SoundHandle; }
    WeakPtr<SoundChannelInstance>::SharedData* GetWeakData() const { return m_WeakData; }
    const ParameterBuffer& GetBuffer() const { return m_Buffer; }

    ListNode<SoundChannelInstance> m_ChannelNode;
    ListNode<SoundChannelInstance> m_PendingNode;
    ListNode<SoundChannelInstance> m_ManagerNode;

    float m_SourceVolume;
    float m_OneShotScale;
    float m_Pitch;
    float m_DopplerPitch;
    float m_BaseFrequency;
    float m_StereoPan;
    float m_PanLevel;
    float m_DistanceFactor;
    bool m_SourcePaused;
    float m_AmbisonicGain;
    bool m_IsOneShot;
    bool m_Spatialized;
    AudioKit::Dsp m_AmbisonicDSP;

private:
    void ReleaseAmbisonicDecoder();

    ParameterBuffer m_Buffer;
    SoundUserData m_UserData;
    AudioKit::Channel m_FMODChannel;
    SoundHandle m_SoundHandle;
    WeakPtr<SoundChannelInstance>::SharedData* m_WeakData;
};

// The tag of channel instances' user data.
uint32_t SoundChannelInstanceTag();
