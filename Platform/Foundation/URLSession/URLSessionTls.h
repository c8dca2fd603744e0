#pragma once
// The session's TLS client over Debian's OpenSSL 3, on a byte transport its caller gives (the
// connection's socket, or memory in the fuzz target): TLS 1.2 at least (1.0 and 1.1 are
// deprecated, RFC 8996), 1.3 preferred; SNI for names. The chain is not judged during the
// handshake: it completes, and the verdict (against the anchors, for the host, at security level
// 2, which refuses RSA keys under 2048 bits and SHA-1 signatures) is asked after, so the
// session can show the chain to its delegate. Reading tells a close_notify (the end) from a
// closed transport without one (a cut). One connection, one thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct bio_st;
struct ssl_st;
struct x509_store_st;

class URLSessionTls
{
public:
    // What the transport answers for a send or receive that moved nothing.
    static constexpr long kWouldBlock = -1;
    static constexpr long kFailed = -2;

    class Transport
    {
    public:
        // Bytes sent (> 0), kWouldBlock or kFailed.
        virtual long Send(const uint8_t* bytes, size_t length) = 0;
        // Bytes received (> 0), 0 at the end, kWouldBlock or kFailed.
        virtual long Receive(uint8_t* bytes, size_t capacity) = 0;

    protected:
        ~Transport() = default;
    };

    enum class Step
    {
        kDone,
        kWantRead,   // call again once the transport can receive
        kWantWrite,  // call again once it can send
        kClosed,     // the peer's close_notify: the stream ended
        kCut,        // the transport ended without close_notify
        kFailed,     // a protocol failure, a bad record, a refused version, a reset
    };

    // anchors may be null (nothing is trusted). IsReady false when OpenSSL could not be set up.
    URLSessionTls(Transport& transport, const std::string& host, std::shared_ptr<x509_store_st> anchors);
    ~URLSessionTls();
    URLSessionTls(const URLSessionTls&) = delete;
    URLSessionTls& operator=(const URLSessionTls&) = delete;

    bool IsReady() const { return m_Ssl != nullptr; }
    Step Handshake();
    // kDone with received > 0, or another step.
    Step Read(char* buffer, size_t capacity, size_t& received);
    // kDone with sent > 0, or another step.
    Step Write(const char* bytes, size_t length, size_t& sent);

    // After the handshake: the chain the server sent (leaf first), and 0 when it leads to an
    // anchor, is in date, of acceptable strength and names the host, else the library's reason.
    std::vector<std::vector<uint8_t>> PeerChain() const;
    uint32_t VerifyResult() const;
    // "TLSv1.3", "TLSv1.2".
    std::string Version() const;

    // The library's transport calls (its BIO's), public for its method table only.
    static int BioWrite(bio_st* bio, const char* bytes, int length);
    static int BioRead(bio_st* bio, char* bytes, int capacity);

private:
    Step StepFor(int result);

    // What the library's transport reaches (its data).
    struct Link
    {
        Transport* transport;
        bool ended; // the transport answered 0: its end
    };

    Link m_Link;
    std::shared_ptr<x509_store_st> m_Anchors;
    ssl_st* m_Ssl = nullptr;
};
