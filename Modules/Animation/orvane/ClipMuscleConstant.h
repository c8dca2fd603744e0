#pragma once
// A clip's runtime form: its sampled curves in three stores (streamed keys, dense frames,
// constants), its start and stop, loop settings and root transforms, the humanoid delta pose, the
// curve of each humanoid binding slot and every curve's value at start and stop. One graph of
// plain records linked by self-relative pointers, allocated from one allocator (the transfer's
// user data while it is read) and released with it.
//
// The clip's curves are one index space: streamed 0 .. S-1, dense S .. S+D-1, constant
// S+D .. S+D+C-1. A streamed frame is its time, its key count K and K keys of a curve index and
// four cubic coefficients (5 words); the first frame is at the lowest float, the last at
// +infinity with no keys.

#include "Modules/Animation/orvane/HumanoidBindingNames.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class RuntimeBaseAllocator;

namespace orvane
{
// A pointer held as its target's byte offset from the pointer itself (0: null), so a graph of
// them stays valid wherever its memory lies. Copying one would point elsewhere.
template<class T>
class OffsetPtr
{
public:
    OffsetPtr() = default;
    OffsetPtr(const OffsetPtr&) = delete;
    OffsetPtr& operator=(const OffsetPtr&) = delete;

    T* Get() const { return m_Offset == 0 ? nullptr : reinterpret_cast<T*>(reinterpret_cast<intptr_t>(this) + m_Offset); }
    void Set(T* target) { m_Offset = target == nullptr ? 0 : reinterpret_cast<intptr_t>(target) - reinterpret_cast<intptr_t>(this); }
    bool IsNull() const { return m_Offset == 0; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    T& operator[](size_t index) const { return Get()[index]; }

private:
    int64_t m_Offset = 0;
};
static_assert(sizeof(OffsetPtr<float>) == 8);

// Four floats, 16-aligned; the fourth of a float3 is not stored, and reads leave it.
struct alignas(16) float3
{
    float x = 0, y = 0, z = 0, w = 0;
    bool operator==(const float3& o) const { return x == o.x && y == o.y && z == o.z; }
    static const char* GetTypeString() { return "float3"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
struct alignas(16) float4
{
    float x = 0, y = 0, z = 0, w = 0;
    bool operator==(const float4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    static const char* GetTypeString() { return "float4"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct xform
{
    float3 t;
    float4 q{ 0, 0, 0, 1 };
    float3 s{ 1, 1, 1, 1 };
    bool operator==(const xform& o) const { return t == o.t && q == o.q && s == o.s; }
    static const char* GetTypeString() { return "xform"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct HumanGoal
{
    xform m_X;
    float m_WeightT = 0, m_WeightR = 0;
    float3 m_HintT;
    float m_HintWeightT = 0;
    bool operator==(const HumanGoal& o) const;
    static const char* GetTypeString() { return "HumanGoal"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

constexpr int32_t kHandDoFCount = 20;

struct HandPose
{
    xform m_GrabX;
    float m_DoFArray[kHandDoFCount] = {};
    float m_Override = 0, m_CloseOpen = 0, m_InOut = 0, m_Grab = 0;
    bool operator==(const HandPose& o) const;
    static const char* GetTypeString() { return "HandPose"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct HumanPose
{
    xform m_RootX;
    float3 m_LookAtPosition;
    float4 m_LookAtWeight;
    HumanGoal m_GoalArray[kGoalCount];
    HandPose m_LeftHandPose;
    HandPose m_RightHandPose;
    float m_DoFArray[kMuscleCount] = {};
    float3 m_TDoFArray[kTDoFCount];
    bool operator==(const HumanPose& o) const;
    static const char* GetTypeString() { return "HumanPose"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct StreamedClip
{
    uint32_t dataSize = 0;
    OffsetPtr<uint32_t> data;
    uint32_t curveCount = 0;
    static const char* GetTypeString() { return "StreamedClip"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct DenseClip
{
    int32_t m_FrameCount = 0;
    uint32_t m_CurveCount = 0;
    float m_SampleRate = 0;
    float m_BeginTime = 0;
    uint32_t m_SampleArraySize = 0;
    OffsetPtr<float> m_SampleArray;
    static const char* GetTypeString() { return "DenseClip"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ConstantClip
{
    uint32_t dataSize = 0;
    OffsetPtr<float> data;
    static const char* GetTypeString() { return "ConstantClip"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct Clip
{
    StreamedClip m_StreamedClip;
    DenseClip m_DenseClip;
    ConstantClip m_ConstantClip;
    // S + D + C.
    uint32_t GetCurveCount() const { return m_StreamedClip.curveCount + m_DenseClip.m_CurveCount + m_ConstantClip.dataSize; }
    static const char* GetTypeString() { return "Clip"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ValueDelta
{
    float m_Start = 0;
    float m_Stop = 0;
    static const char* GetTypeString() { return "ValueDelta"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ClipMuscleConstant
{
    ClipMuscleConstant();
    ClipMuscleConstant(const ClipMuscleConstant&) = delete;
    ClipMuscleConstant& operator=(const ClipMuscleConstant&) = delete;

    HumanPose m_DeltaPose;
    xform m_StartX;
    xform m_StopX;
    xform m_LeftFootStartX;
    xform m_RightFootStartX;
    float3 m_AverageSpeed;
    OffsetPtr<Clip> m_Clip;
    float m_StartTime = 0;
    float m_StopTime = 1;
    float m_OrientationOffsetY = 0;
    float m_Level = 0;
    float m_CycleOffset = 0;
    float m_AverageAngularSpeed = 0;
    int32_t m_IndexArray[kHumanoidBindingCount];
    uint32_t m_ValueArrayDeltaSize = 0;
    OffsetPtr<ValueDelta> m_ValueArrayDelta;
    uint32_t m_ValueArrayReferencePoseSize = 0;
    OffsetPtr<float> m_ValueArrayReferencePose;
    bool m_Mirror = false;
    bool m_LoopTime = false;
    bool m_LoopBlend = false;
    bool m_LoopBlendOrientation = false;
    bool m_LoopBlendPositionY = false;
    bool m_LoopBlendPositionXZ = false;
    bool m_StartAtOrigin = true;
    bool m_KeepOriginalOrientation = false;
    bool m_KeepOriginalPositionY = true;
    bool m_KeepOriginalPositionXZ = false;
    bool m_HeightFromFeet = false;

    static const char* GetTypeString() { return "ClipMuscleConstant"; }
    // The transfer's user data is the allocator of what reads (and a write of a null m_Clip)
    // make: set it first.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A new default constant from allocator (16-aligned); null when the allocation fails.
ClipMuscleConstant* CreateClipMuscleConstant(RuntimeBaseAllocator& allocator);

// Why a stored constant cannot be used (null when it can): its readers index its values by
// what it stores, so frames must be in ascending time inside the stream, end with +infinity and
// no keys, and name curves below S; the dense samples must be F x D with a frame whenever D is not
// 0; index entries -1 or below S + D + C; the delta and reference-pose arrays none or one per
// curve.
const char* CheckClipMuscleConstant(const ClipMuscleConstant& constant);
} // namespace orvane
