// What the VR device draws with, on the recording graphics device: which built-in depth blit
// each kind of source takes for an eye-texture depth copy, the array slice it reads and its
// quad's corners; and how a stereo camera over the device draws the sky.
#include "Modules/VR/VRDevice.h"

#include "Modules/VR/VRTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Shaders/GpuPrograms/ProgramTestDevice.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Counts the quads begun and keeps every vertex position given.
    class QuadDevice final : public ProgramTestDevice
    {
    public:
        void ImmediateBegin(int topology, int channelMask) override
        {
            ++quads;
            ProgramTestDevice::ImmediateBegin(topology, channelMask);
        }
        void DrawBuffers(GfxBuffer* indices, int indexSize, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges,
                         int rangeCount, VertexDeclaration* declaration) override
        {
            drawWorlds.push_back(GetWorldMatrix());
            drawProjections.push_back(GetProjectionMatrix());
            ProgramTestDevice::DrawBuffers(indices, indexSize, streams, streamCount, ranges, rangeCount, declaration);
        }
        std::vector<Matrix4x4f> drawWorlds, drawProjections;
        void ImmediateVertex(float x, float y, float z) override
        {
            vertices.push_back(Vector2f(x, y));
            ProgramTestDevice::ImmediateVertex(x, y, z);
        }
        int quads = 0;
        std::vector<Vector2f> vertices;
    };

    const char* const kDepthBlitShaders[] = {"Hidden/BlitToDepth", "Hidden/BlitToDepth_MSAA", "Hidden/VR/BlitTexArraySliceToDepth",
                                             "Hidden/VR/BlitTexArraySliceToDepth_MSAA"};

    class VRDeviceDrawTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            SetGfxDevice(&m_Gfx);
            if (GetDefaultPassContextIfAny() == nullptr)
            {
                ShaderPassContext::CreateGlobal();
                m_OwnsPassContext = true;
            }
            m_SavedCaps = GetGraphicsCaps();
            GraphicsCaps& caps = GetGraphicsCaps();
            caps.maxRenderTextureSize = 4096;
            for (uint32_t& formatCaps : caps.formatCaps)
                formatCaps = 0xffffu;
            caps.has2DArrayTextures = true;
            caps.hasRenderToDepthTexture = true;
            m_Mapper = CreateObjectFromCode<ScriptMapper>();
            // Depth blit i draws i + 1 passes, so the quad count names the one chosen.
            for (int i = 0; i < 4; ++i)
                m_Mapper->AddShader(MakeShader(i + 1).GetInstanceID(), core::string(kDepthBlitShaders[i]));
            SetManagerBySlot(ManagerContext::kScriptMapper, m_Mapper);
        }
        void TearDown() override
        {
            RenderTexture::SetActive(nullptr);
            for (int i = kBlitMaterialToDepth; i <= kBlitMaterialTexArraySliceToDepthMSAA; ++i)
                if (Material* material = ImageFilterFunctions::GetBlitMaterial(i))
                    Object::DestroyObject(material);
            ImageFilterFunctions::CleanupBlitMaterials();
            SetManagerBySlot(ManagerContext::kScriptMapper, nullptr);
            // A game object goes with its components (its camera leaves the render manager's list).
            for (int id : m_Objects)
                if (Object* object = Object::IDToPointer(id))
                    GameObjectUtility::DestroyObjectFully(object);
            Object::DestroyObject(m_Mapper);
            GetGraphicsCaps() = m_SavedCaps;
            if (m_OwnsPassContext)
                ShaderPassContext::DestroyGlobal();
            SetGfxDevice(nullptr);
        }

        Shader& MakeShader(int passes)
        {
            Shader& shader = *CreateObjectFromCode<Shader>();
            m_Objects.push_back(shader.GetInstanceID());
            SerializedSubShader& subShader = shader.GetParsedForm()->m_SubShaders.emplace_back();
            for (int i = 0; i < passes; ++i)
            {
                SerializedPass& pass = subShader.m_Passes.emplace_back();
                pass.m_ProgramMask = 0x6;
                pass.m_Programs[1].m_SubPrograms.emplace_back();
                pass.m_Programs[2].m_SubPrograms.emplace_back();
            }
            shader.EnsureBuilt();
            return shader;
        }

        RenderTexture& MakeDepth(int dimension, int samples, bool bindMS)
        {
            RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
            m_Objects.push_back(texture->GetInstanceID());
            texture->SetWidth(64);
            texture->SetHeight(32);
            texture->SetColorFormat(kFormatDepthAuto);
            texture->SetDimension(dimension);
            texture->SetVolumeDepth(dimension == kRTDimension2DArray ? 2 : 1);
            texture->SetAntiAliasing(samples);
            texture->SetBindTextureMS(bindMS);
            EXPECT_TRUE(texture->Create());
            return *texture;
        }

        QuadDevice m_Gfx;
        GraphicsCaps m_SavedCaps;
        ScriptMapper* m_Mapper = nullptr;
        std::vector<int> m_Objects;
        bool m_OwnsPassContext = false;
    };
}

TEST_F(VRDeviceDrawTests, EachSourceKindTakesItsDepthBlitAndArraysReadTheirSlice)
{
    RenderTexture& destination = MakeDepth(kRTDimension2DArray, 1, false);
    struct Case
    {
        int dimension;
        int samples;
        bool bindMS;
        int material;
    };
    for (const Case& c : {Case{kRTDimension2D, 1, false, kBlitMaterialToDepth}, Case{kRTDimension2D, 2, true, kBlitMaterialToDepthMSAA},
                          Case{kRTDimension2DArray, 1, false, kBlitMaterialTexArraySliceToDepth},
                          Case{kRTDimension2DArray, 2, true, kBlitMaterialTexArraySliceToDepthMSAA}})
    {
        SCOPED_TRACE(c.material);
        RenderTexture& source = MakeDepth(c.dimension, c.samples, c.bindMS);
        ASSERT_EQ(c.bindMS, source.IsDepthBoundAsMS());
        m_Gfx.quads = 0;
        BlitDepth(source, Rectf(0.0f, 0.0f, 1.0f, 1.0f), 1, &destination, Rectf(0.0f, 0.0f, 1.0f, 1.0f), 1);
        EXPECT_EQ(c.material - kBlitMaterialToDepth + 1, m_Gfx.quads) << "the passes of the chosen blit";
        if (c.dimension == kRTDimension2DArray)
        {
            FastPropertyName slice;
            slice.Init("_ArraySliceIndex");
            EXPECT_EQ(1.0f, ImageFilterFunctions::GetBlitMaterial(c.material)->GetFloat(slice.index));
        }
    }
}

// A stereo camera over the real device: with the definition's byte 790 set the sky keeps the
// eyes' projection just inside the far plane; clear, it goes far out under an infinite far plane.
TEST_F(VRDeviceDrawTests, AStereoCameraOverTheDeviceDrawsTheSkyByItsFlag)
{
    VRDeviceDefinition definition = VRTestPlugin::Definition("Test");
    VRDevice device(&definition);
    SetIVRDevice(&device);
    ASSERT_TRUE(device.Initialize(true));
    ASSERT_TRUE(device.IsActive());
    GameObject& object = GameObjectUtility::CreateGameObject("Eyes", true, "Transform", "Camera", nullptr);
    m_Objects.push_back(object.GetInstanceID());
    Camera& camera = *static_cast<Camera*>(object.FindComponentByExactType(Camera::GetTypeStatic()));
    camera.SetTargetEye(3);
    camera.SetFar(200.0f);
    ASSERT_TRUE(camera.GetStereoEnabled());
    Material& sky = *Material::CreateMaterial(MakeShader(1), 0);
    m_Objects.push_back(sky.GetInstanceID());
    for (uint8_t byte : {uint8_t(1), uint8_t(0)})
    {
        SCOPED_TRACE(int(byte));
        definition.capabilityD = byte;
        m_Gfx.drawWorlds.clear();
        m_Gfx.drawProjections.clear();
        const Matrix4x4f before = m_Gfx.GetProjectionMatrix();
        RenderSkyboxMaterial(&sky, camera);
        ASSERT_EQ(1u, m_Gfx.drawWorlds.size());
        EXPECT_FLOAT_EQ(byte != 0 ? 200.0f * 0.99f * 0.57735026f : 2000.0f, m_Gfx.drawWorlds[0].Get(0, 0));
        if (byte != 0)
            EXPECT_EQ(0, std::memcmp(&before, &m_Gfx.drawProjections[0], sizeof(before))) << "the projection is left alone";
        else
            EXPECT_EQ(-1.0f, m_Gfx.drawProjections[0].Get(3, 2)) << "the far plane at infinity";
    }
    ReleaseSkyboxGeometry();
    SetIVRDevice(nullptr);
    device.Shutdown();
}

TEST_F(VRDeviceDrawTests, TheQuadSpansTheDestinationRectangle)
{
    RenderTexture& source = MakeDepth(kRTDimension2D, 1, false);
    RenderTexture& destination = MakeDepth(kRTDimension2D, 1, false);
    BlitDepth(source, Rectf(0.0f, 0.0f, 0.5f, 1.0f), 0, &destination, Rectf(0.5f, 0.0f, 0.5f, 1.0f), 0);
    ASSERT_EQ(4u, m_Gfx.vertices.size());
    float minX = 1.0f, maxX = 0.0f;
    for (const Vector2f& v : m_Gfx.vertices)
    {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
    }
    EXPECT_EQ(0.5f, minX);
    EXPECT_EQ(1.0f, maxX);
    EXPECT_EQ(0, m_Gfx.Count("BeginProfileEvent") - m_Gfx.Count("EndProfileEvent")) << "the GPU marker closes";
}
