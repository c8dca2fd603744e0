/*
 * Carries a mixer from its stored asset to sounding output: reading builds the constant, the first
 * operation that needs sound builds a runtime from it, and script overrides are kept beside both
 * for the next runtime. A runtime exists only while its constant does, so the paths that replace
 * the constant tear the runtime down first. Building a runtime also connects its output and makes
 * the sources and mixers that feed it follow, which can run back into this code or destroy
 * objects. Code after such calls therefore tests by instance ID whether the mixer is still
 * registered, and a shared list of busy mixers ends routing loops.
 */
#include "Modules/Audio/Public/mixer/AudioMixer.h"

#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/mixer/AudioMixerConstantData.h"
#include "Modules/Audio/Public/mixer/AudioMixerGroup.h"
#include "Modules/Audio/Public/mixer/AudioMixerMath.h"
#include "Modules/Audio/Public/mixer/AudioMixerRuntime.h"
#include "Modules/Audio/Public/mixer/AudioMixerSnapshot.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <cmath>
#include <limits>
#include <type_traits>

#define TRELM_LOG_SOURCE "./Modules/Audio/Public/AudioMixer.cpp"

TRELM_IMPLEMENT_OBJECT_CLASS(AudioMixer)

// Never registered: references to snapshots keep their IDs and never resolve.
TypeRecord AudioMixerSnapshot::s_TypeRecord = { nullptr, nullptr, "AudioMixerSnapshot", "", "Audio", -1, -1, TypeRecord::kUnnumbered, 0, true, false, false, false,
    nullptr, 0 };
Object* AudioMixerSnapshot::Produce(MemLabelId, int)
{
    return nullptr;
}

namespace MixerAsset
{
    template<class Call>
    void ForEachMixer(Call call)
    {
        // The IDs are gathered first and each is resolved just before its call, because a call may
        // destroy objects that come later in the list. An ID that no longer resolves is skipped.
        dynamic_array<int32_t> ids(kMemTempAlloc);
        Object::FindInstanceIDsOfType(AudioMixer::GetTypeStatic(), ids);
        for (int32_t id : ids)
            if (AudioMixer* mixer = dynamic_cast<AudioMixer*>(Object::IDToPointer(id)))
                call(*mixer);
    }

    template<class Call>
    void ForEachSource(Call call)
    {
        dynamic_array<int32_t> ids(kMemTempAlloc);
        Object::FindInstanceIDsOfType(AudioSource::GetTypeStatic(), ids);
        for (int32_t id : ids)
            if (AudioSource* source = dynamic_cast<AudioSource*>(Object::IDToPointer(id)))
                call(*source);
    }

    AudioMixerGroup* GroupOf(int32_t instanceID)
    {
        return dynamic_cast<AudioMixerGroup*>(Object::IDToPointer(instanceID));
    }

    // Null both without a manager and while audio is disabled, so callers need a single test.
    AudioKit::System* RunningSystem()
    {
        AudioManager* manager = GetAudioManagerPtr();
        return manager != nullptr && !manager->IsAudioDisabled() ? manager->GetFMODSystem() : nullptr;
    }

    // Mixers in the middle of a reroute: one routed into another that routes back must not
    // recurse without end.
    dynamic_array<int32_t>& Rerouting()
    {
        // One list serves all mixers. It holds instance IDs instead of pointers, so an entry can
        // still be compared after its mixer is destroyed.
        static dynamic_array<int32_t> s_Rerouting(kMemAudio);
        return s_Rerouting;
    }
}

AudioMixer::AudioMixer(MemLabelId label)
    : NamedObject(label), m_Snapshots(kMemAudio), m_SuspendThreshold(-80.0f), m_EnableSuspend(true), m_UpdateMode(0), m_Allocator(label),
      m_Constant(nullptr), m_Runtime(nullptr), m_ListNode(this), m_Overrides(kMemAudio), m_ConstantRefused(false), m_ReportedNoRuntime(false)
{
}

AudioMixer::~AudioMixer()
{
    // CleanupOnUnregister released the runtime; the constant goes with the asset.
    FreeConstant();
}

// Reading and writing share this one sequence, so the order of the fields and of the Align calls
// is the layout of a binary stream. Moving one changes how stored assets are read.
template<class TransferFunction>
void AudioMixer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_OutputGroup, "m_OutputGroup");
    transfer.Transfer(m_MasterGroup, "m_MasterGroup");
    transfer.Transfer(m_Snapshots, "m_Snapshots");
    transfer.Align();
    transfer.Transfer(m_StartSnapshot, "m_StartSnapshot");
    transfer.Transfer(m_SuspendThreshold, "m_SuspendThreshold");
    transfer.Transfer(m_EnableSuspend, "m_EnableSuspend");
    transfer.Align();
    transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    transfer.Align();
    // Remapping ends here and leaves the constant and the runtime untouched.
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapper>)
        return;
    else if constexpr (TransferFunction::kIsReading)
    {
        AudioMixerConstantData data;
        transfer.Transfer(data, "m_MixerConstant");
        transfer.Align();
        if (transfer.GetCachedReader().HasFailed())
        {
            TRELM_ERROR_OBJECT(GetInstanceID(), "AudioMixer %s: its stored constant could not be read; the mixer stays silent.", GetName());
            // Data from a failed read is dropped, never built. The runtime goes before the
            // constant it was made from.
            TeardownRuntime();
            FreeConstant();
            m_ConstantRefused = true;
            return;
        }
        SetConstantData(data);
    }
    else
    {
        // The data form is not kept after a build, so it is unpacked again from the constant.
        // Without a constant, default data is transferred in its place and the field still takes
        // its position in the layout.
        AudioMixerConstantData data;
        if (m_Constant != nullptr)
            UnpackAudioMixerConstant(*m_Constant, data);
        else if constexpr (TransferFunction::kIsWriting)
            TRELM_ERROR_OBJECT(GetInstanceID(), "Unable to generate valid runtime data for serialization of AudioMixer: %s.", GetName());
        transfer.Transfer(data, "m_MixerConstant");
        transfer.Align();
    }
}
TRELM_IMPLEMENT_SERIALIZE(AudioMixer)

bool AudioMixer::SetConstantData(const AudioMixerConstantData& data)
{
    // The old runtime and constant go before the new data is judged, so refused data leaves the
    // mixer with neither; there is no return to the earlier constant.
    TeardownRuntime();
    FreeConstant();
    const char* error = nullptr;
    m_Constant = BuildAudioMixerConstant(data, m_Allocator, &error);
    m_ConstantRefused = m_Constant == nullptr;
    // Overrides are stored by exposed parameter index, and an index belongs to one constant only,
    // so they start again with each build. With 3 exposed parameters the array holds three
    // negative infinities, the mark for no override; after a refusal it stays empty.
    m_Overrides.clear();
    if (m_Constant != nullptr)
        m_Overrides.resize_initialized(m_Constant->numExposedParameters, -std::numeric_limits<float>::infinity());
    if (m_Constant == nullptr)
        TRELM_ERROR_OBJECT(GetInstanceID(), "AudioMixer %s: its stored constant is refused (%s); the mixer stays silent.", GetName(), error);
    return m_Constant != nullptr;
}

void AudioMixer::FreeConstant()
{
    if (m_Constant != nullptr)
        FreeAudioMixerConstant(m_Constant, m_Allocator);
    m_Constant = nullptr;
}

void AudioMixer::AwakeFromLoad(int mode)
{
    Super::AwakeFromLoad(mode);
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddMixer(m_ListNode);
}

void AudioMixer::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_StartSnapshot.IsNull())
        m_StartSnapshot = m_Snapshots.empty() ? PPtr<AudioMixerSnapshot>() : m_Snapshots[0];
}

void AudioMixer::Reset()
{
    Super::Reset();
    m_SuspendThreshold = -80.0f;
    m_EnableSuspend = true;
}

void AudioMixer::CleanupOnUnregister()
{
    // The runtime goes before the base class cleans up, since the teardown uses this mixer's
    // instance ID to find the mixers routed into it.
    TeardownRuntime();
    m_ListNode.RemoveFromList();
    Super::CleanupOnUnregister();
}

bool AudioMixer::IsAudioDisabled() const
{
    // A missing manager counts as disabled, so code that has passed this test can use the manager
    // without a null check of its own.
    const AudioManager* manager = GetAudioManagerPtr();
    return manager == nullptr || manager->IsAudioDisabled();
}

bool AudioMixer::Owns(const AudioMixerGroup* group) const
{
    // Only instance IDs are compared, so the group's mixer need not be resolved, and a null group
    // belongs to no mixer.
    return group != nullptr && group->GetAudioMixerPPtr().GetInstanceID() == GetInstanceID();
}

bool AudioMixer::EnsureRuntime()
{
    if (m_Runtime != nullptr)
        return true;
    // The constant is never generated here: without one there is no runtime.
    AudioKit::System* system = MixerAsset::RunningSystem();
    if (m_Constant == nullptr || system == nullptr)
        return false;
    // m_Runtime is set before any routing starts. Calls that come back here during the routing
    // below find it and return true instead of building a second runtime.
    m_Runtime = CreateAudioMixerMemory(*m_Constant, *system, m_Allocator, GetStartSnapshotIndex(), m_EnableSuspend, GetInstanceID());
    if (m_Runtime == nullptr)
        return false;
    // What scripts had set on an earlier runtime (before a reload) holds on this one.
    bool overridden = false;
    // The position in m_Overrides is the exposed parameter's index: with the values none, -12,
    // none, a single override is set, for index 1.
    for (uint32_t i = 0; i < m_Overrides.size(); ++i)
        if (m_Overrides[i] != -std::numeric_limits<float>::infinity())
        {
            SetOverride(*m_Runtime, int(i), m_Overrides[i]);
            overridden = true;
        }
    if (overridden)
        UpdateAudioMixerMemory(*m_Runtime, *system, 0.0f, 10000.0f);
    ApplyMixerMuteSolo(*m_Runtime);
    ApplyMixerBypass(*m_Runtime);
    const int32_t id = GetInstanceID();
    ApplyMuteSolo();
    // The routing may have destroyed this mixer or torn its runtime down, so the answer is tested
    // anew. m_Runtime may be read only once the registration is confirmed.
    return Object::IsRegistered(id, this) && m_Runtime != nullptr;
}

void AudioMixer::ApplyMuteSolo()
{
    // The mute and solo flags are in; the mixer this one feeds, this one and what feeds it
    // follow. Any of these calls may destroy this mixer.
    const int32_t id = GetInstanceID();
    // The owner's reroute visits the mixers that feed it, but it ends at once if the owner is
    // already in the middle of one. This mixer is therefore rerouted in its own right afterwards.
    if (AudioMixerGroup* output = m_OutputGroup.Get())
        if (AudioMixer* owner = output->GetAudioMixer(); owner != nullptr && owner != this)
            owner->Reroute();
    if (Object::IsRegistered(id, this))
        Reroute();
}

void AudioMixer::TeardownRuntime()
{
    if (m_Runtime == nullptr)
        return;
    // The system is asked from the manager directly, not through RunningSystem, so a teardown gets
    // it while audio is disabled too. Without a manager, null is passed on.
    AudioKit::System* system = nullptr;
    if (AudioManager* manager = GetAudioManagerPtr())
        system = manager->GetFMODSystem();
    // The member is cleared before the release and before other mixers are visited, which ends
    // loops. If A feeds B and B feeds A, tearing down A reaches B, B reaches A again, and A
    // returns because its runtime is already null.
    AudioMixerMemory* runtime = m_Runtime;
    m_Runtime = nullptr;
    DestroyAudioMixerMemory(runtime, system);
    // The mixers routed into this one lose their target with it; they are built again lazily.
    MixerAsset::ForEachMixer([this](AudioMixer& mixer) {
        if (&mixer != this && Owns(MixerAsset::GroupOf(mixer.m_OutputGroup.GetInstanceID())))
            mixer.TeardownRuntime();
    });
}

void AudioMixer::Update(float deltaTime)
{
    if (IsAudioDisabled())
        return;
    if (!EnsureRuntime())
    {
        // Once per mixer: the manager asks every frame.
        if (!m_ReportedNoRuntime)
            TRELM_ERROR_OBJECT(GetInstanceID(), "Mixer is not initialized");
        m_ReportedNoRuntime = true;
        return;
    }
    // EnsureRuntime answers true for an existing runtime without looking at the system, so the
    // system needs its own test.
    AudioKit::System* system = MixerAsset::RunningSystem();
    if (system == nullptr)
        return;
    // The conversion from decibels happens on each update, so a changed threshold counts from the
    // next one. With suspending turned off the threshold is 0.
    const float threshold = m_EnableSuspend ? MixerMath::DecibelToPower(m_SuspendThreshold) : 0.0f;
    UpdateAudioMixerMemory(*m_Runtime, *system, deltaTime, threshold);
}

void AudioMixer::Wake()
{
    if (IsAudioDisabled())
        return;
    // Each mixer once: an output chain that loops back ends.
    dynamic_array<int32_t> woken(kMemTempAlloc);
    AudioMixer* mixer = this;
    while (mixer != nullptr)
    {
        // The ID is taken before EnsureRuntime, which may destroy the mixer; after that only the
        // ID may be used for the test and the log. If A feeds B and B feeds A, the walk handles A,
        // then B, and stops on meeting A again.
        const int32_t id = mixer->GetInstanceID();
        for (int32_t seen : woken)
            if (seen == id)
                return;
        woken.push_back(id);
        if (!mixer->EnsureRuntime())
        {
            if (Object::IsRegistered(id, mixer))
                TRELM_ERROR_OBJECT(id, "Mixer is not initialized");
            return;
        }
        if (AudioKit::System* system = MixerAsset::RunningSystem())
            SetMixerActive(*mixer->m_Runtime, *system, false);
        AudioMixerGroup* output = mixer->m_OutputGroup.Get();
        mixer = output != nullptr ? output->GetAudioMixer() : nullptr;
    }
}

int AudioMixer::FindExposed(const char* name)
{
    if (!EnsureRuntime())
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "Mixer is not initialized");
        return -1;
    }
    // A runtime exists only together with its constant, so the constant can be read here without a
    // test.
    const int index = FindExposedParameter(*m_Constant, name);
    if (index < 0)
        TRELM_WARNING_OBJECT(GetInstanceID(), "Exposed name does not exist: %s", name);
    return index;
}

bool AudioMixer::SetFloat(const char* name, float value)
{
    if (IsAudioDisabled() || name == nullptr)
        return false;
    const int index = FindExposed(name);
    if (index < 0)
        return false;
    // The value goes to the runtime for use now and to m_Overrides for the next runtime. The index
    // fits, because m_Overrides has one entry per exposed parameter of this constant.
    SetOverride(*m_Runtime, index, value);
    m_Overrides[size_t(index)] = value;
    return true;
}

bool AudioMixer::GetFloat(const char* name, float* value)
{
    if (IsAudioDisabled() || name == nullptr || value == nullptr)
        return false;
    const int index = FindExposed(name);
    if (index < 0)
        return false;
    const float result = GetExposedValue(*m_Runtime, index);
    // Negative infinity is answered as a failure, and the caller's value stays as it was.
    if (result == -std::numeric_limits<float>::infinity())
        return false;
    *value = result;
    return true;
}

bool AudioMixer::ClearFloat(const char* name)
{
    if (IsAudioDisabled() || name == nullptr)
        return false;
    const int index = FindExposed(name);
    if (index < 0)
        return false;
    // Both copies must be cleared: an entry left in m_Overrides would bring the override back when
    // the next runtime is built.
    ClearOverride(*m_Runtime, index);
    m_Overrides[size_t(index)] = -std::numeric_limits<float>::infinity();
    return true;
}

void AudioMixer::ClearAllFloats()
{
    if (IsAudioDisabled())
        return;
    ClearScriptOverrides();
}

void AudioMixer::ClearScriptOverrides()
{
    // The stored overrides are cleared even without a runtime, and none is built for it, so a
    // later runtime starts without them.
    for (float& value : m_Overrides)
        value = -std::numeric_limits<float>::infinity();
    if (m_Runtime != nullptr)
        ClearAllOverrides(*m_Runtime);
}

int AudioMixer::GetSnapshotIndex(const NamedObject* snapshot)
{
    if (snapshot == nullptr)
        return 0;
    return GetSnapshotIndexByName(snapshot->GetName());
}

int AudioMixer::GetSnapshotIndexByName(const char* name)
{
    if (m_Constant == nullptr || name == nullptr)
        return 0;
    // Index 0 is also the answer when nothing is found, so a caller can't tell that case from the
    // first snapshot. A missing constant or name gives 0 silently, an unknown name with an error.
    const int index = FindSnapshotByName(*m_Constant, name);
    if (index >= 0)
        return index;
    TRELM_ERROR_OBJECT(GetInstanceID(), "Snapshot name does not exist: %s", name);
    return 0;
}

int AudioMixer::GetStartSnapshotIndex()
{
    // A reference that does not resolve becomes null here and selects index 0.
    return GetSnapshotIndex(dynamic_cast<NamedObject*>(Object::IDToPointer(m_StartSnapshot.GetInstanceID())));
}

void AudioMixer::TransitionToSnapshot(int32_t snapshotInstanceID)
{
    const NamedObject* snapshot = dynamic_cast<NamedObject*>(Object::IDToPointer(snapshotInstanceID));
    // An unresolved ID has to end here, because GetSnapshotIndex would turn the null into 0 and
    // start a transition to the first snapshot.
    if (snapshot == nullptr || IsAudioDisabled())
        return;
    TransitionToSnapshotIndex(GetSnapshotIndex(snapshot), 0.0f);
}

void AudioMixer::TransitionToSnapshotIndex(int snapshot, float duration)
{
    if (IsAudioDisabled())
        return;
    if (!EnsureRuntime())
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "Mixer is not initialized");
        return;
    }
    // The negative case is tested before the cast to unsigned. With 3 snapshots, 0 to 2 pass,
    // while -1 and 3 change nothing.
    if (snapshot < 0 || uint32_t(snapshot) >= m_Constant->numSnapshots)
        return;
    StartTransition(*m_Runtime, snapshot, duration);
}

void AudioMixer::ResetToStartSnapshot()
{
    if (IsAudioDisabled())
        return;
    // The overrides go first, then the transition starts with no duration, and an update of zero
    // seconds processes both now instead of at the manager's next update.
    ClearScriptOverrides();
    TransitionToSnapshotIndex(GetStartSnapshotIndex(), 0.0f);
    Update(0.0f);
}

AudioKit::ChannelGroup AudioMixer::GetGroupChannelGroup(const GUID& groupGUID)
{
    if (IsAudioDisabled() || !EnsureRuntime())
        return AudioKit::ChannelGroup();
    // For an unknown GUID the lookup gives -1, which is handed on as the group index.
    return GetMixerGroupTarget(*m_Runtime, FindGroupByGUID(*m_Constant, groupGUID));
}

void AudioMixer::RouteOutput()
{
    if (IsAudioDisabled() || !EnsureRuntime())
        return;
    AudioManager* manager = GetAudioManagerPtr();
    // The manager's group is the fallback, used when there is no output group and when the output
    // group yields no channel group.
    AudioKit::ChannelGroup target = manager->GetMixerTargetGroup();
    const int32_t id = GetInstanceID();
    if (AudioMixerGroup* output = m_OutputGroup.Get())
    {
        AudioMixer* owner = output->GetAudioMixer();
        // Asking the owner may build its runtime, which reroutes the mixers feeding it, this one
        // included, so registration and runtime are tested again below. An output group of this
        // same mixer yields null and so falls back to the device output.
        const AudioKit::ChannelGroup group = owner != nullptr && owner != this ? owner->GetGroupChannelGroup(output->GetGroupID()) : AudioKit::ChannelGroup();
        if (!Object::IsRegistered(id, this) || m_Runtime == nullptr)
            return;
        if (group)
            target = group;
        else
            TRELM_ERROR_OBJECT(id, "Invalid AudioMixerGroup output for mixer: %s, routing directly to device output.", GetName());
    }
    if (!target)
        return;
    // Group 0 is the master group, so moving its channel group moves the output of the whole
    // mixer.
    const AudioKit::Result result = target.AddGroup(m_Runtime->groupChannelGroups[0]);
    if (result != AudioKit::ResultOk)
        printf_console("FMOD error in %s line %d: code=%s (%d)\n", TRELM_LOG_SOURCE, __LINE__, AudioKit::ResultText(result), int(result));
}

void AudioMixer::Reroute()
{
    const int32_t id = GetInstanceID();
    dynamic_array<int32_t>& rerouting = MixerAsset::Rerouting();
    // If A feeds B and B feeds A, rerouting A reroutes B, which calls A again; A is found in the
    // list and the recursion ends.
    for (int32_t busy : rerouting)
        if (busy == id)
            return;
    rerouting.push_back(id);
    RouteOutput();
    // Each source and mixer fed by this one follows again; any of them may destroy anything.
    MixerAsset::ForEachSource([&](AudioSource& source) {
        // The registration test must stay ahead of Owns: once a call has destroyed this mixer, the
        // captured pointer may be compared but not used.
        if (Object::IsRegistered(id, this) && Owns(MixerAsset::GroupOf(source.GetOutputAudioMixerGroupID())))
            source.ApplyOutputRouting();
    });
    MixerAsset::ForEachMixer([&](AudioMixer& mixer) {
        if (&mixer != this && Object::IsRegistered(id, this) && Owns(MixerAsset::GroupOf(mixer.m_OutputGroup.GetInstanceID())))
            mixer.Reroute();
    });
    // This uses only the local ID and the shared list, since the mixer itself may be gone by now.
    // An entry left behind would block later reroutes of that ID.
    for (size_t i = 0; i < rerouting.size(); ++i)
        if (rerouting[i] == id)
        {
            rerouting.erase(rerouting.begin() + i);
            break;
        }
}

void AudioMixer::RerouteAll()
{
    // RouteOutput is enough here, as the two loops already visit each source and mixer; Reroute
    // would visit the dependent ones again.
    MixerAsset::ForEachSource([](AudioSource& source) { source.ApplyOutputRouting(); });
    MixerAsset::ForEachMixer([](AudioMixer& mixer) { mixer.RouteOutput(); });
}
