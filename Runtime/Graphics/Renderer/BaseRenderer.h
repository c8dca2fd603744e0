#pragma once
// BaseRenderer: the drawing half of a renderer, the part culling and the render loops use
// without knowing the component: placement and bounds, lightmap placement, sorting, the flag
// word and the custom shader properties. Renderer (the component) embeds it; renderers that
// are not components can too.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

class Material;
class RenderNodeQueue;
class ShaderPropertySheet;
class SharedMaterialData;
class SharedObjectDeferredReferences;
class SharedObjectDeferredReleases;
struct RenderNodeSource;

// The material a fill last found in the object registry: a run of renderers mostly shares one,
// and each registry lookup counts its reader with two ordered atomic operations. For one fill,
// during which no material is made or destroyed.
struct MaterialLookup
{
    int32_t instanceID = 0;
    Material* material = nullptr;
};

// Renderer kinds: the row of the per-kind tables (bounds update, render node callbacks),
// carried in bits 0-5 of the flag word.
enum RendererType : uint32_t
{
    kRendererUnknown = 0,
    kRendererMesh = 1,
    kRendererSkinnedMesh = 2,
    kRendererSprite = 3,
    kRendererTilemap = 4,
    kRendererTrail = 5,
    kRendererLine = 6,
    kRendererParticleSystem = 7,
    kRendererBillboard = 8,
    kRendererSpriteMask = 9,
    kRendererSpriteShape = 10,
    kRendererVFX = 11,
    kRendererIntermediate = 12,
    kRendererBatchRendererGroup = 13,
    kRendererQuadTreeBatchedNode = 14,
    kRendererIntermediateInstancedBatched = 15,
    kRendererTypeCount = 16
};

// A renderer's placement, refreshed by its kind's bounds update and copied verbatim into
// render nodes.
struct TransformInfo
{
    Matrix4x4f worldMatrix;
    // Last frame's world matrix, for motion vectors.
    Matrix4x4f prevWorldMatrix;
    AABB worldAABB;
    AABB localAABB;
    // Bit 2: the transform mirrors (an odd number of negative scales up to the root).
    uint32_t transformType = 0;
    // The frame of the last update.
    int32_t updateFrame = -1;
};

// One material of a render node: its shared data with a reference held for the node, and its
// queue (-1: the shader's).
struct RenderNodeMaterial
{
    SharedMaterialData* sharedData;
    int32_t customRenderQueue;
};

// One per-material custom-property entry of a render node: the sheet (a reference held for
// the node, or null), its content hash shifted left by one, its layout hash.
struct RenderNodeCustomProperties
{
    ShaderPropertySheet* sheet;
    uint32_t hash;
    uint32_t layoutHash;
};

class BaseRenderer
{
public:
    // Flag word bits.
    static constexpr uint32_t kTypeMask = 0x3F;
    static constexpr uint32_t kCastShadowsShift = 6;
    static constexpr uint32_t kReceiveShadowsBit = 1u << 8;
    static constexpr uint32_t kHasLastPositionBit = 1u << 9;
    static constexpr uint32_t kMotionVectorsShift = 10;
    static constexpr uint32_t kVisibleBit = 1u << 12;
    static constexpr uint32_t kReflectionProbeShift = 13;
    static constexpr uint32_t kLightProbeShift = 15;
    static constexpr uint32_t kDynamicOccludeeBit = 1u << 18;
    static constexpr uint32_t kNoSortingGroup = 0xFFFFF;

    explicit BaseRenderer(RendererType type);
    virtual ~BaseRenderer();
    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;

    virtual int32_t GetLayer() const = 0;
    virtual int32_t GetMaterialCount() const = 0;
    // The slot's material instance ID (0 = none).
    virtual int32_t GetMaterialID(int32_t index) const = 0;
    // For renderer types without node fills of their own: writes the node at the source's
    // index and returns that index, or -1 when it wrote none.
    virtual int32_t AddAsRenderNode(RenderNodeQueue& /*queue*/, const RenderNodeSource& /*source*/) { return -1; }

    RendererType GetRendererType() const { return RendererType(m_RendererFlags & kTypeMask); }
    uint32_t GetFlags() const { return m_RendererFlags; }
    uint32_t GetShadowCastingMode() const { return (m_RendererFlags >> kCastShadowsShift) & 3; }
    bool GetReceiveShadows() const { return (m_RendererFlags & kReceiveShadowsBit) != 0; }
    uint32_t GetMotionVectors() const { return (m_RendererFlags >> kMotionVectorsShift) & 3; }
    bool IsVisibleInScene() const { return (m_RendererFlags & kVisibleBit) != 0; }
    uint32_t GetReflectionProbeUsage() const { return (m_RendererFlags >> kReflectionProbeShift) & 3; }
    uint32_t GetLightProbeUsage() const { return (m_RendererFlags >> kLightProbeShift) & 7; }
    bool GetDynamicOccludee() const { return (m_RendererFlags & kDynamicOccludeeBit) != 0; }

    // Sorting: the global key orders by layer value, then by order (unsigned compare).
    uint32_t GetSortKey() const { return m_SortKey; }
    static uint32_t ComputeSortKey(int16_t layerValue, int16_t order) { return (uint32_t(uint16_t(layerValue)) << 16 ^ 0x80000000u) | uint32_t(int32_t(order) + 32768); }
    // One sorting-group entry: bits 12-31 the group ID (0xFFFFF none), bits 0-11 the order.
    uint32_t GetSortingGroupID() const { return m_SortingGroupWord >> 12; }
    void SetSortingGroupID(uint32_t id) { m_SortingGroupWord = (id << 12) | (m_SortingGroupWord & 0xFFF); }
    uint32_t GetSortingGroupOrder() const { return m_SortingGroupWord & 0xFFF; }
    void SetSortingGroupOrder(uint32_t order) { m_SortingGroupWord = (m_SortingGroupWord & ~0xFFFu) | (order & 0xFFF); }
    uint64_t GetSortingPair() const { return uint64_t(m_SortKey) | uint64_t(m_SortingGroupWord) << 32; }
    void SetSortingPair(uint64_t pair) { m_SortKey = uint32_t(pair); m_SortingGroupWord = uint32_t(pair >> 32); }

    const TransformInfo& GetTransformInfo() const { return m_TransformInfo; }
    TransformInfo& GetWritableTransformInfo() { return m_TransformInfo; }
    uint16_t GetFirstSubMesh() const { return m_FirstSubMesh; }
    uint16_t GetSubMeshCount() const { return m_SubMeshCount; }
    uint16_t GetLightmapIndex() const { return m_LightmapIndex; }
    uint16_t GetLightmapIndexDynamic() const { return m_LightmapIndexDynamic; }
    // Scale (xy) and offset (zw) of the mesh's lightmap UVs in the baked and the realtime
    // lightmap; (1, 1, 0, 0) until set.
    const Vector4f& GetLightmapTilingOffset() const { return m_LightmapPlacement != nullptr ? m_LightmapPlacement->tilingOffset : kIdentityTilingOffset; }
    const Vector4f& GetLightmapTilingOffsetDynamic() const { return m_LightmapPlacement != nullptr ? m_LightmapPlacement->tilingOffsetDynamic : kIdentityTilingOffset; }
    // Main thread, with no job reading the renderer. A value other than the identity makes the
    // side record, which stays with the renderer from then on.
    void SetLightmapTilingOffset(const Vector4f& scaleOffset);
    void SetLightmapTilingOffsetDynamic(const Vector4f& scaleOffset);
    uint32_t GetRenderingLayerMask() const { return m_RenderingLayerMask; }
    int32_t GetRendererPriority() const { return m_RendererPriority; }

    // --- Materials of a render node ---------------------------------------------------------
    // True when every slot's material is in memory with its shared data built; an empty slot
    // does not count against it. Any thread.
    bool AreMaterialsLoaded() const;
    // The same, finding the slots' materials through lookup first.
    bool AreMaterialsLoaded(MaterialLookup& lookup) const;
    // Fills GetMaterialCount() entries from materials already in memory and shared data
    // already built (empty or missing slots take the fallback material's, queue -1); for
    // jobs, after AreMaterialsLoaded. Each entry holds a reference.
    void FillRenderNodeMaterials(RenderNodeMaterial* out) const;
    // The same with the references counted into references, added when it flushes (the job's
    // materials stay held by their owners until then).
    void FillRenderNodeMaterials(RenderNodeMaterial* out, SharedObjectDeferredReferences& references, MaterialLookup& lookup) const;
    // The same on the main thread: slots are loaded and shared data built when stale.
    void FillRenderNodeMaterialsWithCustomProps(RenderNodeMaterial* out) const;
    // Drops the references the entries hold.
    static void ReleaseRenderNodeMaterials(RenderNodeMaterial* entries, int32_t count);
    // The same, counted into releases.
    static void ReleaseRenderNodeMaterials(RenderNodeMaterial* entries, int32_t count, SharedObjectDeferredReleases& releases);

    // --- Custom properties ----------------------------------------------------------------
    ShaderPropertySheet* GetCustomProperties() const { return m_CustomProperties; }
    // Made empty on first use; a sheet held elsewhere too (other renderers through
    // ShareCustomProperties, a render node of a queue not yet cleared) is copied first, so the
    // writes that follow stay this renderer's.
    ShaderPropertySheet& GetOrCreateCustomProperties();
    // Holds pooled (a sheet of the current one's content that other renderers hold too) in
    // place of the current sheet. Main thread.
    void ShareCustomProperties(ShaderPropertySheet* pooled);
    // Copy on write for a sheet slot: the slot's sheet when this holder has the only
    // reference, else a private copy under label (the shared sheet loses one reference), else
    // a new empty sheet; the slot is updated.
    static ShaderPropertySheet& GetPropertySheetForWrite(ShaderPropertySheet*& slot, MemLabelId label);
    // Null drops the sheet; otherwise the block is copied in unless the sheet already holds
    // content with the same hash.
    void SetCustomProperties(const ShaderPropertySheet* block);
    // The single sheet's entry of a node: {sheet with a reference added (or null), content
    // hash << 1, layout hash}.
    static RenderNodeCustomProperties MakeCustomPropertiesEntry(ShaderPropertySheet* sheet);
    static void ReleaseCustomPropertiesEntries(RenderNodeCustomProperties* entries, int32_t count);

protected:
    TransformInfo m_TransformInfo;
    uint16_t m_FirstSubMesh = 0;
    // 0 = not statically batched.
    uint16_t m_SubMeshCount = 0;
    uint32_t m_SortKey = 0x80008000u;
    uint32_t m_SortingGroupWord = 0xFFFFF000u;
    uint16_t m_LightmapIndex = 0xFFFF;
    uint16_t m_LightmapIndexDynamic = 0xFFFF;
    uint32_t m_RendererFlags = 0;
    uint32_t m_RenderingLayerMask = 1;
    int32_t m_RendererPriority = 0;
    ShaderPropertySheet* m_CustomProperties = nullptr;

private:
    // Only lightmapped renderers have offsets other than the identity: the two vectors would
    // be 32 bytes in every renderer (every sprite).
    struct LightmapPlacement
    {
        Vector4f tilingOffset;
        Vector4f tilingOffsetDynamic;
    };
    static const Vector4f kIdentityTilingOffset;
    // The record, made with identity offsets when there is none; null when it cannot be made.
    LightmapPlacement* MakeLightmapPlacement();

    LightmapPlacement* m_LightmapPlacement = nullptr;
};
