/*
 * Renders a projector by drawing the objects inside its frustum again with the projector's
 * material. AddRenderNode tests the nodes already in the queue, records the indices of those
 * covered and fills one custom node with them and the projector's matrices. The render loop later
 * calls DrawNode, which replays the covered nodes, and ReleaseNode gives back the material
 * reference. Since covered nodes are kept as queue indices, they must be queued before the
 * projector is added and keep their positions until it has drawn.
 */
#include "Runtime/Rendering/Lights/Projector.h"

#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/DeviceMatrices.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeBatcher.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/SharedMaterialData.h"

#include <algorithm>
#include <cstring>

namespace ProjectorDetail
{
    // The node's custom data; the covered indices follow in the pages.
    struct NodeData
    {
        // Holds the reference taken in AddRenderNode, which ReleaseNode returns. The other members
        // need no release there.
        SharedMaterialData* material;
        ProjectorMatrices matrices;
        int32_t coveredCount;
        const int32_t* covered;
    };

    // Rounds up to the next multiple of 8: three indices take 12 bytes and ask for 16, while 16
    // stays 16.
    uint32_t PaddedTo8(size_t size) { return uint32_t((size + 7) & ~size_t(7)); }

    Matrix4x4f Scale(float x, float y, float z)
    {
        Matrix4x4f m;
        m.SetScale(Vector3f(x, y, z));
        return m;
    }

    Matrix4x4f Translate(float x, float y, float z)
    {
        Matrix4x4f m = Matrix4x4f::identity;
        m.SetTranslate(Vector3f(x, y, z));
        return m;
    }

    // Multiplies left to right, so the last factor in the list is the first one applied to a
    // point. That is why worldToLocal ends the lists in CalculateMatrices.
    Matrix4x4f Product(std::initializer_list<Matrix4x4f> factors)
    {
        Matrix4x4f result = Matrix4x4f::identity;
        for (const Matrix4x4f& factor : factors)
            MultiplyMatrices4x4(result, factor, result);
        return result;
    }

    // The identity with its first row (0, 0, 1, 0): x becomes the local depth.
    Matrix4x4f DepthToX()
    {
        Matrix4x4f m = Matrix4x4f::identity;
        m.Get(0, 0) = 0.0f;
        m.Get(0, 2) = 1.0f;
        return m;
    }

    Shader* ShaderOf(const SharedMaterialData* data)
    {
        return data != nullptr ? data->m_Shader : nullptr;
    }

    bool IgnoresProjectors(const SharedMaterialData* data)
    {
        const Shader* shader = ShaderOf(data);
        // A material without data, shader or shader implementation counts as one that accepts
        // projectors.
        return shader != nullptr && shader->GetShaderImpl() != nullptr && shader->GetShaderImpl()->ignoresProjectors;
    }
}

Matrix4x4f Projector::GetProjectionMatrix() const
{
    Matrix4x4f projection;
    // orthographicSize is half the height: size 10 with aspect ratio 2 covers -20 to 20 across and
    // -10 to 10 up.
    if (orthographic)
        projection.SetOrtho(-orthographicSize * aspectRatio, orthographicSize * aspectRatio, -orthographicSize, orthographicSize, nearClipPlane, farClipPlane);
    else
        projection.SetPerspective(fieldOfView, aspectRatio, nearClipPlane, farClipPlane);
    return projection;
}

ProjectorMatrices Projector::CalculateMatrices(Material& projectorMaterial) const
{
    using namespace ProjectorDetail;
    const Matrix4x4f projection = GetProjectionMatrix();
    ProjectorMatrices out;
    // Maps world space to texture coordinates. The z flip is there because the projection looks
    // down negative z while the projector looks along positive z. Halving x and y and then adding
    // 0.5 turns the range -1 to 1 into 0 to 1; as the offset is applied before the divide by w, it
    // scales with w and also holds for perspective.
    out.projector = Product({Translate(0.5f, 0.5f, 0.0f), projection, Scale(1, 1, -1), Scale(0.5f, 0.5f, 1), worldToLocal});
    // Puts depth divided by the far plane into x: with far at 100, a point 25 deep gives 0.25.
    out.distance = Product({DepthToX(), Scale(1.0f / farClipPlane, 1.0f / farClipPlane, 1.0f / farClipPlane), worldToLocal});
    const float range = 1.0f / (farClipPlane - nearClipPlane);
    // Puts the position between the clip planes into x, 0 at near and 1 at far. With near 10 and
    // far 110, a depth of 60 becomes (60 - 10) * 0.01 = 0.5. The two planes must differ.
    out.clip = Product({DepthToX(), Scale(range, range, range), Translate(-nearClipPlane, -nearClipPlane, -nearClipPlane), worldToLocal});
    // Keeps the plain projection without the texture offset, since the culling planes are
    // extracted from it. Including worldToLocal makes those planes world-space, matching the
    // nodes' bounds.
    out.frustum = Product({projection, Scale(1, 1, -1), worldToLocal});
    out.material = &projectorMaterial;
    out.subShaderIndex = 0;
    out.passCount = 0;
    if (const Shader* shader = projectorMaterial.GetShader(); shader != nullptr && shader->GetShaderImpl() != nullptr && !shader->GetShaderImpl()->subShaders.empty())
        out.passCount = int32_t(shader->GetShaderImpl()->subShaders[0]->passes.size());
    return out;
}

// Returns 1 when the slot at nodeIndex was filled and 0 when there is nothing to draw or an
// allocation failed. On 0 the slot has not been touched.
int Projector::AddRenderNode(uint32_t nodeIndex, const Projector& projector, RenderNodeQueue& queue, RenderNodePageBlock& pages)
{
    using namespace ProjectorDetail;
    Material* material = projector.material;
    if (material == nullptr)
        return 0;
    const RenderManager* manager = GetRenderManagerPtr();
    // The layer and scene masks apply only while a camera is current; without one the projector
    // goes straight to the frustum test.
    if (const Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr)
    {
        if ((camera->GetCullingMask() & (1u << (uint32_t(projector.layer) & 31))) == 0)
            return 0;
        if ((projector.sceneCullingMask & camera->GetSceneCullingMask()) == 0)
            return 0;
    }

    const ProjectorMatrices matrices = projector.CalculateMatrices(*material);
    Plane planes[6];
    ExtractProjectionPlanes(matrices.frustum, planes);
    const uint32_t nodeCount = queue.GetNodeCount();
    dynamic_array<int32_t> covered(kMemTempAlloc);
    for (uint32_t i = 0; i < nodeCount; ++i)
    {
        const RenderNode& node = queue.GetNode(i);
        // Masking the layer with 31 keeps the shift inside the 32-bit mask, as shifting by 32 or
        // more is undefined.
        if ((projector.ignoreLayers & (1u << (node.layer & 31))) == 0 && BoxPlanesVisible(node.worldAABB, planes, 6))
            covered.push_back(int32_t(i));
    }
    if (covered.empty())
        return 0;

    const uint32_t indexBytes = PaddedTo8(covered.size() * sizeof(int32_t));
    int32_t* indices = static_cast<int32_t*>(pages.Allocate(indexBytes));
    NodeData* data = indices != nullptr ? static_cast<NodeData*>(pages.Allocate(PaddedTo8(sizeof(NodeData)))) : nullptr;
    if (data == nullptr)
        return 0;
    // Acquired after both page allocations have succeeded, so none of the early returns has a
    // reference to give back.
    SharedMaterialData* shared = material->AcquireSharedMaterialData();
    if (shared == nullptr)
        return 0;
    std::memcpy(indices, covered.data(), covered.size() * sizeof(int32_t));
    *data = NodeData{shared, matrices, int32_t(covered.size()), indices};

    RenderNode& node = queue.GetNode(nodeIndex);
    // Clears the whole slot first, so fields not set below, such as the mesh and material counts,
    // read as zero. Anything the slot held before is dropped without cleanup.
    std::memset(static_cast<void*>(&node), 0, sizeof(node));
    node.nodeKind = kRenderNodeProjector;
    // The render loops run custom nodes by the queue in their layer word.
    node.layer = uint32_t(material->GetActualRenderQueue());
    node.customData = data;
    node.draw = &Projector::DrawNode;
    node.cleanup = &Projector::ReleaseNode;
    return 1;
}

void Projector::DrawNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t, int32_t)
{
    using namespace ProjectorDetail;
    if (!IsGfxDeviceValid())
        return;
    const NodeData& data = *static_cast<const NodeData*>(queue.GetNode(nodeIndex).customData);
    Shader* shader = ShaderOf(data.material);
    const ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
    if (impl == nullptr || impl->subShaders.empty())
        return;
    const SubShader& subShader = *impl->subShaders[0];
    // The pass count was stored when the node was added, while the shader is read again now. If 3
    // passes were stored and the subshader has 2, only 2 run.
    const int32_t passCount = std::min(data.matrices.passCount, int32_t(subShader.passes.size()));

    static const int projectorMatrix = BuiltinMatrixParamIndex("trelm_Projector");
    static const int distanceMatrix = BuiltinMatrixParamIndex("trelm_ProjectorDistance");
    static const int clipMatrix = BuiltinMatrixParamIndex("trelm_ProjectorClip");

    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    ShaderPassContext context;
    // Passes are applied to a local copy, starting from the default context.
    context.CopyFrom(GetDefaultPassContext());
    RenderNodeBatcher batcher(device, queue, false, false, true);
    for (int32_t c = 0; c < data.coveredCount; ++c)
    {
        const uint32_t coveredIndex = uint32_t(data.covered[c]);
        const RenderNode& covered = queue.GetNode(coveredIndex);
        Matrix4x4f value;
        // Including the object's world matrix lets the shader go from object space to projector
        // space in one multiply. The three matrices therefore have to be set anew for each covered
        // node, before its passes are applied.
        MultiplyMatrices4x4(data.matrices.projector, covered.worldMatrix, value);
        device.SetBuiltinMatrix(projectorMatrix, value);
        MultiplyMatrices4x4(data.matrices.distance, covered.worldMatrix, value);
        device.SetBuiltinMatrix(distanceMatrix, value);
        MultiplyMatrices4x4(data.matrices.clip, covered.worldMatrix, value);
        device.SetBuiltinMatrix(clipMatrix, value);
        device.SetWorldMatrixAndType(covered.worldMatrix, int(covered.transformType));
        for (int32_t p = 0; p < passCount; ++p)
        {
            if (!batcher.ApplyPass(context, *data.material, shader, *subShader.passes[p], false, covered.drawFlags))
                continue;
            for (int32_t slot = 0; slot < covered.materialCount; ++slot)
            {
                if (IgnoresProjectors(covered.materials[slot].sharedData))
                    continue;
                // Materials beyond the last sub-mesh draw that last one again: with slot 3, 2
                // sub-meshes and a first sub-mesh of 4, the result is min(3, 1) + 4 = 5. A count
                // of 0 skips the clamp and gives 3 + 4 = 7.
                const int32_t subMesh = (covered.subMeshCount != 0 ? std::min<int32_t>(slot, int32_t(covered.subMeshCount) - 1) : slot) + int32_t(covered.firstSubMesh);
                batcher.Add(RenderNodeBatcher::DrawEntry{coveredIndex, subMesh});
                // Flushed entry by entry, so each draw goes out while this node's matrices are
                // still the ones on the device.
                batcher.Flush();
            }
        }
    }
    // Ends the batcher's work before the view and world matrices that were current on entry are
    // put back.
    batcher.Finish();
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

void Projector::ReleaseNode(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    using namespace ProjectorDetail;
    // A node without custom data holds no material reference, so there is nothing to return.
    if (NodeData* data = static_cast<NodeData*>(queue.GetNode(nodeIndex).customData))
        queue.ReleaseNodeReference(data->material);
}
