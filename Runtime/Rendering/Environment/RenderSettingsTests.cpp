// Render settings: fog and ambient globals against values computed here, the ambient probe of
// every mode (the trilight cube against the face projection run here), the stored form with its
// consistency rules and the upgrades of older versions, and the active-scene rule.
#include "Runtime/Rendering/Environment/RenderSettings.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Probes/CubemapFaceTable.h"
#include "Runtime/Rendering/Lights/LightManager.h"
#include "Runtime/Rendering/Loops/RenderTestFixture.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Format/TextureFormatHooks.h"
#include "Runtime/Graphics/GeneratedTextures/GeneratedTextures.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/SphericalHarmonicsCubemap.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <vector>

namespace
{
    // Held in a static because the format hook is a plain function pointer with no state. A test
    // switches the colour space by assigning this, and the settings see the new value the next
    // time they ask.
    ColorSpace s_ColorSpace = ColorSpace::Gamma;
    ColorSpace TestColorSpace() { return s_ColorSpace; }

    // Turns a shader vector's name into its index in the device's builtin vectors. A name missing
    // from the builtin table fails the test with that name in the message.
    int VectorPosition(const char* name)
    {
        int position = -1;
        EXPECT_TRUE(FindBuiltinVectorParam(name, &position)) << name;
        return position;
    }

    // Compares component by component, so a failure shows which of x, y, z and w is off; `what`
    // names the case that was running.
    void ExpectVector(const Vector4f& expected, const Vector4f& actual, const char* what, float tolerance = 1e-6f)
    {
        EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
        EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
        EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
        EXPECT_NEAR(expected.w, actual.w, tolerance) << what;
    }

    Vector4f AsVector(const ColorRGBAf& c) { return Vector4f(c.r, c.g, c.b, c.a); }

    void ExpectProbe(const SphericalHarmonicsL2& expected, const SphericalHarmonicsL2& actual, float tolerance = 1e-6f)
    {
        // Walks the probe as one flat float array, so the index in a failure message counts
        // through all channels, not within one.
        for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
            EXPECT_NEAR(expected.GetPtr()[i], actual.GetPtr()[i], tolerance) << "coefficient " << i;
    }

    class RenderSettingsTests : public RenderTestFixture
    {
    protected:
        // The hooks the lights and probes installed stay theirs for the tests after these.
        RenderSettingsTests() : m_SavedHooks(GetRenderSettingsHooks())
        {
            // With this hook the settings' colour conversions follow s_ColorSpace, so a test
            // decides between linear and gamma.
            TextureFormatHooks hooks;
            hooks.activeColorSpace = &TestColorSpace;
            SetTextureFormatHooks(hooks);
            // The static outlives each fixture, so a test that ended in linear space would
            // otherwise hand that to the next one.
            s_ColorSpace = ColorSpace::Gamma;
            m_PreviousSlot = GetManagerBySlot(ManagerContext::kRenderSettings);
        }
        ~RenderSettingsTests() override
        {
            // The slot goes back to its earlier manager before the objects made here are
            // destroyed, so it does not point at one of them afterwards.
            SetManagerBySlot(ManagerContext::kRenderSettings, m_PreviousSlot);
            // Looks each object up by instance ID rather than keeping pointers, because a test may
            // already have destroyed its settings; such an ID gives null and is skipped.
            for (int id : m_SettingsIDs)
                if (Object* object = Object::IDToPointer(id))
                    Object::DestroyObject(object);
            // Puts back the hooks copied at construction; those a test installed write to its own
            // static counters.
            SetRenderSettingsHooks(m_SavedHooks);
            SetTextureFormatHooks(TextureFormatHooks());
        }
        // Makes settings that are not in the manager slot, so their apply calls change no global
        // until a test puts them there. The recorded ID hands them to the destructor for clean-up.
        RenderSettings& Make()
        {
            RenderSettings* settings = CreateObjectFromCode<RenderSettings>();
            m_SettingsIDs.push_back(settings->GetInstanceID());
            return *settings;
        }
        RenderSettings& MakeActive()
        {
            // Being in the slot is what makes settings active, so from here SetUseFog and the
            // Apply methods of this object reach the globals.
            RenderSettings& settings = Make();
            SetManagerBySlot(ManagerContext::kRenderSettings, &settings);
            return settings;
        }
        // Reads what was last pushed to the device, not the settings' fields, so a value that was
        // stored but not applied does not show up here.
        Vector4f Builtin(const char* name) { return m_Device.GetBuiltinState().vectors[VectorPosition(name)]; }
        bool Keyword(int bit) { return GetDefaultPassContext().m_Keywords.IsEnabled(bit); }

        RenderSettingsHooks m_SavedHooks;
        Object* m_PreviousSlot = nullptr;
        std::vector<int> m_SettingsIDs;
    };
}

TEST_F(RenderSettingsTests, FogGlobalsAndKeywordsFollowTheModeAndRange)
{
    // One row holds the fog inputs and the globals they must give. `params` is density / sqrt(ln
    // 2), density / ln 2, then two terms that are non-zero just for a linear range of some width.
    struct Case
    {
        const char* what;
        bool fog;
        int mode;
        float start, end, density;
        Vector4f params, startVector, endVector;
        int keyword; // -1: none
    };
    const float kDensity = 0.01f;
    // For density 0.01 the first two terms are 0.01 * 1.2011224 and 0.01 * 1.442695. Linear 0..300
    // adds -1 / (300 - 0) and 300 / (300 - 0) = 1; for 10..10 the width is zero and both stay 0
    // instead of dividing by it. Without fog, start and end move out to 10000 and 20000, and mode
    // 0 counts as no fog even with the flag on.
    const Case cases[] = {
        { "fog off", false, 1, 0, 300, kDensity, Vector4f(0, 0, 0, 0), Vector4f(10000, 10000, 10000, 10000), Vector4f(20000, 20000, 20000, 20000), -1 },
        { "mode 0", true, 0, 0, 300, kDensity, Vector4f(0, 0, 0, 0), Vector4f(10000, 10000, 10000, 10000), Vector4f(20000, 20000, 20000, 20000), -1 },
        { "linear 0..300", true, 1, 0, 300, kDensity, Vector4f(0.012011224f, 0.01442695f, -1.0f / 300, 1), Vector4f(0, 0, 0, 0), Vector4f(300, 300, 300, 300), 17 },
        { "linear 10..10", true, 1, 10, 10, kDensity, Vector4f(0.012011224f, 0.01442695f, 0, 0), Vector4f(10, 10, 10, 10), Vector4f(10, 10, 10, 10), 17 },
        { "exp", true, 2, 0, 300, kDensity, Vector4f(0.012011224f, 0.01442695f, 0, 0), Vector4f(0, 0, 0, 0), Vector4f(300, 300, 300, 300), 18 },
        { "exp2", true, 3, 0, 300, kDensity, Vector4f(0.012011224f, 0.01442695f, 0, 0), Vector4f(0, 0, 0, 0), Vector4f(300, 300, 300, 300), 19 },
    };
    RenderSettings& settings = MakeActive();
    for (const Case& c : cases)
    {
        // Two fog keywords are switched on beforehand, so a row passes only if applying the fog
        // also clears the keywords of other modes. Bit 18 is left over from the "exp" row when
        // "exp2" runs.
        GetDefaultPassContext().m_Keywords.Enable(17);
        GetDefaultPassContext().m_Keywords.Enable(19);
        settings.SetFogMode(c.mode);
        settings.SetLinearFogRange(c.start, c.end);
        settings.SetFogDensity(c.density);
        // Comes last because the three setters before it just store their values; this call is the
        // one that pushes them to the globals.
        settings.SetUseFog(c.fog);
        ExpectVector(c.params, Builtin("trelm_FogParams"), c.what);
        ExpectVector(c.startVector, Builtin("trelm_FogStart"), c.what);
        ExpectVector(c.endVector, Builtin("trelm_FogEnd"), c.what);
        // Fog that is off must also publish a density of 0, although the settings still hold 0.01.
        const float density = c.keyword == -1 ? 0.0f : c.density;
        ExpectVector(Vector4f(density, density, density, density), Builtin("trelm_FogDensity"), c.what);
        // Checks all three bits, so that exactly the expected keyword is on, or none for -1.
        for (int bit = 17; bit <= 19; ++bit)
            EXPECT_EQ(bit == c.keyword, Keyword(bit)) << c.what << " keyword bit " << bit;
    }
}

TEST_F(RenderSettingsTests, ColoursAreLinearisedInLinearSpaceAndKeptInGammaSpace)
{
    RenderSettings& settings = MakeActive();
    settings.SetFogColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 0.5f));
    settings.SetAmbientColors(ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f), ColorRGBAf(0.1f, 0.1f, 0.1f, 1.0f), ColorRGBAf(0.7f, 0.0f, 0.0f, 1.0f));
    settings.SetSubtractiveShadowColor(ColorRGBAf(0.3f, 0.3f, 0.3f, 1.0f));
    // The stored colours are set once, before the loop, and stay as they were entered; the
    // conversion happens at each apply, so the same settings must give different globals in the
    // two spaces.
    for (ColorSpace space : { ColorSpace::Gamma, ColorSpace::Linear })
    {
        s_ColorSpace = space;
        const bool linear = space == ColorSpace::Linear;
        auto convert = [linear](float x) { return linear ? GammaToLinearSpace(x) : x; };
        // Fog was possibly on already; the call is repeated because it applies the fog colour
        // again under the new colour space. The ambient and shadow colours need the separate call
        // below.
        settings.SetUseFog(true);
        settings.ApplyAmbientShaderGlobals();
        const char* what = linear ? "linear" : "gamma";
        // Alpha is not converted and stays 0.5 in both spaces, and a channel of 1.0 maps to
        // itself.
        ExpectVector(Vector4f(convert(0.5f), convert(0.25f), 1.0f, 0.5f), Builtin("trelm_FogColor"), what);
        ExpectVector(Vector4f(convert(0.2f), convert(0.4f), convert(0.6f), 0.8f), Builtin("trelm_AmbientSky"), what);
        // This global is half the sky colour, halved after the conversion and with alpha included:
        // 0.8 becomes 0.4.
        ExpectVector(Vector4f(convert(0.2f) * 0.5f, convert(0.4f) * 0.5f, convert(0.6f) * 0.5f, 0.4f), Builtin("glstate_lightmodel_ambient"), what);
        ExpectVector(Vector4f(convert(0.1f), convert(0.1f), convert(0.1f), 1.0f), Builtin("trelm_AmbientEquator"), what);
        ExpectVector(Vector4f(convert(0.7f), 0.0f, 0.0f, 1.0f), Builtin("trelm_AmbientGround"), what);
        ExpectVector(Vector4f(convert(0.3f), convert(0.3f), convert(0.3f), 1.0f), Builtin("trelm_ShadowColor"), what);
        // No skybox material is set, so the indirect specular colour stays black with alpha 1 in
        // both spaces.
        ExpectVector(Vector4f(0, 0, 0, 1), Builtin("trelm_IndirectSpecColor"), what);
    }
    // The published sRGB curve at 0.5.
    EXPECT_NEAR(0.2140411f, GammaToLinearSpace(0.5f), 1e-6f);
}

TEST_F(RenderSettingsTests, ExpSquaredFogAmountIsOneLessTheGaussianOfDistanceTimesDensity)
{
    // Distance 100 times density 0.01 is 1, so the factor is 1 - e^-1, about 0.632.
    const Vector2f amount = ExpSquaredFogAmount(100.0f, 0.01f);
    EXPECT_NEAR(1.0f - std::exp(-1.0f), amount.x, 1e-6f);
    EXPECT_EQ(1.0f, amount.y);
    // At distance 0 the exponential is exactly 1, so the result can be compared without a
    // tolerance.
    EXPECT_EQ(0.0f, ExpSquaredFogAmount(0.0f, 0.5f).x);
}

TEST_F(RenderSettingsTests, TheAmbientProbeOfEachMode)
{
    RenderSettings& settings = MakeActive();
    const ColorRGBAf sky(0.6f, 0.5f, 0.4f), equator(0.3f, 0.2f, 0.1f), ground(0.05f, 0.1f, 0.15f);
    settings.SetAmbientColors(sky, equator, ground);
    // The expected colours are linearised although the fixture runs in gamma space: the probe is
    // built from linear colours whatever the active space is.
    const ColorRGBAf linearSky = GammaToLinearColor(sky), linearEquator = GammaToLinearColor(equator), linearGround = GammaToLinearColor(ground);
    SphericalHarmonicsL2 stored;
    // Gives each coefficient its own value, so a swapped or dropped one is noticed.
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        stored.GetPtr()[i] = 0.1f + 0.01f * float(i);
    settings.SetStoredAmbientProbe(stored);
    // An intensity other than 1 shows which modes use it: the flat, trilight and custom results
    // below must come out unscaled, and just the skybox mode with a material is scaled.
    settings.SetAmbientIntensity(0.5f);

    SphericalHarmonicsL2 expected;
    // Flat, and the skybox mode without a skybox material: the sky colour as constant term.
    for (int mode : { 3, 0 })
    {
        settings.SetAmbientMode(mode);
        settings.UpdateAmbientProbe();
        expected.SetZero();
        expected.AddAmbient(linearSky.r, linearSky.g, linearSky.b);
        ExpectProbe(expected, settings.GetAmbientProbe());
        // The constant term is the linear colour itself with no further factor, hence the exact
        // comparison.
        EXPECT_EQ(linearSky.r, settings.GetAmbientProbe().GetCoefficient(0, 0));
    }

    // Trilight with the radiance probe: the equator constant and two directional terms.
    settings.SetAmbientMode(1);
    settings.SetUseRadianceAmbientProbe(true);
    settings.UpdateAmbientProbe();
    expected.SetZero();
    expected.AddAmbient(linearEquator.r, linearEquator.g, linearEquator.b);
    // The equator already fills every direction as the constant term, so the light from above
    // carries just the difference from sky to equator, and the one from below that from ground to
    // equator. With three equal colours both differences are zero and the probe is flat.
    expected.AddDirectionalLight(Vector3f(0, 1, 0), linearSky.r - linearEquator.r, linearSky.g - linearEquator.g, linearSky.b - linearEquator.b);
    expected.AddDirectionalLight(Vector3f(0, -1, 0), linearGround.r - linearEquator.r, linearGround.g - linearEquator.g, linearGround.b - linearEquator.b);
    ExpectProbe(expected, settings.GetAmbientProbe());

    // Trilight without it: the 2 x 2 cube, each face projected here and summed.
    settings.SetUseRadianceAmbientProbe(false);
    settings.UpdateAmbientProbe();
    expected.SetZero();
    // Clamps to 0..1 and rounds to the nearest byte, so 0.5 gives 128. The expected faces need the
    // same 8-bit rounding as the cube in the settings, or the coefficients drift beyond the
    // tolerance.
    auto byte = [](float x) { return uint8_t(std::min(std::max(x, 0.0f), 1.0f) * 255.0f + 0.5f); };
    for (int face = 0; face < 6; ++face)
    {
        // The sky fills the +y face, the ground the -y face, and the equator the four sides.
        const ColorRGBAf& c = face == kCubeFacePY ? linearSky : face == kCubeFaceNY ? linearGround : linearEquator;
        std::vector<uint8_t> pixels;
        // Four pixels of one colour make the 2 x 2 face, each stored as alpha, red, green, blue; a
        // row of two pixels is therefore 8 bytes.
        for (int i = 0; i < 4; ++i)
            pixels.insert(pixels.end(), { byte(c.a), byte(c.r), byte(c.g), byte(c.b) });
        const CubemapFaceAxes& axes = kCubemapFaceTable[face];
        // Adds this face to what the earlier faces left in `expected`, which is why the probe is
        // zeroed before the loop and not inside it.
        ProjectCubemapFaceToSH(expected, CubemapFaceImage { 5, 2, 8, pixels.data() }, axes.right, axes.up, axes.forward, false);
    }
    ExpectProbe(expected, settings.GetAmbientProbe());
    // Brighter above than below: the sky reaches the +y linear term.
    EXPECT_GT(settings.GetAmbientProbe().GetCoefficient(0, 1), 0.0f);

    // Custom: the stored probe unchanged.
    settings.SetAmbientMode(4);
    // The custom probe is copied as it stands, neither scaled by the intensity nor converted, so
    // the tolerance is 0.
    settings.UpdateAmbientProbe();
    ExpectProbe(stored, settings.GetAmbientProbe(), 0.0f);

    // Skybox mode with a material: the stored probe times the linearised intensity.
    settings.SetSkyboxMaterial(&MakeMaterial(MakeShader({ "" })));
    // The same mode gave the flat sky colour earlier in this test; the material set just before is
    // what now makes it use the stored probe.
    settings.SetAmbientMode(0);
    settings.UpdateAmbientProbe();
    expected.SetZero();
    // An intensity of 0.5 linearises to about 0.214, so the first coefficient, 0.1, becomes about
    // 0.0214.
    expected.AddWeighted(stored, GammaToLinearSpace(0.5f));
    ExpectProbe(expected, settings.GetAmbientProbe());
}

TEST_F(RenderSettingsTests, TheIndirectSpecularColourComesFromTheProbeOnlyWithASkybox)
{
    RenderSettings& settings = MakeActive();
    SphericalHarmonicsL2 stored;
    stored.SetZero();
    // Sets the constant term of red, green and blue, the part of the probe that the specular
    // colour is taken from.
    stored.GetCoefficient(0, 0) = 0.5f;
    stored.GetCoefficient(1, 0) = 0.25f;
    stored.GetCoefficient(2, 0) = 0.125f;
    settings.SetStoredAmbientProbe(stored);
    settings.SetReflectionIntensity(0.8f);
    // The stored probe is not black, yet without a skybox material the colour must stay 0, 0, 0
    // with alpha 1.
    settings.UpdateIndirectSpecularColor();
    ExpectVector(Vector4f(0, 0, 0, 1), AsVector(settings.GetIndirectSpecularColor()), "no skybox");

    settings.SetSkyboxMaterial(&MakeMaterial(MakeShader({ "" })));
    s_ColorSpace = ColorSpace::Linear;
    settings.UpdateIndirectSpecularColor();
    // Each constant term is multiplied by the reflection intensity, 0.5 * 0.8 = 0.4 for red, and
    // alpha carries the intensity, 0.8.
    ExpectVector(Vector4f(0.4f, 0.2f, 0.1f, 0.8f), AsVector(settings.GetIndirectSpecularColor()), "linear");
    s_ColorSpace = ColorSpace::Gamma;
    settings.UpdateIndirectSpecularColor();
    // In gamma space the product is converted after the multiplication, and alpha is again left
    // alone.
    ExpectVector(Vector4f(LinearToGammaSpace(0.4f), LinearToGammaSpace(0.2f), LinearToGammaSpace(0.1f), 0.8f),
                 AsVector(settings.GetIndirectSpecularColor()), "gamma");
}

TEST_F(RenderSettingsTests, OnlyTheActiveScenesSettingsReachTheGlobalsAndAChangeOfSceneAppliesTheNew)
{
    RenderSettings& active = MakeActive();
    // Pushes the no-fog values first, so the zero parameters checked further down are known to
    // come from the active settings.
    active.SetUseFog(false);
    RenderSettings& other = Make();
    other.SetFogMode(2);
    other.SetFogDensity(0.5f);
    // These settings are not in the slot, so the flag is stored but nothing is applied.
    other.SetUseFog(true);
    other.SetSkyboxMaterial(&MakeMaterial(MakeShader({ "" })));
    other.ApplyRenderSettings();
    ExpectVector(Vector4f(0, 0, 0, 0), Builtin("trelm_FogParams"), "another scene's settings");
    EXPECT_FALSE(Keyword(18));
    EXPECT_EQ(0.0f, other.GetIndirectSpecularColor().r);

    // The slot is changed before the callback runs, because the callback takes the settings to
    // apply from the slot; the scene pointers it is given here are null.
    SetManagerBySlot(ManagerContext::kRenderSettings, &other);
    GlobalCallbacks::Get().ActiveSceneChanged().Invoke(nullptr, nullptr);
    // These are the values stored earlier on `other`: density 0.5 gives about 0.601 and 0.721, and
    // exponential mode leaves the last two terms 0.
    ExpectVector(Vector4f(0.5f * 1.2011224f, 0.5f * 1.442695f, 0, 0), Builtin("trelm_FogParams"), "after the change");
    EXPECT_TRUE(Keyword(18));
}

TEST_F(RenderSettingsTests, RefreshesReachEveryLightAndSurviveASettingsDestroyedByOne)
{
    // The least a light needs to sit in the light manager's list; the halo and flare refreshes are
    // counted by the hooks, not by the light.
    struct TestLight final : LightListEntry
    {
        explicit TestLight(Transform* transform) : transform(transform) {}
        Transform* GetLightTransform() override { return transform; }
        void RecalculateTransformData() override {}
        Transform* transform;
    };
    // Static, since the hooks are plain function pointers and a lambda that captures anything
    // would not convert to one.
    static int s_Halos, s_Flares;
    static RenderSettings* s_DestroyFromHalo;
    s_Halos = s_Flares = 0;
    s_DestroyFromHalo = nullptr;
    RenderSettingsHooks hooks;
    hooks.refreshHalo = [](LightListEntry&) {
        ++s_Halos;
        if (RenderSettings* doomed = s_DestroyFromHalo)
        {
            // Cleared before the destruction, so a refresh of the second light does not destroy
            // the same object again.
            s_DestroyFromHalo = nullptr;
            Object::DestroyObject(doomed);
        }
    };
    hooks.refreshFlare = [](LightListEntry&) { ++s_Flares; };
    SetRenderSettingsHooks(hooks);
    GameObject& holder = GameObjectUtility::CreateGameObject("Lights", true, "Transform", nullptr);
    m_MadeIDs.push_back(holder.GetInstanceID());
    TestLight first(holder.GetTransformPtr()), second(holder.GetTransformPtr());
    GetLightManager().AddLight(first);
    GetLightManager().AddLight(second);

    RenderSettings& settings = MakeActive();
    // Rows are modes 0 to 2, columns the halo and flare counts; with two lights listed, a refresh
    // that runs counts 2.
    const int expected[3][2] = { { 2, 2 }, { 2, 0 }, { 0, 2 } };
    for (int mode = 0; mode < 3; ++mode)
    {
        s_Halos = s_Flares = 0;
        settings.RefreshLightHalosAndFlares(mode);
        EXPECT_EQ(expected[mode][0], s_Halos) << "mode " << mode;
        EXPECT_EQ(expected[mode][1], s_Flares) << "mode " << mode;
    }
    // Destroyed from inside its own refresh: the rest of the application stops.
    static int s_Reflections;
    s_Reflections = 0;
    // Counts pushes of the default reflection, a later step of ApplyRenderSettings than the halo
    // refresh.
    hooks.setDefaultReflection = [](const PPtr<Cubemap>&, float) { ++s_Reflections; };
    SetRenderSettingsHooks(hooks);
    s_DestroyFromHalo = &settings;
    // The first halo refresh deletes the object whose method is running, so ApplyRenderSettings
    // has to notice this before it touches a member again. `settings` is a dangling reference from
    // here on and must not be used.
    settings.ApplyRenderSettings();
    // Destroying the active settings also empties the manager slot.
    EXPECT_EQ(nullptr, GetRenderSettings());
    EXPECT_EQ(0, s_Reflections);
    // Both lights live on this function's stack, so they must leave the manager's list before it
    // returns.
    GetLightManager().RemoveLight(first);
    GetLightManager().RemoveLight(second);
}

TEST_F(RenderSettingsTests, ConsistencyRulesClampAndRoundTheStoredValues)
{
    struct Case { int32_t resolution, expected; };
    // Results are powers of two within 16..2048: 192, midway between 128 and 256, goes up, while
    // 5, -3 and 5000 end at the nearer limit.
    const Case cases[] = { { 200, 256 }, { 192, 256 }, { 100, 128 }, { 5, 16 }, { 5000, 2048 }, { -3, 16 }, { 128, 128 } };
    RenderSettings& settings = Make();
    for (const Case& c : cases)
    {
        settings.SetDefaultReflectionResolution(c.resolution);
        settings.CheckConsistency();
        EXPECT_EQ(c.expected, settings.GetDefaultReflectionResolution()) << c.resolution;
    }
    settings.SetFogDensity(2.0f);
    settings.SetHaloStrength(-1.0f);
    // An end that lies before the start is moved to 0.01 past it, here 50.01, so that the linear
    // range keeps some width.
    settings.SetLinearFogRange(50.0f, 20.0f);
    settings.CheckConsistency();
    EXPECT_EQ(1.0f, settings.GetFogDensity());
    EXPECT_EQ(0.0f, settings.GetHaloStrength());
    EXPECT_FLOAT_EQ(50.01f, settings.GetLinearFogEnd());
    // NaN fails every comparison, so a clamp by comparisons alone can let it through; the rule has
    // to turn it into 0.
    settings.SetFogDensity(std::nanf(""));
    settings.CheckConsistency();
    EXPECT_EQ(0.0f, settings.GetFogDensity());
}

namespace
{
    // The fields older writers stored, under the version given.
    struct OldRenderSettings
    {
        int version = 1;
        bool withAmbientLight = true;
        const char* intensityName = "m_AmbientIntensity";
        ColorRGBAf m_AmbientLight { 0.2f, 0.2f, 0.2f, 1.0f };
        ColorRGBAf m_AmbientSkyColor { 0.9f, 0.8f, 0.7f, 1.0f };
        ColorRGBAf m_AmbientEquatorColor { 0.3f, 0.3f, 0.3f, 1.0f };
        float m_AmbientIntensity = 0.5f;
        int32_t m_AmbientMode = 1;
        float m_ReflectionIntensity = 0.5f;
        // Differs from the default subtractive shadow colour, so a test can tell whether the
        // upgrade took it over.
        ColorRGBAf m_MixedShadowColor { 0.1f, 0.2f, 0.3f, 1.0f };
        bool m_UseRadianceAmbientProbe = true;

        static const char* GetTypeString() { return "RenderSettings"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(int16_t(version));
            if (withAmbientLight)
                transfer.Transfer(m_AmbientLight, "m_Ambient");
            transfer.Transfer(m_AmbientSkyColor, "m_AmbientSkyColor");
            transfer.Transfer(m_AmbientEquatorColor, "m_AmbientEquatorColor");
            transfer.Transfer(m_AmbientIntensity, intensityName);
            transfer.Transfer(m_AmbientMode, "m_AmbientMode");
            transfer.Transfer(m_ReflectionIntensity, "m_ReflectionIntensity");
            transfer.Transfer(m_MixedShadowColor, "m_MixedShadowColor");
            transfer.Transfer(m_UseRadianceAmbientProbe, "m_UseRadianceAmbientProbe");
            transfer.Align();
        }
    };
}

TEST_F(RenderSettingsTests, OlderVersionsReadThroughTheirUpgrades)
{
    // Version 1 under the old names: flat mode, three equal colours times the intensity.
    OldRenderSettings v1;
    // Version 1 data can carry the ambient intensity under this name; if it were not matched, the
    // factor of 0.5 expected below would be missing.
    v1.intensityName = "m_AmbientSkyboxAmount";
    Stored stored = Store(v1);
    RenderSettings& fromV1 = Make();
    CheckedReadInto(fromV1, stored);
    // The stored mode is 1, yet version 1 data ends up flat, and the stored sky and equator
    // colours give way to the single ambient one.
    EXPECT_EQ(3, fromV1.GetAmbientMode());
    // 0.2 times the intensity 0.5 is 0.1; alpha is multiplied too, so 1.0 becomes 0.5.
    for (const ColorRGBAf& c : { fromV1.GetAmbientSkyColor(), fromV1.GetAmbientEquatorColor(), fromV1.GetAmbientGroundColor() })
        ExpectVector(Vector4f(0.1f, 0.1f, 0.1f, 0.5f), AsVector(c), "version 1");
    EXPECT_FALSE(fromV1.GetUseRadianceAmbientProbe());

    // Version 5 in linear space: the intensities move to gamma (the ambient one not in trilight).
    s_ColorSpace = ColorSpace::Linear;
    for (int mode : { 1, 3 })
    {
        OldRenderSettings v5;
        v5.version = 5;
        v5.withAmbientLight = false;
        v5.m_AmbientMode = mode;
        Stored stored5 = Store(v5);
        RenderSettings& read = Make();
        CheckedReadInto(read, stored5);
        // Flat mode converts 0.5 to about 0.735, while trilight keeps 0.5; the reflection
        // intensity is converted in both.
        EXPECT_FLOAT_EQ(mode == 1 ? 0.5f : LinearToGammaSpace(0.5f), read.GetAmbientIntensity()) << mode;
        EXPECT_FLOAT_EQ(LinearToGammaSpace(0.5f), read.GetReflectionIntensity()) << mode;
    }
    s_ColorSpace = ColorSpace::Gamma;

    // Version 7: the mixed shadow colour; version 8: the radiance flag false; 9 keeps both.
    for (int version : { 7, 8, 9 })
    {
        OldRenderSettings old;
        old.version = version;
        old.withAmbientLight = false;
        Stored storedOld = Store(old);
        RenderSettings& read = Make();
        CheckedReadInto(read, storedOld);
        // From version 8 the old shadow colour name is no longer read, so green keeps the class
        // default, 0.478.
        EXPECT_EQ(version == 7 ? 0.2f : 0.478f, read.GetSubtractiveShadowColor().g) << version;
        // The data stores the flag as true each time; versions before 9 must still read it as
        // false.
        EXPECT_EQ(version == 9, read.GetUseRadianceAmbientProbe()) << version;
    }
}

TEST_F(RenderSettingsTests, EveryFieldRoundTripsThroughBothReadersAndTheOtherByteOrder)
{
    RenderSettings& source = Make();
    source.SetFogMode(1);
    source.SetUseFog(true);
    source.SetFogColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    source.SetFogDensity(0.25f);
    source.SetLinearFogRange(5.0f, 15.0f);
    source.SetAmbientColors(ColorRGBAf(0.5f, 0.6f, 0.7f, 1.0f), ColorRGBAf(0.4f, 0.3f, 0.2f, 1.0f), ColorRGBAf(0.1f, 0.0f, 0.1f, 1.0f));
    source.SetAmbientMode(1);
    source.SetAmbientIntensity(1.5f);
    source.SetUseRadianceAmbientProbe(true);
    source.SetReflectionIntensity(0.75f);
    source.SetDefaultReflectionResolution(512);
    SphericalHarmonicsL2 probe;
    // Multiples of 0.5 are exact in a float, so the probe can be compared with tolerance 0 after
    // the round trip.
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        probe.GetPtr()[i] = float(i) * 0.5f;
    source.SetStoredAmbientProbe(probe);
    Stored stored = StoreObject(source);

    // Shared by the three reads below, so each reader is held to the same values; `what` tells
    // which one failed.
    auto expectSame = [&](RenderSettings& read, const char* what) {
        EXPECT_TRUE(read.GetUseFog()) << what;
        EXPECT_EQ(1, read.GetFogMode()) << what;
        EXPECT_EQ(0.3f, read.GetFogColor().b) << what;
        EXPECT_EQ(0.25f, read.GetFogDensity()) << what;
        EXPECT_EQ(15.0f, read.GetLinearFogEnd()) << what;
        EXPECT_EQ(0.2f, read.GetAmbientEquatorColor().b) << what;
        EXPECT_EQ(1.5f, read.GetAmbientIntensity()) << what;
        EXPECT_TRUE(read.GetUseRadianceAmbientProbe()) << what;
        EXPECT_EQ(0.75f, read.GetReflectionIntensity()) << what;
        EXPECT_EQ(512, read.GetDefaultReflectionResolution()) << what;
        ExpectProbe(probe, read.GetStoredAmbientProbe(), 0.0f);
    };
    RenderSettings& streamed = Make();
    DeserializeObjectFromBytes(streamed, stored.bytes, 0);
    expectSame(streamed, "stream");
    RenderSettings& checked = Make();
    // The returned count must equal the whole size, which shows that the checked reader stopped
    // neither short of the end nor past it.
    EXPECT_EQ(stored.bytes.size(), CheckedReadInto(checked, stored));
    expectSame(checked, "checked");

    // The same bytes in the other byte order: a bool and its padding, 32-bit values, a bool.
    Stored swapped = stored;
    // The swap below relies on this layout: whole 4-byte words and then a single byte for the last
    // bool. A new field that changes it stops the test here.
    ASSERT_EQ(1u, swapped.bytes.size() % 4);
    // Starts at 4 to leave the first bool and its padding alone, and stops before the last byte.
    // With 9 bytes, just bytes 4 to 7 would be reversed.
    for (size_t i = 4; i + 4 < swapped.bytes.size(); i += 4)
        std::swap(swapped.bytes[i], swapped.bytes[i + 3]), std::swap(swapped.bytes[i + 1], swapped.bytes[i + 2]);
    RenderSettings& other = Make();
    EXPECT_EQ(swapped.bytes.size(), CheckedReadInto(other, swapped, kSwapEndianess));
    expectSame(other, "swapped");
}

// The light textures are the engine's generated ones: the attenuation ramp, white for the cookie
// and the shadow map, the halo falloff where the settings name no halo; nothing bound before the
// generated textures exist.
TEST_F(RenderSettingsTests, TheLightTexturesAreTheGeneratedOnes)
{
    // Tells two kinds of missing apart: -1 when the global sheet has no such property, 0 when the
    // property is there with no texture bound.
    const auto bound = [](const char* property) {
        const ShaderPropertySheet& globals = GetDefaultPassContext().m_Properties;
        const int32_t offset = globals.FindPropertyOffset(GetPropertyId(property), kShaderPropTexture);
        return offset < 0 ? -1 : globals.GetTextureValue(offset)->textureID;
    };
    // The order must match `expected` below, since the two arrays are compared by index.
    const char* const properties[] = {"_LightTextureB0", "_LightTexture0", "_ShadowMapTexture", "_HaloFalloff"};
    RenderSettings& settings = MakeActive();
    settings.ApplyRenderSettings();
    for (const char* property : properties)
        EXPECT_EQ(0, bound(property)) << property << " before the generated textures";

    CreateGeneratedTextures();
    // Fatal on failure, because the lines below dereference the generated textures.
    ASSERT_NE(nullptr, GetAttenuationTexture());
    // Creating the textures does not bind them; the settings pick them up when they are applied
    // again.
    settings.ApplyRenderSettings();
    const int32_t expected[] = {int32_t(GetAttenuationTexture()->GetTextureID()), int32_t(GetWhiteTexture()->GetTextureID()),
                                int32_t(GetWhiteTexture()->GetTextureID()), int32_t(GetHaloTexture()->GetTextureID())};
    for (size_t i = 0; i < std::size(properties); ++i)
    {
        // Rules out an ID of 0, which would equal the unbound state and let the next check pass
        // without a texture.
        EXPECT_NE(0, expected[i]) << properties[i];
        EXPECT_EQ(expected[i], bound(properties[i])) << properties[i];
    }
    ClearGeneratedTextures();
    // Applying after the textures are cleared must write 0 over the old IDs, or the globals would
    // go on naming textures that are gone.
    settings.ApplyRenderSettings();
    for (const char* property : properties)
        EXPECT_EQ(0, bound(property)) << property << " after the generated textures are forgotten";
}
