/*
 * Checks the device queries against the host's own facts, and the version parser, font order,
 * advertising identifier and bundle lookup against fixed cases. The answers are cached in statics
 * shared by the whole process, so a test resets them before it relies on a fresh read, and one
 * that changes a source puts it back and resets again. The sources are steered from outside: the
 * language through the LANGUAGE variable, the identifier through an installed manager, the bundle
 * through a scratch folder.
 */
#include "PlatformDependent/iPhonePlayer/DeviceSettings.h"

#include "Platform/DeviceInfo/DeviceInfo.h"
#include "Platform/UIKit/UIDevice.h"
#include "PlatformDependent/iPhonePlayer/BundlePathScopeTestSupport.h"
#include "Runtime/Core/Containers/String.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>

namespace
{
    // Sets LANGUAGE for the scope (LANG then no longer counts), restoring it after.
    class LanguageScope
    {
    public:
        explicit LanguageScope(const char* language)
        {
            // The value is copied before setenv runs, because the pointer from getenv may not
            // survive a change of the environment.
            const char* previous = std::getenv("LANGUAGE");
            m_Had = previous != nullptr;
            m_Previous = previous != nullptr ? previous : "";
            setenv("LANGUAGE", language, 1);
            // Without this the next query would still answer for the language cached earlier.
            DeviceSettingsOverride::Reset();
        }
        ~LanguageScope()
        {
            // A variable that was not set is removed again, not left behind as an empty one; m_Had
            // tells the two apart.
            if (m_Had)
                setenv("LANGUAGE", m_Previous.c_str(), 1);
            else
                unsetenv("LANGUAGE");
            DeviceSettingsOverride::Reset();
        }

    private:
        bool m_Had;
        std::string m_Previous;
    };
}

TEST(DeviceSettingsTests, TheHostsNamesVersionsAndIdentifiers)
{
    DeviceSettingsOverride::Reset();
    // Zero-filled, with the last byte held back from gethostname, so the name is terminated even
    // if it was cut short.
    char host[256] = {};
    ASSERT_EQ(0, gethostname(host, sizeof(host) - 1));
    EXPECT_STREQ(host, TrelmGetDeviceName());
    EXPECT_STREQ("iOS", TrelmGetSystemName());
    EXPECT_STREQ("13.0", TrelmGetSystemVersion());
    EXPECT_STREQ(TrelmHostVendorIdentifier(), TrelmGetVendorIdentifier());
    EXPECT_STREQ(TrelmGetVendorIdentifier(), TrelmGetDeviceUniqueIdentifier());
    // Compares addresses, not contents: both calls must return the same stored copy.
    EXPECT_EQ(TrelmGetDeviceName(), TrelmGetDeviceName()) << "cached";
    EXPECT_EQ("iOS 13.0", std::string(IPhoneGetOperatingSystemString().c_str()));
    EXPECT_EQ(130000, IPhoneGetOSVersionNumber());
    EXPECT_EQ(IPhoneGetProcessorCount(), TrelmGetProcessorCount());
    EXPECT_FALSE(TrelmMainScreenHasP3Gamut());
    EXPECT_FALSE(IPhoneIsARKitLoaded());
    EXPECT_STREQ(TrelmHostProcessorArchName(), IPhoneGetProcessorArchName().c_str());
}

// "%d.%d.%d" read into major * 10000 + minor * 100 + patch.
TEST(DeviceSettingsTests, VersionTextsBecomeNumbers)
{
    const std::pair<const char*, int> cases[] = {
        { "12.4", 120400 }, { "11.0.3", 110003 }, { "13", 130000 }, { "13.1.2.9", 130102 }, { "14.x", 140000 }, { "", 0 },
        { "beta", 0 }, { "99999.0", 0 }, { "99999999999999999999", 0 }, { "-1.0", 0 }, { "9999.99.99", 99999999 },
    };
    for (const auto& [text, number] : cases)
        EXPECT_EQ(number, OSVersionNumberFromText(text)) << text;
    EXPECT_EQ(0, OSVersionNumberFromText(nullptr));
}

TEST(DeviceSettingsTests, TheFallbackListFollowsThePreferredLanguage)
{
    struct Case { const char* language; const char* first; };
    for (const Case& c : { Case{ "ko_KR.UTF-8", "Apple SD Gothic Neo" }, Case{ "zh-Hans", "Heiti TC" }, Case{ "en", "Hiragino Kaku Gothic ProN" },
                           Case{ "C", "Hiragino Kaku Gothic ProN" } })
    {
        // Lives for one pass of the loop, so each language starts from the restored environment
        // and an empty cache.
        LanguageScope scope(c.language);
        const char* const* list = TrelmGetCJKFontFallbackList();
        ASSERT_NE(nullptr, list);
        EXPECT_STREQ(c.first, list[0]) << c.language;
        EXPECT_EQ(nullptr, list[4]);
        for (int i = 0; i < 4; ++i)
            EXPECT_NE(nullptr, list[i]);
    }
    // The two scopes in this half nest and unwind in reverse: "none" first puts back the "zh" set
    // in between, then "korean" puts back what was there before the test.
    LanguageScope korean("ko_KR");
    EXPECT_STREQ("ko-KR", TrelmGetPreferredLanguage());
    const char* const* list = TrelmGetCJKFontFallbackList();
    // Changed without a Reset on purpose: the pointer to the Korean list must come back although
    // the source now says Chinese.
    setenv("LANGUAGE", "zh", 1);
    EXPECT_EQ(list, TrelmGetCJKFontFallbackList()) << "chosen on the first call";
    // "C" names no language, so the query has no answer. The loop above shows that the font list
    // then starts with the Japanese family.
    LanguageScope none("C");
    EXPECT_EQ(nullptr, TrelmGetPreferredLanguage());
}

namespace
{
    std::string s_CurrentAdvertisingIdentifier;
    // Hands out the string's own buffer, which the next assignment may overwrite or free. A text
    // that stays readable afterwards must therefore be a copy.
    const char* CurrentAdvertisingIdentifier() { return s_CurrentAdvertisingIdentifier.empty() ? nullptr : s_CurrentAdvertisingIdentifier.c_str(); }
    bool TrackingAllowed() { return true; }
}

TEST(DeviceSettingsTests, WithoutAdSupportTheRecordIsEmptyAndFalse)
{
    DeviceSettingsOverride::Reset();
    // Both outputs start with the opposite of what is expected, so the test fails if either is
    // left unwritten.
    core::string identifier = "stale";
    bool tracking = true;
    EXPECT_TRUE(IPhoneGetAdvertisingInfo(identifier, tracking));
    EXPECT_TRUE(identifier.empty());
    EXPECT_FALSE(tracking);
    EXPECT_EQ(nullptr, TrelmGetAdvertisingIdentifier());
}

// A changed identifier is a new text; the one an earlier caller holds stays readable
// (AddressSanitizer stops the test otherwise).
TEST(DeviceSettingsTests, AChangedAdvertisingIdentifierKeepsTheOldText)
{
    DeviceSettingsOverride::Reset();
    DeviceSettingsOverride::SetAdvertisingManager(&CurrentAdvertisingIdentifier, &TrackingAllowed);
    EXPECT_EQ(nullptr, TrelmGetAdvertisingIdentifier()) << "no identifier yet";
    // This identifier and the next have the same length, so the manager may well return the same
    // address for both; only a comparison of contents notices the change.
    s_CurrentAdvertisingIdentifier = "11111111-2222-4333-8444-555555555555";
    const char* first = TrelmGetAdvertisingIdentifier();
    // The same address is expected, which shows that asking again did not store another copy.
    EXPECT_EQ(first, TrelmGetAdvertisingIdentifier()) << "the same identifier is the same text";
    s_CurrentAdvertisingIdentifier = "AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE";
    const char* second = TrelmGetAdvertisingIdentifier();
    EXPECT_STREQ("AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE", second);
    EXPECT_STREQ("11111111-2222-4333-8444-555555555555", first);
    s_CurrentAdvertisingIdentifier.clear();
    EXPECT_EQ(second, TrelmGetAdvertisingIdentifier()) << "the manager lost it: the last one";
    core::string identifier;
    bool tracking = false;
    IPhoneGetAdvertisingInfo(identifier, tracking);
    EXPECT_STREQ(second, identifier.c_str());
    EXPECT_TRUE(tracking);
    // Reset does not remove the manager, so without this line it would still be answering in later
    // tests.
    DeviceSettingsOverride::SetAdvertisingManager(nullptr, nullptr);
    EXPECT_FALSE(TrelmIsAdvertisingTrackingEnabled());
    DeviceSettingsOverride::Reset();
}

// Makes the scratch folder the bundle path for the length of one test.
class FrameworkBundleTests : public FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        m_BundleScope = std::make_unique<BundlePathScope>(m_Scratch.Path());
    }
    void TearDown() override
    {
        // Undone in reverse order: the scope was built from the scratch folder's path, so it ends
        // before the base class cleans up.
        m_BundleScope.reset();
        FileSystemTest::TearDown();
    }

private:
    // Held by pointer so that it can begin in SetUp, after the base class is ready, and end in
    // TearDown rather than with the fixture object.
    std::unique_ptr<BundlePathScope> m_BundleScope;
};

TEST_F(FrameworkBundleTests, ABundleInTheFrameworksFolderIsFoundElseTheName)
{
    // "X" is asked for before and after its folder exists, which also shows that the lookup is not
    // cached.
    EXPECT_STREQ("X", IPhoneFrameworkBundlePath("X").c_str());
    m_Scratch.MakeFolder("Frameworks");
    m_Scratch.MakeFolder("Frameworks/X.bundle");
    EXPECT_EQ(m_Scratch / "Frameworks/X.bundle", std::string(IPhoneFrameworkBundlePath("X").c_str()));
    m_Scratch.Write("Frameworks/Y.bundle", "a file bundle");
    EXPECT_EQ(m_Scratch / "Frameworks/Y.bundle", std::string(IPhoneFrameworkBundlePath("Y").c_str()));
    EXPECT_STREQ("Z", IPhoneFrameworkBundlePath("Z").c_str());
    EXPECT_STREQ("", IPhoneFrameworkBundlePath(nullptr).c_str());
}
