/*
 * Drives the manager with real sockets on the loopback address and checks its life cycle, logs,
 * error codes and event order. The fixture connects a server and a client host inside the one
 * manager, and PopFrom polls a host until the network thread has delivered an event. Tests that
 * count log records start their capture after the set-up whose records they do not want. Every
 * fixture test ends in Cleanup, so each begins without a manager.
 */
#include "Modules/TNET/TNETManager.h"
#include "Modules/TNET/TNETModule.h"

#include "Modules/TNET/TNETVirtualUserHost.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogRecord.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

using namespace TNET;

namespace
{
    // Pops host's next event within seconds.
    int PopFrom(TNETManager& manager, int host, int* connection, std::string* data, uint8_t* error, int bufferSize = 1024, double seconds = 10.0)
    {
        // The steady clock keeps the time limit right even if the system time is changed during
        // the test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // Fixed at 1024 bytes, so bufferSize may be smaller, to provoke the too-small error, but
        // must not be larger.
        uint8_t buffer[1024];
        while (std::chrono::steady_clock::now() < deadline)
        {
            int channel = 0;
            int received = 0;
            *error = 0;
            const int type = manager.PopDataFromHost(host, connection, &channel, buffer, bufferSize, &received, error);
            if (type != kEventNothing)
            {
                // After an error the buffer's bytes are not used, and data becomes empty unless
                // the error is 7.
                if (data != nullptr)
                    data->assign(reinterpret_cast<const char*>(buffer), size_t(*error == 0 ? received : 0));
                // With error 7 the received size is the size the message needs. It is handed back
                // as text, so a waiting "first" gives "5".
                if (*error == 7 && data != nullptr)
                    data->assign(std::to_string(received));
                return type;
            }
            // The short sleep leaves the processor to the network thread, which has to produce the
            // event.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return kEventNothing;
    }

    class Manager : public ::testing::Test
    {
    protected:
        // Also runs after a failed ASSERT, so a broken test does not leave its manager to the next
        // one. Without a manager it does nothing.
        void TearDown() override { TNETManager::Cleanup(); }

        // A server and a client on 127.0.0.1, connected; ids in the members.
        void Connected(const ConnectionConfig& config)
        {
            TNETManager::InitializeClass();
            TNETManager& manager = *TNETManager::Get();
            HostTopology topology(config, 4);
            // Port 0 lets the system pick a free port, which GetHostPort reads back for the
            // client's Connect below.
            server = manager.AddHost(&topology, "127.0.0.1", 0);
            client = manager.AddHost(&topology, "127.0.0.1", 0);
            uint8_t error = 0;
            clientSide = manager.Connect(client, "127.0.0.1", manager.GetHostPort(server), 0, &error);
            ASSERT_NE(clientSide, 0);
            int connection = 0;
            // Both connect events are taken off the queues here, so a test's first pop finds its
            // own data. The client's id came from Connect, while the server learns its id from the
            // event.
            ASSERT_EQ(PopFrom(manager, client, &connection, nullptr, &error), kEventConnect);
            ASSERT_EQ(PopFrom(manager, server, &serverSide, nullptr, &error), kEventConnect);
        }

        int server = -1;
        int client = -1;
        int clientSide = 0;
        int serverSide = 0;
    };
}

TEST_F(Manager, OneManagerFromFirstStartToCleanup)
{
    EXPECT_FALSE(TNETManager::IsStarted());
    EXPECT_EQ(TNETManager::Get(), nullptr);
    GlobalConfig config;
    // Both values are beyond what is allowed: 4 threads become 1 and 300 hosts become 255, with
    // one log record for each.
    config.m_ThreadPoolSize = 4;
    config.m_MaxHosts = 300;
    {
        TestLogCapture log;
        TNETManager::InitializeClassWithConfig(config);
        ASSERT_EQ(log.Count(), 2u);
        EXPECT_EQ(log.Messages()[0], "Worker thread pool size can be > 1 only for server platforms: Win, OSX or Linux");
        EXPECT_EQ(log.Messages()[1], "maximum hosts should be <= 255");
    }
    TNETManager* first = TNETManager::Get();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(TNETManager::IsStarted());
    EXPECT_EQ(first->GetConfig().m_ThreadPoolSize, 1);
    EXPECT_EQ(first->GetConfig().m_MaxHosts, 255);
    EXPECT_EQ(first->GetMaxPacketSize(), 2000);
    // A second start keeps the manager and its configuration, although it asks for the default
    // one.
    TNETManager::InitializeClass();
    EXPECT_EQ(TNETManager::Get(), first);
    TNETManager::Cleanup();
    EXPECT_FALSE(TNETManager::IsStarted());
    EXPECT_EQ(TNETManager::Get(), nullptr);
    // The second clean-up finds a null pointer and returns.
    TNETManager::Cleanup();
}

TEST_F(Manager, APauseIsLoggedWhileStarted)
{
    TNETManager::InitializeClass();
    // Captured from after the start, so the count covers the pause callbacks alone.
    TestLogCapture log;
    GlobalCallbacks::Get().Pause().Invoke(false);
    GlobalCallbacks::Get().Pause().Invoke(true);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0], "Network layer will still work after application suspends");
    EXPECT_EQ(log.Files()[0], "Modules/TNET/TNETManager");
    EXPECT_EQ(log.Modes()[0], LogMode::kLog);
    TNETManager::Cleanup();
    // Cleanup has unregistered the callback, so this pause adds no record and the count stays at
    // 1.
    GlobalCallbacks::Get().Pause().Invoke(true);
    EXPECT_EQ(log.Count(), 1u);
}

TEST_F(Manager, PacketStatsKeepTheirRange)
{
    TNETManager::InitializeClass();
    TNETManager& manager = *TNETManager::Get();
    manager.SetPacketStat(0, 3, 9, 100);
    manager.SetPacketStat(1, 254, 7, 0);
    // 254 is the last id. Without the range check, 255 in row 0 would land on the first entry of
    // row 1, as the rows lie next to each other.
    manager.SetPacketStat(0, 255, 5, 0);
    manager.SetPacketStat(0, -1, 5, 0);
    manager.SetPacketStat(2, 3, 5, 0);
    EXPECT_EQ(manager.GetPacketStat(0, 3), 9u);
    EXPECT_EQ(manager.GetPacketStat(1, 254), 7u);
    EXPECT_EQ(manager.GetPacketStat(1, 3), 0u);
}

TEST_F(Manager, OperationsThisPlatformRefuses)
{
    TNETManager::InitializeClass();
    TNETManager& manager = *TNETManager::Get();
    ConnectionConfig config;
    config.AddChannel(0);
    HostTopology topology(config, 2);
    TestLogCapture log;
    EXPECT_EQ(manager.AddWsHost(&topology, "127.0.0.1", 0), -1);
    // 77 is a marker: ConnectWithSimulator does not write the error byte, so the value must come
    // back unchanged.
    uint8_t error = 77;
    EXPECT_EQ(manager.ConnectWithSimulator(0, "127.0.0.1", 1, 0, &error, nullptr), 0);
    EXPECT_EQ(error, 77);
    int port = 0;
    uint64_t networkId = 0;
    uint16_t nodeId = 0;
    // GetConnectionInfo looks for the web-socket id before it calls CheckHost, so it gives 8
    // without a log, while Disconnect gives 1 with one. That is why the five refused calls leave
    // four messages.
    EXPECT_TRUE(manager.GetConnectionInfo(NetLibraryManager::kWebSocketHostId, 1, &port, &networkId, &nodeId, &error).empty());
    EXPECT_EQ(error, 8);
    EXPECT_FALSE(manager.Disconnect(NetLibraryManager::kWebSocketHostId, 1, &error));
    EXPECT_EQ(error, 1);
    // No host was added, so the number of used slots is 0 and the message ends in "less than {0}".
    EXPECT_FALSE(manager.Disconnect(5, 1, &error));
    const std::vector<std::string> messages = log.Messages();
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0], "web socket server has not been supported for this platform");
    EXPECT_EQ(messages[1], "network simulation allowed only for editor or developer build or in debug mode only");
    EXPECT_EQ(messages[2], "web socket host doesn't exist");
    EXPECT_EQ(messages[3], "host id out of bound id {5} max id should be greater than 0 and less than {0}");
}

TEST_F(Manager, ConnectToAScriptAddressAndReadItBack)
{
    TestWatchdog watchdog("Manager.ConnectToAScriptAddressAndReadItBack");
    TNETManager::InitializeClass();
    TNETManager& manager = *TNETManager::Get();
    ConnectionConfig config;
    config.AddChannel(3);
    HostTopology topology(config, 4);
    const int server = manager.AddHost(&topology, "127.0.0.1", 0);
    const int client = manager.AddHost(&topology, "127.0.0.1", 0);
    const uint16_t port = manager.GetHostPort(server);
    uint8_t error = 0;
    {
        TestLogCapture log;
        // The second byte is the address family. 5 is neither 2 nor 30, so the address is refused
        // before the host sees it.
        const uint8_t otherFamily[16] = {16, 5};
        EXPECT_EQ(manager.ConnectSockAddr(client, otherFamily, 16, 0, &error), 0);
        EXPECT_EQ(error, 8);
        // A length of 0 takes the other path: nothing is converted, and the host itself answers
        // with the same error and message.
        EXPECT_EQ(manager.ConnectSockAddr(client, otherFamily, 0, 0, &error), 0);
        EXPECT_EQ(error, 8);
        ASSERT_EQ(log.Count(), 2u);
        EXPECT_EQ(log.Messages()[0], "Invalid sockaddr object");
        EXPECT_EQ(log.Messages()[1], "Invalid sockaddr object");
    }
    // BSD layout: length, family, port with the high byte first, then the IPv4 address. Port 5000
    // would be written as 19, 136, since 19 * 256 + 136 = 5000.
    const uint8_t bsd[16] = {16, 2, uint8_t(port >> 8), uint8_t(port), 127, 0, 0, 1};
    const int id = manager.ConnectSockAddr(client, bsd, 16, 0, &error);
    ASSERT_NE(id, 0);
    int connection = 0;
    ASSERT_EQ(PopFrom(manager, client, &connection, nullptr, &error), kEventConnect);
    int peerPort = 0;
    // Starting from 1 shows that the call writes both ids: a direct connection, without a relay,
    // reports 0 for each.
    uint64_t networkId = 1;
    uint16_t nodeId = 1;
    EXPECT_EQ(std::string(manager.GetConnectionInfo(client, id, &peerPort, &networkId, &nodeId, &error).c_str()), "127.0.0.1");
    EXPECT_EQ(error, 0);
    EXPECT_EQ(peerPort, port);
    EXPECT_EQ(networkId, 0u);
    EXPECT_EQ(nodeId, 0);
    EXPECT_TRUE(manager.GetConnectionInfo(client, id + 1, &peerPort, &networkId, &nodeId, &error).empty());
    EXPECT_EQ(error, 2);
}

TEST_F(Manager, CombinedPartsComeOneAPopAndWaitForABufferLargeEnough)
{
    TestWatchdog watchdog("Manager.CombinedPartsComeOneAPopAndWaitForABufferLargeEnough");
    ConnectionConfig config;
    config.AddChannel(0);
    config.m_ProtocolOptional.m_SendDelay = 100; // the three wait for one packet together
    Connected(config);
    TNETManager& manager = *TNETManager::Get();
    uint8_t error = 0;
    for (const char* part : {"first", "second", "third"})
        ASSERT_TRUE(manager.Send(client, clientSide, 0, part, int(std::strlen(part)), &error));
    int connection = 0;
    std::string data;
    // Two bytes are too few for the five of "first". The message stays queued, as the loop below
    // shows by reading it again.
    ASSERT_EQ(PopFrom(manager, server, &connection, &data, &error, 2), kEventData);
    EXPECT_EQ(error, 7);
    EXPECT_EQ(data, "5");
    for (const char* part : {"first", "second", "third"})
    {
        ASSERT_EQ(PopFrom(manager, server, &connection, &data, &error), kEventData);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(data, part);
        EXPECT_EQ(connection, serverSide);
    }
    // A non-zero error on entry is reported and cleared.
    TestLogCapture log;
    int channel = 0;
    int received = 0;
    uint8_t buffer[8];
    // PopDataFromHost leaves the error byte alone on entry, unlike PopData, so the 5 reaches the
    // host, which logs it and pops nothing.
    error = 5;
    EXPECT_EQ(manager.PopDataFromHost(server, &connection, &channel, buffer, 8, &received, &error), kEventNothing);
    EXPECT_EQ(error, 0);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0], "Before call Receive function, error should be set to OK");
}

namespace
{
    std::atomic<int> s_EventsOnOtherThreads{0};
    std::atomic<int> s_EventsOnMainThread{0};
    std::thread::id s_MainThread;
    std::atomic<bool> s_CleanupTried{false};

    // The exchange lets only the first call try the clean-up, so exactly one error is logged
    // however many events follow.
    void CountEvent(int)
    {
        (std::this_thread::get_id() == s_MainThread ? s_EventsOnMainThread : s_EventsOnOtherThreads).fetch_add(1);
        // A callback that tries to shut the library down from the transport's thread.
        if (!s_CleanupTried.exchange(true))
            TNETManager::Cleanup();
    }
}

TEST_F(Manager, TheEventCallbackRunsOnTheTransportThreadAndCannotShutItDown)
{
    TestWatchdog watchdog("Manager.TheEventCallbackRunsOnTheTransportThreadAndCannotShutItDown");
    // Set before the manager starts, because the callback compares against it from the network
    // thread.
    s_MainThread = std::this_thread::get_id();
    // The counters are static, so they are set back for a repeated run in the same process.
    s_EventsOnOtherThreads.store(0);
    s_EventsOnMainThread.store(0);
    s_CleanupTried.store(false);
    GlobalConfig global;
    global.m_NetworkEventCallback = CountEvent;
    TestLogCapture log;
    TNETManager::InitializeClassWithConfig(global);
    TNETManager& manager = *TNETManager::Get();
    ConnectionConfig config;
    config.AddChannel(0);
    HostTopology topology(config, 4);
    const int server = manager.AddHost(&topology, "127.0.0.1", 0);
    const int client = manager.AddHost(&topology, "127.0.0.1", 0);
    uint8_t error = 0;
    ASSERT_NE(manager.Connect(client, "127.0.0.1", manager.GetHostPort(server), 0, &error), 0);
    int connection = 0;
    ASSERT_EQ(PopFrom(manager, client, &connection, nullptr, &error), kEventConnect);
    // The callback follows the event it tells of: it may still run while the event is popped.
    std::vector<std::string> errors;
    // Waits for the error record itself, since its callback may come after the pop; the loop ends
    // only when that record appears.
    while (errors.empty())
    {
        for (const TestLogCapture::Record& record : log.Records())
            if ((record.mode & LogMode::kError) != 0)
                errors.push_back(record.message);
        if (errors.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GT(s_EventsOnOtherThreads.load(), 0);
    EXPECT_EQ(s_EventsOnMainThread.load(), 0);
    EXPECT_TRUE(TNETManager::IsStarted());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "The network library cannot be shut down from its own thread; call Shutdown from the main thread");
}

// The module row: its unload stops a transport scripts left running (joining its thread with
// the engine), and its load may run again.
TEST(TNETModuleRow, UnloadStopsARunningTransport)
{
    LoadTNETModule();
    // The second load registers nothing, as the exit hook's flag is already set.
    LoadTNETModule();
    TNETManager::InitializeClass();
    ASSERT_TRUE(TNETManager::IsStarted());
    kTNETModule.unload();
    EXPECT_FALSE(TNETManager::IsStarted());
    EXPECT_EQ(nullptr, TNETManager::Get());
    // An unload without a manager does nothing.
    kTNETModule.unload();
}
