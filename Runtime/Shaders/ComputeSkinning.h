#pragma once
// Skinning and blend shapes on the GPU through the built-in compute shaders
// ("Internal-Skinning.compute", "Internal-BlendShape.compute"), which the device's SkinOnGPU and
// ApplyBlendShapesOnGPU reach through the shader hooks. Buffers are compute buffers (their
// GfxBufferDesc::id names them to the kernels); layouts are the built-in shaders' (the data
// builder's ComputeSkinningShaders.cpp). Main thread.

#include <cstdint>

class ComputeShader;
class GfxBuffer;
class GfxDevice;

// The skinning kernel of a bone kind (1, 2, 4 or 255) and flags (bit 1 normals, bit 2 tangents).
int SkinningKernelIndex(int boneKind, uint32_t flags);
// The blend-shape kernel of the flags.
int BlendShapeKernelIndex(uint32_t flags);
// Thread groups of 64 vertices.
inline int ComputeSkinningGroups(int vertexCount) { return (vertexCount + 63) / 64; }

// One skinning dispatch with shader (flags other than bits 1 and 2 must be 1, else nothing).
void SkinWithComputeShader(ComputeShader& shader, GfxDevice& device, GfxBuffer* vertices, GfxBuffer* skin, GfxBuffer* bones, GfxBuffer* output, int vertexCount,
    int boneKind, uint32_t flags);
void ApplyBlendShapeWithComputeShader(ComputeShader& shader, GfxDevice& device, GfxBuffer* vertices, GfxBuffer* blendShapes, int firstVertex, int vertexCount,
    uint32_t flags, float weight);

// The shader hooks' entries: the built-in shader, found once by name (nothing, silently, while
// the resources have none).
void SkinOnGPUHook(GfxDevice& device, GfxBuffer* vertices, GfxBuffer* skin, GfxBuffer* bones, GfxBuffer* output, int vertexCount, int boneKind, uint32_t flags);
void ApplyBlendShapesOnGPUHook(GfxDevice& device, GfxBuffer* vertices, GfxBuffer* blendShapes, int firstVertex, int vertexCount, uint32_t flags, float weight);
