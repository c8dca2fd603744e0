/*
 * Turns a ControllerDescription into one contiguous ControllerConstant blob. Build runs the same
 * Writer twice: first over scratch memory behind a MeasuringAllocator to learn the size, then into
 * a single block of that size, whose contents must pass CheckControllerConstant. Writer descends
 * from the controller to state machines, states, transitions and blend trees, storing names as
 * CRC32 hashes. A null or false from any step travels up and ends the build. Both runs have to
 * make the same requests in the same order, so nothing in Writer may depend on which allocator it
 * has.
 */
#include "Modules/Animation/orvane/ControllerConstantBuilder.h"

#include "Modules/Animation/orvane/memory/ChainedAllocator.h"
#include "Modules/Animation/orvane/memory/InPlaceAllocator.h"
#include "Runtime/Utilities/CRC32.h"

#include <algorithm>
#include <new>

namespace orvane
{
namespace
{
using Description = ControllerDescription;

// Sums each request with its worst padding, so a block of that total holds a second layout.
class MeasuringAllocator final : public RuntimeBaseAllocator
{
public:
    explicit MeasuringAllocator(RuntimeBaseAllocator& inner) : m_Inner(inner) {}
    void* Allocate(size_t size, size_t alignment) override
    {
        // A request of 12 bytes at alignment 4 adds 15, the most it can take up wherever the
        // previous one ended. The sum can therefore exceed what the second layout uses, but not
        // fall short of it.
        m_Total += size + alignment - 1;
        // The request is really served, because Writer fills in each record and links it while
        // measuring.
        return m_Inner.Allocate(size, alignment);
    }
    // Gives nothing back and leaves the total alone; the scratch allocator in Build holds the
    // memory of the measuring run.
    void Deallocate(void*) override {}
    size_t Total() const { return m_Total; }

private:
    RuntimeBaseAllocator& m_Inner;
    size_t m_Total = 0;
};

// Builds records depth first through one allocator. Nothing made before a failure is released
// here: Build drops the scratch memory or the whole block instead, so a half-filled record never
// reaches a caller.
class Writer
{
public:
    explicit Writer(RuntimeBaseAllocator& allocator) : m_Allocator(allocator) {}

    ControllerConstant* Controller(const Description& description)
    {
        // Has to stay the first allocation: Build expects the controller at the very start of the
        // block.
        ControllerConstant* controller = Make<ControllerConstant>(1);
        if (controller == nullptr || !Parameters(description.parameters, *controller))
            return nullptr;
        const std::vector<Description::StateMachine>& machines = description.stateMachines;
        if (!Table(controller->m_StateMachineArray, controller->m_StateMachineCount, machines.size(),
                   [&](size_t i) { return StateMachine(machines[i]); }))
            return nullptr;
        const std::vector<Description::Layer>& layers = description.layers;
        if (!Table(controller->m_LayerArray, controller->m_LayerCount, layers.size(), [&](size_t i) { return Layer(layers[i]); }))
            return nullptr;
        return controller;
    }

private:
    // Default-constructs count items in fresh memory, so fields that a caller leaves unset keep
    // their declared defaults, or zero for plain numbers. Null means either a failed allocation or
    // a count of 0; callers that may pass 0 have to tell the two apart themselves.
    template<class T>
    T* Make(size_t count)
    {
        void* memory = count == 0 ? nullptr : m_Allocator.Allocate(count * sizeof(T), alignof(T));
        if (memory == nullptr)
            return nullptr;
        T* items = static_cast<T*>(memory);
        for (size_t i = 0; i < count; ++i)
            new (&items[i]) T();
        return items;
    }

    // An array holding a copy of items (null and 0 for none).
    template<class T, class Source>
    bool Array(OffsetPtr<T>& data, uint32_t& count, const std::vector<Source>& items)
    {
        count = uint32_t(items.size());
        if (items.empty())
            return true;
        T* memory = Make<T>(items.size());
        if (memory == nullptr)
            return false;
        // Source and T may differ; each element is then converted by assignment.
        std::copy(items.begin(), items.end(), memory);
        data.Set(memory);
        return true;
    }

    // A table of count records, record i made by make(i).
    template<class T, class MakeRecord>
    bool Table(OffsetPtr<OffsetPtr<T>>& table, uint32_t& count, size_t size, MakeRecord make)
    {
        count = uint32_t(size);
        if (size == 0)
            return true;
        // The slots are allocated before any record, so a table lies ahead of its records, and
        // whatever make(i) allocates for record i comes before record i + 1.
        OffsetPtr<T>* slots = Make<OffsetPtr<T>>(size);
        if (slots == nullptr)
            return false;
        table.Set(slots);
        for (size_t i = 0; i < size; ++i)
        {
            T* record = make(i);
            if (record == nullptr)
                return false;
            // Set on the slot in its final place, since the offset is relative to the slot itself;
            // a slot filled elsewhere and copied bytewise would point to the wrong address.
            slots[i].Set(record);
        }
        return true;
    }

    // Goes through the public NameHash, so code that hashes a name with it gets the identifier
    // stored in the blob.
    static uint32_t Hash(const std::string& name) { return ControllerConstantBuilder::NameHash(name); }

    // Works in two passes: the first gives each parameter an index within the values of its type,
    // the second writes the defaults at those indices. The value array can only be created in
    // between, once the types are known.
    bool Parameters(const std::vector<Description::Parameter>& parameters, ControllerConstant& controller)
    {
        ValueArrayConstant* values = Make<ValueArrayConstant>(1);
        if (values == nullptr)
            return false;
        ValueConstant* entries = Make<ValueConstant>(parameters.size());
        // With no parameters Make returns null by design, which is not a failure.
        if (entries == nullptr && !parameters.empty())
            return false;
        uint32_t floats = 0, ints = 0, bools = 0;
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            const uint32_t type = parameters[i].type;
            // Refused here because the selections below treat whatever is neither float nor int as
            // a bool.
            if (type != kFloatType && type != kIntType && type != kBoolType && type != kTriggerType)
                return false;
            // Triggers share the bool counter. The types float, int, trigger, float, bool get the
            // indices 0, 0, 0, 1, 1. The reference makes next++ advance the chosen counter itself.
            uint32_t& next = type == kFloatType ? floats : type == kIntType ? ints : bools;
            entries[i] = ValueConstant{ Hash(parameters[i].name), type, next++ };
        }
        values->m_Count = uint32_t(parameters.size());
        values->m_ValueArray.Set(entries);
        // Takes values as its layout, so the count and entries are filled in before this call.
        ValueArray* defaults = CreateValueArray(*values, m_Allocator);
        if (defaults == nullptr)
            return false;
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            const Description::Parameter& parameter = parameters[i];
            const uint32_t index = entries[i].m_Index;
            if (parameter.type == kFloatType)
                defaults->m_FloatValues[index] = parameter.defaultFloat;
            else if (parameter.type == kIntType)
                defaults->m_IntValues[index] = parameter.defaultInt;
            else
                defaults->m_BoolValues[index] = parameter.defaultBool;
        }
        controller.m_Values.Set(values);
        controller.m_DefaultValues.Set(defaults);
        return true;
    }

    LayerConstant* Layer(const Description::Layer& description)
    {
        LayerConstant* layer = Make<LayerConstant>(1);
        if (layer == nullptr)
            return nullptr;
        layer->m_StateMachineIndex = description.stateMachine;
        layer->m_StateMachineSynchronizedLayerIndex = description.synchronizedIndex;
        layer->m_BodyMask = description.bodyMask;
        layer->m_LayerBlendingMode = description.blendingMode;
        layer->m_DefaultWeight = description.defaultWeight;
        layer->m_IKPass = description.ikPass;
        layer->m_SyncedLayerAffectsTiming = description.syncedLayerAffectsTiming;
        // Without weights the mask offset stays null, and no empty mask record is made.
        if (!description.skeletonMask.empty())
        {
            SkeletonMask* mask = CreateSkeletonMask(uint32_t(description.skeletonMask.size()), description.skeletonMask.data(), m_Allocator);
            if (mask == nullptr)
                return nullptr;
            layer->m_SkeletonMask.Set(mask);
        }
        return layer;
    }

    // A template because TransitionConstant and SelectorTransitionConstant are unrelated types
    // that name their condition count and table alike.
    template<class Owner>
    bool Conditions(Owner& owner, const std::vector<Description::Condition>& conditions)
    {
        return Table(owner.m_ConditionConstantArray, owner.m_ConditionConstantCount, conditions.size(), [&](size_t i) {
            ConditionConstant* condition = Make<ConditionConstant>(1);
            if (condition != nullptr)
                *condition = ConditionConstant{ conditions[i].mode, Hash(conditions[i].parameter), conditions[i].threshold };
            return condition;
        });
    }

    // The name a destination goes by in transition identifiers.
    static const std::string& DestinationName(const Description::StateMachine& machine, uint32_t destination)
    {
        // Static because the function returns a reference, which must outlive the call.
        static const std::string none;
        if (destination >= kSelectorStateEncoding)
        {
            // Destination 30002 means selector 2. An index past the end yields the empty name, so
            // the hash can still be formed; judging the index is left to the check in Build.
            const uint32_t selector = destination - kSelectorStateEncoding;
            return selector < machine.selectors.size() ? machine.selectors[selector].name : none;
        }
        return destination < machine.states.size() ? machine.states[destination].name : none;
    }

    // The source is passed as a name, not a state, so that any-state transitions can use the same
    // code. Destination names come from the description, which lets a transition name a state
    // whose record is not written yet.
    TransitionConstant* Transition(const Description::StateMachine& machine, const std::string& source, const Description::Transition& description)
    {
        TransitionConstant* transition = Make<TransitionConstant>(1);
        if (transition == nullptr || !Conditions(*transition, description.conditions))
            return nullptr;
        // From Idle to Run in machine Base this gives "Idle -> Run" for the name and "Base.Idle ->
        // Run" for the full path. Two transitions between the same pair get equal identifiers,
        // whatever their conditions.
        const std::string name = source + " -> " + DestinationName(machine, description.destination);
        transition->m_DestinationState = description.destination;
        transition->m_FullPathID = Hash(machine.name + "." + name);
        transition->m_NameID = Hash(name);
        // Same hash as m_NameID.
        transition->m_UserNameID = Hash(name);
        transition->m_TransitionDuration = description.duration;
        transition->m_TransitionOffset = description.offset;
        transition->m_ExitTime = description.exitTime;
        transition->m_HasExitTime = description.hasExitTime;
        transition->m_HasFixedDuration = description.hasFixedDuration;
        transition->m_InterruptionSource = description.interruptionSource;
        transition->m_OrderedInterruption = description.orderedInterruption;
        transition->m_CanTransitionToSelf = description.canTransitionToSelf;
        return transition;
    }

    bool Transitions(OffsetPtr<OffsetPtr<TransitionConstant>>& table, uint32_t& count, const Description::StateMachine& machine,
                     const std::string& source, const std::vector<Description::Transition>& transitions)
    {
        return Table(table, count, transitions.size(), [&](size_t i) { return Transition(machine, source, transitions[i]); });
    }

    BlendTreeNodeConstant* BlendNode(const Description::BlendNode& description)
    {
        BlendTreeNodeConstant* node = Make<BlendTreeNodeConstant>(1);
        if (node == nullptr || !Array(node->m_ChildIndices, node->m_ChildCount, description.children))
            return nullptr;
        node->m_BlendType = description.type;
        node->m_BlendParameterID = Hash(description.parameter);
        node->m_BlendParameterYID = Hash(description.parameterY);
        // A clip index of -1 becomes 4294967295, which is kBlendTreeInnerNode and marks the node
        // as no leaf.
        node->m_ClipIndex = uint32_t(description.clipIndex);
        node->m_Duration = description.duration;
        node->m_CycleOffset = description.cycleOffset;
        node->m_Mirror = description.mirror;
        // Without children there is nothing to blend, so all three data offsets stay null and the
        // type has no effect on the layout.
        if (description.children.empty())
            return node;
        switch (description.type)
        {
            case kBlendSimple1D:
            {
                Blend1dDataConstant* data = Make<Blend1dDataConstant>(1);
                if (data == nullptr || !Array(data->m_ChildThresholdArray, data->m_ChildThresholdCount, description.thresholds))
                    return nullptr;
                node->m_Blend1dData.Set(data);
                return node;
            }
            case kBlendDirect:
            {
                BlendDirectDataConstant* data = Make<BlendDirectDataConstant>(1);
                std::vector<uint32_t> ids(description.directParameters.size());
                // Parameters are stored hashed, in the order of the description.
                std::transform(description.directParameters.begin(), description.directParameters.end(), ids.begin(), Hash);
                if (data == nullptr || !Array(data->m_ChildParameterIDArray, data->m_ChildParameterIDCount, ids))
                    return nullptr;
                data->m_Normalize = description.normalize;
                node->m_BlendDirectData.Set(data);
                return node;
            }
            // The three 2D types share one data record; any other value ends up here too.
            default:
                return Blend2d(*node, description) ? node : nullptr;
        }
    }

    // Copies the precomputed arrays as they stand and derives nothing from the positions. The pair
    // arrays must already be in the order the record prescribes: with 3 children, pair (1, 2)
    // belongs at 2 * 3 + 1 = 7.
    bool Blend2d(BlendTreeNodeConstant& node, const Description::BlendNode& description)
    {
        Blend2dDataConstant* data = Make<Blend2dDataConstant>(1);
        if (data == nullptr || !Array(data->m_ChildPositionArray, data->m_ChildPositionCount, description.positions) ||
            !Array(data->m_ChildMagnitudeArray, data->m_ChildMagnitudeCount, description.magnitudes) ||
            !Array(data->m_ChildPairVectorArray, data->m_ChildPairVectorCount, description.pairVectors) ||
            !Array(data->m_ChildPairAvgMagInvArray, data->m_ChildPairAvgMagInvCount, description.pairAverageInverseMagnitudes))
            return false;
        const size_t lists = description.neighbors.size();
        // One flat array of records rather than a table of offsets. Each list is filled in place
        // below, so its own offset is taken from its final address.
        MotionNeighborList* neighbors = Make<MotionNeighborList>(lists);
        if (neighbors == nullptr && lists != 0)
            return false;
        for (size_t i = 0; i < lists; ++i)
            if (!Array(neighbors[i].m_NeighborArray, neighbors[i].m_Count, description.neighbors[i]))
                return false;
        data->m_ChildNeighborListArray.Set(neighbors);
        data->m_ChildNeighborListCount = uint32_t(lists);
        node.m_Blend2dData.Set(data);
        return true;
    }

    // Nodes keep their order from the description, because child lists refer to them by position
    // and node 0 is the root.
    BlendTreeConstant* BlendTree(const Description::BlendTree& description)
    {
        BlendTreeConstant* tree = Make<BlendTreeConstant>(1);
        if (tree == nullptr ||
            !Table(tree->m_NodeArray, tree->m_NodeCount, description.nodes.size(), [&](size_t i) { return BlendNode(description.nodes[i]); }))
            return nullptr;
        return tree;
    }

    StateConstant* State(const Description::StateMachine& machine, const Description::State& description)
    {
        StateConstant* state = Make<StateConstant>(1);
        if (state == nullptr ||
            !Transitions(state->m_TransitionConstantArray, state->m_TransitionConstantCount, machine, description.name, description.transitions) ||
            !Table(state->m_BlendTreeConstantArray, state->m_BlendTreeCount, description.blendTrees.size(),
                   [&](size_t i) { return BlendTree(description.blendTrees[i]); }))
            return nullptr;
        // One entry per synchronized layer, padded with -1 for no motion: with 3 layers, a
        // description listing only 0 gives 0, -1, -1. Entries beyond the layer count are dropped.
        std::vector<int32_t> perLayer(machine.synchronizedLayerCount, -1);
        std::copy_n(description.blendTreePerLayer.begin(), std::min(perLayer.size(), description.blendTreePerLayer.size()), perLayer.begin());
        if (!Array(state->m_BlendTreeConstantIndexArray, state->m_SynchronizedLayerCount, perLayer))
            return nullptr;
        state->m_FullPathID = Hash(machine.name + "." + description.name);
        // State Idle of machine Base is hashed as "Base.Idle" here and as "Idle" for m_NameID, so
        // FindState accepts either.
        state->m_PathID = state->m_FullPathID;
        state->m_NameID = Hash(description.name);
        state->m_TagID = Hash(description.tag);
        state->m_SpeedParamID = Hash(description.speedParameter);
        state->m_MirrorParamID = Hash(description.mirrorParameter);
        state->m_CycleOffsetParamID = Hash(description.cycleOffsetParameter);
        state->m_TimeParamID = Hash(description.timeParameter);
        state->m_Speed = description.speed;
        state->m_CycleOffset = description.cycleOffset;
        state->m_IKOnFeet = description.ikOnFeet;
        state->m_EmptyPose = description.emptyPose;
        state->m_Loop = description.loop;
        state->m_Mirror = description.mirror;
        return state;
    }

    SelectorStateConstant* Selector(const Description::Selector& description)
    {
        SelectorStateConstant* selector = Make<SelectorStateConstant>(1);
        if (selector == nullptr)
            return nullptr;
        // The name is hashed as given, without the machine name in front, unlike the full path of
        // a state.
        selector->m_FullPathID = Hash(description.name);
        selector->m_IsEntry = description.isEntry;
        const std::vector<Description::SelectorTransition>& transitions = description.transitions;
        if (!Table(selector->m_TransitionConstantArray, selector->m_TransitionConstantCount, transitions.size(), [&](size_t i) {
                SelectorTransitionConstant* transition = Make<SelectorTransitionConstant>(1);
                // The cast gives both returns of the lambda the same type; with a bare nullptr the
                // deduced return types would conflict.
                if (transition == nullptr || !Conditions(*transition, transitions[i].conditions))
                    return static_cast<SelectorTransitionConstant*>(nullptr);
                transition->m_Destination = transitions[i].destination;
                return transition;
            }))
            return nullptr;
        return selector;
    }

    // Hands the whole description down, since states need the machine's name, its synchronized
    // layer count and the names of its other states and selectors.
    StateMachineConstant* StateMachine(const Description::StateMachine& description)
    {
        StateMachineConstant* machine = Make<StateMachineConstant>(1);
        if (machine == nullptr)
            return nullptr;
        machine->m_DefaultState = description.defaultState;
        machine->m_SynchronizedLayerCount = description.synchronizedLayerCount;
        // Any-state transitions take "AnyState" as their source name, so one leading to Run is
        // hashed from "AnyState -> Run".
        if (!Table(machine->m_StateConstantArray, machine->m_StateConstantCount, description.states.size(),
                   [&](size_t i) { return State(description, description.states[i]); }) ||
            !Transitions(machine->m_AnyStateTransitionConstantArray, machine->m_AnyStateTransitionConstantCount, description, "AnyState",
                         description.anyStateTransitions) ||
            !Table(machine->m_SelectorStateConstantArray, machine->m_SelectorStateConstantCount, description.selectors.size(),
                   [&](size_t i) { return Selector(description.selectors[i]); }))
            return nullptr;
        return machine;
    }

    RuntimeBaseAllocator& m_Allocator;
};
} // namespace

// Hashes exactly the bytes of the name, with no terminator and no change of case, so a lookup has
// to spell the name as the description does.
uint32_t ControllerConstantBuilder::NameHash(const std::string& name)
{
    return CRC32::End(CRC32::UpdateBytes(CRC32::Begin(), name.data(), name.size()));
}

ControllerConstant* ControllerConstantBuilder::Build(const ControllerDescription& description, RuntimeBaseAllocator& allocator)
{
    size_t total = 0;
    {
        // Only the total leaves this scope: the scratch allocator is destroyed before the real
        // block is requested.
        memory::ChainedAllocator scratch(4096, kMemTempAlloc);
        MeasuringAllocator measure(scratch);
        // A parameter type that is not known, or a lack of scratch memory, ends the build here,
        // before the caller's allocator has been asked for anything.
        if (Writer(measure).Controller(description) == nullptr)
            return nullptr;
        total = measure.Total();
    }
    // Aligned for the controller, so the first record needs no padding and starts exactly at
    // block.
    void* block = allocator.Allocate(total, alignof(ControllerConstant));
    if (block == nullptr)
        return nullptr;
    memory::InPlaceAllocator inPlace(block, total);
    ControllerConstant* controller = Writer(inPlace).Controller(description);
    // A description naming states, selectors, trees or data it does not hold builds nothing.
    if (controller != block || CheckControllerConstant(*controller) != nullptr)
    {
        // One call is enough, because every record of the second run lies inside this block.
        allocator.Deallocate(block);
        return nullptr;
    }
    // Equal to block, so the caller can release the whole blob by passing this pointer to
    // Deallocate of the same allocator.
    return controller;
}
} // namespace orvane
