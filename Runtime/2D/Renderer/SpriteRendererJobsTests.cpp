// Sprite renderers into render nodes through row 3: the node data with its references (dropped
// by the queue's clear, also for a mesh the main thread replaced meanwhile), meshes that cannot
// be drawn, the job fill's hand-back to the main thread, node boxes around the pivot, and the
// node's draw record from the sprite's own buffers.
#include "Runtime/2D/Renderer/SpriteRendererJobs.h"

#include "Runtime/2D/Renderer/SpriteBatchDraw.h"
#include "Runtime/2D/Renderer/SpriteBatchDrawData.h"
#include "Runtime/2D/Renderer/SpriteNodeDraw.h"
#include "Runtime/2D/Renderer/SpriteNodePrepareTestSupport.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Common/SpriteRenderData.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/RenderNodes/RenderNodePreparation.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/Rendering/Culling/SceneCullingParameters.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Renderer/RendererScene.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/2D/Utility/SpriteUtility.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace SpriteRendererJobsTestsDetail
{
    // Keeps the buffers and range of each draw.
    class DrawRecordingDevice : public RecordingGfxDevice
    {
    public:
        // One call adds one entry to each of the four vectors, so entry n of each describes the
        // same draw. Just the first stream and the first range are kept. A call without streams or
        // ranges adds null, 0 or a default range rather than nothing, which keeps the vectors in
        // step.
        void DrawBuffers(GfxBuffer* indices, int indexSize, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                         VertexDeclaration* declaration) override
        {
            RecordingGfxDevice::DrawBuffers(indices, indexSize, streams, streamCount, ranges, rangeCount, declaration);
            drawnIndexBuffers.push_back(indices);
            drawnVertexBuffers.push_back(streamCount > 0 ? streams[0].buffer : nullptr);
            drawnStrides.push_back(streamCount > 0 ? streams[0].stride : 0);
            drawnRanges.push_back(rangeCount > 0 ? ranges[0] : DrawBuffersRange());
        }

        // The pointers are not owned here; tests use them to look up buffer contents through
        // GetBufferData. ClearCalls comes from the base class and cannot know these vectors, so a
        // test that draws in two phases has to clear the ones it reads by hand.
        std::vector<GfxBuffer*> drawnIndexBuffers;
        std::vector<GfxBuffer*> drawnVertexBuffers;
        std::vector<uint32_t> drawnStrides;
        std::vector<DrawBuffersRange> drawnRanges;
    };

    // Stands in for the render node preparation on one thread. MakeSprite and MakeRenderer build
    // the objects, RunFill lays scene nodes and indices out for one prepare thread context and
    // calls a fill on it, and RunDeferredOnMainThread replays what the job fill handed back. Nodes
    // gather in m_Queue until ClearQueue, and with them the references they hold, so tests compare
    // reference counts before and after that call.
    class SpriteRenderNodeTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The caps are one object shared by the whole process. They are saved before the two
            // changes below and put back at the end of TearDown, so that tests running later see
            // the values they started with.
            m_Caps = GetGraphicsCaps();
            GetGraphicsCaps().maxTextureSize = 16384;
            // The sprite texture is 200 x 100, and neither side is a power of two, so full support
            // is set here rather than left to whatever the caps held before.
            GetGraphicsCaps().npotSupport = NPOTSupport::kFull;
            SetGfxDevice(&m_Device);
            InstallDynamicVBO();
            ResetDynamicBufferModeForTests();
        }
        void TearDown() override
        {
            // The queue goes first because its nodes still hold meshes, buffers, materials and
            // sheets of the objects destroyed below. The thread context goes with it, since it was
            // built on this queue.
            m_Queue.Clear(false);
            DropThread();
            // Walks from the back, so an object goes before those added ahead of it: a sprite
            // before its own texture, a material before the shader made for it. Game objects sit
            // at the front of the list (see MakeRenderer) and therefore go last.
            for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            {
                // The list holds instance IDs and not pointers because some tests destroy their
                // objects themselves. Looking up such an ID gives null here and the entry is
                // skipped; a stored pointer would be dangling.
                if (Object* object = Object::IDToPointer(*it))
                {
                    // A game object has to take its components with it, as only its own ID is in
                    // the list and its renderer would otherwise be left behind. Textures, sprites,
                    // shaders and materials have no such parts and are destroyed directly.
                    if (object->IsDerivedFrom(GameObject::GetTypeStatic()))
                        GameObjectUtility::DestroyObjectFully(static_cast<GameObject*>(object));
                    else
                        Object::DestroyObject(object);
                }
            }
            // The dynamic buffers were made on m_Device, so they are released while it is still
            // the current device. SetGfxDevice(nullptr) comes after, because m_Device dies with
            // the fixture and must not stay reachable.
            ReleaseAllDynamicBuffers(m_Device);
            ResetDynamicBufferModeForTests();
            SetGfxDevice(nullptr);
            GetGraphicsCaps() = m_Caps;
        }

        // A 200 x 100 full-rect sprite at 100 pixels per unit (2 x 1 units), 10-pixel border.
        Sprite& MakeSprite(const Vector2f& pivot)
        {
            Texture2D* texture = CreateObjectFromCode<Texture2D>();
            // The ID is stored straight after creation, before anything that can fail, so TearDown
            // also finds the texture when the expectation below does not hold.
            m_Objects.push_back(texture->GetInstanceID());
            EXPECT_TRUE(texture->InitTexture(200, 100, kTexFormatRGBA8, 0, 1, 1, nullptr));
            Sprite* sprite = CreateObjectFromCode<Sprite>();
            m_Objects.push_back(sprite->GetInstanceID());
            // 200 x 100 pixels at 100 pixels per unit give the 2 x 1 unit quad that the position
            // checks rely on. With pivot (0.5, 0.5) it spans [-1, 1] x [-0.5, 0.5], with pivot (0,
            // 0) it spans [0, 2] x [0, 1]. The border matters to the sliced draw mode, where it
            // splits the quad into nine sections.
            sprite->Initialize(texture, Rectf(0, 0, 200, 100), pivot, 0, kSpriteMeshTypeFullRect, Vector4f(10, 10, 10, 10), false, 100.f, -1.f, nullptr,
                               nullptr, false, nullptr);
            return *sprite;
        }

        // Gives the sprite a 4 x 4 "_NormalMap" secondary texture: its renderer then has a
        // secondary sheet.
        void AddNormalMap(Sprite& sprite)
        {
            // A fatal assertion only leaves the function it stands in, so callers wrap this one in
            // ASSERT_NO_FATAL_FAILURE to stop as well. They also call it before the sprite is
            // given to a renderer, so the texture is in place when the renderer takes the sprite.
            Texture2D* normals = CreateObjectFromCode<Texture2D>();
            m_Objects.push_back(normals->GetInstanceID());
            ASSERT_TRUE(normals->InitTexture(4, 4, kTexFormatRGBA8, 0, 1, 1, nullptr));
            SecondarySpriteTexture normalMap;
            normalMap.name = "_NormalMap";
            normalMap.texture = PPtr<Texture2D>(normals);
            sprite.GetRenderData().secondaryTextures.push_back(normalMap);
        }

        // A shader built from a one-pass parsed form: its materials' data is ready.
        Shader& MakeBuiltShader()
        {
            Shader* shader = CreateObjectFromCode<Shader>();
            m_Objects.push_back(shader->GetInstanceID());
            shader->GetParsedForm()->m_Name = "Test/Sprite";
            SerializedPass& pass = shader->GetParsedForm()->m_SubShaders.emplace_back().m_Passes.emplace_back();
            // 0x6 has bits 1 and 2 set, matching the two entries of m_Programs that get a
            // subprogram below. Change the mask and the entries together.
            pass.m_ProgramMask = 0x6;
            pass.m_Programs[1].m_SubPrograms.emplace_back();
            pass.m_Programs[2].m_SubPrograms.emplace_back();
            // Building comes last, when the parsed form is complete. Tests that need ready
            // materials assert IsSharedMaterialDataReady on those created from this shader.
            shader->EnsureBuilt();
            return *shader;
        }

        // Builds an active game object with a transform and a sprite renderer. The transform is
        // added first because the position is set through it. With a null sprite the renderer is
        // left without one, which is how a test gets a renderer that makes no node.
        SpriteRenderer& MakeRenderer(Sprite* sprite, const Vector3f& position = Vector3f::zero)
        {
            GameObject& gameObject = *CreateObjectFromCode<GameObject>();
            // Inserted at the front, not appended: TearDown walks the list backwards, so game
            // objects are destroyed after the sprites, textures and materials. Just the game
            // object's ID is kept, as destroying it also destroys the components.
            m_Objects.insert(m_Objects.begin(), gameObject.GetInstanceID());
            GameObjectUtility::AddComponent(gameObject, Transform::GetTypeStatic());
            gameObject.GetTransformPtr()->SetPosition(position);
            gameObject.SetActive(true);
            SpriteRenderer& renderer = *static_cast<SpriteRenderer*>(GameObjectUtility::AddComponent(gameObject, SpriteRenderer::GetTypeStatic()));
            if (sprite != nullptr)
                renderer.SetSprite(PPtr<Sprite>(sprite));
            return renderer;
        }

        // Runs a fill over the renderers as one visible run (each entry's renderer type 3), with
        // the scene's nodes of those in the scene; a null entry is a scene node without one.
        void RunFill(RendererTypeFillFunction* fill, const std::vector<SpriteRenderer*>& renderers)
        {
            // Both vectors are members because the thread context keeps raw pointers into them
            // after this method returns; RunDeferredOnMainThread reads them again. They are filled
            // completely before data() is taken below, since a push_back could move the storage.
            m_SceneNodes.clear();
            m_Indices.clear();
            for (SpriteRenderer* renderer : renderers)
            {
                SceneNode node;
                if (renderer == nullptr)
                {
                    node.renderer = nullptr;
                    // The null entry still takes its place in both vectors. Index i therefore
                    // stays equal to the position in the renderers argument, and the position and
                    // deferred checks in the tests count in that order.
                    m_Indices.push_back(int32_t(m_SceneNodes.size()));
                    m_SceneNodes.push_back(node);
                    continue;
                }
                // The returned bounds are not used. The call stands before the scene node is read
                // because the node is copied by value: a bounds update made later would not reach
                // the copy the fill works on.
                renderer->GetWorldBounds();
                if (renderer->IsInScene())
                    node = GetRendererScene().GetNode(renderer->GetSceneHandle());
                // Set for both cases. A renderer outside the scene keeps a default scene node, and
                // this pointer is then what leads the fill to it.
                node.renderer = renderer;
                m_Indices.push_back(int32_t(m_SceneNodes.size()));
                m_SceneNodes.push_back(node);
            }
            RenderNodePrepareThreadContext& thread = OpenQueue();
            thread.sceneNodes = m_SceneNodes.data();
            thread.sceneNodeCount = m_SceneNodes.size();
            thread.indices = m_Indices.data();
            thread.position = 0;
            thread.endPosition = uint32_t(m_Indices.size());
            // Hand-backs of an earlier run are dropped, as their positions refer to the previous
            // indices. The output index is not reset: a second run without ClearQueue in between
            // writes its nodes after the ones already there.
            thread.deferred.clear();
            fill(thread);
            CloseQueue();
        }

        // What the preparation's end does with the job fill's hand-backs.
        void RunDeferredOnMainThread()
        {
            RenderNodePrepareThreadContext& thread = OpenQueue();
            // The loop walks a copy because the fill gets the same thread context and could change
            // its list during the iteration. The scene nodes and indices are still those of the
            // last RunFill, so this has to follow it directly.
            const dynamic_array<uint64_t> deferred = thread.deferred;
            for (uint64_t entry : deferred)
            {
                // The upper 32 bits of an entry are the position in the index list. For the second
                // renderer the shift gives 1, so position 1 and end position 2 make a run of
                // exactly that renderer.
                thread.position = uint32_t(entry >> 32);
                thread.endPosition = thread.position + 1;
                PrepareSpriteRenderNodes(thread);
            }
            CloseQueue();
        }

        // Room for the fills' nodes, as the preparation makes, and the queue cut to what they
        // wrote afterwards.
        RenderNodePrepareThreadContext& OpenQueue()
        {
            RenderNodePrepareThreadContext& thread = Thread();
            // The fills write through the raw pointer without growing the array, so room for them
            // has to exist first. The pointer is read again after each resize, because resizing
            // can move the storage.
            m_Queue.GetNodes().resize_uninitialized(kNodeRoom, true);
            thread.nodes = m_Queue.GetNodes().data();
            return thread;
        }
        void CloseQueue()
        {
            // Entries from the output index on were never written and hold uninitialised memory.
            // After one node the array shrinks from 16 entries to 1, so neither the queue's count
            // nor its array reaches the rest.
            m_Queue.SetNodeCount(Thread().outputIndex);
            m_Queue.GetNodes().resize_uninitialized(Thread().outputIndex);
        }
        // The clear frees the pages: the next preparation starts a fresh context.
        void ClearQueue()
        {
            m_Queue.Clear(true);
            DropThread();
        }
        void DropThread()
        {
            // The context was made with placement new inside m_Context's storage, so its
            // destructor is called by hand and the memory is not freed here. Resetting the pointer
            // makes a second call do nothing, which happens when TearDown and the fixture's
            // destructor both come here.
            if (m_Thread != nullptr)
                m_Thread->~RenderNodePrepareThreadContext();
            m_Thread = nullptr;
        }

        // Creates the thread context on first use after a clear and then returns the same one, so
        // output index and deferred list carry over from RunFill to RunDeferredOnMainThread.
        // Assigning m_Context frees the previous context's storage; that is allowed at this point
        // because a null m_Thread means nothing lives in it any more.
        RenderNodePrepareThreadContext& Thread()
        {
            if (m_Thread == nullptr)
            {
                m_Context = std::make_unique<RenderNodePrepareContext>();
                m_Context->queue = &m_Queue;
                m_Thread = new (m_Context->threadStorage[0]) RenderNodePrepareThreadContext(m_Queue);
                m_Thread->owner = m_Context.get();
            }
            return *m_Thread;
        }

        // The cast is unchecked, so the node must be one that a sprite fill wrote; tests assert
        // the node count first. Read the data before ClearQueue, which frees the pages. The
        // reference is const but the pointers in it are not, so a test can still alter the mesh a
        // node holds.
        const SpriteNodeData& DataOf(uint32_t node) const { return *static_cast<const SpriteNodeData*>(m_Queue.GetNode(node).customData); }

        // Runs before the members are destroyed, while m_Context still provides the storage and
        // m_Queue is still alive. After a normal TearDown the pointer is already null and nothing
        // happens.
        ~SpriteRenderNodeTest() override { DropThread(); }

        // The limit for one preparation through RunFill, including nodes kept from earlier runs.
        // The longest run here has 12 renderers; the test with 24 goes through
        // PrepareSpriteRendererNodes and does not use this room.
        static constexpr size_t kNodeRoom = 16;
        DrawRecordingDevice m_Device;
        GraphicsCaps m_Caps;
        std::vector<int32_t> m_Objects;
        RenderNodeQueue m_Queue{ kMemRenderer };
        std::unique_ptr<RenderNodePrepareContext> m_Context;
        RenderNodePrepareThreadContext* m_Thread = nullptr;
        std::vector<SceneNode> m_SceneNodes;
        std::vector<int32_t> m_Indices;
    };

    // Compares with a tolerance because 0.1 has no exact float value and centres and extents come
    // out of sums. The largest coordinate used is 11, where neighbouring floats lie about 1e-6
    // apart, so 1e-5 forgives several rounding steps but no real displacement.
    void ExpectBox(const AABB& box, const Vector3f& centre, const Vector3f& extent)
    {
        EXPECT_NEAR(centre.x, box.GetCenter().x, 1e-5f);
        EXPECT_NEAR(centre.y, box.GetCenter().y, 1e-5f);
        EXPECT_NEAR(centre.z, box.GetCenter().z, 1e-5f);
        EXPECT_NEAR(extent.x, box.GetExtent().x, 1e-5f);
        EXPECT_NEAR(extent.y, box.GetExtent().y, 1e-5f);
        EXPECT_NEAR(extent.z, box.GetExtent().z, 1e-5f);
    }
}

using namespace SpriteRendererJobsTestsDetail;

// Needs no fixture: it reads the table as the start-up in main left it, after
// RegisterSpriteRendererCallbacks. The null entries matter too, since references are dropped
// through each node's cleanup function and not through a release callback of the row.
TEST(SpriteRendererCallbacks, RowThreeHasBothPrepareFillsAndNothingElse)
{
    const RendererTypeCallbacks& row = GetRendererTypeCallbacks(kRendererSprite);
    EXPECT_EQ(&PrepareSpriteRenderNodes, row.fillMainThread);
    EXPECT_EQ(&PrepareSpriteRenderNodesJob, row.fillJob);
    EXPECT_EQ(nullptr, row.begin);
    EXPECT_EQ(nullptr, row.end);
    EXPECT_EQ(nullptr, row.release);
}

TEST_F(SpriteRenderNodeTest, NodeCarriesTheMeshReferencesAndTheRenderersLook)
{
    Sprite& sprite = MakeSprite(Vector2f(0.5f, 0.5f));
    // The renderer without a sprite comes first on purpose. If the fill ended its run there, or
    // left a gap in the output, the second renderer would not be found as node 0.
    SpriteRenderer& bare = MakeRenderer(nullptr);
    SpriteRenderer& renderer = MakeRenderer(&sprite, Vector3f(3, 0, 0));
    renderer.SetColor(ColorRGBAf(1, 0, 0, 0.5f));
    renderer.SetFlipY(true);
    renderer.SetMaskInteraction(SpriteMaskInteraction::kVisibleOutsideMask);

    RunFill(&PrepareSpriteRenderNodes, { &bare, &renderer });
    ASSERT_EQ(1u, m_Queue.GetNodeCount()) << "a renderer without a sprite makes no node, the next one does";
    const RenderNode& node = m_Queue.GetNode(0);
    EXPECT_EQ(static_cast<BaseRenderer*>(&renderer), node.renderer);
    EXPECT_EQ(renderer.GetInstanceID(), node.instanceID);
    EXPECT_EQ(sprite.GetSpriteID(), node.assetID);
    EXPECT_EQ(kSpriteBatchingKind, node.drawFlags);
    EXPECT_EQ(0u, node.drawKey) << "no property sheet";
    EXPECT_EQ(&DrawSpriteRenderNode, node.draw);
    EXPECT_EQ(&DrawSpriteRenderNodeBatch, node.batchDraw);
    EXPECT_EQ(&CleanupSpriteRenderNode, node.cleanup);
    EXPECT_EQ(1, node.materialCount);
    EXPECT_EQ(Vector3f(3, 0, 0), node.worldAABB.GetCenter());

    const SpriteNodeData& data = DataOf(0);
    SharedMeshData* shared = const_cast<SharedMeshData*>(sprite.GetRenderData().GetSharedData());
    // The buffers are read after the fill, because the sprite was not prepared beforehand and it
    // is the main-thread fill that creates them.
    MeshBuffers* buffers = const_cast<MeshBuffers*>(sprite.GetRenderData().GetMeshBuffers());
    ASSERT_NE(nullptr, buffers) << "the main-thread fill uploads";
    EXPECT_EQ(shared, data.sharedData);
    EXPECT_EQ(buffers, data.buffers);
    EXPECT_EQ(ColorRGBAf(1, 0, 0, 0.5f), data.color);
    EXPECT_EQ(0, data.flipX);
    EXPECT_EQ(1, data.flipY);
    EXPECT_EQ(SpriteMaskInteraction::kVisibleOutsideMask, data.maskInteraction);
    EXPECT_EQ(nullptr, data.propertySheet);
    // One reference belongs to the sprite's render data and one to the node. After the clear the
    // count of 1 is the render data's own.
    EXPECT_EQ(2, shared->GetRefCount());
    EXPECT_EQ(2, buffers->GetRefCount());

    ClearQueue();
    EXPECT_EQ(1, shared->GetRefCount()) << "the clear dropped each reference once";
    EXPECT_EQ(1, buffers->GetRefCount());
}

// The fill takes the layer from the renderer's scene node: each way a game object's layer
// changes must reach it, in the scene or out of it at the time.
TEST_F(SpriteRenderNodeTest, NodesTakeTheLayerTheirGameObjectIsInNow)
{
    Sprite& sprite = MakeSprite(Vector2f(0.5f, 0.5f));
    SpriteRenderer& renderer = MakeRenderer(&sprite);
    GameObject& gameObject = renderer.GetGameObject();
    ASSERT_TRUE(renderer.IsInScene());
    // Each call makes a node, reads its layer and clears the queue, so node 0 is the one just
    // made. If there is no node the lambda returns 99, which matches none of the layers set here,
    // instead of reading a node that does not exist.
    const auto layerDrawn = [&] {
        RunFill(&PrepareSpriteRenderNodes, { &renderer });
        EXPECT_EQ(1u, m_Queue.GetNodeCount());
        const uint32_t layer = m_Queue.GetNodeCount() == 1 ? m_Queue.GetNode(0).layer : 99;
        ClearQueue();
        return layer;
    };
    EXPECT_EQ(0u, layerDrawn());
    gameObject.SetLayer(5);
    EXPECT_EQ(5u, layerDrawn()) << "changed in the scene";
    // While disabled the renderer has no scene node that SetLayer could write to. Enabling it has
    // to take the layer from the game object again, or the node would still carry 5.
    renderer.SetEnabled(false);
    gameObject.SetLayer(12);
    renderer.SetEnabled(true);
    ASSERT_TRUE(renderer.IsInScene());
    EXPECT_EQ(12u, layerDrawn()) << "changed while out of the scene";
    gameObject.SetActive(false);
    gameObject.SetLayer(31);
    gameObject.SetActive(true);
    EXPECT_EQ(31u, layerDrawn()) << "changed while the game object was inactive";
}

TEST_F(SpriteRenderNodeTest, MeshReplacedAfterPreparationLivesUntilTheClear)
{
    Sprite& sprite = MakeSprite(Vector2f(0.5f, 0.5f));
    SpriteRenderer& renderer = MakeRenderer(&sprite);
    RunFill(&PrepareSpriteRenderNodes, { &renderer });
    ASSERT_EQ(1u, m_Queue.GetNodeCount());
    // Taken without a reference of its own, so the counts below show just what the code under test
    // holds. The pointer stays valid after the sprite changes its mesh because the node keeps it
    // alive.
    SharedMeshData* drawn = DataOf(0).sharedData;

    // The main thread changes the sprite's mesh: it copies, the node keeps the old one.
    sprite.GetRenderData().GenerateQuad(Rectf(0, 0, 400, 200), Vector2f(0, 0), 100.f);
    ASSERT_NE(drawn, sprite.GetRenderData().GetSharedData());
    ASSERT_EQ(1, drawn->GetRefCount()) << "only the node holds the drawn mesh";
    EXPECT_EQ(4u, drawn->GetVertexData().GetVertexCount()) << "still readable for the frame";

    // The frame draws the old mesh (2 x 1 units, not the new 4 x 2) through a geometry job,
    // which holds it once more until the draw has ended the job.
    const uint32_t node = 0;
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
    DrawSpriteRenderNodes(m_Queue, &node, 1, channels, 0);
    ASSERT_EQ(1u, m_Device.drawnRanges.size());
    // An output vertex takes 24 bytes: 12 for the position, 4 for the colour and 8 for the texture
    // coordinates. The colour is written although only the other two channels are requested. The
    // dynamic buffer is shared, so the draw's data begins at baseVertex and not at the start of
    // the buffer.
    const uint8_t* vertexBytes = m_Device.GetBufferData(m_Device.drawnVertexBuffers[0]) + size_t(m_Device.drawnRanges[0].baseVertex) * 24;
    float corner[3];
    std::memcpy(corner, vertexBytes, sizeof(corner));
    EXPECT_EQ(-1.0f, corner[0]);
    EXPECT_EQ(0.5f, corner[1]);
    EXPECT_EQ(1, drawn->GetRefCount()) << "the job's reference was dropped once, the node's stays";

    // Without this reference the clear would drop the last one and free the mesh, and its count
    // could not be read afterwards. The test gives it back at the end.
    drawn->AddRef();
    ClearQueue();
    EXPECT_EQ(1, drawn->GetRefCount()) << "the node's reference went with the clear";
    SharedObject::Release(drawn);
}

TEST_F(SpriteRenderNodeTest, ARendererDestroyedWhileItsNodeSharesItsSheetDropsOnlyItsOwnReference)
{
    Sprite& sprite = MakeSprite(Vector2f(0.5f, 0.5f));
    ASSERT_NO_FATAL_FAILURE(AddNormalMap(sprite));
    SpriteRenderer& renderer = MakeRenderer(&sprite);
    RunFill(&PrepareSpriteRenderNodes, { &renderer });
    ASSERT_EQ(1u, m_Queue.GetNodeCount());
    ShaderPropertySheet* sheet = DataOf(0).propertySheet;
    ASSERT_NE(nullptr, sheet) << "the sprite's secondary texture is in the renderer's sheet";
    EXPECT_EQ(renderer.GetSecondaryTextures(), sheet);
    // The renderer and the node hold one reference each. Destroying the game object takes the
    // renderer's, which leaves 1, and the clear takes the node's. The sheet is gone after that, so
    // nothing is read from it then.
    EXPECT_EQ(2, sheet->GetRefCount());
    EXPECT_NE(0u, m_Queue.GetNode(0).drawKey) << "the sheet's hash batches the node";

    GameObjectUtility::DestroyObjectFully(&renderer.GetGameObject());
    EXPECT_EQ(1, sheet->GetRefCount()) << "the node's reference keeps the sheet for the frame";
    EXPECT_NE(0, sheet->GetEntryCount()) << "still readable";
    // The clear drops the last reference (a second release would show under AddressSanitizer).
    ClearQueue();
}

TEST_F(SpriteRenderNodeTest, ARunOfSheetsWithEqualContentDrawsWithTheFirstOne)
{
    // Sprites' own sheets of one content are one sheet: property blocks give each renderer a
    // sheet of its own, and the two blocks make two contents.
    Sprite& sprite = MakeSprite(Vector2f(0.5f, 0.5f));
    const std::vector<SpriteRenderer*> renderers = { &MakeRenderer(&sprite), &MakeRenderer(&sprite), &MakeRenderer(&sprite), &MakeRenderer(&sprite) };
    ShaderPropertySheet a(kMemTempAlloc), b(kMemTempAlloc);
    a.SetFloat(1, 0, 2.0f);
    // The hash is computed after the value is set and before the block goes to a renderer, because
    // the nodes' customPropertiesInfo is compared with a hash below.
    a.ComputeHash();
    b.SetFloat(1, 0, 3.0f);
    b.ComputeHash();
    // The order a, a, b, a covers three cases: a sheet equal to the one before it, a change of
    // content, and the first content returning after the change. Only neighbours are compared, so
    // the last one does not go back to the first sheet.
    const ShaderPropertySheet* blocks[] = { &a, &a, &b, &a };
    std::vector<ShaderPropertySheet*> own;
    for (size_t i = 0; i < renderers.size(); ++i)
    {
        renderers[i]->SetCustomProperties(blocks[i]);
        own.push_back(renderers[i]->GetCustomProperties());
    }
    ASSERT_TRUE(own[0] != nullptr && own[1] != nullptr && own[0] != own[1]);
    ASSERT_TRUE(own[0]->HasSameContent(*own[1]));
    ASSERT_FALSE(own[1]->HasSameContent(*own[2]));

    // The main-thread fill first (it prepares the sprites' data), then the job fill.
    for (RendererTypeFillFunction* fill : { &PrepareSpriteRenderNodes, &PrepareSpriteRenderNodesJob })
    {
        RunFill(fill, renderers);
        ASSERT_EQ(4u, m_Queue.GetNodeCount());
        // The second node takes the first one's sheet; after the other texture's, the last
        // node's own sheet starts a run again.
        const ShaderPropertySheet* drawn[] = { own[0], own[0], own[2], own[3] };
        for (uint32_t n = 0; n < 4; ++n)
        {
            const RenderNode& node = m_Queue.GetNode(n);
            EXPECT_EQ(drawn[n], node.customProperties) << "node " << n;
            EXPECT_EQ(drawn[n]->GetHash() << 1, node.customPropertiesInfo) << "node " << n;
            EXPECT_EQ(drawn[n]->GetLayoutHash(), node.customPropertiesExtra) << "node " << n;
        }
        // The first sheet is held by its renderer and by nodes 0 and 1, which makes 3. The second
        // is held by its renderer alone. The third and fourth have their renderer and one node
        // each.
        EXPECT_EQ(3, own[0]->GetRefCount());
        EXPECT_EQ(1, own[1]->GetRefCount()) << "a sheet no node draws with is not referenced";
        EXPECT_EQ(2, own[2]->GetRefCount());
        EXPECT_EQ(2, own[3]->GetRefCount());
        // Clearing inside the loop brings the four counts back to 1, so the job fill is checked
        // against the same numbers as the main-thread fill.
        ClearQueue();
        for (size_t i = 0; i < own.size(); ++i)
            EXPECT_EQ(1, own[i]->GetRefCount()) << "the clear dropped the references the fill took, sheet " << i;
    }
}

TEST_F(SpriteRenderNodeTest, JobFillReferencesEachNodesMaterialsOnceAcrossRuns)
{
    // Runs of one material, a change and back, a renderer with two, one with none, and a
    // material not ready (handed back): every node's entries are its own materials' data,
    // referenced once per node by the fill and dropped once by the clear.
    Sprite& sprite = MakeSprite(Vector2f(0.5f, 0.5f));
    // The sprite is prepared up front, so the material that is not ready remains the one reason
    // for a hand-back in this run.
    ASSERT_TRUE(sprite.PrepareRenderData(true));
    // Materials of a built shader have ready data; one without a shader has none.
    Shader& shader = MakeBuiltShader();
    Material* materials[3];
    for (int m = 0; m < 3; ++m)
    {
        materials[m] = m < 2 ? Material::CreateMaterial(shader, 0) : CreateObjectFromCode<Material>(kDefaultAwakeFromLoad, kMemMaterial);
        m_Objects.push_back(materials[m]->GetInstanceID());
    }
    ASSERT_TRUE(materials[0]->IsSharedMaterialDataReady());
    ASSERT_TRUE(materials[1]->IsSharedMaterialDataReady());
    ASSERT_FALSE(materials[2]->IsSharedMaterialDataReady());
    struct Case { std::vector<int> slots; bool drawn; };
    const Case cases[] = { { { 0 }, true }, { { 0 }, true }, { { 1 }, true }, { { 0 }, true }, { { 0, 1 }, true }, { {}, true },
                           { { 0 }, true }, { { 2 }, false }, { { 0 }, true } };
    std::vector<SpriteRenderer*> renderers;
    for (const Case& c : cases)
    {
        SpriteRenderer& renderer = MakeRenderer(&sprite);
        // The count is set before the slots are filled. The case without slots sets it to 0 and is
        // still expected to produce a node, one with no materials.
        renderer.SetMaterialCount(int32_t(c.slots.size()));
        for (size_t slot = 0; slot < c.slots.size(); ++slot)
            renderer.SetMaterial(PPtr<Material>(materials[c.slots[slot]]), int32_t(slot));
        renderers.push_back(&renderer);
    }
    // The counts are measured rather than assumed, since renderers or the material itself may hold
    // references already. The third material is left out because it has no ready data to count.
    int32_t before[2];
    for (int m = 0; m < 2; ++m)
        before[m] = materials[m]->GetSharedMaterialData()->GetRefCount();

    RunFill(&PrepareSpriteRenderNodesJob, renderers);
    ASSERT_EQ(8u, m_Queue.GetNodeCount());
    EXPECT_EQ(1u, Thread().deferred.size()) << "the renderer whose material is not ready goes to the main thread";
    // Counts one reference for each slot of each drawn case. Material 0 appears in six drawn cases
    // and ends at its starting count plus 6; material 1 appears in two and ends at plus 2.
    int32_t expected[2] = { before[0], before[1] };
    // Counts nodes, not cases. The case with the unready material leaves no gap in the queue, so
    // the last case, index 8, is node 7.
    uint32_t n = 0;
    for (const Case& c : cases)
    {
        if (!c.drawn)
            continue;
        const RenderNode& node = m_Queue.GetNode(n);
        ASSERT_EQ(int32_t(c.slots.size()), node.materialCount) << "node " << n;
        for (size_t slot = 0; slot < c.slots.size(); ++slot)
        {
            EXPECT_EQ(materials[c.slots[slot]]->GetSharedMaterialData(), node.materials[slot].sharedData) << "node " << n << ", slot " << slot;
            ++expected[c.slots[slot]];
        }
        ++n;
    }
    for (int m = 0; m < 2; ++m)
        EXPECT_EQ(expected[m], materials[m]->GetSharedMaterialData()->GetRefCount()) << "material " << m << " after the fill";
    ClearQueue();
    for (int m = 0; m < 2; ++m)
        EXPECT_EQ(before[m], materials[m]->GetSharedMaterialData()->GetRefCount()) << "material " << m << " after the clear";
}

// The job fill's nodes hold what they draw: each object counted once a node (runs of one
// material and of one sheet's content, a node with a secondary sheet among them), and the
// clear drops each once, also when everything else that held the objects (the sprites, the
// renderers, the material) was destroyed between the fill and the clear (a use after free or
// a second release shows under AddressSanitizer).
TEST_F(SpriteRenderNodeTest, JobNodesKeepWhatTheyDrawUntilTheClearWhenTheirOwnersGo)
{
    Sprite& sprite = MakeSprite(Vector2f(0.5f, 0.5f));
    // Preparing now also creates the mesh buffers, which are asserted further down before the fill
    // runs. The job fill would hand an unprepared sprite back instead of making its node.
    ASSERT_TRUE(sprite.PrepareRenderData(true));
    // The fourth renderer's sprite has a secondary texture: its renderer a secondary sheet.
    Sprite& lit = MakeSprite(Vector2f(0.5f, 0.5f));
    ASSERT_NO_FATAL_FAILURE(AddNormalMap(lit));
    ASSERT_TRUE(lit.PrepareRenderData(true));
    Material* material = Material::CreateMaterial(MakeBuiltShader(), 0);
    m_Objects.push_back(material->GetInstanceID());
    ShaderPropertySheet block(kMemTempAlloc);
    block.SetFloat(1, 0, 2.0f);
    block.ComputeHash();

    // The first node looks its material up; from the third on the renderers' sheets have one
    // content, so their nodes draw with the third renderer's.
    const int kRenderers = 6;
    std::vector<SpriteRenderer*> renderers;
    for (int r = 0; r < kRenderers; ++r)
    {
        SpriteRenderer& renderer = MakeRenderer(r == 3 ? &lit : &sprite);
        renderer.SetMaterial(PPtr<Material>(material), 0);
        if (r >= 2)
            renderer.SetCustomProperties(&block);
        renderers.push_back(&renderer);
    }
    SharedMeshData* mesh = const_cast<SharedMeshData*>(sprite.GetRenderData().GetSharedData());
    MeshBuffers* buffers = const_cast<MeshBuffers*>(sprite.GetRenderData().GetMeshBuffers());
    SharedMeshData* litMesh = const_cast<SharedMeshData*>(lit.GetRenderData().GetSharedData());
    ASSERT_NE(nullptr, buffers);
    SharedMaterialData* materialData = const_cast<SharedMaterialData*>(material->GetSharedMaterialData());
    ShaderPropertySheet* sheet = renderers[2]->GetCustomProperties();
    ShaderPropertySheet* secondary = renderers[3]->GetSecondaryTextures();
    ASSERT_NE(nullptr, secondary);
    ASSERT_NE(0, secondary->GetEntryCount());
    EXPECT_EQ(nullptr, renderers[4]->GetSecondaryTextures());
    // Ours, to read the counts once the others are gone.
    const std::vector<SharedObject*> objects = { mesh, buffers, litMesh, materialData, sheet, secondary };
    for (SharedObject* object : objects)
        object->AddRef();
    // Read after the extra references were added, so the differences below are the fill's alone.
    // Five of the six nodes draw the plain sprite's mesh, and all six use the material.
    const int32_t meshBefore = mesh->GetRefCount();
    const int32_t materialBefore = materialData->GetRefCount();

    RunFill(&PrepareSpriteRenderNodesJob, renderers);
    ASSERT_EQ(uint32_t(kRenderers), m_Queue.GetNodeCount());
    EXPECT_EQ(meshBefore + kRenderers - 1, mesh->GetRefCount());
    EXPECT_EQ(materialBefore + kRenderers, materialData->GetRefCount());
    EXPECT_EQ(secondary, DataOf(3).propertySheet);

    for (SpriteRenderer* renderer : renderers)
        GameObjectUtility::DestroyObjectFully(&renderer->GetGameObject());
    // The owners go while the nodes are still in the queue, which is the situation this test is
    // about. The renderer pointers are dangling from here on. TearDown looks the destroyed objects
    // up by ID, finds null and skips them.
    Object::DestroyObject(material);
    Object::DestroyObject(&sprite);
    Object::DestroyObject(&lit);
    // In the order of the objects list: mesh and buffers of the plain sprite are in 5 nodes, the
    // other mesh in 1, the material in 6, the third renderer's sheet in nodes 2 to 5, so 4, and
    // the secondary sheet in 1. Both lists must keep the same order.
    const int32_t nodes[] = { kRenderers - 1, kRenderers - 1, 1, kRenderers, kRenderers - 2, 1 };
    for (size_t o = 0; o < objects.size(); ++o)
        EXPECT_EQ(1 + nodes[o], objects[o]->GetRefCount()) << "object " << o << ": ours and its nodes'";

    ClearQueue();
    for (size_t o = 0; o < objects.size(); ++o)
    {
        EXPECT_EQ(1, objects[o]->GetRefCount()) << "object " << o << ": only ours is left";
        // Gives back the reference taken before the fill. It is the last one, so the object must
        // not be touched after it.
        SharedObject::ReleaseReferences(objects[o], 1);
    }
}

TEST_F(SpriteRenderNodeTest, MeshesThatCannotBeDrawn)
{
    Sprite& sprite = MakeSprite(Vector2f(0.5f, 0.5f));
    SpriteRenderer& renderer = MakeRenderer(&sprite);
    ASSERT_TRUE(sprite.PrepareRenderData(true));

    // Two submeshes: warned at each preparation, no node.
    SharedMeshData* mesh = sprite.GetRenderData().AcquireUniqueSharedData();
    mesh->subMeshes.push_back(mesh->subMeshes[0]);
    SharedObject::Release(mesh);
    for (int prepare = 1; prepare <= 2; ++prepare)
    {
        // A new capture for each round, so a count of 1 means this preparation warned. A warning
        // given only once per sprite would fail in the second round.
        TestLogCapture log;
        RunFill(&PrepareSpriteRenderNodes, { &renderer });
        EXPECT_EQ(0u, m_Queue.GetNodeCount());
        ASSERT_EQ(1u, log.Count()) << "preparation " << prepare;
        EXPECT_EQ("Incomplete mesh data in Sprite. Please reimport or recreate the Sprite.", log.Messages()[0]);
        EXPECT_EQ(600, log.Lines()[0]);
        EXPECT_EQ("Runtime/2D/Renderer/SpriteRendererJobs", log.Files()[0]);
        EXPECT_EQ(renderer.GetInstanceID(), log.InstanceIDs()[0]);
    }

    // One submesh with indices and no vertices: skipped without a word.
    mesh = sprite.GetRenderData().AcquireUniqueSharedData();
    mesh->subMeshes.resize_initialized(1);
    // Only the vertices go; the submesh keeps its indices. That separates this case from the one
    // above, where the submesh count alone was wrong.
    SpriteUtility::SetMeshVertexCount(*mesh, 0);
    // Read while our own reference is still held, hence the expected value of one less after the
    // fill. A higher count would mean the fill took the mesh, found nothing to draw and kept it.
    const int32_t references = mesh->GetRefCount();
    SharedObject::Release(mesh);
    TestLogCapture log;
    RunFill(&PrepareSpriteRenderNodes, { &renderer });
    EXPECT_EQ(0u, m_Queue.GetNodeCount());
    EXPECT_EQ(0u, log.Count());
    EXPECT_EQ(references - 1, sprite.GetRenderData().GetSharedData()->GetRefCount()) << "the reference taken was given back";
}

TEST_F(SpriteRenderNodeTest, JobFillHandsBackSpritesThatNeedWork)
{
    Sprite& ready = MakeSprite(Vector2f(0.5f, 0.5f));
    Sprite& fresh = MakeSprite(Vector2f(0.5f, 0.5f));
    SpriteRenderer& first = MakeRenderer(&ready);
    SpriteRenderer& second = MakeRenderer(&fresh);
    ASSERT_TRUE(ready.PrepareRenderData(true));
    ASSERT_TRUE(ready.IsRenderDataReady());
    // Marks just this sprite as needing work, so the two entries of the run take different paths:
    // the first becomes a node in the job, the second goes back.
    fresh.SetRenderDataDirty();
    ASSERT_FALSE(fresh.IsRenderDataReady()) << "new texture coordinates to make";

    RunFill(&PrepareSpriteRenderNodesJob, { &first, &second });
    ASSERT_EQ(1u, m_Queue.GetNodeCount());
    EXPECT_EQ(static_cast<BaseRenderer*>(&first), m_Queue.GetNode(0).renderer);
    ASSERT_EQ(1u, Thread().deferred.size());
    EXPECT_EQ(1u, uint32_t(Thread().deferred[0] >> 32)) << "the second entry went back";
    EXPECT_FALSE(fresh.IsRenderDataReady()) << "the job did no work on it";

    // The output index still stands at 1 after the job fill, so the handed-back renderer becomes
    // node 1. Handed-back renderers therefore come after the job's nodes rather than in their
    // original place.
    RunDeferredOnMainThread();
    ASSERT_EQ(2u, m_Queue.GetNodeCount());
    EXPECT_EQ(static_cast<BaseRenderer*>(&second), m_Queue.GetNode(1).renderer);
    EXPECT_TRUE(fresh.IsRenderDataReady());
    EXPECT_EQ(fresh.GetRenderData().GetSharedData(), DataOf(1).sharedData);
}

// The job fill asks for renderers a few entries ahead of the one it fills; a scene node there
// without a renderer is passed over, and the run ends at it.
TEST_F(SpriteRenderNodeTest, JobFillStopsAtASceneNodeWithoutARenderer)
{
    Sprite& sprite = MakeSprite(Vector2f(0.5f, 0.5f));
    ASSERT_TRUE(sprite.PrepareRenderData(true));
    std::vector<SpriteRenderer*> renderers;
    for (int i = 0; i < 12; ++i)
        renderers.push_back(&MakeRenderer(&sprite));
    // Clears the entry only; the renderer itself lives on and is destroyed with its game object.
    // The fill makes nodes for entries 0 to 8 and stops at position 9, so the valid renderers at
    // 10 and 11 get none in this run.
    renderers[9] = nullptr;
    RunFill(&PrepareSpriteRenderNodesJob, renderers);
    EXPECT_EQ(9u, m_Queue.GetNodeCount());
    EXPECT_EQ(9u, Thread().position) << "the run ends at the node without a renderer";
    EXPECT_TRUE(Thread().deferred.empty());
}

TEST_F(SpriteRenderNodeTest, JobFillHandsBackPendingTiling)
{
    Sprite& sprite = MakeSprite(Vector2f(0.5f, 0.5f));
    SpriteRenderer& renderer = MakeRenderer(&sprite);
    renderer.SetDrawMode(SpriteRenderer::kDrawSliced);
    // A size other than the sprite's own 2 x 1 units in sliced mode means new geometry has to be
    // made. It is still pending when the job fill arrives, which then leaves the renderer to the
    // main thread.
    renderer.SetSize(Vector2f(4, 3));
    ASSERT_TRUE(renderer.IsTilingPending());
    RunFill(&PrepareSpriteRenderNodesJob, { &renderer });
    EXPECT_EQ(0u, m_Queue.GetNodeCount());
    ASSERT_EQ(1u, Thread().deferred.size());

    RunDeferredOnMainThread();
    ASSERT_EQ(1u, m_Queue.GetNodeCount());
    ASSERT_NE(nullptr, renderer.GetSlicedRenderData());
    // A sliced renderer draws from its own render data and not from the sprite's mesh. The border
    // cuts it into 3 x 3 sections with four vertices each, which makes 36.
    EXPECT_EQ(renderer.GetSlicedRenderData()->GetSharedData(), DataOf(0).sharedData);
    EXPECT_EQ(36u, DataOf(0).sharedData->GetVertexData().GetVertexCount()) << "nine sections";

    // Now ready: the job fill makes the node itself.
    ClearQueue();
    // The tiled data made by the main-thread fill is still there, as the clear only dropped the
    // node's references. With the queue empty again, a count of 1 is the job's own node.
    RunFill(&PrepareSpriteRenderNodesJob, { &renderer });
    EXPECT_EQ(1u, m_Queue.GetNodeCount());
    EXPECT_TRUE(Thread().deferred.empty());
}

TEST_F(SpriteRenderNodeTest, SortPointPivotCentresTheNodeBoxOnThePivot)
{
    // Pivot at the bottom-left corner: the sprite spans [0, 2] x [0, 1] around it.
    Sprite& sprite = MakeSprite(Vector2f(0, 0));
    SpriteRenderer& centre = MakeRenderer(&sprite, Vector3f(10, 0, 0));
    SpriteRenderer& pivot = MakeRenderer(&sprite, Vector3f(10, 0, 0));
    pivot.SetSpriteSortPoint(SpriteRenderer::SortPoint::kPivot);
    SpriteRenderer& flipped = MakeRenderer(&sprite, Vector3f(10, 0, 0));
    flipped.SetSpriteSortPoint(SpriteRenderer::SortPoint::kPivot);
    flipped.SetFlipX(true);
    SpriteRenderer& sliced = MakeRenderer(&sprite, Vector3f(10, 0, 0));
    sliced.SetDrawMode(SpriteRenderer::kDrawSliced);
    sliced.SetSpriteSortPoint(SpriteRenderer::SortPoint::kPivot);
    sliced.SetFlipX(true);

    RunFill(&PrepareSpriteRenderNodes, { &centre, &pivot, &flipped, &sliced });
    ASSERT_EQ(4u, m_Queue.GetNodeCount());
    // This renderer keeps the default sort point, so its box is the sprite's real one: x from 10
    // to 12 and y from 0 to 1, with the centre at (11, 0.5).
    ExpectBox(m_Queue.GetNode(0).worldAABB, Vector3f(11, 0.5f, 0), Vector3f(1, 0.5f, 0.1f));
    // Around the pivot, grown to hold the sprite on every side.
    ExpectBox(m_Queue.GetNode(1).localAABB, Vector3f(0, 0, 0), Vector3f(2, 1, 0.1f));
    ExpectBox(m_Queue.GetNode(1).worldAABB, Vector3f(10, 0, 0), Vector3f(2, 1, 0.1f));
    // Flipping on x moves the sprite to the other side of the pivot, from [0, 2] to [-2, 0]. A box
    // centred on the pivot has to reach 2 units either way, so it is the same as without the flip.
    ExpectBox(m_Queue.GetNode(2).worldAABB, Vector3f(10, 0, 0), Vector3f(2, 1, 0.1f));
    // Sliced: its own box [-2, 0] x [0, 1] (flipped) re-centred on the mirrored pivot, the same
    // box as the simple mode's.
    ExpectBox(m_Queue.GetNode(3).localAABB, Vector3f(0, 0, 0), Vector3f(2, 1, 0.1f));
    ExpectBox(m_Queue.GetNode(3).worldAABB, Vector3f(10, 0, 0), Vector3f(2, 1, 0.1f));
}

TEST(SpriteNodeBounds, PivotCentredBoxes)
{
    struct Case
    {
        Vector2f pivot;
        bool flipX, flipY;
        Vector3f centre, extent;
    };
    // A 2 x 1 box centred at (1, 0.5): the rectangle of a sprite whose pivot is its corner.
    const AABB local(Vector3f(1, 0.5f, 0), Vector3f(1, 0.5f, 0.1f));
    // The pivot is a fraction of the box, and a flip turns a fraction p into 1 - p. In the last
    // case x is 0.25 of 2, so the centre is 0.5 and the farther side lies 1.5 away; y is 1 - 1 =
    // 0, so the centre is 0 and the extent the full height of 1. A pivot in the middle leaves the
    // box unchanged.
    const Case cases[] = {
        { Vector2f(0.5f, 0.5f), false, false, Vector3f(1, 0.5f, 0), Vector3f(1, 0.5f, 0.1f) },
        { Vector2f(0, 0), false, false, Vector3f(0, 0, 0), Vector3f(2, 1, 0.1f) },
        { Vector2f(1, 0), false, false, Vector3f(2, 0, 0), Vector3f(2, 1, 0.1f) },
        { Vector2f(0, 0), true, false, Vector3f(2, 0, 0), Vector3f(2, 1, 0.1f) },
        { Vector2f(0.25f, 1), false, true, Vector3f(0.5f, 0, 0), Vector3f(1.5f, 1, 0.1f) },
    };
    for (const Case& c : cases)
    {
        // A failure in ExpectBox is reported at the helper's own line, so the trace is what names
        // the case that failed.
        SCOPED_TRACE(testing::Message() << "pivot " << c.pivot.x << ", " << c.pivot.y << " flips " << c.flipX << c.flipY);
        ExpectBox(MakePivotCentredBounds(local, c.pivot, c.flipX, c.flipY), c.centre, c.extent);
    }
}

TEST_F(SpriteRenderNodeTest, BatchDrawDataComesFromTheSpritesOwnBuffers)
{
    Sprite& sprite = MakeSprite(Vector2f(0.5f, 0.5f));
    SpriteRenderer& renderer = MakeRenderer(&sprite);
    RunFill(&PrepareSpriteRenderNodes, { &renderer });
    ASSERT_EQ(1u, m_Queue.GetNodeCount());
    const MeshBuffers& buffers = *DataOf(0).buffers;
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);

    SpriteBatchDrawData draw;
    ASSERT_TRUE(FillSpriteBatchDrawData(m_Queue, 0, channels, draw));
    EXPECT_EQ(buffers.indexBuffer, draw.buffers.indexBuffer);
    ASSERT_LE(1, draw.buffers.streamCount);
    EXPECT_EQ(buffers.streams[0].buffer, draw.buffers.streams[0].buffer);
    // The sprite's own vertices have no colour: 12 bytes of position and 8 of texture coordinates
    // make 20. The dynamic buffer's 24 bytes include a colour, so the stride also shows which kind
    // of buffer is drawn from.
    EXPECT_EQ(20u, draw.buffers.streams[0].stride);
    EXPECT_EQ(int32_t(kPrimitiveTriangles), draw.range.topology);
    EXPECT_EQ(6u, draw.range.indexCount);
    EXPECT_EQ(4u, draw.range.vertexCount);

    // Quads draw as the triangle range the submesh keeps for them.
    SubMesh& subMesh = DataOf(0).sharedData->subMeshes[0];
    subMesh.topology = kPrimitiveQuads;
    // The derived values differ from the quad's own in a visible way: 6 indices instead of 4, and
    // a first byte of 12, which is where data after six 16-bit indices would begin. If the quad
    // range were passed on unchanged, the checks would fail.
    subMesh.derivedFirstByte = 12;
    subMesh.derivedIndexCount = 6;
    subMesh.indexCount = 4;
    ASSERT_TRUE(FillSpriteBatchDrawData(m_Queue, 0, channels, draw));
    EXPECT_EQ(int32_t(kPrimitiveTriangles), draw.range.topology);
    EXPECT_EQ(12u, draw.range.firstByte);
    EXPECT_EQ(6u, draw.range.indexCount);

    // Without a single submesh there is nothing to hand over.
    DataOf(0).sharedData->subMeshes.push_back(subMesh);
    EXPECT_FALSE(FillSpriteBatchDrawData(m_Queue, 0, channels, draw));
}

TEST_F(SpriteRenderNodeTest, DrawOneWritesThePreparedMeshIntoTheDynamicBuffer)
{
    Sprite& sprite = MakeSprite(Vector2f(0.5f, 0.5f));
    SpriteRenderer& renderer = MakeRenderer(&sprite, Vector3f(3, 0, 0));
    renderer.SetMaskInteraction(SpriteMaskInteraction::kVisibleInsideMask);
    renderer.SetFlipX(true);
    renderer.SetColor(ColorRGBAf(1, 0, 0, 1));
    RunFill(&PrepareSpriteRenderNodes, { &renderer });
    ASSERT_EQ(1u, m_Queue.GetNodeCount());
    const RenderNode& node = m_Queue.GetNode(0);
    ASSERT_EQ(&DrawSpriteRenderNode, node.draw);
    const std::vector<Vector3f> prepared = { Vector3f(-1, 0.5f, 0), Vector3f(1, 0.5f, 0), Vector3f(-1, -0.5f, 0), Vector3f(1, -0.5f, 0) };
    // The indices are copied by value now, so the later comparison does not depend on the mesh
    // staying as it is.
    const std::vector<uint16_t> preparedIndices(reinterpret_cast<const uint16_t*>(DataOf(0).sharedData->indexBuffer.data()),
                                                reinterpret_cast<const uint16_t*>(DataOf(0).sharedData->indexBuffer.data()) + 6);

    // The main thread moves the sprite's vertices before the frame draws: it writes a copy.
    SharedMeshData* replaced = sprite.GetRenderData().AcquireUniqueSharedData();
    uint32_t stride = 0;
    // Returns the positions only when they are stored as three floats, and sets the stride.
    // Vertices are interleaved, so the step from one position to the next is the stride and not
    // the size of a vector.
    uint8_t* positions = replaced->GetVertexData().GetChannelDataIfFormat(kShaderChannelVertex, kVertexFormatFloat, 3, stride);
    for (uint32_t i = 0; i < 4; ++i)
    {
        const Vector3f far(100, 100, 0);
        std::memcpy(positions + i * stride, &far, sizeof(far));
    }
    SharedObject::Release(replaced);

    // Drops the calls recorded so far, so the stencil count below belongs to this one draw.
    m_Device.ClearCalls();
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
    node.draw(m_Queue, 0, channels, 0);
    ASSERT_EQ(1u, m_Device.drawnVertexBuffers.size());
    EXPECT_EQ(1, m_Device.Count("SetStencilState")) << "mask interaction 1";
    const DrawBuffersRange& range = m_Device.drawnRanges[0];
    ASSERT_EQ(24u, m_Device.drawnStrides[0]) << "position, colour, uv";
    ASSERT_EQ(6u, range.indexCount);
    ASSERT_EQ(4u, range.vertexCount);
    const uint8_t* vertexBytes = m_Device.GetBufferData(m_Device.drawnVertexBuffers[0]) + size_t(range.baseVertex) * 24;
    for (uint32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        float position[3];
        uint32_t color = 0;
        std::memcpy(position, vertexBytes + i * 24, sizeof(position));
        std::memcpy(&color, vertexBytes + i * 24 + 12, sizeof(color));
        // The flip negates x before the renderer's position of 3 is added: the prepared corner at
        // -1 lands on 4, and the one at 1 on 2. These values are exact in floats, so no tolerance
        // is needed.
        EXPECT_EQ(3.0f - prepared[i].x, position[0]) << "the prepared mesh, mirrored, in world space";
        EXPECT_EQ(prepared[i].y, position[1]);
        // Red and alpha are full, green and blue are zero. The bytes FF 00 00 FF read the same in
        // both directions, so the check does not depend on byte order.
        EXPECT_EQ(0xFF0000FFu, color);
    }
    const uint16_t* indexBytes = reinterpret_cast<const uint16_t*>(m_Device.GetBufferData(m_Device.drawnIndexBuffers[0]) + range.firstIndexByte);
    EXPECT_EQ(preparedIndices, std::vector<uint16_t>(indexBytes, indexBytes + 6));
    ClearQueue();
}

TEST_F(SpriteRenderNodeTest, PreparationOnWorkersHandsBackToTheMainThreadFill)
{
    // Through the real preparation: the job fills run on the job system's workers, and what
    // they hand back the preparation's end gives to the main-thread fill.
    std::vector<Sprite*> sprites;
    std::vector<SpriteRenderer*> renderers;
    for (int i = 0; i < 24; ++i)
    {
        sprites.push_back(&MakeSprite(Vector2f(0.5f, 0.5f)));
        renderers.push_back(&MakeRenderer(sprites.back(), Vector3f(float(i), 0, 0)));
        // Every third sprite needs work, which gives 8 for the main thread and 16 for the workers.
        // Both groups are spread over the whole list, so a batch of neighbouring renderers is
        // likely to contain both.
        if (i % 3 == 0)
            sprites.back()->SetRenderDataDirty();
        else
            ASSERT_TRUE(sprites.back()->PrepareRenderData(true));
    }
    EXPECT_TRUE(PrepareSpriteRendererNodes(m_Queue, renderers));
    ASSERT_EQ(24u, m_Queue.GetNodeCount());
    std::vector<bool> seen(24, false);
    for (uint32_t n = 0; n < m_Queue.GetNodeCount(); ++n)
    {
        const RenderNode& node = m_Queue.GetNode(n);
        // The order of the nodes depends on how the workers and the hand-backs fall, so each node
        // is traced to its renderer by pointer. The casts go down the class hierarchy one base at
        // a time.
        const auto found = std::find(renderers.begin(), renderers.end(), static_cast<SpriteRenderer*>(static_cast<Renderer*>(node.renderer)));
        ASSERT_NE(renderers.end(), found);
        const size_t i = size_t(found - renderers.begin());
        EXPECT_FALSE(seen[i]) << "one node per renderer";
        // There are 24 nodes and no renderer may be seen twice, so each of the 24 renderers has
        // exactly one. No separate check for missing ones is needed.
        seen[i] = true;
        EXPECT_EQ(sprites[i]->GetRenderData().GetSharedData(), DataOf(n).sharedData);
        EXPECT_TRUE(sprites[i]->IsRenderDataReady()) << "renderer " << i;
    }
}

TEST_F(SpriteRenderNodeTest, DrawManyBatchesRunsThroughAGeometryJob)
{
    // Two small sprites without masks, one inside masks, one too large to batch.
    std::vector<SpriteRenderer*> renderers;
    for (int i = 0; i < 4; ++i)
    {
        Sprite& sprite = MakeSprite(Vector2f(0.5f, 0.5f));
        renderers.push_back(&MakeRenderer(&sprite, Vector3f(float(10 * i), 0, 0)));
        if (i == 3)
        {
            SharedMeshData* mesh = sprite.GetRenderData().AcquireUniqueSharedData();
            // Only the fourth sprite is changed, and on its own mesh: each sprite here was made
            // separately, so the other three keep their four vertices and stay small enough to
            // batch.
            SpriteUtility::SetMeshVertexCount(*mesh, 301);
            SharedObject::Release(mesh);
        }
    }
    renderers[1]->SetFlipY(true);
    renderers[2]->SetMaskInteraction(SpriteMaskInteraction::kVisibleInsideMask);
    RunFill(&PrepareSpriteRenderNodes, renderers);
    ASSERT_EQ(4u, m_Queue.GetNodeCount());
    const uint32_t nodes[4] = { 0, 1, 2, 3 };
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);

    // Without dynamic batching the render loop draws each node alone.
    m_Device.ClearCalls();
    for (uint32_t node : nodes)
        m_Queue.GetNode(node).draw(m_Queue, node, channels, 0);
    EXPECT_EQ(4u, m_Device.drawnRanges.size());

    m_Device.ClearCalls();
    // ClearCalls leaves these vectors alone, so the four single draws would otherwise still be in
    // front and index 0 would not be the batch.
    m_Device.drawnRanges.clear();
    m_Device.drawnVertexBuffers.clear();
    m_Device.drawnIndexBuffers.clear();
    DrawSpriteRenderNodes(m_Queue, nodes, 4, channels, 0);
    ASSERT_EQ(3u, m_Device.drawnRanges.size()) << "the two unmasked sprites share one draw";
    const DrawBuffersRange& batch = m_Device.drawnRanges[0];
    // Two quads of four vertices and six indices each, written one after the other into a single
    // range.
    EXPECT_EQ(8u, batch.vertexCount);
    EXPECT_EQ(12u, batch.indexCount);
    EXPECT_EQ(4u, m_Device.drawnRanges[1].vertexCount) << "the masked sprite in a run of its own";
    EXPECT_EQ(301u, m_Device.drawnRanges[2].vertexCount) << "the large sprite alone";

    // The job wrote both sprites in world space, the second one mirrored on y, its indices
    // following the first sprite's four vertices.
    const uint8_t* vertexBytes = m_Device.GetBufferData(m_Device.drawnVertexBuffers[0]) + size_t(batch.baseVertex) * 24;
    // The second sprite stands at x = 10, so its corners lie at 9 and 11. The flip on y swaps the
    // signs in the second column: the corner that was (-1, 0.5) becomes (9, -0.5).
    const float expected[8][2] = { { -1, 0.5f }, { 1, 0.5f }, { -1, -0.5f }, { 1, -0.5f }, { 9, -0.5f }, { 11, -0.5f }, { 9, 0.5f }, { 11, 0.5f } };
    for (int i = 0; i < 8; ++i)
    {
        float position[3];
        std::memcpy(position, vertexBytes + i * 24, sizeof(position));
        EXPECT_EQ(expected[i][0], position[0]) << i;
        EXPECT_EQ(expected[i][1], position[1]) << i;
    }
    const uint16_t* indexBytes = reinterpret_cast<const uint16_t*>(m_Device.GetBufferData(m_Device.drawnIndexBuffers[0]) + batch.firstIndexByte);
    const uint16_t* first = reinterpret_cast<const uint16_t*>(DataOf(0).sharedData->indexBuffer.data());
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(first[i], indexBytes[i]);
        // Both sprites share one base vertex, so the second one's indices are raised by the four
        // vertices before it. An index of 0 becomes 4, which is the fifth row of the table above.
        EXPECT_EQ(first[i] + 4, indexBytes[6 + i]);
    }
    // The two left are the render data's and the node's.
    EXPECT_EQ(2, DataOf(0).sharedData->GetRefCount()) << "the job's references were given back after the draw";
}

// A draw names its output layout by every channel record, the unused ones zero: one layout is
// one format, made once, whose declaration the device is asked for once (a threaded device's
// answer waits for its render thread).
TEST_F(SpriteRenderNodeTest, DrawsOfOneLayoutShareOneFormat)
{
    std::vector<SpriteRenderer*> renderers;
    for (int i = 0; i < 2; ++i)
        renderers.push_back(&MakeRenderer(&MakeSprite(Vector2f(0.5f, 0.5f)), Vector3f(float(10 * i), 0, 0)));
    RunFill(&PrepareSpriteRenderNodes, renderers);
    ASSERT_EQ(2u, m_Queue.GetNodeCount());
    const uint32_t nodes[2] = { 0, 1 };
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
    // Draws the same sprites both ways, one alone and then both as a batch, so the two paths have
    // to arrive at the same layout.
    const auto drawBoth = [&] {
        m_Queue.GetNode(0).draw(m_Queue, 0, channels, 0);
        DrawSpriteRenderNodes(m_Queue, nodes, 2, channels, 0);
    };
    drawBoth();
    // Taken after a first round, when the layouts these draws need exist. Formats made by other
    // tests are part of both counts and do not matter; what is checked is that repeating the draws
    // adds none.
    const size_t formats = GetMeshVertexFormatManager().GetFormatCount();
    for (int round = 0; round < 3; ++round)
        drawBoth();
    EXPECT_EQ(formats, GetMeshVertexFormatManager().GetFormatCount());
}
