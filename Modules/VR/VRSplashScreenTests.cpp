// The VR splash screen on a clock of the test's: the minimum time, the hide and the activation on
// the frame the load completes, the fade, the quad's shape by the image's aspect (halved when the
// device composes it), a fixed splash that never moves, a splash without an image, the
// synchronous load after the device hears the end; and the device's splash slots, with a plug-in
// that unloads the device when it hears the splash end.
#include "Modules/VR/VRSplashScreen.h"

#include "Modules/VR/VRDevice.h"
#include "Modules/VR/VRTestFixture.h"
#include "Modules/XR/XRSplashScreen.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/GameCode/AsyncOperation.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/EulerAngles.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
    // A load that moves only when a test sets its fields. Activation starts out allowed, so a
    // false value later shows that the splash held it back.
    class SplashLoad final : public AsyncOperation
    {
    public:
        SplashLoad() : AsyncOperation(kMemSceneLoad) {}
        bool IsDone() const override { return done; }
        float GetProgress() const override { return progress; }
        bool GetAllowSceneActivation() const override { return allow; }
        void SetAllowSceneActivation(bool value) override { allow = value; }

        bool done = false;
        float progress = 0.0f;
        bool allow = true;
    };

    // Shared at namespace level because the lambdas given to the environment capture nothing and
    // can reach only such variables.
    double s_Now = 0.0;
    SplashLoad* s_Load = nullptr;
    Texture2D* s_Texture = nullptr;
    Mesh* s_Quad = nullptr;
    std::vector<std::string> s_Calls;

    // Answers the splash's two device calls and records them.
    class SplashDevice final : public IVRDevice
    {
    public:
        bool ShowSplashOnDevice(Texture*, const Vector3f& position, const Vector3f& scale, float aspect, float b, float c) override
        {
            // std::to_string writes six decimals, which is why the expected strings read
            // "-3.000000"; a changed number format would break those comparisons.
            s_Calls.push_back("show " + std::to_string(position.z) + " " + std::to_string(scale.x) + " " + std::to_string(aspect) + " " +
                              std::to_string(b) + " " + std::to_string(c));
            return composes;
        }
        void NotifySplashFinished() override { s_Calls.push_back("finished"); }
        bool composes = false;
    };

    // Runs a splash against a fake device, load, clock and quad. Each test moves s_Now and the
    // load's fields by hand between updates, so no real time passes.
    class VRSplashScreenTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Starting at 10 and not 0 shows that the splash measures from its first update: the
            // default 4.5 s ends at 14.5.
            s_Now = 10.0;
            s_Calls.clear();
            // The test keeps the first reference; the splash gets one from the loader.
            s_Load = TRELM_NEW(SplashLoad, kMemSceneLoad)();
            s_Texture = nullptr;
            s_Quad = CreateObjectFromCode<Mesh>();
            // Ids are kept instead of pointers, so the clean-up can look each object up and pass
            // over those already gone.
            m_Objects.push_back(s_Quad->GetInstanceID());
            const Vector3f corners[4] = {Vector3f(-0.5f, -0.5f, 0.0f), Vector3f(0.5f, -0.5f, 0.0f), Vector3f(0.5f, 0.5f, 0.0f), Vector3f(-0.5f, 0.5f, 0.0f)};
            const uint16_t indices[6] = {0, 1, 2, 2, 3, 0};
            ASSERT_TRUE(s_Quad->SetVertices(corners, 4));
            ASSERT_TRUE(s_Quad->SetIndices(indices, 6, 0, 0, Mesh::kIndices16Bit, 0));
            XRSplashScreen::Environment environment;
            environment.now = [] { return s_Now; };
            environment.loadFirstScene = []() -> AsyncOperation* {
                s_Load->AddRef();
                return s_Load;
            };
            // Answers null until a test calls UseTexture, so tests without that call cover the
            // splash that has no image.
            environment.splashTexture = [] { return s_Texture; };
            environment.quadMesh = [] { return s_Quad; };
            XRSplashScreen::SetEnvironment(environment);
            VRSplashScreen::SetSynchronousLoad([] { s_Calls.push_back("load"); });
            SetIVRDevice(&m_Device);
        }

        void TearDown() override
        {
            SetIVRDevice(nullptr);
            // Goes before the load is released and the environment reset, because the destructor
            // still calls into the load if the splash holds it.
            m_Splash.reset();
            for (GameObject* object : {m_Camera, m_Root})
                if (object != nullptr)
                    GameObjectUtility::DestroyObjectFully(object);
            for (int32_t id : m_Objects)
                if (Object* object = Object::IDToPointer(id))
                    GameObjectUtility::DestroyObjectFully(object);
            // Drops the test's own reference, the one taken at creation; the splash has given back
            // its own by now.
            s_Load->Release();
            s_Load = nullptr;
            XRSplashScreen::SetEnvironment(XRSplashScreen::Environment());
            VRSplashScreen::SetSynchronousLoad(nullptr);
        }

        VRSplashScreen& Make(const VRSplashSettings& settings = VRSplashSettings())
        {
            m_Splash = std::make_unique<VRSplashScreen>(settings);
            // Read straight away, since the splash forgets both objects when it ends and the
            // getters then answer null.
            m_Camera = m_Splash->GetCameraObject();
            m_Root = m_Splash->GetRootObject();
            return *m_Splash;
        }

        // The splash and what it made gone, for the next case.
        void End()
        {
            // The quad is noted while the root can still be asked for its child; a splash without
            // an image has none.
            if (m_Root != nullptr && m_Root->GetTransformPtr()->GetChildrenCount() > 0)
                m_Objects.push_back(m_Root->GetTransformPtr()->GetChild(0).GetGameObject().GetInstanceID());
            m_Splash.reset();
            for (GameObject* object : {m_Camera, m_Root})
                if (object != nullptr)
                    GameObjectUtility::DestroyObjectFully(object);
            // Cleared so that TearDown does not destroy the same objects again.
            m_Camera = m_Root = nullptr;
        }

        void UseTexture(int width, int height)
        {
            // A second call replaces the texture in use; the earlier one stays listed until
            // TearDown.
            s_Texture = CreateObjectFromCode<Texture2D>();
            m_Objects.push_back(s_Texture->GetInstanceID());
            ASSERT_TRUE(s_Texture->InitTexture(width, height, kTexFormatRGBA8, 0, 1, 1, nullptr));
        }

        Transform& CameraTransform() { return *m_Camera->GetTransformPtr(); }
        Transform& RootTransform() { return *m_Root->GetTransformPtr(); }
        Camera& CameraComponent() { return *static_cast<Camera*>(m_Camera->FindComponentByExactType(Camera::GetTypeStatic())); }

        SplashDevice m_Device;
        std::unique_ptr<VRSplashScreen> m_Splash;
        GameObject* m_Camera = nullptr;
        GameObject* m_Root = nullptr;
        std::vector<int32_t> m_Objects;
    };
}

TEST_F(VRSplashScreenTests, TheDefaultsShowForTheMinimumThenEndOnTheFrameTheLoadCompletes)
{
    UseTexture(64, 64);
    VRSplashScreen& splash = Make();
    EXPECT_EQ(ColorRGBAf(0.3019608f, 0.3019608f, 0.3019608f, 1.0f), CameraComponent().GetBackgroundColor());
    EXPECT_EQ(2u, CameraComponent().GetClearFlags());
    ASSERT_TRUE(splash.Update());
    EXPECT_DOUBLE_EQ(14.5, splash.GetFadeStartTime()) << "4.5 s, no fade";
    EXPECT_FALSE(s_Load->allow) << "activation held";
    s_Now = 12.0;
    // Ready by the 0.9 threshold at 12, yet the clock is short of 14.5, so the time check returns
    // before readiness is looked at.
    s_Load->progress = 0.9f;
    EXPECT_TRUE(splash.Update());
    EXPECT_TRUE(splash.IsShowing()) << "ready early, still shown";
    // Exactly the fade's start and end. The start test is a strict less-than, and with no fade f
    // is 2.0, so this very frame goes on to the ending.
    s_Now = 14.5;
    s_Load->done = true;
    EXPECT_FALSE(splash.Update()) << "hidden, activated and ended at once";
    // m_Root is the fixture's own pointer; the splash hid the object and let go of it without
    // destroying it.
    EXPECT_FALSE(m_Root->IsActive());
    EXPECT_TRUE(s_Load->allow);
    EXPECT_EQ(nullptr, splash.GetCameraObject()) << "the objects are left to the first scene";
    // A square image gives aspect 1, so scale, aspect and inverse are all 1, and the device hears
    // of the image once although Update ran three times.
    EXPECT_EQ((std::vector<std::string>{"show -3.000000 1.000000 1.000000 1.000000 1.000000", "finished"}), s_Calls);
}

TEST_F(VRSplashScreenTests, ALoadStillRunningKeepsTheHiddenSplashWaiting)
{
    VRSplashScreen& splash = Make();
    splash.Update();
    // Well past 14.5, so only the load's progress of 0.5 keeps the splash visible.
    s_Now = 20.0;
    s_Load->progress = 0.5f;
    EXPECT_TRUE(splash.Update());
    EXPECT_TRUE(splash.IsShowing()) << "not ready: shown on";
    // Reaching 0.9 hides the splash and allows activation in one update, but IsDone is still
    // false, so Update goes on answering true.
    s_Load->progress = 0.9f;
    EXPECT_TRUE(splash.Update());
    EXPECT_FALSE(splash.IsShowing());
    EXPECT_TRUE(s_Load->allow);
    EXPECT_TRUE(splash.Update()) << "activating";
    s_Load->done = true;
    EXPECT_FALSE(splash.Update());
    EXPECT_EQ(std::vector<std::string>{"finished"}, s_Calls) << "no image, no device show, and still the load";
}

TEST_F(VRSplashScreenTests, AFadeLongerThanTheMinimumFadesFromTheNextUpdate)
{
    UseTexture(64, 64);
    VRSplashSettings settings;
    // The fade starts at 10 + (1 - 2) = 9 and ends at 11, so the first update at 10 is past its
    // start and fades with f = 0.5.
    settings.minDisplayTime = 1.0f;
    settings.fadeDuration = 2.0f;
    VRSplashScreen& splash = Make(settings);
    ASSERT_TRUE(splash.Update());
    EXPECT_DOUBLE_EQ(9.0, splash.GetFadeStartTime()) << "before the start";
    s_Now = 10.5;
    ASSERT_TRUE(splash.Update());
    // f = 1 - (11 - 10.5) / 2 = 0.75: quad and background at a quarter.
    Mesh* quad = splash.GetQuadMesh();
    ASSERT_NE(nullptr, quad);
    ColorRGBAf colours[4];
    quad->ExtractColors(colours);
    // One quarter is exact in binary, so the quad's colours can be compared for equality; the
    // background's product is rounded and needs the tolerant check.
    for (const ColorRGBAf& colour : colours)
        EXPECT_EQ(ColorRGBAf(0.25f, 0.25f, 0.25f, 0.25f), colour);
    const ColorRGBAf background = CameraComponent().GetBackgroundColor();
    EXPECT_FLOAT_EQ(0.3019608f * 0.25f, background.r);
    EXPECT_FLOAT_EQ(0.25f, background.a);
    ColorRGBAf builtin[4];
    s_Quad->ExtractColors(builtin);
    EXPECT_NE(colours[0], builtin[0]) << "the built-in quad is not recoloured";
    // Half a second after the end f is 1 - (11 - 11.5) / 2 = 1.25, which passes the fade branch,
    // and the finished load ends the splash.
    s_Now = 11.5;
    s_Load->done = true;
    EXPECT_FALSE(splash.Update());
}

TEST_F(VRSplashScreenTests, TheQuadTakesTheImagesAspectAndHalvesWhenTheDeviceComposesIt)
{
    struct Case
    {
        int width, height;
        bool composes;
        Vector3f scale;
    };
    // The longer side stays 1. For 256x128 the aspect is 2, so y is 0.5; when composed, x alone is
    // halved, giving (0.5, 0.5).
    const Case cases[] = {{64, 64, false, Vector3f(1.0f, 1.0f, 1.0f)},
                          {256, 128, false, Vector3f(1.0f, 0.5f, 1.0f)},
                          {128, 256, false, Vector3f(0.5f, 1.0f, 1.0f)},
                          {256, 128, true, Vector3f(0.5f, 0.5f, 1.0f)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.composes ? " composed" : ""));
        UseTexture(c.width, c.height);
        m_Device.composes = c.composes;
        VRSplashSettings settings;
        settings.distance = 2.0f;
        // One update at the unchanged clock is enough, as the quad is built on the first one.
        Make(settings).Update();
        ASSERT_EQ(1, RootTransform().GetChildrenCount());
        Transform& quad = RootTransform().GetChild(0);
        // Checked in local space, because the same update already moves and turns the root to
        // follow the camera.
        EXPECT_EQ(c.scale, quad.GetLocalScale());
        EXPECT_EQ(Vector3f(0.0f, 0.0f, 2.0f), quad.GetLocalPosition());
        // 3 is the value the camera has when the splash leaves it alone; 0 is set only when the
        // device answers true.
        EXPECT_EQ(c.composes ? 0 : 3, CameraComponent().GetTargetEye()) << "mono behind a composed image";
        // Removes this case's root, so the next splash starts with objects of its own and a fresh
        // child count.
        End();
    }
}

TEST_F(VRSplashScreenTests, AFollowingSplashTurnsAfterTheHeadWithoutRollAndAFixedOneNeverMoves)
{
    for (uint32_t followMode : {1u, 0u})
    {
        SCOPED_TRACE(followMode);
        VRSplashSettings settings;
        settings.followMode = followMode;
        VRSplashScreen& splash = Make(settings);
        const Vector3f position = RootTransform().GetPosition();
        const Quaternionf rotation = RootTransform().GetRotation();
        // Twenty steps of 0.1 s make 2 s per pass, within the 4.5 s minimum, so both splashes stay
        // in the following stretch and never fade. The second pass starts at about 12, which does
        // no harm, since its times count from its own first update.
        for (int i = 0; i < 20; ++i)
        {
            // The head pitches a little further each step and keeps a constant roll of 0.7, so a
            // root that copied the camera's rotation would fail the check below.
            CameraTransform().SetRotation(EulerToQuaternion(Vector3f(0.05f * float(i), 0.4f, 0.7f), kOrderZXY));
            s_Now += 0.1;
            splash.Update();
            if (followMode == 1)
                EXPECT_NEAR(0.0f, QuaternionToEuler(RootTransform().GetRotation(), kOrderZXY).z, 1e-5f) << "no roll";
        }
        if (followMode == 0)
        {
            // Exact equality holds because a fixed splash writes nothing to the root after
            // construction.
            EXPECT_EQ(position, RootTransform().GetPosition());
            EXPECT_EQ(rotation, RootTransform().GetRotation());
        }
        else
            EXPECT_NE(position, RootTransform().GetPosition());
        End();
    }
}

TEST_F(VRSplashScreenTests, ASynchronousSplashLoadsTheSceneAfterTheDeviceHearsTheEnd)
{
    VRSplashSettings settings;
    settings.loadFirstSceneAsync = 0;
    VRSplashScreen& splash = Make(settings);
    EXPECT_TRUE(splash.Update());
    // Still the initial value: the loader was not asked, so nobody held activation back.
    EXPECT_TRUE(s_Load->allow) << "no asynchronous load started";
    s_Now = 14.5;
    EXPECT_FALSE(splash.Update());
    // The order matters: the load comes last, after the device has had its chance to react to the
    // end.
    EXPECT_EQ((std::vector<std::string>{"finished", "load"}), s_Calls);
}

namespace
{
    // Runs the splash through a real VRDevice on the test plug-in, to cover who makes, updates and
    // destroys it. The clock and load are again set by hand.
    class VRDeviceSplashTests : public VRTest::Fixture
    {
    protected:
        void SetUp() override
        {
            VRTest::Fixture::SetUp();
            s_Now = 10.0;
            s_Load = TRELM_NEW(SplashLoad, kMemSceneLoad)();
            XRSplashScreen::Environment environment;
            environment.now = [] { return s_Now; };
            environment.loadFirstScene = []() -> AsyncOperation* {
                s_Load->AddRef();
                return s_Load;
            };
            XRSplashScreen::SetEnvironment(environment);
        }
        void TearDown() override
        {
            // The device goes first, and with it a splash that may still hold the load released
            // below.
            VRTest::EndDevice(m_Device);
            for (int32_t id : m_Objects)
                if (Object* object = Object::IDToPointer(id))
                    GameObjectUtility::DestroyObjectFully(object);
            s_Load->Release();
            s_Load = nullptr;
            XRSplashScreen::SetEnvironment(XRSplashScreen::Environment());
            VRTest::Fixture::TearDown();
        }

        VRDevice& Make(uint8_t fixedSplash)
        {
            m_Definition = VRTestPlugin::Definition("Test");
            // Nonzero asks for a splash that stays put; zero lets it follow the head.
            m_Definition.fixedSplash = fixedSplash;
            m_Device = std::make_unique<VRDevice>(&m_Definition);
            SetIVRDevice(m_Device.get());
            EXPECT_TRUE(m_Device->Initialize(true));
            return *m_Device;
        }

        // The splash's objects, which outlive it.
        void Keep(const VRSplashScreen* splash)
        {
            // Call this while the splash is running: after its end both getters answer null and
            // would be dereferenced here.
            m_Objects.push_back(splash->GetCameraObject()->GetInstanceID());
            m_Objects.push_back(splash->GetRootObject()->GetInstanceID());
        }

        // The device is given this member's address, so it must outlive the device; being declared
        // first, it is destroyed last.
        VRDeviceDefinition m_Definition;
        std::unique_ptr<VRDevice> m_Device;
        std::vector<int32_t> m_Objects;
    };

    // Points at the fixture's owner of the device, so that a callback without captures can destroy
    // it; null makes that callback do nothing.
    std::unique_ptr<VRDevice>* s_DeviceToEnd = nullptr;
    VRSplashScreen* MakeFactorySplash()
    {
        VRSplashSettings settings;
        settings.distance = 2.0f;
        // The device takes over the new splash, so the factory keeps no pointer to it.
        return TRELM_NEW(VRSplashScreen, kMemVR)(settings);
    }
}

TEST_F(VRDeviceSplashTests, TheDeviceMakesOneSplashUpdatesItAndEndsIt)
{
    VRDevice& device = Make(1);
    device.ShowSplash();
    const VRSplashScreen* splash = device.GetSplash();
    ASSERT_NE(nullptr, splash);
    Keep(splash);
    device.ShowSplash();
    EXPECT_EQ(splash, device.GetSplash()) << "one at a time";
    EXPECT_FALSE(device.IsPauseRequested()) << "no pause while it shows";
    // The first update starts the clock at 10, so the splash is due to end at 14.5.
    device.UpdateSplash();
    Transform* root = splash->GetRootObject()->GetTransformPtr();
    const Quaternionf rotation = root->GetRotation();
    splash->GetCameraObject()->GetTransformPtr()->SetRotation(EulerToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), kOrderZXY));
    // Still within the minimum time, so a following splash would be turning towards the camera
    // here.
    s_Now = 11.0;
    device.UpdateSplash();
    EXPECT_EQ(rotation, root->GetRotation()) << "the definition's fixed splash";
    // Past 14.5 with the load done, a single update hides the splash, ends it and lets the device
    // drop it.
    s_Now = 15.0;
    s_Load->done = true;
    device.UpdateSplash();
    EXPECT_EQ(nullptr, device.GetSplash());
    device.SetSplashFactory(&MakeFactorySplash);
    device.ShowSplash();
    ASSERT_NE(nullptr, device.GetSplash());
    Keep(device.GetSplash());
    // This splash was never updated, so the shut-down must also cope with one that has no quad and
    // no load.
    device.Shutdown();
    EXPECT_EQ(nullptr, device.GetSplash()) << "gone with the shut-down";
}

TEST_F(VRDeviceSplashTests, APluginThatUnloadsTheDeviceWhenTheSplashEndsEndsTheUpdate)
{
    VRDevice& device = Make(0);
    // Heard only while active: the device renders.
    device.SetEnabled(true);
    ASSERT_TRUE(device.IsActive());
    device.GetContext().onSplashFinished = [] {
        if (s_DeviceToEnd != nullptr)
            VRTest::EndDevice(*s_DeviceToEnd);
    };
    // Set before the splash is shown, so it is in place when the end is heard.
    s_DeviceToEnd = &m_Device;
    device.ShowSplash();
    Keep(device.GetSplash());
    device.UpdateSplash();
    s_Now = 15.0;
    s_Load->done = true;
    // The callback destroys the device and its splash while their update calls are still running;
    // on return neither may touch its own members.
    device.UpdateSplash();
    // Asks the owner, because the local reference no longer refers to a living device.
    EXPECT_EQ(nullptr, m_Device.get());
    // Reset so that the shared pointer does not outlast this fixture.
    s_DeviceToEnd = nullptr;
}
