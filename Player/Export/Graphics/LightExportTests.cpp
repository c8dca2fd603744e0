// TrelmEngine.Light through its internal calls, on lights of the engine: the values reach the
// light's record, the shadow strength is clamped with its warning, and a destroyed light raises.
#include "Player/Export/ExportTestSupport.h"
#include "Player/Export/Graphics/LightExport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Lights/Light.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Scripts/Engine/Core/Light.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using ExportTest::RaisedBy;
using ScriptLight = TrelmEngine::Light;

namespace
{
    // Holds what the tests share: a way to make a light and a way to look behind its script object
    // at the native one.
    class LightExportTests : public ExportTest::Fixture
    {
    protected:
        // An active game object with a light; destroyed after the test.
        ScriptLight* MakeLight()
        {
            // The null pointer ends the variable-length list of component names.
            GameObject& gameObject = GameObjectUtility::CreateGameObject("Light", true, "Transform", "Light", nullptr);
            Track(&gameObject);
            return static_cast<ScriptLight*>(WrapperOf(gameObject.FindComponentByExactType(Light::GetTypeStatic())));
        }

        // An unchecked cast: the wrapper must belong to a light that is still alive.
        static Light& Native(ScriptLight* light) { return *static_cast<Light*>(light->GetNativePointer()); }
    };
}

TEST_F(LightExportTests, ColourAndIntensityReachTheLightsRecord)
{
    // The values used here are exact in binary floating point, so plain equality is enough.
    ScriptLight* light = MakeLight();
    light->SetColor(TrelmEngine::Color{ 0.25f, 0.5f, 0.75f, 1.0f });
    EXPECT_EQ(0.5f, Native(light).GetLightData().m_Color.g);
    const TrelmEngine::Color color = light->GetColor();
    EXPECT_EQ(0.75f, color.b);
    // The binding forwards -2 unchanged, so the 0 read back is the light's own doing.
    light->SetIntensity(-2.0f);
    EXPECT_EQ(0.0f, light->GetIntensity());
    light->SetIntensity(3.0f);
    EXPECT_EQ(3.0f, Native(light).GetLightData().m_Intensity);
}

TEST_F(LightExportTests, TheShadowStrengthIsClampedWithAWarning)
{
    // A null warning means that the value must be stored without a message.
    struct Case
    {
        float given, stored;
        const char* warning;
    };
    // One value above the range, one inside, one below, and NaN, which compares false with both
    // bounds.
    const Case cases[] = {
        { 1.5f, 1.0f, "Shadow strength 1.500000 was clamped to 0..1 range." },
        { 0.5f, 0.5f, nullptr },
        { -0.25f, 0.0f, "Shadow strength -0.250000 was clamped to 0..1 range." },
        { std::nanf(""), 1.0f, "Shadow strength nan was clamped to 0..1 range." },
    };
    for (const Case& c : cases)
    {
        // A fresh light for each case keeps an earlier stored value from hiding a failed write.
        // The capture starts after it is made, so messages from its creation are not counted.
        ScriptLight* light = MakeLight();
        TestLogCapture log;
        light->SetShadowStrength(c.given);
        EXPECT_EQ(c.stored, light->GetShadowStrength()) << c.given;
        // Has to stop the test on failure, since the message list is indexed next.
        ASSERT_EQ(c.warning != nullptr ? 1u : 0u, log.Count()) << c.given;
        if (c.warning != nullptr)
        {
            EXPECT_EQ(c.warning, log.Messages()[0]);
            // The warning must carry the light's own id, so that it can be traced to the object.
            EXPECT_EQ(Native(light).GetInstanceID(), log.InstanceIDs()[0]);
        }
    }
}

TEST_F(LightExportTests, ADestroyedLightRaises)
{
    // The script object outlives the native light, which is the state under test.
    ScriptLight* light = MakeLight();
    GameObjectUtility::DestroyObjectFully(&Native(light).GetGameObject());
    // The lambdas have different types; std::function lets them share one array. The setters get
    // ordinary values, so the exception can only come from the dead light.
    const std::function<void()> calls[] = {
        [&] { light->GetColor(); },
        [&] { light->SetColor(TrelmEngine::Color{}); },
        [&] { light->GetIntensity(); },
        [&] { light->SetIntensity(1.0f); },
        [&] { light->GetShadowStrength(); },
        [&] { light->SetShadowStrength(0.5f); },
    };
    // Position 0 means the text begins with the exception's type name; the message after it is
    // left open.
    for (const auto& call : calls)
        EXPECT_EQ(0u, RaisedBy(call).find("System.NullReferenceException"));
}
