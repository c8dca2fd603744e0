#include "Modules/Audio/Public/sound/SoundHandle.h"

#include "Modules/Audio/Public/sound/ISampleClip.h"
#include "Modules/Audio/Public/sound/SoundChannel.h"
#include "Modules/Audio/Public/sound/SoundChannelInstance.h"
#include "Modules/Audio/Public/sound/SoundHandleInstance.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Logging/LogTiers.h"

#include <cstring>
#include <thread>

#define TRELM_LOG_SOURCE "Modules/Audio/Public/sound/SoundManager"

namespace
{
    const char* const kInstanceTypeText = "SoundHandle::Instance";

#define HANDLE_CALL(expression, text) LogSoundCallError((expression), text, TRELM_LOG_SOURCE, __LINE__)

    uint32_t InstanceTag()
    {
        static const uint32_t tag = SoundUserDataTag(kInstanceTypeText);
        return tag;
    }

    void LogWithClip(int mode, int32_t instanceID, int line, const char* format, const char* text = nullptr)
    {
        TRELM_LOG_MODE(mode, line, instanceID, format, text);
    }
}

// What a background read carries to the reading thread.
struct SoundBackgroundRead
{
    AsyncReadCommand command;
    AudioKit::CreateSoundInfo info;
    uint32_t mode = 0;
    AudioKit::System* system = nullptr;
    SoundHandle::Instance* instance = nullptr;
    core::string path { kMemAudio };
    // Taken when queued: the clip is the main thread's.
    int32_t clipInstanceID = 0;
};

// ---- the handle ------------------------------------------------------------------------------

SoundHandle::SoundHandle(Instance* instance) : m_Data(instance != nullptr ? instance->GetWeakData() : nullptr)
{
    if (m_Data != nullptr)
        m_Data->Retain();
}

SoundHandle::SoundHandle(const SoundHandle& other) : m_Data(other.m_Data)
{
    if (m_Data != nullptr)
        m_Data->Retain();
}

SoundHandle& SoundHandle::operator=(const SoundHandle& other)
{
    if (other.m_Data != nullptr)
        other.m_Data->Retain();
    Drop();
    m_Data = other.m_Data;
    return *this;
}

SoundHandle::~SoundHandle()
{
    Drop();
}

void SoundHandle::Drop()
{
    WeakPtr<Instance>::SharedData* data = m_Data;
    m_Data = nullptr;
    if (data == nullptr)
        return;
    // The instance keeps its own count while alive, so the record outlives this read.
    Instance* instance = data->GetTarget();
    data->Release();
    if (instance != nullptr)
        instance->ReleaseIfNotReferenced();
}

SoundHandle::Instance* SoundHandle::GetInstance() const
{
    return m_Data != nullptr ? m_Data->GetTarget() : nullptr;
}

SoundHandleAPI* SoundHandle::operator->() const
{
    if (!CheckSoundMainThread("SoundHandleAPI* SoundHandle::operator->() const"))
        return nullptr;
    return GetInstance();
}

SoundChannel SoundHandle::CreateChannel(bool paused)
{
    if (!CheckSoundMainThread("SoundChannel SoundHandle::CreateChannel(bool paused)"))
        return SoundChannel();
    Instance* instance = GetInstance();
    if (instance == nullptr || instance->m_LoadState == Failed)
        return SoundChannel();
    return instance->CreateChannel(*this, paused);
}

int32_t SoundHandleAPI::GetLoadState() const
{
    return static_cast<const SoundHandle::Instance*>(this)->m_LoadState;
}

float SoundHandleAPI::GetLengthMS() const
{
    const SoundHandle::Instance* instance = static_cast<const SoundHandle::Instance*>(this);
    if (instance->m_LoadState != SoundHandle::Loaded)
        return 0.0f;
    uint32_t length = 0;
    HANDLE_CALL(instance->m_Sound.GetLength(&length, AudioKit::TimeUnitMs), "instance->m_Sound->getLength(&length, FMOD_TIMEUNIT_MS)");
    return float(length);
}

// ---- the instance ----------------------------------------------------------------------------

SoundHandle::Instance::Instance(uint32_t mode, ISampleClip* clip)
    : m_ManagerNode(this)
    , m_UserData { InstanceTag(), this, kInstanceTypeText }
    , m_SubsoundIndex(-1)
    , m_SampleFormat(AudioKit::FormatNone)
    , m_Data(nullptr)
    , m_DataSize(0)
    , m_PCMData(nullptr)
    , m_LoadState(None)
    , m_Mode(mode)
    , m_Clip(clip != nullptr ? clip->GetClipWeakData() : nullptr)
    , m_Flags(0)
    , m_Resource { core::string(kMemAudio), 0, 0 }
    , m_NextSibling(this)
    , m_PrevSibling(this)
    , m_Disposed(false)
    , m_WeakData(WeakPtrSharedData::Create<WeakPtr<Instance>::SharedData>(kMemAudio, this))
    , m_ReadState(kNoRead)
{
    if (m_Clip != nullptr)
        m_Clip->Retain();
}

SoundHandle::Instance::~Instance()
{
    WaitForRead();
    // A channel's last handle dropping below must not queue this instance again.
    m_Disposed = true;
    // Each stop takes its channel out of the list: the kit's end callback runs inside it. A
    // stop the kit refuses has no callback, so the channel is destroyed here instead: the loop
    // always ends.
    while (!m_ChannelInstances.empty())
    {
        SoundChannelInstance* channel = m_ChannelInstances.first()->GetOwner();
        const AudioKit::Channel kitChannel = channel->GetFMODChannel();
        channel->Stop();
        if (!m_ChannelInstances.empty() && m_ChannelInstances.first()->GetOwner() == channel && kitChannel)
        {
            channel->m_ChannelNode.RemoveFromList();
            TRELM_DELETE(channel, kMemAudio);
        }
    }
    ClearWeakData();
    UnlinkSibling();
    if (m_FSB)
        HANDLE_CALL(m_FSB.Release(), "m_FSB->release()");
    else if (m_Sound)
        HANDLE_CALL(m_Sound.Release(), "m_Sound->release()");
    if (m_Data != nullptr)
        TRELM_FREE(kMemAudio, m_Data);
    m_Data = nullptr;
    m_ManagerNode.RemoveFromList();
    m_ChannelInstances.clear();
    m_PendingChannels.clear();
    if (m_Clip != nullptr)
        m_Clip->Release();
    m_Clip = nullptr;
}

void SoundHandle::Instance::ClearWeakData()
{
    if (m_WeakData == nullptr)
        return;
    m_WeakData->SetTarget(nullptr);
    m_WeakData->Release();
    m_WeakData = nullptr;
}

void SoundHandle::Instance::LinkSibling(Instance* other)
{
    other->UnlinkSibling();
    other->m_NextSibling = m_NextSibling;
    other->m_PrevSibling = this;
    m_NextSibling->m_PrevSibling = other;
    m_NextSibling = other;
}

void SoundHandle::Instance::UnlinkSibling()
{
    m_PrevSibling->m_NextSibling = m_NextSibling;
    m_NextSibling->m_PrevSibling = m_PrevSibling;
    m_NextSibling = m_PrevSibling = this;
}

ISampleClip* SoundHandle::Instance::GetClip() const
{
    return m_Clip != nullptr ? m_Clip->GetTarget() : nullptr;
}

int32_t SoundHandle::Instance::GetClipInstanceID() const
{
    ISampleClip* clip = GetClip();
    return clip != nullptr ? clip->GetClipInstanceID() : 0;
}

void SoundHandle::Instance::ReleaseIfNotReferenced()
{
    if (m_WeakData == nullptr || m_WeakData->GetRefCount() != 1 || (m_LoadState != Loaded && m_LoadState != Failed))
        return;
    if (SoundManager* manager = GetSoundManager())
        manager->DisposeSound(this);
}

void SoundHandle::Instance::Dispose()
{
    SoundHandle hold(this);
    for (ListNode<SoundChannelInstance>* node = m_ChannelInstances.first(); node != m_ChannelInstances.end();)
    {
        ListNode<SoundChannelInstance>* next = node->GetNext();
        node->GetOwner()->Stop();
        node = next;
    }
    ClearWeakData();
    UnlinkSibling();
    if (SoundManager* manager = GetSoundManager())
        manager->DisposeSound(this);
}

AudioKit::Sound SoundHandle::Instance::GetSubSound(AudioKit::Sound bank, int index) const
{
    int numSubSounds = 0;
    HANDLE_CALL(bank.GetNumSubSounds(&numSubSounds), "sound->getNumSubSounds(&numSubSounds)");
    if (numSubSounds <= 0)
        return AudioKit::Sound();
    AudioKit::Sound sub;
    if (bank.GetSubSound(index, &sub) != AudioKit::ResultOk)
        return AudioKit::Sound();
    return sub;
}

void SoundHandle::Instance::CompleteLoad()
{
    HANDLE_CALL(m_Sound.SetUserData(&m_UserData), "m_Sound->setUserData(&m_UserData)");
    int numChannels = 0, bitsPerSample = 0;
    HANDLE_CALL(m_Sound.GetFormat(nullptr, &m_SampleFormat, &numChannels, &bitsPerSample),
        "m_Sound->getFormat(NULL, &m_SampleFormat, &numChannels, &bitsPerSample)");
    if ((m_Mode & (AudioKit::ModeCreateStream | AudioKit::ModeCreateCompressedSample)) == 0)
    {
        uint32_t lengthSamples = 0;
        HANDLE_CALL(m_Sound.GetLength(&lengthSamples, AudioKit::TimeUnitPcm), "m_Sound->getLength(&lengthSamples, FMOD_TIMEUNIT_PCM)");
        void* ptr1 = nullptr;
        void* ptr2 = nullptr;
        uint32_t len1 = 0, len2 = 0;
        const uint64_t bytes = uint64_t(numChannels) * lengthSamples * uint64_t(bitsPerSample) / 8;
        if (bytes <= UINT32_MAX && m_Sound.Lock(0, uint32_t(bytes), &ptr1, &ptr2, &len1, &len2) == AudioKit::ResultOk)
        {
            m_PCMData = ptr1;
            HANDLE_CALL(m_Sound.Unlock(ptr1, ptr2, len1, len2), "m_Sound->unlock(ptr1, ptr2, len1, len2)");
        }
    }
    m_LoadState = Loaded;
}

void SoundHandle::Instance::UpdateLoadState()
{
    if (m_LoadState == LoadingBank)
    {
        const int32_t read = m_ReadState.load(std::memory_order_acquire);
        if (read == kReadPending)
            return;
        if (read == kReadFailed)
        {
            m_LoadState = Failed;
            return;
        }
        if (!m_FSB)
            return;
        AudioKit::OpenState state = AudioKit::OpenStateLoading;
        if (m_FSB.GetOpenState(&state, nullptr, nullptr) != AudioKit::ResultOk)
        {
            LogWithClip(LogMode::kError, GetClipInstanceID(), __LINE__, "Failed getting load state of FSB.");
            return;
        }
        if (state == AudioKit::OpenStateError)
        {
            m_LoadState = Failed;
            LogWithClip(LogMode::kError, GetClipInstanceID(), __LINE__, "Loading FSB failed.");
            return;
        }
        if (state != AudioKit::OpenStateReady)
            return;
        m_Sound = GetSubSound(m_FSB, m_SubsoundIndex);
        if (!m_Sound)
        {
            // The opened sound is itself the playable one.
            m_Sound = m_FSB;
            m_FSB = AudioKit::Sound();
            m_LoadState = Loaded;
            return;
        }
        m_LoadState = LoadingSubsound;
    }
    if (m_LoadState == LoadingSubsound)
    {
        AudioKit::OpenState state = AudioKit::OpenStateLoading;
        if (m_Sound.GetOpenState(&state, nullptr, nullptr) != AudioKit::ResultOk)
        {
            LogWithClip(LogMode::kError, GetClipInstanceID(), __LINE__, "Failed getting load state of subsound.");
            return;
        }
        if (state == AudioKit::OpenStateReady)
            CompleteLoad();
        else if (state == AudioKit::OpenStateError)
            m_LoadState = Failed;
    }
}

SoundChannel SoundHandle::Instance::CreateChannel(SoundHandle& handle, bool paused)
{
    if (m_LoadState == Failed)
        return SoundChannel();
    TRELM_ERROR_FAIL_COND_V(m_Disposed, SoundChannel(), "Error: Trying to play disposed sound!\n");
    SoundManager* manager = GetSoundManager();
    if (manager == nullptr)
        return SoundChannel();
    if ((m_Flags & kSoundOneInstancePerChannel) != 0 && !m_ChannelInstances.empty())
    {
        SoundHandle sibling = manager->GetHandle(m_Resource, m_SubsoundIndex, m_Mode, m_Flags, GetClip(), true);
        Instance* instance = sibling.GetInstance();
        if (instance == nullptr)
            return SoundChannel();
        LinkSibling(instance);
        if (instance->m_LoadState == Failed)
        {
            instance->Dispose();
            return SoundChannel();
        }
        handle = sibling;
        if (instance->m_LoadState == Loaded)
            return instance->CreateChannel(handle, paused);
        SoundChannel channel = SoundChannel::Create(sibling, paused);
        instance->m_PendingChannels.push_back(channel->m_PendingNode);
        instance->m_ChannelInstances.push_back(channel->m_ChannelNode);
        return channel;
    }
    if (m_LoadState != Loaded)
    {
        SoundChannel channel = SoundChannel::Create(handle, paused);
        m_PendingChannels.push_back(channel->m_PendingNode);
        m_ChannelInstances.push_back(channel->m_ChannelNode);
        return channel;
    }
    SoundChannel channel = SoundChannel::Create(handle, paused);
    AudioKit::Channel kitChannel;
    const AudioKit::Result result = manager->GetSystem()->PlaySound(-1, m_Sound, true, &kitChannel);
    if (result == AudioKit::ResultOk && kitChannel)
    {
        channel->SetFMODChannel(kitChannel);
        m_ChannelInstances.push_back(channel->m_ChannelNode);
        return channel;
    }
    if (result == AudioKit::ResultNotReady)
    {
        LogWithClip(LogMode::kWarning, GetClipInstanceID(), __LINE__, "Streaming system overload -- deferring playback. FMOD Error: %s",
            AudioKit::ResultText(result));
        m_PendingChannels.push_back(channel->m_PendingNode);
        m_ChannelInstances.push_back(channel->m_ChannelNode);
        return channel;
    }
    if (result == AudioKit::ResultNoFreeChannel)
        LogWithClip(LogMode::kWarning, GetClipInstanceID(), __LINE__, "Ran out of virtual channels. Sound will not be played.");
    else
        LogWithClip(LogMode::kError, GetClipInstanceID(), __LINE__, "Sound could not be played. FMOD Error: %s", AudioKit::ResultText(result));
    // No kit channel: the stop destroys the attempt at once.
    channel->Stop();
    return SoundChannel();
}

// ---- background reads ------------------------------------------------------------------------

void SoundHandle::Instance::StartBackgroundRead(AudioKit::System* system, const char* path, const AudioKit::CreateSoundInfo& info, uint32_t size,
    uint32_t offset)
{
    m_LoadState = LoadingBank;
    AsyncReadManager* reader = GetAsyncReadManager();
    m_Data = static_cast<uint8_t*>(TRELM_MALLOC_ALIGNED(kMemAudio, size != 0 ? size : 1, 16));
    m_DataSize = int32_t(size);
    SoundBackgroundRead* record = TRELM_NEW(SoundBackgroundRead, kMemAudio)();
    record->info = info;
    // The sound opens from m_Data, which holds only the range read: it starts at 0.
    record->info.fileOffset = 0;
    record->mode = m_Mode;
    record->system = system;
    record->instance = this;
    record->path = path;
    record->clipInstanceID = GetClipInstanceID();
    record->command.path = path;
    record->command.buffer = m_Data;
    record->command.size = size;
    record->command.offset = offset;
    record->command.userData = record;
    record->command.completion = [](AsyncReadCommand& command, AsyncReadStatus status) { OnBackgroundReadDone(command, status); };
    m_ReadState.store(kReadPending, std::memory_order_release);
    if (reader == nullptr)
    {
        OnBackgroundReadDone(record->command, kAsyncReadFailed);
        return;
    }
    reader->Request(record->command);
}

void SoundHandle::Instance::WaitForRead() const
{
    // The reading thread writes m_Data and m_FSB until it publishes its result.
    while (m_ReadState.load(std::memory_order_acquire) == kReadPending)
        std::this_thread::yield();
}

void SoundHandle::Instance::ForgetSoundsOfClosedSystem()
{
    WaitForRead();
    // A read that ended after the restart opened its sound on the new system: that one stays.
    for (AudioKit::Sound* sound : { &m_FSB, &m_Sound })
    {
        uint32_t mode = 0;
        if (*sound && sound->GetMode(&mode) == AudioKit::ResultInvalidHandle)
            *sound = AudioKit::Sound();
    }
}

void SoundHandle::Instance::OnBackgroundReadDone(AsyncReadCommand& command, int32_t status)
{
    SoundBackgroundRead* record = static_cast<SoundBackgroundRead*>(command.userData);
    Instance* instance = record->instance;
    const int32_t clipID = record->clipInstanceID;
    int32_t published = kReadDone;
    if (status != kAsyncReadDone)
    {
        TRELM_ERROR_OBJECT(clipID, "Failed loading FSB data for AudioClip.");
        published = kReadFailed;
    }
    else
    {
        const uint32_t mode = record->mode | AudioKit::ModeOpenMemoryPoint;
        AudioKit::Sound sound;
        AudioKit::Result result = record->system->CreateSound(reinterpret_cast<const char*>(instance->m_Data), mode, &record->info, &sound);
        if (result == AudioKit::ResultFormat)
        {
            record->info.suggestedSoundType = AudioKit::SoundTypeUnknown;
            result = record->system->CreateSound(reinterpret_cast<const char*>(instance->m_Data), mode, &record->info, &sound);
        }
        if (result != AudioKit::ResultOk)
        {
            TRELM_ERROR_OBJECT(clipID, "Error: Cannot create FMOD::Sound instance for resource %s, (%s).",
                record->path.c_str(), AudioKit::ResultText(result));
            published = kReadFailed;
        }
        else
        {
            instance->m_Sound = AudioKit::Sound();
            instance->m_FSB = sound;
        }
    }
    TRELM_DELETE(record, kMemAudio);
    // Last: the main thread reads m_FSB only after it sees this.
    instance->m_ReadState.store(published, std::memory_order_release);
}
