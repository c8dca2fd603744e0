#pragma once
// The bounds update of mesh-like renderers: world matrix, mirroring bits, previous matrix and
// world box from a transform, written into the renderer's transform info and the scene's box
// array. The mesh renderer's kind runs it in jobs; the sprite and particle renderers share it.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Graphics/Renderer/RendererUpdateManager.h"

#include <cstdint>

class Renderer;
class Transform;
struct AABB;
struct TransformAccess;

// The transform type of a slot: its own scale kind combined up to the root (bit 2 by exclusive
// or, the others by or; bit 1 clears bit 0).
uint32_t CombinedTransformType(const TransformAccess& access);

// Writes the renderer's placement from access; the scene box too when the renderer has a
// handle and boxes is not null. updateCounter decides whether the previous matrix moves on.
void UpdateRendererBoundsFromTransform(Renderer& renderer, const TransformAccess& access, int32_t updateCounter, AABB* boxes);
// The same for geometry already in world space: a static batch whose root is not in memory.
void UpdateRendererBoundsInWorldSpace(Renderer& renderer, int32_t updateCounter, AABB* boxes);

// One bounds update's scene boxes (null while the scene is empty) and frame number, for kinds
// that need nothing else: the prepare and finish callbacks of their registration.
struct SceneBoundsUpdateData
{
    AABB* boxes;
    int32_t updateCounter;
};
RendererUpdateData CreateSceneBoundsUpdateData(void* context, MemLabelId label);
RendererUpdateData CreateSingleSceneBoundsUpdateData(void* context, Renderer& renderer, MemLabelId label);
void FinishSceneBoundsUpdate(RendererUpdateData& update, MemLabelId label);
