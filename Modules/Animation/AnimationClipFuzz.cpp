// libFuzzer target: an animation clip read from stored bytes, the plain way and the
// type-tree-checked way. Whatever the bytes, a constant the clip keeps passes its check (its
// readers index by what it stores), and the clip's range, queries, rewrite and destruction run
// clean, the clip samples at any time (forward, backward, infinite, NaN) and its samples move
// through its own animation set's maps into a value array with its start and stop values; a clip
// left without a constant builds one from its curves, which plays the same way. Read also as the
// loading thread reads a scene's objects (registered only after). Built with TRELM_FUZZ; run by tools/fuzz.
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/BuiltinAnimationBindings.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Modules/Animation/orvane/ClipMuscleConstant.h"
#include "Modules/Animation/orvane/ClipSampling.h"
#include "Modules/Animation/orvane/ClipValues.h"
#include "Modules/Animation/orvane/HumanoidBindingNames.h"
#include "Modules/Animation/orvane/RotationOrderSigns.h"
#include "Modules/Animation/orvane/ValueArray.h"
#include "Modules/Animation/orvane/memory/HeapAllocator.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

#include <cmath>

namespace
{
TypeTree* s_Tree = nullptr;

// samples: one per curve of the clip.
void MoveIntoValues(AnimationClip& clip, const orvane::ClipMuscleConstant& constant, const float* samples, RuntimeBaseAllocator& heap)
{
    using namespace orvane;
    AnimationClip* clips[] = { &clip };
    AnimationSetBindings* bindings = CreateAnimationSetBindings(clips, 1, heap);
    const ValueArrayConstant& slots = *bindings->m_AnimationSet->m_Constant;
    ValueArray* values[4];
    for (ValueArray*& array : values)
        array = CreateValueArray(slots, heap);
    ValueArrayMask* mask = CreateValueArrayMask(slots, heap);
    const AnimationSetClip& maps = bindings->m_AnimationSet->m_Clips[0];
    ValuesFromClip(*values[0], samples, maps, sizeof(PPtr<Object>), *values[1], *mask, true, nullptr);
    DeltasFromClip(constant, maps, *mask, *values[1], *values[2], *values[3]);
    DestroyValueArrayMask(mask, heap);
    for (ValueArray* array : values)
        DestroyValueArray(array, heap);
    DestroyAnimationSetBindings(bindings, heap);
}

void SampleClip(AnimationClip& clip, const orvane::ClipMuscleConstant& constant, const orvane::Clip& curves)
{
    orvane::memory::HeapAllocator heap(kMemTempAlloc);
    orvane::ClipMemory* memory = orvane::CreateClipMemory(curves, heap);
    orvane::ClipOutput* output = orvane::CreateClipOutput(curves, heap);
    for (float time : { 0.0f, 1.0f, 0.5f, 1e30f, INFINITY, -INFINITY, NAN, 2.0f })
        orvane::EvaluateClip(curves, time, *memory, *output);
    MoveIntoValues(clip, constant, output->m_Values, heap);
    orvane::DestroyClipOutput(output, heap);
    orvane::DestroyClipMemory(memory, heap);
}

void CheckAndSampleConstant(AnimationClip& clip)
{
    if (const orvane::ClipMuscleConstant* constant = clip.GetMuscleClip())
    {
        if (orvane::CheckClipMuscleConstant(*constant) != nullptr)
            __builtin_trap();
        if (const orvane::Clip* curves = constant->m_Clip.Get())
            SampleClip(clip, *constant, *curves);
    }
}

void CheckClip(AnimationClip& clip)
{
    CheckAndSampleConstant(clip);
    // What a player does with a clip it kept no constant of: builds one from the curves read,
    // and plays that.
    if (clip.GetMuscleClip() == nullptr && !clip.IsLegacy())
    {
        clip.EnsureMuscleClip();
        CheckAndSampleConstant(clip);
    }
    (void)clip.GetRange();
    (void)clip.IsHumanMotion();
    (void)clip.GetApparentSpeed();
    dynamic_array<uint8_t> rewritten(kMemTempAlloc);
    SerializeObjectToBytes(clip, rewritten, 0);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel([] { AnimationClip::RegisterClass(); });
    orvane::InitHumanoidBindingNames();
    orvane::InitRotationOrderSigns();
    // What builds a constant from the curves binds them through the cache, as in the player.
    GenericAnimationBindingCache::Create();
    RegisterBuiltinAnimationBindings(GenericAnimationBindingCache::Get());
    s_Tree = BuildRunningTypeTreeOf([] { return CreateObjectFromCode<AnimationClip>(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);
    ReadByBothReaders(bytes, *s_Tree, [] { return CreateObjectFromCode<AnimationClip>(); }, &CheckClip);
    // As a scene's loading thread reads it: made with its ID but registered only once read.
    constexpr int32_t kLoadedID = 0x7FFF0000;
    ReadByBothReaders(
        bytes, *s_Tree,
        [] {
            auto* clip = static_cast<AnimationClip*>(Object::CreateByType(AnimationClip::GetTypeStatic(), AnimationClip::GetTypeStatic(), kLoadedID,
                kMemBaseObject, kCreateObjectFromNonMainThread));
            clip->Reset();
            return clip;
        },
        [](AnimationClip& clip) {
            Object::RegisterInstanceID(&clip);
            CheckClip(clip);
        });
    return 0;
}
