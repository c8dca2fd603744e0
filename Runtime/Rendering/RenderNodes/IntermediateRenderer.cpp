/*
 * Builds renderers for single draw requests and turns them into render nodes. A mesh request
 * starts in Create, which takes a block from a pool, looks up the mesh for its bounds and lets
 * Initialize store placement, flags and boxes. At conversion the derived AddAsRenderNode looks the
 * mesh up again, has the base fill the common part of the node, then attaches the mesh data and
 * draw functions. The pools are globals set at start-up and nulled at shut-down, so allocation
 * tests for null first. Mesh and material are held as instance IDs, so either may vanish between
 * the request and its rendering.
 */
#include "Runtime/Rendering/RenderNodes/IntermediateRenderer.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Rendering/RenderNodes/MeshNode.h"
#include "Runtime/Rendering/RenderNodes/RenderNodePreparation.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderingData.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <cmath>
#include <new>

namespace IntermediateRendererDetail
{
    constexpr float kTransformTypeTolerance = 0.00001f;
    constexpr int kPoolChunkSize = 32 * 1024;
    // Flag word bits 6-12: shadow casting, receive shadows, the last-position and motion bits,
    // visible.
    constexpr uint32_t kInitializedFlagBits = 0x1FC0;
    // Node flag bits 13-17: reflection and light probe usage.
    constexpr uint32_t kProbeUsageBits = 0x3E000;

    MemoryPool* s_MeshPool = nullptr;
    // The procedural kinds are not built (no immediate procedural draw reaches them): their
    // pools stand ready, with a mesh kind's block.
    MemoryPool* s_ProceduralPool = nullptr;
    MemoryPool* s_ProceduralIndirectPool = nullptr;

    // The pool's address is the template argument, so each pool gets its own function with the
    // plain void(void*) signature that the registration takes. Nulling the pointer afterwards is
    // what operator new, operator delete and GetIntermediateRendererPool rely on.
    template<MemoryPool** kPool>
    void DestroyPool(void*)
    {
        TRELM_DELETE(*kPool, kMemRenderer);
        *kPool = nullptr;
    }

    MemoryPool* NewPool(const char* name)
    {
        return TRELM_NEW(MemoryPool, kMemRenderer)(kMemRenderer, false, name, int(sizeof(MeshIntermediateRenderer)), kPoolChunkSize);
    }

    // Before the renderer scene and after it: its list destroys what it still holds at its own
    // shut-down.
    RegisterRuntimeInitializeAndCleanup s_MeshPoolNode([](void*) { s_MeshPool = NewPool("MeshIntermediateRenderer"); }, &DestroyPool<&s_MeshPool>, -1);
    RegisterRuntimeInitializeAndCleanup s_ProceduralPoolNode([](void*) { s_ProceduralPool = NewPool("ProceduralIntermediateRenderer"); },
                                                             &DestroyPool<&s_ProceduralPool>, -1);
    RegisterRuntimeInitializeAndCleanup s_ProceduralIndirectPoolNode(
        [](void*) { s_ProceduralIndirectPool = NewPool("ProceduralIndirectIntermediateRenderer"); }, &DestroyPool<&s_ProceduralIndirectPool>, -1);

    // Centre and extent are both tested, since either can be bad alone: a zero centre with an
    // infinite extent fails, and so does a NaN centre with a unit extent.
    bool IsFiniteAABB(const AABB& box)
    {
        return IsFinite(box.GetCenter()) && IsFinite(box.GetExtent());
    }

    Mesh* FindMesh(int32_t meshID)
    {
        return PPtr<Mesh>(meshID).Get();
    }
}

MemoryPool* GetIntermediateRendererPool(IntermediateRendererPool pool)
{
    using namespace IntermediateRendererDetail;
    switch (pool)
    {
        case kMeshIntermediateRendererPool: return s_MeshPool;
        case kProceduralIntermediateRendererPool: return s_ProceduralPool;
        case kProceduralIndirectIntermediateRendererPool: return s_ProceduralIndirectPool;
    }
    return nullptr;
}

IntermediateRenderer::IntermediateRenderer() : BaseRenderer(kRendererIntermediate) {}

// May run again on the same renderer: it overwrites the earlier values and leaves flag bits
// outside the cleared mask and the property sheet as they were.
void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localAABB, int32_t materialID, int32_t layer, uint32_t shadowCastingMode, uint32_t receiveShadows)
{
    using namespace IntermediateRendererDetail;
    m_MaterialID = materialID;
    // The argument is signed, so both ends are checked: 31 is kept, while 40 and -1 become 0.
    m_Layer = layer >= 0 && layer <= 31 ? layer : 0;
    m_RendererFlags = (m_RendererFlags & ~kInitializedFlagBits) | ((shadowCastingMode & 3u) << kCastShadowsShift) | ((receiveShadows & 0xFFu) << 8) | kVisibleBit;
    TransformInfo& info = m_TransformInfo;
    info.worldMatrix = matrix;
    info.transformType = uint32_t(matrix.ClassifyScale(kTransformTypeTolerance));
    if (IsFiniteAABB(localAABB))
    {
        info.localAABB = localAABB;
        // The world box encloses the transformed local box. With a uniform scale of 2 and a
        // translation of 3 in x, centre (0,1,0) and extent (1,1,1) give centre (3,2,0) and extent
        // (2,2,2).
        TransformBoxAbs(localAABB, matrix, info.worldAABB);
    }
    else
    {
        // The matrix is kept but not applied to the box, so a renderer placed at x = 500 with such
        // a box is culled as if it were at the origin.
        info.localAABB = AABB();
        info.worldAABB = AABB();
    }
}

void IntermediateRenderer::SetPropertySheet(ShaderPropertySheet* sheet)
{
    // The new reference is taken before the old one is dropped. Setting the sheet already held
    // would otherwise destroy it when this renderer has the last reference.
    if (sheet != nullptr)
        sheet->AddRef();
    SharedObject::Release(m_CustomProperties);
    m_CustomProperties = sheet;
}

ShaderPropertySheet& IntermediateRenderer::GetPropertySheetForWrite()
{
    return BaseRenderer::GetPropertySheetForWrite(m_CustomProperties, kMemShader);
}

int32_t IntermediateRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeSource& source)
{
    using namespace IntermediateRendererDetail;
    // Taken first: a refused page leaves no reference behind.
    RenderNodeMaterial* materials = static_cast<RenderNodeMaterial*>(source.pages->Allocate(uint32_t(sizeof(RenderNodeMaterial))));
    if (materials == nullptr)
        return -1;
    RenderNode& node = queue.GetNode(uint32_t(source.nodeIndex));
    RenderNode::FillTransformAndBounds(*this, uint32_t(m_Layer), node, source.lodFade);
    // The fill takes an array of sheets, so a local pointer serves as an array of one. A null
    // sheet leaves the node without custom properties.
    ShaderPropertySheet* sheet = m_CustomProperties;
    RenderNode::FillCustomProperties(&sheet, 1, *source.pages, node);
    node.lodMask = 0;
    node.instanceID = 0;
    // An intermediate renderer uses no reflection or light probes, so the usage bits that came
    // with the renderer's flags are cleared and the indices get 0xFFFF.
    node.rendererFlags &= ~kProbeUsageBits;
    node.probeIndices[0] = 0xFFFF;
    node.probeIndices[2] = 0xFFFF;
    FillRenderNodeMaterialsWithCustomProps(materials);
    node.materials = materials;
    node.materialCount = 1;
    node.customData = nullptr;
    // Left null for the derived kind, which must set its own functions after this call; anything
    // it set earlier would be lost here.
    node.draw = nullptr;
    node.batchDraw = nullptr;
    node.cleanup = nullptr;
    node.drawFlags = 0;
    node.drawKey = 0;
    return source.nodeIndex;
}

MeshIntermediateRenderer::MeshIntermediateRenderer(int32_t meshID, int32_t subMesh) : m_MeshID(meshID)
{
    m_FirstSubMesh = uint16_t(subMesh);
    // One submesh: the render loop draws the first for the one material.
    m_SubMeshCount = 1;
}

MeshIntermediateRenderer* MeshIntermediateRenderer::Create(const Matrix4x4f& matrix, int32_t meshID, int32_t subMesh, int32_t materialID, int32_t layer,
                                                           uint32_t shadowCastingMode, uint32_t receiveShadows)
{
    using namespace IntermediateRendererDetail;
    // The index is stored in 16 bits. Without the range check 70000 would wrap to submesh 4464;
    // here it falls back to 0.
    MeshIntermediateRenderer* renderer = new MeshIntermediateRenderer(meshID, subMesh < 0 || subMesh > 0xFFFF ? 0 : subMesh);
    // This test works because operator new is noexcept: when it returns null, the new expression
    // skips the constructor and yields null.
    if (renderer == nullptr)
        return nullptr;
    const Mesh* mesh = FindMesh(meshID);
    // A missing mesh still gives a renderer, with an empty box; AddAsRenderNode decides later
    // whether there is anything to draw.
    renderer->Initialize(matrix, mesh != nullptr ? mesh->GetBounds() : AABB(), materialID, layer, shadowCastingMode, receiveShadows);
    return renderer;
}

void* MeshIntermediateRenderer::operator new(size_t size) noexcept
{
    using namespace IntermediateRendererDetail;
    return s_MeshPool != nullptr ? s_MeshPool->Allocate(size) : nullptr;
}

// Also reached by a delete through a base pointer, because the base destructor is virtual. Once
// the pool is gone the call does nothing.
void MeshIntermediateRenderer::operator delete(void* block)
{
    using namespace IntermediateRendererDetail;
    if (s_MeshPool != nullptr)
        s_MeshPool->Deallocate(block);
}

int32_t MeshIntermediateRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeSource& source)
{
    using namespace IntermediateRendererDetail;
    Mesh* mesh = FindMesh(m_MeshID);
    if (mesh == nullptr)
        return -1;
    // Allocated before the base fills the node, so running out of pages here returns while the
    // node is still untouched.
    void* meshData = source.pages->Allocate(uint32_t(sizeof(MeshRenderingData)));
    if (meshData == nullptr)
        return -1;
    // Pending vertex or index changes are uploaded before Init reads the mesh below.
    if ((mesh->GetFlags() & (Mesh::kVertexDataDirty | Mesh::kIndexDataDirty)) != 0)
        mesh->CreateMesh();
    const int32_t index = IntermediateRenderer::AddAsRenderNode(queue, source);
    if (index < 0)
        return index;
    RenderNode& node = queue.GetNode(uint32_t(index));
    // Constructed only once the base has succeeded. Init adds a reference to the shared mesh data,
    // which the cleanup function set below gives back.
    MeshRenderingData* data = new (meshData) MeshRenderingData();
    MeshRenderingData::Init(*data, *mesh, nullptr);
    node.customData = data;
    node.assetID = mesh->GetMeshID();
    node.draw = MeshNode::Draw;
    node.cleanup = MeshNode::Cleanup;
    return index;
}
