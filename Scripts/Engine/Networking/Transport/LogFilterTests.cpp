// The log filter's predicates over levels on both sides of each bound, the marker attributes'
// defaults, and the obsolete mark on every class of the package's wire and log layers.
#include "Platform/Tarnix/AttributeSet.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Networking/NetworkingScripts.h"
#include "Scripts/Engine/Networking/Transport/LogFilter.h"
#include "Scripts/Engine/Networking/Transport/MarkerAttributes.h"
#include "Scripts/Engine/Networking/Transport/NetLog.h"

#include <gtest/gtest.h>

#include <string>

namespace LogFilterTest
{
using namespace TrelmEngine::Networking;

// Walks the six predicates through levels inside and outside the enum's range, setting the shared
// level anew for each row.
TEST(LogFilter, PredicatesCompareTheLevelNumerically)
{
    // The level is static and outlives the test, so it is saved here and put back at the end; the
    // next test relies on finding the default.
    const int32_t saved = LogFilter::GetCurrentLogLevel();
    // Pins the start-up level to Info (2), which also fails if an earlier test left another level
    // behind.
    EXPECT_EQ(2, saved);
    struct Row
    {
        int32_t level;
        bool verbose, debug, info, warnings, errors, fatal;
    };
    // At level 3 info is hidden (3 < 3 is false) and warnings show (3 < 4). The rows -1 and 6 lie
    // outside the enum: -1 shows everything, and 6 hides even fatal, since 6 < 6 is false.
    const Row rows[] = {
        {3, false, false, false, true, true, true},
        {0, true, true, true, true, true, true},
        {1, false, true, true, true, true, true},
        {-1, true, true, true, true, true, true},
        {2, false, false, true, true, true, true},
        {4, false, false, false, false, true, true},
        {5, false, false, false, false, false, true},
        {6, false, false, false, false, false, false},
    };
    for (const Row& row : rows)
    {
        LogFilter::SetCurrentLogLevel(row.level);
        EXPECT_EQ(row.verbose, LogFilter::ShowsVerbose()) << row.level;
        EXPECT_EQ(row.debug, LogFilter::ShowsDebug()) << row.level;
        EXPECT_EQ(row.info, LogFilter::ShowsInfo()) << row.level;
        EXPECT_EQ(row.warnings, LogFilter::ShowsWarnings()) << row.level;
        EXPECT_EQ(row.errors, LogFilter::ShowsErrors()) << row.level;
        EXPECT_EQ(row.fatal, LogFilter::ShowsFatal()) << row.level;
    }
    // EXPECT failures do not leave the function, so this restore is reached even when a row fails.
    LogFilter::SetCurrentLogLevel(saved);
}

// Verbose and debug lines are off by default: their texts are not built then.
TEST(LogFilter, HiddenDebugAndVerboseLinesAreNotBuilt)
{
    const int32_t saved = LogFilter::GetCurrentLogLevel();
    int built = 0;
    // Counts its own calls, so the test sees whether a macro evaluated its argument, whatever was
    // logged.
    auto text = [&built] {
        ++built;
        return std::string("line");
    };
    // At the default level 2 both predicates are false (2 <= 0 and 2 < 2), so the macros skip the
    // call and text() never runs. A direct call of NetLog::Verbose would build the string before
    // its own check.
    TRELM_NETLOG_VERBOSE(text());
    TRELM_NETLOG_DEBUG(text());
    EXPECT_EQ(0, built);
    // Level 0 satisfies both predicates, so each macro evaluates its argument exactly once and the
    // count goes from 0 to 2.
    LogFilter::SetCurrentLogLevel(0);
    TRELM_NETLOG_VERBOSE(text());
    TRELM_NETLOG_DEBUG(text());
    EXPECT_EQ(2, built);
    LogFilter::SetCurrentLogLevel(saved);
}

TEST(MarkerAttributes, SettingsDefaultToChannelZeroAndATenthOfASecond)
{
    NetScriptSettingsAttribute* settings = NetScriptSettingsAttribute::New();
    EXPECT_EQ(0, settings->channel);
    EXPECT_EQ(0.1f, settings->sendInterval);
}

// Looks each class up by name in the registered image, so a missing registration fails here as
// well as a missing mark. Markers 2 and 10 stand for the nine, which all register through one
// template.
TEST(MarkerAttributes, EveryWireAndLogClassCarriesTheObsoleteMark)
{
    Tarnix::Image* image = Tarnix::Image::Find(kNetworkingImageFileName);
    ASSERT_NE(nullptr, image);
    const char* const names[] = {"MessageBuffer", "FloatBits", "PackedIntWriter", "PackedIntReader", "MessageBody", "TextMessage",
                                 "PeerRosterMessage", "ScriptChannelsMessage", "ScriptChannelEntry", "AssetHash128", "NetObjectId",
                                 "SceneObjectId", "NetMessageKind", "ReceivedMessage", "NetMessageHandler", "SpawnHandler", "HandlerTable",
                                 "LogFilter", "NetScriptSettingsAttribute", "NetMarker2Attribute", "NetMarker10Attribute"};
    for (const char* name : names)
    {
        Tarnix::Class* klass = image->FindClass("TrelmEngine.Networking", name);
        ASSERT_NE(nullptr, klass) << name;
        const Tarnix::AttributeSet* attributes = klass->GetAttributes();
        ASSERT_NE(nullptr, attributes) << name;
        auto* mark = static_cast<Tarnix::ObsoleteAttribute*>(attributes->Construct(Tarnix::ObsoleteAttribute::StaticClass()));
        // The null test comes first, so a class without the attribute fails the expectation below
        // under its name instead of being dereferenced. The text must match to the letter.
        const bool marked = mark != nullptr && Tarnix::Utf8Of(mark->m_Message) == "The high level API classes are deprecated and will be removed in the future.";
        EXPECT_TRUE(marked) << name;
    }
}
} // namespace LogFilterTest
