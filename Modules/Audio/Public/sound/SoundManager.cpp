/*
 * Opens kit sounds and carries their instances through intrusive lists of loading, loaded and
 * disposed sounds until they are deleted. A request runs from GetHandle, which may reuse a loaded
 * instance, to LoadFMODSound, which opens the data or queues its read, and then to
 * IntegrateFMODSound, which files the instance in a list and returns a counted handle. Update
 * moves instances on as their loads finish, starts channels that waited for them and deletes
 * disposed ones. Disposal therefore takes two steps: DisposeSound only queues, and
 * FlushDisposedSounds repeats Update until the queue is empty.
 */
#include "Modules/Audio/Public/sound/SoundManager.h"

#include "Modules/Audio/Public/sound/ISampleClip.h"
#include "Modules/Audio/Public/sound/SoundChannel.h"
#include "Modules/Audio/Public/sound/SoundChannelInstance.h"
#include "Modules/Audio/Public/sound/SoundHandleInstance.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <chrono>
#include <thread>

#define TRELM_LOG_SOURCE "Modules/Audio/Public/sound/SoundManager"

namespace
{
    SoundManager* s_SoundManager = nullptr;

// Evaluates the kit call once and logs a failure with the given text; the work goes on either way.
#define MANAGER_CALL(expression, text) LogSoundCallError((expression), text, TRELM_LOG_SOURCE, __LINE__)

    template<class T>
    int CountList(const List<T>& list)
    {
        int count = 0;
        for (const ListNode<T>* node = list.first(); node != list.end(); node = node->GetNext())
            ++count;
        return count;
    }
}

// Null has two meanings here: the call came from another thread, or no manager exists at the
// moment.
SoundManager* GetSoundManager()
{
    if (!CheckSoundMainThread("SoundManager* GetSoundManager()"))
        return nullptr;
    return s_SoundManager;
}

// The kit system is only borrowed, and it has to outlive the manager because the destructor still
// updates it while loads and disposals finish.
SoundManager::SoundManager(AudioKit::System* system) : m_System(system)
{
    s_SoundManager = this;
    GlobalCallbacks::Get().ExitPlayMode().Register(&SoundManager::OnExitPlayModeStatic);
}

SoundManager::~SoundManager()
{
    // Loads are driven to an end first: each round moves finished instances to the loaded or
    // disposed list, so the walk below misses none. The kit's own update and the yield let
    // non-blocking opens and reads progress.
    while (!m_LoadingInstances.empty())
    {
        Update();
        m_System->Update();
        std::this_thread::yield();
    }
    for (ListNode<SoundHandle::Instance>* node = m_LoadedInstances.first(); node != m_LoadedInstances.end();)
    {
        // The next node is taken first because DisposeSound relinks this one into the disposed
        // list, where following it would leave the loaded list.
        ListNode<SoundHandle::Instance>* next = node->GetNext();
        DisposeSound(node->GetOwner());
        node = next;
    }
    // Blocks until every queued instance is deleted, which has to happen while the kit system and
    // the lists still exist.
    FlushDisposedSounds();
    m_AllChannels.clear();
    m_ModifiedClips.clear();
    GlobalCallbacks::Get().ExitPlayMode().Unregister(&SoundManager::OnExitPlayModeStatic);
    // The global is cleared only if it still points here, so a manager constructed later keeps its
    // place.
    if (s_SoundManager == this)
        s_SoundManager = nullptr;
}

void SoundManager::OnExitPlayModeStatic()
{
    SoundManager* sounds = GetSoundManager();
    if (sounds == nullptr)
        return;
    // Walked from a list of its own: a clip an unload registers again stays for the next time,
    // and a clip a reload destroys leaves this list with its node.
    List<ISampleClip> ending;
    // A node can be in one list at a time, so push_back takes it out of m_ModifiedClips; that is
    // what makes this loop end.
    while (!sounds->m_ModifiedClips.empty())
        ending.push_back(*sounds->m_ModifiedClips.first());
    // The manager is looked up again before each clip, since restoring or unloading one may run
    // code that replaces it; the walk then stops.
    while (!ending.empty() && GetSoundManager() == sounds)
    {
        ISampleClip* clip = ending.first()->GetOwner();
        // Unlinked before the clip is called, so the loop always advances and the clip is free to
        // register itself again.
        clip->GetModifiedClipsNode().RemoveFromList();
        if (clip->GetPreloadAudioData())
            clip->RestoreFromDisk();
        else
            clip->UnloadSound();
    }
}

int SoundManager::CountLoading() const
{
    return CountList(m_LoadingInstances);
}

int SoundManager::CountModifiedClips() const
{
    return CountList(m_ModifiedClips);
}

int SoundManager::CountLoaded() const
{
    return CountList(m_LoadedInstances);
}

int SoundManager::CountDisposed() const
{
    return CountList(m_DisposedInstances);
}

// ---- making sounds ---------------------------------------------------------------------------

AudioKit::Result SoundManager::LoadFMODSound(SoundHandle::Instance** out, const char* path, uint32_t mode, ISampleClip* clip, uint32_t size,
    uint32_t offset, AudioKit::CreateSoundInfo* exinfo)
{
    if (out == nullptr)
        return AudioKit::ResultInvalidParam;
    AudioKit::CreateSoundInfo defaultInfo;
    if (exinfo == nullptr)
    {
        defaultInfo.length = size;
        defaultInfo.fileOffset = offset;
        defaultInfo.suggestedSoundType = AudioKit::SoundTypeBank;
        exinfo = &defaultInfo;
    }
    SoundHandle::Instance* instance = TRELM_NEW(SoundHandle::Instance, kMemAudio)(mode, clip);
    // A caller's own file hooks read their user data: that stays theirs (the sound gets the
    // instance's record when it is registered).
    if (exinfo->fileOpen == nullptr)
        exinfo->userData = &instance->m_UserData;
    // Zero stands for no clip in the log calls below.
    const int32_t clipID = clip != nullptr ? clip->GetClipInstanceID() : 0;

    const char* source = path;
    const bool legacy = clip != nullptr && clip->HasLegacyData();
    // Streams and clips with legacy data skip this block: the kit opens them from the path itself.
    if (!legacy && (mode & AudioKit::ModeCreateStream) == 0)
    {
        if ((mode & AudioKit::ModeNonBlocking) != 0)
        {
            // The instance is returned before any kit sound exists. ResultOk then means only that
            // the read was queued; its outcome arrives later through m_ReadState.
            if ((mode & AudioKit::ModeCreateSample) == 0)
            {
                instance->StartBackgroundRead(m_System, path, *exinfo, size, offset);
                *out = instance;
                return AudioKit::ResultOk;
            }
        }
        else if ((mode & AudioKit::ModeCreateCompressedSample) != 0)
        {
            // A blocking compressed sample is read whole into memory owned by the instance. A size
            // of zero still asks for one byte.
            instance->m_Data = static_cast<uint8_t*>(TRELM_MALLOC_ALIGNED(kMemAudio, size != 0 ? size : 1, 16));
            instance->m_DataSize = int32_t(size);
            AsyncReadCommand read;
            read.path = path;
            read.buffer = instance->m_Data;
            read.size = size;
            read.offset = offset;
            // Without a reader the command is marked failed, so both cases take the same error
            // path, which deletes the instance and gives the caller null.
            if (AsyncReadManager* reader = GetAsyncReadManager())
                reader->SyncRead(read);
            else
                read.status = kAsyncReadFailed;
            if (read.status.load() != kAsyncReadDone)
            {
                TRELM_ERROR_OBJECT(clipID, "Failed reading FSB data for for AudioClip.");
                TRELM_DELETE(instance, kMemAudio);
                *out = nullptr;
                return AudioKit::ResultFileBad;
            }
            // The kit now gets the buffer's address in place of a path. The buffer starts at the
            // resource's first byte, so the offset returns to 0: 1000 bytes at file offset 4096
            // are found at 0 to 999.
            source = reinterpret_cast<const char*>(instance->m_Data);
            exinfo->fileOffset = 0;
            // Only the local mode gains this flag. The instance was constructed with the caller's
            // mode, which GetHandle later compares when it looks for one to reuse.
            mode |= AudioKit::ModeOpenMemoryPoint;
        }
    }

    AudioKit::Sound sound;
    AudioKit::Result result = m_System->CreateSound(source, mode, exinfo, &sound);
    // A format error gets one more try with the suggested type withdrawn, so that the kit detects
    // the format itself; any other error is final.
    if (result == AudioKit::ResultFormat)
    {
        exinfo->suggestedSoundType = AudioKit::SoundTypeUnknown;
        result = m_System->CreateSound(source, mode, exinfo, &sound);
    }
    if (result != AudioKit::ResultOk)
    {
        TRELM_ERROR_OBJECT(clipID, "Error: Cannot create FMOD::Sound instance for resource %s, (%s)",
            path, AudioKit::ResultText(result));
        TRELM_DELETE(instance, kMemAudio);
        *out = nullptr;
        return result;
    }
    // The opened sound goes into m_FSB even when it is not a bank; for blocking modes
    // IntegrateFMODSound sorts out which it is.
    instance->m_FSB = sound;
    instance->m_Sound = AudioKit::Sound();
    // With ModeOpenMemoryPoint the kit keeps using m_Data in place, so the buffer must live as
    // long as the sound. In other modes a leftover buffer can go now.
    if ((mode & AudioKit::ModeOpenMemoryPoint) == 0 && instance->m_Data != nullptr)
    {
        TRELM_FREE(kMemAudio, instance->m_Data);
        instance->m_Data = nullptr;
        instance->m_DataSize = 0;
    }
    *out = instance;
    return AudioKit::ResultOk;
}

SoundHandle SoundManager::IntegrateFMODSound(SoundHandle::Instance* instance, const StreamedResource& resource, uint32_t flags, int subsoundIndex,
    SoundHandle::LoadState state)
{
    if (!CheckSoundMainThread("SoundHandle SoundManager::IntegrateFMODSound(SoundHandle::Instance* instance, const StreamedResource& resource, "
                              "UInt32 flags, int subsoundIndex, SoundHandle::LoadState state)") ||
        instance == nullptr)
        return SoundHandle();
    const bool nonBlocking = (instance->m_Mode & AudioKit::ModeNonBlocking) != 0;
    // A blocking open has already finished, so the sub-sound is taken at once and the instance
    // skips the loading list.
    if (state == SoundHandle::LoadingBank && !nonBlocking)
    {
        instance->m_Sound = instance->GetSubSound(instance->m_FSB, subsoundIndex);
        // Without such a sub-sound the opened sound is itself the one to play. It moves to m_Sound
        // and m_FSB is emptied, so that a single field holds it.
        if (!instance->m_Sound)
        {
            instance->m_Sound = instance->m_FSB;
            instance->m_FSB = AudioKit::Sound();
        }
        state = SoundHandle::Loaded;
    }
    // A background read that failed before this registration stays failed; one still running
    // owns the kit sound fields until it publishes.
    const int32_t read = instance->m_ReadState.load(std::memory_order_acquire);
    if (read == SoundHandle::Instance::kReadFailed)
        state = SoundHandle::Failed;
    // While the read is pending, m_FSB and m_Sound belong to the reading thread, so the steps
    // below must not touch them.
    const bool kitSoundReadable = read != SoundHandle::Instance::kReadPending;
    instance->m_Flags = flags;
    instance->m_SubsoundIndex = subsoundIndex;
    instance->m_LoadState = state;
    instance->m_Resource.m_Source = resource.m_Source;
    instance->m_Resource.m_Offset = resource.m_Offset;
    instance->m_Resource.m_Size = resource.m_Size;
    if (kitSoundReadable && instance->m_Sound)
        MANAGER_CALL(instance->m_Sound.SetUserData(&instance->m_UserData), "instance->m_Sound->setUserData(&instance->m_UserData)");
    (state == SoundHandle::Loaded ? m_LoadedInstances : m_LoadingInstances).push_back(instance->m_ManagerNode);

    // The bank is preferred when there is one; an empty sound, as during a pending read, skips the
    // loop points.
    AudioKit::Sound kitSound = !kitSoundReadable ? AudioKit::Sound() : instance->m_FSB ? instance->m_FSB : instance->m_Sound;
    ISampleClip* clip = instance->GetClip();
    if (kitSound && clip != nullptr && clip->GetCompressionFormat() == 7)
    {
        // The stored length may be any float: one past the kit's range gets an end it refuses.
        const float frames = 2112.0f + clip->GetLengthSeconds() * float(clip->GetFrequency());
        // For 2 seconds at 44100 Hz, frames is 2112 + 88200 = 90312, which becomes the end. A
        // negative, NaN or too large value fails the range test and gives UINT32_MAX, avoiding an
        // undefined float conversion.
        const uint32_t end = frames >= 0.0f && frames < 4294967296.0f ? uint32_t(frames) : UINT32_MAX;
        MANAGER_CALL(kitSound.SetLoopPoints(2112, AudioKit::TimeUnitPcm, end, AudioKit::TimeUnitPcm), "sound->setLoopPoints(...)");
    }
    // Runs after the fields, the list and the loop points are set, and only for blocking sounds;
    // non-blocking ones are still to be finished through Update.
    if (!nonBlocking && state == SoundHandle::Loaded)
        instance->CompleteLoad();
    return SoundHandle(instance);
}

SoundHandle SoundManager::GetHandle(const StreamedResource& resource, int subsoundIndex, uint32_t mode, uint32_t flags, ISampleClip* clip, bool forceNew)
{
    if (!CheckSoundMainThread("SoundHandle SoundManager::GetHandle(const StreamedResource& resource, int subsoundIndex, FMOD_MODE mode, "
                              "UInt32 flags, SampleClip* clip, bool forceNew)"))
        return SoundHandle();
    if (!forceNew)
    {
        // Only loaded instances are candidates, so two requests for a resource that is still
        // loading get an instance each. The flag tested is that of the existing instance, not the
        // one requested.
        for (ListNode<SoundHandle::Instance>* node = m_LoadedInstances.first(); node != m_LoadedInstances.end(); node = node->GetNext())
        {
            SoundHandle::Instance* instance = node->GetOwner();
            if (instance->m_Resource == resource && instance->m_SubsoundIndex == subsoundIndex && instance->m_Mode == mode &&
                (instance->m_Flags & kSoundOneInstancePerChannel) == 0)
                return SoundHandle(instance);
        }
    }
    // The kit's info carries 32-bit ranges: a larger resource cannot be opened.
    if (resource.m_Size > UINT32_MAX || resource.m_Offset > UINT32_MAX)
    {
        TRELM_ERROR_OBJECT(clip != nullptr ? clip->GetClipInstanceID() : 0,
            "Error: Cannot create FMOD::Sound instance for resource %s, (%s)", resource.m_Source.c_str(), AudioKit::ResultText(AudioKit::ResultInvalidParam));
        return SoundHandle();
    }
    SoundHandle::Instance* instance = nullptr;
    // On failure LoadFMODSound has already logged the error and deleted its instance, so nothing
    // is left to free here.
    if (LoadFMODSound(&instance, resource.m_Source.c_str(), mode, clip, uint32_t(resource.m_Size), uint32_t(resource.m_Offset), nullptr) !=
        AudioKit::ResultOk)
        return SoundHandle();
    // LoadingBank is only the starting state: a blocking sound leaves this call as Loaded, and a
    // failed background read as Failed.
    return IntegrateFMODSound(instance, resource, flags, subsoundIndex, SoundHandle::LoadingBank);
}

SoundHandle SoundManager::GetHandleFromFMODSound(SoundHandle::Instance* instance, uint32_t flags, ISampleClip*)
{
    if (!CheckSoundMainThread("SoundHandle SoundManager::GetHandleFromFMODSound(SoundHandle::Instance* instance, UInt32 flags, SampleClip* clip)"))
        return SoundHandle();
    if (instance == nullptr || (!instance->m_FSB && !instance->m_Sound))
        return SoundHandle();
    const AudioKit::Sound sound = instance->m_FSB ? instance->m_FSB : instance->m_Sound;
    // The search compares the kit sound itself, so a sound that a loaded instance already plays is
    // answered with a handle to that instance.
    for (ListNode<SoundHandle::Instance>* node = m_LoadedInstances.first(); node != m_LoadedInstances.end(); node = node->GetNext())
        if (node->GetOwner()->m_LoadState == SoundHandle::Loaded && node->GetOwner()->m_Sound == sound)
            return SoundHandle(node->GetOwner());
    // Puts the sound where IntegrateFMODSound expects a freshly opened one. The empty resource and
    // index -1 say that it came from no file range.
    instance->m_FSB = sound;
    instance->m_Sound = AudioKit::Sound();
    return IntegrateFMODSound(instance, StreamedResource(), flags, -1, SoundHandle::LoadingBank);
}

// ---- the frame -------------------------------------------------------------------------------

void SoundManager::StartPendingChannels(SoundHandle::Instance* instance)
{
    const int32_t clipID = instance->GetClipInstanceID();
    for (ListNode<SoundChannelInstance>* node = instance->m_PendingChannels.first(); node != instance->m_PendingChannels.end();)
    {
        ListNode<SoundChannelInstance>* next = node->GetNext();
        SoundChannelInstance* channel = node->GetOwner();
        AudioKit::Channel kitChannel;
        // Started paused, so that nothing is heard before the buffered parameters and the volume
        // are applied; UpdatePauseState then settles whether it runs.
        const AudioKit::Result result = m_System->PlaySound(-1, instance->m_Sound, true, &kitChannel);
        if (result == AudioKit::ResultOk && kitChannel)
        {
            channel->SetFMODChannel(kitChannel);
            channel->ApplyBufferedParameters();
            channel->UpdateVolume();
            channel->UpdatePauseState();
            // Leaving the list comes last and only after a successful start; next was read
            // beforehand because this unlinks the node.
            channel->m_PendingNode.RemoveFromList();
        }
        else if (result == AudioKit::ResultNotReady)
            TRELM_WARNING_OBJECT(clipID, "Streaming system overload -- deferring playback. FMOD Error: %s",
                AudioKit::ResultText(result));
        else if (result == AudioKit::ResultNoFreeChannel)
            TRELM_WARNING_OBJECT(clipID, "Ran out of virtual channels. Sound will not be played.");
        else
            TRELM_ERROR_OBJECT(clipID, "Sound could not be played. FMOD Error: %s", AudioKit::ResultText(result));
        node = next;
    }
}

void SoundManager::Update()
{
    if (!CheckSoundMainThread("void SoundManager::Update()"))
        return;
    // Channels are updated first, before this pass can start pending ones or delete instances.
    UpdateChannels();
    for (ListNode<SoundHandle::Instance>* node = m_LoadingInstances.first(); node != m_LoadingInstances.end();)
    {
        ListNode<SoundHandle::Instance>* next = node->GetNext();
        SoundHandle::Instance* instance = node->GetOwner();
        instance->UpdateLoadState();
        if (instance->m_LoadState == SoundHandle::Loaded)
        {
            // Pending channels start as soon as the load completes, and push_back then moves the
            // instance out of the loading list.
            StartPendingChannels(instance);
            m_LoadedInstances.push_back(instance->m_ManagerNode);
        }
        else if (instance->m_LoadState == SoundHandle::Failed)
            DisposeSound(instance);
        node = next;
    }
    // Channels the kit deferred while their sound was already loaded try again each frame.
    for (ListNode<SoundHandle::Instance>* node = m_LoadedInstances.first(); node != m_LoadedInstances.end(); node = node->GetNext())
        if (!node->GetOwner()->m_PendingChannels.empty())
            StartPendingChannels(node->GetOwner());
    // This walk comes last, so an instance that failed to load above is disposed and deleted
    // within the same call.
    for (ListNode<SoundHandle::Instance>* node = m_DisposedInstances.first(); node != m_DisposedInstances.end();)
    {
        ListNode<SoundHandle::Instance>* next = node->GetNext();
        SoundHandle::Instance* instance = node->GetOwner();
        // Only a settled instance is deleted. One disposed while still loading is polled here on
        // each pass until it reaches Loaded or Failed.
        if (instance->m_LoadState == SoundHandle::Loaded || instance->m_LoadState == SoundHandle::Failed)
            DestroyInstance(instance);
        else
            instance->UpdateLoadState();
        node = next;
    }
}

void SoundManager::UpdateChannels()
{
    if (!CheckSoundMainThread("void SoundManager::UpdateChannels()"))
        return;
    for (ListNode<SoundChannelInstance>* node = m_AllChannels.first(); node != m_AllChannels.end(); node = node->GetNext())
        node->GetOwner()->Update();
}

void SoundManager::DestroyInstance(SoundHandle::Instance* instance)
{
    TRELM_DELETE(instance, kMemAudio);
}

// ---- disposal --------------------------------------------------------------------------------

void SoundManager::DisposeSound(SoundHandle::Instance* instance)
{
    if (!CheckSoundMainThread("void SoundManager::DisposeSound(SoundHandle::Instance* instance)") || instance == nullptr || instance->m_Disposed)
        return;
    // Moves the node out of whichever list held it. Nothing is freed and no channel is stopped
    // here, so the pointer stays valid until a later pass of Update deletes the instance.
    m_DisposedInstances.push_back(instance->m_ManagerNode);
    // A second call returns early on this flag, so an instance is queued once.
    instance->m_Disposed = true;
}

void SoundManager::FlushDisposedSounds()
{
    if (!CheckSoundMainThread("void SoundManager::FlushDisposedSounds()"))
        return;
    // Blocks the main thread. Each round deletes settled instances and lets the kit advance the
    // others, and the 10 ms sleep is reached only while some remain.
    while (!m_DisposedInstances.empty())
    {
        Update();
        m_System->Update();
        if (m_DisposedInstances.empty())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void SoundManager::UnloadClip(ISampleClip* clip)
{
    if (!CheckSoundMainThread("void SoundManager::UnloadClip(const SampleClip* clip)") || clip == nullptr)
        return;
    // Collected first: a stop inside Dispose calls the clip, which may drop other handles and
    // move instances between the lists being walked.
    dynamic_array<SoundHandle::Instance*> matches(kMemTempAlloc);
    for (List<SoundHandle::Instance>* list : { &m_LoadingInstances, &m_LoadedInstances })
        for (ListNode<SoundHandle::Instance>* node = list->first(); node != list->end(); node = node->GetNext())
        {
            // An instance whose clip is gone is matched by resource instead, so sounds left over
            // from the same data are unloaded too.
            ISampleClip* owner = node->GetOwner()->GetClip();
            if (owner == clip || (owner == nullptr && node->GetOwner()->m_Resource == clip->GetClipResource()))
                matches.push_back(node->GetOwner());
        }
    // Disposed instances are destroyed only by the flush below, so every pointer stays valid.
    for (SoundHandle::Instance* instance : matches)
        if (!instance->m_Disposed)
            instance->Dispose();
    // Waits for the whole disposed queue, including instances of other clips, so this call can
    // take as long as their unfinished loads.
    FlushDisposedSounds();
    clip->GetModifiedClipsNode().RemoveFromList();
}

void SoundManager::RegisterModifiedClip(ISampleClip* clip)
{
    if (!CheckSoundMainThread("void SoundManager::RegisterModifiedClip(SampleClip* clip)") || clip == nullptr)
        return;
    // A clip has one node for this list, so registering it again moves the entry to the end and
    // never doubles it.
    m_ModifiedClips.push_back(clip->GetModifiedClipsNode());
}
