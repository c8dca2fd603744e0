#pragma once
// SampleClip: what a sound of the game is: where its encoded bytes lie (m_Resource, a range of a
// resource file), how it loads (load type, preloading, background loading) and what it holds
// (rate, channels, length). It owns the clip's SoundHandle and hands out channels. AudioClip
// adds the stored form and the loading paths. Main thread only, unless a function says so.
// While the audio manager's audio is disabled every operation does nothing.

#include "Modules/Audio/Public/sound/ISampleClip.h"
#include "Modules/Audio/Public/sound/SoundHandle.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/StreamedResource.h"

class SoundChannel;

enum AudioClipLoadType : int32_t
{
    kClipDecompressOnLoad = 0,
    kClipCompressedInMemory = 1,
    kClipStreaming = 2
};

class SampleClip : public NamedObject, public ISampleClip
{
    TRELM_DECLARE_OBJECT_CLASS(SampleClip, NamedObject)
    TRELM_DECLARE_SERIALIZE(SampleClip)
public:
    explicit SampleClip(MemLabelId label);

    // The kit mode bits the clip's sounds are made with (logs the tracker background error).
    uint32_t GetMode() const;
    // kSoundOneInstancePerChannel when each channel needs its own sound (streams).
    uint32_t GetHandleFlags() const;
    // Sources call it before each play: gets (or renews) the clip's handle.
    bool AcquireSound();
    void CreateSoundHandle();
    // Disposes of every sound of the clip and waits until the kit destroyed them.
    bool UnloadSound() override;
    // startTime: DSP clock of the start (0: now). Null when the clip has no sound.
    SoundChannel CreateChannel(bool paused, uint64_t startTime);
    SoundHandle::LoadState GetLoadState() const;
    // Leaves the modified clips; a clip loaded from a file is read and awoken again.
    void RestoreFromDisk() override;
    bool GetPreloadAudioData() const override { return m_PreloadAudioData; }
    const SoundHandle& GetSound() const { return m_Sound; }

    // False, with an error naming the clip, when the stored fields cannot describe a sound: no
    // rate or channels, a resource file that does not resolve or a range past its end. Any thread.
    bool CheckStoredFields() const;

    // ISampleClip
    WeakPtr<ISampleClip>::SharedData* GetClipWeakData() override { return m_WeakData; }
    int32_t GetClipInstanceID() const override { return GetInstanceID(); }
    const StreamedResource& GetClipResource() const override { return m_Resource; }
    bool HasLegacyData() const override { return false; }
    int32_t GetCompressionFormat() const override { return m_CompressionFormat; }
    float GetLengthSeconds() const override { return m_Length; }
    int32_t GetFrequency() const override { return m_Frequency; }
    void ReleaseSoundIfSame(const SoundHandle& handle) override;

    int32_t m_Frequency;
    int32_t m_Channels;
    int32_t m_BitsPerSample;
    bool m_IsTrackerFormat;
    bool m_Ambisonic;
    float m_Length;
    int32_t m_LoadType;
    int32_t m_SubsoundIndex;
    bool m_PreloadAudioData;
    bool m_LoadInBackground;
    bool m_Legacy3D;
    StreamedResource m_Resource;
    int32_t m_CompressionFormat;

protected:
    ~SampleClip() override;
    // Unlinks from the modified clips and makes the sounds' m_Clip read null.
    void CleanupOnUnregister() override;

    SoundHandle m_Sound;

private:
    WeakPtr<ISampleClip>::SharedData* m_WeakData;
};

// True while no audio manager runs sounds (none, or its audio disabled). Any thread.
bool IsClipAudioOff();
