// libFuzzer target: an animator override controller read from stored bytes, the plain way and the
// type-tree-checked way. The references it read are then pointed into a small world (no object, a
// playable base over three clips, a second override whose base is the read one, the read one
// itself, clips, a destroyed clip), so its lookups meet live, dead, repeated and looping
// references. Whatever the bytes, its clip lists stay within what its base plays, its set
// bindings build or stay null, and its rewrite and destruction run clean. Built with TRELM_FUZZ;
// run by tools/fuzz.
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/AnimatorController.h"
#include "Modules/Animation/AnimatorOverrideController.h"
#include "Modules/Animation/orvane/ControllerConstantBuilder.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

#include <vector>

namespace
{
TypeTree* s_Tree = nullptr;
AnimatorController* s_Base = nullptr;
AnimatorOverrideController* s_Other = nullptr;
std::vector<int32_t> s_Clips; // live clips, then a destroyed one

AnimatorController* MakeBase()
{
    AnimatorController* base = CreateObjectFromCode<AnimatorController>();
    orvane::ControllerDescription d;
    orvane::ControllerDescription::BlendNode leaf;
    leaf.clipIndex = 0;
    orvane::ControllerDescription::State state;
    state.name = "State";
    state.blendTrees = { { { leaf } } };
    state.blendTreePerLayer = { 0 };
    orvane::ControllerDescription::StateMachine machine;
    machine.states = { state };
    d.stateMachines = { machine };
    d.layers = { orvane::ControllerDescription::Layer{} };
    dynamic_array<PPtr<AnimationClip>> clips(kMemTempAlloc);
    for (int32_t id : { s_Clips[0], s_Clips[1], s_Clips[0] })
        clips.emplace_back().SetInstanceID(id);
    base->SetAnimationClips(clips);
    base->SetControllerConstant(orvane::ControllerConstantBuilder::Build(d, base->GetRuntimeAllocator()), 0);
    return base;
}

int32_t Pick(int32_t stored, int32_t self)
{
    const int32_t world[] = { 0, s_Base->GetInstanceID(), s_Other->GetInstanceID(), self, s_Clips[0], s_Clips[1], s_Clips[2], s_Clips[3] };
    return world[uint32_t(stored) % (sizeof(world) / sizeof(world[0]))];
}

void CheckOverride(AnimatorOverrideController& over)
{
    (void)over.GetAnimationClipIDs();
    (void)over.GetAnimationClips();
    dynamic_array<uint8_t> rewritten(kMemTempAlloc);
    SerializeObjectToBytes(over, rewritten, 0);

    const int32_t self = over.GetInstanceID();
    dynamic_array<AnimationClipOverride> records(kMemTempAlloc);
    for (const AnimationClipOverride& stored : *over.GetOverrideClips())
    {
        AnimationClipOverride& record = records.emplace_back();
        record.m_OriginalClip.SetInstanceID(Pick(stored.m_OriginalClip.GetInstanceID(), self));
        record.m_OverrideClip.SetInstanceID(Pick(stored.m_OverrideClip.GetInstanceID(), self));
    }
    over.SetClips(records);
    over.SetController(PPtr<RuntimeAnimatorController>(Pick(over.GetController().GetInstanceID(), self)));
    s_Other->SetController(PPtr<RuntimeAnimatorController>(self));
    over.AwakeFromLoad(0);
    s_Other->AwakeFromLoad(0);

    // Effective clips: each the base's or a live replacement; without a playable base no
    // records and no set bindings.
    const dynamic_array<int32_t> effective = over.GetAnimationClipIDs();
    const dynamic_array<int32_t>& originals = over.GetOriginalClipIDs();
    if (over.GetAnimationClips().size() != originals.size())
        __builtin_trap();
    for (int32_t id : effective)
        if (id != s_Clips[0] && id != s_Clips[1] && PPtr<AnimationClip>(id).Get() == nullptr)
            __builtin_trap();
    for (size_t i = 1; i < originals.size(); ++i)
        if (originals[i - 1] >= originals[i])
            __builtin_trap();
    orvane::AnimationSetBindings* bindings = over.GetAnimationSetBindings();
    if (over.GetAsset(true) == nullptr && (bindings != nullptr || !over.GetOverrideClips()->empty()))
        __builtin_trap();
    if (bindings != nullptr && (bindings->m_AnimationSet == nullptr || bindings->m_AnimationSet->m_ClipCount != over.GetAnimationClipIDs().size()))
        __builtin_trap();
    (void)over.IsThreadSafe();
    (void)over.GetBehaviours().size();
    (void)over.StringFromID(0);
    (void)s_Other->GetAnimationSetBindings();
    SerializeObjectToBytes(over, rewritten, 0);
    s_Other->SetController(PPtr<RuntimeAnimatorController>());
    s_Other->AwakeFromLoad(0);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel([] {
        AnimationClip::RegisterClass();
        RuntimeAnimatorController::RegisterClass();
        AnimatorController::RegisterClass();
        AnimatorOverrideController::RegisterClass();
    });
    orvane::RegisterControllerConstantNameConversions();
    for (int i = 0; i < 4; ++i)
        s_Clips.push_back(CreateObjectFromCode<AnimationClip>()->GetInstanceID());
    Object::DestroyObject(Object::IDToPointer(s_Clips[3]));
    s_Base = MakeBase();
    s_Other = CreateObjectFromCode<AnimatorOverrideController>();
    s_Tree = BuildRunningTypeTreeOf([] { return CreateObjectFromCode<AnimatorOverrideController>(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);
    ReadByBothReaders(bytes, *s_Tree, [] { return CreateObjectFromCode<AnimatorOverrideController>(); }, &CheckOverride);
    return 0;
}
