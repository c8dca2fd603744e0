#pragma once
// RenderNode: the flat record one visible renderer becomes for one view. It holds everything
// the render loops need to draw it without touching the renderer again: placement, bounds,
// the renderer's sorting and lighting words, probe data, materials and custom properties, and
// the functions that draw and release it. Per-node side data lives in the queue's pages.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

class BaseRenderer;
class GfxDevice;
class InstancingBatcher;
class RenderNodePageBlock;
class RenderNodeQueue;
class ShaderPropertySheet;
struct LightProbeData;
struct RenderNodeMaterial;

// Draws the node alone for the applied pass, whose shader reads the channels of channelMask.
typedef void RenderNodeDrawFunction(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int32_t subsetIndex);
// One draw a render loop collected: the node and the sub-mesh it draws.
struct RenderNodeDrawEntry
{
    uint32_t nodeIndex;
    int32_t subMesh;
};

// A run of entries whose nodes share their draw functions and batching key, for the applied
// pass: instanced through the pass's batcher when it has one, else dynamically batched where
// allowed (static batches and single draws otherwise).
struct RenderNodeBatch
{
    const RenderNodeDrawEntry* entries;
    uint32_t count;
    InstancingBatcher* instancing;
    bool dynamicBatching;
};
typedef void RenderNodeBatchDrawFunction(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channelMask);
// Runs once per node when the queue is cleared.
typedef void RenderNodeCleanupFunction(RenderNodeQueue& queue, uint32_t nodeIndex);

enum RenderNodeKind : uint32_t
{
    kRenderNodeRenderer = 0,
    // Kind-specific data starts with the node's own bounds.
    kRenderNodeBoundsFirst = 1,
    kRenderNodeProjector = 2,
};

// Where an object samples light probes: a probe cell and its four corner weights, or (flag 0)
// one probe named by the index alone.
struct LightProbeCoordinates
{
    float weights[4];
    int32_t tetrahedronIndex;
    uint8_t isTetrahedron;
};

// drawFlags bit of the nodes that draw with their passes' procedural-instancing variants.
constexpr uint32_t kRenderNodeProceduralInstancing = 4;

struct RenderNode
{
    // Bit 0 of customPropertiesInfo: customProperties points at one entry per material.
    static constexpr uint32_t kCustomPropertiesArray = 1;

    // The words the main thread's walks read (the entries, the items, the order check, the
    // forward render job, the clear) come first, in the order the walks ask for them, so a walk
    // reads two or three lines of a node rather than five: the entries read the world box to
    // the sheet's hash, the order check the sub-mesh words to the lightmap words, the items the
    // lightmap words to the layer, the clear the material count to the cleanup function, the
    // render job the lightmap words to the batch draw function. What the jobs alone read (the
    // matrices, probe data) follows.
    AABB worldAABB;
    // The renderer's words, copied as they are.
    uint32_t sortKey;
    uint32_t sortingGroupWord;
    int32_t rendererPriority;
    // Non-zero on a particle renderer's node: the forward loop hands those to the particle
    // geometry of the pass.
    uint32_t particleValue;
    // Added to the node's sorting depth (a particle renderer's "m_SortingFudge"); 0 for others.
    float sortingFudge;
    uint16_t firstSubMesh;
    uint16_t subMeshCount;
    // A UI canvas batch's running number inside its canvas; 0 for every other renderer.
    uint16_t canvasBatchOrder;
    uint16_t lightmapIndex;
    uint16_t lightmapIndexDynamic;
    uint8_t lodMask;
    uint32_t rendererFlags;
    int32_t materialCount;
    // A ShaderPropertySheet, or RenderNodeCustomProperties[materialCount] (info bit 0).
    void* customProperties;
    RenderNodeMaterial* materials;
    // Without the array bit: the single sheet's content hash << 1 (0 without a sheet).
    uint32_t customPropertiesInfo;
    // The renderer's layer; a projector node holds its projector key here.
    uint32_t layer;
    // Batching ID of the drawn mesh or sprite; 0 by default.
    uint32_t assetID;
    // The single sheet's layout hash; 0 without a sheet and with an array.
    uint32_t customPropertiesExtra;
    // Per-kind record in the queue's pages (mesh references, sprite geometry).
    void* customData;
    RenderNodeCleanupFunction* cleanup;
    uint32_t transformType;
    float lodFade;
    // Bit 0: the node may batch with others; bit 2 (kRenderNodeProceduralInstancing): its draw
    // reads per-instance records of its own, through the pass's procedural-instancing variant.
    uint32_t drawFlags;
    uint32_t drawKey;
    uint32_t nodeKind;
    // [0..1] the light-probe proxy volume index as one 32-bit value, [2] the anchor's
    // reflection probe, [3] that probe's importance.
    uint16_t probeIndices[4];
    // Here rather than beside the other words: it fills the gap before the pointers.
    int32_t instanceID;
    RenderNodeDrawFunction* draw;
    RenderNodeBatchDrawFunction* batchDraw;

    Matrix4x4f worldMatrix;
    Matrix4x4f prevWorldMatrix;
    AABB localAABB;
    int32_t transformUpdateFrame;
    Vector4f lightmapST;
    Vector4f lightmapSTDynamic;
    uint32_t renderingLayerMask;
    AABB reflectionProbeBounds;
    LightProbeCoordinates lightProbeCoordinates;
    BaseRenderer* renderer;

    // Placement, bounds and the renderer's words; LOD fade, layer and renderer; per-node words
    // reset (no probes, no asset, no draw flags). The layer is the renderer's scene node's (its
    // game object's, kept current by layer changes), the one culling tested: reading it from
    // the game object was a cache miss per node.
    static void FillTransformAndBounds(const BaseRenderer& renderer, uint32_t layer, RenderNode& node, float lodFade);
    // The node's probe data: the reflection-probe sample box (at the anchor's position when the
    // renderer names one), the anchor's probe and its importance (none: no reflection probes),
    // the proxy-volume index over the first two probe words, and light-probe usage 2 without a
    // proxy volume turned into 1. Light-probe usages 1, 2 and 4 locate the box's centre among
    // the light probes' cells, starting from the renderer's cached cell and caching the one
    // found; usage 3 samples the probe the cache names. lightProbes null: no light probes.
    static void FillLightingData(int32_t probeAnchorID, int32_t* lightProbeCache, int32_t proxyVolumeIndex, const LightProbeData* lightProbes, RenderNode& node);
    // The proxy-volume index the fill stored (-1: none).
    static int32_t GetProxyVolumeIndex(const RenderNode& node);
    // One sheet (or none): the sheet with a reference, its hashes in the info words. Several:
    // count entries from pages, each holding a reference; null when no page is left.
    static bool FillCustomProperties(ShaderPropertySheet* const* sheets, int32_t count, RenderNodePageBlock& pages, RenderNode& node);
    // The node's sheet for the subset (ApplyCustomProperties' choice), or null.
    static const ShaderPropertySheet* CustomPropertiesFor(const RenderNode& node, int32_t subsetIndex);
    // Hands the next draw the node's sheet for the subset: with an array, entry subsetIndex -
    // firstSubMesh (none outside the array), else the single sheet. Nothing without a sheet.
    static void ApplyCustomProperties(GfxDevice& device, const RenderNode& node, int32_t subsetIndex);
};
// One a visible renderer of a view, in the frame's job memory: the words without gaps.
static_assert(sizeof(RenderNode) == 408, "the render node's words without gaps");
