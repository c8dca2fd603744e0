// The source's private groups, its output routing and the filter chain of its game object.
#include "Modules/Audio/Public/AudioSource.h"

#include "Modules/Audio/Public/AudioEffectInternal.h"
#include "Runtime/Interfaces/IAudioFilterComponent.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSourceInternal.h"
#include "Modules/Audio/Public/AudioPluginData.h"
#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Modules/Audio/Public/mixer/AudioMixerGroup.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogTiers.h"

#define TRELM_LOG_SOURCE "./Modules/Audio/Public/AudioSource.cpp"

namespace
{
    // The instance IDs of the game object's components in order: a filter asked may add or
    // destroy components, so each is looked up again before it is asked.
    void CollectComponentIDs(const GameObject* gameObject, dynamic_array<int32_t>& ids)
    {
        // Without a game object the list stays empty, and the callers simply find no filters.
        if (gameObject == nullptr)
            return;
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            ids.push_back(gameObject->GetComponentPtrAtIndex(i)->GetInstanceID());
    }

    IAudioFilterComponent* FilterOf(int32_t componentID)
    {
        // A destroyed component's ID gives a null pointer, and the cast turns both that and a
        // component that is no filter into null. One null check in the callers covers both.
        return dynamic_cast<IAudioFilterComponent*>(Object::IDToPointer(componentID));
    }
}

// Returns false when this source was destroyed on the way, by a filter or a mixer it called; the
// caller must then touch no member. Failures to create something are logged and still return true,
// as does a manager without a running system. Calling it again keeps the groups already made.
bool AudioSource::SetupGroups()
{
    AudioManager* manager = GetRunningAudioManager();
    if (manager == nullptr || manager->GetFMODSystem() == nullptr)
        return true;
    AudioKit::System* system = manager->GetFMODSystem();
    if (!m_dryGroup)
    {
        LogAudioSourceCall(system->CreateChannelGroup("ASrcDryGroup", &m_dryGroup),
            "GetAudioManager().GetFMODSystem()->createChannelGroup(\"ASrcDryGroup\", &m_dryGroup)", __LINE__);
        // A new group holds no filter units yet, so the chain is marked for ApplyFilters to put
        // in.
        MarkFiltersDirty();
    }
    if (!m_wetGroup)
    {
        LogAudioSourceCall(system->CreateChannelGroup("ASrcWetGroup", &m_wetGroup),
            "GetAudioManager().GetFMODSystem()->createChannelGroup(\"ASrcWetGroup\", &m_wetGroup)", __LINE__);
        MarkFiltersDirty();
    }
    // Checked on each call, so a source whose Spatialize was switched off since the last one gives
    // up its unit here.
    if (!Spatialize)
        ReleaseSpatializer();
    else if (!m_SpatializerDSP && !manager->m_SpatializerPlugin.empty())
    {
        const AudioEffectInternal* definition = manager->FindSpatializerDefinition();
        if (definition == nullptr)
            TRELM_WARNING_OBJECT(GetInstanceID(),
                "Audio source failed to initialize audio spatializer. An audio spatializer is specified in the audio project settings, but "
                "the associated plugin was not found or initialized properly. Please make sure that the selected spatializer is compatible "
                "with the target.");
        else
        {
            SpatializerData* unitData = nullptr;
            m_SpatializerDSP = AudioEffectInternal::CreateDSP(*definition, *system, nullptr, nullptr, nullptr, &unitData);
            MarkFiltersDirty();
            if (!m_SpatializerDSP)
            {
                m_SpatializerDSP = AudioKit::Dsp();
                TRELM_WARNING_OBJECT(GetInstanceID(),
                    "Audio source failed to initialize audio spatializer. Please check that the project audio settings and make sure that "
                    "the selected spatializer is compatible with the target.");
            }
            else
            {
                m_SpatializerFlags = definition->flags;
                // A plug-in's unit holds its block; an effect made in place gets one of ours.
                m_SpatializerData = unitData;
                // If the unit brings its own data, ours is not allocated and must not be deleted
                // later. Without it, a definition flagged as a spatializer gets a block that
                // ReleaseSpatializer deletes, and any other definition is left with null.
                m_OwnsSpatializerData = unitData == nullptr && (definition->flags & AudioEffectInternal::kSpatializer) != 0;
                if (m_OwnsSpatializerData)
                {
                    m_SpatializerData = TRELM_NEW(SpatializerData, kMemAudio)();
                    ResetSpatializerData(*m_SpatializerData);
                }
                if (!ApplyFilters())
                    return false;
            }
        }
    }
    if (!ApplyOutputRouting())
        return false;
    // A source starting into a mixer resumes it (and the mixers it feeds).
    if (AudioMixerGroup* group = OutputAudioMixerGroup.Get())
        if (AudioMixer* mixer = group->GetAudioMixer())
        {
            // The ID is read before the mixer wakes, because waking it may destroy this source,
            // and the ID could then no longer be read from it.
            const int32_t id = GetInstanceID();
            mixer->Wake();
            return StillAlive(id, this);
        }
    return true;
}

AudioKit::ChannelGroup AudioSource::OutputTargetGroup() const
{
    // A mixer group's channel group, else (a null group, or one its mixer cannot give) the
    // default one.
    const AudioManager* manager = GetRunningAudioManager();
    if (manager == nullptr)
        return AudioKit::ChannelGroup();
    if (AudioMixerGroup* group = OutputAudioMixerGroup.Get())
        if (AudioMixer* mixer = group->GetAudioMixer())
            if (AudioKit::ChannelGroup target = mixer->GetGroupChannelGroup(group->GetGroupID()))
                return target;
    // The two flags choose one of four groups: with listener effects kept and the listener volume
    // ignored, for example, it is FX_IgnoreVolume.
    if (BypassListenerEffects)
        return m_IgnoreListenerVolume ? manager->GetChannelGroup_NoFX_IgnoreVolume() : manager->GetChannelGroup_NoFX_UseVolume();
    return m_IgnoreListenerVolume ? manager->GetChannelGroup_FX_IgnoreVolume() : manager->GetChannelGroup_FX_UseVolume();
}

// Puts the groups in one of two shapes: dry into wet into the target, or, when effects are
// bypassed, dry and wet each directly into the target. A group is moved only if its parent
// differs. Returns false if the source was destroyed.
bool AudioSource::ApplyOutputRouting()
{
    if (!m_dryGroup || !m_wetGroup)
        return true;
    // A mixer asked for its group may build its runtime and reroute its sources (this one too),
    // whose filters may destroy this source.
    const int32_t id = GetInstanceID();
    AudioKit::ChannelGroup newParentGroup = OutputTargetGroup();
    // The life check comes first, so the members are not read once the source is gone. A source
    // that lives but lost its groups returns true with nothing left to route.
    if (!StillAlive(id, this) || !m_dryGroup || !m_wetGroup)
        return StillAlive(id, this);
    AudioKit::ChannelGroup parentGroup;
    LogAudioSourceCall(m_dryGroup.GetParentGroup(&parentGroup), "m_dryGroup->getParentGroup(&parentGroup)", __LINE__);
    if (BypassEffects)
    {
        // The wet group's filters are skipped.
        if (!(parentGroup == newParentGroup))
            LogAudioSourceCall(newParentGroup.AddGroup(m_dryGroup), "newParentGroup->addGroup(m_dryGroup)", __LINE__);
    }
    else if (!(parentGroup == m_wetGroup))
        LogAudioSourceCall(m_wetGroup.AddGroup(m_dryGroup), "m_wetGroup->addGroup(m_dryGroup)", __LINE__);
    // Emptied before it is used again: if the next query failed, the dry group's parent would
    // otherwise be taken for the wet group's.
    parentGroup = AudioKit::ChannelGroup();
    LogAudioSourceCall(m_wetGroup.GetParentGroup(&parentGroup), "m_wetGroup->getParentGroup(&parentGroup)", __LINE__);
    if (!(parentGroup == newParentGroup))
        LogAudioSourceCall(newParentGroup.AddGroup(m_wetGroup), "newParentGroup->addGroup(m_wetGroup)", __LINE__);
    return ApplyFilters();
}

bool AudioSource::ApplyFilters()
{
    // Without the mark the chain is left as it is, so the repeated calls from routing and setup
    // cost nothing. Without a wet group the mark stays set for a later call.
    if (!m_wetGroup || !m_FiltersDirty)
        return true;
    const int32_t id = GetInstanceID();
    dynamic_array<int32_t> components(kMemTempAlloc);
    CollectComponentIDs(GetGameObjectPtr(), components);
    // The units are gathered first and attached afterwards: asking a filter may run code that
    // changes or destroys this source, and no filter is asked while the chain is being rebuilt.
    dynamic_array<AudioKit::Dsp> units(kMemTempAlloc);
    for (int32_t componentID : components)
    {
        // The generator plays as the source itself.
        if (componentID == m_GeneratorFilterID)
            continue;
        IAudioFilterComponent* filter = FilterOf(componentID);
        if (filter == nullptr)
            continue;
        const AudioKit::Dsp dsp = filter->GetOrCreateAudioFilterDSP();
        if (!StillAlive(id, this))
            return false;
        if (dsp)
            units.push_back(dsp);
    }
    // A filter may have released the groups while the source itself lived on. The chain then stays
    // marked as dirty.
    if (!m_wetGroup)
        return true;
    for (AudioKit::Dsp dsp : units)
    {
        // A unit may still sit in the chain from an earlier call, so it is taken out before it is
        // added again in component order.
        LogAudioSourceCall(dsp.Remove(), "dsp->remove()", __LINE__);
        LogAudioSourceCall(m_wetGroup.AddDSP(dsp, nullptr), "m_wetGroup->addDSP(dsp, 0)", __LINE__);
    }
    if (m_SpatializerDSP)
    {
        LogAudioSourceCall(m_SpatializerDSP.Remove(), "m_SpatializerDSP->remove()", __LINE__);
        // With effects bypassed the wet group is skipped, so the spatializer goes on the dry group
        // then, even if it was asked to come after the effects.
        if (!BypassEffects && SpatializePostEffects)
            LogAudioSourceCall(m_wetGroup.AddDSP(m_SpatializerDSP, nullptr), "m_wetGroup->addDSP(m_SpatializerDSP, NULL)", __LINE__);
        else
            LogAudioSourceCall(m_dryGroup.AddDSP(m_SpatializerDSP, nullptr), "m_dryGroup->addDSP(m_SpatializerDSP, NULL)", __LINE__);
    }
    // While the effects are virtualized the units are attached but not switched on here.
    if (!m_EffectsVirtualized && !SetEffectsActive(true))
        return false;
    m_FiltersDirty = false;
    return true;
}

// Switches the spatializer and the built-in filters; script filters are passed over. Returns false
// if a filter destroyed this source when asked for its unit.
bool AudioSource::SetEffectsActive(bool active)
{
    const int32_t id = GetInstanceID();
    if (m_SpatializerDSP)
        LogAudioSourceCall(m_SpatializerDSP.SetActive(active), "m_SpatializerDSP->setActive(active)", __LINE__);
    dynamic_array<int32_t> components(kMemTempAlloc);
    CollectComponentIDs(GetGameObjectPtr(), components);
    for (int32_t componentID : components)
    {
        IAudioFilterComponent* filter = FilterOf(componentID);
        if (filter == nullptr || !filter->IsBuiltInAudioFilter())
            continue;
        AudioKit::Dsp dsp = filter->GetOrCreateAudioFilterDSP();
        if (!StillAlive(id, this))
            return false;
        // Bypassing keeps a filter's unit off even when effects are switched on, while the
        // spatializer above follows the argument alone.
        if (dsp)
            dsp.SetActive(active && !BypassEffects);
    }
    return true;
}

// May be called with no spatializer present: it then just resets the fields to their empty state.
void AudioSource::ReleaseSpatializer()
{
    if (m_SpatializerDSP)
        m_SpatializerDSP.Release();
    m_SpatializerDSP = AudioKit::Dsp();
    m_DspCon = AudioKit::DspConnection();
    m_SpatializerFlags = 0;
    // The unit is released before the block it was given is deleted, and a block that belongs to
    // the plug-in's unit is only forgotten.
    if (m_OwnsSpatializerData)
        TRELM_DELETE(m_SpatializerData, kMemAudio);
    m_SpatializerData = nullptr;
    m_OwnsSpatializerData = false;
}

void AudioSource::ReleaseGroupsAndFilters()
{
    ReleaseSpatializer();
    if (m_AmbisonicData != nullptr)
        TRELM_DELETE(m_AmbisonicData, kMemAudio);
    m_AmbisonicData = nullptr;
    if (m_dryGroup)
        LogAudioSourceCall(m_dryGroup.Release(), "m_dryGroup->release()", __LINE__);
    // The empty handles make the next SetupGroups create new groups and mark the chain for
    // rebuilding.
    m_dryGroup = AudioKit::ChannelGroup();
    if (m_wetGroup)
        LogAudioSourceCall(m_wetGroup.Release(), "m_wetGroup->release()", __LINE__);
    m_wetGroup = AudioKit::ChannelGroup();
}

void AudioSource::MarkFiltersDirty()
{
    m_FiltersDirty = true;
    // The stored connection belongs to the chain that is about to be rebuilt, so it is dropped
    // with it.
    m_DspCon = AudioKit::DspConnection();
}
