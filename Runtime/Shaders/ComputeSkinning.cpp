/*
 * Runs skinning and blend shapes as compute dispatches: each hook finds its built-in shader by
 * name, then passes it on with the buffers to a function that picks a kernel from the flags, sets
 * the values and buffers, and dispatches. The property names are shared by both paths and built
 * once. Each hook caches only the shader's instance ID, never a pointer, so a destroyed shader is
 * looked up again. Requests with unsuitable flags or counts end before any device call.
 */
#include "Runtime/Shaders/ComputeSkinning.h"

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/ComputeShader.h"

namespace
{
    ProfilerMarker s_SkinningMarker(0, "ComputeSkinningDispatch");

    struct PropertyIDs
    {
        FastPropertyName inMatrices, inVertices, inSkin, outVertices, vertCount;
        FastPropertyName inOutMeshVertices, inBlendShapeVertices, firstVert, weight;
        PropertyIDs()
        {
            inMatrices.Init("inMatrices");
            inVertices.Init("inVertices");
            inSkin.Init("inSkin");
            outVertices.Init("outVertices");
            vertCount.Init("g_VertCount");
            inOutMeshVertices.Init("inOutMeshVertices");
            inBlendShapeVertices.Init("inBlendShapeVertices");
            firstVert.Init("g_FirstVert");
            weight.Init("g_Weight");
        }
    };

    const PropertyIDs& IDs()
    {
        // Built on the first dispatch and reused afterwards, so the names are resolved once rather
        // than per call.
        static const PropertyIDs ids;
        return ids;
    }

    // A missing buffer becomes ID 0, so the callers can bind without testing for null.
    ComputeBufferID IDOf(const GfxBuffer* buffer) { return buffer != nullptr ? buffer->GetDesc().id : 0; }

    // The built-in shader of the name: its instance once found, checked through the registry
    // at every use (the object may have gone).
    ComputeShader* FindBuiltin(int32_t& instanceID, const char* name)
    {
        if (instanceID != 0)
            if (ComputeShader* shader = dynamic_cast<ComputeShader*>(Object::IDToPointer(instanceID)))
                return shader;
        // Returning here leaves the cached ID as it was, so a call made too early does not stop a
        // later one from finding the shader.
        if (!AreBuiltinResourcesInitialized())
            return nullptr;
        BuiltinResourceManager& resources = GetBuiltinResourceManager();
        // Asking for the ID first lets an absent shader end quietly, before the resource itself is
        // requested.
        if (resources.GetResourceInstanceID(ComputeShader::GetTypeStatic(), name) == 0)
            return nullptr;
        ComputeShader* shader = dynamic_cast<ComputeShader*>(resources.GetResource(ComputeShader::GetTypeStatic(), name));
        instanceID = shader != nullptr ? shader->GetInstanceID() : 0;
        return shader;
    }
}

int SkinningKernelIndex(int boneKind, uint32_t flags)
{
    // Bone kinds 1, 2 and 4 start at kernels 4, 8 and 12, and any other kind, such as 255, at 0.
    // The two flag bits then choose within the group of four: kind 4 with flags 7 gives 12 | 3 =
    // 15.
    const int base = boneKind == 1 ? 4 : (boneKind == 2 ? 8 : (boneKind == 4 ? 12 : 0));
    return base | int((flags >> 1) & 3u);
}

int BlendShapeKernelIndex(uint32_t flags)
{
    // Flags 1, 3 and 7 give kernels 0, 1 and 2; flags 5, with bit 2 but not bit 1, also give 0.
    return (flags & 6u) == 6u ? 2 : int((flags >> 1) & 1u);
}

void SkinWithComputeShader(ComputeShader& shader, GfxDevice& device, GfxBuffer* vertices, GfxBuffer* skin, GfxBuffer* bones, GfxBuffer* output, int vertexCount,
    int boneKind, uint32_t flags)
{
    // Only flags 1, 3, 5 and 7 pass. The return comes before the debug group is pushed, which
    // keeps push and pop balanced.
    if ((flags & ~6u) != 1u || vertexCount <= 0)
        return;
    const int kernel = SkinningKernelIndex(boneKind, flags);
    const PropertyIDs& ids = IDs();
    device.PushDebugGroup(&s_SkinningMarker);
    const uint32_t count = uint32_t(vertexCount);
    // The exact count goes along because the dispatch is rounded up to whole groups: 65 vertices
    // run as 2 groups, or 128 slots.
    shader.SetValue(ids.vertCount.index, &count, sizeof(count));
    shader.SetBuffer(kernel, ids.inMatrices.index, IDOf(bones));
    shader.SetBuffer(kernel, ids.inVertices.index, IDOf(vertices));
    shader.SetBuffer(kernel, ids.inSkin.index, IDOf(skin));
    shader.SetBuffer(kernel, ids.outVertices.index, IDOf(output));
    shader.Dispatch(kernel, ComputeSkinningGroups(vertexCount), 1, 1);
    device.PopDebugGroup(&s_SkinningMarker);
}

void ApplyBlendShapeWithComputeShader(ComputeShader& shader, GfxDevice& device, GfxBuffer* vertices, GfxBuffer* blendShapes, int firstVertex, int vertexCount,
    uint32_t flags, float weight)
{
    if ((flags & ~6u) != 1u || vertexCount <= 0 || firstVertex < 0)
        return;
    const int kernel = BlendShapeKernelIndex(flags);
    const PropertyIDs& ids = IDs();
    device.PushDebugGroup(&s_SkinningMarker);
    const uint32_t first = uint32_t(firstVertex), count = uint32_t(vertexCount);
    // The dispatch itself carries no starting offset, so the first vertex reaches the kernel as a
    // value.
    shader.SetValue(ids.firstVert.index, &first, sizeof(first));
    shader.SetValue(ids.vertCount.index, &count, sizeof(count));
    shader.SetValue(ids.weight.index, &weight, sizeof(weight));
    shader.SetBuffer(kernel, ids.inOutMeshVertices.index, IDOf(vertices));
    shader.SetBuffer(kernel, ids.inBlendShapeVertices.index, IDOf(blendShapes));
    shader.Dispatch(kernel, ComputeSkinningGroups(vertexCount), 1, 1);
    device.PopDebugGroup(&s_SkinningMarker);
}

void SkinOnGPUHook(GfxDevice& device, GfxBuffer* vertices, GfxBuffer* skin, GfxBuffer* bones, GfxBuffer* output, int vertexCount, int boneKind, uint32_t flags)
{
    // Zero means not found yet; each hook has its own cached ID because each looks up a different
    // shader.
    static int32_t s_Shader = 0;
    if (ComputeShader* shader = FindBuiltin(s_Shader, "Internal-Skinning.compute"))
        SkinWithComputeShader(*shader, device, vertices, skin, bones, output, vertexCount, boneKind, flags);
}

void ApplyBlendShapesOnGPUHook(GfxDevice& device, GfxBuffer* vertices, GfxBuffer* blendShapes, int firstVertex, int vertexCount, uint32_t flags, float weight)
{
    static int32_t s_Shader = 0;
    if (ComputeShader* shader = FindBuiltin(s_Shader, "Internal-BlendShape.compute"))
        ApplyBlendShapeWithComputeShader(*shader, device, vertices, blendShapes, firstVertex, vertexCount, flags, weight);
}
