// Light utilities: the per-light shader constants of every light type against values worked out
// here, in both colour spaces.
#include "Runtime/Camera/LightUtil.h"

#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Graphics/Format/TextureFormatHooks.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Quaternion.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

// Names of their own: the file may share a batch with other tests' helpers.
namespace
{
    // The hook is a plain function pointer with no context, so the colour space it reports has to
    // live at file scope. The constructor sets it back to gamma, so one test's change doesn't
    // reach the next.
    ColorSpace s_LightUtilColorSpace = ColorSpace::Gamma;
    ColorSpace LightUtilColorSpace() { return s_LightUtilColorSpace; }

    class LightUtilTests : public CameraTestFixture
    {
    protected:
        // Installs the colour space hook before the light exists, so whatever the light computes
        // from then on sees this file's colour space.
        LightUtilTests()
        {
            TextureFormatHooks hooks;
            hooks.activeColorSpace = &LightUtilColorSpace;
            SetTextureFormatHooks(hooks);
            s_LightUtilColorSpace = ColorSpace::Gamma;
            m_Light = SharedLightData::Create(kMemDefault);
            // Rotated a quarter turn about y: forward is +x; at (1, 2, 3).
            Matrix4x4f localToWorld;
            // 0.70710677 is the sine and cosine of 45 degrees, half of the quarter turn, as a
            // quaternion needs. The matrix's z column becomes (1, 0, 0), the direction that the
            // cases expect.
            localToWorld.SetTR(Vector3f(1.0f, 2.0f, 3.0f), Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f));
            Matrix4x4f worldToLocal;
            Matrix4x4f::Invert_Affine(localToWorld, worldToLocal);
            m_Light->SetTransform(localToWorld, worldToLocal);
        }
        // Drops the fixture's reference to the light and puts default hooks back, so that tests
        // run later in the same process don't call this file's function.
        ~LightUtilTests() override
        {
            m_Light->Release();
            SetTextureFormatHooks(TextureFormatHooks());
        }
        SharedLightData* m_Light;
    };

    void ExpectLightVector(const Vector4f& expected, const Vector4f& actual, const char* what)
    {
        EXPECT_NEAR(expected.x, actual.x, 1e-6f) << what;
        EXPECT_NEAR(expected.y, actual.y, 1e-6f) << what;
        EXPECT_NEAR(expected.z, actual.z, 1e-6f) << what;
        EXPECT_NEAR(expected.w, actual.w, 1e-6f) << what;
    }
}

// Takes one light through all five types without resetting its constants. The order of the cases
// matters: rectangle and disc expect the position, direction and attenuation that the point case
// wrote just before them.
TEST_F(LightUtilTests, ShaderConstantsOfEveryLightType)
{
    struct Case
    {
        const char* what;
        int type;
        Vector4f position, spotDirection;
        float range, attenuation, spotAngle;
    };
    // Area lights set only the spot angle: the rest is what the point light left.
    const Case cases[] = {
        { "spot", kLightSpot, { 1, 2, 3, 1 }, { 1, 0, 0, 0 }, 10.0f, 0.25f, 40.0f },
        { "directional", kLightDirectional, { 1, 0, 0, 0 }, { 1, 0, 0, 0 }, 10.0f, 0.0f, -1.0f },
        { "point", kLightPoint, { 1, 2, 3, 1 }, { 1, 0, 0, 0 }, 10.0f, 0.25f, -1.0f },
        { "rectangle", kLightRectangle, { 1, 2, 3, 1 }, { 1, 0, 0, 0 }, 10.0f + 2.5f, 0.25f, -1.0f },
        { "disc", kLightDisc, { 1, 2, 3, 1 }, { 1, 0, 0, 0 }, 10.0f + 1.5f, 0.25f, -1.0f },
    };
    // Set for every case, so the -1 expected of the other types shows that their branches
    // overwrite the angle and don't copy it.
    m_Light->m_SpotAngle = 40.0f;
    // The 2.5 added to the rectangle's expected range is half the diagonal of 3 by 4, and the
    // disc's 1.5 is half of 3.
    m_Light->m_AreaSize = Vector2f(3.0f, 4.0f);
    for (const Case& c : cases)
    {
        m_Light->m_Type = c.type;
        m_Light->Precalc(false);
        const LightShaderConstants& constants = m_Light->m_ShaderConstants;
        EXPECT_EQ(c.type, constants.lightType) << c.what;
        ExpectLightVector(c.position, constants.position, c.what);
        ExpectLightVector(c.spotDirection, constants.spotDirection, c.what);
        EXPECT_FLOAT_EQ(c.range, constants.range) << c.what;
        EXPECT_FLOAT_EQ(c.attenuation, constants.quadraticAttenuation) << c.what;
        EXPECT_EQ(c.spotAngle, constants.spotAngle) << c.what;
    }
}

TEST_F(LightUtilTests, TheConstantColourIsTheFinalColourInTheActiveSpace)
{
    m_Light->m_Color = ColorRGBAf(0.5f, 0.25f, 1.0f, 0.5f);
    m_Light->m_Intensity = 2.0f;
    m_Light->Precalc(true);
    // A copy, because the second Precalc writes the light again. Both halves compare with this one
    // value, so the final colour itself must not depend on the active space.
    const ColorRGBAf final = m_Light->m_FinalColor;
    ExpectLightVector(Vector4f(LinearToGammaSpace(final.r), LinearToGammaSpace(final.g), LinearToGammaSpace(final.b), final.a),
                 m_Light->m_ShaderConstants.color, "gamma");
    // Changing the space alone leaves the stored constants as they were; the Precalc that follows
    // rewrites them.
    s_LightUtilColorSpace = ColorSpace::Linear;
    m_Light->Precalc(true);
    ExpectLightVector(Vector4f(final.r, final.g, final.b, final.a), m_Light->m_ShaderConstants.color, "linear");
}

TEST_F(LightUtilTests, AnUnsupportedTypeIsLoggedAndChangesNothingTypeSpecific)
{
    m_Light->m_OwnerInstanceID = 314;
    m_Light->m_Type = kLightSpot;
    m_Light->Precalc(false);
    // Copied by value, since the call below writes into the same record.
    const LightShaderConstants before = m_Light->m_ShaderConstants;
    m_Light->m_Type = 7;
    TestLogCapture log;
    // Called directly and not through Precalc, so the single captured message can only come from
    // this function.
    PrecomputeLightShaderConstants(*m_Light, m_Light->m_ShaderConstants);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Unsupported light type", log.Messages()[0]);
    EXPECT_EQ("./Runtime/Camera/LightUtil", log.Files()[0]);
    EXPECT_EQ(314, log.InstanceIDs()[0]);
    // The type is stored before the switch, so it becomes 7 even though the spot values around it
    // stay.
    EXPECT_EQ(7, m_Light->m_ShaderConstants.lightType);
    ExpectLightVector(before.position, m_Light->m_ShaderConstants.position, "position kept");
    EXPECT_EQ(before.spotAngle, m_Light->m_ShaderConstants.spotAngle);
    EXPECT_EQ(before.quadraticAttenuation, m_Light->m_ShaderConstants.quadraticAttenuation);
}
