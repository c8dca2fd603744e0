#include "Modules/Audio/Public/clip/AudioClip.h"

#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/sound/SoundHandleInstance.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Serialize/SerializeTransfer.h"

TRELM_IMPLEMENT_OBJECT_CLASS(AudioClip)

namespace
{
    // Set in the awake mode of objects the loader read (on the loading thread or not).
    constexpr int kAwakeDidLoadThreaded = 2;
}

AudioClip::AudioClip(MemLabelId label) : SampleClip(label), m_PendingInstance(nullptr), m_TriedOnLoadingThread(false)
{
}

AudioClip::~AudioClip()
{
    // Made on the loading thread for a clip destroyed before its awake: never registered.
    if (m_PendingInstance != nullptr)
        TRELM_DELETE(m_PendingInstance, kMemAudio);
}

void AudioClip::CleanupOnUnregister()
{
    ReleaseSound();
    Super::CleanupOnUnregister();
}

template<class TransferFunction>
void AudioClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LoadType, "m_LoadType");
    transfer.Transfer(m_Channels, "m_Channels");
    transfer.Transfer(m_Frequency, "m_Frequency");
    transfer.Transfer(m_BitsPerSample, "m_BitsPerSample");
    transfer.Transfer(m_Length, "m_Length");
    transfer.Transfer(m_IsTrackerFormat, "m_IsTrackerFormat");
    transfer.Transfer(m_Ambisonic, "m_Ambisonic");
    transfer.Align();
    transfer.Transfer(m_SubsoundIndex, "m_SubsoundIndex");
    transfer.Transfer(m_PreloadAudioData, "m_PreloadAudioData");
    transfer.Transfer(m_LoadInBackground, "m_LoadInBackground");
    transfer.Transfer(m_Legacy3D, "m_Legacy3D");
    transfer.Align();
    transfer.Transfer(m_Resource, "m_Resource");
    transfer.Transfer(m_CompressionFormat, "m_CompressionFormat");
    transfer.Align();
}
TRELM_IMPLEMENT_SERIALIZE(AudioClip)

bool AudioClip::WantsPreloadedSound() const
{
    return m_PreloadAudioData && m_LoadType != kClipStreaming && !m_Resource.m_Source.empty();
}

void AudioClip::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    const AudioManager* audio = GetAudioManagerPtr();
    if (audio == nullptr || audio->IsAudioDisabled() || !WantsPreloadedSound() || m_PendingInstance != nullptr)
        return;
    SoundManager* sounds = audio->GetSoundManagerForLoadingThread();
    if (sounds == nullptr)
        return;
    m_TriedOnLoadingThread = true;
    if (!CheckStoredFields())
        return;
    // The range fits the kit's 32-bit info: CheckStoredFields bounded it by a real file's length,
    // and GetHandle refuses larger ones the same way.
    if (m_Resource.m_Size > UINT32_MAX || m_Resource.m_Offset > UINT32_MAX)
        return;
    sounds->LoadFMODSound(&m_PendingInstance, m_Resource.m_Source.c_str(), GetMode(), this, uint32_t(m_Resource.m_Size),
        uint32_t(m_Resource.m_Offset), nullptr);
}

void AudioClip::AwakeFromLoad(int mode)
{
    Super::AwakeFromLoad(mode);
    const bool tried = m_TriedOnLoadingThread;
    m_TriedOnLoadingThread = false;
    SoundHandle::Instance* instance = m_PendingInstance;
    m_PendingInstance = nullptr;
    if (IsClipAudioOff())
    {
        if (instance != nullptr)
            TRELM_DELETE(instance, kMemAudio);
        return;
    }
    if ((mode & kAwakeDidLoadThreaded) != 0 && instance != nullptr)
    {
        SoundManager* sounds = GetSoundManager();
        if (sounds != nullptr)
            m_Sound = sounds->IntegrateFMODSound(instance, m_Resource, GetHandleFlags(), m_SubsoundIndex, SoundHandle::LoadingBank);
        else
            TRELM_DELETE(instance, kMemAudio);
        return;
    }
    // Every load from disk carries the threaded bit here, so a clip the main thread read (or
    // one whose audio started after the read) loads now, unless the loading thread already
    // tried and reported why it could not.
    if (!tried && m_PreloadAudioData && m_LoadType != kClipStreaming)
        ReloadSound();
}

void AudioClip::ReleaseSound()
{
    if (IsClipAudioOff())
        return;
    m_Sound.Release();
    if (!m_Resource.m_Source.empty())
        if (SoundManager* sounds = GetSoundManager())
            sounds->UnloadClip(this);
}

bool AudioClip::ReloadSound()
{
    if (IsClipAudioOff())
        return true;
    ReleaseSound();
    m_Sound = CreateSound();
    return m_Sound.GetInstance() != nullptr;
}

SoundHandle AudioClip::CreateSound()
{
    CreateSoundHandle();
    return m_Sound;
}
