// The Cardboard back end over the fake Google VR SDK: its registration by the build's device
// list, a failed load or context, the context it fills (and leaves alone with an XR display),
// the distortion grid against the barrel's analytic inverse, the node states from the head and
// eye poses, the projection from the eye angles, a swap chain that stops handing out frames, and
// the splash factory it installs.
#include "Modules/VR/Daydream/VRDaydream.h"

#include "Modules/VR/Daydream/GoogleVRSdk.h"
#include "Modules/VR/TestSupport/FakeGoogleVRIntegration.h"
#include "Modules/VR/VRDevice.h"
#include "Modules/VR/VRDeviceRecords.h"
#include "Modules/VR/VRDeviceRegistry.h"
#include "Modules/VR/VRInputRecords.h"
#include "Modules/VR/VRTestFixture.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/BuildSettings.h"
#include "TestSupport/Core/ConsoleCapture.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>
#include <xxhash.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    // A device whose XR display subsystem was created.
    class DisplayDevice final : public IVRDevice
    {
    public:
        // True when each requested bit is within bit value 2. A mask of 2 answers true and a mask
        // of 0 does too, while 1 or 3 answer false, so only a query for the display kind alone (or
        // for nothing) succeeds.
        bool HasSubsystemKinds(uint32_t mask) const override { return (mask & 2) == mask; }
    };

    // Each test gets a registered fake SDK and a zeroed context that nothing has initialised yet;
    // the test calls Start, or DaydreamInitialize itself when it needs another mode or a failure.
    class VRDaydreamTests : public VRTest::Fixture
    {
    protected:
        void SetUp() override
        {
            VRTest::Fixture::SetUp();
            FakeGoogleVR::Register();
            // Zeroing matters beyond tidiness: a null onEvent is how TearDown and the failure
            // tests tell that no back end has filled the context.
            memset(&m_Context, 0, sizeof(m_Context));
            // A value other than zero, so that a test can tell a mirror setting left alone from
            // one that was reset.
            m_Context.mirrorEye = 3;
        }
        void TearDown() override
        {
            // Null after a failed initialise, or in a test that never used this context, and then
            // there is nothing to shut down. The shutdown goes first, while the fake SDK is still
            // registered.
            if (m_Context.onEvent != nullptr)
                m_Context.onEvent(kVREventShutdown, 0);
            // A test may have installed a device that lives in its own body. That object is gone
            // by now, so the global pointer is cleared before the base fixture is torn down.
            SetIVRDevice(nullptr);
            FakeGoogleVR::Unregister();
            VRTest::Fixture::TearDown();
        }

        // Initialises in Cardboard mode, then empties the fake's call log, so that the exact call
        // lists compared later hold only what the test itself caused.
        void Start()
        {
            ASSERT_TRUE(DaydreamInitialize(&m_Context, 0));
            FakeGoogleVR::Get().calls.clear();
        }

        VRDeviceContext m_Context;
    };

    // The barrel's inverse by its own cubic, in double precision: r = s (1 + k s^2) for s.
    void AnalyticInverse(const float* target, double* out)
    {
        const double k = FakeGoogleVR::Get().barrel;
        // The barrel acts on the distance from the centre of the texture, (0.5, 0.5), so the
        // target is first taken relative to that point.
        const double x = target[0] - 0.5, y = target[1] - 0.5, r = std::sqrt(x * x + y * y);
        // The centre maps to itself. It returns early because the scaling at the end divides by r.
        if (r == 0.0)
        {
            out[0] = out[1] = 0.5;
            return;
        }
        // Newton's method on f(s) = s (1 + k s^2) - r, whose derivative is 1 + 3 k s^2, starting
        // from the undistorted guess s = r. With k = 1 and r = 2, for example, the first step
        // gives 2 - 8 / 13 = 1.385, and the steps settle on s = 1, since 1 * (1 + 1) = 2.
        double s = r;
        for (int i = 0; i < 60; ++i)
            s -= (s * (1.0 + k * s * s) - r) / (1.0 + 3.0 * k * s * s);
        // The distortion is radial, so the direction is kept and only the length changes, from r
        // to s.
        out[0] = 0.5 + x * s / r;
        out[1] = 0.5 + y * s / r;
    }
}

TEST_F(VRDaydreamTests, TheDefinitionIsKeptOnlyWhenTheBuildListsCardboard)
{
    // Registered before the build lists the device, so the lookup must find nothing. The same call
    // is repeated once the name is in the list.
    RegisterCardboardDevice();
    EXPECT_EQ(nullptr, FindVRDeviceDefinition("cardboard"));
    m_Build->enabledVRDevices.push_back(core::string("cardboard"));
    RegisterCardboardDevice();
    const VRDeviceDefinition* definition = FindVRDeviceDefinition("cardboard");
    ASSERT_NE(nullptr, definition);
    EXPECT_STREQ("Cardboard", definition->deviceAlias);
    EXPECT_EQ(3u, definition->libraryCount);
    EXPECT_STREQ("libprotobuf-java-nano", definition->libraryNames[1]);
    EXPECT_TRUE(definition->isConnected());
    // The definition's initialise takes no mode. That it picks Cardboard shows in ownsPresent
    // staying 0, where mode 1 sets it to 1.
    EXPECT_TRUE(definition->initialize(&m_Context)) << "Cardboard mode";
    EXPECT_EQ(0, m_Context.ownsPresent);
}

TEST_F(VRDaydreamTests, AnSDKThatDoesNotLoadOrMakeAContextFailsTheInitialise)
{
    FakeGoogleVR::Get().loadAnswer = false;
    EXPECT_FALSE(DaydreamInitialize(&m_Context, 0));
    EXPECT_EQ(nullptr, m_Context.onEvent) << "the context untouched";
    // Registering again has to bring back the fake's default answers: the call list expected below
    // gets past the load that was just refused.
    FakeGoogleVR::Register();
    FakeGoogleVR::Get().createContextAnswer = false;
    EXPECT_FALSE(DaydreamInitialize(&m_Context, 1));
    // The whole list is compared, so it also proves that nothing more is asked of the SDK once the
    // context could not be made.
    EXPECT_EQ((std::vector<std::string>{"load gvr", "transition no", "createContext"}), FakeGoogleVR::Get().calls);
    EXPECT_EQ(nullptr, m_Context.onEvent);
}

TEST_F(VRDaydreamTests, TheContextTakesTheBackEndsEntriesAndTheTextureRequest)
{
    Start();
    EXPECT_EQ(1u, m_Context.supportedLayouts);
    EXPECT_EQ(1, m_Context.eyeTextureCount) << "Cardboard mode";
    EXPECT_EQ(2u, m_Context.gpuSyncMode);
    EXPECT_EQ(1, m_Context.updateWhileInactive);
    EXPECT_EQ(1, m_Context.mirrorEyeLocked);
    EXPECT_EQ(3, m_Context.mirrorEye) << "the OpenGL ES renderer keeps the front end's mirror";
    EXPECT_FLOAT_EQ(-0.3f, m_Context.initialRenderScaleOffset);
    EXPECT_NE(nullptr, m_Context.inputTableA) << "the SDK context";
    uint32_t depthKind = 0;
    // Copied out bytewise because the reserved area is raw storage, with the 32-bit depth kind at
    // byte 4.
    memcpy(&depthKind, m_Context.eyeTextureReserved + 4, 4);
    EXPECT_EQ(2u, depthKind) << "depth setting 0";
    // The viewer's text hashed by the xxHash library under the engine's seed.
    EXPECT_EQ(XXH32("Fake Viewer", 11, 0x8F37154Bu), m_Context.hmdDeviceId);
    EXPECT_NE(nullptr, m_Context.getDistortionMesh);
    // The model, field of view and aspect ratio are checked only after this refresh.
    m_Context.refreshDeviceInfo(&m_Context);
    EXPECT_STREQ("Fake Vendor - Fake Viewer", m_Context.deviceModel);
    EXPECT_FLOAT_EQ(90.0f, m_Context.fieldOfView) << "twice the largest vertical angle";
    // Half the sum of the two outer horizontal angles is 40 degrees, and the largest vertical
    // angle is 45. The aspect is the ratio of their tangents, 0.8391 / 1, not the ratio of the
    // angles, which would be 0.889.
    const float expectedAspect = std::tan(0.5f * (40.0f + 40.0f) * 3.1415927f / 180.0f) / std::tan(45.0f * 3.1415927f / 180.0f);
    EXPECT_NEAR(expectedAspect, m_Context.aspectRatio, 1e-5f);
}

TEST_F(VRDaydreamTests, WithAnXRDisplayTheTextureRequestIsLeftAndTheLineIsPrintedOncePerInitialise)
{
    DisplayDevice display;
    SetIVRDevice(&display);
    // Deliberately not the 1 and 1 that Cardboard mode writes without a display, so an overwrite
    // with those would be seen.
    m_Context.supportedLayouts = 6;
    m_Context.eyeTextureCount = 2;
    // Two rounds show that the line belongs to each initialise and not to the process. The capture
    // is made anew inside the loop, so each round sees only its own output.
    for (int round = 0; round < 2; ++round)
    {
        ConsoleCapture console;
        ASSERT_TRUE(DaydreamInitialize(&m_Context, 1));
        EXPECT_EQ("[VRDaydream] XR Display Subsystem Active\n", console.Text());
        EXPECT_EQ(6u, m_Context.supportedLayouts);
        EXPECT_EQ(2, m_Context.eyeTextureCount);
        EXPECT_EQ(1, m_Context.ownsPresent) << "Daydream mode";
    }
}

TEST_F(VRDaydreamTests, TheDistortionGridInvertsTheSDKsBarrel)
{
    Start();
    const uint32_t w = 40, h = 40;
    std::vector<float> positions(2 * w * h), uvs(2 * w * h);
    // Two triangles for each cell, and one cell fewer than points along each side: 39 * 39 * 6 =
    // 9126. The mesh call writes into these arrays, so they must have their full size beforehand.
    std::vector<int32_t> indices(6 * (w - 1) * (h - 1));
    ASSERT_EQ(9126u, indices.size()) << "1,521 cells";
    ASSERT_TRUE(m_Context.getDistortionMesh(0, w, h, positions.data(), uvs.data(), indices.data()));
    // Each point is distorted onto its texture coordinate within the 0.001 the search stops at,
    // and lies as close to the barrel's exact inverse (the barrel stretches by at most 1.3 here).
    double worst = 0.0, worstResidual = 0.0;
    // Two errors are tracked: how far the point lies from the exact inverse, and how far its
    // distortion lands from the wanted texture coordinate. The search stops on the second, so the
    // first needs its own check.
    for (uint32_t k = 0; k < w * h; ++k)
    {
        double expected[2];
        AnalyticInverse(&uvs[2 * k], expected);
        worst = std::max({worst, std::fabs(expected[0] - positions[2 * k]), std::fabs(expected[1] - positions[2 * k + 1])});
        float distorted[2];
        FakeGoogleVR::Distort(&positions[2 * k], distorted);
        worstResidual = std::max({worstResidual, std::fabs(double(distorted[0]) - uvs[2 * k]), std::fabs(double(distorted[1]) - uvs[2 * k + 1])});
    }
    EXPECT_LE(worstResidual, 0.001);
    EXPECT_LT(worst, 0.001);
    // Forty points span 0 to 1 in 39 steps, and point 1 is the next one along u. In the notation
    // below v(row, column) is index 40 * row + column, so v(0,1) is 1 and v(1,0) is 40.
    EXPECT_FLOAT_EQ(1.0f / 39.0f, uvs[2]);
    // The first cell: (v(1,1), v(0,1), v(0,0)) and (v(0,0), v(1,0), v(1,1)).
    EXPECT_EQ((std::vector<int32_t>{41, 1, 0, 0, 40, 41}), std::vector<int32_t>(indices.begin(), indices.begin() + 6));
    // The cast turns a negative index into a huge one, so a single comparison covers both ends of
    // the range.
    for (int32_t index : indices)
        ASSERT_LT(uint32_t(index), w * h);
    // The answer is a one-shot signal: false while nothing changed, true once after the window is
    // recreated, then false again.
    EXPECT_FALSE(m_Context.updateDistortionMaterial(nullptr));
    m_Context.onEvent(kVREventWindowRecreated, 0);
    EXPECT_TRUE(m_Context.updateDistortionMaterial(nullptr)) << "new meshes after the window came back";
    EXPECT_FALSE(m_Context.updateDistortionMaterial(nullptr));
}

TEST_F(VRDaydreamTests, TheNodesComeFromThePredictedHeadAndTheEyeOffsets)
{
    Start();
    // The head pose is fetched in this event, so it has to come before the node states are read.
    m_Context.onEvent(kVREventEarlyUpdate, 0);
    EXPECT_EQ((std::vector<std::string>{"head 50001000", "neck 1"}), FakeGoogleVR::Get().calls);
    VRNodeState states[5];
    memset(states, 0, sizeof(states));
    // The fifth entry is marked empty and must still be so afterwards: five are offered, but the
    // back end fills only the four head and eye nodes.
    states[4].nodeType = kVRNodeEmpty;
    m_Context.getNodeStates(states, 5);
    const struct
    {
        const char* name;
        float x;
    } expected[4] = {{"Left Eye", -0.032f}, {"Right Eye", 0.032f}, {"Center Eye", 0.0f}, {"Head", 0.0f}};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_STREQ(expected[i].name, states[i].name);
        // The entry's index doubles as its node type, so the order of the expected table has to
        // follow the node type values 0 to 3.
        EXPECT_EQ(i, states[i].nodeType);
        EXPECT_NEAR(expected[i].x, states[i].position[0], 1e-6f);
        // The sign is dropped because a quaternion and its negative are the same rotation.
        EXPECT_NEAR(1.0f, std::fabs(states[i].rotation[3]), 1e-6f) << "the identity head";
        EXPECT_EQ(m_Context.hmdDeviceId, states[i].uniqueID);
        EXPECT_EQ(3u, states[i].availableFields);
    }
    EXPECT_EQ(kVRNodeEmpty, states[4].nodeType) << "the controllers are not filled";
}

// A head the SDK hands over (extension H; a quarter turn about y and 1 m up, in the SDK's
// frame): each eye sits where the inverse of eye-from-head times head puts it in the engine's
// frame, worked by hand: R^T ((-eye offset, 0, 0) - t) = (0, -1, -+0.032), turned back a quarter.
TEST_F(VRDaydreamTests, ATurnedAndRaisedHeadPutsEachEyeWhereTheInverseOfItsMatrixDoes)
{
    Start();
    // Column-major: x goes to -z, z to x, then 1 m along y.
    const float head[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1};
    // The extension entry is kept untyped in the context and takes 64-bit integers, so the matrix
    // travels as an address and has to stay alive during the call.
    const auto extension = reinterpret_cast<int32_t (*)(uint64_t, uint64_t)>(m_Context.extensionH);
    ASSERT_EQ(1, extension(uint64_t(reinterpret_cast<uintptr_t>(head)), 0));
    VRNodeState states[4];
    m_Context.getNodeStates(states, 4);
    // The quarter turn moves the eyes' sideways offset from x onto z. The centre eye and the head
    // have no offset, so they differ from the eyes only here.
    const float expectedZ[4] = {-0.032f, 0.032f, 0.0f, 0.0f};
    const float half = std::sqrt(0.5f);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(states[i].name);
        EXPECT_NEAR(0.0f, states[i].position[0], 1e-6f);
        EXPECT_NEAR(-1.0f, states[i].position[1], 1e-6f);
        EXPECT_NEAR(expectedZ[i], states[i].position[2], 1e-6f);
        // A quarter turn back about y: (0, -sin 45, 0, cos 45), up to sign.
        const float* q = states[i].rotation;
        // The dot product of two unit quaternions is 1 or -1 exactly when they are the same
        // rotation. The expected one has no x or z part, which leaves the y and w terms.
        EXPECT_NEAR(1.0f, std::fabs(-half * q[1] + half * q[3]), 1e-5f);
    }
}

TEST_F(VRDaydreamTests, TheProjectionIsTheFrustumOfTheEyesAngles)
{
    Start();
    const float nearPlane = 0.1f, farPlane = 50.0f;
    // Turns angles in degrees from the view axis into distances on the near plane, with left and
    // bottom negated. With the plane at 0.1, a bottom angle of 45 gives -0.1 and a left angle of
    // 40 gives -0.0839.
    auto frustum = [&](float l, float r, float b, float t) {
        const float k = 3.1415927f / 180.0f;
        Matrix4x4f m;
        m.SetFrustum(-std::tan(l * k) * nearPlane, std::tan(r * k) * nearPlane, -std::tan(b * k) * nearPlane, std::tan(t * k) * nearPlane, nearPlane, farPlane);
        return m;
    };
    // The third entry is the centre eye: its left angle is the left eye's and its right angle the
    // right eye's, 40 each. Its vertical angles are the left eye's 45 and 42, not the larger of
    // each pair, since the right eye's top is 43.
    const Matrix4x4f expected[3] = {frustum(40, 35, 45, 42), frustum(35, 40, 44, 43), frustum(40, 40, 45, 42)};
    for (int32_t eye = 0; eye < 3; ++eye)
    {
        SCOPED_TRACE(eye);
        float matrix[16];
        ASSERT_TRUE(m_Context.overrideEyeProjection(eye, matrix, nearPlane, farPlane));
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(expected[eye].m_Data[i], matrix[i]) << i;
    }
}

TEST_F(VRDaydreamTests, AnSDKThatStopsHandingOutFramesDoesNotHoldRendering)
{
    Start();
    const VRDevice::RenderThreadServices& services = VRDevice::kRenderThreadServices;
    // The event takes its services as an untyped pointer that is not const, hence the cast.
    void* table = const_cast<VRDevice::RenderThreadServices*>(&services);
    m_Context.onRenderThreadEvent(kVRRenderEventStartRendering, 0, table);
    EXPECT_EQ((std::vector<std::string>{"initializeGL", "createSwapChain 2 800x900 1 depth 255 views 1"}), FakeGoogleVR::Get().calls);
    // The end of a frame submits the frame held, if there is one, and acquires the next. This
    // first one has nothing to submit and leaves one frame held for the failing part.
    m_Context.onRenderThreadEvent(kVRRenderEventEndOfFrame, 1, table);
    EXPECT_EQ(1, FakeGoogleVR::Get().acquireCalls);
    FakeGoogleVR::Get().acquireFails = true;
    TestLogCapture log;
    for (int frame = 0; frame < 2; ++frame)
        m_Context.onRenderThreadEvent(kVRRenderEventEndOfFrame, 2, table);
    // One good acquire and two frames of 100 tries make 201. A lower count would mean that the
    // second frame did not try again.
    EXPECT_EQ(1 + 2 * kDaydreamAcquireTries, FakeGoogleVR::Get().acquireCalls) << "each frame gives up after its tries";
    EXPECT_EQ(1, FakeGoogleVR::Get().submitted) << "the frame held was submitted, none after";
    ASSERT_EQ(1u, log.Errors().size()) << "one error until frames come again";
    FakeGoogleVR::Get().acquireFails = false;
    // Two frames are needed to see the recovery: the first only acquires, as nothing is held, and
    // the second submits that frame, taking the count from 1 to 2.
    m_Context.onRenderThreadEvent(kVRRenderEventEndOfFrame, 3, table);
    m_Context.onRenderThreadEvent(kVRRenderEventEndOfFrame, 4, table);
    EXPECT_EQ(2, FakeGoogleVR::Get().submitted) << "rendering goes on";
    // Rendering is stopped through its own event before TearDown sends the shutdown.
    m_Context.onRenderThreadEvent(kVRRenderEventStopRendering, 0, table);
}

// Eye textures made smaller than the SDK recommends (a render scale below 1) size its swap chain,
// but the device's eye size stays the recommended one: fed back, it would shrink the textures at
// every rebuild.
TEST_F(VRDaydreamTests, TheEyeSizeStaysTheRecommendedOneWhenTheTexturesAreScaled)
{
    Start();
    const VRDevice::RenderThreadServices& services = VRDevice::kRenderThreadServices;
    void* table = const_cast<VRDevice::RenderThreadServices*>(&services);
    m_Context.onRenderThreadEvent(kVRRenderEventStartRendering, 0, table);
    // The context keeps this entry untyped, so the signature is restated here and must match the
    // back end's. The description begins with a 16-bit width and height, low byte first: 0x30,
    // 0x02 is 0x0230 = 560, and 0x76, 0x02 is 630.
    typedef int32_t (*SubmitEyeTexture)(int32_t eye, int32_t buffer, int32_t a, uint32_t layout, const uint8_t* description, int32_t b);
    const SubmitEyeTexture submit = reinterpret_cast<SubmitEyeTexture>(m_Context.submitEyeTexture);
    ASSERT_NE(nullptr, submit);
    // 560 x 630, one sample: 0.7 of the recommended 800 x 900.
    const uint8_t description[8] = {0x30, 0x02, 0x76, 0x02, 1, 0, 1, 0};
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        // Emptied each round, so the search below finds a swap chain only if this very round made
        // it.
        FakeGoogleVR::Get().calls.clear();
        EXPECT_EQ(1, submit(0, 0, 0, 1, description, 0));
        EXPECT_EQ(1, submit(1, 0, 0, 1, description, 0));
        m_Context.onEvent(kVREventGpuSync, 0);
        // If the submitted size were fed back at a scale of 0.7, the width would go from 800 to
        // 560 and then to 392.
        EXPECT_EQ(800u, m_Context.eyeTextureWidth);
        EXPECT_EQ(900u, m_Context.eyeTextureHeight);
        const bool remade = std::find(FakeGoogleVR::Get().calls.begin(), FakeGoogleVR::Get().calls.end(), "createSwapChain 2 560x630 1 depth 255 views 1") !=
                            FakeGoogleVR::Get().calls.end();
        EXPECT_EQ(round == 0, remade) << "the chain is made at the textures' size once";
    }
    m_Context.onRenderThreadEvent(kVRRenderEventStopRendering, 0, table);
}

TEST_F(VRDaydreamTests, TheDeviceShowsTheDaydreamSplash)
{
    m_Build->enabledVRDevices.push_back(core::string("cardboard"));
    RegisterCardboardDevice();
    const VRDeviceDefinition* definition = FindVRDeviceDefinition("cardboard");
    ASSERT_NE(nullptr, definition);
    // The device takes a definition it may modify, while the registry hands out a const one. The
    // copy is declared before the device, so it outlives it.
    VRDeviceDefinition copy = *definition;
    std::unique_ptr<VRDevice> device = std::make_unique<VRDevice>(&copy);
    SetIVRDevice(device.get());
    ASSERT_TRUE(device->Initialize(false));
    EXPECT_EQ(&CreateDaydreamSplash, device->GetSplashFactory());
    // This device never used the fixture's context, so TearDown sends it no shutdown and it has to
    // be ended here.
    VRTest::EndDevice(device);
}
