// The input-system bridge over in-process devices: the "XRInputV1" description, one device per
// id and serial, state events only on change, the device commands, nothing with the player
// setting off.
#include "Player/XRInput/XRInputToISX.h"

#include "Modules/XR/Subsystems/Input/XRInputSubsystem.h"
#include "Modules/XR/Subsystems/Input/XRInputTestFixture.h"
#include "Player/Input/NativeInputSystemState.h"

#include <gtest/gtest.h>

#include <cstring>

using XRInputTest::Interface;

namespace
{
    constexpr int32_t kAxis1D = kTrelmXRInputFeatureTypeAxis1D;
    constexpr int32_t kBinary = kTrelmXRInputFeatureTypeBinary;
    // The player setting "enableNativePlatformBackendsForNewInputSystem" as the bridge reads it.
    bool s_BackendsEnabled = true;
}

namespace
{
    class XRInputToISXTests : public XRInputTest::InputFixture
    {
    protected:
        void SetUp() override
        {
            InputFixture::SetUp();
            NativeInputSystem::DestroyState();
            s_BackendsEnabled = true;
            XRInputToISX::SetBackendsEnabledQuery([] { return s_BackendsEnabled; });
            m_Input = Create(0);
        }
        void TearDown() override
        {
            XRInputToISX::Destroy();
            XRInputToISX::SetBackendsEnabledQuery(nullptr);
            InputFixture::TearDown();
            NativeInputSystem::DestroyState();
        }
        NativeInputSystemState& State() { return NativeInputSystem::GetState(); }
        // The queued events of a type, as byte blocks.
        std::vector<std::vector<uint8_t>> Events(uint32_t type)
        {
            std::vector<std::vector<uint8_t>> events;
            const uint8_t* bytes = State().m_Events.data();
            int32_t offset = 0;
            for (int32_t i = 0; i < State().m_EventCount; ++i)
            {
                uint32_t eventType;
                uint16_t size;
                memcpy(&eventType, bytes + offset, 4);
                memcpy(&size, bytes + offset + 4, 2);
                if (eventType == type)
                    events.emplace_back(bytes + offset, bytes + offset + size);
                offset = (offset + size + 3) & ~3;
            }
            return events;
        }

        XRInputSubsystem* m_Input = nullptr;
    };

    void Serial(const char* serial, TrelmXRInputDeviceDefinition* definition)
    {
        Interface().SetSerialNumber(definition, serial);
    }
}

TEST_F(XRInputToISXTests, TheDescriptionListsTheFeaturesWithTheirUsages)
{
    XRInputToISX& bridge = XRInputToISX::Get();
    m_Provider.describe[1] = [](TrelmXRInputDeviceDefinition* definition) {
        Interface().SetName(definition, "Pad");
        Interface().SetManufacturer(definition, "Maker");
        Serial("S1", definition);
        Interface().SetRole(definition, 3);
        Interface().AddFeatureWithUsage(definition, "Trigger", kAxis1D, "Trigger");
        Interface().AddCustomFeature(definition, "Blob", 3);
    };
    m_Provider.describe[2] = [](TrelmXRInputDeviceDefinition* definition) { Interface().SetName(definition, "Bare"); };
    Interface().DeviceConnected(m_Input->GetHandle(), 1);
    Interface().DeviceConnected(m_Input->GetHandle(), 2);
    Update(0);
    ASSERT_EQ(2u, bridge.GetDevices().size());
    ASSERT_EQ(2u, State().m_PendingRegistrations.size());
    const std::string capabilities =
        R"({\"deviceName\":\"Pad\",\"manufacturer\":\"Maker\",\"serialNumber\":\"S1\",\"deviceRole\":3,\"deviceId\":1,)"
        R"(\"inputFeatures\":[{\"name\":\"Trigger\",\"usageHints\":[{\"content\":\"Trigger\",\"id\":2448783467}],\"featureType\":3,\"customSize\":4294967295},)"
        R"({\"name\":\"Blob\",\"usageHints\":[],\"featureType\":0,\"customSize\":3}]})";
    EXPECT_EQ(R"({"interface":"XRInputV1","type":"","product":"Pad","manufacturer":"Maker","serial":"S1","version":"","capabilities":")" +
                  capabilities + "\"}",
              State().m_PendingRegistrations[0].description.c_str());
    EXPECT_NE(std::string::npos, std::string(State().m_PendingRegistrations[1].description.c_str()).find(R"(\"inputFeatures\":[])"));
    EXPECT_EQ(1, bridge.GetDevices()[0]->inputSystemDeviceId);
}

TEST_F(XRInputToISXTests, OneDevicePerIdAndSerialEachRemovedOnlyByItsOwnSerial)
{
    XRInputToISX& bridge = XRInputToISX::Get();
    Connect(m_Input, 1, "Pad");
    Update(0);
    TrelmXRInputDeviceDefinition* definition = m_Input->GetDevice(1);
    bridge.OnDeviceConnected(definition);
    EXPECT_EQ(1u, bridge.GetDevices().size()) << "the same id and serial";
    Serial("new", definition);
    bridge.OnDeviceConnected(definition);
    ASSERT_EQ(2u, bridge.GetDevices().size());
    bridge.OnDeviceDisconnected(definition);
    ASSERT_EQ(1u, bridge.GetDevices().size());
    EXPECT_STREQ("", bridge.GetDevices()[0]->serialNumber.c_str()) << "the new serial's device went";
    EXPECT_EQ(1u, Events(0x4452454D).size()) << "one DREM event";
    Serial("", definition);
    Interface().DeviceDisconnected(m_Input->GetHandle(), 1);
    Update(0);
    EXPECT_TRUE(bridge.GetDevices().empty());
}

TEST_F(XRInputToISXTests, StateEventsCarryTheStateBytesOnlyWhenTheyChanged)
{
    XRInputToISX::Get();
    float value = 0.5f;
    Connect(m_Input, 1, "Pad", 3, {{kBinary, "PrimaryButton"}, {kAxis1D, "Trigger"}});
    m_Provider.update[1] = [&](XRInputDeviceState* state, uint32_t) {
        Interface().SetBinaryValue(state, 0, 1);
        Interface().SetAxis1DValue(state, 1, value);
    };
    Update(0);
    Update(1);
    value = 0.25f;
    Update(1);
    const auto events = Events(0x53544154);
    ASSERT_EQ(2u, events.size()) << "the second update changed nothing";
    ASSERT_EQ(24u + 8u, events[1].size());
    uint32_t format;
    uint16_t device;
    float trigger;
    memcpy(&format, events[1].data() + 20, 4);
    memcpy(&device, events[1].data() + 6, 2);
    memcpy(&trigger, events[1].data() + 28, 4);
    EXPECT_EQ(0x58525330u, format);
    EXPECT_EQ(1, device);
    EXPECT_EQ(1, events[1][24]);
    EXPECT_EQ(0.25f, trigger);
}

TEST_F(XRInputToISXTests, DeviceCommands)
{
    XRInputToISX& bridge = XRInputToISX::Get();
    Connect(m_Input, 1, "Pad");
    Update(0);
    XRToISXDevice& device = *bridge.GetDevices()[0];
    uint8_t answer[4] = {0, 0, 0, 0};
    EXPECT_EQ(-1, device.DeviceCommand(0x51524942, answer, 4));
    EXPECT_EQ(0, answer[0]) << "nothing written";
    EXPECT_EQ(1, device.DeviceCommand(0x51524942, answer, 1));
    EXPECT_EQ(1, answer[0]);
    const int32_t before = State().m_EventCount;
    EXPECT_EQ(1, device.DeviceCommand(0x53594E43, nullptr, 0));
    EXPECT_EQ(before + 1, State().m_EventCount) << "SYNC queues the stored event";
    m_Provider.command = [](uint32_t command, uint64_t, void*, uint32_t size) { return command == 0x58524330 && size == 0 ? 0 : 1; };
    EXPECT_EQ(1, device.DeviceCommand(0x58524330, nullptr, 0));
    EXPECT_EQ(-1, device.DeviceCommand(0x58524331, nullptr, 0));
}

TEST_F(XRInputToISXTests, NothingIsRegisteredWithThePlayerSettingOff)
{
    s_BackendsEnabled = false;
    XRInputToISX& bridge = XRInputToISX::Get();
    Connect(m_Input, 1, "Pad", 3, {{kAxis1D, "Trigger"}});
    Update(0);
    Interface().DeviceDisconnected(m_Input->GetHandle(), 1);
    Update(0);
    EXPECT_TRUE(bridge.GetDevices().empty());
    EXPECT_TRUE(State().m_PendingRegistrations.empty());
    EXPECT_EQ(0, State().m_EventCount);
}
