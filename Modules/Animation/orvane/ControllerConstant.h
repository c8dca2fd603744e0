#pragma once
// The read-only runtime data of an animator controller: one blob of layers, state machines,
// states, transitions, conditions, selectors and blend trees linked by offset pointers, so it can
// be moved or copied whole. Every playable of the controller reads the same blob; what changes
// while it plays lives in the controller memory.
//
// An array is a uint32 count and, 8 bytes on, an OffsetPtr to count elements; a table is the same
// with count OffsetPtr slots, each (relative to itself) to one record.
//
// Stored names (the serialized fields, in declaration order):
//
//   ControllerConstant ......... m_LayerCount, m_LayerArray, m_StateMachineCount, m_StateMachineArray,
//                                m_Values, m_DefaultValues
//   LayerConstant .............. m_StateMachineIndex, m_StateMachineSynchronizedLayerIndex, m_BodyMask,
//                                m_SkeletonMask, m_Binding, m_LayerBlendingMode, m_DefaultWeight,
//                                m_IKPass, m_SyncedLayerAffectsTiming
//   StateMachineConstant ....... m_StateConstantArray, m_AnyStateTransitionConstantArray,
//                                m_SelectorStateConstantArray, m_DefaultState, m_SynchronizedLayerCount
//   StateConstant .............. m_TransitionConstantArray, m_SynchronizedLayerCount,
//                                m_BlendTreeConstantIndexArray, m_BlendTreeConstantArray,
//                                m_FullPathID, m_PathID, m_NameID, m_TagID, m_SpeedParamID,
//                                m_MirrorParamID, m_CycleOffsetParamID, m_TimeParamID, m_Speed,
//                                m_CycleOffset, m_IKOnFeet, m_EmptyPose, m_Loop, m_Mirror
//   TransitionConstant ......... m_ConditionConstantArray, m_DestinationState, m_FullPathID,
//                                m_NameID, m_UserNameID, m_TransitionDuration, m_TransitionOffset,
//                                m_ExitTime, m_HasExitTime, m_HasFixedDuration,
//                                m_InterruptionSource, m_OrderedInterruption, m_CanTransitionToSelf
//   ConditionConstant .......... m_ConditionMode, m_ParameterID, m_Threshold
//   SelectorStateConstant ...... m_TransitionConstantArray, m_FullPathID, m_IsEntry
//   SelectorTransitionConstant . m_Destination, m_ConditionConstantArray
//   BlendTreeConstant .......... m_NodeArray
//   BlendTreeNodeConstant ...... m_BlendType, m_BlendParameterID, m_BlendParameterYID, m_ChildIndices,
//                                m_Blend1dData, m_Blend2dData, m_BlendDirectData, m_ClipIndex,
//                                m_Duration, m_CycleOffset, m_Mirror
//   Blend1dDataConstant ........ m_ChildThresholdArray
//   Blend2dDataConstant ........ m_ChildPositionArray, m_ChildMagnitudeArray, m_ChildPairVectorArray,
//                                m_ChildPairAvgMagInvArray, m_ChildNeighborListArray
//   MotionNeighborList ......... m_NeighborArray
//   BlendDirectDataConstant .... m_ChildParameterIDArray, m_Normalize
//   SkeletonMask ............... m_Data (elements m_PathHash, m_Weight)
//   ValueArrayConstant ......... m_ValueArray (elements m_ID, m_Type, m_Index)
//   ValueArray ................. m_PositionValues ... m_BoolValues
//
// Older names read into the new fields once RegisterControllerConstantNameConversions ran (the
// module's start-up). Reads allocate from the transfer's allocator (its user data); a blob read
// from outside is used only once CheckControllerConstant accepts it.

#include "Modules/Animation/orvane/ClipMuscleConstant.h"
#include "Modules/Animation/orvane/HumanPoseArithmetic.h"
#include "Modules/Animation/orvane/Skeleton.h"
#include "Modules/Animation/orvane/ValueArray.h"

#include <cstdint>

class RuntimeBaseAllocator;

namespace orvane
{
// A destination at or above this names a selector state (destination - kSelectorStateEncoding).
inline constexpr uint32_t kSelectorStateEncoding = 30000;

enum ConditionMode : uint32_t
{
    kConditionIf = 1,
    kConditionIfNot = 2,
    kConditionGreater = 3,
    kConditionLess = 4,
    kConditionEquals = 6,
    kConditionNotEqual = 7
};

enum BlendTreeType : uint32_t
{
    kBlendSimple1D = 0,
    kBlendSimpleDirectional2D = 1,
    kBlendFreeformDirectional2D = 2,
    kBlendFreeformCartesian2D = 3,
    kBlendDirect = 4
};

enum InterruptionSource : uint32_t
{
    kInterruptionNone = 0,
    kInterruptionSource = 1,
    kInterruptionDestination = 2,
    kInterruptionSourceThenDestination = 3,
    kInterruptionDestinationThenSource = 4
};

enum LayerBlendingMode : uint32_t
{
    kLayerBlendingOverride = 0,
    kLayerBlendingAdditive = 1
};

struct float2
{
    float x = 0, y = 0;
    bool operator==(const float2& o) const { return x == o.x && y == o.y; }
    static const char* GetTypeString() { return "float2"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// {count; OffsetPtr to count floats}: the float array record other records embed.
struct FloatArray
{
    uint32_t m_Count = 0;
    OffsetPtr<float> m_Data;
};
static_assert(sizeof(FloatArray) == 16);

struct ConditionConstant
{
    uint32_t m_ConditionMode = 0;
    uint32_t m_ParameterID = 0;
    float m_Threshold = 0;
    static const char* GetTypeString() { return "ConditionConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(ConditionConstant) == 12);

struct TransitionConstant
{
    uint32_t m_ConditionConstantCount = 0;
    OffsetPtr<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;
    uint32_t m_DestinationState = 0;
    uint32_t m_FullPathID = 0;
    uint32_t m_NameID = 0;
    uint32_t m_UserNameID = 0;
    float m_TransitionDuration = 0;
    float m_TransitionOffset = 0;
    float m_ExitTime = 0;
    bool m_HasExitTime = false;
    bool m_HasFixedDuration = false;
    uint32_t m_InterruptionSource = kInterruptionNone;
    bool m_OrderedInterruption = false;
    bool m_CanTransitionToSelf = false;
    static const char* GetTypeString() { return "TransitionConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(TransitionConstant) == 56);

struct SelectorTransitionConstant
{
    uint32_t m_Destination = 0;
    uint32_t m_ConditionConstantCount = 0;
    OffsetPtr<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;
    static const char* GetTypeString() { return "SelectorTransitionConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(SelectorTransitionConstant) == 16);

// The entry or exit node of a sub-state machine.
struct SelectorStateConstant
{
    uint32_t m_TransitionConstantCount = 0;
    OffsetPtr<OffsetPtr<SelectorTransitionConstant>> m_TransitionConstantArray;
    uint32_t m_FullPathID = 0;
    bool m_IsEntry = false;
    static const char* GetTypeString() { return "SelectorStateConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(SelectorStateConstant) == 24);

struct Blend1dDataConstant
{
    uint32_t m_ChildThresholdCount = 0;
    OffsetPtr<float> m_ChildThresholdArray; // ascending
    static const char* GetTypeString() { return "Blend1dDataConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(Blend1dDataConstant) == 16);

struct MotionNeighborList
{
    uint32_t m_Count = 0;
    OffsetPtr<uint32_t> m_NeighborArray;
};
static_assert(sizeof(MotionNeighborList) == 16);

// Pair entries (i, j) sit at j * childCount + i.
struct Blend2dDataConstant
{
    uint32_t m_ChildPositionCount = 0;
    OffsetPtr<float2> m_ChildPositionArray;
    uint32_t m_ChildMagnitudeCount = 0;
    OffsetPtr<float> m_ChildMagnitudeArray;
    uint32_t m_ChildPairVectorCount = 0;
    OffsetPtr<float2> m_ChildPairVectorArray;
    uint32_t m_ChildPairAvgMagInvCount = 0;
    OffsetPtr<float> m_ChildPairAvgMagInvArray;
    uint32_t m_ChildNeighborListCount = 0;
    OffsetPtr<MotionNeighborList> m_ChildNeighborListArray;
    static const char* GetTypeString() { return "Blend2dDataConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(Blend2dDataConstant) == 80);

struct BlendDirectDataConstant
{
    uint32_t m_ChildParameterIDCount = 0;
    OffsetPtr<uint32_t> m_ChildParameterIDArray;
    bool m_Normalize = false;
    static const char* GetTypeString() { return "BlendDirectDataConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(BlendDirectDataConstant) == 24);

inline constexpr uint32_t kBlendTreeInnerNode = ~0u;

struct BlendTreeNodeConstant
{
    uint32_t m_BlendType = kBlendSimple1D;
    uint32_t m_BlendParameterID = 0;
    uint32_t m_BlendParameterYID = 0;
    uint32_t m_ChildCount = 0;
    OffsetPtr<uint32_t> m_ChildIndices;
    OffsetPtr<Blend1dDataConstant> m_Blend1dData;
    OffsetPtr<Blend2dDataConstant> m_Blend2dData;
    OffsetPtr<BlendDirectDataConstant> m_BlendDirectData;
    uint32_t m_ClipIndex = kBlendTreeInnerNode; // a leaf plays that clip of the controller
    float m_Duration = 0;
    float m_CycleOffset = 0;
    bool m_Mirror = false;
    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(BlendTreeNodeConstant) == 64);

// Node 0 is the root.
struct BlendTreeConstant
{
    uint32_t m_NodeCount = 0;
    OffsetPtr<OffsetPtr<BlendTreeNodeConstant>> m_NodeArray;
    static const char* GetTypeString() { return "BlendTreeConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(BlendTreeConstant) == 16);

struct StateConstant
{
    uint32_t m_TransitionConstantCount = 0;
    OffsetPtr<OffsetPtr<TransitionConstant>> m_TransitionConstantArray;
    uint32_t m_SynchronizedLayerCount = 0;
    OffsetPtr<int32_t> m_BlendTreeConstantIndexArray; // per synchronized layer; -1 = no motion
    uint32_t m_BlendTreeCount = 0;
    OffsetPtr<OffsetPtr<BlendTreeConstant>> m_BlendTreeConstantArray;
    uint32_t m_FullPathID = 0; // first identifier
    uint32_t m_PathID = 0;     // second
    uint32_t m_NameID = 0;     // third
    uint32_t m_TagID = 0;
    uint32_t m_SpeedParamID = 0; // parameter identifiers; 0 = none
    uint32_t m_MirrorParamID = 0;
    uint32_t m_CycleOffsetParamID = 0;
    uint32_t m_TimeParamID = 0;
    float m_Speed = 1;
    float m_CycleOffset = 0;
    bool m_IKOnFeet = false;
    bool m_EmptyPose = false; // when clear, a state without weighted motions turns its pose input on
    bool m_Loop = false;
    bool m_Mirror = false;
    static const char* GetTypeString() { return "StateConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(StateConstant) == 96);

struct StateMachineConstant
{
    uint32_t m_StateConstantCount = 0;
    OffsetPtr<OffsetPtr<StateConstant>> m_StateConstantArray;
    uint32_t m_AnyStateTransitionConstantCount = 0;
    OffsetPtr<OffsetPtr<TransitionConstant>> m_AnyStateTransitionConstantArray;
    uint32_t m_SelectorStateConstantCount = 0;
    OffsetPtr<OffsetPtr<SelectorStateConstant>> m_SelectorStateConstantArray;
    uint32_t m_DefaultState = 0;
    uint32_t m_SynchronizedLayerCount = 0; // the owning layer and the layers synchronized to it
    static const char* GetTypeString() { return "StateMachineConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(StateMachineConstant) == 56);

struct LayerConstant
{
    uint32_t m_StateMachineIndex = 0;
    uint32_t m_StateMachineSynchronizedLayerIndex = 0; // 0 = owns its state machine
    HumanPoseMask m_BodyMask;
    OffsetPtr<SkeletonMask> m_SkeletonMask;
    uint32_t m_Binding = 0; // read by nothing; always 0
    uint32_t m_LayerBlendingMode = kLayerBlendingOverride;
    float m_DefaultWeight = 0;
    bool m_IKPass = false;
    bool m_SyncedLayerAffectsTiming = false;
    static const char* GetTypeString() { return "LayerConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(LayerConstant) == 48);

struct ControllerConstant
{
    uint32_t m_LayerCount = 0;
    OffsetPtr<OffsetPtr<LayerConstant>> m_LayerArray;
    uint32_t m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<StateMachineConstant>> m_StateMachineArray;
    OffsetPtr<ValueArrayConstant> m_Values;  // the parameters
    OffsetPtr<ValueArray> m_DefaultValues;   // each parameter's default
    static const char* GetTypeString() { return "ControllerConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(ControllerConstant) == 48);

// The first state whose third, second or first identifier (compared in that order) is id; -1.
int32_t FindState(const StateMachineConstant& stateMachine, uint32_t id);
// The tree the state plays on that synchronized layer; null for index -1 or outside the state.
const BlendTreeConstant* GetBlendTree(const StateConstant& state, uint32_t synchronizedLayer);
// Leaves (clip index set) reachable from the root; every node counted at most once.
uint32_t GetBlendTreeMotionCount(const BlendTreeConstant& tree);

// count zeroed floats (alignment 4; a null offset for 0). False when the memory cannot be had.
bool InitFloatArray(FloatArray& array, uint32_t count, RuntimeBaseAllocator& allocator);
// The first count floats of the record (at most its own count) into buffer.
void CopyFloatArray(const FloatArray& array, uint32_t count, float* buffer);

// Null when the blob's indices stay inside what it holds and its trees cannot loop (children
// after their parent); otherwise what is wrong.
const char* CheckControllerConstant(const ControllerConstant& controller);

void RegisterControllerConstantNameConversions();
} // namespace orvane
