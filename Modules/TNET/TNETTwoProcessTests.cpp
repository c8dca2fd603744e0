/*
 * Runs a server and a client in separate processes that send each other numbered messages over the
 * loopback address. The parent test opens a host, then starts this same executable again with a
 * filter that selects Child and an environment variable that holds the host's port. Both sides run
 * Exchange at once; the client then sends "done", the server answers by disconnecting, and the
 * client's exit code carries its checks back to the parent.
 */
#include "Modules/TNET/TNETConfiguration.h"
#include "Modules/TNET/TNETNetLibraryManager.h"
#include "Modules/TNET/TNETUtility.h"
#include "Modules/TNET/TNETVirtualUserHost.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The parent copies this list for the child, since posix_spawn is given a complete environment
// rather than additions to one.
extern char** environ;

using namespace TNET;

namespace
{
    constexpr int kMessages = 10000;
    // Its presence also tells the two tests which process they are in: Child skips without it, the
    // parent's test skips with it.
    const char* const kPortVariable = "TNET_TWO_PROCESS_SERVER_PORT";

    // Used by both processes, so the two ends always have the same configuration.
    ConnectionConfig ReliableConfig()
    {
        ConnectionConfig config;
        config.AddChannel(5);
        config.m_ProtocolOptional.m_AckDelay = 4;
        config.m_ProtocolOptional.m_SendDelay = 1;
        config.m_ProtocolOptional.m_InitialBandwidth = 4000000;
        config.m_ProtocolRequired.m_DisconnectTimeout = 20000;
        return config;
    }

    // Sends prefix0 .. prefix(kMessages - 1) on connection while taking the peer's messages,
    // which must be expected0 .. in order; returns the number that came in order.
    int Exchange(NetLibraryManager& library, int host, int connection, const char* prefix, const char* expected)
    {
        // A full queue refuses a send with a log line each time: those are expected here.
        TestLogCapture log;
        int sent = 0;
        int received = 0;
        uint8_t buffer[256];
        // Sending as much as is accepted alternates with taking one event, so a full send queue
        // never keeps this side from reading. Leaving the loop means that Send accepted all of
        // this side's messages, not that the peer has them.
        while (received < kMessages || sent < kMessages)
        {
            uint8_t error = 0;
            while (sent < kMessages)
            {
                const std::string message = prefix + std::to_string(sent);
                // A refused message is tried again on the next pass under the same number, because
                // sent grows only on success.
                if (!library.Send(host, connection, 0, message.data(), int(message.size()), &error))
                    break;
                ++sent;
            }
            int from = 0, channel = 0, size = 0;
            error = 0;
            const int type = library.PopDataFromHost(host, &from, &channel, buffer, int(sizeof(buffer)), &size, &error);
            if (type == kEventNothing)
            {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                continue;
            }
            // Any other event, or a message that is missing, repeated or out of order, ends the
            // exchange with a count below kMessages, which fails the caller's check.
            if (type != kEventData || std::string(reinterpret_cast<const char*>(buffer), size_t(size)) != expected + std::to_string(received))
                return received;
            ++received;
        }
        return received;
    }

    // Waits without a limit of its own; the TestWatchdog in each calling test is there for an
    // event that does not come.
    int NextEvent(NetLibraryManager& library, int host, int* connection)
    {
        for (;;)
        {
            int channel = 0, size = 0;
            uint8_t error = 0;
            uint8_t buffer[16];
            const int type = library.PopDataFromHost(host, connection, &channel, buffer, int(sizeof(buffer)), &size, &error);
            if (type != kEventNothing)
                return type;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
}

// The client's side, run by the other test in a process of its own.
TEST(TNETTwoProcessTests, Child)
{
    const char* port = std::getenv(kPortVariable);
    if (port == nullptr)
        GTEST_SKIP() << "the client's half of TenThousandReliableMessagesEachWay";
    TestWatchdog watchdog("TNETTwoProcessTests.Child", std::chrono::seconds(120));
    NetLibraryManager library{GlobalConfig()};
    const ConnectionConfig config = ReliableConfig();
    HostTopology topology(config, 2);
    const int host = library.AddHost(&topology, "127.0.0.1", 0);
    uint8_t error = 0;
    const int connection = library.Connect(host, "127.0.0.1", std::atoi(port), 0, &error);
    ASSERT_NE(connection, 0);
    int connected = 0;
    ASSERT_EQ(NextEvent(library, host, &connected), kEventConnect);
    EXPECT_EQ(Exchange(library, host, connection, "client ", "server "), kMessages);
    // All of the server's came: say so, and the server's disconnect ends the exchange. The
    // last of the client's own messages may still fill the queue (a loaded machine acks late).
    {
        TestLogCapture log;
        bool sent = false;
        // Only a lack of resources is worth waiting out; any other error leaves the loop with sent
        // false and fails the assertion.
        while (!(sent = library.Send(host, connection, 0, "done", 4, &error)) && error == kReasonNoResources)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(sent) << "error " << int(error);
    }
    // The parent disconnects only after taking its next event, normally "done", so waiting here
    // keeps this process and its library alive until then.
    EXPECT_EQ(NextEvent(library, host, &connected), kEventDisconnect);
}

TEST(TNETTwoProcessTests, TenThousandReliableMessagesEachWay)
{
    if (std::getenv(kPortVariable) != nullptr)
        GTEST_SKIP() << "the parent's half";
    // Allows more time than the child's 120 seconds, so that a stuck child reaches its own limit
    // first.
    TestWatchdog watchdog("TNETTwoProcessTests.TenThousandReliableMessagesEachWay", std::chrono::seconds(150));
    NetLibraryManager library{GlobalConfig()};
    const ConnectionConfig config = ReliableConfig();
    HostTopology topology(config, 2);
    // The host is opened on port 0 before the child starts, and the port it really got is then
    // read back for the child.
    const int host = library.AddHost(&topology, "127.0.0.1", 0);
    ASSERT_GE(host, 0);

    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    ASSERT_GT(length, 0);
    // readlink does not terminate the string, which is why one byte of the buffer was held back.
    self[length] = '\0';
    const std::string variable = std::string(kPortVariable) + "=" + std::to_string(library.GetHostPort(host));
    std::vector<char*> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        environment.push_back(*entry);
    // The list holds bare pointers, so variable has to live until posix_spawn has returned.
    environment.push_back(const_cast<char*>(variable.c_str()));
    environment.push_back(nullptr);
    char filter[] = "--gtest_filter=TNETTwoProcessTests.Child";
    char brief[] = "--gtest_brief=1";
    char* arguments[] = {self, filter, brief, nullptr};
    pid_t child = 0;
    // posix_spawn returns the error number itself, 0 for success.
    ASSERT_EQ(posix_spawn(&child, self, nullptr, nullptr, arguments, environment.data()), 0);

    int connection = 0;
    ASSERT_EQ(NextEvent(library, host, &connection), kEventConnect);
    EXPECT_EQ(Exchange(library, host, connection, "server ", "client "), kMessages);
    // The client says when it has all of the server's messages.
    int from = 0;
    EXPECT_EQ(NextEvent(library, host, &from), kEventData);
    uint8_t error = 0;
    EXPECT_TRUE(library.Disconnect(host, connection, &error));
    int status = 0;
    // The library is still alive during this wait, so the disconnect can reach the child, which
    // exits only after seeing it.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // False when a signal ended the child, in which case there is no exit status to read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the client's checks failed";
}
