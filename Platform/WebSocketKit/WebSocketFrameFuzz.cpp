// libFuzzer target: any bytes as the stream of frames a peer sends, read by the codec as a
// client (first byte even) or a server (odd), in reads of a size the second byte picks; what
// the codec answers is written to nowhere. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Platform/WebSocketKit/WebSocketCodec.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace
{
class MemoryIo final : public WebSocketKit::Codec::Io
{
public:
    MemoryIo(const uint8_t* data, size_t size, size_t chunk) : m_Data(data), m_Size(size), m_Chunk(chunk) {}
    long Read(void* buffer, size_t size) override
    {
        if (m_At == m_Size)
            return 0;
        // Every other read would block, as a socket between packets does.
        if ((m_Reads++ & 1) != 0)
        {
            errno = EAGAIN;
            return -1;
        }
        const size_t count = std::min({size, m_Chunk, m_Size - m_At});
        std::memcpy(buffer, m_Data + m_At, count);
        m_At += count;
        return static_cast<long>(count);
    }
    long Write(const void*, size_t size) override { return static_cast<long>(size); }
    bool AtEnd() const { return m_At == m_Size; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Chunk;
    size_t m_At = 0;
    size_t m_Reads = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    MemoryIo io(data + 2, size - 2, 1 + data[1] * 64u);
    WebSocketKit::Codec codec((data[0] & 1) != 0, io);
    for (int pass = 0; pass < 100000 && codec.WantRead(); ++pass)
    {
        if (!codec.Receive())
            break;
        codec.TakeInbox();
        codec.QueueText("answer");
        codec.Flush();
        if (io.AtEnd() && !codec.Receive())
            break;
    }
    codec.Flush();
    codec.EndCode();
    return 0;
}
