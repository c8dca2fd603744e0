// The sky cube of a skybox material on the OpenGL ES device (the host's driver): a six-pass
// material whose pass p paints its cube face in colour p is read back face by face, each face
// through the pass of the face table, and a one-pass material draws the whole sphere into every
// face.
#include "Runtime/Rendering/Environment/SkyboxProcessor.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Lights/Light.h"
#include "Runtime/Rendering/Lights/LightManager.h"
#include "Runtime/Rendering/Environment/RenderSettings.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Rendering/Environment/Skybox.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GLDraw/GLESRenderTextureFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
    // Used both as the fixture's size and as the cube's face size.
    constexpr int32_t kFace = 8;

    // Colour of pass p: red p / 8, green 1 - p / 8, blue 0.5.
    std::string SkyPass(int pass)
    {
        // Pass 2, for example, paints (0.25, 0.75, 0.5). The colour is constant over the face, so
        // a texel tells which pass drew it and nothing about geometry.
        const std::string r = std::to_string(pass / 8.0f), g = std::to_string(1.0f - pass / 8.0f);
        // The vertex shader sums the matrix columns by hand with w taken as 1. It reads the
        // view-projection matrix alone, so the world matrix has no influence on these draws.
        return "#ifdef VERTEX\n#version 300 es\n"
               "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
               "in highp vec4 in_POSITION0;\n"
               "void main() { gl_Position = hlslcc_mtx4x4trelm_MatrixVP[0] * in_POSITION0.x + hlslcc_mtx4x4trelm_MatrixVP[1] * in_POSITION0.y\n"
               "    + hlslcc_mtx4x4trelm_MatrixVP[2] * in_POSITION0.z + hlslcc_mtx4x4trelm_MatrixVP[3]; }\n#endif\n"
               "#ifdef FRAGMENT\n#version 300 es\nprecision highp float;\nlayout(location = 0) out highp vec4 SV_Target0;\n"
               "void main() { SV_Target0 = vec4("
            + r + ", " + g + ", 0.5, 1.0); }\n#endif\n";
    }

    class SkyboxProcessorGLESTests : public GLESRenderTextureFixture
    {
    protected:
        SkyboxProcessorGLESTests() : GLESRenderTextureFixture(kFace) {}
        void SetUp() override
        {
            GLESRenderTextureFixture::SetUp();
            // Skipping returns from SetUp before the settings exist, so m_Settings stays null. The
            // test body is then not run, but TearDown still is.
            if (m_Device == nullptr)
                GTEST_SKIP() << "no OpenGL ES device";
            m_Settings = CreateObjectFromCode<RenderSettings>();
            m_Objects.push_back(m_Settings);
            // Mode 0 selects the material branch, and an intensity of 1 leaves the read-back
            // colours unscaled.
            m_Settings->SetAmbientMode(0);
            m_Settings->SetAmbientIntensity(1.0f);
        }
        void TearDown() override
        {
            // The cached sky geometry is released ahead of the base teardown, while the fixture it
            // was built under is still set up.
            ReleaseSkyboxGeometry();
            GLESRenderTextureFixture::TearDown();
        }
        // The pass count picks the route under test: six passes are drawn face by face, any other
        // count as the sphere.
        Material* SkyMaterial(int passes)
        {
            std::vector<std::string> code;
            for (int p = 0; p < passes; ++p)
                code.push_back(SkyPass(p));
            Shader* shader = MakeShaderObject("Test/Sky", code);
            Material* material = Material::CreateMaterial(*shader, 61);
            m_Objects.push_back(material);
            return material;
        }
        // The centre texel of a face, RGB.
        static Vector3f Centre(const std::vector<float>& cube, int face)
        {
            // Texel (4, 4) of a face is number 36 of its 64, so for face 1 the offset is (64 + 36)
            // * 4 = 400 floats.
            const float* t = cube.data() + (size_t(face) * kFace * kFace + size_t(kFace / 2) * kFace + kFace / 2) * 4;
            return Vector3f(t[0], t[1], t[2]);
        }

        RenderSettings* m_Settings = nullptr;
    };
}

TEST_F(SkyboxProcessorGLESTests, ASixPassSkyboxDrawsEachFaceThroughItsPass)
{
    m_Settings->SetSkyboxMaterial(SkyMaterial(6));
    // No converted colour or alpha is negative, so a texel left at -1 shows up as unwritten.
    std::vector<float> cube(6 * kFace * kFace * 4, -1.0f);
    TestLogCapture log;
    ASSERT_TRUE(ProcessSkybox(*m_Settings, kFace, cube.data()));
    EXPECT_TRUE(log.Errors().empty());
    // The table is written out again rather than shared, so a change to the processor's own table
    // fails here. Face 0 expects pass 2: red 63.75 rounds to byte 64, green 191.25 to 191.
    const int passOfFace[6] = {2, 3, 4, 5, 0, 1};
    for (int face = 0; face < 6; ++face)
    {
        // An 8-bit target in gamma colour space: each channel's byte made linear.
        const float bytes[3] = {std::round(passOfFace[face] / 8.0f * 255.0f), std::round((1.0f - passOfFace[face] / 8.0f) * 255.0f), std::round(0.5f * 255.0f)};
        const Vector3f centre = Centre(cube, face);
        const float got[3] = {centre.x, centre.y, centre.z};
        // Blue is exactly 127.5 before rounding, so a driver may store 127 or 128. Once linear
        // these differ by about 0.0036, which the tolerance covers.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(GammaToLinearSpace(bytes[c] / 255.0f), got[c], 5e-3f) << "face " << face << " channel " << c;
        EXPECT_EQ(1.0f, cube[(size_t(face) * kFace * kFace) * 4 + 3]) << "alpha";
    }
}

TEST_F(SkyboxProcessorGLESTests, AnyOtherSkyDrawsItsWholeSphereIntoEveryFaceScaledByTheIntensity)
{
    m_Settings->SetSkyboxMaterial(SkyMaterial(1));
    // The intensity scales the gamma value before it is made linear: green 1 becomes
    // GammaToLinearSpace(0.5), about 0.214, and blue 128 / 255 becomes about 0.051. Red stays 0,
    // hence its tighter tolerance.
    m_Settings->SetAmbientIntensity(0.5f);
    std::vector<float> cube(6 * kFace * kFace * 4, -1.0f);
    ASSERT_TRUE(ProcessSkybox(*m_Settings, kFace, cube.data()));
    for (int face = 0; face < 6; ++face)
    {
        const Vector3f centre = Centre(cube, face);
        EXPECT_NEAR(0.0f, centre.x, 1e-6f) << face;
        EXPECT_NEAR(GammaToLinearSpace(0.5f * 1.0f), centre.y, 5e-3f) << face;
        EXPECT_NEAR(GammaToLinearSpace(0.5f * 128.0f / 255.0f), centre.z, 5e-3f) << face;
    }
}

// Realtime GI asks for its sky every frame while the sun is outside a hierarchy: the failure is
// reported once a run of failures, and again after a sky rendered.
TEST_F(SkyboxProcessorGLESTests, ASunOutsideAHierarchyIsReportedOnceUntilASkyRenders)
{
    m_Settings->SetSkyboxMaterial(SkyMaterial(1));
    GameObject& sunObject = GameObjectUtility::CreateGameObject("Sun", true, "Transform", "Light", nullptr);
    Light& sun = *static_cast<Light*>(sunObject.FindComponentByExactType(Light::GetTypeStatic()));
    sun.GetWritableLightData().m_Type = kLightDirectional;
    // The light's type is set before these two calls, and the assertion below checks that the
    // settings now find this light as their sun. Without it the failing path would not be reached.
    sun.Precompute();
    GetLightManager().UpdateChangedLights();
    ASSERT_EQ(&sun, m_Settings->GetSun());
    Transform& transform = *sunObject.GetTransformPtr();
    std::vector<float> cube(6 * kFace * kFace * 4, -1.0f);
    TestLogCapture log;
    const std::string message = "Transform hierarchy isn't initialized yet, ProcessSkybox will not render the skybox.";
    // With the hierarchy gone, SetSunBuiltins returns false before anything is drawn.
    transform.ReleaseHierarchy();
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_FALSE(ProcessSkybox(*m_Settings, kFace, cube.data())) << frame;
    // Three failures give one message. The reporting flag outlives a single test, so this count
    // needs it to be clear on entry.
    EXPECT_EQ(std::vector<std::string>{message}, log.Errors());
    transform.BuildHierarchy();
    // This successful call clears the flag, which lets the next run of failures log again.
    EXPECT_TRUE(ProcessSkybox(*m_Settings, kFace, cube.data()));
    transform.ReleaseHierarchy();
    EXPECT_FALSE(ProcessSkybox(*m_Settings, kFace, cube.data()));
    EXPECT_FALSE(ProcessSkybox(*m_Settings, kFace, cube.data()));
    // Five failing calls in two runs have given two messages.
    EXPECT_EQ((std::vector<std::string>{message, message}), log.Errors());
    // The hierarchy is put back before the object is destroyed.
    transform.BuildHierarchy();
    GameObjectUtility::DestroyObjectFully(&sunObject);
}
