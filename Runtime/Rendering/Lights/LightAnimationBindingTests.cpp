// The light and camera animation bindings over a test animation module: registration under
// their kinds when the module arrives, the attribute hashes (zlib's CRC-32 of the names), the
// curves that stay unbound, and each setter's rule (the range floor, the halo switch, one
// colour channel, the physical camera's angle).
#include "Runtime/Rendering/Lights/LightAnimationBinding.h"

#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/NonObjectTypes.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/CameraTestFixture.h"
#include "Runtime/Rendering/Environment/HaloManager.h"
#include "Runtime/Rendering/Lights/Light.h"
#include "Runtime/Rendering/Lights/LightManager.h"
#include "Runtime/Rendering/Environment/RenderSettings.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/IAnimationBinding.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <map>

namespace
{
    // Takes the animation module's place and keeps the last binding registered for each kind,
    // which is how the tests reach the light and camera bindings. The other calls do nothing and
    // return false or null.
    class RecordingAnimation final : public IAnimation
    {
    public:
        bool BonesToSkeletonIndices(Animator&, const uint32_t*, int32_t, int16_t*) override { return false; }
        void RegisterAnimationBinding(const TypeRecord* type, int32_t kind, IAnimationBinding* binding) override { bindings[kind] = { type, binding }; }
        JobFence* GetAnimatorJobFence(Animator&) override { return nullptr; }
        AnimatedPropertyEvaluator* CreateAnimatedPropertyEvaluator(Object&, Object&) override { return nullptr; }
        void DestroyAnimatedPropertyEvaluator(AnimatedPropertyEvaluator**) override {}

        std::map<int32_t, std::pair<const TypeRecord*, IAnimationBinding*>> bindings;
    };

    // Destroys the changed light's game object once armed.
    class DestroyingListener final : public LightListener
    {
    public:
        void OnLightAdded(LightListEntry&) override {}
        void OnLightRemoved(LightListEntry&) override {}
        void OnLightChanged(LightListEntry& entry) override
        {
            if (!armed)
                return;
            // Disarmed before the destruction, so that a change notified while the object goes
            // does not destroy it a second time.
            armed = false;
            // Destroying the game object takes its light along while the setter that notified is
            // still on the stack, which is the situation the last test needs.
            GameObjectUtility::DestroyObjectFully(&dynamic_cast<Light&>(entry).GetGameObject());
        }
        bool armed = false;
    };

    // Gives each test a recording animation module and its own render settings, on top of what the
    // camera fixture sets up. The helpers below bind a curve by name and then read or write
    // through the binding, so the tests never call the setters' functions directly.
    class LightAnimationBindingTests : public CameraTestFixture
    {
    protected:
        LightAnimationBindingTests()
        {
            // The interface is in place before the module's arrival is announced, so that handlers
            // of that event find a module to register with.
            SetIAnimation(&m_Animation);
            GlobalCallbacks::Get().AnimationModuleLoaded().Invoke();
            m_Settings = CreateObjectFromCode<RenderSettings>();
            SetManagerBySlot(ManagerContext::kRenderSettings, m_Settings);
        }
        ~LightAnimationBindingTests() override
        {
            // The module is a member and dies with the fixture, so the global pointer to it is
            // cleared first. The settings' manager slot is likewise emptied before the object in
            // it is destroyed.
            SetIAnimation(nullptr);
            SetManagerBySlot(ManagerContext::kRenderSettings, nullptr);
            Object::DestroyObject(m_Settings);
        }

        Light& MakeLight()
        {
            GameObject& gameObject = GameObjectUtility::CreateGameObject("Light", true, "Transform", "Light", nullptr);
            // Kept as an id and not as a pointer, since a test may have destroyed the object by
            // the time the list is read.
            m_MadeIDs.push_back(gameObject.GetInstanceID());
            return *static_cast<Light*>(gameObject.FindComponentByExactType(Light::GetTypeStatic()));
        }

        // The lookup throws when nothing is registered under kind, so a missing registration shows
        // up here and not as a null binding later on.
        IAnimationBinding& Binding(int32_t kind) { return *m_Animation.bindings.at(kind).second; }

        // The attribute's curve bound to target as the animation module binds it; null when the
        // binding refuses it.
        const TypeRecord* Bind(int32_t kind, const char* attribute, Object& target, BoundCurve& bound, bool isPPtrCurve = false)
        {
            GenericBinding binding;
            binding.isPPtrCurve = isPPtrCurve ? 1 : 0;
            // Binding takes two steps: the name is turned into a GenericBinding, which fails for
            // an unknown name, and that is then bound to the target below.
            if (!Binding(kind).GenerateBinding(attribute, isPPtrCurve, binding))
                return nullptr;
            // The expected hash comes straight from zlib, over the name's characters without the
            // terminating zero.
            EXPECT_EQ(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(attribute), uInt(std::strlen(attribute)))), binding.attribute) << attribute;
            // Callers reuse one BoundCurve for several attributes, so what the last one left in it
            // is wiped before binding.
            bound = BoundCurve();
            bound.targetObject = &target;
            bound.customBinding = &Binding(kind);
            return Binding(kind).BindValue(target, binding, bound);
        }

        void Set(int32_t kind, const char* attribute, Object& target, float value)
        {
            BoundCurve bound;
            // A failed assertion returns from this helper only; the test goes on with the failure
            // recorded and the value not written.
            ASSERT_NE(nullptr, Bind(kind, attribute, target, bound)) << attribute;
            Binding(kind).SetFloatValue(bound, value);
        }

        float Get(int32_t kind, const char* attribute, Object& target)
        {
            BoundCurve bound;
            // An expectation and not an assertion, because the assertion's bare return does not
            // compile in a function that returns a float.
            EXPECT_NE(nullptr, Bind(kind, attribute, target, bound)) << attribute;
            return Binding(kind).GetFloatValue(bound);
        }

        RecordingAnimation m_Animation;
        RenderSettings* m_Settings = nullptr;
    };
}

TEST_F(LightAnimationBindingTests, TheModulesArrivalRegistersBothClassesAndOnlyTheirAttributesBind)
{
    // Checked before the lookups below, since indexing the map with a missing kind would insert an
    // empty entry.
    ASSERT_EQ(1u, m_Animation.bindings.count(25));
    ASSERT_EQ(1u, m_Animation.bindings.count(37));
    EXPECT_EQ(Light::GetTypeStatic(), m_Animation.bindings[25].first);
    EXPECT_EQ(Camera::GetTypeStatic(), m_Animation.bindings[37].first);
    Light& light = MakeLight();
    BoundCurve bound;
    // These names and the two switches below make up the whole table that Build fills for lights;
    // a property added there belongs here too.
    const char* floats[] = { "m_Color.r", "m_Color.g", "m_Color.b", "m_Color.a", "m_CookieSize", "m_Intensity", "m_Range", "m_Shadows.m_Strength",
                             "m_Shadows.m_Bias", "m_Shadows.m_NormalBias", "m_Shadows.m_NearPlane", "m_SpotAngle" };
    for (const char* attribute : floats)
        EXPECT_EQ(&NonObjectTypes::Float, Bind(25, attribute, light, bound)) << attribute;
    EXPECT_EQ(&NonObjectTypes::Bool, Bind(25, "m_DrawHalo", light, bound));
    EXPECT_EQ(&NonObjectTypes::Bool, Bind(25, "m_ColorTemperature", light, bound));
    EXPECT_EQ(nullptr, Bind(25, "m_Colour.r", light, bound));
    // The name is known, but it is asked for as an object reference curve, which a float property
    // refuses.
    EXPECT_EQ(nullptr, Bind(25, "m_Intensity", light, bound, true));
    Camera& camera = MakeCamera("Camera");
    EXPECT_EQ(&NonObjectTypes::Float, Bind(37, "field of view", camera, bound));
    EXPECT_EQ(&NonObjectTypes::Float, Bind(37, "m_FocalLength", camera, bound));
    // The same name binds for lights, so the refusal shows that each kind looks only in its own
    // table.
    EXPECT_EQ(nullptr, Bind(37, "m_Intensity", camera, bound));
}

TEST_F(LightAnimationBindingTests, LightSettersKeepTheirRulesAndWriteTheLightsOwnRecord)
{
    Light& light = MakeLight();
    // Made like the first light and never written. Should both start out holding one record, a
    // setter that failed to unshare would change this light as well.
    Light& sharing = MakeLight();
    // Pairs the value a curve writes with the value read back. The cases run in order on one
    // light, so 7.5 for "m_Range" also shows that the 0 stored for -3 does not stick.
    struct Case
    {
        const char* attribute;
        float value;
        float stored;
    } cases[] = {
        { "m_Range", -3.0f, 0.0f },
        { "m_Range", 7.5f, 7.5f },
        { "m_Intensity", 2.0f, 2.0f },
        { "m_SpotAngle", 45.0f, 45.0f },
        { "m_CookieSize", 4.0f, 4.0f },
        { "m_Shadows.m_NormalBias", 0.25f, 0.25f },
        { "m_ColorTemperature", 0.5f, 1.0f },
        { "m_ColorTemperature", 0.0005f, 0.0f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        Set(25, c.attribute, light, c.value);
        EXPECT_FLOAT_EQ(c.stored, Get(25, c.attribute, light));
    }
    // The range an unwritten light has; the writes of -3 and 7.5 to the other light must not show
    // here.
    EXPECT_FLOAT_EQ(10.0f, sharing.GetLightData().m_Range);

    // One channel of the colour.
    light.SetColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    // Alpha is channel 3, the last one; the other three must come through the setter's copy
    // unchanged.
    Set(25, "m_Color.a", light, 0.9f);
    EXPECT_EQ(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.9f), light.GetLightData().m_Color);

    // The halo switch: off within 0.001 of zero, on beyond it either way, the entry following.
    ASSERT_NE(nullptr, GetHaloManagerPtr());
    Set(25, "m_DrawHalo", light, -0.5f);
    EXPECT_TRUE(light.GetLightData().m_DrawHalo);
    // A handle of 0 means no entry, so this shows that the setter updated the halo as well as the
    // flag.
    EXPECT_NE(0, light.GetHaloHandle());
    EXPECT_FLOAT_EQ(1.0f, Get(25, "m_DrawHalo", light));
    Set(25, "m_DrawHalo", light, 0.0005f);
    EXPECT_FALSE(light.GetLightData().m_DrawHalo);
    EXPECT_EQ(0, light.GetHaloHandle());
}

TEST_F(LightAnimationBindingTests, APhysicalCamerasAngleFollowsItsLensAndIgnoresTheCurve)
{
    Camera& camera = MakeCamera("Camera");
    Set(37, "field of view", camera, 40.0f);
    EXPECT_FLOAT_EQ(40.0f, camera.GetFieldOfView());
    camera.SetUsePhysicalProperties(true);
    Set(37, "m_FocalLength", camera, 35.0f);
    // 2 * atan(12 / 35) is about 0.6606 radians or 37.85 degrees, clear of both the 40 set before
    // and the 90 written below.
    const float fromLens = float(2.0 * std::atan(24.0 / 2.0 / 35.0) * 180.0 / M_PI);
    EXPECT_NEAR(fromLens, Get(37, "field of view", camera), 1e-3f);
    const float before = camera.GetFieldOfView();
    Set(37, "field of view", camera, 90.0f);
    // Compared exactly: the curve must leave the angle alone, and the focal length must not move
    // to meet 90 either.
    EXPECT_EQ(before, camera.GetFieldOfView());
    EXPECT_FLOAT_EQ(35.0f, camera.GetFocalLength());
}


// A listener destroying the light when a curve's value reaches it: nothing touches the light
// after, whichever setter ran.
TEST_F(LightAnimationBindingTests, ALightDestroyedByItsListenersFromASetterIsLeftAlone)
{
    DestroyingListener listener;
    GetLightManager().AddListener(listener);
    // Covers each route a setter takes: functions of their own (range, halo), Change with the
    // check (spot angle, cookie size) and without it (bias, temperature), and the light's
    // SetIntensity and SetColor.
    for (const char* attribute : { "m_Range", "m_DrawHalo", "m_SpotAngle", "m_CookieSize", "m_Shadows.m_Bias", "m_Intensity", "m_Color.g", "m_ColorTemperature" })
    {
        SCOPED_TRACE(attribute);
        // Each round needs a new light, as the last one was destroyed inside its setter.
        Light& light = MakeLight();
        const int32_t id = light.GetInstanceID();
        BoundCurve bound;
        ASSERT_NE(nullptr, Bind(25, attribute, light, bound));
        listener.armed = true;
        // The light goes during this call. From here on both the reference and the bound curve
        // name a destroyed object, so only the id is used.
        Binding(25).SetFloatValue(bound, 2.0f);
        // Tells a setter that never notified apart from a destruction that failed.
        EXPECT_FALSE(listener.armed);
        EXPECT_EQ(nullptr, Object::IDToPointer(id));
    }
    // The manager holds just the listener's address, and the listener ends with this scope.
    GetLightManager().RemoveListener(listener);
}
