/*
 * Keeps a clip's stored fields and decides when, and from what, its sound is made. The loading
 * thread parks an unregistered instance together with the system generation it was made under;
 * AwakeFromLoad takes it over on the main thread and registers it, drops it or loads afresh. Later
 * loads run through ReloadSound, which releases the old sound before CreateSound picks the
 * resource file or the download stream. A stream clip keeps its stream and flags in a separate
 * record that plain clips do without. A sound must go before the stream it reads, which sets the
 * order of calls in CleanupOnUnregister and InitFromStream.
 */
#include "Modules/Audio/Public/clip/AudioClip.h"

#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/clip/AudioTypeFromURL.h"
#include "Runtime/Interfaces/IWWWStream.h"
#include "Runtime/Logging/LogTiers.h"
#include "Modules/Audio/Public/sound/SoundHandleInstance.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#define TRELM_LOG_SOURCE "Modules/Audio/Public/clip/AudioClip"

TRELM_IMPLEMENT_OBJECT_CLASS(AudioClip)

namespace
{
    // Set in the awake mode of objects the loader read (on the loading thread or not).
    constexpr int kAwakeDidLoadThreaded = 2;
}

AudioClip::AudioClip(MemLabelId label) : SampleClip(label), m_LegacyData(nullptr), m_PendingInstance(nullptr), m_PendingGeneration(0), m_TriedOnLoadingThread(false)
{
}

AudioClip::~AudioClip()
{
    // Made on the loading thread for a clip destroyed before its awake: never registered.
    if (m_PendingInstance != nullptr)
        TRELM_DELETE(m_PendingInstance, kMemAudio);
    // Gives back the stream reference while the record holding its pointer still exists.
    DropStream();
    if (m_LegacyData != nullptr)
        TRELM_DELETE(m_LegacyData, kMemAudio);
}

// The pointer is cleared after the release, so the destructor can call this again after
// CleanupOnUnregister without giving the reference back twice.
void AudioClip::DropStream()
{
    if (m_LegacyData != nullptr && m_LegacyData->stream != nullptr)
    {
        m_LegacyData->stream->Release();
        m_LegacyData->stream = nullptr;
    }
}

void AudioClip::CleanupOnUnregister()
{
    ReleaseSound();
    DropStream();
    Super::CleanupOnUnregister();
}

// The plain reader takes bytes by position, so the order of these calls and their pads is the
// stored layout: moving one shifts the fields behind it.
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
    // The two bools just before would otherwise leave the next int off its boundary.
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
    if (audio == nullptr || !WantsPreloadedSound() || m_PendingInstance != nullptr)
        return;
    // Held to the end: a restart on the main thread waits until the sound is made.
    const AudioManager::LoadingThreadSounds access(*audio);
    SoundManager* sounds = access.Get();
    if (sounds == nullptr)
        return;
    // Set before the checks, so that a clip refused here is not tried and logged a second time by
    // AwakeFromLoad. The returns above leave it false, which lets AwakeFromLoad load the clip
    // itself.
    m_TriedOnLoadingThread = true;
    if (!CheckStoredFields())
        return;
    // The range fits the kit's 32-bit info: CheckStoredFields bounded it by a real file's length,
    // and GetHandle refuses larger ones the same way.
    if (m_Resource.m_Size > UINT32_MAX || m_Resource.m_Offset > UINT32_MAX)
        return;
    // Read while access is held, so no restart can fall between this number and the sound made
    // next.
    m_PendingGeneration = access.GetGeneration();
    sounds->LoadFMODSound(&m_PendingInstance, m_Resource.m_Source.c_str(), GetMode(), this, uint32_t(m_Resource.m_Size),
        uint32_t(m_Resource.m_Offset), nullptr);
}

void AudioClip::AwakeFromLoad(int mode)
{
    Super::AwakeFromLoad(mode);
    // The flag and the instance move to locals and the members are cleared before any return, so a
    // second awake cannot take the same instance again.
    bool tried = m_TriedOnLoadingThread;
    m_TriedOnLoadingThread = false;
    SoundHandle::Instance* instance = m_PendingInstance;
    m_PendingInstance = nullptr;
    if (IsClipAudioOff())
    {
        if (instance != nullptr)
            TRELM_DELETE(instance, kMemAudio);
        return;
    }
    // The system restarted after the loading thread made the sound: made again below.
    if (instance != nullptr && m_PendingGeneration != GetAudioManagerPtr()->GetSoundSystemGeneration())
    {
        // The closed system has already freed its kit sounds, so the instance must forget them
        // before it is deleted.
        instance->ForgetSoundsOfClosedSystem();
        TRELM_DELETE(instance, kMemAudio);
        instance = nullptr;
        // With no instance and tried false, the last test below treats the clip as if the loading
        // thread had never run.
        tried = false;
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
    // Noted before the release, because the test below asks whether there was a sound to end.
    const bool hadSound = m_Sound.GetInstance() != nullptr;
    m_Sound.Release();
    // A download's sound reads the clip's stream: it ends before the stream is let go.
    if (!m_Resource.m_Source.empty() || (m_LegacyData != nullptr && hadSound))
        if (SoundManager* sounds = GetSoundManager())
            sounds->UnloadClip(this);
}

// With audio off this returns true and leaves m_Sound alone.
bool AudioClip::ReloadSound()
{
    if (IsClipAudioOff())
        return true;
    ReleaseSound();
    m_Sound = CreateSound();
    return m_Sound.GetInstance() != nullptr;
}

// Without an active stream record the resource file is used, and m_Sound comes back as
// CreateSoundHandle left it. An active record whose stream is gone gives m_Sound unchanged. With a
// stream, a new handle is made from it.
SoundHandle AudioClip::CreateSound()
{
    if (m_LegacyData == nullptr || !m_LegacyData->active || m_LegacyData->stream == nullptr)
    {
        if (m_LegacyData == nullptr || !m_LegacyData->active)
            CreateSoundHandle();
        return m_Sound;
    }
    IWWWStream* stream = m_LegacyData->stream;
    AudioManager* audio = GetAudioManagerPtr();
    SoundManager* sounds = GetSoundManager();
    // A streamed clip may start while the download runs. Any other needs all its bytes, so until
    // IsDone it gets an empty handle, and a later ReloadSound can still succeed.
    if (audio == nullptr || sounds == nullptr || (!m_LegacyData->streamed && !stream->IsDone()))
        return SoundHandle();
    SoundHandle::Instance* instance = audio->CreateStreamSound(stream, m_LegacyData->soundType, AudioKit::FormatNone, m_Frequency, m_Channels,
        m_LegacyData->streamed, false, this);
    return sounds->GetHandleFromFMODSound(instance, 0, this);
}

float AudioClip::GetLength() const
{
    if (m_LegacyData == nullptr)
        return m_Length;
    // Null while no sound exists, hence the 0. Dividing by 1000.0f keeps the fraction: 1500 ms
    // gives 1.5.
    const SoundHandleAPI* sound = m_Sound.operator->();
    return sound != nullptr ? sound->GetLengthMS() / 1000.0f : 0.0f;
}

// Both refusals come before ReleaseSound, so a refused call leaves the clip's present sound and
// stream as they were.
bool AudioClip::InitFromStream(IWWWStream* stream, const char* url, bool streamed, bool is3D, int32_t type)
{
    if (m_LegacyData == nullptr)
        m_LegacyData = TRELM_NEW(LegacyData, kMemAudio)();
    if (type == 0)
        type = AudioTypeFromURL(url);
    if (type == 0)
    {
        TRELM_ERROR_OBJECT(GetInstanceID(),
            "Unable to determine the audio type from the URL (%s). Please specify the type.", url != nullptr ? url : "");
        return false;
    }
    if (streamed && IsTrackerAudioType(type))
    {
        TRELM_ERROR_OBJECT(GetInstanceID(),
            "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can play.");
        return false;
    }
    ReleaseSound();
    DropStream();
    m_LegacyData->soundType = type;
    m_LegacyData->stream = stream;
    if (stream != nullptr)
        stream->Retain();
    // CreateSound reads these fields, so the record must be filled before ReloadSound runs.
    m_LegacyData->active = true;
    m_LegacyData->streamed = streamed;
    m_LegacyData->is3D = is3D;
    // The result is not passed on: a full download still under way has no sound yet, and that is
    // no failure.
    ReloadSound();
    return true;
}

AudioClip* AudioClip::CreateStreamedClip(IWWWStream* stream, const char* url, bool streamed, bool is3D, int32_t type)
{
    AudioClip* clip = static_cast<AudioClip*>(Object::CreateByType(Object::GetTypeStatic(), GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    if (clip == nullptr)
        return nullptr;
    clip->Reset();
    if (!clip->InitFromStream(stream, url, streamed, is3D, type))
    {
        // The refused clip never reaches the caller, so it has to be destroyed here.
        Object::DestroyObject(clip);
        return nullptr;
    }
    return clip;
}
