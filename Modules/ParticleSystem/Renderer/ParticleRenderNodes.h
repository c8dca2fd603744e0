#pragma once
// Particle renderers in the render loop: their render nodes (renderer kind 7), the world bounds
// culling sees, the camera pass's geometry hand-over and the draws.
//
//   Nodes .......... PrepareParticleRenderNodes(Checked), the node data, the batch key
//                    (ParticleRenderNodes.cpp); the pass's geometry callback copies each
//                    renderer's fresh draw data into its node
//   Bounds ......... UpdateParticleRendererWorldBounds (ParticleRendererBounds.cpp)
//   Draws .......... billboards in chunks over the shared quad block, the mask stencil states
//                    (ParticleRenderNodeDraw.cpp)

#include "Modules/ParticleSystem/Renderer/ParticleRendererDrawData.h"
#include "Runtime/Rendering/RenderNodes/RenderNode.h"
#include "Runtime/Geometry/AABB.h"

#include <cstdint>

class DeviceStencilState;
class ParticleSystem;
class ParticleSystemRenderer;
class RenderNodePageBlock;
class RenderNodeQueue;
struct LightProbeData;
struct ParticleRenderPassContext;
struct RenderNodePrepareThreadContext;
struct RendererUpdateData;
struct TransformAccess;

// What a particle node carries: the renderer's draw data for the pass, and its render mode.
struct ParticleRenderNodeData
{
    ParticleRendererDrawData draw;
    int32_t renderMode = 0;
};

// A node's batching flags: 1 for billboards and 16-bit mesh copies, 0 for 32-bit mesh copies;
// instanced meshes 13 with 16-bit indices, 12 with 32-bit ones.
uint32_t ParticleBatchingFlags(int32_t renderMode, bool instanced, bool indices32);
// ((((hash * 33) ^ trailLighting) * 33 ^ spriteTexture) * 33) ^ spriteKey, 32-bit: nodes of one
// key draw in one batch, with the first node's vertex layout.
uint32_t ParticleRenderNodeBatchKey(uint32_t layoutHash, int32_t trailLighting, int32_t spriteTexture, int32_t spriteKey);

// Fills node from the renderer (materials taken from memory with their custom properties on
// the main thread); false when it draws nothing (render mode None or Mesh) or the pages ran out.
bool FillParticleRenderNode(ParticleSystemRenderer& renderer, uint32_t layer, float lodFade, bool sampleLightProbes, const LightProbeData* lightProbes, bool mainThread,
                            RenderNodePageBlock& pages, RenderNode& node);
// The render-node table's fills of kind 7: on the main thread, and on jobs (which hand back the
// renderers whose materials or vertex layout are not ready).
void PrepareParticleRenderNodes(RenderNodePrepareThreadContext& context);
void PrepareParticleRenderNodesChecked(RenderNodePrepareThreadContext& context);
// The pass's geometry for its particle nodes, then their draw data.
void ScheduleParticleNodeGeometry(RenderNodeQueue& queue, const uint32_t* nodes, int count, const ParticleRenderPassContext& pass);

// World and local boxes of a particle renderer at the transform's world matrix: the system's
// particle bounds (world space kept as they are; local ones through the simulation frame, with
// each axis scaled to the largest emitter scale for camera-facing quads); a zero box at the
// position without a system.
void ComputeParticleRendererBounds(const ParticleSystem* system, int32_t renderAlignment, const Matrix4x4f& world, AABB& worldBounds, AABB& localBounds);
// The renderer update manager's bounds callback of kind 7.
void UpdateParticleRendererWorldBounds(RendererUpdateData& update, int jobIndex, const TransformAccess* accesses, const uint64_t* masks, int count);
// Registers kind 7 with the renderer update manager.
void RegisterParticleRendererBounds();

// The draw callbacks by mask interaction (0 None, 1 inside, 2 outside; others draw as None).
// Part 0 of an entry is its particles, part 1 its system's trails (the renderer's second
// material). A batch draws every trail entry's strip in one non-indexed device draw of the
// pass's trail chunk, then every entry's billboards in one device draw, in chunks of at most
// 16,384 quads over the pass's shared quad block, each chunk with its own base vertex.
RenderNodeDrawFunction* GetParticleNodeDraw(int32_t maskInteraction);
RenderNodeBatchDrawFunction* GetParticleBatchDraw(int32_t maskInteraction);

// The stencil states of mask interaction 1 and 2 (0: none, drawn with the stencil as it is);
// made when graphics start and each time a device is made, forgotten when it goes.
void CreateParticleMaskStencilStates();
void ReleaseParticleMaskStencilStates();
const DeviceStencilState* GetParticleMaskStencilState(int32_t maskInteraction);
