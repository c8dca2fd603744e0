// Light utilities against values worked out here: the per-light shader constants in both colour
// spaces, the falloff curve, the queries, the keywords and world-to-light matrices (built here
// from their factors), the forward lights block of each budget case with its fades, the base,
// additional and vertex-lit set-ups on the recording device, SH lights and the scissor.
#include "Runtime/Rendering/Lights/LightUtil.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Lights/ActiveLight.h"
#include "Runtime/Rendering/Culling/PerObjectLightCulling.h"
#include "Runtime/Rendering/Loops/ForwardLightsBlock.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Probes/LightProbes.h"
#include "Runtime/Rendering/Lights/LightShaderConstants.h"
#include "Runtime/Rendering/Probes/ProbeSamplingContext.h"
#include "Runtime/Rendering/RenderNodes/RenderNode.h"
#include "Runtime/Rendering/Loops/RenderTestFixture.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Graphics/Format/TextureFormatHooks.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

// Names of their own: the file may share a batch with other tests' helpers.
namespace
{
    // The colour space the hook below reports. It sits at file level because the hook is a plain
    // function pointer with no object to read from; the fixture's constructor sets it back to
    // Gamma, so a test that switches it does not affect the next one.
    ColorSpace s_LightUtilColorSpace = ColorSpace::Gamma;
    ColorSpace LightUtilColorSpace() { return s_LightUtilColorSpace; }

    // Turns a built-in shader vector's name into its position in the device's recorded built-in
    // state, so tests can name the value they read.
    int LightUtilVector(const char* name)
    {
        int position = -1;
        EXPECT_TRUE(FindBuiltinVectorParam(name, &position)) << name;
        return position;
    }

    // The tolerance is absolute and applies to each component alone, w included. Larger values
    // need a wider one, as the spot attenuation with its component near 10 does.
    void ExpectLightVector(const Vector4f& expected, const Vector4f& actual, const char* what, float tolerance = 1e-6f)
    {
        EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
        EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
        EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
        EXPECT_NEAR(expected.w, actual.w, tolerance) << what;
    }

    // Compares the 16 floats in storage order, so both matrices must use the same layout. A
    // failure names the storage index, not a row and column.
    void ExpectLightMatrix(const Matrix4x4f& expected, const Matrix4x4f& actual, const char* what)
    {
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(expected.m_Data[i], actual.m_Data[i], 1e-5f) << what << " element " << i;
    }

    // Products apply the right factor first: LightUtilProduct(scale, worldToLight) takes a world
    // point into light space and then scales it.
    Matrix4x4f LightUtilProduct(const Matrix4x4f& a, const Matrix4x4f& b)
    {
        Matrix4x4f out;
        MultiplyMatrices4x4(a, b, out);
        return out;
    }

    // Owns the light records and the active-light list that the forward block points into.
    // AddActive fills the list, Build turns it into a block in m_Buffer, and Indices and Builtin
    // read back what the block and the device hold. Blocks keep raw pointers to list entries, so
    // lights must be added before Build and not between Build and the checks.
    class LightUtilTests : public RenderTestFixture
    {
    protected:
        LightUtilTests()
        {
            // The hook has to be in place before the first record is made, because Precalc
            // converts the light colour by the active colour space.
            TextureFormatHooks hooks;
            hooks.activeColorSpace = &LightUtilColorSpace;
            SetTextureFormatHooks(hooks);
            s_LightUtilColorSpace = ColorSpace::Gamma;
            m_Light = MakeRecord(kLightPoint, Vector3f(1.0f, 2.0f, 3.0f));
        }
        ~LightUtilTests() override
        {
            // The active entries point at the records, so the list goes first. The records are
            // then released, m_Light among them, since MakeRecord puts it in m_Records too.
            // Resetting the hooks last keeps later tests from calling into this fixture's colour
            // space.
            m_Active.lights.clear_dealloc();
            for (SharedLightData* record : m_Records)
                record->Release();
            SetTextureFormatHooks(TextureFormatHooks());
        }
        // At position, turned a quarter about y (forward is +x), white, range 10, precomputed.
        SharedLightData* MakeRecord(int type, const Vector3f& position)
        {
            SharedLightData* record = SharedLightData::Create(kMemDefault);
            m_Records.push_back(record);
            Matrix4x4f localToWorld, worldToLocal;
            // 0.70710677 is both the sine and the cosine of 45°, half the quarter turn. With
            // forward at +x, the direction towards such a light is (-1, 0, 0), which the
            // directional and spot tests expect.
            localToWorld.SetTR(position, Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f));
            Matrix4x4f::Invert_Affine(localToWorld, worldToLocal);
            record->SetTransform(localToWorld, worldToLocal);
            record->m_Type = type;
            // Precalc fills the shader constants from the type and transform, so it comes after
            // both. A test that changes the type, angle or colour later has to call it again
            // before it reads the constants.
            record->Precalc(false);
            return record;
        }
        // An active light over a new record; no main light unless the caller says so.
        ActiveLight& AddActive(int type, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f), int renderMode = 0)
        {
            // The reference returned is to the last element of a growing array, so use it before
            // the next AddActive, which may move the entries. The full culling mask lets the light
            // reach a node on any layer.
            ActiveLight entry;
            entry.light = MakeRecord(type, position);
            entry.type = type;
            entry.renderMode = renderMode;
            entry.cullingMask = 0xFFFFFFFFu;
            m_Active.lights.push_back(entry);
            return m_Active.lights.back();
        }
        // The block of the lights listed with these importances, in order.
        const ForwardLightsBlock& Build(const std::vector<float>& importances, const ForwardLightSettings& settings)
        {
            // List entry i refers to active light i, so importances must be given from highest to
            // lowest in the order the lights were added. A list in another order has to be built
            // by hand.
            m_List.clear();
            for (size_t i = 0; i < importances.size(); ++i)
                m_List.push_back(ObjectLight{ int32_t(i), importances[i] });
            RenderNode node;
            // Zeroing the node gives it layer 0 and no flags, so the block depends only on the
            // lights, the settings and the bounds set next.
            std::memset(static_cast<void*>(&node), 0, sizeof(node));
            // Centre at the origin and half a unit of extent each way. The harmonics test repeats
            // these bounds, because a light's attenuation there depends on them.
            node.worldAABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
            m_Buffer.clear();
            const size_t offset = BuildForwardLightsBlock(m_Buffer, m_List.data(), int(m_List.size()), m_Active, node, nullptr, false, settings, 0.0f);
            // The reference points into m_Buffer, which the next Build clears. Finish with one
            // block before building another.
            return *reinterpret_cast<const ForwardLightsBlock*>(m_Buffer.data() + offset);
        }
        // The block's lights as active-light indices.
        std::vector<int> Indices(const ForwardLightsBlock& block)
        {
            // Covers the additional lights and then the vertex lights in one run, so a light that
            // fades from one group to the other shows up twice. The subtraction works because the
            // block points straight into the active array.
            std::vector<int> indices;
            for (int i = 0; i < block.GetLightCount(); ++i)
                indices.push_back(int(block.GetLights()[i] - m_Active.lights.data()));
            return indices;
        }
        Vector4f Builtin(const char* name) { return m_Device.GetBuiltinState().vectors[LightUtilVector(name)]; }

        SharedLightData* m_Light;
        std::vector<SharedLightData*> m_Records;
        ActiveLights m_Active;
        std::vector<ObjectLight> m_List;
        dynamic_array<uint8_t> m_Buffer { kMemDefault };
    };
}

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
    // Only the spot row reports this angle; the other types write -1.
    m_Light->m_SpotAngle = 40.0f;
    // The area size widens the range of area lights: a rectangle by half its diagonal, sqrt(9 +
    // 16) / 2 = 2.5, and a disc by half its x size, 3 / 2 = 1.5.
    m_Light->m_AreaSize = Vector2f(3.0f, 4.0f);
    for (const Case& c : cases)
    {
        // One record goes through all the rows, so their order matters: the area lights show the
        // point light's leftovers. Their attenuation stays 25 / 10² = 0.25, where the widened
        // rectangle range of 12.5 would give 0.16.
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
    // A copy, since the second Precalc below rewrites the record's colour. The linear comparison
    // therefore also needs the final colour to come out the same in both spaces.
    const ColorRGBAf final = m_Light->m_FinalColor;
    // The final colour is linear, so a gamma project converts red, green and blue. Alpha is passed
    // through unconverted.
    ExpectLightVector(Vector4f(LinearToGammaSpace(final.r), LinearToGammaSpace(final.g), LinearToGammaSpace(final.b), final.a),
                      m_Light->m_ShaderConstants.color, "gamma");
    s_LightUtilColorSpace = ColorSpace::Linear;
    m_Light->Precalc(true);
    ExpectLightVector(Vector4f(final.r, final.g, final.b, final.a), m_Light->m_ShaderConstants.color, "linear");
}

TEST_F(LightUtilTests, AnUnsupportedTypeIsLoggedAndChangesNothingTypeSpecific)
{
    m_Light->m_OwnerInstanceID = 314;
    m_Light->m_Type = kLightSpot;
    m_Light->Precalc(false);
    // Copied by value: the call below writes to the same constants, and a reference would compare
    // them with themselves.
    const LightShaderConstants before = m_Light->m_ShaderConstants;
    m_Light->m_Type = 7;
    TestLogCapture log;
    // Called directly instead of through Precalc, so the single message counted below comes from
    // this function.
    PrecomputeLightShaderConstants(*m_Light, m_Light->m_ShaderConstants);
    // Stops the test here on a wrong count, because the next lines index the first entry.
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Unsupported light type", log.Messages()[0]);
    EXPECT_EQ("./Runtime/Camera/LightUtil", log.Files()[0]);
    EXPECT_EQ(314, log.InstanceIDs()[0]);
    // The type itself is still written, even an unsupported one; the position, angle and
    // attenuation keep the spot light's values.
    EXPECT_EQ(7, m_Light->m_ShaderConstants.lightType);
    ExpectLightVector(before.position, m_Light->m_ShaderConstants.position, "position kept");
    EXPECT_EQ(before.spotAngle, m_Light->m_ShaderConstants.spotAngle);
    EXPECT_EQ(before.quadraticAttenuation, m_Light->m_ShaderConstants.quadraticAttenuation);
}

TEST_F(LightUtilTests, TheFalloffIsTheQuadraticAttenuationFadedOverTheLastFifthOfTheRange)
{
    // x is a squared ratio, so the last fifth of the range starts at 0.8² = 0.64, where the curve
    // still has its full 1 / (1 + 16). At 0.82, halfway from 0.64 to 1 in squared terms, the fade
    // is (1 - 0.82) / 0.36 = 0.5 and the curve 1 / 21.5. From 1 onwards the result is 0.
    struct Case { float x, expected; };
    const Case cases[] = { { 0.0f, 1.0f }, { 0.64f, 1.0f / 17.0f }, { 0.82f, 0.5f / 21.5f }, { 1.0f, 0.0f }, { 1.2f, 0.0f } };
    for (const Case& c : cases)
        EXPECT_NEAR(c.expected, LightFalloff(c.x), 1e-6f) << c.x;
    // The second component is at exactly the range and gives 1 / 26, not 0: the four-wide form has
    // no fade. The others are 25 · 0 = 0, 25 · 1 / 10 = 2.5 and 25 · 0.04 = 1, with 1 added before
    // inverting.
    ExpectLightVector(Vector4f(1.0f, 1.0f / 26.0f, 1.0f / 3.5f, 0.5f),
                      LightAttenuationSquared(Vector4f(0.0f, 4.0f, 1.0f, 0.04f), Vector4f(1.0f, 4.0f, 10.0f, 1.0f)), "four at once");
}

TEST_F(LightUtilTests, SortBiasRangeValidityAndBakeMode)
{
    EXPECT_EQ(0.0f, GetRenderModeSortBias(0));
    EXPECT_EQ(1000.0f, GetRenderModeSortBias(1));
    EXPECT_EQ(-1000.0f, GetRenderModeSortBias(2));

    // A point light takes far smaller ranges than a spot light: 1e-7 passes for a point, while
    // 0.0005 fails for a spot. A spot light also needs a large enough angle, and a directional
    // light passes with both at 0.
    struct RangeCase { int type; float range, spot; bool valid; };
    const RangeCase ranges[] = {
        { kLightPoint, 1e-9f, 30.0f, false }, { kLightPoint, 1e-7f, 30.0f, true }, { kLightSpot, 0.0005f, 30.0f, false },
        { kLightSpot, 1.0f, 0.0005f, false }, { kLightSpot, 1.0f, 1.0f, true }, { kLightDirectional, 0.0f, 0.0f, true },
    };
    for (const RangeCase& c : ranges)
    {
        m_Light->m_Type = c.type;
        m_Light->m_Range = c.range;
        m_Light->m_SpotAngle = c.spot;
        EXPECT_EQ(c.valid, IsLightRangeValid(*m_Light)) << c.type << " " << c.range << " " << c.spot;
    }

    GraphicsSettings& settings = *CreateObjectFromCode<GraphicsSettings>();
    m_ObjectIDs.push_back(settings.GetInstanceID());
    // The slot is shared by the whole process, so the earlier manager is kept and put back at the
    // end. The checks in between are EXPECTs, which do not leave the test early.
    Object* previous = GetManagerBySlot(ManagerContext::kGraphicsSettings);
    SetManagerBySlot(ManagerContext::kGraphicsSettings, &settings);
    EXPECT_FALSE(settings.GetRealtimeAreaLights());
    // A disc is baked whatever the flags say. A rectangle with bake type 4 is realtime only when
    // the area switch is on, and the switch does not rescue one whose output is baked with type 2.
    // For a point light isBaked decides: type 2 gives 2 when baked and 0 when not, and type 1
    // gives 1 only in mixed mode 1.
    struct BakeCase { int type; int32_t bakeType, mixedMode; bool baked, areaSwitch; int expected; };
    const BakeCase bakes[] = {
        { kLightDisc, 4, 2, false, true, 2 },      { kLightPoint, 2, 2, false, false, 0 }, { kLightPoint, 2, 2, true, false, 2 },
        { kLightPoint, 1, 1, true, false, 1 },     { kLightPoint, 1, 2, true, false, 0 },  { kLightRectangle, 4, 2, false, false, 2 },
        { kLightRectangle, 4, 2, false, true, 0 }, { kLightRectangle, 2, 2, true, true, 2 },
    };
    for (const BakeCase& c : bakes)
    {
        m_Light->m_Type = c.type;
        m_Light->m_BakingOutput.lightmapBakeType = c.bakeType;
        m_Light->m_BakingOutput.mixedLightingMode = c.mixedMode;
        m_Light->m_BakingOutput.isBaked = c.baked;
        settings.SetRealtimeAreaLights(c.areaSwitch);
        EXPECT_EQ(c.expected, GetLightBakeMode(*m_Light)) << c.type << " " << c.bakeType << " " << c.baked << " " << c.areaSwitch;
        EXPECT_EQ(c.expected != 0, IsNonZero(GetLightBakeMode(*m_Light)));
    }
    // The last row left the area switch on, so the reset has something to undo.
    settings.Reset();
    EXPECT_FALSE(settings.GetRealtimeAreaLights());
    SetManagerBySlot(ManagerContext::kGraphicsSettings, previous);
}

TEST_F(LightUtilTests, OneLightKeywordByTypeAndCookie)
{
    // The keyword is a bit number in the order SPOT, DIRECTIONAL, DIRECTIONAL_COOKIE, POINT,
    // POINT_COOKIE, with -1 for none. A spot light has the same keyword with and without a cookie.
    struct Case { int type; bool cookie; int keyword; };
    const Case cases[] = {
        { kLightSpot, false, 0 }, { kLightSpot, true, 0 }, { kLightDirectional, false, 1 }, { kLightDirectional, true, 2 },
        { kLightPoint, false, 3 }, { kLightPoint, true, 4 }, { kLightRectangle, false, -1 }, { kLightDisc, true, -1 },
    };
    for (const Case& c : cases)
    {
        // All five light keywords start enabled, so a row passes only if the call turns the wrong
        // ones off as well as the right one on.
        ShaderKeywordSet keywords;
        for (int bit = 0; bit < 5; ++bit)
            keywords.Enable(bit);
        // A bit outside the five light keywords, which the call must leave alone.
        keywords.Enable(21);
        m_Light->m_Type = c.type;
        m_Light->m_HasCookie = c.cookie;
        SetLightKeywords(*m_Light, keywords);
        for (int bit = 0; bit < 5; ++bit)
            EXPECT_EQ(bit == c.keyword, keywords.IsEnabled(bit)) << c.type << " " << c.cookie << " bit " << bit;
        EXPECT_TRUE(keywords.IsEnabled(21)) << "other keywords stay";
    }
}

TEST_F(LightUtilTests, WorldToLightMatricesOfPointDirectionalAndSpotLights)
{
    const Matrix4x4f worldToLight = m_Light->m_WorldToLocal;
    Matrix4x4f scale, offset = Matrix4x4f::identity, out;

    m_Light->m_Type = kLightPoint;
    m_Light->m_Range = 4.0f;
    ComputeWorldToLightMatrix(*m_Light, out);
    // One over the range of 4, so a point at the edge of the range lies at distance 1 from the
    // origin in light space.
    scale.SetScale(Vector3f(0.25f, 0.25f, 0.25f));
    ExpectLightMatrix(LightUtilProduct(scale, worldToLight), out, "point");

    m_Light->m_Type = kLightDirectional;
    m_Light->m_CookieSize = 5.0f;
    m_Light->m_HasCookie = true;
    ComputeWorldToLightMatrix(*m_Light, out);
    // One over the cookie size of 5 in x and y, with depth flattened to 0. The half-unit offset
    // then puts the light's axis at the texture's centre: a point 2.5 units off the axis lands at
    // 0.5 + 0.5 = 1, the cookie's edge.
    scale.SetScale(Vector3f(0.2f, 0.2f, 0.0f));
    offset.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
    ExpectLightMatrix(LightUtilProduct(offset, LightUtilProduct(scale, worldToLight)), out, "cookied directional");
    m_Light->m_HasCookie = false;
    // The output still holds the cookied matrix, so an unchanged result shows that the call wrote
    // nothing.
    const Matrix4x4f before = out;
    ComputeWorldToLightMatrix(*m_Light, out);
    ExpectLightMatrix(before, out, "a directional light without a cookie leaves it");

    m_Light->m_Type = kLightSpot;
    m_Light->m_SpotAngle = 90.0f;
    // Needed before the matrix is computed, because the spot cotangent is derived from the angle
    // here.
    m_Light->Precalc(false);
    ComputeWorldToLightMatrix(*m_Light, out);
    Matrix4x4f projection = Matrix4x4f::identity;
    // The last row makes w depend on depth alone, w = 2 z / c, and the zero in the corner removes
    // the usual constant 1. Dividing by w then gives the perspective projection of the cookie.
    projection.Get(3, 2) = 2.0f / m_Light->m_SpotCotangent;
    projection.Get(3, 3) = 0.0f;
    scale.SetScale(Vector3f(0.25f, 0.25f, 0.25f));
    ExpectLightMatrix(LightUtilProduct(projection, LightUtilProduct(scale, worldToLight)), out, "spot");
    // A point 2 ahead of the spot light: w' = 2 z / c with z = 2 / 4.
    const Vector3f ahead(3.0f, 2.0f, 3.0f);
    // The matrix's last row times the point, with an implied w of 1. The point is 2 along +x from
    // the light at (1, 2, 3), so its scaled depth is 0.5.
    const float w = out.Get(3, 0) * ahead.x + out.Get(3, 1) * ahead.y + out.Get(3, 2) * ahead.z + out.Get(3, 3);
    EXPECT_NEAR(2.0f * 0.5f / m_Light->m_SpotCotangent, w, 1e-5f);
}

TEST_F(LightUtilTests, ABudgetOfOneLeavesTheNextLightsToVertexLightingWithoutAFade)
{
    for (int i = 0; i < 3; ++i)
        AddActive(kLightPoint);
    ForwardLightSettings settings;
    settings.maxAdditionalLights = 1;
    const ForwardLightsBlock& block = Build({ 3.0f, 2.0f, 1.0f }, settings);
    EXPECT_EQ(nullptr, block.mainLight);
    EXPECT_EQ(1, block.additionalLightCount);
    EXPECT_EQ(2, block.vertexLightCount);
    EXPECT_EQ((std::vector<int>{ 0, 1, 2 }), Indices(block));
    // With one per-pixel slot there is no fade, so light 0 keeps its full strength and is not
    // listed again among the vertex lights.
    EXPECT_EQ(1.0f, block.pixelFade);
    EXPECT_EQ(1.0f, block.vertexFade);
}

TEST_F(LightUtilTests, TheLastPixelLightFadesIntoTheFirstVertexLight)
{
    for (int i = 0; i < 4; ++i)
        AddActive(kLightPoint, Vector3f(float(i), 0.0f, 0.0f));
    // Two slots for four lights, so light 1 is the last per-pixel light and light 2 the first
    // without a slot.
    ForwardLightSettings settings;
    settings.maxAdditionalLights = 2;
    const ForwardLightsBlock& block = Build({ 5.0f, 3.0f, 2.0f, 1.0f }, settings);
    EXPECT_EQ(2, block.additionalLightCount);
    EXPECT_EQ(3, block.vertexLightCount);
    // Light 1 appears twice, once as the last per-pixel light and once as the first vertex light.
    // That makes 2 + 3 entries for four lights.
    EXPECT_EQ((std::vector<int>{ 0, 1, 1, 2, 3 }), Indices(block));
    // Just under a third, and the tolerance tells it from 1/3. It agrees with light 1's lead over
    // light 2, 3 - 2, against light 0's, 5 - 2, with a divisor slightly above 3.
    EXPECT_NEAR(0.33322f, block.pixelFade, 1e-5f);
    EXPECT_EQ(1.0f, block.vertexFade);

    // The base pass weighs the repeated light by the rest of the fade.
    ShaderPassContext context;
    SetupForwardBaseLights(block, context, nullptr, nullptr);
    const float white = m_Active.lights[1].light->m_ShaderConstants.color.x;
    // Per-pixel share and vertex share add up to the whole light, so its brightness does not jump
    // while it moves between the two groups.
    EXPECT_NEAR(white * (1.0f - 0.33322f), Builtin("trelm_LightColor0").x, 1e-5f);
    EXPECT_NEAR(white, Builtin("trelm_LightColor1").x, 1e-6f);
    // The vertex slots hold lights 1, 2 and 3, placed at x = 1, 2 and 3; the unused fourth slot
    // stays at 0.
    ExpectLightVector(Vector4f(1.0f, 2.0f, 3.0f, 0.0f), Builtin("trelm_4LightPosX0"), "positions");
    // 25 / 10² = 0.25 for a range of 10. The unused slot's attenuation of 1 adds no light, because
    // its colour is black.
    ExpectLightVector(Vector4f(0.25f, 0.25f, 0.25f, 1.0f), Builtin("trelm_4LightAtten0"), "attenuations, the free slot 1");
    EXPECT_EQ(0.0f, Builtin("trelm_LightColor3").x);
    EXPECT_TRUE(context.m_Keywords.IsEnabled(21));
    ExpectLightVector(Vector4f(0.0f, 0.0f, 0.0f, 0.0f), Builtin("_LightColor0"), "no main light");
}

TEST_F(LightUtilTests, ARenderModeGapKeepsTheFadeAndTheCutLightIsNotRepeated)
{
    for (int i = 0; i < 3; ++i)
        AddActive(kLightPoint);
    ForwardLightSettings settings;
    settings.maxAdditionalLights = 2;
    // 1000.5 is an importance of 0.5 with the +1000 bias of render mode 1. Measured against that
    // gap, light 1's lead of 0.1 would give a fade near 0.0001 and almost black it out, so the
    // fade stays at 1.
    const ForwardLightsBlock& block = Build({ 1000.5f, 0.5f, 0.4f }, settings);
    EXPECT_EQ(1.0f, block.pixelFade);
    EXPECT_EQ((std::vector<int>{ 0, 1, 2 }), Indices(block));
    EXPECT_EQ(1, block.vertexLightCount);
}

TEST_F(LightUtilTests, AFifthLightWithoutASlotGoesToTheHarmonics)
{
    for (int i = 0; i < 5; ++i)
        AddActive(kLightPoint, Vector3f(0.0f, 2.0f, 0.0f));
    // The default budget of 0 gives no per-pixel slots, so four lights fill the vertex slots and a
    // fifth has to go elsewhere.
    ForwardLightSettings settings;
    const ForwardLightsBlock& four = Build({ 5.0f, 4.0f, 3.0f, 2.0f }, settings);
    EXPECT_EQ(4, four.vertexLightCount);
    // Checked before the next Build, which reuses the buffer this block lives in.
    ExpectLightVector(kDefaultSHShaderConstants.vectors[0], four.sh.vectors[0], "no SH light");
    const ForwardLightsBlock& five = Build({ 5.0f, 4.0f, 3.0f, 2.0f, 1.0f }, settings);
    EXPECT_EQ(4, five.vertexLightCount);
    // The SH light as AddLightToSH gives it: from above, attenuated to the bounds.
    SphericalHarmonicsL2 expected;
    expected.SetZero();
    // The same bounds as Build gives its node, and the light with the lowest importance, at full
    // weight.
    AddLightToSH(AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f)), *m_Active.lights[4].light, expected, 1.0f);
    const SHShaderConstants constants = expected.GetShaderConstants();
    for (int i = 0; i < 7; ++i)
        ExpectLightVector(constants.vectors[i], five.sh.vectors[i], "SH");
    EXPECT_GT(five.sh.vectors[1].y, 0.0f) << "lit from +y";
}

TEST_F(LightUtilTests, AnSHLightIsADirectionalLightOfItsAttenuatedColour)
{
    SharedLightData& point = *MakeRecord(kLightPoint, Vector3f(0.0f, 3.0f, 4.0f));
    point.m_Color = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f);
    point.Precalc(false);
    const AABB bounds(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
    SphericalHarmonicsL2 sh, expected;
    sh.SetZero();
    expected.SetZero();
    AddLightToSH(bounds, point, sh, 0.5f);
    // d² = max(25, 3) = 25 and r² = 100: 1 / (1 + 25 · 25 / 100).
    const float attenuation = 1.0f / (1.0f + 6.25f);
    // The direction is from the bounds to the light, (0, 3, 4) / 5. The attenuation is 1 / 7.25,
    // about 0.138, and the weight of 0.5 halves what is left.
    expected.AddDirectionalLight(Vector3f(0.0f, 0.6f, 0.8f), point.m_FinalColor.r * attenuation * 0.5f, point.m_FinalColor.g * attenuation * 0.5f,
                                 point.m_FinalColor.b * attenuation * 0.5f);
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        EXPECT_NEAR(expected.GetPtr()[i], sh.GetPtr()[i], 1e-6f) << i;

    SharedLightData& sun = *MakeRecord(kLightDirectional, Vector3f(0.0f, 0.0f, 0.0f));
    sh.SetZero();
    expected.SetZero();
    AddLightToSH(bounds, sun, sh, 1.0f);
    // A directional light has no distance, so its colour is not attenuated. Its direction is the
    // reverse of its +x forward.
    expected.AddDirectionalLight(Vector3f(-1.0f, 0.0f, 0.0f), sun.m_FinalColor.r, sun.m_FinalColor.g, sun.m_FinalColor.b);
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        EXPECT_NEAR(expected.GetPtr()[i], sh.GetPtr()[i], 1e-6f) << i;
}

TEST_F(LightUtilTests, ElevenLightsInVertexLitModeGiveEight)
{
    for (int i = 0; i < 11; ++i)
        AddActive(i == 0 ? kLightSpot : kLightPoint, Vector3f(float(i), 0.0f, 0.0f));
    // Active entries hold const records, so changing the angle takes a cast. Precalc must follow,
    // or the constants would keep the old cone.
    SharedLightData& spot = *const_cast<SharedLightData*>(m_Active.lights[0].light);
    spot.m_SpotAngle = 60.0f;
    spot.Precalc(false);
    ForwardLightSettings settings;
    // Bit 1 selects vertex-lit mode, which holds at most eight lights; with eleven of equal
    // importance three are left out.
    settings.flags = 1u << 1;
    const ForwardLightsBlock& block = Build(std::vector<float>(11, 1.0f), settings);
    EXPECT_EQ(8, block.vertexLightCount);
    EXPECT_EQ(0, block.additionalLightCount);
    ShaderKeywordSet keywords;
    // An identity view matrix makes view space equal world space, so the positions and directions
    // below can be read as world values.
    m_Device.SetBuiltinMatrix([] { int p = -1; FindBuiltinMatrixParam("trelm_MatrixV", &p); return p; }(), Matrix4x4f::identity);
    SetupVertexLightsFromBlock(block, keywords);
    ExpectLightVector(Vector4f(8.0f, 0.0f, 1.0f, 0.0f), Builtin("trelm_VertexLightParams"), "eight");
    EXPECT_TRUE(keywords.IsEnabled(0)) << "a spot light among them";
    const float radians = 60.0f * 0.017453292f;
    // The cone fades between the cosines of a quarter and a half of the angle: cos 15° = 0.9659
    // and cos 30° = 0.8660. The scale 1 / (c1 - c2) is then about 10.01, which is why the
    // comparison below has a wider tolerance.
    const float c1 = std::cos(radians * 0.25f), c2 = std::cos(radians * 0.5f);
    ExpectLightVector(Vector4f(c2, 1.0f / (c1 - c2), 0.25f, 100.0f), Builtin("trelm_LightAtten0"), "spot attenuation", 1e-4f);
    // A point light has no cone and takes -1 and 1 in its place. The last two components are 25 /
    // r² = 0.25 and r² = 100.
    ExpectLightVector(Vector4f(-1.0f, 1.0f, 0.25f, 100.0f), Builtin("trelm_LightAtten1"), "point attenuation");
    ExpectLightVector(Vector4f(7.0f, 0.0f, 0.0f, 1.0f), Builtin("trelm_LightPosition7"), "view-space position");
    ExpectLightVector(Vector4f(-1.0f, 0.0f, 0.0f, 0.0f), Builtin("trelm_SpotDirection0"), "towards the light");
}

TEST_F(LightUtilTests, ACookiedDirectionalLightIsNotTheMainLight)
{
    AddActive(kLightDirectional);
    AddActive(kLightDirectional);
    // Taken after both lights are added, so the array no longer moves under the reference.
    ActiveLight& cookied = m_Active.lights[0];
    cookied.hasCookie = 1;
    // The cookie is marked on the active entry and on the record, because SetLightKeywords is
    // given only the record.
    const_cast<SharedLightData*>(cookied.light)->m_HasCookie = true;
    ForwardLightSettings settings;
    settings.maxAdditionalLights = 1;
    const ForwardLightsBlock& block = Build({ 2.0f, 1.0f }, settings);
    ASSERT_NE(nullptr, block.mainLight);
    // The cookied light is the more important one, yet the plain one becomes the main light and
    // the cookied one takes the additional slot.
    EXPECT_EQ(&m_Active.lights[1], block.mainLight);
    EXPECT_EQ((std::vector<int>{ 0 }), Indices(block));

    // The additional pass of the cookied light: its direction and the cookie keyword.
    ShaderPassContext context;
    SetupForwardAddLight(*cookied.light, context, nullptr, nullptr, nullptr, 0.5f);
    ExpectLightVector(Vector4f(-1.0f, 0.0f, 0.0f, 0.0f), Builtin("_WorldSpaceLightPos0"), "the light's direction");
    // Bit 2 is DIRECTIONAL_COOKIE. It follows the record's cookie flag, as the cookie texture
    // passed here is null.
    EXPECT_TRUE(context.m_Keywords.IsEnabled(2));
    EXPECT_NEAR(0.5f * cookied.light->m_ShaderConstants.color.x, Builtin("_LightColor0").x, 1e-6f);
}

TEST_F(LightUtilTests, ProbeModeOfEachNode)
{
    // An index of 0xFFFF means no lightmap. A lightmapped node gives 0, except in the row with LOD
    // mask 2 and realtime GI, which gives 3. Usage 4 gives 5 and usage 0 gives 1 whatever else is
    // set. Of the unlightmapped rest, usage 1 gives 1 or 4 depending on the context flags.
    struct Case { uint32_t usage; uint16_t staticIndex, dynamicIndex; uint8_t lodMask, contextFlags; bool realtimeGI; int expected; };
    const Case cases[] = {
        { 1, 0xFFFF, 3, 1, 2, false, 0 },      { 4, 0xFFFF, 0xFFFF, 1, 0, false, 5 }, { 1, 2, 0xFFFF, 2, 2, true, 3 },
        { 1, 0xFFFF, 0xFFFF, 2, 2, true, 4 },  { 1, 2, 0xFFFF, 1, 2, false, 0 },      { 1, 0xFFFF, 0xFFFF, 1, 2, false, 4 },
        { 3, 0xFFFF, 0xFFFF, 1, 1, false, 4 }, { 1, 0xFFFF, 0xFFFF, 1, 0, false, 1 }, { 0, 0xFFFF, 0xFFFF, 1, 3, false, 1 },
    };
    for (const Case& c : cases)
    {
        RenderNode node;
        std::memset(static_cast<void*>(&node), 0, sizeof(node));
        // The usage is packed into the renderer flags, so it has to be shifted to its place.
        node.rendererFlags = c.usage << BaseRenderer::kLightProbeShift;
        node.lightmapIndex = c.staticIndex;
        node.lightmapIndexDynamic = c.dynamicIndex;
        node.lodMask = c.lodMask;
        ProbeSamplingContext context;
        context.flags = c.contextFlags;
        EXPECT_EQ(c.expected, GetLightProbeMode(context, node, c.realtimeGI)) << c.usage << " " << c.staticIndex << " " << int(c.lodMask);
    }
}

TEST_F(LightUtilTests, TheScissorIsTheLightsRectangleInViewportPixels)
{
    const Rectf rects[2] = { Rectf(0.25f, 0.5f, 0.5f, 0.25f), Rectf(0.0f, 0.0f, 0.1f, 0.1f) };
    const Rectf viewport(10.0f, 20.0f, 200.0f, 100.0f);
    SetLightScissorRect(rects, true, viewport, true, 400, m_Device);
    EXPECT_TRUE(m_Device.IsScissorEnabled());
    const RectInt withOrigin = m_Device.GetScissorRect();
    // x = 0.25 · 200 + 10 = 60, y = 0.5 · 100 + 20 = 70, width 0.5 · 200 = 100, height 0.25 · 100
    // = 25. Without the origin, as below, x is 50.
    EXPECT_EQ((std::vector<int>{ 60, 70, 100, 25 }), (std::vector<int>{ withOrigin.x, withOrigin.y, withOrigin.width, withOrigin.height }));
    SetLightScissorRect(rects, false, viewport, false, 400, m_Device);
    EXPECT_EQ(50, m_Device.GetScissorRect().x);
    // The device drawing the right eye on its own takes that eye's rectangle.
    m_Device.SetStereoActiveEye(1);
    SetLightScissorRect(rects, true, viewport, false, 400, m_Device);
    // Rectangle 1 is 0.1 · 200 = 20 wide. With perEye off the next call goes back to rectangle 0
    // and its width of 100, even though the right eye is active.
    EXPECT_EQ(20, m_Device.GetScissorRect().width);
    SetLightScissorRect(rects, false, viewport, false, 400, m_Device);
    EXPECT_EQ(100, m_Device.GetScissorRect().width);
    m_Device.SetStereoActiveEye(0);
    SetOrDisableScissor(false, RectInt{}, m_Device);
    EXPECT_FALSE(m_Device.IsScissorEnabled());
    SetOrDisableScissor(true, RectInt{ 1, 2, 3, 4 }, m_Device);
    EXPECT_EQ(3, m_Device.GetScissorRect().width);
}

// In stereo both eyes get the union of the two eyes' rectangles (an empty one left out); the
// right eye of a double-wide target is shifted by half its width.
TEST_F(LightUtilTests, StereoLightScissorsAreTheUnionOfBothEyes)
{
    struct Case
    {
        const char* what;
        int mode;
        Rectf left, right;
        int targetWidth;
        std::vector<int> both;
        int rightX;
    };
    // In pixels the usual pair is (20, 20, 40, 20) and (40, 10, 80, 20), so the union runs from 20
    // to 120 and from 10 to 40. Half of 400 moves the right eye to 220, and half of 1 in whole
    // numbers is 0, so that row has no shift. The empty left rectangle sits at x = 180 and would
    // stretch the union if it were counted.
    const Case cases[] = {
        { "side by side", 1, Rectf(0.1f, 0.2f, 0.2f, 0.2f), Rectf(0.2f, 0.1f, 0.4f, 0.2f), 400, { 20, 10, 100, 30 }, 220 },
        { "side by side, a target too narrow to split", 1, Rectf(0.1f, 0.2f, 0.2f, 0.2f), Rectf(0.2f, 0.1f, 0.4f, 0.2f), 1, { 20, 10, 100, 30 }, 20 },
        { "instanced: no shift", 2, Rectf(0.1f, 0.2f, 0.2f, 0.2f), Rectf(0.2f, 0.1f, 0.4f, 0.2f), 400, { 20, 10, 100, 30 }, 20 },
        { "an empty left eye", 2, Rectf(0.9f, 0.9f, 0.0f, 0.1f), Rectf(0.2f, 0.1f, 0.4f, 0.2f), 400, { 40, 10, 80, 20 }, 40 },
        { "an empty right eye", 2, Rectf(0.1f, 0.2f, 0.2f, 0.2f), Rectf(0.0f, 0.0f, 0.5f, 0.0f), 400, { 20, 20, 40, 20 }, 20 },
    };
    m_Device.InitializeStereo(nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Device.SetStereoMode(c.mode);
        const Rectf rects[2] = { c.left, c.right };
        SetLightScissorRect(rects, true, Rectf(0.0f, 0.0f, 200.0f, 100.0f), true, c.targetWidth, m_Device);
        const RectInt left = m_Device.GetStereoSupport().GetEyeRect2(0);
        const RectInt right = m_Device.GetStereoSupport().GetEyeRect2(1);
        EXPECT_EQ(c.both, (std::vector<int>{ left.x, left.y, left.width, left.height }));
        EXPECT_EQ((std::vector<int>{ c.rightX, c.both[1], c.both[2], c.both[3] }), (std::vector<int>{ right.x, right.y, right.width, right.height }));
        // Back to mode 0 after each row, so no stereo mode outlives the loop.
        m_Device.SetStereoMode(0);
    }
}

// The main light taken from the list leaves every other listed light in the block, the one at
// active index 0 too.
TEST_F(LightUtilTests, AMainLightFromTheListLeavesTheOthersListed)
{
    AddActive(kLightPoint);
    AddActive(kLightDirectional);
    ForwardLightSettings settings;
    settings.maxAdditionalLights = 1;
    // Written out by hand because Build numbers its entries in order, while here the directional
    // light at index 1 comes first. No main light is marked as active, so it has to be picked from
    // this list.
    m_List = { ObjectLight{ 1, 2.0f }, ObjectLight{ 0, 1.0f } };
    RenderNode node;
    std::memset(static_cast<void*>(&node), 0, sizeof(node));
    const size_t offset = BuildForwardLightsBlock(m_Buffer, m_List.data(), 2, m_Active, node, nullptr, false, settings, 0.0f);
    const ForwardLightsBlock& block = *reinterpret_cast<const ForwardLightsBlock*>(m_Buffer.data() + offset);
    EXPECT_EQ(&m_Active.lights[1], block.mainLight);
    EXPECT_EQ((std::vector<int>{ 0 }), Indices(block));
}

// An object without lights of its own takes the last such block only when a block of its own
// would hold the same bytes: same flags and main light. A layer outside the main light's mask,
// another probe mode, vertex-lit mode, custom probe values (mode 5) or listed lights each make
// a block; a list the flags ignore counts as none.
TEST_F(LightUtilTests, ObjectsWithoutLightsShareABlockOnlyWhenItHoldsTheirs)
{
    // Lights every layer but 3, so a node on layer 3 loses the main light and its block differs
    // from the others.
    AddActive(kLightDirectional).cullingMask = ~(1u << 3);
    AddActive(kLightPoint, Vector3f(0.5f, 0.0f, 0.0f));
    // Gives objects a main light that is not in their own list, so even one without lights has
    // something to share.
    m_Active.hasMainLight = true;
    ProbeSamplingContext probes;
    probes.ambientProbe.SetZero();
    probes.ambientProbe.AddAmbient(0.25f, 0.5f, 0.75f);
    struct Case
    {
        const char* what;
        uint32_t layer;
        uint8_t flags;
        int lights;
        bool reused;
    };
    constexpr uint8_t kVertexLit = 1u << 1, kProbeMode1 = 1u << 2, kCustomProbes = 5u << 2, kIgnoreList = 1u << 6;
    // The rows run in order and depend on what the earlier ones left in the reuse record. Layer 3
    // replaces it, so the first row back on layer 0 makes a new block. A listed light does not
    // replace it, so the row after that one still finds the earlier block with the same flags.
    const Case cases[] = {
        { "the first", 0, 0, 0, false },
        { "the same", 0, 0, 0, true },
        { "another layer the main light lights", 5, 0, 0, true },
        { "a layer outside the main light's mask", 3, 0, 0, false },
        { "back inside the mask", 0, 0, 0, false },
        { "inside again", 0, 0, 0, true },
        { "another probe mode", 0, kProbeMode1, 0, false },
        { "a listed light", 0, kProbeMode1, 1, false },
        { "after a listed light", 0, kProbeMode1, 0, true },
        { "custom probe values", 0, kCustomProbes, 0, false },
        { "custom probe values again", 0, kCustomProbes, 0, false },
        { "vertex-lit", 0, kVertexLit, 0, false },
        { "a list the flags ignore", 0, kIgnoreList, 1, false },
        { "the same list ignored", 0, kIgnoreList, 1, true },
        { "vertex-lit with a listed light", 0, kVertexLit, 1, false },
    };
    // Lives as long as m_Buffer does across the rows, because the offset it holds is only valid in
    // that buffer.
    ForwardLightsBlockReuse reuse;
    m_List = { ObjectLight{ 1, 1.0f } };
    for (const Case& c : cases)
    {
        RenderNode node;
        std::memset(static_cast<void*>(&node), 0, sizeof(node));
        node.layer = c.layer;
        node.worldAABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
        ForwardLightSettings settings;
        settings.flags = c.flags;
        settings.maxAdditionalLights = 1;
        settings.probeContext = &probes;
        // A second buffer, filled without reuse, gives the block this object would get on its own;
        // the shared one has to match it.
        dynamic_array<uint8_t> own(kMemDefault);
        const size_t ownOffset = BuildForwardLightsBlock(own, m_List.data(), c.lights, m_Active, node, nullptr, false, settings, 0.0f);
        const ForwardLightsBlock& expected = *reinterpret_cast<const ForwardLightsBlock*>(own.data() + ownOffset);
        const size_t before = m_Buffer.size();
        const size_t offset = BuildForwardLightsBlock(m_Buffer, m_List.data(), c.lights, m_Active, node, nullptr, false, settings, 0.0f, &reuse);
        EXPECT_EQ(c.reused, m_Buffer.size() == before) << c.what;
        EXPECT_EQ(c.reused, offset < before) << c.what;
        // Found from the offset only after the call, since appending may move the buffer's memory.
        const ForwardLightsBlock& block = *reinterpret_cast<const ForwardLightsBlock*>(m_Buffer.data() + offset);
        // The fixed part is followed by a pointer and a float for each light. The light counts are
        // compared before the bytes, as this size is only right for both blocks when they agree.
        const size_t bytes = sizeof(ForwardLightsBlock) + size_t(expected.GetLightCount()) * (sizeof(const ActiveLight*) + sizeof(float));
        ASSERT_EQ(expected.GetLightCount(), block.GetLightCount()) << c.what;
        EXPECT_EQ(0, std::memcmp(&expected, &block, bytes)) << c.what;
    }
}

// Probe modes 2 to 4 take the harmonics of the node's light probes into the block, and the
// main light's factor from the probes' occlusion of it (plus the offset, clamped).
TEST_F(LightUtilTests, ProbeModesTakeTheHarmonicsAndOcclusionOfTheNodesProbes)
{
    // The light's probe occlusion index, which is looked up in the probe's record below.
    AddActive(kLightDirectional).bakingOutput.probeOcclusionLightIndex = 5;
    m_Active.hasMainLight = true;
    SphericalHarmonicsL2 baked;
    baked.SetZero();
    baked.AddAmbient(1.0f, 0.5f, 0.25f);
    // Light 5 comes first in the record, with an occlusion of 0.25 beside it; the other entries
    // name no light.
    const LightProbeOcclusion record = { { 5, -1, -1, -1 }, { 0.25f, 1, 1, 1 }, { 0, -1, -1, -1 } };
    ProbeSamplingContext probes;
    probes.Init(nullptr, nullptr);
    probes.coefficients = &baked;
    probes.coefficientCount = 1;
    probes.occlusion = &record;
    probes.occlusionCount = 1;
    probes.flags = 3;
    RenderNode node;
    std::memset(static_cast<void*>(&node), 0, sizeof(node));
    node.worldAABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
    // Ties the node straight to probe 0, so its values are used without blending between probes.
    SetDirectProbeLocation(0, node.lightProbeCoordinates);
    struct Case
    {
        int mode;
        float offset;
        float factor;
        bool probeHarmonics;
    };
    // The factor is occlusion plus offset: 0.25 + 0 = 0.25, 0.25 + 0.5 = 0.75, and 0.25 + 1
    // clamped to 1. Mode 1 ignores the probes, so the factor is 1 and the harmonics are the
    // ambient ones. These values are exact in binary, so they can be compared without a tolerance.
    const Case cases[] = { { 4, 0.0f, 0.25f, true }, { 2, 0.5f, 0.75f, true }, { 4, 1.0f, 1.0f, true }, { 1, 0.0f, 1.0f, false } };
    for (const Case& c : cases)
    {
        ForwardLightSettings settings;
        settings.flags = uint8_t(c.mode << 2);
        settings.probeContext = &probes;
        dynamic_array<uint8_t> buffer(kMemDefault);
        const size_t offset = BuildForwardLightsBlock(buffer, m_List.data(), 0, m_Active, node, nullptr, false, settings, c.offset);
        const ForwardLightsBlock& block = *reinterpret_cast<const ForwardLightsBlock*>(buffer.data() + offset);
        EXPECT_EQ(c.factor, block.mainLightFactor) << c.mode << " " << c.offset;
        const SHShaderConstants expected = c.probeHarmonics ? baked.GetShaderConstants() : probes.ambientConstants;
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(expected.vectors[i], block.sh.vectors[i]) << c.mode << " vector " << i;
    }
}
