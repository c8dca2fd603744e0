/*
 * Exercises DrainSocket directly and then the whole thread, over real loopback sockets and a fake
 * client that records what it is given. The direct tests check which datagrams and errors get
 * through and that the buffers return to the bus. The thread tests follow the sleep and pass
 * counters to know where the thread stands, instead of guessing with delays. In them the client,
 * bus, sockets and statistics are declared before the thread, so they outlive it.
 */
#include "Modules/TNET/TNETNetworkThread.h"

#include "Modules/TNET/TNETBus.h"
#include "Runtime/Network/Sockets.h"
#include "TestSupport/Core/ConsoleCapture.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace TNET;

namespace
{
    // Hosts as the network thread sees them: sockets on 127.0.0.1, what they received.
    class FakeLibrary : public NetworkThreadClient
    {
    public:
        // Stays true after the first Add even if that host fails later, while the active count
        // goes down again.
        bool HasUsedHostSlots() override { return m_Used.load(); }
        bool HasActiveHosts() override { return m_Active.load() > 0; }
        size_t CollectSockets(UdpSocket** sockets, int* hostIds, size_t capacity) override
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            size_t count = 0;
            for (size_t i = 0; i < m_Sockets.size() && count < capacity; ++i)
            {
                // Failed hosts are skipped but not erased, because a host id is an index into
                // m_Sockets. With host 0 failed, host 1 comes first in the output and still
                // carries id 1.
                if (m_Failed[i])
                    continue;
                sockets[count] = m_Sockets[i];
                hostIds[count] = int(i);
                ++count;
            }
            return count;
        }
        void Dispatch(int hostId, PacketBuffer* packet) override
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // The bytes are copied, since the caller releases the packet after this returns.
            dispatched.emplace_back(hostId, std::string(reinterpret_cast<const char*>(packet->Bytes()), packet->length));
            m_Changed.notify_all();
        }
        void MarkHostFailed(int hostId) override
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            failed.push_back(hostId);
            // The direct drain tests use ids that were never added, such as 3. Those are only
            // recorded, so the active count cannot fall below zero.
            if (size_t(hostId) < m_Failed.size())
            {
                m_Failed[size_t(hostId)] = true;
                m_Active.fetch_sub(1);
            }
        }
        void RunWorkerPass(uint32_t) override { workerPasses.fetch_add(1); }
        void AfterReactor(uint32_t) override {}

        // Host id of a new active host over socket.
        int Add(UdpSocket* socket)
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Sockets.push_back(socket);
            m_Failed.push_back(false);
            m_Used = true;
            // Raised last, so a thread that sees an active host also finds its socket in the list.
            m_Active.fetch_add(1);
            return int(m_Sockets.size() - 1);
        }

        // Waits (a watchdog guards the test) until count datagrams were dispatched.
        void WaitForDispatched(size_t count)
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            // The condition is tested before waiting and after each wake, so datagrams dispatched
            // earlier still count.
            m_Changed.wait(lock, [&] { return dispatched.size() >= count; });
        }

        std::vector<std::pair<int, std::string>> Dispatched()
        {
            // Returns a copy taken under the lock, for use while the network thread may still add
            // entries. The tests without a thread read the member directly.
            std::lock_guard<std::mutex> lock(m_Mutex);
            return dispatched;
        }

        std::vector<std::pair<int, std::string>> dispatched;
        std::vector<int> failed;
        std::atomic<int> workerPasses{0};

    private:
        // Guards the two recorded lists, m_Sockets and m_Failed. The atomics are read without it.
        std::mutex m_Mutex;
        std::condition_variable m_Changed;
        std::vector<UdpSocket*> m_Sockets;
        std::vector<bool> m_Failed;
        std::atomic<bool> m_Used{false};
        std::atomic<int> m_Active{0};
    };

    // A UDP socket bound to 127.0.0.1 on a port of the system's choosing.
    struct LoopbackSocket
    {
        LoopbackSocket()
        {
            int family = 0;
            socket = new UdpSocket(CreateBoundSocket("127.0.0.1", 0, &family));
            // Port 0 was asked for, so the real number has to be read back from the socket.
            port = GetSocketPort(socket->GetDescriptor());
        }
        ~LoopbackSocket() { delete socket; }

        UdpSocket* socket;
        uint16_t port;
    };

    // Returns void because ASSERT_EQ can only be used in functions that do.
    void SendTo(uint16_t port, const std::string& bytes)
    {
        const int descriptor = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(sendto(descriptor, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to)), ssize_t(bytes.size()));
        close(descriptor);
    }

    // Waits until the datagram is there to read.
    void WaitReadable(UdpSocket& socket)
    {
        pollfd descriptor{socket.GetDescriptor(), POLLIN, 0};
        // Gives up after ten seconds. An error or hang-up on the descriptor counts as an event
        // too, not only data.
        ASSERT_EQ(poll(&descriptor, 1, 10000), 1);
    }

    // Has no time limit of its own; the tests that call it hold a TestWatchdog.
    template<class Condition>
    void WaitUntil(Condition condition)
    {
        while (!condition())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(TNETNetworkThreadTests, DatagramsUnderSixBytesAreDropped)
{
    FakeLibrary library;
    PacketBus bus("ReceivedMessagesBus", 2000, 1024);
    ReceiveStatistics statistics;
    LoopbackSocket host;
    // The two sizes sit on either side of the limit: 5 bytes stop with the warning, 6 are
    // dispatched.
    SendTo(host.port, "12345");
    SendTo(host.port, "123456");
    WaitReadable(*host.socket);
    // WaitReadable only shows that one datagram has come; the pause gives the other time to arrive
    // before the single drain.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ConsoleCapture console;
    EXPECT_EQ(DrainSocket(*host.socket, 4, bus, 2000, statistics, library), DrainResult::kDrained);
    EXPECT_EQ(console.Text(), "Warning: Received packet has size less than Packet header, possible hack attack\n");
    ASSERT_EQ(library.dispatched.size(), 1u);
    EXPECT_EQ(library.dispatched[0], std::make_pair(4, std::string("123456")));
    EXPECT_EQ(statistics.received, 1u);
    // Three buffers were taken, one for each datagram and one for the read that found nothing, and
    // all must be back.
    EXPECT_EQ(bus.GetRecords().GetInUse(), 0u);
}

TEST(TNETNetworkThreadTests, ABrokenSocketClosesTheHostAndAResetDoesNot)
{
    FakeLibrary library;
    PacketBus bus("ReceivedMessagesBus", 2000, 1024);
    ReceiveStatistics statistics;
    {
        // A stream whose peer reset it answers ECONNRESET: read past.
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is still 0 here, so the system picks one and getsockname fetches it for the
        // client.
        ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ASSERT_EQ(listen(listener, 1), 0);
        socklen_t length = sizeof(address);
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        const int client = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        const int accepted = accept(listener, nullptr, nullptr);
        // Lingering switched on with a time of zero makes close send a reset instead of an orderly
        // end, so the client's next read fails with ECONNRESET.
        linger abort{1, 0};
        setsockopt(accepted, SOL_SOCKET, SO_LINGER, &abort, sizeof(abort));
        close(accepted);
        close(listener);
        // A stream descriptor serves here because the drain only reads from it, and it yields the
        // error on demand.
        UdpSocket reset(client);
        WaitReadable(reset);
        ConsoleCapture console;
        EXPECT_EQ(DrainSocket(reset, 1, bus, 2000, statistics, library), DrainResult::kDrained);
        EXPECT_EQ(console.Text(), "");
        EXPECT_TRUE(library.failed.empty());
    }
    // No descriptor at all: EBADF.
    TestLogCapture log; // the wrapper's own complaint about the missing descriptor
    UdpSocket broken(-1);
    ConsoleCapture console;
    EXPECT_EQ(DrainSocket(broken, 3, bus, 2000, statistics, library), DrainResult::kFailed);
    // 9 is EBADF on Linux. The very first read fails, so the datagram count is 0 and the shorter
    // wording is printed.
    EXPECT_EQ(console.Text(), "io: socket error {9}, host {3} will be closed\n");
    EXPECT_EQ(library.failed, std::vector<int>{3});
    // The failing path must return its buffer as well.
    EXPECT_EQ(bus.GetRecords().GetInUse(), 0u);
}

TEST(TNETNetworkThreadTests, WithoutHostsTheThreadSleepsUntilOneIsAdded)
{
    TestWatchdog watchdog("TNETNetworkThreadTests.WithoutHostsTheThreadSleepsUntilOneIsAdded");
    FakeLibrary library;
    PacketBus bus("ReceivedMessagesBus", 2000, 1024);
    LoopbackSocket host;
    {
        ReceiveStatistics statistics;
        TNETNetworkThread thread(library, bus, statistics, 2000, 0, 10);
        ASSERT_TRUE(thread.Start());
        // A new thread has m_Active false, so it reaches its first sleep without a pass.
        WaitUntil([&] { return thread.GetSleepCount() == 1; });
        // Woken without a host: one pass that returns at once, then asleep again.
        thread.Wake();
        WaitUntil([&] { return thread.GetSleepCount() == 2; });
        // The pass is counted before the second sleep, so seeing 2 sleeps guarantees this value is
        // up to date.
        EXPECT_EQ(thread.GetPassCount(), 1u);
        EXPECT_FALSE(thread.IsActive());

        // Added before WakeIfNeeded, which does nothing while no host is active.
        const int id = library.Add(host.socket);
        thread.WakeIfNeeded();
        SendTo(host.port, "hello, transport");
        library.WaitForDispatched(1);
        EXPECT_EQ(library.Dispatched()[0], std::make_pair(id, std::string("hello, transport")));
        // Worker passes come at least every awake timeout while the host is there.
        const int passes = library.workerPasses.load();
        // Compared with a count taken just before, because waking the thread has already run
        // worker passes.
        WaitUntil([&] { return library.workerPasses.load() >= passes + 3; });
        EXPECT_TRUE(thread.IsActive());
        thread.Stop();
        EXPECT_FALSE(thread.IsRunning());
    }
    EXPECT_EQ(bus.GetRecords().GetInUse(), 0u);
}

TEST(TNETNetworkThreadTests, FixedRateReactorReadsAndRunsPasses)
{
    TestWatchdog watchdog("TNETNetworkThreadTests.FixedRateReactorReadsAndRunsPasses");
    FakeLibrary library;
    PacketBus bus("ReceivedMessagesBus", 2000, 1024);
    LoopbackSocket first;
    LoopbackSocket second;
    ReceiveStatistics statistics;
    // Model 1 with a period of 5 ms.
    TNETNetworkThread thread(library, bus, statistics, 2000, 1, 5);
    library.Add(first.socket);
    library.Add(second.socket);
    ASSERT_TRUE(thread.Start());
    // Adding hosts does not set m_Active. Without this call the thread would sleep on with two
    // active hosts.
    thread.WakeIfNeeded();
    // Sent in the reverse order of the ids, so the checks below show that each text is tied to its
    // own socket.
    SendTo(second.port, "to the second");
    SendTo(first.port, "to the first");
    library.WaitForDispatched(2);
    WaitUntil([&] { return library.workerPasses.load() >= 5; });
    thread.Stop();
    auto dispatched = library.Dispatched();
    // The datagrams may be read in different passes, so their order is not fixed. Sorting the
    // pairs puts host 0 first.
    std::sort(dispatched.begin(), dispatched.end());
    EXPECT_EQ(dispatched[0], std::make_pair(0, std::string("to the first")));
    EXPECT_EQ(dispatched[1], std::make_pair(1, std::string("to the second")));
}

TEST(TNETNetworkThreadTests, StopJoinsASleepingThread)
{
    TestWatchdog watchdog("TNETNetworkThreadTests.StopJoinsASleepingThread");
    FakeLibrary library;
    PacketBus bus("ReceivedMessagesBus", 2000, 1024);
    ReceiveStatistics statistics;
    TNETNetworkThread thread(library, bus, statistics, 2000, 0, 10);
    ASSERT_TRUE(thread.Start());
    // Makes sure Stop meets a thread that is at the semaphore or about to wait on it.
    WaitUntil([&] { return thread.GetSleepCount() == 1; });
    thread.Stop();
    EXPECT_FALSE(thread.IsRunning());
    // Stop sets m_Active as well, yet Body looks at m_Stop first after waking, so no worker pass
    // may have run.
    EXPECT_EQ(library.workerPasses.load(), 0);
}
