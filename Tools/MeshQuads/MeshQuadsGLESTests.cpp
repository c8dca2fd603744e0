// Two vertex-coloured quads as one quads submesh of a mesh the data builder writes into an
// assets file with a vertex-colour shader and its material; loaded through the persistent
// manager (the load uploads the mesh, its quads converted to triangles), drawn at identity
// matrices over a 64 x 64 target and read back. Inside each quad every pixel is its colour,
// everywhere else the clear colour, at context levels 2 (ES 3.0) and 5 (ES 3.2). The same mesh
// on a mesh renderer, culled by a camera into a render node and drawn by the node's draw
// function, gives the same pixels, and so does the mesh drawn behind the render thread. The images
// go to the test's temporary folder.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/Rendering/RenderNodes/RenderSceneSnapshot.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Graphics/Mesh/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "TestSupport/Core/ScratchFolder.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/GfxDevice/GLESContextFixture.h"
#include "TestSupport/Input/TestPlatformCalls.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "TestSupport/GLDraw/GLDrawTestHelpers.h"
#include "TestSupport/GLDraw/StartedGLESDevice.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/DataBuilder/ShaderWriter.h"
#include "Tools/DataBuilder/WriteReferenceScope.h"
#include "Tools/DataBuilder/WriteRemapper.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
    // A power of two, so that one pixel is exactly 1/32 in clip space and the corners computed
    // from pixels carry no rounding error.
    constexpr int kSize = 64;

    // The quads in pixels [x0, x1) x [8, 56) and their colours.
    struct QuadSpec
    {
        int x0, x1;
        ColorRGBA32 color;
    };
    // Empty columns lie to the left, between the quads and to the right, so a quad drawn too wide
    // is noticed. The second colour has three different channel values, which shows up swapped
    // channels.
    const QuadSpec kQuads[2] = { { 8, 24, ColorRGBA32(255, 0, 0, 255) }, { 40, 56, ColorRGBA32(10, 200, 30, 255) } };
    // The rows lie evenly about the middle, 64 - 56 = 8, so the check gives the same answer
    // whether the picture is read from the top or the bottom.
    constexpr int kY0 = 8, kY1 = 56;

    // Maps pixel edges 0 to 64 onto -1 to 1: pixel 8 gives -0.75 and 56 gives 0.75. Edges land
    // between pixel centres, so no pixel is half covered.
    float ToClip(int pixel) { return -1.0f + 2.0f * float(pixel) / float(kSize); }

    // One context to test: the API setting requested before the device is made, the level that
    // must come out of it, and a name for messages and images.
    struct Level
    {
        GfxRenderingAPI api;
        ContextLevelGLES level;
        const char* name;
    };
    // The ES 3.0 row asks for its API by name, while kNone names none and is expected to end at ES
    // 3.2.
    const Level kLevels[] = { { GfxRenderingAPI::kOpenGLES3, kContextLevelES30, "level2" }, { GfxRenderingAPI::kNone, kContextLevelES32, "level5" } };

    // Writes the assets file once per test and gives the helpers to load from it, draw and
    // compare. The device is made by each test, so loading, which uploads to it, has to wait until
    // then.
    class MeshQuadsGLESTests : public GLESContextFixture
    {
    protected:
        void SetUp() override
        {
            GLESContextFixture::SetUp();
            // The base class may have skipped the test. Leaving here keeps m_Started false, and
            // TearDown then undoes nothing that was not set up.
            if (IsSkipped())
                return;
            CreateFileSystem();
            CreateAsyncReadManager();
            SetPersistentManager(&m_Manager);
            // Set before the assets are written, so the services are still taken down if an
            // assertion in WriteAssets fails.
            m_Started = true;
            WriteAssets();
        }
        void TearDown() override
        {
            if (m_Started)
            {
                // The services go in the reverse order of their creation, and the global pointer
                // is cleared before the fixture's own manager is destroyed.
                SetPersistentManager(nullptr);
                DestroyAsyncReadManager();
                ReleaseFileSystem();
            }
            // The first test changes this global for each level, so it is put back for whatever
            // test runs next.
            s_RenderingAPI = GfxRenderingAPI::kOpenGLES3;
            GLESContextFixture::TearDown();
        }

        // The assets file: the shader (local 1), the mesh (2) and a material of the shader (3).
        void WriteAssets()
        {
            // The local identifiers depend on the order of the steps here. The assertions pin them
            // to 1, 2 and 3, the numbers the tests load by.
            ShaderAssetRecord asset;
            ASSERT_TRUE(BuildShaderAsset(DescribeVertexColorShader(), asset));
            m_Path = m_Scratch / "sharedassets0.assets";
            SerializedFileWriter writer(m_Scratch.Path().c_str());
            WriteRemapper remapper;
            const int32_t file = remapper.AddFile("sharedassets0.assets");
            // An empty shader made for its instance ID. With the ID assigned to local 1, the
            // material's reference to it is written as a reference to the shader record stored
            // there.
            Shader* shaderReference = CreateObjectFromCode<Shader>();
            ASSERT_EQ(1, remapper.Assign(shaderReference->GetInstanceID(), file));
            ASSERT_EQ(1, AddShaderAsset(writer, asset));

            Mesh* mesh = CreateObjectFromCode<Mesh>();
            mesh->SetName("two quads");
            Vector3f positions[8];
            ColorRGBA32 colors[8];
            uint32_t indices[8];
            // Each quad has four corners of its own, counter-clockwise from the lower left, so the
            // colours do not blend between quads. The second quad uses vertices and indices 4 to
            // 7.
            for (int q = 0; q < 2; ++q)
            {
                const float x0 = ToClip(kQuads[q].x0), x1 = ToClip(kQuads[q].x1), y0 = ToClip(kY0), y1 = ToClip(kY1);
                const Vector3f corners[4] = { Vector3f(x0, y0, 0), Vector3f(x1, y0, 0), Vector3f(x1, y1, 0), Vector3f(x0, y1, 0) };
                for (int k = 0; k < 4; ++k)
                {
                    positions[q * 4 + k] = corners[k];
                    colors[q * 4 + k] = kQuads[q].color;
                    indices[q * 4 + k] = uint32_t(q * 4 + k);
                }
            }
            ASSERT_TRUE(mesh->SetVertices(positions, 8));
            mesh->SetColors32(colors, 8);
            // The eight indices form one submesh of two quads. They are stored as quads, which
            // leaves the conversion to triangles to the load under test.
            ASSERT_TRUE(mesh->SetIndices(indices, 8, 0, kPrimitiveQuads, 0, 0));
            ASSERT_EQ(2, remapper.Assign(mesh->GetInstanceID(), file));

            Material* material = CreateObjectFromCode<Material>(kDefaultAwakeFromLoad, kMemMaterial);
            material->SetName("vertex colours");
            material->SetShader(shaderReference);
            ASSERT_EQ(3, remapper.Assign(material->GetInstanceID(), file));
            {
                // References are translated through the remapper while this scope lives, so both
                // objects are added inside it, after all three identifiers have been assigned.
                WriteReferenceScope scope(remapper, file, writer);
                EXPECT_EQ(2, writer.AddObject(*mesh));
                EXPECT_EQ(3, writer.AddObject(*material));
            }
            // The source objects go before anything is loaded, so the tests work with what was
            // read from the file. The material goes before the shader it refers to.
            Object::DestroyObject(material);
            Object::DestroyObject(mesh);
            Object::DestroyObject(shaderReference);
            dynamic_array<uint8_t> bytes(kMemSerialization);
            ASSERT_TRUE(writer.Write(bytes));
            m_Scratch.Write("sharedassets0.assets", std::string(bytes.begin(), bytes.end()));
        }

        // Gives null when the object is missing or is of another type than T, which the callers
        // check before using it.
        template<class T>
        T* Load(int64_t localIdentifier)
        {
            return dynamic_cast<T*>(Object::LoadFromPersistentManager(m_Manager.GetInstanceIDFromPathAndLocalID(m_Path.c_str(), localIdentifier)));
        }

        void MakeTarget()
        {
            ASSERT_TRUE(m_Target.Create(kSize, kSize));
        }

        // Takes the vertex channels that the material's pass needs, so the direct draw and the
        // node's draw can share one frame set-up.
        typedef std::function<void(uint32_t channels)> DrawFunction;

        // The loaded material's first pass, then draw with its channels; the pixels read back.
        void DrawFrame(GfxDeviceGLES& device, Material& material, const DrawFunction& draw, std::vector<uint8_t>& pixels, const std::string& png)
        {
            // The test also calls GL directly, so the device must forget the state it remembers
            // before it sets its own.
            device.InvalidateState();
            if (FrameBufferGLES* frameBuffer = device.GetFrameBuffer())
                frameBuffer->BeginPass(false);
            // Bound after the device's frame buffer has begun its pass, so that the test's own
            // target is the one drawn into and read back.
            device.BindFramebuffer(GL_FRAMEBUFFER, m_Target.framebuffer);
            glViewport(0, 0, kSize, kSize);
            // Alpha is cleared to 0 while the quads have 255, so alpha too tells covered pixels
            // from empty ones.
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT);
            // The vertices are already in clip space, so identity matrices leave them where ToClip
            // put them.
            Matrix4x4f identity;
            identity.SetIdentity();
            device.SetViewMatrix(identity);
            device.SetProjectionMatrix(identity);
            device.UpdateViewProjectionMatrix();
            device.SetWorldMatrix(identity);
            // A result of -1 means the pass could not be set. It is tested while still signed,
            // before the cast would turn it into a mask with every bit set.
            const int32_t channels = material.SetPassWithShader(0, GetDefaultPassContext(), 0);
            ASSERT_NE(-1, channels);
            draw(uint32_t(channels));
            pixels = ReadBackRGBA(kSize, kSize, png.c_str());
        }

        // Each pixel against the quads' colours and the clear colour.
        void ExpectQuads(const std::vector<uint8_t>& pixels, const std::string& png)
        {
            // Counts differing channels. The count goes up only after a mismatch, and the first
            // five are reported, so a wholly wrong picture does not flood the log.
            int wrong = 0;
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                {
                    // Starts as the clear colour and is replaced inside a quad. The quads do not
                    // overlap, so their order does not matter.
                    ColorRGBA32 expected(0, 0, 0, 0);
                    for (const QuadSpec& quad : kQuads)
                        if (x >= quad.x0 && x < quad.x1 && y >= kY0 && y < kY1)
                            expected = quad.color;
                    // Four bytes a pixel, row after row: pixel 8, 8 starts at (8 * 64 + 8) * 4 =
                    // 2080.
                    const uint8_t* got = &pixels[size_t((y * kSize + x) * 4)];
                    const uint8_t want[4] = { expected.r, expected.g, expected.b, expected.a };
                    for (int c = 0; c < 4; ++c)
                        if (got[c] != want[c] && wrong++ < 5)
                            ADD_FAILURE() << png << " pixel " << x << ", " << y << " channel " << c << ": " << int(got[c]) << " (want " << int(want[c]) << ")";
                }
        }

        PathNamePersistentManager m_Manager;
        TestPlatformCalls m_Platform;
        ScratchFolder m_Scratch;
        std::string m_Path;
        bool m_Started = false;
        GLESColorTarget m_Target;
        TestWatchdog m_Watchdog{"MeshQuadsGLESTests"};
    };
}

TEST_F(MeshQuadsGLESTests, TwoLoadedQuadsDrawTheirColoursExactly)
{
    // Keeps the picture of the first level, against which the next one is compared byte for byte.
    std::vector<uint8_t> first;
    for (const Level& level : kLevels)
    {
        SCOPED_TRACE(level.name);
        // Has to be set before the device is created, because the creation reads it to choose the
        // context level checked below.
        s_RenderingAPI = level.api;
        GfxDeviceGLES* device = GfxDeviceCreateGLES(GfxDeviceRenderer::kOpenGLES3x);
        ASSERT_NE(nullptr, device);
        EXPECT_EQ(level.level, device->GetContextLevel());
        SetGfxDevice(device);
        SetRealGfxDevice(device);
        ShaderPassContext::CreateGlobal();
        // Loaded once the device is registered, since loading creates GPU objects. The shader
        // comes first and the material, which refers to it, last.
        Shader* shader = Load<Shader>(1);
        ASSERT_NE(nullptr, shader);
        ASSERT_TRUE(shader->IsSupported());
        // Loading uploads: the quads arrive as triangles after the stored indices.
        Mesh* mesh = Load<Mesh>(2);
        ASSERT_NE(nullptr, mesh);
        EXPECT_EQ(8u, mesh->GetVertexCount());
        EXPECT_NE(nullptr, mesh->GetUploadedBuffers().indexBuffer);
        EXPECT_EQ(0, mesh->GetFlags() & (Mesh::kVertexDataDirty | Mesh::kIndexDataDirty));
        // Two quads of two triangles with three indices each make 12, against the 8 indices stored
        // in the file.
        EXPECT_EQ(12u, mesh->GetSubMeshDrawInfo(0, false).indexCount);
        Material* material = Load<Material>(3);
        ASSERT_NE(nullptr, material);
        MakeTarget();

        std::vector<uint8_t> pixels;
        const std::string png = std::string("MeshQuads-") + level.name + ".png";
        DrawFrame(*device, *material, [&](uint32_t channels) { DrawUtil::DrawMesh(channels, *mesh, 0, nullptr); }, pixels, png);
        ExpectQuads(pixels, png);

        // The mesh renderer's node: filled by the camera's cull, drawn by its draw function.
        m_Platform.screenWidth = kSize;
        m_Platform.screenHeight = kSize;
        GameObject& quads = GameObjectUtility::CreateGameObject("Quads", true, "Transform", "MeshRenderer", nullptr);
        MeshRenderer& renderer = *static_cast<MeshRenderer*>(quads.FindComponentByExactType(MeshRenderer::GetTypeStatic()));
        renderer.SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(PPtr<Material>(material->GetInstanceID()), 0);
        GameObject& cameraObject = GameObjectUtility::CreateGameObject("Camera", true, "Transform", "Camera", nullptr);
        // Puts the mesh in front of the camera so that culling keeps it. The camera does not
        // affect the picture, because DrawFrame sets identity matrices.
        cameraObject.GetTransformPtr()->SetPosition(Vector3f(0, 0, -10));
        Camera& camera = *static_cast<Camera*>(cameraObject.FindComponentByExactType(Camera::GetTypeStatic()));
        // Culling and node preparation run on the job system.
        CreateJobQueue("Job", "Worker", 1);
        {
            // The inner scope destroys the results before the job queue they used is taken down.
            CullResults results;
            camera.Cull(results);
            // The node queue is filled by jobs, so it may be read only after they have finished.
            results.SyncJobs();
            RenderNodeQueue& queue = results.GetOrCreateRenderSceneSnapshot()->queues[0];
            // One renderer with one material gives one node. The assertion also guards the
            // accesses to node 0 below.
            ASSERT_EQ(1u, queue.GetNodeCount());
            ASSERT_NE(nullptr, queue.GetNode(0).draw);
            // Compares the bytes, which is stricter than comparing numbers: a negative zero would
            // count as different.
            EXPECT_EQ(0, std::memcmp(&queue.GetNode(0).worldMatrix, &Matrix4x4f::identity, sizeof(Matrix4x4f))) << "drawn at the identity";
            std::vector<uint8_t> nodePixels;
            const std::string nodePng = std::string("MeshQuadsNode-") + level.name + ".png";
            DrawFrame(*device, *material, [&](uint32_t channels) { queue.GetNode(0).draw(queue, 0, channels, 0); }, nodePixels, nodePng);
            EXPECT_TRUE(pixels == nodePixels) << "the node drew other pixels than the direct draw";
            results.ReleaseRenderSceneSnapshot();
        }
        DestroyJobQueue();
        GameObjectUtility::DestroyObjectFully(&cameraObject);
        GameObjectUtility::DestroyObjectFully(&quads);

        if (first.empty())
            first = pixels;
        else
            EXPECT_TRUE(first == pixels) << "the two levels drew different images";

        // The loaded objects hold buffers and programs of this device, so they go before it. The
        // next level then loads and uploads them again.
        Object::DestroyObject(material);
        Object::DestroyObject(mesh);
        Object::DestroyObject(shader);
        m_Target.Destroy();
        ShaderPassContext::DestroyGlobal();
        // The interned formats' declarations belong to this level's device.
        GetMeshVertexFormatManager().ClearDeclarations();
        // Both global pointers are cleared before the device is deleted, so nothing can reach it
        // through them.
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        TRELM_DELETE(device, kMemGfxDevice);
        // The capabilities are global too. Resetting them keeps one level's values from carrying
        // over to the next device.
        GetGraphicsCaps() = GraphicsCaps();
    }
}

// The mesh through start-up's device, alone or behind the render thread: the load's buffer
// uploads, the program, the pass's states and the draw all go through the device calls; the frame
// is read back under an ownership hand-over and both runs give the same bytes, the quads' colours.
TEST_F(MeshQuadsGLESTests, ThroughTheRenderThreadDrawsTheDirectRunsPixels)
{
    // Index 0 holds the direct run and 1 the threaded run, in the order of the loop.
    std::vector<uint8_t> runs[2];
    for (int threaded = 0; threaded < 2; ++threaded)
    {
        SCOPED_TRACE(threaded != 0 ? "threaded" : "direct");
        // Neither run logs an error, on either thread.
        TestLogCapture log;
        StartedGLESDevice run;
        run.Start(threaded != 0, kSize, m_Context);
        // A fatal assertion inside Start leaves that function alone, so the test has to ask for it
        // and stop by itself.
        if (HasFatalFailure())
            return;
        ShaderPassContext::CreateGlobal();
        Shader* shader = Load<Shader>(1);
        ASSERT_NE(nullptr, shader);
        ASSERT_TRUE(shader->IsSupported());
        Mesh* mesh = Load<Mesh>(2);
        ASSERT_NE(nullptr, mesh);
        EXPECT_NE(nullptr, mesh->GetUploadedBuffers().indexBuffer);
        Material* material = Load<Material>(3);
        ASSERT_NE(nullptr, material);

        GfxDevice& device = *run.device;
        device.BeginFrame();
        device.InvalidateState();
        // Viewport and clear go through the device here, where DrawFrame calls GL directly,
        // because in the threaded run the context is in use by the render thread.
        device.SetViewport(RectInt{0, 0, kSize, kSize});
        device.Clear(1, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
        Matrix4x4f identity;
        identity.SetIdentity();
        device.SetViewMatrix(identity);
        device.SetProjectionMatrix(identity);
        device.UpdateViewProjectionMatrix();
        device.SetWorldMatrix(identity);
        const int32_t channels = material->SetPassWithShader(0, GetDefaultPassContext(), 0);
        ASSERT_NE(-1, channels);
        DrawUtil::DrawMesh(uint32_t(channels), *mesh, 0, nullptr);
        // Read while the frame is still open, after the draw and before EndFrame.
        runs[threaded] = run.ReadBack();
        device.EndFrame();
        ExpectQuads(runs[threaded], threaded != 0 ? "threaded" : "direct");

        // Destroying these releases GPU objects through the device, so it has to happen before
        // Stop.
        Object::DestroyObject(material);
        Object::DestroyObject(mesh);
        Object::DestroyObject(shader);
        ShaderPassContext::DestroyGlobal();
        GetMeshVertexFormatManager().ClearDeclarations();
        run.Stop();
        // Checked after Stop, so errors logged by the render thread up to its end are counted.
        EXPECT_EQ(std::vector<std::string>(), log.Errors());
    }
    // Both pictures have already been checked against the quads; this compares the two runs
    // directly, byte for byte.
    EXPECT_TRUE(runs[0] == runs[1]) << "the render thread drew other bytes than the direct device";
}
