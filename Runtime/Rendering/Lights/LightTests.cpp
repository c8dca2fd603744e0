// The light component: copy-on-write of its record while jobs hold it, the setters, the light
// list and its listeners (a listener may destroy the light from every call), transform changes,
// the refresh of every light, and the stored form (every field through both readers and the
// remap, the older versions' upgrades, the name conversions).
#include "Runtime/Rendering/Lights/Light.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Culling/CameraCullingTestTypes.h"
#include "Runtime/Rendering/Cameras/CameraTestFixture.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Lights/RealtimeGILightRecord.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Rendering/Lights/TrelmInputLightFalloffTable.h"
#include "Runtime/Graphics/Format/TextureFormatHooks.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace
{
    // The hook is a plain function pointer that can carry no state, so the colour space it answers
    // lives here. A test that changes it puts Gamma back, and the fixture's constructor sets it
    // for each test.
    ColorSpace s_LightColorSpace = ColorSpace::Gamma;
    ColorSpace LightTestColorSpace() { return s_LightColorSpace; }

    // Installs a colour space hook for the life of each test and keeps the ids of objects that
    // belong to no game object, so they can be destroyed at the end.
    class LightTests : public CameraTestFixture
    {
    protected:
        LightTests()
        {
            TextureFormatHooks hooks;
            hooks.activeColorSpace = &LightTestColorSpace;
            SetTextureFormatHooks(hooks);
            s_LightColorSpace = ColorSpace::Gamma;
        }
        ~LightTests() override
        {
            // Ids are kept, not pointers, because a test may destroy an object itself; its id then
            // looks up as null and is skipped.
            for (int id : m_ObjectIDs)
                if (Object* object = Object::IDToPointer(id))
                    Object::DestroyObject(object);
            // The default hooks return after the objects are gone, so their destruction still runs
            // under the test's hook.
            SetTextureFormatHooks(TextureFormatHooks());
        }
        // An active game object with a transform and a reset light.
        Light& MakeLight(const char* name = "Light")
        {
            GameObject& gameObject = GameObjectUtility::CreateGameObject(name, true, "Transform", "Light", nullptr);
            // Recorded in the fixture's list for game objects; m_ObjectIDs is for loose objects,
            // which are destroyed one by one.
            m_MadeIDs.push_back(gameObject.GetInstanceID());
            return *static_cast<Light*>(gameObject.FindComponentByExactType(Light::GetTypeStatic()));
        }
        // A light of no game object, as a reader makes one.
        Light& MakeLooseLight()
        {
            Light* light = CreateObjectFromCode<Light>();
            m_ObjectIDs.push_back(light->GetInstanceID());
            return *light;
        }
        std::vector<int> m_ObjectIDs;
    };

    // Tells what it hears and destroys a light's game object from the event it is set for.
    class DestroyingListener final : public LightListener
    {
    public:
        void OnLightAdded(LightListEntry& light) override { Hear("added", light); }
        void OnLightRemoved(LightListEntry& light) override { Hear("removed", light); }
        void OnLightChanged(LightListEntry& light) override { Hear("changed", light); }

        std::string destroyOn;
        std::vector<std::string> heard;

    private:
        // Records the event first, so it is in the list even when the light goes away in the same
        // call. After the destruction both the entry and the light reference dangle, and nothing
        // here touches them again.
        void Hear(const char* event, LightListEntry& entry)
        {
            heard.push_back(event);
            if (destroyOn != event)
                return;
            // Cleared before the destruction, which can itself raise events that come back here;
            // without this a "removed" heard during the destruction could destroy the same object
            // twice.
            destroyOn.clear();
            // The listener is handed the list face; the reference cast throws if the entry is not
            // a Light instead of going on with a bad pointer.
            Light& light = dynamic_cast<Light&>(entry);
            GameObjectUtility::DestroyObjectFully(&light.GetGameObject());
        }
    };
}

TEST_F(LightTests, ALightIsClass108WithOneRecordOfItsOwn)
{
    EXPECT_EQ(Light::GetTypeStatic(), GetTypeManager().FindTypeByClassID(108));
    EXPECT_STREQ("Light", Light::GetTypeStatic()->className);
    Light& light = MakeLight();
    // The light is the one holder of a fresh record, which is the state in which setters may write
    // in place.
    EXPECT_EQ(1, light.GetLightData().GetRefCount());
    EXPECT_EQ(light.GetInstanceID(), light.GetLightData().m_OwnerInstanceID);
    EXPECT_EQ(light.GetMemoryLabel(), light.GetLightData().GetMemoryLabel());
    EXPECT_EQ(kLightPoint, light.GetLightData().m_Type);
}

TEST_F(LightTests, TwoSetsWhileAJobHoldsTheRecordMakeOneCopy)
{
    Light& light = MakeLight();
    const SharedLightData* job = &light.GetLightData();
    // Plays a job's hold on the record: the count goes from 1 to 2, so the next setter has to
    // write to a copy.
    job->AddRef();
    light.SetColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    const SharedLightData* copy = &light.GetLightData();
    EXPECT_NE(job, copy);
    // The light gave up its reference when it moved to the copy: 2 became 1, the job's own.
    EXPECT_EQ(1, job->GetRefCount());
    EXPECT_EQ(1.0f, job->m_Color.g); // the job's frame keeps its values
    light.SetColor(ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(copy, &light.GetLightData()); // in place: the light is the only holder
    EXPECT_EQ(1.0f, light.GetColor().b);
    // The set also refreshes the precomputed constants in the same record: blue 1 at the default
    // intensity stays 1.
    EXPECT_FLOAT_EQ(1.0f, light.GetLightData().m_ShaderConstants.color.z);
    // The job's is the last reference to the old record, so the pointer is dead from here on.
    job->Release();

    // A negative intensity is clamped to 0, and the final colour follows it to 0.
    light.SetIntensity(-3.0f);
    EXPECT_EQ(0.0f, light.GetIntensity());
    EXPECT_EQ(0.0f, light.GetLightData().m_FinalColor.b);
    light.SetShadowStrength(0.25f);
    EXPECT_EQ(0.25f, light.GetShadowStrength());
}

TEST_F(LightTests, ANonFiniteColourOrIntensityIsRefusedWhenSetAndMadeFiniteWhenLoaded)
{
    Light& light = MakeLight("Sun");
    light.SetColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
    light.SetIntensity(2.0f);
    const float nan = std::nanf(""), inf = INFINITY;
    {
        TestLogCapture log;
        light.SetColor(ColorRGBAf(nan, 0.0f, 0.0f, 1.0f));
        // The infinity is in alpha alone: that channel is checked like the others, and the whole
        // colour is refused.
        light.SetColor(ColorRGBAf(1.0f, 1.0f, 1.0f, inf));
        light.SetIntensity(inf);
        light.SetIntensity(nan);
        // One warning for each refused set, in call order: entries 0 and 1 are the colours, 2 and
        // 3 the intensities.
        ASSERT_EQ(4u, log.Warnings().size());
        for (const std::string& warning : log.Warnings())
            EXPECT_NE(std::string::npos, warning.find("Light 'Sun'")) << warning;
        EXPECT_NE(std::string::npos, log.Warnings()[0].find("colour")) << log.Warnings()[0];
        EXPECT_NE(std::string::npos, log.Warnings()[2].find("intensity")) << log.Warnings()[2];
    }
    // The values from before the refused sets are still there, and the shader constants were not
    // recomputed from a bad one.
    EXPECT_EQ(0.5f, light.GetColor().r);
    EXPECT_EQ(1.0f, light.GetColor().a);
    EXPECT_EQ(2.0f, light.GetIntensity());
    EXPECT_TRUE(std::isfinite(light.GetLightData().m_ShaderConstants.color.x));

    // As read from stored data: made finite, one warning for the light naming both fields.
    light.GetWritableLightData().m_Color.r = nan;
    // Written straight into the record, because the setters would refuse these values.
    light.GetWritableLightData().m_Intensity = inf;
    {
        TestLogCapture log;
        light.CheckConsistency();
        ASSERT_EQ(1u, log.Warnings().size());
        EXPECT_NE(std::string::npos, log.Warnings()[0].find("Light 'Sun': the colour.r, intensity")) << log.Warnings()[0];
    }
    // The two kinds of bad value end differently: NaN becomes 0, while positive infinity becomes
    // the largest value allowed.
    EXPECT_EQ(0.0f, light.GetColor().r);
    EXPECT_EQ(kMaxFiniteLightValue, light.GetIntensity());
}

TEST_F(LightTests, ARecordHeldByJobsOutlivesItsDestroyedLight)
{
    Light& light = MakeLight();
    light.SetIntensity(4.0f);
    const SharedLightData* job = &light.GetLightData();
    // The test's own reference, held until the end, keeps the record alive whatever the light and
    // the workers do.
    job->AddRef();
    // Eight workers take and drop references while the light goes away.
    std::atomic<bool> start { false };
    std::atomic<int> wrongValues { 0 };
    std::vector<std::thread> workers;
    for (int t = 0; t < 8; ++t)
        workers.emplace_back([&] {
            // The workers wait here so that they all start together and overlap with the
            // destruction of the light.
            while (!start.load())
                std::this_thread::yield();
            for (int i = 0; i < 2000; ++i)
            {
                // Each take is paired with a release, so the count comes back to where it was. It
                // cannot reach 0 under a worker, since the test's reference lies beneath it.
                job->AddRef();
                if (job->m_Intensity != 4.0f)
                    wrongValues.fetch_add(1);
                job->Release();
            }
        });
    start.store(true);
    // Drops the light's reference while the workers change the same count, so the count must be
    // atomic to end up right.
    GameObjectUtility::DestroyObjectFully(&light.GetGameObject());
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(0, wrongValues.load());
    // The light's reference is gone and the workers' pairs cancel out, leaving the one taken by
    // the test.
    EXPECT_EQ(1, job->GetRefCount());
    EXPECT_EQ(4.0f, job->m_Intensity);
    job->Release(); // the last reference frees it (ASan sees any use after)
}

TEST_F(LightTests, TheListHoldsEnabledActiveLightsAndTheirListenersHear)
{
    DestroyingListener listener;
    GetLightManager().AddListener(listener);
    Light& light = MakeLight();
    EXPECT_TRUE(light.IsListed());
    // Being listed needs both an enabled light and an active game object; each condition is
    // switched off and on by itself.
    light.SetEnabled(false);
    EXPECT_FALSE(light.IsListed());
    light.SetEnabled(true);
    EXPECT_TRUE(light.IsListed());
    light.GetGameObject().Deactivate(0);
    EXPECT_FALSE(light.IsListed());
    light.GetGameObject().Activate();
    EXPECT_TRUE(light.IsListed());
    // Drops the events of the switches above, so the comparison below holds what the colour set
    // alone raised.
    listener.heard.clear();
    light.SetColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(std::vector<std::string>{ "changed" }, listener.heard);
    GetLightManager().RemoveListener(listener);
}

TEST_F(LightTests, AListenerMayDestroyTheLightFromEveryCall)
{
    // An event to destroy the light from, and the call that raises it. The lambdas capture
    // nothing, so they convert to the plain function pointer.
    struct Case
    {
        const char* event;
        void (*act)(Light& light);
    };
    const Case cases[] = {
        { "added", [](Light& light) { light.SetEnabled(true); } },
        { "changed", [](Light& light) { light.SetColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f)); } },
        { "changed", [](Light& light) { light.SetIntensity(2.0f); } },
        { "changed", [](Light& light) { light.AwakeFromLoad(kDefaultAwakeFromLoad); } },
        { "removed", [](Light& light) { light.SetEnabled(false); } },
    };
    for (const Case& c : cases)
    {
        DestroyingListener listener;
        GetLightManager().AddListener(listener);
        Light& light = MakeLight();
        // Taken beforehand, because the light reference dangles once the act has destroyed it.
        const int32_t id = light.GetInstanceID();
        // An enabled light is listed already, so this case starts from a disabled one to make
        // SetEnabled(true) raise "added".
        if (std::string(c.event) == "added")
            light.SetEnabled(false);
        // Set after the light is made and prepared; any earlier, the "added" of MakeLight itself
        // would destroy the light before the act.
        listener.destroyOn = c.event;
        c.act(light);
        // Found by id, since the object is gone. The act also had to return without touching the
        // destroyed light, which a memory checker would show.
        EXPECT_EQ(nullptr, Object::IDToPointer(id)) << c.event;
        EXPECT_TRUE(GetLightManager().IsEmpty()) << c.event;
        GetLightManager().RemoveListener(listener);
    }
}

TEST_F(LightTests, AMovedLightReadsItsNewPlaceBeforeItsMatricesAreUsed)
{
    Light& light = MakeLight();
    // Brings the record up to date with the transform's starting place, so the next update has
    // just the moves below to take up.
    light.UpdateTransformIfChanged();
    Transform& transform = *light.GetGameObject().GetTransformPtr();
    transform.SetPosition(Vector3f(4.0f, 5.0f, 6.0f));
    transform.SetLocalScale(Vector3f(3.0f, 3.0f, 3.0f));
    const SharedLightData* job = &light.GetLightData();
    // With a job holding the record, the update must put the new matrices in a copy; the job's
    // matrix stays at the origin.
    job->AddRef();
    light.UpdateTransformIfChanged();
    const SharedLightData& data = light.GetLightData();
    EXPECT_NE(job, &data);
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), job->m_LocalToWorld.GetPosition());
    EXPECT_EQ(Vector3f(4.0f, 5.0f, 6.0f), data.m_LocalToWorld.GetPosition());
    // The transform's scale of 3 would show in this element if it were taken along.
    EXPECT_EQ(1.0f, data.m_LocalToWorld.m_Data[0]); // without the scale
    // Element 12 is the x translation; the inverse of a move by 4 holds -4.
    EXPECT_EQ(-4.0f, data.m_WorldToLocal.m_Data[12]);
    // A point light's position constant is its world position, so it follows the matrix in the
    // same update.
    EXPECT_EQ(4.0f, data.m_ShaderConstants.position.x);
    job->Release();
}

TEST_F(LightTests, PrecomputeFindsTheCookieAndRefreshingEveryLightFollowsTheIntensitySwitch)
{
    Light& light = MakeLight();
    LightTestTexture& cookie = *CreateObjectFromCode<LightTestTexture>();
    m_ObjectIDs.push_back(cookie.GetInstanceID());
    cookie.dimension = 4;
    const_cast<SharedLightData&>(light.GetLightData()).m_Cookie = &cookie; // the record is the light's alone
    // The cookie was put in the record past the setters, so the derived flag has to be brought up
    // to date by hand.
    light.Precompute();
    EXPECT_TRUE(light.GetLightData().m_HasCookie);

    // Every loaded light, listed or not (a light of no game object is never listed).
    Light& loose = MakeLooseLight();
    for (Light* each : { &light, &loose })
    {
        each->SetColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
        each->SetIntensity(2.0f);
    }
    struct Case { bool linear; float red; };
    // For colour 0.5 and intensity 2, the linear case converts first, giving about 0.43; the other
    // multiplies as is, 0.5 * 2 = 1. Running the linear case first shows that the switch can be
    // turned back.
    for (const Case& c : { Case { true, GammaToLinearSpace(0.5f) * 2.0f }, Case { false, 1.0f } })
    {
        Light::RefreshAllLights(c.linear);
        for (Light* each : { &light, &loose })
        {
            EXPECT_FLOAT_EQ(c.red, each->GetLightData().m_FinalColor.r) << c.linear;
            // The active colour space is gamma here, so the shader's colour is the final colour
            // converted, whichever way the intensity was applied.
            EXPECT_FLOAT_EQ(LinearToGammaSpace(c.red), each->GetLightData().m_ShaderConstants.color.x) << c.linear;
        }
    }
    // The graphics settings' refresh reaches them with its switch (off).
    Light::RefreshAllLights(true);
    // The lights have just been refreshed with the switch on, so a settings refresh that reached
    // no light would leave about 0.43 instead of 1.
    GraphicsSettings& settings = *CreateObjectFromCode<GraphicsSettings>();
    m_ObjectIDs.push_back(settings.GetInstanceID());
    ASSERT_FALSE(settings.GetLightsUseLinearIntensity());
    settings.RefreshAllLights();
    // Checked on the loose light, which the light list could not have led to.
    EXPECT_FLOAT_EQ(1.0f, loose.GetLightData().m_FinalColor.r);
}

TEST_F(LightTests, AHaloIsAskedForOnlyWhileWantedAndTheHandleStaysEmptyWithoutAnEntry)
{
    Light& light = MakeLight();
    // Sets the wish in the record past the setters, so UpdateHalo has to be called to act on it.
    const_cast<SharedLightData&>(light.GetLightData()).m_DrawHalo = true;
    light.UpdateHalo();
    // A wanted halo that got no entry leaves the handle at 0, and disabling the light afterwards
    // has to cope with that empty handle.
    EXPECT_EQ(0, light.GetHaloHandle());
    light.SetEnabled(false);
    EXPECT_EQ(0, light.GetHaloHandle());
}

namespace
{
    // Every stored field off its default.
    void SetEveryField(Light& light)
    {
        // Writes in place with no copy, clamping or precompute, so the values are stored exactly
        // as given. This holds only while the light is the sole holder of its record; callers take
        // a job's reference afterwards.
        SharedLightData& d = const_cast<SharedLightData&>(light.GetLightData());
        d.m_Type = kLightSpot;
        d.m_Color = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
        d.m_Intensity = 2.5f;
        d.m_Range = 7.0f;
        d.m_SpotAngle = 50.0f;
        d.m_InnerSpotAngle = 20.0f;
        d.m_CookieSize = 3.0f;
        d.m_Shadows.m_Type = 2;
        d.m_Shadows.m_Resolution = 3;
        d.m_Shadows.m_CustomResolution = 1024;
        d.m_Shadows.m_Strength = 0.75f;
        d.m_Shadows.m_Bias = 0.5f;
        d.m_Shadows.m_NormalBias = 1.5f;
        d.m_Shadows.m_NearPlane = 0.3f;
        // One element off its default is enough to show that the matrix was carried.
        d.m_Shadows.m_CullingMatrixOverride.m_Data[13] = 9.0f;
        d.m_Shadows.m_UseCullingMatrixOverride = true;
        // No object has this id: reading and writing carry the number without needing the texture.
        // The flare's id below is of the same kind.
        d.m_Cookie.SetInstanceID(1234);
        d.m_DrawHalo = true;
        // In order: probe occlusion index 3, mask channel 2, bake type 1, mixed mode 0, baked. The
        // distinct numbers expose two swapped fields.
        d.m_BakingOutput = LightBakingOutput{ 3, 2, 1, 0, true };
        // The flare is set on the light itself, as it is not a field of the shared record.
        light.SetFlare(PPtr<Flare>(5678));
        d.m_RenderMode = 1;
        d.m_CullingMask = 0x00F0F0F0;
        d.m_RenderingLayerMask = 6;
        d.m_Lightmapping = 1;
        d.m_LightShadowCasterMode = 2;
        d.m_AreaSize = Vector2f(2.0f, 3.0f);
        d.m_BounceIntensity = 0.25f;
        d.m_ColorTemperature = 4000.0f;
        d.m_UseColorTemperature = true;
        d.m_BoundingSphereOverride = Vector4f(1.0f, 2.0f, 3.0f, 4.0f);
        d.m_UseBoundingSphereOverride = true;
    }

    void ExpectEveryField(const Light& light, const char* what)
    {
        // Floats are compared exactly, since storing and reading do no arithmetic on them. The
        // label names the reader in a failure, as the same checks serve more than one.
        const SharedLightData& d = light.GetLightData();
        EXPECT_EQ(kLightSpot, d.m_Type) << what;
        EXPECT_EQ(0.3f, d.m_Color.b) << what;
        EXPECT_EQ(0.4f, d.m_Color.a) << what;
        EXPECT_EQ(2.5f, d.m_Intensity) << what;
        EXPECT_EQ(7.0f, d.m_Range) << what;
        EXPECT_EQ(50.0f, d.m_SpotAngle) << what;
        EXPECT_EQ(20.0f, d.m_InnerSpotAngle) << what;
        EXPECT_EQ(3.0f, d.m_CookieSize) << what;
        EXPECT_EQ(2, d.m_Shadows.m_Type) << what;
        EXPECT_EQ(3, d.m_Shadows.m_Resolution) << what;
        EXPECT_EQ(1024, d.m_Shadows.m_CustomResolution) << what;
        EXPECT_EQ(0.75f, d.m_Shadows.m_Strength) << what;
        EXPECT_EQ(0.5f, d.m_Shadows.m_Bias) << what;
        EXPECT_EQ(1.5f, d.m_Shadows.m_NormalBias) << what;
        EXPECT_EQ(0.3f, d.m_Shadows.m_NearPlane) << what;
        EXPECT_EQ(9.0f, d.m_Shadows.m_CullingMatrixOverride.m_Data[13]) << what;
        EXPECT_TRUE(d.m_Shadows.m_UseCullingMatrixOverride) << what;
        EXPECT_EQ(1234, d.m_Cookie.GetInstanceID()) << what;
        EXPECT_TRUE(d.m_DrawHalo) << what;
        EXPECT_EQ(3, d.m_BakingOutput.probeOcclusionLightIndex) << what;
        EXPECT_EQ(2, d.m_BakingOutput.occlusionMaskChannel) << what;
        EXPECT_EQ(1, d.m_BakingOutput.lightmapBakeType) << what;
        EXPECT_EQ(0, d.m_BakingOutput.mixedLightingMode) << what;
        EXPECT_TRUE(d.m_BakingOutput.isBaked) << what;
        EXPECT_EQ(5678, light.GetFlare().GetInstanceID()) << what;
        EXPECT_EQ(1, d.m_RenderMode) << what;
        EXPECT_EQ(0x00F0F0F0, d.m_CullingMask) << what;
        EXPECT_EQ(6u, d.m_RenderingLayerMask) << what;
        EXPECT_EQ(1, d.m_Lightmapping) << what;
        EXPECT_EQ(2, d.m_LightShadowCasterMode) << what;
        EXPECT_EQ(3.0f, d.m_AreaSize.y) << what;
        EXPECT_EQ(0.25f, d.m_BounceIntensity) << what;
        EXPECT_EQ(4000.0f, d.m_ColorTemperature) << what;
        EXPECT_TRUE(d.m_UseColorTemperature) << what;
        EXPECT_EQ(4.0f, d.m_BoundingSphereOverride.w) << what;
        EXPECT_TRUE(d.m_UseBoundingSphereOverride) << what;
    }

    // Gives back each id plus one, so a reference that was written back can be told from one that
    // was merely looked at, and keeps the ids in the order visited.
    class PlusOne : public GenerateIDFunctor
    {
    public:
        int32_t RemapInstanceID(int32_t instanceID, uint32_t) override
        {
            seen.push_back(instanceID);
            return instanceID + 1;
        }
        std::vector<int32_t> seen;
    };
}

TEST_F(LightTests, TheStoredFormHoldsTheTwentyFourFieldsInOrder)
{
    Light& light = MakeLooseLight();
    Stored stored = StoreObject(light);
    TypeTreeIterator root = stored.tree.Root();
    EXPECT_STREQ("Base", root.Name());
    EXPECT_STREQ("Light", root.Type());
    std::vector<std::string> names;
    // Walks the direct children alone; nested fields such as those of the shadow settings are
    // looked up separately below.
    for (TypeTreeIterator field = root.Children(); !field.IsNull(); field = field.Next())
        names.push_back(std::string(field.Name()) + ":" + field.Type());
    // Names, types and order are all part of the stored form: the streamed read gets the bytes
    // without the tree, so a field moved here would be read from another one's bytes.
    const std::vector<std::string> expected = {
        "m_GameObject:PPtr<GameObject>", "m_Enabled:UInt8", "m_Type:int", "m_Color:ColorRGBA", "m_Intensity:float", "m_Range:float",
        "m_SpotAngle:float", "m_InnerSpotAngle:float", "m_CookieSize:float", "m_Shadows:ShadowSettings", "m_Cookie:PPtr<Texture>",
        "m_DrawHalo:bool", "m_BakingOutput:LightBakingOutput", "m_Flare:PPtr<Flare>", "m_RenderMode:int", "m_CullingMask:BitField",
        "m_RenderingLayerMask:unsigned int", "m_Lightmapping:int", "m_LightShadowCasterMode:int", "m_AreaSize:Vector2f",
        "m_BounceIntensity:float", "m_ColorTemperature:float", "m_UseColorTemperature:bool", "m_BoundingSphereOverride:Vector4f",
        "m_UseBoundingSphereOverride:bool",
    };
    EXPECT_EQ(expected, names);
    std::vector<std::string> shadowFields;
    for (TypeTreeIterator field = FindNodeByPath(root, "m_Shadows").Children(); !field.IsNull(); field = field.Next())
        shadowFields.push_back(field.Name());
    // Counted from 0. The matrix and its switch are pinned by position, as the order inside the
    // shadow settings matters like the order outside.
    EXPECT_EQ("m_CullingMatrixOverride", shadowFields[7]);
    EXPECT_EQ("m_UseCullingMatrixOverride", shadowFields[8]);
    // The mixed mode sits one level deeper in the stored form, under a bake mode node, while the
    // record keeps it beside the other baking fields.
    EXPECT_STREQ("int", FindNodeByPath(root, "m_BakingOutput.lightmapBakeMode.mixedLightingMode").Type());
}

TEST_F(LightTests, EveryFieldRoundTripsThroughEveryKind)
{
    Light& source = MakeLooseLight();
    SetEveryField(source);
    // The write leaves a shared record alone.
    const SharedLightData* job = &source.GetLightData();
    // Taken after the fields were set in place. From here on, a changed record address would show
    // that something made a copy.
    job->AddRef();
    Stored stored = StoreObject(source);
    EXPECT_EQ(job, &source.GetLightData());

    Light& streamed = MakeLooseLight();
    // The streamed read is given the bytes alone and relies on the order of the fields.
    DeserializeObjectFromBytes(streamed, stored.bytes, 0);
    ExpectEveryField(streamed, "stream");
    Light& checked = MakeLooseLight();
    // This read gets the tree along with the bytes. Its answer must not exceed the stored size, or
    // it read past the end.
    EXPECT_LE(CheckedReadInto(checked, stored), stored.bytes.size());
    ExpectEveryField(checked, "checked");

    // The remap visits the cookie and the flare; it unshares only to write them back.
    PlusOne remap;
    // The second argument is the permission to write ids back: false looks at them, true replaces
    // them.
    PPtrRemapper looking(0, false);
    looking.SetGenerateIDFunctor(&remap);
    source.TransferRemap(looking);
    // The functor answered with changed ids, yet with nothing to write back the record stays
    // shared with the job.
    EXPECT_EQ(job, &source.GetLightData());
    PPtrRemapper writing(0, true);
    writing.SetGenerateIDFunctor(&remap);
    source.TransferRemap(writing);
    // Writing back changes the cookie id in the record, so the light moved to a copy first: 1234
    // becomes 1235 there and stays 1234 for the job.
    EXPECT_NE(job, &source.GetLightData());
    EXPECT_EQ(1235, source.GetLightData().m_Cookie.GetInstanceID());
    EXPECT_EQ(5679, source.GetFlare().GetInstanceID());
    EXPECT_EQ(1234, job->m_Cookie.GetInstanceID());
    // The same three ids in both passes: the empty game object, the cookie and the flare. That the
    // second pass meets 1234 and not 1235 shows that the first changed nothing.
    EXPECT_EQ((std::vector<int32_t>{ 0, 1234, 5678, 0, 1234, 5678 }), remap.seen);
    job->Release();
}

namespace
{
    // What older writers stored: the fields of the version given, under the names of then.
    struct OldLight
    {
        // The version and the switches below decide which fields are written and how the reader
        // treats them. Each test block changes what it needs and leaves the rest at these values.
        int version = 8;
        bool withInnerSpotAngle = false;
        bool withCookieSize = true;
        bool withActuallyLightmapped = false;
        int bakingOutputVersion = 2;
        const char* bounceName = "m_BounceIntensity";
        int32_t m_Type = kLightPoint;
        float m_Intensity = 1.0f;
        float m_Range = 10.0f;
        float m_SpotAngle = 30.0f;
        float m_InnerSpotAngle = 5.0f;
        float m_CookieSize = 10.0f;
        bool m_ActuallyLightmapped = false;
        int32_t lightmapBakeMask = 0;
        LightBakingOutput output;
        Vector2f m_AreaSize { 1.0f, 1.0f };
        float m_BounceIntensity = 1.0f;
        float m_ColorTemperature = 3000.0f;
        bool m_UseColorTemperature = true;

        struct BakingOutput
        {
            // Refers back to its owner, because what is written depends on the owner's version and
            // the values live there.
            OldLight& light;
            static const char* GetTypeString() { return "LightBakingOutput"; }
            template<class TransferFunction>
            void Transfer(TransferFunction& transfer)
            {
                // The nested type has a version of its own, so its upgrade can be tested apart
                // from the light's.
                transfer.SetVersion(int16_t(light.bakingOutputVersion));
                transfer.Transfer(light.output.probeOcclusionLightIndex, "probeOcclusionLightIndex");
                transfer.Transfer(light.output.isBaked, "isBaked");
                // Pads after the one-byte bool, so that the mask or the field after this struct
                // starts on a four-byte boundary.
                transfer.Align();
                // The mask exists in version 1 alone. Neither version writes the mask channel or
                // the bake mode here, so the reader has to fill those in by itself.
                if (light.bakingOutputVersion == 1)
                    transfer.Transfer(light.lightmapBakeMask, "lightmapBakeMask");
            }
        };

        static const char* GetTypeString() { return "Light"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(int16_t(version));
            transfer.Transfer(m_Type, "m_Type");
            transfer.Transfer(m_Intensity, "m_Intensity");
            transfer.Transfer(m_Range, "m_Range");
            transfer.Transfer(m_SpotAngle, "m_SpotAngle");
            if (withInnerSpotAngle)
                transfer.Transfer(m_InnerSpotAngle, "m_InnerSpotAngle");
            if (withCookieSize)
                transfer.Transfer(m_CookieSize, "m_CookieSize");
            BakingOutput baking{ *this };
            transfer.Transfer(baking, "m_BakingOutput");
            if (withActuallyLightmapped)
            {
                transfer.Transfer(m_ActuallyLightmapped, "m_ActuallyLightmapped");
                transfer.Align();
            }
            transfer.Transfer(m_AreaSize, "m_AreaSize");
            // The name is a variable so that the same value can be stored under an older name.
            transfer.Transfer(m_BounceIntensity, bounceName);
            transfer.Transfer(m_ColorTemperature, "m_ColorTemperature");
            transfer.Transfer(m_UseColorTemperature, "m_UseColorTemperature");
            transfer.Align();
        }
    };
}

TEST_F(LightTests, OlderVersionsReadThroughTheirUpgrades)
{
    // Each call stores the old light and reads it into a new loose light, so two calls are two
    // separate reads. The returned record stays valid because the fixture keeps that light until
    // the test ends.
    const auto read = [&](OldLight& old) -> const SharedLightData& {
        Stored stored = Store(old);
        Light& light = MakeLooseLight();
        EXPECT_LE(CheckedReadInto(light, stored), stored.bytes.size());
        return light.GetLightData();
    };
    {
        // Version 8 rectangle: the range its intensity reached.
        OldLight old;
        old.m_Type = kLightRectangle;
        old.m_Intensity = 0.5f;
        old.m_AreaSize = Vector2f(2.0f, 1.0f);
        old.withInnerSpotAngle = true; // stored, but not read before version 9
        EXPECT_NEAR(9.9499f, read(old).m_Range, 1e-4f);
        EXPECT_NEAR(DefaultInnerSpotAngle(30.0f), read(old).m_InnerSpotAngle, 1e-5f);
        // With no intensity the light reaches nowhere, so the upgraded range is 0 and not the
        // stored 10.
        old.m_Intensity = 0.0f;
        EXPECT_EQ(0.0f, read(old).m_Range);
        // The same data marked version 9 is taken as stored: range 10 and inner angle 5. The
        // upgrade therefore ends between versions 8 and 9.
        old.version = 9;
        old.m_Intensity = 0.5f;
        EXPECT_EQ(10.0f, read(old).m_Range);
        EXPECT_EQ(5.0f, read(old).m_InnerSpotAngle);
    }
    {
        // Version 2 spot: the cookie twice the angle, the inner angle its default.
        OldLight old;
        old.version = 2;
        old.m_Type = kLightSpot;
        old.m_SpotAngle = 40.0f;
        const SharedLightData& data = read(old);
        // Twice the angle, 2 * 40 = 80, replaces the cookie size of 10 that was stored.
        EXPECT_EQ(80.0f, data.m_CookieSize);
        EXPECT_NEAR(29.3f, data.m_InnerSpotAngle, 0.05f);
    }
    {
        // Version 5: the intensity doubled, moved to gamma in linear space.
        struct Case { float stored; ColorSpace space; float expected; };
        // A stored 0.5 doubles to 1, which is the same in both spaces. A stored 1 doubles to 2,
        // which linear space turns into 2 to the power 1/2.2, about 1.3703.
        const Case cases[] = {
            { 0.5f, ColorSpace::Gamma, 1.0f }, { 0.5f, ColorSpace::Linear, 1.0f },
            { 1.0f, ColorSpace::Gamma, 2.0f }, { 1.0f, ColorSpace::Linear, 1.3703f },
        };
        for (const Case& c : cases)
        {
            // Set before the read, since the upgrade asks for the active colour space while it
            // runs.
            s_LightColorSpace = c.space;
            OldLight old;
            old.version = 5;
            old.m_Intensity = c.stored;
            EXPECT_NEAR(c.expected, read(old).m_Intensity, 1e-4f) << c.stored << " " << int(c.space);
        }
        s_LightColorSpace = ColorSpace::Gamma;
    }
    {
        // Version 6: the lightmapped switch becomes the baking output.
        OldLight old;
        old.version = 6;
        old.withActuallyLightmapped = true;
        old.m_ActuallyLightmapped = true;
        // A stored index that the upgrade must replace: the expected -1 shows that the old switch
        // decides the output, not the stored field.
        old.output.probeOcclusionLightIndex = 5;
        const LightBakingOutput baked = read(old).m_BakingOutput;
        EXPECT_EQ(2, baked.lightmapBakeType);
        EXPECT_TRUE(baked.isBaked);
        EXPECT_EQ(-1, baked.probeOcclusionLightIndex);
        EXPECT_EQ(-1, baked.occlusionMaskChannel);
        old.m_ActuallyLightmapped = false;
        const LightBakingOutput realtime = read(old).m_BakingOutput;
        // With the switch off, the bake type is 4 instead of 2 and the light does not count as
        // baked.
        EXPECT_EQ(4, realtime.lightmapBakeType);
        EXPECT_EQ(2, realtime.mixedLightingMode);
        EXPECT_FALSE(realtime.isBaked);
    }
    {
        // Version 7 and older: no colour temperature; 8 keeps it.
        OldLight old;
        old.version = 7;
        // The stored 3000 and the switch that was on are both replaced: 6570 and off. Marked
        // version 8, the same data keeps its 3000.
        EXPECT_EQ(6570.0f, read(old).m_ColorTemperature);
        EXPECT_FALSE(read(old).m_UseColorTemperature);
        old.version = 8;
        EXPECT_EQ(3000.0f, read(old).m_ColorTemperature);
    }
    {
        // The old bounce name.
        OldLight old;
        // The conversion goes by name, not by version: at version 9, where the steps above leave
        // their fields alone, the old name is still found.
        old.version = 9;
        old.bounceName = "m_IndirectIntensity";
        old.m_BounceIntensity = 0.125f;
        EXPECT_EQ(0.125f, read(old).m_BounceIntensity);
    }
}

TEST_F(LightTests, AnOldBakeMaskBecomesTheBakingOutput)
{
    struct Case
    {
        int32_t mask;
        int32_t bakeType, mixedMode;
        bool baked;
    };
    // The mixed mode stays what the current fields gave (2) where the mask says nothing of it.
    const Case cases[] = {
        { 0x20001, 1, 0, true }, { 0x1, 4, 2, true }, { 0x2, 2, 2, true }, { 0x4, 1, 1, true },
        { 0x8, 1, 2, true }, { 0x0, 4, 2, false }, { 0x20000, 4, 2, false }, { 0x3, 4, 2, true },
    };
    for (const Case& c : cases)
    {
        OldLight old;
        old.version = 9;
        // The light itself is at version 9, so the conversion must follow the version of the
        // nested baking output.
        old.bakingOutputVersion = 1;
        old.lightmapBakeMask = c.mask;
        old.output.probeOcclusionLightIndex = 7;
        // Stored as baked in every case, yet 0x0 and 0x20000 come out as not baked: the mask
        // decides, and the stored flag is overridden.
        old.output.isBaked = true;
        Stored stored = Store(old);
        Light& light = MakeLooseLight();
        CheckedReadInto(light, stored);
        const LightBakingOutput& output = light.GetLightData().m_BakingOutput;
        EXPECT_EQ(c.bakeType, output.lightmapBakeType) << std::hex << c.mask;
        EXPECT_EQ(c.mixedMode, output.mixedLightingMode) << std::hex << c.mask;
        EXPECT_EQ(c.baked, output.isBaked) << std::hex << c.mask;
        // The stored index of 7 is dropped whatever the mask says.
        EXPECT_EQ(-1, output.probeOcclusionLightIndex) << std::hex << c.mask;
    }
}

TEST_F(LightTests, AStoreUnsharesTheRecordOnlyToTakeTheGIManagersNewFalloffTable)
{
    // Owns one reference to its table from creation to destruction and lends the pointer out
    // without adding one, so the count at the end shows whether the light returned what it took.
    struct TestRuntimeManager final : RealtimeGIFalloffSource
    {
        TestRuntimeManager() : table(TrelmInputLightFalloffTable::Create()) {}
        ~TestRuntimeManager() { table->Release(); }
        TrelmInputLightFalloffTable* GetDefaultFalloffTable() override { return table; }
        TrelmInputLightFalloffTable* table;
    } manager;
    Light& light = MakeLooseLight();
    const SharedLightData* job = &light.GetLightData();
    job->AddRef();
    // Set after the light was made and its record shared, so the store is what first brings the
    // table to the light.
    SetRealtimeGIFalloffSource(&manager);
    StoreObject(light);
    // The job's frame keeps its record as it was; the light took a copy pointing at the table.
    EXPECT_NE(job, &light.GetLightData());
    EXPECT_EQ(nullptr, job->m_RealtimeGILight.GetFalloffTable());
    EXPECT_EQ(manager.table, light.GetLightData().m_RealtimeGILight.GetFalloffTable());
    // The light has moved to its copy, so this frees the old record; the new one is then held in
    // the same way for the second store.
    job->Release();
    job = &light.GetLightData();
    job->AddRef();
    StoreObject(light);
    EXPECT_EQ(job, &light.GetLightData()) << "the same table: nothing to write";
    job->Release();
    // The source is a local of this test, so it has to be unset before it goes out of scope.
    SetRealtimeGIFalloffSource(nullptr);
    // Destroyed here and not by the fixture, which would come after the manager is gone. The
    // light's reference to the table has to be back before the count is read.
    Object::DestroyObject(&light);
    // What remains is the manager's own reference; both the old record and the copy have given up
    // theirs.
    EXPECT_EQ(1, manager.table->GetRefCount());
}
