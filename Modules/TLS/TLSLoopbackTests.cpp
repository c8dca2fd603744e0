/*
 * Checks the scripted loopback server that other tests can build on, first over plain sockets and
 * then with the module's TLS client. Each test starts a server with a scripted response, connects
 * to its port, sends a request and reads until the stream ends. Plain responses are compared byte
 * for byte, so a change in header order or framing fails here. The TLS test joins the client
 * context to the socket through the two callbacks, whose data pointer is the address of the
 * descriptor.
 */
#include "Modules/TLS/Linux/X509VerifyLinux.h"
#include "Modules/TLS/TLSCertificates.h"
#include "Modules/TLS/TLSContext.h"
#include "Modules/TLS/TLSErrorState.h"
#include "Modules/TLS/TLSKeys.h"
#include "TestSupport/Web/LoopbackHttpServer.h"
#include "TestSupport/Web/TestCertificates.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace
{
int Connect(uint16_t port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // A receive that waits 5 seconds fails instead of hanging the test run.
    timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    return fd;
}

// Read callback of the TLS client; data points to the descriptor. An orderly end of the stream
// returns 0 without an error, while a failed or timed-out receive returns 0 with one.
uint64_t SocketRead(void* data, uint8_t* buffer, uint64_t length, TLSErrorState* es)
{
    ssize_t got = ::recv(*static_cast<int*>(data), buffer, length, 0);
    if (got < 0)
        TLS::RaiseError(es, kTLSErrorInternal);
    return got < 0 ? 0 : uint64_t(got);
}

uint64_t SocketWrite(void* data, const uint8_t* bytes, uint64_t length, TLSErrorState* es)
{
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
    // would end the test process. The count sent may be less than length and is returned as it is.
    ssize_t sent = ::send(*static_cast<int*>(data), bytes, length, MSG_NOSIGNAL);
    if (sent < 0)
        TLS::RaiseError(es, kTLSErrorInternal);
    return sent < 0 ? 0 : uint64_t(sent);
}

// Collects bytes until the peer closes or a receive fails. An error is treated as the end, so the
// row with a reset still yields the bytes that came before it.
std::string ReadAll(int fd)
{
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::recv(fd, buffer, sizeof(buffer), 0)) > 0;)
        text.append(buffer, size_t(got));
    return text;
}

// The chain holds the leaf and the intermediate but not the root, which the client has to find
// among its own anchors. The root goes into clientCADer only for the form that asks for a client
// certificate.
LoopbackTls ServerTls(bool requestClientCertificate)
{
    const TestCertificates& certs = GetTestCertificates();
    LoopbackTls tls{{certs.localhostLeaf.der, certs.intermediate.der}, certs.localhostLeaf.keyDer, {}};
    if (requestClientCertificate)
        tls.clientCADer.push_back(certs.root.der);
    return tls;
}

TEST(LoopbackHttpServerTests, RecordsTheRequestAndAnswersByScript)
{
    LoopbackResponse chunked;
    chunked.framing = LoopbackResponse::Framing::Chunked;
    chunked.bodyParts = {"hello ", "world"};
    chunked.headers = {{"X-First", "1"}, {"X-Second", "2"}};
    LoopbackHttpServer server({chunked});
    int fd = Connect(server.Port());
    // Content-Length 4 matches "body"; the recorded request must include these bytes too.
    const std::string request = "POST /path HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 4\r\n\r\nbody";
    ASSERT_EQ(::send(fd, request.data(), request.size(), 0), ssize_t(request.size()));
    std::string response = ReadAll(fd);
    ::close(fd);
    // Each part becomes its own chunk, 6 bytes for "hello " and 5 for "world", followed by the
    // closing chunk of size 0.
    EXPECT_EQ(response, "HTTP/1.1 200 OK\r\nX-First: 1\r\nX-Second: 2\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                        "6\r\nhello \r\n5\r\nworld\r\n0\r\n\r\n");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0], request);
}

// Each scripted form on the wire, byte for byte.
TEST(LoopbackHttpServerTests, ScriptedFormsOnTheWire)
{
    // Starts from a 200 answer with the parts "ab" and "cd" and lets each row change only what it
    // is about. The unchanged form has Content-Length 2 + 2 = 4.
    auto make = [](auto edit) {
        LoopbackResponse response;
        response.bodyParts = {"ab", "cd"};
        edit(response);
        return response;
    };
    struct Row
    {
        const char* name;
        LoopbackResponse response;
        // Everything the client receives up to the end of the connection, interim answers
        // included.
        std::string expect;
    } rows[] = {
        {"content length", make([](LoopbackResponse&) {}), "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\nabcd"},
        {"close-delimited", make([](LoopbackResponse& r) { r.framing = LoopbackResponse::Framing::Close; }),
         "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nabcd"},
        {"head", make([](LoopbackResponse& r) { r.headOnly = true; }), "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\n"},
        {"interim 100, delays and a stall",
         make([](LoopbackResponse& r) {
             // The delays do not show in the bytes; the row proves that they neither lose nor
             // reorder anything.
             r.interimContinue = true;
             r.delayMilliseconds = 5;
             r.stallMilliseconds = 5;
         }),
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\nabcd"},
        {"redirect", make([](LoopbackResponse& r) {
             r.status = 302;
             r.reason = "Found";
             r.headers = {{"Location", "http://127.0.0.1:1/next"}};
             // Without parts the server must still send Content-Length: 0.
             r.bodyParts.clear();
         }),
         "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/next\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"},
        {"raw head", make([](LoopbackResponse& r) { r.rawHead = "HTTP/1.1 2OO OK\r\n\r\n"; }), "HTTP/1.1 2OO OK\r\n\r\nabcd"},
        {"reset after the first part", make([](LoopbackResponse& r) { r.resetMidBody = true; }),
         "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\nab"},
    };
    for (const Row& row : rows)
    {
        // The script holds one response, so each row gets its own server and port.
        LoopbackHttpServer server({row.response});
        int fd = Connect(server.Port());
        const std::string request = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        ASSERT_EQ(::send(fd, request.data(), request.size(), 0), ssize_t(request.size()));
        EXPECT_EQ(ReadAll(fd), row.expect) << row.name;
        ::close(fd);
    }
}

// The TLS module's client over a real socket to the TLS form, with and without a client
// certificate request.
TEST(LoopbackHttpServerTests, ServesTlsToTheModulesClient)
{
    const TestCertificates& certs = GetTestCertificates();
    // The client must trust the test root for the handshake to succeed; the setting is global and
    // is taken back at the end.
    X509VerifyLinux::SetAnchorFileForTests(certs.anchorFile.c_str());
    for (bool clientAuthentication : {false, true})
    {
        LoopbackResponse answer;
        answer.bodyParts = {"secure"};
        LoopbackTls tls = ServerTls(clientAuthentication);
        LoopbackHttpServer server({answer}, &tls);
        int fd = Connect(server.Port());
        TLSErrorState es = TLS::CreateErrorState();
        // The callbacks keep the address of fd, so fd must outlive the client. The name's length
        // of 9 leaves out the closing NUL.
        TLSContext* client = TLS::CreateClientContext({2, 2}, {&SocketRead, &SocketWrite, &fd}, "localhost", 9, &es);
        EXPECT_EQ(TLS::ProcessHandshake(client, &es), 0u);
        EXPECT_EQ(es.code, 0u);
        const std::string request = "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n";
        EXPECT_EQ(TLS::Write(client, reinterpret_cast<const uint8_t*>(request.data()), request.size(), &es), request.size());
        std::string response;
        uint8_t buffer[1024];
        // Read returns 0 both at the end of the stream and on failure, so the code checked next
        // tells them apart.
        for (uint64_t got; (got = TLS::Read(client, buffer, sizeof(buffer), &es)) > 0;)
            response.append(reinterpret_cast<char*>(buffer), size_t(got));
        EXPECT_EQ(es.code, 10u) << "the server's close notification ends the stream";
        // The body is the last 6 characters of the response, after the headers.
        EXPECT_EQ(response.substr(response.size() - 6), "secure");
        EXPECT_EQ(server.Requests().at(0), request);
        // False in both rounds: this client sets no certificate callback, and the handshake
        // succeeds even when the server asks for a certificate.
        EXPECT_FALSE(server.ClientCertificateVerified());
        TLS::FreeContext(client);
        ::close(fd);
    }
    X509VerifyLinux::SetAnchorFileForTests(nullptr);
}
} // namespace
