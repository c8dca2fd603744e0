// libFuzzer target: an animator controller read from stored bytes, the plain way and the
// type-tree-checked way. Whatever the bytes, a controller that answers its runtime data passes
// both of its checks, and walking that data (every state machine, state, blend tree and leaf
// clip, every name and behaviour range into the behaviour list) and writing the controller again
// run clean. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Modules/Animation/AnimatorController.h"
#include "Modules/Animation/orvane/ControllerConstant.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

namespace
{
using namespace orvane;

// Built once in LLVMFuzzerInitialize and then shared by all inputs; LLVMFuzzerTestOneInput
// dereferences it without a test.
TypeTree* s_Tree = nullptr;

void WalkTree(const BlendTreeConstant& tree, uint32_t clipCount)
{
    (void)GetBlendTreeMotionCount(tree);
    for (uint32_t n = 0; n < tree.m_NodeCount; ++n)
    {
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[n];
        // The same rule as in CheckClipIndices, tested again on the data being walked. The trap
        // turns a breach into a crash that the fuzzer reports.
        if (node.m_ClipIndex != kBlendTreeInnerNode && node.m_ClipIndex >= clipCount)
            __builtin_trap();
        // The values are thrown away; the read through the child index is the point, as a bad
        // index makes it leave the node array.
        for (uint32_t c = 0; c < node.m_ChildCount; ++c)
            (void)tree.m_NodeArray[node.m_ChildIndices[c]]->m_ClipIndex;
    }
}

void CheckController(AnimatorController& controller)
{
    // Taken from the controller as it was read, so the leaf clips are held against the list they
    // would really index.
    const uint32_t clipCount = uint32_t(controller.GetAnimationClips().size());
    // A refused controller answers null here and skips the walk, but it still goes through the
    // clip ID query and the rewrite below.
    if (const ControllerConstant* constant = controller.GetAsset(true))
    {
        // Stands in when the controller has no behaviour ranges. It passes CheckBehaviourRanges,
        // since both of its loops then have nothing to visit.
        const StateMachineBehaviourDescription empty;
        const StateMachineBehaviourDescription* ranges = controller.GetBehaviourRanges();
        // GetAsset has just vouched for this data, so a fault reported by either check means the
        // two disagree.
        if (CheckControllerConstant(*constant) != nullptr ||
            CheckAnimatorControllerData(*constant, clipCount, ranges ? *ranges : empty, uint32_t(controller.GetBehaviours().size())) != nullptr)
            __builtin_trap();
        for (uint32_t l = 0; l < constant->m_LayerCount; ++l)
        {
            const LayerConstant& layer = *constant->m_LayerArray[l];
            // The index is used with no bound test: a layer that points beyond the machines must
            // already have been refused.
            const StateMachineConstant& machine = *constant->m_StateMachineArray[layer.m_StateMachineIndex];
            for (uint32_t s = 0; s < machine.m_StateConstantCount; ++s)
            {
                const StateConstant& state = *machine.m_StateConstantArray[s];
                (void)FindState(machine, state.m_NameID);
                (void)controller.StringFromID(state.m_FullPathID);
                // A state may have no tree for this layer, in which case there is nothing to walk.
                if (const BlendTreeConstant* tree = GetBlendTree(state, layer.m_StateMachineSynchronizedLayerIndex))
                    WalkTree(*tree, clipCount);
            }
            // A machine without states has no default state to read, so m_DefaultState is used
            // only when the count is not zero.
            if (machine.m_StateConstantCount != 0)
                (void)machine.m_StateConstantArray[machine.m_DefaultState]->m_NameID;
        }
        // Follows both steps of the lookup: range.first + i picks an entry of indices, and that
        // entry picks the behaviour.
        if (ranges != nullptr)
            for (const StateMachineBehaviourRange& range : ranges->ranges)
                for (uint32_t i = 0; i < range.count; ++i)
                    (void)controller.GetBehaviours()[ranges->indices[range.first + i]].GetInstanceID();
    }
    (void)controller.GetAnimationClipIDs();
    (void)controller.IsThreadSafe();
    // The output is dropped at the end of the scope; only the act of writing is exercised.
    dynamic_array<uint8_t> rewritten(kMemTempAlloc);
    SerializeObjectToBytes(controller, rewritten, 0);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel([] {
        RuntimeAnimatorController::RegisterClass();
        AnimatorController::RegisterClass();
    });
    RegisterControllerConstantNameConversions();
    // Comes after the class registration above, because the factory call creates an
    // AnimatorController to take the tree from.
    s_Tree = BuildRunningTypeTreeOf([] { return CreateObjectFromCode<AnimatorController>(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);
    // CheckController is handed over as the callback that inspects what was read, and the lambda
    // supplies the objects to read into.
    ReadByBothReaders(bytes, *s_Tree, [] { return CreateObjectFromCode<AnimatorController>(); }, &CheckController);
    // libFuzzer expects 0 from a normally processed input.
    return 0;
}
