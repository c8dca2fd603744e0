#pragma once
// Drawing runs of sprite nodes: small compatible sprites share one draw whose geometry a job
// writes into the dynamic buffers (DrawSpriteBatches); the others are drawn one by one. The
// nodes' meshes stay referenced until the draws that waited for the jobs are issued. Render
// loop thread.

#include <cstdint>

class RenderNodeQueue;
struct RenderNodeBatch;

// The nodes (all batchable) in groups of up to 88 blocks: per group one job and one draw.
void DrawSpriteBatches(const RenderNodeQueue& queue, const uint32_t* nodeIndices, uint32_t count, uint32_t channelMask);
// The nodes' batch draw: the run through DrawSpriteRenderNodes while dynamic batching is on,
// else each node alone with its own placement.
void DrawSpriteRenderNodeBatch(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channelMask);
// A run of sprite nodes drawn batched: the first
// node's textures and properties and neutral colour and flip for the run, then each run of
// batchable nodes through DrawSpriteBatches under its mask interaction's stencil state and each
// other node alone.
void DrawSpriteRenderNodes(const RenderNodeQueue& queue, const uint32_t* nodeIndices, int32_t count, uint32_t channelMask, int32_t subsetIndex);
