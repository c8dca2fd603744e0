// 200 sprites over one 64 x 32 atlas page (8 x 8 pixel cells), each on a sprite renderer with
// one of four tints, every combination of flips and, in blocks, none or one of the two mask
// interactions. They are prepared into render nodes on the job system and drawn over a 160 x 80
// target whose left half is inside a mask (stencil 1), one pixel per texel, with the data
// builder's sprite shader (the texture times the vertex colour). Batched (the nodes' batch draw: geometry jobs
// writing the dynamic buffers) and one by one (each node's own draw), every pixel equals the
// image computed from the data, the two images are identical, and the device counts one draw
// per run of equal mask interaction against one per sprite. Through start-up's device, alone or
// behind the render thread (the page's upload, the program, the dynamic buffers, the geometry
// jobs and the draws all through the device calls), both runs give the same bytes, the computed
// image. The images go to the test's temporary folder.
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Renderer/SpriteRendererJobs.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/RenderNodes/RenderNodePreparation.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/Rendering/Culling/SceneCullingParameters.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/VertexFormat.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "TestSupport/Core/ScratchFolder.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/GfxDevice/GLESContextFixture.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "TestSupport/GLDraw/GLDrawTestHelpers.h"
#include "TestSupport/GLDraw/StartedGLESDevice.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/DataBuilder/ShaderWriter.h"
#include "Tools/DataBuilder/Texture2DWriter.h"
#include "Tools/DataBuilder/WriteReferenceScope.h"
#include "Tools/DataBuilder/WriteRemapper.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
    constexpr int kCell = 8;
    constexpr int kPageWidth = 64, kPageHeight = 32;
    constexpr int kPageColumns = kPageWidth / kCell, kPageCells = kPageColumns * (kPageHeight / kCell);
    constexpr int kSprites = 200;
    constexpr int kColumns = 20;
    constexpr int kWidth = kColumns * kCell, kHeight = kSprites / kColumns * kCell;
    // The mask covers x < kMaskEnd.
    constexpr int kMaskEnd = kWidth / 2;

    // The frame buffer cleared to transparent black, depth 1 and stencil 0, then stencil 1 where
    // the mask covers; the GL state left for the device to forget.
    void ClearWithMask(GLuint framebuffer)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, kWidth, kHeight);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        glClearColor(0, 0, 0, 0);
        glClearDepthf(1);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, kMaskEnd, kHeight);
        glClearStencil(1);
        glClear(GL_STENCIL_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }

    // Page texel (x, y), rows from the bottom: every column and row its own value.
    ColorRGBA32 PageTexel(int x, int y) { return ColorRGBA32(uint8_t(x * 4 + 2), uint8_t(y * 8 + 3), uint8_t(255 - x * 3 - y * 2), 255); }

    // Channels of 0 or 1 only, so a tinted texel is exact.
    const ColorRGBAf kTints[4] = { ColorRGBAf(1, 1, 1, 1), ColorRGBAf(1, 0, 1, 1), ColorRGBAf(0, 1, 1, 1), ColorRGBAf(1, 1, 0, 1) };

    struct SpriteSpec
    {
        int column, row;      // cell on the target
        int pageCell;         // cell on the page
        bool flipX, flipY;
        int tint;
        int maskInteraction;
    };

    // Runs of equal interaction: 100 without masks (two blocks of the geometry job), 30 inside
    // the mask, 30 without, 30 outside, 10 without: five runs.
    int InteractionOf(int sprite)
    {
        if (sprite < 100)
            return 0;
        if (sprite < 130)
            return 1;
        if (sprite < 160)
            return 0;
        if (sprite < 190)
            return 2;
        return 0;
    }
    constexpr uint64_t kRuns = 5;

    SpriteSpec SpecOf(int sprite)
    {
        return SpriteSpec{ sprite % kColumns, sprite / kColumns, sprite % kPageCells, (sprite & 1) != 0, (sprite & 2) != 0, (sprite / 4) % 4,
                           InteractionOf(sprite) };
    }

    // What the target shows at (x, y): the sprite's texel there, mirrored in its cell on a flipped
    // axis and tinted, where its interaction lets the mask show it; else the clear colour.
    ColorRGBA32 ExpectedPixel(int x, int y)
    {
        const SpriteSpec spec = SpecOf((y / kCell) * kColumns + x / kCell);
        const bool inside = x < kMaskEnd;
        if ((spec.maskInteraction == 1 && !inside) || (spec.maskInteraction == 2 && inside))
            return ColorRGBA32(0, 0, 0, 0);
        const int lx = x % kCell, ly = y % kCell;
        const int tx = (spec.pageCell % kPageColumns) * kCell + (spec.flipX ? kCell - 1 - lx : lx);
        const int ty = (spec.pageCell / kPageColumns) * kCell + (spec.flipY ? kCell - 1 - ly : ly);
        const ColorRGBA32 texel = PageTexel(tx, ty);
        const ColorRGBAf& tint = kTints[spec.tint];
        return ColorRGBA32(tint.r != 0 ? texel.r : 0, tint.g != 0 ? texel.g : 0, tint.b != 0 ? texel.b : 0, texel.a);
    }

    class SpriteBatchGLESTests : public GLESContextFixture
    {
    protected:
        void SetUp() override
        {
            GLESContextFixture::SetUp();
            if (IsSkipped())
                return;
            CreateFileSystem();
            CreateAsyncReadManager();
            SetPersistentManager(&m_Manager);
            m_Started = true;
        }
        void TearDown() override
        {
            if (m_Started)
            {
                StopDevice();
                SetPersistentManager(nullptr);
                DestroyAsyncReadManager();
                ReleaseFileSystem();
            }
            GLESContextFixture::TearDown();
        }

        // A device of its own on the test's context.
        void StartOwnDevice()
        {
            m_Device = GfxDeviceCreateGLES(GfxDeviceRenderer::kOpenGLES3x);
            ASSERT_NE(nullptr, m_Device);
            SetGfxDevice(m_Device);
            SetRealGfxDevice(m_Device);
            StartScene("sprites.assets");
        }
        // Start-up's device drawing into its back buffer, alone or behind the render thread.
        void StartRun(bool threaded)
        {
            m_Run.Start(threaded, kWidth, kHeight, true, m_Context);
            if (!HasFatalFailure())
                StartScene(threaded ? "sprites-threaded.assets" : "sprites-direct.assets");
        }
        void StartScene(const std::string& assets)
        {
            ShaderPassContext::CreateGlobal();
            InstallDynamicVBO();
            ResetDynamicBufferModeForTests();
            // The graphics start makes the sprite renderers' mask stencil states.
            GlobalCallbacks::Get().AfterEngineGraphics().Invoke();
            // Preparation and the batches' geometry run on the job system.
            CreateJobQueue("Job", "Worker", 3);
            m_SceneStarted = true;
            WriteAndLoadAssets(assets);
        }
        void StopDevice()
        {
            if (m_SceneStarted)
            {
                m_Queue.Clear(true);
                DestroyJobQueue();
                for (GameObject* object : m_Objects)
                    GameObjectUtility::DestroyObjectFully(object);
                for (Sprite* sprite : m_Sprites)
                    Object::DestroyObject(sprite);
                if (m_Material != nullptr)
                    Object::DestroyObject(m_Material);
                if (m_Page != nullptr)
                    Object::DestroyObject(m_Page);
                if (m_Shader != nullptr)
                    Object::DestroyObject(m_Shader);
                m_Objects.clear();
                m_Sprites.clear();
                m_Material = nullptr;
                m_Page = nullptr;
                m_Shader = nullptr;
                if (m_Target != 0)
                {
                    glDeleteFramebuffers(1, &m_Target);
                    glDeleteRenderbuffers(1, &m_Color);
                    glDeleteRenderbuffers(1, &m_DepthStencil);
                    m_Target = m_Color = m_DepthStencil = 0;
                }
                ReleaseAllDynamicBuffers(GetGfxDevice());
                ResetDynamicBufferModeForTests();
                // The stencil states go with the device.
                SpriteRenderer::InvalidateAllRenderData();
                ShaderPassContext::DestroyGlobal();
                GetMeshVertexFormatManager().ClearDeclarations();
                m_SceneStarted = false;
            }
            if (m_Device != nullptr)
            {
                SetGfxDevice(nullptr);
                SetRealGfxDevice(nullptr);
                TRELM_DELETE(m_Device, kMemGfxDevice);
                m_Device = nullptr;
            }
            m_Run.Stop();
        }

        // The shader (local 1) and the page (2) in one assets file, loaded back; a material of
        // the shader showing the page.
        void WriteAndLoadAssets(const std::string& name)
        {
            ShaderAssetRecord shaderAsset;
            ASSERT_TRUE(BuildShaderAsset(DescribeSpriteShader(), shaderAsset));
            SerializedFileWriter writer(m_Scratch.Path().c_str());
            WriteRemapper remapper;
            const int32_t file = remapper.AddFile(name.c_str());
            Shader* shaderReference = CreateObjectFromCode<Shader>();
            ASSERT_EQ(1, remapper.Assign(shaderReference->GetInstanceID(), file));
            ASSERT_EQ(1, AddShaderAsset(writer, shaderAsset));

            const std::vector<uint8_t> texels = RGBA32Pixels(kPageWidth, kPageHeight, PageTexel);
            Texture2DWriter textures((m_Scratch / (name + ".resS")).c_str());
            Texture2DDef def;
            def.name = "page";
            def.width = kPageWidth;
            def.height = kPageHeight;
            def.format = 4;
            def.filterMode = 0;
            def.wrapMode = 1;
            std::string error;
            Texture2D* page = textures.AddTexture(def, texels, &error);
            ASSERT_NE(nullptr, page) << error;
            ASSERT_EQ(2, remapper.Assign(page->GetInstanceID(), file));
            {
                WriteReferenceScope scope(remapper, file, writer);
                EXPECT_EQ(2, writer.AddObject(*page));
            }
            Object::DestroyObject(page);
            Object::DestroyObject(shaderReference);
            dynamic_array<uint8_t> bytes(kMemSerialization);
            ASSERT_TRUE(writer.Write(bytes));
            m_Scratch.Write(name.c_str(), std::string(bytes.begin(), bytes.end()));

            const std::string path = m_Scratch / name;
            m_Shader = dynamic_cast<Shader*>(Object::LoadFromPersistentManager(m_Manager.GetInstanceIDFromPathAndLocalID(path.c_str(), 1)));
            ASSERT_NE(nullptr, m_Shader);
            ASSERT_TRUE(m_Shader->IsSupported());
            m_Page = dynamic_cast<Texture2D*>(Object::LoadFromPersistentManager(m_Manager.GetInstanceIDFromPathAndLocalID(path.c_str(), 2)));
            ASSERT_NE(nullptr, m_Page);
            m_Material = CreateObjectFromCode<Material>(kDefaultAwakeFromLoad, kMemMaterial);
            m_Material->SetShader(m_Shader);
            FastPropertyName mainTexture;
            mainTexture.Init("_MainTex");
            m_Material->SetTexture(mainTexture.index, m_Page);
        }

        // The sprites and their renderers, prepared into the queue's nodes through the job
        // fills; the node indices in sprite order.
        std::vector<uint32_t> PrepareNodes()
        {
            std::vector<SceneNode> sceneNodes;
            std::vector<AABB> bounds;
            std::vector<int32_t> indices;
            std::vector<SpriteRenderer*> renderers;
            for (int i = 0; i < kSprites; ++i)
            {
                const SpriteSpec spec = SpecOf(i);
                Sprite* sprite = CreateObjectFromCode<Sprite>();
                m_Sprites.push_back(sprite);
                const Rectf cell(float((spec.pageCell % kPageColumns) * kCell), float((spec.pageCell / kPageColumns) * kCell), kCell, kCell);
                sprite->Initialize(m_Page, cell, Vector2f(0.5f, 0.5f), 0, kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0), false, 1.f, -1.f, nullptr, nullptr,
                                   false, nullptr);
                GameObject& object = GameObjectUtility::CreateGameObject("Sprite", true, "Transform", "SpriteRenderer", nullptr);
                m_Objects.push_back(&object);
                object.GetTransformPtr()->SetPosition(Vector3f(float(spec.column * kCell + kCell / 2), float(spec.row * kCell + kCell / 2), 0));
                SpriteRenderer& renderer = *static_cast<SpriteRenderer*>(object.FindComponentByExactType(SpriteRenderer::GetTypeStatic()));
                renderer.SetSprite(PPtr<Sprite>(sprite));
                renderer.SetMaterialCount(1);
                renderer.SetMaterial(PPtr<Material>(m_Material->GetInstanceID()), 0);
                renderer.SetColor(kTints[spec.tint]);
                renderer.SetFlipX(spec.flipX);
                renderer.SetFlipY(spec.flipY);
                renderer.SetMaskInteraction(SpriteMaskInteraction(spec.maskInteraction));
                // Half of them ready for the job fill, the others handed back to the main thread.
                if (i % 2 == 0)
                {
                    EXPECT_TRUE(sprite->PrepareRenderData(true));
                }
                renderers.push_back(&renderer);
                SceneNode node;
                node.renderer = &renderer;
                indices.push_back(int32_t(sceneNodes.size()));
                sceneNodes.push_back(node);
                bounds.push_back(renderer.GetWorldBoundsCopy());
            }
            VisibleIndexList visible[kRendererSourceCount] = {};
            visible[kDynamicRenderers] = VisibleIndexList{ indices.data(), int32_t(indices.size()), int32_t(indices.size()) };
            RendererCullList lists[kRendererSourceCount] = {};
            lists[kDynamicRenderers] = RendererCullList{ bounds.data(), sceneNodes.data(), sceneNodes.size() };
            SceneCullingOutput output;
            output.visible = visible;
            output.sourceCount = kRendererSourceCount;
            JobBatchDispatcher dispatcher;
            RenderNodePrepareContext* context = BeginRenderNodePreparation(m_Queue, output, lists, nullptr, 0, 0, dispatcher);
            EXPECT_NE(nullptr, context);
            const dynamic_array<RenderNodeProvider*> providers(kMemTempAlloc);
            EXPECT_TRUE(EndRenderNodePreparation(context, providers, dispatcher));

            std::vector<uint32_t> order(m_Queue.GetNodeCount());
            for (uint32_t n = 0; n < m_Queue.GetNodeCount(); ++n)
                order[n] = n;
            const auto spriteIndex = [&](uint32_t node) {
                const BaseRenderer* renderer = m_Queue.GetNode(node).renderer;
                return std::find_if(renderers.begin(), renderers.end(), [&](SpriteRenderer* r) { return static_cast<BaseRenderer*>(r) == renderer; }) - renderers.begin();
            };
            std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return spriteIndex(a) < spriteIndex(b); });
            return order;
        }

        void MakeTarget()
        {
            glGenRenderbuffers(1, &m_Color);
            glBindRenderbuffer(GL_RENDERBUFFER, m_Color);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
            glGenRenderbuffers(1, &m_DepthStencil);
            glBindRenderbuffer(GL_RENDERBUFFER, m_DepthStencil);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
            glGenFramebuffers(1, &m_Target);
            glBindFramebuffer(GL_FRAMEBUFFER, m_Target);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Color);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_DepthStencil);
            ASSERT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
        }

        // Clears the target (the mask's stencil 1 on its left half), applies the material's pass
        // at one pixel per unit, runs draw with the pass's channels and reads the pixels back;
        // the device's draw count of the frame in drawCalls.
        void DrawFrame(const std::function<void(uint32_t channels)>& draw, std::vector<uint8_t>& pixels, uint64_t& drawCalls, const std::string& png)
        {
            ClearWithMask(m_Target);
            m_Device->InvalidateState();
            if (FrameBufferGLES* frameBuffer = m_Device->GetFrameBuffer())
                frameBuffer->BeginPass(false);
            m_Device->BindFramebuffer(GL_FRAMEBUFFER, m_Target);
            glViewport(0, 0, kWidth, kHeight);
            Matrix4x4f identity, projection;
            identity.SetIdentity();
            projection.SetIdentity();
            projection.Get(0, 0) = 2.f / float(kWidth);
            projection.Get(1, 1) = 2.f / float(kHeight);
            projection.Get(0, 3) = -1.f;
            projection.Get(1, 3) = -1.f;
            m_Device->SetViewMatrix(identity);
            m_Device->SetProjectionMatrix(projection);
            m_Device->UpdateViewProjectionMatrix();
            m_Device->SetWorldMatrix(identity);
            const int32_t channels = m_Material->SetPassWithShader(0, GetDefaultPassContext(), 0);
            ASSERT_NE(-1, channels);
            m_Device->ResetFrameStats();
            draw(uint32_t(channels));
            drawCalls = m_Device->GetFrameStats().drawCalls;
            pixels = ReadBackRGBA(kWidth, kHeight, png.c_str());
        }

        void DrawRunFrame(const std::function<void(uint32_t channels)>& draw, std::vector<uint8_t>& pixels);

        void ExpectImage(const std::vector<uint8_t>& pixels, const std::string& png)
        {
            int wrong = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                {
                    const ColorRGBA32 expected = ExpectedPixel(x, y);
                    const uint8_t want[4] = { expected.r, expected.g, expected.b, expected.a };
                    const uint8_t* got = &pixels[size_t((y * kWidth + x) * 4)];
                    for (int c = 0; c < 4; ++c)
                        if (got[c] != want[c] && wrong++ < 5)
                            ADD_FAILURE() << png << " pixel " << x << ", " << y << " channel " << c << ": " << int(got[c]) << " (want " << int(want[c])
                                          << ", sprite " << (y / kCell) * kColumns + x / kCell << ")";
                }
        }

        PathNamePersistentManager m_Manager;
        ScratchFolder m_Scratch;
        bool m_Started = false;
        bool m_SceneStarted = false;
        GfxDeviceGLES* m_Device = nullptr;
        StartedGLESDevice m_Run;
        Shader* m_Shader = nullptr;
        Texture2D* m_Page = nullptr;
        Material* m_Material = nullptr;
        std::vector<Sprite*> m_Sprites;
        std::vector<GameObject*> m_Objects;
        RenderNodeQueue m_Queue{ kMemRenderer };
        GLuint m_Target = 0, m_Color = 0, m_DepthStencil = 0;
        TestWatchdog m_Watchdog{ "SpriteBatchGLESTests" };
    };
}

TEST_F(SpriteBatchGLESTests, BatchedAndSingleDrawsGiveTheComputedImage)
{
    StartOwnDevice();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<uint32_t> nodes = PrepareNodes();
    ASSERT_EQ(size_t(kSprites), nodes.size());
    MakeTarget();
    ASSERT_FALSE(HasFatalFailure());

    std::vector<uint8_t> batched, single;
    uint64_t batchedDraws = 0, singleDraws = 0;
    DrawFrame([&](uint32_t channels) {
        const RenderNode& first = m_Queue.GetNode(nodes[0]);
        ASSERT_NE(nullptr, first.batchDraw);
        std::vector<RenderNodeDrawEntry> entries;
        for (uint32_t node : nodes)
            entries.push_back({ node, 0 });
        const RenderNodeBatch batch = { entries.data(), uint32_t(entries.size()), nullptr, true };
        first.batchDraw(m_Queue, batch, channels);
    }, batched, batchedDraws, "SpriteBatch-batched.png");
    ExpectImage(batched, "SpriteBatch-batched.png");
    EXPECT_EQ(kRuns, batchedDraws) << "one draw per run of equal mask interaction";

    // Without dynamic batching the render loop draws each node alone.
    DrawFrame([&](uint32_t channels) {
        for (uint32_t index : nodes)
        {
            const RenderNode& node = m_Queue.GetNode(index);
            m_Device->SetWorldMatrixAndType(node.worldMatrix, int(node.transformType));
            node.draw(m_Queue, index, channels, 0);
        }
    }, single, singleDraws, "SpriteBatch-single.png");
    ExpectImage(single, "SpriteBatch-single.png");
    EXPECT_EQ(uint64_t(kSprites), singleDraws);
    EXPECT_TRUE(batched == single) << "the batched and the single draws gave different images";
}

// Start-up's device: its back buffer cleared and masked by GL of the test's own under a
// hand-over, the pass applied, draw run, the pixels read back under a hand-over.
void SpriteBatchGLESTests::DrawRunFrame(const std::function<void(uint32_t channels)>& draw, std::vector<uint8_t>& pixels)
{
    GfxDevice& device = *m_Run.device;
    device.BeginFrame();
    m_Run.Hold();
    ClearWithMask(m_Run.Framebuffer());
    m_Run.Unhold();
    // The device's state cache forgets what the GL above changed.
    device.InvalidateState();
    device.SetViewport(RectInt{0, 0, kWidth, kHeight});
    Matrix4x4f identity, projection;
    identity.SetIdentity();
    projection.SetIdentity();
    projection.Get(0, 0) = 2.f / float(kWidth);
    projection.Get(1, 1) = 2.f / float(kHeight);
    projection.Get(0, 3) = -1.f;
    projection.Get(1, 3) = -1.f;
    device.SetViewMatrix(identity);
    device.SetProjectionMatrix(projection);
    device.UpdateViewProjectionMatrix();
    device.SetWorldMatrix(identity);
    const int32_t channels = m_Material->SetPassWithShader(0, GetDefaultPassContext(), 0);
    ASSERT_NE(-1, channels);
    draw(uint32_t(channels));
    pixels = m_Run.ReadBack();
    device.EndFrame();
}

// Batched (geometry jobs into the dynamic buffers) and one by one (the dynamic VBO's chunks),
// alone and behind the render thread: four frames of the same bytes, the computed image.
TEST_F(SpriteBatchGLESTests, ThroughTheRenderThreadDrawsTheDirectRunsPixels)
{
    std::vector<uint8_t> batched[2], single[2];
    for (int threaded = 0; threaded < 2; ++threaded)
    {
        SCOPED_TRACE(threaded != 0 ? "threaded" : "direct");
        // Neither run logs an error, on either thread.
        TestLogCapture log;
        StartRun(threaded != 0);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(threaded != 0, m_Run.Threaded());
        const std::vector<uint32_t> nodes = PrepareNodes();
        ASSERT_EQ(size_t(kSprites), nodes.size());
        DrawRunFrame([&](uint32_t channels) {
            const RenderNode& first = m_Queue.GetNode(nodes[0]);
            ASSERT_NE(nullptr, first.batchDraw);
            std::vector<RenderNodeDrawEntry> entries;
            for (uint32_t node : nodes)
                entries.push_back({ node, 0 });
            const RenderNodeBatch batch = { entries.data(), uint32_t(entries.size()), nullptr, true };
            first.batchDraw(m_Queue, batch, channels);
        }, batched[threaded]);
        ExpectImage(batched[threaded], threaded != 0 ? "threaded batched" : "direct batched");
        DrawRunFrame([&](uint32_t channels) {
            for (uint32_t index : nodes)
            {
                const RenderNode& node = m_Queue.GetNode(index);
                m_Run.device->SetWorldMatrixAndType(node.worldMatrix, int(node.transformType));
                node.draw(m_Queue, index, channels, 0);
            }
        }, single[threaded]);
        ExpectImage(single[threaded], threaded != 0 ? "threaded single" : "direct single");
        StopDevice();
        EXPECT_EQ(std::vector<std::string>(), log.Errors());
    }
    EXPECT_TRUE(batched[0] == batched[1]) << "the render thread drew other bytes than the direct device";
    EXPECT_TRUE(single[0] == single[1]) << "the render thread drew other bytes than the direct device";
}
