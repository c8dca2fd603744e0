// The XR splash screen on a clock of the test's: the quad's scale by the splash image's aspect,
// the minimum time with a load that is ready earlier, the activation on the update after it
// hides, the follow speed by the head's angle, a root that never rolls and stands ahead of the
// tracked head, and a splash gone before its load.
#include "Modules/XR/XRSplashScreen.h"

#include "Modules/XR/Subsystems/Input/Public/IXRInputBackupTrackingProvider.h"
#include "Modules/XR/Subsystems/Input/Public/XRInputTrackingFacade.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GameCode/AsyncOperation.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Math/EulerAngles.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
    // A load moved by hand: the test sets done and progress, and reads allow to see what the
    // splash asked for.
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
        // Starts as true, so a false seen later can only come from the splash holding the load.
        bool allow = true;
    };

    // File-level state, because the environment takes plain function pointers and a lambda that
    // captures cannot become one.
    double s_Now = 0.0;
    SplashLoad* s_Load = nullptr;
    Texture2D* s_Texture = nullptr;
    Mesh* s_Mesh = nullptr;
    Shader* s_Shader = nullptr;

    class XRSplashScreenTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The first update in a test usually happens at this time, which puts the end of the
            // minimum at 14.5.
            s_Now = 10.0;
            // The test keeps the first reference; the splash gets one from the loader.
            s_Load = TRELM_NEW(SplashLoad, kMemSceneLoad)();
            // Null is the default, so a test without UseTexture gets no quad at all. The
            // environment's function is still set, and its null answer is final: the splash does
            // not turn to the built-in image.
            s_Texture = nullptr;
            XRSplashScreen::Environment environment;
            environment.now = [] { return s_Now; };
            environment.loadFirstScene = []() -> AsyncOperation* {
                // The splash releases one reference when it lets the load go. Without this one it
                // would give up the test's own, and the load could be gone before the test reads
                // it.
                s_Load->AddRef();
                return s_Load;
            };
            environment.splashTexture = [] { return s_Texture; };
            environment.quadMesh = [] { return s_Mesh; };
            environment.quadShader = [] { return s_Shader; };
            s_Mesh = nullptr;
            s_Shader = nullptr;
            XRSplashScreen::SetEnvironment(environment);
        }

        void TearDown() override
        {
            // The splash goes first, because its destructor still calls the load and destroys its
            // mesh. The load's last reference is given up only after that.
            m_Splash.reset();
            // The splash leaves its camera and root behind, so the fixture destroys them.
            for (GameObject* object : {m_Camera, m_Root})
                if (object != nullptr)
                    GameObjectUtility::DestroyObjectFully(object);
            // Kept as instance IDs rather than pointers: an object that has gone in the meantime,
            // such as a quad destroyed with its root, is looked up as null and skipped.
            for (int32_t id : m_Objects)
                if (Object* object = Object::IDToPointer(id))
                    GameObjectUtility::DestroyObjectFully(object);
            s_Load->Release();
            s_Load = nullptr;
            // An empty environment brings back the built-in answers, so the functions above are
            // not called once this fixture is done.
            XRSplashScreen::SetEnvironment(XRSplashScreen::Environment());
        }

        XRSplashScreen& Make()
        {
            m_Splash = std::make_unique<XRSplashScreen>();
            // Fetched at once, because a finished splash answers null for both and TearDown would
            // have nothing to destroy.
            m_Camera = m_Splash->GetCameraObject();
            m_Root = m_Splash->GetRootObject();
            return *m_Splash;
        }

        // Call it before the first Update, which is when the splash asks for its image. The ASSERT
        // leaves only this helper on failure, not the test that called it.
        void UseTexture(int width, int height)
        {
            s_Texture = CreateObjectFromCode<Texture2D>();
            m_Objects.push_back(s_Texture->GetInstanceID());
            ASSERT_TRUE(s_Texture->InitTexture(width, height, kTexFormatRGBA8, 0, 1, 1, nullptr));
        }

        // Valid only after Make, and until a test destroys the object.
        Transform& CameraTransform() { return *m_Camera->GetTransformPtr(); }
        Transform& RootTransform() { return *m_Root->GetTransformPtr(); }

        std::unique_ptr<XRSplashScreen> m_Splash;
        GameObject* m_Camera = nullptr;
        GameObject* m_Root = nullptr;
        std::vector<int32_t> m_Objects;
    };
}

TEST_F(XRSplashScreenTests, TheQuadTakesTheImagesAspect)
{
    struct Case
    {
        int width, height;
        Vector3f scale;
    };
    // The aspects are 2, 0.5 and 1. The square image takes the branch for a <= 1 and still comes
    // out as (1, 1).
    for (const Case& c : {Case{256, 128, Vector3f(1.0f, 0.5f, 1.0f)}, Case{128, 256, Vector3f(0.5f, 1.0f, 1.0f)}, Case{64, 64, Vector3f(1.0f, 1.0f, 1.0f)}})
    {
        UseTexture(c.width, c.height);
        // One update is enough, since the first one builds the quad.
        Make().Update();
        Transform& root = RootTransform();
        ASSERT_EQ(1, root.GetChildrenCount()) << c.width << "x" << c.height;
        Transform& quad = root.GetChild(0);
        EXPECT_EQ(c.scale, quad.GetLocalScale()) << c.width << "x" << c.height;
        EXPECT_EQ(Vector3f(0.0f, 0.0f, 1.0f), quad.GetLocalPosition()) << "one unit ahead";
        m_Objects.push_back(quad.GetGameObject().GetInstanceID());
        // Each case needs a splash of its own, because the quad is built once per splash. The old
        // objects are destroyed here, as Make overwrites the pointers TearDown would use.
        m_Splash.reset();
        GameObjectUtility::DestroyObjectFully(m_Camera);
        GameObjectUtility::DestroyObjectFully(m_Root);
        // Cleared so that TearDown does not destroy them a second time.
        m_Camera = m_Root = nullptr;
    }
}

TEST_F(XRSplashScreenTests, WithoutItsImageTheSplashStillWaitsAndLoads)
{
    XRSplashScreen& splash = Make();
    // No image was set, so BuildQuad returns before it makes the quad. The load starts all the
    // same.
    EXPECT_TRUE(splash.Update());
    EXPECT_EQ(0, RootTransform().GetChildrenCount()) << "only the clear colour";
    EXPECT_FALSE(s_Load->allow) << "activation held";
}

TEST_F(XRSplashScreenTests, ALoadReadyEarlyStillShowsTheMinimumThenActivatesOnTheNextUpdate)
{
    XRSplashScreen& splash = Make();
    // Started at 10.0, the splash has to show until 14.5.
    ASSERT_TRUE(splash.Update());
    EXPECT_FALSE(s_Load->allow);
    s_Now = 12.0;
    // The same value as the splash's threshold, which is compared with >=, so the load counts as
    // ready from here on.
    s_Load->progress = 0.9f;
    EXPECT_TRUE(splash.Update());
    EXPECT_TRUE(splash.IsShowing()) << "ready at 2 s, shown to 4.5 s";
    EXPECT_TRUE(m_Root->IsActive());
    // Exactly the end time. The minimum is tested with now < end, so this update is already past
    // it, and 10.0 + 4.5 is exact in a double.
    s_Now = 14.5;
    EXPECT_TRUE(splash.Update());
    EXPECT_FALSE(splash.IsShowing());
    EXPECT_FALSE(m_Root->IsActive()) << "hidden";
    EXPECT_FALSE(s_Load->allow) << "activation not yet";
    s_Now = 14.6;
    // Activation is allowed in this update, but the load is not done yet, so the camera is kept
    // and the answer stays true.
    EXPECT_TRUE(splash.Update()) << "goes on until the load is done";
    EXPECT_TRUE(s_Load->allow) << "the update after it hides";
    s_Load->done = true;
    // The done load is released and the camera dropped within this update, which therefore answers
    // false itself.
    EXPECT_FALSE(splash.Update()) << "finished";
    EXPECT_EQ(nullptr, splash.GetCameraObject());
    // With the camera gone, further updates stop at their first check.
    EXPECT_FALSE(splash.Update());
}

TEST_F(XRSplashScreenTests, ALoadNotReadyKeepsTheSplashShowingPastTheMinimum)
{
    XRSplashScreen& splash = Make();
    splash.Update();
    // Well past 14.5, so only the progress of 0.5, below 0.9, keeps the splash up.
    s_Now = 20.0;
    s_Load->progress = 0.5f;
    EXPECT_TRUE(splash.Update());
    EXPECT_TRUE(splash.IsShowing());
    EXPECT_FALSE(s_Load->allow);
}

// Below 7.5 degrees between the root's and the head's forward the follow slows by 0.05 per degree
// and second, from 7.5 degrees on it speeds up by 0.05 a second, within +-0.05.
TEST_F(XRSplashScreenTests, TheFollowSpeedEasesByTheHeadsAngle)
{
    XRSplashScreen& splash = Make();
    // The first update turns the root straight to the head. The second takes an ordinary step with
    // no angle between them, so speed and amount are still 0 when the cases begin.
    splash.Update();
    s_Now = 10.1;
    splash.Update();
    const float dt = 0.1f;
    struct Case
    {
        float degrees;
        float speedChange;
    };
    // The order matters. The 10 degree case brings the speed to 0.005 and the amount to 0.0005;
    // the 5 degree case then starts from those values.
    for (const Case& c : {Case{10.0f, 0.05f * dt}, Case{5.0f, -0.25f * dt}})
    {
        SCOPED_TRACE(c.degrees);
        const Quaternionf root = RootTransform().GetRotation();
        const Vector3f euler = QuaternionToEuler(root, kOrderZXY);
        // The head is turned from the root's present direction, not from its own last one, so the
        // angle between the two is the one the case names. The angles are in radians, hence the
        // division.
        CameraTransform().SetRotation(EulerToQuaternion(Vector3f(euler.x, euler.y + c.degrees / 57.295776f, 0.0f), kOrderZXY));
        const float before = splash.GetFollowSpeed();
        s_Now += dt;
        splash.Update();
        const float expected = std::clamp(before + c.speedChange, -0.05f, 0.05f);
        const float amount = splash.GetFollowAmount();
        // In the second case the speed would be 0.005 - 0.025 = -0.02 and the amount 0.0005 -
        // 0.002, which is below 0. The splash then sets both to 0, so 0 is expected rather than
        // the computed speed.
        EXPECT_NEAR(amount > 0.0f ? expected : 0.0f, splash.GetFollowSpeed(), 1e-4f);
    }
    // Held at 10 degrees the speed grows to its limit and the amount with it.
    for (int i = 0; i < 40; ++i)
    {
        // The root turns a little toward the head in each step, so the head is set anew to keep
        // the angle at 10 degrees.
        const Vector3f euler = QuaternionToEuler(RootTransform().GetRotation(), kOrderZXY);
        CameraTransform().SetRotation(EulerToQuaternion(Vector3f(euler.x, euler.y + 10.0f / 57.295776f, 0.0f), kOrderZXY));
        // The speed gains 0.005 a step and reaches 0.05 after about 10 steps, the amount about 5
        // steps later. The 40 steps end near 14.3, still before 14.5; past that the splash stops
        // following.
        s_Now += dt;
        splash.Update();
    }
    EXPECT_FLOAT_EQ(0.05f, splash.GetFollowSpeed());
    EXPECT_FLOAT_EQ(0.05f, splash.GetFollowAmount());
}

TEST_F(XRSplashScreenTests, TheRootStaysAheadOfTheCameraAndNeverRolls)
{
    XRSplashScreen& splash = Make();
    // Posed before the first update, which takes the head's direction without easing, so the
    // result can be compared directly.
    CameraTransform().SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    CameraTransform().SetRotation(EulerToQuaternion(Vector3f(0.3f, 0.5f, 0.7f), kOrderZXY));
    splash.Update();
    const Quaternionf q = RootTransform().GetRotation();
    EXPECT_NEAR(0.0f, QuaternionToEuler(q, kOrderZXY).z, 1e-5f) << "no roll";
    // Measured along the root's own direction. The head's forward would agree only while the root
    // is not lagging.
    const Vector3f ahead = CameraTransform().GetPosition() + RotateVectorByQuat(q, Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(0.0f, Magnitude(ahead - RootTransform().GetPosition()), 1e-5f) << "one unit along its own forward";
    for (int i = 0; i < 10; ++i)
    {
        // The pitch goes up to 0.9 with a steady roll of 1 radian, so each step eases toward a
        // rolled head. The ten steps end at 12.0, within the time in which the root follows.
        CameraTransform().SetRotation(EulerToQuaternion(Vector3f(0.1f * float(i), -0.4f, 1.0f), kOrderZXY));
        s_Now += 0.2;
        splash.Update();
        EXPECT_NEAR(0.0f, QuaternionToEuler(RootTransform().GetRotation(), kOrderZXY).z, 1e-5f) << i;
    }
}

namespace
{
    // The tracked head: the centre eye (node 2) at a chosen pose in the camera's frame.
    class HeadAt final : public IXRInputBackupTrackingProvider
    {
    public:
        Vector3f GetNodePosition(int32_t node) override { return node == 2 ? position : Vector3f(0.0f, 0.0f, 0.0f); }
        Quaternionf GetNodeRotation(int32_t node) override { return node == 2 ? rotation : Quaternionf::identity; }

        Vector3f position;
        Quaternionf rotation = Quaternionf::identity;
    };
}

// The display's eyes stand at the tracked head on top of the camera's transform: the root stands
// ahead of the head, turned with it; a head position that is not finite leaves the camera's.
TEST_F(XRSplashScreenTests, TheRootStaysAheadOfTheTrackedHead)
{
    HeadAt head;
    head.position = Vector3f(0.1f, 1.6f, -0.2f);
    head.rotation = EulerToQuaternion(Vector3f(0.0f, 0.4f, 0.0f), kOrderZXY);
    // The provider lives on this test's stack and is taken out again on the last line. Only
    // EXPECTs stand in between, because a failing ASSERT would return early and leave it
    // installed.
    XRInputTrackingFacade::Get().SetBackupProvider(&head);
    XRSplashScreen& splash = Make();
    CameraTransform().SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    const Quaternionf camera = EulerToQuaternion(Vector3f(0.0f, 0.5f, 0.0f), kOrderZXY);
    CameraTransform().SetRotation(camera);
    splash.Update();
    // The head's offset is in the camera's frame, so the camera's rotation turns it before the
    // position is added.
    const Vector3f headInWorld = Vector3f(1.0f, 2.0f, 3.0f) + RotateVectorByQuat(camera, head.position);
    // Both turns are about the same axis, so they add up to 0.5 + 0.4 = 0.9 radians.
    const Quaternionf turned = camera * head.rotation;
    const Vector3f ahead = headInWorld + RotateVectorByQuat(turned, Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(0.0f, Magnitude(ahead - RootTransform().GetPosition()), 1e-5f) << "one unit ahead of the head";
    // Directions are compared instead of quaternions, because q and -q are the same rotation with
    // different components.
    EXPECT_NEAR(0.0f, Magnitude(RotateVectorByQuat(turned, Vector3f(0.0f, 0.0f, 1.0f)) - RotateVectorByQuat(RootTransform().GetRotation(), Vector3f(0.0f, 0.0f, 1.0f))), 1e-5f)
        << "facing the way the head faces";

    // One component that is not finite is enough to drop the whole position, so the valid height
    // of 1.6 must not show up in the result.
    head.position = Vector3f(std::nanf(""), 1.6f, 0.0f);
    s_Now += 0.1;
    splash.Update();
    // Only the position falls back to the camera's. The head's rotation still counts, so the
    // direction is read from the root.
    const Vector3f forward = RotateVectorByQuat(RootTransform().GetRotation(), Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(0.0f, Magnitude(Vector3f(1.0f, 2.0f, 3.0f) + forward - RootTransform().GetPosition()), 1e-5f) << "no finite head: the camera's position";
    XRInputTrackingFacade::Get().ClearBackupProvider(&head);
}

TEST_F(XRSplashScreenTests, ASplashGoneBeforeItsLoadLetsTheSceneActivate)
{
    // The update is needed: it is what starts the load and holds it.
    Make().Update();
    EXPECT_FALSE(s_Load->allow);
    m_Splash.reset();
    // Still readable after the splash has released its reference, since the test holds the first
    // one.
    EXPECT_TRUE(s_Load->allow);
}

TEST_F(XRSplashScreenTests, ItsCameraDestroyedEndsTheSplash)
{
    XRSplashScreen& splash = Make();
    splash.Update();
    // The splash refers to its camera through a PPtr, which gives null once the object is
    // destroyed, so the next update ends at its first check.
    GameObjectUtility::DestroyObjectFully(m_Camera);
    m_Camera = nullptr;
    EXPECT_FALSE(splash.Update());
}

TEST_F(XRSplashScreenTests, TheQuadDrawsWithTheGUITextureShaderAtFullTint)
{
    UseTexture(64, 32);
    s_Mesh = CreateObjectFromCode<Mesh>();
    m_Objects.push_back(s_Mesh->GetInstanceID());
    const Vector3f corners[4] = {Vector3f(-0.5f, -0.5f, 0.0f), Vector3f(0.5f, -0.5f, 0.0f), Vector3f(0.5f, 0.5f, 0.0f), Vector3f(-0.5f, 0.5f, 0.0f)};
    ASSERT_TRUE(s_Mesh->SetVertices(corners, 4));
    // Two triangles that share the diagonal from corner 0 to corner 2.
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(s_Mesh->SetIndices(triangles, 6, 0, 0, Mesh::kIndices16Bit, 0)); // triangles
    s_Shader = CreateObjectFromCode<Shader>();
    m_Objects.push_back(s_Shader->GetInstanceID());
    SerializedPass& pass = s_Shader->GetParsedForm()->m_SubShaders.emplace_back().m_Passes.emplace_back();
    // 0x6 has bits 1 and 2 set, the same two indexes of m_Programs that get a subprogram below.
    pass.m_ProgramMask = 0x6;
    pass.m_Programs[1].m_SubPrograms.emplace_back();
    pass.m_Programs[2].m_SubPrograms.emplace_back();
    // Called after the parsed form is filled in, as the shader is built from it.
    s_Shader->EnsureBuilt();
    XRSplashScreen& splash = Make();
    splash.Update();
    ASSERT_EQ(1, RootTransform().GetChildrenCount());
    GameObject& quad = RootTransform().GetChild(0).GetGameObject();
    m_Objects.push_back(quad.GetInstanceID());
    const MeshFilter* filter = static_cast<MeshFilter*>(quad.FindComponentByExactType(MeshFilter::GetTypeStatic()));
    ASSERT_NE(nullptr, filter);
    // The quad's mesh is a copy of the built-in one: the built-in quad keeps its colours.
    Mesh* own = filter->GetSharedMesh().Get();
    ASSERT_NE(nullptr, own);
    EXPECT_NE(s_Mesh, own);
    EXPECT_EQ(own, splash.GetQuadMesh());
    // An ASSERT, because ExtractColors below writes into an array of four.
    ASSERT_EQ(4u, own->GetVertexCount());
    EXPECT_FALSE(s_Mesh->HasChannel(kShaderChannelColor)) << "the built-in quad is not recoloured";
    ColorRGBAf colors[4];
    own->ExtractColors(colors);
    for (const ColorRGBAf& color : colors)
        EXPECT_EQ(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), color) << "texel times tint: the image as it is";
    const MeshRenderer* renderer = static_cast<MeshRenderer*>(quad.FindComponentByExactType(MeshRenderer::GetTypeStatic()));
    ASSERT_NE(nullptr, renderer);
    Material* material = renderer->GetMaterial(0);
    ASSERT_NE(nullptr, material);
    // The splash destroys its mesh but not the quad's material, so TearDown has to.
    m_Objects.push_back(material->GetInstanceID());
    EXPECT_EQ(s_Shader, material->GetShader());
}
