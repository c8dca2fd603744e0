// A frame end to end on the Metal device over the stand-in's rasteriser: the data builder's Metal
// test shaders (texture x tint, vertex colour, vertex colour blended), a 64 x 64 pattern texture
// (point filter, repeat), a mesh of two vertex-coloured quads and their materials, written as an
// assets file and loaded through the persistent manager, drawn into a 64 x 64 render surface of
// the device and read back. Every pixel is computed from the scene; the same frame on the OpenGL
// ES device over the host driver (the shaders' GLES programs) gives the same bytes; overlapping
// quads blend and depth-test to their computed colours; the frame's encoder trace equals the
// reviewed text in TestData/MetalFrame. The data builder's test compute shader, loaded from the
// same file, writes the same buffer bytes on both devices; its tessellated test shader draws
// the quads as patches whose factors its patch kernel wrote.
#include "Platform/Metal/MTLCommandBuffer.h"
#include "Platform/Metal/MTLFramework.h"
#include "Platform/Metal/MTLRasterizer.h"
#include "Platform/Metal/MTLResource.h"
#include "Platform/Metal/MTLStandIn.h"
#include "PlatformDependent/iPhonePlayer/MetalVertexFormats.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxMetalDeviceHooks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalPlatformHooks.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Mesh/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "TestSupport/Core/ScratchFolder.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/GLDraw/GLDrawTestHelpers.h"
#include "TestSupport/GfxDevice/GLESContextFixture.h"
#include "TestSupport/GfxDevice/MetalStandInKernels.h"
#include "Tools/DataBuilder/MetalStandInComputeShaders.h"
#include "Tools/DataBuilder/MetalStandInShaders.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/DataBuilder/ShaderWriter.h"
#include "Tools/DataBuilder/Texture2DWriter.h"
#include "Tools/DataBuilder/WriteReferenceScope.h"
#include "Tools/DataBuilder/WriteRemapper.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
    constexpr int kSize = 64;

    // Rows bottom first.
    std::vector<uint8_t> Pattern()
    {
        std::vector<uint8_t> texels;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                for (int value : { (x * 4) & 255, ((x ^ y) * 6) & 254, (y * 4) & 255, 255 })
                    texels.push_back(uint8_t(value));
        return texels;
    }

    // The mesh's quads in pixels [x0, x1) x [8, 56) and their colours.
    struct QuadSpec
    {
        int x0, x1;
        ColorRGBA32 color;
    };
    const QuadSpec kQuads[2] = { { 8, 24, ColorRGBA32(255, 0, 0, 255) }, { 40, 56, ColorRGBA32(10, 200, 30, 128) } };
    constexpr int kY0 = 8, kY1 = 56;
    float ToClip(int pixel) { return -1.0f + 2.0f * float(pixel) / float(kSize); }

    // The local identifiers of the assets file.
    enum Local : int64_t { kTextureShader = 1, kColorShader, kBlendShader, kPatternTexture, kTextureMaterial, kColorMaterial, kBlendMaterial, kQuadsMesh, kScreenMesh, kDoubleCompute, kTessellatedShader };

    MTLDevice* s_MetalDevice = nullptr;
    MTLCommandQueue* s_Queue = nullptr;

    // RGBA bytes, bottom row first.
    typedef std::vector<uint8_t> Pixels;

    class MetalFrameTests : public GLESContextFixture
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
            WriteAssets();
        }
        void TearDown() override
        {
            if (m_Started)
            {
                SetPersistentManager(nullptr);
                DestroyAsyncReadManager();
                ReleaseFileSystem();
            }
            GLESContextFixture::TearDown();
        }

        // Each shader as its stored record, an empty shader object standing for it where a
        // material names it; the objects get their local identifiers in their order.
        void WriteAssets()
        {
            m_Path = m_Scratch / "sharedassets0.assets";
            const std::string resource = m_Path + ".resS";
            SerializedFileWriter writer(m_Scratch.Path().c_str());
            WriteRemapper remapper;
            const int32_t file = remapper.AddFile("sharedassets0.assets");
            std::vector<Object*> made; // by local identifier, from 1
            const ShaderDescription descriptions[3] = { DescribeMetalUnlitTextureShader(), DescribeMetalVertexColorShader(), DescribeMetalTransparentVertexColorShader() };
            for (const ShaderDescription& description : descriptions)
            {
                ShaderAssetRecord asset;
                ASSERT_TRUE(BuildShaderAsset(description, asset));
                made.push_back(CreateObjectFromCode<Shader>());
                ASSERT_EQ(int64_t(made.size()), remapper.Assign(made.back()->GetInstanceID(), file));
                ASSERT_EQ(int64_t(made.size()), AddShaderAsset(writer, asset));
            }
            auto shaderOf = [&](int64_t local) { return static_cast<Shader*>(made[size_t(local - 1)]); };

            Texture2DWriter textures(resource.c_str());
            Texture2DDef def;
            def.name = "pattern";
            def.width = def.height = kSize;
            def.format = 4;
            def.filterMode = 0;
            def.wrapMode = 0;
            std::string error;
            Texture2D* texture = textures.AddTexture(def, Pattern(), &error);
            ASSERT_NE(nullptr, texture) << error;
            made.push_back(texture);
            auto material = [&](int64_t shaderLocal, const char* name) {
                Material* m = CreateObjectFromCode<Material>(kDefaultAwakeFromLoad, kMemMaterial);
                made.push_back(m);
                m->SetName(name);
                m->SetShader(shaderOf(shaderLocal));
                return m;
            };
            Material* textured = material(kTextureShader, "pattern");
            TrelmPropertySheet& saved = textured->GetSavedProperties();
            saved.m_TexEnvs[GetPropertyId("_MainTex")].m_Texture = PPtr<Texture>(texture);
            saved.m_Colors[GetPropertyId("_Color")] = ColorRGBAf(1, 1, 1, 1);
            material(kColorShader, "vertex colours");
            material(kBlendShader, "blended vertex colours");

            Mesh* mesh = CreateObjectFromCode<Mesh>();
            made.push_back(mesh);
            mesh->SetName("two quads");
            Vector3f positions[8];
            ColorRGBA32 colors[8];
            uint32_t indices[8];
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
            ASSERT_TRUE(mesh->SetIndices(indices, 8, 0, kPrimitiveQuads, 0, 0));
            // The full-screen quad with the first UV set over the pattern.
            Mesh* screen = CreateObjectFromCode<Mesh>();
            made.push_back(screen);
            screen->SetName("screen quad");
            const Vector3f corners[4] = { Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0), Vector3f(-1, 1, 0) };
            const float uv[8] = { 0, 0, 1, 0, 1, 1, 0, 1 };
            const uint32_t quad[4] = { 0, 1, 2, 3 };
            ASSERT_TRUE(screen->SetVertices(corners, 4));
            screen->SetUVs(0, uv, 2, 4);
            ASSERT_TRUE(screen->SetIndices(quad, 4, 0, kPrimitiveQuads, 0, 0));
            for (size_t i = 3; i < made.size(); ++i)
                ASSERT_EQ(int64_t(i + 1), remapper.Assign(made[i]->GetInstanceID(), file));
            {
                WriteReferenceScope scope(remapper, file, writer);
                for (size_t i = 3; i < made.size(); ++i)
                    EXPECT_EQ(int64_t(i + 1), writer.AddObject(*made[i]));
            }
            ASSERT_TRUE(AddComputeShaderAt(writer, DescribeMetalDoubleIndexComputeShader(), kDoubleCompute));
            ShaderAssetRecord tessellated;
            ASSERT_TRUE(BuildShaderAsset(DescribeMetalTessellatedVertexColorShader(), tessellated));
            ASSERT_EQ(int64_t(kTessellatedShader), AddShaderAsset(writer, tessellated));
            for (auto it = made.rbegin(); it != made.rend(); ++it)
                Object::DestroyObject(*it);
            ASSERT_TRUE(textures.WriteResourceFile(resource.c_str()));
            dynamic_array<uint8_t> bytes(kMemSerialization);
            ASSERT_TRUE(writer.Write(bytes));
            m_Scratch.Write("sharedassets0.assets", std::string(bytes.begin(), bytes.end()));
        }

        template<class T>
        T* Load(int64_t localIdentifier)
        {
            return dynamic_cast<T*>(Object::LoadFromPersistentManager(m_Manager.GetInstanceIDFromPathAndLocalID(m_Path.c_str(), localIdentifier)));
        }

        // The loaded assets on the current device.
        struct Scene
        {
            Shader* shaders[3] = {};
            Texture2D* texture = nullptr;
            Material* textured = nullptr;
            Material* colored = nullptr;
            Material* blended = nullptr;
            Mesh* mesh = nullptr;
            Mesh* screen = nullptr;
        };
        void LoadScene(Scene& scene)
        {
            int i = 0;
            for (int64_t local : { kTextureShader, kColorShader, kBlendShader })
            {
                scene.shaders[i] = Load<Shader>(local);
                ASSERT_NE(nullptr, scene.shaders[i]);
                ASSERT_TRUE(scene.shaders[i++]->IsSupported());
            }
            scene.texture = Load<Texture2D>(kPatternTexture);
            ASSERT_NE(nullptr, scene.texture);
            scene.textured = Load<Material>(kTextureMaterial);
            scene.colored = Load<Material>(kColorMaterial);
            scene.blended = Load<Material>(kBlendMaterial);
            scene.mesh = Load<Mesh>(kQuadsMesh);
            scene.screen = Load<Mesh>(kScreenMesh);
            ASSERT_NE(nullptr, scene.screen);
            ASSERT_NE(nullptr, scene.textured);
            ASSERT_NE(nullptr, scene.colored);
            ASSERT_NE(nullptr, scene.blended);
            ASSERT_NE(nullptr, scene.mesh);
        }
        static void DestroyScene(Scene& scene)
        {
            for (Object* object : std::initializer_list<Object*>{ scene.blended, scene.colored, scene.textured, scene.screen, scene.mesh, scene.texture })
                if (object != nullptr)
                    Object::DestroyObject(object);
            for (Shader* shader : scene.shaders)
                if (shader != nullptr)
                    Object::DestroyObject(shader);
        }

        // The full-screen quad through the textured material, then the mesh through material
        // (world matrix world), at identity view and projection.
        static void DrawScene(GfxDevice& device, Scene& scene, Material& meshMaterial, const Matrix4x4f& world)
        {
            Matrix4x4f identity;
            identity.SetIdentity();
            device.SetViewMatrix(identity);
            device.SetProjectionMatrix(identity);
            device.UpdateViewProjectionMatrix();
            device.SetWorldMatrix(identity);
            const int32_t quadChannels = scene.textured->SetPassWithShader(0, GetDefaultPassContext(), 0);
            ASSERT_NE(-1, quadChannels);
            DrawUtil::DrawMesh(uint32_t(quadChannels), *scene.screen, 0, nullptr);
            device.SetWorldMatrix(world);
            const int32_t channels = meshMaterial.SetPassWithShader(0, GetDefaultPassContext(), 0);
            ASSERT_NE(-1, channels);
            DrawUtil::DrawMesh(uint32_t(channels), *scene.mesh, 0, nullptr);
        }

        // The quads painted over pixels, moved right by shift pixels; blended: mixed by their
        // alpha over what is there.
        static void Paint(Pixels& pixels, bool blended, int shift = 0)
        {
            for (int y = kY0; y < kY1; ++y)
                for (const QuadSpec& quad : kQuads)
                    for (int x = quad.x0 + shift; x < quad.x1 + shift && x < kSize; ++x)
                    {
                        uint8_t* p = &pixels[size_t((y * kSize + x) * 4)];
                        const uint8_t c[4] = { quad.color.r, quad.color.g, quad.color.b, quad.color.a };
                        for (int k = 0; k < 4; ++k)
                            p[k] = blended ? uint8_t(std::lround((c[k] * c[3] + p[k] * (255 - c[3])) / 255.0)) : c[k];
                    }
        }
        // The frame: the pattern texel under every pixel, the quads over it.
        static Pixels Expected(bool blended)
        {
            Pixels pixels = Pattern();
            Paint(pixels, blended);
            return pixels;
        }

        void DrawOnBothDevices(const std::function<void(GfxDevice&, Scene&)>& draw, Pixels& metal, Pixels& gles);

        static void ExpectPixelsEqual(const Pixels& expected, const Pixels& got, const std::string& what, int tolerance = 0)
        {
            ASSERT_EQ(expected.size(), got.size()) << what;
            int wrong = 0;
            for (size_t i = 0; i < got.size(); ++i)
                if (std::abs(int(got[i]) - int(expected[i])) > tolerance && wrong++ < 5)
                    ADD_FAILURE() << what << " pixel " << (i / 4) % kSize << ", " << (i / 4) / kSize << " channel " << i % 4 << ": " << int(got[i]) << " (want " << int(expected[i]) << ")";
        }

        PathNamePersistentManager m_Manager;
        ScratchFolder m_Scratch;
        std::string m_Path;
        bool m_Started = false;
        TestWatchdog m_Watchdog{"MetalFrameTests"};
    };

    // The Metal device over the stand-in with the platform's vertex-format tables, the test
    // shaders' kernels and a 64 x 64 colour and depth target; every frame read back. Direct, or
    // behind the threaded client of a client mode (its commands replayed on the calling thread
    // in mode 1, on the render thread in mode 2): front is the device the engine calls.
    class MetalRun
    {
    public:
        explicit MetalRun(GLESContextFixture&, GfxThreadingMode mode = kGfxThreadingModeDirect)
        {
            m_Caps = GetGraphicsCaps();
            MTLStandInSetProfile(MTLStandInProfile());
            s_MetalDevice = MTLCreateSystemDefaultDevice();
            s_Queue = s_MetalDevice->newCommandQueue();
            GfxDeviceMetalPlatformHooks hooks;
            hooks.metalDevice = [] { return s_MetalDevice; };
            hooks.metalBundle = [] { return MTLFrameworkBundle::metalBundle(); };
            hooks.mainCommandQueue = [] { return s_Queue; };
            hooks.osVersion = [] { return 110000; };
            hooks.vertexFormatForChannel = [](const VertexChannelDesc& channel) { return uint32_t(MetalVertexFormatForChannel(channel)); };
            hooks.vertexFormatForDataType = [](uint32_t type) { return uint32_t(MetalVertexFormatForDataType(type)); };
            hooks.dataTypeSize = [](uint32_t type, uint32_t* format) { return MetalDataTypeSize(type, format); };
            SetGfxDeviceMetalPlatformHooks(hooks);
            InstallGfxDeviceMetal();
            if (mode == kGfxThreadingModeDirect)
            {
                device = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
                front = device;
                SetRealGfxDevice(device);
            }
            else
            {
                SetGfxThreadingMode(mode);
                front = CreateGfxDevice(GfxDeviceRenderer::kMetal, 0);
                device = GetGfxDeviceMetal();
            }
            if (front == nullptr || device == nullptr)
                return;
            SetGfxDevice(front);
            ShaderPassContext::CreateGlobal();
            color = front->CreateRenderSurfaceColor(TextureID(0), kSize, kSize, 1, 1, 2, kFormatRGBA8_UNorm, 0);
            depth = front->CreateRenderSurfaceDepth(TextureID(0), kSize, kSize, 1, 1, 2, 1, 0);
        }
        ~MetalRun()
        {
            if (front != nullptr)
            {
                front->SetRenderTargets(RenderTargetSetup());
                Flush();
                front->ReleaseRenderSurfaceData(&color);
                front->ReleaseRenderSurfaceData(&depth);
                // The render thread ends before the device goes; the meshes' formats keep
                // declarations of the device that made them.
                StopGfxDeviceWorkerThread();
                GetMeshVertexFormatManager().ClearDeclarations();
                ShaderPassContext::DestroyGlobal();
                if (front == device)
                {
                    SetGfxDevice(nullptr);
                    SetRealGfxDevice(nullptr);
                    TRELM_DELETE(device, kMemGfxDevice);
                }
                else
                    DestroyGfxDevice();
            }
            SetGfxThreadingMode(kGfxThreadingModeDirect);
            SetGfxMetalDeviceHooks({});
            MTLStandInWaitForIdleGPU();
            SetGfxDeviceMetalPlatformHooks({});
            GetMetalGlobals().device.reset();
            s_Queue->release();
            s_MetalDevice->release();
            MTLStandInSetProfile(MTLStandInProfile());
            GetGraphicsCaps() = m_Caps;
        }

        // Everything recorded so far has run on the device and the GPU.
        void Flush()
        {
            front->FinishGPU();
            Own([] {});
            MTLStandInWaitForIdleGPU();
        }

        // The targets cleared to transparent black and depth 1; draw; the encoder trace of the
        // frame's command buffer, then the pixels.
        void Frame(const std::function<void()>& draw, std::vector<std::string>* trace = nullptr)
        {
            RenderTargetSetup setup;
            setup.color[0] = color;
            setup.colorCount = 1;
            setup.depth = depth;
            front->SetRenderTargets(setup);
            front->Clear(7, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
            draw();
            // The real device's own operations, with every command before them replayed.
            Own([&] {
                device->FinishCurrentPass(true);
                if (trace != nullptr)
                    if (MTLCommandBuffer* buffer = device->GetCommandBuffer(false))
                        *trace = buffer->standInTrace();
            });
            Image image(kSize, kSize, 4);
            ASSERT_TRUE(front->ReadPixels(&image, 0, 0, kSize, kSize, 0, 0));
            pixels.assign(image.GetImageData(), image.GetImageData() + kSize * kSize * 4);
        }

        GfxDevice* front = nullptr;
        GfxDeviceMetal* device = nullptr;
        RenderSurfaceBase* color = nullptr;
        RenderSurfaceBase* depth = nullptr;
        Pixels pixels;

    private:
        // Runs work on this thread with the device taken from the render thread (if any).
        void Own(const std::function<void()>& work)
        {
            if (front == device)
                return work();
            front->AcquireThreadOwnership();
            work();
            front->ReleaseThreadOwnership();
        }

        GraphicsCaps m_Caps;
    };

    std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
}

TEST_F(MetalFrameTests, TheLoadedSceneDrawsItsComputedPixelsWithTheReviewedTrace)
{
    TestLogCapture log;
    MetalRun run(*this);
    ASSERT_NE(nullptr, run.device);
    Scene scene;
    LoadScene(scene);
    ASSERT_FALSE(HasFatalFailure());
    // What loading uploaded goes first, so that the frame's buffer holds the frame alone.
    run.Flush();
    MTLStandInResetRasterCounters();
    std::vector<std::string> trace;
    Matrix4x4f identity;
    identity.SetIdentity();
    run.Frame([&] { DrawScene(*run.device, scene, *scene.colored, identity); }, &trace);
    ExpectPixelsEqual(Expected(false), run.pixels, "the opaque scene");
    // The full-screen quad's two triangles and the two quads' four, every pixel shaded once by
    // the quad and again under the mesh's quads.
    const MTLStandInRasterCounters counters = MTLStandInGetRasterCounters();
    EXPECT_EQ(2, counters.draws);
    EXPECT_EQ(6, counters.triangles);
    EXPECT_EQ(kSize * kSize + 2 * 16 * 48, counters.fragments);

    std::string text;
    for (const std::string& line : trace)
        text += line + "\n";
    const std::string golden = ReadFile(std::string(TRELM_METAL_FRAME_TEST_DATA) + "/frame-trace.txt");
    if (text != golden)
        m_Scratch.Write("frame-trace.txt", text);
    EXPECT_EQ(golden, text) << "the frame's trace differs from the reviewed one; this run's is " << (m_Scratch / "frame-trace.txt");
    DestroyScene(scene);
    EXPECT_EQ(std::vector<std::string>{}, log.Errors());
}

// Behind the threaded client the same frame is recorded on this thread and replayed on it
// (mode 1) or on the render thread (mode 2): the pixels and the encoder trace are the direct
// device's. Under ThreadSanitizer (tools/tsan-load --program MetalFrameTests) this covers the
// main thread, the render thread and the stand-in's GPU thread.
TEST_F(MetalFrameTests, BehindTheClientTheFrameHasTheDirectPixelsAndTrace)
{
    const GfxThreadingMode modes[] = {kGfxThreadingModeDirect, kGfxThreadingModeNonThreaded, kGfxThreadingModeThreaded};
    Pixels pixels[3];
    std::vector<std::string> traces[3];
    Matrix4x4f identity;
    identity.SetIdentity();
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(modes[i]);
        TestLogCapture log;
        MetalRun run(*this, modes[i]);
        ASSERT_NE(nullptr, run.device);
        ASSERT_EQ(i != 0, dynamic_cast<GfxDeviceClient*>(run.front) != nullptr);
        Scene scene;
        LoadScene(scene);
        ASSERT_FALSE(HasFatalFailure());
        run.Flush();
        run.Frame([&] { DrawScene(*run.front, scene, *scene.colored, identity); }, &traces[i]);
        pixels[i] = run.pixels;
        DestroyScene(scene);
        EXPECT_EQ(std::vector<std::string>{}, log.Errors());
    }
    ExpectPixelsEqual(Expected(false), pixels[0], "direct");
    ASSERT_FALSE(traces[0].empty());
    for (int i = 1; i < 3; ++i)
    {
        EXPECT_TRUE(pixels[0] == pixels[i]) << "mode " << modes[i];
        EXPECT_EQ(traces[0], traces[i]) << "mode " << modes[i];
    }
}

TEST_F(MetalFrameTests, BlendingAndDepthOfOverlappingQuads)
{
    TestLogCapture log;
    MetalRun run(*this);
    ASSERT_NE(nullptr, run.device);
    Scene scene;
    LoadScene(scene);
    ASSERT_FALSE(HasFatalFailure());
    Matrix4x4f identity;
    identity.SetIdentity();
    // Alpha-blended over the pattern: the second quad's alpha 128 mixes; the first's 255 covers.
    run.Frame([&] { DrawScene(*run.device, scene, *scene.blended, identity); });
    ExpectPixelsEqual(Expected(true), run.pixels, "blended", 1);

    // The quads in front of the pattern, then again 8 pixels to the right behind them: where they
    // overlap the first stay, the rest of the second is drawn over the pattern.
    run.Frame([&] {
        Matrix4x4f nearer, farther;
        nearer.SetTranslate(Vector3f(0, 0, -0.5f));
        farther.SetTranslate(Vector3f(2.0f * 8 / kSize, 0, -0.25f));
        DrawScene(*run.device, scene, *scene.colored, nearer);
        run.device->SetWorldMatrix(farther);
        const int32_t channels = scene.colored->SetPassWithShader(0, GetDefaultPassContext(), 0);
        ASSERT_NE(-1, channels);
        DrawUtil::DrawMesh(uint32_t(channels), *scene.mesh, 0, nullptr);
    });
    Pixels expected = Pattern();
    Paint(expected, false, 8);
    Paint(expected, false);
    ExpectPixelsEqual(expected, run.pixels, "depth tested");
    DestroyScene(scene);
    EXPECT_EQ(std::vector<std::string>{}, log.Errors());
}

// What draw makes of the loaded scene on the Metal device and on the OpenGL ES device over the
// host driver (no depth buffer there: the draws compared pass their depth tests on both).
void MetalFrameTests::DrawOnBothDevices(const std::function<void(GfxDevice&, Scene&)>& draw, Pixels& metal, Pixels& gles)
{
    {
        MetalRun run(*this);
        ASSERT_NE(nullptr, run.device);
        Scene scene;
        LoadScene(scene);
        ASSERT_FALSE(HasFatalFailure());
        run.Frame([&] { draw(*run.front, scene); });
        metal = run.pixels;
        DestroyScene(scene);
    }
    GfxDeviceGLES* device = GfxDeviceCreateGLES(GfxDeviceRenderer::kOpenGLES3x);
    ASSERT_NE(nullptr, device);
    SetGfxDevice(device);
    SetRealGfxDevice(device);
    ShaderPassContext::CreateGlobal();
    Scene scene;
    LoadScene(scene);
    GLESColorTarget target;
    if (!HasFatalFailure() && target.Create(kSize, kSize))
    {
        device->InvalidateState();
        if (FrameBufferGLES* frameBuffer = device->GetFrameBuffer())
            frameBuffer->BeginPass(false);
        device->BindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glViewport(0, 0, kSize, kSize);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        draw(*device, scene);
        gles = ReadBackRGBA(kSize, kSize, "MetalFrame-gles.png");
    }
    DestroyScene(scene);
    target.Destroy();
    GetMeshVertexFormatManager().ClearDeclarations();
    ShaderPassContext::DestroyGlobal();
    SetGfxDevice(nullptr);
    SetRealGfxDevice(nullptr);
    TRELM_DELETE(device, kMemGfxDevice);
    GetGraphicsCaps() = GraphicsCaps();
}

TEST_F(MetalFrameTests, TheOpaqueSceneDrawsTheSameBytesAsTheOpenGLESDevice)
{
    Pixels metal, gles;
    Matrix4x4f identity;
    identity.SetIdentity();
    DrawOnBothDevices([&](GfxDevice& device, Scene& scene) { DrawScene(device, scene, *scene.colored, identity); }, metal, gles);
    ExpectPixelsEqual(gles, metal, "Metal against OpenGL ES");
}

// Triangles in colours of their own with corners at random on a 1/16-pixel grid (edges through
// pixel centres among them, exact in both devices' arithmetic), each drawn over the last, either
// winding under the pass's culling: the stand-in's rasteriser covers the pixels Mesa's llvmpipe
// covers, fill rule, culling and order alike.
TEST_F(MetalFrameTests, RandomTrianglesCoverThePixelsTheHostDriverCovers)
{
    constexpr int kTriangles = 24;
    uint32_t seed = 12345;
    auto next = [&] { seed = seed * 1664525u + 1013904223u; return seed >> 8; };
    std::vector<Vector3f> positions;
    std::vector<ColorRGBA32> colors;
    std::vector<uint32_t> indices;
    for (int t = 0; t < kTriangles; ++t)
    {
        const ColorRGBA32 color(uint8_t(40 + 8 * t), uint8_t(255 - 9 * t), uint8_t((t * 53) & 255), 255);
        for (int k = 0; k < 3; ++k)
        {
            const float px = float(next() % (kSize * 16 + 1)) / 16.0f, py = float(next() % (kSize * 16 + 1)) / 16.0f;
            positions.emplace_back(px / 32.0f - 1.0f, py / 32.0f - 1.0f, 0.0f);
            colors.push_back(color);
            indices.push_back(uint32_t(indices.size()));
        }
    }
    Pixels metal, gles;
    DrawOnBothDevices(
        [&](GfxDevice& device, Scene& scene) {
            Matrix4x4f identity;
            identity.SetIdentity();
            device.SetViewMatrix(identity);
            device.SetProjectionMatrix(identity);
            device.UpdateViewProjectionMatrix();
            device.SetWorldMatrix(identity);
            Mesh* mesh = CreateObjectFromCode<Mesh>();
            ASSERT_TRUE(mesh->SetVertices(positions.data(), positions.size()));
            mesh->SetColors32(colors.data(), colors.size());
            ASSERT_TRUE(mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles, 0, 0));
            const int32_t channels = scene.colored->SetPassWithShader(0, GetDefaultPassContext(), 0);
            ASSERT_NE(-1, channels);
            DrawUtil::DrawMesh(uint32_t(channels), *mesh, 0, nullptr);
            device.FinishGPU();
            MTLStandInWaitForIdleGPU();
            Object::DestroyObject(mesh);
        },
        metal, gles);
    int covered = 0;
    for (size_t i = 3; i < gles.size(); i += 4)
        covered += gles[i] != 0;
    EXPECT_GT(covered, kSize * kSize / 4) << "the triangles cover a good part of the target";
    ExpectPixelsEqual(gles, metal, "random triangles");
}

namespace
{
    constexpr uint32_t kDoubledCount = 1024;

    // The loaded test compute shader's "DoubleIndex" over a zeroed buffer on the current device;
    // the buffer's elements after.
    void DispatchDoubleIndex(GfxDevice& device, ComputeShader& shader, std::vector<uint32_t>& values)
    {
        const int kernel = shader.FindKernel(GetPropertyId("DoubleIndex"));
        ASSERT_EQ(0, kernel);
        ASSERT_NE(nullptr, shader.GetKernel(kernel)->program.object);
        GfxBufferDesc desc;
        desc.size = kDoubledCount * 4;
        desc.target = 0x20;
        desc.stride = 4;
        desc.id = GfxDevice::CreateComputeBufferID();
        GfxBuffer* buffer = device.CreateBuffer(desc);
        ASSERT_NE(nullptr, buffer);
        const std::vector<uint32_t> zeros(kDoubledCount, 0);
        device.UpdateBuffer(buffer, zeros.data(), 0);
        EXPECT_TRUE(shader.SetBuffer(kernel, GetPropertyId("outData"), desc.id));
        EXPECT_TRUE(shader.Dispatch(kernel, kDoubledCount / 64, 1, 1));
        values.assign(kDoubledCount, 0xFFFFFFFFu);
        device.GetComputeBufferData(buffer, values.data(), desc.size, 0);
        device.DeleteBuffer(buffer);
    }
}

// The Metal variant runs on the stand-in's CPU kernel, the GLES one on the host driver; both
// write element i as i * 2.
TEST_F(MetalFrameTests, TheLoadedComputeShaderWritesTheSameBufferOnBothDevices)
{
    TestLogCapture log;
    std::vector<uint32_t> metal, gles;
    {
        MetalRun run(*this);
        ASSERT_NE(nullptr, run.device);
        RegisterMetalStandInComputeKernel();
        ComputeShader* shader = Load<ComputeShader>(kDoubleCompute);
        ASSERT_NE(nullptr, shader);
        ASSERT_NE(nullptr, shader->GetActiveVariant());
        EXPECT_EQ(16, shader->GetActiveVariant()->targetRenderer);
        DispatchDoubleIndex(*run.device, *shader, metal);
        run.device->FinishGPU();
        MTLStandInWaitForIdleGPU();
        Object::DestroyObject(shader);
        UnregisterMetalStandInComputeKernel();
    }
    s_RenderingAPI = GfxRenderingAPI::kNone; // the renderer's own level: ES 3.2
    GfxDeviceGLES* device = GfxDeviceCreateGLES(GfxDeviceRenderer::kOpenGLES3x);
    ASSERT_NE(nullptr, device);
    SetGfxDevice(device);
    SetRealGfxDevice(device);
    ShaderPassContext::CreateGlobal();
    if (device->GetContextLevel() >= kContextLevelES31)
    {
        ComputeShader* shader = Load<ComputeShader>(kDoubleCompute);
        EXPECT_NE(nullptr, shader);
        if (shader != nullptr)
        {
            EXPECT_EQ(11, shader->GetActiveVariant()->targetRenderer);
            DispatchDoubleIndex(*device, *shader, gles);
            Object::DestroyObject(shader);
        }
    }
    ShaderPassContext::DestroyGlobal();
    SetGfxDevice(nullptr);
    SetRealGfxDevice(nullptr);
    const bool compute = device->GetContextLevel() >= kContextLevelES31;
    TRELM_DELETE(device, kMemGfxDevice);
    GetGraphicsCaps() = GraphicsCaps();
    if (!compute)
        GTEST_SKIP() << "the driver gives no OpenGL ES 3.1 context";
    ASSERT_EQ(kDoubledCount, metal.size());
    for (uint32_t i = 0; i < kDoubledCount; ++i)
        ASSERT_EQ(i * 2, metal[i]) << i;
    EXPECT_EQ(gles, metal);
    EXPECT_EQ(std::vector<std::string>{}, log.Errors());
}

// The loaded tessellated pass draws the mesh's quads (four triangles) as four patches of three
// control points after its patch kernel ran on the compute encoder; the factor buffer the
// patches are drawn with holds what the kernel wrote for each.
TEST_F(MetalFrameTests, TheLoadedTessellatedShaderDrawsPatchesWithItsKernelsFactors)
{
    TestLogCapture log;
    MetalRun run(*this);
    ASSERT_NE(nullptr, run.device);
    RegisterMetalStandInPatchKernel();
    Shader* shader = Load<Shader>(kTessellatedShader);
    ASSERT_NE(nullptr, shader);
    ASSERT_TRUE(shader->IsSupported());
    Scene scene;
    LoadScene(scene);
    ASSERT_FALSE(HasFatalFailure());
    Material* material = CreateObjectFromCode<Material>(kDefaultAwakeFromLoad, kMemMaterial);
    material->SetShader(shader);
    std::vector<MTLStandInDraw> draws;
    run.Frame([&] {
        Matrix4x4f identity;
        identity.SetIdentity();
        run.device->SetViewMatrix(identity);
        run.device->SetProjectionMatrix(identity);
        run.device->UpdateViewProjectionMatrix();
        run.device->SetWorldMatrix(identity);
        const int32_t channels = material->SetPassWithShader(0, GetDefaultPassContext(), 0);
        ASSERT_NE(-1, channels);
        DrawUtil::DrawMesh(uint32_t(channels), *scene.mesh, 0, nullptr);
        run.device->FinishCurrentPass(true);
        if (MTLCommandBuffer* buffer = run.device->GetCommandBuffer(false))
            for (const auto& pass : buffer->standInRenderPasses())
                draws.insert(draws.end(), pass->draws.begin(), pass->draws.end());
        run.device->FinishGPU();
        MTLStandInWaitForIdleGPU();
    });
    ASSERT_EQ(1u, draws.size());
    const MTLStandInDraw& draw = draws[0];
    EXPECT_EQ(MTLStandInDraw::kPatches, draw.kind);
    EXPECT_EQ(3u, draw.patchControlPoints);
    EXPECT_EQ(4u, draw.patchCount);
    const MTLStandInBufferBinding& factors = draw.state.tessellationFactors;
    ASSERT_TRUE(factors.buffer);
    ASSERT_GE(factors.buffer->length(), factors.offset + 4 * 8);
    const uint8_t* bytes = factors.buffer->standInBytes() + factors.offset; // GPU-only scratch
    for (int patch = 0; patch < 4; ++patch)
    {
        uint16_t halves[4];
        std::memcpy(halves, bytes + 8 * patch, sizeof(halves));
        EXPECT_EQ((std::vector<uint16_t>{0x4400, 0x4400, 0x4400, 0x4000}), std::vector<uint16_t>(halves, halves + 4)) << "patch " << patch;
    }
    Object::DestroyObject(material);
    DestroyScene(scene);
    Object::DestroyObject(shader);
    UnregisterMetalStandInPatchKernel();
    EXPECT_EQ(std::vector<std::string>{}, log.Errors());
}
