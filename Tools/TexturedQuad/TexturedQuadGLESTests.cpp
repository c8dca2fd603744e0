// The first textured quad: the builder's unlit texture shader, two 64 x 64 RGBA32 pattern
// textures (point filter, repeat, streamed from "<file>.resS") and a material written as an
// assets file and loaded through the persistent manager; a code-built quad vertex data
// (Float32 x 3 positions, Float32 x 2 uv0) in static device buffers with 16-bit indices, drawn
// with the material at identity matrices over a 64 x 64 target and read back. Every case runs
// on the host driver at context levels 2 (ES 3.0) and 5 (ES 3.2) (one at start-up's level, alone
// and behind the render thread); both images must be equal, and every pixel is computed from the
// texture's bytes. The last case writes "trelm default
// resources" with the error shader and draws a shader that has no programs for the device. The
// images go to the test's temporary folder.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "TestSupport/Core/ScratchFolder.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/GfxDevice/GLESContextFixture.h"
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

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
    constexpr int kSize = 64;

    // Rows bottom first; every green value even, so halving it is exact.
    std::vector<uint8_t> QuadPattern(int seed)
    {
        std::vector<uint8_t> texels;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                for (int value : { (x * 4 + seed * 50) & 255, ((x ^ y) * 6 + seed * 20) & 254, (y * 4 + x * seed) & 255, 255 })
                    texels.push_back(uint8_t(value));
        return texels;
    }

    // Levels of the cases: the rendering API the platform answers picks them.
    struct Level
    {
        GfxRenderingAPI api;
        ContextLevelGLES level;
        const char* name;
    };
    const Level kLevels[] = { { GfxRenderingAPI::kOpenGLES3, kContextLevelES30, "level2" }, { GfxRenderingAPI::kNone, kContextLevelES32, "level5" } };

    // The full-screen quad (position and first UV set) into quad, a static vertex buffer of it
    // and one of its six indices.
    void MakeQuadBuffers(GfxDevice& device, VertexData& quad, GfxBuffer*& vertexBuffer, GfxBuffer*& indexBuffer)
    {
        quad.UpdateLayout(4, (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0), 0, ChannelOrder::Identity(), kDefaultVertexChannelFormats);
        quad.SetDataPointer(VertexData::AllocateDataBuffer(size_t(quad.GetDataSize())));
        const float vertices[4][5] = { { -1, -1, 0, 0, 0 }, { 1, -1, 0, 1, 0 }, { 1, 1, 0, 1, 1 }, { -1, 1, 0, 0, 1 } };
        ASSERT_EQ(sizeof(vertices), quad.GetDataSize());
        std::memcpy(quad.GetDataPtr(), vertices, sizeof(vertices));
        const uint16_t indices[6] = { 0, 1, 2, 0, 2, 3 };
        GfxBufferDesc vertexDesc;
        vertexDesc.size = uint32_t(quad.GetDataSize());
        vertexDesc.target = kGfxBufferTargetVertex;
        vertexDesc.usage = kGfxBufferUsageStatic;
        vertexDesc.stride = quad.GetStream(0).stride;
        vertexBuffer = device.CreateBuffer(vertexDesc);
        ASSERT_NE(nullptr, vertexBuffer);
        device.UpdateBuffer(vertexBuffer, quad.GetDataPtr(), 0);
        GfxBufferDesc indexDesc;
        indexDesc.size = sizeof(indices);
        indexDesc.target = kGfxBufferTargetIndex;
        indexDesc.usage = kGfxBufferUsageStatic;
        indexDesc.stride = 2;
        indexBuffer = device.CreateBuffer(indexDesc);
        ASSERT_NE(nullptr, indexBuffer);
        device.UpdateBuffer(indexBuffer, indices, 0);
    }

    class TexturedQuadGLESTests : public GLESContextFixture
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
            WriteAssets();
        }
        void TearDown() override
        {
            if (m_Started)
            {
                GetBuiltinResourceManager().Close();
                SetPersistentManager(nullptr);
                DestroyAsyncReadManager();
                ReleaseFileSystem();
            }
            s_RenderingAPI = GfxRenderingAPI::kOpenGLES3;
            GLESContextFixture::TearDown();
        }

        // The assets file: the shader (local 1), the two textures (2 and 3), their pixels in
        // the resource file beside it, and a material (4) of the shader with the first texture,
        // a white "_Color" and "_MainTex_ST" (1, 1, 0, 0).
        void WriteAssets()
        {
            m_Started = true;
            ShaderAssetRecord asset;
            ASSERT_TRUE(BuildShaderAsset(DescribeUnlitTextureShader(), asset));
            m_Path = m_Scratch / "sharedassets0.assets";
            const std::string resource = m_Path + ".resS";
            SerializedFileWriter writer(m_Scratch.Path().c_str());
            WriteRemapper remapper;
            const int32_t file = remapper.AddFile("sharedassets0.assets");
            // The shader is written as its stored record: an empty shader object stands for it
            // where the material refers to it.
            Shader* shaderReference = CreateObjectFromCode<Shader>();
            ASSERT_EQ(1, remapper.Assign(shaderReference->GetInstanceID(), file));
            ASSERT_EQ(1, AddShaderAsset(writer, asset));
            Texture2DWriter textures(resource.c_str());
            Texture2D* written[2] = {};
            for (int seed : { 1, 2 })
            {
                Texture2DDef def;
                def.name = seed == 1 ? "pattern" : "second pattern";
                def.width = def.height = kSize;
                def.format = 4;
                def.filterMode = 0;
                def.wrapMode = 0;
                def.streamed = true;
                std::string error;
                Texture2D* texture = textures.AddTexture(def, QuadPattern(seed), &error);
                ASSERT_NE(nullptr, texture) << error;
                written[seed - 1] = texture;
                EXPECT_EQ(1 + seed, remapper.Assign(texture->GetInstanceID(), file));
            }
            Material* material = CreateObjectFromCode<Material>(kDefaultAwakeFromLoad, kMemMaterial);
            material->SetName("quad");
            material->SetShader(shaderReference);
            TrelmPropertySheet& saved = material->GetSavedProperties();
            saved.m_TexEnvs[GetPropertyId("_MainTex")].m_Texture = PPtr<Texture>(written[0]);
            saved.m_Colors[GetPropertyId("_Color")] = ColorRGBAf(1, 1, 1, 1);
            EXPECT_EQ(4, remapper.Assign(material->GetInstanceID(), file));
            {
                WriteReferenceScope scope(remapper, file, writer);
                for (Texture2D* texture : written)
                    writer.AddObject(*texture);
                EXPECT_EQ(4, writer.AddObject(*material));
            }
            Object::DestroyObject(material);
            for (Texture2D* texture : written)
                Object::DestroyObject(texture);
            Object::DestroyObject(shaderReference);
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

        // One run of a case at a level: the device, the loaded assets, a material of the shader
        // with the first pattern, the quad's buffers; frame(material, textures) draws.
        struct Scene
        {
            GfxDeviceGLES* device = nullptr;
            Shader* shader = nullptr;
            Texture2D* textures[2] = {};
            Material* material = nullptr;
        };
        void AtEveryLevel(const std::function<void(Scene&, std::vector<uint8_t>& pixels, const std::string& png)>& body, const char* name)
        {
            std::vector<uint8_t> first;
            for (const Level& level : kLevels)
            {
                SCOPED_TRACE(level.name);
                s_RenderingAPI = level.api;
                Scene scene;
                scene.device = GfxDeviceCreateGLES(GfxDeviceRenderer::kOpenGLES3x);
                ASSERT_NE(nullptr, scene.device);
                EXPECT_EQ(level.level, scene.device->GetContextLevel());
                SetGfxDevice(scene.device);
                SetRealGfxDevice(scene.device);
                ShaderPassContext::CreateGlobal();
                scene.shader = Load<Shader>(1);
                ASSERT_NE(nullptr, scene.shader);
                ASSERT_TRUE(scene.shader->IsSupported());
                for (int i = 0; i < 2; ++i)
                {
                    // The first as the player's loader loads: read on a loading thread (which
                    // queues the streamed upload), integrated on the main thread (whose awake
                    // waits for it); the second read and integrated on the main thread at once.
                    if (i == 0)
                    {
                        const int32_t id = m_Manager.GetInstanceIDFromPathAndLocalID(m_Path.c_str(), 2);
                        std::thread reader([&] { m_Manager.ReadObject(id, 0); });
                        reader.join();
                    }
                    scene.textures[i] = Load<Texture2D>(2 + i);
                    ASSERT_NE(nullptr, scene.textures[i]);
                    EXPECT_TRUE(scene.textures[i]->IsUploaded());
                }
                scene.material = Load<Material>(4);
                ASSERT_NE(nullptr, scene.material);
                ASSERT_EQ(scene.shader, scene.material->GetShader());
                MakeTarget();
                std::vector<uint8_t> pixels;
                body(scene, pixels, std::string(name) + "-" + level.name + ".png");
                if (first.empty())
                    first = pixels;
                else
                    EXPECT_TRUE(first == pixels) << "the two levels drew different images";

                Object::DestroyObject(scene.material);
                for (Texture2D* texture : scene.textures)
                    Object::DestroyObject(texture);
                Object::DestroyObject(scene.shader);
                m_Target.Destroy();
                ShaderPassContext::DestroyGlobal();
                SetGfxDevice(nullptr);
                SetRealGfxDevice(nullptr);
                TRELM_DELETE(scene.device, kMemGfxDevice);
                GetGraphicsCaps() = GraphicsCaps();
            }
        }

        void MakeTarget()
        {
            ASSERT_TRUE(m_Target.Create(kSize, kSize));
        }

        // The quad over the whole target through the material's first pass; the pixels read
        // back (bottom row first) and written as png.
        void DrawFrame(Scene& scene, std::vector<uint8_t>& pixels, const std::string& png, bool passApplies = true)
        {
            GfxDeviceGLES& device = *scene.device;
            device.InvalidateState();
            if (FrameBufferGLES* frameBuffer = device.GetFrameBuffer())
                frameBuffer->BeginPass(false);
            device.BindFramebuffer(GL_FRAMEBUFFER, m_Target.framebuffer);
            glViewport(0, 0, kSize, kSize);
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT);
            Matrix4x4f identity;
            identity.SetIdentity();
            device.SetViewMatrix(identity);
            device.SetProjectionMatrix(identity);
            device.UpdateViewProjectionMatrix();
            device.SetWorldMatrix(identity);

            VertexData quad;
            GfxBuffer* vertexBuffer = nullptr;
            GfxBuffer* indexBuffer = nullptr;
            MakeQuadBuffers(device, quad, vertexBuffer, indexBuffer);
            ASSERT_FALSE(HasFatalFailure());

            const int32_t channels = scene.material->SetPassWithShader(0, GetDefaultPassContext(), 0);
            if (!passApplies)
            {
                // A variant selection that fails draws nothing and queues the shader's re-check.
                EXPECT_EQ(-1, channels);
                device.DeleteBuffer(vertexBuffer);
                device.DeleteBuffer(indexBuffer);
                return;
            }
            ASSERT_NE(-1, channels);
            // The declarations of a format live as long as the device that made them: one
            // format per device here, as each level brings its own device.
            MeshVertexFormat format(quad.GetChannels());
            VertexDeclaration* declaration = format.GetVertexDeclaration(device, uint32_t(channels));
            ASSERT_NE(nullptr, declaration);
            VertexStreamSource source;
            source.buffer = vertexBuffer;
            source.stride = quad.GetStream(0).stride;
            DrawBuffersRange range;
            range.topology = kPrimitiveTriangles;
            range.indexCount = 6;
            range.vertexCount = 4;
            device.DrawBuffers(indexBuffer, 2, &source, 1, &range, 1, declaration);

            pixels = ReadBackRGBA(kSize, kSize, png.c_str());
            device.DeleteBuffer(vertexBuffer);
            device.DeleteBuffer(indexBuffer);
        }

        // pixel (x, y) against expected(x, y, channel).
        static void CheckEveryPixel(const std::vector<uint8_t>& pixels, const std::function<int(int, int, int)>& expected, const std::string& png)
        {
            ASSERT_EQ(size_t(kSize * kSize * 4), pixels.size());
            int wrong = 0;
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                    for (int c = 0; c < 4; ++c)
                    {
                        const int got = pixels[size_t((y * kSize + x) * 4 + c)];
                        if (got != expected(x, y, c) && wrong++ < 5)
                            ADD_FAILURE() << png << " pixel " << x << ", " << y << " channel " << c << ": " << got << " (want " << expected(x, y, c) << ")";
                    }
        }

        static int QuadTexel(const std::vector<uint8_t>& texels, int x, int y, int c) { return texels[size_t(((y % kSize) * kSize + x % kSize) * 4 + c)]; }

        PathNamePersistentManager m_Manager;
        ScratchFolder m_Scratch;
        std::string m_Path;
        bool m_Started = false;
        GLESColorTarget m_Target;
        TestWatchdog m_Watchdog{"TexturedQuadGLESTests"};
    };
}

TEST_F(TexturedQuadGLESTests, WhiteColourDrawsEveryTexel)
{
    const std::vector<uint8_t> texels = QuadPattern(1);
    AtEveryLevel(
        [&](Scene& scene, std::vector<uint8_t>& pixels, const std::string& png) {
            // The stored values: the first texture, white, no tiling.
            DrawFrame(scene, pixels, png);
            CheckEveryPixel(pixels, [&](int x, int y, int c) { return QuadTexel(texels, x, y, c); }, png);
            // A copy builds its values from the saved record: the texture is bound from there.
            Material* original = scene.material;
            scene.material = Material::CreateMaterialCopy(*original, 0);
            DrawFrame(scene, pixels, "copy-" + png);
            CheckEveryPixel(pixels, [&](int x, int y, int c) { return QuadTexel(texels, x, y, c); }, "copy-" + png);
            Object::DestroyObject(scene.material);
            scene.material = original;
        },
        "TexturedQuad-white");
}

TEST_F(TexturedQuadGLESTests, HalfGreenColourHalvesTheGreenExactly)
{
    const std::vector<uint8_t> texels = QuadPattern(1);
    AtEveryLevel(
        [&](Scene& scene, std::vector<uint8_t>& pixels, const std::string& png) {
            scene.material->SetColor(GetPropertyId("_Color"), ColorRGBAf(1, 0.5f, 1, 1));
            DrawFrame(scene, pixels, png);
            CheckEveryPixel(pixels, [&](int x, int y, int c) { return c == 1 ? QuadTexel(texels, x, y, c) / 2 : QuadTexel(texels, x, y, c); }, png);
        },
        "TexturedQuad-half-green");
}

TEST_F(TexturedQuadGLESTests, ScaleTwoTilesThePatternTwiceEachWay)
{
    const std::vector<uint8_t> texels = QuadPattern(1);
    AtEveryLevel(
        [&](Scene& scene, std::vector<uint8_t>& pixels, const std::string& png) {
            scene.material->SetColor(GetPropertyId("_Color"), ColorRGBAf(1, 1, 1, 1));
            scene.material->SetTextureScale(GetPropertyId("_MainTex"), Vector2f(2, 2));
            DrawFrame(scene, pixels, png);
            // Pixel centre (x + 0.5) / 64 scaled by 2 lands on texel 2x + 1, wrapped.
            CheckEveryPixel(pixels, [&](int x, int y, int c) { return QuadTexel(texels, 2 * x + 1, 2 * y + 1, c); }, png);
        },
        "TexturedQuad-tiled");
}

TEST_F(TexturedQuadGLESTests, AnotherTextureBetweenFramesDrawsTheSecondPattern)
{
    const std::vector<uint8_t> first = QuadPattern(1);
    const std::vector<uint8_t> second = QuadPattern(2);
    AtEveryLevel(
        [&](Scene& scene, std::vector<uint8_t>& pixels, const std::string& png) {
            scene.material->SetColor(GetPropertyId("_Color"), ColorRGBAf(1, 1, 1, 1));
            DrawFrame(scene, pixels, "first-" + png);
            CheckEveryPixel(pixels, [&](int x, int y, int c) { return QuadTexel(first, x, y, c); }, "first-" + png);
            scene.material->SetTexture(GetPropertyId("_MainTex"), scene.textures[1]);
            DrawFrame(scene, pixels, png);
            CheckEveryPixel(pixels, [&](int x, int y, int c) { return QuadTexel(second, x, y, c); }, png);
        },
        "TexturedQuad-second");
}

// The quad through start-up's device, the OpenGL ES device alone or behind the render thread:
// every upload, program, buffer, state change and draw goes through the device calls (the main
// thread has no current context while the worker runs), the frame is read back under an ownership
// hand-over. Both runs must give the same bytes, each texel of the pattern. A hand-over in the
// middle of the frame (a buffer made, a declaration looked up) keeps the pass's states.
TEST_F(TexturedQuadGLESTests, ThroughTheRenderThreadDrawsTheDirectRunsPixels)
{
    const std::vector<uint8_t> texels = QuadPattern(1);
    std::vector<uint8_t> runs[2];
    for (int threaded = 0; threaded < 2; ++threaded)
    {
        SCOPED_TRACE(threaded != 0 ? "threaded" : "direct");
        // Neither run logs an error, on either thread.
        TestLogCapture log;
        StartedGLESDevice run;
        run.Start(threaded != 0, kSize, m_Context);
        if (HasFatalFailure())
            return;
        ShaderPassContext::CreateGlobal();
        Shader* shader = Load<Shader>(1);
        ASSERT_NE(nullptr, shader);
        ASSERT_TRUE(shader->IsSupported());
        Texture2D* texture = Load<Texture2D>(2);
        ASSERT_NE(nullptr, texture);
        Material* material = Load<Material>(4);
        ASSERT_NE(nullptr, material);

        GfxDevice& device = *run.device;
        device.BeginFrame();
        device.InvalidateState();
        device.SetViewport(RectInt{0, 0, kSize, kSize});
        device.Clear(1, ColorRGBAf(0.5f, 0, 0, 0), 1.0f, 0);
        Matrix4x4f identity;
        identity.SetIdentity();
        device.SetViewMatrix(identity);
        device.SetProjectionMatrix(identity);
        device.UpdateViewProjectionMatrix();
        device.SetWorldMatrix(identity);

        VertexData quad;
        GfxBuffer* vertexBuffer = nullptr;
        GfxBuffer* indexBuffer = nullptr;
        MakeQuadBuffers(device, quad, vertexBuffer, indexBuffer);
        ASSERT_FALSE(HasFatalFailure());

        const int32_t channels = material->SetPassWithShader(0, GetDefaultPassContext(), 0);
        ASSERT_NE(-1, channels);
        {
            // The format's declarations go before the device that made them.
            MeshVertexFormat format(quad.GetChannels());
            VertexDeclaration* declaration = format.GetVertexDeclaration(device, uint32_t(channels));
            ASSERT_NE(nullptr, declaration);
            VertexStreamSource source;
            source.buffer = vertexBuffer;
            source.stride = quad.GetStream(0).stride;
            DrawBuffersRange range;
            range.topology = kPrimitiveTriangles;
            range.indexCount = 6;
            range.vertexCount = 4;
            device.DrawBuffers(indexBuffer, 2, &source, 1, &range, 1, declaration);

            runs[threaded] = run.ReadBack();
            device.EndFrame();
            device.DeleteBuffer(vertexBuffer);
            device.DeleteBuffer(indexBuffer);
        }
        CheckEveryPixel(runs[threaded], [&](int x, int y, int c) { return QuadTexel(texels, x, y, c); }, threaded != 0 ? "threaded" : "direct");

        Object::DestroyObject(material);
        Object::DestroyObject(texture);
        Object::DestroyObject(shader);
        ShaderPassContext::DestroyGlobal();
        run.Stop();
        EXPECT_EQ(std::vector<std::string>(), log.Errors());
    }
    EXPECT_TRUE(runs[0] == runs[1]) << "the render thread drew other bytes than the direct device";
}

// Last in this program: it opens the process's built-in resource table on this test's files. The
// error shader's colour (magenta) fills the target once the failed shader is re-checked.
TEST_F(TexturedQuadGLESTests, AShaderWithoutProgramsForThisDeviceDrawsTheErrorShaderAfterTheRecheck)
{
    // "trelm default resources" with the error shader at its table's identifier, and the
    // unlit shader again with no platform's programs in its blob.
    {
        ShaderAssetRecord error;
        ASSERT_TRUE(BuildShaderAsset(DescribeErrorShader(), error));
        SerializedFileWriter writer(m_Scratch.Path().c_str());
        ASSERT_TRUE(writer.SetNextLocalIdentifier(17));
        ASSERT_EQ(17, AddShaderAsset(writer, error));
        dynamic_array<uint8_t> bytes(kMemSerialization);
        ASSERT_TRUE(writer.Write(bytes));
        m_Scratch.Write("trelm default resources", std::string(bytes.begin(), bytes.end()));
    }
    {
        ShaderAssetRecord without;
        ASSERT_TRUE(BuildShaderAsset(DescribeUnlitTextureShader(), without));
        without.blob = ShaderProgramBlob();
        SerializedFileWriter writer(m_Scratch.Path().c_str());
        ASSERT_EQ(1, AddShaderAsset(writer, without));
        dynamic_array<uint8_t> bytes(kMemSerialization);
        ASSERT_TRUE(writer.Write(bytes));
        m_Scratch.Write("without.assets", std::string(bytes.begin(), bytes.end()));
    }
    m_Manager.SetPathRemap("library/trelm default resources", (m_Scratch / "trelm default resources").c_str());
    // The table is filled anew against this test's persistent manager.
    GetBuiltinResourceManager().DestroyAllLoaded();
    GetBuiltinResourceManager().RegisterBuiltinResources();
    const std::string withoutPath = m_Scratch / "without.assets";
    AtEveryLevel(
        [&](Scene& scene, std::vector<uint8_t>& pixels, const std::string& png) {
            Shader* shader = nullptr;
            {
                // The build of the loaded shader finds no program for this device.
                TestLogCapture log;
                shader = dynamic_cast<Shader*>(Object::LoadFromPersistentManager(m_Manager.GetInstanceIDFromPathAndLocalID(withoutPath.c_str(), 1)));
                ASSERT_LE(1u, log.Count());
                EXPECT_EQ("Failed to find expected binary shader data in 'Unlit/Texture'.", log.Messages()[0]);
            }
            ASSERT_NE(nullptr, shader);
            Material* original = scene.material;
            scene.material = Material::CreateMaterial(*shader, 0);
            scene.material->SetTexture(GetPropertyId("_MainTex"), scene.textures[0]);
            DrawFrame(scene, pixels, "before-" + png, false);
            Shader::RecheckQueuedShaders();
            DrawFrame(scene, pixels, png);
            CheckEveryPixel(pixels, [&](int, int, int c) { return c == 1 ? 0 : 255; }, png);
            Object::DestroyObject(scene.material);
            scene.material = original;
            Object::DestroyObject(shader);
            // The error shader is unloaded with this level's device (its built form cannot be
            // built again); the next level loads it again from the resource file.
            Shader::UnloadDefaultShaders();
            GetBuiltinResourceManager().UnloadResource(Shader::GetTypeStatic(), "Internal-ErrorShader.shader");
        },
        "TexturedQuad-error-shader");
    GetBuiltinResourceManager().DestroyAllLoaded();
}
