// A sprite batch on the threaded device: the main thread records the batch's geometry job and
// draw, and the render thread replays them later. The sprites, their assets and the frame's
// render nodes may all be gone by then; the job must still read the meshes it was given.
#include "Runtime/2D/Renderer/SpriteBatchDraw.h"
#include "Runtime/2D/Renderer/SpriteNodePrepareTestSupport.h"
#include "Runtime/2D/Renderer/SpriteRendererJobs.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Common/SpriteRenderData.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/RenderNodes/RenderNodePreparation.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/Rendering/Culling/SceneCullingParameters.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClientTestSupport.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace SpriteBatchThreadedTestsDetail
{
    struct SpriteBatchThreadedTests : ThreadedDeviceFixture
    {
        void SetUp() override
        {
            m_Caps = GetGraphicsCaps();
            GetGraphicsCaps().maxTextureSize = 16384;
            GetGraphicsCaps().npotSupport = NPOTSupport::kFull;
            InstallDynamicVBO();
            ResetDynamicBufferModeForTests();
            MakeDevice(kGfxThreadingModeThreaded, &DeclaringRecordingGfxDevice::Create);
        }
        void TearDown() override
        {
            m_Queue.Clear(false);
            for (int id : m_GameObjects)
                if (Object* object = Object::IDToPointer(id))
                    GameObjectUtility::DestroyObjectFully(static_cast<GameObject*>(object));
            for (int id : m_Sprites)
                if (Object* object = Object::IDToPointer(id))
                    Object::DestroyObject(object);
            for (int id : m_Objects)
                if (Object* object = Object::IDToPointer(id))
                    Object::DestroyObject(object);
            StopGfxDeviceWorkerThread();
            if (device != nullptr)
                ReleaseAllDynamicBuffers(*device);
            ThreadedDeviceFixture::TearDown();
            // The device's declarations went with it.
            GetMeshVertexFormatManager().ClearDeclarations();
            ResetDynamicBufferModeForTests();
            GetGraphicsCaps() = m_Caps;
        }

        // The atlas page the sprites share: it outlives them (freeing a texture's id waits for
        // the render thread).
        Texture2D& Page()
        {
            if (m_Page == nullptr)
            {
                m_Page = CreateObjectFromCode<Texture2D>();
                m_Objects.push_back(m_Page->GetInstanceID());
                EXPECT_TRUE(m_Page->InitTexture(32, 8, kTexFormatRGBA8, 0, 1, 1, nullptr));
            }
            return *m_Page;
        }

        // An 8 x 8 sprite of the page at 8 pixels per unit (one unit square about its centre),
        // its mesh prepared and uploaded.
        Sprite& MakeSprite(int column)
        {
            Sprite* sprite = CreateObjectFromCode<Sprite>();
            m_Sprites.push_back(sprite->GetInstanceID());
            sprite->Initialize(&Page(), Rectf(8.0f * float(column), 0, 8, 8), Vector2f(0.5f, 0.5f), 0, kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0), false,
                               8.f, -1.f, nullptr, nullptr, false, nullptr);
            EXPECT_TRUE(sprite->PrepareRenderData(true));
            return *sprite;
        }

        SpriteRenderer& MakeRenderer(Sprite& sprite, const Vector3f& position)
        {
            GameObject& gameObject = *CreateObjectFromCode<GameObject>();
            m_GameObjects.push_back(gameObject.GetInstanceID());
            GameObjectUtility::AddComponent(gameObject, Transform::GetTypeStatic());
            gameObject.GetTransformPtr()->SetPosition(position);
            SpriteRenderer& renderer = *static_cast<SpriteRenderer*>(GameObjectUtility::AddComponent(gameObject, SpriteRenderer::GetTypeStatic()));
            renderer.SetSprite(PPtr<Sprite>(&sprite));
            gameObject.SetActive(true);
            return renderer;
        }

        GraphicsCaps m_Caps;
        RenderNodeQueue m_Queue{ kMemRenderer };
        Texture2D* m_Page = nullptr;
        std::vector<int> m_Objects;
        std::vector<int> m_Sprites;
        std::vector<int> m_GameObjects;
    };
}

using namespace SpriteBatchThreadedTestsDetail;

// The batch's references to the meshes are the last ones once the frame's nodes are cleared and
// the sprites destroyed: they must last until the render thread has run the job (under
// AddressSanitizer a read of a freed mesh stops the test).
TEST_F(SpriteBatchThreadedTests, TheJobReadsMeshesDestroyedBeforeTheRenderThreadRunsIt)
{
    TestWatchdog watchdog("SpriteBatchThreadedTests: the render thread never ran the batch");
    constexpr int kSprites = 3;
    std::vector<SpriteRenderer*> renderers;
    std::vector<Vector2f> expected;
    for (int i = 0; i < kSprites; ++i)
    {
        Sprite& sprite = MakeSprite(i);
        renderers.push_back(&MakeRenderer(sprite, Vector3f(10.0f * float(i), 0, 0)));
        const SharedMeshData& mesh = *sprite.GetRenderData().GetSharedData();
        const uint8_t* vertices = mesh.GetVertexData().GetChannelDataPtr(kShaderChannelVertex);
        for (uint32_t v = 0; v < mesh.GetVertexData().GetVertexCount(); ++v)
        {
            Vector2f local;
            std::memcpy(&local, vertices + size_t(v) * 20, sizeof(local));
            expected.push_back(Vector2f(local.x + 10.0f * float(i), local.y));
        }
    }
    const auto drawFrame = [&] {
        ASSERT_TRUE(PrepareSpriteRendererNodes(m_Queue, renderers));
        ASSERT_EQ(uint32_t(kSprites), m_Queue.GetNodeCount());
        std::vector<uint32_t> nodes;
        for (uint32_t n = 0; n < m_Queue.GetNodeCount(); ++n)
            nodes.push_back(n);
        const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
        DrawSpriteRenderNodes(m_Queue, nodes.data(), int32_t(nodes.size()), channels, 0);
    };
    // A first frame looks the batch's vertex layout up on the device, which waits for it.
    drawFrame();
    m_Queue.Clear(false);
    device->AcquireThreadOwnership();
    recording->ClearCalls();
    device->ReleaseThreadOwnership();

    HoldRenderThread();
    drawFrame();

    // The frame ends and the game destroys the sprites, all before the render thread goes on.
    m_Queue.Clear(false);
    for (int id : m_GameObjects)
        GameObjectUtility::DestroyObjectFully(Object::IDToPointer(id));
    m_GameObjects.clear();
    for (int id : m_Sprites)
        Object::DestroyObject(Object::IDToPointer(id));
    m_Sprites.clear();
    LetRenderThreadGo();
    SyncedCalls();

    EXPECT_EQ(1, recording->Count("DrawBuffers")) << "the sprites in one draw";
    std::vector<Vector2f> drawn = LastDrawVertices<Vector2f>();
    const auto before = [](const Vector2f& a, const Vector2f& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
    std::sort(drawn.begin(), drawn.end(), before);
    std::sort(expected.begin(), expected.end(), before);
    EXPECT_EQ(expected, drawn) << "each sprite in world space";
}
