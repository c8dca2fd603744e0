// libFuzzer target: an animation clip read from stored bytes, the plain way and the
// type-tree-checked way. Whatever the bytes, a constant the clip keeps passes its check (its
// readers index by what it stores), and the clip's range, queries, rewrite and destruction run
// clean, and the clip samples at any time (forward, backward, infinite, NaN). Built with TRELM_FUZZ; run by tools/fuzz.
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/orvane/ClipMuscleConstant.h"
#include "Modules/Animation/orvane/ClipSampling.h"
#include "Modules/Animation/orvane/HumanoidBindingNames.h"
#include "Modules/Animation/orvane/memory/HeapAllocator.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

#include <cmath>

namespace
{
TypeTree* s_Tree = nullptr;

void SampleClip(const orvane::Clip& clip)
{
    orvane::memory::HeapAllocator heap(kMemTempAlloc);
    orvane::ClipMemory* memory = orvane::CreateClipMemory(clip, heap);
    orvane::ClipOutput* output = orvane::CreateClipOutput(clip, heap);
    for (float time : { 0.0f, 1.0f, 0.5f, 1e30f, INFINITY, -INFINITY, NAN, 2.0f })
        orvane::EvaluateClip(clip, time, *memory, *output);
    orvane::DestroyClipOutput(output, heap);
    orvane::DestroyClipMemory(memory, heap);
}

void CheckClip(AnimationClip& clip)
{
    if (const orvane::ClipMuscleConstant* constant = clip.GetMuscleClip())
    {
        if (orvane::CheckClipMuscleConstant(*constant) != nullptr)
            __builtin_trap();
        if (const orvane::Clip* sampled = constant->m_Clip.Get())
            SampleClip(*sampled);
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
    s_Tree = BuildRunningTypeTreeOf([] { return CreateObjectFromCode<AnimationClip>(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);
    ReadByBothReaders(bytes, *s_Tree, [] { return CreateObjectFromCode<AnimationClip>(); }, &CheckClip);
    return 0;
}
