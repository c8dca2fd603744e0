#pragma once
// Internal: the two builds of the vertex-stream kernels behind the public entries. The SIMD
// build needs the processor's FMA instructions; the scalar build uses std::fmaf and gives the
// same bits. Tests and benchmarks reach both through here.

#include "Runtime/Math/Simd/VertexStreamKernels.h"

struct VertexStreamKernelSet
{
    TransformStreamKernel table[12];
    void (*spriteP)(const void*, const void*, const Matrix4x4f&, void*, uint32_t, uint32_t);
    void (*spritePN)(const void*, const void*, const Matrix4x4f&, void*, uint32_t, uint32_t);
    void (*spritePNT)(const void*, const void*, const Matrix4x4f&, void*, uint32_t, uint32_t);
};

extern const VertexStreamKernelSet kVertexStreamKernelsSimd;
extern const VertexStreamKernelSet kVertexStreamKernelsScalar;
// True when this processor runs the SIMD build (decided once, at load).
bool VertexStreamKernelsUseSimd();
