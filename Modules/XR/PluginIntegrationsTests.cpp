/*
 * Runs the integration calls against fake classes registered by name, first with none present and
 * then with three. Each fake method appends a line to s_Sent, so one comparison at the end proves
 * what was sent, in which order, and that nothing else was. The first test needs these class names
 * to be unregistered, which is why the second removes what it adds.
 */
#include "Modules/XR/PluginIntegrations.h"

#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSClass.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    std::vector<std::string> s_Sent;

    // The integration fills the first entry of the table with a value of its own and answers yes.
    NSObject* LoadPluginWithName(NSObject* table, NSObject* name)
    {
        // Both arguments arrive as NSValue objects around raw pointers, and the casts rely on
        // that.
        void** entries = static_cast<void**>(static_cast<NSValue*>(table)->pointerValue());
        // The address of s_Sent serves as a recognisable value that isn't null.
        entries[0] = &s_Sent;
        s_Sent.push_back(std::string("load ") + static_cast<const char*>(static_cast<NSValue*>(name)->pointerValue()));
        // The caller doesn't release the answer, so it is handed to the pool the caller has open.
        return NSNumber::numberWithBool(true)->autorelease();
    }
    // Every method function has two parameters; the count in the method table says how many are in
    // use, here one.
    NSObject* EnableStatus(NSObject* flag, NSObject*)
    {
        s_Sent.push_back(std::string("enabled ") + (static_cast<NSNumber*>(flag)->boolValue() ? "yes" : "no"));
        return nullptr;
    }
    NSObject* LoadPlugin(NSObject*, NSObject*)
    {
        s_Sent.push_back("loadPlugin");
        return nullptr;
    }

    const NSClassMethod kCardboardMethods[] = {
        {"loadPlugin:withName:", 2, &LoadPluginWithName},
        {"onVRChangedEnableStatus:", 1, &EnableStatus},
    };
    // The last number is the length of the method array and must follow it when a method is added.
    const NSClassRecord kCardboard = {"TrelmGoogleVRCardboardIntegration", kCardboardMethods, 2};
    const NSClassMethod kStaticMethods[] = {{"loadPlugin", 0, &LoadPlugin}};
    const NSClassRecord kStaticPlugin = {"FakeStaticPlugin", kStaticMethods, 1};
    // A Vuforia class without the selector the loader sends.
    const NSClassRecord kVuforiaWithoutSelector = {"TrelmVuforiaVRIntegration", kStaticMethods, 1};
}

TEST(PluginIntegrationsTests, WithoutClassesEveryCallAnswersNoAndLogsNothing)
{
    TestLogCapture log;
    void* table[2] = {nullptr, nullptr};
    EXPECT_FALSE(LoadStaticPluginClass("FakeStaticPlugin"));
    EXPECT_FALSE(LoadStaticPluginClass(nullptr));
    // With no class registered, this call and the next go on to the bundle, so the test needs a
    // Frameworks folder without libgvr.so and libVuforiaWrapper.so.
    EXPECT_FALSE(LoadCardboardPlugin(table, "gvr"));
    EXPECT_FALSE(LoadVuforiaPlugin(table, "VuforiaWrapper"));
    NotifyCardboardEnabled(true);
    SetCardboardTransitionView(true);
    EXPECT_EQ(nullptr, table[0]);
    EXPECT_EQ(0u, log.Count());
}

TEST(PluginIntegrationsTests, RegisteredClassesAreSentTheirSelectorsOnly)
{
    // The list outlives a test, so a repeated run would otherwise start with old entries.
    s_Sent.clear();
    NSRegisterClass(&kCardboard);
    NSRegisterClass(&kStaticPlugin);
    NSRegisterClass(&kVuforiaWithoutSelector);
    void* table[2] = {nullptr, nullptr};
    EXPECT_TRUE(LoadCardboardPlugin(table, "gvr"));
    EXPECT_EQ(&s_Sent, table[0]) << "the integration filled the table";
    NotifyCardboardEnabled(false);
    SetCardboardTransitionView(true); // the class has no such selector: nothing is sent
    EXPECT_TRUE(LoadStaticPluginClass("FakeStaticPlugin"));
    EXPECT_FALSE(LoadVuforiaPlugin(table, "VuforiaWrapper")) << "a class without the selector is as missing";
    // Five calls leave three entries: the transition view and Vuforia calls found no matching
    // selector.
    EXPECT_EQ((std::vector<std::string>{"load gvr", "enabled no", "loadPlugin"}), s_Sent);
    NSUnregisterClass(&kCardboard);
    NSUnregisterClass(&kStaticPlugin);
    NSUnregisterClass(&kVuforiaWithoutSelector);
    EXPECT_EQ(nullptr, NSClassFromString("TrelmGoogleVRCardboardIntegration"));
}
