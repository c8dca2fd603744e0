#pragma once
// SoundHandle::Instance: one kit sound (or a bank and the sub-sound taken from it) with its load
// state, the channels playing it and the clip it belongs to. The sound manager owns it; the
// sound layer's files only include this.

#include "Modules/Audio/Public/sound/SoundHandle.h"
#include "Modules/Audio/Public/sound/SoundLayerChecks.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Serialize/StreamedResource.h"
#include "Runtime/Utilities/LinkedList.h"

#include <atomic>

class ISampleClip;
class SoundChannelInstance;
struct SoundBackgroundRead;

class SoundHandle::Instance : public SoundHandleAPI
{
public:
    // What the reading thread publishes, written last (release) and read by the main thread
    // (acquire): m_FSB is the main thread's only once the read is over.
    enum ReadState : int32_t
    {
        kNoRead = 0,
        kReadPending,
        kReadDone,   // m_FSB opened (non-blocking) from m_Data
        kReadFailed  // logged on the reading thread; the main thread sets Failed
    };

    Instance(uint32_t mode, ISampleClip* clip);
    // Stops every channel, releases the kit sound and the data; waits for a read in flight.
    ~Instance();

    SoundChannel CreateChannel(SoundHandle& handle, bool paused);
    void UpdateLoadState();
    // Disposes when no handle is left and the state is Loaded or Failed.
    void ReleaseIfNotReferenced();
    // Stops the channels, makes every handle read null and queues the instance for destruction.
    void Dispose();
    // Loaded from a ready m_Sound: user data, format, the sample data of a sample sound.
    void CompleteLoad();
    // The sub-sound index of the bank, or none.
    AudioKit::Sound GetSubSound(AudioKit::Sound bank, int index) const;

    ISampleClip* GetClip() const;
    int32_t GetClipInstanceID() const;
    WeakPtr<Instance>::SharedData* GetWeakData() const { return m_WeakData; }

    // Queues the read of the whole resource for a non-blocking bank.
    void StartBackgroundRead(AudioKit::System* system, const char* path, const AudioKit::CreateSoundInfo& info, uint32_t size, uint32_t offset);
    static void OnBackgroundReadDone(struct AsyncReadCommand& command, int32_t status);
    // For an instance made on a kit system that closed since: waits for a read in flight, then
    // drops the handles of kit sounds the close freed (stale, so they are not released again).
    void ForgetSoundsOfClosedSystem();

    ListNode<Instance> m_ManagerNode;
    SoundUserData m_UserData;
    int32_t m_SubsoundIndex;
    List<SoundChannelInstance> m_ChannelInstances;
    int32_t m_SampleFormat;
    uint8_t* m_Data;
    int32_t m_DataSize;
    void* m_PCMData;
    AudioKit::Sound m_FSB;
    AudioKit::Sound m_Sound;
    SoundHandle::LoadState m_LoadState;
    uint32_t m_Mode;
    WeakPtr<ISampleClip>::SharedData* m_Clip;
    uint32_t m_Flags;
    StreamedResource m_Resource;
    List<SoundChannelInstance> m_PendingChannels;
    Instance* m_NextSibling;
    Instance* m_PrevSibling;
    bool m_Disposed;
    WeakPtr<Instance>::SharedData* m_WeakData;
    std::atomic<int32_t> m_ReadState;

    void LinkSibling(Instance* other);
    void UnlinkSibling();

private:
    void WaitForRead() const;
    // Drops the own count after clearing the target (every handle reads null).
    void ClearWeakData();
};

// Flags of SoundManager::GetHandle: one instance per channel (streams play once at a time).
constexpr uint32_t kSoundOneInstancePerChannel = 1u << 0;
