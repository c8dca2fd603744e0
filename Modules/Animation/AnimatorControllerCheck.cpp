// What a stored controller must hold beyond a sound runtime blob: blend-tree leaves that play a
// clip of its clip list, and behaviour ranges the behaviour player can search and follow.

#include "Modules/Animation/AnimatorController.h"
#include "Modules/Animation/orvane/ControllerConstant.h"

namespace
{
using namespace orvane;

// Runs after CheckControllerConstant accepted the blob: every table slot is there.
const char* CheckClipIndices(const ControllerConstant& controller, uint32_t clipCount)
{
    for (uint32_t m = 0; m < controller.m_StateMachineCount; ++m)
    {
        // m_StateMachineArray and the arrays below it hold pointers. They are followed with no
        // null test here, which is why the constant must have passed CheckControllerConstant
        // first.
        const StateMachineConstant& machine = *controller.m_StateMachineArray[m];
        for (uint32_t s = 0; s < machine.m_StateConstantCount; ++s)
        {
            const StateConstant& state = *machine.m_StateConstantArray[s];
            for (uint32_t t = 0; t < state.m_BlendTreeCount; ++t)
            {
                const BlendTreeConstant& tree = *state.m_BlendTreeConstantArray[t];
                for (uint32_t n = 0; n < tree.m_NodeCount; ++n)
                {
                    // An inner node carries kBlendTreeInnerNode in place of a clip index, so it is
                    // exempt. With two clips, index 1 passes and index 2 is refused; with an empty
                    // list a single leaf is enough to refuse the controller.
                    const uint32_t clip = tree.m_NodeArray[n]->m_ClipIndex;
                    if (clip != kBlendTreeInnerNode && clip >= clipCount)
                        return "a blend tree plays a clip beyond the controller's clip list";
                }
            }
        }
    }
    return nullptr;
}

bool RangeBefore(const StateMachineBehaviourRange& a, const StateMachineBehaviourRange& b)
{
    // State id decides and layer breaks the tie, so (5, 0) comes before (5, 1), which comes before
    // (6, 0).
    return a.id != b.id ? a.id < b.id : a.layer < b.layer;
}

const char* CheckBehaviourRanges(const StateMachineBehaviourDescription& description, uint32_t behaviourCount)
{
    const dynamic_array<StateMachineBehaviourRange>& ranges = description.ranges;
    for (size_t r = 0; r < ranges.size(); ++r)
    {
        // The order is strict: two ranges with the same id and layer are refused too, as neither
        // is before the other.
        if (r > 0 && !RangeBefore(ranges[r - 1], ranges[r]))
            return "the behaviour ranges are not sorted by state and layer";
        // The sum is taken in 64 bits because 32 would wrap: first 0xFFFFFFFF with count 2 would
        // come out as 1 and pass.
        if (uint64_t(ranges[r].first) + ranges[r].count > description.indices.size())
            return "a behaviour range runs past the behaviour index array";
    }
    // The whole array is checked, including indices that no range covers.
    for (uint32_t index : description.indices)
        if (index >= behaviourCount)
            return "a behaviour index is beyond the behaviour list";
    return nullptr;
}
} // namespace

const char* CheckAnimatorControllerData(const ControllerConstant& controller, uint32_t clipCount,
                                        const StateMachineBehaviourDescription& behaviours, uint32_t behaviourCount)
{
    // Null means accepted. The first fault found is returned, so clip faults hide behaviour
    // faults.
    if (const char* fault = CheckClipIndices(controller, clipCount))
        return fault;
    return CheckBehaviourRanges(behaviours, behaviourCount);
}
