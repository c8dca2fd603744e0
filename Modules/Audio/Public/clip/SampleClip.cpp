/*
 * Turns a clip's stored fields into kit sounds and manages the handle to them. CreateSoundHandle
 * checks the fields, derives mode and flags from them and asks the sound manager for a handle,
 * kept in m_Sound; channels are made from that handle. AcquireSound and UnloadSound also register
 * the clip as modified when its sound no longer matches its preload setting, and RestoreFromDisk
 * takes it off that list. Creating, unloading and playing do nothing while clip audio is off.
 */
#include "Modules/Audio/Public/clip/SampleClip.h"

#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/sound/SoundChannel.h"
#include "Modules/Audio/Public/sound/SoundChannelInstance.h"
#include "Modules/Audio/Public/sound/SoundHandleInstance.h"
#include "Modules/Audio/Public/sound/SoundLayerChecks.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"

#include <cinttypes>

#define TRELM_LOG_SOURCE "Modules/Audio/Public/clip/SampleClip"

TRELM_IMPLEMENT_OBJECT_CLASS(SampleClip)

bool IsClipAudioOff()
{
    // A missing manager counts as audio off, so one test covers both cases for the callers.
    const AudioManager* manager = GetAudioManagerPtr();
    return manager == nullptr || manager->IsAudioDisabled();
}

SampleClip::SampleClip(MemLabelId label)
    : NamedObject(label),
      m_Frequency(0),
      m_Channels(0),
      m_BitsPerSample(0),
      m_IsTrackerFormat(false),
      m_Ambisonic(false),
      m_Length(0.0f),
      m_LoadType(kClipDecompressOnLoad),
      m_SubsoundIndex(0),
      m_PreloadAudioData(true),
      m_LoadInBackground(false),
      m_Legacy3D(false),
      m_CompressionFormat(0),
      m_WeakData(WeakPtrSharedData::Create<WeakPtr<ISampleClip>::SharedData>(label, static_cast<ISampleClip*>(this)))
{
}

SampleClip::~SampleClip()
{
    // An object destroyed without unregistering (a loader's failed read) still lets its sounds go.
    if (m_WeakData != nullptr)
    {
        // The target is cleared before the reference is dropped, because other holders may keep
        // the shared data alive and must then read null. After CleanupOnUnregister the pointer is
        // already null and this block is skipped.
        m_WeakData->SetTarget(nullptr);
        m_WeakData->Release();
        m_WeakData = nullptr;
    }
    m_Sound.Release();
}

void SampleClip::CleanupOnUnregister()
{
    // The clip leaves the modified list before the rest of the cleanup, so the list keeps no link
    // to an unregistered clip.
    GetModifiedClipsNode().RemoveFromList();
    if (m_WeakData != nullptr)
    {
        m_WeakData->SetTarget(nullptr);
        m_WeakData->Release();
        m_WeakData = nullptr;
    }
    Super::CleanupOnUnregister();
}

template<class TransferFunction>
void SampleClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
TRELM_IMPLEMENT_SERIALIZE(SampleClip)

// ---- mode ------------------------------------------------------------------------------------

uint32_t SampleClip::GetMode() const
{
    const bool hardware = m_CompressionFormat == 4 || m_CompressionFormat == 5 || m_CompressionFormat == 8;
    uint32_t mode = AudioKit::ModeLoopNormal | AudioKit::Mode3D | (hardware ? AudioKit::ModeHardware : AudioKit::ModeSoftware);
    // Tracker clips never get the non-blocking bit: with background loading set they log the error
    // and load blocking.
    if (m_IsTrackerFormat)
    {
        mode |= AudioKit::ModeAccurateTime;
        if (m_LoadInBackground)
            TRELM_ERROR_OBJECT(GetInstanceID(),
                "At present background loading of tracked music files is not supported and will therefore block the system. Consider "
                "changing the load type of the AudioClip such that it is loaded when the scene is initialized.");
    }
    else if (m_LoadInBackground)
        mode |= AudioKit::ModeNonBlocking;

    int32_t loadType = m_LoadType;
    // The load type is adjusted in a local, so m_LoadType keeps its stored value. With three or
    // more channels, compressed in memory becomes streaming unless the compression format is 0.
    // With fewer, a stream shorter than half a second becomes compressed in memory: 0.3 s changes,
    // exactly 0.5 s stays a stream.
    if (m_Channels >= 3)
    {
        if (loadType == kClipCompressedInMemory && m_CompressionFormat != 0)
            loadType = kClipStreaming;
    }
    else if (loadType == kClipStreaming && m_Length < 0.5f)
        loadType = kClipCompressedInMemory;

    // At most one creation bit is set; a load type outside the three values adds none.
    if (loadType == kClipStreaming)
        mode |= AudioKit::ModeCreateStream;
    else if (loadType == kClipCompressedInMemory)
        mode |= AudioKit::ModeCreateCompressedSample;
    else if (loadType == kClipDecompressOnLoad)
        mode |= AudioKit::ModeCreateSample;
    return mode;
}

uint32_t SampleClip::GetHandleFlags() const
{
    // Asks the mode rather than m_LoadType, so the adjustments made there count: a stereo
    // streaming clip of 0.3 s is no stream and gets no flag. Tracker clips need the flag when
    // compressed in memory too.
    const bool stream = (GetMode() & AudioKit::ModeCreateStream) != 0;
    const bool perChannel = m_IsTrackerFormat ? stream || m_LoadType == kClipCompressedInMemory : stream;
    return perChannel ? kSoundOneInstancePerChannel : 0;
}

// ---- stored fields ---------------------------------------------------------------------------

bool SampleClip::CheckStoredFields() const
{
    const char* name = GetName();
    if (m_Frequency <= 0 || m_Channels <= 0)
    {
        TRELM_ERROR_OBJECT(GetInstanceID(),
            "The AudioClip \"%s\" cannot be loaded: it stores a frequency of %d Hz and %d channels.", name, m_Frequency, m_Channels);
        return false;
    }
    const char* path = m_Resource.m_Source.c_str();
    if (!IsFileCreated(path))
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "The AudioClip \"%s\" cannot be loaded: its resource file \"%s\" is not found.", name, path);
        return false;
    }
    const uint64_t length = GetFileLength(path);
    // The offset is tested first so that the subtraction cannot wrap, and the sum of offset and
    // size, which could overflow, is never formed. With a file of 1000 bytes and an offset of 900,
    // a size of 100 passes and 101 fails.
    if (m_Resource.m_Offset > length || m_Resource.m_Size > length - m_Resource.m_Offset)
    {
        TRELM_ERROR_OBJECT(GetInstanceID(),
            "The AudioClip \"%s\" cannot be loaded: its data (%" PRIu64 " bytes at %" PRIu64 ") runs past the end of \"%s\" (%" PRIu64 " bytes).",
            name, m_Resource.m_Size, m_Resource.m_Offset, path, length);
        return false;
    }
    return true;
}

// ---- sounds ----------------------------------------------------------------------------------

void SampleClip::CreateSoundHandle()
{
    // A clip without a resource file returns here silently, before CheckStoredFields could log an
    // error. On each early return m_Sound stays as it was.
    if (IsClipAudioOff() || m_Resource.m_Source.empty())
        return;
    SoundManager* sounds = GetSoundManager();
    if (sounds == nullptr || !CheckStoredFields())
        return;
    m_Sound = sounds->GetHandle(m_Resource, m_SubsoundIndex, GetMode(), GetHandleFlags(), this, false);
}

bool SampleClip::AcquireSound()
{
    if (IsClipAudioOff())
        return true;
    CreateSoundHandle();
    // A clip that does not preload has now been asked for its sound, so it departs from its stored
    // state and is registered. This happens even if no handle could be made, and the result is
    // still true.
    if (!m_PreloadAudioData)
        if (SoundManager* sounds = GetSoundManager())
            sounds->RegisterModifiedClip(this);
    return true;
}

SoundHandle::LoadState SampleClip::GetLoadState() const
{
    if (IsClipAudioOff())
        return SoundHandle::None;
    const SoundHandle::Instance* instance = m_Sound.GetInstance();
    return instance != nullptr ? instance->m_LoadState : SoundHandle::None;
}

void SampleClip::RestoreFromDisk()
{
    // The unlinking applies to every clip, while the reload is for persistent ones alone.
    GetModifiedClipsNode().RemoveFromList();
    if (IsPersistent())
        if (PathNamePersistentManager* manager = GetPathNamePersistentManager())
            manager->ReloadFromDisk(*this);
}

bool SampleClip::UnloadSound()
{
    if (IsClipAudioOff())
        return true;
    SoundManager* sounds = GetSoundManager();
    if (sounds == nullptr)
        return true;
    const SoundHandle::Instance* instance = m_Sound.GetInstance();
    // The warning does not stop the unload. A clip without an instance, or one whose load failed,
    // goes on without it.
    if (instance != nullptr && instance->m_LoadState != SoundHandle::Loaded && instance->m_LoadState != SoundHandle::Failed)
        TRELM_WARNING_OBJECT(GetInstanceID(),
            "Dynamically unloading a sound that hasn't finished loading yet. If you see this message a lot, some scripts may be doing too "
            "many dynamic load/unload operations which will negatively affect performance.");
    sounds->UnloadClip(this);
    // The mirror of AcquireSound: here it is the preloading clip that departs from its setting by
    // losing its sound.
    if (m_PreloadAudioData)
        sounds->RegisterModifiedClip(this);
    return true;
}

SoundChannel SampleClip::CreateChannel(bool paused, uint64_t startTime)
{
    if (IsClipAudioOff())
        return SoundChannel();
    // The handle is made on demand, so a clip can play without an earlier AcquireSound. If making
    // it fails, m_Sound is still asked for a channel, and the null check below covers an empty
    // result.
    if (m_Sound.GetInstance() == nullptr)
        CreateSoundHandle();
    SoundChannel channel = m_Sound.CreateChannel(paused);
    // The kit takes the 64-bit clock as two 32-bit halves, high first: 4294967298 is passed as 1
    // and 2.
    if (channel && startTime != 0)
        LogSoundCallError(channel->setDelay(AudioKit::DelayDspClockStart, uint32_t(startTime >> 32), uint32_t(startTime & 0xffffffffu)),
            "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, Trelm_HiWord(startTime), Trelm_LoWord(startTime))", TRELM_LOG_SOURCE, __LINE__);
    return channel;
}

void SampleClip::ReleaseSoundIfSame(const SoundHandle& handle)
{
    // The comparison protects a handle the clip has renewed since: a request about an older record
    // leaves the current one alone.
    if (m_Sound.IsSameRecord(handle))
        m_Sound.Release();
}
