// Playing, scheduling, pausing and stopping: the main channel, one-shots and adopted channels.
#include "Modules/Audio/Public/AudioSource.h"

#include "Runtime/Interfaces/IAudioFilterComponent.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSourceInternal.h"
#include "Modules/Audio/Public/clip/AudioClip.h"
#include "Modules/Audio/Public/sound/SoundChannelInstance.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>

// Starts, schedules, pauses and stops what a source plays: one main channel, a list of one-shots
// and channels adopted from elsewhere. A start builds the mixer groups, makes the channel, applies
// filters and settings, pushes the cached parameters and then wakes the effects. Play leaves its
// channel queued with the manager, while PlayOneShot releases its own at once through
// UpdatePauseState. Many of these steps can run foreign code that destroys the source, the clip or
// the channel. Handles and instance IDs are therefore looked up again after such calls, and a
// false result ends the operation without touching another member.
#define TRELM_LOG_SOURCE "./Modules/Audio/Public/AudioSource.cpp"

namespace
{
    // The clip's sound is made when it has none yet (a clip without preloading, or unloaded).
    void LoadClipSound(AudioClip& clip)
    {
        // Keeps a sound that already exists, so repeated plays do not acquire it again.
        if (clip.GetSound().GetInstance() == nullptr)
            clip.AcquireSound();
    }

    AudioKit::Vector3 PositionOf(const AudioSource& source)
    {
        AudioKit::Vector3 position;
        if (GameObject* gameObject = source.GetGameObjectPtr())
            if (Transform* transform = gameObject->GetTransformPtr())
            {
                const Vector3f world = transform->GetPosition();
                position = AudioKit::Vector3 { world.x, world.y, world.z };
            }
        return position;
    }
}

// Starts or resumes the main channel. The delay is stored for the pending start: PlayScheduled
// passes a positive point in time, PlayDelayed a negative span, and 0 asks for neither. One-shots
// and adopted channels play on.
void AudioSource::Play(double delay)
{
    AudioManager* manager = GetRunningAudioManager();
    if (manager == nullptr || m_ReadFailed)
        return;
    if (!IsAddedToManager())
    {
        TRELM_WARNING_OBJECT(GetInstanceID(), "Can not play a disabled audio source");
        return;
    }
    // This play stands for a play-on-awake that waits for a listener: left waiting, the next
    // update would play again and restart the channel made here.
    m_PlayWhenListenerAppears = false;
    const int32_t id = GetInstanceID();
    if (AudioClip* clip = m_audioClip)
        if (clip->m_Ambisonic && Spatialize)
            TRELM_WARNING_OBJECT(id,
                "Playing an ambisonic audio clip on a spatialized audio source is not expected. Spatialization, distance attenuation, and "
                "SetSpatializerFloat script calls may not work as expected.");
    if (!SetupGroups())
        return;
    if (AudioClip* clip = m_audioClip)
        LoadClipSound(*clip);
    // Loading the sound may run other code, so the source must prove it still exists before
    // m_Channel is read.
    if (!StillAlive(id, this))
        return;

    if (SoundChannelInstance* main = m_Channel.Get())
    {
        main->setChannelGroup(m_dryGroup);
        // A channel still waiting for its start is paused only as it was made: a play then
        // restarts it with this play's delay.
        if (main->m_SourcePaused && !m_PendingNode.IsInList())
        {
            // Paused by the source: this play resumes it.
            if (!ApplySettings())
                return;
            // Fetched again because ApplySettings may have ended the channel that main points to.
            if (SoundChannelInstance* resumed = m_Channel.Get())
                PushParametersTo(*resumed);
            m_Paused = false;
            UpdatePauseState();
            return;
        }
        // False keeps the one-shots. The old main channel is released and a new one is made below,
        // so playing again restarts the clip.
        if (!Stop(false))
            return;
    }

    if (m_Channel.Get() == nullptr)
    {
        if (AudioClip* clip = m_audioClip)
            m_Channel = clip->CreateChannel(true, 0);
        else if (!StartGeneratorFilter())
            return;
        if (!StillAlive(id, this))
            return;
    }
    if (m_Channel.Get() == nullptr)
        return;
    m_Channel->setChannelGroup(m_dryGroup);
    if (AudioClip* clip = m_audioClip)
        if (clip->m_Ambisonic)
            SetupAmbisonic(*m_Channel.Get());
    // Filters and settings come before the parameter push, so the channel is complete when its
    // first volume, pan and pitch are set. Either call may end the source.
    if (!ApplyFilters() || !ApplySettings())
        return;
    SoundChannelInstance* main = m_Channel.Get();
    if (main == nullptr)
        return;
    if (!ActivateEffectsAfterUpdate(PushParametersTo(*main)))
        return;
    m_Paused = false;
    // The offset is set while the channel still waits, so no sound from the clip's beginning is
    // heard first.
    if (m_StartSamplePosition != 0)
        if (SoundChannelInstance* started = m_Channel.Get())
            started->SetPositionPCM(m_StartSamplePosition);
    m_PendingDelay = delay;
    // Nothing is released here; the channel waits in the manager's list with m_PendingDelay, and
    // IsPlaying already reports it as playing.
    if (AudioManager* running = GetRunningAudioManager())
        running->AddPendingStart(m_PendingNode);
}

void AudioSource::PlayDelayed(double seconds)
{
    // The minus sign marks a span from now: 2 seconds becomes -2. Zero, negative and NaN input all
    // become 0, an immediate start.
    Play(seconds > 0.0 ? -seconds : 0.0);
}

void AudioSource::PlayScheduled(double time)
{
    Play(time > 0.0 ? time : 0.0);
}

void AudioSource::PlayWithSampleDelay(uint64_t samples)
{
    if (samples != 0)
        TRELM_WARNING_OBJECT(GetInstanceID(), "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!");
    // Samples are counted at 44100 per second whatever the clip's rate, so 22050 becomes -0.5,
    // half a second from now.
    Play(-(double(samples) / 44100.0));
}

// Looks for the first custom filter with a unit, takes that unit out of its chain and plays it as
// the main channel. Returns false when there is none, when playing fails or when the source has
// gone.
bool AudioSource::StartGeneratorFilter()
{
    const int32_t id = GetInstanceID();
    GameObject* gameObject = GetGameObjectPtr();
    AudioManager* manager = GetRunningAudioManager();
    if (gameObject == nullptr || manager == nullptr || manager->GetFMODSystem() == nullptr)
        return false;
    // IDs are collected first, because creating a filter's unit may run code that adds or removes
    // components, which would upset an index or leave a pointer dangling.
    dynamic_array<int32_t> components(kMemTempAlloc);
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        components.push_back(gameObject->GetComponentPtrAtIndex(i)->GetInstanceID());
    for (int32_t componentID : components)
    {
        IAudioFilterComponent* filter = dynamic_cast<IAudioFilterComponent*>(Object::IDToPointer(componentID));
        if (filter == nullptr)
            continue;
        // Component order counts: a built-in filter met before a playable custom one ends the
        // search.
        if (filter->IsBuiltInAudioFilter())
        {
            TRELM_WARNING_OBJECT(id,
                "Only custom filters can be played. Please add a custom filter or an audioclip to the audiosource (%s).",
                GetGameObject().GetName());
            return false;
        }
        AudioKit::Dsp dsp = filter->GetOrCreateAudioFilterDSP();
        if (!StillAlive(id, this))
            return false;
        if (!dsp)
            continue;
        // The filter may have gone with what it ran.
        filter = dynamic_cast<IAudioFilterComponent*>(Object::IDToPointer(componentID));
        manager = GetRunningAudioManager();
        if (filter == nullptr || manager == nullptr || manager->GetFMODSystem() == nullptr)
            return false;
        // The ID, not a pointer, is remembered, so StopGenerator can cope with a filter destroyed
        // in the meantime.
        m_GeneratorFilterID = componentID;
        filter->SetGeneratorSource(this);
        MarkFiltersDirty();
        // The unit must leave the filter chain before it is played as a channel of its own;
        // otherwise it would still be wired in there.
        LogAudioSourceCall(dsp.Remove(), "dsp->remove()", __LINE__);
        AudioKit::Channel channel;
        const AudioKit::Result played = manager->GetFMODSystem()->PlayDSP(-1, dsp, true, &channel);
        if (played == AudioKit::ResultNoFreeChannel)
        {
            TRELM_WARNING_OBJECT(id, "Ran out of virtual channels. Sound will not be played.");
            return false;
        }
        if (played != AudioKit::ResultOk)
        {
            TRELM_ERROR_OBJECT(id, "Sound could not be played. FMOD Error: %s",
                AudioKit::ResultText(played));
            return false;
        }
        LogAudioSourceCall(channel.SetMode(AudioKit::ModeLoopNormal | AudioKit::Mode3D | AudioKit::ModeSoftware), "fmodChannel->setMode(mode)",
            __LINE__);
        // A generated signal has no sample rate of its own, so the channel runs at the mixer's
        // output rate.
        int rate = 0;
        LogAudioSourceCall(manager->GetFMODSystem()->GetSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr),
            "GetAudioManager().GetFMODSystem()->getSoftwareFormat(&samplerate, NULL, NULL, NULL, NULL, NULL)", __LINE__);
        LogAudioSourceCall(channel.SetFrequency(float(rate)), "fmodChannel->setFrequency(samplerate)", __LINE__);
        // Wrapped with an empty sound handle, as no clip sound stands behind this channel.
        m_Channel = SoundChannel::Create(SoundHandle(), true);
        m_Channel->SetFMODChannel(channel);
        return true;
    }
    return false;
}

// Plays a clip beside the main channel with its own volume scale. The clip arrives by reference
// but may be destroyed by a call out, so from SetupGroups on it is reached through its ID.
void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    if (GetRunningAudioManager() == nullptr || m_ReadFailed)
        return;
    if (!IsAddedToManager())
    {
        TRELM_WARNING_OBJECT(GetInstanceID(), "Can not play a disabled audio source");
        return;
    }
    const int32_t id = GetInstanceID();
    const int32_t clipID = clip.GetInstanceID();
    if (clip.m_Ambisonic && Spatialize)
        TRELM_WARNING_OBJECT(id,
            "Playing an ambisonic audio clip on a spatialized audio source is not expected. Spatialization, distance attenuation, and "
            "SetSpatializerFloat script calls will not work as expected.");
    if (!SetupGroups())
        return;
    AudioClip* live = dynamic_cast<AudioClip*>(Object::IDToPointer(clipID));
    if (live == nullptr)
        return;
    LoadClipSound(*live);
    // Both lookups are repeated, since loading the sound may have destroyed the source or the
    // clip.
    if (!StillAlive(id, this) || (live = dynamic_cast<AudioClip*>(Object::IDToPointer(clipID))) == nullptr)
        return;
    SoundChannel channel = live->CreateChannel(true, 0);
    SoundChannelInstance* instance = channel.Get();
    if (instance == nullptr)
        return;
    instance->m_IsOneShot = true;
    instance->m_OneShotScale = volumeScale;
    instance->UpdateVolume();
    // One-shots do not loop, whatever the source's own loop setting.
    instance->SetLoop(false);
    if (live->m_Ambisonic)
        SetupAmbisonic(*instance);
    if (!ApplyFilters())
        return;
    if ((instance = channel.Get()) == nullptr)
        return;
    if (m_dryGroup)
        instance->setChannelGroup(m_dryGroup);
    const AudioKit::Vector3 position = PositionOf(*this);
    // No velocity is given for this first placement; the parameter push below replaces both values
    // from the cache.
    const AudioKit::Vector3 still;
    instance->set3DAttributes(&position, &still);
    // From here the list owns the shot. It is deleted in UpdateChannels once its channel is dead,
    // or in StopOneShots.
    OneShot* shot = TRELM_NEW(OneShot, kMemAudio)(channel);
    m_OneShots.push_back(shot->node);
    if (!ApplySettings())
        return;
    if ((instance = channel.Get()) != nullptr && !ActivateEffectsAfterUpdate(PushParametersTo(*instance)))
        return;
    if (AudioManager* manager = GetRunningAudioManager())
        manager->AddActiveSource(m_ActiveNode);
    // The pause flag belongs to the whole source, so a one-shot also lifts a pause set by Pause,
    // and UpdatePauseState recomputes the main channel's state along with it.
    m_Paused = false;
    UpdatePauseState();
}

// Takes over a channel made elsewhere and routes it through the source's groups, filters and
// parameters. Adopted channels get these updates, but Stop, UpdatePauseState and SetPitch do not
// reach them.
void AudioSource::AddChannel(const SoundChannel& channel)
{
    if (GetRunningAudioManager() == nullptr || channel.Get() == nullptr)
        return;
    // The handle is ours before any call out: the caller's may go.
    const SoundChannel adopted = channel;
    if (!SetupGroups())
        return;
    if (SoundChannelInstance* instance = adopted.Get())
        instance->setChannelGroup(m_dryGroup);
    if (!ApplyFilters() || !ApplySettings())
        return;
    SoundChannelInstance* instance = adopted.Get();
    if (instance == nullptr)
        return;
    if (!ActivateEffectsAfterUpdate(PushParametersTo(*instance)))
        return;
    if (AudioManager* manager = GetRunningAudioManager())
        manager->AddActiveSource(m_ActiveNode);
    // Added last, so a channel whose setup broke off is not kept.
    m_AddedChannels.push_back(adopted);
}

// Wakes resting effects when the new channel is audible or the manager does not virtualize
// effects. It does not put them to rest; UpdateChannels and LeaveManagerWhenIdle do that.
bool AudioSource::ActivateEffectsAfterUpdate(bool isVirtual)
{
    const AudioManager* manager = GetRunningAudioManager();
    const bool virtualized = isVirtual && manager != nullptr && manager->m_VirtualizeEffects;
    if (!virtualized && m_EffectsVirtualized)
    {
        m_EffectsVirtualized = false;
        return SetEffectsActive(true);
    }
    return true;
}

bool AudioSource::Stop(bool stopOneShots)
{
    m_PlayWhenListenerAppears = false;
    m_HasScheduledStart = false;
    m_HasScheduledEnd = false;
    StopMainChannel();
    if (stopOneShots)
        StopOneShots(true);
    StopGenerator();
    // Must come last, because it may destroy the source. Adopted channels are not stopped above
    // and, if present, keep the source registered.
    return LeaveManagerWhenIdle(true);
}

void AudioSource::StopMainChannel()
{
    if (SoundChannelInstance* instance = m_Channel.Get())
        instance->Stop();
    m_Channel.Release();
}

// Deletes the one-shot records in either case. With false their handles are dropped without a Stop
// call.
void AudioSource::StopOneShots(bool stopChannels)
{
    while (!m_OneShots.empty())
    {
        OneShot* shot = m_OneShots.first()->GetOwner();
        if (SoundChannelInstance* instance = shot->channel.Get())
            if (stopChannels)
                instance->Stop();
        shot->node.RemoveFromList();
        TRELM_DELETE(shot, kMemAudio);
    }
}

void AudioSource::StopGenerator()
{
    // An ID of 0 means that no filter is acting as the generator.
    if (m_GeneratorFilterID == 0)
        return;
    if (IAudioFilterComponent* generator = ResolveGenerator())
    {
        // Its unit goes back into the wet group's chain at the next filter rebuild.
        if (AudioKit::Dsp dsp = generator->GetAudioFilterDSP())
            LogAudioSourceCall(dsp.Remove(), "dsp->remove()", __LINE__);
        generator->SetGeneratorSource(nullptr);
    }
    // Cleared even when the filter no longer exists, so a stale ID is not resolved again.
    m_GeneratorFilterID = 0;
    MarkFiltersDirty();
}

// Takes the source off the manager's lists and rests its effects once nothing plays. True means
// that the source is still there, whether it left or stayed; false means hands off.
bool AudioSource::LeaveManagerWhenIdle(bool countAddedChannels)
{
    // A filled m_ChannelsToUpdate means UpdateChannels is still working through it, so the source
    // must not leave yet.
    if (m_Channel.Get() != nullptr || !m_OneShots.empty() || (countAddedChannels && !m_AddedChannels.empty()) || !m_ChannelsToUpdate.empty())
        return true;
    const AudioManager* manager = GetRunningAudioManager();
    if (manager != nullptr && manager->m_VirtualizeEffects)
    {
        m_EffectsVirtualized = true;
        if (!SetEffectsActive(false))
            return false;
    }
    m_PendingNode.RemoveFromList();
    m_ActiveNode.RemoveFromList();
    return true;
}

void AudioSource::Pause()
{
    m_Paused = true;
    UpdatePauseState();
}

void AudioSource::UnPause()
{
    m_Paused = false;
    UpdatePauseState();
}

// Works out one paused state from the application, the listener and the source itself, and gives
// it to the main channel and the one-shots. It also moves scheduled times on by the length of an
// application or listener pause.
void AudioSource::UpdatePauseState()
{
    AudioManager* manager = GetRunningAudioManager();
    if (manager == nullptr)
        return;
    bool paused = false;
    // A pause may begin at clock 0: the flag, not the clock, tells that one began.
    auto notePauseStart = [&] {
        // Noted once, so when one kind of pause follows another without a gap, the span is
        // measured from the first.
        if (!m_PauseClockSet)
        {
            m_PauseDSPClock = manager->GetDSPClock();
            m_PauseClockSet = true;
        }
    };
    // An application pause overrides everything, including m_IgnoreListenerPause.
    if (manager->GetApplicationPause())
    {
        paused = true;
        notePauseStart();
    }
    else
    {
        // The listener's pause is the manager's script pause.
        const bool listenerPaused = manager->GetScriptPause() && !m_IgnoreListenerPause;
        paused = listenerPaused || m_Paused;
        if (listenerPaused)
            notePauseStart();
        else if (m_PauseClockSet)
        {
            const uint64_t now = manager->GetDSPClock();
            // The mixer clock runs on during the pause. If it began at 48000 and ends at 96000, a
            // start set for 60000 moves by 48000 to 108000. A pause from Pause alone notes no
            // clock and shifts nothing.
            if (m_HasScheduledStart || m_HasScheduledEnd)
                ShiftSchedule(now - m_PauseDSPClock);
            m_PauseDSPClock = 0;
            m_PauseClockSet = false;
        }
    }
    if (SoundChannelInstance* main = m_Channel.Get())
    {
        main->m_SourcePaused = paused;
        main->UpdatePauseState();
    }
    for (ListNode<OneShot>* node = m_OneShots.first(); node != m_OneShots.end(); node = node->GetNext())
        if (SoundChannelInstance* instance = node->GetOwner()->channel.Get())
        {
            instance->m_SourcePaused = paused;
            instance->UpdatePauseState();
        }
}

void AudioSource::SetScheduledStart(uint64_t tick)
{
    SoundChannelInstance* main = m_Channel.Get();
    if (main == nullptr)
        return;
    // The kit takes the 64-bit clock in two halves: tick 4294967301 is passed as high 1 and low 5.
    main->setDelay(AudioKit::DelayDspClockStart, uint32_t(tick >> 32), uint32_t(tick & 0xffffffffu));
    // Tells ShiftSchedule that the channel holds a start time worth moving.
    m_HasScheduledStart = true;
}

void AudioSource::ShiftSchedule(uint64_t ticks)
{
    SoundChannelInstance* main = m_Channel.Get();
    if (main == nullptr)
        return;
    // Indexed by the kit's delay type, which relies on the start type being 1 and the end type 2;
    // entry 0 is a filler.
    const bool flags[] = { false, m_HasScheduledStart, m_HasScheduledEnd };
    for (int type : { int(AudioKit::DelayDspClockStart), int(AudioKit::DelayDspClockEnd) })
    {
        if (!flags[type])
            continue;
        uint32_t high = 0, low = 0;
        main->getDelay(type, &high, &low);
        // The halves are joined before adding so that a carry reaches the high one: low 0xffffffff
        // plus 1 gives low 0 and high raised by 1.
        const uint64_t shifted = ((uint64_t(high) << 32) | low) + ticks;
        main->setDelay(type, uint32_t(shifted >> 32), uint32_t(shifted & 0xffffffffu));
    }
}

// Checks run from the source's lists to the kit itself. A queued start and one-shots count unless
// the source is paused, while adopted channels count even then.
bool AudioSource::IsPlaying() const
{
    if (m_PendingNode.IsInList() && !m_Paused)
        return true;
    if (!m_OneShots.empty() && !m_Paused)
        return true;
    if (!m_AddedChannels.empty())
        return true;
    SoundChannelInstance* main = m_Channel.Get();
    // With no channel yet, a play-on-awake still waiting for a listener counts as playing.
    if (main == nullptr)
        return m_PlayWhenListenerAppears;
    if (main->m_SourcePaused)
        return false;
    bool playing = false;
    if (main->isPlaying(&playing) != AudioKit::ResultOk || !playing)
        return main->m_PendingNode.IsInList(); // waiting for its sound's kit channel
    return true;
}

// Stores the pitch and applies it to the main channel and the one-shots. Rejected values return
// before m_Pitch changes, so the old pitch stays in force.
void AudioSource::SetPitch(float pitch)
{
    if (std::isinf(pitch))
    {
        TRELM_WARNING_OBJECT(GetInstanceID(), "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!");
        return;
    }
    if (std::isnan(pitch))
    {
        TRELM_WARNING_OBJECT(GetInstanceID(), "Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!");
        return;
    }
    // Clips fed by a script read callback (pitch 0..3) do not exist in this build.
    if (const AudioClip* clip = m_audioClip)
        if (pitch < 0.0f && clip->m_LoadType != 0 && clip->m_CompressionFormat != 0)
        {
            TRELM_WARNING_OBJECT(GetInstanceID(),
                "Attempt to set pitch to a negative value in AudioSource::SetPitch ignored! This is only supported for AudioClips which are "
                "stored in an uncompressed format or will be decompressed at load time.");
            return;
        }
    m_Pitch = pitch;
    if (SoundChannelInstance* main = m_Channel.Get())
    {
        main->m_Pitch = pitch;
        main->UpdatePitch();
    }
    for (ListNode<OneShot>* node = m_OneShots.first(); node != m_OneShots.end(); node = node->GetNext())
        if (SoundChannelInstance* instance = node->GetOwner()->channel.Get())
        {
            instance->m_Pitch = pitch;
            instance->UpdatePitch();
        }
}

// Walks the list on each call. One-shots that have finished are still counted until UpdateChannels
// removes them.
size_t AudioSource::GetOneShotCount() const
{
    size_t count = 0;
    for (const ListNode<OneShot>* node = m_OneShots.first(); node != m_OneShots.end(); node = node->GetNext())
        ++count;
    return count;
}

SoundChannel AudioSource::GetOneShotChannel(size_t index) const
{
    // The index counts down to 0 along the list, so 2 gives the third entry. An index past the end
    // returns an empty handle.
    for (const ListNode<OneShot>* node = m_OneShots.first(); node != m_OneShots.end(); node = node->GetNext(), --index)
        if (index == 0)
            return node->GetOwner()->channel;
    return SoundChannel();
}
