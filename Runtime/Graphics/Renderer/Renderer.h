#pragma once
// Renderer: the component base of everything that draws (mesh, sprite, particle, line and trail
// renderers). It holds the material slots, the shadow, probe and lightmap settings, the sorting
// layer and order, the static-batch range and the custom shader properties, and keeps itself
// registered in the renderer scene while it is enabled and its game object is active.
//
//   Bounds ......... GetWorldBounds, GetWorldBoundsCopy, GetStaticBatchOrRootTransform
//   Scene .......... UpdateSceneRegistration, scene handle, became visible / invisible
//   Materials ...... slots, SetMaterialCount, per-slot custom properties
//   Sorting ........ layer and order, the sort key
//
// Main thread only, except the node-filling reads of BaseRenderer.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Serialize/SerializeDeclaration.h"
#include "Runtime/Utilities/dynamic_array.h"

class GameObject;
class LODGroup;
class Material;
class Transform;

class Renderer : public Component, public BaseRenderer
{
    TRELM_DECLARE_OBJECT_CLASS(Renderer, Component)
    TRELM_DECLARE_SERIALIZE(Renderer)
public:
    Renderer(MemLabelId label, RendererType type);
    // A renderer of no kind (row 0), for renderers the engine does not know.
    explicit Renderer(MemLabelId label) : Renderer(label, kRendererUnknown) {}

    // --- Bounds ---------------------------------------------------------------------------
    // Brought up to date through the renderer update manager first.
    virtual const TransformInfo& GetWorldBounds();
    // The transform the renderer draws with: its own, or for a static batch (whose vertices
    // are baked in world space) the batch root; null for a batch whose root is not loaded,
    // which draws with the identity matrix.
    virtual Transform* GetStaticBatchOrRootTransform();
    // World-space box.
    virtual AABB GetWorldBoundsCopy();
    AABB GetLocalBoundsCopy();
    // Tells the bounds update that the renderer's box changed; the second form first leaves
    // the static batch.
    void SetBoundsDirty();
    void ClearStaticBatchAndSetBoundsDirty();

    // --- Component ------------------------------------------------------------------------
    void Reset() override;
    void AwakeFromLoad(int mode) override;
    void CheckConsistency() override;
    void SupportedMessagesDidChange(uint32_t mask) override;
    void Deactivate(int operation) override;
    bool GetEnabled() const override { return m_Enabled != 0; }
    void SetEnabled(bool enabled) override;

    // --- Scene registration ---------------------------------------------------------------
    // Registered: enabled, owner-visible, on a game object active in the hierarchy. Joins or
    // leaves the renderer scene to match; a locked scene queues the join (handle stays -1).
    void UpdateSceneRegistration();
    bool IsInScene() const { return m_SceneHandle != -1; }
    int32_t GetSceneHandle() const { return m_SceneHandle; }
    // The scene moves nodes; it tells the renderer its new handle.
    void SetSceneHandle(int32_t handle) { m_SceneHandle = handle; }
    // The texture streaming manager's record of the renderer (-1: none).
    int32_t GetTextureStreamingIndex() const { return m_TextureStreamingIndex; }
    void SetTextureStreamingIndex(int32_t index) { m_TextureStreamingIndex = index; }
    // A second enable condition owned by the kind.
    void SetOwnerVisible(bool visible);
    // The LOD group that lists the renderer (null: none); the node's LOD fields follow.
    LODGroup* GetLODGroup() const { return m_LODGroup; }
    void SetLODGroup(LODGroup* group);
    // Sets flag bit 12, tells the event listeners, sends "OnBecameVisible".
    virtual void RendererBecameVisible();
    virtual void RendererBecameInvisible();

    // --- Materials ------------------------------------------------------------------------
    int32_t GetMaterialCount() const override { return int32_t(m_Materials.size()); }
    int32_t GetMaterialID(int32_t index) const override { return m_Materials[index].GetInstanceID(); }
    PPtr<Material> GetMaterial(int32_t index) const { return m_Materials[index]; }
    // Writes the slot and nothing else.
    virtual void SetMaterial(PPtr<Material> material, int32_t index);
    // Resizes the slots (and the per-slot sheets when there are any), clamps the static-batch
    // range, marks the bounds dirty. The same count: nothing.
    void SetMaterialCount(int32_t count);
    // A per-slot sheet (copied in; null drops it). Slots outside the count: nothing.
    void SetCustomPropertiesAt(int32_t slot, const ShaderPropertySheet* block);
    ShaderPropertySheet* GetCustomPropertiesAt(int32_t slot) const;
    // One entry per slot into out (GetMaterialCount() of them): the slot's sheet, else the
    // renderer-wide one, else null. Each sheet gets a reference.
    void FillCustomPropertiesEntries(RenderNodeCustomProperties* out) const;
    bool HasPerSlotCustomProperties() const { return m_SlotCustomProperties != nullptr && !m_SlotCustomProperties->empty(); }
    // Asks for what a render node's fill reads beyond the renderer's own words (the material
    // slots, the renderer-wide sheet), for fills that walk renderers
    // a few steps ahead of where they read. Any thread; changes nothing.
    void PrefetchNodeFillData() const;

    // --- Settings -------------------------------------------------------------------------
    int32_t GetLayer() const override;
    // The low 2 bits; copied to the node while registered.
    void SetShadowCastingMode(uint32_t mode);
    void SetReceiveShadows(bool receive);
    void SetMotionVectors(uint32_t mode);
    void SetLightProbeUsage(uint32_t usage);
    void SetReflectionProbeUsage(uint32_t usage);
    void SetDynamicOccludee(bool occludee);
    void SetLightmapIndex(uint16_t index) { m_LightmapIndex = index; }
    void SetLightmapIndexDynamic(uint16_t index) { m_LightmapIndexDynamic = index; }
    void SetRenderingLayerMask(uint32_t mask) { m_RenderingLayerMask = mask; }
    void SetRendererPriority(int32_t priority) { m_RendererPriority = priority; }
    void SetStaticBatchInfo(uint16_t firstSubMesh, uint16_t subMeshCount);
    PPtr<Transform> GetStaticBatchRoot() const { return m_StaticBatchRoot; }
    void SetStaticBatchRoot(PPtr<Transform> root) { m_StaticBatchRoot = root; }
    PPtr<Transform> GetProbeAnchor() const { return m_ProbeAnchor; }
    // A registered renderer moves its reference in the probe-anchor registry along.
    void SetProbeAnchor(PPtr<Transform> anchor);
    PPtr<GameObject> GetLightProbeVolumeOverride() const { return m_LightProbeVolumeOverride; }
    void SetLightProbeVolumeOverride(PPtr<GameObject> volume) { m_LightProbeVolumeOverride = volume; }
    // The cell where the next light-probe search starts (usage 3: the probe to sample). Written
    // by the renderer's own node fill only.
    int32_t* GetLightProbeCache() { return &m_LightProbeCache; }
    void SetLightProbeCache(int32_t cache) { m_LightProbeCache = cache; }

    // --- Sorting --------------------------------------------------------------------------
    // An ID the tag manager does not know logs an error and changes nothing.
    void SetSortingLayerID(int32_t id);
    int32_t GetSortingLayerID() const;
    core::string GetSortingLayerName() const;
    void SetSortingLayerName(const char* name);
    int16_t GetSortingLayer() const { return m_SortingLayer; }
    // The layer value (its position in the layer list), what sorting uses.
    void SetSortingLayer(int16_t value);
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int16_t order);
    virtual void UpdateSortingKey();

protected:
    ~Renderer() override;

    // The kind's hooks for joining and leaving the scene: the base holds a reference on the
    // probe anchor in the registry while the renderer is registered.
    virtual void RegisterProbeAnchor();
    virtual void UnregisterProbeAnchor();

public:
    // The type's start-up: the layer-change handler, the parent-hierarchy system and the
    // animation bindings; its clean-up undoes them.
    static void InitializeClass();
    static void CleanupClass();

private:
    static void OnLayersChanged(Object* receiver, int messageID, void* data);
    bool ShouldBeInScene() const;
    void AddToScene();
    void RemoveFromScene();
    // Node bit 28, the shadow bits, the occludee byte and the LOD fields from the renderer.
    void RefreshNode();
    bool WantsWillRenderObject() const;
    void ReleaseSlotCustomProperties();
    // Moves the registry reference to anchorID (0: none).
    void HoldProbeAnchor(int32_t anchorID);

    dynamic_array<PPtr<Material>> m_Materials;
    int32_t m_SceneHandle = -1;
    int32_t m_TextureStreamingIndex = -1;
    // Reference counted; null or empty, or one per slot. Made by the first per-slot sheet:
    // almost no renderer has one, and the array's words would be in every renderer.
    dynamic_array<ShaderPropertySheet*>* m_SlotCustomProperties = nullptr;
    PPtr<Transform> m_StaticBatchRoot;
    // The last light-probe tetrahedron found, the start of the next search.
    int32_t m_LightProbeCache = -1;
    PPtr<Transform> m_ProbeAnchor;
    // The anchor the registry holds a reference for on the renderer's behalf (0: none). A load
    // or a setter that changes m_ProbeAnchor moves it.
    int32_t m_HeldProbeAnchor = 0;
    PPtr<GameObject> m_LightProbeVolumeOverride;
    // m_Materials' storage while it has at most one slot (almost every renderer): a block of
    // its own would be a heap allocation a renderer. More slots move the array to the heap.
    PPtr<Material> m_FirstMaterialSlot;
    LODGroup* m_LODGroup = nullptr;
    uint8_t m_Enabled = 1;
    uint8_t m_OwnerVisible = 1;
    // As stored; run-time changes go through the layer value.
    int32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    int16_t m_SortingLayer = 0;
};

// The renderer's world box; the zero box for null.
AABB GetRendererWorldBounds(Renderer* renderer);

// The bounds of the game object's renderer (its first component in the Renderer range) in the
// local space of the transform the renderer draws with; true. The zero box and false when the
// game object has no renderer or the renderer's local box has zero extent.
bool GetRendererLocalBounds(GameObject& gameObject, AABB& out);
