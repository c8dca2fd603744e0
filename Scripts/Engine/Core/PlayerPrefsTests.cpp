// The script API's preferences through the engine's internal calls and the platform's store,
// kept in a scratch bundle's preference file.
#include "Scripts/Engine/Core/PlayerPrefs.h"

#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/Tarnix/String.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefsIPhone.h"
#include "Player/Export/ExportTestSupport.h"
#include "Player/Export/PlayerPrefs/PlayerPrefsExport.h"
#include "Runtime/Core/Callbacks/PreferencesCallbacks.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "TestSupport/Core/ScratchFolder.h"
#include "Scripts/Engine/Core/EngineObjectsTestScripts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
namespace TE = TrelmEngine;
using EngineObjectsTest::Text;
using EngineObjectsTest::Utf8;

bool RefuseWrite(const char*, const std::string&)
{
    return false;
}

std::vector<bool> s_DeleteAllCalls;
void RecordDeleteAll(bool deleted)
{
    s_DeleteAllCalls.push_back(deleted);
}

struct PlayerPrefsTests : ::testing::Test
{
    void SetUp() override
    {
        previous = GetPlatformHooks();
        PlatformHooks calls = previous;
        PlayerPrefsIPhone::Fill(calls.preferences);
        SetPlatformHooks(calls);
        setenv("TRELM_BUNDLE_PATH", (scratch / "Game.app").c_str(), 1);
        Restart();
    }
    void TearDown() override
    {
        NSUserDefaults::SetFileWriter(nullptr);
        NSUserDefaults::ResetStandardUserDefaults();
        unsetenv("TRELM_BUNDLE_PATH");
        SetPlatformHooks(previous);
    }
    // As a new player process: the store reads its file again.
    static void Restart() { NSUserDefaults::ResetStandardUserDefaults(); }
    std::string File() const { return scratch.Read("Game.app.preferences"); }

    ScratchFolder scratch;
    PlatformHooks previous;
};

TEST_F(PlayerPrefsTests, ValuesComeBackAfterARestartAndMissingKeysReadAsTheirDefaults)
{
    TE::PlayerPrefs::SetInt(Text("level"), 12);
    TE::PlayerPrefs::SetFloat(Text("volume"), 0.25f);
    TE::PlayerPrefs::SetString(Text("name"), Text("Ada"));
    TE::PlayerPrefs::SetString(Text("empty"), Text(""));
    Restart();
    EXPECT_EQ(12, TE::PlayerPrefs::GetInt(Text("level")));
    EXPECT_EQ(0.25f, TE::PlayerPrefs::GetFloat(Text("volume"), 1.0f));
    EXPECT_EQ("Ada", Utf8(TE::PlayerPrefs::GetString(Text("name"))));
    EXPECT_TRUE(TE::PlayerPrefs::HasKey(Text("empty")));
    EXPECT_EQ("", Utf8(TE::PlayerPrefs::GetString(Text("empty"), Text("default"))));

    EXPECT_EQ(0, TE::PlayerPrefs::GetInt(Text("missing")));
    EXPECT_EQ(-7, TE::PlayerPrefs::GetInt(Text("missing"), -7));
    EXPECT_EQ(0.0f, TE::PlayerPrefs::GetFloat(Text("missing")));
    EXPECT_EQ("", Utf8(TE::PlayerPrefs::GetString(Text("missing"))));
    EXPECT_EQ("", Utf8(TE::PlayerPrefs::GetString(Text("missing"), nullptr)));
    EXPECT_FALSE(TE::PlayerPrefs::HasKey(Text("missing")));
    TE::PlayerPrefs::DeleteKey(Text("level"));
    EXPECT_FALSE(TE::PlayerPrefs::HasKey(Text("level")));
    EXPECT_EQ(3, TE::PlayerPrefs::GetInt(Text("level"), 3));
}

// A read of another kind than was written gives the read's default.
TEST_F(PlayerPrefsTests, AValueReadAsAnotherKindGivesTheDefault)
{
    TE::PlayerPrefs::SetInt(Text("int"), 5);
    TE::PlayerPrefs::SetFloat(Text("float"), 1.5f);
    TE::PlayerPrefs::SetString(Text("text"), Text("12"));
    const struct { const char* key; int32_t asInt; float asFloat; const char* asText; } rows[] = {
        {"int", 5, -1.0f, "default"},
        {"float", -1, 1.5f, "default"},
        {"text", -1, -1.0f, "12"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(row.asInt, TE::PlayerPrefs::GetInt(Text(row.key), -1));
        EXPECT_EQ(row.asFloat, TE::PlayerPrefs::GetFloat(Text(row.key), -1.0f));
        EXPECT_EQ(row.asText, Utf8(TE::PlayerPrefs::GetString(Text(row.key), Text("default"))));
    }
    // An at-sign in a key is an underscore to the store.
    TE::PlayerPrefs::SetInt(Text("best@level"), 9);
    EXPECT_EQ(9, TE::PlayerPrefs::GetInt(Text("best_level")));
}

// DeleteAll tells its callbacks before and after, empties the store and writes it at once.
TEST_F(PlayerPrefsTests, DeleteAllEmptiesTheStoreAndWritesIt)
{
    TE::PlayerPrefs::SetInt(Text("a"), 1);
    TE::PlayerPrefs::SetString(Text("b"), Text("two"));
    s_DeleteAllCalls.clear();
    if (!GetPreferencesDeleteAllCallbacks().IsRegistered(&RecordDeleteAll))
        GetPreferencesDeleteAllCallbacks().Register(&RecordDeleteAll);
    TE::PlayerPrefs::DeleteAll();
    GetPreferencesDeleteAllCallbacks().Unregister(&RecordDeleteAll);
    EXPECT_EQ(std::vector<bool>({false, true}), s_DeleteAllCalls);
    EXPECT_FALSE(TE::PlayerPrefs::HasKey(Text("a")));
    EXPECT_FALSE(TE::PlayerPrefs::HasKey(Text("b")));
    EXPECT_EQ("trelm-user-defaults 2\nend 0\n", File());
}

// A store that cannot take the value: the setter raises and nothing is stored, neither in the
// running store nor in its file.
TEST_F(PlayerPrefsTests, ARefusedWriteRaisesAndStoresNothing)
{
    TE::PlayerPrefs::SetInt(Text("kept"), 1);
    NSUserDefaults::SetFileWriter(&RefuseWrite);
    const std::string refused = "TrelmEngine.PreferenceWriteException: Could not store the preference: the store refused the value";
    EXPECT_EQ(refused, ExportTest::RaisedBy([] { TE::PlayerPrefs::SetInt(Text("new"), 2); }));
    EXPECT_EQ(refused, ExportTest::RaisedBy([] { TE::PlayerPrefs::SetFloat(Text("kept"), 2.0f); }));
    EXPECT_EQ(refused, ExportTest::RaisedBy([] { TE::PlayerPrefs::SetString(Text("new"), Text("x")); }));
    EXPECT_FALSE(TE::PlayerPrefs::HasKey(Text("new")));
    EXPECT_EQ(1, TE::PlayerPrefs::GetInt(Text("kept")));
    NSUserDefaults::SetFileWriter(nullptr);
    // A text over the store's bound is refused without a write.
    const std::string huge(UserDefaultsFile::kMaxTextBytes + 1, 'x');
    EXPECT_EQ(refused, ExportTest::RaisedBy([&] { TE::PlayerPrefs::SetString(Text("huge"), Text(huge.c_str())); }));
    EXPECT_FALSE(TE::PlayerPrefs::HasKey(Text("huge")));
    EXPECT_EQ("trelm-user-defaults 2\ni kept 1\nend 1\n", File());
}
} // namespace

namespace
{
Tarnix::String* Units(std::u16string units)
{
    return Tarnix::String::NewUtf16(units.data(), int32_t(units.size()));
}
} // namespace

// Keys that differ only in an unpaired surrogate would meet as one stored key (each crosses to
// UTF-8 as U+FFFD): they are refused by every write and found by no read, so no key reads a
// value it was never given, and the key of U+FFFD itself is a key of its own.
TEST_F(PlayerPrefsTests, KeysWithAnUnpairedSurrogateAreRefused)
{
    const std::string refused = "TrelmEngine.PreferenceWriteException: Could not store the preference: the store refused the value";
    TE::PlayerPrefs::SetInt(Units(u"slot\uFFFD"), 5);
    for (const std::u16string& key : {std::u16string(u"slot") + char16_t(0xD800), std::u16string(u"slot") + char16_t(0xDC00),
                                       std::u16string(u"a") + char16_t(0xDC00) + char16_t(0xD800) + u"b"})
    {
        EXPECT_EQ(refused, ExportTest::RaisedBy([&] { TE::PlayerPrefs::SetInt(Units(key), 1); }));
        EXPECT_EQ(refused, ExportTest::RaisedBy([&] { TE::PlayerPrefs::SetFloat(Units(key), 1.0f); }));
        EXPECT_EQ(refused, ExportTest::RaisedBy([&] { TE::PlayerPrefs::SetString(Units(key), Text("x")); }));
        EXPECT_FALSE(TE::PlayerPrefs::HasKey(Units(key)));
        EXPECT_EQ(-1, TE::PlayerPrefs::GetInt(Units(key), -1));
        EXPECT_EQ(-1.0f, TE::PlayerPrefs::GetFloat(Units(key), -1.0f));
        EXPECT_EQ("d", Utf8(TE::PlayerPrefs::GetString(Units(key), Text("d"))));
        TE::PlayerPrefs::DeleteKey(Units(key));
    }
    EXPECT_EQ(5, TE::PlayerPrefs::GetInt(Units(u"slot\uFFFD"))) << "untouched by the refused keys";
    // A paired surrogate is a character like any other.
    TE::PlayerPrefs::SetInt(Units(u"slot\U0001F600"), 7);
    Restart();
    EXPECT_EQ(7, TE::PlayerPrefs::GetInt(Units(u"slot\U0001F600")));
    EXPECT_FALSE(TE::PlayerPrefs::HasKey(Units(std::u16string(u"slot") + char16_t(0xD83D))));
}
