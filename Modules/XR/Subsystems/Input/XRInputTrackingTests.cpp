// Tracked nodes and the facade over in-process devices: the node table's rows per role, the
// tracked state from "IsTracked" and "TrackingState", the tracking events in their order and
// their delivery to the test image's InputTracking, the facade's singleton check and backup
// provider, and rotations normalised (all zero as identity).
#include "Modules/XR/Subsystems/Input/XRInputTracking.h"

#include "Modules/XR/Subsystems/Input/Public/IXRInputBackupTrackingProvider.h"
#include "Modules/XR/Subsystems/Input/Public/XRInputTrackingFacade.h"
#include "Modules/XR/Subsystems/Input/XRInputSubsystem.h"
#include "Modules/XR/Subsystems/Input/XRInputTestFixture.h"
#include "Modules/XR/XRTestScripts.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

using XRInputTest::Interface;

namespace
{
    constexpr int32_t kAxis3D = kTrelmXRInputFeatureTypeAxis3D;
    constexpr int32_t kRotation = kTrelmXRInputFeatureTypeRotation;
    constexpr int32_t kBinary = kTrelmXRInputFeatureTypeBinary;
    constexpr int32_t kDiscrete = kTrelmXRInputFeatureTypeDiscreteStates;

    // Writes the undelivered events as "type:node" with + for tracked and - for untracked, each
    // followed by a space: "3:4+ " is tracking lost on the left hand. Delivered events no longer
    // show up here.
    std::string Events(const XRInputTracking& tracking)
    {
        std::string text;
        for (const XRInputTracking::TrackingEvent& event : tracking.GetPendingEvents())
            text += std::to_string(event.type) + ":" + std::to_string(event.node) + (event.tracked ? "+ " : "- ");
        return text;
    }

    // Answers with fixed values that no device in these tests reports, so a result shows where it
    // came from, and notes the nodes asked for in order.
    class RecordingBackup final : public IXRInputBackupTrackingProvider
    {
    public:
        Vector3f GetNodePosition(int32_t node) override
        {
            asked.push_back(node);
            return Vector3f(7, 8, 9);
        }
        Quaternionf GetNodeRotation(int32_t node) override
        {
            asked.push_back(node);
            return Quaternionf(0, 1, 0, 0);
        }
        std::vector<int32_t> asked;
    };

    class XRInputTrackingTests : public XRInputTest::InputFixture
    {
    protected:
        void SetUp() override
        {
            InputFixture::SetUp();
            XRTest::GetRecord() = XRTest::Record();
            // Whatever ran before (a test's scene load, another test's ready call), events
            // wait for the first scene load of the run.
            XRInputTracking::ClearTrackingEventsReady();
            m_Input = Create(0);
        }
        void TearDown() override
        {
            // The tracking object listens to the device registry, which the base TearDown
            // destroys, so it has to go first.
            XRInputTracking::Destroy();
            XRInputTrackingFacade::Destroy();
            InputFixture::TearDown();
        }
        XRInputSubsystem* m_Input = nullptr;
    };
}

TEST_F(XRInputTrackingTests, AHeadsetWithTwoCenterEyeUsagesGivesTwoNodesAndThePositionQueryUsesTheFirst)
{
    XRInputTracking& tracking = XRInputTracking::Get();
    // The features get indices 0 to 4 in this order, so CameraRotation is 1 and CenterEyeRotation
    // is 3. The device lists the camera first on purpose: the node order must come from the table
    // and not from the device.
    Connect(m_Input, 1, "Visor", 1,
            {{kAxis3D, "CameraPosition"}, {kRotation, "CameraRotation"}, {kAxis3D, "CenterEyePosition"}, {kRotation, "CenterEyeRotation"},
             {kAxis3D, "LeftEyePosition"}});
    m_Provider.update[1] = [](XRInputDeviceState* state, uint32_t) {
        // The two positions differ so that the query's answer tells which of the two center-eye
        // records it used.
        Interface().SetAxis3DValue(state, 0, 9, 9, 9);
        Interface().SetAxis3DValue(state, 2, 1, 2, 3);
    };
    Update(0);
    ASSERT_EQ(2u, tracking.GetNodes().size()) << "no left-eye node without its rotation";
    EXPECT_EQ(kXRNodeCenterEye, tracking.GetNodes()[0].node);
    EXPECT_STREQ("Visor - Center Eye", tracking.GetNodes()[0].name.c_str());
    EXPECT_EQ(3, tracking.GetNodes()[0].rotationIndex) << "the center-eye row comes before the camera row";
    EXPECT_EQ(1, tracking.GetNodes()[1].rotationIndex);
    Vector3f position(0, 0, 0);
    ASSERT_TRUE(tracking.TryGetNodePosition(kXRNodeCenterEye, position));
    EXPECT_EQ(Vector3f(1, 2, 3), position);
    // Two additions of node 2, both still untracked and still queued, because the ready flag was
    // cleared in SetUp.
    EXPECT_EQ("0:2- 0:2- ", Events(tracking));
}

TEST_F(XRInputTrackingTests, HandNodesAreNamedAfterTheDeviceAndOnlyTheirRolesRowsApply)
{
    XRInputTracking& tracking = XRInputTracking::Get();
    // Role 2 has only the "Device" row, so the CenterEyeRotation usage makes no eye node here.
    Connect(m_Input, 1, "Left", 2, {{kRotation, "DeviceRotation"}, {kRotation, "CenterEyeRotation"}});
    Connect(m_Input, 2, "Tracker", 6, {{kRotation, "DeviceRotation"}});
    // Role -1 matches no row, so a device with a perfectly good rotation still adds nothing.
    Connect(m_Input, 3, "Nothing", -1, {{kRotation, "DeviceRotation"}});
    Update(0);
    ASSERT_EQ(2u, tracking.GetNodes().size());
    EXPECT_EQ(kXRNodeLeftHand, tracking.GetNodes()[0].node);
    EXPECT_STREQ("Left", tracking.GetNodes()[0].name.c_str());
    EXPECT_EQ(kXRNodeHardwareTracker, tracking.GetNodes()[1].node);
}

TEST_F(XRInputTrackingTests, TrackedStateAndTrackingStateGateTheQueries)
{
    XRInputTracking& tracking = XRInputTracking::Get();
    Connect(m_Input, 1, "Always", 2, {{kAxis3D, "DevicePosition"}, {kRotation, "DeviceRotation"}});
    // Indices: position 0, rotation 1, TrackingState 2, IsTracked 3; the update function below
    // writes by them.
    Connect(m_Input, 2, "RotationOnly", 3,
            {{kAxis3D, "DevicePosition"}, {kRotation, "DeviceRotation"}, {kDiscrete, "TrackingState"}, {kBinary, "IsTracked"}});
    bool tracked = true;
    // Captures tracked by reference, so changing the local later in the test changes what the next
    // Update reports.
    m_Provider.update[2] = [&](XRInputDeviceState* state, uint32_t) {
        Interface().SetDiscreteStateValue(state, 2, 2);
        // A non-zero value other than 1 must also read as true.
        Interface().SetBinaryValue(state, 3, tracked ? 7 : 0);
        Interface().SetRotationValue(state, 1, 0, 0, 0, 0);
    };
    Update(0);
    EXPECT_EQ("0:4- 0:5- ", Events(tracking)) << "nothing goes out before the first scene load";
    XRInputTracking::SetTrackingEventsReady();
    Update(0);
    EXPECT_EQ(4, XRTest::GetRecord().calls) << "the two additions waited; the first update after ready acquires both";

    Vector3f position(0, 0, 0);
    Quaternionf rotation(0, 0, 0, 0);
    EXPECT_TRUE(tracking.TryGetNodePosition(kXRNodeLeftHand, position)) << "no IsTracked: tracked";
    EXPECT_FALSE(tracking.TryGetNodePosition(kXRNodeRightHand, position)) << "tracking state 2: rotation only";
    ASSERT_TRUE(tracking.TryGetNodeRotation(kXRNodeRightHand, rotation));
    EXPECT_EQ(Quaternionf(0, 0, 0, 1), rotation) << "an all-zero rotation reads as identity";
    // Neither device has role 1, so there is no head record at all and the query ends without a
    // match.
    EXPECT_FALSE(tracking.TryGetNodeRotation(kXRNodeHead, rotation));

    // The state 2 still allows the rotation, so the refusal that follows comes from IsTracked
    // alone.
    tracked = false;
    Update(0);
    EXPECT_FALSE(tracking.TryGetNodeRotation(kXRNodeRightHand, rotation));
}

TEST_F(XRInputTrackingTests, DisconnectingATrackedNodeLosesTrackingBeforeRemovalAnUntrackedOneIsOnlyRemoved)
{
    XRInputTracking& tracking = XRInputTracking::Get();
    XRInputTracking::SetTrackingEventsReady();
    Connect(m_Input, 1, "Tracked", 2, {{kRotation, "DeviceRotation"}});
    // Has the IsTracked feature but no update function to set it, so it reads as untracked for the
    // whole test.
    Connect(m_Input, 2, "Untracked", 3, {{kRotation, "DeviceRotation"}, {kBinary, "IsTracked"}});
    Update(0);
    EXPECT_TRUE(tracking.GetPendingEvents().empty()) << "delivered";
    // Called on the listener directly, not through the provider interface and an Update, which
    // would deliver the events and leave nothing to inspect.
    tracking.OnDeviceDisconnected(m_Input->GetDevice(1));
    tracking.OnDeviceDisconnected(m_Input->GetDevice(2));
    tracking.OnDeviceDisconnected(nullptr);
    // The left hand was tracked, so it gives lost (3) and then removed (1), both still marked +.
    // The right hand gives only its removal.
    EXPECT_EQ("3:4+ 1:4+ 1:5- ", Events(tracking));
    EXPECT_TRUE(tracking.GetNodes().empty());
}

TEST_F(XRInputTrackingTests, EventsReachTheScriptsInOrderWithTheirFields)
{
    // The flag is static, so it can be set before the tracking object is made.
    XRInputTracking::SetTrackingEventsReady();
    XRInputTracking& tracking = XRInputTracking::Get();
    Connect(m_Input, 1, "Tracked", 2, {{kRotation, "DeviceRotation"}});
    Connect(m_Input, 2, "Untracked", 3, {{kRotation, "DeviceRotation"}, {kBinary, "IsTracked"}});
    Update(0);
    // Only reported here; the nodes go, and the closing events are delivered, in the Update that
    // follows.
    EXPECT_EQ(0, Interface().DeviceDisconnected(m_Input->GetHandle(), 1));
    EXPECT_EQ(0, Interface().DeviceDisconnected(m_Input->GetHandle(), 2));
    Update(0);
    // A unique id holds the subsystem's registry index in the upper 32 bits and the provider's own
    // id in the lower: index 1 with id 2 is 4294967298.
    const uint64_t high = uint64_t(m_Input->GetRegistryIndex()) << 32;
    // Each entry reads type, node, unique id, tracked. The first three come from the first Update
    // (both nodes added, then the left hand acquired), the last three from the second (left hand
    // lost and removed, right hand removed).
    const std::vector<std::string> expected = {
        "0 4 " + std::to_string(high | 1) + " 0", "0 5 " + std::to_string(high | 2) + " 0", "2 4 " + std::to_string(high | 1) + " 1",
        "3 4 " + std::to_string(high | 1) + " 1", "1 4 " + std::to_string(high | 1) + " 1", "1 5 " + std::to_string(high | 2) + " 0",
    };
    EXPECT_EQ(expected, XRTest::GetRecord().trackingEvents);
    EXPECT_TRUE(tracking.GetNodes().empty());
}

TEST_F(XRInputTrackingTests, AScriptExceptionIsLoggedAndTheOtherEventsStillGoOut)
{
    XRInputTracking::SetTrackingEventsReady();
    XRInputTracking::Get();
    Connect(m_Input, 1, "A", 2, {{kRotation, "DeviceRotation"}});
    Connect(m_Input, 2, "B", 3, {{kRotation, "DeviceRotation"}});
    // Makes the script method throw on each call; the delivery loop has to go on to the next event
    // regardless.
    XRTest::GetRecord().raise = true;
    TestLogCapture log;
    Update(0);
    EXPECT_EQ(4, XRTest::GetRecord().calls) << "two added, two acquired";
    size_t raised = 0;
    for (const std::string& message : log.Messages())
        raised += message.find("raised on purpose") != std::string::npos;
    // As many logged exceptions as calls: one failure neither ends the delivery nor hides the
    // later ones.
    EXPECT_EQ(4u, raised);
}

TEST_F(XRInputTrackingTests, TheFacadeRefusesNonSingletonNodesAndFallsBackToTheBackupProvider)
{
    XRInputTracking::Get();
    XRInputTrackingFacade& facade = XRInputTrackingFacade::Get();
    RecordingBackup backup;
    // The facade holds a pointer to this local and is destroyed only in TearDown, after the local
    // is gone, which is why the test clears the provider at its end.
    facade.SetBackupProvider(&backup);
    Connect(m_Input, 1, "Hand", 2, {{kAxis3D, "DevicePosition"}, {kRotation, "DeviceRotation"}});
    m_Provider.update[1] = [](XRInputDeviceState* state, uint32_t) {
        Interface().SetAxis3DValue(state, 0, 1, 2, 3);
        // Length 2 on purpose, so the check below can tell a normalised result, (0, 0, 1, 0), from
        // the raw one.
        Interface().SetRotationValue(state, 1, 0, 0, 2, 0);
    };
    Update(0);
    {
        TestLogCapture log;
        // Nodes 6 and 7 lie above the singletons 0 to 5. Each refused call logs one message and
        // returns zero or the identity, without asking the backup.
        EXPECT_EQ(Vector3f(0, 0, 0), facade.GetLocalPosition(6));
        EXPECT_EQ(Quaternionf(0, 0, 0, 1), facade.GetLocalRotation(7));
        ASSERT_EQ(2u, log.Count());
        EXPECT_EQ("Calling InputTracking.GetLocalPosition(XRNode) with a non-singleton node.  Please use InputTracking.GetNodeStates to retrieve variable quantity XRNode types.",
                  log.Messages()[0]);
        EXPECT_EQ("Modules/XR/Subsystems/Input/Public/XRInputTrackingFacade", log.Files()[0]);
        EXPECT_TRUE(backup.asked.empty());
    }
    EXPECT_EQ(Vector3f(1, 2, 3), facade.GetLocalPosition(kXRNodeLeftHand));
    EXPECT_EQ(Quaternionf(0, 0, 1, 0), facade.GetLocalRotation(kXRNodeLeftHand)) << "normalised";
    // -1 is not refused like 6: it passes the singleton check, finds no record and goes to the
    // backup.
    EXPECT_EQ(Vector3f(7, 8, 9), facade.GetLocalPosition(-1));
    // The head is a valid singleton that no connected device provides, so the backup answers here
    // too.
    EXPECT_EQ(Quaternionf(0, 1, 0, 0), facade.GetLocalRotation(kXRNodeHead));
    const std::vector<int32_t> asked = {-1, kXRNodeHead};
    // The left-hand queries are absent from the list: the backup is asked only when the device has
    // no answer.
    EXPECT_EQ(asked, backup.asked);

    RecordingBackup other;
    facade.ClearBackupProvider(&other);
    EXPECT_EQ(&backup, facade.GetBackupProvider()) << "only the current provider is cleared";
    facade.ClearBackupProvider(&backup);
    // With no device and no backup, the position falls back to zero.
    EXPECT_EQ(Vector3f(0, 0, 0), facade.GetLocalPosition(kXRNodeHead));
}
