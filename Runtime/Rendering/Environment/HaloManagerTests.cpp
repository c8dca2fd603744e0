// The halo manager: handles, the vertex strip and its distance fade, the one draw of the visible
// halos on the recording device (depth, layer, chunks of 64, replacement shader) and the lights'
// entries following a replaced transform; in a stereo eye loop, the world-space strips.
#include "Runtime/Rendering/Environment/HaloManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Culling/CullingTestSupport.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Lights/Light.h"
#include "Runtime/Rendering/Loops/RenderLoop.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/Rendering/Environment/RenderSettings.h"
#include "Runtime/Rendering/Loops/RenderTestFixture.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
    // Puts graphics settings, render settings and a camera where the halo code looks for them,
    // since RenderHalos takes no camera or shader argument. A test adds halos with AddHalo, draws
    // with Render and reads the result back with Vertices.
    class HaloManagerTests : public RenderTestFixture
    {
    protected:
        HaloManagerTests() : m_Jobs(2)
        {
            InstallDynamicVBO();
            ResetDynamicBufferModeForTests();
            m_Settings = CreateObjectFromCode<GraphicsSettings>();
            m_ObjectIDs.push_back(m_Settings->GetInstanceID());
            SetManagerBySlot(ManagerContext::kGraphicsSettings, m_Settings);
            BuiltinShaderSettings& setting = m_Settings->GetBuiltinShaderSettings(GraphicsSettings::kLightHalo);
            // Mode 1 with a shader set lets the halo material be made; with mode 0 RenderHalos
            // draws nothing, which a test below relies on.
            setting.m_Mode = 1;
            setting.m_Shader = PPtr<Shader>(&MakeShader({""}));
            m_RenderSettings = CreateObjectFromCode<RenderSettings>();
            m_ObjectIDs.push_back(m_RenderSettings->GetInstanceID());
            SetManagerBySlot(ManagerContext::kRenderSettings, m_RenderSettings);
            m_Camera = &MakeCamera("Camera");
            // RenderHalos tests depth and layer against the render manager's current camera, so
            // one has to be set before the first draw.
            GetRenderManager().SetCurrentCamera(m_Camera);
        }
        ~HaloManagerTests() override
        {
            // The entries belong to the halo manager and not to the fixture, so they are removed
            // by handle. A handle whose entry has already gone is ignored.
            for (int32_t handle : m_Handles)
                Halos().DeleteHalo(handle);
            GetRenderManager().SetCurrentCamera(nullptr);
            // The slots are emptied so that no later lookup finds the settings made for this test.
            SetManagerBySlot(ManagerContext::kRenderSettings, nullptr);
            SetManagerBySlot(ManagerContext::kGraphicsSettings, nullptr);
            ReleaseAllDynamicBuffers(m_Device);
            ResetDynamicBufferModeForTests();
        }

        static HaloManager& Halos() { return *GetHaloManagerPtr(); }

        // A halo of the given colour and radius on a transform at position (the camera looks
        // down +z from the origin, so view depth is -z).
        int32_t AddHalo(const Vector3f& position, float size, uint32_t layerMask = 1, ColorRGBA32 color = ColorRGBA32(200, 100, 50, 255))
        {
            // The null ends the list of component names.
            GameObject& object = GameObjectUtility::CreateGameObject("Halo", true, "Transform", nullptr);
            m_MadeIDs.push_back(object.GetInstanceID());
            object.GetTransformPtr()->SetPosition(position);
            const int32_t handle = Halos().AddHalo();
            // Remembered for the destructor. Entries made straight on the manager or by a light
            // are not listed here and are removed by their own tests.
            m_Handles.push_back(handle);
            Halos().UpdateHalo(handle, object.GetTransformPtr(), color, layerMask, nullptr, size);
            return handle;
        }

        void Render()
        {
            // Earlier draws are dropped first, so the recorded list holds what this one call drew.
            // The device's view is set to the camera's so a test can check that it is back after
            // the draw.
            m_Device.ClearCalls();
            m_Device.SetViewMatrix(m_Camera->GetWorldToCameraMatrix());
            Halos().RenderHalos(&m_Results, GetDefaultPassContext(), m_Camera->GetWorldToCameraMatrix());
        }

        // The vertices of the draw's one range.
        std::vector<HaloVertex> Vertices(const NullGfxDevice::RecordedDraw& draw) const
        {
            const DrawBuffersRange& range = draw.ranges[0];
            // A vertex's address is the buffer's start, plus the stream's offset, plus firstVertex
            // strides of 24 bytes: firstVertex 21 skips 504 bytes. Both offsets count, as the
            // range need not begin at the start of the buffer. Callers check first that the draw
            // has a range.
            const uint8_t* first = m_Device.GetBufferData(draw.streams[0].buffer) + draw.streams[0].offset + size_t(range.firstVertex) * sizeof(HaloVertex);
            std::vector<HaloVertex> vertices(range.vertexCount);
            std::memcpy(vertices.data(), first, vertices.size() * sizeof(HaloVertex));
            return vertices;
        }

        // As a member it outlives the destructor's body, so the queue still exists while the
        // dynamic buffers are released.
        CullingTestJobQueue m_Jobs;
        GraphicsSettings* m_Settings = nullptr;
        RenderSettings* m_RenderSettings = nullptr;
        Camera* m_Camera = nullptr;
        std::vector<int32_t> m_Handles;
    };

    void ExpectNear(const Vector3f& expected, const Vector3f& actual)
    {
        EXPECT_NEAR(expected.x, actual.x, 1e-4f);
        EXPECT_NEAR(expected.y, actual.y, 1e-4f);
        EXPECT_NEAR(expected.z, actual.z, 1e-4f);
    }
}

TEST_F(HaloManagerTests, HandlesFollowTheLastEntryAndUnknownHandlesAreIgnored)
{
    HaloManager& halos = Halos();
    ASSERT_TRUE(halos.GetEntries().empty());
    const int32_t first = halos.AddHalo();
    const int32_t second = halos.AddHalo();
    EXPECT_EQ(1, first);
    EXPECT_EQ(2, second);
    // Handle 2 is still the last entry, so the next handle is 2 + 1 = 3. Numbering by entry count
    // would give 2 again and collide with it.
    halos.DeleteHalo(first);
    const int32_t third = halos.AddHalo();
    EXPECT_EQ(3, third);
    halos.DeleteHalo(99);
    halos.UpdateHalo(99, nullptr, ColorRGBA32(1, 2, 3, 4), 2, nullptr, 5.0f);
    ASSERT_EQ(2u, halos.GetEntries().size());
    // The entry left in front is the second one, still with the defaults of a new Entry: the
    // update for handle 99 reached nothing.
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 255), halos.GetEntries()[0].color);
    EXPECT_EQ(1.0f, halos.GetEntries()[0].size);
    halos.DeleteHalo(second);
    halos.DeleteHalo(third);
    // Empty again: numbering starts over.
    const int32_t again = halos.AddHalo();
    EXPECT_EQ(1, again);
    halos.DeleteHalo(again);
}

TEST_F(HaloManagerTests, TheColourFadesFromTwiceTheSizeToTheSizeAndConvertsToLinear)
{
    // The radius is 1 throughout, so the depth -z alone sets the fade. At depth 2, f = floor(510 -
    // 255 + 0.5) + 1 = 256, and 256/256 leaves the colour whole; farther away it stays whole. At
    // depth 1.5, 200 * 129 / 256 = 100.8 is cut to 100. Alpha fades with the colour but is not
    // converted to linear.
    struct Case
    {
        float z;
        bool linear;
        ColorRGBA32 expected;
    } cases[] = {
        { -4.0f, false, ColorRGBA32(200, 100, 128, 255) },
        { -2.0f, false, ColorRGBA32(200, 100, 128, 255) },
        // f = floor(255 * 1.5 - 255 + 0.5) + 1 = 129.
        { -1.5f, false, ColorRGBA32(100, 50, 64, 128) },
        // f = 1: 1/256 of each channel.
        { -1.0f, false, ColorRGBA32(0, 0, 0, 0) },
        // sRGB to linear: 200 -> 0.578, 100 -> 0.127, 128 -> 0.216; alpha stays.
        { -4.0f, true, ColorRGBA32(147, 32, 55, 255) },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.z);
        const ColorRGBA32 color = HaloVertexColor(ColorRGBA32(200, 100, 128, 255), c.z, 1.0f, c.linear);
        EXPECT_EQ(c.expected.r, color.r);
        EXPECT_EQ(c.expected.g, color.g);
        EXPECT_EQ(c.expected.b, color.b);
        EXPECT_EQ(c.expected.a, color.a);
    }
}

TEST_F(HaloManagerTests, AHaloIsAStripOfTwentyOneVerticesJoinedByDoubledCentres)
{
    // The world and view positions differ on purpose: a strip built from the wrong one lands far
    // from the expected points.
    const HaloVertexSource halo{ Vector3f(9, 9, 9), Vector3f(1, 2, -10), ColorRGBA32(10, 20, 30, 40), 2.0f };
    HaloVertex out[HaloManager::kVerticesPerHalo];
    WriteHaloVertices(&halo, 1, Vector3f::zero, false, false, out);
    // View space looks down -z, so adding to z brings the centre nearer: -10 + 0.666 = -9.334. The
    // ring stays at -10.
    const Vector3f centre(1, 2, -10 + 0.333f * 2);
    // A square of half edge 2 around (1, 2), walked through its corners and edge middles. The
    // ninth point repeats the first to close the fan.
    const Vector3f ring[9] = { {-1, 2, -10}, {-1, 0, -10}, {1, 0, -10}, {3, 0, -10}, {3, 2, -10}, {3, 4, -10}, {1, 4, -10}, {-1, 4, -10}, {-1, 2, -10} };
    const float ringUV[9][2] = { {0, 0.5f}, {0, 0}, {0.5f, 0}, {1, 0}, {1, 0.5f}, {1, 1}, {0.5f, 1}, {0, 1}, {0, 0.5f} };
    // Ring points sit at the even indices 2 to 18, with the centre between them and twice at each
    // end. When strips follow each other in one draw, those doubled centres give triangles without
    // area, so nothing is drawn between two halos.
    for (int i : {0, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 20})
    {
        SCOPED_TRACE(i);
        ExpectNear(centre, out[i].position);
        EXPECT_EQ(0.5f, out[i].u);
        EXPECT_EQ(0.5f, out[i].v);
    }
    for (int k = 0; k < 9; ++k)
    {
        SCOPED_TRACE(k);
        ExpectNear(ring[k], out[2 + 2 * k].position);
        EXPECT_EQ(ringUV[k][0], out[2 + 2 * k].u);
        EXPECT_EQ(ringUV[k][1], out[2 + 2 * k].v);
    }
    // Depth 10 is beyond twice the radius, 4, so the colour comes through unfaded.
    for (const HaloVertex& vertex : out)
        EXPECT_EQ(ColorRGBA32(10, 20, 30, 40), vertex.color);

    // In stereo the ring faces the camera in world space and the centre moves towards it.
    WriteHaloVertices(&halo, 1, Vector3f(9, 9, 19), true, false, out);
    // The camera is at z 19, so towards it means a larger z: 9 + 0.666 = 9.666.
    ExpectNear(Vector3f(9, 9, 9 + 0.333f * 2), out[0].position);
    for (int k = 0; k < 9; ++k)
    {
        EXPECT_NEAR(9.0f, out[2 + 2 * k].position.z, 1e-4f);
        // Each ring point is 2 away from the centre along its longer axis. Comparing that distance
        // alone leaves open which way the ring is turned about the line of sight.
        EXPECT_NEAR(2.0f * std::max(std::fabs(ring[k].x - 1), std::fabs(ring[k].y - 2)) / 2.0f,
                    std::max(std::fabs(out[2 + 2 * k].position.x - 9), std::fabs(out[2 + 2 * k].position.y - 9)), 1e-4f);
    }
}

TEST_F(HaloManagerTests, OnlyHalosTheirSizeInFrontOnARenderedLayerAreDrawnInOneStrip)
{
    // Depth 2 at radius 2 is the nearest a halo may be; the next one, at 1.9, is too near, and the
    // third is ruled out by its layer alone.
    AddHalo(Vector3f(0, 0, 2.0f), 2.0f, 1, ColorRGBA32(255, 255, 255, 255));
    AddHalo(Vector3f(0, 0, 1.9f), 2.0f);
    AddHalo(Vector3f(0, 0, 20.0f), 2.0f, 1u << 5);
    m_Camera->SetCullingMask(~(1u << 5));
    Render();
    ASSERT_EQ(1u, m_Device.GetDraws().size());
    const NullGfxDevice::RecordedDraw& draw = m_Device.GetDraws()[0];
    ASSERT_EQ(1u, draw.ranges.size());
    EXPECT_EQ(kPrimitiveTriangleStrip, draw.ranges[0].topology);
    ASSERT_EQ(21u, draw.ranges[0].vertexCount);
    // The one at exactly its size keeps 1/256 of its colour.
    const std::vector<HaloVertex> vertices = Vertices(draw);
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 0), vertices[0].color);
    ExpectNear(Vector3f(0, 0, -2.0f + 0.666f), vertices[0].position);
    // The camera's view again after the draw.
    EXPECT_TRUE(CompareApproximately(m_Camera->GetWorldToCameraMatrix(), m_Device.GetViewMatrix(), 1e-6f));

    // With layer 5 rendered again the far halo joins the strip, giving 2 * 21 = 42 vertices in the
    // same single range. The one at depth 1.9 stays out.
    m_Camera->SetCullingMask(~0u);
    Render();
    ASSERT_EQ(1u, m_Device.GetDraws().size());
    EXPECT_EQ(42u, m_Device.GetDraws()[0].ranges[0].vertexCount);
}

TEST_F(HaloManagerTests, SixtyFiveHalosMakeTwoChunksAndOneDraw)
{
    // The x position carries the index, so a strip written to the wrong place shows up in its
    // vertices.
    for (int i = 0; i < 65; ++i)
        AddHalo(Vector3f(float(i), 0, 10.0f), 1.0f);
    Render();
    ASSERT_EQ(1u, m_Device.GetDraws().size());
    ASSERT_EQ(65u * 21u, m_Device.GetDraws()[0].ranges[0].vertexCount);
    // Every halo's strip sits where its own chunk wrote it: the 65th starts at 1344.
    const std::vector<HaloVertex> vertices = Vertices(m_Device.GetDraws()[0]);
    // The first halo, the last of the first chunk and the first of the second: the places where a
    // wrong chunk offset would show.
    for (int i : {0, 63, 64})
    {
        SCOPED_TRACE(i);
        ExpectNear(Vector3f(float(i), 0, -10.0f + 0.333f), vertices[size_t(i) * 21].position);
        ExpectNear(Vector3f(float(i) - 1.0f, 0, -10.0f), vertices[size_t(i) * 21 + 2].position);
    }
}

TEST_F(HaloManagerTests, NothingIsDrawnUnderAReplacementShaderOrWithoutTheHaloShader)
{
    AddHalo(Vector3f(0, 0, 10.0f), 1.0f);
    EXPECT_TRUE(Halos().ShouldRender(&m_Results));
    // Without cull results there is no replacement shader to find.
    EXPECT_TRUE(Halos().ShouldRender(nullptr));
    m_Results.replacementShader = &MakeShader({""});
    EXPECT_FALSE(Halos().ShouldRender(&m_Results));
    RenderHalosForCamera(m_Results, *m_Camera, GetDefaultPassContext());
    EXPECT_TRUE(m_Device.GetDraws().empty());
    m_Results.replacementShader = nullptr;

    // Without a shader there is no material. Render calls RenderHalos directly, so this is that
    // method's own check and not ShouldRender's.
    m_Settings->GetBuiltinShaderSettings(GraphicsSettings::kLightHalo).m_Mode = 0;
    Render();
    EXPECT_TRUE(m_Device.GetDraws().empty());
    m_Settings->GetBuiltinShaderSettings(GraphicsSettings::kLightHalo).m_Mode = 1;
    // The halo is back as soon as the shader is, so the failed attempt is not remembered.
    Render();
    EXPECT_EQ(1u, m_Device.GetDraws().size());
}

TEST_F(HaloManagerTests, ALightsHaloFollowsItsReplacedTransformAndGoesWithTheLight)
{
    m_RenderSettings->SetHaloStrength(0.5f);
    GameObject& object = GameObjectUtility::CreateGameObject("Lamp", true, "Transform", "Light", nullptr);
    m_MadeIDs.push_back(object.GetInstanceID());
    Light& light = *static_cast<Light*>(object.FindComponentByExactType(Light::GetTypeStatic()));
    // The flag is written straight into the light's data, which makes no entry by itself; the
    // UpdateHalo call that follows does.
    const_cast<SharedLightData&>(light.GetLightData()).m_DrawHalo = true;
    light.UpdateHalo();
    // Handles start at 1, which leaves 0 to mean that the light has no entry.
    ASSERT_NE(0, light.GetHaloHandle());
    ASSERT_EQ(1u, Halos().GetEntries().size());
    EXPECT_EQ(object.GetTransformPtr(), Halos().GetEntries()[0].transform);
    // Range 10 at strength 0.5.
    EXPECT_FLOAT_EQ(5.0f, Halos().GetEntries()[0].size);

    Transform* replacement = static_cast<Transform*>(
        Object::CreateByType(Component::GetTypeStatic(), Transform::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    replacement->Reset();
    // Nothing calls UpdateHalo after this: the manager's watch on transform replacement has to
    // move the entry to the new transform.
    object.ReplaceTransformComponent(replacement);
    ASSERT_EQ(1u, Halos().GetEntries().size());
    EXPECT_EQ(replacement, Halos().GetEntries()[0].transform);
    // Moved after the replacement, so the drawn position can come from no other transform. The
    // centre lands at -30 + 1.665 = -28.335.
    replacement->SetPosition(Vector3f(0, 0, 30.0f));
    Render();
    ASSERT_EQ(1u, m_Device.GetDraws().size());
    ExpectNear(Vector3f(0, 0, -30.0f + 0.333f * 5.0f), Vertices(m_Device.GetDraws()[0])[0].position);

    light.SetEnabled(false);
    EXPECT_EQ(0, light.GetHaloHandle());
    EXPECT_TRUE(Halos().GetEntries().empty());
}

namespace
{
    // Draws nothing: what a render then draws comes from the camera's own steps.
    class NoSceneDrawing final : public CameraPerformRenderFunction
    {
    public:
        void operator()(Camera*, int, CullResults*) const override {}
    };
}

TEST_F(HaloManagerTests, ACameraRenderDrawsItsHalosInItsHaloAndFlareStepAfterTheScene)
{
    AddHalo(Vector3f(0, 0, 10.0f), 1.0f);
    // Culls and renders the camera once, then counts the draws shaped like a single halo: one
    // strip range of 21 vertices.
    const auto strips = [&](const CameraPerformRenderFunction& perform) {
        m_Device.ClearCalls();
        CullResults results;
        m_Camera->Cull(results);
        m_Camera->Render(results, GetDefaultPassContext(), nullptr, kRenderFlagSetupRenderTarget, perform, nullptr, nullptr);
        int count = 0;
        for (const NullGfxDevice::RecordedDraw& draw : m_Device.GetDraws())
            count += draw.ranges.size() == 1 && draw.ranges[0].topology == kPrimitiveTriangleStrip && draw.ranges[0].vertexCount == 21 ? 1 : 0;
        return count;
    };
    // The count is the same with and without scene drawing, so the halo comes from the camera's
    // own steps and the default function does not add a second one.
    EXPECT_EQ(1, strips(GetDefaultPerformRenderFunction()));
    EXPECT_EQ(1, strips(NoSceneDrawing()));
}

namespace
{
    // Renders both eyes, each with the camera's own view.
    class HaloTestVRDevice final : public IVRDevice
    {
    public:
        bool IsActive() const override { return true; }
        float GetEyeAspect(const Rectf&, int, int) const override { return 1.0f; }
        Matrix4x4f GetEyeViewMatrix(const Camera&, int) const override
        {
            // Flipping z turns a world depth of 10 into view z -10, as for a camera at the origin
            // looking down +z.
            Matrix4x4f view = Matrix4x4f::identity;
            view.Get(2, 2) = -1.0f;
            return view;
        }
    };
}

TEST_F(HaloManagerTests, InAStereoEyeLoopEachEyeDrawsTheHaloFacingTheCameraInWorldSpaceUnderItsOwnView)
{
    AddHalo(Vector3f(0, 0, 10.0f), 1.0f);
    HaloTestVRDevice vr;
    // The device lives on this test's stack, so it is taken out again right after the render.
    SetIVRDevice(&vr);
    m_Camera->SetTargetEye(3);
    m_Device.ClearCalls();
    const CameraDefaultPerformEyeRenderFunction eyes;
    m_Camera->StereoRender(kRenderFlagSetupRenderTarget, 0, &eyes);
    SetIVRDevice(nullptr);
    int strips = 0;
    for (const NullGfxDevice::RecordedDraw& draw : m_Device.GetDraws())
    {
        if (draw.ranges.size() != 1 || draw.ranges[0].topology != kPrimitiveTriangleStrip || draw.ranges[0].vertexCount != 21)
            continue;
        ++strips;
        // The centre pulled a third of the size towards the camera, the ring one size across
        // the view, at the halo's world depth.
        const std::vector<HaloVertex> strip = Vertices(draw);
        // World space keeps z positive: 10 - 0.333 = 9.667, where a camera-space strip would have
        // -9.667.
        ExpectNear(Vector3f(0, 0, 10.0f - 0.333f), strip[0].position);
        ExpectNear(Vector3f(-1.0f, 0, 10.0f), strip[2].position);
    }
    // One strip for each eye.
    EXPECT_EQ(2, strips);
}
