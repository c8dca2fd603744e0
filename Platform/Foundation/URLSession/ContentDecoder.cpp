/*
 * Decodes a gzip or deflate body piece by piece with zlib. ForEncoding picks the kind, Feed takes
 * input in pieces and appends what they yield to the caller's string, and Finish tells whether the
 * body was complete. The zlib stream is set up from the first input, since a deflate body may come
 * with or without a zlib header. A failure is kept, so later calls to Feed and Finish refuse as
 * well.
 */
#include "Platform/Foundation/URLSession/ContentDecoder.h"

#include <zlib.h>

#include <strings.h>

namespace
{
std::string TrimmedCoding(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(" \t") + 1 - begin);
}
} // namespace

// A null result means the coding is not handled here; a list such as "gzip, deflate" matches no
// name and gives null too.
std::unique_ptr<ContentDecoder> ContentDecoder::ForEncoding(const std::string& contentEncoding)
{
    std::string coding = TrimmedCoding(contentEncoding);
    if (strcasecmp(coding.c_str(), "gzip") == 0 || strcasecmp(coding.c_str(), "x-gzip") == 0)
        return std::unique_ptr<ContentDecoder>(new ContentDecoder(Kind::Gzip));
    if (strcasecmp(coding.c_str(), "deflate") == 0)
        return std::unique_ptr<ContentDecoder>(new ContentDecoder(Kind::Deflate));
    return nullptr;
}

ContentDecoder::ContentDecoder(Kind kind)
    : m_Kind(kind)
{
}

ContentDecoder::~ContentDecoder()
{
    if (m_Started)
        inflateEnd(m_Stream.get());
}

int ContentDecoder::Start(const unsigned char* first)
{
    m_Stream = std::make_unique<z_stream_s>();
    // Adding 16 asks zlib for a gzip header, 15 alone for a zlib header and -15 for raw deflate.
    // The bytes 78 9C count as wrapped: the low four bits of the first are 8, and 0x789C is 30876
    // = 31 * 996.
    int windowBits = 15 + 16;
    if (m_Kind == Kind::Deflate)
    {
        // A zlib header: compression method 8 and a check that makes the pair a multiple of 31.
        bool wrapped = (first[0] & 0x0F) == 8 && ((first[0] << 8) | first[1]) % 31 == 0;
        windowBits = wrapped ? 15 : -15;
    }
    if (inflateInit2(m_Stream.get(), windowBits) != Z_OK)
        return kCannotDecode;
    m_Started = true;
    return 0;
}

int ContentDecoder::Feed(const char* bytes, size_t length, std::string& decoded)
{
    if (m_Failed)
        return kCannotDecode;
    if (length == 0)
        return 0;
    // The deflate header check wants two bytes: a lone first byte waits for the next.
    if (!m_Started)
    {
        m_Pending.append(bytes, length);
        if (m_Kind == Kind::Deflate && m_Pending.size() < 2)
            return 0;
        if (Start(reinterpret_cast<const unsigned char*>(m_Pending.data())) != 0)
            return m_Failed = true, kCannotDecode;
        std::string pending = std::move(m_Pending);
        m_Pending.clear();
        return FeedStarted(pending.data(), pending.size(), decoded);
    }
    return FeedStarted(bytes, length, decoded);
}

int ContentDecoder::FeedStarted(const char* bytes, size_t length, std::string& decoded)
{
    z_stream_s& stream = *m_Stream;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes));
    stream.avail_in = uInt(length);
    unsigned char piece[65536];
    // Until the input is used and the last piece had room left (zlib may hold more output).
    bool full = false;
    while (stream.avail_in != 0 || full)
    {
        if (m_Ended)
        {
            // Concatenated gzip members form one body; anything else after the end is not.
            if (m_Kind != Kind::Gzip || inflateReset(&stream) != Z_OK)
                return m_Failed = true, kCannotDecode;
            m_Ended = false;
        }
        size_t before = stream.avail_in;
        stream.next_out = piece;
        stream.avail_out = sizeof(piece);
        int result = inflate(&stream, Z_NO_FLUSH);
        size_t produced = sizeof(piece) - stream.avail_out;
        // Z_BUF_ERROR with no input left is no failure: the last piece came out exactly full and
        // zlib held nothing more.
        if ((result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) || (result == Z_BUF_ERROR && produced == 0 && stream.avail_in != 0))
            return m_Failed = true, kCannotDecode;
        m_In += before - stream.avail_in;
        m_Out += produced;
        // Both totals run over the whole body, across gzip members. The check comes before the
        // append, so the piece that breaks a limit is not handed over, though earlier pieces
        // already are.
        if (m_Out > kMaxBytes || (m_Out > kFreeBytes && m_Out / kMaxRatio > m_In))
            return m_Failed = true, kCannotDecode;
        decoded.append(reinterpret_cast<const char*>(piece), produced);
        m_Ended = result == Z_STREAM_END;
        full = !m_Ended && stream.avail_out == 0;
    }
    return 0;
}

int ContentDecoder::Finish() const
{
    if (m_Failed)
        return kCannotDecode;
    // An empty body is complete; one cut before its end, or a deflate body of a single byte, is
    // not.
    return (!m_Started && m_Pending.empty()) || m_Ended ? 0 : kCannotDecode;
}
