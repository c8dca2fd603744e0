#pragma once
// AudioClip: the clip the game's data stores (class 83). It reads and writes the clip's fields
// and gets the clip its sound in one of three ways: made on the loading thread and registered by
// AwakeFromLoad (threaded), made by AwakeFromLoad (direct), or at the first AcquireSound or
// CreateChannel (on demand: streams and clips without preloading).

#include "Modules/Audio/Public/clip/SampleClip.h"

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
    // The loading thread made the clip's sound; AwakeFromLoad has not registered it yet.
    bool HasPendingSound() const { return m_PendingInstance != nullptr; }

protected:
    ~AudioClip() override;
    void CleanupOnUnregister() override;

private:
    bool WantsPreloadedSound() const;

    SoundHandle::Instance* m_PendingInstance;
    // The loading thread tried (and logged any failure): AwakeFromLoad does not try again.
    bool m_TriedOnLoadingThread;
};
