// TrelmEngine.Camera through its internal calls, on cameras of the engine over a 1136 x 640
// test screen.
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Image.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "TestSupport/Input/TestPlatformCalls.h"
#include "Runtime/Transform/Transform.h"
#include "Scripts/Engine/Core/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using ExportTest::RaisedBy;
using ScriptCamera = TrelmEngine::Camera;
using Eye = TrelmEngine::Camera::MonoOrStereoscopicEye;

namespace
{
    // Stands in for a script class with a camera callback. Its one static method records the
    // camera it is handed, so a test can check both how often the callback ran and for which
    // camera.
    class CameraHooks : public Tarnix::Object
    {
        TARNIX_CLASS(CameraHooks, Tarnix::Object)
    public:
        static void Seen(ScriptCamera* camera) { s_Seen.push_back(camera); }
        // Static, so it outlives a test; the tests that read it clear it before they fire
        // anything.
        static inline std::vector<ScriptCamera*> s_Seen;
    };

    // Makes a new delegate on each call. The target is null because Seen is static.
    ScriptCamera::CameraCallback* SeenCallback()
    {
        // The initializer of a local static runs once, so the class is registered on the first
        // call and later calls from other tests reuse it. It has to come before the method lookup
        // below, which needs the registered class.
        static const bool s_Registered = [] {
            Tarnix::ClassBuilder<CameraHooks>(Tarnix::Image::Create("ExportCameraTests.dll"), "Tests", "CameraHooks").Method("Seen", &CameraHooks::Seen);
            return true;
        }();
        (void)s_Registered;
        return static_cast<ScriptCamera::CameraCallback*>(
            Tarnix::Delegate::Create(ScriptCamera::CameraCallback::StaticClass(), nullptr, CameraHooks::StaticClass()->FindOwnMethod("Seen", 1)));
    }

    class CameraExportTests : public ExportTest::Fixture
    {
    protected:
        CameraExportTests()
        {
            // The expected pixel numbers rest on this size: a rect half as wide as the screen is
            // 568 pixels, and the screen's centre is (568, 320).
            m_Platform.screenWidth = 1136;
            m_Platform.screenHeight = 640;
        }

        // An active game object with a camera; destroyed after the test.
        ScriptCamera* MakeCamera(const char* name, const Vector3f& position = Vector3f(0.0f, 0.0f, -10.0f))
        {
            GameObject& gameObject = GameObjectUtility::CreateGameObject(name, true, "Transform", "Camera", nullptr);
            Track(&gameObject);
            // The default position puts the camera at z -10 without a rotation, so it looks along
            // +z towards the origin.
            gameObject.GetTransformPtr()->SetPosition(position);
            return static_cast<ScriptCamera*>(WrapperOf(gameObject.FindComponentByExactType(Camera::GetTypeStatic())));
        }

        // Dereferences the native pointer unchecked, so it may only be used while the engine's
        // camera is alive.
        static Camera& Native(ScriptCamera* camera) { return *static_cast<Camera*>(camera->GetNativePointer()); }

        TestPlatformCalls m_Platform;
    };

    // Compares by component with a tolerance, since points that went through a matrix and its
    // inverse come back with rounding errors.
    void ExpectNear(const TrelmEngine::Vector3& a, const TrelmEngine::Vector3& b)
    {
        EXPECT_NEAR(a.x, b.x, 1e-3f);
        EXPECT_NEAR(a.y, b.y, 1e-3f);
        EXPECT_NEAR(a.z, b.z, 1e-3f);
    }
}

TEST_F(CameraExportTests, SettingsReachTheCameraWithTheirClamps)
{
    ScriptCamera* camera = MakeCamera("Camera");
    struct Case { float set; float stored; };
    // One value below the range, one above and one inside: 0 is raised to 0.00001, 200 is lowered
    // to 179 and 45 comes back as it was.
    for (const Case c : {Case{0.0f, 0.00001f}, Case{200.0f, 179.0f}, Case{45.0f, 45.0f}})
    {
        camera->SetFieldOfView(c.set);
        EXPECT_FLOAT_EQ(c.stored, camera->GetFieldOfView()) << c.set;
    }
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(6.5f);
    camera->SetNearClipPlane(-1.0f); // stored unchecked
    camera->SetDepth(3.0f);
    camera->SetCullingMask(0x0F);
    camera->SetEventMask(0x30);
    camera->SetClearFlags(TrelmEngine::CameraClearFlags::Depth);
    camera->SetBackgroundColor(TrelmEngine::Color{0.1f, 0.2f, 0.3f, 2.0f});
    camera->SetRect(TrelmEngine::Rect{0.0f, 0.0f, 0.5f, 1.0f});
    camera->SetTransparencySortMode(TrelmEngine::TransparencySortMode::Orthographic);
    EXPECT_TRUE(camera->GetOrthographic());
    EXPECT_FLOAT_EQ(6.5f, camera->GetOrthographicSize());
    EXPECT_FLOAT_EQ(-1.0f, camera->GetNearClipPlane());
    EXPECT_FLOAT_EQ(3.0f, camera->GetDepth());
    EXPECT_EQ(0x0F, camera->GetCullingMask());
    EXPECT_EQ(0x30, camera->GetEventMask());
    EXPECT_EQ(TrelmEngine::CameraClearFlags::Depth, camera->GetClearFlags());
    EXPECT_FLOAT_EQ(2.0f, camera->GetBackgroundColor().a) << "not clamped";
    EXPECT_EQ(TrelmEngine::TransparencySortMode::Orthographic, camera->GetTransparencySortMode());
    // Setting a sort mode from script must also mark the sort settings as chosen rather than
    // implicit.
    EXPECT_FALSE(Native(camera).GetSortSettingsImplicit());
    // The rect set above covers half the width and the full height: 0.5 * 1136 = 568 and 1.0 * 640
    // = 640.
    EXPECT_EQ(568, camera->GetPixelWidth());
    EXPECT_EQ(640, camera->GetPixelHeight());
    EXPECT_FLOAT_EQ(0.5f, camera->GetRect().width);
    EXPECT_EQ(0, camera->GetTargetDisplay());
    EXPECT_EQ(nullptr, camera->GetTargetTexture());

    // An explicit projection stays until it is reset.
    TrelmEngine::Matrix4x4 explicitProjection = camera->GetProjectionMatrix();
    // 7 serves as a marker. The change of the orthographic size that follows would overwrite it if
    // the matrix were still derived from the settings.
    explicitProjection.m00 = 7.0f;
    camera->SetProjectionMatrix(explicitProjection);
    camera->SetOrthographicSize(1.0f);
    EXPECT_FLOAT_EQ(7.0f, camera->GetProjectionMatrix().m00);
    // From here the matrix follows the camera's settings again, so the marker must be gone.
    camera->ResetProjectionMatrix();
    EXPECT_NE(7.0f, camera->GetProjectionMatrix().m00);
}

TEST_F(CameraExportTests, ConversionsWithoutAnEyeUseTheMonoEye)
{
    ScriptCamera* camera = MakeCamera("Camera");
    const TrelmEngine::Vector3 point{1.0f, 2.0f, 5.0f};
    ExpectNear(camera->WorldToScreenPoint(point, Eye::Mono), camera->WorldToScreenPoint(point));
    ExpectNear(camera->WorldToViewportPoint(point, Eye::Mono), camera->WorldToViewportPoint(point));
    const TrelmEngine::Vector3 screen = camera->WorldToScreenPoint(point);
    // The round trip only works because the screen point keeps its depth in z; x and y alone would
    // name a whole line of world points.
    ExpectNear(point, camera->ScreenToWorldPoint(screen));
    ExpectNear(point, camera->ViewportToWorldPoint(camera->WorldToViewportPoint(point)));
    // 568 / 1136 = 0.5 and 160 / 640 = 0.25, while z passes through unscaled.
    const TrelmEngine::Vector3 viewport = camera->ScreenToViewportPoint(TrelmEngine::Vector3{568.0f, 160.0f, 4.0f});
    ExpectNear(TrelmEngine::Vector3{0.5f, 0.25f, 4.0f}, viewport);

    // z takes no part in the screen ray.
    const TrelmEngine::Ray flat = camera->ScreenPointToRay(TrelmEngine::Vector3{300.0f, 200.0f, 0.0f});
    const TrelmEngine::Ray deep = camera->ScreenPointToRay(TrelmEngine::Vector3{300.0f, 200.0f, 10.0f});
    ExpectNear(flat.m_Origin, deep.m_Origin);
    ExpectNear(flat.m_Direction, deep.m_Direction);
    // (568, 320) is the middle of the screen, so the ray runs along the camera's forward axis,
    // which is +z for an unrotated camera.
    const TrelmEngine::Ray center = camera->ScreenPointToRay(TrelmEngine::Vector3{568.0f, 320.0f, 0.0f});
    ExpectNear(TrelmEngine::Vector3{0.0f, 0.0f, 1.0f}, center.m_Direction);
}

TEST_F(CameraExportTests, TheCameraListIsFilledWithinTheArray)
{
    ScriptCamera* first = MakeCamera("First");
    ScriptCamera* second = MakeCamera("Second");
    // The second camera gets a depth of its own and is expected at index 1 in the checks below.
    second->SetDepth(1.0f);
    // An assertion that ends the test, because the arrays below are sized around this count: 2
    // fits exactly, 3 is one too long and 1 is one too short.
    ASSERT_EQ(2, ScriptCamera::GetAllCamerasCount());

    auto* exact = Tarnix::ArrayOf<ScriptCamera*>::New(2);
    EXPECT_EQ(2, ScriptCamera::GetAllCameras(exact));
    EXPECT_EQ(first, exact->Data()[0]);
    EXPECT_EQ(second, exact->Data()[1]);

    auto* longer = Tarnix::ArrayOf<ScriptCamera*>::New(3);
    // A marker in the slot past the two cameras; the call must report 2 and neither clear nor
    // overwrite it.
    longer->Data()[2] = first;
    EXPECT_EQ(2, ScriptCamera::GetAllCameras(longer));
    EXPECT_EQ(first, longer->Data()[2]) << "the tail is left";

    auto* shorter = Tarnix::ArrayOf<ScriptCamera*>::New(1);
    // A find result of 0 means that the text starts with the exception's type, so the test does
    // not depend on the wording of the message.
    EXPECT_EQ(0u, RaisedBy([&] { ScriptCamera::GetAllCameras(shorter); }).find("System.ArgumentException: "));
    // Called directly (the count check skipped), the native side writes only what fits.
    EXPECT_EQ(1, ScriptCamera::GetAllCamerasImpl(shorter));
    EXPECT_EQ(first, shorter->Data()[0]);
    // The same null gives two errors, depending on the entry point: the native side names its
    // parameter, while the checked call fails with a null reference.
    EXPECT_EQ("System.ArgumentNullException: Value cannot be null.\nParameter name: cam", RaisedBy([] { ScriptCamera::GetAllCamerasImpl(nullptr); }));
    EXPECT_EQ(0u, RaisedBy([] { ScriptCamera::GetAllCameras(nullptr); }).find("System.NullReferenceException"));
}

TEST_F(CameraExportTests, TheMainCameraIsTheFirstTaggedEnabledOne)
{
    ScriptCamera* untagged = MakeCamera("Untagged");
    ScriptCamera* disabled = MakeCamera("Disabled");
    ScriptCamera* main = MakeCamera("Main");
    (void)untagged;
    // Three cameras exist by now, but none of them is tagged, so there is no main camera to
    // return.
    EXPECT_EQ(nullptr, ScriptCamera::GetMain());
    constexpr uint16_t kMainCameraTag = 5;
    Native(disabled).GetGameObject().SetTag(kMainCameraTag);
    // This camera carries the tag and was made before the expected one, so a lookup that ignored
    // the enabled state would return it instead.
    Native(disabled).SetEnabled(false);
    Native(main).GetGameObject().SetTag(kMainCameraTag);
    EXPECT_EQ(main, ScriptCamera::GetMain());
}

TEST_F(CameraExportTests, ADestroyedCameraRaisesInsteadOfAnsweringZeros)
{
    ScriptCamera* camera = MakeCamera("Camera");
    // The native camera goes away with its game object, but the script wrapper stays and is used
    // for the calls below. Native has to be evaluated before the destruction.
    GameObjectUtility::DestroyObjectFully(&Native(camera).GetGameObject());
    // Calls that return a struct or a number, or cast a ray; for them a zero or null result could
    // pass for a real answer, so an exception is required.
    const std::function<void()> calls[] = {
        [&] { camera->GetBackgroundColor(); },
        [&] { camera->GetRect(); },
        [&] { camera->GetPixelRect(); },
        [&] { camera->GetProjectionMatrix(); },
        [&] { camera->GetTargetDisplay(); },
        [&] { camera->WorldToScreenPoint(TrelmEngine::Vector3{}); },
        [&] { camera->RaycastTry(TrelmEngine::Ray{}, 1.0f, -1); },
    };
    for (const auto& call : calls)
        EXPECT_EQ(0u, RaisedBy(call).find("System.NullReferenceException"));
}

TEST_F(CameraExportTests, InputRaycastsUseTheCamerasLayersAndNeverLayerTwo)
{
    ScriptCamera* camera = MakeCamera("Camera");
    // One collider for the 2D query and one for the 3D query. Neither is moved after its creation,
    // and both get the same layer in each case.
    GameObject& target = GameObjectUtility::CreateGameObject("Target", true, "Transform", "BoxCollider2D", nullptr);
    Track(&target);
    target.SetLayer(8);
    GameObject& box = GameObjectUtility::CreateGameObject("Box", true, "Transform", "BoxCollider", nullptr);
    Track(&box);
    // The direction is 3 long on purpose. In the "too short" case a distance of 5 ends at z -5
    // once the direction is normalized, short of the boxes; scaled by the raw length it would
    // reach z 5 and hit.
    const TrelmEngine::Ray forward{TrelmEngine::Vector3{0.0f, 0.0f, -10.0f}, TrelmEngine::Vector3{0.0f, 0.0f, 3.0f}};
    struct Case { const char* name; int32_t culling; int32_t events; uint32_t layer; TrelmEngine::Ray ray; float distance; bool hits; };
    // Each miss changes one thing against the first case. ~(1 << 8) clears only bit 8, which shows
    // that the culling mask alone is not enough, and layer 2 is missed although -1 sets its bit in
    // both masks.
    const Case cases[] = {
        {"both masks hold the layer", -1, -1, 8, forward, 100.0f, true},
        {"the event mask leaves it out", -1, ~(1 << 8), 8, forward, 100.0f, false},
        {"layer 2 never", -1, -1, 2, forward, 100.0f, false},
        {"zero direction", -1, -1, 8, TrelmEngine::Ray{forward.m_Origin, TrelmEngine::Vector3{}}, 100.0f, false},
        {"zero distance", -1, -1, 8, forward, 0.0f, false},
        {"too short", -1, -1, 8, forward, 5.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        camera->SetCullingMask(c.culling);
        camera->SetEventMask(c.events);
        target.SetLayer(c.layer);
        box.SetLayer(c.layer);
        // The call's own mask takes no part.
        TrelmEngine::GameObject* hit = camera->RaycastTry2D(c.ray, c.distance, 0);
        // The result is the wrapper of the game object, not of its collider. Each query must find
        // its own object, though both stand in the ray's path.
        EXPECT_EQ(c.hits ? WrapperOf(&target) : nullptr, reinterpret_cast<ScriptingObjectPtr>(hit));
        EXPECT_EQ(c.hits ? WrapperOf(&box) : nullptr, reinterpret_cast<ScriptingObjectPtr>(camera->RaycastTry(c.ray, c.distance, 0)));
    }
}

TEST_F(CameraExportTests, TheRenderCallbacksRunTheirDelegates)
{
    ScriptCamera* camera = MakeCamera("Camera");
    CameraHooks::s_Seen.clear();
    ScriptCamera::FireOnPreRender(camera); // none set
    // Pre-render is left without a delegate, so the three calls below add two entries: one for
    // pre-cull and one for post-render.
    ScriptCamera::s_OnPreCull = SeenCallback();
    ScriptCamera::s_OnPostRender = SeenCallback();
    ScriptCamera::FireOnPreCull(camera);
    ScriptCamera::FireOnPreRender(camera);
    ScriptCamera::FireOnPostRender(camera);
    // The delegates sit in static fields and would otherwise still run in later tests.
    ScriptCamera::s_OnPreCull = nullptr;
    ScriptCamera::s_OnPostRender = nullptr;
    EXPECT_EQ((std::vector<ScriptCamera*>{camera, camera}), CameraHooks::s_Seen);
}

TEST_F(CameraExportTests, ANativeCullRunsThePreCullDelegate)
{
    ScriptCamera* camera = MakeCamera("Culled");
    CameraHooks::s_Seen.clear();
    ScriptCamera::s_OnPreCull = SeenCallback();
    // This program starts no job system of its own; culling runs on jobs.
    CreateJobQueue("Job", "Worker", 1);
    {
        // The inner block destroys the results before the job queue is shut down. SyncJobs waits
        // for the culling jobs, so the validity flag is read after they have finished.
        CullResults results;
        Native(camera).Cull(results);
        results.SyncJobs();
        EXPECT_TRUE(results.isValid);
    }
    DestroyJobQueue();
    ScriptCamera::s_OnPreCull = nullptr;
    // Exactly one entry: a single cull runs the delegate once, without any call to FireOnPreCull
    // by the test.
    EXPECT_EQ((std::vector<ScriptCamera*>{camera}), CameraHooks::s_Seen);
}
