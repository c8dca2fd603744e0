// The online client against the in-process loopback test server: events and acknowledgements
// delivered on the main thread, keep-alive and reconnects, closing, and hostile frames. Waits
// pump Update and give up at a watchdog; the log is read only after the threads were joined.
#include "Scripts/Game/Online/OnlineClient.h"

#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/Monitor.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/GameTestScripts.h"
#include "Scripts/Game/GameTestSupport.h"
#include "Scripts/Game/Online/JsonObject.h"
#include "Scripts/Game/Online/OnlineWorkers.h"
#include "Scripts/Game/Online/SocketPacket.h"
#include "Scripts/Game/Online/WebSocket.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "Tools/OnlineTestServer/OnlineTestServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace OnlineClientTest
{
using namespace GameTest;
using Game::OnlineClient;

// The limit of one Pump, kept below the fixture's 120 seconds so that a single stalled wait ends
// first and reports the server's log.
constexpr auto kWatchdog = std::chrono::seconds(20);

// Seconds that stand still until a test moves them. The value outlives a test, so a test that
// installs TestClock sets it before use.
double s_Clock = 0.0;
double TestClock()
{
    return s_Clock;
}

// Compares whole lines, so "1 in 4" does not match "1 in 41". Tests that need a prefix or a suffix
// search the log themselves.
bool HasLine(const std::vector<std::string>& log, const std::string& line)
{
    for (const std::string& entry : log)
        if (entry == line)
            return true;
    return false;
}

class OnlineClientTests : public GameFixture
{
protected:
    // The watchdog comes first so that it also covers the fixture's own set-up and the server's
    // start. Events are emptied before the client is fetched, because later checks count exact
    // numbers of them.
    void SetUp() override
    {
        // A join or a lock that never ends fails the run instead of holding it.
        watchdog = std::make_unique<TestWatchdog>("an online client test hung", std::chrono::seconds(120));
        GameFixture::SetUp();
        std::string error;
        ASSERT_TRUE(server.Start(&error)) << error;
        TakeEvents();
        client = OnlineClient::GetInstance();
        ASSERT_NE(nullptr, client);
    }
    // The client's threads stop before the server does, otherwise they would see a lost connection
    // and begin to retry. Events are taken again only once no worker can add one, and the watchdog
    // goes last because the joins above are what it guards.
    void TearDown() override
    {
        client->StopThreads();
        server.Stop();
        OnlineClient::Store(nullptr);
        Game::PendingAck::SetMonotonicClock(nullptr);
        TakeEvents();
        GameFixture::TearDown();
        watchdog.reset();
    }

    // Connects to the test server with `setup` applied to the settings first.
    void Connect(const std::function<void(OnlineClient*)>& setup = nullptr)
    {
        // The settings have to be in place before Connect, since the threads may start there and
        // use them at once.
        if (setup)
            setup(client);
        client->Connect(Text(server.GetServerText().c_str()));
    }
    // Calls Update every few milliseconds until `done`; fails at the watchdog.
    bool Pump(const std::function<bool()>& done, const char* what)
    {
        // The condition is tested before the deadline and before any Update, so one that already
        // holds returns without dispatching anything. Update runs on the test's own thread, which
        // is why handlers record "main". A time-out adds a failure but does not end the test;
        // callers wrap the result in ASSERT_TRUE for that.
        const auto deadline = std::chrono::steady_clock::now() + kWatchdog;
        while (!done())
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                std::string log;
                for (const std::string& line : server.Log())
                    log += "\n  " + line;
                ADD_FAILURE() << "watchdog: still waiting for " << what << "; the server's log:" << log;
                return false;
            }
            client->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // Log lines begin with the number of the connection, then "in" for a frame the server received
    // or "out" for one it sent: "1 in 2" is a ping from the client on connection 1. Update keeps
    // running during the wait, so queued events may be dispatched here.
    bool WaitForLine(const std::string& line)
    {
        return Pump([&] { return HasLine(server.Log(), line); }, line.c_str());
    }
    // Open on the wire and seen by the main thread.
    bool WaitConnected()
    {
        // Both parts are needed: the socket opens before the handshake frame brings the id, so the
        // flag alone could be true while the id is still null.
        return Pump([&] { return OnlineClient::Flag(client->socketOpen) && client->get_ConnectionId(); }, "the connection");
    }
    // The default method records the recorder's name, the event, its data or "-" and the thread,
    // as in "seen after - main". Other methods raise an error or stop the client from inside the
    // dispatch.
    OnlineClient::Handler* Handler(const char* name, const char* method = "Event")
    {
        return Bind<OnlineClient::Handler>(Recorder::New(name), method, 1);
    }
    OnlineClient::AckCallback* Callback(const char* name)
    {
        return Bind<OnlineClient::AckCallback>(Recorder::New(name), "Fill", 1);
    }
    int32_t Queued(Tarnix::Object* lock, int32_t (*count)(OnlineClient*))
    {
        Tarnix::Monitor::Scope guard(lock);
        return count(client);
    }

    std::unique_ptr<TestWatchdog> watchdog;
    OnlineTestServer::TestServer server;
    OnlineClient* client = nullptr;
};

TEST_F(OnlineClientTests, AcknowledgementsReachTheirCallbackOnTheMainThread)
{
    server.SetAckBody("[{\"ok\":1}]");
    Connect();
    ASSERT_TRUE(WaitConnected());
    EXPECT_EQ("1", Utf8(client->get_ConnectionId()));
    // The server answers at once, maybe before Emit returns: the callback is pending already.
    client->Emit(Text("first"), Callback("first"));
    // The acknowledgement id follows the "42" directly: the first Emit takes id 1 and goes out as
    // 421, this one takes id 2 and goes out as 422 with its data as second element.
    client->Emit(Text("second"), Game::JsonObject::FromText(Text("{\"n\":2}")), Callback("second"));
    ASSERT_TRUE(Pump([] { return Recorded().size() == 2; }, "both callbacks"));
    EXPECT_EQ((std::vector<std::string>{"first [{\"ok\":1}]", "second [{\"ok\":1}]"}), Take());
    const auto log = server.Log();
    EXPECT_TRUE(HasLine(log, "1 in 421[\"first\"]"));
    EXPECT_TRUE(HasLine(log, "1 in 422[\"second\",{\"n\":2}]"));
    EXPECT_EQ(0, client->pendingAcks->Count());
    // An acknowledgement for no pending id is not queued.
    server.SetAckBody("");
    client->On(Text("after"), Handler("seen"));
    // Id 9 was never handed out. Both frames travel in order on one connection, so once the
    // "after" event has been handled the unknown acknowledgement has been read as well, and the
    // empty queue checked below means it was dropped.
    server.SendToAll("439[1]");
    server.SendToAll("42[\"after\"]");
    ASSERT_TRUE(Pump([&] { return CountEvents("seen after - main") == 1; }, "the event after it"));
    EXPECT_EQ(0, client->ackQueue->Count());
    EXPECT_TRUE(Recorded().empty());
}

TEST_F(OnlineClientTests, EventsAreDispatchedOnTheMainThreadAndAFailingHandlerIsSkipped)
{
    // The open events come from the receive thread: the handlers are in before it starts.
    Connect([](OnlineClient* c) { c->autoConnect = false; });
    // The raising handler is added first, so the line from "seen" can only appear if the dispatch
    // goes on after the error.
    client->On(Text("chat"), Handler("boom", "RaiseOn"));
    client->On(Text("chat"), Handler("seen"));
    client->On(Text(GameNames::kOnlineEventConnected), Handler("state"));
    client->On(Text(GameNames::kOnlineEventOpen), Handler("socket"));
    client->Open();
    ASSERT_TRUE(WaitConnected());
    server.SendToAll("42[\"chat\",{\"t\":\"hi\"}]");
    // The "/room," part is skipped and the event still reaches the plain "chat" handlers. It is
    // sent last, so its arrival shows that the first chat was dispatched too.
    server.SendToAll("42/room,[\"chat\",{\"t\":\"room\"}]");
    ASSERT_TRUE(Pump([] { return CountEvents("seen chat {\"t\":\"room\"} main") == 1; }, "both chats"));
    const std::vector<std::string> events = TakeEvents();
    EXPECT_TRUE(HasLine(events, "boom chat {\"t\":\"hi\"} main"));
    EXPECT_TRUE(HasLine(events, "seen chat {\"t\":\"hi\"} main")) << "after the failing handler";
    EXPECT_TRUE(HasLine(events, "state connected - main"));
    // Open comes from the receive thread: the WebSocket's open, then the handshake's.
    int opens = 0;
    for (const std::string& e : events)
        opens += e == "socket open - worker";
    EXPECT_EQ(2, opens);
    // Off removes the first occurrence; a handler added twice runs once after.
    OnlineClient::Handler* twice = Handler("twice");
    client->On(Text("x"), twice);
    client->On(Text("x"), twice);
    client->Off(Text("x"), twice);
    server.SendToAll("42[\"x\"]");
    // Waiting for exactly one call is a check in itself: if both registrations had survived, one
    // dispatch would take the count to 2 and the wait would time out.
    ASSERT_TRUE(Pump([] { return CountEvents("twice x - main") == 1; }, "x"));
    // Removing the last handler of an event takes its key out of the table as well, so no empty
    // entry is left.
    client->Off(Text("x"), twice);
    EXPECT_FALSE(client->handlers->ContainsKey(Text("x")));
}

TEST_F(OnlineClientTests, HostileFramesAreDroppedWithAWarningAndTheReceiveThreadGoesOn)
{
    Connect();
    client->On(Text("ok"), Handler("ok"));
    client->On(Text("deep"), Handler("deep"));
    ASSERT_TRUE(WaitConnected());
    // Well-formed JSON with 10000 arrays inside each other: a parser that recursed without a limit
    // could exhaust the receive thread's stack.
    std::string deep = "42[\"deep\",{\"a\":";
    for (int i = 0; i < 10000; ++i)
        deep += "[";
    for (int i = 0; i < 10000; ++i)
        deep += "]";
    deep += "}]";
    // Five of these eight frames give a warning. "451-" and the bare "42" are ignored without one,
    // and the deep frame is delivered with its nesting cut.
    for (const std::string& frame : {std::string("x2"), std::string("4x"), std::string("42[\"a\",5]"), std::string("42[\"a\",{},1]"),
                                     std::string("42[7]"), std::string("451-[\"z\"]"), std::string("42"), deep})
        server.SendToAll(frame);
    server.SendToAll("42[\"ok\"]");
    ASSERT_TRUE(Pump([] { return CountEvents("ok ok - main") == 1; }, "the event after the bad frames"));
    // The deep body is an object below which the nesting stops at depth 100.
    std::vector<std::string> events = TakeEvents();
    // Exactly the deep event and then "ok", in the order they were sent; a handler call from one
    // of the other frames would raise the count.
    ASSERT_EQ(2u, events.size());
    const std::string deepEvent = events[0];
    EXPECT_EQ(0u, deepEvent.find("deep deep {\"a\":[[[")) << deepEvent.substr(0, 40);
    EXPECT_NE(std::string::npos, deepEvent.find("[null]")) << "null below depth 100";
    client->StopThreads();
    int dropped = 0;
    // Compares only the start of each line, since the warning may go on after the fixed text. Each
    // match adds 1.
    for (const std::string& line : Logged())
        dropped += line.rfind(std::string("warning: ") + GameNames::kLogOnlineDroppedFrame, 0) == 0;
    EXPECT_EQ(5, dropped) << "x2, 4x, the number data, three elements, the number name";
}

TEST_F(OnlineClientTests, CallbacksMayRebuildOrStopTheClientFromInsideTheDispatch)
{
    server.SetAckBody("[1]");
    Recorder::s_OnlineServer = server.GetServerText();
    Connect();
    ASSERT_TRUE(WaitConnected());
    client->On(Text("chat"), Handler("old"));
    // The callback runs inside Update and connects anew from there, so the threads and tables that
    // the running dispatch belongs to are replaced under it.
    client->Emit(Text("again"), Bind<OnlineClient::AckCallback>(Recorder::New("rebuild"), "ReconnectOnline", 1));
    ASSERT_TRUE(Pump([] { return Recorded().size() == 1; }, "the callback that connects anew"));
    EXPECT_EQ(std::vector<std::string>{"rebuild [1]"}, Take());
    EXPECT_EQ(2, Game::OnlineWorkers::s_Live.load()) << "the old threads joined, the new ones running";
    EXPECT_EQ(0, client->handlers->Count());
    // The server numbers its connections, so asking for id "2" rules out the state of the first
    // one.
    ASSERT_TRUE(Pump([&] { return OnlineClient::Flag(client->socketOpen) && client->get_ConnectionId() &&
                                  Utf8(client->get_ConnectionId()) == "2"; }, "the new connection"));
    // "stop" is registered before "after": the dispatch already under way must still reach the
    // second handler although the first has joined both threads.
    client->On(Text("bye"), Handler("stop", "StopOnline"));
    client->On(Text("bye"), Handler("after"));
    server.SendToAll("42[\"bye\"]");
    ASSERT_TRUE(Pump([] { return CountEvents("after bye - main") == 1; }, "the handler after the one that stops"));
    EXPECT_EQ(0, Game::OnlineWorkers::s_Live.load());
    EXPECT_FALSE(client->get_IsRunning());
    client->Update();
    EXPECT_EQ(0, CountEvents("old chat - main"));
}

TEST_F(OnlineClientTests, UnansweredAcknowledgementsExpireOnePerFrame)
{
    // Installed before the first Emit so that sending time and expiry are measured on the same
    // clock. Time then stands still during the pumps, so a slow machine expires nothing early.
    Game::PendingAck::SetMonotonicClock(&TestClock);
    s_Clock = 100.0;
    Connect([](OnlineClient* c) { c->ackExpiry = 0.2f; });
    ASSERT_TRUE(WaitConnected());
    client->Emit(Text("a"), Callback("a"));
    s_Clock += 0.1;
    client->Emit(Text("b"), Callback("b"));
    ASSERT_EQ(2, client->pendingAcks->Count());
    // The clock reads 100.25: a was sent at 100.0 and is past the 0.2 second limit, b was sent at
    // 100.1 and is not. The entry left must therefore have id 2.
    s_Clock += 0.15; // a is 0.25 s old, b 0.15 s
    client->Update();
    ASSERT_EQ(1, client->pendingAcks->Count());
    EXPECT_EQ(2, (*client->pendingAcks)[0]->ackId);
    client->Update();
    EXPECT_EQ(1, client->pendingAcks->Count()) << "b is not old enough";
    // At 100.35 b is 0.25 seconds old, and the next Update removes it.
    s_Clock += 0.1;
    client->Update();
    EXPECT_EQ(0, client->pendingAcks->Count());
}

TEST_F(OnlineClientTests, AMissingPongClosesAndTheSocketThreadReconnects)
{
    // Set before connecting, so that not even the first ping can get an answer.
    server.SetAnswerPings(false);
    Connect([](OnlineClient* c) {
        c->pingTimeout = 0.5f;
        c->pingInterval = 0.05f;
    });
    ASSERT_TRUE(WaitConnected());
    ASSERT_TRUE(WaitForLine("1 in 2")) << "the keep-alive ping";
    // That ping stays unanswered; later ones are answered and keep their connection. A loaded
    // machine can take longer than the time-out to get here, so the next connections' pings may
    // go unanswered too: the first answered one is the one that stays.
    server.SetAnswerPings(true);
    ASSERT_TRUE(WaitForLine("2 open /events?v=1")) << "closed after the time-out and opened again";
    std::string answered;
    ASSERT_TRUE(Pump([&] {
        // " out 3" is six characters, so "2 out 3" leaves "2", the number of the connection whose
        // ping was answered. The size check keeps at least one character for that number.
        for (const std::string& line : server.Log())
            if (line.size() > 6 && line.compare(line.size() - 6, 6, " out 3") == 0)
                answered = line.substr(0, line.size() - 6);
        return !answered.empty();
    }, "an answered ping"));
    ASSERT_TRUE(Pump([&] { return OnlineClient::Flag(client->socketOpen); }, "the answered connection"));
    EXPECT_NE("1", answered);
    // The answered connection is also the newest one accepted, so none was opened after it.
    EXPECT_EQ(answered, std::to_string(server.GetAcceptedCount()));
}

TEST_F(OnlineClientTests, AServerPingIsAnsweredWhateverTheKeepAliveState)
{
    // With an hour between keep-alive pings the client's own timer plays no part; the pong "3" has
    // to come from reading the server's "2".
    Connect([](OnlineClient* c) { c->pingInterval = 3600.0f; });
    ASSERT_TRUE(WaitForLine("1 out 0{\"id\":\"1\"}"));
    server.SendToAll("2");
    ASSERT_TRUE(WaitForLine("1 in 3"));
}

TEST_F(OnlineClientTests, CloseSendsTheClosingFramesAndJoinsBothThreads)
{
    Connect();
    ASSERT_TRUE(WaitConnected());
    EXPECT_TRUE(client->get_IsRunning());
    EXPECT_EQ(2, Game::OnlineWorkers::s_Live.load());
    // Added after the connection is up, so the "connected" event is not among the recorded ones
    // and the list at the end holds a single entry.
    client->On(Text(GameNames::kOnlineEventDisconnected), Handler("state"));
    client->Close();
    EXPECT_FALSE(client->get_IsRunning());
    EXPECT_EQ(0, Game::OnlineWorkers::s_Live.load()) << "joined";
    ASSERT_TRUE(WaitForLine("1 in 1"));
    const auto log = server.Log();
    // log.size() stands for "not found". Without a "41" line, disconnect stays at the size and the
    // comparison fails; the "1" line is certain to be there after the wait above.
    size_t disconnect = log.size();
    size_t close = log.size();
    for (size_t i = 0; i < log.size(); ++i)
    {
        if (log[i] == "1 in 41")
            disconnect = i;
        if (log[i] == "1 in 1")
            close = i;
    }
    EXPECT_LT(disconnect, close) << "'41' then '1'";
    client->Update();
    EXPECT_EQ((std::vector<std::string>{"state disconnected - main"}), TakeEvents()) << "once, whichever Update saw it";
}

// While the server pings without pause, through the close too, the pongs the receive thread
// sends never come between or after the closing frames, and the closing frames arrive.
TEST_F(OnlineClientTests, TheClosingFramesStayLastWhileTheServerPings)
{
    // Whether a pong falls into the close depends on timing, so the race is run five times, each
    // round on a new connection with its own id.
    for (int round = 1; round <= 5; ++round)
    {
        Connect();
        ASSERT_TRUE(WaitConnected());
        const std::string id = Utf8(client->get_ConnectionId());
        std::atomic<bool> pinging{true};
        std::thread pinger([&] {
            while (pinging)
            {
                server.SendToAll("2");
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        ASSERT_TRUE(WaitForLine(id + " in 3")) << "pongs flow before the close";
        // The flood goes on through the close: what the server still sends is read before the
        // socket closes, so no reset drops the closing frames.
        client->Close();
        // Cleared only after Close has returned, so pings keep arriving during the whole of the
        // close.
        pinging = false;
        pinger.join();
        ASSERT_TRUE(WaitForLine(id + " in 1"));
        std::vector<std::string> received;
        // Keeps only what the server received on this round's connection; its own pings and the
        // earlier rounds are left out.
        for (const std::string& line : server.Log())
            if (line.rfind(id + " in ", 0) == 0)
                received.push_back(line);
        // Guards the size() - 2 below, which would wrap around for a shorter list.
        ASSERT_GE(received.size(), 2u);
        EXPECT_EQ(id + " in 41", received[received.size() - 2]) << "round " << round;
        EXPECT_EQ(id + " in 1", received.back()) << "round " << round;
    }
}

TEST_F(OnlineClientTests, ASecondConnectDropsTheHandlersAndKeepsTwoWorkers)
{
    Connect();
    client->On(Text("chat"), Handler("old"));
    ASSERT_TRUE(WaitConnected());
    Connect();
    EXPECT_EQ(2, Game::OnlineWorkers::s_Live.load()) << "the first connection's threads were joined";
    EXPECT_EQ(0, client->handlers->Count());
    ASSERT_TRUE(WaitConnected());
    server.SendToAll("42[\"chat\"]");
    // Adding the handler after the send is early enough: events are dispatched in Update, and none
    // runs between the two lines.
    client->On(Text("chat"), Handler("new"));
    ASSERT_TRUE(Pump([] { return CountEvents("new chat - main") >= 1; }, "the new handler"));
    EXPECT_EQ(0, CountEvents("old chat - main"));
}

TEST_F(OnlineClientTests, OverlongAndInvalidMessagesCloseAndReconnect)
{
    Connect();
    ASSERT_TRUE(WaitConnected());
    // Two MiB in one message, over the client's limit. It closes with 1009, the WebSocket code for
    // a message that is too big, and then opens connection 2.
    server.SendToAll(std::string(2u << 20, 'a'));
    ASSERT_TRUE(WaitForLine("1 close 1009"));
    ASSERT_TRUE(WaitForLine("2 open /events?v=1"));
    // The byte 0xFF never occurs in UTF-8, so this text message is invalid and the close code is
    // 1007.
    server.SendToAll("42[\"\xFF\"]");
    ASSERT_TRUE(WaitForLine("2 close 1007"));
    ASSERT_TRUE(WaitForLine("3 open /events?v=1"));
}

TEST_F(OnlineClientTests, APingLostWithItsConnectionLeavesTheNextConnectionOpen)
{
    // The first connection's ping goes unanswered and the server then closes it; the pong time-out
    // passes while the second connection is open.
    server.SetAnswerPings(false);
    // The first ping goes out soon after connecting whatever the interval is; the hour only holds
    // back a second one.
    Connect([](OnlineClient* c) {
        c->pingTimeout = 0.5f;
        c->pingInterval = 3600.0f;
    });
    ASSERT_TRUE(WaitConnected());
    ASSERT_TRUE(WaitForLine("1 in 2"));
    // Answers are on again before the connections are closed, so the ping of connection 2 gets its
    // pong and only the lost ping of connection 1 could cause a time-out.
    server.SetAnswerPings(true);
    server.CloseAll();
    ASSERT_TRUE(WaitForLine("2 open /events?v=1"));
    // Three times the pong time-out. The pump serves as a timed wait that keeps Update running,
    // and its condition comes true long before the watchdog.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    Pump([&] { return std::chrono::steady_clock::now() > until; }, "the pong time-out");
    for (const std::string& line : server.Log())
    {
        // rfind at position 0 gives 0 only when the line starts with the text, so neither a close
        // of connection 2 nor a third connection may appear.
        EXPECT_NE(0u, line.rfind("2 close", 0)) << line;
        EXPECT_NE(0u, line.rfind("3 open", 0)) << line;
    }
}

TEST_F(OnlineClientTests, AStoppedServerIsRetriedWithAGrowingWait)
{
    Connect();
    client->On(Text(GameNames::kOnlineEventError), Handler("down"));
    ASSERT_TRUE(WaitConnected());
    server.Stop();
    // Failed attempts wait 5 ms, then twice as long each time: about ten in three seconds.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const int attempts = CountEvents("down error - worker");
    // Waits of 5, 10, 20 ms and so on add up to 2555 ms after nine and 5115 ms after ten, so about
    // ten attempts fit into three seconds. The upper bound leaves one to spare and the lower one
    // allows for a slow machine.
    EXPECT_GE(attempts, 3);
    EXPECT_LE(attempts, 11);
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    // The restarted server counts from 1 again and its log keeps the earlier lines, so the
    // reconnect shows as a second "1 open" line.
    ASSERT_TRUE(Pump([&] {
        int opens = 0;
        for (const std::string& line : server.Log())
            opens += line == "1 open /events?v=1";
        return opens == 2;
    }, "the connection to the restarted server"));
}

TEST_F(OnlineClientTests, ARefusingOrClosingServerIsRetried)
{
    server.SetRefusing(true);
    Connect();
    client->On(Text(GameNames::kOnlineEventError), Handler("down"));
    // Two errors show that a refused attempt is followed by another.
    ASSERT_TRUE(Pump([] { return CountEvents("down error - worker") >= 2; }, "refused attempts"));
    EXPECT_FALSE(OnlineClient::Flag(client->socketOpen));
    // Accepted now, then closed by the server after two frames in: the client opens again.
    server.SetCloseAfterFrames(2);
    server.SetRefusing(false);
    ASSERT_TRUE(WaitConnected());
    client->Emit(Text("one"));
    client->Emit(Text("two"));
    ASSERT_TRUE(Pump([&] {
        int opens = 0;
        for (const std::string& line : server.Log())
            opens += line.find(" open /events?v=1") != std::string::npos;
        // At least two, because the next connection may also reach the two-frame limit and be
        // closed in turn.
        return opens >= 2;
    }, "the connection after the server closed one"));
}

TEST_F(OnlineClientTests, AHandshakeWithoutAnIdClosesWithOneWarning)
{
    server.SetHandshake("0{}");
    Connect();
    ASSERT_TRUE(WaitForLine("1 close 1000"));
    client->StopThreads();
    int warnings = 0;
    for (const std::string& line : Logged())
        warnings += line == std::string("warning: ") + GameNames::kLogOnlineNoConnectionId;
    // The client may reconnect and get the same handshake again before its threads stop, so there
    // can be more than one warning.
    EXPECT_GE(warnings, 1);
    EXPECT_EQ(nullptr, client->get_ConnectionId());
}
} // namespace OnlineClientTest
