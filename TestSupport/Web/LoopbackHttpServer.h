#pragma once
// A scripted HTTP/1.1 server on 127.0.0.1 (port 0: the system picks; Port() reports it) for
// tests of HTTP and HTTPS clients. One thread serves connections one at a time, each with the
// next scripted response (the last one repeats); every request byte is recorded. Optional TLS
// through mbedTLS with a given chain and key, optionally requesting a client certificate.
// Nothing but 127.0.0.1 is ever bound or reached. Stops and joins in the destructor.
#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct LoopbackResponse
{
    enum class Framing
    {
        ContentLength, // a Content-Length header of the body's size
        Chunked,       // each body part one chunk
        Close,         // neither: the body ends when the server closes
    };
    int status = 200;
    std::string reason = "OK";
    std::vector<std::pair<std::string, std::string>> headers; // written in this order
    std::vector<std::string> bodyParts;                       // written one by one
    Framing framing = Framing::ContentLength;
    bool interimContinue = false;   // "100 Continue" before the response
    int delayMilliseconds = 0;      // before each body part
    int stallMilliseconds = 0;      // after the head, before the body
    std::shared_future<void> bodyGate; // valid: after the head the body waits until it is ready (at most 30 s)
    bool resetMidBody = false;      // after the first body part: an RST instead of the rest
    std::string rawHead;            // written instead of the status line and headers
    bool headOnly = false;          // answer a HEAD: headers with the length, no body
    bool closeWithoutNotify = false; // TLS: the socket closed with no close_notify sent
};

struct LoopbackTls
{
    std::vector<std::vector<uint8_t>> chainDer; // leaf first
    std::vector<uint8_t> keyDer;
    std::vector<std::vector<uint8_t>> clientCADer; // non-empty: request a client certificate
};

class LoopbackHttpServer
{
public:
    explicit LoopbackHttpServer(std::vector<LoopbackResponse> script, const LoopbackTls* tls = nullptr);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    uint16_t Port() const { return m_Port; }
    // The bytes each connection sent, one entry per connection accepted.
    std::vector<std::string> Requests() const;
    int Connections() const;
    // TLS: whether the last client presented a certificate the library verified against the
    // client-CA list.
    bool ClientCertificateVerified() const { return m_ClientVerified.load(); }

private:
    struct Tls;
    void Serve();
    void ServeConnection(int fd, const LoopbackResponse& response);

    std::vector<LoopbackResponse> m_Script;
    std::unique_ptr<Tls> m_Tls;
    int m_Listener = -1;
    int m_StopPipe[2] = {-1, -1};
    uint16_t m_Port = 0;
    mutable std::mutex m_Lock;
    std::vector<std::string> m_Requests;
    std::atomic<bool> m_ClientVerified{false};
    std::thread m_Thread;
};
