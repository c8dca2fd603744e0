#pragma once
// SceneNode: one renderer's slot in the renderer scene, as culling and the render node
// conversion read it. The slot's index is the renderer's scene handle; its world box and
// visibility byte sit in parallel arrays of the scene.

#include "Runtime/Graphics/Renderer/BaseRenderer.h"

#include <cstdint>

struct SceneNode
{
    // Bits of lodWord.
    static constexpr uint32_t kLODGroupIndexMask = 0x0FFFFFFF;
    static constexpr uint32_t kWantsWillRenderObject = 1u << 28;
    static constexpr uint32_t kRemovedWhileLocked = 1u << 29;
    static constexpr uint32_t kShadowCastingShift = 30;
    static constexpr uint32_t kShadowCastingMask = 3u << kShadowCastingShift;

    // Null only in an empty static slot.
    BaseRenderer* renderer = nullptr;
    uint16_t layer = 0;
    // The renderer's type as the node was made (a renderer's type never changes), so that walks
    // over visible nodes sort them by type without reading each renderer; 0 where the maker did
    // not record it, and the renderer is read.
    uint16_t rendererType = 0;
    // The slot's index in the occlusion data's object table; -1 without one.
    int32_t occlusionIndex = -1;
    uint16_t lodDataIndex = 0;
    uint8_t lodMask = 0;
    uint8_t dynamicOccludee = 1;
    // Bits 0-27 the LOD group index (0 = none), then the bits above.
    uint32_t lodWord = 0;

    bool WantsWillRenderObject() const { return (lodWord & kWantsWillRenderObject) != 0; }
    bool IsRemovedWhileLocked() const { return (lodWord & kRemovedWhileLocked) != 0; }
    // Needs a renderer.
    uint32_t GetRendererType() const { return rendererType != 0 ? rendererType : uint32_t(renderer->GetRendererType()); }
};

// Bits of the scene's per-node visibility byte.
enum SceneVisibilityBits : uint8_t
{
    kSceneSeenThisFrame = 1,
    kSceneSeenLastFrame = 2,
    kSceneBecameVisibleSent = 4
};

// One culling pass's visible node indices of one renderer source, ascending.
struct VisibleIndexList
{
    int32_t* indices = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};
