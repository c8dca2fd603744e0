#pragma once
// AudioClip: the clip the game's data stores (class 83). It reads and writes the clip's fields
// and gets the clip its sound in one of three ways: made on the loading thread and registered by
// AwakeFromLoad (threaded), made by AwakeFromLoad (direct), or at the first AcquireSound or
// CreateChannel (on demand: streams and clips without preloading). A clip made from a download
// stream ("legacy" data) plays from the stream instead of a resource file.

#include "Modules/Audio/Public/clip/SampleClip.h"

class IWWWStream;

class AudioClip : public SampleClip
{
    TRELM_DECLARE_OBJECT_CLASS(AudioClip, SampleClip)
    TRELM_DECLARE_SERIALIZE(AudioClip)
public:
    explicit AudioClip(MemLabelId label);

    // Loading thread, after the read: makes the preloaded sound's instance and kit sound.
    void AwakeFromLoadThreaded() override;
    // Main thread: registers what the loading thread made, else loads a preloaded clip here.
    void AwakeFromLoad(int mode) override;

    void ReleaseSound();
    // True when the clip has a sound afterwards.
    bool ReloadSound();
    SoundHandle CreateSound();

    // A new clip playing from stream (retained); type 0 takes the type from the URL. Null, with
    // the error logged, for an unknown type or a tracker module asked to stream.
    static AudioClip* CreateStreamedClip(IWWWStream* stream, const char* url, bool streamed, bool is3D, int32_t type);
    // Attaches the stream and loads from it; false (logged) as CreateStreamedClip.
    bool InitFromStream(IWWWStream* stream, const char* url, bool streamed, bool is3D, int32_t type);
    bool HasLegacyData() const override { return m_LegacyData != nullptr; }
    // Seconds: a stream clip's from its sound (0 while it loads), else the stored length.
    float GetLength() const;
    // The loading thread made the clip's sound; AwakeFromLoad has not registered it yet.
    bool HasPendingSound() const { return m_PendingInstance != nullptr; }

protected:
    ~AudioClip() override;
    void CleanupOnUnregister() override;

private:
    struct LegacyData
    {
        int32_t soundType = 0;
        IWWWStream* stream = nullptr; // retained while held
        bool active = false;
        bool streamed = false;
        bool is3D = false;
    };
    bool WantsPreloadedSound() const;
    void DropStream();

    LegacyData* m_LegacyData;

    SoundHandle::Instance* m_PendingInstance;
    // The kit system generation m_PendingInstance was made under (AudioManager::GetSoundSystemGeneration).
    uint32_t m_PendingGeneration;
    // The loading thread tried (and logged any failure): AwakeFromLoad does not try again.
    bool m_TriedOnLoadingThread;
};
