#pragma once
// Vertex-stream kernels: transform interleaved vertex streams by one matrix and pack the result.
// Positions are xyz of M (x, y, z, 1) (no division by w); normals and tangents go through the
// upper 3x3 (no translation, no normalisation). Fused multiply-adds follow a fixed grouping,
// so every build gives the same bits. Re-entrant, no allocation, any thread.
//
// Streams: input elements `stride` bytes apart, end = begin + count * stride; a count of 0 does
// nothing. Reads and writes stay inside the count elements: nothing past the last input field
// is read, nothing past count * output size is written. The extra stream shares the stride;
// its first E bytes per element are copied behind the transformed fields.

#include <cstdint>

class Matrix4x4f;

// P: position (3 floats) in, position + E tail bytes out (12 + E bytes).
// PN: position then normal (6 floats) in, position, normal + E tail bytes out (24 + E bytes).
// extra is not read when E is 0.
typedef void (*TransformStreamKernel)(const void* begin, const void* end, const void* extra, const Matrix4x4f& matrix, void* output, int stride);

// Entry [h * 6 + E / 4]: h = 0 for P kernels, 1 for PN kernels; E in {0, 4, 8, 12, 16, 20}.
extern const TransformStreamKernel TransformStreamKernelTable[12];
inline int TransformStreamKernelIndex(bool withNormal, int extraBytes) { return (withNormal ? 6 : 0) + extraBytes / 4; }

// Sprite vertices: position (3 floats) then texture coordinate (2 floats), stride 20. Output:
//   P   position, colour, uv                                      (24 bytes)
//   PN  position, normal = -(column 2), colour, uv                (36 bytes)
//   PNT position, normal, tangent = (column 0, w = -1), colour, uv (52 bytes)
// color is the packed vertex colour, stored unchanged in every element. mirror (kSpriteMirrorX,
// kSpriteMirrorY) transforms as if matrix column 0 and/or 1 were negated, bit for bit, the
// tangent included.
constexpr uint32_t kSpriteMirrorX = 1;
constexpr uint32_t kSpriteMirrorY = 2;
void TransformSpriteStreamP(const void* begin, const void* end, const Matrix4x4f& matrix, void* output, uint32_t color, uint32_t mirror = 0);
void TransformSpriteStreamPN(const void* begin, const void* end, const Matrix4x4f& matrix, void* output, uint32_t color, uint32_t mirror = 0);
void TransformSpriteStreamPNT(const void* begin, const void* end, const Matrix4x4f& matrix, void* output, uint32_t color, uint32_t mirror = 0);
// One of the three above, as this processor runs it, for callers that transform many sprites
// (picked once instead of at every call).
typedef void (*SpriteStreamKernel)(const void* begin, const void* end, const Matrix4x4f& matrix, void* output, uint32_t color, uint32_t mirror);
SpriteStreamKernel GetSpriteStreamKernel(bool normal, bool tangent);
