#pragma once
// ParticleSystemRenderer (class 199, renderer kind 7): how the particle system on the same game
// object is drawn. It holds the stored render settings (mode, sorting, size limits, stretching,
// alignment, pivot, flip, vertex streams, four meshes, mask interaction), the meshes resolved
// from them (listed among each mesh's users, strips converted to triangle lists), and the vertex
// layout and per-camera constants the geometry jobs read.
//
//   Settings ....... stored form (version 6) with the upgrades of older versions, the checks
//   Meshes ......... UpdateMeshList, ForgetMesh, GetMeshCount
//   Geometry ....... UpdateVertexLayout (ParticleRendererLayout.cpp), FillGeometryConstants
//                    (ParticleRendererConstants.cpp), PrepareMeshSet (ParticleRendererMeshSet.cpp),
//                    the instanced mesh path (ParticleRendererInstancing.cpp), the pass's draw data
//
// Main thread; the geometry jobs read a copy of the settings block.

#include "Modules/ParticleSystem/Renderer/ParticleRendererDrawData.h"
#include "Modules/ParticleSystem/Renderer/ParticleRendererSettings.h"
#include "Runtime/BaseClasses/DependentsList.h"
#include "Runtime/Graphics/Renderer/Renderer.h"

class ComputeBuffer;
class Mesh;
class ParticleSystem;
struct ParticleGeometryConstants;
struct ParticleMeshSet;
struct ParticleRenderPassContext;

// One resolved mesh: the link that lists the renderer among the mesh's users and, for a strip
// submesh, its triangles as a list of 32-bit indices (empty otherwise).
struct ParticleRendererMeshSlot
{
    explicit ParticleRendererMeshSlot(Object* owner, MemLabelId label) : link(owner), stripTriangles(label) {}
    DependentLink link;
    dynamic_array<uint32_t> stripTriangles;
};

class ParticleSystemRenderer : public Renderer
{
    TRELM_DECLARE_OBJECT_CLASS(ParticleSystemRenderer, Renderer)
    TRELM_DECLARE_SERIALIZE(ParticleSystemRenderer)
public:
    static constexpr int kClassID = 199;
    static constexpr int kStoredVersion = 6;

    explicit ParticleSystemRenderer(MemLabelId label);
    static void RegisterClass();
    // The mesh-destroyed handler, the render-node fills and bounds of kind 7 and the mask
    // stencil states' set-up (ParticleRenderNodes.h); CleanupClass undoes the last.
    static void InitializeClass();
    static void CleanupClass();
    // The node of a renderer filled without the table's fills (main thread).
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeSource& source) override;

    // --- Component ------------------------------------------------------------------------
    // The settings only (material slots untouched).
    void Reset() override;
    // The renderer's reset (one material slot), then the settings.
    void SendResetMessage() override;
    // At least two material slots (particles, trails), the meshes, the mask property.
    void AwakeFromLoad(int mode) override;
    // Min size at least 0, max size at least min, normal direction and flip in [0, 1].
    void CheckConsistency() override;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    // Slot 0 decides the layout (instancing depends on its shader): it goes stale.
    void SetMaterial(PPtr<Material> material, int32_t index) override;

    // Every setting to its default; the derived layout stale, the meshes dropped.
    void ResetSettings();
    const ParticleRendererSettings& GetSettings() const { return m_Settings; }
    // Writes mark the layout stale when they touch what it depends on: callers go through
    // the setters below or call InvalidateLayout.
    ParticleRendererSettings& GetWritableSettings() { return m_Settings; }
    void InvalidateLayout() { m_Settings.layout.hash = 0; }
    void SetRenderMode(uint16_t mode);
    // ids up to the end marker, at most 46 of them.
    void SetVertexStreams(const uint8_t* ids, size_t count);
    int32_t GetMaskInteraction() const { return m_MaskInteraction; }
    void SetMaskInteraction(int32_t interaction);

    // --- Meshes ---------------------------------------------------------------------------
    PPtr<Mesh> GetMeshReference(int index) const { return m_MeshReferences[index]; }
    void SetMeshReference(int index, PPtr<Mesh> mesh) { m_MeshReferences[index] = mesh; }
    // Rebuilds the resolved slots and the mesh bounds from the four references.
    void UpdateMeshList();
    // Clears every resolved slot holding the mesh (no compaction until UpdateMeshList).
    void ForgetMesh(Mesh& mesh);
    // References (all four) that resolve to a live mesh.
    int GetMeshCount() const;
    Mesh* GetResolvedMesh(int slot) const { return m_Settings.meshes[slot]; }
    const dynamic_array<uint32_t>& GetStripTriangles(int slot) const { return m_MeshSlots[slot].stripTriangles; }

    // --- System ---------------------------------------------------------------------------
    // "_MaskInteractionEnabled" in the renderer's own property block: 1 unless the mask
    // interaction is None.
    void UpdateMaskInteractionProperty();
    // The system's start (true) or stop (false): bounds first, the system's transform interest,
    // then the renderer's has-something-to-draw condition.
    void SetVisibleBySystem(bool hasParticles, ParticleSystem* system);
    // Refreshes the renderer's bounds entry now; nothing while it is not registered.
    void UpdateRendererBoundsNow();

    // --- Geometry -------------------------------------------------------------------------
    // Rebuilds the layout when stale or forced.
    void UpdateVertexLayout(bool force);
    // A job's per-camera constants and its copy of the settings (the shape module's alignment
    // to the direction turns the copy's alignment to Local).
    void FillGeometryConstants(ParticleSystem& system, const ParticleRenderPassContext& pass, ParticleGeometryConstants& constants,
                               ParticleRendererSettings& settings, bool shadowPass);
    // The meshes the system's particles copy this pass (references taken into set), the
    // triangle indices of each and the vertex and index totals of the particles that fit under
    // the device's index limit (the shortfall warned about). False when the copies need 32-bit
    // indices the device lacks. An instanced set (its flag set by the caller) takes
    // PrepareMeshInstancing instead, with the job's constants and settings copy.
    bool PrepareMeshSet(ParticleMeshSet& set, const ParticleSystem& system, const ParticleGeometryConstants& constants, ParticleRendererSettings& settings);
    // Mesh particles drawn as GPU instances: "m_EnableGPUInstancing", the device's instanced
    // draws and storage buffers, and a pass of material 0's active sub-shader with a
    // procedural-instancing variant.
    bool CanUseMeshInstancing() const;
    // The per-mesh particle counts, the instance record laid out from the active streams (its
    // stride in the set, the streams it carries as the copy's record size), the instance buffer
    // (kept while it holds the particles at that stride, else made again in steps of 32 records)
    // and the sheet's uv shift.
    void PrepareMeshInstancing(ParticleMeshSet& set, const ParticleSystem& system, const ParticleGeometryConstants& constants,
                               ParticleRendererSettings& settings);
    // The instance records' buffer of the last instanced pass; null before one.
    ComputeBuffer* GetMeshInstanceBuffer() const { return m_InstanceBuffer; }
    // What the last camera pass's geometry set-up left for the draw.
    const ParticleRendererDrawData& GetDrawData() const { return m_DrawData; }
    ParticleRendererDrawData& GetWritableDrawData() { return m_DrawData; }

protected:
    ~ParticleSystemRenderer() override;

private:
    static void OnMeshDestroyed(Object* receiver, int messageID, void* data);
    void ClearMeshSlot(int slot);
    // Ends the pending fill of the instance buffer, waits on a CPU fence (the render thread is
    // past every command that read it), then frees it.
    void ReleaseMeshInstanceBuffer();
    void ResolveMeshSlot(Mesh& mesh, int slot);

    ParticleRendererSettings m_Settings;
    PPtr<Mesh> m_MeshReferences[kParticleRendererMeshCount];
    int32_t m_MaskInteraction = kParticleMaskNone;
    ParticleRendererMeshSlot m_MeshSlots[kParticleRendererMeshCount];
    ParticleRendererDrawData m_DrawData;
    ComputeBuffer* m_InstanceBuffer = nullptr;
};
