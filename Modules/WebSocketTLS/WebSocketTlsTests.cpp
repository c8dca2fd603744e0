// wss end to end: the kit's loopback server over the TLS module's server side with the test
// chain, the kit's client over the hooks; and the hooks alone over a socket pair, where the
// peer misbehaves or the socket buffers are small. Every wait is bounded.
#include "Modules/TLS/Linux/X509VerifyLinux.h"
#include "Modules/WebSocketTLS/WebSocketTlsClient.h"
#include "Modules/WebSocketTLS/WebSocketTlsServer.h"
#include "TestSupport/Web/TestCertificates.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using namespace WebSocketKit;
// An upper limit, not a delay: a wait returns as soon as its condition holds, so only a failing
// test spends this long.
constexpr auto kWatchdog = std::chrono::seconds(20);

// A log of callback events as strings, filled from the threads that run the callbacks and awaited
// by the test's thread. One mutex guards the entries.
class Record
{
public:
    void Add(std::string entry)
    {
        std::lock_guard lock(m_Lock);
        m_Entries.push_back(std::move(entry));
        // Notified with the lock still held: a waiter needs the lock to return, so it cannot go on
        // and destroy the Record while the condition variable is still in use here.
        m_Changed.notify_all();
    }
    bool WaitFor(const std::string& entry)
    {
        std::unique_lock lock(m_Lock);
        // Searches the whole log each time, so an entry that came before the wait counts as well.
        // The match is exact, so "message m1" is not met by "message m19".
        const bool ok = m_Changed.wait_for(lock, kWatchdog, [&] {
            for (const std::string& e : m_Entries)
                if (e == entry)
                    return true;
            return false;
        });
        EXPECT_TRUE(ok) << "watchdog: still waiting for " << entry;
        return ok;
    }
    bool WaitForCount(size_t count)
    {
        std::unique_lock lock(m_Lock);
        const bool ok = m_Changed.wait_for(lock, kWatchdog, [&] { return m_Entries.size() >= count; });
        EXPECT_TRUE(ok) << "watchdog: still waiting for " << count << " entries";
        return ok;
    }
    std::vector<std::string> Entries()
    {
        // Hands out a copy, so that a test can compare it while callbacks go on adding entries.
        std::lock_guard lock(m_Lock);
        return m_Entries;
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::vector<std::string> m_Entries;
};

// The callbacks hold a reference to the record, so it must outlive the client. The tests declare
// the Record before the Client, which destroys them in the right order.
Listener RecordingListener(Record& record)
{
    Listener listener;
    listener.onOpen = [&record] { record.Add("open"); };
    // Only the first 40 characters are kept, so expected entries for longer messages must be cut
    // in the same way.
    listener.onMessage = [&record](std::string_view text) { record.Add("message " + std::string(text.substr(0, 40))); };
    listener.onError = [&record](const std::string& message) { record.Add("error " + message); };
    listener.onClose = [&record](uint16_t code) { record.Add("close " + std::to_string(code)); };
    return listener;
}

// The hooks installed and the test root trusted for the test's length; the system's anchors and
// no hooks after it, as every other program of the process sees them.
class WebSocketTlsTests : public testing::Test
{
protected:
    void SetUp() override
    {
        WebSocketTls::InstallClientHooks();
        std::string error;
        ASSERT_TRUE(WebSocketTls::SetTrustedAnchorsPem(GetTestCertificates().root.pem, error)) << error;
    }
    // Hooks, anchors and anchor file are settings of the whole process, and some tests change them
    // again midway, so all three are reset whatever the test did. Empty anchors mean the system's.
    void TearDown() override
    {
        std::string error;
        WebSocketTls::SetTrustedAnchorsPem({}, error);
        SetTlsHooks(nullptr);
        X509VerifyLinux::SetAnchorFileForTests(nullptr);
    }
};

// An echo server over TLS presenting `chainPem` with `keyPem`.
struct TlsEchoServer
{
    Record record;
    WebSocketTls::ServerIdentity identity;
    std::unique_ptr<Server> server;

    TlsEchoServer(const std::string& chainPem, const std::string& keyPem)
    {
        std::string error;
        EXPECT_TRUE(identity.Load(chainPem, keyPem, error)) << error;
        ServerOptions options;
        options.path = "/events";
        identity.Apply(options);
        ServerHandlers handlers;
        // The handlers capture this, so the server object must stay where it was built. The target
        // they record includes the query, as in "open /events?v=1".
        handlers.onOpen = [this](Connection& c) { record.Add("open " + c.GetTarget()); };
        handlers.onMessage = [](Connection& c, std::string_view text) { c.Send(text); };
        handlers.onClose = [this](Connection&, uint16_t code) { record.Add("close " + std::to_string(code)); };
        server = std::make_unique<Server>(options, handlers);
        EXPECT_TRUE(server->Start(&error)) << error;
    }
    // Runs before any member is destroyed, which matters because the handlers write to record.
    ~TlsEchoServer() { server->Stop(); }
    std::string Address(const char* host = "localhost") const
    {
        return std::string("wss://") + host + ":" + std::to_string(server->GetPort()) + "/events?v=1";
    }
};

// The leaf comes first and its issuer follows, the order in which TLS presents a chain. The root
// is left out: the client must already have it among its anchors.
std::string LocalhostChain()
{
    const TestCertificates& c = GetTestCertificates();
    return c.localhostLeaf.pem + c.intermediate.pem;
}

TEST_F(WebSocketTlsTests, TheLoopbackServerOverTlsExchangesMessages)
{
    TlsEchoServer echo(LocalhostChain(), GetTestCertificates().localhostLeaf.keyPem);
    Record record;
    Client client(echo.Address(), RecordingListener(record));
    std::string error;
    ASSERT_TRUE(client.Connect(&error)) << error;
    ASSERT_TRUE(echo.record.WaitFor("open /events?v=1"));
    // Several TLS records and more than a socket buffer: 600 KiB, then small ones behind it.
    const std::string big(600 * 1024, 'x');
    ASSERT_TRUE(client.Send(big));
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(client.Send("m" + std::to_string(i)));
    // The echoes come back in the order sent, so once the last one is here all the earlier ones
    // must be too, and the log can be compared as a whole.
    ASSERT_TRUE(record.WaitFor("message m19"));
    // The full log is 22 entries: one open, the big message cut to 40 characters as the listener
    // records it, and 20 small ones. The exact comparison also catches a lost, doubled or
    // reordered message.
    std::vector<std::string> expected{"open", "message " + big.substr(0, 40)};
    for (int i = 0; i < 20; ++i)
        expected.push_back("message m" + std::to_string(i));
    EXPECT_EQ(expected, record.Entries());
    client.Close();
    // Both ends must report the normal closure code, which shows that the close handshake went
    // through TLS too and the stream was not just cut.
    EXPECT_TRUE(record.WaitFor("close 1000"));
    EXPECT_TRUE(echo.record.WaitFor("close 1000"));
}

// Each row spoils one thing in a setup that otherwise works: the name asked for, the issuer, the
// client's anchors or the validity dates. The reason is a fragment of the text that
// DescribeVerifyResult builds.
TEST_F(WebSocketTlsTests, RefusedChainsFailWithTheReason)
{
    const TestCertificates& c = GetTestCertificates();
    struct Case
    {
        const char* name;
        std::string chain;
        std::string key;
        const char* host;
        std::string anchors;
        const char* reason;
    } cases[] = {
        {"name mismatch", LocalhostChain(), c.localhostLeaf.keyPem, "127.0.0.1", c.root.pem, "not for 127.0.0.1"},
        {"self-signed", c.selfSignedLeaf.pem, c.selfSignedLeaf.keyPem, "localhost", c.root.pem, "not trusted"},
        {"unknown root", LocalhostChain(), c.localhostLeaf.keyPem, "localhost", c.otherRoot.pem, "not trusted"},
        {"expired", c.expiredLeaf.pem + c.intermediate.pem, c.expiredLeaf.keyPem, "localhost", c.root.pem, "expired"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        std::string error;
        // Set anew for every row, before the client connects, because the anchors are shared by
        // the process and the row with the other root would otherwise affect the next one.
        ASSERT_TRUE(WebSocketTls::SetTrustedAnchorsPem(test.anchors, error)) << error;
        TlsEchoServer echo(test.chain, test.key);
        Record record;
        Client client(echo.Address(test.host), RecordingListener(record));
        EXPECT_FALSE(client.Connect(&error));
        EXPECT_NE(std::string::npos, error.find("TLS failed for")) << error;
        EXPECT_NE(std::string::npos, error.find(test.reason)) << error;
        // The listener hears the very text that Connect returns. The log is read without waiting,
        // so the error must have been raised by the time Connect is back.
        EXPECT_EQ(std::vector<std::string>{"error " + error}, record.Entries()) << "no open, no close";
        EXPECT_FALSE(client.IsConnected());
    }
}

TEST_F(WebSocketTlsTests, TheSystemAnchorsAreTheDefault)
{
    std::string error;
    // Drops the root that SetUp trusted; otherwise the explicit anchors would decide and the
    // default check would never run.
    ASSERT_TRUE(WebSocketTls::SetTrustedAnchorsPem({}, error));
    TlsEchoServer echo(LocalhostChain(), GetTestCertificates().localhostLeaf.keyPem);
    // The module's default check, reading its anchors from a file that holds the test root.
    X509VerifyLinux::SetAnchorFileForTests(GetTestCertificates().anchorFile.c_str());
    {
        // This client lives only in the inner block, so it is gone before the anchor file is
        // switched back for the second connection.
        Record record;
        Client client(echo.Address(), RecordingListener(record));
        ASSERT_TRUE(client.Connect(&error)) << error;
        ASSERT_TRUE(client.Send("via the anchor file"));
        EXPECT_TRUE(record.WaitFor("message via the anchor file"));
    }
    // The real system bundle does not hold the test root.
    X509VerifyLinux::SetAnchorFileForTests(nullptr);
    Record record;
    Client client(echo.Address(), RecordingListener(record));
    EXPECT_FALSE(client.Connect(&error));
    EXPECT_NE(std::string::npos, error.find("certificate")) << error;
    // Text that holds no certificate is refused with a message about the anchors, and is not taken
    // for the empty text that selects the system's.
    EXPECT_FALSE(WebSocketTls::SetTrustedAnchorsPem("no certificate here", error));
    EXPECT_NE(std::string::npos, error.find("anchors")) << error;
}

TEST_F(WebSocketTlsTests, WithoutTheHooksTheFailureNamesTls)
{
    TlsEchoServer echo(LocalhostChain(), GetTestCertificates().localhostLeaf.keyPem);
    // Removed only after the server is up. The server has its TLS functions from its own options,
    // so just the client is left without any.
    SetTlsHooks(nullptr);
    Record record;
    Client client(echo.Address(), RecordingListener(record));
    std::string error;
    EXPECT_FALSE(client.Connect(&error));
    EXPECT_NE(std::string::npos, error.find("TLS")) << error;
    // The count shows that the client gave up before reaching the server: a wss address must not
    // fall back to an unencrypted connection.
    EXPECT_EQ(0u, echo.server->GetAcceptedCount()) << "never a plain connection";
}

// Each callback of a wss client destroys it; nothing is raised after, the server sees the end.
TEST_F(WebSocketTlsTests, EachCallbackMayDestroyItsClient)
{
    TlsEchoServer echo(LocalhostChain(), GetTestCertificates().localhostLeaf.keyPem);
    for (const char* which : {"open", "message", "close"})
    {
        SCOPED_TRACE(which);
        Record record;
        Client* client = nullptr;
        std::mutex lock;
        // Runs inside a callback of the client it deletes. What it touches after the delete
        // (client, record and lock) belongs to the test's frame, not to the client.
        auto destroy = [&](const std::string& entry) {
            record.Add(entry);
            std::lock_guard guard(lock);
            delete client;
            client = nullptr;
            // Added once the delete has returned, so a test that sees this entry knows the
            // destructor did not hang on its own callback thread.
            record.Add("destroyed");
        };
        Listener listener = RecordingListener(record);
        const std::string name = which;
        if (name == "open")
            listener.onOpen = [&] { destroy("open"); };
        else if (name == "message")
            listener.onMessage = [&](std::string_view text) { destroy("message " + std::string(text)); };
        else
            listener.onClose = [&](uint16_t code) { destroy("close " + std::to_string(code)); };
        // A second pointer for calling Connect without the lock. The open callback may take the
        // lock and clear client while Connect is still running, so client cannot be read there
        // unguarded.
        Client* made = nullptr;
        {
            std::lock_guard guard(lock);
            client = made = new Client(echo.Address(), listener);
        }
        std::string error;
        // From the open case on, the receive thread may destroy it while Connect returns.
        ASSERT_TRUE(made->Connect(&error)) << error;
        // In the open case the client may already be gone. In the other two the echo of "bye"
        // either triggers the destroying callback or is recorded before the close.
        if (name != "open")
        {
            std::lock_guard guard(lock);
            if (client)
                client->Send("bye");
        }
        if (name == "close")
        {
            ASSERT_TRUE(record.WaitFor("message bye"));
            // Held until Close has returned, so the close callback on the other thread cannot
            // delete the client in the middle of this call.
            std::lock_guard guard(lock);
            client->Close();
        }
        ASSERT_TRUE(record.WaitFor("destroyed"));
        const std::vector<std::string> entries = record.Entries();
        EXPECT_EQ("destroyed", entries.back()) << "no callback after";
        // "destroyed" is added while destroy still holds the lock. Taking it here waits until
        // destroy has let go, before the mutex and the other locals leave scope.
        std::lock_guard guard(lock);
        EXPECT_EQ(nullptr, client);
    }
}

// The options keep the chain and key: the identity may go first; one never loaded serves nobody.
TEST_F(WebSocketTlsTests, TheServerKeepsItsChainAfterTheIdentityGoes)
{
    ServerOptions options;
    options.path = "/events";
    std::string error;
    {
        WebSocketTls::ServerIdentity identity;
        ASSERT_TRUE(identity.Load(LocalhostChain(), GetTestCertificates().localhostLeaf.keyPem, error)) << error;
        // The identity ends with this block, so the server below can only present what Apply put
        // into the options.
        identity.Apply(options);
    }
    ServerHandlers handlers;
    handlers.onMessage = [](Connection& c, std::string_view text) { c.Send(text); };
    Server server(options, handlers);
    ASSERT_TRUE(server.Start(&error)) << error;
    Record record;
    Client client("wss://localhost:" + std::to_string(server.GetPort()) + "/events", RecordingListener(record));
    ASSERT_TRUE(client.Connect(&error)) << error;
    ASSERT_TRUE(client.Send("kept"));
    EXPECT_TRUE(record.WaitFor("message kept"));

    // Apply installs an accept function even when Load failed. That function returns null and
    // gives the missing certificate as its reason, so the descriptor of -1 is not what the error
    // is about.
    WebSocketTls::ServerIdentity empty;
    EXPECT_FALSE(empty.Load("not a certificate", "", error));
    empty.Apply(options);
    EXPECT_EQ(nullptr, options.tlsAccept(-1, 100, {}, error));
    EXPECT_NE(std::string::npos, error.find("no certificate")) << error;
}

// --- The hooks over a socket pair -----------------------------------------------------------------

struct Pair
{
    // A value of -1 marks an end that is not open, or that a test has closed itself; the
    // destructor skips it.
    int client = -1;
    int server = -1;
    // A size of 0 keeps the system's buffers. A small one makes writes block early, which a test
    // of the would-block paths depends on.
    Pair(int bufferBytes = 0)
    {
        int ends[2];
        // Both ends are non-blocking, as the session code expects: a blocking recv would hold up
        // the handshake loop and keep it from seeing its deadline or a cancel.
        EXPECT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends));
        client = ends[0];
        server = ends[1];
        for (int end : ends)
            if (bufferBytes > 0)
            {
                ::setsockopt(end, SOL_SOCKET, SO_SNDBUF, &bufferBytes, sizeof(bufferBytes));
                ::setsockopt(end, SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof(bufferBytes));
            }
    }
    // CloseSession leaves the descriptor open, so the pair closes both ends here, after the hooks
    // are done with them.
    ~Pair()
    {
        if (client >= 0)
            ::close(client);
        if (server >= 0)
            ::close(server);
    }
};

// Waits at most 100 ms and ignores the outcome, since the callers loop and simply try their read
// or write again.
void WaitReady(int descriptor, short events)
{
    pollfd fd{descriptor, events, 0};
    ::poll(&fd, 1, 100);
}

TEST_F(WebSocketTlsTests, WouldBlockReadsAndWritesCarryEveryByte)
{
    Pair pair(4096);
    WebSocketTls::ServerIdentity identity;
    std::string error;
    ASSERT_TRUE(identity.Load(LocalhostChain(), GetTestCertificates().localhostLeaf.keyPem, error)) << error;
    ServerOptions options;
    identity.Apply(options);

    void* server = nullptr;
    std::string serverError;
    // Each side of a handshake waits for the other's bytes, so the two must run at the same time.
    // The thread's results, server and serverError, are read only after the join.
    std::thread accepting([&] { server = options.tlsAccept(pair.server, 10000, {}, serverError); });
    const WebSocketTlsHooks& hooks = WebSocketTls::GetClientHooks();
    void* client = hooks.wrap(pair.client, "localhost", 10000, {}, error);
    accepting.join();
    ASSERT_NE(nullptr, client) << error;
    ASSERT_NE(nullptr, server) << serverError;

    // A pattern that makes damage visible: bytes 0, 1 and 2 are 7, 138 and 13. As 131 is odd, the
    // values repeat only after 256 bytes, so a chunk lost or swapped normally shows in the
    // comparison.
    std::string sent(256 * 1024, 0);
    for (size_t i = 0; i < sent.size(); ++i)
        sent[i] = char(i * 131 + 7);
    // Nothing is sent yet: a read must say it would block (later ones depend on who runs ahead).
    char nothing[16];
    // Cleared first, so that the EAGAIN checked below must come from this read and not from an
    // earlier call.
    errno = 0;
    EXPECT_EQ(-1, options.tlsHooks.read(server, nothing, sizeof(nothing)));
    EXPECT_EQ(EAGAIN, errno);
    std::string received;
    // Stays -1 if the reader runs into the watchdog, so the final check for 0 fails then as well.
    long endAnswer = -1;
    std::thread reader([&] {
        // Smaller than the 16 KiB a full TLS record can carry, so one record may take several
        // reads and its rest has to be kept for the next one.
        char buffer[3000];
        const auto deadline = std::chrono::steady_clock::now() + kWatchdog;
        while (std::chrono::steady_clock::now() < deadline)
        {
            const long got = options.tlsHooks.read(server, buffer, sizeof(buffer));
            if (got > 0)
                received.append(buffer, size_t(got));
            else if (got < 0 && errno == EAGAIN)
                WaitReady(pair.server, POLLIN);
            else
            {
                // Reached by the end of the stream (0) and by a real error (-1) alike; the check
                // at the end of the test tells them apart.
                endAnswer = got;
                return;
            }
        }
    });
    int writeWouldBlocks = 0;
    size_t at = 0;
    const auto deadline = std::chrono::steady_clock::now() + kWatchdog;
    while (at < sent.size() && std::chrono::steady_clock::now() < deadline)
    {
        // A write may take only part of the data, and at moves on by what was taken. After a
        // would-block at is unchanged, so the retry passes the same bytes and length, as mbedTLS
        // requires for a record it has begun to send.
        const long put = hooks.write(client, sent.data() + at, sent.size() - at);
        if (put > 0)
            at += size_t(put);
        else
        {
            ASSERT_TRUE(put < 0 && errno == EAGAIN) << put;
            ++writeWouldBlocks;
            WaitReady(pair.client, POLLOUT);
        }
    }
    // The close notice ends the reader's stream with 0, as read(2) at the end.
    hooks.close(client);
    // The reader still uses the server session until it sees the end, so it is joined before that
    // session is closed and freed.
    reader.join();
    options.tlsHooks.close(server);
    EXPECT_EQ(sent.size(), at);
    EXPECT_TRUE(received == sent) << received.size() << " bytes of " << sent.size();
    EXPECT_EQ(0, endAnswer);
    // Makes sure the would-block path really ran: 256 KiB through 4096-byte buffers cannot all go
    // in one piece, and without a blocked write the test would prove little.
    EXPECT_GT(writeWouldBlocks, 0) << "the small buffers must have pushed back";
}

TEST_F(WebSocketTlsTests, APeerClosingMidHandshakeFailsTheHandshake)
{
    const WebSocketTlsHooks& hooks = WebSocketTls::GetClientHooks();
    std::string error;
    {
        // The server reads the client's hello and hangs up.
        Pair pair;
        // Waits up to 200 times 100 ms for the hello, 20 seconds at most. The exchange leaves -1
        // behind, so the Pair does not close the same descriptor a second time.
        std::thread peer([&] {
            char hello[512];
            for (int i = 0; i < 200 && ::recv(pair.server, hello, sizeof(hello), 0) <= 0; ++i)
                WaitReady(pair.server, POLLIN);
            ::close(std::exchange(pair.server, -1));
        });
        EXPECT_EQ(nullptr, hooks.wrap(pair.client, "localhost", 10000, {}, error));
        peer.join();
        EXPECT_NE(std::string::npos, error.find("closed the connection during the TLS handshake")) << error;
    }
    {
        // A server that never answers runs into the time-out.
        Pair pair;
        // The server's end stays open but silent, so nothing except the 200 ms deadline can end
        // this wait.
        EXPECT_EQ(nullptr, hooks.wrap(pair.client, "localhost", 200, {}, error));
        EXPECT_NE(std::string::npos, error.find("timed out")) << error;
    }
    {
        // A client that sends no TLS and hangs up: the server side refuses it.
        Pair pair;
        WebSocketTls::ServerIdentity identity;
        ASSERT_TRUE(identity.Load(LocalhostChain(), GetTestCertificates().localhostLeaf.keyPem, error)) << error;
        ServerOptions options;
        identity.Apply(options);
        const std::string plain = "GET / HTTP/1.1\r\n\r\n";
        // The bytes fit the socket buffer and stay readable after the client's end is closed, so
        // the accept below needs no second thread.
        ASSERT_EQ(long(plain.size()), ::send(pair.client, plain.data(), plain.size(), MSG_NOSIGNAL));
        ::close(std::exchange(pair.client, -1));
        EXPECT_EQ(nullptr, options.tlsAccept(pair.server, 10000, {}, error));
        EXPECT_NE(std::string::npos, error.find("TLS handshake")) << error;
    }
    {
        // A cancel (the client's Close) ends the wait for a silent server.
        Pair pair;
        std::atomic<bool> closed{false};
        // Cancels after 100 ms, far below the 20 second time-out, so the message shows that the
        // callback ended the wait. RunHandshake asks it again after each slice of at most 50 ms.
        std::thread closer([&closed] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            closed = true;
        });
        EXPECT_EQ(nullptr, hooks.wrap(pair.client, "localhost", 20000, [&closed] { return closed.load(); }, error));
        closer.join();
        EXPECT_NE(std::string::npos, error.find("cancelled")) << error;
    }
    // A host name is required.
    Pair pair;
    // RunHandshake takes an empty host name to mean the server side and then does not judge the
    // peer, so a client without a name has to be refused before it gets there.
    EXPECT_EQ(nullptr, hooks.wrap(pair.client, "", 1000, {}, error));
    EXPECT_NE(std::string::npos, error.find("host name")) << error;
}

// Close cancels a Connect waiting in the TLS handshake for a server that never answers.
TEST_F(WebSocketTlsTests, CloseCancelsAConnectInTheTlsHandshake)
{
    // A plain listening socket that never calls accept. The kernel completes the TCP connection
    // from the backlog by itself, so the client gets as far as its TLS hello and then waits for an
    // answer.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    ASSERT_EQ(0, ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
    ASSERT_EQ(0, ::listen(listener, 1));
    // The bind left the port at 0, which lets the system choose a free one; this reads back which
    // one it took.
    ASSERT_EQ(0, ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size));
    Record record;
    Client client("wss://localhost:" + std::to_string(ntohs(address.sin_port)) + "/events", RecordingListener(record));
    // The delay gives Connect time to reach the handshake. Closing from another thread is the
    // point here, since the test's own thread is held inside Connect.
    std::thread closer([&client] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        client.Close();
    });
    std::string error;
    EXPECT_FALSE(client.Connect(&error));
    closer.join();
    ::close(listener);
    EXPECT_NE(std::string::npos, error.find("cancelled during the TLS handshake")) << error;
}

// A connection that drops during the server's handshake leaves the server serving the next.
TEST_F(WebSocketTlsTests, TheServerGoesOnAfterAPeerLeavesMidHandshake)
{
    TlsEchoServer echo(LocalhostChain(), GetTestCertificates().localhostLeaf.keyPem);
    // A bare socket plays the leaving peer: it connects, sends three bytes, far too few for a
    // handshake, and closes.
    const int raw = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(echo.server->GetPort());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, ::connect(raw, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
    ::send(raw, "\x16\x03\x01", 3, MSG_NOSIGNAL);
    ::close(raw);
    Record record;
    Client client(echo.Address(), RecordingListener(record));
    std::string error;
    // The same server must still accept and echo, which shows that the broken handshake cost it
    // that one connection and nothing more.
    ASSERT_TRUE(client.Connect(&error)) << error;
    ASSERT_TRUE(client.Send("after"));
    EXPECT_TRUE(record.WaitFor("message after"));
}
} // namespace
