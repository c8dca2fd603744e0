/*
 * Checks tracing the way a plug-in reaches it, by calling through the record looked up in the
 * plug-in interface registry, with the console captured to compare level and text.
 */
#include "Modules/XR/Tracing/XRTrace.h"

#include "Modules/XR/XRInterfaceGUIDs.h"
#include "Runtime/PluginInterface/PluginInterface.h"
#include "TestSupport/Core/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    // What a plug-in sees: the record in the registry.
    const XRTraceInterface* PublishedTrace()
    {
        XRTrace::RegisterInterface();
        return static_cast<const XRTraceInterface*>(
            GetPluginInterfaceRegistry()->LookUpInterfaceByHalves(kXRTraceInterfaceGUID.high, kXRTraceInterfaceGUID.low));
    }
}

TEST(XRTraceTests, LinesArePrintedBehindThePrefixAtTheGivenLevel)
{
    const XRTraceInterface* trace = PublishedTrace();
    ASSERT_NE(nullptr, trace);
    ConsoleCapture console;
    // "%%" becomes "%" in the one formatting pass; the result is then printed as an argument of
    // "%s", so a percent sign in it is not read as a format again.
    trace->Trace(3, "plain %% text\n");
    trace->Trace(0, "device %s at %d Hz\n", "FakeHMD", 90);
    ASSERT_EQ(2u, console.Lines().size());
    EXPECT_EQ(3, console.Lines()[0].consoleType);
    EXPECT_EQ("[XR] plain % text\n", console.Lines()[0].text);
    EXPECT_EQ(0, console.Lines()[1].consoleType);
    EXPECT_EQ("[XR] device FakeHMD at 90 Hz\n", console.Lines()[1].text);
}

TEST(XRTraceTests, ALongMessageIsCutTo1023Characters)
{
    const XRTraceInterface* trace = PublishedTrace();
    ASSERT_NE(nullptr, trace);
    ConsoleCapture console;
    // 2,000 characters in all: the letter changes exactly at the limit, so a single "b" in the
    // output would show a cut made too late.
    const std::string message = std::string(1023, 'a') + std::string(977, 'b');
    trace->Trace(5, "%s", message.c_str());
    ASSERT_EQ(1u, console.Lines().size());
    EXPECT_EQ("[XR] " + std::string(1023, 'a'), console.Lines()[0].text);
}

TEST(XRTraceTests, ASecondTraceObjectKeepsTheFirstRecord)
{
    const XRTraceInterface* first = PublishedTrace();
    XRTrace::Destroy();
    // The record is a function static, not a member, so its address outlives the destroyed object
    // and the new object offers the same one.
    EXPECT_EQ(first, PublishedTrace());
    XRTrace::Destroy();
}
