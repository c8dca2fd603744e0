/*
 * Transforms vertex streams into a tightly packed output and evaluates blend shapes.
 * TransformVertices gathers its arguments in a TransformJob, then hands the work either to a
 * stream kernel or to the TransformLoop instantiation that matches the flags.
 * TransformedVertexSize reads the flags through the same NormalSource and TangentSource, so
 * callers can size the destination with it before transforming. The blend shape part is separate
 * and has two steps: ComputeActiveBlendShapes turns channel weights into a list of weighted
 * shapes, and ApplyBlendShapes adds that list to four vertices at a time.
 */
#include "Runtime/Graphics/Mesh/VertexTransform.h"

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Simd/VertexStreamKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    // Where an output normal or tangent comes from. It serves as a template argument, and kNone
    // writes no bytes at all for that attribute.
    enum VectorSource
    {
        kNone,
        kFromSource,
        kConstant
    };

    struct TransformJob
    {
        uint8_t* destination;
        const uint8_t* source;
        size_t sourceStride;
        const uint8_t* extra;
        size_t extraStride;
        // Counted in whole 4-byte words; zero when there is no extra block, in which case extra is
        // never read.
        size_t extraWords;
        size_t tangentOffset;
        Matrix4x4f matrix;         // mirrored
        Matrix3x3f normalMatrix;   // from the mirrored matrix
        float constantNormal[3];
        // The fourth element is the sign, +1 or -1.
        float constantTangent[4];
        uint32_t color;
    };

    float ReadFloat(const uint8_t* p)
    {
        float value;
        std::memcpy(&value, p, 4);
        return value;
    }

    // The grouping of the stream kernels, so their fast path and this loop agree.
    void WritePosition(const Matrix4x4f& m, const uint8_t* p, bool fused, uint8_t* out)
    {
        // The input is read completely before the output is written. Neither pointer has to be
        // aligned, as floats are moved with memcpy.
        const float x = ReadFloat(p), y = ReadFloat(p + 4), z = ReadFloat(p + 8);
        float r[3];
        for (int i = 0; i < 3; ++i)
        {
            // The matrix is stored by columns, with the translation in elements 12 to 14; w counts
            // as 1 and there is no perspective divide. Fused and separate steps can differ in the
            // last bit, so the choice must follow the kernels.
            const float a = std::fma(m.m_Data[i], x, m.m_Data[12 + i]);
            r[i] = fused ? std::fma(m.m_Data[8 + i], z, std::fma(m.m_Data[4 + i], y, a)) : a + m.m_Data[4 + i] * y + m.m_Data[8 + i] * z;
        }
        std::memcpy(out, r, 12);
    }

    // Applies only the 3x3 part, without translation and without normalising the result. The
    // column stride is 3 for a Matrix3x3f and 4 for a Matrix4x4f, where it steps over the fourth
    // row.
    void WriteDirection(const float* columns, int columnStride, const uint8_t* p, uint8_t* out)
    {
        const float x = ReadFloat(p), y = ReadFloat(p + 4), z = ReadFloat(p + 8);
        float r[3];
        for (int i = 0; i < 3; ++i)
            r[i] = std::fma(columns[2 * columnStride + i], z, std::fma(columns[columnStride + i], y, columns[i] * x));
        std::memcpy(out, r, 12);
    }

    // One loop per combination of outputs; the flags are not looked at per vertex.
    template<VectorSource Normal, VectorSource Tangent, bool Color, bool ZeroTail>
    void TransformLoop(const TransformJob& job, size_t count)
    {
        const uint8_t* source = job.source;
        const uint8_t* extra = job.extra;
        uint8_t* out = job.destination;
        const size_t extraBytes = job.extraWords * 4;
        for (size_t v = 0; v < count; ++v)
        {
            // Output order is position, normal, tangent, color, extra, zero tail.
            // TransformedVertexSize adds up the same parts, so a change here needs one there.
            WritePosition(job.matrix, source, Normal == kFromSource, out);
            out += 12;
            if constexpr (Normal == kFromSource)
            {
                WriteDirection(job.normalMatrix.m_Data, 3, source + 12, out);
                out += 12;
            }
            else if constexpr (Normal == kConstant)
            {
                std::memcpy(out, job.constantNormal, 12);
                out += 12;
            }
            if constexpr (Tangent == kFromSource)
            {
                // Tangents follow the surface, so they use the mirrored matrix itself and not the
                // normal matrix. Their fourth component is copied unchanged.
                WriteDirection(job.matrix.m_Data, 4, source + job.tangentOffset, out);
                std::memcpy(out + 12, source + job.tangentOffset + 12, 4);
                out += 16;
            }
            else if constexpr (Tangent == kConstant)
            {
                std::memcpy(out, job.constantTangent, 16);
                out += 16;
            }
            if constexpr (Color)
            {
                std::memcpy(out, &job.color, 4);
                out += 4;
            }
            // The one option still tested per vertex, since its size is a run-time value. The
            // extra block advances by its own stride, independent of the source.
            if (extraBytes != 0)
            {
                std::memcpy(out, extra, extraBytes);
                out += extraBytes;
                extra += job.extraStride;
            }
            if constexpr (ZeroTail)
            {
                std::memset(out, 0, 8);
                out += 8;
            }
            source += job.sourceStride;
        }
    }

    typedef void (*TransformLoopFunction)(const TransformJob&, size_t);

    template<VectorSource Normal, VectorSource Tangent>
    TransformLoopFunction SelectTail(bool color, bool zeroTail)
    {
        if (color)
            return zeroTail ? TransformLoop<Normal, Tangent, true, true> : TransformLoop<Normal, Tangent, true, false>;
        return zeroTail ? TransformLoop<Normal, Tangent, false, true> : TransformLoop<Normal, Tangent, false, false>;
    }

    template<VectorSource Normal>
    TransformLoopFunction SelectTangent(VectorSource tangent, bool color, bool zeroTail)
    {
        switch (tangent)
        {
        case kFromSource: return SelectTail<Normal, kFromSource>(color, zeroTail);
        case kConstant: return SelectTail<Normal, kConstant>(color, zeroTail);
        default: return SelectTail<Normal, kNone>(color, zeroTail);
        }
    }

    // Turns the run-time choices into template arguments one level at a time: 3 normal sources x 3
    // tangent sources x 2 x 2 gives 36 loops.
    TransformLoopFunction SelectLoop(VectorSource normal, VectorSource tangent, bool color, bool zeroTail)
    {
        switch (normal)
        {
        case kFromSource: return SelectTangent<kFromSource>(tangent, color, zeroTail);
        case kConstant: return SelectTangent<kConstant>(tangent, color, zeroTail);
        default: return SelectTangent<kNone>(tangent, color, zeroTail);
        }
    }

    VectorSource NormalSource(uint64_t flags)
    {
        // If both flags are set, the normal from the source wins over the constant one.
        return (flags & kTransformNormal) != 0 ? kFromSource : (flags & kTransformConstantNormal) != 0 ? kConstant : kNone;
    }

    VectorSource TangentSource(uint64_t flags)
    {
        return (flags & kTransformTangent) != 0 ? kFromSource : (flags & kTransformConstantTangent) != 0 ? kConstant : kNone;
    }

    Matrix3x3f NormalMatrix(const Matrix4x4f& matrix, uint64_t flags)
    {
        Matrix3x3f normal;
        normal.SetFromMatrix4x4(matrix);
        // Keeps normals perpendicular under uneven scaling: a matrix that doubles x halves the x
        // of the normal. Lengths are not restored afterwards.
        if ((flags & kTransformInverseTransposeNormals) != 0)
            normal.InvertTranspose();
        return normal;
    }
}

size_t TransformedVertexSize(uint64_t flags, size_t extraBytes)
{
    // Extra bytes are rounded down to whole words, so 10 count as 8; with a source normal and a
    // constant color the vertex takes 12 + 8 + 12 + 4 = 36 bytes. The pointer is not known here:
    // for a null extra block pass 0, since TransformVertices then writes none.
    size_t size = 12 + (extraBytes >= 4 ? extraBytes / 4 * 4 : 0);
    size += NormalSource(flags) != kNone ? 12 : 0;
    size += TangentSource(flags) != kNone ? 16 : 0;
    size += (flags & kTransformConstantColor) != 0 ? 4 : 0;
    size += (flags & kTransformZeroTail) != 0 ? 8 : 0;
    return size;
}

void TransformVertices(void* destination, const Matrix4x4f& matrix, size_t vertexCount, const void* source, size_t sourceStride,
    const void* extra, size_t extraStride, size_t extraBytes, uint64_t flags)
{
    if (vertexCount == 0)
        return;
    TransformJob job;
    job.destination = static_cast<uint8_t*>(destination);
    job.source = static_cast<const uint8_t*>(source);
    job.sourceStride = sourceStride;
    job.extra = static_cast<const uint8_t*>(extra);
    job.extraStride = extraStride;
    job.extraWords = extra != nullptr && extraBytes >= 4 ? extraBytes / 4 : 0;
    // The tangent sits behind the normal when the source has one, even if that normal is not
    // written out; kTransformTangentAfterNormal states that case.
    job.tangentOffset = (flags & (kTransformNormal | kTransformTangentAfterNormal)) != 0 ? 24 : 12;
    job.matrix = matrix;
    if ((flags & (kTransformMirrorX | kTransformMirrorY)) != 0)
        job.matrix.Scale(Vector3f((flags & kTransformMirrorX) != 0 ? -1.0f : 1.0f, (flags & kTransformMirrorY) != 0 ? -1.0f : 1.0f, 1.0f));
    // Derived after the mirroring, so source normals are mirrored together with the positions.
    job.normalMatrix = NormalMatrix(job.matrix, flags);

    // The constants come from the matrix as given: a mirrored sprite still faces the camera.
    const float sign = (flags & kTransformNegateConstants) != 0 ? -1.0f : 1.0f;
    // The third column is where the matrix sends the z axis. With an identity matrix and
    // kTransformNegateConstants the normal is (0, 0, -1) and the tangent (1, 0, 0, -1): only the
    // tangent's sign component is negated, not its direction.
    const Vector3f normal = NormalMatrix(matrix, flags).GetColumn(2);
    job.constantNormal[0] = sign * normal.x;
    job.constantNormal[1] = sign * normal.y;
    job.constantNormal[2] = sign * normal.z;
    job.constantTangent[0] = matrix.m_Data[0];
    job.constantTangent[1] = matrix.m_Data[1];
    job.constantTangent[2] = matrix.m_Data[2];
    job.constantTangent[3] = sign;
    // The upper half of the flags carries the color, so flag bits have to stay in the lower 32.
    job.color = uint32_t(flags >> 32);

    const VectorSource normalSource = NormalSource(flags);
    const VectorSource tangentSource = TangentSource(flags);
    const bool color = (flags & kTransformConstantColor) != 0;
    const bool zeroTail = (flags & kTransformZeroTail) != 0;

    // Position (and normal by the plain 3x3) with a tail of the same stride: the stream kernels.
    const bool plainNormal = normalSource == kNone || (flags & kTransformInverseTransposeNormals) == 0;
    const bool sharedStride = job.extraWords == 0 || extraStride == sourceStride;
    // A kernel takes a single int stride for both inputs and has no argument for constants, which
    // gives the remaining conditions. The extra block may have at most five words, or 20 bytes.
    if (normalSource != kConstant && tangentSource == kNone && !color && !zeroTail && plainNormal && sharedStride && job.extraWords <= 5 && sourceStride <= 0x7FFFFFFF)
    {
        const TransformStreamKernel kernel = TransformStreamKernelTable[TransformStreamKernelIndex(normalSource == kFromSource, int(job.extraWords * 4))];
        kernel(job.source, job.source + vertexCount * sourceStride, job.extra, job.matrix, job.destination, int(sourceStride));
        return;
    }
    SelectLoop(normalSource, tangentSource, color, zeroTail)(job, vertexCount);
}

void TransformInterleavedVertices(void* destination, const Matrix4x4f& matrix, size_t vertexCount, const void* source, size_t stride, size_t extraBytes, uint64_t flags)
{
    size_t end = (flags & kTransformNormal) != 0 ? 24 : 12;
    // The extra block is taken to start right behind the last attribute read: at 28 for a tangent
    // directly after the position, at 40 when a normal lies between. This has to agree with
    // tangentOffset in TransformVertices.
    if ((flags & kTransformTangent) != 0)
        end = ((flags & (kTransformNormal | kTransformTangentAfterNormal)) != 0 ? 24 : 12) + 16;
    TransformVertices(destination, matrix, vertexCount, source, stride, static_cast<const uint8_t*>(source) + end, stride, extraBytes, flags);
}

// ---------------------------------------------------------------- blend shapes

void ComputeActiveBlendShapes(dynamic_array<ActiveBlendShape>& output, const BlendShapeData& data, uint32_t channelCount,
    const float* weights, float minimum, float maximum)
{
    output.clear();
    const uint32_t count = std::min<uint32_t>(channelCount, uint32_t(data.channels.size()));
    // Shapes and full weights are parallel arrays, one entry per frame, so the shorter one sets
    // the limit.
    const size_t frames = std::min(data.shapes.size(), data.fullWeights.size());
    const float* full = data.fullWeights.data();
    for (uint32_t i = 0; i < count; ++i)
    {
        const MeshBlendShapeChannel& channel = data.channels[i];
        // A channel whose frame range is empty or leaves the arrays adds nothing. The sum is
        // formed in size_t so that two large int values cannot overflow.
        if (channel.frameIndex < 0 || channel.frameCount <= 0 || size_t(channel.frameIndex) + size_t(channel.frameCount) > frames)
            continue;
        const uint32_t first = uint32_t(channel.frameIndex);
        // Only the lower limit applies here; the upper one applies to the resulting shape weight.
        const float w = std::max(weights[i], minimum);
        const float f0 = full[first];
        if (w < f0 || channel.frameCount == 1)
        {
            // Below the first frame, or with a single one, that frame is scaled in proportion: a
            // weight of 50 against a full weight of 100 gives 0.5.
            const float t = std::clamp(w / f0, minimum, maximum);
            if (std::fabs(t) > 0.000001f)
                output.push_back({ first, t });
            continue;
        }
        int32_t k = 1;
        // Finds the pair of frames around the weight. With full weights 20, 50, 100 and a weight
        // of 75, k ends at 2 and t is (75 - 50) / (100 - 50) = 0.5, so both frames get 0.5.
        while (k < channel.frameCount - 1 && full[first + k] < w)
            ++k;
        const uint32_t g = first + uint32_t(k - 1);
        const float t = (w - full[g]) / (full[g + 1] - full[g]);
        // Past the last frame t exceeds 1: the earlier frame is dropped here and the last one is
        // extrapolated, up to maximum. Exactly on a frame a single entry remains.
        if (t < 0.999999f)
            output.push_back({ g, 1.0f - t });
        if (t > 0.000001f)
            output.push_back({ g + 1, std::min(t, maximum) });
    }
}

void ApplyBlendShapes(const BlendShapeEvaluation& input, const dynamic_array<ActiveBlendShape>& active, const uint32_t indices[4],
    float* positionX, float* positionY, float* positionZ, float* normalX, float* normalY, float* normalZ)
{
    const BlendShapeData& data = *input.data;
    const size_t storedVertices = data.vertices.size();
    for (const ActiveBlendShape& entry : active)
    {
        if (entry.shape >= data.shapes.size())
            continue;
        const MeshBlendShape& shape = data.shapes[entry.shape];
        // Must come before the subtraction below, which would wrap around for a first vertex past
        // the end.
        if (shape.firstVertex >= storedVertices)
            continue;
        const BlendShapeVertex* begin = data.vertices.data() + shape.firstVertex;
        const BlendShapeVertex* end = begin + std::min<size_t>(shape.vertexCount, storedVertices - shape.firstVertex);
        // The normal arrays are touched only when this is true, so they are not read for shapes
        // without normals.
        const bool normals = input.applyToNormals && shape.hasNormals;
        for (int lane = 0; lane < 4; ++lane)
        {
            // A shape stores only the vertices it moves. The binary search needs them sorted by
            // index within the shape; a vertex that is not found is left as it is.
            const BlendShapeVertex* found = std::lower_bound(begin, end, indices[lane], [](const BlendShapeVertex& v, uint32_t index) { return v.index < index; });
            if (found == end || found->index != indices[lane])
                continue;
            // Adds to what the arrays hold, so the caller loads the base vertices first, and
            // several active shapes accumulate.
            positionX[lane] += found->vertex.x * entry.weight;
            positionY[lane] += found->vertex.y * entry.weight;
            positionZ[lane] += found->vertex.z * entry.weight;
            if (normals)
            {
                normalX[lane] += found->normal.x * entry.weight;
                normalY[lane] += found->normal.y * entry.weight;
                normalZ[lane] += found->normal.z * entry.weight;
            }
        }
    }
}
