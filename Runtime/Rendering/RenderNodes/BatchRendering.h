#pragma once
// The batch renderer: draws a run of entries a render loop collected for one material pass,
// choosing for each stretch of the run the pass's instancing batcher, a static batch
// (consecutive pieces of one combined mesh in one draw of several ranges), a dynamic batch
// (small meshes transformed to world space on job threads and drawn once from the dynamic
// buffers), or one draw per entry through the node's own callback. Rendering thread.

#include "Runtime/Rendering/RenderNodes/RenderNode.h"

#include <cstdint>

class GfxDevice;
class InstancingBatcher;
class RenderNodeQueue;
class SharedMeshData;

struct BatchRenderSettings
{
    InstancingBatcher* instancing = nullptr; // the pass's, or null
    bool dynamicBatching = false;
};

// Bits 3-11 of the channel mask filled between its lowest and highest set bit there.
uint32_t FillBatchChannelMask(uint32_t channels);

// Whether a sub-mesh of vertexCount vertices may join a dynamic batch for the filled channels:
// at most 300 vertices and 900 attributes, vertex data kept in memory, base vertex 0.
bool CanBatchMesh(const SharedMeshData& mesh, uint32_t filledChannels, uint32_t vertexCount, uint32_t baseVertex);

void RenderBatch(GfxDevice& device, const RenderNodeQueue& nodes, const RenderNodeDrawEntry* entries, uint32_t count, const BatchRenderSettings& settings,
    uint32_t channels);
