#pragma once
// Which per-instance matrices a variant's "TrelmInstancing_PerDraw0" buffer carries. Instanced
// draws fill that buffer as an array of one structure per instance; the bits say which of the
// four matrix slots the structure holds, and bit 31 marks a layout they cannot fill.

#include <cstdint>

struct GpuConstantBuffer;

enum InstancingPerDrawBits : uint32_t
{
    kInstancingObjectToWorld = 1,
    kInstancingWorldToObject = 2,
    kInstancingPreviousMatrix = 4,
    kInstancingPreviousMatrixInverse = 8,
    kInstancingUnknownLayout = 0x80000000u,
};

// 0 (stride 0) for any other buffer; else the bits, with stride the structure's size.
uint32_t CheckInstancingPerDrawBuffer(const GpuConstantBuffer& buffer, int32_t& stride);
