/*
 * Defines how a muscle clip and its nested poses, goals and curve data are stored, and checks that
 * a clip's parts agree. ClipMuscleConstant::Transfer drives the walk: each nested record transfers
 * its own fields in stored order, and arrays behind offset pointers are allocated from the
 * transfer's allocator on a read. The walks upgrade older versions but do not compare counts with
 * one another. CheckClipMuscleConstant does that, and answers a message or null.
 */
#include "Modules/Animation/orvane/ClipMuscleConstant.h"

#include "Modules/Animation/orvane/BlobTransfer.h"
#include "Modules/Animation/orvane/memory/RuntimeBaseAllocator.h"
#include "Runtime/Serialize/SerializeRecordTransfer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

namespace orvane
{
using blob::TransferBlobArray;
using blob::TransferOffsetRecord;
using blob::TransferStaticArray;

namespace
{
// The type tree marks the vector's own node, after its components: children inherit the flags
// their parent has when they open.
template<class TransferFunction>
void MarkVectorNode(TransferFunction& transfer)
{
    // The requires test limits this to transfers that have AddCurrentMetaFlags; for the others the
    // function compiles to nothing.
    if constexpr (requires { transfer.AddCurrentMetaFlags(0u); })
        transfer.AddCurrentMetaFlags(0x200000);
}
} // namespace

template<class TransferFunction>
void float3::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    MarkVectorNode(transfer);
}

template<class TransferFunction>
void float4::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(w, "w");
    MarkVectorNode(transfer);
}

template<class TransferFunction>
void xform::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(t, "t");
    transfer.Transfer(q, "q");
    transfer.Transfer(s, "s");
}

// Other files' records hold these as fields: an optimised build inlines the uses here and would
// emit no symbol for them.
TRELM_INSTANTIATE_TRANSFER(float3)
TRELM_INSTANTIATE_TRANSFER(float4)
TRELM_INSTANTIATE_TRANSFER(xform)

bool HumanGoal::operator==(const HumanGoal& o) const
{
    return m_X == o.m_X && m_WeightT == o.m_WeightT && m_WeightR == o.m_WeightR && m_HintT == o.m_HintT && m_HintWeightT == o.m_HintWeightT;
}

template<class TransferFunction>
void HumanGoal::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_X, "m_X");
    transfer.Transfer(m_WeightT, "m_WeightT");
    transfer.Transfer(m_WeightR, "m_WeightR");
    transfer.Transfer(m_HintT, "m_HintT");
    transfer.Transfer(m_HintWeightT, "m_HintWeightT");
}

bool HandPose::operator==(const HandPose& o) const
{
    return m_GrabX == o.m_GrabX && std::equal(m_DoFArray, m_DoFArray + kHandDoFCount, o.m_DoFArray) && m_Override == o.m_Override &&
        m_CloseOpen == o.m_CloseOpen && m_InOut == o.m_InOut && m_Grab == o.m_Grab;
}

template<class TransferFunction>
void HandPose::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_GrabX, "m_GrabX");
    TransferStaticArray(transfer, m_DoFArray, "m_DoFArray");
    transfer.Transfer(m_Override, "m_Override");
    transfer.Transfer(m_CloseOpen, "m_CloseOpen");
    transfer.Transfer(m_InOut, "m_InOut");
    transfer.Transfer(m_Grab, "m_Grab");
}

bool HumanPose::operator==(const HumanPose& o) const
{
    return m_RootX == o.m_RootX && m_LookAtPosition == o.m_LookAtPosition && m_LookAtWeight == o.m_LookAtWeight &&
        std::equal(m_GoalArray, m_GoalArray + kGoalCount, o.m_GoalArray) && m_LeftHandPose == o.m_LeftHandPose &&
        m_RightHandPose == o.m_RightHandPose && std::equal(m_DoFArray, m_DoFArray + kMuscleCount, o.m_DoFArray) &&
        std::equal(m_TDoFArray, m_TDoFArray + kTDoFCount, o.m_TDoFArray);
}

template<class TransferFunction>
void HumanPose::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_RootX, "m_RootX");
    transfer.Transfer(m_LookAtPosition, "m_LookAtPosition");
    transfer.Transfer(m_LookAtWeight, "m_LookAtWeight");
    TransferStaticArray(transfer, m_GoalArray, "m_GoalArray");
    transfer.Transfer(m_LeftHandPose, "m_LeftHandPose");
    transfer.Transfer(m_RightHandPose, "m_RightHandPose");
    TransferStaticArray(transfer, m_DoFArray, "m_DoFArray");
    const int64_t translations = TransferStaticArray(transfer, m_TDoFArray, "m_TDoFArray");
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // Version 1 knew fewer translation bones: the later ones moved to their new slots.
        if (transfer.IsVersionSmallerOrEqual(1) && translations >= 0 && translations <= 20)
        {
            // TransferStaticArray leaves slots past the stored count as they were, so they are
            // cleared before the moves fill some of them.
            for (int64_t i = translations; i < kTDoFCount; ++i)
                m_TDoFArray[i] = float3();
            // The order matters at the end: slot 9 takes slot 5 before slot 5 is overwritten from
            // slot 4.
            m_TDoFArray[17] = m_TDoFArray[7];
            m_TDoFArray[13] = m_TDoFArray[6];
            m_TDoFArray[9] = m_TDoFArray[5];
            m_TDoFArray[5] = m_TDoFArray[4];
        }
    }
    (void)translations;
}

template<class TransferFunction>
void StreamedClip::Transfer(TransferFunction& transfer)
{
    // A read without an allocator leaves data null and dataSize 0, while curveCount is still read;
    // CheckStream reports such a clip when it has curves.
    TransferBlobArray(transfer, data, dataSize, "data");
    transfer.Transfer(curveCount, "curveCount");
}

template<class TransferFunction>
void DenseClip::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_FrameCount, "m_FrameCount");
    transfer.Transfer(m_CurveCount, "m_CurveCount");
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_BeginTime, "m_BeginTime");
    TransferBlobArray(transfer, m_SampleArray, m_SampleArraySize, "m_SampleArray");
}

template<class TransferFunction>
void ConstantClip::Transfer(TransferFunction& transfer)
{
    TransferBlobArray(transfer, data, dataSize, "data");
}

template<class TransferFunction>
void Clip::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_StreamedClip, "m_StreamedClip");
    transfer.Transfer(m_DenseClip, "m_DenseClip");
    transfer.Transfer(m_ConstantClip, "m_ConstantClip");
}

template<class TransferFunction>
void ValueDelta::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_Stop, "m_Stop");
}

ClipMuscleConstant::ClipMuscleConstant()
{
    // -1 marks a slot bound to no curve; a zero fill would bind every slot to curve 0.
    std::fill(m_IndexArray, m_IndexArray + kHumanoidBindingCount, -1);
}

// The order of these calls is the stored order of the fields. The upgrades for older versions
// stand after the fields they read, and run only for SafeBinaryRead.
template<class TransferFunction>
void ClipMuscleConstant::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(m_DeltaPose, "m_DeltaPose");
    transfer.Transfer(m_StartX, "m_StartX");
    transfer.Transfer(m_StopX, "m_StopX");
    transfer.Transfer(m_LeftFootStartX, "m_LeftFootStartX");
    transfer.Transfer(m_RightFootStartX, "m_RightFootStartX");
    transfer.Transfer(m_AverageSpeed, "m_AverageSpeed");

    // Reads and writes always hold a Clip (a null one becomes a new empty one).
    TransferOffsetRecord(transfer, m_Clip, "m_Clip");

    transfer.Transfer(m_StartTime, "m_StartTime");
    transfer.Transfer(m_StopTime, "m_StopTime");
    transfer.Transfer(m_OrientationOffsetY, "m_OrientationOffsetY");
    transfer.Transfer(m_Level, "m_Level");
    transfer.Transfer(m_CycleOffset, "m_CycleOffset");
    transfer.Transfer(m_AverageAngularSpeed, "m_AverageAngularSpeed");
    TransferStaticArray(transfer, m_IndexArray, "m_IndexArray");
    TransferBlobArray(transfer, m_ValueArrayDelta, m_ValueArrayDeltaSize, "m_ValueArrayDelta");
    TransferBlobArray(transfer, m_ValueArrayReferencePose, m_ValueArrayReferencePoseSize, "m_ValueArrayReferencePose");
    transfer.Transfer(m_Mirror, "m_Mirror");
    transfer.Transfer(m_LoopTime, "m_LoopTime");
    transfer.Transfer(m_LoopBlend, "m_LoopBlend");
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // Version 1 looped in time whenever it blended the loop.
        if (transfer.IsVersionSmallerOrEqual(1))
            m_LoopTime = m_LoopBlend;
    }
    transfer.Transfer(m_LoopBlendOrientation, "m_LoopBlendOrientation");
    transfer.Transfer(m_LoopBlendPositionY, "m_LoopBlendPositionY");
    transfer.Transfer(m_LoopBlendPositionXZ, "m_LoopBlendPositionXZ");
    transfer.Transfer(m_StartAtOrigin, "m_StartAtOrigin");
    transfer.Transfer(m_KeepOriginalOrientation, "m_KeepOriginalOrientation");
    transfer.Transfer(m_KeepOriginalPositionY, "m_KeepOriginalPositionY");
    transfer.Transfer(m_KeepOriginalPositionXZ, "m_KeepOriginalPositionXZ");
    transfer.Transfer(m_HeightFromFeet, "m_HeightFromFeet");
    transfer.Align();
    // The loop runs downwards so that each slot is read before it is overwritten: 196 goes to 199
    // first and 48 to 51 last. Upwards, slot 51 would already hold slot 48's value when its turn
    // came. The array must have at least 200 slots.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // Version 2 had no upper-chest muscles: the slots from 48 on moved up by three.
        if (transfer.IsVersionSmallerOrEqual(2))
            for (int slot = 196; slot >= 48; --slot)
                m_IndexArray[slot + 3] = m_IndexArray[slot];
    }
}

TRELM_INSTANTIATE_TRANSFER(ClipMuscleConstant)

ClipMuscleConstant* CreateClipMuscleConstant(RuntimeBaseAllocator& allocator)
{
    // Answers null when the allocation fails. The placement new runs the constructor, so the index
    // slots start at -1; the storage stays the allocator's.
    void* memory = allocator.Allocate(sizeof(ClipMuscleConstant), 16);
    return memory != nullptr ? new (memory) ClipMuscleConstant() : nullptr;
}

namespace
{
// Reinterprets the bits, not the number: 0x3F800000 becomes 1.0. memcpy does this without the
// undefined behaviour of reading through a cast pointer.
float WordAsFloat(uint32_t word)
{
    float value;
    std::memcpy(&value, &word, sizeof(value));
    return value;
}

// A stream is a run of frames: a time word, a key count, then five words per key, the first being
// the curve index. It must end exactly with a frame at +infinity that has no keys. One frame of
// two keys takes 2 + 10 words and the end frame 2, so 14 in all.
const char* CheckStream(const StreamedClip& streamed)
{
    const uint32_t words = streamed.data.IsNull() ? 0 : streamed.dataSize;
    if (words == 0)
        return streamed.curveCount == 0 ? nullptr : "its key stream has no end frame";
    const uint32_t* data = streamed.data.Get();
    // at never exceeds words, because each step is checked first, so words - at cannot wrap below
    // 0. It grows by at least 2 per frame, which ends the loop.
    uint64_t at = 0;
    float previous = -INFINITY;
    while (true)
    {
        if (words - at < 2)
            return "its key stream has no end frame";
        const float time = WordAsFloat(data[at]);
        const uint32_t keys = data[at + 1];
        // Written as a negation so that a NaN time, for which > is false, is refused along with
        // equal and falling times.
        if (!(time > previous))
            return "its key stream's frames are not in ascending time";
        // Dividing the words left avoids an overflow of keys * 5. With 11 words after the frame's
        // head, 2 keys fit and 3 do not.
        if (keys > (words - at - 2) / 5)
            return "its key stream's frame holds more keys than its words";
        at += 2;
        if (time == INFINITY)
            return keys == 0 && at == words ? nullptr : "its key stream does not end with an empty +infinity frame";
        for (uint32_t key = 0; key < keys; ++key, at += 5)
            if (data[at] >= streamed.curveCount)
                return "its key stream names a curve it does not have";
        previous = time;
    }
}
} // namespace

// Stops at the first mismatch and answers a string literal, which nobody frees; null means that
// none was found. Arrays behind a null pointer count as empty whatever their size field says.
const char* CheckClipMuscleConstant(const ClipMuscleConstant& constant)
{
    const Clip* clip = constant.m_Clip.Get();
    Clip empty;
    if (clip == nullptr)
        clip = &empty;
    if (const char* fault = CheckStream(clip->m_StreamedClip))
        return fault;
    const DenseClip& dense = clip->m_DenseClip;
    const uint64_t samples = dense.m_SampleArray.IsNull() ? 0 : dense.m_SampleArraySize;
    // A negative frame count is refused before the cast, which would turn it into a huge number.
    // The product is taken in 64 bits: in 32 bits 65536 * 65536 would wrap to 0 and match an empty
    // array.
    if (dense.m_FrameCount < 0 || uint64_t(dense.m_FrameCount) * dense.m_CurveCount != samples)
        return "its dense samples are not one per frame and curve";
    // 0 frames times 4 curves is 0 samples and passes the test above, so this case needs its own.
    if (dense.m_CurveCount != 0 && dense.m_FrameCount == 0)
        return "its dense curves have no frame";
    // Streamed, dense and constant curves share one index range: 3 + 4 + 2 give 9 curves, so a
    // slot may hold 0 to 8, or -1.
    const uint64_t curves = uint64_t(clip->m_StreamedClip.curveCount) + dense.m_CurveCount + clip->m_ConstantClip.dataSize;
    for (int32_t index : constant.m_IndexArray)
        if (index < -1 || (index >= 0 && uint64_t(index) >= curves))
            return "its binding slots name a curve it does not have";
    // Start and stop values are optional: none at all is accepted, a partial set is not.
    const uint64_t deltas = constant.m_ValueArrayDelta.IsNull() ? 0 : constant.m_ValueArrayDeltaSize;
    if (deltas != 0 && deltas != curves)
        return "its start and stop values are not one per curve";
    const uint64_t pose = constant.m_ValueArrayReferencePose.IsNull() ? 0 : constant.m_ValueArrayReferencePoseSize;
    if (pose != 0 && pose != curves)
        return "its reference pose is not one value per curve";
    return nullptr;
}
} // namespace orvane
