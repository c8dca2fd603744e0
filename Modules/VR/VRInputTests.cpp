// The legacy device's input over a plug-in context that records its calls: the node table and its
// queries, the devices the VRInputSubsystem publishes to the XR input registry (defaults, nodes,
// controllers with the axis and button walk, the pruning after a node pass) and the haptics and
// recenter commands, whose buffer command never reads past its payload.
#include "Modules/VR/VRInput.h"

#include "Modules/VR/VRDeviceRecords.h"
#include "Modules/TrelmAnalytics/TestSupport/RecordingAnalytics.h"
#include "Modules/VR/VRInputSubsystem.h"
#include "Modules/XR/Subsystems/Input/IXRInputSubsystemListener.h"
#include "Modules/XR/Subsystems/Input/Public/XRInputTrackingFacade.h"
#include "Modules/XR/Subsystems/Input/XRInputDeviceRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
    // A scripted plug-in: a test fills in what the entries below will report and reads back what
    // the device asked of them. It belongs to the fixture and not to the device, so the script and
    // the recorded calls survive a device that is shut down and made again within one test.
    struct InputPlugin
    {
        std::vector<VRNodeState> nodes;
        std::vector<VRControllerState> controllers;
        std::function<void(uint32_t, TrelmXRInputDeviceDefinition*)> describe;
        std::vector<std::string> calls;
        // The haptics test reads the 320 back as bufferFrequencyHz through the capabilities
        // command.
        HapticCapabilities capabilities = {1, 1, 1, 320, 2048, 64};
        std::vector<uint32_t> buffers; // byte counts sent
    };
    // The context's entries are plain functions with no user argument, so they find the running
    // test's script here. They use it unchecked: it has to be set before a device starts and stay
    // set until the device is gone.
    InputPlugin* s_InputPlugin = nullptr;

    // Stops at the shorter of the script and the caller's table. Entries past the script are left
    // as the caller passed them, so with one scripted node only states[0] is written.
    void GetNodes(VRNodeState* states, uint32_t count)
    {
        for (size_t i = 0; i < s_InputPlugin->nodes.size() && i < count; ++i)
            states[i] = s_InputPlugin->nodes[i];
    }
    void GetControllers(VRControllerState* records, uint32_t count)
    {
        for (size_t i = 0; i < s_InputPlugin->controllers.size() && i < count; ++i)
            records[i] = s_InputPlugin->controllers[i];
    }
    // The call is recorded before the script runs, because the script may shut the device down
    // from in here. A test that installs this entry without a script leaves the definition
    // untouched.
    void Describe(uint32_t id, TrelmXRInputDeviceDefinition* definition)
    {
        s_InputPlugin->calls.push_back("describe " + std::to_string(id));
        if (s_InputPlugin->describe)
            s_InputPlugin->describe(id, definition);
    }
    // Records only the low 32 bits of the data. For a device handle that is the device's own id,
    // which keeps the expected text independent of the subsystem id in the high half.
    void OnEvent(int32_t event, uint64_t data) { s_InputPlugin->calls.push_back("event " + std::to_string(event) + " " + std::to_string(uint32_t(data))); }
    void TrackingReset() { s_InputPlugin->calls.push_back("reset"); }
    uint8_t InputCapabilities(uint32_t, HapticCapabilities* out)
    {
        *out = s_InputPlugin->capabilities;
        return 1;
    }
    // Keeps the byte count alone, so a test can tell how a buffer was split into sends but not
    // what was in it.
    void InputBuffer(uint32_t, int32_t, const uint8_t*, uint32_t count) { s_InputPlugin->buffers.push_back(count); }

    // A tracked node that claims position and rotation only. Everything not set here is zero, and
    // a name too long for the record is cut and still terminated.
    VRNodeState InputNode(int32_t type, uint32_t id, float x, float y, float z, const char* name = "")
    {
        VRNodeState state;
        memset(&state, 0, sizeof(state));
        snprintf(state.name, sizeof(state.name), "%s", name);
        state.nodeType = type;
        state.uniqueID = id;
        state.availableFields = kVRNodePosition | kVRNodeRotation;
        state.position[0] = x;
        state.position[1] = y;
        state.position[2] = z;
        // With the other three components zero, this makes the identity rotation; an all-zero
        // quaternion would be no rotation at all.
        state.rotation[3] = 1.0f;
        state.tracked = 1;
        return state;
    }

    // A controller record whose length is told by sentinels: slots past the given lists are marked
    // as having no axis or button. A button given as 0 therefore exists and is released, so axes
    // {0.5} with buttons {0} describe one axis and one button.
    VRControllerState InputController(const char* name, uint32_t id, std::vector<float> axes, std::vector<uint8_t> buttons)
    {
        VRControllerState record;
        memset(&record, 0, sizeof(record));
        snprintf(record.name, sizeof(record.name), "%s", name);
        record.deviceId = id;
        for (int i = 0; i < VRControllerState::kAxisCount; ++i)
            record.axes[i] = i < int(axes.size()) ? axes[i] : VRControllerState::kNoAxis;
        for (int i = 0; i < VRControllerState::kButtonCount; ++i)
            record.buttons[i] = i < int(buttons.size()) ? buttons[i] : VRControllerState::kNoButton;
        return record;
    }

    // Writes connections as "+name" and disconnections as "-name" into one list, so a test can
    // check their order as well as their number.
    class InputListener final : public IXRInputSubsystemListener
    {
    public:
        void OnReset() override {}
        void OnDeviceConnected(TrelmXRInputDeviceDefinition* definition) override { heard.push_back("+" + std::string(definition->deviceName.c_str())); }
        void OnDeviceDisconnected(TrelmXRInputDeviceDefinition* definition) override { heard.push_back("-" + std::string(definition->deviceName.c_str())); }
        void OnUpdate(uint32_t) override {}
        std::vector<std::string> heard;
    };

    class VRInputTests : public ::testing::Test
    {
    protected:
        // Runs before any device exists. The zeroed context leaves every entry not set here null,
        // which is how the tests cover a plug-in without the optional ones; a test that needs
        // another entry sets it in m_Context itself.
        void SetUp() override
        {
            s_InputPlugin = &m_InputPlugin;
            memset(&m_Context, 0, sizeof(m_Context));
            m_Context.hmdDeviceId = 7;
            m_Context.getNodeStates = &GetNodes;
            m_Context.getControllerStates = &GetControllers;
            m_Context.onTrackingReset = &TrackingReset;
            // This entry is stored under a generic function type, so its real signature is not
            // checked here. It must match the one the caller casts back to, and so must the buffer
            // entry below.
            m_Context.getHapticCapabilities = reinterpret_cast<VRDeviceContext::Entry>(&InputCapabilities);
            m_Context.sendHapticBuffer = reinterpret_cast<VRDeviceContext::Entry>(&InputBuffer);
            // Made before the first device, so that the headset's own announcement during the
            // start is heard.
            m_Listener = std::make_unique<InputListener>();
        }
        // The order matters. Shutting the device down still announces its disconnections, so it
        // goes while the listener, the subsystem and the registry exist. The script pointer is
        // cleared last because the plug-in entries dereference it.
        void TearDown() override
        {
            m_Input.reset();
            m_Listener.reset();
            VRInputSubsystem::Destroy();
            XRInputTrackingFacade::Destroy();
            XRInputDeviceRegistry::Destroy();
            s_InputPlugin = nullptr;
        }
        // Starts the device on first use, which lets a test adjust the context and script
        // beforehand. After a reset of m_Input, even one made from inside a plug-in call, the next
        // use starts a new device. It is not fit for a start that destroys the device, since the
        // return would then dereference null.
        VRInput& Input()
        {
            if (!m_Input)
            {
                m_Input = std::make_unique<VRInput>(nullptr, &m_Context);
                EXPECT_TRUE(m_Input->Start());
            }
            return *m_Input;
        }
        // Takes the plain device id, not the 64-bit handle; null when no such device is published.
        TrelmXRInputDeviceDefinition* Device(uint32_t id) { return VRInputSubsystem::Get().GetDevice(id); }

        InputPlugin m_InputPlugin;
        VRDeviceContext m_Context;
        std::unique_ptr<InputListener> m_Listener;
        std::unique_ptr<VRInput> m_Input;
    };
}

TEST_F(VRInputTests, TheHeadsetIsPublishedWithItsDefaultFeaturesAndEyesAndHeadFillThem)
{
    Input();
    const std::vector<std::string> heard = {"+HMD"};
    EXPECT_EQ(heard, m_Listener->heard);
    TrelmXRInputDeviceDefinition* hmd = Device(7);
    ASSERT_NE(nullptr, hmd);
    // The handle holds the subsystem id in the high 32 bits and the device id in the low ones:
    // subsystem 1 and device 7 would give 0x100000007.
    EXPECT_EQ((uint64_t(uint32_t(VRInputSubsystem::Get().GetSubsystemId())) << 32) | 7, hmd->deviceId);
    EXPECT_EQ(1, hmd->deviceRole);
    ASSERT_EQ(26u, hmd->GetFeatureCount());
    // Together with the count, a name from the middle of the list pins the order: a feature added
    // or removed before index 13 would shift it.
    EXPECT_STREQ("LeftEye - AngularAcceleration", hmd->inputFeatures[13].name.c_str());

    // Both nodes carry the headset's id 7, so they fill one device: the left eye its own features,
    // the head the ones for the device as a whole.
    m_InputPlugin.nodes = {InputNode(kVRNodeLeftEye, 7, -0.03f, 0, 0), InputNode(kVRNodeHead, 7, 0, 1.7f, 0)};
    Input().UpdateNodeStates();
    Vector3f position(0, 0, 0);
    EXPECT_TRUE(hmd->state.TryGetAxis3D(*hmd, hmd->FindFeatureByUsage("LeftEyePosition"), position));
    EXPECT_EQ(-0.03f, position.x);
    EXPECT_TRUE(hmd->state.TryGetAxis3D(*hmd, hmd->FindFeatureByUsage("DevicePosition"), position));
    EXPECT_EQ(1.7f, position.y);
    uint32_t fields = 0;
    bool tracked = false;
    EXPECT_TRUE(hmd->state.TryGetDiscreteState(*hmd, hmd->FindFeatureByUsage("TrackingState"), fields));
    EXPECT_TRUE(hmd->state.TryGetBinary(*hmd, hmd->FindFeatureByUsage("IsTracked"), tracked));
    // The position and rotation flags InputNode sets, published as the tracking state.
    EXPECT_EQ(3u, fields);
    EXPECT_TRUE(tracked);
}

TEST_F(VRInputTests, NodeQueriesUseTheFirstEntryAndRefuseNonSingletonNodes)
{
    TestLogCapture log;
    // A missing entry for a valid node type is an ordinary answer of zero and logs nothing, unlike
    // the refused type further down.
    EXPECT_EQ(Vector3f(0, 0, 0), Input().GetNodePosition(kVRNodeHead, 0)) << "no head entry";
    EXPECT_EQ(0u, log.Count());
    dynamic_array<VRNodeState> states(kMemTempAlloc);
    Input().GetNodeStates(states);
    EXPECT_TRUE(states.empty()) << "the table is empty after a reset";

    // Two center eyes with different x tell the lookups apart. The position query takes the first
    // and gives 1. The view matrix takes the last for both eye and center, so 2 - 2 = 0; mixing
    // first and last would leave an offset of 1.
    m_InputPlugin.nodes = {InputNode(kVRNodeCenterEye, 7, 1, 0, 0), InputNode(kVRNodeLeftEye, 7, -0.032f, 0, 0), InputNode(kVRNodeCenterEye, 7, 2, 0, 0),
                      InputNode(kVRNodeRightEye, 7, 0.03f, 0, 0)};
    Input().UpdateNodeStates();
    EXPECT_EQ(Vector3f(1, 0, 0), Input().GetNodePosition(kVRNodeCenterEye, 0));
    Input().GetNodeStates(states);
    EXPECT_EQ(4u, states.size());
    const Matrix4x4f view = Input().GetEyeViewMatrix(kVRNodeCenterEye, 0);
    EXPECT_EQ(0.0f, view.GetPosition().x) << "the eye view uses the last entry of each: the center relative to itself";

    // A refused type also answers zero, but with a log message. The same query is made twice to
    // show that the message is not limited to the first time.
    EXPECT_EQ(Vector3f(0, 0, 0), Input().GetNodePosition(6, 0));
    EXPECT_EQ(Vector3f(0, 0, 0), Input().GetNodePosition(6, 0));
    ASSERT_EQ(2u, log.Count()) << "once per call";
    EXPECT_EQ("Modules/VR/VRInput", log.Files()[0]);

    Input().Reset();
    // Emptied first, so the four entries read earlier cannot stand in for the result of the query
    // after the reset.
    states.clear();
    Input().GetNodeStates(states);
    EXPECT_TRUE(states.empty());
    // One tracking reset comes from the device's start and one from the explicit Reset.
    const std::vector<std::string> calls = {"reset", "reset"};
    EXPECT_EQ(calls, m_InputPlugin.calls);
    EXPECT_EQ(&Input(), &Input());
    EXPECT_NE(nullptr, XRInputTrackingFacade::Get().GetBackupProvider()) << "the device's tracking is the facade's backup";
}

TEST_F(VRInputTests, EyeSeparationAndTheViewMatrixOfAnEye)
{
    // The eyes are deliberately not symmetric about the center: 0.035 - (-0.03) = 0.065 is the
    // separation, while the left offset stays -0.03 and is not half of it.
    m_InputPlugin.nodes = {InputNode(kVRNodeLeftEye, 7, -0.03f, 0, 0), InputNode(kVRNodeRightEye, 7, 0.035f, 0, 0), InputNode(kVRNodeCenterEye, 7, 0, 0, 0)};
    Input().UpdateNodeStates();
    float separation = 0, left = 0;
    Input().GetEyeSeparation(separation, left);
    EXPECT_FLOAT_EQ(0.065f, separation);
    EXPECT_FLOAT_EQ(-0.03f, left);
    const Matrix4x4f view = Input().GetEyeViewMatrix(kVRNodeLeftEye, 0);
    EXPECT_FLOAT_EQ(0.03f, view.GetPosition().x) << "the inverse of the eye's offset";
    EXPECT_FLOAT_EQ(-1.0f, view.Get(2, 2)) << "looking down negative z";
}

TEST_F(VRInputTests, ANewTrackedNodeBecomesADeviceNamedAfterIt)
{
    Input();
    // Id 40 belongs to no published device, so this state creates one. It gets the eight node
    // features, not the headset's 26.
    m_InputPlugin.nodes = {InputNode(5, 40, 0.2f, 1, 0, "Right Wand")};
    Input().UpdateNodeStates();
    TrelmXRInputDeviceDefinition* wand = Device(40);
    ASSERT_NE(nullptr, wand);
    EXPECT_STREQ("Right Wand", wand->deviceName.c_str());
    ASSERT_EQ(8u, wand->GetFeatureCount());
    Vector3f position(0, 0, 0);
    EXPECT_TRUE(wand->state.TryGetAxis3D(*wand, wand->FindFeatureByUsage("DevicePosition"), position));
    EXPECT_EQ(0.2f, position.x);
}

TEST_F(VRInputTests, ControllerAxesWalkTheFeaturesAndAnAxisWithoutOneIsDropped)
{
    // Set before the device starts, since a device is described when its record is made.
    m_Context.describeInputDevice = &Describe;
    m_InputPlugin.describe = [](uint32_t id, TrelmXRInputDeviceDefinition* definition) {
        // The headset can come through the same entry, so the script leaves its definition alone.
        if (id == 7)
            return;
        definition->SetName("Pad");
        // A custom feature in front shows that the walk skips what is neither axis nor button. The
        // indices are then Header 0, Stick 1, A 2 and B 3.
        definition->AddCustomFeature("Header", 4);
        definition->AddFeature("Stick", kTrelmXRInputFeatureTypeAxis2D);
        definition->AddFeature("A", kTrelmXRInputFeatureTypeBinary);
        definition->AddFeature("B", kTrelmXRInputFeatureTypeBinary);
    };
    Input();
    // Stick takes 0.1 and 0.2 together. The third axis, 0.9, meets button A and is dropped without
    // changing it, and the buttons 1 and 0 go to A and B.
    m_InputPlugin.controllers = {InputController("Pad", 3, {0.1f, 0.2f, 0.9f}, {1, 0})};
    Input().UpdateControllers();
    TrelmXRInputDeviceDefinition* pad = Device(3);
    ASSERT_NE(nullptr, pad);
    Vector2f stick(0, 0);
    // Each starts as the opposite of what is expected, so a read that writes nothing would fail
    // the test.
    bool a = false, b = true;
    EXPECT_TRUE(pad->state.TryGetAxis2D(*pad, 1, stick));
    EXPECT_EQ(Vector2f(0.1f, 0.2f), stick) << "a two-axis feature takes two axes; the third finds a button and is dropped";
    EXPECT_TRUE(pad->state.TryGetBinary(*pad, 2, a));
    EXPECT_TRUE(pad->state.TryGetBinary(*pad, 3, b));
    EXPECT_TRUE(a);
    EXPECT_FALSE(b);
}

// Removal takes two steps: a node pass makes it due, and the next controller pass carries it out,
// once both passes have had the chance to update a device. Removing earlier would drop controllers
// that the node pass does not report.
TEST_F(VRInputTests, AVanishedControllerStaysUntilTheControllerPassAfterANodePass)
{
    Input();
    m_InputPlugin.nodes = {InputNode(kVRNodeHead, 7, 0, 0, 0)};
    m_InputPlugin.controllers = {InputController("Left", 11, {0.5f}, {0})};
    Input().UpdateNodeStates();
    Input().UpdateControllers();
    TrelmXRInputDeviceDefinition* left = Device(11);
    ASSERT_NE(nullptr, left);
    // Without a description from the plug-in the features come from the record itself: 1 axis + 1
    // button + 8 = 10.
    ASSERT_EQ(10u, left->GetFeatureCount()) << "Axis0, Button0, then the device's eight";
    EXPECT_STREQ("Axis0", left->inputFeatures[0].name.c_str());

    m_InputPlugin.controllers.clear();
    // The controller is already missing here, but no removal is due, so its device stays.
    Input().UpdateControllers();
    EXPECT_NE(nullptr, Device(11)) << "no node pass since the last controller pass";
    // Makes the removal due without doing it; this pass also updates device 7 through the head,
    // which is what spares the headset afterwards.
    Input().UpdateNodeStates();
    EXPECT_NE(nullptr, Device(11));
    Input().UpdateControllers();
    EXPECT_EQ(nullptr, Device(11));
    EXPECT_NE(nullptr, Device(7)) << "the head's node kept the headset";
    const std::vector<std::string> heard = {"+HMD", "+Left", "-Left"};
    EXPECT_EQ(heard, m_Listener->heard);
}

namespace
{
    // Outlives the fixture, so a test that stores a lambda holding its own this has to clear it
    // before it ends.
    std::function<void()> s_TrackingResetAction;
    void TrackingResetThenAct()
    {
        if (s_TrackingResetAction)
            s_TrackingResetAction();
    }
}

// The device goes from inside a plug-in call: its start reports it, and a device record being
// described when it went is dropped, so the next device's record of that id is announced anew.
TEST_F(VRInputTests, APluginThatShutsTheDeviceDownFromInsideLeavesNoStaleRecord)
{
    m_Context.onTrackingReset = &TrackingResetThenAct;
    // Destroys the VRInput while its own Start is still running. Start must then return false
    // without touching its members after the plug-in call.
    s_TrackingResetAction = [this] { m_Input.reset(); };
    m_Input = std::make_unique<VRInput>(nullptr, &m_Context);
    EXPECT_FALSE(m_Input->Start());
    EXPECT_EQ(nullptr, m_Input);
    // The tracking reset comes before the headset is announced, so there is nothing to disconnect
    // either.
    EXPECT_TRUE(m_Listener->heard.empty()) << "nothing published";
    // Otherwise the next start would be shut down in the same way.
    s_TrackingResetAction = nullptr;

    m_Context.describeInputDevice = &Describe;
    // Node and controller records are made in different passes, and each pass has to notice that
    // its device went away during the description.
    for (const bool controller : {false, true})
    {
        SCOPED_TRACE(controller ? "controller" : "node");
        // Limits the shutdown to the first description of id 9, so that the second round can
        // finish.
        bool shutDown = false;
        m_InputPlugin.describe = [&](uint32_t id, TrelmXRInputDeviceDefinition* definition) {
            definition->SetName(id == 7 ? "HMD" : "Tracker");
            if (id == 9 && !shutDown)
            {
                shutDown = true;
                m_Input.reset();
            }
        };
        m_InputPlugin.nodes.clear();
        m_InputPlugin.controllers.clear();
        if (controller)
            m_InputPlugin.controllers = {InputController("Tracker", 9, {0.5f}, {})};
        else
            m_InputPlugin.nodes = {InputNode(kVRNodeRightHand, 9, 0, 0, 0, "Tracker")};
        m_Listener->heard.clear();
        // In round 0 the headset is announced, the description of 9 shuts the device down, and the
        // headset is disconnected with no word of the tracker. In round 1 Input() starts a new
        // device, which announces the headset and then the tracker. A stale record of 9 would have
        // kept "+Tracker" from being heard.
        for (int round = 0; round < 2; ++round)
        {
            if (controller)
                Input().UpdateControllers();
            else
                Input().UpdateNodeStates();
        }
        EXPECT_EQ(2u, VRInputSubsystem::Get().GetDeviceCount());
        const std::vector<std::string> heard = {"+HMD", "-HMD", "+HMD", "+Tracker"};
        EXPECT_EQ(heard, m_Listener->heard);
        // The device goes before the locals that the describe script captured by reference, and
        // the other case starts with a new one.
        m_Input.reset();
    }
}

TEST_F(VRInputTests, AnalyticsHearTheReportedControllersNamesWhenTheyChange)
{
    RecordingAnalytics analytics;
    SetIAnalytics(&analytics);
    // A name that fills its 64 bytes has no terminator: it is read up to the record's end.
    VRControllerState unterminated = InputController("", 13, {}, {0});
    // Overwrites the terminator as well, leaving 64 characters and no end mark.
    memset(unterminated.name, 'x', sizeof(unterminated.name));
    // Six polls give four events. The first matches the empty list the device starts with, and the
    // third changes values but not names, so neither is reported. The last one is, since going
    // from one controller to none is a change.
    const std::vector<std::vector<VRControllerState>> polls = {
        {},
        {InputController("Left", 11, {0.5f}, {}), InputController("Right", 12, {}, {0})},
        {InputController("Left", 11, {0.7f}, {}), InputController("Right", 12, {}, {1})},
        {InputController("Right", 12, {}, {0}), unterminated},
        {InputController("Right", 12, {}, {0})},
        {},
    };
    for (const std::vector<VRControllerState>& poll : polls)
    {
        m_InputPlugin.controllers = poll;
        Input().UpdateControllers();
    }
    // The recorder is a local, while the device lives on until TearDown, so the global pointer
    // must not outlast it.
    SetIAnalytics(nullptr);
    const std::vector<std::string> expected = {
        R"(deviceStatus {"vr_active_controllers":["Left","Right"]})",
        R"(deviceStatus {"vr_active_controllers":["Right",")" + std::string(64, 'x') + R"("]})",
        R"(deviceStatus {"vr_active_controllers":["Right"]})",
        R"(deviceStatus {"vr_active_controllers":[]})",
    };
    EXPECT_EQ(expected, analytics.events);
}

namespace
{
    // Shows which pose the plug-in was given by its x as a whole number, enough to tell 1 from 4.
    void CameraAttached(int32_t id, float* position, float*)
    {
        s_InputPlugin->calls.push_back("attached " + std::to_string(id) + " at " + std::to_string(int(position[0])));
    }
}

TEST_F(VRInputTests, AnAttachedTransformKeepsItsFirstPoseUntilDetachedAndADestroyedOneIsLeftAlone)
{
    m_Context.onCameraAttached = &CameraAttached;
    GameObject& object = GameObjectUtility::CreateGameObject("Camera", true, "Transform", nullptr);
    Transform& transform = *object.GetTransformPtr();
    // Kept as a number because the object is destroyed later in the test, after which the
    // reference to its transform must not be used.
    const int32_t id = transform.GetInstanceID();
    transform.SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    Input();
    // Drops the tracking reset recorded by the start, so that only the attach calls are compared.
    m_InputPlugin.calls.clear();
    Input().AttachCamera(id);
    transform.SetLocalPosition(Vector3f(4.0f, 5.0f, 6.0f));
    Input().AttachCamera(id);
    Vector3f position(0, 0, 0);
    Quaternionf rotation = Quaternionf::identity;
    ASSERT_TRUE(Input().GetAttachedPose(id, position, rotation));
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), position) << "the second attach keeps the first pose";
    EXPECT_EQ(std::vector<std::string>{"attached " + std::to_string(id) + " at 1"}, m_InputPlugin.calls) << "told once";

    Input().DetachCamera(id);
    // Detaching writes the saved pose back over the 4, 5, 6 set in between.
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), transform.GetLocalPosition()) << "given its pose back";
    EXPECT_FALSE(Input().GetAttachedPose(id, position, rotation));

    Input().AttachCamera(id);
    // The object goes while still attached. The detach that follows has only the id, which no
    // longer leads to a transform, and must cope with that.
    GameObjectUtility::DestroyObjectFully(&object);
    Input().DetachCamera(id);
    Input().Reset();
    EXPECT_FALSE(Input().GetAttachedPose(id, position, rotation)) << "forgotten by the reset, never restored";
}

TEST_F(VRInputTests, TheDevicesAreAnnouncedAgainWhenLegacyInputComesBack)
{
    Input();
    XRInputDeviceRegistry::Get().legacyInputEnabled = false;
    // An update runs between the two switches so that the off state is seen before it is undone.
    XRInputDeviceRegistry::Get().Update(0);
    XRInputDeviceRegistry::Get().legacyInputEnabled = true;
    XRInputDeviceRegistry::Get().Update(0);
    const std::vector<std::string> heard = {"+HMD", "-HMD", "+HMD"};
    EXPECT_EQ(heard, m_Listener->heard);
    m_Input.reset();
    // The subsystem object outlives the device; only its registration is given back, which returns
    // the id to -1.
    EXPECT_EQ(-1, VRInputSubsystem::Get().GetSubsystemId());
    EXPECT_EQ("-HMD", m_Listener->heard.back());
}

TEST_F(VRInputTests, HapticsAndRecenterCommands)
{
    Input();
    m_InputPlugin.controllers = {InputController("Right", 12, {}, {0})};
    Input().UpdateControllers();
    VRInputSubsystem& subsystem = VRInputSubsystem::Get();
    const uint64_t id = (uint64_t(uint32_t(subsystem.GetSubsystemId())) << 32) | 12;

    EXPECT_TRUE(subsystem.HandleDeviceCommand(VRInputSubsystem::kRecenter, id, nullptr, 0)) << "true without an event entry";
    // Added after the start and still used, because the subsystem keeps a pointer to the context
    // and not a copy of its entries.
    m_Context.onEvent = &OnEvent;
    EXPECT_TRUE(subsystem.HandleDeviceCommand(VRInputSubsystem::kRecenter, id, nullptr, 0));
    EXPECT_EQ("event 15 12", m_InputPlugin.calls.back());

    HapticCapabilities capabilities = {};
    EXPECT_TRUE(subsystem.HandleDeviceCommand(VRInputSubsystem::kHapticCapabilities, id, &capabilities, sizeof(capabilities)));
    EXPECT_EQ(320u, capabilities.bufferFrequencyHz);
    // The payload size has to match exactly: 20 bytes for this command, so 16 is refused.
    EXPECT_FALSE(subsystem.HandleDeviceCommand(VRInputSubsystem::kHapticCapabilities, id, &capabilities, 16));

    // The payload on the heap, exactly 1,032 bytes: a read past it is an address-sanitizer error.
    std::unique_ptr<uint8_t[]> payload(new uint8_t[1032]());
    // The payload is the channel at offset 0, the sample count at offset 4 and the samples from
    // offset 8, which leaves room for 1032 - 8 = 1024 of them.
    const uint32_t channel = 0;
    uint32_t count = 2000;
    memcpy(payload.get(), &channel, 4);
    memcpy(payload.get() + 4, &count, 4);
    EXPECT_FALSE(subsystem.HandleDeviceCommand(VRInputSubsystem::kHapticBuffer, id, payload.get(), 1032)) << "more samples than the payload holds";
    // One more than fits, to pin the limit: 1025 is refused and 1024 below is accepted.
    count = 1025;
    memcpy(payload.get() + 4, &count, 4);
    EXPECT_FALSE(subsystem.HandleDeviceCommand(VRInputSubsystem::kHapticBuffer, id, payload.get(), 1032));
    count = 1024;
    memcpy(payload.get() + 4, &count, 4);
    EXPECT_TRUE(subsystem.HandleDeviceCommand(VRInputSubsystem::kHapticBuffer, id, payload.get(), 1032));
    EXPECT_FALSE(subsystem.HandleDeviceCommand(VRInputSubsystem::kHapticBuffer, id, payload.get(), 1000)) << "the wrong size";
    // The command only queues the samples; they reach the plug-in here. The single send also shows
    // that the refused commands queued nothing.
    Input().StreamHaptics();
    ASSERT_EQ(1u, m_InputPlugin.buffers.size());
    EXPECT_EQ(1024u, m_InputPlugin.buffers[0]) << "no buffer-state entry: all at once";

    // The answer is written into the caller's payload, with the length at offset 4. It is copied
    // out because a byte array need not be aligned for a 32-bit read. The full 1024 is still
    // reported after the samples were sent.
    uint8_t query[12] = {};
    EXPECT_TRUE(subsystem.HandleDeviceCommand(VRInputSubsystem::kHapticState, id, query, 12));
    uint32_t length = 0;
    memcpy(&length, query + 4, 4);
    EXPECT_EQ(1024u, length);
    EXPECT_TRUE(subsystem.HandleDeviceCommand(VRInputSubsystem::kHapticStop, id, nullptr, 0));
    // An unknown command is refused, not ignored with success.
    EXPECT_FALSE(subsystem.HandleDeviceCommand(0x12345678, id, nullptr, 0));
}

// These readers are static, so no device or fixture is needed.
TEST(VRInputTrackingValuesTests, EachValueOnlyBehindItsPresenceByte)
{
    VRTrackingValues values = {};
    float a = 1;
    int32_t b = 1;
    EXPECT_FALSE(VRInput::ReadTrackingValueA(nullptr, a));
    // A failed read also clears the output: it went in as 1.
    EXPECT_EQ(0.0f, a);
    EXPECT_FALSE(VRInput::ReadTrackingValueB(&values, b));
    // Any non-zero presence byte counts, not just 1.
    values.hasB = 2;
    values.valueB = 42;
    EXPECT_TRUE(VRInput::ReadTrackingValueB(&values, b));
    EXPECT_EQ(42, b);
    values.hasA = 1;
    values.valueA = 0.5f;
    EXPECT_TRUE(VRInput::ReadTrackingValueA(&values, a));
    EXPECT_EQ(0.5f, a);
}
