/*
 * Runs an OpenSSL client over a transport supplied by the caller. Handshake, Read and Write enter
 * the library, which calls back into BioRead and BioWrite for the encrypted bytes; StepFor then
 * turns the outcome into a step that says what to wait for before calling again. A bad certificate
 * does not stop the handshake, so the caller must look at VerifyResult afterwards. If the set-up
 * fails, m_Ssl stays null and the methods answer with a failure or an empty result.
 */
#include "Platform/Foundation/URLSession/URLSessionTls.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>

#include <climits>

namespace
{
// The chain's verdict is read after the handshake: the handshake itself goes on.
int KeepGoing(int, X509_STORE_CTX*)
{
    // 1 tells the library to go on despite an error; the error stays recorded for
    // SSL_get_verify_result.
    return 1;
}

bool IsAddress(const std::string& host)
{
    // 16 bytes hold an IPv6 address, the longer of the two kinds.
    unsigned char bytes[16];
    return inet_pton(AF_INET, host.c_str(), bytes) == 1 || inet_pton(AF_INET6, host.c_str(), bytes) == 1;
}

// The context every connection shares: protocol range, security level, the verify mode.
SSL_CTX* SharedContext()
{
    // Built once, by whichever thread comes first. A failure is kept as well: later connections
    // then get null and are not ready.
    static SSL_CTX* const s_Context = [] {
        SSL_CTX* context = SSL_CTX_new(TLS_client_method());
        if (context == nullptr)
            return context;
        // A maximum of 0 stands for the newest version the library supports.
        if (SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) != 1 || SSL_CTX_set_max_proto_version(context, 0) != 1)
        {
            SSL_CTX_free(context);
            return static_cast<SSL_CTX*>(nullptr);
        }
        // Not the system configuration's: the session's own rules, the same everywhere.
        SSL_CTX_set_security_level(context, 2);
        SSL_CTX_set_verify(context, SSL_VERIFY_PEER, &KeepGoing);
        // Partial writes let SSL_write return after a record, so Write may report less than it was
        // given. The moving buffer lets a repeated write pass the same bytes from another address,
        // which the library would otherwise refuse.
        SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        // No renegotiation, no tickets kept: every connection is a fresh one.
        SSL_CTX_set_options(context, SSL_OP_NO_RENEGOTIATION | SSL_OP_NO_TICKET);
        SSL_CTX_set_session_cache_mode(context, SSL_SESS_CACHE_OFF);
        return context;
    }();
    return s_Context;
}

long BioControl(BIO*, int command, long, void*)
{
    // The library flushes during the handshake and takes 0 as a failure, so flush must report
    // success although nothing is buffered here.
    return command == BIO_CTRL_FLUSH ? 1 : 0;
}

BIO_METHOD* TransportMethod()
{
    static BIO_METHOD* const s_Method = [] {
        BIO_METHOD* method = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "URL session transport");
        if (method != nullptr)
        {
            BIO_meth_set_write(method, &URLSessionTls::BioWrite);
            BIO_meth_set_read(method, &URLSessionTls::BioRead);
            BIO_meth_set_ctrl(method, &BioControl);
            BIO_meth_set_create(method, [](BIO* bio) {
                // The library refuses to read or write through a BIO that is not marked as
                // initialised.
                BIO_set_init(bio, 1);
                return 1;
            });
        }
        return method;
    }();
    return s_Method;
}
} // namespace

int URLSessionTls::BioWrite(BIO* bio, const char* bytes, int length)
{
    // A retry flag left from an earlier call would make a real failure look like one worth waiting
    // for.
    BIO_clear_retry_flags(bio);
    long sent = static_cast<Link*>(BIO_get_data(bio))->transport->Send(reinterpret_cast<const uint8_t*>(bytes), size_t(length));
    if (sent == kWouldBlock)
        BIO_set_retry_write(bio);
    // -1 with the retry flag set means try again; without it, the connection has failed.
    return sent > 0 ? int(sent) : -1;
}

int URLSessionTls::BioRead(BIO* bio, char* bytes, int capacity)
{
    BIO_clear_retry_flags(bio);
    Link& link = *static_cast<Link*>(BIO_get_data(bio));
    long got = link.transport->Receive(reinterpret_cast<uint8_t*>(bytes), size_t(capacity));
    if (got == kWouldBlock)
        BIO_set_retry_read(bio);
    // Remembered for StepFor, which needs it to tell a cut stream from other errors.
    if (got == 0)
        link.ended = true;
    // 0: the transport's end, which the library reads as such.
    return got >= 0 ? int(got) : -1;
}

URLSessionTls::URLSessionTls(Transport& transport, const std::string& host, std::shared_ptr<x509_store_st> anchors)
    : m_Link{&transport, false}, m_Anchors(std::move(anchors))
{
    SSL_CTX* context = SharedContext();
    BIO_METHOD* method = TransportMethod();
    if (context == nullptr || method == nullptr)
        return;
    SSL* ssl = SSL_new(context);
    BIO* bio = ssl != nullptr ? BIO_new(method) : nullptr;
    if (bio == nullptr)
    {
        // Reached when either object is missing; SSL_free accepts null.
        SSL_free(ssl);
        return;
    }
    // The BIO keeps this pointer, so the object must stay at its address as long as m_Ssl lives.
    BIO_set_data(bio, &m_Link);
    // The SSL now owns the BIO, for both directions, and SSL_free releases it too.
    SSL_set_bio(ssl, bio, bio);
    X509_VERIFY_PARAM* parameters = SSL_get0_param(ssl);
    // A wildcard has to stand for a whole label: "*" can match, "w*" cannot.
    X509_VERIFY_PARAM_set_hostflags(parameters, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    // An address is checked as one (not as a name); names go in the hello too.
    bool named = IsAddress(host) ? X509_VERIFY_PARAM_set1_ip_asc(parameters, host.c_str()) == 1
                                 : X509_VERIFY_PARAM_set1_host(parameters, host.c_str(), 0) == 1 && SSL_set_tlsext_host_name(ssl, host.c_str()) == 1;
    // No anchors: an empty store, so the system's defaults are never consulted.
    X509_STORE* empty = m_Anchors == nullptr ? X509_STORE_new() : nullptr;
    X509_STORE* store = m_Anchors != nullptr ? m_Anchors.get() : empty;
    bool stored = store != nullptr && SSL_set1_verify_cert_store(ssl, store) == 1;
    // The SSL took its own reference to the store, so this one can go; with anchors given, empty
    // is null and nothing is freed.
    X509_STORE_free(empty);
    if (!named || !stored)
    {
        SSL_free(ssl);
        return;
    }
    SSL_set_connect_state(ssl);
    // Set only when every step has worked, so a non-null m_Ssl means name check and store are in
    // place.
    m_Ssl = ssl;
}

URLSessionTls::~URLSessionTls()
{
    SSL_free(m_Ssl);
    // What this connection's failures left in the thread's error queue goes with it.
    ERR_clear_error();
}

URLSessionTls::Step URLSessionTls::StepFor(int result)
{
    // SSL_get_error looks at the thread's error queue, so it must come before the clearing. Errors
    // left there would distort the result of the next call.
    int error = SSL_get_error(m_Ssl, result);
    ERR_clear_error();
    // An end of the transport without close_notify, once the stream runs (OpenSSL 3 reports it
    // as an "unexpected eof" protocol error).
    bool cut = m_Link.ended && SSL_is_init_finished(m_Ssl) && (SSL_get_shutdown(m_Ssl) & SSL_RECEIVED_SHUTDOWN) == 0;
    switch (error)
    {
        case SSL_ERROR_WANT_READ: return Step::kWantRead;
        case SSL_ERROR_WANT_WRITE: return Step::kWantWrite;
        // The peer sent close_notify, so the stream ended where the peer meant it to.
        case SSL_ERROR_ZERO_RETURN: return Step::kClosed;
        case SSL_ERROR_SSL:
        case SSL_ERROR_SYSCALL: return cut ? Step::kCut : Step::kFailed;
        default: return Step::kFailed;
    }
}

URLSessionTls::Step URLSessionTls::Handshake()
{
    if (m_Ssl == nullptr)
        return Step::kFailed;
    int result = SSL_do_handshake(m_Ssl);
    if (result == 1)
        return Step::kDone;
    Step step = StepFor(result);
    // Any end of the stream during the handshake is simply a failure; the caller has no use for
    // kClosed or kCut here.
    return step == Step::kWantRead || step == Step::kWantWrite ? step : Step::kFailed;
}

URLSessionTls::Step URLSessionTls::Read(char* buffer, size_t capacity, size_t& received)
{
    received = 0;
    if (m_Ssl == nullptr)
        return Step::kFailed;
    // The library takes an int, so a larger capacity is cut to INT_MAX and the caller reads again
    // for more.
    int result = SSL_read(m_Ssl, buffer, int(capacity > INT_MAX ? INT_MAX : capacity));
    if (result > 0)
    {
        received = size_t(result);
        return Step::kDone;
    }
    return StepFor(result);
}

URLSessionTls::Step URLSessionTls::Write(const char* bytes, size_t length, size_t& sent)
{
    sent = 0;
    if (m_Ssl == nullptr)
        return Step::kFailed;
    int result = SSL_write(m_Ssl, bytes, int(length > INT_MAX ? INT_MAX : length));
    if (result > 0)
    {
        sent = size_t(result);
        return Step::kDone;
    }
    Step step = StepFor(result);
    // A write cannot succeed on an ended stream, so kClosed and kCut become kFailed too.
    return step == Step::kWantRead || step == Step::kWantWrite ? step : Step::kFailed;
}

std::vector<std::vector<uint8_t>> URLSessionTls::PeerChain() const
{
    std::vector<std::vector<uint8_t>> chain;
    // The stack is borrowed from the SSL and must not be freed here; on the client side it starts
    // with the server's own certificate.
    STACK_OF(X509)* sent = m_Ssl != nullptr ? SSL_get_peer_cert_chain(m_Ssl) : nullptr;
    for (int i = 0; sent != nullptr && i < sk_X509_num(sent); ++i)
    {
        // Given a null pointer, i2d_X509 allocates the buffer itself, so each round has to free
        // it. A certificate that cannot be encoded is left out.
        unsigned char* der = nullptr;
        int length = i2d_X509(sk_X509_value(sent, i), &der);
        if (length > 0)
            chain.emplace_back(der, der + length);
        OPENSSL_free(der);
    }
    return chain;
}

uint32_t URLSessionTls::VerifyResult() const
{
    // Without a certificate the library's result is X509_V_OK, so that case has to be caught
    // first.
    if (m_Ssl == nullptr || SSL_get0_peer_certificate(m_Ssl) == nullptr)
        return X509_V_ERR_UNSPECIFIED;
    long result = SSL_get_verify_result(m_Ssl);
    // An expired certificate gives 10 and is returned as 10; a negative result becomes
    // X509_V_ERR_UNSPECIFIED, so that only X509_V_OK yields 0.
    return result == X509_V_OK ? 0 : uint32_t(result > 0 ? result : X509_V_ERR_UNSPECIFIED);
}

std::string URLSessionTls::Version() const
{
    return m_Ssl != nullptr ? SSL_get_version(m_Ssl) : "";
}
