#pragma once
// Render nodes of sprite renderers (row 3 of the renderer-type table). Each node carries a
// SpriteNodeData in the queue's pages: references to the mesh being drawn, so the frame keeps
// drawing it when the main thread replaces it meanwhile, and the tint, flips and mask
// interaction the draw applies while writing the vertices. The job fill hands renderers whose
// geometry still needs work or whose materials are not in memory back to the main thread.

#include "Runtime/2D/Masking/SpriteMaskInteraction.h"
#include "Runtime/Math/Color.h"

#include <cstdint>

class MeshBuffers;
class RenderNodeQueue;
class ShaderPropertySheet;
class SharedMeshData;
struct AABB;
struct RenderNodePrepareThreadContext;
struct Vector2f;

struct SpriteNodeData
{
    MeshBuffers* buffers;              // a reference held, or null before any upload
    SharedMeshData* sharedData;        // a reference held
    ColorRGBAf color;
    uint8_t flipX;
    uint8_t flipY;
    // Inside or outside masks select one of the two mask stencil states.
    SpriteMaskInteraction maskInteraction;
    ShaderPropertySheet* propertySheet; // a reference held, or null
};

// The node's batching kind (RenderNode::drawFlags) for sprites.
constexpr uint32_t kSpriteBatchingKind = 3;

// Row 3: the two prepare fills. Start-up, main thread, after the sprite renderer's class.
void RegisterSpriteRendererCallbacks();

void PrepareSpriteRenderNodes(RenderNodePrepareThreadContext& context);
void PrepareSpriteRenderNodesJob(RenderNodePrepareThreadContext& context);
// Drops the node data's references: shared data, buffers, property sheet.
void CleanupSpriteRenderNode(RenderNodeQueue& queue, uint32_t nodeIndex);

// A sized box (sliced, tiled) re-centred on the pivot, the pivot mirrored on flipped axes.
AABB MakePivotCentredBounds(const AABB& local, const Vector2f& pivot, bool flipX, bool flipY);
