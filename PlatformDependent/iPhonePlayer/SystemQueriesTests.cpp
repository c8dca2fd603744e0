#include "PlatformDependent/iPhonePlayer/SystemQueries.h"

#include "Platform/DeviceInfo/DeviceGeneration.h"
#include "Platform/Foundation/FoundationValues.h"
#include "Platform/UIKit/UIApplication.h"
#include "PlatformDependent/iPhonePlayer/BundlePathScopeTestSupport.h"
#include "TestSupport/Core/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>

TEST(SystemQueriesTests, LanguageTagsGiveTheEnginesNumbers)
{
    const std::pair<const char*, int> cases[] = {
        { "zh-Hans", 40 }, { "zh-Hans-CN", 40 }, { "zh-Hant", 41 }, { "zh-HK", 41 }, { "zh-TW", 41 }, { "zh", 6 }, { "zh-CN", 6 },
        { "pt-BR", 28 }, { "en-GB", 10 }, { "hr", 31 }, { "sr", 31 }, { "iw", 17 }, { "in", 20 }, { "nb", 26 }, { "vi", 39 },
        { "af", 0 }, { "xx", 42 }, { "e", 42 }, { "", 42 },
    };
    for (const auto& [tag, number] : cases)
        EXPECT_EQ(number, LanguageNumberForTag(tag)) << tag;
    EXPECT_EQ(42, LanguageNumberForTag(nullptr));
}

namespace
{
    class SystemQueriesBundleTests : public ::testing::Test
    {
    protected:
        ScratchFolder m_Bundle;
        BundlePathScope m_Scope{ m_Bundle.Path() };
    };

    std::string Fixture(const char* name)
    {
        std::ifstream file(std::string(TRELM_GLUE_TEST_DATA) + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    const char* Text(NSObject* object)
    {
        NSString* text = dynamic_cast<NSString*>(object);
        return text != nullptr ? text->UTF8String() : "(not a string)";
    }
}

TEST_F(SystemQueriesBundleTests, NoProfileGivesNil)
{
    EXPECT_EQ(nullptr, TrelmGetProvisioningProfile());
}

// A profile is a signed envelope: the bytes before "<plist" and after "</plist>" are not the
// list's, and are no text.
TEST_F(SystemQueriesBundleTests, TheProfilesListIsReadFromInsideItsEnvelope)
{
    const std::string profile = Fixture("Provisioning/embedded.mobileprovision");
    ASSERT_NE(std::string::npos, profile.find("<plist"));
    m_Bundle.Write("embedded.mobileprovision", profile);
    NSDictionary* dictionary = TrelmGetProvisioningProfile();
    ASSERT_NE(nullptr, dictionary);
    EXPECT_STREQ("Capsule Drop", Text(dictionary->objectForKey("AppIDName")));
    EXPECT_STREQ("Caf\xe9 Development", Text(dictionary->objectForKey("Name"))) << "ISO Latin 1 bytes kept as they are";
    NSDictionary* entitlements = dynamic_cast<NSDictionary*>(dictionary->objectForKey("Entitlements"));
    ASSERT_NE(nullptr, entitlements);
    NSNumber* debuggable = dynamic_cast<NSNumber*>(entitlements->objectForKey("get-task-allow"));
    ASSERT_NE(nullptr, debuggable);
    EXPECT_TRUE(debuggable->boolValue());
    NSArray* devices = dynamic_cast<NSArray*>(dictionary->objectForKey("ProvisionedDevices"));
    ASSERT_NE(nullptr, devices);
    EXPECT_EQ(1u, devices->count());
    EXPECT_EQ(365, dynamic_cast<NSNumber*>(dictionary->objectForKey("TimeToLive"))->longLongValue());
    dictionary->release();
}

TEST_F(SystemQueriesBundleTests, AProfileWithoutACompleteDictionaryGivesNil)
{
    const std::string profile = Fixture("Provisioning/embedded.mobileprovision");
    const size_t end = profile.find("</plist>");
    ASSERT_NE(std::string::npos, end);
    const std::string cases[] = {
        profile.substr(0, end),                             // "<plist" but no end
        profile.substr(end),                                // an end but no start
        "junk<plist><array/></plist>junk",                  // a list that is no dictionary
        "<plist><dict><key>a</key></dict></plist>",         // a damaged list
        "</plist><plist><dict/>",                           // the end before the start
        std::string("\0\0<plist>", 9),
    };
    for (const std::string& bytes : cases)
    {
        m_Bundle.Write("embedded.mobileprovision", bytes);
        EXPECT_EQ(nullptr, TrelmGetProvisioningProfile()) << bytes.substr(0, 40);
    }
    NSDictionary* found = ProvisioningProfileFromBytes("x<plist><dict/></plist>y", 24);
    ASSERT_NE(nullptr, found);
    found->release();
    EXPECT_EQ(nullptr, ProvisioningProfileFromBytes(nullptr, 5));
}

TEST_F(SystemQueriesBundleTests, TheLaunchStoryboardComesFromInfoPlist)
{
    EXPECT_EQ(nullptr, TrelmGetLaunchStoryboardName());
    SystemQueriesOverride::Reset();
    m_Bundle.Write("Info.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleName</key><string>Game</string>"
                                 "<key>UILaunchStoryboardName</key><string>LaunchScreen-iPhone</string></dict></plist>");
    EXPECT_STREQ("LaunchScreen-iPhone", TrelmGetLaunchStoryboardName());
    m_Bundle.Write("Info.plist", "<plist><dict><key>UILaunchStoryboardName</key><string>Other</string></dict></plist>");
    EXPECT_STREQ("LaunchScreen-iPhone", TrelmGetLaunchStoryboardName()) << "cached";
    SystemQueriesOverride::Reset();
    m_Bundle.Write("Info.plist", "<plist><dict><key>UILaunchStoryboardName</key><integer>3</integer></dict></plist>");
    EXPECT_EQ(nullptr, TrelmGetLaunchStoryboardName());
}

TEST(SystemQueriesTests, PhonesAndTheIdleTimer)
{
    ASSERT_TRUE(DeviceInfoHost::SetMachineName("iPad6,7"));
    SystemQueriesOverride::Reset();
    EXPECT_FALSE(TrelmIsPhoneDevice());
    DeviceInfoHost::ResetMachineName();
    SystemQueriesOverride::Reset();
    EXPECT_TRUE(TrelmIsPhoneDevice()) << TrelmGetDeviceModel();

    EXPECT_TRUE(IPhoneIsSleepAllowed());
    IPhoneSetSleepAllowed(false);
    EXPECT_FALSE(IPhoneIsSleepAllowed());
    EXPECT_TRUE(UIApplication::sharedApplication()->isIdleTimerDisabled());
    IPhoneSetSleepAllowed(true);
    EXPECT_TRUE(IPhoneIsSleepAllowed());
}
