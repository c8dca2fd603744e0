#pragma once
// CPU vertex kernels: transformed copies of vertices for batched drawing (TransformVertices)
// and blend-shape deltas added four vertices at a time for CPU skinning (ApplyBlendShapes).
// Re-entrant, any thread; nothing here allocates except ComputeActiveBlendShapes' output.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class Matrix4x4f;
struct BlendShapeData;

// TransformVertices flags; the high 32 bits carry the constant colour of kTransformConstantColor.
enum TransformVerticesFlags : uint64_t
{
    kTransformNormal = 0x1,                // source normal after the position; output it transformed
    kTransformTangent = 0x2,               // source tangent; output it transformed, w kept
    kTransformTangentAfterNormal = 0x4,    // with kTransformTangent alone: the tangent is at offset 24
    kTransformConstantNormal = 0x8,        // without kTransformNormal: output the transformed (0, 0, 1)
    kTransformConstantColor = 0x10,        // output the high 32 bits of the flags (4 bytes)
    kTransformZeroTail = 0x20,             // output 8 zero bytes after everything else
    kTransformConstantTangent = 0x40,      // without kTransformTangent: output the transformed (1, 0, 0, 1)
    kTransformInverseTransposeNormals = 0x80,
    kTransformNegateConstants = 0x100,     // negate the constant normal and the constant tangent's w
    kTransformMirrorX = 0x200,             // the matrix first scales x by -1
    kTransformMirrorY = 0x400,             // the matrix first scales y by -1
};

inline uint64_t TransformColorFlags(uint32_t packedColor) { return uint64_t(packedColor) << 32; }

// Writes vertexCount vertices densely into destination, each as: position (3 floats), normal
// (3), tangent (4), colour (4 bytes), extraBytes / 4 words from extra, 8 zero bytes — the
// parts the flags select. Source vertices are sourceStride bytes apart; extra ones extraStride
// apart (extra is not read when extraBytes is below 4). Nothing needs alignment.
void TransformVertices(void* destination, const Matrix4x4f& matrix, size_t vertexCount, const void* source, size_t sourceStride,
    const void* extra, size_t extraStride, size_t extraBytes, uint64_t flags);

// TransformVertices over interleaved vertices: the extra bytes of each vertex follow the fields
// the flags read (position, then the normal, then the tangent).
void TransformInterleavedVertices(void* destination, const Matrix4x4f& matrix, size_t vertexCount, const void* source, size_t stride, size_t extraBytes, uint64_t flags);

// The output bytes per vertex of TransformVertices with these flags and extra bytes.
size_t TransformedVertexSize(uint64_t flags, size_t extraBytes);

struct ActiveBlendShape
{
    uint32_t shape;
    float weight;
};

// What the skinned renderer evaluates: the mesh's blend shapes, one weight per channel
// (channelCount of them), the weight range and whether normals move too.
struct BlendShapeEvaluation
{
    const BlendShapeData* data = nullptr;
    const float* weights = nullptr;
    uint32_t channelCount = 0;
    float minimum = 0.0f;
    float maximum = 1.0f;
    bool applyToNormals = false;
};

// The shapes the channel weights switch on, with their weights (cleared first). Channels
// whose frames lie outside the stored shapes or full weights are skipped.
void ComputeActiveBlendShapes(dynamic_array<ActiveBlendShape>& output, const BlendShapeData& data, uint32_t channelCount,
    const float* weights, float minimum, float maximum);

// Adds the active shapes' deltas to four vertices (mesh indices in indices) whose positions
// and normals are given as structure-of-arrays x[4], y[4], z[4]. Tangents do not move.
void ApplyBlendShapes(const BlendShapeEvaluation& input, const dynamic_array<ActiveBlendShape>& active, const uint32_t indices[4],
    float* positionX, float* positionY, float* positionZ, float* normalX, float* normalY, float* normalZ);
