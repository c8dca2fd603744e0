#pragma once
// Where the last geometry preparation of a line or trail renderer put its vertices: the pass's
// geometry-job slot (-1: none scheduled), the pass's vertex chunk, this renderer's byte offset
// in it and whether the vertices carry normals and tangents (52-byte vertices, else 24).

#include "Runtime/GfxDevice/DynamicBufferChunk.h"

#include <cstdint>

struct GeometryJobDrawRecord
{
    int32_t geometryJob = -1;
    DynamicBufferChunk vertices;
    uint32_t vertexOffset = 0;
    uint8_t lightingData = 0;
};

// The two vertex sizes the line builder writes.
constexpr uint32_t kLineVertexStride = 24;
constexpr uint32_t kLineVertexLitStride = 52;
// The most vertex bytes one line or trail may ask a pass for (100 MiB).
constexpr uint64_t kMaxLineVertexBytes = 104857600;
inline bool LineGeometryFits(uint64_t vertexCount, uint32_t stride) { return vertexCount * stride <= kMaxLineVertexBytes; }
