// Rendering prepared shadow maps on the recording device: the caster sort key's fields, the
// cascade cells' viewports of a 4-cascade atlas, one cascade's undrawn border, the map's name,
// format and size, the receivers' data and the counted casters, a point light's six cleared
// faces under inverted culling.
#include "Runtime/Camera/Shadows/ShadowMapRendering.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/ActiveLight.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingTestSupport.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Camera/Shadows/ShadowMapTestSupport.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureDesc.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    class ShadowMapRenderingTests : public ShadowMapSceneFixture
    {
    protected:
        // Takes the first active light, so it suits scenes whose light under test is lights[0].
        // EXPECT_NE does not stop the test on null, which is why callers assert on the result
        // again. The caller releases the header.
        ShadowMapJobHeader* Prepare(CullResults& results)
        {
            ShadowMapJobHeader* header = PrepareShadowMap(*results.shadowCullData, results.activeLights.lights[0], Receivers(), results);
            EXPECT_NE(nullptr, header);
            return header;
        }

        CullingTestJobQueue m_Jobs { 2 };
    };

    // Fields not set here stay zero, so a case sets just the ones it is about. The sort key 0x1234
    // is a recognisable value that must turn up again in bits 24 to 38 of the caster key.
    RenderNode MakeNode(const Vector3f& center)
    {
        RenderNode node{};
        node.worldAABB = AABB(center, Vector3f(0.5f, 0.5f, 0.5f));
        node.sortKey = 0x1234u;
        return node;
    }
}

TEST_F(ShadowMapRenderingTests, SortKeyFieldsTable)
{
    // Depth is z / 10 under this culling record's world-to-clip.
    ShadowCullData camera;
    camera.worldToClip = Matrix4x4f::identity;
    camera.worldToClip.Get(2, 2) = 0.1f;
    SharedLightData* light = SharedLightData::Create(kMemDefault);
    ShadowMapJobHeader* header = ShadowMapJobHeader::Create(*light, camera);
    light->Release();
    struct Case
    {
        const char* what;
        Vector3f center;
        uint16_t firstSubMesh, subMeshCount;
        uint32_t transformType, castMode;
        int32_t subMesh;
        uint64_t low;  // bits 0..23
    };
    // Depth is clamped to 0..1 and scaled to 16383, with the sub-mesh from bit 16 up: z = -5 gives
    // depth 0, leaving sub-mesh 3 as 3 << 16; z = 20 gives 2, clamped to 16383; z = 5 gives 0.5 *
    // 16383 = 8191.5, cut to 8191. For the static batch, firstSubMesh 7 replaces both the depth
    // and the entry's sub-mesh 300.
    const Case cases[] = {
        { "in front of the near plane", Vector3f(0, 0, -5), 0, 0, 0, 1, 3, uint64_t(3) << 16 },
        { "beyond the far plane", Vector3f(0, 0, 20), 0, 0, 0, 1, 0, 16383 },
        { "half way", Vector3f(0, 0, 5), 0, 0, 0, 1, 0, 8191 },
        { "static batch: its first sub-mesh", Vector3f(0, 0, 5), 7, 2, 0, 1, 300, 7 },
        { "mirrored", Vector3f(0, 0, 0), 0, 0, 1u << 2, 1, 0, 0 },
        { "two-sided", Vector3f(0, 0, 0), 0, 0, 0, 2, 0, 0 },
    };
    // The low 22 bits of the instance ID, taken as unsigned so that a negative ID yields its plain
    // bit pattern, moved to bits 40 to 61.
    const uint64_t shaderBits = uint64_t(uint32_t(m_Shader->GetInstanceID()) & 0x3FFFFFu) << 40;
    for (const Case& c : cases)
    {
        header->nodes.GetNodes().clear();
        RenderNode node = MakeNode(c.center);
        node.firstSubMesh = c.firstSubMesh;
        node.subMeshCount = c.subMeshCount;
        node.transformType = c.transformType;
        node.rendererFlags = kRendererMesh | (c.castMode << BaseRenderer::kCastShadowsShift);
        header->nodes.GetNodes().push_back(node);
        header->nodes.SetNodeCount(1);
        const ShadowCasterRange range{ 0, 0, 1 };
        const ShadowCasterEntry entry{ c.subMesh, 1, m_Shader, 0 };
        // From the lowest bit, the key holds 24 bits of depth or sub-mesh, 15 bits of the node's
        // own sort key, a bit for a nonzero transformType, 22 bits of shader ID, a zero bit and,
        // on top, the two-sided bit. Ascending order therefore separates two-sided casters first,
        // then groups by shader.
        const uint64_t key = ShadowCasterSortKey(*header, range, entry);
        EXPECT_EQ(c.low, key & 0xFFFFFFu) << c.what;
        EXPECT_EQ(uint64_t(0x1234u) << 24, key & (uint64_t(0x7FFF) << 24)) << c.what;
        EXPECT_EQ(shaderBits, key & (uint64_t(0x3FFFFF) << 40)) << c.what;
        EXPECT_EQ(c.transformType != 0, (key >> 39 & 1) != 0) << c.what;
        EXPECT_EQ(c.castMode == 2, (key >> 63) != 0) << c.what;
        EXPECT_EQ(0u, key >> 62 & 1) << c.what;
    }
    // Front to back within one shader: a nearer caster sorts first.
    header->nodes.GetNodes().clear();
    // The far node is pushed first, so index 0 is z = 8 (0.8 * 16383, about 13106) and index 1 is
    // z = 2 (about 3276). The higher fields are equal, so depth alone decides.
    for (float z : { 8.0f, 2.0f })
    {
        RenderNode node = MakeNode(Vector3f(0, 0, z));
        node.rendererFlags = kRendererMesh | (1u << BaseRenderer::kCastShadowsShift);
        header->nodes.GetNodes().push_back(node);
    }
    header->nodes.SetNodeCount(2);
    const ShadowCasterEntry entry{ 0, 1, m_Shader, 0 };
    EXPECT_GT(ShadowCasterSortKey(*header, ShadowCasterRange{ 0, 0, 1 }, entry), ShadowCasterSortKey(*header, ShadowCasterRange{ 1, 0, 1 }, entry));
    header->nodes.GetNodes().clear();
    header->nodes.SetNodeCount(0);
    header->Release();
}

TEST_F(ShadowMapRenderingTests, FourCascadesFillTheCellsOfATwoByTwoAtlas)
{
    Quality().shadowCascades = 4;
    Quality().shadowCascade4Split = Vector3f(0.1f, 0.25f, 0.5f);
    Camera& camera = MakeCamera("Camera", Vector3f(0, 3, -10));
    MakeSun();
    MakeCaster(Vector3f(0, 0, -4), *m_Material);
    MakeCaster(Vector3f(3, 0, 15), *m_Material);
    const auto results = Cull(camera);
    ShadowMapJobHeader* header = Prepare(*results);
    ASSERT_NE(nullptr, header);
    // Cleared after the preparation, so the lists hold just what RenderShadowMap sets.
    m_Device.viewports.clear();
    m_Device.scissors.clear();
    const uint64_t before = m_Device.GetFrameStats().shadowCasters;
    RenderTexture* map = ShadowMaps::RenderShadowMap(*header, GetDefaultPassContext(), 0);
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(std::string("Shadowmap"), map->GetName());
    EXPECT_EQ(header->width, map->GetDataWidth());
    EXPECT_EQ(header->width, header->height) << "2 x 2 cells";
    const int w = header->cellWidth, h = header->cellHeight;
    std::vector<RectInt> cells;
    // Cells run along the row first: cascade 1 sits at (w, 0), 2 at (0, h) and 3 at (w, h). A
    // disabled cascade would add no cell; the count below demands all four.
    for (int k = 0; k < 4; ++k)
        if (header->splits[k].enabled)
            cells.push_back(RectInt{ (k % 2) * w, (k / 2) * h, w, h });
    EXPECT_EQ(4u, cells.size());
    // The activation's own viewport over the whole map first, then each cell.
    ASSERT_EQ(5u, m_Device.viewports.size());
    EXPECT_EQ((RectInt{ 0, 0, header->width, header->height }), m_Device.viewports[0]);
    // begin() + 1 skips the activation's viewport; the assertion on five entries keeps this and
    // the index 0 above valid.
    EXPECT_EQ(cells, std::vector<RectInt>(m_Device.viewports.begin() + 1, m_Device.viewports.end()));
    EXPECT_TRUE(m_Device.scissors.empty()) << "several cascades keep their 10-texel border instead";
    EXPECT_GT(m_Device.GetFrameStats().shadowCasters, before);
    const ShadowMapReceiverData& receiver = header->GetReceiverData();
    EXPECT_EQ(4, receiver.cascadeCount);
    // Compared byte for byte: the receivers must get the header's very matrices, not recomputed
    // ones that differ by rounding.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(0, std::memcmp(header->worldToShadow[k].m_Data, receiver.worldToShadow[k].m_Data, sizeof(Matrix4x4f))) << k;
    // The map is a temporary buffer that the caller must hand back to the manager, besides
    // releasing the header.
    GetRenderBufferManager().ReleaseTempBuffer(map);
    header->Release();
}

TEST_F(ShadowMapRenderingTests, OneCascadeLeavesTheOutermostTexelRingUndrawn)
{
    Quality().shadowCascades = 1;
    Camera& camera = MakeCamera("Camera", Vector3f(0, 3, -10));
    MakeSun();
    MakeCaster(Vector3f(0, 0, -4), *m_Material);
    const auto results = Cull(camera);
    ShadowMapJobHeader* header = Prepare(*results);
    ASSERT_NE(nullptr, header);
    m_Device.viewports.clear();
    m_Device.scissors.clear();
    RenderTexture* map = ShadowMaps::RenderShadowMap(*header, GetDefaultPassContext(), 0);
    ASSERT_NE(nullptr, map);
    // With one cascade the cell is the whole map, so both viewports match and the border comes
    // from the scissor alone: a 1024 x 1024 map would be drawn in texels 1 to 1022.
    const RectInt whole{ 0, 0, header->width, header->height };
    EXPECT_EQ((std::vector<RectInt>{ whole, whole }), m_Device.viewports) << "the activation's, then the one cell's";
    EXPECT_EQ((std::vector<RectInt>{ RectInt{ 1, 1, header->width - 2, header->height - 2 } }), m_Device.scissors);
    GetRenderBufferManager().ReleaseTempBuffer(map);
    header->Release();
}

TEST_F(ShadowMapRenderingTests, APointLightClearsAndRendersSixFacesWithInvertedCulling)
{
    GetGraphicsCaps().hasRenderToDepthCube = true;
    GetGraphicsCaps().maxCubeMapSize = 1024;
    Camera& camera = MakeCamera("Camera", Vector3f(0, 3, -10));
    // Local lights cast shadows in the forward path.
    camera.SetRenderingPath(1);
    Light& lamp = MakeSun();
    // The sun is turned into a point light in place. Precompute() comes after type, range and
    // position have changed, so that it works from the new values.
    SharedLightData& data = lamp.GetWritableLightData();
    data.m_Type = kLightPoint;
    data.m_Range = 8.0f;
    lamp.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(0, 3, 0));
    lamp.Precompute();
    MakeCaster(Vector3f(0, 0, 0), *m_Material);
    const auto results = Cull(camera);
    ASSERT_EQ(1u, results->shadowedLights.size());
    // The shadowed light refers to its active light by index, so this test looks it up instead of
    // using Prepare().
    const ActiveLight& light = results->activeLights.lights[size_t(results->shadowedLights[0].visibleLightIndex)];
    ShadowMapJobHeader* header = PrepareShadowMap(*results->shadowCullData, light, Receivers(), *results);
    ASSERT_NE(nullptr, header);
    m_Device.clears.clear();
    m_Device.userBackface.clear();
    RenderTexture* map = ShadowMaps::RenderShadowMap(*header, GetDefaultPassContext(), 0);
    ASSERT_NE(nullptr, map);
    EXPECT_TRUE(header->cube);
    EXPECT_EQ(kRTDimensionCube, map->GetDimension());
    EXPECT_EQ(6u, m_Device.clears.size()) << "each face cleared";
    for (const auto& clear : m_Device.clears)
        EXPECT_EQ(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), clear.color);
    // One switch on and one off cover all six faces, and later rendering is not left with inverted
    // culling.
    EXPECT_EQ((std::vector<bool>{ true, false }), m_Device.userBackface) << "inverted while the faces render, then back";
    GetRenderBufferManager().ReleaseTempBuffer(map);
    header->Release();
}
