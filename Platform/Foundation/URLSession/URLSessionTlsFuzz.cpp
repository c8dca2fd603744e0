// libFuzzer target: the bytes a TLS server sends, through the URL session's TLS client over an
// in-memory transport: the handshake's records (hello, certificates, key exchange, alerts),
// then, should one complete, a request written and the application records read to their end.
// The first byte sets how much one receive delivers (1 to 256 bytes), so records arrive split
// at every place. What the client sends is dropped. No anchors: nothing is trusted, and the
// chain's verdict is asked all the same. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Platform/Foundation/URLSession/URLSessionTls.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
class MemoryTransport final : public URLSessionTls::Transport
{
public:
    MemoryTransport(const uint8_t* bytes, size_t size, size_t step) : m_Bytes(bytes, bytes + size), m_Step(step) {}

    long Send(const uint8_t*, size_t length) override { return long(length); }

    long Receive(uint8_t* bytes, size_t capacity) override
    {
        const size_t count = std::min({capacity, m_Step, m_Bytes.size() - m_At});
        std::copy(m_Bytes.begin() + long(m_At), m_Bytes.begin() + long(m_At + count), bytes);
        m_At += count;
        return long(count);
    }

private:
    // An exact-size copy: a read past the input is a heap overflow.
    std::vector<uint8_t> m_Bytes;
    size_t m_Step;
    size_t m_At = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    MemoryTransport transport(data + 1, size - 1, size_t(data[0]) + 1);
    URLSessionTls tls(transport, "localhost", nullptr);
    // Every step either moves input or ends: a bound of one per input byte and a few more.
    URLSessionTls::Step step = URLSessionTls::Step::kWantRead;
    for (size_t i = 0; i < size + 16 && (step == URLSessionTls::Step::kWantRead || step == URLSessionTls::Step::kWantWrite); ++i)
        step = tls.Handshake();
    (void)tls.PeerChain();
    (void)tls.VerifyResult();
    if (step != URLSessionTls::Step::kDone)
        return 0;
    static const char kRequest[] = "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n";
    size_t sent = 0;
    tls.Write(kRequest, sizeof(kRequest) - 1, sent);
    char buffer[4096];
    for (size_t i = 0; i < size + 16; ++i)
    {
        size_t received = 0;
        step = tls.Read(buffer, sizeof(buffer), received);
        if (step != URLSessionTls::Step::kDone && step != URLSessionTls::Step::kWantRead && step != URLSessionTls::Step::kWantWrite)
            break;
    }
    return 0;
}
