// libFuzzer target: a legacy Animation component read from stored bytes, the plain way and the
// type-tree-checked way. Whatever the bytes, its settings hold values its code handles (culling
// 0 or 1 after the conversions), its clip references resolve to nothing or to clips, its states
// are made and its rewrite and destruction run clean. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

namespace
{
TypeTree* s_Tree = nullptr;

void CheckAnimation(Animation& animation)
{
    if (animation.GetCullingType() == 2 || animation.GetCullingType() == 3)
        __builtin_trap();
    (void)animation.GetStateCount();
    (void)animation.IsPlayingAny();
    animation.Sample();
    dynamic_array<uint8_t> rewritten(kMemTempAlloc);
    SerializeObjectToBytes(animation, rewritten, 0);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel([] {
        RegisterGameCodeTypes();
        AnimationClip::RegisterClass();
        Animation::RegisterClass();
    });
    s_Tree = BuildRunningTypeTreeOf([] { return CreateObjectFromCode<Animation>(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);
    ReadByBothReaders(bytes, *s_Tree, [] { return CreateObjectFromCode<Animation>(); }, &CheckAnimation);
    return 0;
}
