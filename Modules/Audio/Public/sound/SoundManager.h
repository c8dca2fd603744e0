#pragma once
// SoundManager: the owner of every loaded kit sound. It creates kit sounds for streamed
// resources, shares loaded ones between clips, advances non-blocking loads once per frame,
// starts channels that waited for their sound and disposes of sounds nobody references. The
// audio manager makes the one manager when its kit system starts and destroys it when the
// system closes. Main thread only, but for LoadFMODSound (the loading thread may call it).
// The kit-named parts (LoadFMODSound, m_FSB, the call texts of the error lines) keep the sound
// layer's names; the kit behind them is the project's own (Platform/AudioKit).

#include "Modules/Audio/Public/sound/SoundHandle.h"
#include "Platform/AudioKit/AudioKitTypes.h"
#include "Runtime/Utilities/LinkedList.h"

class ISampleClip;
class SoundChannelInstance;
struct StreamedResource;

namespace AudioKit
{
class System;
}

class SoundManager
{
public:
    // Joins the engine's exit-play-mode notification; the destructor leaves it.
    explicit SoundManager(AudioKit::System* system);
    // Waits for the loads in flight, disposes of every sound and flushes them.
    ~SoundManager();

    // A loaded, shareable instance of the same resource, sub-sound and mode, else a new one
    // (forceNew: always new). Null when the sound cannot be made.
    SoundHandle GetHandle(const StreamedResource& resource, int subsoundIndex, uint32_t mode, uint32_t flags, ISampleClip* clip, bool forceNew);
    // Adopts an instance whose kit sound was made from a download stream.
    SoundHandle GetHandleFromFMODSound(SoundHandle::Instance* instance, uint32_t flags, ISampleClip* clip);
    // Registers an instance LoadFMODSound made.
    SoundHandle IntegrateFMODSound(SoundHandle::Instance* instance, const StreamedResource& resource, uint32_t flags, int subsoundIndex,
        SoundHandle::LoadState state);
    // Makes an instance and its kit sound (any thread: no check). exinfo null: a bank of size
    // bytes at offset of path.
    AudioKit::Result LoadFMODSound(SoundHandle::Instance** out, const char* path, uint32_t mode, ISampleClip* clip, uint32_t size,
        uint32_t offset, AudioKit::CreateSoundInfo* exinfo);

    // Once per frame, after the audio manager's update.
    void Update();
    void UpdateChannels();
    void DisposeSound(SoundHandle::Instance* instance);
    // Updates the kit until every disposed sound is destroyed.
    void FlushDisposedSounds();
    void UnloadClip(ISampleClip* clip);
    void RegisterModifiedClip(ISampleClip* clip);

    AudioKit::System* GetSystem() const { return m_System; }
    List<SoundChannelInstance>& GetAllChannels() { return m_AllChannels; }
    // How many instances each list holds (tests and diagnostics).
    int CountLoading() const;
    int CountLoaded() const;
    int CountDisposed() const;
    int CountModifiedClips() const;

    // Play mode ended: every clip of the modified-clips list is restored (preloaded) or unloaded.
    static void OnExitPlayModeStatic();

private:
    friend class SoundHandle::Instance;
    // Starts the pending channels of a loaded instance; the rest stay pending.
    void StartPendingChannels(SoundHandle::Instance* instance);
    void DestroyInstance(SoundHandle::Instance* instance);

    AudioKit::System* m_System;
    List<SoundChannelInstance> m_AllChannels;
    List<SoundHandle::Instance> m_LoadingInstances;
    List<SoundHandle::Instance> m_LoadedInstances;
    List<SoundHandle::Instance> m_DisposedInstances;
    List<ISampleClip> m_ModifiedClips;
};

// The audio manager's sound manager, or null (also on another thread, after the error).
SoundManager* GetSoundManager();
