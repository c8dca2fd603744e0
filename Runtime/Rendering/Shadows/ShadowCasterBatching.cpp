/*
 * Decides draw by draw whether a shadow caster can leave the standard per-object path. Refusals
 * based on the sub-shader, the property sheet and the light-probe usage come first, then the
 * renderer kind settles the rest. The check keeps no state and only reads its arguments. The
 * marker table is independent of it and is filled when static data is constructed.
 */
#include "Runtime/Rendering/Shadows/ShadowCasterBatching.h"

#include "Runtime/Rendering/RenderNodes/MeshNode.h"
#include "Runtime/Rendering/RenderNodes/RenderNode.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/RuntimeShader.h"

namespace ShadowCasterBatchingDetail
{
    constexpr uint32_t kLightProbeUsageExcluded = 4;
    constexpr uint32_t kKindBatchRendererGroup = 13;
    constexpr uint32_t kKindIntermediateInstancedBatched = 15;
    constexpr uint32_t kKindMeshRenderer = 1;
    constexpr uint32_t kKindIntermediateRenderer = 12;

    const ProfilerMarker s_Markers[] = {
        { 0, "Shadows.Sort", 8 }, { 0, "Shadows.SplitAndSortCasters", 8 }, { 0, "Shadows.ExtractCasters", 8 }, { 0, "Shadows.Draw", 8 },
        { 0, "ShadowLoopNewBatcher.Draw", 8 }, { 0, "Shadows.PrepareDrawShadows", 8 }, { 0, "Shadows.ExecuteDrawShadows", 8 },
        { 0, "Shadows.ScheduleRenderJobs", 8 }, { 0, "Shadows.ExtractShaderPassContext", 8 }, { 0, "StdShadow.ApplyShader", 8 },
        { 0, "SRPBShadow.ApplyShader", 8 },
    };

    bool HoldsPropertySheet(const RenderNode& node, int materialIndex)
    {
        // Without the array flag, customProperties is itself the one sheet for the whole node;
        // with it, the same pointer leads to an array of per-material entries.
        if ((node.customPropertiesInfo & RenderNode::kCustomPropertiesArray) == 0)
            return node.customProperties != nullptr;
        // With firstSubMesh 3 and materialCount 2, materials 3 and 4 map to entries 0 and 1;
        // material 2 gives -1 and material 5 gives 2, and neither is read.
        const int entry = materialIndex - int(node.firstSubMesh);
        if (entry < 0 || entry >= node.materialCount || node.customProperties == nullptr)
            return true;
        return static_cast<const RenderNodeCustomProperties*>(node.customProperties)[entry].sheet != nullptr;
    }
}

bool CanDrawShadowCasterWithPerDrawBatcher(const RenderNode& node, const ShaderImpl& shader, int subShaderIndex, int materialIndex, int32_t perDrawInstancing)
{
    using namespace ShadowCasterBatchingDetail;
    if (subShaderIndex < 0 || size_t(subShaderIndex) >= shader.subShaders.size() || shader.subShaders[size_t(subShaderIndex)]->batcherStatus != 0)
        return false;
    if (HoldsPropertySheet(node, materialIndex))
        return false;
    if (((node.rendererFlags >> BaseRenderer::kLightProbeShift) & 7) == kLightProbeUsageExcluded)
        return false;
    const uint32_t kind = node.rendererFlags & BaseRenderer::kTypeMask;
    // The sign test is needed beside the mask: 0x80000001 has its lowest bit set and would pass
    // the mask alone.
    if (kind == kKindBatchRendererGroup || kind == kKindIntermediateInstancedBatched)
        return perDrawInstancing >= 0 && (perDrawInstancing & 0xF) != 0;
    if (node.batchDraw == &MeshNode::DrawBatch)
        return kind == kKindMeshRenderer || kind == kKindIntermediateRenderer;
    return false;
}
