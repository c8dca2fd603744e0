// Particle renderers as render nodes on the recording device: the node's data and batch key,
// the pass's geometry reaching the nodes, billboards drawn in chunks over the shared quad block
// with the mask's stencil state, and the world bounds culling sees.
#include "Modules/ParticleSystem/Renderer/ParticleRenderNodes.h"

#include "Modules/ParticleSystem/Geometry/ParticleGeometryTestSupport.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/Renderer/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Modules/ParticleSystem/System/ParticleSystemState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/RenderNodes/ParticleGeometryPass.h"
#include "Runtime/Rendering/RenderNodes/RenderNodePreparation.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Renderer/RendererUpdateManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace ParticleRenderNodesTestsDetail
{
    // Keeps the "_MainTex" of every sheet the draws set, in order (0: a sheet without it).
    class MainTextureDevice : public RecordingGfxDevice
    {
    public:
        // The base call comes first so that the set still lands in the recorded call log, which
        // the tests search for its place relative to the draw. The texture is then read out of the
        // sheet at once, because the log is only text to search.
        void SetShaderProperties(const ShaderPropertySheet& sheet) override
        {
            RecordingGfxDevice::SetShaderProperties(sheet);
            FastPropertyName name;
            name.Init("_MainTex");
            // A negative offset means the sheet holds no such texture. Pushing 0 for it keeps one
            // entry per call, so an empty list shows that no sheet was set at all.
            const int32_t offset = sheet.FindPropertyOffset(name.index, kShaderPropTexture);
            mainTextures.push_back(offset < 0 ? 0 : sheet.GetTextureValue(offset)->textureID);
        }
        std::vector<int32_t> mainTextures;
    };

    // Tests put nodes into m_Queue either through a real renderer (AddNode) or by hand
    // (AddDrawnNode), call the draw callbacks directly and then read back what m_Device recorded.
    class ParticleRenderNodesTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InstallDynamicVBO();
            ResetDynamicBufferModeForTests();
            // The device becomes the current one before the stencil states are made, because the
            // call that makes them takes no device argument.
            SetGfxDevice(&m_Device);
            CreateParticleMaskStencilStates();
        }
        void TearDown() override
        {
            // The queue, the stencil states and the dynamic buffers are released while m_Device is
            // still the current device; clearing the current device is therefore the last step.
            m_Queue.Clear(false);
            ReleaseParticleMaskStencilStates();
            GetGeometryJobTasks().TakeJobCount();
            ReleaseAllDynamicBuffers(m_Device);
            ResetDynamicBufferModeForTests();
            SetGfxDevice(nullptr);
        }

        // The renderer's node as the main-thread fill writes it; -1 when none is written.
        int32_t AddNode(ParticleSystemRenderer& renderer)
        {
            // The slot is added before the fill, since the renderer writes into the index named by
            // the source. It starts uninitialized, so it may only stay when the fill succeeded: on
            // a negative result the array shrinks back and the next node reuses the same index.
            const int32_t index = int32_t(m_Queue.GetNodes().size());
            m_Queue.GetNodes().resize_uninitialized(size_t(index) + 1);
            const RenderNodeSource source{0.0f, index, &m_Pages};
            const int32_t written = renderer.AddAsRenderNode(m_Queue, source);
            if (written < 0)
                m_Queue.GetNodes().resize_uninitialized(size_t(index));
            else
                m_Queue.SetNodeCount(uint32_t(index) + 1);
            return written;
        }

        // A node drawing count billboards of the given draw data, with no renderer behind it.
        uint32_t AddDrawnNode(const ParticleRendererDrawData& draw, int32_t renderMode = kParticleRenderBillboard)
        {
            const uint32_t index = uint32_t(m_Queue.GetNodes().size());
            // This slot starts as a default RenderNode, because only customData is set afterwards.
            // Such a node is good for calling the draw callbacks, but its batch key and callbacks
            // are not filled in.
            m_Queue.GetNodes().resize_initialized(size_t(index) + 1, RenderNode{});
            // The data lives in the pages of m_Pages and the node keeps just a pointer to it, so
            // it must not be freed separately.
            auto* data = static_cast<ParticleRenderNodeData*>(m_Pages.Allocate(uint32_t(sizeof(ParticleRenderNodeData))));
            *data = ParticleRenderNodeData{draw, renderMode};
            m_Queue.GetNode(index).customData = data;
            m_Queue.SetNodeCount(index + 1);
            return index;
        }

        // Draw data of a pass's billboards in standalone buffers of the device.
        ParticleRendererDrawData Billboards(uint32_t particles, uint32_t vertexOffset = 0)
        {
            ParticleRendererDrawData draw;
            draw.particleCount = particles;
            draw.vertexStride = 36;
            draw.vertexOffset = vertexOffset;
            // The block is rounded up to a multiple of four quads and capped at one full block: 5
            // particles give (5 + 3) / 4 * 4 = 8 quads, 13 give 16, and 20000 are cut to the cap.
            draw.quadBlockQuads = std::min<uint32_t>(kParticleQuadBlockQuads, (particles + 3) / 4 * 4);
            // Zero is a valid job index here; a node with no scheduled geometry carries -1
            // instead.
            draw.geometryJob = 0;
            draw.vertices.buffer = Buffer(kGfxBufferTargetVertex);
            draw.vertices.isStandalone = 1;
            draw.vertices.kind = kDynamicBufferVertices;
            draw.indices.buffer = Buffer(kGfxBufferTargetIndex);
            draw.indices.isStandalone = 1;
            draw.indices.kind = kDynamicBufferIndices;
            return draw;
        }

        // The size is 64 bytes whatever the particle count, which is enough because the checks
        // look at recorded ranges and not at buffer contents. The fixture keeps the pointer and
        // deletes the buffer at the end.
        GfxBuffer* Buffer(uint32_t target)
        {
            GfxBufferDesc desc;
            desc.size = 64;
            desc.target = target;
            GfxBuffer* buffer = m_Device.CreateBuffer(desc);
            m_Buffers.push_back(buffer);
            return buffer;
        }

        // This runs after TearDown, when no device is current any more, so the buffers are deleted
        // through m_Device itself. The member is still alive, as members are destroyed after the
        // destructor body.
        ~ParticleRenderNodesTests() override
        {
            for (GfxBuffer* buffer : m_Buffers)
                m_Device.DeleteBuffer(buffer);
        }

        MainTextureDevice m_Device;
        RenderNodeQueue m_Queue{kMemTempAlloc};
        RenderNodePageBlock m_Pages{m_Queue};
        std::vector<GfxBuffer*> m_Buffers;
    };

    // The result is dereferenced without a check, so the system's game object must already carry a
    // ParticleSystemRenderer.
    ParticleSystemRenderer& SystemRendererOf(ParticleSystem& system)
    {
        return *static_cast<ParticleSystemRenderer*>(system.GetGameObject().FindComponentByTypeIndex(ParticleSystemRenderer::GetTypeStatic()));
    }
}
using namespace ParticleRenderNodesTestsDetail;

TEST_F(ParticleRenderNodesTests, BillboardsDrawInChunksOfOneQuadBlock)
{
    // A quad takes 6 indices and 4 vertices. 20000 particles split into 16384 quads (98304
    // indices, 65536 vertices) and the remaining 3616 (21696 indices, 14464 vertices), which start
    // at vertex 65536. A byte offset of 36 * 32 becomes base vertex 32. Exactly 16384 particles
    // must give one range, with no empty second one.
    const struct Case
    {
        uint32_t particles;
        uint32_t vertexOffset;
        std::vector<DrawBuffersRange> ranges; // index count, base vertex, vertex count matter
    } cases[] = {
        {20000, 0, {{kPrimitiveTriangles, 0, 98304, 0, 0, 65536}, {kPrimitiveTriangles, 0, 21696, 65536, 0, 14464}}},
        {5, 36 * 32, {{kPrimitiveTriangles, 0, 30, 32, 0, 20}}},
        {16384, 0, {{kPrimitiveTriangles, 0, 98304, 0, 0, 65536}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.particles);
        // Clearing also drops the recorded draws, so each case counts its own. The queue is not
        // cleared: nodes pile up and each case draws the index it just got.
        m_Device.ClearCalls();
        const uint32_t node = AddDrawnNode(Billboards(c.particles, c.vertexOffset));
        GetParticleNodeDraw(kParticleMaskNone)(m_Queue, node, 0, 0);
        ASSERT_EQ(1u, m_Device.GetDraws().size());
        const auto& draw = m_Device.GetDraws()[0];
        // Two-byte indices reach 65535, the last vertex of a full chunk of 16384 quads. Anything
        // beyond that has to come from the base vertex.
        EXPECT_EQ(2, draw.indexSize);
        ASSERT_EQ(c.ranges.size(), draw.ranges.size());
        for (size_t i = 0; i < c.ranges.size(); ++i)
        {
            EXPECT_EQ(c.ranges[i].topology, draw.ranges[i].topology) << i;
            EXPECT_EQ(c.ranges[i].indexCount, draw.ranges[i].indexCount) << i;
            EXPECT_EQ(c.ranges[i].baseVertex, draw.ranges[i].baseVertex) << i;
            EXPECT_EQ(c.ranges[i].vertexCount, draw.ranges[i].vertexCount) << i;
            EXPECT_EQ(0u, draw.ranges[i].firstIndexByte) << "every chunk reads the shared block from its start";
        }
    }
}

TEST_F(ParticleRenderNodesTests, ABatchDrawsEveryParticleNodeInOneDraw)
{
    // One pass: both draw over its block of 16 quads.
    ParticleRendererDrawData first = Billboards(5);
    // Billboards(5) alone would give a block of 8 quads. It is widened to 16 to cover the 13
    // particles of the second node, (13 + 3) / 4 * 4 = 16.
    first.quadBlockQuads = 16;
    // Copying keeps the same vertex and index buffers, which is what lets both nodes go into a
    // single device draw.
    ParticleRendererDrawData second = first;
    second.particleCount = 13;
    // The second node's vertices begin after room for 8 quads: 8 * 4 * 36 = 1152 bytes, which at a
    // stride of 36 is base vertex 32. Its 13 quads take 78 indices.
    second.vertexOffset = 8 * 4 * 36;
    ParticleRendererDrawData none = first;
    const RenderNodeDrawEntry entries[] = {
        {AddDrawnNode(first), 0},
        {AddDrawnNode(none, kParticleRenderNone), 0},
        {AddDrawnNode(second), 0},
        {AddDrawnNode(second), 1}, // the trails part: no trails
    };
    GetParticleBatchDraw(kParticleMaskNone)(m_Queue, RenderNodeBatch{entries, 4, nullptr, false}, 0);
    ASSERT_EQ(1u, m_Device.GetDraws().size());
    const auto& draw = m_Device.GetDraws()[0];
    ASSERT_EQ(2u, draw.ranges.size()) << "a node in None mode adds nothing";
    EXPECT_EQ(0, draw.ranges[0].baseVertex);
    EXPECT_EQ(30u, draw.ranges[0].indexCount);
    EXPECT_EQ(32, draw.ranges[1].baseVertex);
    EXPECT_EQ(78u, draw.ranges[1].indexCount);

    // A batch with nothing to draw issues no draw.
    m_Device.ClearCalls();
    // These two are empty for different reasons: one is the particles part of a node in None mode,
    // the other the trails part of a node without trail vertices.
    const RenderNodeDrawEntry nothing[] = {entries[1], entries[3]};
    GetParticleBatchDraw(kParticleMaskNone)(m_Queue, RenderNodeBatch{nothing, 2, nullptr, false}, 0);
    EXPECT_TRUE(m_Device.GetDraws().empty());
}

// The trails part of each entry draws first: one non-indexed triangle-strip range per node with
// trail vertices, in one draw of the first such node's chunk and stride; a node in None mode
// draws its trails too.
TEST_F(ParticleRenderNodesTests, TrailEntriesDrawAsOneStripDrawBeforeTheParticles)
{
    ParticleRendererDrawData first = Billboards(5);
    first.trailVertexCount = 10;
    first.trailVertexOffset = 32 * 36; // after the quads, not a multiple of 24
    first.trailGeometryJob = 0;
    // Trails and quads share one buffer here, told apart by their byte offsets. The second node
    // inherits it through the copy below, so both strips fit in one draw.
    first.trailVertices = first.vertices;
    ParticleRendererDrawData second = first;
    second.trailVertexCount = 26;
    second.trailVertexOffset = 32 * 36 + 10 * 24;
    // This node still has 5 particles, but it is entered as part 1 only, so neither a strip nor
    // billboards may come from it.
    ParticleRendererDrawData without = first;
    without.trailVertexCount = 0;
    // Only the first entry is a particles part, yet its draw is expected second: the order of the
    // entries does not decide whether trails or particles go first.
    const RenderNodeDrawEntry entries[] = {
        {AddDrawnNode(first), 0},
        {AddDrawnNode(first), 1},
        {AddDrawnNode(without), 1},
        {AddDrawnNode(second, kParticleRenderNone), 1},
    };
    GetParticleBatchDraw(kParticleMaskNone)(m_Queue, RenderNodeBatch{entries, 4, nullptr, false}, 0);
    ASSERT_EQ(2u, m_Device.GetDraws().size()) << "the trails, then the particles";
    const auto& trails = m_Device.GetDraws()[0];
    ASSERT_EQ(2u, trails.ranges.size());
    for (const DrawBuffersRange& range : trails.ranges)
    {
        EXPECT_EQ(kPrimitiveTriangleStrip, range.topology);
        EXPECT_EQ(0u, range.indexCount);
    }
    EXPECT_EQ(48u, trails.ranges[0].firstVertex) << "1152 bytes of 24 each";
    EXPECT_EQ(10u, trails.ranges[0].vertexCount);
    // The second strip follows the first without a gap: (1152 + 240) / 24 = 58, which is also 48 +
    // 10.
    EXPECT_EQ(58u, trails.ranges[1].firstVertex);
    EXPECT_EQ(26u, trails.ranges[1].vertexCount);
    EXPECT_EQ(1u, m_Device.GetDraws()[1].ranges.size());

    // Lit trails: 52-byte vertices, the offset rounded up to a whole vertex.
    m_Device.ClearCalls();
    ParticleRendererDrawData lit = first;
    lit.trailLighting = 1;
    const RenderNodeDrawEntry litEntry[] = {{AddDrawnNode(lit), 1}};
    // Rounding down would give vertex 22, at byte 1144, which lies before the data. Vertex 23
    // starts at byte 1196, past the offset of 1152.
    GetParticleBatchDraw(kParticleMaskNone)(m_Queue, RenderNodeBatch{litEntry, 1, nullptr, false}, 0);
    ASSERT_EQ(1u, m_Device.GetDraws().size());
    EXPECT_EQ(23u, m_Device.GetDraws()[0].ranges[0].firstVertex) << "ceil(1152 / 52)";
}

TEST_F(ParticleRenderNodesTests, MaskedNodesDrawWithTheirStencilStateAndNoneLeavesItAlone)
{
    // One node serves all three mask values, because the mask is chosen by which callback is
    // fetched and is not read from the node's data.
    const uint32_t node = AddDrawnNode(Billboards(4));
    for (int32_t mask : {kParticleMaskNone, kParticleMaskInside, kParticleMaskOutside})
    {
        SCOPED_TRACE(mask);
        m_Device.ClearCalls();
        GetParticleNodeDraw(mask)(m_Queue, node, 0, 0);
        // Without a mask the callback must not touch the stencil at all, so the count is zero and
        // not a reset to some default state.
        EXPECT_EQ(mask == kParticleMaskNone ? 0 : 1, m_Device.Count("SetStencilState"));
        // The reference value is the last word of the recorded call's text, hence the cut at the
        // last space. Calls of other kinds are skipped by their prefix.
        for (const std::string& call : m_Device.Calls())
            if (call.rfind("SetStencilState", 0) == 0)
                EXPECT_EQ(" 1", call.substr(call.rfind(' '))) << "reference value 1";
        EXPECT_EQ(1u, m_Device.GetDraws().size());
    }
}

TEST_F(ParticleRenderNodesTests, NodesOfOneLayoutShareABatchKey)
{
    ParticleTestScene scene;
    ParticleSystemRenderer& plain = SystemRendererOf(scene.Add());
    ParticleSystemRenderer& same = SystemRendererOf(scene.Add());
    ParticleSystemRenderer& custom = SystemRendererOf(scene.Add());
    ParticleSystemRenderer& hidden = SystemRendererOf(scene.Add());
    // The added centre position gives this renderer another vertex layout than the default one,
    // and so another layout hash and batch key.
    const uint8_t streams[] = {kParticleStreamPosition, kParticleStreamColor, kParticleStreamTexCoord0, kParticleStreamCenterPosition};
    custom.GetWritableSettings().useCustomVertexStreams = true;
    custom.SetVertexStreams(streams, 4);
    hidden.SetRenderMode(kParticleRenderNone);
    // The mask and the sorting fudge are made to differ between these two renderers on purpose, as
    // their keys must come out equal all the same. The mask shows up in the draw callbacks
    // instead.
    plain.SetMaskInteraction(kParticleMaskInside);
    same.GetWritableSettings().sortingFudge = 4.5f;

    const int32_t a = AddNode(plain), b = AddNode(same), c = AddNode(custom);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_GE(c, 0);
    EXPECT_EQ(-1, AddNode(hidden)) << "None mode has no node";
    // The references are taken after the last AddNode, since growing the node array may move its
    // elements and leave earlier references dangling.
    const RenderNode& na = m_Queue.GetNode(uint32_t(a));
    const RenderNode& nb = m_Queue.GetNode(uint32_t(b));
    const RenderNode& nc = m_Queue.GetNode(uint32_t(c));
    EXPECT_EQ(na.drawKey, nb.drawKey) << "the sorting fudge does not split batches";
    EXPECT_NE(na.drawKey, nc.drawKey);
    EXPECT_EQ(0.0f, na.sortingFudge);
    EXPECT_EQ(4.5f, nb.sortingFudge) << "the renderer's m_SortingFudge reaches its node";
    // A plain billboard renderer without lit trails or sprites passes zeros for the other three
    // words, so its key depends on the layout hash alone.
    EXPECT_EQ(ParticleRenderNodeBatchKey(plain.GetSettings().layout.hash, 0, 0, 0), na.drawKey);
    EXPECT_EQ(1u, na.drawFlags);
    EXPECT_NE(0u, na.particleValue) << "the forward loop hands it to the particle geometry";
    EXPECT_EQ(plain.GetInstanceID(), na.instanceID);
    EXPECT_EQ(GetParticleNodeDraw(kParticleMaskInside), na.draw);
    EXPECT_EQ(GetParticleBatchDraw(kParticleMaskNone), nb.batchDraw);
    EXPECT_NE(na.draw, nb.draw);
    EXPECT_EQ(kParticleRenderBillboard, static_cast<const ParticleRenderNodeData*>(na.customData)->renderMode);
}

TEST(ParticleRenderNodeBatchKey, BatchingFlagsByModeInstancingAndIndexSize)
{
    // Index size matters for mesh copies only: a stretched billboard stays at 1 even with the
    // 32-bit flag set. For meshes the lowest bit is set with 16-bit indices, and instancing adds
    // 12, giving 13 or 12.
    const struct Case
    {
        int32_t renderMode;
        bool instanced, indices32;
        uint32_t flags;
    } cases[] = {
        {kParticleRenderBillboard, false, false, 1u}, {kParticleRenderStretchedBillboard, false, true, 1u}, {kParticleRenderMesh, false, false, 1u},
        {kParticleRenderMesh, false, true, 0u},       {kParticleRenderMesh, true, false, 13u},   {kParticleRenderMesh, true, true, 12u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.renderMode << " instanced " << c.instanced << " 32-bit " << c.indices32);
        EXPECT_EQ(c.flags, ParticleBatchingFlags(c.renderMode, c.instanced, c.indices32));
    }
}

TEST_F(ParticleRenderNodesTests, ASpriteTextureIsTheBatchsMainTexture)
{
    ParticleRendererDrawData sprites = Billboards(4);
    sprites.spriteTexture = 77;
    const uint32_t withSprites = AddDrawnNode(sprites);
    const uint32_t plain = AddDrawnNode(Billboards(4, 144));
    // This node has a sprite texture too, but in None mode the callback must neither bind it nor
    // draw.
    const uint32_t hidden = AddDrawnNode(sprites, kParticleRenderNone);
    GetParticleNodeDraw(kParticleMaskNone)(m_Queue, withSprites, 0, 0);
    EXPECT_EQ(std::vector<int32_t>{77}, m_Device.mainTextures);
    // Gives the position in the call log of the first call whose text begins with name, or the
    // log's length when there is none.
    const auto starts = [&](const char* name) {
        return std::find_if(m_Device.Calls().begin(), m_Device.Calls().end(), [&](const std::string& call) { return call.rfind(name, 0) == 0; }) -
               m_Device.Calls().begin();
    };
    EXPECT_LT(starts("SetShaderProperties"), starts("DrawBuffers")) << "bound before the draw";
    // The texture list belongs to the derived device and is not part of the base's call log, so it
    // is emptied separately.
    m_Device.mainTextures.clear();
    m_Device.ClearCalls();
    // Nodes without sprites, or drawing nothing, leave the material's texture bound.
    for (uint32_t node : {plain, hidden})
        GetParticleNodeDraw(kParticleMaskNone)(m_Queue, node, 0, 0);
    EXPECT_TRUE(m_Device.mainTextures.empty());
    EXPECT_EQ(1u, m_Device.GetDraws().size()) << "the None node draws nothing";
}

TEST(ParticleRenderNodeBatchKey, FoldsTheFourWordsByThirtyThree)
{
    EXPECT_EQ(0u, ParticleRenderNodeBatchKey(0, 0, 0, 0));
    // With 32-bit wraparound: 7 * 33 = 231, and the xor with all ones gives 0xFFFFFF18. Times 33,
    // xor 5 is 0xFFFFE21D; times 33, xor 9 is 0xFFFC25B4. A trail lighting of -1 therefore has to
    // enter as 0xFFFFFFFF.
    EXPECT_EQ(((((7u * 33u) ^ 0xFFFFFFFFu) * 33u ^ 5u) * 33u) ^ 9u, ParticleRenderNodeBatchKey(7, -1, 5, 9));
    EXPECT_NE(ParticleRenderNodeBatchKey(7, 0, 0, 0), ParticleRenderNodeBatchKey(7, -1, 0, 0));
}

TEST_F(ParticleRenderNodesTests, ThePassGeometryReachesTheNodesOfLiveRenderers)
{
    TestWatchdog watchdog("particle node geometry");
    ParticleGeometryFixture five, gone;
    five.SetParticles(std::vector<TestParticle>(5));
    gone.SetParticles(std::vector<TestParticle>(3));
    // Both nodes are written while both renderers exist and before any geometry is scheduled, so
    // their draw data starts without a job.
    const uint32_t nodes[2] = {uint32_t(AddNode(five.renderer)), uint32_t(AddNode(gone.renderer))};
    EXPECT_EQ(-1, static_cast<const ParticleRenderNodeData*>(m_Queue.GetNode(nodes[0]).customData)->draw.geometryJob) << "nothing scheduled yet";
    // Destroying the object now leaves a node whose renderer no longer exists. Scheduling must
    // pass over it and still serve the other node.
    GameObjectUtility::DestroyObjectFully(&gone.system.GetGameObject());
    // The fixture's scene must forget the object as well, or it would keep a pointer to something
    // already destroyed.
    gone.scene.objects.clear();
    ParticleSystem::ScheduleGeometryJob(m_Queue, nodes, 2, five.pass);
    const auto* data = static_cast<const ParticleRenderNodeData*>(m_Queue.GetNode(nodes[0]).customData);
    EXPECT_EQ(5u, data->draw.particleCount);
    EXPECT_GE(data->draw.geometryJob, 0);
    EXPECT_EQ(five.renderer.GetDrawData().vertexOffset, data->draw.vertexOffset);
    // Five particles round up to 8 quads, the same step of four that Billboards() uses.
    EXPECT_EQ(8u, data->draw.quadBlockQuads);
    EXPECT_EQ(-1, static_cast<const ParticleRenderNodeData*>(m_Queue.GetNode(nodes[1]).customData)->draw.geometryJob) << "its renderer is gone";
    // The callback has to finish the pending geometry before it draws, which the last check reads
    // from the job's state.
    GetParticleNodeDraw(kParticleMaskNone)(m_Queue, nodes[0], 0, 0);
    ASSERT_EQ(1u, m_Device.GetDraws().size());
    EXPECT_FALSE(GetGeometryJobTasks().IsPending(data->draw.geometryJob)) << "the draw ended the pass's jobs";
}

TEST(ParticleRendererBounds, WorldLocalAndMissingSystems)
{
    ParticleTestScene scene;
    ParticleSystem& system = scene.Add();
    ParticleSystemState& state = system.GetState();
    // This box has centre (1, 1, 3) and extent (2, 1, 1); every expected value below follows from
    // these two.
    state.boundsMin = Vector3f(-1.0f, 0.0f, 2.0f);
    state.boundsMax = Vector3f(3.0f, 2.0f, 4.0f);
    Matrix4x4f moved;
    moved.SetTRS(Vector3f(10.0f, -4.0f, 0.0f), Quaternionf::identity, Vector3f(1.0f, 1.0f, 1.0f));
    AABB world, local;

    // World space: the particles' box whatever the transform.
    system.GetReadOnlyState().moveWithTransform = kSimulationSpaceWorld;
    ComputeParticleRendererBounds(&system, kParticleAlignView, moved, world, local);
    EXPECT_EQ(Vector3f(1.0f, 1.0f, 3.0f), world.GetCenter());
    EXPECT_EQ(Vector3f(2.0f, 1.0f, 1.0f), world.GetExtent());
    // The transform only moves by (10, -4, 0), so its inverse takes the centre to (1 - 10, 1 + 4,
    // 3).
    EXPECT_EQ(Vector3f(-9.0f, 5.0f, 3.0f), local.GetCenter());

    // Local space through the frame: a scale of (2, 1, 1) stretches x; camera-facing quads take
    // the largest scale on every axis.
    system.GetReadOnlyState().moveWithTransform = kSimulationSpaceLocal;
    // The frame differs from moved on purpose, to show that local space follows the frame: x
    // becomes 1 * 2 + 10 = 12 and the x extent 2 * 2 = 4.
    state.frame.simulationToWorld.SetTRS(Vector3f(10.0f, 0.0f, 0.0f), Quaternionf::identity, Vector3f(2.0f, 1.0f, 1.0f));
    state.frame.emitterScale = Vector3f(2.0f, 1.0f, 1.0f);
    ComputeParticleRendererBounds(&system, kParticleAlignWorld, moved, world, local);
    EXPECT_EQ(Vector3f(12.0f, 1.0f, 3.0f), world.GetCenter());
    EXPECT_EQ(Vector3f(4.0f, 1.0f, 1.0f), world.GetExtent());
    EXPECT_EQ(Vector3f(1.0f, 1.0f, 3.0f), local.GetCenter());
    EXPECT_EQ(Vector3f(2.0f, 1.0f, 1.0f), local.GetExtent());
    ComputeParticleRendererBounds(&system, kParticleAlignView, moved, world, local);
    // The largest scale is 2, so y and z double as well, from 1 to 2, while x stays at 4.
    EXPECT_EQ(Vector3f(4.0f, 2.0f, 2.0f), world.GetExtent());

    // No system: a zero box at the position.
    ComputeParticleRendererBounds(nullptr, kParticleAlignView, moved, world, local);
    EXPECT_EQ(Vector3f(10.0f, -4.0f, 0.0f), world.GetCenter());
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), world.GetExtent());
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), local.GetExtent());
}

TEST(ParticleRendererBounds, AMovedWorldSpaceSystemKeepsItsParticlesBox)
{
    ParticleTestScene scene;
    ParticleSystem& system = scene.Add();
    system.GetReadOnlyState().moveWithTransform = kSimulationSpaceWorld;
    // The renderer has to be in the scene for the update below to reach it, which the assertion
    // after this checks.
    system.Play(false);
    ParticleSystemRenderer& renderer = SystemRendererOf(system);
    ASSERT_TRUE(renderer.IsInScene());
    // The box is written straight into the state after Play, with centre (0, 1, 0) and extent (1,
    // 2, 1), so the expected values do not depend on simulated particles.
    system.GetState().boundsMin = Vector3f(-1.0f, -1.0f, -1.0f);
    system.GetState().boundsMax = Vector3f(1.0f, 3.0f, 1.0f);
    for (const Vector3f& position : {Vector3f(5.0f, 6.0f, 7.0f), Vector3f(-20.0f, 0.0f, 3.0f)})
    {
        system.GetGameObject().GetTransformPtr()->SetPosition(position);
        RendererUpdateManager::Get().UpdateAll(nullptr);
        EXPECT_EQ(Vector3f(0.0f, 1.0f, 0.0f), renderer.GetTransformInfo().worldAABB.GetCenter());
        EXPECT_EQ(Vector3f(1.0f, 2.0f, 1.0f), renderer.GetTransformInfo().worldAABB.GetExtent());
        // With no rotation or scale the local centre is the world centre minus the position: for
        // (5, 6, 7) that is (-5, -5, -7).
        EXPECT_EQ(-position + Vector3f(0.0f, 1.0f, 0.0f), renderer.GetTransformInfo().localAABB.GetCenter());
    }
}
