// The albedo render queue in the manager's frame on the OpenGL ES device (the host's driver), which
// has no asynchronous readback: a queued system is drawn by the meta pass, read back, reduced
// into its images and the kit's buffers and applied, all in one frame.
#include "Runtime/GI/Enlighten/AlbedoRenderQueue.h"

#include "Platform/Enlighten/Materials.h"
#include "Platform/Enlighten/Systems.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Lights/LightmapSettings.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/EnlightenTestSupport.h"
#include "Runtime/GI/Enlighten/RadiosityData.h"
#include "Runtime/GI/GIFilesTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "TestSupport/Core/ScratchFolder.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GLDraw/GLESRenderTextureFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    // A quad over the whole unit square of the realtime UVs in (0.8, 0.4, 0.2).
    const char* const kMetaCode =
        "#ifdef VERTEX\n#version 300 es\n"
        "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\nuniform vec4 trelm_DynamicLightmapST;\n"
        "in highp vec4 in_POSITION0;\nin highp vec2 in_TEXCOORD2;\n"
        "void main() { vec2 uv = in_TEXCOORD2 * trelm_DynamicLightmapST.xy + trelm_DynamicLightmapST.zw;\n"
        "    gl_Position = hlslcc_mtx4x4trelm_MatrixVP[0] * uv.x + hlslcc_mtx4x4trelm_MatrixVP[1] * uv.y + hlslcc_mtx4x4trelm_MatrixVP[3]; }\n#endif\n"
        "#ifdef FRAGMENT\n#version 300 es\nprecision highp float;\nuniform vec4 trelm_MetaFragmentControl;\n"
        "layout(location = 0) out highp vec4 SV_Target0;\n"
        "void main() { SV_Target0 = vec4(vec3(0.8, 0.4, 0.2) * trelm_MetaFragmentControl.x, 1.0); }\n#endif\n";

    // Builds a scene the queue can draw: one quad renderer, a Standard shader with a meta pass,
    // and a manager whose files hold one system. SetUp skips when there is no device, and
    // GoogleTest still runs TearDown after that, which is why TearDown tests what it releases.
    class AlbedoRenderQueueGLESTests : public GLESRenderTextureFixture
    {
    protected:
        AlbedoRenderQueueGLESTests() : GLESRenderTextureFixture(8) {}

        void SetUp() override
        {
            GLESRenderTextureFixture::SetUp();
            if (m_Device == nullptr)
                GTEST_SKIP() << "no OpenGL ES device";
            CreateFileSystem();
            m_Mapper = CreateObjectFromCode<ScriptMapper>();
            m_Objects.push_back(m_Mapper);
            SetManagerBySlot(ManagerContext::kScriptMapper, m_Mapper);
            Shader* standard = MakeOnePassShaderObject("Standard", kMetaCode, "META");
            ASSERT_NE(nullptr, standard);
            m_Mapper->AddShader(standard->GetInstanceID(), "Standard");

            Mesh* mesh = CreateObjectFromCode<Mesh>();
            m_Objects.push_back(mesh);
            // All four positions are zero. The meta vertex shader places vertices by their UVs
            // alone, so a draw that used the positions would cover nothing.
            const Vector3f positions[4] = {};
            const float uvs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
            ASSERT_TRUE(mesh->SetVertices(positions, 4));
            // Two floats for each of 4 vertices in channel 2, which the shader reads as
            // in_TEXCOORD2 and moves to the system's area with the lightmap scale-offset.
            mesh->SetUVs(2, uvs, 2, 4);
            const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
            ASSERT_TRUE(mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, Mesh::kIndices16Bit, 0));
            m_GameObject = CreateObjectFromCode<GameObject>();
            GameObjectUtility::AddComponent(*m_GameObject, Transform::GetTypeStatic());
            m_GameObject->SetActive(true);
            MeshRenderer& renderer = *static_cast<MeshRenderer*>(GameObjectUtility::AddComponent(*m_GameObject, MeshRenderer::GetTypeStatic()));
            renderer.SetSharedMesh(PPtr<Mesh>(mesh));
            // The slot is given no material here, so the colours the test expects can come only
            // from the shader registered as Standard.
            renderer.SetMaterialCount(1);

            // The file tests' two-point system (4 × 2 output, a 2 × 1 albedo) drawn by the renderer.
            m_Settings = CreateObjectFromCode<LightmapSettings>();
            m_Objects.push_back(m_Settings);
            SetManagerBySlot(ManagerContext::kLightmapSettings, m_Settings);
            // Made last, because it needs the settings object and the renderer's instance id,
            // which ties the renderer to the system.
            m_Manager = EnlightenTest::MakeFileSystemManager(*m_Settings, m_Scratch / "Data", m_System, renderer.GetInstanceID());
            ASSERT_NE(nullptr, m_Manager);
        }
        void TearDown() override
        {
            // The manager goes first, while the settings, renderer and file system it was made
            // with still exist.
            m_Manager.reset();
            if (m_GameObject != nullptr)
                GameObjectUtility::DestroyObjectFully(m_GameObject);
            // Emptied before the base fixture's teardown, so the context keeps no pointer to this
            // test's objects.
            SetManagerBySlot(ManagerContext::kLightmapSettings, nullptr);
            SetManagerBySlot(ManagerContext::kScriptMapper, nullptr);
            // Pairs with CreateFileSystem, which SetUp reaches only with a device.
            if (m_Device != nullptr)
                ReleaseFileSystem();
            GLESRenderTextureFixture::TearDown();
        }

        ScratchFolder m_Scratch;
        const Hash128 m_System = GIFilesTest::MakeHash(0x3a, 0x07);
        ScriptMapper* m_Mapper = nullptr;
        LightmapSettings* m_Settings = nullptr;
        GameObject* m_GameObject = nullptr;
        std::unique_ptr<EnlightenRuntimeManager> m_Manager;
    };
}

TEST_F(AlbedoRenderQueueGLESTests, WithoutAsynchronousReadbackAQueuedSystemIsRenderedAndAppliedInOneFrame)
{
    // Ensures the CPU path. On the GPU path one Update would only start the readbacks, and the
    // images would be checked too early.
    ASSERT_FALSE(GetGraphicsCaps().hasAsyncGPUReadback);
    ASSERT_TRUE(m_Manager->GetSystems().GetAlbedoRenderQueue().Contains(m_System)) << "a new system is queued";
    // The budget a first render fits in here (its shader is built on first use, under the
    // sanitizers); past it the frame would stop after the render and apply next frame.
    m_Settings->GetGISettingsForWriting().unstoredInteger = 2000;
    TestLogCapture log;
    m_Manager->Update();
    // Lets the work the frame handed to the update manager finish, so that the checks below read a
    // settled state.
    m_Manager->FindUpdateManager()->FlushAndWait();
    EXPECT_TRUE(log.Errors().empty());
    // An empty render queue alone proves little, since the CPU path also removes a system whose
    // render failed. The empty error log, the generation and the pixels below show that the render
    // worked.
    EXPECT_TRUE(m_Manager->GetSystems().GetAlbedoRenderQueue().empty());
    EXPECT_TRUE(m_Manager->GetSystems().GetAlbedoApplyQueue().empty());
    EXPECT_EQ(1, m_Manager->GetAlbedoGeneration());

    RadiosityData* data = m_Manager->GetRegistry().FindRadiosityData(m_System);
    ASSERT_NE(nullptr, data);
    int32_t width = 0, height = 0;
    ASSERT_TRUE(data->GetAlbedoTextureSize(width, height));
    // The shader's 0.8, 0.4 and 0.2 times 255, and alpha 1 as 255. The colour is uniform, so
    // dilation and halving keep it, and the tolerance of 1 allows for rounding.
    const uint8_t expected[4] = {204, 102, 51, 255};
    for (int32_t i = 0; i < width * height; ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(expected[c], data->GetAlbedoTextureData()[i * 4 + c], 1) << "texel " << i << " channel " << c;
    // The kit's colours are floats made from the 8-bit image, so the tolerance is wider than one
    // step of 1/255, about 0.004.
    const Enlighten::PointColour* colours = Enlighten::GetPointColours(data->GetAlbedoBuffer()->header);
    EXPECT_NEAR(0.8f, colours[0].rgb[0], 0.01f);
    EXPECT_NEAR(0.4f, colours[0].rgb[1], 0.01f);
    // The image and the buffer are already filled by the render step; this flag sits on the kit
    // system and shows that the apply step ran too.
    EXPECT_NE(0u, m_Manager->GetKitSystem(m_System)->GetChangeFlags() & Enlighten::kAlbedoChanged) << "applied";
}
