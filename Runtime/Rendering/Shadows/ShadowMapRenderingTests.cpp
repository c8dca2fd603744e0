// Rendering prepared shadow maps on the recording device: the caster sort key's fields, the
// cascade cells' viewports of a 4-cascade atlas, one cascade's undrawn border, the map's name,
// format and size, the receivers' data and the counted casters, a point light's six cleared
// faces under inverted culling, and batch renderer groups culled again for each cascade (a
// callback there destroying the group, the light or the map).
#include "Runtime/Rendering/Shadows/ShadowMapRendering.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/RenderNodes/BatchRendererGroup.h"
#include "Runtime/Rendering/Lights/ActiveLight.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Culling/CullingTestSupport.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Lights/Light.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Rendering/Shadows/ShadowMapTestSupport.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureDesc.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
    // Base for the tests here and for the batch group tests. It adds a job queue and a shortcut
    // for preparing a map to the shadow scene fixture, which supplies the device, the quality
    // settings and the scene builders.
    class ShadowMapRenderingTests : public ShadowMapSceneFixture
    {
    protected:
        // Prepares the map of the first active light, so it fits scenes with one light only. The
        // caller owns the returned header and must release it. A value-returning function cannot
        // use ASSERT_NE, so a failure is only recorded here and callers assert again before they
        // dereference.
        ShadowMapJobHeader* Prepare(CullResults& results)
        {
            ShadowMapJobHeader* header = PrepareShadowMap(*results.shadowCullData, results.activeLights.lights[0], Receivers(), results);
            EXPECT_NE(nullptr, header);
            return header;
        }

        CullingTestJobQueue m_Jobs { 2 };
    };

    // Builds a zeroed node with the two things most cases share: bounds around the given centre
    // and a sorting value. 0x1234 fits the key's 15-bit field, so it must come back whole from
    // bits 24..38.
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
    // Only z is scaled and w stays 1, so z = 5 gives 0.5, and 0.5 x 16383 = 8191.5 truncates to
    // 8191. z = -5 gives -0.5, held to 0, and z = 20 gives 2, held to 16383.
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
    // Each row sets the fields one part of the key depends on. Sub-mesh 3 must land in bits
    // 16..23. The static batch row passes sub-mesh 300, which must be ignored: its first sub-mesh
    // 7 takes the place of the depth and bits 16..23 stay 0.
    const Case cases[] = {
        { "in front of the near plane", Vector3f(0, 0, -5), 0, 0, 0, 1, 3, uint64_t(3) << 16 },
        { "beyond the far plane", Vector3f(0, 0, 20), 0, 0, 0, 1, 0, 16383 },
        { "half way", Vector3f(0, 0, 5), 0, 0, 0, 1, 0, 8191 },
        { "static batch: its first sub-mesh", Vector3f(0, 0, 5), 7, 2, 0, 1, 300, 7 },
        { "mirrored", Vector3f(0, 0, 0), 0, 0, 1u << 2, 1, 0, 0 },
        { "two-sided", Vector3f(0, 0, 0), 0, 0, 0, 2, 0, 0 },
    };
    // The identifier goes through an unsigned 32-bit type first, so a negative instance ID cannot
    // spread its sign into the upper bits. The mask keeps 22 bits, which fill 40..61.
    const uint64_t shaderBits = uint64_t(uint32_t(m_Shader->GetInstanceID()) & 0x3FFFFFu) << 40;
    for (const Case& c : cases)
    {
        // The list is replaced for every case, because the range below names its node by index 0.
        // The node count is kept separately and has to be set after the push.
        header->nodes.GetNodes().clear();
        RenderNode node = MakeNode(c.center);
        node.firstSubMesh = c.firstSubMesh;
        node.subMeshCount = c.subMeshCount;
        node.transformType = c.transformType;
        // The cast mode shares one word with the renderer type, hence the shift: 1 is ordinary
        // casting, and 2 must raise bit 63 of the key.
        node.rendererFlags = kRendererMesh | (c.castMode << BaseRenderer::kCastShadowsShift);
        header->nodes.GetNodes().push_back(node);
        header->nodes.SetNodeCount(1);
        const ShadowCasterRange range{ 0, 0, 1 };
        const ShadowCasterEntry entry{ c.subMesh, 1, m_Shader, 0 };
        const uint64_t key = ShadowCasterSortKey(*header, range, entry);
        EXPECT_EQ(c.low, key & 0xFFFFFFu) << c.what;
        EXPECT_EQ(uint64_t(0x1234u) << 24, key & (uint64_t(0x7FFF) << 24)) << c.what;
        EXPECT_EQ(shaderBits, key & (uint64_t(0x3FFFFF) << 40)) << c.what;
        EXPECT_EQ(c.transformType != 0, (key >> 39 & 1) != 0) << c.what;
        EXPECT_EQ(c.castMode == 2, (key >> 63) != 0) << c.what;
        // Bit 62 belongs to no field. A set bit here would mean that the shader's identifier had
        // run over its 22 bits.
        EXPECT_EQ(0u, key >> 62 & 1) << c.what;
    }
    // Front to back within one shader: a nearer caster sorts first.
    header->nodes.GetNodes().clear();
    // The farther node is pushed first, so the order of insertion cannot produce the expected
    // result. Depths of 0.8 and 0.2 become 13106 and 3276 while all other fields are equal, so
    // depth alone decides.
    for (float z : { 8.0f, 2.0f })
    {
        RenderNode node = MakeNode(Vector3f(0, 0, z));
        node.rendererFlags = kRendererMesh | (1u << BaseRenderer::kCastShadowsShift);
        header->nodes.GetNodes().push_back(node);
    }
    header->nodes.SetNodeCount(2);
    const ShadowCasterEntry entry{ 0, 1, m_Shader, 0 };
    EXPECT_GT(ShadowCasterSortKey(*header, ShadowCasterRange{ 0, 0, 1 }, entry), ShadowCasterSortKey(*header, ShadowCasterRange{ 1, 0, 1 }, entry));
    // The hand-made nodes are taken out before the release, so the header's teardown meets an
    // empty list.
    header->nodes.GetNodes().clear();
    header->nodes.SetNodeCount(0);
    header->Release();
}

// Renders a 4-cascade map and compares the recorded viewports with the atlas layout computed here
// from the cell size. It then checks that the receivers' record holds the same matrices the header
// was prepared with.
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
    // The device keeps adding to these lists, so they are emptied right before rendering. What
    // they hold afterwards comes from this one map.
    m_Device.viewports.clear();
    m_Device.scissors.clear();
    // The frame's caster counter is cumulative, so only its growth across the render means
    // anything.
    const uint64_t before = m_Device.GetFrameStats().shadowCasters;
    RenderTexture* map = ShadowMaps::RenderShadowMap(*header, GetDefaultPassContext(), 0);
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(std::string("Shadowmap"), map->GetName());
    EXPECT_EQ(header->width, map->GetDataWidth());
    EXPECT_EQ(header->width, header->height) << "2 x 2 cells";
    const int w = header->cellWidth, h = header->cellHeight;
    std::vector<RectInt> cells;
    // Cells run left to right, then to the next row: k = 1 starts at (w, 0), k = 2 at (0, h) and k
    // = 3 at (w, h). A disabled split would be left out of the list and fail the count of 4 below.
    for (int k = 0; k < 4; ++k)
        if (header->splits[k].enabled)
            cells.push_back(RectInt{ (k % 2) * w, (k / 2) * h, w, h });
    EXPECT_EQ(4u, cells.size());
    // The activation's own viewport over the whole map first, then each cell.
    ASSERT_EQ(5u, m_Device.viewports.size());
    EXPECT_EQ((RectInt{ 0, 0, header->width, header->height }), m_Device.viewports[0]);
    EXPECT_EQ(cells, std::vector<RectInt>(m_Device.viewports.begin() + 1, m_Device.viewports.end()));
    EXPECT_TRUE(m_Device.scissors.empty()) << "several cascades keep their 10-texel border instead";
    EXPECT_GT(m_Device.GetFrameStats().shadowCasters, before);
    const ShadowMapReceiverData& receiver = header->GetReceiverData();
    EXPECT_EQ(4, receiver.cascadeCount);
    // Compared byte for byte: the matrices have to be copied into the receivers' record, not
    // computed again with other rounding.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(0, std::memcmp(header->worldToShadow[k].m_Data, receiver.worldToShadow[k].m_Data, sizeof(Matrix4x4f))) << k;
    // The map is a temporary texture that the caller hands back to the buffer manager. The header
    // is a separate reference and is released on its own.
    GetRenderBufferManager().ReleaseTempBuffer(map);
    header->Release();
}

// With a single cascade the cell is the whole map, so the same viewport is recorded twice. The
// scissor starts at texel 1 and loses 2 texels of width and height, one on each side: a 1024-texel
// side would leave 1..1022 drawable.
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
    const RectInt whole{ 0, 0, header->width, header->height };
    EXPECT_EQ((std::vector<RectInt>{ whole, whole }), m_Device.viewports) << "the activation's, then the one cell's";
    EXPECT_EQ((std::vector<RectInt>{ RectInt{ 1, 1, header->width - 2, header->height - 2 } }), m_Device.scissors);
    GetRenderBufferManager().ReleaseTempBuffer(map);
    header->Release();
}

TEST_F(ShadowMapRenderingTests, APointLightClearsAndRendersSixFacesWithInvertedCulling)
{
    // Depth cubes are allowed and the cube side is bounded at 1024, so the point light's map does
    // not depend on the limits the device record started with.
    GetGraphicsCaps().hasRenderToDepthCube = true;
    GetGraphicsCaps().maxCubeMapSize = 1024;
    Camera& camera = MakeCamera("Camera", Vector3f(0, 3, -10));
    // Local lights cast shadows in the forward path.
    camera.SetRenderingPath(1);
    // The scene helper only makes a directional light, so its data is rewritten into a point light
    // 3 units above the caster, well inside the range of 8. Precompute comes last, after the type,
    // range and position it has to take into account.
    Light& lamp = MakeSun();
    SharedLightData& data = lamp.GetWritableLightData();
    data.m_Type = kLightPoint;
    data.m_Range = 8.0f;
    lamp.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(0, 3, 0));
    lamp.Precompute();
    MakeCaster(Vector3f(0, 0, 0), *m_Material);
    const auto results = Cull(camera);
    ASSERT_EQ(1u, results->shadowedLights.size());
    // The light is found through the shadowed light's index into the visible lights, not by
    // assuming it is the first active one as Prepare does. The size check above guards the access.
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
    // Exactly two changes are recorded, so the inversion is set once around all six faces, not per
    // face. Without the second one, later draws on the device would keep the inverted culling.
    EXPECT_EQ((std::vector<bool>{ true, false }), m_Device.userBackface) << "inverted while the faces render, then back";
    GetRenderBufferManager().ReleaseTempBuffer(map);
    header->Release();
}

namespace
{
    // The culls of a batch renderer group: the camera's and the light's (calls 1 and 2) find
    // every instance, cascade k's own (call 3 + k) instance k alone; atSplit runs inside the
    // split culls.
    struct SplitCullScript
    {
        // One entry per cull, in call order; its size doubles as the call counter. Index 0 is the
        // camera's cull, 1 the light's, and 2 + k that of cascade k.
        std::vector<std::vector<Plane>> planes;
        // Optional. It receives the cascade index, and may destroy the group it is given.
        std::function<void(BatchRendererGroup&, int split)> atSplit;
    };

    // The culling callback under test. It records the planes it was given, writes the visible
    // instances, and runs the script's hook last.
    JobFence InstancePerSplit(BatchRendererGroup& group, BatchCullingContext& context, const LODParameters&, void* userData)
    {
        SplitCullScript& script = *static_cast<SplitCullScript*>(userData);
        // The planes are copied, since the context's array belongs to the caller. The push comes
        // before the split is computed so that this call is counted: the second call gives 2 - 3 =
        // -1, the third 0.
        script.planes.emplace_back(context.cullingPlanes, context.cullingPlanes + context.planeCount);
        const int split = int(script.planes.size()) - 3;
        // Indices are relative to the batch and packed from its offset. For split 2 only instance
        // 2 passes, so the slot at the offset holds 2 and the visible count is 1.
        for (int32_t b = 0; b < context.batchCount; ++b)
        {
            BatchVisibility& batch = context.batchVisibility[b];
            batch.visibleCount = 0;
            for (int32_t instance = 0; instance < batch.instanceCount; ++instance)
                if (split < 0 || instance == split)
                    context.visibleIndices[batch.offset + batch.visibleCount++] = instance;
        }
        // This must stay after the loop: the hook may destroy the group, and by then the whole
        // answer is written. Neither the group nor the context is touched afterwards.
        if (split >= 0 && script.atSplit)
            script.atSplit(group, split);
        // An empty fence: the work was done in the call, so there is nothing to wait for.
        return JobFence();
    }

    // Adds a batch renderer group to the shadow scene and sorts the recorded draws by cascade.
    // Both tests need the four cascades set in the constructor, one for each instance of the
    // batch.
    class ShadowMapGroupTests : public ShadowMapRenderingTests
    {
    protected:
        ShadowMapGroupTests()
        {
            Quality().shadowCascades = 4;
            Quality().shadowCascade4Split = Vector3f(0.1f, 0.25f, 0.5f);
        }
        ~ShadowMapGroupTests() override
        {
            // Groups go before the property sheet their batches draw with. The sheet may already
            // be null here, as the destroying test releases it after each round.
            for (BatchRendererGroup* group : BatchRendererGroup::GetRegistry())
                BatchRendererGroup::Destroy(group);
            SharedObject::Release(m_Sheet);
        }

        // One casting batch of four instances at x = 0, 1, 2, 3 over the whole shadowed range.
        BatchRendererGroup& MakeGroup(SplitCullScript& script)
        {
            // The fixture holds one sheet at a time. A second call must come after the first sheet
            // has been released, or the assignment would lose it.
            m_Sheet = TRELM_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
            Matrix4x4f matrices[4];
            // Each instance's x equals its index, so the position of a recorded draw tells which
            // instance it was.
            for (int i = 0; i < 4; ++i)
            {
                matrices[i] = Matrix4x4f::identity;
                matrices[i].SetTranslate(Vector3f(float(i), 0, 0));
            }
            FastPropertyName name;
            name.Init("trelm_ObjectToWorldArray");
            // The array holds one matrix per instance, so its length has to match the batch's
            // instance count below. The hash is computed once the contents are final.
            m_Sheet->SetArray(name.index, kShaderPropMatrix, matrices, 4);
            m_Sheet->ComputeHash();
            BatchDescription batch;
            batch.meshID = m_Mesh->GetInstanceID();
            batch.materialID = m_Material->GetInstanceID();
            batch.bounds = AABB(Vector3f(0, 0, 10), Vector3f(20, 1, 25));
            batch.instanceCount = 4;
            batch.properties = m_Sheet;
            BatchRendererGroup& group = *BatchRendererGroup::Create(&InstancePerSplit, &script);
            // The first batch of a new group gets index 0, which is also the scene node index used
            // on the next line.
            EXPECT_EQ(0, group.AddBatch(batch));
            // Marks the batch's node as a shadow caster directly, as the description filled in
            // above sets no cast mode. The bit is ORed in, so the rest of the word stays as the
            // group wrote it.
            const_cast<SceneNode&>(group.GetSceneNodes()[0]).lodWord |= 1u << SceneNode::kShadowCastingShift;
            return group;
        }

        // The draws made while cell k was the viewport (the activation's viewport comes first).
        std::vector<Vector3f> DrawnInCascade(int k) const
        {
            std::vector<Vector3f> positions;
            // Each draw carries the number of viewports set before it. Cascade 0 draws at count 2
            // (the activation's and its own), cascade 3 at 5. This holds only if the viewports
            // were cleared just before the render and each cascade sets one.
            for (const RenderTestDevice::Draw& draw : m_Device.draws)
                if (draw.viewportCount == size_t(k) + 2)
                    positions.push_back(draw.position);
            return positions;
        }

        ShaderPropertySheet* m_Sheet = nullptr;
    };
}

// Follows one group from culling to drawing: the callback leaves a different instance visible for
// each cascade, so a cascade that used the light's cull or its neighbour's would draw the wrong
// positions.
TEST_F(ShadowMapGroupTests, EachCascadeCullsTheGroupsWithItsOwnPlanesAndDrawsWhatThatCullFinds)
{
    Camera& camera = MakeCamera("Camera", Vector3f(0, 3, -10));
    MakeSun();
    SplitCullScript script;
    MakeGroup(script);
    const auto results = Cull(camera);
    ShadowMapJobHeader* header = Prepare(*results);
    ASSERT_NE(nullptr, header);
    // Checked before rendering, because the offsets used below (planes of cascade k at k + 2) rest
    // on exactly two earlier culls.
    ASSERT_EQ(2u, script.planes.size()) << "the camera's and the light's culls";
    m_Device.viewports.clear();
    m_Device.draws.clear();
    RenderTexture* map = ShadowMaps::RenderShadowMap(*header, GetDefaultPassContext(), 0);
    ASSERT_NE(nullptr, map);
    ASSERT_EQ(4, header->cascadeCount);
    ASSERT_EQ(6u, script.planes.size()) << "one more cull per cascade";
    for (int k = 0; k < 4; ++k)
    {
        ASSERT_TRUE(header->splits[k].enabled) << k;
        const ShadowSplitCullingPlanes& expected = header->cameraData.splitCullingPlanes[k];
        EXPECT_GT(expected.planeCount, 0) << k;
        // An assertion, not an expectation: the loop below indexes the recorded planes by the
        // expected count.
        ASSERT_EQ(size_t(expected.planeCount), script.planes[size_t(k) + 2].size()) << k;
        for (int p = 0; p < expected.planeCount; ++p)
        {
            // Exact comparison is intended: the callback has to receive the very planes stored for
            // this cascade when the map was prepared.
            EXPECT_EQ(expected.planes[p].normal, script.planes[size_t(k) + 2][size_t(p)].normal) << k << " plane " << p;
            EXPECT_EQ(expected.planes[p].distance, script.planes[size_t(k) + 2][size_t(p)].distance) << k << " plane " << p;
        }
        EXPECT_EQ((std::vector<Vector3f>{ Vector3f(float(k), 0, 0) }), DrawnInCascade(k)) << "cascade " << k << " draws its own cull's instance";
    }
    GetRenderBufferManager().ReleaseTempBuffer(map);
    header->Release();
}

// A split cull's callback that destroys the group, the light or the map itself: the map goes
// on without the group (its batch's node keeps what it draws with) and with the light's record,
// and a destroyed map ends the render with no map and no draw into it.
TEST_F(ShadowMapGroupTests, ASplitCullThatDestroysTheGroupTheLightOrTheMapEndsSoundly)
{
    // The values index the rows of the expected draw counts below, so both must keep the same
    // order.
    enum What { kGroup, kLight, kMap };
    for (const What what : { kGroup, kLight, kMap })
    {
        SCOPED_TRACE(int(what));
        Camera& camera = MakeCamera("Camera", Vector3f(0, 3, -10));
        // The object's ID is kept instead of a pointer, since one round destroys the light and the
        // ID can still be looked up afterwards.
        const int32_t sunID = MakeSun().GetGameObject().GetInstanceID();
        SplitCullScript script;
        script.atSplit = [&](BatchRendererGroup& group, int split) {
            // Acting at cascade 1 leaves one cascade finished before the destruction and two still
            // to come, so both sides show in the draw counts.
            if (split != 1)
                return;
            if (what == kGroup)
                BatchRendererGroup::Destroy(&group);
            else if (what == kLight)
                GameObjectUtility::DestroyObjectFully(Object::IDToPointer(sunID));
            else
            {
                // While a split is culled the map is the active render target, which is how the
                // hook gets hold of it. It is deactivated before it is destroyed, so no destroyed
                // texture stays active.
                RenderTexture* active = RenderTexture::GetActive();
                RenderTexture::SetActive(nullptr);
                Object::DestroyObject(active);
            }
        };
        MakeGroup(script);
        {
            // The inner scope ends the cull results' life before the groups, sheet and camera they
            // were made from are destroyed below.
            const auto results = Cull(camera);
            ShadowMapJobHeader* header = Prepare(*results);
            ASSERT_NE(nullptr, header);
            m_Device.viewports.clear();
            m_Device.draws.clear();
            RenderTexture* map = ShadowMaps::RenderShadowMap(*header, GetDefaultPassContext(), 0);
            // Only the round that destroys the map may return null; losing the group or the light
            // must still yield a map.
            EXPECT_EQ(what == kMap, map == nullptr);
            // Draws per cascade. A group destroyed by its own callback leaves that cull's
            // answer; with no group left the light's cull stands for the later cascades.
            const size_t expected[3][4] = { { 1, 1, 4, 4 }, { 1, 1, 1, 1 }, { 1, 0, 0, 0 } };
            // Without the light, each cascade still culls for itself and draws 1 instance. Without
            // the map, cascade 1 is already lost during its own cull, before its draws, so only
            // cascade 0 has any.
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(expected[what][k], DrawnInCascade(k).size()) << "cascade " << k;
            // Cascade 0 finished before the hook acted, so its single draw is instance 0 in every
            // round.
            EXPECT_EQ((std::vector<Vector3f>{ Vector3f(0, 0, 0) }), DrawnInCascade(0));
            if (map != nullptr)
                GetRenderBufferManager().ReleaseTempBuffer(map);
            header->Release();
        }
        // Cleanup happens per round, as the fixture's destructor runs only once. A group left over
        // would be culled in the next round with a pointer to this round's script, which is gone
        // by then.
        for (BatchRendererGroup* group : BatchRendererGroup::GetRegistry())
            BatchRendererGroup::Destroy(group);
        SharedObject::Release(m_Sheet);
        // Cleared so that neither the next round nor the destructor releases the same sheet twice.
        m_Sheet = nullptr;
        Destroy(camera);
        // The lookup gives null in the round that already destroyed the light, which then needs no
        // second destruction.
        if (Object* sun = Object::IDToPointer(sunID))
            GameObjectUtility::DestroyObjectFully(sun);
    }
}
