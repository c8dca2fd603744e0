// The source's settings: stored layout (version 4) and the conversions of versions 1 and 2,
// limits, Reset, applying them, and the setters behind the script API.
#include "Modules/Audio/Public/AudioSource.h"

#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSourceInternal.h"
#include "Modules/Audio/Public/clip/AudioClip.h"
#include "Modules/Audio/Public/mixer/AudioMixerGroup.h"
#include "Modules/Audio/Public/sound/SoundChannelInstance.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/KeyframeSerializeTraits.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

// Moves a source's settings between stored data, script setters and the sounding channels.
// Transfer reads or writes the stored fields, converts older versions once their values are in,
// and notes whether the read failed. CheckConsistency then repairs ranges and curves and finishes
// the upgrade that needs the clip, while ApplySettings clamps again and pushes the values on to
// routing and channels. Distance curves share one rule: their key times are fractions of
// MaxDistance, so the conversions depend on that field being set first. Calls that rebuild routing
// may report failure, after which no member is touched.
#define TRELM_LOG_SOURCE "./Modules/Audio/Public/AudioSource.cpp"

namespace
{
    // NaN fails both comparisons and becomes the minimum.
    float ClampFloat(float value, float minimum, float maximum)
    {
        if (!(value >= minimum))
            return minimum;
        // Positive infinity ends at the maximum here; negative infinity has already failed the
        // test above and become the minimum.
        return std::min(value, maximum);
    }

    // Stored keys may hold anything: non-finite keys go (Assign drops them), the rest in time
    // order, as evaluation expects.
    void SortFiniteKeys(AnimationCurve& curve)
    {
        dynamic_array<AnimationCurve::Key> keys(kMemTempAlloc);
        keys.assign(curve.GetKeys());
        // The first Assign has to come before the sort: a NaN time would make the comparison
        // inconsistent, which std::stable_sort does not allow. The buffer is then filled again
        // from the filtered curve.
        curve.Assign(keys.begin(), keys.end());
        keys.assign(curve.GetKeys());
        // Keys with equal times keep their stored order.
        std::stable_sort(keys.begin(), keys.end(), [](const AnimationCurve::Key& a, const AnimationCurve::Key& b) { return a.time < b.time; });
        curve.Assign(keys.begin(), keys.end());
    }

    // No keys: the default key; one key: its value clamped.
    void RepairCurve(AnimationCurve& curve, float defaultValue, float maximum)
    {
        // Filtering comes before counting, so a curve whose only key is not finite counts as empty
        // and gets the default. Curves with two or more keys are sorted, but their values are not
        // clamped.
        SortFiniteKeys(curve);
        if (curve.GetKeyCount() == 0)
            curve.AddKey(AnimationCurve::Key(0.0f, defaultValue));
        else if (curve.GetKeyCount() == 1)
        {
            AnimationCurve::Key key = curve.GetKey(0);
            key.value = ClampFloat(key.value, 0.0f, maximum);
            curve.Assign(&key, &key + 1);
        }
    }

    // Makes the curve a constant, dropping whatever keys it had; this is how a plain number is
    // kept in a setting that is stored as a curve.
    void SetSingleKey(AnimationCurve& curve, float value)
    {
        const AnimationCurve::Key key(0.0f, value);
        curve.Assign(&key, &key + 1);
    }

    // Time t of the curve becomes t * scale; slopes follow (divided by scale).
    void ScaleCurveTime(AnimationCurve& curve, float scale)
    {
        dynamic_array<AnimationCurve::Key> keys(kMemTempAlloc);
        keys.assign(curve.GetKeys());
        for (AnimationCurve::Key& key : keys)
        {
            key.time *= scale;
            // A slope is value per unit of time, so it grows as time shrinks. With scale 0.02 (a
            // MaxDistance of 50), a key at 25 with slope 0.02 moves to 0.5 with slope 1. The scale
            // must not be zero; both callers check MaxDistance first.
            key.inSlope /= scale;
            key.outSlope /= scale;
        }
        curve.Assign(keys.begin(), keys.end());
    }

    // A ramp from full volume at the source to silence at time 1, which is MaxDistance.
    void SetDefaultRolloffKeys(AnimationCurve& curve)
    {
        const AnimationCurve::Key keys[] = { AnimationCurve::Key(0.0f, 1.0f), AnimationCurve::Key(1.0f, 0.0f) };
        curve.Assign(keys, keys + 2);
    }
}

// ---- stored layout ---------------------------------------------------------------------------

template<class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer)
{
    // The base part leads every stored record, so it has to be transferred before any field of the
    // source.
    Super::Transfer(transfer);
    transfer.SetVersion(kStoredVersion);
    bool convertedVersion1 = false;
    // The version branches are compiled for SafeBinaryRead alone; other readers take the fields in
    // the current order and convert nothing.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            // These starting values stand in for any of the three old parameters that the record
            // lacks.
            float minVolume = 0.0f, maxVolume = 1.0f, rolloffFactor = 1.0f;
            transfer.Transfer(m_audioClip, "m_audioClip");
            transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
            transfer.Transfer(m_Volume, "m_Volume");
            transfer.Transfer(m_Pitch, "m_Pitch");
            transfer.Transfer(minVolume, "m_MinVolume");
            transfer.Transfer(maxVolume, "m_MaxVolume");
            transfer.Transfer(rolloffFactor, "m_RolloffFactor");
            transfer.Transfer(Loop, "Loop");
            // Must follow the reads above, because the conversion uses m_Volume as well as the
            // three locals.
            ConvertVersion1(minVolume, maxVolume, rolloffFactor);
            convertedVersion1 = true;
        }
    }
    if (!convertedVersion1)
    {
        // The order of these fields and the places of the Align calls are the version 4 format.
        // Moving one changes what existing data means to a reader that goes by position.
        transfer.Transfer(OutputAudioMixerGroup, "OutputAudioMixerGroup");
        transfer.Transfer(m_audioClip, "m_audioClip");
        transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
        transfer.Align();
        transfer.Transfer(m_Volume, "m_Volume");
        transfer.Transfer(m_Pitch, "m_Pitch");
        transfer.Transfer(Loop, "Loop");
        transfer.Transfer(Mute, "Mute");
        transfer.Transfer(Spatialize, "Spatialize");
        transfer.Transfer(SpatializePostEffects, "SpatializePostEffects");
        transfer.Align();
        transfer.Transfer(Priority, "Priority");
        transfer.Transfer(DopplerLevel, "DopplerLevel");
        transfer.Transfer(MinDistance, "MinDistance");
        transfer.Transfer(MaxDistance, "MaxDistance");
        transfer.Transfer(Pan2D, "Pan2D");
        transfer.Transfer(rolloffMode, "rolloffMode");
        transfer.Transfer(BypassEffects, "BypassEffects");
        transfer.Transfer(BypassListenerEffects, "BypassListenerEffects");
        transfer.Transfer(BypassReverbZones, "BypassReverbZones");
        transfer.Align();
        transfer.Transfer(rolloffCustomCurve, "rolloffCustomCurve");
        transfer.Transfer(panLevelCustomCurve, "panLevelCustomCurve");
        transfer.Transfer(spreadCustomCurve, "spreadCustomCurve");
        transfer.Transfer(reverbZoneMixCustomCurve, "reverbZoneMixCustomCurve");
    }
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // Runs after MaxDistance and the curves have been read, since it needs both. Version 1
        // stays out of it: ConvertVersion1 has already scaled its curve, and a second scaling
        // would squeeze the keys towards zero.
        if (transfer.IsOldVersion(2))
            NormaliseCurveTimes();
        // Versions 1 to 3 are only flagged here; CheckConsistency does the upgrade, which depends
        // on the clip's m_Legacy3D.
        if (transfer.IsVersionSmallerOrEqual(kStoredVersion - 1))
            m_LegacyUpgrade = true;
    }
    if constexpr (TransferFunction::kIsReading)
    {
        // A record cut short leaves settings half read: the source then plays nothing.
        m_ReadFailed = transfer.GetCachedReader().HasFailed();
        // Stored bools may hold any byte.
        for (bool* flag : { &m_PlayOnAwake, &Loop, &Mute, &Spatialize, &SpatializePostEffects, &BypassEffects, &BypassListenerEffects,
                            &BypassReverbZones })
        {
            // The byte is copied out because using a bool that holds neither 0 nor 1 is undefined
            // behaviour. A stored 2 becomes true.
            unsigned char byte = 0;
            std::memcpy(&byte, flag, 1);
            *flag = byte != 0;
        }
    }
    MarkFiltersDirty();
}
TRELM_IMPLEMENT_SERIALIZE(AudioSource)

void AudioSource::ConvertVersion1(float minVolume, float maxVolume, float rolloffFactor)
{
    auto gain = [&](float x) {
        // With volume 0.8 and rolloff factor 0.5, distance 3 gives a denominator of 2 and a gain
        // of 0.4. A factor of 1 or more makes the denominator zero or negative at distance 0, and
        // the volume is then used undivided.
        const float denominator = (x - 1.0f) * rolloffFactor + 1.0f;
        const float g = std::min(maxVolume, m_Volume * (denominator > 0.0f ? 1.0f / denominator : 1.0f));
        // The minimum is applied last, so it wins if it is larger than the maximum.
        return std::max(minVolume, g);
    };
    dynamic_array<AnimationCurve::Key> keys(kMemTempAlloc);
    keys.push_back(AnimationCurve::Key(0.0f, gain(0.0f)));
    // x doubles from 0.1 up to the distance: a bounded number of keys for any finite distance.
    for (float x = 0.1f; x < MaxDistance && keys.size() < 200; x *= 2.0f)
    {
        // The step is a tenth of x, so x - step stays positive. The slopes are measured separately
        // on each side of the key, which keeps the bend where the gain meets one of its limits.
        const float step = x / 10.0f;
        AnimationCurve::Key key(x, gain(x));
        key.inSlope = (gain(x) - gain(x - step)) / step;
        key.outSlope = (gain(x + step) - gain(x)) / step;
        keys.push_back(key);
    }
    // Closes the curve at the full distance. For 500 that makes 15 keys: 0, thirteen doublings
    // from 0.1 to 409.6, and 500.
    keys.push_back(AnimationCurve::Key(MaxDistance, gain(MaxDistance)));
    rolloffCustomCurve.Assign(keys.begin(), keys.end());
    rolloffMode = kRolloffCustom;
    // Custom curves are read at distance / MaxDistance: the converted curve is normalised the
    // way version-2 data is (its key times were world distances).
    if (MaxDistance > 0.0f)
        ScaleCurveTime(rolloffCustomCurve, 1.0f / MaxDistance);
}

// Turns key times from world distances into fractions of MaxDistance. The reverb-zone mix curve is
// left as stored.
void AudioSource::NormaliseCurveTimes()
{
    // Zero, negative and NaN distances all stop here, leaving the times as they are.
    if (!(MaxDistance > 0.0f))
        return;
    const float scale = 1.0f / MaxDistance;
    ScaleCurveTime(rolloffCustomCurve, scale);
    ScaleCurveTime(panLevelCustomCurve, scale);
    ScaleCurveTime(spreadCustomCurve, scale);
}

// ---- limits ----------------------------------------------------------------------------------

void AudioSource::CheckConsistency()
{
    Super::CheckConsistency();
    m_Volume = ClampFloat(m_Volume, 0.0f, 1.0f);
    Priority = std::clamp(Priority, 0, 256);
    m_Pitch = ClampFloat(m_Pitch, -3.0f, 3.0f);
    DopplerLevel = ClampFloat(DopplerLevel, 0.0f, 5.0f);
    // Written as a negated comparison so that NaN also becomes 0.
    if (!(MinDistance > 0.0f))
        MinDistance = 0.0f;
    // Depends on the repaired MinDistance, and keeps MaxDistance above zero so it can be divided
    // by. Stored distances of -2 and -1 become 0 and 0.000001.
    if (!(MaxDistance >= MinDistance + 0.000001f))
        MaxDistance = MinDistance + 0.000001f;
    // Counted after filtering because an empty rolloff curve needs the two-key ramp; RepairCurve
    // would give it a constant 1, which never fades.
    SortFiniteKeys(rolloffCustomCurve);
    if (rolloffCustomCurve.GetKeyCount() == 0)
        SetDefaultRolloffKeys(rolloffCustomCurve);
    else
        RepairCurve(rolloffCustomCurve, 1.0f, 1.0f);
    RepairCurve(panLevelCustomCurve, 0.0f, 1.0f);
    RepairCurve(spreadCustomCurve, 0.0f, 1.0f);
    // This mix may go up to 1.1, unlike the other curves, which stop at 1.
    RepairCurve(reverbZoneMixCustomCurve, 1.0f, 1.1f);
    // A pan curve with several keys is kept, as is a source without a clip. The repairs above come
    // first, so a pan curve stored empty has one key by now.
    if (m_LegacyUpgrade && panLevelCustomCurve.GetKeyCount() == 1)
        if (const AudioClip* clip = m_audioClip)
            if (!clip->m_Legacy3D)
            {
                // An older 2-D source: no 3-D pan and no reverb-zone send.
                SetSingleKey(panLevelCustomCurve, 0.0f);
                dynamic_array<AnimationCurve::Key> keys(kMemTempAlloc);
                keys.assign(reverbZoneMixCustomCurve.GetKeys());
                if (!keys.empty())
                    keys[0].value = 0.0f;
                reverbZoneMixCustomCurve.Assign(keys.begin(), keys.end());
            }
}

// Leaves the curves, the clip, the mixer group and m_IgnoreListenerVolume alone; Reset fills in
// the curves itself.
void AudioSource::SetDefaultSettings()
{
    Priority = 128;
    DopplerLevel = 1.0f;
    MinDistance = 1.0f;
    MaxDistance = 500.0f;
    Pan2D = 0.0f;
    m_Pitch = 1.0f;
    m_Volume = 1.0f;
    rolloffMode = kRolloffLogarithmic;
    Loop = Mute = Spatialize = SpatializePostEffects = false;
    BypassEffects = BypassListenerEffects = BypassReverbZones = false;
    m_IgnoreListenerPause = false;
    m_PlayOnAwake = true;
}

void AudioSource::Reset()
{
    Super::Reset();
    SetDefaultSettings();
    // A reset source is 2-D: its pan curve is a constant 0.
    SetSingleKey(panLevelCustomCurve, 0.0f);
    SetSingleKey(reverbZoneMixCustomCurve, 1.0f);
    SetSingleKey(spreadCustomCurve, 0.0f);
    SetDefaultRolloffKeys(rolloffCustomCurve);
    m_Cache = ParameterCache();
    MarkFiltersDirty();
}

bool AudioSource::ApplySettings()
{
    // Taken while the object surely exists, since the calls below may destroy the source and
    // StillAlive needs the ID to find out.
    const int32_t id = GetInstanceID();
    if (!ApplyOutputRouting())
        return false;
    DopplerLevel = ClampFloat(DopplerLevel, 0.0f, 5.0f);
    SetPitch(m_Pitch);
    Priority = std::clamp(Priority, 0, 256);
    // MinDistance gives way here, whereas CheckConsistency raises MaxDistance: 10 and 5 become 5
    // and 5.
    if (MinDistance < 0.0f)
        MinDistance = 0.0f;
    else if (MinDistance > MaxDistance)
        MinDistance = MaxDistance;
    // Matters when a negative minimum was just raised above a negative maximum: -2 and -1 end as 0
    // and 0.
    MaxDistance = std::max(MaxDistance, MinDistance);
    Pan2D = ClampFloat(Pan2D, -1.0f, 1.0f);
    m_Volume = ClampFloat(m_Volume, 0.0f, 1.0f);
    SetLoop(Loop);
    SetSpatialize(Spatialize);
    // The setters above can rebuild the groups, so the source is looked up again before
    // UpdateParameters uses its members.
    if (!StillAlive(id, this))
        return false;
    UpdateParameters();
    return true;
}

// ---- setters ---------------------------------------------------------------------------------

// A setter keeps its value when handed NaN or an infinity (a stored one is repaired by the
// consistency check instead).
bool AudioSource::AcceptFinite(float value, const char* setting) const
{
    if (std::isfinite(value))
        return true;
    TRELM_WARNING_OBJECT(GetInstanceID(), "%s was given a value that is not finite (NaN or infinity); it keeps its value.", setting);
    return false;
}

void AudioSource::SetVolume(float volume)
{
    if (AcceptFinite(volume, "AudioSource.volume"))
        m_Volume = ClampFloat(volume, 0.0f, 1.0f);
}

void AudioSource::SetLoop(bool loop)
{
    Loop = loop;
    if (SoundChannelInstance* main = m_Channel.Get())
        main->SetLoop(loop);
    // One-shots are held at not looping whatever the source is set to, so each can reach its end.
    for (ListNode<OneShot>* node = m_OneShots.first(); node != m_OneShots.end(); node = node->GetNext())
        if (SoundChannelInstance* instance = node->GetOwner()->channel.Get())
            instance->SetLoop(false);
}

void AudioSource::SetPriority(int32_t priority)
{
    Priority = std::clamp(priority, 0, 256);
}

// Replaces a whole distance curve by one constant, so a pan curve with several keys is lost.
void AudioSource::SetSpatialBlend(float blend)
{
    if (AcceptFinite(blend, "AudioSource.spatialBlend"))
        SetSingleKey(panLevelCustomCurve, ClampFloat(blend, 0.0f, 1.0f));
}

void AudioSource::SetClip(AudioClip* clip)
{
    const int32_t clipID = clip != nullptr ? clip->GetInstanceID() : 0;
    if (clipID == m_audioClip.GetInstanceID())
        return;
    // Stopping happens while m_audioClip still names the old clip. If Stop returns false, the
    // method leaves without touching another member.
    if (!Stop(false))
        return;
    m_audioClip = PPtr<AudioClip>(clipID);
}

AudioClip* AudioSource::GetClip() const
{
    return m_audioClip;
}

void AudioSource::SetOutputAudioMixerGroup(AudioMixerGroup* group)
{
    const int32_t groupID = group != nullptr ? group->GetInstanceID() : 0;
    if (groupID == OutputAudioMixerGroup.GetInstanceID())
        return;
    OutputAudioMixerGroup = PPtr<AudioMixerGroup>(groupID);
    MarkFiltersDirty();
    // Comes last, so its result needs no check: no member is used afterwards.
    ApplyOutputRouting();
}

void AudioSource::SetSpatialize(bool spatialize)
{
    Spatialize = spatialize;
    // Compares with the DSP that exists, not with the previous flag, so a spatializer that could
    // not be made earlier is tried again on the next call with true.
    if (Spatialize == bool(m_SpatializerDSP))
        return;
    // Without a spatializer plug-in there is nothing to make: a wanted one stays missing.
    const AudioManager* manager = GetRunningAudioManager();
    // Only switching on needs the plug-in; switching off goes on to remove the DSP.
    if (Spatialize && (manager == nullptr || manager->m_SpatializerPlugin.empty()))
        return;
    MarkFiltersDirty();
    SetupGroups();
}

void AudioSource::SetIgnoreListenerPause(bool ignore)
{
    m_IgnoreListenerPause = ignore;
}

void AudioSource::SetIgnoreListenerVolume(bool ignore)
{
    // An unchanged flag skips the routing work; a changed one takes effect through
    // ApplyOutputRouting.
    if (m_IgnoreListenerVolume == ignore)
        return;
    m_IgnoreListenerVolume = ignore;
    ApplyOutputRouting();
}
