/*
 * Walks a ClipMuscleConstant field by field in declaration order and hands each field's bytes to
 * one BlobWriter. Plain fields go straight in, while each pointer goes through TransferOffsetPtr
 * with a callback that writes its target: WriteClip for the clip, WriteArray for a run of
 * elements. The order and alignment of the calls are the image's layout, so a field added to or
 * moved in the records must change here too.
 */
#include "Modules/Animation/orvane/ClipMuscleConstantBlob.h"

#include "Modules/Animation/orvane/ClipMuscleConstant.h"
#include "Runtime/Serialize/BlobWriter.h"

namespace orvane
{
namespace
{
// An array target: its elements' bytes.
struct ArrayTarget
{
    const void* data;
    size_t size;
    size_t alignment;
};

// Has the callback signature TransferOffsetPtr takes, so target arrives untyped and must be an
// ArrayTarget.
void WriteArray(BlobWriter& writer, const void* target)
{
    const ArrayTarget& array = *static_cast<const ArrayTarget*>(target);
    writer.WriteBytes(array.data, array.size, array.alignment);
}

// Copies the object's raw bytes, inner padding included. T must hold no OffsetPtr, whose stored
// distance is only right at its own address.
template<class T>
void WriteField(BlobWriter& writer, const T& field)
{
    writer.WriteBytes(&field, sizeof(T), alignof(T));
}

template<class T>
void WriteArrayPointer(BlobWriter& writer, const OffsetPtr<T>& data, uint32_t count)
{
    // A local descriptor, so the writer has to run the callback before this function returns. 300
    // ValueDelta pairs give 300 x 8 = 2,400 bytes at alignment 4.
    const ArrayTarget array{ data.Get(), sizeof(T) * count, alignof(T) };
    const bool present = array.data != nullptr && count != 0;
    writer.TransferOffsetPtr(present ? &array : nullptr, array.size, &WriteArray);
}

void WriteClip(BlobWriter& writer, const void* target)
{
    const Clip& clip = *static_cast<const Clip*>(target);
    // Each store at its record's alignment, so the image keeps the records' own layout.
    const StreamedClip& streamed = clip.m_StreamedClip;
    writer.AlignWritePosition(alignof(StreamedClip));
    WriteField(writer, streamed.dataSize);
    WriteArrayPointer(writer, streamed.data, streamed.dataSize);
    WriteField(writer, streamed.curveCount);
    const DenseClip& dense = clip.m_DenseClip;
    // curveCount ends 20 bytes into the 24-byte StreamedClip; this skips the 4 bytes of tail
    // padding so that the dense record starts at 24.
    writer.AlignWritePosition(alignof(DenseClip));
    WriteField(writer, dense.m_FrameCount);
    WriteField(writer, dense.m_CurveCount);
    WriteField(writer, dense.m_SampleRate);
    WriteField(writer, dense.m_BeginTime);
    WriteField(writer, dense.m_SampleArraySize);
    WriteArrayPointer(writer, dense.m_SampleArray, dense.m_SampleArraySize);
    writer.AlignWritePosition(alignof(ConstantClip));
    WriteField(writer, clip.m_ConstantClip.dataSize);
    WriteArrayPointer(writer, clip.m_ConstantClip.data, clip.m_ConstantClip.dataSize);
}
} // namespace

void WriteClipMuscleConstantBlob(const ClipMuscleConstant& c, dynamic_array<uint8_t>& blob)
{
    BlobWriter writer(blob, 0, BlobWriter::kRunningPlatform);
    writer.Push(sizeof(ClipMuscleConstant), &c, alignof(ClipMuscleConstant));
    WriteField(writer, c.m_DeltaPose);
    WriteField(writer, c.m_StartX);
    WriteField(writer, c.m_StopX);
    WriteField(writer, c.m_LeftFootStartX);
    WriteField(writer, c.m_RightFootStartX);
    WriteField(writer, c.m_AverageSpeed);
    writer.TransferOffsetPtr(c.m_Clip.Get(), sizeof(Clip), &WriteClip);
    WriteField(writer, c.m_StartTime);
    WriteField(writer, c.m_StopTime);
    WriteField(writer, c.m_OrientationOffsetY);
    WriteField(writer, c.m_Level);
    WriteField(writer, c.m_CycleOffset);
    WriteField(writer, c.m_AverageAngularSpeed);
    WriteField(writer, c.m_IndexArray);
    WriteField(writer, c.m_ValueArrayDeltaSize);
    WriteArrayPointer(writer, c.m_ValueArrayDelta, c.m_ValueArrayDeltaSize);
    WriteField(writer, c.m_ValueArrayReferencePoseSize);
    WriteArrayPointer(writer, c.m_ValueArrayReferencePose, c.m_ValueArrayReferencePoseSize);
    // Listed in declaration order, one byte each; a swapped pair would still fit and would
    // silently exchange two settings.
    for (bool flag : { c.m_Mirror, c.m_LoopTime, c.m_LoopBlend, c.m_LoopBlendOrientation, c.m_LoopBlendPositionY, c.m_LoopBlendPositionXZ,
                       c.m_StartAtOrigin, c.m_KeepOriginalOrientation, c.m_KeepOriginalPositionY, c.m_KeepOriginalPositionXZ, c.m_HeightFromFeet })
        WriteField(writer, flag);
    writer.PopBlock();
}
} // namespace orvane
