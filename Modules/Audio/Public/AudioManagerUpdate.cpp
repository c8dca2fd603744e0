// The manager's frame and fixed-step updates, the pending starts on the DSP clock, the account
// of paused time and the lists of live audio objects.
#include "Modules/Audio/Public/AudioManager.h"

#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioManagerInternal.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/Director/AudioPlayableOutput.h"
#include "Modules/Audio/Public/csas/DSPGraph.h"
#include "Modules/Audio/Public/csas/DSPGraphFactory.h"
#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>

namespace
{
    // The instance IDs of a source list in walk order: an update may destroy any source (its
    // own or another's), so each is looked up again, and must still be in the list, before its
    // turn.
    void CollectSourceIDs(const List<AudioSource>& list, dynamic_array<int32_t>& ids)
    {
        for (const ListNode<AudioSource>* node = list.first(); node != list.end(); node = node->GetNext())
            ids.push_back(node->GetOwner()->GetInstanceID());
    }

    AudioSource* LiveSource(int32_t instanceID)
    {
        return dynamic_cast<AudioSource*>(Object::IDToPointer(instanceID));
    }

    void CollectListenerIDs(const List<AudioListener>& list, dynamic_array<int32_t>& ids)
    {
        for (const ListNode<AudioListener>* node = list.first(); node != list.end(); node = node->GetNext())
            if (const AudioListener* listener = node->GetOwner())
                ids.push_back(listener->GetInstanceID());
    }
}

void AudioManager::AddActiveSource(ListNode<AudioSource>& node)
{
    m_ActiveSources.push_back(node);
}

void AudioManager::AddPendingStart(ListNode<AudioSource>& node)
{
    m_PendingStarts.push_back(node);
}

void AudioManager::AddListener(ListNode<AudioListener>& node)
{
    m_Listeners.push_back(node);
}

void AudioManager::AddMixer(ListNode<AudioMixer>& node)
{
    node.RemoveFromList();
    m_Mixers.push_back(node);
}

void AudioManager::AddPlayableOutput(ListNode<AudioPlayableOutput>& node)
{
    node.RemoveFromList();
    m_PlayableOutputs.push_back(node);
}

void AudioManager::ReleasePlayableOutputs()
{
    // A playable's release may destroy outputs: each is reached through its handle.
    dynamic_array<PlayableHandle> outputs(kMemTempAlloc);
    for (ListNode<AudioPlayableOutput>* node = m_PlayableOutputs.first(); node != m_PlayableOutputs.end(); node = node->GetNext())
        outputs.push_back(node->GetOwner()->GetHandle());
    for (const PlayableHandle& handle : outputs)
    {
        if (AudioPlayableOutput* output = static_cast<AudioPlayableOutput*>(static_cast<PlayableOutput*>(handle.GetObject())))
            output->ReleaseResources();
    }
}

void AudioManager::RemoveListener(ListNode<AudioListener>& node)
{
    node.RemoveFromList();
}

AudioListener* AudioManager::GetFirstListener() const
{
    return m_Listeners.empty() ? nullptr : m_Listeners.last()->GetOwner();
}

int AudioManager::GetVelocityUpdateMode(const GameObject& gameObject)
{
    // The 3-D rigid body is not part of this build; once registered its type is found by name.
    const TypeRecord* rigidbody = GetTypeManager().FindTypeByName("Rigidbody");
    if (rigidbody == nullptr)
        return 2;
    for (Transform* transform = gameObject.GetTransformPtr(); transform != nullptr; transform = transform->GetParent())
        if (GameObject* owner = transform->GetGameObjectPtr())
            if (owner->FindComponentByTypeIndex(rigidbody) != nullptr)
                return 1;
    return 2;
}

void AudioManager::Update(bool playerPaused, float deltaTime, float unscaledDeltaTime)
{
    if (m_FMODSystem == nullptr)
        return;
    const int32_t instanceID = GetInstanceID();
    // A mixer's update may reroute sources, whose filters may destroy mixers or the manager.
    dynamic_array<int32_t> mixers(kMemTempAlloc);
    for (const ListNode<AudioMixer>* node = m_Mixers.first(); node != m_Mixers.end(); node = node->GetNext())
        mixers.push_back(node->GetOwner()->GetInstanceID());
    for (int32_t mixerID : mixers)
    {
        AudioMixer* mixer = dynamic_cast<AudioMixer*>(Object::IDToPointer(mixerID));
        if (mixer != nullptr && mixer->GetListNode().IsInList())
            mixer->Update(mixer->m_UpdateMode != 0 ? unscaledDeltaTime : deltaTime);
        if (!Object::IsRegistered(instanceID, this) || m_FMODSystem == nullptr)
            return;
    }
    ProcessPendingStarts();
    if (!Object::IsRegistered(instanceID, this) || !UpdateListeners(&AudioListener::Update) || !UpdateActiveSources(&AudioSource::Update) ||
        m_FMODSystem == nullptr)
        return;
    // A play-on-awake that waited for a listener plays inside its source's update: started now,
    // it sounds from this update on, as a play before the update does, not one update late.
    if (!m_PendingStarts.empty())
    {
        ProcessPendingStarts();
        if (!Object::IsRegistered(instanceID, this) || m_FMODSystem == nullptr)
            return;
    }
    m_HostData.sampleRate.store(GetOutputSampleRate(), std::memory_order_relaxed);
    const uint32_t flags = m_HostData.flags.load(std::memory_order_relaxed);
    m_HostData.flags.store((flags & ~uint32_t(AudioEffectHostData::kFlagUpdated | AudioEffectHostData::kFlagPlayerPaused)) |
                               AudioEffectHostData::kFlagUpdated | (playerPaused ? uint32_t(AudioEffectHostData::kFlagPlayerPaused) : 0u),
        std::memory_order_relaxed);
    LogFailedAudioCall(m_FMODSystem->Update(), "m_FMODSystem->update()", __LINE__);
    if (m_MixesOnFrameClock)
        MixFrameShare();
    if (m_ResetRequested)
    {
        m_ResetRequested = false;
        ReloadSoundSystem();
        if (!Object::IsRegistered(instanceID, this))
            return;
    }
    NotifyConfigurationChanged();
    if (!Object::IsRegistered(instanceID, this))
        return;
    // The graph's events run their handlers here, on the main thread.
    if (DSPGraph* graph = DSPGraphFactory::Get().GetGraph(m_DSPGraph))
        graph->ProcessEvents();
}

void AudioManager::MixDueFrames()
{
    if (m_MixesOnFrameClock && m_FMODSystem != nullptr)
        MixFrameShare();
}

void AudioManager::MixFrameShare()
{
    // The samples due at the clock's reading, rounded once from the start, so no rounding adds up.
    const double elapsed = PlatformSecondsSinceStartup() - m_FrameClockStart;
    const uint64_t due = elapsed > 0.0 ? uint64_t(std::llround(elapsed * GetOutputSampleRate())) : 0;
    if (due <= m_FrameClockMixed)
        return;
    const uint32_t frames = uint32_t(std::min<uint64_t>(due - m_FrameClockMixed, UINT32_MAX));
    m_FrameClockMixed += frames;
    LogFailedAudioCall(m_FMODSystem->MixFrames(frames), "m_FMODSystem->mixFrames(frames)", __LINE__);
}

void AudioManager::FixedUpdate()
{
    if (m_FMODSystem != nullptr && UpdateListeners(&AudioListener::FixedUpdate) && m_FMODSystem != nullptr)
        UpdateActiveSources(&AudioSource::FixedUpdate);
}

template<class Call>
bool AudioManager::ForEachListener(Call call)
{
    // As the sources: a call (a filter it asks) may destroy any listener or the manager.
    const int32_t instanceID = GetInstanceID();
    dynamic_array<int32_t> listeners(kMemTempAlloc);
    CollectListenerIDs(m_Listeners, listeners);
    for (int32_t listenerID : listeners)
    {
        AudioListener* listener = dynamic_cast<AudioListener*>(Object::IDToPointer(listenerID));
        if (listener != nullptr && listener->m_Node.IsInList())
            call(*listener);
        if (!Object::IsRegistered(instanceID, this))
            return false;
    }
    return true;
}

bool AudioManager::UpdateListeners(void (AudioListener::*update)())
{
    return ForEachListener([update](AudioListener& listener) { (listener.*update)(); });
}

void AudioManager::ApplyListenerFilters()
{
    ForEachListener([](AudioListener& listener) { listener.ApplyFilters(); });
}

bool AudioManager::UpdateActiveSources(void (AudioSource::*update)())
{
    const int32_t instanceID = GetInstanceID();
    dynamic_array<int32_t> sources(kMemTempAlloc);
    CollectSourceIDs(m_ActiveSources, sources);
    for (int32_t sourceID : sources)
    {
        AudioSource* source = LiveSource(sourceID);
        if (source != nullptr && source->m_ActiveNode.IsInList())
            (source->*update)();
        if (!Object::IsRegistered(instanceID, this))
            return false;
    }
    return true;
}

namespace
{
    // A time past the clock's range is one it never reaches, not a conversion out of range.
    uint64_t DSPTicksFromSeconds(double seconds, double rate)
    {
        const double ticks = seconds * rate;
        return ticks < 18446744073709549568.0 ? uint64_t(ticks) : UINT64_MAX;
    }

    uint64_t SaturatingAdd(uint64_t a, uint64_t b)
    {
        return a > UINT64_MAX - b ? UINT64_MAX : a + b;
    }
}

void AudioManager::ProcessPendingStarts()
{
    const uint64_t now = GetDSPClock();
    const int32_t instanceID = GetInstanceID();
    dynamic_array<int32_t> pending(kMemTempAlloc);
    CollectSourceIDs(m_PendingStarts, pending);
    for (int32_t sourceID : pending)
    {
        AudioSource* source = LiveSource(sourceID);
        if (source == nullptr || !source->m_PendingNode.IsInList())
            continue;
        SoundChannelInstance* channel = source->GetMainChannel().Get();
        if (channel == nullptr)
            continue;
        const double delay = source->m_PendingDelay;
        if (delay != 0.0)
        {
            const double rate = double(GetOutputSampleRate());
            // Positive: an absolute time on the DSP clock with paused time excluded; negative: from now.
            const uint64_t start = delay > 0.0 ? SaturatingAdd(DSPTicksFromSeconds(delay, rate), m_PausedDSPTicks)
                                               : SaturatingAdd(DSPTicksFromSeconds(-delay, rate), now);
            source->SetScheduledStart(start);
        }
        AddActiveSource(source->m_ActiveNode);
        source->UpdatePauseState();
        if (!Object::IsRegistered(instanceID, this))
            return;
    }
    m_PendingStarts.clear();
}

void AudioManager::SetScriptPause(bool paused)
{
    if (m_ScriptPaused == paused)
        return;
    m_ScriptPaused = paused;
    UpdatePauseAccounting();
}

void AudioManager::SetApplicationPause(bool paused)
{
    if (m_ApplicationPaused == paused)
        return;
    m_ApplicationPaused = paused;
    if (!paused && m_EmulatedOutput)
    {
        // Back from the background: look for a real output again (the start notes again when
        // it still finds none).
        m_EmulatedOutput = false;
        const int32_t instanceID = GetInstanceID();
        ReloadSoundSystem();
        if (!Object::IsRegistered(instanceID, this))
            return;
    }
    UpdatePauseAccounting();
}

void AudioManager::UpdatePauseAccounting()
{
    if (m_FMODSystem == nullptr)
        return;
    const uint64_t clock = GetDSPClock();
    // An interval may open at clock 0 (the memory output before its first mix): a flag, not the
    // clock, tells that one is open.
    if (m_ScriptPaused || m_ApplicationPaused)
    {
        if (!m_PauseIntervalOpen)
        {
            m_PauseStartClock = clock;
            m_PauseIntervalOpen = true;
        }
    }
    else if (m_PauseIntervalOpen)
    {
        m_PausedDSPTicks += clock - m_PauseStartClock;
        m_PauseStartClock = 0;
        m_PauseIntervalOpen = false;
    }
    dynamic_array<int32_t> sources(kMemTempAlloc);
    CollectSourceIDs(m_ActiveSources, sources);
    for (int32_t sourceID : sources)
        if (AudioSource* source = LiveSource(sourceID))
            source->UpdatePauseState();
}

void AudioManager::CleanupObjectLists()
{
    m_ActiveSources.clear();
    m_PendingStarts.clear();
    m_Listeners.clear();
    m_Mixers.clear();
    m_PlayableOutputs.clear();
}
