/*
 * Accepts loopback connections on a background thread, records what the client sends and plays
 * back a scripted response. The constructor finishes all setup before starting the thread; Serve
 * then waits on the listener and a stop pipe, and hands each accepted socket to ServeConnection,
 * which owns it until closed. Channel hides whether bytes travel plainly or through TLS. The
 * request log is shared with the test's thread under m_Lock, while the script and TLS state are
 * set up before the thread starts.
 */
#include "TestSupport/Web/LoopbackHttpServer.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/net_sockets.h>
#include <mbedtls/entropy.h>
#include <mbedtls/pk.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// Server-side TLS state used by every connection. The config keeps pointers to the chain, key,
// client CA list and generator, so they live together here and must outlast each connection's ssl
// context.
struct LoopbackHttpServer::Tls
{
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context drbg;
    mbedtls_ssl_config config;
    mbedtls_x509_crt chain;
    mbedtls_x509_crt clientCA;
    mbedtls_pk_context key;

    explicit Tls(const LoopbackTls& given)
    {
        mbedtls_entropy_init(&entropy);
        mbedtls_ctr_drbg_init(&drbg);
        mbedtls_ssl_config_init(&config);
        mbedtls_x509_crt_init(&chain);
        mbedtls_x509_crt_init(&clientCA);
        mbedtls_pk_init(&key);
        bool ok = mbedtls_ctr_drbg_seed(&drbg, mbedtls_entropy_func, &entropy, nullptr, 0) == 0 &&
                  mbedtls_ssl_config_defaults(&config, MBEDTLS_SSL_IS_SERVER, MBEDTLS_SSL_TRANSPORT_STREAM, MBEDTLS_SSL_PRESET_DEFAULT) == 0;
        // Each parse appends to the chain, so the given order is kept. Once a step fails, ok stays
        // false and the later parses are skipped.
        for (const auto& der : given.chainDer)
            ok = ok && mbedtls_x509_crt_parse_der(&chain, der.data(), der.size()) == 0;
        for (const auto& der : given.clientCADer)
            ok = ok && mbedtls_x509_crt_parse_der(&clientCA, der.data(), der.size()) == 0;
        ok = ok && mbedtls_pk_parse_key(&key, given.keyDer.data(), given.keyDer.size(), nullptr, 0) == 0 &&
             mbedtls_ssl_conf_own_cert(&config, &chain, &key) == 0;
        // Bad test credentials stop the program here, rather than showing up later as a puzzling
        // handshake failure in the client.
        if (!ok)
            std::abort();
        mbedtls_ssl_conf_rng(&config, mbedtls_ctr_drbg_random, &drbg);
        if (!given.clientCADer.empty())
        {
            mbedtls_ssl_conf_ca_chain(&config, &clientCA, nullptr);
            // Optional lets the handshake finish even when the client sends no certificate or one
            // that does not verify; ServeConnection then reads the verdict.
            mbedtls_ssl_conf_authmode(&config, MBEDTLS_SSL_VERIFY_OPTIONAL);
        }
        else
            mbedtls_ssl_conf_authmode(&config, MBEDTLS_SSL_VERIFY_NONE);
    }
    ~Tls()
    {
        mbedtls_pk_free(&key);
        mbedtls_x509_crt_free(&clientCA);
        mbedtls_x509_crt_free(&chain);
        mbedtls_ssl_config_free(&config);
        mbedtls_ctr_drbg_free(&drbg);
        mbedtls_entropy_free(&entropy);
    }
};

namespace
{
// The timeout applies to each receive, not to the whole request. The byte limit is checked before
// a read, so a request can pass it by less than one 16384-byte buffer.
constexpr int kReceiveTimeoutSeconds = 5;
constexpr size_t kMaxRequestBytes = 1 << 20;

int SendToSocket(void* data, const unsigned char* buffer, size_t length)
{
    // MSG_NOSIGNAL turns a write to a closed connection into an error; without it SIGPIPE could
    // end the test program.
    ssize_t sent = ::send(*static_cast<int*>(data), buffer, length, MSG_NOSIGNAL);
    return sent < 0 ? MBEDTLS_ERR_NET_SEND_FAILED : int(sent);
}

int ReceiveFromSocket(void* data, unsigned char* buffer, size_t length)
{
    ssize_t got = ::recv(*static_cast<int*>(data), buffer, length, 0);
    return got < 0 ? MBEDTLS_ERR_NET_RECV_FAILED : int(got);
}

// Plain or TLS bytes over one accepted socket.
struct Channel
{
    int fd;
    mbedtls_ssl_context* ssl;

    // Returns the byte count, 0 at the end of the stream or a negative value on failure. A TLS
    // close_notify is mapped to 0 to match what recv reports for a plain close.
    long Read(char* buffer, size_t length)
    {
        if (ssl == nullptr)
            return long(::recv(fd, buffer, length, 0));
        int got = mbedtls_ssl_read(ssl, reinterpret_cast<unsigned char*>(buffer), length);
        return got == MBEDTLS_ERR_SSL_PEER_CLOSE_NOTIFY ? 0 : got;
    }
    bool Write(const std::string& bytes)
    {
        // Either kind of send may take only part of the data: if 20000 bytes go out as 16384, the
        // next turn sends the remaining 3616.
        for (size_t done = 0; done < bytes.size();)
        {
            long sent = ssl == nullptr ? long(::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL))
                                       : long(mbedtls_ssl_write(ssl, reinterpret_cast<const unsigned char*>(bytes.data() + done),
                                                                bytes.size() - done));
            if (sent <= 0)
                return false;
            done += size_t(sent);
        }
        return true;
    }
};

// The value of a header in a request head (names in any case), or empty.
std::string HeaderValue(const std::string& head, const char* name)
{
    size_t nameLength = std::strlen(name);
    // Starts at the first line break, so the request line is never taken for a header. Each turn
    // moves to the next line, and the first match wins.
    for (size_t line = head.find("\r\n"); line != std::string::npos && line + 2 < head.size(); line = head.find("\r\n", line + 2))
    {
        size_t start = line + 2;
        // The colon must follow directly, so looking for "Content-Length" does not match a longer
        // name that begins with it.
        if (head.size() > start + nameLength && strncasecmp(head.c_str() + start, name, nameLength) == 0 && head[start + nameLength] == ':')
        {
            size_t value = head.find_first_not_of(' ', start + nameLength + 1);
            size_t end = head.find("\r\n", start);
            return value < end ? head.substr(value, end - value) : std::string();
        }
    }
    return {};
}

void SleepMilliseconds(int milliseconds)
{
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
} // namespace

LoopbackHttpServer::LoopbackHttpServer(std::vector<LoopbackResponse> script, const LoopbackTls* tls)
    : m_Script(std::move(script))
{
    // An empty script becomes one default response, a 200 with no body. Serve relies on at least
    // one entry when it computes size() - 1.
    if (m_Script.empty())
        m_Script.emplace_back();
    if (tls != nullptr)
        m_Tls = std::make_unique<Tls>(*tls);
    m_Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    // getsockname must follow bind, since only then is the chosen port known. Listening before the
    // constructor returns lets a client connect at once, even if the thread has not yet run.
    if (m_Listener < 0 || ::bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(m_Listener, 8) != 0 ||
        ::getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ::pipe2(m_StopPipe, O_CLOEXEC) != 0)
        std::abort();
    m_Port = ntohs(address.sin_port);
    m_Thread = std::thread([this] { Serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The byte wakes the poll in Serve. A connection in progress is finished first, so the join
    // can last as long as its delays and gate. The descriptors are closed only after the join,
    // when the thread no longer uses them.
    char stop = 1;
    (void)!::write(m_StopPipe[1], &stop, 1);
    m_Thread.join();
    ::close(m_Listener);
    ::close(m_StopPipe[0]);
    ::close(m_StopPipe[1]);
}

std::vector<std::string> LoopbackHttpServer::Requests() const
{
    std::lock_guard lock(m_Lock);
    // Returns a copy, so the caller can inspect it while the thread goes on recording.
    return m_Requests;
}

int LoopbackHttpServer::Connections() const
{
    std::lock_guard lock(m_Lock);
    return int(m_Requests.size());
}

void LoopbackHttpServer::Serve()
{
    for (size_t served = 0;; ++served)
    {
        pollfd waits[2] = {{m_Listener, POLLIN, 0}, {m_StopPipe[0], POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0 && errno == EINTR)
            continue;
        // Stop is tested before accepting, so it wins over a client that is waiting at the same
        // moment.
        if (waits[1].revents != 0)
            return;
        int fd = ::accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Keeps a silent client from blocking the thread forever, during the TLS handshake as well
        // as the request.
        timeval timeout{kReceiveTimeoutSeconds, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        {
            // The entry is added before anything is read, so a connection that sends nothing, or
            // fails its handshake, still counts.
            std::lock_guard lock(m_Lock);
            m_Requests.emplace_back();
        }
        // The index stops at the last entry: with two responses, served values 0, 1 and 5 pick
        // entries 0, 1 and 1.
        ServeConnection(fd, m_Script[std::min(served, m_Script.size() - 1)]);
    }
}

void LoopbackHttpServer::ServeConnection(int fd, const LoopbackResponse& response)
{
    mbedtls_ssl_context ssl;
    mbedtls_ssl_init(&ssl);
    Channel channel{fd, nullptr};
    bool ok = true;
    if (m_Tls != nullptr)
    {
        ok = mbedtls_ssl_setup(&ssl, &m_Tls->config) == 0;
        mbedtls_ssl_set_bio(&ssl, &channel.fd, &SendToSocket, &ReceiveFromSocket, nullptr);
        ok = ok && mbedtls_ssl_handshake(&ssl) == 0;
        // Overwritten by each TLS connection. Requiring a peer certificate as well as a zero
        // result makes a client that sent none count as unverified.
        m_ClientVerified = ok && mbedtls_ssl_get_peer_cert(&ssl) != nullptr && mbedtls_ssl_get_verify_result(&ssl) == 0;
        channel.ssl = &ssl;
    }
    // Appends to the newest entry, which is this connection's own because only this thread adds
    // entries, one connection at a time.
    auto record = [this](const char* bytes, size_t length) {
        std::lock_guard lock(m_Lock);
        m_Requests.back().append(bytes, length);
    };
    // The head, then the body its framing announces.
    std::string received;
    char buffer[16384];
    size_t headEnd = std::string::npos;
    while (ok && headEnd == std::string::npos && received.size() < kMaxRequestBytes)
    {
        long got = channel.Read(buffer, sizeof(buffer));
        if (got <= 0)
            ok = false;
        else
        {
            received.append(buffer, size_t(got));
            record(buffer, size_t(got));
            // Searches all the bytes so far, because the blank line may be split across two reads.
            // Bytes after it already belong to the body.
            headEnd = received.find("\r\n\r\n");
        }
    }
    // Sent before the body is read, since a client that asked for it may hold its body back until
    // this arrives.
    if (ok && response.interimContinue)
        ok = channel.Write("HTTP/1.1 100 Continue\r\n\r\n");
    if (ok)
    {
        std::string head = received.substr(0, headEnd + 4);
        std::string length = HeaderValue(head, "Content-Length");
        bool chunked = strcasecmp(HeaderValue(head, "Transfer-Encoding").c_str(), "chunked") == 0;
        size_t want = length.empty() ? 0 : size_t(std::strtoull(length.c_str(), nullptr, 10));
        auto bodyDone = [&] {
            std::string body = received.substr(headEnd + 4);
            // A body with no data is just the last chunk, "0\r\n\r\n", hence the first test.
            // Otherwise the last chunk follows the line end of the one before, as in
            // "5\r\nhello\r\n0\r\n\r\n", whose final seven bytes match.
            if (chunked)
                return body.rfind("0\r\n\r\n", 0) == 0 || (body.size() >= 7 && body.compare(body.size() - 7, 7, "\r\n0\r\n\r\n") == 0);
            return body.size() >= want;
        };
        while (ok && !bodyDone() && received.size() < kMaxRequestBytes)
        {
            long got = channel.Read(buffer, sizeof(buffer));
            // A body that ends early only stops the reading; the response is still sent. A failed
            // read in the head, by contrast, leaves the client without one.
            if (got <= 0)
                break;
            received.append(buffer, size_t(got));
            record(buffer, size_t(got));
        }
    }
    if (ok)
    {
        size_t total = 0;
        for (const std::string& part : response.bodyParts)
            total += part.size();
        std::string head = response.rawHead;
        // A raw head is sent exactly as given, so it must bring its own closing blank line. The
        // framing still decides how the body parts are written after it.
        if (head.empty())
        {
            head = "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason + "\r\n";
            for (const auto& [name, value] : response.headers)
                head += name + ": " + value + "\r\n";
            if (response.framing == LoopbackResponse::Framing::ContentLength)
                head += "Content-Length: " + std::to_string(total) + "\r\n";
            else if (response.framing == LoopbackResponse::Framing::Chunked)
                head += "Transfer-Encoding: chunked\r\n";
            head += "Connection: close\r\n\r\n";
        }
        ok = channel.Write(head);
        SleepMilliseconds(response.stallMilliseconds);
        if (response.bodyGate.valid())
            response.bodyGate.wait_for(std::chrono::seconds(30));
        for (size_t i = 0; ok && !response.headOnly && i < response.bodyParts.size(); ++i)
        {
            SleepMilliseconds(response.delayMilliseconds);
            const std::string& part = response.bodyParts[i];
            char size[32];
            // Chunk sizes are hexadecimal: a part of 26 bytes is announced as "1a". With chunked
            // framing an empty part would come out as "0\r\n\r\n", which ends the body for the
            // client.
            std::snprintf(size, sizeof(size), "%zx\r\n", part.size());
            ok = response.framing == LoopbackResponse::Framing::Chunked ? channel.Write(size + part + "\r\n") : channel.Write(part);
            if (ok && response.resetMidBody)
            {
                // Linger with a zero timeout makes close drop unsent data and send a reset instead
                // of an orderly end. The descriptor is closed here, so the method returns without
                // reaching the shutdown below.
                linger reset{1, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
                ::close(fd);
                mbedtls_ssl_free(&ssl);
                return;
            }
        }
        if (ok && !response.headOnly && response.framing == LoopbackResponse::Framing::Chunked)
            ok = channel.Write("0\r\n\r\n");
    }
    if (channel.ssl != nullptr && !response.closeWithoutNotify)
        mbedtls_ssl_close_notify(&ssl);
    ::shutdown(fd, SHUT_WR);
    // Let the client read to the end before the socket goes.
    pollfd wait{fd, POLLIN, 0};
    // Closing with unread input can make TCP send a reset that costs the client the end of the
    // response. The loop therefore drains until the peer closes, 100 ms pass in silence or 20
    // reads are done.
    for (int i = 0; i < 20 && ::poll(&wait, 1, 100) > 0; ++i)
        if (::recv(fd, buffer, sizeof(buffer), 0) <= 0)
            break;
    ::close(fd);
    mbedtls_ssl_free(&ssl);
}
