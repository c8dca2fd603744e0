#include "Platform/Foundation/URLSession/URLSessionConnection.h"

#include "Platform/Foundation/URLSession/NSURLError.h"
#include "Platform/Foundation/URLSession/SystemAnchors.h"
#include "Platform/Foundation/URLSession/URLSessionWake.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/net_sockets.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <strings.h>

struct URLSessionConnection::Tls
{
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context drbg;
    mbedtls_ssl_config config;
    mbedtls_ssl_context ssl;

    Tls()
    {
        mbedtls_entropy_init(&entropy);
        mbedtls_ctr_drbg_init(&drbg);
        mbedtls_ssl_config_init(&config);
        mbedtls_ssl_init(&ssl);
    }
    ~Tls()
    {
        mbedtls_ssl_free(&ssl);
        mbedtls_ssl_config_free(&config);
        mbedtls_ctr_drbg_free(&drbg);
        mbedtls_entropy_free(&entropy);
    }
};

namespace
{
double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// RFC 6761: names under "invalid" never resolve, so they are not asked of the network.
bool IsInvalidName(std::string host)
{
    if (!host.empty() && host.back() == '.')
        host.pop_back();
    return strcasecmp(host.c_str(), "invalid") == 0 ||
           (host.size() > 8 && strcasecmp(host.c_str() + host.size() - 8, ".invalid") == 0);
}

int SendToSocket(void* context, const unsigned char* bytes, size_t length)
{
    ssize_t sent = ::send(*static_cast<int*>(context), bytes, length, MSG_NOSIGNAL);
    if (sent >= 0)
        return int(sent);
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return MBEDTLS_ERR_SSL_WANT_WRITE;
    return MBEDTLS_ERR_NET_SEND_FAILED;
}

int ReceiveFromSocket(void* context, unsigned char* bytes, size_t length)
{
    ssize_t got = ::recv(*static_cast<int*>(context), bytes, length, 0);
    if (got >= 0)
        return int(got);
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return MBEDTLS_ERR_SSL_WANT_READ;
    return errno == ECONNRESET ? MBEDTLS_ERR_NET_CONN_RESET : MBEDTLS_ERR_NET_RECV_FAILED;
}
} // namespace

URLSessionConnection::URLSessionConnection(URLSessionWake& wake, std::function<bool()> cancelled, double timeoutSeconds)
    : m_Wake(wake), m_Cancelled(std::move(cancelled)), m_Timeout(timeoutSeconds)
{
    Touch();
}

URLSessionConnection::~URLSessionConnection()
{
    m_Tls = nullptr;
    if (m_Fd >= 0)
        ::close(m_Fd);
}

void URLSessionConnection::Touch()
{
    m_LastActivity = Now();
}

int URLSessionConnection::RemainingMilliseconds() const
{
    double left = (m_LastActivity + m_Timeout - Now()) * 1000.0;
    if (left <= 0)
        return 0;
    return left > INT_MAX ? INT_MAX : int(std::ceil(left));
}

int URLSessionConnection::WaitFor(short events)
{
    for (;;)
    {
        if (m_Cancelled())
            return NSURLErrorCancelled;
        int left = RemainingMilliseconds();
        if (left == 0)
            return NSURLErrorTimedOut;
        pollfd waits[2] = {{m_Fd, events, 0}, {m_Wake.fd, POLLIN, 0}};
        int ready = ::poll(waits, 2, left);
        if (ready < 0 && errno != EINTR)
            return NSURLErrorNetworkConnectionLost;
        if (ready > 0 && waits[1].revents != 0)
            m_Wake.Clear();
        if (ready > 0 && waits[0].revents != 0)
            return m_Cancelled() ? NSURLErrorCancelled : 0;
    }
}

int URLSessionConnection::WaitForWake()
{
    for (;;)
    {
        if (m_Cancelled())
            return NSURLErrorCancelled;
        int left = RemainingMilliseconds();
        if (left == 0)
            return NSURLErrorTimedOut;
        if (m_Wake.Wait(left))
            return m_Cancelled() ? NSURLErrorCancelled : 0;
    }
}

int URLSessionConnection::Open(const HttpUrl& url)
{
    Touch();
    int result = Connect(url);
    if (result == 0 && url.secure)
        result = Handshake(url);
    return result;
}

int URLSessionConnection::Connect(const HttpUrl& url)
{
    if (IsInvalidName(url.host))
        return NSURLErrorCannotFindHost;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string port = std::to_string(url.port);
    if (::getaddrinfo(url.host.c_str(), port.c_str(), &hints, &found) != 0)
        return NSURLErrorCannotFindHost;
    if (m_Cancelled())
    {
        ::freeaddrinfo(found);
        return NSURLErrorCancelled;
    }
    int result = NSURLErrorCannotConnectToHost;
    for (addrinfo* entry = found; entry != nullptr && m_Fd < 0; entry = entry->ai_next)
    {
        int fd = ::socket(entry->ai_family, entry->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, entry->ai_protocol);
        if (fd < 0)
            continue;
        m_Fd = fd;
        int status = ::connect(fd, entry->ai_addr, entry->ai_addrlen);
        if (status != 0 && errno == EINPROGRESS)
        {
            int waited = WaitFor(POLLOUT);
            if (waited != 0)
            {
                result = waited;
                ::close(fd);
                m_Fd = -1;
                break;
            }
            int failure = 0;
            socklen_t size = sizeof(failure);
            status = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &size) == 0 && failure == 0 ? 0 : -1;
        }
        if (status != 0)
        {
            ::close(fd);
            m_Fd = -1;
        }
    }
    ::freeaddrinfo(found);
    if (m_Fd < 0)
        return result;
    Touch();
    return 0;
}

int URLSessionConnection::Handshake(const HttpUrl& url)
{
    m_Tls = std::make_unique<Tls>();
    Tls& tls = *m_Tls;
    // The chain is judged after the handshake (below), against the anchors alone, so the
    // library's own verification is off here.
    if (mbedtls_ctr_drbg_seed(&tls.drbg, mbedtls_entropy_func, &tls.entropy, nullptr, 0) != 0 ||
        mbedtls_ssl_config_defaults(&tls.config, MBEDTLS_SSL_IS_CLIENT, MBEDTLS_SSL_TRANSPORT_STREAM, MBEDTLS_SSL_PRESET_DEFAULT) != 0)
        return NSURLErrorSecureConnectionFailed;
    mbedtls_ssl_conf_authmode(&tls.config, MBEDTLS_SSL_VERIFY_NONE);
    mbedtls_ssl_conf_rng(&tls.config, mbedtls_ctr_drbg_random, &tls.drbg);
    // TLS 1.0 and 1.1 are deprecated (RFC 8996): a server offering only those is refused.
    mbedtls_ssl_conf_min_version(&tls.config, MBEDTLS_SSL_MAJOR_VERSION_3, MBEDTLS_SSL_MINOR_VERSION_3);
    mbedtls_ssl_conf_max_version(&tls.config, MBEDTLS_SSL_MAJOR_VERSION_3, MBEDTLS_SSL_MINOR_VERSION_3);
    if (mbedtls_ssl_setup(&tls.ssl, &tls.config) != 0 || mbedtls_ssl_set_hostname(&tls.ssl, url.host.c_str()) != 0)
        return NSURLErrorSecureConnectionFailed;
    mbedtls_ssl_set_bio(&tls.ssl, &m_Fd, &SendToSocket, &ReceiveFromSocket, nullptr);
    for (;;)
    {
        int step = mbedtls_ssl_handshake(&tls.ssl);
        if (step == 0)
            break;
        if (step != MBEDTLS_ERR_SSL_WANT_READ && step != MBEDTLS_ERR_SSL_WANT_WRITE)
            return m_Cancelled() ? NSURLErrorCancelled : NSURLErrorSecureConnectionFailed;
        int waited = WaitFor(step == MBEDTLS_ERR_SSL_WANT_READ ? POLLIN : POLLOUT);
        if (waited != 0)
            return waited;
        Touch();
    }
    Touch();

    const mbedtls_x509_crt* peer = mbedtls_ssl_get_peer_cert(&tls.ssl);
    for (const mbedtls_x509_crt* certificate = peer; certificate != nullptr && certificate->raw.p != nullptr; certificate = certificate->next)
        m_PeerChain.emplace_back(certificate->raw.p, certificate->raw.p + certificate->raw.len);
    std::shared_ptr<const mbedtls_x509_crt> anchors = URLSessionAnchors::Get();
    auto* trusted = anchors->raw.p != nullptr ? const_cast<mbedtls_x509_crt*>(anchors.get()) : nullptr;
    uint32_t flags = 0;
    if (peer == nullptr)
        flags = MBEDTLS_X509_BADCERT_MISSING;
    else if (mbedtls_x509_crt_verify_with_profile(const_cast<mbedtls_x509_crt*>(peer), trusted, nullptr, &mbedtls_x509_crt_profile_default,
                                                  url.host.c_str(), &flags, nullptr, nullptr) != 0 &&
             flags == 0)
        flags = MBEDTLS_X509_BADCERT_OTHER;
    if (trusted == nullptr)
        flags |= MBEDTLS_X509_BADCERT_NOT_TRUSTED;
    m_VerifyFlags = flags;
    return 0;
}

int URLSessionConnection::Send(const char* bytes, size_t length)
{
    size_t done = 0;
    while (done < length)
    {
        int waitFor = 0;
        if (m_Tls != nullptr)
        {
            int sent = mbedtls_ssl_write(&m_Tls->ssl, reinterpret_cast<const unsigned char*>(bytes + done), length - done);
            if (sent > 0)
                done += size_t(sent);
            else if (sent == MBEDTLS_ERR_SSL_WANT_WRITE || sent == MBEDTLS_ERR_SSL_WANT_READ)
                waitFor = sent == MBEDTLS_ERR_SSL_WANT_READ ? POLLIN : POLLOUT;
            else
                return NSURLErrorNetworkConnectionLost;
        }
        else
        {
            ssize_t sent = ::send(m_Fd, bytes + done, length - done, MSG_NOSIGNAL);
            if (sent > 0)
                done += size_t(sent);
            else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                waitFor = POLLOUT;
            else
                return NSURLErrorNetworkConnectionLost;
        }
        if (waitFor != 0)
        {
            if (int waited = WaitFor(short(waitFor)); waited != 0)
                return waited;
        }
        else
            Touch();
    }
    return m_Cancelled() ? NSURLErrorCancelled : 0;
}

int URLSessionConnection::Receive(char* buffer, size_t capacity, size_t& received)
{
    received = 0;
    for (;;)
    {
        if (m_Cancelled())
            return NSURLErrorCancelled;
        int waitFor = 0;
        if (m_Tls != nullptr)
        {
            int got = mbedtls_ssl_read(&m_Tls->ssl, reinterpret_cast<unsigned char*>(buffer), capacity);
            if (got > 0)
                received = size_t(got);
            else if (got == MBEDTLS_ERR_SSL_PEER_CLOSE_NOTIFY)
                return 0;
            // 0 or CONN_EOF: the socket closed without close_notify. Anyone on the path can cut
            // the stream so, so the bytes so far are not known to be the end.
            else if (got == MBEDTLS_ERR_SSL_WANT_READ || got == MBEDTLS_ERR_SSL_WANT_WRITE)
                waitFor = got == MBEDTLS_ERR_SSL_WANT_READ ? POLLIN : POLLOUT;
            else
                return NSURLErrorNetworkConnectionLost;
        }
        else
        {
            ssize_t got = ::recv(m_Fd, buffer, capacity, 0);
            if (got > 0)
                received = size_t(got);
            else if (got == 0)
                return 0;
            else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                waitFor = POLLIN;
            else
                return NSURLErrorNetworkConnectionLost;
        }
        if (received != 0)
        {
            Touch();
            return 0;
        }
        if (int waited = WaitFor(short(waitFor)); waited != 0)
            return waited;
    }
}
