// The per-frame (or fixed-step) parameter update: the cache from the settings, the transform
// and the first listener, then its push to every channel.
#include "Modules/Audio/Public/AudioSource.h"

#include "Modules/Audio/Public/AudioEffectInternal.h"
#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSourceInternal.h"
#include "Modules/Audio/Public/AudioPluginData.h"
#include "Modules/Audio/Public/sound/SoundChannelInstance.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// Turns the source's settings, transform and first listener into the values its channels play
// with, in two stages that meet in m_Cache. UpdateChannels drives a frame: it gathers the live
// channels, has UpdateParameters fill the cache once, hands that cache to each channel through
// UpdateChannelParameters, and copies the matrices to the plug-in blocks at the end. A newly
// started or adopted channel goes through PushParametersTo instead, which sends the cache as it
// stands. With a spatializer or an ambisonic decoder in place, distance gain and pan are left to
// the plug-in, which reads them from its data block. Switching effects on or off can destroy the
// source, so a false result means that its members must not be touched again.
#define TRELM_LOG_SOURCE "./Modules/Audio/Public/AudioSource.cpp"

namespace
{
    // The speed of sound the doppler shift is taken against, in units per second.
    constexpr float kSpeedOfSound = 340.0f;

    // A distance curve at distance / maxDistance; its first key's value when there is no
    // distance axis (maxDistance <= 0) or the curve holds one key.
    float EvaluateDistanceCurve(const AnimationCurve& curve, float distance, float maxDistance)
    {
        // An empty curve gives 0 and must be caught first, because the last return reads key 0.
        if (curve.GetKeyCount() == 0)
            return 0.0f;
        // With maxDistance 20 and distance 5 the curve is read at 0.25. Distances beyond
        // maxDistance read it past 1.
        if (maxDistance > 0.0f && curve.GetKeyCount() != 1)
            return curve.Evaluate(distance / maxDistance);
        return curve.GetKey(0).value;
    }

    // The plug-in's own attenuation of gain at distance when it has a callback that answers 0,
    // else gain. The state handed over is the unit's user data (the effect host's state).
    float PluginAttenuation(const SpatialPluginBlock& block, AudioKit::Dsp unit, float distance, float gain)
    {
        if (block.distanceAttenuation == nullptr)
            return gain;
        void* state = nullptr;
        unit.GetUserData(&state);
        // Preset to the incoming gain, so a callback that answers 0 without writing a result
        // leaves the gain unchanged.
        float out = gain;
        return block.distanceAttenuation(state, distance, gain, &out) == 0 ? out : gain;
    }

    void WriteSpatialValues(SpatialPluginBlock& block, const AudioSource::ParameterCache& cache)
    {
        block.spatialBlend = cache.panLevel;
        block.spread = cache.spread;
        block.stereoPan = cache.stereoPan;
    }

    void CopyMatrices(SpatialPluginBlock& block, const AudioSource::ParameterCache& cache)
    {
        std::memcpy(block.listenerMatrix, cache.listenerMatrix, sizeof(cache.listenerMatrix));
        std::memcpy(block.sourceMatrix, cache.sourceMatrix, sizeof(cache.sourceMatrix));
    }

    // Millibels of the reverb send for a mix of 0..1.1.
    int32_t ReverbLevelOf(float mix)
    {
        // Above 1 the send rises linearly, so 1.05 gives about 500 millibels and 1.1 about 1000.
        // Up to 1 it is logarithmic: 1 gives 0 and 0.5 gives about -602. Zero has no logarithm and
        // takes the -10000 floor.
        if (mix > 1.0f)
            return int32_t((mix - 1.0f) * 10000.0f);
        if (mix > 0.0f)
            return int32_t(std::log10(mix) * 2000.0f);
        return -10000;
    }
}

// Gives a gain of 0..1 for a distance under the source's rolloff mode; the clamp at the end serves
// all modes. An unknown mode keeps the full gain of 1.
float AudioSource::EvaluateRolloff(float distance) const
{
    float gain = 1.0f;
    switch (rolloffMode)
    {
    case kRolloffLogarithmic:
    {
        float d = distance;
        // The manager's scale stretches just the part of the distance beyond MinDistance. With
        // MinDistance 1, distance 10 and scale 2, d becomes 1 + 2 * 9 = 19 and the gain 1/19
        // instead of 1/10. Inside MinDistance the quotient exceeds 1 and is clamped to full gain.
        if (const AudioManager* manager = GetRunningAudioManager())
            if (d > MinDistance && manager->m_RolloffScale != 1.0f)
                d = MinDistance + manager->m_RolloffScale * (d - MinDistance);
        // The lower bound on d keeps a source at distance 0 from dividing by zero.
        gain = MinDistance / std::max(d, 0.000001f);
        break;
    }
    case kRolloffLinear:
    {
        const float range = MaxDistance - MinDistance;
        // With MinDistance 1 and MaxDistance 5, a distance of 3 gives (5 - 3) / 4 = 0.5. An empty
        // or reversed range would divide by zero or flip the slope, so it counts as no
        // attenuation.
        gain = range > 0.0f ? (MaxDistance - distance) / range : 1.0f;
        break;
    }
    case kRolloffCustom:
        gain = MaxDistance > 0.0f ? rolloffCustomCurve.Evaluate(distance / MaxDistance) : 1.0f;
        break;
    default:
        break;
    }
    return std::clamp(gain, 0.0f, 1.0f);
}

// Recomputes m_Cache without touching a channel. The order matters: the distance feeds the curves,
// the pan level feeds the doppler pitch, and the attenuation must be stored before
// UpdateSpatializerGain reads it.
void AudioSource::UpdateParameters()
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    AudioManager* manager = GetRunningAudioManager();
    ParameterCache& cache = m_Cache;

    // 1. Transform state. The 3-D physics is not in this build: every source's velocity is
    // its displacement over the time step.
    const Vector3f position = transform != nullptr ? transform->GetPosition() : cache.position;
    // Must run before cache.position is overwritten, since the old position is the other end of
    // the displacement. Without a transform both ends are equal and the velocity is zero.
    cache.velocity = (position - cache.position) * GetTimeSource().GetInvDeltaTime();
    cache.position = position;
    const AudioListener* listener = manager != nullptr ? manager->GetFirstListener() : nullptr;
    if (listener != nullptr)
    {
        cache.relativePosition = position - listener->GetLastPosition();
        cache.relativeVelocity = cache.velocity - listener->GetVelocity();
        cache.distance = Magnitude(cache.relativePosition);
    }
    else
    {
        // Without a listener the source counts as being at the listener's place: distance 0, no
        // relative motion and therefore no doppler shift.
        cache.relativePosition = cache.relativeVelocity = Vector3f(0.0f, 0.0f, 0.0f);
        cache.distance = 0.0f;
    }

    // 2.-3. Spatial values.
    const float distance = cache.distance;
    cache.panLevel = std::clamp(EvaluateDistanceCurve(panLevelCustomCurve, distance, MaxDistance), 0.0f, 1.0f);
    // The curve holds a 0..1 fraction, which becomes degrees here: 0.25 gives a spread of 90.
    cache.spread = std::clamp(EvaluateDistanceCurve(spreadCustomCurve, distance, MaxDistance), 0.0f, 1.0f) * 360.0f;
    cache.stereoPan = std::clamp(Pan2D, -1.0f, 1.0f);
    cache.minDistance = MinDistance;
    cache.maxDistance = MaxDistance;

    // 4. Reverb zone send.
    const float mix = BypassReverbZones ? -1.0f : EvaluateDistanceCurve(reverbZoneMixCustomCurve, distance, MaxDistance);
    // Written as a negated comparison so that a NaN from the curve lands here too, together with
    // negative values and the -1 that stands for bypassed zones.
    if (!(mix >= 0.0f))
    {
        cache.reverbZoneMix = 0.0f;
        cache.reverbLevel = -10000;
    }
    else
    {
        cache.reverbZoneMix = std::min(mix, 1.1f);
        cache.reverbLevel = ReverbLevelOf(cache.reverbZoneMix);
    }

    // 5.-6. Doppler, with the level of the previous update.
    if (DopplerLevel > 0.0f && cache.panLevel > 0.0f)
    {
        const float length = Magnitude(cache.relativePosition);
        // The relative velocity projected on the line from listener to source, positive while they
        // move apart. At the same spot there is no direction, and the guard avoids dividing by
        // zero.
        const float speed = length > 0.0f ? Dot(cache.relativePosition, cache.relativeVelocity) / length : 0.0f;
        const float factor = manager != nullptr ? manager->m_DopplerFactor : 1.0f;
        // Moving apart at 34 units per second with factor and level 1 gives (340 - 34) / 340 =
        // 0.9; closing in at that speed gives 1.1. The lower bound keeps the pitch above zero when
        // they part at the speed of sound or faster.
        const float f = std::max((kSpeedOfSound - factor * cache.dopplerLevel * speed) / kSpeedOfSound, 0.000001f);
        // Blends towards the unshifted pitch by the pan level: f = 0.9 at pan level 0.5 gives
        // 0.95, so a half 2-D source gets half the shift.
        cache.dopplerPitch = 1.0f - cache.panLevel + cache.panLevel * f;
    }
    else
        cache.dopplerPitch = 1.0f;
    // Stored after the pitch is computed, so a changed DopplerLevel takes effect one update later.
    cache.dopplerLevel = DopplerLevel;

    // 7.-8. Matrices and the output's channel count.
    if (transform != nullptr)
    {
        Matrix4x4f localToWorld;
        transform->GetLocalToWorldMatrix(localToWorld);
        std::memcpy(cache.sourceMatrix, localToWorld.m_Data, sizeof(cache.sourceMatrix));
    }
    if (listener != nullptr)
        std::memcpy(cache.listenerMatrix, listener->GetListenerMatrix().m_Data, sizeof(cache.listenerMatrix));
    else
        std::memcpy(cache.listenerMatrix, cache.sourceMatrix, sizeof(cache.listenerMatrix));
    cache.outputChannels = manager != nullptr ? manager->GetOutputChannelCount() : 2;

    // 9. Distance attenuation; a spatializer's own callback may replace it.
    float gain = EvaluateRolloff(distance);
    if (m_SpatializerDSP && m_SpatializerData != nullptr)
        gain = PluginAttenuation(m_SpatializerData->spatial, m_SpatializerDSP, distance, gain);
    cache.distanceAttenuation = gain;

    // 10.-11. Volume and audibility.
    float volume = m_Volume;
    // May lower the local volume through its reference, so the cache takes the volume after this
    // call and m_Volume itself stays unchanged.
    UpdateSpatializerGain(volume);
    cache.volume = volume;
    cache.mute = Mute;
    cache.priority = Priority;
}

// Decides where a spatialized source's distance gain is applied: in the source volume, in the mix
// of the spatializer's input connection, or in the dry group's audibility factor. Without a
// spatializer the volume stays as it is and the factor goes back to 1.
void AudioSource::UpdateSpatializerGain(float& volume)
{
    float audibility = 1.0f;
    if (m_SpatializerData != nullptr && m_SpatializerDSP)
    {
        // Blends from 1 to the attenuation by the plug-in block's spatial blend: attenuation 0.25
        // at blend 0.5 gives 0.625. UpdateChannelParameters writes that blend later in the update,
        // so the value read here comes from an earlier push.
        audibility = (m_Cache.distanceAttenuation - 1.0f) * m_SpatializerData->spatial.spatialBlend + 1.0f;
        float gain = audibility;
        // With this flag the input mix stays at 1, and the attenuation is told to the dry group
        // alone.
        if ((m_SpatializerFlags & AudioEffectInternal::kSpatializerKeepsInputGain) != 0)
            gain = 1.0f;
        else if (!SpatializePostEffects || BypassEffects)
        {
            // The gain moves into the volume, so the mix and the audibility factor must both
            // return to 1 or the attenuation would count more than once. In the remaining case,
            // spatializing after active effects, the mix carries the gain and the factor reports
            // it.
            volume *= audibility;
            audibility = 1.0f;
            gain = 1.0f;
        }
        // The connection is fetched once and kept in m_DspCon; later updates set its mix directly.
        if (!m_DspCon)
            LogAudioSourceCall(m_SpatializerDSP.GetInput(0, nullptr, &m_DspCon), "dsp->getInput(0, NULL, &m_DspCon)", __LINE__);
        if (m_DspCon)
            LogAudioSourceCall(m_DspCon.SetMix(gain), "m_DspCon->setMix(gain)", __LINE__);
    }
    if (m_dryGroup)
        LogAudioSourceCall(m_dryGroup.SetAudibilityFactor(audibility), "m_dryGroup->setAudibilityFactor(audibilityFactor)", __LINE__);
}

// Applies the cache to one channel and to the plug-in blocks that go with it, and returns whether
// the channel is virtual. The blocks belong to the source, so several channels write the same
// values to them. Matrices are not copied here; the callers do that afterwards.
bool AudioSource::UpdateChannelParameters(SoundChannelInstance& channel)
{
    const ParameterCache& cache = m_Cache;
    SpatializerData* spatializer = m_SpatializerDSP ? m_SpatializerData : nullptr;
    const bool spatialized = bool(m_SpatializerDSP);
    AmbisonicData* ambisonic = channel.m_AmbisonicDSP ? m_AmbisonicData : nullptr;

    // 1. Distance gain, weighed by the pan level the channel was given last time; a plug-in
    // attenuates for itself.
    if (spatialized || ambisonic != nullptr)
        channel.m_DistanceFactor = 1.0f;
    else
    {
        const float s = std::clamp(channel.m_PanLevel, 0.0f, 1.0f);
        // Attenuation 0.2 at pan level 0.5 gives 0.2 * 0.5 + 0.5 = 0.6, and a pan level of 0
        // leaves a 2-D sound at full gain. The channel's m_PanLevel is still the old one here, as
        // it is replaced further down.
        channel.m_DistanceFactor = cache.distanceAttenuation * s + (1.0f - s);
    }
    channel.UpdateVolume();

    // 2. The decoder's gain by distance.
    if (ambisonic != nullptr)
    {
        const float gain = PluginAttenuation(ambisonic->spatial, channel.m_AmbisonicDSP, cache.distance, cache.distanceAttenuation);
        // The same blend from 1 to the plug-in's gain, kept on the channel because the source
        // volume is multiplied by it below.
        channel.m_AmbisonicGain = (gain - 1.0f) * ambisonic->spatial.spatialBlend + 1.0f;
    }

    // 3. Where the kit hears it.
    const AudioKit::Vector3 position { cache.position.x, cache.position.y, cache.position.z };
    const AudioKit::Vector3 velocity { cache.velocity.x, cache.velocity.y, cache.velocity.z };
    channel.set3DAttributes(&position, &velocity);

    // 4. Pan: a spatializer or a decoder pans for itself.
    if (spatialized || channel.m_AmbisonicDSP)
    {
        channel.m_PanLevel = 0.0f;
        channel.Update3DPanLevel();
        channel.m_StereoPan = 0.0f;
        channel.UpdateStereoPan();
    }
    else
    {
        channel.m_PanLevel = cache.panLevel;
        channel.Update3DPanLevel();
        LogAudioSourceCall(channel.set3DSpread(cache.spread), "channel.set3DSpread(cache.spread)", __LINE__);
        channel.m_StereoPan = cache.stereoPan;
        channel.UpdateStereoPan();
    }
    if (spatializer != nullptr)
        WriteSpatialValues(spatializer->spatial, cache);
    if (ambisonic != nullptr)
        WriteSpatialValues(ambisonic->spatial, cache);

    // 5. Distances.
    LogAudioSourceCall(channel.set3DMinMaxDistance(cache.minDistance, cache.maxDistance),
        "channel.set3DMinMaxDistance(cache.minDistance, cache.maxDistance)", __LINE__);
    if (spatializer != nullptr)
    {
        spatializer->minDistance = cache.minDistance;
        spatializer->maxDistance = cache.maxDistance;
    }

    // 6. Reverb send: none of the kit's own with a plug-in block.
    AudioKit::ReverbChannelProperties props;
    // Read before written: setReverbProperties takes the whole structure, and just the room level
    // is to change.
    LogAudioSourceCall(channel.getReverbProperties(&props), "channel.getReverbProperties(&props)", __LINE__);
    if (spatializer != nullptr)
        spatializer->spatial.reverbZoneMix = cache.reverbZoneMix;
    if (ambisonic != nullptr)
        ambisonic->spatial.reverbZoneMix = cache.reverbZoneMix;
    props.room = spatializer != nullptr || ambisonic != nullptr ? -10000 : cache.reverbLevel;
    LogAudioSourceCall(channel.setReverbProperties(&props), "channel.setReverbProperties(&props)", __LINE__);

    // 7.-9. Doppler, volume, mute, priority.
    channel.m_DopplerPitch = cache.dopplerPitch;
    channel.UpdatePitch();
    if (ambisonic != nullptr)
    {
        channel.m_SourceVolume = cache.volume * channel.m_AmbisonicGain;
        // The decoder's block gets the volume without the distance gain, and 0 when muted, since
        // it has no mute field written here.
        ambisonic->volume = cache.mute ? 0.0f : cache.volume;
    }
    else
        channel.m_SourceVolume = cache.volume;
    channel.UpdateVolume();
    channel.setMute(cache.mute);
    LogAudioSourceCall(channel.setPriority(cache.priority), "channel.setPriority(cache.priority)", __LINE__);

    // 10.-11.
    channel.m_Spatialized = spatialized;
    // Starts as true, and a failed query also counts as virtual, so a channel that cannot answer
    // does not keep the effects awake.
    bool isVirtual = true;
    const AudioKit::Result asked = channel.isVirtual(&isVirtual);
    LogAudioSourceCall(asked, "channel->isVirtual(&isVirtual)", __LINE__);
    return asked != AudioKit::ResultOk || isVirtual;
}

// Used for a channel that has just been started, resumed or adopted. It does not refresh the
// cache, and it copies the matrices at once because no UpdateChannels pass follows here.
bool AudioSource::PushParametersTo(SoundChannelInstance& channel)
{
    const bool isVirtual = UpdateChannelParameters(channel);
    CopyMatricesToPluginData();
    return isVirtual;
}

void AudioSource::CopyMatricesToPluginData()
{
    if (m_SpatializerData != nullptr)
        CopyMatrices(m_SpatializerData->spatial, m_Cache);
    if (m_AmbisonicData != nullptr)
    {
        CopyMatrices(m_AmbisonicData->spatial, m_Cache);
        m_AmbisonicData->outputChannels = m_Cache.outputChannels;
    }
}

// Gives the channel a decoder if it lacks one and carries the source's decoder parameters over to
// it. The AmbisonicData block is made on first use and shared by the source's channels.
void AudioSource::SetupAmbisonic(SoundChannelInstance& channel)
{
    constexpr float kNotSet = std::numeric_limits<float>::infinity();
    if (m_AmbisonicData == nullptr)
        m_AmbisonicData = TRELM_NEW(AmbisonicData, kMemAudio)(kMemAudio);
    AudioManager* manager = GetRunningAudioManager();
    const AudioEffectInternal* definition =
        manager != nullptr ? manager->FindAmbisonicDecoderDefinition(AudioEffectInternal::kAmbisonicDecoder) : nullptr;
    if (m_AmbisonicData == nullptr || manager == nullptr || manager->GetFMODSystem() == nullptr)
        return;
    const size_t count = definition != nullptr ? size_t(std::max(definition->description.numParameters, 0)) : 0;
    // A different parameter count means that the stored values do not fit this decoder, so they
    // are discarded and marked as not set. Infinity is the mark.
    if (definition != nullptr && m_AmbisonicData->parameters.size() != count)
    {
        m_AmbisonicData->parameters.clear();
        m_AmbisonicData->parameters.resize_initialized(count, kNotSet);
    }
    if (channel.m_AmbisonicDSP)
        return;
    AudioKit::Dsp decoder;
    if (definition != nullptr)
        decoder = channel.CreateAmbisonicDecoder(*manager->GetFMODSystem(), *definition, m_AmbisonicData);
    if (!decoder)
    {
        TRELM_WARNING_OBJECT(GetInstanceID(),
            "Audio source is playing an ambisonic audio clip, but an ambisonic decoder could not be created successfully. Make sure an "
            "ambisonic decoder is selected in the audio settings.");
        return;
    }
    dynamic_array<float>& parameters = m_AmbisonicData->parameters;
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        // A stored value is sent to the new decoder. An unset one is filled with what the decoder
        // reports, which replaces the mark and is then sent to the next decoder made.
        if (parameters[i] != kNotSet)
            decoder.SetParameter(int(i), parameters[i]);
        else
            decoder.GetParameter(int(i), &parameters[i], nullptr, 0);
    }
}

// Returns false once the effects switch fails or the source has gone; otherwise true, also when
// there was nothing to do.
bool AudioSource::UpdateChannels()
{
    if (!IsAddedToManager())
        return true;
    // Taken now because the ID cannot be read from the object after it has been destroyed.
    const int32_t id = GetInstanceID();
    // 1. The live channels; the dead ones are dropped.
    if (m_Channel.Get() == nullptr)
    {
        // A main channel that has ended takes its schedule and its waiting start with it. Flags
        // left set would apply to the next channel.
        m_Channel.Release();
        m_HasScheduledStart = false;
        m_HasScheduledEnd = false;
        m_PendingNode.RemoveFromList();
    }
    else
        m_ChannelsToUpdate.push_back(m_Channel);
    for (ListNode<OneShot>* node = m_OneShots.first(); node != m_OneShots.end();)
    {
        OneShot* shot = node->GetOwner();
        // Steps on before the shot may be deleted, because the node lives inside it.
        node = node->GetNext();
        if (shot->channel.Get() != nullptr)
            m_ChannelsToUpdate.push_back(shot->channel);
        else
        {
            shot->node.RemoveFromList();
            TRELM_DELETE(shot, kMemAudio);
        }
    }
    // The index moves on just for a live entry; after an erase the next entry has slid into the
    // same place.
    for (size_t i = 0; i < m_AddedChannels.size();)
    {
        if (m_AddedChannels[i].Get() != nullptr)
            m_ChannelsToUpdate.push_back(m_AddedChannels[i++]);
        else
            m_AddedChannels.erase(m_AddedChannels.begin() + i);
    }
    const AudioManager* manager = GetRunningAudioManager();
    const bool virtualizeEffects = manager != nullptr && manager->m_VirtualizeEffects;
    if (m_ChannelsToUpdate.empty())
    {
        // 3. Nothing plays: the effects rest.
        if (virtualizeEffects && !m_EffectsVirtualized)
        {
            // Set before the call, as members may be gone when it returns.
            m_EffectsVirtualized = true;
            return SetEffectsActive(false);
        }
        return true;
    }
    // 2. One cache for every channel; the effects follow whether any of them is heard.
    UpdateParameters();
    bool allVirtual = true;
    for (const SoundChannel& channel : m_ChannelsToUpdate)
        if (SoundChannelInstance* instance = channel.Get())
            allVirtual = UpdateChannelParameters(*instance) && allVirtual;
    // Emptied before effects are switched, since LeaveManagerWhenIdle takes a non-empty list as a
    // sign that the source is busy.
    m_ChannelsToUpdate.clear();
    // When the manager does not virtualize effects this becomes false, which also wakes effects
    // put to rest earlier.
    allVirtual = allVirtual && virtualizeEffects;
    if (allVirtual != m_EffectsVirtualized)
    {
        m_EffectsVirtualized = allVirtual;
        if (!SetEffectsActive(!allVirtual) || !StillAlive(id, this))
            return false;
    }
    CopyMatricesToPluginData();
    return true;
}
