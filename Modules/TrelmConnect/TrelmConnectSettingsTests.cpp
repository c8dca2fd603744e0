// The connected-service settings: defaults and reset, the stored form (round trip, records
// missing, converted fields), the manager slot, the start-mode rule, and the cloud user id of
// an earlier run's values file.
#include "Modules/TrelmConnect/TrelmConnectSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "TestSupport/Core/ScratchFolder.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace
{
// What data written before the records existed holds: the top-level fields only.
struct TopLevelOnlyRecord
{
    // Both flags are true here because the settings default to false, so a field the reader
    // skipped would show up in the test.
    bool enabled = true;
    bool testMode = true;
    core::string eventOldUrl = "http://127.0.0.1/old";
    core::string eventUrl = "http://127.0.0.1/events";
    core::string configUrl = "http://127.0.0.1/config";
    int32_t testInitMode = 2;

    // Writes the six top-level fields and none of the four records, so a reader of this data meets
    // settings whose records are absent.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Transfer(testMode, "m_TestMode");
        // Pads after the two one-byte bools, so the address that follows starts at an aligned
        // position.
        transfer.Align();
        transfer.Transfer(eventOldUrl, "m_EventOldUrl");
        transfer.Transfer(eventUrl, "m_EventUrl");
        transfer.Transfer(configUrl, "m_ConfigUrl");
        transfer.Transfer(testInitMode, "m_TestInitMode");
        transfer.Align();
    }
};

// The crash record with its buffer size stored as a signed "int".
struct SignedBufferCrashRecord
{
    core::string eventUrl = "http://127.0.0.1/crash";
    bool enabled = true;
    // Signed here, while the live field is read back as unsigned. 33 differs from the default of
    // 10, so a dropped value can't pass for a converted one.
    int32_t logBufferSize = 33;

    // Gives the stored record the live record's type name, so the difference under test is the
    // type of the buffer size and not that of the whole record.
    static const char* GetTypeString() { return "CrashReportingSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(eventUrl, "m_EventUrl");
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Align();
        transfer.Transfer(logBufferSize, "m_LogBufferSize");
        transfer.Align();
    }
};

// Settings data holding the crash record alone: the top-level fields and the other three records
// are all absent from what it stores.
struct ConvertedCrashRecord
{
    SignedBufferCrashRecord crash;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        // The reader pairs stored and live data by this name, so it has to equal the name the
        // settings use for their crash record.
        transfer.Transfer(crash, "CrashReportingSettings");
    }
};

// Owns every settings object a test makes and clears the manager slot after each test. The slot is
// shared by the whole process, so a pointer left in it would reach the next test.
class TrelmConnectSettingsTests : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The slot is emptied before the objects go, so the global getters can't hand out a
        // destroyed one. The slot test also relies on this, as it expects null at its start.
        SetManagerBySlot(ManagerContext::kTrelmConnectSettings, nullptr);
        for (TrelmConnectSettings* made : m_Made)
            Object::DestroyObject(made);
    }

    // The fixture keeps ownership: callers use the pointer until TearDown and must not destroy it
    // themselves. Further calls leave earlier objects where they are, since the vector holds only
    // pointers.
    TrelmConnectSettings* Make()
    {
        m_Made.push_back(CreateObjectFromCode<TrelmConnectSettings>());
        return m_Made.back();
    }

    // Every field away from its default.
    static void FillAll(TrelmConnectSettings& s)
    {
        s.m_Enabled = true;
        s.m_TestMode = true;
        s.m_EventOldUrl = "http://127.0.0.1:1/old";
        s.m_EventUrl = "http://127.0.0.1:1/events";
        s.m_ConfigUrl = "http://127.0.0.1:1/config";
        // Within the accepted range of 0 to 2 and different from the reset value 0.
        s.m_TestInitMode = 1;
        s.m_CrashReportingSettings.m_Enabled = true;
        s.m_CrashReportingSettings.m_EventUrl = "http://127.0.0.1:1/crash";
        s.m_CrashReportingSettings.m_LogBufferSize = 42;
        s.m_TrelmAnalyticsSettings.m_Enabled = true;
        s.m_TrelmAnalyticsSettings.m_TestMode = true;
        // This flag and the advertising one of the same name default to true, so false is the
        // value that proves they were stored.
        s.m_TrelmAnalyticsSettings.m_InitializeOnStartup = false;
        s.m_TrelmAdsSettings.m_Enabled = true;
        s.m_TrelmAdsSettings.m_InitializeOnStartup = false;
        s.m_TrelmAdsSettings.m_TestMode = true;
        s.m_TrelmAdsSettings.m_GameId = "12345";
        s.m_PerformanceReportingSettings.m_Enabled = true;
    }

    // Uses EXPECT throughout, so one run reports every field that differs. A newly stored field
    // has to be added both here and in FillAll; otherwise the round trip passes without testing
    // it.
    static void ExpectSame(const TrelmConnectSettings& a, const TrelmConnectSettings& b)
    {
        EXPECT_EQ(a.m_Enabled, b.m_Enabled);
        EXPECT_EQ(a.m_TestMode, b.m_TestMode);
        EXPECT_EQ(a.m_EventOldUrl, b.m_EventOldUrl);
        EXPECT_EQ(a.m_EventUrl, b.m_EventUrl);
        EXPECT_EQ(a.m_ConfigUrl, b.m_ConfigUrl);
        EXPECT_EQ(a.m_TestInitMode, b.m_TestInitMode);
        EXPECT_EQ(a.m_CrashReportingSettings.m_Enabled, b.m_CrashReportingSettings.m_Enabled);
        EXPECT_EQ(a.m_CrashReportingSettings.m_EventUrl, b.m_CrashReportingSettings.m_EventUrl);
        EXPECT_EQ(a.m_CrashReportingSettings.m_LogBufferSize, b.m_CrashReportingSettings.m_LogBufferSize);
        EXPECT_EQ(a.m_TrelmAnalyticsSettings.m_Enabled, b.m_TrelmAnalyticsSettings.m_Enabled);
        EXPECT_EQ(a.m_TrelmAnalyticsSettings.m_TestMode, b.m_TrelmAnalyticsSettings.m_TestMode);
        EXPECT_EQ(a.m_TrelmAnalyticsSettings.m_InitializeOnStartup, b.m_TrelmAnalyticsSettings.m_InitializeOnStartup);
        EXPECT_EQ(a.m_TrelmAdsSettings.m_Enabled, b.m_TrelmAdsSettings.m_Enabled);
        EXPECT_EQ(a.m_TrelmAdsSettings.m_InitializeOnStartup, b.m_TrelmAdsSettings.m_InitializeOnStartup);
        EXPECT_EQ(a.m_TrelmAdsSettings.m_TestMode, b.m_TrelmAdsSettings.m_TestMode);
        EXPECT_EQ(a.m_TrelmAdsSettings.m_GameId, b.m_TrelmAdsSettings.m_GameId);
        EXPECT_EQ(a.m_PerformanceReportingSettings.m_Enabled, b.m_PerformanceReportingSettings.m_Enabled);
    }

    std::vector<TrelmConnectSettings*> m_Made;
};
} // namespace

TEST_F(TrelmConnectSettingsTests, TheRecordsAreListedInOrderWithTheirOwner)
{
    TrelmConnectSettings& s = *Make();
    const dynamic_array<BaseConnectSettings*>& list = s.GetSettingsList();
    // ASSERT ends the test on a wrong size, before the indexing below could read past the list.
    ASSERT_EQ(4u, list.size());
    EXPECT_EQ(&s.m_CrashReportingSettings, list[0]);
    EXPECT_EQ(&s.m_TrelmAnalyticsSettings, list[1]);
    EXPECT_EQ(&s.m_TrelmAdsSettings, list[2]);
    EXPECT_EQ(&s.m_PerformanceReportingSettings, list[3]);
    for (BaseConnectSettings* record : list)
    {
        EXPECT_EQ(&s, record->GetOwner());
        EXPECT_FALSE(record->IsEnabled());
        // Both setters are checked through IsEnabled: the first turns the record on, the raw one
        // turns it off again.
        record->SetEnabled(true);
        EXPECT_TRUE(record->IsEnabled());
        record->SetEnabledRaw(false);
        EXPECT_FALSE(record->IsEnabled());
    }
}

TEST_F(TrelmConnectSettingsTests, EveryFieldRoundTripsThroughBothReaders)
{
    TrelmConnectSettings& written = *Make();
    FillAll(written);
    Stored stored = StoreObject(written);

    // Each reader fills a new object, so values left by the first reader can't hide a field the
    // second one missed.
    TrelmConnectSettings& checked = *Make();
    CheckedReadInto(checked, stored);
    ExpectSame(written, checked);

    TrelmConnectSettings& streamed = *Make();
    MemoryCacheReader source(stored.bytes);
    BinaryStreamRead reader(0, kMemDefault);
    reader.InitRead(source, 0, stored.bytes.size());
    // This way takes no type tree: the bytes are read in the order the settings transfer them, so
    // writer and reader must agree on order and padding.
    streamed.TransferStreamRead(reader);
    // A failed read is caught here even if the fields happen to compare equal.
    EXPECT_FALSE(reader.GetCachedReader().HasFailed());
    reader.GetCachedReader().End();
    ExpectSame(written, streamed);
}

TEST_F(TrelmConnectSettingsTests, DataWithoutTheRecordsLoadsTheirDefaults)
{
    TopLevelOnlyRecord old;
    // Stored under the settings' own type name, so the reader treats it as settings data that
    // lacks the records.
    Stored stored = Store(old, "TrelmConnectSettings");
    TrelmConnectSettings& s = *Make();
    CheckedReadInto(s, stored);
    EXPECT_TRUE(s.m_Enabled);
    EXPECT_TRUE(s.m_TestMode);
    EXPECT_EQ("http://127.0.0.1/old", s.m_EventOldUrl);
    EXPECT_EQ("http://127.0.0.1/events", s.m_EventUrl);
    EXPECT_EQ("http://127.0.0.1/config", s.m_ConfigUrl);
    EXPECT_EQ(2, s.m_TestInitMode);
    EXPECT_FALSE(s.m_CrashReportingSettings.m_Enabled);
    EXPECT_EQ("", s.m_CrashReportingSettings.m_EventUrl);
    // With no stored record, the reader leaves what the constructor set: 10 for the buffer, and
    // true for the two start-up flags below. A reader that zeroed missing records would fail on
    // these.
    EXPECT_EQ(10u, s.m_CrashReportingSettings.m_LogBufferSize);
    EXPECT_TRUE(s.m_TrelmAnalyticsSettings.m_InitializeOnStartup);
    EXPECT_FALSE(s.m_TrelmAnalyticsSettings.m_TestMode);
    EXPECT_TRUE(s.m_TrelmAdsSettings.m_InitializeOnStartup);
    EXPECT_FALSE(s.m_TrelmAdsSettings.m_TestMode);
    EXPECT_EQ("", s.m_TrelmAdsSettings.m_GameId);
    EXPECT_FALSE(s.m_PerformanceReportingSettings.m_Enabled);
}

TEST_F(TrelmConnectSettingsTests, AFieldStoredWithAnotherTypeIsConvertedAndMissingOnesKept)
{
    ConvertedCrashRecord old;
    Stored stored = Store(old, "TrelmConnectSettings");
    TrelmConnectSettings& s = *Make();
    // Set before the read and absent from the stored data, so finding it afterwards shows that the
    // reader leaves unmatched fields alone.
    s.m_EventUrl = "http://127.0.0.1/kept";
    CheckedReadInto(s, stored);
    EXPECT_TRUE(s.m_CrashReportingSettings.m_Enabled);
    EXPECT_EQ("http://127.0.0.1/crash", s.m_CrashReportingSettings.m_EventUrl);
    // The signed 33 arrives as unsigned 33, converted because the stored type differs from the
    // live one.
    EXPECT_EQ(33u, s.m_CrashReportingSettings.m_LogBufferSize);
    EXPECT_EQ("http://127.0.0.1/kept", s.m_EventUrl);
}

TEST_F(TrelmConnectSettingsTests, ResetKeepsTheAddressesAndTheCrashAddressAndEmptiesTheGameId)
{
    TrelmConnectSettings& s = *Make();
    // Moves every field off its default first; on a new object, a Reset that did nothing would
    // pass most of these checks.
    FillAll(s);
    s.Reset();
    EXPECT_FALSE(s.m_Enabled);
    EXPECT_FALSE(s.m_TestMode);
    EXPECT_EQ(0, s.m_TestInitMode);
    // The three top-level addresses and the crash address survive, while the game id, also a
    // string, is emptied further down.
    EXPECT_EQ("http://127.0.0.1:1/old", s.m_EventOldUrl);
    EXPECT_EQ("http://127.0.0.1:1/events", s.m_EventUrl);
    EXPECT_EQ("http://127.0.0.1:1/config", s.m_ConfigUrl);
    EXPECT_EQ("http://127.0.0.1:1/crash", s.m_CrashReportingSettings.m_EventUrl);
    EXPECT_FALSE(s.m_CrashReportingSettings.m_Enabled);
    EXPECT_EQ(10u, s.m_CrashReportingSettings.m_LogBufferSize);
    EXPECT_FALSE(s.m_TrelmAnalyticsSettings.m_Enabled);
    EXPECT_FALSE(s.m_TrelmAnalyticsSettings.m_TestMode);
    // Reset turns this back on: FillAll set it to false, and true is its default.
    EXPECT_TRUE(s.m_TrelmAnalyticsSettings.m_InitializeOnStartup);
    EXPECT_FALSE(s.m_TrelmAdsSettings.m_Enabled);
    EXPECT_TRUE(s.m_TrelmAdsSettings.m_InitializeOnStartup);
    EXPECT_FALSE(s.m_TrelmAdsSettings.m_TestMode);
    EXPECT_EQ("", s.m_TrelmAdsSettings.m_GameId);
    EXPECT_FALSE(s.m_PerformanceReportingSettings.m_Enabled);
}

TEST_F(TrelmConnectSettingsTests, SlotSeventeenHoldsTheSettingsOnceLoaded)
{
    // Holds only if the settings type was registered before the slot table was built, which the
    // test program's start-up takes care of.
    EXPECT_EQ(TrelmConnectSettings::GetTypeStatic(), GetManagerSlotTable().m_ManagerTypes[ManagerContext::kTrelmConnectSettings]);
    // With the slot empty, the record getters must return null and not an address computed from a
    // null manager.
    EXPECT_EQ(nullptr, GetTrelmConnectSettings());
    EXPECT_EQ(nullptr, GetCrashReportingSettings());
    EXPECT_EQ(nullptr, GetTrelmAnalyticsSettings());
    EXPECT_EQ(nullptr, GetTrelmAdsSettings());
    EXPECT_EQ(nullptr, GetPerformanceReportingSettings());

    TrelmConnectSettings& s = *Make();
    // Fills the slot by hand in place of a load. The getters must then return the addresses of the
    // records inside this very object, not copies.
    SetManagerBySlot(ManagerContext::kTrelmConnectSettings, &s);
    EXPECT_EQ(&s, GetTrelmConnectSettings());
    EXPECT_EQ(&s.m_CrashReportingSettings, GetCrashReportingSettings());
    EXPECT_EQ(&s.m_TrelmAnalyticsSettings, GetTrelmAnalyticsSettings());
    EXPECT_EQ(&s.m_TrelmAdsSettings, GetTrelmAdsSettings());
    EXPECT_EQ(&s.m_PerformanceReportingSettings, GetPerformanceReportingSettings());
}

TEST_F(TrelmConnectSettingsTests, TestModeTakesTheStoredStartModeOnlyInItsRange)
{
    struct Case
    {
        bool testMode;
        int32_t stored;
        int32_t expected;
    };
    // The argument passed is always 5, outside the stored range, so a result of 5 can only be the
    // argument itself. Stored 3 and -1 lie just beyond either end of 0 to 2; the last row has a
    // valid 1 that is ignored because test mode is off.
    const Case cases[] = {
        {true, 0, 0}, {true, 1, 1}, {true, 2, 2}, {true, 3, 5}, {true, -1, 5}, {false, 1, 5},
    };
    TrelmConnectSettings& s = *Make();
    for (const Case& c : cases)
    {
        s.m_TestMode = c.testMode;
        s.m_TestInitMode = c.stored;
        EXPECT_EQ(c.expected, s.SelectStartMode(5)) << c.testMode << " " << c.stored;
    }
}

TEST_F(TrelmConnectSettingsTests, TheOlderEventsAddressFallsBackAndTheGameIdServesEveryPlatform)
{
    TrelmConnectSettings& s = *Make();
    s.m_EventUrl = "http://127.0.0.1/events";
    // m_EventOldUrl is still empty at this point, so the query falls back to m_EventUrl; once set
    // below, the older address wins.
    EXPECT_EQ("http://127.0.0.1/events", s.GetEventOldUrl());
    s.m_EventOldUrl = "http://127.0.0.1/old";
    EXPECT_EQ("http://127.0.0.1/old", s.GetEventOldUrl());

    s.m_TrelmAdsSettings.m_GameId = "777";
    EXPECT_EQ("777", s.m_TrelmAdsSettings.GetGameId(8));
    // Two different arguments give the same id, because a single stored id serves them all.
    EXPECT_EQ(s.m_TrelmAdsSettings.GetGameId(8), s.m_TrelmAdsSettings.GetGameId(11));
}

namespace
{
// Puts values files below a scratch folder and reads the id back through the overload that takes
// the folder and project, so the real documents folder is not involved.
class CloudUserIdTests : public FileSystemTest
{
protected:
    void Write(const std::string& relative, const std::string& text)
    {
        const std::string path = m_Scratch.Path() + "/Trelm/proj/" + relative;
        // The stream below creates no folders, so the path up to its last slash is made first. A
        // failed ASSERT leaves only this helper; the test itself goes on.
        ASSERT_TRUE(CreateDirectoryRecursive(path.substr(0, path.rfind('/')).c_str()));
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before Read opens it. Opening also truncates, so nothing of an earlier case remains.
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string Read() { return ReadCloudUserIdFromAnalyticsValues(m_Scratch.Path().c_str(), "proj").c_str(); }
};
} // namespace

TEST_F(CloudUserIdTests, TheKeyTextUpToTheNextQuote)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // The rows show a text search and not a JSON parse: surrounding junk is tolerated and the
    // first match wins even when nested. A value with no closing quote gives "" and not the
    // partial "abc".
    const Case cases[] = {
        {"{\"userid\":\"abc\"}", "abc"},
        {"xx \"userid\":\"abc", ""},
        {"{\"user\":\"abc\"}", ""},
        {"", ""},
        {"{\"a\":{\"userid\":\"first\"},\"userid\":\"second\"}", "first"},
        {"\"userid\":\"\"", ""},
    };
    for (const Case& c : cases)
    {
        Write("Analytics/values", c.text);
        EXPECT_EQ(c.expected, Read()) << c.text;
    }
}

TEST_F(CloudUserIdTests, TheOlderCloudFolderIsReadOnlyWithoutTheFirst)
{
    // Neither file exists yet, and that gives an empty id.
    EXPECT_EQ("", Read());
    Write("Cloud/Analytics/values", "\"userid\":\"cloud\"");
    EXPECT_EQ("cloud", Read());
    // The cloud file is still there, so "first" shows that the newer location takes precedence.
    Write("Analytics/values", "\"userid\":\"first\"");
    EXPECT_EQ("first", Read());
}

TEST_F(CloudUserIdTests, TheSecondFileIsNotOpenedWhenTheFirstExists)
{
    // Serves paths beginning with "rec:" from memory and counts the opens, which the returned id
    // alone would not reveal.
    ScriptedHandler recorder("Recorder", "rec:");
    recorder.files["rec:/Trelm/p/Analytics/values"] = "\"userid\":\"one\"";
    recorder.files["rec:/Trelm/p/Cloud/Analytics/values"] = "\"userid\":\"two\"";
    ASSERT_TRUE(GetFileSystem()->MountHandler(&recorder));
    EXPECT_EQ("one", std::string(ReadCloudUserIdFromAnalyticsValues("rec:", "p").c_str()));
    EXPECT_EQ(1, recorder.opens);
    recorder.files.erase("rec:/Trelm/p/Analytics/values");
    EXPECT_EQ("two", std::string(ReadCloudUserIdFromAnalyticsValues("rec:", "p").c_str()));
    // One open from the first read plus two from the second: the failed try at the erased file
    // counts as well, so 1 + 2 = 3.
    EXPECT_EQ(3, recorder.opens);
    // The handler lives on the stack, so it has to leave the file system before the test returns.
    GetFileSystem()->UnmountHandler(&recorder);
}
