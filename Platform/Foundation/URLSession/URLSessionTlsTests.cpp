/*
 * Runs real session tasks over TLS against servers on the loopback address and compares how each
 * one ended, as the text of the delegate's completion call, with an expected code. Each test walks
 * a table: a row starts its own server, runs a task against its port, checks the result and tears
 * both down before the next row. The servers are the openssl command, a scripted HTTP server
 * speaking TLS, and a bare socket for peers that do not speak TLS. An AnchorsForTest must be alive
 * while tasks run, since the good chains are anchored in the test certificates.
 */
#include "Platform/Foundation/URLSession/SystemAnchors.h"
#include "Platform/Foundation/URLSession/URLSessionTaskRunTestSupport.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/Web/LoopbackHttpServer.h"
#include "TestSupport/Web/OpenSslServer.h"
#include "TestSupport/Web/TestCertificates.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The delegate's last call before its invalidation.
std::string Completion(const TaskRun& run)
{
    std::vector<std::string> calls = run.delegate->Calls();
    // Searched from the back, so calls recorded after the completion are passed over; rfind at
    // position 0 serves as a prefix test.
    for (auto at = calls.rbegin(); at != calls.rend(); ++at)
        if (at->rfind("complete", 0) == 0)
            return *at;
    // A text no row expects, so a task that ended without completing fails its comparison with a
    // readable message.
    return "no completion";
}

// For rows judged by their completion alone: the run is gone on return, so a test that also looks
// at the body keeps a TaskRun of its own.
std::string Get(const std::string& url, double timeout = 10)
{
    TaskRun run({url, "GET", {}, false, timeout}, {});
    run.Finish();
    return Completion(run);
}

// One connection on 127.0.0.1 given to a function, on a thread of its own.
class RawLoopbackServer
{
public:
    // The socket is bound and listening before the thread starts, so a client may connect as soon
    // as Port() can be read; the connection waits in the backlog until the thread accepts it.
    explicit RawLoopbackServer(std::function<void(int fd)> serve)
    {
        m_Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port stays zero from this initialisation, so the kernel picks a free one, and
        // getsockname writes it back into the same structure.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        ::bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(m_Listener, 4);
        ::getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
        m_Thread = std::thread([this, serve = std::move(serve)] {
            // The wait is bounded to 10 seconds so that the destructor's join returns even when no
            // client connects.
            pollfd wait{m_Listener, POLLIN, 0};
            if (::poll(&wait, 1, 10000) <= 0)
                return;
            int fd = ::accept(m_Listener, nullptr, nullptr);
            if (fd < 0)
                return;
            // The function borrows the descriptor and must not close it: the close comes right
            // after it returns, and a linger option it set takes effect there.
            serve(fd);
            ::close(fd);
        });
    }
    ~RawLoopbackServer()
    {
        // Joined before the listener closes, because the thread may still be polling or accepting
        // on that descriptor.
        m_Thread.join();
        ::close(m_Listener);
    }
    uint16_t Port() const { return m_Port; }

private:
    int m_Listener = -1;
    uint16_t m_Port = 0;
    std::thread m_Thread;
};

// Points the anchors at the test authority for one scope. The setting is made through a static
// function, so the destructor resets it to null to keep later tests from inheriting it.
struct AnchorsForTest
{
    AnchorsForTest() { URLSessionAnchors::SetAnchorFileForTests(GetTestCertificates().anchorFile.c_str()); }
    ~AnchorsForTest() { URLSessionAnchors::SetAnchorFileForTests(nullptr); }
};
} // namespace

// Against the openssl command's server, which speaks each version alone when told to: the
// deprecated versions (RFC 8996) are refused even when the server would allow the weakest
// ciphers, the current ones connect, and a server offering both speaks 1.3. The server's page
// names the version it negotiated.
TEST(URLSessionTlsTests, ProtocolVersionsAgainstAnotherImplementation)
{
    TestWatchdog watchdog("URL session TLS versions", std::chrono::seconds(120));
    const TestCertificates& certs = GetTestCertificates();
    AnchorsForTest anchors;
    struct Row
    {
        const char* name;
        std::vector<std::string> options;
        std::string expected;
        // Empty for the rows that must fail: no page arrives, so the check of the body is skipped.
        const char* version;
    } rows[] = {
        {"TLS 1.0 only", {"-tls1", "-cipher", "DEFAULT@SECLEVEL=0"}, "complete -1200", ""},
        {"TLS 1.1 only", {"-tls1_1", "-cipher", "DEFAULT@SECLEVEL=0"}, "complete -1200", ""},
        {"TLS 1.2 only", {"-tls1_2"}, "complete 0", "TLSv1.2"},
        {"TLS 1.3 only", {"-tls1_3"}, "complete 0", "TLSv1.3"},
        {"TLS 1.2 and 1.3", {}, "complete 0", "TLSv1.3"},
    };
    for (const Row& row : rows)
    {
        // A copy, since the rows are const; -www makes the openssl server answer a request with a
        // status page, which the body check below reads.
        std::vector<std::string> options = row.options;
        options.push_back("-www");
        OpenSslServer server({&certs.localhostLeaf, &certs.intermediate}, certs.anchorFolder, options);
        // An assertion that ends the test, since port 0 means there is no server to connect to.
        ASSERT_NE(server.Port(), 0) << row.name << ": " << server.Output();
        TaskRun run({"https://localhost:" + std::to_string(server.Port()) + "/"}, {});
        run.Finish();
        EXPECT_EQ(Completion(run), row.expected) << row.name;
        if (*row.version != '\0')
        {
            EXPECT_NE(run.delegate->Body().find(std::string("Protocol  : ") + row.version), std::string::npos) << row.name << ": " << run.delegate->Body();
        }
    }
}

// Every chain the anchors do not vouch for, served by the openssl command: -1202.
TEST(URLSessionTlsTests, BadChainsFromAnotherImplementationAreUntrusted)
{
    TestWatchdog watchdog("URL session TLS chains", std::chrono::seconds(120));
    const TestCertificates& certs = GetTestCertificates();
    AnchorsForTest anchors;
    struct Row
    {
        const char* name;
        std::vector<const TestCertificate*> chain;
        std::string host;
        std::string expected;
    } rows[] = {
        {"a good chain", {&certs.localhostLeaf, &certs.intermediate}, "localhost", "complete 0"},
        {"a missing intermediate", {&certs.localhostLeaf}, "localhost", "complete -1202"},
        {"an expired leaf", {&certs.expiredLeaf, &certs.intermediate}, "localhost", "complete -1202"},
        {"a leaf not yet valid", {&certs.notYetValidLeaf, &certs.intermediate}, "localhost", "complete -1202"},
        {"another host", {&certs.localhostLeaf, &certs.intermediate}, "127.0.0.1", "complete -1202"},
        {"a self-signed leaf", {&certs.selfSignedLeaf}, "localhost", "complete -1202"},
        {"an RSA-1024 leaf", {&certs.rsa1024Leaf, &certs.intermediate}, "localhost", "complete -1202"},
    };
    // The first row is the control: it runs with the same server options as the bad chains and
    // completes with 0, so a -1202 further down comes from the chain or the host.
    for (const Row& row : rows)
    {
        // The weakest level, so the server itself agrees to present the small key.
        OpenSslServer server(row.chain, certs.anchorFolder, {"-www", "-cipher", "DEFAULT@SECLEVEL=0"});
        ASSERT_NE(server.Port(), 0) << row.name << ": " << server.Output();
        EXPECT_EQ(Get("https://" + row.host + ":" + std::to_string(server.Port()) + "/"), row.expected) << row.name;
    }
}

// A body that only the connection's end delimits is whole only when the server said so with
// close_notify: a bare close may be an attacker's cut. Framed bodies end by their framing.
TEST(URLSessionTlsTests, AClosedStreamWithoutCloseNotifyIsALostConnection)
{
    TestWatchdog watchdog("URL session TLS truncation", std::chrono::seconds(60));
    const TestCertificates& certs = GetTestCertificates();
    AnchorsForTest anchors;
    // Leaf first, then the intermediate, with the leaf's key; the anchor is not sent, as the
    // client has it already.
    LoopbackTls tls{{certs.localhostLeaf.der, certs.intermediate.der}, certs.localhostLeaf.keyDer, {}};
    struct Row
    {
        const char* name;
        LoopbackResponse::Framing framing;
        bool notify;
        std::string expected;
    } rows[] = {
        {"close-delimited, close_notify", LoopbackResponse::Framing::Close, true, "complete 0"},
        {"close-delimited, cut", LoopbackResponse::Framing::Close, false, "complete -1005"},
        {"Content-Length, cut after the body", LoopbackResponse::Framing::ContentLength, false, "complete 0"},
        {"chunked, cut after the last chunk", LoopbackResponse::Framing::Chunked, false, "complete 0"},
    };
    for (const Row& row : rows)
    {
        LoopbackResponse response = Respond({"part one, ", "part two"});
        response.framing = row.framing;
        // The row says whether close_notify is sent, the server's option whether it is left out,
        // hence the negation.
        response.closeWithoutNotify = !row.notify;
        LoopbackHttpServer server({response}, &tls);
        TaskRun run({"https://localhost:" + std::to_string(server.Port()) + "/"}, {});
        run.Finish();
        EXPECT_EQ(Completion(run), row.expected) << row.name;
        // The cut row may have delivered both parts before it failed, so its body is not checked.
        if (row.expected == "complete 0")
        {
            EXPECT_EQ(run.delegate->Body(), "part one, part two") << row.name;
        }
    }
}

// Peers that misbehave over TLS: each ends in its error, none in a completion.
TEST(URLSessionTlsTests, HostilePeersOverTlsAreRefused)
{
    TestWatchdog watchdog("URL session TLS hostile peers", std::chrono::seconds(120));
    const TestCertificates& certs = GetTestCertificates();
    AnchorsForTest anchors;
    LoopbackTls tls{{certs.localhostLeaf.der, certs.intermediate.der}, certs.localhostLeaf.keyDer, {}};
    struct Row
    {
        const char* name;
        std::vector<LoopbackResponse> script;
        // In seconds, while the stall is in milliseconds: 0.3 against 1500 makes the timeout come
        // first by over a second. The other rows get 10, so that they end by their own error.
        double timeout;
        std::string expected;
    } rows[] = {
        {"a stall longer than the timeout", {Respond({"late"}, [](LoopbackResponse& r) { r.stallMilliseconds = 1500; })}, 0.3, "complete -1001"},
        {"a reset mid-body", {Respond({"ab", "cd"}, [](LoopbackResponse& r) { r.resetMidBody = true; r.delayMilliseconds = 100; })}, 10, "complete -1005"},
        {"a redirect loop", {Respond({}, [](LoopbackResponse& r) { r.status = 302; r.headers = {{"Location", "/again"}}; })}, 10, "complete -1007"},
        {"4 MiB of headers",
         {Respond({}, [](LoopbackResponse& r) { r.rawHead = "HTTP/1.1 200 OK\r\nX-Big: " + std::string(4 << 20, 'h') + "\r\n\r\n"; })}, 10, "complete -1011"},
        {"a chunk size that is no number",
         {Respond({}, [](LoopbackResponse& r) { r.rawHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nab\r\n0\r\n\r\n"; })}, 10, "complete -1011"},
        // The parser, lenient about the line end after a chunk, reads "ef" as the next size, so
        // the body never ends.
        {"a chunk longer than its size",
         {Respond({}, [](LoopbackResponse& r) { r.rawHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabcdef\r\n0\r\n\r\n"; })}, 10, "complete -1005"},
    };
    for (const Row& row : rows)
    {
        LoopbackHttpServer server(row.script, &tls);
        EXPECT_EQ(Get("https://localhost:" + std::to_string(server.Port()) + "/", row.timeout), row.expected) << row.name;
    }

    // Bytes that are no TLS record, in answer to the client's hello, and a reset instead of one.
    struct RawRow
    {
        const char* name;
        std::function<void(int)> serve;
        std::string expected;
    } rawRows[] = {
        {"garbage instead of records",
         [](int fd) {
             // The hello is read first so that the garbage arrives as an answer to it; input left
             // unread would also turn the later close into a reset.
             char hello[4096];
             pollfd wait{fd, POLLIN, 0};
             if (::poll(&wait, 1, 5000) > 0)
                 (void)::recv(fd, hello, sizeof(hello), 0);
             // A fixed pattern, the same on each run, that begins 13, 110, 207: TLS record types
             // start at 20, so the first byte already cannot open a record. The half close and the
             // wait after it give the client up to 2 seconds to read the bytes before the
             // descriptor closes.
             std::string garbage;
             for (int i = 0; i < 2048; ++i)
                 garbage += char((i * 97 + 13) & 0xFF);
             (void)::send(fd, garbage.data(), garbage.size(), MSG_NOSIGNAL);
             ::shutdown(fd, SHUT_WR);
             (void)::poll(&wait, 1, 2000);
         },
         "complete -1200"},
        {"a reset in the handshake",
         [](int fd) {
             char hello[4096];
             pollfd wait{fd, POLLIN, 0};
             if (::poll(&wait, 1, 5000) > 0)
                 (void)::recv(fd, hello, sizeof(hello), 0);
             // Linger on with a time of zero makes close send a reset instead of an orderly end;
             // RawLoopbackServer does that close once this function returns.
             linger reset{1, 0};
             ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
         },
         "complete -1200"},
    };
    for (const RawRow& row : rawRows)
    {
        RawLoopbackServer server(row.serve);
        EXPECT_EQ(Get("https://localhost:" + std::to_string(server.Port()) + "/"), row.expected) << row.name;
    }
}
