// The input kind end to end over in-process providers: connection events into devices and the
// registry's listeners, registry indices reused from the lowest, the interface entries' argument
// checks, the legacy registration's forwarders, "disablesLegacyInput", and listeners that remove
// listeners or shut the subsystem down from inside their calls.
#include "Modules/XR/Subsystems/Input/XRInputSubsystem.h"

#include "Modules/XR/Subsystems/Input/XRInputDeviceRegistry.h"
#include "Modules/XR/Subsystems/Input/XRInputTestFixture.h"
#include "Modules/XR/XRFrameHooks.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Modules/XR/XRTestTypes.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>

using XRInputTest::Interface;
using XRInputTest::RecordingListener;

namespace
{
    class XRInputSubsystemTests : public XRInputTest::InputFixture
    {
    };

    const std::vector<std::string> kNone;
}

TEST_F(XRInputSubsystemTests, AConnectAndADisconnectQueuedBeforeOneUpdateAddAndRemoveTheDeviceInIt)
{
    XRInputSubsystem* input = Create(0);
    ASSERT_NE(nullptr, input);
    EXPECT_EQ(0, input->GetRegistryIndex());
    RecordingListener first, second;
    Connect(input, 7, "Pad");
    EXPECT_EQ(0, Interface().DeviceDisconnected(input->GetHandle(), 7));
    EXPECT_EQ(kNone, first.heard) << "events wait for the main thread's update";
    Update(0);
    const std::vector<std::string> expected = {"connect Pad", "disconnect Pad", "update 0"};
    EXPECT_EQ(expected, first.heard);
    EXPECT_EQ(expected, second.heard);
    EXPECT_EQ(0u, input->GetDeviceCount());
    EXPECT_TRUE(XRInputDeviceRegistry::Get().GetConnectedDevices().empty());
    const std::vector<std::string> calls = {"tick", "fill 7"};
    EXPECT_EQ(calls, m_Provider.calls);
}

TEST_F(XRInputSubsystemTests, DevicesCarryTheSubsystemIndexAndAreUpdatedInBothKinds)
{
    XRInputSubsystem* a = Create(0);
    XRInputSubsystem* b = Create(1);
    ASSERT_NE(nullptr, b);
    Connect(b, 3, "Hand", 2, {{kTrelmXRInputFeatureTypeAxis1D, "Trigger"}});
    EXPECT_EQ(0, Interface().DeviceConnected(b->GetHandle(), 3));
    Update(0);
    ASSERT_EQ(1u, b->GetDeviceCount()) << "a second connect of one id adds nothing";
    const uint64_t id = (uint64_t(1) << 32) | 3;
    TrelmXRInputDeviceDefinition* device = XRInputDeviceRegistry::Get().GetDevice(id);
    ASSERT_NE(nullptr, device);
    EXPECT_EQ(id, device->deviceId);
    EXPECT_STREQ("Hand", device->deviceName.c_str());
    EXPECT_EQ(2, device->deviceRole);
    EXPECT_EQ(device, b->GetDeviceByHandle(id));
    EXPECT_EQ(nullptr, a->GetDeviceByHandle(id));
    EXPECT_EQ(nullptr, b->GetDeviceByHandle(3)) << "the high half names subsystem 0";
    ASSERT_EQ(1u, b->GetDeviceIds().size());
    EXPECT_EQ(id, b->GetDeviceIds()[0]);

    m_Provider.update[3] = [](XRInputDeviceState* state, uint32_t kind) { Interface().SetAxis1DValue(state, 0, kind == 1 ? 0.5f : 0.25f); };
    m_Provider.calls.clear();
    Update(1);
    float value = 0;
    EXPECT_TRUE(device->state.TryGetAxis1D(*device, 0, value));
    EXPECT_EQ(0.5f, value);
    const std::vector<std::string> calls = {"update 3 1"};
    EXPECT_EQ(calls, m_Provider.calls) << "no tick and no events in the before-render update";

    m_Provider.command = [](uint32_t command, uint64_t, void*, uint32_t) { return command == 5 ? 0 : 1; };
    EXPECT_TRUE(XRInputDeviceRegistry::Get().DeviceCommand(5, id, nullptr, 0));
    EXPECT_FALSE(XRInputDeviceRegistry::Get().DeviceCommand(6, id, nullptr, 0));
    EXPECT_FALSE(XRInputDeviceRegistry::Get().DeviceCommand(5, uint64_t(9) << 32, nullptr, 0)) << "no subsystem 9";
}

TEST_F(XRInputSubsystemTests, RegistryIndicesAreReusedFromTheLowestFree)
{
    XRInputSubsystem* first = Create(0);
    XRInputSubsystem* second = Create(1);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(1, second->GetRegistryIndex());
    Destroy(first);
    XRInputSubsystem* third = Create(2);
    ASSERT_NE(nullptr, third);
    EXPECT_EQ(0, third->GetRegistryIndex());
    EXPECT_EQ(0xFFFFFFFFu, XRInputDeviceRegistry::Get().RegisterSubsystem(nullptr));
}

TEST_F(XRInputSubsystemTests, ShutdownDisconnectsEveryDeviceAndLeavesTheRegistry)
{
    XRInputSubsystem* input = Create(0);
    Connect(input, 1, "Head");
    Connect(input, 2, "Left");
    Update(0);
    RecordingListener late;
    const std::vector<std::string> replayed = {"connect Head", "connect Left"};
    EXPECT_EQ(replayed, late.heard) << "a new listener hears the devices connected before it";
    Destroy(input);
    const std::vector<std::string> expected = {"connect Head", "connect Left", "disconnect Head", "disconnect Left"};
    EXPECT_EQ(expected, late.heard);
    EXPECT_EQ(nullptr, XRInputDeviceRegistry::Get().GetSubsystem(0));
    EXPECT_TRUE(XRInputDeviceRegistry::Get().GetConnectedDevices().empty());
}

TEST_F(XRInputSubsystemTests, TheInterfaceRefusesBadArguments)
{
    XRInputSubsystem* input = Create(0);
    const XRInputInterface& api = Interface();
    EXPECT_EQ(2, api.DeviceConnected(input->GetHandle(), 0xFFFFFFFFu));
    EXPECT_EQ(2, api.DeviceDisconnected(input->GetHandle(), 0xFFFFFFFFu));
    EXPECT_EQ(2, api.DeviceConnected(nullptr, 1));
    EXPECT_EQ(2, api.SetName(nullptr, "x"));
    EXPECT_EQ(0xFFFFFFFFu, api.AddFeature(nullptr, "x", 1));
    EXPECT_EQ(0xFFFFFFFFu, api.AddCustomFeature(nullptr, "x", 1));
    EXPECT_EQ(0xFFFFFFFFu, api.AddFeatureWithUsage(nullptr, "x", 1, "y"));
    EXPECT_EQ(2, api.AddUsage(nullptr, 0, "y"));
    EXPECT_EQ(2, api.SetAxis1DValue(nullptr, 0, 1.0f));
    EXPECT_EQ(2, api.SetEyesValue(nullptr, 0, nullptr));
    void* table = nullptr;
    EXPECT_EQ(2, api.GetLegacyInputTable(input->GetHandle(), nullptr));
    EXPECT_EQ(1, api.GetLegacyInputTable(input->GetHandle(), &table)) << "no VR device is loaded";

    // A handle of another kind's subsystem is no input subsystem.
    XRTest::TestSubsystem other;
    EXPECT_EQ(2, api.DeviceConnected(other.GetHandle(), 1));

    // A provider without one of its required functions brings the defaults back.
    const XRInputProvider partial = {nullptr, nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(2, api.RegisterInputProvider(input->GetHandle(), &partial));
    EXPECT_EQ(2, api.RegisterInputProvider(input->GetHandle(), nullptr));
    EXPECT_FALSE(input->HandleDeviceCommand(1, 0, nullptr, 0));
    Connect(input, 4, "Default");
    Update(0);
    EXPECT_EQ(1u, input->GetDeviceCount()) << "the default fill adds an empty device";
    EXPECT_TRUE(m_Provider.calls.empty());
}

TEST_F(XRInputSubsystemTests, TheLegacyRegistrationForwardsWithThePluginsOwnUserData)
{
    XRInputSubsystem* input = Create(0);
    static void* s_Seen = nullptr;
    static int s_Fills = 0;
    s_Seen = nullptr;
    s_Fills = 0;
    int mine = 0;
    const XRInputProvider provider = {
        &mine, nullptr,
        [](XRSubsystemHandle, void* userData, uint32_t, TrelmXRInputDeviceDefinition* definition) {
            s_Seen = userData;
            ++s_Fills;
            return Interface().SetName(definition, "Legacy");
        },
        [](XRSubsystemHandle, void*, uint32_t, uint32_t, XRInputDeviceState*) { return 0; },
        [](XRSubsystemHandle, void* userData, uint32_t, uint64_t, void*, uint32_t) { return userData != nullptr ? 0 : 1; }};
    EXPECT_EQ(0, XRInputTest::LegacyInterface().RegisterInputProvider(input->GetHandle(), &provider));
    EXPECT_EQ(0, XRInputTest::LegacyInterface().DeviceConnected(input->GetHandle(), 1));
    Update(0);
    EXPECT_EQ(1, s_Fills);
    EXPECT_EQ(&mine, s_Seen);
    EXPECT_TRUE(input->HandleDeviceCommand(1, 0, nullptr, 0));
    ASSERT_NE(nullptr, input->GetDevice(1));
    EXPECT_STREQ("Legacy", input->GetDevice(1)->deviceName.c_str());

    const XRInputProvider noUpdate = {&mine, nullptr, provider.FillDeviceDefinition, nullptr, provider.HandleDeviceCommand};
    EXPECT_EQ(2, XRInputTest::LegacyInterface().RegisterInputProvider(input->GetHandle(), &noUpdate))
        << "no forwarder for a missing function";
}

TEST_F(XRInputSubsystemTests, ASubsystemThatDisablesLegacyInputClearsTheFlagWhileRunning)
{
    XRInputSubsystem* input = Create(2);
    XRInputDeviceRegistry& registry = XRInputDeviceRegistry::Get();
    EXPECT_TRUE(registry.legacyInputEnabled);
    EXPECT_EQ(0, input->Start());
    EXPECT_FALSE(registry.legacyInputEnabled);
    input->Stop();
    EXPECT_TRUE(registry.legacyInputEnabled);
    XRInputSubsystem* plain = Create(0);
    EXPECT_EQ(0, plain->Start());
    EXPECT_TRUE(registry.legacyInputEnabled);
}

TEST_F(XRInputSubsystemTests, AListenerRemovingAnotherDuringAnEventSkipsIt)
{
    XRInputSubsystem* input = Create(0);
    RecordingListener first;
    auto second = std::make_unique<RecordingListener>();
    first.actionOn = "connect";
    first.action = [&] { second.reset(); };
    Connect(input, 1, "Pad");
    Update(0);
    const std::vector<std::string> expected = {"connect Pad", "update 0"};
    EXPECT_EQ(expected, first.heard);
    EXPECT_EQ(1u, XRInputDeviceRegistry::Get().GetListeners().size());
}

TEST_F(XRInputSubsystemTests, ListenersChangedInsideAnUpdateAreCalledAsTheyStoodAtItsStart)
{
    Create(0);
    auto a = std::make_unique<RecordingListener>();
    auto b = std::make_unique<RecordingListener>();
    auto c = std::make_unique<RecordingListener>();
    alignas(RecordingListener) unsigned char storage[sizeof(RecordingListener)];
    RecordingListener* d = new (storage) RecordingListener();
    RecordingListener f;
    std::unique_ptr<RecordingListener> e;
    // a removes a later one, frees d and makes a new one at its address, and adds e; c removes
    // an earlier one and itself. f, after every change, still hears the update once.
    a->actionOn = "update";
    a->action = [&] {
        b.reset();
        d->~RecordingListener();
        d = new (storage) RecordingListener();
        e = std::make_unique<RecordingListener>();
    };
    c->actionOn = "update";
    c->action = [&] {
        a.reset();
        c.reset();
    };
    Update(0);
    const std::vector<std::string> once = {"update 0"};
    EXPECT_EQ(once, f.heard);
    EXPECT_EQ(kNone, d->heard) << "a listener made at a freed one's address waits for the next event";
    EXPECT_EQ(kNone, e->heard) << "a listener added during the walk waits for the next event";
    EXPECT_EQ(3u, XRInputDeviceRegistry::Get().GetListeners().size());
    Update(1);
    const std::vector<std::string> both = {"update 0", "update 1"};
    const std::vector<std::string> next = {"update 1"};
    EXPECT_EQ(both, f.heard);
    EXPECT_EQ(next, d->heard);
    EXPECT_EQ(next, e->heard);
    d->~RecordingListener();
}

TEST_F(XRInputSubsystemTests, AListenerShuttingTheSubsystemDownInsideAConnectEndsTheUpdate)
{
    XRInputSubsystem* input = Create(0);
    RecordingListener listener;
    listener.actionOn = "connect One";
    listener.action = [&] { Destroy(input); };
    Connect(input, 1, "One");
    Connect(input, 2, "Two");
    m_Provider.update[1] = [](XRInputDeviceState*, uint32_t) { ADD_FAILURE() << "a destroyed subsystem's device updated"; };
    Update(0);
    const std::vector<std::string> expected = {"connect One", "disconnect One", "update 0"};
    EXPECT_EQ(expected, listener.heard);
    EXPECT_TRUE(XRSubsystemManager::Get().GetSubsystems().empty());
    EXPECT_TRUE(XRInputDeviceRegistry::Get().GetConnectedDevices().empty());
}

TEST_F(XRInputSubsystemTests, AListenerShuttingDownInsideTheShutdownsDisconnect)
{
    XRInputSubsystem* input = Create(0);
    Connect(input, 1, "One");
    Connect(input, 2, "Two");
    Update(0);
    RecordingListener listener;
    listener.actionOn = "disconnect One";
    listener.action = [&] { Destroy(input); };
    Destroy(input);
    const std::vector<std::string> expected = {"connect One", "connect Two", "disconnect One", "disconnect Two"};
    EXPECT_EQ(expected, listener.heard);
    EXPECT_TRUE(XRSubsystemManager::Get().GetSubsystems().empty());
    EXPECT_EQ(nullptr, XRInputDeviceRegistry::Get().GetSubsystem(0));
}

TEST_F(XRInputSubsystemTests, AProviderTickThatDestroysTheSubsystemStopsItsUpdate)
{
    XRInputSubsystem* input = Create(0);
    Connect(input, 1, "One");
    m_Provider.tick = [&] { Destroy(input); };
    Update(0);
    EXPECT_TRUE(XRSubsystemManager::Get().GetSubsystems().empty());
    const std::vector<std::string> calls = {"tick"};
    EXPECT_EQ(calls, m_Provider.calls);
}

TEST_F(XRInputSubsystemTests, TheFrameHooksDriveBothUpdateKinds)
{
    XRInputSubsystem* input = Create(0);
    RecordingListener listener;
    Connect(input, 1, "One");
    XRFrameHooks::Get().RaiseUpdate();
    XRFrameHooks::Get().RaiseFrameStarted();
    const std::vector<std::string> expected = {"connect One", "update 0", "update 1"};
    EXPECT_EQ(expected, listener.heard);
}
