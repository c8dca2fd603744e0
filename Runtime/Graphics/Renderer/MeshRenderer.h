#pragma once
// MeshRenderer: draws the mesh its game object's mesh filter names (renderer kind 1). It keeps
// the mesh and the optional "m_AdditionalVertexStreams" mesh resolved, listed among each mesh's
// users, derives its local box from the mesh (honouring the static-batch sub-mesh range), and
// its kind's bounds update computes the world matrix, the previous one and the world box in
// jobs. The render node fills of kind 1 belong to the culling side.
//
// Main thread, except the bounds-update job.

#include "Runtime/BaseClasses/DependentsList.h"
#include "Runtime/Graphics/Renderer/Renderer.h"

class Mesh;

class MeshRenderer : public Renderer
{
    TRELM_DECLARE_OBJECT_CLASS(MeshRenderer, Renderer)
    TRELM_DECLARE_SERIALIZE(MeshRenderer)
public:
    static constexpr int kClassID = 23;

    explicit MeshRenderer(MemLabelId label);
    static void RegisterClass();

    // Stores the reference (the mesh filter calls it) and re-resolves the cached meshes.
    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    PPtr<Mesh> GetAdditionalVertexStreams() const { return m_AdditionalVertexStreams; }
    void SetAdditionalVertexStreams(PPtr<Mesh> mesh);
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    Mesh* GetCachedAdditionalMesh() const { return m_CachedAdditionalMesh; }
    // The cached mesh's instance ID while statically batched, else 0.
    int32_t GetStaticBatchMeshID() const;

    // Follows the references: a changed mesh leaves the static batch; the user links follow
    // the cached meshes; then the local box.
    void UpdateCachedMesh();
    // From the cached mesh and the static-batch range; the zero box without a mesh.
    void UpdateLocalAABB();

    void AwakeFromLoad(int mode) override;
    void WillDestroyComponent() override;

    // Registered mesh renderers (they size the bounds update's deferred list).
    static int32_t GetRegisteredCount();

protected:
    ~MeshRenderer() override;
    void RegisterProbeAnchor() override;
    void UnregisterProbeAnchor() override;

private:
    static void InitializeClass();
    static void CleanupClass();
    static void OnMeshChanged(Object* receiver, int messageID, void* data);
    static void OnMeshDeleted(Object* receiver, int messageID, void* data);

    Mesh* m_CachedMesh = nullptr;
    Mesh* m_CachedAdditionalMesh = nullptr;
    DependentLink m_MeshUser;
    DependentLink m_AdditionalMeshUser;
    // Not stored with the renderer: the mesh filter hands it over.
    PPtr<Mesh> m_Mesh;
    PPtr<Mesh> m_AdditionalVertexStreams;
};
