#pragma once
// One-frame renderers without game objects: a draw request placed with its own matrix, box,
// material and layer, which culling and the render node conversion treat like any renderer
// (type 12, filled on the main thread through AddAsRenderNode). They live in an
// IntermediateRenderers list (the renderer scene's, or a camera's), which destroys them at its
// next clear. Main thread.
//
// MeshIntermediateRenderer draws one submesh of a mesh; its blocks come from a fixed-size pool
// that start-up creates and shut-down destroys, beside the pools of the two procedural kinds
// (not built: nothing takes blocks from them).

#include "Runtime/Graphics/Renderer/BaseRenderer.h"

#include <cstdint>

class MemoryPool;

enum IntermediateRendererPool
{
    kMeshIntermediateRendererPool,
    kProceduralIntermediateRendererPool,
    kProceduralIndirectIntermediateRendererPool,
};
// Null before start-up and after shut-down.
MemoryPool* GetIntermediateRendererPool(IntermediateRendererPool pool);

class IntermediateRenderer : public BaseRenderer
{
public:
    IntermediateRenderer();

    // A layer above 31 is stored as 0. A local box with a component that is not finite makes
    // both boxes the zero box at the origin.
    void Initialize(const Matrix4x4f& matrix, const AABB& localAABB, int32_t materialID, int32_t layer, uint32_t shadowCastingMode, uint32_t receiveShadows);

    // Holds sheet (a reference is added; null drops the current one).
    void SetPropertySheet(ShaderPropertySheet* sheet);
    // A sheet only this renderer holds, copied first when shared.
    ShaderPropertySheet& GetPropertySheetForWrite();

    int32_t GetLayer() const override { return m_Layer; }
    int32_t GetMaterialCount() const override { return 1; }
    int32_t GetMaterialID(int32_t) const override { return m_MaterialID; }
    // The placement, the sheet and the one material (the default one, queue -1, when the ID
    // names none); no draw functions: a kind sets its own after calling this. -1 when the
    // queue has no page left.
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeSource& source) override;

protected:
    int32_t m_MaterialID = 0;
    int32_t m_Layer = 0;
};

class MeshIntermediateRenderer : public IntermediateRenderer
{
public:
    // Null when the pool is gone (before start-up, after shut-down) or full.
    static MeshIntermediateRenderer* Create(const Matrix4x4f& matrix, int32_t meshID, int32_t subMesh, int32_t materialID, int32_t layer,
                                            uint32_t shadowCastingMode = 0, uint32_t receiveShadows = 0);

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

    // Nothing when the mesh is gone; else the base node drawn through the mesh node draw.
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeSource& source) override;

private:
    MeshIntermediateRenderer(int32_t meshID, int32_t subMesh);

    int32_t m_MeshID;
};
