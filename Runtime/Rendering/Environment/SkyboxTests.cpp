// The skybox on the recording device: the cube's faces in pass order and the sphere's vertices
// (count from an independent reference, unit length, rebuilt the same), which geometry a
// material draws and with which passes, the infinite-far projections, the sky's light set-up
// and the camera's skybox step.
#include "Runtime/Rendering/Environment/Skybox.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Probes/CubemapFiltering.h"
#include "Runtime/Rendering/Culling/CullingTestSupport.h"
#include "Runtime/Rendering/Lights/Light.h"
#include "Runtime/Rendering/Lights/LightManager.h"
#include "Runtime/Rendering/Environment/RenderSettings.h"
#include "Runtime/Rendering/Loops/RenderTestFixture.h"
#include "Runtime/Rendering/Cameras/RenderingEvents.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SubShader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    // Gives each test its own render settings, installed as the active ones for the fixture's
    // lifetime, with helpers to build sky materials and to list what was drawn.
    class SkyboxTests : public RenderTestFixture
    {
    protected:
        SkyboxTests()
        {
            // The settings already in the slot are remembered so that the destructor can put them
            // back.
            m_PreviousSettings = static_cast<RenderSettings*>(GetManagerFromContext(ManagerContext::kRenderSettings));
            m_Settings = CreateObjectFromCode<RenderSettings>();
            SetManagerBySlot(ManagerContext::kRenderSettings, m_Settings);
        }
        ~SkyboxTests() override
        {
            // The slot gets its former settings back before the test's own are destroyed, so it
            // never points at a dead object.
            ReleaseSkyboxGeometry();
            SetManagerBySlot(ManagerContext::kRenderSettings, m_PreviousSettings);
            Object::DestroyObject(m_Settings);
        }

        Material& SkyMaterial(size_t passes, const char* geometryTag = nullptr)
        {
            Shader& shader = MakeShader(std::vector<const char*>(passes, ""));
            if (geometryTag != nullptr)
            {
                SubShader& subShader = *shader.GetShaderImpl()->subShaders[0];
                // The tag goes straight into the first subshader as a pair of ids, name first and
                // value second. With the sphere value it makes a six-pass material draw the
                // sphere.
                subShader.tags.push_back({ ShaderTags::FindTagID(kSkyboxGeometryTag), ShaderTags::FindTagID(geometryTag) });
            }
            return MakeMaterial(shader);
        }

        // First vertex and count of every draw since the last ClearCalls.
        std::vector<std::pair<uint32_t, uint32_t>> DrawnRanges() const
        {
            std::vector<std::pair<uint32_t, uint32_t>> out;
            // Only the first range of each draw is noted, which is enough for draws that consist
            // of one range.
            for (const auto& draw : m_Device.GetDraws())
                out.push_back({ draw.ranges[0].firstVertex, draw.ranges[0].vertexCount });
            return out;
        }

        RenderSettings* m_PreviousSettings = nullptr;
        RenderSettings* m_Settings = nullptr;
    };

    // An active VR device with a per-eye projection of its own and a settable skybox flag.
    class SkyVRDevice final : public IVRDevice
    {
    public:
        bool IsActive() const override { return true; }
        Matrix4x4f GetEyeProjectionMatrix(const Camera& camera, int eye) const override
        {
            // The camera arrives const but GetProjectionMatrix is called on a non-const one, hence
            // the cast. The change below is made to a local copy, not to the camera.
            Matrix4x4f m = const_cast<Camera&>(camera).GetProjectionMatrix();
            // The opposite signs make the two eyes' matrices differ, so a test can tell which eye
            // a recorded projection came from. The view matrices do the same with 0.03.
            m.Get(0, 2) = eye == 0 ? 0.1f : -0.1f;
            return m;
        }
        Matrix4x4f GetEyeViewMatrix(const Camera&, int eye) const override
        {
            Matrix4x4f m = Matrix4x4f::identity;
            m.Get(0, 3) = eye == 0 ? 0.03f : -0.03f;
            return m;
        }
        // The stereo test switches this result through skyboxFlag to choose between the two ways
        // of placing the sky.
        bool IsCapabilityDClear() const override { return skyboxFlag; }
        bool skyboxFlag = false;
    };

    // An empty per-eye callback: it lets StereoRender go through its eye loop without drawing
    // anything for an eye.
    class NoEyes final : public CameraPerformEyeFunction
    {
    public:
        void operator()(Camera*, CullResults*, uint32_t) const override {}
    };

    // Mirrors one vertex of the sphere buffer: 12 bytes of position, 4 of colour and 12 of texture
    // coordinates, 28 in all without padding, so a vertex can be copied in whole.
    struct SphereVertex
    {
        float position[3];
        uint32_t color;
        float uvw[3];
    };
}

TEST_F(SkyboxTests, TheCubeHoldsSixFacesInPassOrder)
{
    GfxBuffer* buffer = GetSixSidedSkyboxVertexBuffer();
    ASSERT_NE(nullptr, buffer);
    // Six faces of two triangles make 36 vertices, each with 12 bytes of position, 4 of colour and
    // 8 of texture coordinates.
    EXPECT_EQ(36u * 24u, buffer->GetSize());
    EXPECT_EQ(buffer, GetSixSidedSkyboxVertexBuffer()) << "built once";
    const uint8_t* bytes = m_Device.GetBufferData(buffer);
    // Face i lies on the plane axis[i] = sign[i] (+z, -z, +x, -x, +y, -y).
    const int axis[6] = { 2, 2, 0, 0, 1, 1 };
    // This order explains the processor's face table: its first cube face is +X and takes pass 2,
    // and face 2 here is the one on the +x plane.
    const float sign[6] = { 1, -1, 1, -1, 1, -1 };
    // The (u, v) of the six vertices: A(0,1), B(1,1), C(1,0), A(0,1), C(1,0), D(0,0).
    const float uv[6][2] = { { 0, 1 }, { 1, 1 }, { 1, 0 }, { 0, 1 }, { 1, 0 }, { 0, 0 } };
    for (int face = 0; face < 6; ++face)
        for (int i = 0; i < 6; ++i)
        {
            float position[3], texcoord[2];
            uint32_t color;
            // The faces follow one another without gaps: vertex 3 of face 2 is number 15 and
            // starts at byte 360.
            const uint8_t* vertex = bytes + size_t(face * 6 + i) * 24;
            std::memcpy(position, vertex, 12);
            std::memcpy(&color, vertex + 12, 4);
            std::memcpy(texcoord, vertex + 16, 8);
            // This fixes the plane of the face but not where the corner lies on it; two corners of
            // face 0 are checked for that after the loop.
            EXPECT_EQ(sign[face], position[axis[face]]) << face;
            EXPECT_EQ(0xFFFFFFFFu, color);
            EXPECT_EQ(uv[i][0], texcoord[0]) << face << " " << i;
            EXPECT_EQ(uv[i][1], texcoord[1]) << face << " " << i;
        }
    // Face 0's first corner A is (-1, 1, 1) and its D (-1, -1, 1).
    float a[3], d[3];
    std::memcpy(a, bytes, 12);
    // D is the last of the six vertices, so it has index 5.
    std::memcpy(d, bytes + 5 * 24, 12);
    EXPECT_EQ(-1.0f, a[0]);
    EXPECT_EQ(1.0f, a[1]);
    EXPECT_EQ(-1.0f, d[0]);
    EXPECT_EQ(-1.0f, d[1]);
}

TEST_F(SkyboxTests, TheSphereIsRefinedTowardsTheHorizonTheSameOnEveryBuild)
{
    GfxBuffer* buffer = GetSkyboxSphereVertexBuffer();
    ASSERT_NE(nullptr, buffer);
    // An independent Python reference of the construction gives 512 triangles after the three
    // subdivisions, 960 after the first horizon step and 1680 after the second.
    ASSERT_EQ(1680u * 3u, GetSkyboxSphereVertexCount());
    // 1680 triangles give 5040 vertices of 28 bytes, 141120 bytes in all.
    ASSERT_EQ(GetSkyboxSphereVertexCount() * 28u, buffer->GetSize());
    const uint8_t* bytes = m_Device.GetBufferData(buffer);
    // The bytes are copied because the buffer is released further down, before the comparison with
    // the rebuilt one.
    std::vector<uint8_t> first(bytes, bytes + buffer->GetSize());
    size_t nearHorizon = 0;
    for (uint32_t v = 0; v < GetSkyboxSphereVertexCount(); ++v)
    {
        SphereVertex vertex;
        std::memcpy(&vertex, bytes + size_t(v) * 28, 28);
        const Vector3f p(vertex.position[0], vertex.position[1], vertex.position[2]);
        ASSERT_NEAR(1.0f, Magnitude(p), 1e-5f) << v;
        ASSERT_EQ(0, std::memcmp(vertex.position, vertex.uvw, 12)) << "texture coordinates are the position";
        ASSERT_EQ(0xFFFFFFFFu, vertex.color);
        nearHorizon += std::fabs(p.y) <= 0.25f ? 1 : 0;
    }
    // The band with |y| up to 0.25 covers a quarter of a unit sphere's area, so evenly spread
    // vertices would put about a quarter of them there. More than a third shows the refinement.
    EXPECT_GT(nearHorizon, GetSkyboxSphereVertexCount() / 3) << "most vertices sit near the horizon";

    ReleaseSkyboxGeometry();
    // The count belongs to the built geometry: it is 0 after a release until the buffer is asked
    // for again.
    EXPECT_EQ(0u, GetSkyboxSphereVertexCount());
    buffer = GetSkyboxSphereVertexBuffer();
    ASSERT_NE(nullptr, buffer);
    ASSERT_EQ(first.size(), buffer->GetSize());
    EXPECT_EQ(0, std::memcmp(first.data(), m_Device.GetBufferData(buffer), first.size())) << "a rebuild gives the same bytes";
    EXPECT_EQ(kSkyboxChannelMask, GetSkyboxSphereVertexFormat()->GetChannelMask());
}

TEST_F(SkyboxTests, SixPassesDrawFaceIWithPassIAnythingElseTheSphere)
{
    Camera& camera = MakeCamera("Sky");
    {
        // Face 2's pass cannot be applied: only its face is missing.
        Material& material = SkyMaterial(6);
        // Changing the kind of this one pass makes it fail to apply while the other five stay
        // usable.
        material.GetShader()->GetShaderImpl()->subShaders[0]->passes[2]->kind = kPassUse;
        m_Device.ClearCalls();
        RenderSkyboxMaterial(&material, camera);
        // Face i starts at vertex 6 * i, so the missing range is the one starting at 12. The later
        // faces keep their own ranges and do not move up.
        const std::vector<std::pair<uint32_t, uint32_t>> faces = { { 0, 6 }, { 6, 6 }, { 18, 6 }, { 24, 6 }, { 30, 6 } };
        EXPECT_EQ(faces, DrawnRanges());
    }
    // The count is 0 when the sphere has not been built yet, and then the known 1680 * 3 = 5040 is
    // used instead.
    const uint32_t sphere = GetSkyboxSphereVertexCount() != 0 ? GetSkyboxSphereVertexCount() : 5040u;
    const struct
    {
        size_t passes;
        const char* tag;
        // The sphere is drawn once for each pass. Five and seven passes sit on both sides of the
        // special count, and the last case has six passes but asks for the sphere by tag.
        size_t draws;
    } cases[] = { { 1, nullptr, 1 }, { 5, nullptr, 5 }, { 7, nullptr, 7 }, { 6, kSkyboxGeometrySphere, 6 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.passes);
        Material& material = SkyMaterial(c.passes, c.tag);
        m_Device.ClearCalls();
        RenderSkyboxMaterial(&material, camera);
        const auto ranges = DrawnRanges();
        ASSERT_EQ(c.draws, ranges.size());
        // Each draw must cover the whole sphere from vertex 0, whatever the pass.
        for (const auto& range : ranges)
            EXPECT_EQ(std::make_pair(0u, sphere), range);
    }
    // The sphere leaves out grab passes and passes of a light mode the engine never runs.
    Material& mixed = SkyMaterial(3);
    // Of the three passes only pass 0 is left as an ordinary one, so a single draw is expected.
    ShaderImpl& impl = *mixed.GetShader()->GetShaderImpl();
    impl.subShaders[0]->passes[1]->kind = kPassGrab;
    impl.subShaders[0]->passes[2]->lightModeIndex = kLightModeNeverExecuted;
    m_Device.ClearCalls();
    // The statistic is a running total, so the value before the draw is kept and the check is on
    // the difference.
    const uint64_t setPasses = m_Device.GetFrameStats().setPassCalls;
    RenderSkyboxMaterial(&mixed, camera);
    EXPECT_EQ(1u, DrawnRanges().size());
    EXPECT_EQ(setPasses + 1, m_Device.GetFrameStats().setPassCalls) << "skipped passes are not applied";

    m_Device.ClearCalls();
    RenderSkyboxMaterial(nullptr, camera);
    EXPECT_TRUE(m_Device.GetDraws().empty());
}

TEST_F(SkyboxTests, TheProjectionsFarPlaneIsAtInfinity)
{
    Camera& camera = MakeCamera("Sky");
    // The near distance expected below, 0.005, is a hundredth of this one.
    camera.SetNear(0.5f);
    for (bool orthographic : { false, true })
    {
        SCOPED_TRACE(orthographic);
        camera.SetOrthographic(orthographic);
        Matrix4x4f projection;
        GetSkyboxInfiniteProjection(camera, projection);
        // As the far plane goes to infinity the depth terms tend to -1 and -2 * zNear. The small
        // epsilon pulls the limit slightly under 1, so that rounding does not push distant points
        // onto the far plane.
        const float epsilon = 1e-6f, zNear = 0.005f;
        EXPECT_EQ(epsilon - 1.0f, projection.Get(2, 2));
        EXPECT_EQ(-1.0f, projection.Get(3, 2));
        EXPECT_EQ(zNear * (epsilon - 2.0f), projection.Get(2, 3));
        Matrix4x4f plain;
        // The x and y rows are compared with a projection that has no infinite far plane: the
        // identity for an orthographic camera, the camera's own skybox projection otherwise.
        if (orthographic)
            plain.SetIdentity();
        else
            camera.GetSkyboxProjectionMatrix(zNear, plain);
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 4; ++column)
                EXPECT_EQ(plain.Get(row, column), projection.Get(row, column)) << row << column;
        // Points ever further along the view axis stay inside the clip range.
        for (float distance : { 10.0f, 1e4f, 1e8f })
        {
            // The view looks down -z, so a point ahead has a negative z. At distance 10 the result
            // is about 1 - 0.000001 - 0.001 = 0.998999, and it rises towards 0.999999 with
            // distance.
            const float z = -distance;
            const float clipZ = projection.Get(2, 2) * z + projection.Get(2, 3);
            const float clipW = projection.Get(3, 2) * z + projection.Get(3, 3);
            EXPECT_LT(clipZ / clipW, 1.0f) << distance;
        }
    }
    // The device's matrices are back after the draw.
    Material& material = SkyMaterial(1);
    // Both matrices are copied, because the getters return references that would show the device's
    // later values and make the comparison meaningless.
    const Matrix4x4f world = m_Device.GetWorldMatrix();
    const Matrix4x4f projection = m_Device.GetProjectionMatrix();
    RenderSkyboxMaterial(&material, camera);
    EXPECT_EQ(0, std::memcmp(&world, &m_Device.GetWorldMatrix(), sizeof(world)));
    EXPECT_EQ(0, std::memcmp(&projection, &m_Device.GetProjectionMatrix(), sizeof(projection)));
}

TEST_F(SkyboxTests, TheSkyIsLitByTheSunAloneWithoutProbes)
{
    Camera& camera = MakeCamera("Sky");
    const int position = BuiltinVectorParamIndex("_WorldSpaceLightPos0");
    const int color = BuiltinVectorParamIndex("_LightColor0");
    const int sh = BuiltinVectorParamIndex("trelm_SHAr");
    // The vectors and the keyword start out set, so the zeros and the disabled keyword found
    // afterwards must come from the set-up call.
    m_Device.SetBuiltinVector(sh, Vector4f(1, 2, 3, 4));
    m_Device.SetBuiltinVector(color, Vector4f(1, 1, 1, 1));
    GetDefaultPassContext().m_Keywords.Enable(16);
    SetupSkyboxLighting(camera, m_Device);
    // Bound by reference, so the later checks in this test read what the latest set-up call wrote.
    const auto& vectors = m_Device.GetBuiltinState().vectors;
    EXPECT_EQ(0.0f, vectors[position].x);
    EXPECT_EQ(0.0f, vectors[position].y);
    EXPECT_EQ(-1.0f, vectors[position].z) << "no sun: (0, 0, -1)";
    EXPECT_EQ(0.0f, vectors[position].w);
    EXPECT_EQ(0.0f, vectors[color].x);
    EXPECT_EQ(0.0f, vectors[color].w) << "no sun: no colour";
    // Seven consecutive vectors starting at this index must have been cleared, not just the one
    // filled above.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(0.0f, vectors[sh + i].x) << i;
    EXPECT_FALSE(GetDefaultPassContext().m_Keywords.IsEnabled(16)) << "the probe keyword is off";

    // The brightest directional light of the camera's scene: (0, 0, -1) turned by its rotation
    // (here 90 degrees about x: straight up) and its final colour.
    GameObject& sunObject = GameObjectUtility::CreateGameObject("Sun", true, "Transform", "Light", nullptr);
    Light& sun = *static_cast<Light*>(sunObject.FindComponentByExactType(Light::GetTypeStatic()));
    // The quaternion holds sin 45 and cos 45 degrees, a quarter turn about x, which takes (0, 0,
    // -1) to (0, 1, 0).
    sunObject.GetTransformPtr()->SetLocalRotation(Quaternionf(0.70710677f, 0.0f, 0.0f, 0.70710677f));
    SharedLightData& data = sun.GetWritableLightData();
    data.m_Type = kLightDirectional;
    data.m_Color = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f);
    data.m_Intensity = 0.5f;
    // The type, colour and intensity are written first, so that these two calls work from the
    // finished light data before the sky's lighting is set up again.
    sun.Precompute();
    GetLightManager().UpdateChangedLights();
    SetupSkyboxLighting(camera, m_Device);
    EXPECT_NEAR(0.0f, vectors[position].x, 1e-6f);
    EXPECT_NEAR(1.0f, vectors[position].y, 1e-6f);
    EXPECT_NEAR(0.0f, vectors[position].z, 1e-6f);
    EXPECT_EQ(0.0f, vectors[position].w);
    const ColorRGBAf& final = sun.GetLightData().m_FinalColor;
    // Guards the comparisons below, which would also hold if both sides were black.
    EXPECT_GT(final.r, 0.0f);
    EXPECT_EQ(final.r, vectors[color].x);
    EXPECT_EQ(final.g, vectors[color].y);
    EXPECT_EQ(final.b, vectors[color].z);

    // During a reflection-probe capture the sun keeps its direction but gives no light.
    {
        // The capture lasts as long as this object, so it ends at the closing brace of the block.
        const ReflectionProbeCaptureScope capturing;
        SetupSkyboxLighting(camera, m_Device);
        EXPECT_NEAR(1.0f, vectors[position].y, 1e-6f);
        for (float channel : { vectors[color].x, vectors[color].y, vectors[color].z, vectors[color].w })
            EXPECT_EQ(0.0f, channel);
    }
    // The set-up has to run again: ending the capture does not by itself rewrite the device's
    // vectors.
    SetupSkyboxLighting(camera, m_Device);
    EXPECT_EQ(final.r, vectors[color].x) << "lit again once the capture ended";
    GameObjectUtility::DestroyObjectFully(&sunObject);
}

TEST_F(SkyboxTests, TheCamerasSkyboxStepDrawsOnlyWithClearFlags1AndAMaterial)
{
    Camera& camera = MakeCamera("Sky");
    Material& material = SkyMaterial(6);
    camera.SetClearFlags(1);
    m_Device.ClearCalls();
    camera.RenderSkybox();
    // The clear flags already allow a sky here, so the missing material alone accounts for the
    // empty list.
    EXPECT_TRUE(m_Device.GetDraws().empty()) << "no skybox material";
    m_Settings->SetSkyboxMaterial(&material);
    // Now the material is present and the flags are wrong, which tests the other condition by
    // itself.
    for (uint32_t flags : { 2u, 3u, 4u })
    {
        camera.SetClearFlags(flags);
        camera.RenderSkybox();
        EXPECT_TRUE(m_Device.GetDraws().empty()) << flags;
    }
    camera.SetClearFlags(1);
    camera.RenderSkybox();
    // Nothing has been cleared since the start, so the six draws, one for each pass, all come from
    // this last call.
    EXPECT_EQ(6u, m_Device.GetDraws().size());
    const auto& calls = m_Device.Calls();
    // The step ran five times in this test but the event appears once, so the calls that draw
    // nothing do not open it.
    EXPECT_EQ(1, std::count(calls.begin(), calls.end(), "BeginProfileEvent Camera.RenderSkybox"));
}

// A stereo camera: with the device's skybox flag clear the sky's cube stays inside the far plane
// under the eyes' own projections; with it set the sky goes far out under the infinite-far
// projection. A device drawing both eyes in one pass gets each eye's infinite-far projection.
TEST_F(SkyboxTests, StereoSkiesKeepInsideTheFarPlaneOrTakeEachEyesInfiniteProjection)
{
    SkyVRDevice vr;
    // The global pointer refers to a local object, so it is set back to null before the test ends.
    SetIVRDevice(&vr);
    Camera& camera = MakeCamera("Eyes", Vector3f(1.0f, 2.0f, 3.0f));
    camera.SetTargetEye(3);
    camera.SetNear(0.5f);
    camera.SetFar(200.0f);
    ASSERT_TRUE(camera.GetStereoEnabled());
    Material& material = SkyMaterial(1);
    // Kept to show that, with the flag clear, the draw uses whatever projection the device already
    // had.
    const Matrix4x4f before = m_Device.GetProjectionMatrix();
    for (bool flag : { false, true })
    {
        SCOPED_TRACE(flag);
        vr.skyboxFlag = flag;
        m_Device.ClearCalls();
        // This list, which stores the matrices of each draw, is emptied separately from the call
        // record.
        m_Device.draws.clear();
        RenderSkyboxMaterial(&material, camera);
        ASSERT_EQ(1u, m_Device.draws.size());
        const RenderTestDevice::Draw& draw = m_Device.draws[0];
        // A cube's corner is sqrt(3) times as far away as its half side, and 0.57735026 is 1 /
        // sqrt(3). The corners therefore end at 200 * 0.99 = 198, just inside the far plane at
        // 200. A scale of 2000 would lie beyond it, which is why that case needs the infinite
        // projection.
        const float scale = flag ? 2000.0f : 200.0f * 0.99f * 0.57735026f;
        EXPECT_FLOAT_EQ(scale, draw.worldMatrix.Get(0, 0));
        EXPECT_FLOAT_EQ(scale, draw.worldMatrix.Get(2, 2));
        // The sky is centred on the camera, so moving the camera does not bring it closer to any
        // side.
        EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), draw.worldMatrix.GetPosition());
        if (flag)
            EXPECT_EQ(-1.0f, draw.projection.Get(3, 2));
        else
            EXPECT_EQ(0, std::memcmp(&before, &draw.projection, sizeof(before))) << "the projection is left alone";
    }

    // Both eyes in one pass: the eyes' projections (the camera holds them after an eye loop)
    // with the far plane at infinity, and their views; the stereo matrices saved around it.
    CullingTestJobQueue jobs { 1 };
    NoEyes noEyes;
    // The loop runs only for its effect on the camera, which holds both eyes' matrices afterwards;
    // the callback draws nothing.
    camera.StereoRender(kRenderFlagSetupRenderTarget, 0, &noEyes);
    m_Device.InitializeStereo(nullptr);
    m_Device.SetStereoMode(2);
    // The counters are reset after the stereo set-up, so they count just the saves and restores
    // around the sky draw.
    m_Device.stereoPushes = m_Device.stereoPops = 0;
    m_Device.draws.clear();
    RenderSkyboxMaterial(&material, camera);
    // One draw covers both eyes, and it carries a projection and a view for each.
    ASSERT_EQ(1u, m_Device.draws.size());
    const float epsilon = 1e-6f, zNear = 0.005f;
    for (int eye = 0; eye < 2; ++eye)
    {
        SCOPED_TRACE(eye);
        const Matrix4x4f& projection = m_Device.draws[0].stereoProjections[eye];
        // The 0.1 comes from the test device's eye projection: the x and y terms are kept while
        // the depth terms below are replaced.
        EXPECT_EQ(eye == 0 ? 0.1f : -0.1f, projection.Get(0, 2)) << "the eye's own projection";
        EXPECT_EQ(epsilon - 1.0f, projection.Get(2, 2));
        EXPECT_EQ(-1.0f, projection.Get(3, 2));
        EXPECT_EQ(zNear * (epsilon - 2.0f), projection.Get(2, 3));
        EXPECT_EQ(eye == 0 ? 0.03f : -0.03f, m_Device.draws[0].stereoViews[eye].Get(0, 3));
    }
    // skyboxFlag is still true from the last round of the loop, so the far-out scale applies here
    // as well.
    EXPECT_FLOAT_EQ(2000.0f, m_Device.draws[0].worldMatrix.Get(0, 0));
    // One save and one restore: the draw leaves the stereo matrices as it found them.
    EXPECT_EQ(1, m_Device.stereoPushes);
    EXPECT_EQ(1, m_Device.stereoPops);
    // The stereo mode and the VR device are both reset, because the device object goes out of
    // scope here.
    m_Device.SetStereoMode(0);
    SetIVRDevice(nullptr);
}
