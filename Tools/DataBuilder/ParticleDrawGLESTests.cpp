// Particles drawn on the OpenGL ES device (the host's driver, a pbuffer context) with the
// builder's "Particles/Unlit" shader: a system's particles, set directly, get their camera
// pass's geometry from the geometry jobs and are drawn through their render node, one unit a
// pixel. Opaque particles over a white texture show their colours over exactly their quads; the
// soft dot blended over the background follows the dot's alpha texel for texel; a masked
// particle draws only where the stencil says a mask drew (inside) or did not (outside). A sheet of
// distinct cell colours lays its frames out as the billboards map them. The
// images go to the test's temporary folder.
#include "Tools/DataBuilder/ParticleMaterial.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Geometry/ParticleBillboards.h"
#include "Modules/ParticleSystem/Geometry/ParticleGeometryJob.h"
#include "Modules/ParticleSystem/Renderer/ParticleRenderNodes.h"
#include "Modules/ParticleSystem/Renderer/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/RenderNodes/ParticleGeometryPass.h"
#include "Runtime/Rendering/RenderNodes/RenderNodePreparation.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/GLDraw/GLESDrawFixture.h"
#include "TestSupport/GLDraw/ShaderLoadTestSupport.h"
#include "Tools/DataBuilder/ParticleSystemWriter.h"
#include "Tools/DataBuilder/ShaderWriter.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace ParticleDrawGLES
{
    constexpr int kSize = 32;
    constexpr int kDot = 8;

    struct Particle
    {
        float x, y;
        uint32_t color; // RGBA8, red in the low byte
    };

    class ParticleDrawGLESTests : public GLESDrawFixture
    {
    protected:
        void SetUp() override
        {
            GLESDrawFixture::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;
            InstallDynamicVBO();
            ResetDynamicBufferModeForTests();
            // The geometry runs on job workers.
            CreateJobQueue("Job", "Worker", 2);
            m_Jobs = true;
            // The fixture's shader and pass: its tear-down destroys the shader.
            m_Shader = WriteAndLoadShader(DescribeParticlesUnlitShader(), m_Scratch, m_Manager, "particles.assets");
            ASSERT_NE(nullptr, m_Shader);
            m_Shader->EnsureBuilt();
            ASSERT_TRUE(m_Shader->IsSupported());
            m_Pass = m_Shader->GetShaderImpl()->subShaders[0]->passes[0];
            m_Holder = &GameObjectUtility::CreateGameObjectWithComponents("Particles", "Transform", nullptr);
            ParticleSystemSettings settings;
            settings.playOnAwake = false;
            settings.shape.enabled = false;
            m_System = AddParticleSystem(*m_Holder, settings);
            ASSERT_NE(nullptr, m_System);
            m_Renderer = static_cast<ParticleSystemRenderer*>(m_Holder->FindComponentByTypeIndex(ParticleSystemRenderer::GetTypeStatic()));
            ASSERT_NE(nullptr, m_Renderer);
            // Sizes in world units, as the quads are one unit a pixel.
            m_Renderer->GetWritableSettings().maxParticleSize = 1000.0f;
            m_Pass3D.orthographic = true;
            m_Pass3D.sizeScale = 1000.0f;
            m_Pass3D.depthMatrix.Get(2, 2) = -1.0f;
        }
        void TearDown() override
        {
            if (m_Device != nullptr)
            {
                m_Queue.Clear(false);
                GetGeometryJobTasks().TakeJobCount();
                ReleaseAllDynamicBuffers(*m_Device);
                ResetDynamicBufferModeForTests();
                if (m_Holder != nullptr)
                    GameObjectUtility::DestroyObjectFully(m_Holder);
                for (Texture2D* texture : m_Textures)
                    Object::DestroyObject(texture);
            }
            if (m_Device != nullptr)
            {
                glDeleteFramebuffers(1, &m_StencilTarget);
                glDeleteRenderbuffers(2, m_StencilBuffers);
                ReleaseParticleMaskStencilStates();
            }
            if (m_Jobs)
                DestroyJobQueue();
            GLESDrawFixture::TearDown();
        }

        Texture2D& Texture(int size, const std::vector<uint8_t>& texels)
        {
            Texture2D* texture = CreateObjectFromCode<Texture2D>();
            m_Textures.push_back(texture);
            EXPECT_TRUE(texture->InitTexture(size, size, 4, 0, 1, 1, nullptr));
            std::copy(texels.begin(), texels.end(), texture->GetSharedTextureData()->GetData());
            texture->GetSettingsForWriting().m_FilterMode = 0;
            texture->UploadTexture();
            return *texture;
        }

        void SetParticles(const std::vector<Particle>& particles, float size)
        {
            ParticleBuffer& buffer = m_System->GetParticles();
            buffer.Resize(particles.size());
            for (size_t i = 0; i < particles.size(); ++i)
            {
                buffer.position.x[i] = particles[i].x;
                buffer.position.y[i] = particles[i].y;
                buffer.position.z[i] = 0.0f;
                buffer.velocity.x[i] = buffer.velocity.y[i] = buffer.velocity.z[i] = 0.0f;
                buffer.animatedVelocity.x[i] = buffer.animatedVelocity.y[i] = buffer.animatedVelocity.z[i] = 0.0f;
                buffer.rotation.z[i] = 0.0f;
                buffer.startSize.x[i] = size;
                buffer.agePercent[i] = 10.0f;
                buffer.invStartLifetime[i] = 1.0f;
                buffer.randomSeed[i] = uint32_t(i + 1);
                buffer.color[i] = particles[i].color;
            }
        }

        // The material's pass, the pass's geometry and the node's draw into the target.
        void Draw(const Texture2D& texture, bool blended)
        {
            BeginTarget(kSize, kSize, true);
            DrawInto(texture, blended);
        }

        // A colour and stencil target of the test's (no depth, as BeginTarget's), bound through
        // the device: colour cleared to transparent black, the stencil 1 left of column split
        // and 0 from it on; the matrices one unit a pixel as BeginTarget's.
        void BeginStencilTarget(int split)
        {
            if (m_StencilTarget == 0)
            {
                glGenRenderbuffers(2, m_StencilBuffers);
                glBindRenderbuffer(GL_RENDERBUFFER, m_StencilBuffers[0]);
                glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
                glBindRenderbuffer(GL_RENDERBUFFER, m_StencilBuffers[1]);
                glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, kSize, kSize);
                glGenFramebuffers(1, &m_StencilTarget);
                glBindFramebuffer(GL_FRAMEBUFFER, m_StencilTarget);
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_StencilBuffers[0]);
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_StencilBuffers[1]);
                ASSERT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
            }
            BeginTarget(kSize, kSize, true);
            m_Device->BindFramebuffer(GL_FRAMEBUFFER, m_StencilTarget);
            glViewport(0, 0, kSize, kSize);
            // Raw clears: the stencil written where a mask would have drawn. The scissor goes
            // off again and the stencil write mask stays the default, as the device expects.
            glStencilMask(0xFF);
            glClearColor(0, 0, 0, 0);
            glClearStencil(0);
            glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, split, kSize);
            glClearStencil(1);
            glClear(GL_STENCIL_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
            ASSERT_EQ(GLenum(GL_NO_ERROR), glGetError());
        }

        void DrawInto(const Texture2D& texture, bool blended)
        {
            m_Material.SetTextureById(GetPropertyId("_MainTex"), int32_t(texture.GetTextureID()), 2, 0);
            m_Material.SetVector(GetPropertyId("_MainTex_ST"), Vector4f(1, 1, 0, 0), 0);
            m_Material.SetFloat(GetPropertyId("_SrcBlend"), 0, float(blended ? kBlendSrcAlpha : kBlendOne));
            m_Material.SetFloat(GetPropertyId("_DstBlend"), 0, float(blended ? kBlendOneMinusSrcAlpha : kBlendZero));
            m_Material.SetFloat(GetPropertyId("_ZWrite"), 0, blended ? 0.0f : 1.0f);
            const int32_t key = int32_t(ComputeMaterialStateKey(m_Shader->GetShaderImpl()->statePropertyList, &m_Material, &GetDefaultPassContext().m_Properties));
            m_Pass->state.AddCacheEntry(key, &m_Material, &GetDefaultPassContext().m_Properties);
            // The pass reads the channels of the value it returns.
            const int32_t channels = m_Pass->ApplyPass(key, &m_Material, m_Context, m_Shader, nullptr);
            ASSERT_NE(-1, channels);

            m_Queue.Clear(false);
            m_Queue.GetNodes().resize_uninitialized(1);
            RenderNodePageBlock pages(m_Queue);
            ASSERT_EQ(0, m_Renderer->AddAsRenderNode(m_Queue, RenderNodeSource{0.0f, 0, &pages}));
            m_Queue.SetNodeCount(1);
            const uint32_t node = 0;
            ParticleSystem::ScheduleGeometryJob(m_Queue, &node, 1, m_Pass3D);
            // The node's own callback: the renderer's mask interaction chose it.
            m_Queue.GetNode(node).draw(m_Queue, node, uint32_t(channels), 0);
        }

        GameObject* m_Holder = nullptr;
        ParticleSystem* m_System = nullptr;
        ParticleSystemRenderer* m_Renderer = nullptr;
        ParticleRenderPassContext m_Pass3D;
        RenderNodeQueue m_Queue{kMemTempAlloc};
        std::vector<Texture2D*> m_Textures;
        bool m_Jobs = false;
        unsigned m_StencilTarget = 0;
        unsigned m_StencilBuffers[2] = {};
        TestWatchdog m_Watchdog{"ParticleDrawGLESTests"};
    };

    void Put(std::vector<uint8_t>& pixels, int x, int y, uint32_t color)
    {
        for (int c = 0; c < 4; ++c)
            pixels[size_t(4 * (y * kSize + x) + c)] = uint8_t(color >> (8 * c));
    }
}
using namespace ParticleDrawGLES;

// One device for both materials: a shader's passes keep the device states they made.
TEST_F(ParticleDrawGLESTests, OpaqueParticlesCoverTheirQuadsAndABlendedSoftDotFollowsItsAlpha)
{
    // Opaque particles over a white texture: their colours over exactly their quads.
    const Particle particles[] = {{8.0f, 8.0f, 0xFF2020E0u}, {24.0f, 12.0f, 0xFF20C020u}, {16.0f, 24.0f, 0xFFE02020u}};
    SetParticles(std::vector<Particle>(std::begin(particles), std::end(particles)), float(kDot));
    Draw(Texture(1, {255, 255, 255, 255}), false);
    std::vector<uint8_t> expected(size_t(4 * kSize * kSize), 0);
    for (const Particle& p : particles)
        for (int y = int(p.y) - kDot / 2; y < int(p.y) + kDot / 2; ++y)
            for (int x = int(p.x) - kDot / 2; x < int(p.x) + kDot / 2; ++x)
                Put(expected, x, y, p.color);
    ExpectPixels(ReadBackRGBA(kSize, kSize, "ParticleDraw-opaque.png"), expected, kSize, "opaque particles");

    // One white particle blended over transparent black, one dot texel a pixel: each pixel takes
    // the texel's alpha as its colour and alpha * alpha as its alpha.
    SetParticles({{16.0f, 16.0f, 0xFFFFFFFFu}}, float(kDot));
    Draw(Texture(kDot, ParticleSoftDotPixels(kDot)), true);
    std::fill(expected.begin(), expected.end(), 0);
    for (int y = 0; y < kDot; ++y)
        for (int x = 0; x < kDot; ++x)
        {
            const uint32_t a = ParticleSoftDotAlpha(kDot, x, y);
            Put(expected, 12 + x, 12 + y, a | a << 8 | a << 16 | ((a * a + 127u) / 255u) << 24);
        }
    ExpectPixels(ReadBackRGBA(kSize, kSize, "ParticleDraw-soft-dot.png"), expected, kSize, "the blended dot", 1);
    EXPECT_GT(ParticleSoftDotAlpha(kDot, kDot / 2, kDot / 2), 200) << "the middle is nearly opaque";
    EXPECT_EQ(0, ParticleSoftDotAlpha(kDot, 0, 0)) << "the corners lie outside the dot";
}

TEST_F(ParticleDrawGLESTests, MaskedParticlesDrawOnlyInsideOrOnlyOutsideTheMasksStencil)
{
    CreateParticleMaskStencilStates();
    SetParticles({{16.0f, 16.0f, 0xFF20C0E0u}}, float(kSize));
    const Texture2D& white = Texture(1, {255, 255, 255, 255});
    const struct Case
    {
        int32_t mask;
        const char* png;
    } cases[] = {
        {kParticleMaskInside, "ParticleDraw-inside-mask.png"},
        {kParticleMaskOutside, "ParticleDraw-outside-mask.png"},
        {kParticleMaskNone, "ParticleDraw-no-mask.png"},
    };
    // The stencil holds 1 where a mask drew (the left 12 columns) and 0 elsewhere.
    constexpr int kSplit = 12;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.png);
        m_Renderer->SetMaskInteraction(c.mask);
        BeginStencilTarget(kSplit);
        DrawInto(white, false);
        std::vector<uint8_t> expected(size_t(4 * kSize * kSize), 0);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (c.mask == kParticleMaskNone || (c.mask == kParticleMaskInside) == (x < kSplit))
                    Put(expected, x, y, 0xFF20C0E0u);
        ExpectPixels(ReadBackRGBA(kSize, kSize, c.png), expected, kSize, c.png);
    }
}

TEST(ParticleSheetTextureTests, EachFrameOfTheBillboardsMapFindsItsOwnDistinctCell)
{
    constexpr int kTilesX = 4, kTilesY = 2, kCell = 8;
    std::vector<uint32_t> colours;
    for (int frame = 0; frame < kTilesX * kTilesY; ++frame)
    {
        Vector2f uv[4];
        ComputeSheetUVs(float(frame), kTilesX, kTilesY, uv);
        // The tile's middle, from corners 0 (upper left) and 2 (lower right), in texels.
        const int x = int((uv[0].x + uv[2].x) * 0.5f * kTilesX * kCell), y = int((uv[0].y + uv[2].y) * 0.5f * kTilesY * kCell);
        EXPECT_EQ(frame, ParticleSheetFrameAt(kTilesX, kTilesY, kCell, x, y)) << "texel " << x << ", " << y;
        const ParticleSheetTexel c = ParticleSheetCellColor(frame);
        for (uint8_t channel : {c.r, c.g, c.b})
            EXPECT_TRUE(channel == 0 || channel == 255) << "frame " << frame;
        EXPECT_EQ(255, c.a);
        colours.push_back(uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16);
    }
    std::sort(colours.begin(), colours.end());
    EXPECT_EQ(colours.end(), std::adjacent_find(colours.begin(), colours.end())) << "eight distinct colours";
    // Texels of one cell, its corners included, belong to its frame.
    EXPECT_EQ(0, ParticleSheetFrameAt(kTilesX, kTilesY, kCell, 0, 2 * kCell - 1));
    EXPECT_EQ(3, ParticleSheetFrameAt(kTilesX, kTilesY, kCell, 4 * kCell - 1, kCell));
    EXPECT_EQ(4, ParticleSheetFrameAt(kTilesX, kTilesY, kCell, 0, 0));
    EXPECT_EQ(7, ParticleSheetFrameAt(kTilesX, kTilesY, kCell, 4 * kCell - 1, kCell - 1));
}
