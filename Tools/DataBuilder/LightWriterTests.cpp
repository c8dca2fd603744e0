// The light writer: settings the light would repair are refused, and a light with every field
// off its default written into a scene file reads back through the player's reader.
#include "Tools/DataBuilder/LightWriter.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Lights/Light.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/DataBuilder/WriteReferenceScope.h"
#include "Tools/DataBuilder/WriteRemapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// Each row breaks one rule in otherwise default settings and is run twice: through the bare check,
// which must return the reason, and through AddLight, which must return null and log that same
// reason behind a prefix naming the game object. The reasons are compared as whole strings, so
// rewording one in the writer means changing it here too.
TEST(LightWriterTests, SettingsTheLightWouldRepairAreRefusedAndNothingIsAdded)
{
    struct Row
    {
        void (*change)(LightSettings& settings);
        const char* reason;
    };
    // Some rows break a rule only together with a default. The disc keeps light mode 4 and so is
    // not baked, the inner angle of 40 passes the default spot angle of 30, and with the default
    // range of 10 the near plane's lower limit is min(10 / 100, 0.1) = 0.1, which 0.01 falls
    // below. The cookie row holds an instance id that stands for no texture.
    const Row rows[] = {
        { [](LightSettings& s) { s.type = 5; }, "the type 5 is not 0 to 4" },
        { [](LightSettings& s) { s.lightmapping = 3; }, "the light mode 3 is not 1, 2 or 4" },
        { [](LightSettings& s) { s.type = kLightDisc; }, "a disc light is baked (light mode 2)" },
        { [](LightSettings& s) { s.renderMode = 3; }, "the render mode 3 is not 0 to 2" },
        { [](LightSettings& s) { s.shadows.m_Type = -1; }, "the shadow type -1 is not 0 to 2" },
        { [](LightSettings& s) { s.range = std::nanf(""); },
          "range, intensity, area size, inner spot angle, cookie size and bounce intensity must be finite and not negative" },
        { [](LightSettings& s) { s.intensity = -1.0f; },
          "range, intensity, area size, inner spot angle, cookie size and bounce intensity must be finite and not negative" },
        { [](LightSettings& s) { s.spotAngle = 180.0f; }, "the spot angle must be 1 to 179" },
        { [](LightSettings& s) { s.innerSpotAngle = 40.0f; }, "the inner spot angle must not pass the spot angle" },
        { [](LightSettings& s) { s.shadows.m_Strength = 1.5f; }, "the shadow strength must be 0 to 1, the bias 0 to 10 and the normal bias 0 to 3" },
        { [](LightSettings& s) { s.shadows.m_NearPlane = 0.01f; }, "the shadow near plane must be min(range / 100, 0.1) to 10" },
        { [](LightSettings& s) { s.cookie.SetInstanceID(987654); }, "the cookie is no texture" },
    };
    // One game object serves all rows. A light added by mistake in an early row would stay on it
    // and be found by the component lookup after the loop.
    GameObject& lamp = GameObjectUtility::CreateGameObjectWithComponents("Lamp", "Transform", nullptr);
    for (const Row& row : rows)
    {
        // The settings start from the defaults again in each pass, so a row's change cannot carry
        // over into the next.
        LightSettings settings;
        row.change(settings);
        EXPECT_EQ(row.reason, std::string(CheckLightSettings(settings).c_str()));
        // The capture starts after the bare check, so the count below covers AddLight alone.
        TestLogCapture log;
        EXPECT_EQ(nullptr, AddLight(lamp, settings));
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(std::string("The light of 'Lamp' is not written: ") + row.reason, log.Messages()[0]);
    }
    EXPECT_EQ(nullptr, lamp.FindComponentByTypeIndex(Light::GetTypeStatic()));
    // The untouched defaults pass, which shows that each refusal above comes from the row's own
    // change.
    EXPECT_TRUE(CheckLightSettings(LightSettings()).empty());
    GameObjectUtility::DestroyObjectFully(&lamp);
}

// Sends one light from settings to component, from component to file bytes, and from the bytes
// into a second light whose data is compared with the settings. The cookie and the flare are left
// empty; a field added to LightSettings needs a value here and a comparison below.
TEST(LightWriterTests, EveryFieldReadsBackFromItsSceneFile)
{
    LightSettings settings;
    settings.type = kLightSpot;
    settings.color = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f);
    settings.intensity = 1.5f;
    settings.range = 12.0f;
    settings.spotAngle = 45.0f;
    // The values must still pass the check: the inner angle of 30 stays under the spot angle of
    // 45, and the near plane of 0.3 lies above min(12 / 100, 0.1) = 0.1.
    settings.innerSpotAngle = 30.0f;
    settings.cookieSize = 4.0f;
    settings.shadows.m_Type = 1;
    settings.shadows.m_Resolution = 2;
    settings.shadows.m_CustomResolution = 512;
    settings.shadows.m_Strength = 0.5f;
    settings.shadows.m_Bias = 0.1f;
    settings.shadows.m_NormalBias = 0.2f;
    settings.shadows.m_NearPlane = 0.3f;
    settings.shadows.m_UseCullingMatrixOverride = true;
    settings.shadows.m_CullingMatrixOverride.m_Data[5] = 2.0f;
    settings.drawHalo = true;
    // The values follow the member order of LightBakingOutput: light index 1, mask channel 2, bake
    // type 1, mixed mode 0, baked. The comparisons below read them back by name.
    settings.bakingOutput = LightBakingOutput{ 1, 2, 1, 0, true };
    settings.renderMode = 1;
    settings.cullingMask = 0x0000FFFFu;
    settings.renderingLayerMask = 3;
    settings.lightmapping = 1;
    settings.lightShadowCasterMode = 1;
    settings.areaSize = Vector2f(2.0f, 0.5f);
    settings.bounceIntensity = 0.5f;
    settings.colorTemperature = 5000.0f;
    settings.useColorTemperature = true;
    settings.boundingSphereOverride = Vector4f(1.0f, 2.0f, 3.0f, 6.0f);
    settings.useBoundingSphereOverride = true;
    GameObject& lamp = GameObjectUtility::CreateGameObjectWithComponents("Lamp", "Transform", nullptr);
    Light* light = AddLight(lamp, settings);
    ASSERT_NE(nullptr, light);
    // The type must have reached the shader constants as well as the stored field, so AddLight
    // leaves a light that is set up.
    EXPECT_EQ(kLightSpot, light->GetLightData().m_ShaderConstants.lightType);

    WriteRemapper remapper;
    const int32_t level = remapper.AddFile("level0");
    // The game object and its components refer to one another, so all of them are assigned to the
    // level before the first is written.
    for (int i = 0; i < lamp.GetComponentCount(); ++i)
        remapper.Assign(lamp.GetComponentPtrAtIndex(i)->GetInstanceID(), level);
    remapper.Assign(lamp.GetInstanceID(), level);
    SerializedFileWriter writer("/data/Data");
    {
        // The scope spans the AddObject calls and closes before the file's bytes are produced.
        WriteReferenceScope scope(remapper, level, writer);
        writer.AddObject(lamp);
        writer.AddObject(*lamp.GetTransformPtr());
        // The light is added third and gets 3, the number ReadObject is given below; another order
        // of adding would have to be matched there.
        EXPECT_EQ(3, writer.AddObject(*light));
    }
    WrittenFile file;
    ASSERT_TRUE(writer.Write(file.bytes));
    // The source light goes with its game object, so light must not be used from here on, and what
    // is read can come only from the bytes.
    GameObjectUtility::DestroyObjectFully(&lamp);

    // The capture opens before the file does and is checked at the end, so a message from opening
    // or reading fails the test.
    TestLogCapture log;
    ASSERT_TRUE(file.Open());
    Light& read = *CreateObjectFromCode<Light>();
    const TypeTree* tree = nullptr;
    bool withTypeTree = true;
    file->ReadObject(3, 0, false, &tree, &withTypeTree, read);
    const SharedLightData& d = read.GetLightData();
    // Floats are compared exactly: they are stored as they are, so no tolerance is needed.
    EXPECT_EQ(settings.type, d.m_Type);
    EXPECT_EQ(settings.color.g, d.m_Color.g);
    EXPECT_EQ(settings.intensity, d.m_Intensity);
    EXPECT_EQ(settings.range, d.m_Range);
    EXPECT_EQ(settings.spotAngle, d.m_SpotAngle);
    EXPECT_EQ(settings.innerSpotAngle, d.m_InnerSpotAngle);
    EXPECT_EQ(settings.cookieSize, d.m_CookieSize);
    EXPECT_EQ(settings.shadows.m_Type, d.m_Shadows.m_Type);
    EXPECT_EQ(settings.shadows.m_Resolution, d.m_Shadows.m_Resolution);
    EXPECT_EQ(settings.shadows.m_CustomResolution, d.m_Shadows.m_CustomResolution);
    EXPECT_EQ(settings.shadows.m_Strength, d.m_Shadows.m_Strength);
    EXPECT_EQ(settings.shadows.m_Bias, d.m_Shadows.m_Bias);
    EXPECT_EQ(settings.shadows.m_NormalBias, d.m_Shadows.m_NormalBias);
    EXPECT_EQ(settings.shadows.m_NearPlane, d.m_Shadows.m_NearPlane);
    EXPECT_TRUE(d.m_Shadows.m_UseCullingMatrixOverride);
    EXPECT_EQ(2.0f, d.m_Shadows.m_CullingMatrixOverride.m_Data[5]);
    EXPECT_EQ(0, d.m_Cookie.GetInstanceID());
    EXPECT_TRUE(d.m_DrawHalo);
    EXPECT_EQ(1, d.m_BakingOutput.probeOcclusionLightIndex);
    EXPECT_EQ(2, d.m_BakingOutput.occlusionMaskChannel);
    EXPECT_EQ(1, d.m_BakingOutput.lightmapBakeType);
    EXPECT_EQ(0, d.m_BakingOutput.mixedLightingMode);
    EXPECT_TRUE(d.m_BakingOutput.isBaked);
    EXPECT_EQ(1, d.m_RenderMode);
    // The light holds the mask as a signed number, hence the cast; 0x0000FFFF is 65535 either way.
    EXPECT_EQ(int32_t(settings.cullingMask), d.m_CullingMask);
    EXPECT_EQ(settings.renderingLayerMask, d.m_RenderingLayerMask);
    EXPECT_EQ(settings.lightmapping, d.m_Lightmapping);
    EXPECT_EQ(settings.lightShadowCasterMode, d.m_LightShadowCasterMode);
    EXPECT_EQ(settings.areaSize.y, d.m_AreaSize.y);
    EXPECT_EQ(settings.bounceIntensity, d.m_BounceIntensity);
    EXPECT_EQ(settings.colorTemperature, d.m_ColorTemperature);
    EXPECT_TRUE(d.m_UseColorTemperature);
    EXPECT_EQ(settings.boundingSphereOverride.w, d.m_BoundingSphereOverride.w);
    EXPECT_TRUE(d.m_UseBoundingSphereOverride);
    ExpectNothingLogged(log);
    Object::DestroyObject(&read);
}
