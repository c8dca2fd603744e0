// The device's eye maths against matrices computed here: per-eye viewports and aspect, the view
// offsets, the off-axis projection with its zoom, the culling frustum that holds both eyes, the
// eye distance, cameras posed from the head, and a first-eye event that unloads the device.
#include "Modules/VR/VRDevice.h"

#include "Modules/VR/VRInput.h"
#include "Modules/VR/VRTestFixture.h"
#include "Modules/XR/XRFrameHooks.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
    // Global because the context's node callback is a plain function pointer and has no parameter
    // for the test's data.
    std::vector<VRNodeState> s_Nodes;

    // Stops at the shorter of the two lengths, so neither array is overrun; states beyond the
    // test's nodes are left as the caller passed them.
    void StereoNodes(VRNodeState* states, uint32_t count)
    {
        for (uint32_t i = 0; i < count && i < s_Nodes.size(); ++i)
            states[i] = s_Nodes[i];
    }

    VRNodeState Node(int32_t type, const Vector3f& position, const Quaternionf& rotation = Quaternionf::identity)
    {
        VRNodeState node;
        memset(&node, 0, sizeof(node));
        node.nodeType = type;
        // The offset of one keeps the ID non-zero even for node type 0.
        node.uniqueID = uint32_t(type + 1);
        node.availableFields = kVRNodePosition | kVRNodeRotation;
        node.tracked = 1;
        memcpy(node.position, &position, sizeof(node.position));
        memcpy(node.rotation, &rotation, sizeof(node.rotation));
        return node;
    }

    class VRDeviceStereoTests : public VRTest::Fixture
    {
    protected:
        void SetUp() override
        {
            VRTest::Fixture::SetUp();
            // Unequal sides make a swapped width and height show up in the aspect checks.
            VRTestPlugin::Get().eyeWidth = 640;
            VRTestPlugin::Get().eyeHeight = 720;
            s_Nodes.clear();
        }

        void TearDown() override
        {
            // Objects are remembered by ID, so one that the test has already destroyed resolves to
            // null and is skipped. The cameras go before the device does.
            for (int32_t id : m_Objects)
                if (GameObject* object = PPtr<GameObject>(id).Get())
                    GameObjectUtility::DestroyObjectFully(object);
            VRTest::EndDevice(m_Device);
            VRTest::Fixture::TearDown();
        }

        VRDevice& Start(uint8_t perEyeBackBuffer = 0)
        {
            // Each start rewrites the fixture's one definition and hands its address to the
            // device, so the previous device must be gone by then.
            m_Definition = VRTestPlugin::Definition("Test");
            m_Definition.perEyeBackBuffer = perEyeBackBuffer;
            m_Device = std::make_unique<VRDevice>(&m_Definition);
            SetIVRDevice(m_Device.get());
            EXPECT_TRUE(m_Device->Initialize(true));
            EXPECT_TRUE(m_Device->IsActive());
            // Discards what starting up logged, so a test's expectations cover only its own calls.
            VRTestPlugin::Take();
            return *m_Device;
        }

        Camera& MakeCamera()
        {
            GameObject& object = GameObjectUtility::CreateGameObject("Eyes", true, "Transform", "Camera", nullptr);
            m_Objects.push_back(object.GetInstanceID());
            Camera& camera = *static_cast<Camera*>(object.FindComponentByExactType(Camera::GetTypeStatic()));
            // The pose update skips a camera whose target eye is 0.
            camera.SetTargetEye(3);
            camera.SetNear(0.3f);
            camera.SetFar(100.0f);
            camera.SetFieldOfView(60.0f);
            return camera;
        }

        // The device's default frustum for an eye, computed as the device is meant to: half the
        // 640 x 720 eye texture per eye (no eye textures, no per-eye back buffer), the eyes'
        // planes shifted by the half separation over the convergence.
        static Matrix4x4f ExpectedProjection(const Camera& camera, int32_t eye, float nearExtra = 0.0f, float farExtra = 0.0f)
        {
            const float nearPlane = camera.GetNear() + nearExtra, farPlane = camera.GetFar() + farExtra;
            // Half of 640 over 720, about 0.444, as each eye gets half of a shared width.
            const float aspect = 0.5f * 640.0f / 720.0f;
            const float t = std::tan(camera.GetFieldOfView() * 0.5f / 360.0f * 2.0f * 3.1415927f);
            float left = -aspect * nearPlane * t, right = aspect * nearPlane * t;
            // Only eyes 0 and 1 are shifted; eye 2 keeps the symmetric frustum that culling uses.
            if (eye < 2)
            {
                const float shift = nearPlane * ((eye == 0 ? -0.5f : 0.5f) * camera.GetStereoSeparation()) / camera.GetStereoConvergence();
                left -= shift;
                right -= shift;
            }
            Matrix4x4f m;
            m.SetFrustum(left, right, -nearPlane * t, nearPlane * t, nearPlane, farPlane);
            return m;
        }

        static bool Same(const Matrix4x4f& a, const Matrix4x4f& b)
        {
            // A bitwise comparison, so the expected matrix must be computed with the same
            // operations in the same order as the device's; use ExpectNear where rounding may
            // differ.
            return memcmp(&a, &b, sizeof(a)) == 0;
        }

        // std::to_string prints six decimals, which hides the last bits of rounding and makes a
        // failed comparison readable.
        static std::string Text(const Rectf& r)
        {
            return std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " + std::to_string(r.height);
        }

        static void ExpectNear(const Matrix4x4f& expected, const Matrix4x4f& actual, float epsilon)
        {
            for (int i = 0; i < 16; ++i)
                EXPECT_NEAR(expected[i], actual[i], epsilon) << "element " << i;
        }

        // Declared before the device so that it is destroyed after it.
        VRDeviceDefinition m_Definition;
        std::unique_ptr<VRDevice> m_Device;
        std::vector<int32_t> m_Objects;
    };
}

// The rectangle is halved when no per-eye back buffer exists and the mode is 0; mode 1 and the
// per-eye back buffer of the last case leave it whole.
TEST_F(VRDeviceStereoTests, EyeViewportsAreHalvedOnlyWhenTheEyesShareTheTarget)
{
    struct Case
    {
        uint8_t perEyeBackBuffer;
        int32_t eye;
        int32_t mode;
        Rectf in;
        Rectf out;
    };
    const Case cases[] = {
        {0, 1, 0, Rectf(0.0f, 0.0f, 1.0f, 1.0f), Rectf(0.5f, 0.0f, 0.5f, 1.0f)},
        {0, 0, 0, Rectf(0.0f, 0.0f, 1.0f, 1.0f), Rectf(0.0f, 0.0f, 0.5f, 1.0f)},
        {0, 1, 1, Rectf(0.0f, 0.0f, 1.0f, 1.0f), Rectf(0.0f, 0.0f, 1.0f, 1.0f)},
        {0, 1, 0, Rectf(0.5f, 0.25f, 0.5f, 0.5f), Rectf(0.75f, 0.25f, 0.25f, 0.5f)},
        {1, 1, 0, Rectf(0.0f, 0.0f, 1.0f, 1.0f), Rectf(0.0f, 0.0f, 1.0f, 1.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.perEyeBackBuffer) + " eye " + std::to_string(c.eye) + " mode " + std::to_string(c.mode));
        VRDevice& device = Start(c.perEyeBackBuffer);
        Camera& camera = MakeCamera();
        camera.SetNormalizedViewportRect(c.in);
        device.BeginEye(camera, c.eye, c.mode);
        EXPECT_EQ(Text(c.out), Text(camera.GetNormalizedViewportRect()));
        EXPECT_TRUE(device.IsRenderingEye());
        // Derived from the expected rectangle: the halved full view gives 0.5 * 640 / 720, about
        // 0.444, and the unhalved one 640 / 720, about 0.889.
        const float expectedAspect = c.out.width * 640.0f / (c.out.height * 720.0f);
        EXPECT_FLOAT_EQ(expectedAspect, device.GetEyeAspect(c.in, c.eye, c.mode));
        device.EndEye(camera, c.eye);
        // Each case needs its own device, so this one is withdrawn as the current device, shut
        // down and destroyed before the next start.
        SetIVRDevice(nullptr);
        m_Device->Shutdown();
        m_Device.reset();
    }
}

TEST_F(VRDeviceStereoTests, TheFirstEyeOfAFrameAnnouncesTheViewportScaleAndTheFrame)
{
    VRDevice& device = Start();
    Camera& camera = MakeCamera();
    device.BeginEye(camera, 0, 0);
    device.EndEye(camera, 0);
    device.BeginEye(camera, 1, 0);
    // The bit pattern of 1.0f, the form in which the viewport scale travels in an event.
    const uint32_t one = 0x3f800000u;
    // Two events, the same two for the render thread, then the first eye's end. Beginning the
    // second eye adds nothing, because the announcement is made once a frame.
    EXPECT_EQ((std::vector<std::string>{"event 4 " + std::to_string(one), "event 5 0", "render 7 " + std::to_string(one), "render 8 0", "render 1 0"}),
              VRTestPlugin::Take())
        << "once a frame, then the eye's end";
    // Completing the frame arms the announcement again; its own log entries are dropped so that
    // the next count holds only the four of the new frame.
    XRFrameHooks::Get().RaiseFrameComplete();
    VRTestPlugin::Take();
    device.BeginEye(camera, 0, 0);
    EXPECT_EQ(4u, VRTestPlugin::Take().size()) << "the next frame announces itself again";

    device.GetContext().ownsAspect = 1;
    EXPECT_EQ(0.9f, device.GetEyeAspect(Rectf(0.0f, 0.0f, 1.0f, 1.0f), 0, 0)) << "the plug-in's aspect";
}

TEST_F(VRDeviceStereoTests, AFirstEyeEventThatUnloadsTheDeviceEndsTheBegin)
{
    Start();
    Camera& camera = MakeCamera();
    // Event 5 is the first-eye event, as the log in the test above shows; its handler destroys the
    // device while BeginEye is still running on it.
    VRTestPlugin::Get().actionEvent = 5;
    VRTestPlugin::Get().action = [this] {
        SetIVRDevice(nullptr);
        m_Device.reset();
    };
    m_Device->BeginEye(camera, 1, 0);
    EXPECT_EQ(nullptr, m_Device);
    // BeginEye has to return as soon as the event reports the loss, so the camera keeps its full
    // rectangle instead of the right eye's half.
    EXPECT_EQ(Text(Rectf(0.0f, 0.0f, 1.0f, 1.0f)), Text(camera.GetNormalizedViewportRect()));
}

TEST_F(VRDeviceStereoTests, EyeViewsAreTheCameraShiftedByHalfTheSeparation)
{
    VRDevice& device = Start();
    Camera& camera = MakeCamera();
    camera.GetGameObject().GetTransformPtr()->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    const Matrix4x4f centre = camera.GetWorldToCameraMatrix();
    struct Case
    {
        int32_t eye;
        uint8_t swap;
        float dx;
    };
    // With a separation of 0.022 each eye is 0.011 off. The left eye's x translation grows and the
    // right's shrinks, swapping exchanges the signs, and the centre eye stays put.
    for (const Case& c : {Case{0, 0, 0.011f}, Case{1, 0, -0.011f}, Case{0, 1, -0.011f}, Case{1, 1, 0.011f}, Case{2, 0, 0.0f}})
    {
        device.GetContext().swapEyeOffsets = c.swap;
        Matrix4x4f expected = centre;
        expected.Get(0, 3) += c.dx;
        EXPECT_TRUE(Same(expected, device.GetEyeViewMatrix(camera, c.eye))) << c.eye << " " << int(c.swap);
    }
}

TEST_F(VRDeviceStereoTests, ProjectionsAreTheShiftedFrustumAndTheZoomNarrowsEveryPlane)
{
    VRDevice& device = Start();
    Camera& camera = MakeCamera();
    for (int32_t eye : {0, 1, 2})
    {
        // No zoom is set yet, so the device must return the default frustum bit for bit; a rebuilt
        // matrix could differ in its last bits.
        const Matrix4x4f expected = ExpectedProjection(camera, eye);
        EXPECT_TRUE(Same(expected, device.GetEyeProjectionMatrix(camera, eye))) << "zoom 1 is bit-identical, eye " << eye;
    }
    device.SetZoomFactor(2.0f);
    for (int32_t eye : {0, 1})
    {
        const ProjectionPlanes base = DecomposeProjection(ExpectedProjection(camera, eye));
        const ProjectionPlanes zoomed = DecomposeProjection(device.GetEyeProjectionMatrix(camera, eye));
        const float planes[4][2] = {{base.left, zoomed.left}, {base.right, zoomed.right}, {base.bottom, zoomed.bottom}, {base.top, zoomed.top}};
        // Compares angles rather than plane positions: at zoom 2 each plane's angle from the view
        // axis must be half of what it was, including those of a shifted frustum whose left and
        // right differ.
        for (const auto& plane : planes)
            EXPECT_NEAR(std::atan2(plane[0], base.zNear) / 2.0f, std::atan2(plane[1], zoomed.zNear), 1e-5f) << "eye " << eye;
        EXPECT_NEAR(base.zNear, zoomed.zNear, 1e-5f);
        // The tolerance is wider because the far plane lies near 100, where recovering it from the
        // matrix loses more precision.
        EXPECT_NEAR(base.zFar, zoomed.zFar, 1e-2f);
    }
    device.SetZoomFactor(0.5f);
    EXPECT_EQ(1.0f, device.GetZoomFactor()) << "never below 1";
}

TEST_F(VRDeviceStereoTests, APluginProjectionReplacesTheFrustum)
{
    VRDevice& device = Start();
    Camera& camera = MakeCamera();
    // Static so that the lambda can use it without a capture, which a plain function pointer
    // requires; it is cleared because it outlives one run of the test.
    static std::vector<std::string> s_Calls;
    s_Calls.clear();
    device.GetContext().overrideEyeProjection = [](int32_t eye, float* matrix, float nearPlane, float farPlane) {
        s_Calls.push_back(std::to_string(eye) + " " + std::to_string(nearPlane) + " " + std::to_string(farPlane));
        // Only the right eye is taken over, so the one override covers both the accepted and the
        // refused answer.
        if (eye != 1)
            return false;
        for (int i = 0; i < 16; ++i)
            matrix[i] = float(i);
        return true;
    };
    const Matrix4x4f right = device.GetEyeProjectionMatrix(camera, 1);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(float(i), right[i]);
    const Matrix4x4f expected = ExpectedProjection(camera, 0);
    EXPECT_TRUE(Same(expected, device.GetEyeProjectionMatrix(camera, 0))) << "refused: the default";
    // The planes reach the plug-in as the camera has them, since an eye's projection, unlike the
    // culling one, adds no extra distance.
    EXPECT_EQ((std::vector<std::string>{"1 0.300000 100.000000", "0 0.300000 100.000000"}), s_Calls);
}

TEST_F(VRDeviceStereoTests, TheCullingFrustumStandsBehindTheCameraWideEnoughForBothEyes)
{
    VRDevice& device = Start();
    Camera& camera = MakeCamera();
    Matrix4x4f view, projection;
    float separation = 0.0f;
    ASSERT_TRUE(device.GetCullingParameters(camera, &view, &projection, &separation));
    EXPECT_EQ(0.022f, separation) << "the camera's";
    // Recomputed with the camera's own aspect, not the eye texture's, as the device does for the
    // distance it steps back.
    const float d = 0.022f * 0.5f / std::tan(60.0f * 0.5f * camera.GetAspect() / 360.0f * 2.0f * 3.1415927f);
    // The camera stands at the origin looking along z, so the culling eye is at (0, 0, -d), and
    // the culling view must map that point to its own origin.
    const Vector3f eye = view.MultiplyPoint3x4(Vector3f(0.0f, 0.0f, -d));
    EXPECT_NEAR(0.0f, Magnitude(eye), 1e-5f) << "the culling eye d behind the camera";
    // The camera's scale is 1, so the offset is (d, d, d) and its length d times the square root
    // of 3; both near and far are extended by that much.
    const float extra = d * std::sqrt(3.0f);
    ExpectNear(ExpectedProjection(camera, 2, extra, extra), projection, 1e-5f);
}

namespace
{
    // Holds what the next override call does, because the override is a plain function pointer and
    // cannot capture the test's state.
    std::function<void()> s_CullingAction;
    // Refusing after the action sends the query on to its check that the device and camera still
    // exist, the step under test; accepting would return before it.
    bool RefuseCullingAfterAction(float*, float*)
    {
        s_CullingAction();
        return false;
    }
}

TEST_F(VRDeviceStereoTests, ACullingOverrideThatDestroysTheCameraOrUnloadsTheDeviceEndsTheQuery)
{
    Start();
    Camera& camera = MakeCamera();
    m_Device->GetContext().overrideCullingProjection = &RefuseCullingAfterAction;
    Matrix4x4f view, projection;
    float separation = 0.0f;
    // The camera is gone when the override returns, so the query must fail rather than go on to
    // read its field of view.
    s_CullingAction = [&camera] { GameObjectUtility::DestroyObjectFully(&camera.GetGameObject()); };
    EXPECT_FALSE(m_Device->GetCullingParameters(camera, &view, &projection, &separation));

    // The first camera has been destroyed, so the unload case needs one of its own.
    Camera& other = MakeCamera();
    s_CullingAction = [this] {
        SetIVRDevice(nullptr);
        m_Device.reset();
    };
    EXPECT_FALSE(static_cast<const VRDevice*>(m_Device.get())->GetCullingParameters(other, &view, &projection, &separation));
    EXPECT_EQ(nullptr, m_Device);
    // The stored lambda captures this fixture and would otherwise outlive it in the global.
    s_CullingAction = nullptr;
}

TEST_F(VRDeviceStereoTests, TrackedEyesGiveTheDistanceAndTheSeparation)
{
    VRDevice& device = Start();
    device.GetContext().getNodeStates = &StereoNodes;
    device.GetContext().eyePosesFromTracking = 1;
    struct Case
    {
        float leftX, rightX, distance;
    };
    // In the second case the eyes coincide: the separation must then be the tracked 0, not the
    // camera's own 0.022.
    for (const Case& c : {Case{-0.031f, 0.031f, 0.062f}, Case{0.01f, 0.01f, 0.0f}})
    {
        s_Nodes = {Node(kVRNodeLeftEye, Vector3f(c.leftX, 1.6f, 0.0f)), Node(kVRNodeRightEye, Vector3f(c.rightX, 1.6f, 0.0f)),
                   Node(kVRNodeCenterEye, Vector3f(0.0f, 1.6f, 0.0f))};
        // Fetches the states through the callback, so the nodes have to be filled in before this
        // call.
        device.GetInput()->UpdateNodeStates();
        EXPECT_FLOAT_EQ(c.distance, device.GetEyeDistance());
        Camera& camera = MakeCamera();
        Matrix4x4f view, projection;
        // Starts at a value no separation has, so an output left unwritten would fail the
        // comparison.
        float separation = -1.0f;
        ASSERT_TRUE(device.GetCullingParameters(camera, &view, &projection, &separation));
        EXPECT_FLOAT_EQ(c.distance, separation) << "the tracked eyes' separation";
    }
}

TEST_F(VRDeviceStereoTests, ACameraWithATargetEyeFollowsTheHeadFromItsSavedPose)
{
    VRDevice& device = Start();
    device.GetContext().getNodeStates = &StereoNodes;
    device.GetContext().eyePosesFromTracking = 1;
    // Ninety degrees about y: the components are the sine and cosine of 45 degrees.
    const Quaternionf quarterTurn(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    s_Nodes = {Node(kVRNodeCenterEye, Vector3f(0.0f, 0.0f, 1.0f), quarterTurn)};
    Camera& camera = MakeCamera();
    Transform& transform = *camera.GetGameObject().GetTransformPtr();
    transform.SetLocalPosition(Vector3f(5.0f, 0.0f, 0.0f));
    transform.SetLocalRotation(quarterTurn);
    static std::vector<float> s_Planes;
    s_Planes.clear();
    device.GetContext().setClipPlanes = [](uint8_t, float nearPlane, float farPlane) {
        s_Planes.push_back(nearPlane);
        s_Planes.push_back(farPlane);
    };
    device.GetInput()->UpdateNodeStates();
    ASSERT_NE(nullptr, GetRenderManagerPtr());
    const RenderManager::CameraContainer& listed = GetRenderManagerPtr()->GetOnscreenCameras();
    // The pose update walks the render manager's camera lists, so an unlisted camera would stay
    // where it is and the checks below would say nothing about the maths.
    ASSERT_NE(listed.end(), std::find(listed.begin(), listed.end(), PPtr<Camera>(&camera))) << "the camera is listed";
    // This camera was not registered with the device, and such a camera follows the head only
    // while this flag is set.
    XRFrameHooks::Get().frameFlag = true;
    XRFrameHooks::Get().RaiseUpdate();
    // The quarter turn carries the head's (0, 0, 1) to (1, 0, 0), which added to the saved (5, 0,
    // 0) gives x = 6 and z = 0.
    EXPECT_NEAR(6.0f, transform.GetLocalPosition().x, 1e-5f) << "the head's z turned by the saved rotation";
    EXPECT_NEAR(0.0f, transform.GetLocalPosition().z, 1e-5f);
    const Quaternionf halfTurn = transform.GetLocalRotation();
    // Two quarter turns make a half turn about y, whose y component is 1 or -1; both signs
    // describe the same rotation, hence the absolute value.
    EXPECT_NEAR(1.0f, std::fabs(halfTurn.y), 1e-5f) << "saved then tracked rotation";
    // One camera and one update so far, so the callback has received a single pair of planes.
    EXPECT_EQ((std::vector<float>{0.3f, 100.0f}), s_Planes);
    XRFrameHooks::Get().RaiseUpdate();
    EXPECT_NEAR(6.0f, transform.GetLocalPosition().x, 1e-5f) << "always from the saved pose";
}

TEST_F(VRDeviceStereoTests, AMirrorModeSetWhileInactiveIsKeptAndClearsTheNextFrameSilently)
{
    m_Definition = VRTestPlugin::Definition("Test");
    m_Device = std::make_unique<VRDevice>(&m_Definition);
    SetIVRDevice(m_Device.get());
    // Initialised but left inactive, the state in which setting the mirror mode must store the
    // value without an event or a report.
    ASSERT_TRUE(m_Device->Initialize(false));
    VRTestPlugin::Take();
    m_Device->SetMirrorMode(2);
    EXPECT_EQ(2, m_Device->GetMirrorMode());
    EXPECT_TRUE(VRTestPlugin::Take().empty()) << "no event";
    EXPECT_TRUE(m_Analytics.events.empty()) << "no report";
    m_Device->SetEnabled(true);
    ASSERT_TRUE(m_Device->IsActive());
    // Counted after activation, so clears made before this point do not disturb the comparison.
    const int clears = m_Gfx.Count("Clear");
    XRFrameHooks::Get().RaiseFrameStarted();
    EXPECT_EQ(clears + 1, m_Gfx.Count("Clear")) << "the scheduled clear";
    // The second frame start must add no clear, which shows that the first one used up the
    // request.
    XRFrameHooks::Get().RaiseFrameStarted();
    EXPECT_EQ(clears + 1, m_Gfx.Count("Clear")) << "once";

    // The same call on the active device does reach analytics, so the earlier silence came from
    // the device being inactive.
    m_Device->SetMirrorMode(3);
    EXPECT_EQ((std::vector<std::string>{R"(deviceStatus {"vr_device_mirror_mode":3})"}), m_Analytics.events) << "active: reported";
}
