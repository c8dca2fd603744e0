/*
 * Builds the flat record that stands for one visible renderer, and reads its packed words back at
 * draw time. FillTransformAndBounds comes first: it resets the node and copies the renderer's
 * words. FillLightingData then works on the world box and flags found there, so it cannot run
 * earlier. FillCustomProperties stores either one sheet or a page array and marks which in
 * customPropertiesInfo; CustomPropertiesFor relies on that mark, and ApplyCustomProperties on its
 * result.
 */
#include "Runtime/Rendering/RenderNodes/RenderNode.h"

#include "Runtime/Rendering/Probes/LightProbes.h"
#include "Runtime/Rendering/Probes/ReflectionProbeAnchorManager.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cstring>

void RenderNode::FillTransformAndBounds(const BaseRenderer& renderer, uint32_t layer, RenderNode& node, float lodFade)
{
    const TransformInfo& info = renderer.GetTransformInfo();
    node.assetID = 0;
    node.particleValue = 0;
    node.sortingFudge = 0.0f;
    node.lodMask = 0;
    node.canvasBatchOrder = 0;
    // FillLightingData later copies one 32-bit index across words 0 and 1. Words 2 and 3 start as
    // 0xFFFF, which is what its -1 becomes in 16 bits when no reflection probe is found.
    node.probeIndices[0] = 0xFFFF;
    node.probeIndices[1] = 0;
    node.probeIndices[2] = 0xFFFF;
    node.probeIndices[3] = 0xFFFF;
    node.drawFlags = 0;
    node.drawKey = 0;
    node.reflectionProbeBounds = info.worldAABB;
    // Cell -1 with the tetrahedron flag set means no cell; light-probe usages that
    // FillLightingData skips keep this value.
    node.lightProbeCoordinates = LightProbeCoordinates{ { 0.0f, 0.0f, 0.0f, 0.0f }, -1, 1 };
    // Clear and the draw loops read these whatever the fill sets later.
    node.materialCount = 0;
    node.materials = nullptr;
    node.customProperties = nullptr;
    node.customPropertiesInfo = 0;
    node.customPropertiesExtra = 0;
    node.customData = nullptr;
    node.draw = nullptr;
    node.batchDraw = nullptr;
    node.cleanup = nullptr;
    node.instanceID = 0;

    node.worldMatrix = info.worldMatrix;
    node.prevWorldMatrix = info.prevWorldMatrix;
    node.worldAABB = info.worldAABB;
    node.localAABB = info.localAABB;
    node.transformType = info.transformType;
    node.transformUpdateFrame = info.updateFrame;

    node.firstSubMesh = renderer.GetFirstSubMesh();
    node.subMeshCount = renderer.GetSubMeshCount();
    // The low half is the sort key, the high half the group word: 0x0000000200000005 gives sortKey
    // 5 and sortingGroupWord 2.
    const uint64_t sorting = renderer.GetSortingPair();
    node.sortKey = uint32_t(sorting);
    node.sortingGroupWord = uint32_t(sorting >> 32);
    node.lightmapST = renderer.GetLightmapTilingOffset();
    node.lightmapSTDynamic = renderer.GetLightmapTilingOffsetDynamic();
    node.lightmapIndex = renderer.GetLightmapIndex();
    node.lightmapIndexDynamic = renderer.GetLightmapIndexDynamic();
    node.rendererFlags = renderer.GetFlags();
    node.renderingLayerMask = renderer.GetRenderingLayerMask();
    node.rendererPriority = renderer.GetRendererPriority();

    node.nodeKind = kRenderNodeRenderer;
    node.lodFade = lodFade;
    node.layer = layer;
    // A plain pointer that does not keep the renderer alive.
    node.renderer = const_cast<BaseRenderer*>(&renderer);
}

void RenderNode::FillLightingData(int32_t probeAnchorID, int32_t* lightProbeCache, int32_t proxyVolumeIndex, const LightProbeData* lightProbes, RenderNode& node)
{
    int16_t probeIndex = -1;
    int16_t probeImportance = -1;
    // Set before the manager is asked, so the box is valid without a manager too.
    node.reflectionProbeBounds = node.worldAABB;
    if (const ReflectionProbeAnchorManager* anchors = GetReflectionProbeAnchorManagerPtr())
        anchors->GetProbeSampleBounds(probeAnchorID, node.worldAABB, node.reflectionProbeBounds, probeIndex, probeImportance);
    std::memcpy(node.probeIndices, &proxyVolumeIndex, sizeof(proxyVolumeIndex));
    node.probeIndices[2] = uint16_t(probeIndex);
    node.probeIndices[3] = uint16_t(probeImportance);
    constexpr uint32_t kUsageMask = 7u << BaseRenderer::kLightProbeShift;
    const uint32_t usage = (node.rendererFlags & kUsageMask) >> BaseRenderer::kLightProbeShift;
    // Usages 0 and 5 to 7 leave the coordinates and the caller's cache untouched.
    if (usage == 0 || usage > 4)
        return;
    // Only the node's copy of the flags changes. The local usage stays 2, which takes the same
    // cell search below as 1.
    if (usage == 2 && proxyVolumeIndex == -1)
        node.rendererFlags = (node.rendererFlags & ~kUsageMask) | (1u << BaseRenderer::kLightProbeShift);
    const int32_t cached = lightProbeCache != nullptr ? *lightProbeCache : -1;
    if (usage == 3)
    {
        node.lightProbeCoordinates = LightProbeCoordinates{ { 0.0f, 0.0f, 0.0f, 0.0f }, cached, 0 };
        return;
    }
    LightProbeCoordinates& coordinates = node.lightProbeCoordinates;
    coordinates.isTetrahedron = 1;
    // Without cells the cache keeps its old value, and the weights stay as the earlier fill left
    // them.
    if (lightProbes == nullptr || lightProbes->m_Tetrahedra.empty())
    {
        coordinates.tetrahedronIndex = -1;
        return;
    }
    int cell = cached;
    LightProbeWeights weights;
    // The centre is that of the probe sample box, not of worldAABB, so an anchor that moves the
    // box moves the light-probe sample with it. cell goes in as the starting guess and comes out
    // as the cell to store.
    lightProbes->FindTetrahedron(node.reflectionProbeBounds.GetCenter(), cell, weights);
    for (int k = 0; k < 4; ++k)
        coordinates.weights[k] = weights.weights[k];
    coordinates.tetrahedronIndex = cell;
    if (lightProbeCache != nullptr)
        *lightProbeCache = cell;
}

int32_t RenderNode::GetProxyVolumeIndex(const RenderNode& node)
{
    int32_t index;
    // Copying bytes avoids reading two 16-bit words through an int32_t pointer, which would break
    // the aliasing rules.
    std::memcpy(&index, node.probeIndices, sizeof(index));
    return index;
}

bool RenderNode::FillCustomProperties(ShaderPropertySheet* const* sheets, int32_t count, RenderNodePageBlock& pages, RenderNode& node)
{
    // The array's length is not stored in the node. CustomPropertiesFor bounds its slot by
    // materialCount, so count must not be smaller than that. When the pages run out, the node's
    // property words are left as they were.
    if (count > 1)
    {
        void* memory = pages.Allocate(uint32_t(count) * uint32_t(sizeof(RenderNodeCustomProperties)));
        if (memory == nullptr)
            return false;
        RenderNodeCustomProperties* entries = static_cast<RenderNodeCustomProperties*>(memory);
        for (int32_t i = 0; i < count; ++i)
            entries[i] = BaseRenderer::MakeCustomPropertiesEntry(sheets[i]);
        node.customProperties = entries;
        node.customPropertiesInfo = kCustomPropertiesArray;
        node.customPropertiesExtra = 0;
        return true;
    }
    const RenderNodeCustomProperties entry = BaseRenderer::MakeCustomPropertiesEntry(count == 1 ? sheets[0] : nullptr);
    node.customProperties = entry.sheet;
    // The hash is stored shifted left by one, so bit 0 stays clear: hash 5 is held as 10 and
    // cannot be mistaken for the array mark.
    node.customPropertiesInfo = entry.hash;
    node.customPropertiesExtra = entry.layoutHash;
    return true;
}

const ShaderPropertySheet* RenderNode::CustomPropertiesFor(const RenderNode& node, int32_t subsetIndex)
{
    // A single sheet serves every subset, whatever the index.
    if ((node.customPropertiesInfo & kCustomPropertiesArray) == 0)
        return static_cast<const ShaderPropertySheet*>(node.customProperties);
    // The render loops pass the first submesh plus a slot; a slot past the array has no sheet.
    const int64_t slot = int64_t(subsetIndex) - int64_t(node.firstSubMesh);
    // With firstSubMesh 2 and materialCount 3, subset 4 reads slot 2, while subsets 1 and 5 give
    // slots -1 and 3 and so no sheet.
    if (slot >= 0 && slot < int64_t(node.materialCount))
        return static_cast<const RenderNodeCustomProperties*>(node.customProperties)[slot].sheet;
    return nullptr;
}

void RenderNode::ApplyCustomProperties(GfxDevice& device, const RenderNode& node, int32_t subsetIndex)
{
    if (const ShaderPropertySheet* sheet = CustomPropertiesFor(node, subsetIndex))
        device.SetShaderProperties(*sheet);
}
