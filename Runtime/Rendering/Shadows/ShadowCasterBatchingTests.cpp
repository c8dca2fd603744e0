// Which shadow casters the per-draw batcher takes (property blocks, light-probe usage, the
// mesh batched-draw callback, instanced kinds and their buffer bits, excluded sub-shaders) and
// the shadow module's markers.
#include "Runtime/Rendering/Shadows/ShadowCasterBatching.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Rendering/RenderNodes/MeshNode.h"
#include "Runtime/Rendering/RenderNodes/RenderNode.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Shaders/RuntimeShader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // Differs from MeshNode::DrawBatch by address, which is what the batcher check compares; the
    // body is never run.
    void OtherBatchDraw(const RenderNodeQueue&, const RenderNodeBatch&, uint32_t) {}

    // A baseline node that passes the node checks for kinds 1 and 12, so a case changes just the
    // field it is about.
    RenderNode Node(uint32_t kind, uint32_t lightProbeUsage = 0)
    {
        RenderNode node;
        // Zeroing the whole node leaves customProperties null and the array flag clear, so no
        // property sheet is seen until a case adds one.
        std::memset(static_cast<void*>(&node), 0, sizeof(node));
        // The usage is read back through a mask of 7, so it must stay within 0 to 7 here.
        node.rendererFlags = kind | (lightProbeUsage << BaseRenderer::kLightProbeShift);
        // Two materials from sub-mesh 3 on make 3 and 4 the valid material indices, with 2 and 5
        // as the nearest ones outside.
        node.materialCount = 2;
        node.firstSubMesh = 3;
        node.batchDraw = &MeshNode::DrawBatch;
        return node;
    }

    // A shader's runtime form with a batcher-ready sub-shader 0 and an excluded sub-shader 1.
    struct TwoSubShaders
    {
        ShaderImpl shader;
        TwoSubShaders()
        {
            // Any status other than 0 excludes a sub-shader. With two of them pushed, index 2 is
            // the first one out of range.
            for (int32_t status : { 0, 9 })
            {
                SubShader* subShader = TRELM_NEW(SubShader, kMemShader)();
                subShader->batcherStatus = status;
                shader.subShaders.push_back(subShader);
            }
        }
    };
}

TEST(ShadowCasterBatchingTests, WhichCastersThePerDrawBatcherTakes)
{
    const TwoSubShaders forms;
    const ShaderImpl& shader = forms.shader;
    // Only the address is used: the check compares sheet pointers with null and never reads
    // through them.
    int sheetStandIn = 0;
    // Entry 0 has no sheet and entry 1 has one, so materials 3 and 4 of the same node get opposite
    // answers.
    RenderNodeCustomProperties entries[2] = { { nullptr, 0, 0 }, { reinterpret_cast<ShaderPropertySheet*>(&sheetStandIn), 2, 0 } };

    struct Case
    {
        const char* what;
        RenderNode node;
        int subShader, material;
        int32_t instancing;
        bool batched;
    };
    RenderNode block = Node(1);
    // The array flag stays clear, so this pointer counts as a sheet for every material of the
    // node.
    block.customProperties = reinterpret_cast<ShaderPropertySheet*>(&sheetStandIn);
    RenderNode perMaterial = Node(1);
    perMaterial.customProperties = entries;
    perMaterial.customPropertiesInfo = RenderNode::kCustomPropertiesArray;
    RenderNode otherCallback = Node(1);
    otherCallback.batchDraw = &OtherBatchDraw;
    // Kind 12 is accepted with the mesh callback, so the null callback alone causes the refusal.
    RenderNode noCallback = Node(12);
    noCallback.batchDraw = nullptr;
    // After the node come the sub-shader, the material index, the instancing bits and the expected
    // answer. Kinds 1 and 12 pass instancing 0 and are still accepted, because that argument is
    // read for kinds 13 and 15 only.
    const Case cases[] = {
        { "a mesh renderer with the mesh callback", Node(1), 0, 3, 0, true },
        { "an intermediate renderer with the mesh callback", Node(12), 0, 3, 0, true },
        { "light-probe usage 4", Node(1, 4), 0, 3, 0, false },
        { "light-probe usage 2", Node(1, 2), 0, 3, 0, true },
        { "a property block", block, 0, 3, 0, false },
        { "per material: the material without a sheet", perMaterial, 0, 3, 0, true },
        { "per material: the material with a sheet", perMaterial, 0, 4, 0, false },
        { "per material: a material before the first sub-mesh", perMaterial, 0, 2, 0, false },
        { "per material: a material past the entries", perMaterial, 0, 5, 0, false },
        { "an excluded sub-shader", Node(1), 1, 3, 0, false },
        { "no such sub-shader", Node(1), 2, 3, 0, false },
        { "another batched-draw callback", otherCallback, 0, 3, 0, false },
        { "no batched-draw callback", noCallback, 0, 3, 0, false },
        { "a skinned mesh with the mesh callback", Node(2), 0, 3, 0, false },
        { "kind 13 without instancing bits", Node(13), 0, 3, 0, false },
        { "kind 13 with the object-to-world matrix", Node(13), 0, 3, 1, true },
        { "kind 15 with the previous matrix", Node(15), 0, 3, 4, true },
        { "kind 13 with a layout it cannot fill", Node(13), 0, 3, int32_t(0x80000001u), false },
        { "kind 13 with only higher bits", Node(13), 0, 3, 0x10, false },
    };
    // The case name is printed on failure, since the loop would not otherwise tell which row
    // broke.
    for (const Case& c : cases)
        EXPECT_EQ(c.batched, CanDrawShadowCasterWithPerDrawBatcher(c.node, shader, c.subShader, c.material, c.instancing)) << c.what;
}

TEST(ShadowCasterBatchingTests, TheShadowMarkersAreRegistered)
{
    // No shadow code is called first: the markers must already exist from start-up.
    ProfilerManager* manager = GetProfilerManager();
    ASSERT_NE(nullptr, manager);
    // The last three names come from the caster culling marker table and the others from the
    // batching one, so both tables must be linked in.
    for (const char* name : { "Shadows.Sort", "Shadows.SplitAndSortCasters", "Shadows.ExtractCasters", "Shadows.Draw", "ShadowLoopNewBatcher.Draw",
                              "Shadows.PrepareDrawShadows", "Shadows.ExecuteDrawShadows", "Shadows.ScheduleRenderJobs", "Shadows.ExtractShaderPassContext",
                              "StdShadow.ApplyShader", "SRPBShadow.ApplyShader", "Shadows.CullShadowCastersDirectional", "Shadows.CullingCallbacks",
                              "Shadows.CombineLocalShadowCasterBoundsAndDestroyJob" })
        EXPECT_NE(nullptr, manager->GetMarker(name)) << name;
}
