#pragma once
// Decodes a response body its server compressed (Content-Encoding "gzip", "x-gzip" or "deflate":
// zlib's wrapper, or the bare stream some servers send under that name) over zlib, as the bytes
// arrive. Expansion is bounded so that a small body cannot exhaust memory: past its first MiB the
// decoded body may be at most 100 times the compressed bytes read so far, and never more than
// 256 MiB in all; past either it fails like a corrupt stream (-1016). One body, one thread.
#include <cstddef>
#include <memory>
#include <string>

struct z_stream_s;

class ContentDecoder
{
public:
    static constexpr size_t kFreeBytes = size_t(1) << 20;
    static constexpr size_t kMaxRatio = 100;
    static constexpr size_t kMaxBytes = size_t(256) << 20;
    static constexpr int kCannotDecode = -1016;

    // A decoder for the Content-Encoding field's value, or nullptr when the body is to be given
    // as it came (none, "identity", or a coding this does not decode).
    static std::unique_ptr<ContentDecoder> ForEncoding(const std::string& contentEncoding);

    ~ContentDecoder();
    ContentDecoder(const ContentDecoder&) = delete;
    ContentDecoder& operator=(const ContentDecoder&) = delete;

    // Appends what the bytes decode to; 0 or kCannotDecode (then for good).
    int Feed(const char* bytes, size_t length, std::string& decoded);
    // The body ended: 0 when the stream did too (or the body was empty), else kCannotDecode.
    int Finish() const;

private:
    enum class Kind
    {
        Gzip,
        Deflate,
    };
    explicit ContentDecoder(Kind kind);
    int Start(const unsigned char* first);
    int FeedStarted(const char* bytes, size_t length, std::string& decoded);

    Kind m_Kind;
    std::unique_ptr<z_stream_s> m_Stream;
    std::string m_Pending; // bytes before the stream could start
    bool m_Started = false;
    bool m_Ended = false;
    bool m_Failed = false;
    size_t m_In = 0;
    size_t m_Out = 0;
};
