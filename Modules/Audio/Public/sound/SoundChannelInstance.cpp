/*
 * Stands between the sound layer and one channel of the kit, which may be attached long after the
 * sound layer starts setting values. Until then a setter stores its value and marks it. Attaching
 * the channel replays the marked values and pushes the volume, pitch, pause and pan factors, and
 * from then on setters call the kit directly. The instance is destroyed by the kit's end callback,
 * or by Stop when no channel is attached. Handles share a counted weak record with it, so they
 * read as null afterwards and never keep the instance alive.
 */
#include "Modules/Audio/Public/sound/SoundChannelInstance.h"

#include "Modules/Audio/Public/AudioEffectInternal.h"

#include "Modules/Audio/Public/sound/ISampleClip.h"
#include "Modules/Audio/Public/sound/SoundChannel.h"
#include "Modules/Audio/Public/sound/SoundHandleInstance.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <algorithm>

namespace
{
    const char* const kChannelFile = "Modules/Audio/Public/sound/SoundChannel";
    const char* const kChannelTypeText = "SoundChannelInstance";

// A macro, so that __LINE__ is the line of the kit call and not that of a shared helper.
#define CHANNEL_CALL(expression, text) LogSoundCallError((expression), text, kChannelFile, __LINE__)
}

// Computed on the first call and kept. The constructor stores it in the user data and the end
// callback compares against it, so both must get it from here.
uint32_t SoundChannelInstanceTag()
{
    static const uint32_t tag = SoundUserDataTag(kChannelTypeText);
    return tag;
}

// ---- the buffer ------------------------------------------------------------------------------

void SoundChannelInstance::ParameterBuffer::Note(uint32_t mark, bool hasChannel)
{
    // With a channel the caller sends the value itself, so an older pending mark is dropped and
    // cannot replay a stale value. Without one the mark is set together with kDirty, since Apply
    // looks at nothing while kDirty is clear. Clearing a mark leaves kDirty set, which only costs
    // the next Apply a pass over the marks.
    if (hasChannel)
        marks &= ~mark;
    else
        marks |= mark | kDirty;
}

// Sends the marked values to a newly attached channel. Values nobody set stay unmarked and are not
// sent, so the channel keeps the kit's own settings for them.
void SoundChannelInstance::ParameterBuffer::Apply(AudioKit::Channel channel)
{
    if (!Has(kDirty))
        return;
    marks &= ~kDirty;
    // Reads a mark and clears it in one step, before the kit call is made, so a second Apply does
    // not send the same value again.
    auto take = [this](uint32_t mark) {
        const bool set = Has(mark);
        marks &= ~mark;
        return set;
    };
    if (take(kMute))
        CHANNEL_CALL(channel.SetMute(mute), "channel->setMute(mute)");
    if (take(kLoop))
        channel.SetMode(loop ? AudioKit::ModeLoopNormal : AudioKit::ModeLoopOff);
    if (take(kPositionPCM))
        CHANNEL_CALL(channel.SetPosition(position_pcm, AudioKit::TimeUnitPcm), "channel->setPosition(position_pcm, FMOD_TIMEUNIT_PCM)");
    if (take(kGroup))
        CHANNEL_CALL(channel.SetChannelGroup(group), "channel->setChannelGroup(group)");
    if (take(kPriority))
        CHANNEL_CALL(channel.SetPriority(priority), "channel->setPriority(priority)");
    if (take(kReverb))
        CHANNEL_CALL(channel.SetReverbProperties(&reverbproperties), "channel->setReverbProperties(&reverbproperties)");
    // Indexed by delay type, with a null for type 0 because the loop below starts after it.
    static const char* const kDelayTexts[AudioKit::DelayTypeCount] = {
        nullptr,
        "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, delayhi[FMOD_DELAYTYPE_DSPCLOCK_START], delaylo[FMOD_DELAYTYPE_DSPCLOCK_START])",
        "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, delayhi[FMOD_DELAYTYPE_DSPCLOCK_END], delaylo[FMOD_DELAYTYPE_DSPCLOCK_END])",
        "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_PAUSE, delayhi[FMOD_DELAYTYPE_DSPCLOCK_PAUSE], delaylo[FMOD_DELAYTYPE_DSPCLOCK_PAUSE])",
    };
    // Type 0 is kept but never sent.
    for (int type = AudioKit::DelayDspClockStart; type <= AudioKit::DelayDspClockPause; ++type)
    {
        // Testing the high half is enough, because setDelay marks both halves of a type together.
        // For type 2 the bit tested is kDelayHighFirst shifted left by 2.
        if (!Has(kDelayHighFirst << type))
            continue;
        // Both halves travel in one SetDelay call, so both marks go at once.
        marks &= ~((kDelayHighFirst << type) | (kDelayLowFirst << type));
        CHANNEL_CALL(channel.SetDelay(type, delayhi[type], delaylo[type]), kDelayTexts[type]);
    }
    if (take(kPosition))
    {
        // Position and velocity share one kit call. The velocity sent is the stored one, whether
        // or not it was marked, so its mark is used up here too.
        marks &= ~kVelocity;
        CHANNEL_CALL(channel.Set3DAttributes(&pos, &vel), "channel->set3DAttributes(&pos, &vel)");
    }
    if (take(kMinMaxDistance))
        CHANNEL_CALL(channel.Set3DMinMaxDistance(minDist, maxDist), "channel->set3DMinMaxDistance(minDist, maxDist)");
    if (take(kSpread))
        CHANNEL_CALL(channel.Set3DSpread(spread), "channel->set3DSpread(spread)");
}

// ---- life ------------------------------------------------------------------------------------

SoundChannelInstance::SoundChannelInstance(const SoundHandle& handle, bool paused)
    : m_ChannelNode(this)
    , m_PendingNode(this)
    , m_ManagerNode(this)
    , m_SourceVolume(1.0f)
    , m_OneShotScale(1.0f)
    , m_Pitch(1.0f)
    , m_DopplerPitch(1.0f)
    , m_BaseFrequency(1.0f)
    , m_StereoPan(0.0f)
    , m_PanLevel(1.0f)
    , m_DistanceFactor(1.0f)
    , m_SourcePaused(paused)
    , m_AmbisonicGain(1.0f)
    , m_IsOneShot(false)
    , m_Spatialized(false)
    , m_UserData { SoundChannelInstanceTag(), this, kChannelTypeText }
    , m_SoundHandle(handle)
    , m_WeakData(WeakPtrSharedData::Create<WeakPtr<SoundChannelInstance>::SharedData>(kMemAudio, this))
{
    // Without a manager the instance is simply in no list. Its channel is still empty at this
    // point, so the values passed in reach the kit only through SetFMODChannel.
    if (SoundManager* manager = GetSoundManager())
        manager->GetAllChannels().push_back(m_ManagerNode);
}

// Reached from the end callback or from Stop. The sound handle is a member, so it still holds the
// sound while the clip gives its own handle back, and lets go only after this body has finished.
SoundChannelInstance::~SoundChannelInstance()
{
    ReleaseAmbisonicDecoder();
    // The nodes are members of this object, so they must leave their lists before its memory goes,
    // or the lists would link to freed nodes.
    m_ChannelNode.RemoveFromList();
    m_PendingNode.RemoveFromList();
    m_ManagerNode.RemoveFromList();
    // A stream's instance serves one channel: the clip gives its handle back so that the next
    // play opens the stream again.
    if (SoundHandle::Instance* instance = m_SoundHandle.GetInstance())
        if ((instance->m_Mode & AudioKit::ModeCreateStream) != 0 && instance->m_Resource.m_Size != 0)
            if (ISampleClip* clip = instance->GetClip())
                clip->ReleaseSoundIfSame(m_SoundHandle);
    // The target is cleared before the count is given back: handles may keep the record alive
    // longer than the instance, and they must then read null. After the Release the record may be
    // gone, so it is not touched again.
    m_WeakData->SetTarget(nullptr);
    m_WeakData->Release();
    m_WeakData = nullptr;
    // m_SoundHandle's destructor may dispose of the sound.
}

// Attaches the kit's channel and brings it up to date. An empty channel only detaches: nothing is
// sent, and later setters go back to marking their values.
void SoundChannelInstance::SetFMODChannel(AudioKit::Channel channel)
{
    m_FMODChannel = channel;
    if (!channel)
        return;
    // A decoder created before the channel existed is connected here. CreateAmbisonicDecoder
    // connects it itself when the channel came first.
    if (m_AmbisonicDSP)
        CHANNEL_CALL(channel.AddDSP(m_AmbisonicDSP, nullptr), "fmodchannel->addDSP(m_AmbisonicDSP)");
    // Set before the callback, which finds the instance through it. The kit keeps a pointer into
    // this object, so the object must stay at its address while the channel carries it.
    CHANNEL_CALL(channel.SetUserData(&m_UserData), "fmodchannel->setUserData(&m_UserData)");
    CHANNEL_CALL(channel.SetCallback(&FMODChannelCallback), "fmodchannel->setCallback(FMODChannelCallback)");
    // Must come before the parameters are applied, because UpdatePitch multiplies by this
    // frequency. With the constructor's 1.0 still in place the channel would be set to about 1 Hz.
    CHANNEL_CALL(channel.GetFrequency(&m_BaseFrequency), "fmodchannel->getFrequency(&m_BaseFrequency)");
    ApplyBufferedParameters();
}

void SoundChannelInstance::ApplyBufferedParameters()
{
    if (!m_FMODChannel)
        return;
    // The marked values go first, so loop mode, start position and delays are set before
    // UpdatePauseState may let a paused channel run. The factors after it have no marks and are
    // pushed each time.
    m_Buffer.Apply(m_FMODChannel);
    UpdateVolume();
    UpdatePitch();
    UpdatePauseState();
    UpdateStereoPan();
    Update3DPanLevel();
}

// Destroys the instance when its channel ends, whether the sound ran out or Stop ended it. Other
// events, and channels whose user data is not ours, are answered with ResultOk and left alone.
AudioKit::Result SoundChannelInstance::FMODChannelCallback(AudioKit::Channel channel, int32_t type, void*, void*)
{
    // Starts as null, so a GetUserData that writes nothing is treated as a channel without an
    // instance.
    void* data = nullptr;
    CHANNEL_CALL(channel.GetUserData(&data), "fmodchannel->getUserData((void**)&userData)");
    SoundUserData* userData = static_cast<SoundUserData*>(data);
    // The tag is checked before owner is cast: only user data carrying this tag has a
    // SoundChannelInstance behind it.
    if (userData == nullptr || userData->tag != SoundChannelInstanceTag() || type != AudioKit::ChannelEnd || userData->owner == nullptr)
        return AudioKit::ResultOk;
    // The user data lies inside the instance deleted next. Once it is cleared, a further callback
    // on this channel finds null and returns early instead of reading freed memory.
    CHANNEL_CALL(channel.SetUserData(nullptr), "fmodchannel->setUserData(NULL)");
    TRELM_DELETE(static_cast<SoundChannelInstance*>(userData->owner), kMemAudio);
    return AudioKit::ResultOk;
}

// Ends the sound and with it this instance. After a call on the main thread the caller must not
// use the pointer again; a SoundChannel handle reads null instead.
void SoundChannelInstance::Stop()
{
    if (!CheckSoundMainThread("void SoundChannelInstance::Stop()"))
        return;
    // Done while the instance certainly exists. The destructor releases the decoder again, which
    // does nothing because the handle has been reset. After the kit's stop below no member may be
    // read.
    ReleaseAmbisonicDecoder();
    if (!m_FMODChannel)
    {
        // Without a channel no end callback will come, so the instance deletes itself here.
        TRELM_DELETE(this, kMemAudio);
        return;
    }
    // The kit's end callback destroys this instance inside the stop.
    CHANNEL_CALL(m_FMODChannel.Stop(), "m_FMODChannel->stop()");
}

AudioKit::Dsp SoundChannelInstance::CreateAmbisonicDecoder(AudioKit::System& system, const AudioEffectInternal& decoder, AmbisonicData* block)
{
    // An instance has at most one decoder. A second call returns the existing one and ignores its
    // arguments.
    if (!m_AmbisonicDSP)
    {
        m_AmbisonicDSP = AudioEffectInternal::CreateDSP(decoder, system, nullptr, nullptr, block, nullptr);
        if (m_AmbisonicDSP && m_FMODChannel)
            CHANNEL_CALL(m_FMODChannel.AddDSP(m_AmbisonicDSP, nullptr), "m_FMODChannel->addDSP(m_AmbisonicDSP)");
    }
    return m_AmbisonicDSP;
}

void SoundChannelInstance::ReleaseAmbisonicDecoder()
{
    if (m_AmbisonicDSP)
        m_AmbisonicDSP.Release();
    // Resetting the handle makes a second release harmless and lets CreateAmbisonicDecoder make a
    // new one.
    m_AmbisonicDSP = AudioKit::Dsp();
}

// Retries a seek the kit was not ready for. Needs calling repeatedly while the channel lives,
// since one call makes one attempt.
void SoundChannelInstance::Update()
{
    if (!m_FMODChannel || !m_Buffer.Has(ParameterBuffer::kPositionPCM))
        return;
    // The mark goes only on ResultOk. On any other result it stays and the next Update tries
    // again, without a log line for each attempt.
    if (m_FMODChannel.SetPosition(m_Buffer.position_pcm, AudioKit::TimeUnitPcm) == AudioKit::ResultOk)
        m_Buffer.marks &= ~ParameterBuffer::kPositionPCM;
}

// ---- setters ---------------------------------------------------------------------------------

AudioKit::Result SoundChannelInstance::set3DAttributes(const AudioKit::Vector3* pos, const AudioKit::Vector3* vel)
{
    // Off the main thread the call stores nothing and still returns ResultOk; the other setters do
    // the same.
    if (!CheckSoundMainThread("FMOD_RESULT SoundChannelInstance::set3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel)"))
        return AudioKit::ResultOk;
    const bool live = bool(m_FMODChannel);
    // Either pointer may be null, which leaves that half of the buffer and its mark as they were.
    if (pos != nullptr)
    {
        m_Buffer.pos = *pos;
        m_Buffer.Note(ParameterBuffer::kPosition, live);
    }
    if (vel != nullptr)
    {
        m_Buffer.vel = *vel;
        m_Buffer.Note(ParameterBuffer::kVelocity, live);
    }
    if (!live)
        return AudioKit::ResultOk;
    const AudioKit::Result result = m_FMODChannel.Set3DAttributes(pos, vel);
    CHANNEL_CALL(result, "m_FMODChannel->set3DAttributes(pos, vel)");
    return result;
}

AudioKit::Result SoundChannelInstance::set3DMinMaxDistance(float minDist, float maxDist)
{
    if (!CheckSoundMainThread("FMOD_RESULT SoundChannelInstance::set3DMinMaxDistance(float minDist, float maxDist)"))
        return AudioKit::ResultOk;
    m_Buffer.minDist = minDist;
    m_Buffer.maxDist = maxDist;
    m_Buffer.Note(ParameterBuffer::kMinMaxDistance, bool(m_FMODChannel));
    if (!m_FMODChannel)
        return AudioKit::ResultOk;
    // The kit gets a range that is never negative or reversed: -1 and 5 become 0 and 5, while 10
    // and 4 become 10 and 10.
    const float minimum = std::max(minDist, 0.0f);
    const float maximum = std::max(minimum, maxDist);
    const AudioKit::Result result = m_FMODChannel.Set3DMinMaxDistance(minimum, maximum);
    CHANNEL_CALL(result, "m_FMODChannel->set3DMinMaxDistance(minDist, maxDist)");
    return result;
}

AudioKit::Result SoundChannelInstance::set3DSpread(float spread)
{
    if (!CheckSoundMainThread("FMOD_RESULT SoundChannelInstance::set3DSpread(float spread)"))
        return AudioKit::ResultOk;
    m_Buffer.spread = spread;
    m_Buffer.Note(ParameterBuffer::kSpread, bool(m_FMODChannel));
    if (!m_FMODChannel)
        return AudioKit::ResultOk;
    // The live channel gets 0 to 360 degrees, so 400 is sent as 360.
    const AudioKit::Result result = m_FMODChannel.Set3DSpread(std::clamp(spread, 0.0f, 360.0f));
    CHANNEL_CALL(result, "m_FMODChannel->set3DSpread(spread)");
    return result;
}

AudioKit::Result SoundChannelInstance::setChannelGroup(AudioKit::ChannelGroup group)
{
    if (!CheckSoundMainThread("FMOD_RESULT SoundChannelInstance::setChannelGroup(FMOD::ChannelGroup* group)"))
        return AudioKit::ResultOk;
    // Only the latest value is kept. Two groups set before the channel exists lead to one kit
    // call, with the second group.
    m_Buffer.group = group;
    m_Buffer.Note(ParameterBuffer::kGroup, bool(m_FMODChannel));
    if (!m_FMODChannel)
        return AudioKit::ResultOk;
    const AudioKit::Result result = m_FMODChannel.SetChannelGroup(group);
    CHANNEL_CALL(result, "m_FMODChannel->setChannelGroup(group)");
    return result;
}

AudioKit::Result SoundChannelInstance::setDelay(int32_t delaytype, uint32_t delayhi, uint32_t delaylo)
{
    if (!CheckSoundMainThread("FMOD_RESULT SoundChannelInstance::setDelay(FMOD_DELAYTYPE delaytype, unsigned int delayhi, unsigned int delaylo)"))
        return AudioKit::ResultOk;
    // A type outside the kit's four has nowhere to be kept: the kit answers it.
    if (delaytype >= 0 && delaytype < AudioKit::DelayTypeCount)
    {
        // Stored even when the channel is live, because getDelay answers from the buffer and not
        // from the kit.
        m_Buffer.delayhi[delaytype] = delayhi;
        m_Buffer.delaylo[delaytype] = delaylo;
        // Shifts the marks of both halves to this type's bits. Apply tests only the high one, so
        // they must be noted together.
        m_Buffer.Note((ParameterBuffer::kDelayHighFirst | ParameterBuffer::kDelayLowFirst) << delaytype, bool(m_FMODChannel));
    }
    else if (!m_FMODChannel)
        return AudioKit::ResultInvalidParam;
    if (!m_FMODChannel)
        return AudioKit::ResultOk;
    const AudioKit::Result result = m_FMODChannel.SetDelay(delaytype, delayhi, delaylo);
    CHANNEL_CALL(result, "m_FMODChannel->setDelay(delaytype, delayhi, delaylo)");
    return result;
}

AudioKit::Result SoundChannelInstance::setMute(bool mute)
{
    if (!CheckSoundMainThread("FMOD_RESULT SoundChannelInstance::setMute(bool mute)"))
        return AudioKit::ResultOk;
    m_Buffer.mute = mute;
    m_Buffer.Note(ParameterBuffer::kMute, bool(m_FMODChannel));
    if (!m_FMODChannel)
        return AudioKit::ResultOk;
    const AudioKit::Result result = m_FMODChannel.SetMute(mute);
    CHANNEL_CALL(result, "m_FMODChannel->setMute(mute)");
    return result;
}

AudioKit::Result SoundChannelInstance::setPriority(int32_t priority)
{
    if (!CheckSoundMainThread("FMOD_RESULT SoundChannelInstance::setPriority(int priority)"))
        return AudioKit::ResultOk;
    m_Buffer.priority = priority;
    m_Buffer.Note(ParameterBuffer::kPriority, bool(m_FMODChannel));
    if (!m_FMODChannel)
        return AudioKit::ResultOk;
    const AudioKit::Result result = m_FMODChannel.SetPriority(priority);
    CHANNEL_CALL(result, "m_FMODChannel->setPriority(priority)");
    return result;
}

AudioKit::Result SoundChannelInstance::setReverbProperties(const AudioKit::ReverbChannelProperties* reverbproperties)
{
    if (!CheckSoundMainThread("FMOD_RESULT SoundChannelInstance::setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* prop)"))
        return AudioKit::ResultOk;
    if (reverbproperties != nullptr)
        m_Buffer.reverbproperties = *reverbproperties;
    m_Buffer.Note(ParameterBuffer::kReverb, bool(m_FMODChannel));
    if (!m_FMODChannel)
        return AudioKit::ResultOk;
    const AudioKit::Result result = m_FMODChannel.SetReverbProperties(reverbproperties);
    CHANNEL_CALL(result, "m_FMODChannel->setReverbProperties(reverbproperties)");
    return result;
}

// Returns ResultOk whatever the kit answers. A seek that is not ready is kept for Update, and
// other results are passed to the log helper.
AudioKit::Result SoundChannelInstance::SetPositionPCM(uint32_t position)
{
    if (!CheckSoundMainThread("FMOD_RESULT SoundChannelInstance::SetPositionPCM(UInt64 pcm)"))
        return AudioKit::ResultOk;
    m_Buffer.position_pcm = position;
    if (!m_FMODChannel)
    {
        m_Buffer.Note(ParameterBuffer::kPositionPCM, false);
        return AudioKit::ResultOk;
    }
    const AudioKit::Result result = m_FMODChannel.SetPosition(position, AudioKit::TimeUnitPcm);
    // The marks are set by hand because Note would clear the mark while a channel is attached.
    if (result == AudioKit::ResultNotReady)
        m_Buffer.marks |= ParameterBuffer::kPositionPCM | ParameterBuffer::kDirty; // Update retries
    else
        CHANNEL_CALL(result, "result");
    return AudioKit::ResultOk;
}

AudioKit::Result SoundChannelInstance::SetLoop(bool loop)
{
    if (!CheckSoundMainThread("FMOD_RESULT SoundChannelInstance::SetLoop(bool loop)"))
        return AudioKit::ResultOk;
    m_Buffer.loop = loop;
    m_Buffer.Note(ParameterBuffer::kLoop, bool(m_FMODChannel));
    if (!m_FMODChannel)
        return AudioKit::ResultOk;
    const AudioKit::Result result = m_FMODChannel.SetMode(loop ? AudioKit::ModeLoopNormal : AudioKit::ModeLoopOff);
    CHANNEL_CALL(result, "m_FMODChannel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF)");
    return result;
}

// ---- queries ---------------------------------------------------------------------------------

AudioKit::Result SoundChannelInstance::getDelay(int32_t delaytype, uint32_t* delayhi, uint32_t* delaylo) const
{
    if (!CheckSoundMainThread("FMOD_RESULT SoundChannelInstance::getDelay(FMOD_DELAYTYPE delaytype, unsigned int* delayhi, unsigned int* delaylo)"))
        return AudioKit::ResultOk;
    // The range check must precede the array reads below. Either output pointer may be null when
    // only one half is wanted.
    if (delaytype < 0 || delaytype >= AudioKit::DelayTypeCount)
        return AudioKit::ResultInvalidParam;
    if (delayhi != nullptr)
        *delayhi = m_Buffer.delayhi[delaytype];
    if (delaylo != nullptr)
        *delaylo = m_Buffer.delaylo[delaytype];
    return AudioKit::ResultOk;
}

AudioKit::Result SoundChannelInstance::getReverbProperties(AudioKit::ReverbChannelProperties* reverbproperties) const
{
    if (!CheckSoundMainThread("FMOD_RESULT SoundChannelInstance::getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* prop)"))
        return AudioKit::ResultOk;
    // Without a channel the stored properties are the answer; with one, the kit is asked as well
    // and is given the same output struct.
    if (reverbproperties != nullptr)
        *reverbproperties = m_Buffer.reverbproperties;
    if (!m_FMODChannel)
        return AudioKit::ResultOk;
    const AudioKit::Result result = m_FMODChannel.GetReverbProperties(reverbproperties);
    CHANNEL_CALL(result, "m_FMODChannel->getReverbProperties(reverbproperties)");
    return result;
}

// Without a channel the sound counts as virtual. The pointer must not be null, and off the main
// thread it is left unwritten despite the ResultOk, so callers should initialise their variable.
AudioKit::Result SoundChannelInstance::isVirtual(bool* isVirtual) const
{
    if (!CheckSoundMainThread("FMOD_RESULT SoundChannelInstance::isVirtual(bool* isVirtual)"))
        return AudioKit::ResultOk;
    if (!m_FMODChannel)
    {
        *isVirtual = true;
        return AudioKit::ResultOk;
    }
    const AudioKit::Result result = m_FMODChannel.IsVirtual(isVirtual);
    CHANNEL_CALL(result, "m_FMODChannel->isVirtual(isVirtual)");
    return result;
}

// Without a channel the answer is false, even for an instance still waiting to start. The output
// pointer follows the same rules as in isVirtual.
AudioKit::Result SoundChannelInstance::isPlaying(bool* playing) const
{
    if (!CheckSoundMainThread("FMOD_RESULT SoundChannelInstance::isPlaying(bool* isPlaying)"))
        return AudioKit::ResultOk;
    if (!m_FMODChannel)
    {
        *playing = false;
        return AudioKit::ResultOk;
    }
    const AudioKit::Result result = m_FMODChannel.IsPlaying(playing);
    CHANNEL_CALL(result, "m_FMODChannel->isPlaying(playing)");
    return result;
}

// ---- factors ---------------------------------------------------------------------------------

void SoundChannelInstance::UpdateVolume()
{
    if (!m_FMODChannel)
        return;
    // The factors multiply: distance 0.5 and source volume 0.8 give 0.4, and a one-shot with scale
    // 0.5 ends at 0.2. The one-shot scale has no effect on other sounds.
    float mixVolume = m_DistanceFactor * m_SourceVolume;
    if (m_IsOneShot)
        mixVolume *= m_OneShotScale;
    CHANNEL_CALL(m_FMODChannel.SetVolume(mixVolume), "m_FMODChannel->setVolume(mixVolume)");
}

void SoundChannelInstance::UpdatePitch()
{
    if (!m_FMODChannel)
        return;
    // Always worked out from the base frequency read at attachment, so repeated updates do not add
    // up. A 48000 Hz channel with pitch 1.5 and Doppler 1.0 is set to 72000 Hz.
    CHANNEL_CALL(m_FMODChannel.SetFrequency(m_Pitch * m_DopplerPitch * m_BaseFrequency),
        "m_FMODChannel->setFrequency(m_Pitch * m_DopplerPitch * m_BaseFrequency)");
}

void SoundChannelInstance::UpdatePauseState()
{
    if (!m_FMODChannel)
        return;
    const bool paused = m_SourcePaused;
    CHANNEL_CALL(m_FMODChannel.SetPaused(paused), "m_FMODChannel->setPaused(paused)");
}

void SoundChannelInstance::UpdateStereoPan()
{
    if (!m_FMODChannel)
        return;
    // Only the value sent is limited, so -1.7 goes out as -1 while the member keeps what was set.
    const float pan = std::clamp(m_StereoPan, -1.0f, 1.0f);
    CHANNEL_CALL(m_FMODChannel.SetPan(pan), "m_FMODChannel->setPan(pan)");
}

void SoundChannelInstance::Update3DPanLevel()
{
    if (!m_FMODChannel)
        return;
    uint32_t mode = 0;
    // The level applies to 3D channels only. For a 2D channel, or when the mode cannot be read,
    // nothing is sent and m_PanLevel keeps its value for a later update.
    if (m_FMODChannel.GetMode(&mode) != AudioKit::ResultOk || (mode & AudioKit::Mode2D) != 0)
        return;
    const float spatialLevel = std::clamp(m_PanLevel, 0.0f, 1.0f);
    CHANNEL_CALL(m_FMODChannel.Set3DPanLevel(spatialLevel), "m_FMODChannel->set3DPanLevel(spatialLevel)");
}

// ---- the handle ------------------------------------------------------------------------------

SoundChannel::SoundChannel(WeakPtr<SoundChannelInstance>::SharedData* data) : m_Data(data)
{
    // A null record is allowed and makes an empty handle.
    if (m_Data != nullptr)
        m_Data->Retain();
}

SoundChannel::SoundChannel(const SoundChannel& other) : SoundChannel(other.m_Data) {}

SoundChannel& SoundChannel::operator=(const SoundChannel& other)
{
    // Retains before releasing, for self-assignment: a sole count goes from 1 to 2 and back to 1.
    // In the other order it would reach 0 and the record could be freed before it is retained.
    if (other.m_Data != nullptr)
        other.m_Data->Retain();
    if (m_Data != nullptr)
        m_Data->Release();
    m_Data = other.m_Data;
    return *this;
}

// Gives back a count on the record only. The sound plays on when its last handle goes.
SoundChannel::~SoundChannel()
{
    if (m_Data != nullptr)
        m_Data->Release();
}

// Null for an empty handle and for one whose instance has been destroyed. The arrow operator
// returns this same pointer, so test the handle before using it.
SoundChannelInstance* SoundChannel::Get() const
{
    return m_Data != nullptr ? m_Data->GetTarget() : nullptr;
}

SoundChannel SoundChannel::Create(const SoundHandle& handle, bool paused)
{
    // The instance owns itself from here on: no handle deletes it, only the end callback or Stop
    // does.
    SoundChannelInstance* instance = TRELM_NEW(SoundChannelInstance, kMemAudio)(handle, paused);
    return SoundChannel(instance->GetWeakData());
}
