// The preferences over the standard user defaults of a scratch bundle, with the defaults its
// settings bundle registers.
#include "PlatformDependent/iPhonePlayer/PlayerPrefsIPhone.h"

#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "PlatformDependent/iPhonePlayer/BundlePathScopeTestSupport.h"
#include "PlatformDependent/iPhonePlayer/SettingsBundleDefaults.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "TestSupport/Core/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>

namespace
{
    // Refers to the characters without copying them, so the text must outlive the result. The
    // tests also use it to make string values.
    PlatformText Key(const char* text)
    {
        return PlatformText{ text, std::strlen(text) };
    }

    // The receiver runs only for a stored text, so the fallback survives for a missing key or
    // another type. The call's own result is not looked at.
    std::string ReadString(const char* key, const char* fallback)
    {
        std::string text = fallback;
        // The lambda captures nothing and can therefore become a plain function pointer; the
        // string to fill travels as the context.
        PlatformGetPreferenceString(
            Key(key), [](void* context, PlatformText value) { static_cast<std::string*>(context)->assign(value.data, value.size); }, &text);
        return text;
    }

    std::string Specifier(const std::string& entries)
    {
        return "<dict>" + entries + "</dict>";
    }

    std::string Pane(const std::string& specifiers)
    {
        return "<plist version=\"1.0\"><dict><key>PreferenceSpecifiers</key><array>" + specifiers + "</array></dict></plist>";
    }

    // The file name goes without its extension: Child("A") leads to what WritePane("A", ...)
    // writes as A.plist.
    std::string Child(const char* file)
    {
        return Specifier(std::string("<key>Type</key><string>PSChildPaneSpecifier</string><key>File</key><string>") + file + "</string>");
    }

    // Runs each test with the preference calls of PlayerPrefsIPhone installed and a scratch
    // Game.app as the bundle. The store is dropped before and after, so no test reads another's
    // values.
    class PlayerPrefsIPhoneTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The full set of hooks is copied and only its preference part refilled, so the other
            // hooks go on working during the test.
            m_Previous = GetPlatformHooks();
            PlatformHooks calls = m_Previous;
            PlayerPrefsIPhone::Fill(calls.preferences);
            SetPlatformHooks(calls);
            NSUserDefaults::ResetStandardUserDefaults();
        }
        void TearDown() override
        {
            // TearDown runs before the members are destroyed, so the store goes while the scratch
            // bundle is still in place.
            NSUserDefaults::ResetStandardUserDefaults();
            SetPlatformHooks(m_Previous);
        }
        void WritePane(const char* name, const std::string& pane)
        {
            // mkdir makes one level at a time, so the parent comes first. Its result is ignored
            // because a second pane in the same test finds both folders there already.
            mkdir((m_Bundle.Path() + "/Game.app").c_str(), 0755);
            mkdir((m_Bundle.Path() + "/Game.app/Settings.bundle").c_str(), 0755);
            m_Bundle.Write(std::string("Game.app/Settings.bundle/") + name + ".plist", pane);
        }
        // As a new process: the store reads its file again and the bundle's defaults are
        // registered anew.
        void Restart()
        {
            // The reset must come first: defaults registered before it would go with the old
            // store.
            NSUserDefaults::ResetStandardUserDefaults();
            RegisterSettingsBundleDefaults();
        }

        ScratchFolder m_Bundle;
        // Takes its path from m_Bundle, which therefore has to be declared above it.
        BundlePathScope m_Scope{ m_Bundle.Path() + "/Game.app" };
        PlatformHooks m_Previous;
    };
}

TEST_F(PlayerPrefsIPhoneTests, ReadsFollowTheTypeCodes)
{
    // Written with an at-sign and read with an underscore. The -1 also checks that the sign
    // survives the 64-bit store.
    EXPECT_TRUE(PlatformSetPreferenceInt(Key("a@b"), -1));
    EXPECT_EQ(-1, PlatformGetPreferenceInt(Key("a_b"), 5)) << "one entry";
    // The entry holds the integer -1, so 2.5 is the default passed in, not a converted value.
    EXPECT_EQ(2.5f, PlatformGetPreferenceFloat(Key("a@b"), 2.5f));
    EXPECT_TRUE(PlatformSetPreferenceFloat(Key("f"), 1.5f));
    EXPECT_TRUE(PlatformSetPreferenceString(Key("s"), Key("10")));
    // The first pass reads what was just set, the second what came back from the file: 1.5 must
    // still be a real and "10" still a text, or the defaults 7 and 3 would not be answered.
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run == 0 ? "same run" : "after a restart");
        EXPECT_EQ(7, PlatformGetPreferenceInt(Key("f"), 7));
        EXPECT_EQ(1.5f, PlatformGetPreferenceFloat(Key("f"), 0.0f));
        EXPECT_EQ(3, PlatformGetPreferenceInt(Key("s"), 3)) << "a text is no number";
        EXPECT_EQ("10", ReadString("s", "d"));
        EXPECT_EQ("d", ReadString("f", "d"));
        // Has to precede Restart, so that the second pass finds the values in the file.
        EXPECT_TRUE(PlatformSyncPreferences());
        Restart();
    }
}

TEST_F(PlayerPrefsIPhoneTests, SettingsBundleDefaultsAreTheLayerBelow)
{
    // The two child panes name files that do not exist here, and "nodefault" has no value to
    // register. "after" stands last to show that the walk goes on past them all.
    WritePane("Root", Pane(Specifier("<key>Type</key><string>PSToggleSwitchSpecifier</string><key>Key</key><string>sound</string>"
                                     "<key>DefaultValue</key><true/>") +
                           Specifier("<key>Key</key><string>big</string><key>DefaultValue</key><integer>8589934597</integer>") +
                           Specifier("<key>Key</key><string>name</string><key>DefaultValue</key><string>Ada</string>") +
                           Specifier("<key>Key</key><string>list</string><key>DefaultValue</key><array/>") +
                           Specifier("<key>Key</key><string>nodefault</string>") + Child("Missing") + Child("../Root") +
                           Specifier("<key>Key</key><string>after</string><key>DefaultValue</key><integer>4</integer>")));
    Restart();
    // The plist's true reads as the integer 1. It is neither text nor real, so the next string and
    // float reads give their fallbacks.
    EXPECT_EQ(1, PlatformGetPreferenceInt(Key("sound"), 0));
    EXPECT_TRUE(PlatformHasPreference(Key("sound")));
    EXPECT_EQ("dflt", ReadString("sound", "dflt"));
    EXPECT_EQ(9.0f, PlatformGetPreferenceFloat(Key("sound"), 9.0f));
    EXPECT_EQ(5, PlatformGetPreferenceInt(Key("big"), 0)) << "2^33 + 5: the low 32 bits";
    EXPECT_EQ("Ada", ReadString("name", ""));
    // An array is registered like any other value: the key exists, yet no number can be read from
    // it.
    EXPECT_TRUE(PlatformHasPreference(Key("list")));
    EXPECT_EQ(6, PlatformGetPreferenceInt(Key("list"), 6));
    EXPECT_FALSE(PlatformHasPreference(Key("nodefault")));
    EXPECT_EQ(4, PlatformGetPreferenceInt(Key("after"), 0)) << "a missing child pane is skipped";

    PlatformSetPreferenceInt(Key("sound"), 0);
    // A stored 0 counts as a value: it hides the registered 1, and the default 7 is not used.
    EXPECT_EQ(0, PlatformGetPreferenceInt(Key("sound"), 7));
    PlatformDeletePreference(Key("sound"));
    EXPECT_EQ(1, PlatformGetPreferenceInt(Key("sound"), 7)) << "the default again";
    PlatformSetPreferenceInt(Key("sound"), 0);
    PlatformSetPreferenceString(Key("own"), Key("x"));
    // "sound" has a registered value below the application's and falls back to 1; "own" has none
    // and disappears.
    PlatformDeleteAllPreferences();
    EXPECT_EQ(1, PlatformGetPreferenceInt(Key("sound"), 7));
    EXPECT_TRUE(PlatformHasPreference(Key("sound")));
    EXPECT_FALSE(PlatformHasPreference(Key("own")));
    EXPECT_TRUE(PlatformSyncPreferences());
    EXPECT_EQ("trelm-user-defaults 2\nend 0\n", m_Bundle.Read("Game.app.preferences")) << "registered defaults are never written out";
}

// Panes that lead back to a pane on the way are read once; a later key overrides an earlier one.
// Each pane names its way back twice: without the guard the walk would branch 2^32 times.
TEST_F(PlayerPrefsIPhoneTests, PanesInACircleAreReadOnce)
{
    // The walk takes a child pane where it stands in the list: k is 1 from Root, then 3 from A,
    // and B adds b = 4 before Root goes on to root = 2. That leaves three keys.
    WritePane("Root", Pane(Specifier("<key>Key</key><string>k</string><key>DefaultValue</key><integer>1</integer>") + Child("A") + Child("A") +
                           Specifier("<key>Key</key><string>root</string><key>DefaultValue</key><integer>2</integer>")));
    WritePane("A", Pane(Child("Root") + Child("Root") + Child("A") + Specifier("<key>Key</key><string>k</string><key>DefaultValue</key><integer>3</integer>") +
                        Child("B")));
    WritePane("B", Pane(Child("A") + Child("A") + Specifier("<key>Key</key><string>b</string><key>DefaultValue</key><integer>4</integer>")));
    // The caller owns the dictionary and releases it at the end.
    NSDictionary* defaults = CollectSettingsBundleDefaults();
    ASSERT_NE(nullptr, defaults);
    EXPECT_EQ(3u, defaults->count());
    const std::pair<const char*, long long> expected[] = { { "k", 3 }, { "b", 4 }, { "root", 2 } };
    for (const auto& [key, value] : expected)
    {
        // The cast gives null both for a missing key and for a value that is no number, so one
        // check covers both.
        const NSNumber* number = dynamic_cast<const NSNumber*>(defaults->objectForKey(key));
        ASSERT_NE(nullptr, number) << key;
        EXPECT_EQ(value, number->longLongValue()) << key;
    }
    defaults->release();
}

// Each case answers null, not an empty dictionary, so there is nothing to release: no settings
// bundle, a specifier without key and default, and a property list whose root is an array.
TEST_F(PlayerPrefsIPhoneTests, ABundleWithoutDefaultsRegistersNothing)
{
    EXPECT_EQ(nullptr, CollectSettingsBundleDefaults()) << "no settings bundle";
    WritePane("Root", Pane(Specifier("<key>Type</key><string>PSGroupSpecifier</string>")));
    EXPECT_EQ(nullptr, CollectSettingsBundleDefaults());
    WritePane("Root", "<plist><array/></plist>");
    EXPECT_EQ(nullptr, CollectSettingsBundleDefaults());
}

// A chain of panes deeper than 32 is read to depth 32 and no further.
TEST_F(PlayerPrefsIPhoneTests, PanesStopAtADepthOf32)
{
    // Pane 0 is Root with key k0 and leads to P1, which holds k1 and leads to P2, and so on to
    // P39. The P40 named last is not written, but the walk ends well before it.
    for (int pane = 0; pane < 40; ++pane)
    {
        const std::string key = "k" + std::to_string(pane);
        const std::string next = "P" + std::to_string(pane + 1);
        // The temporary string behind c_str() lives until the full call ends, so WritePane can
        // still read the name.
        WritePane(pane == 0 ? "Root" : ("P" + std::to_string(pane)).c_str(),
                  Pane(Specifier("<key>Key</key><string>" + key + "</string><key>DefaultValue</key><integer>1</integer>") + Child(next.c_str())));
    }
    NSDictionary* defaults = CollectSettingsBundleDefaults();
    ASSERT_NE(nullptr, defaults);
    // Root counts as the first level, so 32 levels give k0 to k31.
    EXPECT_EQ(32u, defaults->count());
    EXPECT_NE(nullptr, defaults->objectForKey("k31"));
    EXPECT_EQ(nullptr, defaults->objectForKey("k32"));
    defaults->release();
}
