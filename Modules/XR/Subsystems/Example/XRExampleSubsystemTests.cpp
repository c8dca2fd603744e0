/*
 * Checks the example kind through its three registered interfaces, as a plug-in would reach them.
 * One test compares the printed text and the error codes for each GUID; the other registers older
 * records, then calls the subsystem's stored provider directly to see what arrives at the
 * plug-in's functions. The Heard object serves as user data and records those calls.
 */
#include "Modules/XR/Subsystems/Example/XRExampleSubsystem.h"
#include "Modules/XR/Subsystems/XRKindTestFixture.h"
#include "Modules/XR/XRInterfaceGUIDs.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/PluginInterface/PluginInterface.h"
#include "TestSupport/Core/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    const XRExampleInterface& InterfaceOf(const XRInterfaceGUID& guid)
    {
        // One cast serves all three GUIDs because the legacy interface type is a typedef of the
        // current one.
        return *static_cast<const XRExampleInterface*>(GetPluginInterfaceRegistry()->LookUpInterfaceByHalves(guid.high, guid.low));
    }

    struct Heard
    {
        std::vector<int32_t> values;
        std::vector<int32_t> singles;
    };
    int32_t HearValues(void* userData, const int32_t* values)
    {
        Heard& heard = *static_cast<Heard*>(userData);
        // Reads two values only, as a function of the oldest form does.
        heard.values.assign(values, values + 2);
        // The two functions return different numbers, 7 and 8, so a result shows which one was
        // reached.
        return 7;
    }
    int32_t HearValue(void* userData, int32_t value)
    {
        static_cast<Heard*>(userData)->singles.push_back(value);
        return 8;
    }

    class XRExampleSubsystemTests : public XRKindTest::KindFixture
    {
    };
}

TEST_F(XRExampleSubsystemTests, EveryInterfacePrintsTheManifestNameAndTheValues)
{
    XRExampleSubsystem* example = Create<XRExampleSubsystem>("example");
    ASSERT_NE(nullptr, example);
    const XRExampleSubsystemDescriptor* descriptor = static_cast<const XRExampleSubsystemDescriptor*>(example->descriptor);
    EXPECT_TRUE(descriptor->stereoscopicBackbuffer);
    EXPECT_FALSE(descriptor->supportsEditorMode || descriptor->disableBackbufferMSAA || descriptor->usePBufferEGL);
    example->theBool = 1;
    example->theFloat = 0.5f;
    example->theString = "text";
    example->theDouble = 2.25;
    for (const XRInterfaceGUID& guid : {kXRExampleInterfaceGUID, kXRExampleMiddleInterfaceGUID, kXRExampleOldestInterfaceGUID})
    {
        const XRExampleInterface& entries = InterfaceOf(guid);
        // Made anew for each interface, so the comparison covers the output of that interface
        // alone.
        ConsoleCapture console;
        EXPECT_EQ(0, entries.PrintExample(example->GetHandle(), "hello"));
        // 0xA5 is 165: the expected text shows that the byte is printed as a number and not
        // reduced to 0 or 1.
        const uint8_t byte = 0xA5;
        EXPECT_EQ(0, entries.PrintBool(example->GetHandle(), &byte));
        EXPECT_EQ("[hello] name: Kinds\ntheBool:1\ntheFloat:0.500000\ntheString:text\ntheDouble:2.250000\n\nname: Kinds\ntheBool:165\n\n",
                  console.Text());
        EXPECT_EQ(2, entries.PrintExample(example->GetHandle(), nullptr));
        EXPECT_EQ(2, entries.PrintBool(example->GetHandle(), nullptr));
        EXPECT_EQ(2, entries.PrintExample(nullptr, "hello"));
        // In the legacy forms this null is refused before the record is copied.
        EXPECT_EQ(2, entries.RegisterExampleProvider(example->GetHandle(), nullptr));
    }
}

TEST_F(XRExampleSubsystemTests, LegacyProvidersAreReachedThroughForwardersWithTheirOwnUserData)
{
    XRExampleSubsystem* example = Create<XRExampleSubsystem>("example");
    ASSERT_NE(nullptr, example);
    Heard heard;
    const XRExampleProvider oldest = {&heard, &HearValues, &HearValue};
    // The record passes through the oldest and the middle registration, so two forwarders now
    // stand between the subsystem and HearValues.
    ASSERT_EQ(0, InterfaceOf(kXRExampleOldestInterfaceGUID).RegisterExampleProvider(example->GetHandle(), &oldest));
    // Called in the current form: three values, of which the oldest form sees two.
    const XRExampleProvider& current = example->GetProvider();
    // All three are needed although HearValues sees two, because the outer forwarder copies three
    // before the inner one cuts them down.
    const int32_t values[3] = {4, 5, 6};
    EXPECT_EQ(7, current.FunctionA(current.userData, values));
    EXPECT_EQ((std::vector<int32_t>{4, 5}), heard.values);
    EXPECT_EQ(8, current.FunctionB(current.userData, 9));
    EXPECT_EQ((std::vector<int32_t>{9}), heard.singles);

    // A null function is not forwarded: the forwarder registered before stays, with the new
    // record's user data, and answers as the default instead of calling the missing function.
    const XRExampleProvider middle = {&heard, nullptr, &HearValue};
    ASSERT_EQ(0, InterfaceOf(kXRExampleMiddleInterfaceGUID).RegisterExampleProvider(example->GetHandle(), &middle));
    // The three-value forwarder from the first registration now gets the copy of the middle
    // record, finds FunctionA null there and returns 0 instead of 7.
    EXPECT_EQ(0, example->GetProvider().FunctionA(example->GetProvider().userData, values));
    // Still the values of the first call, which proves that HearValues was not called again.
    EXPECT_EQ((std::vector<int32_t>{4, 5}), heard.values);
}
