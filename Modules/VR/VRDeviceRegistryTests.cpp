/*
 * Exercises the device registry through the plug-in function table and reads the results back
 * through the registry's own functions. The fixture installs build settings that choose two device
 * names, since a registration is dropped without them, and clears the process-wide registry after
 * each test. The later tests load the VR module to look the table up by its GUID, and put a fake
 * device in place to see that the table's device entries reach it.
 */
#include "Modules/VR/VRDeviceRegistry.h"

#include "Modules/VR/VRModule.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/PluginInterface/PluginInterface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
    class VRDeviceRegistryTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Build = CreateObjectFromCode<BuildSettings>();
            m_Build->enabledVRDevices.push_back(core::string("cardboard"));
            m_Build->enabledVRDevices.push_back(core::string("FakeHMD"));
            SetManagerBySlot(ManagerContext::kBuildSettings, m_Build);
        }
        void TearDown() override
        {
            ClearVRDeviceDefinitions();
            // The slot is emptied before the object is destroyed, so no lookup can return
            // destroyed build settings.
            SetManagerBySlot(ManagerContext::kBuildSettings, nullptr);
            Object::DestroyObject(m_Build);
        }

        static VRDeviceDefinition Definition(const char* name, uint32_t kinds = 0)
        {
            VRDeviceDefinition definition;
            memset(&definition, 0, sizeof(definition));
            // strncpy adds no terminator when the name fills the array; a shorter name ends in
            // zeros.
            strncpy(definition.deviceName, name, sizeof(definition.deviceName));
            definition.subsystemKinds = kinds;
            return definition;
        }

        // What a plug-in calls.
        const VRPluginInterface& api = GetVRPluginInterface();
        BuildSettings* m_Build = nullptr;
    };
}

TEST_F(VRDeviceRegistryTests, OnlyDevicesTheBuildChoseAreKeptAndFoundWhateverTheCase)
{
    const VRDeviceDefinition cardboard = Definition("Cardboard");
    api.RegisterVRDeviceDefinition(&cardboard);
    const VRDeviceDefinition other = Definition("Oculus");
    api.RegisterVRDeviceDefinition(&other);
    api.RegisterVRDeviceDefinition(nullptr);
    // Three calls leave one record: "Oculus" is not in the build's list and the null definition is
    // ignored.
    ASSERT_EQ(1u, GetVRDeviceDefinitionCount());
    // Equal pointers show that both spellings reach the same record, not two records that look
    // alike.
    EXPECT_EQ(FindVRDeviceDefinition("cardboard"), FindVRDeviceDefinition("CARDBOARD"));
    ASSERT_NE(nullptr, FindVRDeviceDefinition("cardboard"));
    EXPECT_STREQ("Cardboard", FindVRDeviceDefinition("cardboard")->deviceName) << "kept by value as registered";
    EXPECT_EQ(nullptr, FindVRDeviceDefinition("Oculus"));
    EXPECT_EQ(nullptr, FindVRDeviceDefinition("cardboar"));
    EXPECT_EQ(nullptr, FindVRDeviceDefinition(nullptr));

    // FakeHMD is on the build's list, so only the missing settings can refuse it; the record
    // registered earlier stays.
    SetManagerBySlot(ManagerContext::kBuildSettings, nullptr);
    const VRDeviceDefinition fake = Definition("FakeHMD");
    api.RegisterVRDeviceDefinition(&fake);
    EXPECT_EQ(1u, GetVRDeviceDefinitionCount()) << "without build settings no device is chosen";
}

TEST_F(VRDeviceRegistryTests, ASecondRegistrationReplacesTheFirstAtTheEnd)
{
    const VRDeviceDefinition first = Definition("cardboard", 1);
    const VRDeviceDefinition fake = Definition("FakeHMD");
    const VRDeviceDefinition second = Definition("CardBoard", 2);
    api.RegisterVRDeviceDefinition(&first);
    api.RegisterVRDeviceDefinition(&fake);
    api.RegisterVRDeviceDefinition(&second);
    ASSERT_EQ(2u, GetVRDeviceDefinitionCount());
    // The order goes from cardboard, FakeHMD to FakeHMD, CardBoard: the replaced record leaves its
    // place and the new one is appended.
    EXPECT_STREQ("FakeHMD", GetVRDeviceDefinition(0).deviceName);
    // Kinds of 2 show that the new contents were stored, not the first record moved to the end.
    EXPECT_EQ(2u, GetVRDeviceDefinition(1).subsystemKinds);
    EXPECT_EQ(&GetVRDeviceDefinition(1), FindVRDeviceDefinition("cardboard"));
}

TEST_F(VRDeviceRegistryTests, ANameFillingAll64BytesIsReadWithinThem)
{
    // The 64-letter name must be on the build's list too, or the registration would be refused
    // before the name's bounds matter.
    m_Build->enabledVRDevices.push_back(core::string(std::string(64, 'n').c_str()));
    VRDeviceDefinition full = Definition("");
    memset(full.deviceName, 'n', sizeof(full.deviceName));
    full.deviceAlias[0] = 'x'; // right after the name: must not be read as part of it
    api.RegisterVRDeviceDefinition(&full);
    ASSERT_EQ(1u, GetVRDeviceDefinitionCount());
    // All 64 bytes match in the other case, while one letter more fails on the length alone.
    EXPECT_NE(nullptr, FindVRDeviceDefinition(std::string(64, 'N').c_str()));
    EXPECT_EQ(nullptr, FindVRDeviceDefinition(std::string(65, 'n').c_str()));
}

TEST_F(VRDeviceRegistryTests, TheLoadedModulePublishesTheInterfaceAndItsDeviceEntriesNeedADevice)
{
    LoadVRModule();
    const auto* published = static_cast<const VRPluginInterface*>(
        GetPluginInterfaceRegistry()->LookUpInterfaceByHalves(kVRPluginInterfaceGUIDHigh, kVRPluginInterfaceGUIDLow));
    // The looked-up address is the table itself, not a copy, so plug-ins and the tests call
    // through the same object.
    EXPECT_EQ(&api, published);
    api.RequestEyeTextureRecreate();
    // A mask of 0 asks for nothing and a present device would answer true, so false here comes
    // from the missing device.
    EXPECT_FALSE(api.AreSubsystemKindsCreated(0)) << "no device loaded";
    UnloadVRModule();
}

namespace
{
    class KindsDevice final : public IVRDevice
    {
    public:
        void RequestEyeTextureRecreate() override { ++recreateRequests; }
        // Claims the kinds 0x2 and 0x4. A mask of 0x3 leaves 0x1 after the masking and fails; 0x6
        // and 0 leave nothing and pass.
        bool HasSubsystemKinds(uint32_t mask) const override { return (mask & ~0x6u) == 0; }
        int recreateRequests = 0;
    };
}

TEST_F(VRDeviceRegistryTests, TheDeviceEntriesAskTheCurrentDevice)
{
    KindsDevice device;
    SetIVRDevice(&device);
    api.RequestEyeTextureRecreate();
    EXPECT_EQ(1, device.recreateRequests);
    EXPECT_TRUE(api.AreSubsystemKindsCreated(0x2));
    EXPECT_TRUE(api.AreSubsystemKindsCreated(0x6));
    EXPECT_TRUE(api.AreSubsystemKindsCreated(0));
    EXPECT_FALSE(api.AreSubsystemKindsCreated(0x3)) << "every bit of the mask";
    // The device lives on this test's stack, so the global pointer must be emptied before it goes
    // out of scope.
    SetIVRDevice(nullptr);
}
