#pragma once
// AudioMixer (class 240): the asset that routes sound through a tree of groups with effects,
// whose parameters follow snapshots and script-set overrides. It owns its constant (read with
// the asset, freed with it) and builds its runtime from it on demand (EnsureRuntime); closing
// or reloading the sound system tears the runtime down only, and the next operation that needs
// it builds it again from the constant, with the overrides scripts had set.
//
// Map:
//   asset ........ stored fields, awake (the manager's list), consistency, reset
//   runtime ...... EnsureRuntime, TeardownRuntime, Update, Wake
//   parameters ... SetFloat, GetFloat, ClearFloat, ClearAllFloats (exposed names by CRC-32)
//   snapshots .... GetSnapshotIndex, TransitionToSnapshot, ResetToStartSnapshot
//   routing ...... GetGroupChannelGroup, RouteOutput, Reroute
//
// Every operation but GetSnapshotIndex does nothing while audio is disabled. Main thread only.

#include "Modules/Audio/Public/AudioAllocator.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AudioMixerGroup;
class AudioMixerSnapshot;
struct AudioMixerConstant;
struct AudioMixerConstantData;
struct AudioMixerMemory;

class AudioMixer : public NamedObject
{
    TRELM_DECLARE_OBJECT_CLASS(AudioMixer, NamedObject)
    TRELM_DECLARE_SERIALIZE(AudioMixer)
public:
    explicit AudioMixer(MemLabelId label);

    // ---- asset ---------------------------------------------------------------------------
    // Links the mixer at the front of the audio manager's list.
    void AwakeFromLoad(int mode) override;
    // An empty start snapshot becomes the first snapshot.
    void CheckConsistency() override;
    void Reset() override;

    // The data builder's and the tests' way in: the constant built from data (replacing any
    // runtime and constant). False, with the fault logged, when data is refused.
    bool SetConstantData(const AudioMixerConstantData& data);
    const AudioMixerConstant* GetConstant() const { return m_Constant; }
    const AudioMixerMemory* GetRuntime() const { return m_Runtime; }

    PPtr<AudioMixerGroup> m_OutputGroup;
    PPtr<AudioMixerGroup> m_MasterGroup;
    dynamic_array<PPtr<AudioMixerSnapshot>> m_Snapshots;
    PPtr<AudioMixerSnapshot> m_StartSnapshot;
    float m_SuspendThreshold; // decibels
    bool m_EnableSuspend;
    int32_t m_UpdateMode; // non-zero: the manager updates the mixer with the unscaled frame time

    // ---- runtime -------------------------------------------------------------------------
    // True when the runtime exists afterwards.
    bool EnsureRuntime();
    // Releases the runtime's kit objects (and those of every mixer routed into this one); the
    // constant stays.
    void TeardownRuntime();
    // deltaTime: seconds.
    void Update(float deltaTime);
    // Resumes a suspended output, then the mixer this one feeds (a source starts playing).
    void Wake();

    // ---- parameters ----------------------------------------------------------------------
    bool SetFloat(const char* name, float value);
    // False when value is null, the name unknown, or the value negative infinity.
    bool GetFloat(const char* name, float* value);
    bool ClearFloat(const char* name);
    void ClearAllFloats();

    // ---- snapshots -----------------------------------------------------------------------
    // The snapshot whose name's CRC-32 is stored; an unknown name logs "Snapshot name does not
    // exist" and answers 0. snapshot: the snapshot object (a named object), or null (0).
    int GetSnapshotIndex(const NamedObject* snapshot);
    int GetSnapshotIndexByName(const char* name);
    int GetStartSnapshotIndex();
    // Starts an immediate transition to the snapshot of that instance ID; one that does not
    // resolve changes nothing.
    void TransitionToSnapshot(int32_t snapshotInstanceID);
    void TransitionToSnapshotIndex(int snapshot, float duration);
    void ResetToStartSnapshot();

    // ---- routing -------------------------------------------------------------------------
    // The kit channel group a source of the group with that GUID plays into ("MuteGroup" when
    // the group is muted); null when the runtime cannot be made or no group has the GUID.
    AudioKit::ChannelGroup GetGroupChannelGroup(const GUID& groupGUID);
    void RouteOutput();
    // RouteOutput, then the sources and mixers routed into this mixer follow again.
    void Reroute();
    // Every source and every mixer follows its output again.
    static void RerouteAll();

    ListNode<AudioMixer>& GetListNode() { return m_ListNode; }
    // True when group belongs to this mixer.
    bool Owns(const AudioMixerGroup* group) const;

protected:
    ~AudioMixer() override;
    void CleanupOnUnregister() override;

private:
    bool IsAudioDisabled() const;
    void FreeConstant();
    void ClearScriptOverrides();
    void ApplyMuteSolo();
    // The exposed parameter's index after the runtime is made; -1 with the warning or error
    // logged.
    int FindExposed(const char* name);

    audio::memory::HeapAllocator m_Allocator;
    AudioMixerConstant* m_Constant;
    AudioMixerMemory* m_Runtime;
    ListNode<AudioMixer> m_ListNode;
    // The constant read last failed: asked again, it stays without runtime.
    // The scripts' overrides per exposed parameter (negative infinity: none), kept across
    // runtimes.
    dynamic_array<float> m_Overrides;
    bool m_ConstantRefused;
    bool m_ReportedNoRuntime;
};
