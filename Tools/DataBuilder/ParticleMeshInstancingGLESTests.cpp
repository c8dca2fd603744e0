// Mesh particles drawn as GPU instances on the OpenGL ES device at ES 3.2 (the host's driver):
// a test shader whose pass has a plain variant (the copies' world-space vertices in their
// colours) and a procedural-instancing one (the mesh's own vertices placed by each particle's
// instance record, read from the instance buffer as a storage buffer). The render loop's batcher
// applies the pass for the node, which asks for the procedural variant when it draws instanced;
// both paths draw the same picture. The instance buffer's sizes and reuse, its release while a
// fill is still pending, the sheet values the shaders read, and the copy path where the device
// has no storage buffers.
#include "Tools/DataBuilder/ShaderDescriptionParts.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Renderer/ParticleRenderNodes.h"
#include "Modules/ParticleSystem/Renderer/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/RenderNodes/ParticleGeometryPass.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeBatcher.h"
#include "Runtime/Rendering/RenderNodes/RenderNodePreparation.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/InstancingSettings.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/SubShader.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/GLDraw/GLESDrawFixture.h"
#include "TestSupport/GLDraw/ShaderLoadTestSupport.h"
#include "Tools/DataBuilder/ParticleMaterial.h"
#include "Tools/DataBuilder/ParticleSystemWriter.h"
#include "Tools/DataBuilder/ShaderWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace ParticleMeshInstancingGLES
{
    using namespace ShaderDescriptionParts;

    constexpr int kSize = 32;
    constexpr int kKeywordProcedural = 26;

    const char* const kCopiesCode =
        "#ifdef VERTEX\n"
        "#version 300 es\n"
        "uniform vec4 hlslcc_mtx4x4trelm_ObjectToWorld[4];\n"
        "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
        "in highp vec4 in_POSITION0;\n"
        "in mediump vec4 in_COLOR0;\n"
        "out mediump vec4 vs_COLOR0;\n"
        "void main()\n"
        "{\n"
        TRELM_GLSL_WORLD_AND_POSITION
        "    vs_COLOR0 = in_COLOR0;\n"
        "}\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "#version 300 es\n"
        "precision highp float;\n"
        "in mediump vec4 vs_COLOR0;\n"
        "layout(location = 0) out mediump vec4 SV_Target0;\n"
        "void main() { SV_Target0 = vs_COLOR0; }\n"
        "#endif\n";

    // Records of 14 words: the vertex matrix's three axes and translation, the colour, the frame.
    const char* const kInstancesCode =
        "#ifdef VERTEX\n"
        "#version 310 es\n"
        "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
        "uniform float trelm_BaseInstanceID;\n"
        "uniform float trelm_ParticleUseMeshColors;\n"
        "layout(std430, binding = 0) readonly buffer trelm_ParticleInstanceData { uint words[]; };\n"
        "in highp vec4 in_POSITION0;\n"
        "in mediump vec4 in_COLOR0;\n"
        "out mediump vec4 vs_COLOR0;\n"
        "vec3 Word3(uint at) { return vec3(uintBitsToFloat(words[at]), uintBitsToFloat(words[at + 1u]), uintBitsToFloat(words[at + 2u])); }\n"
        "void main()\n"
        "{\n"
        "    uint record = uint(gl_InstanceID + int(trelm_BaseInstanceID)) * 14u;\n"
        "    vec3 world = Word3(record) * in_POSITION0.x + Word3(record + 3u) * in_POSITION0.y + Word3(record + 6u) * in_POSITION0.z + Word3(record + 9u);\n"
        "    gl_Position = hlslcc_mtx4x4trelm_MatrixVP[0] * world.x + hlslcc_mtx4x4trelm_MatrixVP[1] * world.y\n"
        "        + hlslcc_mtx4x4trelm_MatrixVP[2] * world.z + hlslcc_mtx4x4trelm_MatrixVP[3];\n"
        "    vec4 colour = unpackUnorm4x8(words[record + 12u]);\n"
        "    vs_COLOR0 = trelm_ParticleUseMeshColors > 0.5 ? colour * in_COLOR0 : colour;\n"
        "}\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "#version 310 es\n"
        "precision highp float;\n"
        "in mediump vec4 vs_COLOR0;\n"
        "layout(location = 0) out mediump vec4 SV_Target0;\n"
        "void main() { SV_Target0 = vs_COLOR0; }\n"
        "#endif\n";

    ShaderDescription DescribeInstancedParticlesShader()
    {
        ShaderDescription description;
        description.assetName = "Test-InstancedParticles.shader";
        description.name = "Test/InstancedParticles";
        ShaderVariantDescription copies = TransformedVariant(kCopiesCode);
        copies.channels.push_back(ShaderBindChannel{kChannelColor, kChannelColor});
        ShaderPassDescription pass = OnePass(std::move(copies));
        ShaderVariantDescription instances = TransformedVariant(kInstancesCode);
        instances.channels.push_back(ShaderBindChannel{kChannelColor, kChannelColor});
        instances.keywords.emplace_back("PROCEDURAL_INSTANCING_ON", kMemShader);
        // Storage buffers in the vertex stage: compute-capable devices only.
        instances.requirements = 0x4000;
        pass.variants.push_back(std::move(instances));
        pass.state.culling.val = kCullOff;
        ShaderSubShaderDescription subShader;
        subShader.passes.push_back(std::move(pass));
        description.subShaders.push_back(std::move(subShader));
        return description;
    }

    struct Particle
    {
        float x, y, size;
        int32_t mesh;
        uint32_t color; // RGBA8, red in the low byte
    };

    class ParticleMeshInstancingGLESTests : public GLESDrawFixture
    {
    protected:
        void SetUp() override
        {
            GLESDrawFixture::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;
            RestartDevice(GfxRenderingAPI::kNone);
            if ((GetGraphicsCaps().shaderCaps & 0x4000u) == 0)
                GTEST_SKIP() << "the driver gives no OpenGL ES 3.1 context";
            SetInstancingSettings(ComputeInstancingSettings(GetGraphicsCaps(), m_Device->GetRenderer()));
            InstallDynamicVBO();
            ResetDynamicBufferModeForTests();
            CreateJobQueue("Job", "Worker", 2);
            m_Jobs = true;
            m_Shader = WriteAndLoadShader(DescribeInstancedParticlesShader(), m_Scratch, m_Manager, "instanced-particles.assets");
            ASSERT_NE(nullptr, m_Shader);
            m_Shader->EnsureBuilt();
            ASSERT_TRUE(m_Shader->IsSupported());
            m_Pass = m_Shader->GetShaderImpl()->subShaders[0]->passes[0];
            ASSERT_TRUE(m_Pass->hasProceduralInstancingVariant);
            m_Material = Material::CreateMaterial(*m_Shader, 0);
            ASSERT_NE(nullptr, m_Material);

            m_Holder = &GameObjectUtility::CreateGameObjectWithComponents("Particles", "Transform", nullptr);
            ParticleSystemSettings settings;
            settings.playOnAwake = false;
            settings.shape.enabled = false;
            m_System = AddParticleSystem(*m_Holder, settings);
            ASSERT_NE(nullptr, m_System);
            m_Renderer = static_cast<ParticleSystemRenderer*>(m_Holder->FindComponentByTypeIndex(ParticleSystemRenderer::GetTypeStatic()));
            ASSERT_NE(nullptr, m_Renderer);
            m_Renderer->SetMaterial(PPtr<Material>(m_Material), 0);
            ParticleRendererSettings& rendering = m_Renderer->GetWritableSettings();
            rendering.renderAlignment = kParticleAlignWorld;
            rendering.maxParticleSize = 1000.0f;
            // A unit square and a triangle pointing up, both about the origin.
            AddMesh({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}}, {0, 1, 2, 0, 2, 3});
            AddMesh({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.0f, 0.5f, 0}}, {0, 1, 2});
            m_Renderer->SetRenderMode(kParticleRenderMesh);
            m_Renderer->UpdateMeshList();
            m_Pass3D.orthographic = true;
            m_Pass3D.sizeScale = 1000.0f;
            m_Pass3D.depthMatrix.Get(2, 2) = -1.0f;
        }

        void TearDown() override
        {
            if (m_Device != nullptr)
            {
                m_Queue.Clear(false);
                // Passes scheduled and not drawn end here, as the frame's end would end them.
                m_Device->CompleteGeometryJobs(int(GetGeometryJobTasks().TakeJobCount()));
                ReleaseAllDynamicBuffers(*m_Device);
                ResetDynamicBufferModeForTests();
                if (m_Holder != nullptr)
                    GameObjectUtility::DestroyObjectFully(m_Holder);
                for (Mesh* mesh : m_Meshes)
                    Object::DestroyObject(mesh);
                if (m_Material != nullptr)
                    Object::DestroyObject(m_Material);
                SetInstancingSettings(InstancingSettings());
            }
            if (m_Jobs)
                DestroyJobQueue();
            GLESDrawFixture::TearDown();
        }

        void AddMesh(const std::vector<Vector3f>& positions, const std::vector<uint32_t>& indices)
        {
            Mesh& mesh = *CreateObjectFromCode<Mesh>();
            m_Meshes.push_back(&mesh);
            ASSERT_TRUE(mesh.SetVertices(positions.data(), positions.size()));
            mesh.SetSubMeshCount(1, false);
            ASSERT_TRUE(mesh.SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles, 0, 0));
            mesh.RecalculateBounds();
            mesh.SetIsReadable(true);
            m_Renderer->SetMeshReference(int(m_Meshes.size()) - 1, PPtr<Mesh>(&mesh));
        }

        void SetParticles(const std::vector<Particle>& particles)
        {
            ParticleBuffer& buffer = m_System->GetParticles();
            buffer.Resize(particles.size());
            buffer.EnableMeshIndex();
            for (size_t i = 0; i < particles.size(); ++i)
            {
                buffer.position.x[i] = particles[i].x;
                buffer.position.y[i] = particles[i].y;
                buffer.position.z[i] = 0.0f;
                buffer.velocity.x[i] = buffer.velocity.y[i] = buffer.velocity.z[i] = 0.0f;
                buffer.animatedVelocity.x[i] = buffer.animatedVelocity.y[i] = buffer.animatedVelocity.z[i] = 0.0f;
                buffer.rotation.z[i] = 0.0f;
                buffer.startSize.x[i] = particles[i].size;
                buffer.agePercent[i] = 10.0f;
                buffer.invStartLifetime[i] = 1.0f;
                buffer.randomSeed[i] = uint32_t(i + 1);
                buffer.color[i] = particles[i].color;
                buffer.meshIndex[i] = particles[i].mesh;
            }
        }

        // The node filled, its pass's geometry scheduled; drawn through the batcher (which turns
        // the procedural variant on for a node that asks) unless only scheduled. The layout is
        // left as the last pass built it: the set-up builds it again when instancing changed.
        void Draw(bool instanced, bool draw = true)
        {
            m_Renderer->GetWritableSettings().enableGPUInstancing = instanced;
            BeginTarget(kSize, kSize, true);
            m_Queue.Clear(false);
            m_Queue.GetNodes().resize_uninitialized(1);
            RenderNodePageBlock pages(m_Queue);
            ASSERT_EQ(0, m_Renderer->AddAsRenderNode(m_Queue, RenderNodeSource{0.0f, 0, &pages}));
            m_Queue.SetNodeCount(1);
            const uint32_t node = 0;
            ParticleSystem::ScheduleGeometryJob(m_Queue, &node, 1, m_Pass3D);
            if (!draw)
                return;
            SharedMaterialData* shared = m_Material->AcquireSharedMaterialData();
            ASSERT_NE(nullptr, shared);
            {
                RenderNodeBatcher batcher(*m_Device, m_Queue, false, true, false);
                batcher.DrawSingle(m_Context, *shared, m_Shader, *m_Pass, RenderNodeBatcher::DrawEntry{node, 0});
                EXPECT_EQ(instanced, m_Context.m_Keywords.IsEnabled(kKeywordProcedural));
            }
            SharedObject::Release(shared);
        }

        GameObject* m_Holder = nullptr;
        ParticleSystem* m_System = nullptr;
        ParticleSystemRenderer* m_Renderer = nullptr;
        Material* m_Material = nullptr;
        std::vector<Mesh*> m_Meshes;
        ParticleRenderPassContext m_Pass3D;
        RenderNodeQueue m_Queue{kMemTempAlloc};
        bool m_Jobs = false;
        TestWatchdog m_Watchdog{"ParticleMeshInstancingGLESTests"};
    };

    void Put(std::vector<uint8_t>& pixels, int x, int y, uint32_t color)
    {
        for (int c = 0; c < 4; ++c)
            pixels[size_t(4 * (y * kSize + x) + c)] = uint8_t(color >> (8 * c));
    }
}
using namespace ParticleMeshInstancingGLES;

// Squares and triangles of two meshes, interleaved in storage order: the instances of each mesh
// follow the records of the meshes before it (two instanced draws), and the picture is the
// copies' pixel for pixel; the squares' pixels are exactly their particles' colours. The copies'
// layout is still the renderer's when instancing is switched on: the instanced pass lays out its
// own.
TEST_F(ParticleMeshInstancingGLESTests, InstancedMeshesDrawTheCopiesPicture)
{
    const std::vector<Particle> particles = {
        {6, 6, 6, 0, 0xFF2020E0u}, {16, 8, 8, 1, 0xFF20C020u}, {26, 6, 6, 0, 0xFFE02020u},
        {8, 22, 8, 1, 0xFFE0E020u}, {18, 24, 6, 0, 0xFF20E0E0u}, {26, 22, 6, 1, 0xFFE020E0u},
    };
    SetParticles(particles);
    Draw(false);
    const ParticleRendererDrawData copied = m_Renderer->GetDrawData();
    EXPECT_EQ(0, copied.meshInstanced);
    EXPECT_EQ(3u * 4u + 3u * 3u, copied.meshVertexTotal) << "three squares and three triangles copied";
    const std::vector<uint8_t> copies = ReadBackRGBA(kSize, kSize, "ParticleMeshInstancing-copies.png");

    const GfxDeviceStats before = m_Device->GetFrameStats();
    Draw(true);
    const ParticleRendererDrawData& drawn = m_Renderer->GetDrawData();
    ASSERT_EQ(1, drawn.meshInstanced);
    EXPECT_EQ(3u, drawn.meshParticleCounts[0]);
    EXPECT_EQ(3u, drawn.meshParticleCounts[1]);
    EXPECT_EQ(2u, m_Device->GetFrameStats().drawCalls - before.drawCalls) << "one instanced draw per mesh";
    const std::vector<uint8_t> instances = ReadBackRGBA(kSize, kSize, "ParticleMeshInstancing-instances.png");
    ExpectPixels(instances, copies, kSize, "the instanced picture against the copies'");

    std::vector<uint8_t> squares(copies.size(), 0);
    for (const Particle& p : particles)
    {
        if (p.mesh != 0)
            continue;
        const int half = int(p.size) / 2;
        for (int y = int(p.y) - half; y < int(p.y) + half; ++y)
            for (int x = int(p.x) - half; x < int(p.x) + half; ++x)
                Put(squares, x, y, p.color);
    }
    std::vector<uint8_t> squaresOnly = instances;
    for (const Particle& p : particles)
        if (p.mesh == 1)
        {
            const int half = int(p.size) / 2;
            for (int y = int(p.y) - half; y < int(p.y) + half; ++y)
                for (int x = int(p.x) - half; x < int(p.x) + half; ++x)
                    Put(squaresOnly, x, y, 0);
        }
    ExpectPixels(squaresOnly, squares, kSize, "the squares");
}

// The particle shader the data builder ships has the procedural variant too: with it the meshes
// draw as instances (one draw per mesh) and the picture is the copies' byte for byte, plain and
// on a texture sheet (the instanced variant picks the sheet's cell from the record's frame).
TEST_F(ParticleMeshInstancingGLESTests, ShippedParticleShaderDrawsTheCopiesPictureAsInstances)
{
    Shader* shipped = WriteAndLoadShader(DescribeParticlesUnlitShader(), m_Scratch, m_Manager, "particles-unlit.assets");
    ASSERT_NE(nullptr, shipped);
    shipped->EnsureBuilt();
    ASSERT_TRUE(shipped->IsSupported());
    // The test shader goes now (the tear-down destroys the one in m_Shader): a later test
    // loading its file again must not find this one, whose states were the old device's.
    Object::DestroyObject(m_Material);
    m_Material = nullptr;
    Object::DestroyObject(m_Shader);
    m_Shader = shipped;
    m_Pass = shipped->GetShaderImpl()->subShaders[0]->passes[0];
    ASSERT_TRUE(m_Pass->hasProceduralInstancingVariant);
    m_Material = Material::CreateMaterial(*shipped, 0);
    ASSERT_NE(nullptr, m_Material);
    m_Renderer->SetMaterial(PPtr<Material>(m_Material), 0);
    // A 4 x 2 sheet of cells of 4 texels in distinct colours, nearest-filtered; a plain draw
    // (no sheet module) samples the whole texture.
    constexpr int kCell = 4;
    Texture2D& sheetTexture = *CreateObjectFromCode<Texture2D>();
    ASSERT_TRUE(sheetTexture.InitTexture(4 * kCell, 2 * kCell, 4, 0, 1, 1, nullptr));
    uint8_t* texels = sheetTexture.GetSharedTextureData()->GetData();
    for (int y = 0; y < 2 * kCell; ++y)
        for (int x = 0; x < 4 * kCell; ++x)
        {
            const ParticleSheetTexel c = ParticleSheetCellColor(ParticleSheetFrameAt(4, 2, kCell, x, y));
            uint8_t* at = texels + 4 * (y * 4 * kCell + x);
            at[0] = c.r;
            at[1] = c.g;
            at[2] = c.b;
            at[3] = c.a;
        }
    sheetTexture.GetSettingsForWriting().m_FilterMode = 0;
    sheetTexture.UploadTexture();
    FastPropertyName mainTex;
    mainTex.Init("_MainTex");
    m_Material->SetTexture(mainTex.index, &sheetTexture);
    const float uvs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    m_Meshes[0]->SetUVs(0, uvs, 2, 4);
    m_Renderer->InvalidateLayout();

    const std::vector<Particle> particles = {
        {6, 6, 6, 0, 0xFFFFFFFFu}, {16, 8, 8, 1, 0xFF20C020u}, {26, 6, 6, 0, 0xFFFFFFFFu},
        {8, 22, 8, 1, 0xFFE0E020u}, {18, 24, 6, 0, 0xFFFFFFFFu},
    };
    SetParticles(particles);
    UVModule& sheet = m_System->GetModules().uv;
    sheet.tilesX = 4;
    sheet.tilesY = 2;
    std::vector<uint8_t> plain;
    for (const bool animated : {false, true})
    {
        sheet.enabled = animated;
        // Frame 0.7 x 8 = 5.6: cell 5 for every particle.
        sheet.frameOverTime.Reset(kModeScalar, 0.7f);
        Draw(false);
        EXPECT_EQ(0, m_Renderer->GetDrawData().meshInstanced);
        const std::vector<uint8_t> copies = ReadBackRGBA(kSize, kSize, animated ? "ParticleMeshInstancing-sheet-copies.png" : "ParticleMeshInstancing-shipped-copies.png");
        const GfxDeviceStats before = m_Device->GetFrameStats();
        Draw(true);
        const ParticleRendererDrawData& drawn = m_Renderer->GetDrawData();
        ASSERT_EQ(1, drawn.meshInstanced) << animated;
        EXPECT_EQ(3u, drawn.meshParticleCounts[0]);
        EXPECT_EQ(2u, drawn.meshParticleCounts[1]);
        EXPECT_EQ(animated ? 1.0f : 0.0f, drawn.uvShift[0]);
        EXPECT_EQ(2u, m_Device->GetFrameStats().drawCalls - before.drawCalls) << "one instanced draw per mesh";
        const std::vector<uint8_t> instances =
            ReadBackRGBA(kSize, kSize, animated ? "ParticleMeshInstancing-sheet-instances.png" : "ParticleMeshInstancing-shipped-instances.png");
        EXPECT_EQ(copies, instances) << "the instanced picture against the copies', sheet " << animated;
        // The middle of the white square at (6, 6): the whole texture's middle, or cell 5's colour.
        const size_t middle = size_t(4 * (6 * kSize + 6));
        if (animated)
        {
            const ParticleSheetTexel c = ParticleSheetCellColor(5);
            EXPECT_EQ(c.r, copies[middle]);
            EXPECT_EQ(c.g, copies[middle + 1]);
            EXPECT_EQ(c.b, copies[middle + 2]);
            EXPECT_NE(plain, copies) << "the sheet changes the picture";
        }
        else
            plain = copies;
    }
    Object::DestroyObject(&sheetTexture);
}

// The renderer's instance buffer: 56-byte records of the list 0, 3, 9 over a 16-byte vertex
// layout, room for 32 records up to 32 particles and 64 for 33, the same buffer again while it
// holds the particles.
TEST_F(ParticleMeshInstancingGLESTests, InstanceBufferGrowsInStepsOf32RecordsAndIsReused)
{
    struct Step
    {
        size_t particles;
        uint64_t capacity;
        bool same;
    };
    const Step steps[] = {{1, 32, false}, {32, 32, true}, {33, 64, false}, {20, 64, true}};
    const ComputeBuffer* previous = nullptr;
    for (const Step& step : steps)
    {
        SetParticles(std::vector<Particle>(step.particles, Particle{16, 16, 4, 0, 0xFFFFFFFFu}));
        Draw(true);
        const ParticleRendererLayout& layout = m_Renderer->GetSettings().layout;
        EXPECT_EQ(kParticleStreamPosition, layout.activeStreams[0]);
        EXPECT_EQ(kParticleStreamColor, layout.activeStreams[1]);
        EXPECT_EQ(kParticleStreamFrameNumber, layout.activeStreams[2]);
        EXPECT_EQ(kParticleStreamEndOfStreams, layout.activeStreams[3]);
        EXPECT_EQ(16u, layout.stride);
        const ComputeBuffer* buffer = m_Renderer->GetMeshInstanceBuffer();
        ASSERT_NE(nullptr, buffer);
        EXPECT_EQ(step.capacity, buffer->GetCount()) << step.particles;
        EXPECT_EQ(56u, buffer->GetStride());
        // A grown buffer may take the freed one's address, so identity shows only the reuse.
        if (step.same)
            EXPECT_EQ(previous, buffer) << step.particles;
        previous = buffer;
    }
}

// A renderer destroyed after its pass scheduled the instance records and before they were drawn
// ends the fill before it frees the buffer the fill copies into (AddressSanitizer sees any copy
// into freed memory), and the buffer is gone.
TEST_F(ParticleMeshInstancingGLESTests, DestroyingTheRendererWhileItsFillIsPendingEndsTheFillFirst)
{
    SetParticles(std::vector<Particle>(40, Particle{16, 16, 4, 1, 0xFFFFFFFFu}));
    Draw(true, false);
    const ParticleRendererDrawData& pending = m_Renderer->GetDrawData();
    ASSERT_EQ(1, pending.meshInstanced);
    const int32_t slot = pending.instanceFillJob;
    const ComputeBufferID id = pending.instanceBufferID;
    ASSERT_GE(slot, 0);
    ASSERT_TRUE(GetGeometryJobTasks().IsPending(slot));
    GameObjectUtility::DestroyObjectFully(m_Holder);
    m_Holder = nullptr;
    EXPECT_FALSE(GetGeometryJobTasks().IsPending(slot));
    EXPECT_EQ(nullptr, ComputeBuffer::FindByID(id));
    // The node outlives the renderer: its draw finds neither and draws nothing.
    const GfxDeviceStats before = m_Device->GetFrameStats();
    m_Queue.GetNode(0).draw(m_Queue, 0, 0xFFFFFFFFu, 0);
    EXPECT_EQ(before.drawCalls, m_Device->GetFrameStats().drawCalls);
}

// Without storage buffers (a device without compute shaders) the pass's procedural variant is
// of no use: the renderer copies its meshes and its node asks for no procedural variant.
TEST_F(ParticleMeshInstancingGLESTests, WithoutStorageBuffersTheMeshesAreCopied)
{
    struct NoCompute
    {
        uint32_t saved = GetGraphicsCaps().shaderCaps;
        NoCompute() { GetGraphicsCaps().shaderCaps &= ~0x4000u; }
        ~NoCompute() { GetGraphicsCaps().shaderCaps = saved; }
    } noCompute;
    EXPECT_FALSE(m_Renderer->CanUseMeshInstancing());
    SetParticles({{16, 16, 8, 0, 0xFF20C020u}});
    Draw(true, false);
    EXPECT_EQ(0u, m_Queue.GetNode(0).drawFlags & kRenderNodeProceduralInstancing);
    EXPECT_EQ(0, m_Renderer->GetDrawData().meshInstanced);
    EXPECT_EQ(4u, m_Renderer->GetDrawData().meshVertexTotal);
    EXPECT_EQ(nullptr, m_Renderer->GetMeshInstanceBuffer());
}

// The instanced shaders' sheet values: (1, tiles X, 1 / tiles X, 1 / tiles Y) for a sheet that
// animates the first uv set of a mesh with uvs, the first 0 when the mesh has none, and
// (0, 1, 1, 1) without a sheet.
TEST_F(ParticleMeshInstancingGLESTests, UVShiftTellsTheShadersTheSheetsGrid)
{
    SetParticles({{16, 16, 8, 0, 0xFFFFFFFFu}});
    UVModule& sheet = m_System->GetModules().uv;
    sheet.tilesX = 4;
    sheet.tilesY = 2;
    struct Case
    {
        bool sheet;
        bool uvs;
        float expected[4];
    };
    const Case cases[] = {
        {true, false, {0.0f, 4.0f, 0.25f, 0.5f}},
        {true, true, {1.0f, 4.0f, 0.25f, 0.5f}},
        {false, true, {0.0f, 1.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        // The last case's geometry job may still read the modules and the mesh.
        m_System->SyncJobs(true);
        if (c.uvs)
        {
            const float uvs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
            m_Meshes[0]->SetUVs(0, uvs, 2, 4);
            m_Renderer->InvalidateLayout();
        }
        sheet.enabled = c.sheet;
        Draw(true, false);
        const ParticleRendererDrawData& drawn = m_Renderer->GetDrawData();
        ASSERT_EQ(1, drawn.meshInstanced);
        EXPECT_EQ(c.uvs ? 1u : 0u, m_Renderer->GetSettings().layout.uvStreamCount);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.expected[i], drawn.uvShift[i]) << c.sheet << c.uvs << " component " << i;
    }
}
