// The script channel table: counts first, shared names' channels, the client's channel range,
// replacement on registration, and the rebuild over a registration list.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Networking/Objects/ObjectTestScripts.h"
#include "Scripts/Engine/Networking/Objects/ScriptChannelTable.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/Wire/PeerMessages.h"

#include <gtest/gtest.h>

namespace ScriptChannelTableTest
{
using namespace TrelmEngine::Networking;

class ScriptChannelTables : public NetworkingTest::ObjectsTest
{
protected:
    // The table belongs to a shared instance and the tests compare entry counts, so entries left
    // by an earlier test would change the results. The base set-up runs first.
    void SetUp() override
    {
        ObjectsTest::SetUp();
        ScriptChannelTable::Instance()->scriptChannels->Clear();
    }
    // Stands in for the table a server would send. Channels are single bytes here, while Local
    // takes an int32_t.
    static Tarnix::ArrayOf<ScriptChannelEntry>* Received(std::initializer_list<std::pair<const char*, uint8_t>> entries)
    {
        auto* array = Tarnix::ArrayOf<ScriptChannelEntry>::New(static_cast<int32_t>(entries.size()));
        int32_t index = 0;
        for (const auto& [name, channel] : entries)
        {
            array->Data()[index].scriptName = Tarnix::String::New(name);
            array->Data()[index++].channel = channel;
        }
        return array;
    }
    static void Local(const char* name, int32_t channel) { ScriptChannelTable::RegisterScript(Tarnix::String::New(name), channel); }
    // Counts the log lines that name one table entry, from either side, so a test can tell that
    // both tables were written out.
    size_t Dumped() const
    {
        size_t lines = 0;
        for (const TestLogCapture::Record& record : log->Records())
            lines += record.message.find(" channel ") != std::string::npos && (record.message.rfind("Client script", 0) == 0 || record.message.rfind("Server script", 0) == 0);
        return lines;
    }
};

TEST_F(ScriptChannelTables, CountsAreComparedFirstAndBothTablesDumped)
{
    EXPECT_TRUE(ScriptChannelTable::CompareWithServer(Received({}), 2)) << "two empty tables";
    Local("A", 0);
    Local("B", 1);
    // Two names here against one received fails on the count alone. Channel 9 is beyond a channel
    // count of 2 and would log an error if the entries were reached.
    EXPECT_FALSE(ScriptChannelTable::CompareWithServer(Received({{"A", 9}}), 2)) << "one name more here: before the entries";
    EXPECT_EQ(1u, Warnings().size());
    EXPECT_TRUE(Errors().empty()) << "the entry with channel 9 was not looked at";
    // Two local entries plus one received make three lines.
    EXPECT_EQ(3u, Dumped());
    ClearLog();
}

TEST_F(ScriptChannelTables, SharedNamesAndTheChannelRange)
{
    Local("A", 1);
    Local("Here", 0);
    // Both tables hold two names, so the counts pass. Only "A" is in both, and its channel agrees.
    EXPECT_TRUE(ScriptChannelTable::CompareWithServer(Received({{"A", 1}, {"There", 1}}), 2)) << "one different name each";
    // With three channels, 2 is in range, so the differing channel of "A" is the only cause of
    // failure.
    EXPECT_FALSE(ScriptChannelTable::CompareWithServer(Received({{"A", 2}, {"There", 0}}), 3)) << "channel 1 here, 2 there";
    ASSERT_EQ(1u, Errors().size());
    EXPECT_NE(std::string::npos, Errors()[0].find("1"));
    EXPECT_NE(std::string::npos, Errors()[0].find("2"));
    ClearLog();
    // With two channels the valid ones are 0 and 1. "There" is not registered here, so the range
    // check also covers names this side does not know.
    EXPECT_FALSE(ScriptChannelTable::CompareWithServer(Received({{"A", 1}, {"There", 2}}), 2)) << "a channel equal to the count";
    ClearLog();
    EXPECT_TRUE(ScriptChannelTable::CompareWithServer(Received({{"A", 1}, {"There", 2}}), 3));
}

TEST_F(ScriptChannelTables, WithTheCheckOnTheServerSendsItsTableToEachNewConnection)
{
    // 300 does not fit in a byte, which makes the cut visible in the payload: 300 & 0xFF is 44.
    Local("Mover", 300);
    ASSERT_TRUE(ServerHub::OpenPort(7777));
    auto connect = [](int32_t id) {
        // The event is only queued here; FrameUpdate makes the hub take it up.
        NetworkingTest::Fake().Push(ServerHub::GetHostId(), NetworkingTest::FakeEvent{TransportEventType::ConnectEvent, id, 0, {}, 0});
        ServerHub::FrameUpdate();
    };
    connect(1);
    EXPECT_TRUE(NetworkingTest::KindsTo(NetworkingTest::TakeSentAfterFlush(), 1).empty()) << "the check is off";
    ScriptChannelTable::SetCheckEnabled(true);
    connect(2);
    // Switched off before the assertions, so a failing ASSERT cannot leave the check on.
    ScriptChannelTable::SetCheckEnabled(false);
    // The take after the first connection emptied the queue, so one message here belongs to
    // connection 2 alone.
    const std::vector<NetworkingTest::SentMessage> sent = NetworkingTest::TakeSentAfterFlush();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(14, sent[0].kind);
    // One entry: the name's u16 length and bytes, then the channel cut to its low 8 bits.
    EXPECT_EQ((std::vector<uint8_t>{1, 0, 5, 0, 'M', 'o', 'v', 'e', 'r', 300 & 0xFF}), sent[0].payload);
}

TEST_F(ScriptChannelTables, RegisteringAPresentNameReplacesItsChannel)
{
    Local("A", 1);
    Local("A", 4);
    EXPECT_EQ(1, ScriptChannelTable::Instance()->scriptChannels->Count());
    EXPECT_EQ(4, ScriptChannelTable::Instance()->scriptChannels->Get(Tarnix::String::New("A")));
}

void RegisterProbe()
{
    ScriptChannelTable::RegisterScript(Tarnix::String::New("NetProbeScript"), 0);
}
void RegisterDerived()
{
    ScriptChannelTable::RegisterScript(Tarnix::String::New("NetDerivedProbeScript"), 0);
}

TEST_F(ScriptChannelTables, TheRebuildRunsTheDirectScriptClassesOnly)
{
    Local("Stale", 3);
    // A count of 1 afterwards shows two things: "Stale" was dropped, and RegisterDerived was not
    // run because its class derives from another script class.
    ScriptChannelTable::RebuildFromModule({{NetworkingTest::ProbeScript::StaticClass(), &RegisterProbe}, {NetworkingTest::DerivedProbeScript::StaticClass(), &RegisterDerived}});
    EXPECT_EQ(1, ScriptChannelTable::Instance()->scriptChannels->Count());
    EXPECT_TRUE(ScriptChannelTable::Instance()->scriptChannels->ContainsKey(Tarnix::String::New("NetProbeScript")));
}
} // namespace ScriptChannelTableTest
