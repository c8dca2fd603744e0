// What the evaluation may assume of a controller blob read from outside: every counted table slot
// and array present, every index inside what it names, blend-tree children after their parent
// (so no walk loops) and every blend type's data as long as its children.

#include "Modules/Animation/orvane/ControllerConstant.h"

namespace orvane
{
namespace
{
// A table has two levels, the array of offset pointers and the target of each slot, and both must
// be present. The callers here run this before they write *table[i], so they need no null test of
// their own.
template<class T>
bool TableHolds(const OffsetPtr<OffsetPtr<T>>& table, uint32_t count)
{
    // A count of zero passes whatever the pointer holds, so an empty table may be stored as null.
    if (count == 0)
        return true;
    if (table.IsNull())
        return false;
    for (uint32_t i = 0; i < count; ++i)
        if (table[i].IsNull())
            return false;
    return true;
}

// The count is what the blob claims and needed is what the use requires; a surplus is accepted.
// Passing the same number for both reduces the test to "not null unless empty". The needed side is
// 64-bit because squared child counts are passed through it.
template<class T>
bool ArrayHolds(const OffsetPtr<T>& data, uint32_t count, uint64_t needed)
{
    return count >= needed && (count == 0 || !data.IsNull());
}

// States and selectors share one number space: a value below kSelectorStateEncoding is a state
// index, anything else is a selector index with that constant added. The first branch takes all
// smaller values, so the subtraction cannot wrap. For example, kSelectorStateEncoding + 2 needs a
// machine with at least three selectors.
bool DestinationInside(uint32_t destination, const StateMachineConstant& machine)
{
    if (destination < kSelectorStateEncoding)
        return destination < machine.m_StateConstantCount;
    return destination - kSelectorStateEncoding < machine.m_SelectorStateConstantCount;
}

const char* CheckConditions(const OffsetPtr<OffsetPtr<ConditionConstant>>& conditions, uint32_t count)
{
    return TableHolds(conditions, count) ? nullptr : "a transition counts conditions it does not hold";
}

// Serves both a state's own transitions and the any-state ones, since both name destinations in
// the same machine. Like the other functions here that return text, it gives the first fault
// found, or null when there is none.
const char* CheckTransitions(const OffsetPtr<OffsetPtr<TransitionConstant>>& table, uint32_t count, const StateMachineConstant& machine)
{
    if (!TableHolds(table, count))
        return "a state machine counts transitions it does not hold";
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransitionConstant& transition = *table[i];
        if (const char* fault = CheckConditions(transition.m_ConditionConstantArray, transition.m_ConditionConstantCount))
            return fault;
        if (!DestinationInside(transition.m_DestinationState, machine))
            return "a transition leads to a state or selector its state machine does not have";
    }
    return nullptr;
}

// The index is the node's own position in the tree's node array, needed to compare it with its
// children's positions.
const char* CheckBlendNode(const BlendTreeNodeConstant& node, uint32_t index, uint32_t nodeCount)
{
    const uint32_t children = node.m_ChildCount;
    if (!ArrayHolds(node.m_ChildIndices, children, children))
        return "a blend-tree node counts children it does not hold";
    // The strict comparison also bars node 0 from being a child and forces the last node to be a
    // leaf. In a tree of three nodes, node 1 may name only node 2. The array test above must come
    // first, because this loop reads every entry.
    for (uint32_t c = 0; c < children; ++c)
        if (node.m_ChildIndices[c] <= index || node.m_ChildIndices[c] >= nodeCount)
            return "a blend-tree child is not a later node of its tree";
    // A leaf returns before its blend type is looked at, so neither an unknown type nor absent
    // blend data matters on a node without children.
    if (children == 0)
        return nullptr;
    // Widened before multiplying: 65536 children need 4294967296 pairs, which 32 bits would turn
    // into 0, and any pair array would then seem long enough.
    const uint64_t pairs = uint64_t(children) * children;
    switch (node.m_BlendType)
    {
        case kBlendSimple1D:
        {
            const Blend1dDataConstant* data = node.m_Blend1dData.Get();
            if (data == nullptr || !ArrayHolds(data->m_ChildThresholdArray, data->m_ChildThresholdCount, children))
                return "a 1-D blend node has fewer thresholds than children";
            return nullptr;
        }
        case kBlendSimpleDirectional2D:
        case kBlendFreeformDirectional2D:
        case kBlendFreeformCartesian2D:
        {
            const Blend2dDataConstant* data = node.m_Blend2dData.Get();
            if (data == nullptr || !ArrayHolds(data->m_ChildPositionArray, data->m_ChildPositionCount, children))
                return "a 2-D blend node has fewer positions than children";
            // This type is held to positions only; the two freeform types go on to the tests
            // below.
            if (node.m_BlendType == kBlendSimpleDirectional2D)
                return nullptr;
            // Magnitudes and neighbour lists have one entry per child, the pair arrays one per
            // ordered pair, a child with itself included. Three children therefore need 3 and 9
            // entries.
            if (!ArrayHolds(data->m_ChildMagnitudeArray, data->m_ChildMagnitudeCount, children) ||
                !ArrayHolds(data->m_ChildPairVectorArray, data->m_ChildPairVectorCount, pairs) ||
                !ArrayHolds(data->m_ChildPairAvgMagInvArray, data->m_ChildPairAvgMagInvCount, pairs) ||
                !ArrayHolds(data->m_ChildNeighborListArray, data->m_ChildNeighborListCount, children))
                return "a freeform blend node lacks its children's magnitudes, pairs or neighbours";
            for (uint32_t c = 0; c < children; ++c)
            {
                const MotionNeighborList& list = data->m_ChildNeighborListArray[c];
                if (!ArrayHolds(list.m_NeighborArray, list.m_Count, list.m_Count))
                    return "a neighbour list counts neighbours it does not hold";
                // Neighbours are positions among this node's children, unlike m_ChildIndices,
                // which holds node indices of the tree. With two children only 0 and 1 pass,
                // wherever those children sit in the node array.
                for (uint32_t n = 0; n < list.m_Count; ++n)
                    if (list.m_NeighborArray[n] >= children)
                        return "a neighbour is not a child of its node";
            }
            return nullptr;
        }
        case kBlendDirect:
        {
            const BlendDirectDataConstant* data = node.m_BlendDirectData.Get();
            if (data == nullptr || !ArrayHolds(data->m_ChildParameterIDArray, data->m_ChildParameterIDCount, children))
                return "a direct blend node has fewer parameters than children";
            return nullptr;
        }
        default:
            return "a blend-tree node has an unknown blend type";
    }
}

// The whole node table is tested before any node is visited. A tree that counts no nodes passes.
const char* CheckBlendTree(const BlendTreeConstant& tree)
{
    if (!TableHolds(tree.m_NodeArray, tree.m_NodeCount))
        return "a blend tree counts nodes it does not hold";
    for (uint32_t n = 0; n < tree.m_NodeCount; ++n)
        if (const char* fault = CheckBlendNode(*tree.m_NodeArray[n], n, tree.m_NodeCount))
            return fault;
    return nullptr;
}

// The machine is passed along because a state's transition destinations and its number of layer
// entries are judged against it.
const char* CheckState(const StateConstant& state, const StateMachineConstant& machine)
{
    if (const char* fault = CheckTransitions(state.m_TransitionConstantArray, state.m_TransitionConstantCount, machine))
        return fault;
    // A state may hold more entries than its machine has layers, but not fewer. The loop below
    // runs to the state's own count, so surplus entries have to be valid too.
    if (!ArrayHolds(state.m_BlendTreeConstantIndexArray, state.m_SynchronizedLayerCount, machine.m_SynchronizedLayerCount))
        return "a state has no blend-tree index for every layer of its state machine";
    if (!TableHolds(state.m_BlendTreeConstantArray, state.m_BlendTreeCount))
        return "a state counts blend trees it does not hold";
    for (uint32_t l = 0; l < state.m_SynchronizedLayerCount; ++l)
    {
        const int32_t index = state.m_BlendTreeConstantIndexArray[l];
        // -1 stands for a layer without a blend tree and is accepted. The sign is tested before
        // the cast, since -1 as unsigned is 4294967295 and would fail against the tree count.
        if (index < -1 || (index >= 0 && uint32_t(index) >= state.m_BlendTreeCount))
            return "a state plays a blend tree it does not have";
    }
    for (uint32_t t = 0; t < state.m_BlendTreeCount; ++t)
        if (const char* fault = CheckBlendTree(*state.m_BlendTreeConstantArray[t]))
            return fault;
    return nullptr;
}

const char* CheckStateMachine(const StateMachineConstant& machine)
{
    if (!TableHolds(machine.m_StateConstantArray, machine.m_StateConstantCount))
        return "a state machine counts states it does not hold";
    // A machine without states skips this test, because no default index could be inside an empty
    // table.
    if (machine.m_StateConstantCount != 0 && machine.m_DefaultState >= machine.m_StateConstantCount)
        return "a state machine's default state is not one of its states";
    // States are checked before the selector table is. That order works because DestinationInside
    // reads the selector count alone and does not touch the selectors themselves.
    for (uint32_t s = 0; s < machine.m_StateConstantCount; ++s)
        if (const char* fault = CheckState(*machine.m_StateConstantArray[s], machine))
            return fault;
    if (const char* fault = CheckTransitions(machine.m_AnyStateTransitionConstantArray, machine.m_AnyStateTransitionConstantCount, machine))
        return fault;
    if (!TableHolds(machine.m_SelectorStateConstantArray, machine.m_SelectorStateConstantCount))
        return "a state machine counts selectors it does not hold";
    for (uint32_t s = 0; s < machine.m_SelectorStateConstantCount; ++s)
    {
        const SelectorStateConstant& selector = *machine.m_SelectorStateConstantArray[s];
        if (!TableHolds(selector.m_TransitionConstantArray, selector.m_TransitionConstantCount))
            return "a selector counts transitions it does not hold";
        // Selector transitions use the same destination encoding as state transitions, so a
        // selector may lead to a state or to another selector.
        for (uint32_t t = 0; t < selector.m_TransitionConstantCount; ++t)
        {
            const SelectorTransitionConstant& transition = *selector.m_TransitionConstantArray[t];
            if (const char* fault = CheckConditions(transition.m_ConditionConstantArray, transition.m_ConditionConstantCount))
                return fault;
            if (!DestinationInside(transition.m_Destination, machine))
                return "a selector transition leads to a state or selector its state machine does not have";
        }
    }
    return nullptr;
}

// Every parameter's typed index inside the defaults.
const char* CheckParameters(const ValueArrayConstant* values, const ValueArray* defaults)
{
    // A controller without parameters may leave out both the value constant and the defaults; past
    // this point both are required.
    if (values == nullptr || values->m_Count == 0)
        return nullptr;
    if (values->m_ValueArray.IsNull() || defaults == nullptr)
        return "the controller counts parameters it does not hold";
    for (uint32_t i = 0; i < values->m_Count; ++i)
    {
        const ValueConstant& value = values->m_ValueArray[i];
        uint32_t count = 0;
        bool present = false;
        // The index counts within the default array of the value's own type, not within the
        // parameter list. With two floats and one int, an int value of index 1 fails even though
        // there are three parameters.
        switch (value.m_Type)
        {
            case kFloatType: count = defaults->m_FloatCount, present = !defaults->m_FloatValues.IsNull(); break;
            case kIntType: count = defaults->m_IntCount, present = !defaults->m_IntValues.IsNull(); break;
            // Bools and triggers draw on the same default array, so one count bounds both.
            case kBoolType:
            case kTriggerType: count = defaults->m_BoolCount, present = !defaults->m_BoolValues.IsNull(); break;
            case kPositionType: count = defaults->m_PositionCount, present = !defaults->m_PositionValues.IsNull(); break;
            case kQuaternionType: count = defaults->m_QuaternionCount, present = !defaults->m_QuaternionValues.IsNull(); break;
            case kScaleType: count = defaults->m_ScaleCount, present = !defaults->m_ScaleValues.IsNull(); break;
            // The continue belongs to the loop, not the switch: a value of any other type skips
            // the range test below and the next one is taken.
            default: continue;
        }
        // A count of zero refuses every index; the second half catches an array that is counted
        // but null.
        if (value.m_Index >= count || !present)
            return "a parameter's default is not in the default values";
    }
    return nullptr;
}
} // namespace

// Returns null for a blob that passes, otherwise a text naming the first fault. State machines go
// first because the layer loop reads a synchronized layer count through their table.
const char* CheckControllerConstant(const ControllerConstant& controller)
{
    if (!TableHolds(controller.m_StateMachineArray, controller.m_StateMachineCount))
        return "the controller counts state machines it does not hold";
    for (uint32_t m = 0; m < controller.m_StateMachineCount; ++m)
        if (const char* fault = CheckStateMachine(*controller.m_StateMachineArray[m]))
            return fault;
    if (!TableHolds(controller.m_LayerArray, controller.m_LayerCount))
        return "the controller counts layers it does not hold";
    for (uint32_t l = 0; l < controller.m_LayerCount; ++l)
    {
        const LayerConstant& layer = *controller.m_LayerArray[l];
        // Must precede the next test, which uses this index to reach into the state machine table.
        if (layer.m_StateMachineIndex >= controller.m_StateMachineCount)
            return "a layer plays a state machine the controller does not have";
        if (layer.m_StateMachineSynchronizedLayerIndex >= controller.m_StateMachineArray[layer.m_StateMachineIndex]->m_SynchronizedLayerCount)
            return "a layer's synchronized index is beyond its state machine's layers";
        const SkeletonMask* mask = layer.m_SkeletonMask.Get();
        // The mask is optional, so a null one passes; one that is present may still be empty.
        if (mask != nullptr && !ArrayHolds(mask->m_Data, mask->m_Count, mask->m_Count))
            return "a skeleton mask counts elements it does not hold";
    }
    return CheckParameters(controller.m_Values.Get(), controller.m_DefaultValues.Get());
}
} // namespace orvane
