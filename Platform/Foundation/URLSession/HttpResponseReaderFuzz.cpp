// Any bytes as a server's response, fed in the pieces the first bytes choose, then the close.
#include "Platform/Foundation/URLSession/HttpResponseReader.h"

#include <vector>

namespace
{
struct Sink : HttpResponseEvents
{
    size_t seen = 0;
    void OnResponse(int status, const HttpHeaderFields& headers, int64_t) override { seen += size_t(status) + headers.size(); }
    void OnData(const char* bytes, size_t length) override
    {
        for (size_t i = 0; i < length; ++i)
            seen += static_cast<unsigned char>(bytes[i]);
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    bool head = (data[0] & 1) != 0;
    size_t piece = 1 + data[1];
    std::vector<char> bytes(data + 2, data + size);
    HttpResponseReader reader(head);
    Sink sink;
    int state = HttpResponseReader::kInProgress;
    for (size_t at = 0; at < bytes.size() && state == HttpResponseReader::kInProgress; at += piece)
    {
        size_t length = std::min(piece, bytes.size() - at);
        // An exact-size copy per piece: a read past what arrived is a heap overflow.
        std::vector<char> arrived(bytes.begin() + long(at), bytes.begin() + long(at + length));
        state = reader.Feed(arrived.data(), arrived.size(), sink);
    }
    reader.FeedEnd(sink);
    return 0;
}
