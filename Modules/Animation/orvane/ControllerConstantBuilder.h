#pragma once
// Lays out a whole controller blob from a plain description: the parameters (their value
// constant and defaults), layers, state machines, states, transitions with their conditions,
// selectors and blend trees of every type. The blob is one allocation of the caller's allocator,
// freed by handing the returned pointer back to it.
//
// Identifiers are name hashes (CRC-32): parameters, layers and state machines by their names; a
// state's first and second identifiers by "<state machine>.<state>", its third by its own name;
// a transition's full path by "<state machine>.<source> -> <destination>", its name and user name
// by "<source> -> <destination>" (the source of an any-state transition is "AnyState", a selector
// destination is named by the selector). The freeform 2-D data (pair vectors, average inverse
// magnitudes, neighbour lists) is taken from the description as given.

#include "Modules/Animation/orvane/ControllerConstant.h"

#include <cstdint>
#include <string>
#include <vector>

class RuntimeBaseAllocator;

namespace orvane
{
struct ControllerDescription
{
    struct Parameter
    {
        std::string name;
        uint32_t type = kFloatType; // float, int, bool or trigger
        float defaultFloat = 0;
        int32_t defaultInt = 0;
        bool defaultBool = false;
    };
    struct Condition
    {
        uint32_t mode = kConditionIf;
        std::string parameter; // empty or unknown: an identifier no parameter has
        float threshold = 0;
    };
    struct Transition
    {
        uint32_t destination = 0; // state index, or kSelectorStateEncoding + selector index
        std::vector<Condition> conditions;
        float duration = 0;
        float offset = 0;
        float exitTime = 0;
        bool hasExitTime = false;
        bool hasFixedDuration = false;
        uint32_t interruptionSource = kInterruptionNone;
        bool orderedInterruption = false;
        bool canTransitionToSelf = false;
    };
    struct BlendNode
    {
        uint32_t type = kBlendSimple1D;
        std::string parameter;
        std::string parameterY;
        std::vector<uint32_t> children; // node indices of the same tree
        std::vector<float> thresholds;  // 1-D
        std::vector<float2> positions;  // 2-D
        std::vector<float> magnitudes;
        std::vector<float2> pairVectors;
        std::vector<float> pairAverageInverseMagnitudes;
        std::vector<std::vector<uint32_t>> neighbors;
        std::vector<std::string> directParameters; // direct
        bool normalize = false;
        int32_t clipIndex = -1; // -1: an inner node
        float duration = 0;
        float cycleOffset = 0;
        bool mirror = false;
    };
    struct BlendTree
    {
        std::vector<BlendNode> nodes; // node 0 the root
    };
    struct State
    {
        std::string name;
        std::string tag;
        std::vector<Transition> transitions;
        std::vector<BlendTree> blendTrees;
        // Per synchronized layer of the state machine (missing entries -1): an index into blendTrees.
        std::vector<int32_t> blendTreePerLayer;
        float speed = 1;
        float cycleOffset = 0;
        std::string speedParameter; // empty: none
        std::string mirrorParameter;
        std::string cycleOffsetParameter;
        std::string timeParameter;
        bool ikOnFeet = false;
        bool emptyPose = false;
        bool loop = false;
        bool mirror = false;
    };
    struct SelectorTransition
    {
        uint32_t destination = 0;
        std::vector<Condition> conditions;
    };
    struct Selector
    {
        std::string name;
        bool isEntry = true;
        std::vector<SelectorTransition> transitions;
    };
    struct StateMachine
    {
        std::string name;
        std::vector<State> states;
        std::vector<Transition> anyStateTransitions;
        std::vector<Selector> selectors;
        uint32_t defaultState = 0;
        uint32_t synchronizedLayerCount = 1;
    };
    struct Layer
    {
        uint32_t stateMachine = 0;
        uint32_t synchronizedIndex = 0;
        HumanPoseMask bodyMask = HumanPoseFullMask();
        std::vector<SkeletonMaskElement> skeletonMask; // empty: no mask
        uint32_t blendingMode = kLayerBlendingOverride;
        float defaultWeight = 1;
        bool ikPass = false;
        bool syncedLayerAffectsTiming = false;
    };

    std::vector<Parameter> parameters;
    std::vector<Layer> layers;
    std::vector<StateMachine> stateMachines;
};

class ControllerConstantBuilder
{
public:
    // Null when the memory cannot be had or the blob would not pass CheckControllerConstant.
    static ControllerConstant* Build(const ControllerDescription& description, RuntimeBaseAllocator& allocator);
    // The hash identifiers are made of; 0 for the empty name.
    static uint32_t NameHash(const std::string& name);
};
} // namespace orvane
