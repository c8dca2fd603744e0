// The Vuforia back end over the fake integration: its registration by the build's device list,
// a failed load, the context before the first refresh and after it, the node states, the eye and
// culling projections, and the distortion mesh copy with a plug-in's index count that does not fit.
#include "Modules/VR/Vuforia/VRVuforia.h"

#include "Modules/VR/TestSupport/FakeVuforiaIntegration.h"
#include "Modules/VR/VRDeviceRecords.h"
#include "Modules/VR/VRDeviceRegistry.h"
#include "Modules/VR/VRInputRecords.h"
#include "Modules/VR/VRTestFixture.h"
#include "Runtime/Misc/BuildSettings.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Tests drive the back end through the function pointers that VuforiaInitialize writes into
    // m_Context, and read what it asked of the integration from the call list the fake records.
    class VRVuforiaTests : public VRTest::Fixture
    {
    protected:
        void SetUp() override
        {
            VRTest::Fixture::SetUp();
            FakeVuforia::Register();
            // A null onEvent later tells TearDown that no initialise succeeded, and a null
            // getNodeStates shows that a failed one wrote nothing.
            memset(&m_Context, 0, sizeof(m_Context));
        }
        void TearDown() override
        {
            // Event 16 shuts the back end down; afterwards VuforiaIsConnected answers false. It is
            // sent while the fake is still registered, so the shut-down can still reach the
            // integration.
            if (m_Context.onEvent != nullptr)
                m_Context.onEvent(16, 0);
            FakeVuforia::Unregister();
            VRTest::Fixture::TearDown();
        }

        // Initialised, the refresh done, the recorded calls forgotten.
        void Start(bool refresh = true)
        {
            ASSERT_TRUE(VuforiaInitialize(&m_Context));
            if (refresh)
                m_Context.refreshDeviceInfo(&m_Context);
            // Clearing here means the first Take in a test holds only the calls that test caused.
            FakeVuforia::Get().calls.clear();
        }

        std::vector<std::string> Take()
        {
            std::vector<std::string> calls;
            // The swap empties the fake's list, so a Take covers only the calls since the one
            // before it.
            calls.swap(FakeVuforia::Get().calls);
            return calls;
        }

        // The grid buffers the distortion pass hands over, filled with a mark.
        struct Grid
        {
            // Two floats per vertex and six indices per cell: 4 x 3 gives 12 vertices, 24 floats
            // in both float buffers and 3 * 2 * 6 = 36 indices. Both sides must be at least 1,
            // since w - 1 is unsigned and would wrap. The mark -7 is neither a valid index nor a
            // coordinate the tests expect, so an untouched element can be told from a written one.
            explicit Grid(uint32_t w, uint32_t h) : width(w), height(h), positions(2 * w * h, -7.0f), uvs(2 * w * h, -7.0f), indices(6 * (w - 1) * (h - 1), -7) {}
            uint32_t width, height;
            std::vector<float> positions, uvs;
            std::vector<int32_t> indices;
        };
        // Only the grid's width and height go along with the raw pointers, so the back end has to
        // work out the buffer limits from those two numbers.
        bool Fetch(Grid& grid, int32_t eye = 0)
        {
            return m_Context.getDistortionMesh(eye, grid.width, grid.height, grid.positions.data(), grid.uvs.data(), grid.indices.data());
        }

        VRDeviceContext m_Context;
    };
}

TEST_F(VRVuforiaTests, TheDefinitionIsKeptOnlyWhenTheBuildListsItInAnyCase)
{
    // The first call runs while the build's list lacks the device and must leave no definition;
    // the second follows the added entry.
    RegisterVuforiaDevice();
    EXPECT_EQ(nullptr, FindVRDeviceDefinition("Vuforia"));
    m_Build->enabledVRDevices.push_back(core::string("vUfOrIa"));
    RegisterVuforiaDevice();
    const VRDeviceDefinition* definition = FindVRDeviceDefinition("Vuforia");
    ASSERT_NE(nullptr, definition);
    // The alias keeps its own spelling whatever the case of the build's entry.
    EXPECT_STREQ("Vuforia", definition->deviceAlias);
    EXPECT_EQ(1, definition->capabilityA);
    EXPECT_EQ(&VuforiaInitialize, definition->initialize);
    EXPECT_EQ(&VuforiaIsConnected, definition->isConnected);
    EXPECT_EQ(0u, definition->libraryCount);
    EXPECT_EQ(0u, definition->subsystemKinds);
}

TEST_F(VRVuforiaTests, WithoutTheIntegrationTheInitialiseFailsWithBothErrors)
{
    // The load fails in two ways, with no integration registered and with one that answers false,
    // and both must log the same pair of errors.
    for (bool withClass : {false, true})
    {
        SCOPED_TRACE(withClass);
        if (!withClass)
            FakeVuforia::Unregister();
        else
            FakeVuforia::Get().loadAnswer = false;
        TestLogCapture log;
        EXPECT_FALSE(VuforiaInitialize(&m_Context));
        EXPECT_EQ((std::vector<std::string>{"VRVuforia: Loading Vuforia Plugin failed.", "VRVuforia: Initialization failed, can't initialize VRVuforia."}),
                  log.Errors());
        EXPECT_FALSE(VuforiaIsConnected());
        EXPECT_EQ(nullptr, m_Context.getNodeStates) << "the context untouched";
        // The second pass sets loadAnswer on a registered fake, so the one removed in the first
        // pass has to come back.
        FakeVuforia::Register();
    }
}

TEST_F(VRVuforiaTests, TheContextAdvertisesOneSquareTexturePerEyeUntilTheFirstRefresh)
{
    // Leaving the refresh out keeps the defaults in view: 1024 x 1024 textures and a 20 x 20 grid.
    Start(false);
    EXPECT_EQ((std::vector<std::string>{}), Take());
    EXPECT_EQ(1u, m_Context.supportedLayouts);
    EXPECT_EQ(1024u, m_Context.eyeTextureWidth);
    EXPECT_EQ(1024u, m_Context.eyeTextureHeight);
    EXPECT_EQ(1, m_Context.eyeTextureCount);
    EXPECT_EQ(20u, m_Context.distortionGridWidth);
    EXPECT_EQ(20u, m_Context.distortionGridHeight);
    EXPECT_EQ(5, m_Context.mirrorEye) << "lens distortion";
    EXPECT_EQ(2u, m_Context.gpuSyncMode);
    EXPECT_EQ(1, m_Context.noCameraEffects);
    EXPECT_EQ(1, m_Context.eyePosesFromTracking);
    EXPECT_EQ(1, m_Context.ownsStereoSeparation);
    EXPECT_TRUE(VuforiaIsConnected());

    // The size, field of view and grid are read between beginAccess and endAccess, and the
    // integration hears of the refresh only after access has ended.
    m_Context.refreshDeviceInfo(&m_Context);
    EXPECT_EQ((std::vector<std::string>{"isConnected", "beginAccess", "getEyeTextureSize", "getFieldOfView", "getDistortionGridSize", "endAccess",
                                        "onDeviceInfoRefreshed 1"}),
              Take());
    EXPECT_STREQ("Vuforia", m_Context.deviceModel);
    EXPECT_EQ(800u, m_Context.eyeTextureWidth);
    EXPECT_EQ(600u, m_Context.eyeTextureHeight);
    // 800 / 600 is 1.3333. The vertical field is then 2 * atan(0.5463 / 1.3333), about 0.7777
    // radians or 44.56 degrees.
    EXPECT_FLOAT_EQ(800.0f / 600.0f, m_Context.aspectRatio);
    // The horizontal field of 1 radian over the aspect, as a vertical one in degrees.
    EXPECT_NEAR(2.0 * std::atan(std::tan(0.5) / (800.0 / 600.0)) * 180.0 / M_PI, m_Context.fieldOfView, 1e-4);
    // The mesh tests build their Grid as 4 x 3 to match these refreshed sizes.
    EXPECT_EQ(4u, m_Context.distortionGridWidth);
    EXPECT_EQ(3u, m_Context.distortionGridHeight);
}

TEST_F(VRVuforiaTests, TheEyesComeFromThePluginTheCentreEyeStaysAtTheOriginAndTheHeadIsLeft)
{
    Start();
    VRNodeState states[4];
    // The 0xAB fill makes a field the back end skips show up as garbage, which is how the velocity
    // check proves the records are cleared. The fourth record gets a known type so that a write to
    // it would be noticed.
    memset(states, 0xAB, sizeof(states));
    states[3].nodeType = kVRNodeEmpty;
    m_Context.getNodeStates(states, 4);
    EXPECT_EQ(std::vector<std::string>{"getEyePoses"}, Take()) << "once a frame";
    EXPECT_STREQ("Left Eye", states[0].name);
    EXPECT_EQ(kVRNodeLeftEye, states[0].nodeType);
    EXPECT_FLOAT_EQ(-0.03f, states[0].position[0]);
    EXPECT_STREQ("Right Eye", states[1].name);
    EXPECT_FLOAT_EQ(0.03f, states[1].position[0]);
    EXPECT_STREQ("Center Eye", states[2].name);
    EXPECT_EQ(kVRNodeCenterEye, states[2].nodeType);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(uint32_t(i), states[i].uniqueID);
        EXPECT_EQ(3u, states[i].availableFields);
        EXPECT_EQ(1, states[i].tracked);
        EXPECT_EQ(0.0f, states[i].velocity[0]) << "zeroed first";
    }
    const float origin[3] = {0.0f, 0.0f, 0.0f}, identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // The bytes are compared, so even a negative zero would fail.
    EXPECT_EQ(0, memcmp(origin, states[2].position, sizeof(origin)));
    EXPECT_EQ(0, memcmp(identity, states[2].rotation, sizeof(identity)));
    EXPECT_EQ(kVRNodeEmpty, states[3].nodeType) << "the head is not filled";
    // A caller's shorter record is not written past.
    VRNodeState one[1];
    // The capacity of 1 must stop the fill after the left eye; the poses are still fetched once.
    m_Context.getNodeStates(one, 1);
    EXPECT_EQ(1u, Take().size());
}

TEST_F(VRVuforiaTests, EyeAndCullingProjectionsComeFromThePlugin)
{
    Start();
    float matrix[16] = {};
    // Eye 2 is refused before the integration is called, so the caller keeps its own projection.
    EXPECT_FALSE(m_Context.overrideEyeProjection(2, matrix, 0.1f, 100.0f));
    EXPECT_TRUE(Take().empty()) << "the centre eye asks nothing";
    for (int32_t eye : {0, 1})
    {
        ASSERT_TRUE(m_Context.overrideEyeProjection(eye, matrix, 0.1f, 100.0f));
        float expected[16];
        FakeVuforia::Projection(eye, expected);
        // The plug-in's matrix has to arrive bit for bit, with no conversion on the way.
        EXPECT_EQ(0, memcmp(expected, matrix, sizeof(expected)));
    }
    // view = transform x view: a view that moves by 1 along y then moves by 2 along x as well.
    float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1};
    float projection[16] = {};
    // Drops the calls of the two eye projections, so the next Take shows the culling request
    // alone.
    Take();
    ASSERT_TRUE(m_Context.overrideCullingProjection(view, projection));
    EXPECT_EQ(std::vector<std::string>{"getCullingMatrices"}, Take());
    // Elements 12 and 13 are the x and y translation. The view came in with 0 and 1 and is changed
    // in place to 2 and 1.
    EXPECT_FLOAT_EQ(2.0f, view[12]);
    EXPECT_FLOAT_EQ(1.0f, view[13]);
    EXPECT_FLOAT_EQ(7.0f, projection[0]);

    // The first run is shut down before a new fake is registered and the same context is
    // initialised again.
    m_Context.onEvent(16, 0);
    FakeVuforia::Register();
    FakeVuforia::Get().withCullingMatrices = false;
    Start();
    EXPECT_FALSE(m_Context.overrideCullingProjection(view, projection)) << "the camera culls with its own";
}

TEST_F(VRVuforiaTests, TheDistortionMeshIsCopiedInWholeTrianglePairsAndRefusedWhenItDoesNotFit)
{
    Start();
    {
        // With no mesh received yet the fetch succeeds but leaves the caller's buffers alone.
        Grid grid(4, 3);
        EXPECT_TRUE(Fetch(grid)) << "before any new distortion";
        EXPECT_EQ(-7.0f, grid.positions[0]) << "nothing written";
        EXPECT_EQ(-7, grid.indices[0]);
    }
    struct Case
    {
        // A badIndexAt of -1 plants no bad index; otherwise badIndex is put at that position.
        int32_t indexCount;
        int32_t badIndexAt;
        bool copied;
        size_t indicesWritten;
    };
    // The 4 x 3 grid holds 36 indices over 12 vertices.
    const Case cases[] = {{5, -1, true, 0}, {13, -1, true, 12}, {36, -1, true, 36}, {42, -1, false, 0}, {36, 7, false, 0}};
    // Whole groups of six are copied: 5 indices give 0 and 13 give 12. 42 is more than the grid's
    // 36 and is refused outright rather than cut.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.indexCount << " indices, bad at " << c.badIndexAt);
        FakeVuforia::Get().indexCount = c.indexCount;
        FakeVuforia::Get().badIndexAt = c.badIndexAt;
        // Twelve vertices are numbered 0 to 11, so 12 is the first index out of range.
        FakeVuforia::Get().badIndex = 12;
        FakeVuforia::Get().newDistortion = 1;
        ASSERT_TRUE(m_Context.updateDistortionMaterial(nullptr));
        // The mesh is taken from the integration here, inside the access pair; the later fetch
        // only copies what was kept and reports the read.
        EXPECT_EQ((std::vector<std::string>{"hasNewDistortion", "beginAccess", "getDistortionMeshes", "endAccess"}), Take());
        TestLogCapture log;
        Grid grid(4, 3);
        EXPECT_EQ(c.copied, Fetch(grid, 1));
        if (!c.copied)
        {
            EXPECT_EQ(-7.0f, grid.positions[0]) << "nothing written";
            EXPECT_TRUE(Take().empty());
            continue;
        }
        EXPECT_EQ(std::vector<std::string>{"onDistortionMeshRead"}, Take());
        // Positions go from the range -1 to 1 into 0 to 1, so -1 becomes 0 and 1 stays 1.
        EXPECT_FLOAT_EQ(0.0f, grid.positions[0]) << "-1 into 0";
        EXPECT_FLOAT_EQ(1.0f, grid.positions[2 * 11]) << "the last vertex at 1";
        EXPECT_FLOAT_EQ(1.0f, grid.uvs[2 * 11 + 1]);
        // An index must differ from the mark exactly where it lies below the written count. For 13
        // that means 0 to 11 are written and 12 to 35 keep -7.
        for (size_t i = 0; i < grid.indices.size(); ++i)
            EXPECT_EQ(i < c.indicesWritten, grid.indices[i] != -7) << i;
        EXPECT_TRUE(log.Warnings().empty());
    }
    FakeVuforia::Get().newDistortion = 0;
    EXPECT_FALSE(m_Context.updateDistortionMaterial(nullptr)) << "nothing new";
}

TEST_F(VRVuforiaTests, ARefusedMeshWarnsOnceAndTheShutDownLeavesNothing)
{
    Start();
    FakeVuforia::Get().indexCount = 1000;
    FakeVuforia::Get().newDistortion = 1;
    ASSERT_TRUE(m_Context.updateDistortionMaterial(nullptr));
    TestLogCapture log;
    Grid grid(4, 3);
    EXPECT_FALSE(Fetch(grid));
    // The other eye is refused as well, but the warning is not repeated.
    EXPECT_FALSE(Fetch(grid, 1));
    ASSERT_EQ(1u, log.Warnings().size());
    EXPECT_NE(std::string::npos, log.Warnings()[0].find("1000 indices")) << log.Warnings()[0];
    m_Context.onEvent(16, 0);
    EXPECT_FALSE(VuforiaIsConnected());
    // After the shut-down the fetch fails with an error of its own, not with the size warning.
    EXPECT_FALSE(Fetch(grid));
    EXPECT_EQ(std::vector<std::string>{"VRVuforia: Get distortion mesh failed, can't get distortion mesh from VRVuforia."}, log.Errors());
    // Keeps TearDown from sending the shut-down event a second time.
    m_Context.onEvent = nullptr;
}
