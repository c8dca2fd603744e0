// The source's life: construction, awake, enable and disable, the frame slots and clean-up.
#include "Modules/Audio/Public/AudioSource.h"

#include "Runtime/Interfaces/IAudioFilterComponent.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioPluginData.h"
#include "Modules/Audio/Public/AudioSourceInternal.h"
#include "Modules/Audio/Public/clip/AudioClip.h"
#include "Modules/Audio/Public/mixer/AudioMixerGroup.h"
#include "Modules/Audio/Public/sound/SoundChannelInstance.h"
#include "Modules/Audio/Public/sound/SoundLayerChecks.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Transform/Transform.h"

// Carries a source through its life: it joins the audio manager when enabled, is updated by it
// while it has something to play, and gives back its channels, filter units and groups when
// disabled or destroyed. AwakeFromLoad applies the settings, AddToManager plays or defers the play
// to Update, and Cleanup undoes this in a fixed order. Calls to filters and clips may destroy the
// source, so a method that goes on after one takes the instance ID first and asks StillAlive, or
// heeds a false result. Adopted channels outlive a disable: they are muted, then attached again on
// enable.
#define TRELM_LOG_SOURCE "./Modules/Audio/Public/AudioSource.cpp"

TRELM_IMPLEMENT_OBJECT_CLASS(AudioSource)
TRELM_IMPLEMENT_ABSTRACT_OBJECT_CLASS(AudioBehaviour)

void LogAudioSourceCall(AudioKit::Result result, const char* call, int line)
{
    LogSoundCallError(result, call, TRELM_LOG_SOURCE, line);
}

// Folds "no manager" and "audio disabled" into one null, so callers need a single check.
AudioManager* GetRunningAudioManager()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr && !manager->IsAudioDisabled() ? manager : nullptr;
}

// The ID must be fetched before the call that may destroy the object; asking the object for it
// afterwards would read freed memory.
bool StillAlive(int32_t instanceID, const Object* object)
{
    return Object::IsRegistered(instanceID, object);
}

namespace
{
    // A component came or went: the filter chain follows the component order.
    void OnComponentsChanged(Object* receiver, int, void*)
    {
        // The cast holds because the callback is registered for the AudioSource type alone.
        // Nothing may touch the source after the call below, since rebuilding the chain can
        // destroy it.
        AudioSource* source = static_cast<AudioSource*>(receiver);
        source->MarkFiltersDirtyFromMessage();
    }
}

void AudioSource::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnDidAddComponentMessage, &OnComponentsChanged,
        Component::GetTypeStatic());
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnDidRemoveComponentMessage, &OnComponentsChanged,
        Component::GetTypeStatic());
}

// Filters start dirty so that the first ApplyFilters builds the chain. Both list nodes point back
// at this source but are in no list yet.
AudioSource::AudioSource(MemLabelId label)
    : AudioBehaviour(label)
    , Priority(128)
    , DopplerLevel(1.0f)
    , MinDistance(1.0f)
    , MaxDistance(500.0f)
    , Pan2D(0.0f)
    , m_Pitch(1.0f)
    , m_Volume(1.0f)
    , rolloffMode(kRolloffLogarithmic)
    , Loop(false)
    , Mute(false)
    , Spatialize(false)
    , SpatializePostEffects(false)
    , BypassEffects(false)
    , BypassListenerEffects(false)
    , BypassReverbZones(false)
    , m_IgnoreListenerPause(false)
    , m_ActiveNode(this)
    , m_PendingNode(this)
    , m_PendingDelay(0.0)
    , m_HasScheduledStart(false)
    , m_ChannelsToUpdate(label)
    , m_FiltersDirty(true)
    , m_IgnoreListenerVolume(false)
    , m_PlayOnAwake(true)
    , m_PlayWhenListenerAppears(false)
    , m_HasScheduledEnd(false)
    , m_VelocityUpdateMode(0)
    , m_PauseDSPClock(0)
    , m_PauseClockSet(false)
    , m_StartSamplePosition(0)
    , m_Paused(true)
    , m_EffectsVirtualized(false)
    , m_GeneratorFilterID(0)
    , m_SpatializerData(nullptr)
    , m_OwnsSpatializerData(false)
    , m_SpatializerFlags(0)
    , m_AmbisonicData(nullptr)
    , m_AddedChannels(label)
    , m_LegacyUpgrade(false)
    , m_ReadFailed(false)
{
    // One key at time 0 makes a constant curve: blend and reverb zone mix start at 1, spread at 0.
    // The custom rolloff curve gets no key here.
    const AnimationCurve::Key one(0.0f, 1.0f);
    const AnimationCurve::Key zero(0.0f, 0.0f);
    panLevelCustomCurve.AddKey(one);
    reverbZoneMixCustomCurve.AddKey(one);
    spreadCustomCurve.AddKey(zero);
}

// Frees the one-shot records without stopping their channels; stopping belongs to
// ReleasePlaybackForDestruction, which CleanupOnUnregister runs.
AudioSource::~AudioSource()
{
    StopOneShots(false);
    // Normally gone with the groups at the clean-up.
    if (m_AmbisonicData != nullptr)
        TRELM_DELETE(m_AmbisonicData, kMemAudio);
}

// Adopted channels are stopped first, while the dry group they play into still exists; the groups
// are released after them and the base class comes last.
void AudioSource::CleanupOnUnregister()
{
    for (SoundChannel& channel : m_AddedChannels)
    {
        if (SoundChannelInstance* instance = channel.Get())
            instance->Stop();
        channel.Release();
    }
    m_AddedChannels.clear();
    // A source destroyed without being disabled first still lets its channels and groups go.
    ReleasePlaybackForDestruction();
    Super::CleanupOnUnregister();
}

// An enabled, active source gets its full settings. An inactive one only has its parameter cache
// refreshed, and only when it has a transform and there is a listener to measure against.
void AudioSource::AwakeFromLoad(int mode)
{
    if (m_ReadFailed)
        TRELM_ERROR_OBJECT(GetInstanceID(), "The audio source's stored settings could not be read whole: it plays nothing.");
    else if (GetRunningAudioManager() != nullptr)
    {
        const int32_t id = GetInstanceID();
        if (GetEnabled() && IsActive())
        {
            // The first velocity is then zero.
            if ((mode & 0xd) != 0 && GetGameObjectPtr() != nullptr)
                if (Transform* transform = GetGameObject().GetTransformPtr())
                    m_Cache.position = transform->GetPosition();
            // False means the source is gone, so even the base class call below must be skipped.
            if (!ApplySettings())
                return;
        }
        else if (GetGameObjectPtr() != nullptr && GetGameObject().GetTransformPtr() != nullptr && GetRunningAudioManager()->HasListener())
            UpdateParameters();
        if (!StillAlive(id, this))
            return;
    }
    Super::AwakeFromLoad(mode);
    // Runs even when audio is off or the read failed, so a later ApplyFilters does not trust a
    // chain from before the load.
    MarkFiltersDirty();
}

// Starts play-on-awake sources, but only while the world is playing. Without a listener the play
// is put off: the flag is set, the sound is acquired ahead if the clip has none, and the source
// joins the active list so that Update gets called.
void AudioSource::AddToManager()
{
    AudioManager* manager = GetRunningAudioManager();
    if (manager == nullptr || m_ReadFailed)
        return;
    const int32_t id = GetInstanceID();
    if (m_PlayOnAwake && Object::IsWorldPlaying())
    {
        if (manager->HasListener())
        {
            m_PlayWhenListenerAppears = false;
            Play(0.0);
            if (!StillAlive(id, this))
                return;
        }
        else
        {
            // The first update plays it.
            m_PlayWhenListenerAppears = true;
            if (AudioClip* clip = m_audioClip)
                if (clip->GetSound().GetInstance() == nullptr)
                    clip->AcquireSound();
            if (!StillAlive(id, this))
                return;
            // Looked up afresh, since acquiring the sound is a call out, after which the earlier
            // pointer may no longer hold.
            if (AudioManager* running = GetRunningAudioManager())
                running->AddActiveSource(m_ActiveNode);
        }
    }
    // Channels adopted before a disable are still held, muted and without a group.
    if (!m_AddedChannels.empty())
        ReattachAddedChannels();
}

void AudioSource::RemoveFromManager()
{
    Cleanup();
}

void AudioSource::ReattachAddedChannels()
{
    if (!SetupGroups())
        return;
    // The index moves on only when an entry is kept. With a dead channel at 1 of 3, erasing it
    // brings the third down to index 1, which is looked at next.
    for (size_t i = 0; i < m_AddedChannels.size();)
    {
        SoundChannelInstance* instance = m_AddedChannels[i].Get();
        if (instance == nullptr)
        {
            m_AddedChannels.erase(m_AddedChannels.begin() + i);
            continue;
        }
        instance->setChannelGroup(m_dryGroup);
        PushParametersTo(*instance);
        // Lifts the mute that Cleanup put on the channel, yet keeps it silent if the source itself
        // is muted.
        instance->setMute(Mute);
        ++i;
    }
    if (!ApplyFilters() || !ApplySettings())
        return;
    // As AddChannel does: without the active list the adopted channels would no longer follow
    // the source's settings, and dead ones would never be dropped.
    if (!m_AddedChannels.empty())
        if (AudioManager* manager = GetRunningAudioManager())
            manager->AddActiveSource(m_ActiveNode);
}

// Order matters: playback stops first, then the filters give up their units, and only then are the
// groups holding those units released.
void AudioSource::Cleanup()
{
    const int32_t id = GetInstanceID();
    if (!Stop(true))
        return;
    if (GameObject* gameObject = GetGameObjectPtr())
    {
        // The IDs are copied before any filter is called, because a filter may add, remove or
        // destroy components and upset a walk by index. Each ID is resolved again just before use.
        dynamic_array<int32_t> components(kMemTempAlloc);
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            components.push_back(gameObject->GetComponentPtrAtIndex(i)->GetInstanceID());
        for (int32_t componentID : components)
        {
            if (IAudioFilterComponent* filter = dynamic_cast<IAudioFilterComponent*>(Object::IDToPointer(componentID)))
                filter->ReleaseAudioFilterDSP();
            if (!StillAlive(id, this))
                return;
        }
    }
    ReleaseGroupsAndFilters();
    m_ChannelsToUpdate.clear();
    for (size_t i = 0; i < m_AddedChannels.size();)
    {
        if (SoundChannelInstance* instance = m_AddedChannels[i].Get())
        {
            // An adopted channel was made elsewhere, so it is silenced and not stopped;
            // ReattachAddedChannels can then pick it up again.
            instance->setMute(true);
            ++i;
        }
        else
            m_AddedChannels.erase(m_AddedChannels.begin() + i);
    }
    // Adopted channels are not counted here, so holding some does not keep a disabled source in
    // the manager's lists.
    if (!LeaveManagerWhenIdle(false))
        return;
    MarkFiltersDirty();
}

// The variant of Cleanup for a source already being destroyed: it stops the channels directly,
// asks no component to release its units, and unlinks both nodes itself, so that no manager list
// keeps pointing at a dead source.
void AudioSource::ReleasePlaybackForDestruction()
{
    StopMainChannel();
    StopOneShots(true);
    // The generator must forget this source before its ID is cleared, as ResolveGenerator finds
    // nothing once the ID is 0.
    if (IAudioFilterComponent* generator = ResolveGenerator())
        generator->SetGeneratorSource(nullptr);
    m_GeneratorFilterID = 0;
    ReleaseGroupsAndFilters();
    m_ChannelsToUpdate.clear();
    m_PendingNode.RemoveFromList();
    m_ActiveNode.RemoveFromList();
}

void AudioSource::Update()
{
    const int32_t id = GetInstanceID();
    if (m_PlayWhenListenerAppears)
    {
        // Cleared before Play, so the deferred start is tried once and not on every update. The
        // parameters are computed first so that Play works with current values.
        m_PlayWhenListenerAppears = false;
        UpdateParameters();
        Play(0.0);
        if (!StillAlive(id, this))
            return;
    }
    if (!IsPlaying() && m_ChannelsToUpdate.empty())
    {
        // Here adopted channels do count: a source that plays nothing itself stays listed while it
        // still has some to feed.
        LeaveManagerWhenIdle(true);
        return;
    }
    // Mode 2 pushes the parameters in the frame update and mode 1 in FixedUpdate, so a source uses
    // one of the two slots and its velocity is measured over one kind of step.
    if (VelocityUpdateMode() == 2)
        UpdateChannels();
}

void AudioSource::FixedUpdate()
{
    if (VelocityUpdateMode() == 1)
        UpdateChannels();
}

// 0 stands for "not decided yet": the manager is asked on first use and the answer kept. Without a
// game object it stays 0, and neither update slot pushes anything.
int AudioSource::VelocityUpdateMode()
{
    if (m_VelocityUpdateMode == 0 && GetGameObjectPtr() != nullptr)
        m_VelocityUpdateMode = AudioManager::GetVelocityUpdateMode(GetGameObject());
    return m_VelocityUpdateMode;
}

// Rebuilds at once and does not wait for the next play. The result can be ignored because nothing
// touches the source afterwards.
void AudioSource::MarkFiltersDirtyFromMessage()
{
    MarkFiltersDirty();
    ApplyFilters();
}

// Goes through the ID each time and keeps no pointer, because the generator can vanish during a
// call out. Callers must expect null.
IAudioFilterComponent* AudioSource::ResolveGenerator() const
{
    if (m_GeneratorFilterID == 0)
        return nullptr;
    return dynamic_cast<IAudioFilterComponent*>(Object::IDToPointer(m_GeneratorFilterID));
}
