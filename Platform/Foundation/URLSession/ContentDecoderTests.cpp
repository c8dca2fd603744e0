/*
 * Compresses known text with zlib's own encoder and checks what ContentDecoder makes of it, first
 * alone and then behind a URL session that talks to a loopback server. Compress builds the bodies.
 * Decode runs one body through a fresh decoder and keeps the results of Feed and Finish apart,
 * because a body cut short fails only at its end. The bomb tests hold the expansion limits to
 * numbers.
 */
#include "Platform/Foundation/URLSession/ContentDecoder.h"
#include "Platform/Foundation/URLSession/URLSessionTaskRunTestSupport.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/Web/LoopbackHttpServer.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// zlib's own encoder: windowBits 31 gzip, 15 the zlib wrapper, -15 a bare stream.
std::string Compress(const std::string& text, int windowBits, size_t repeat = 1)
{
    // The zeroed struct leaves zlib's allocator fields null, which deflateInit2 reads and takes as
    // a request for its default allocators.
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out;
    unsigned char piece[65536];
    // Each round feeds the same text into one stream, so 64 MiB of input needs only a 1 MiB block
    // in memory.
    for (size_t i = 0; i < repeat; ++i)
    {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        stream.avail_in = uInt(text.size());
        // Z_FINISH writes the trailer and closes the stream, so it may come only with the last
        // repeat.
        int flush = i + 1 == repeat ? Z_FINISH : Z_NO_FLUSH;
        int result = Z_OK;
        // The body runs at least once, so an empty text still yields a header and trailer. Under
        // Z_FINISH it repeats until Z_STREAM_END, because the remaining output may not fit in one
        // 64 KiB piece.
        do
        {
            stream.next_out = piece;
            stream.avail_out = sizeof(piece);
            result = deflate(&stream, flush);
            out.append(reinterpret_cast<char*>(piece), sizeof(piece) - stream.avail_out);
        } while (stream.avail_in != 0 || (flush == Z_FINISH && result != Z_STREAM_END));
    }
    deflateEnd(&stream);
    return out;
}

// fed is the last Feed's result and stays 0 for an empty body, which is never fed. decoded holds
// whatever was appended, also before a failure.
struct Outcome
{
    int fed = 0;
    int finished = 0;
    std::string decoded;
};

// step must not be 0, or the loop would not advance. Feeding stops at the first error, yet Finish
// is still asked, so the tests also see that a failure lasts.
Outcome Decode(const std::string& encoding, const std::string& body, size_t step)
{
    Outcome outcome;
    std::unique_ptr<ContentDecoder> decoder = ContentDecoder::ForEncoding(encoding);
    EXPECT_NE(decoder, nullptr) << encoding;
    if (decoder == nullptr)
        return outcome;
    for (size_t at = 0; at < body.size() && outcome.fed == 0; at += step)
        outcome.fed = decoder->Feed(body.data() + at, std::min(step, body.size() - at), outcome.decoded);
    outcome.finished = decoder->Finish();
    return outcome;
}

// The numbers scatter and do not repeat, since 10007 is prime and i stays below it: i = 0, 1, 2
// give 0, 7919, 5831. The text is longer than one 64 KiB piece.
const std::string kText = [] {
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "line " + std::to_string(i * 7919 % 10007) + " of the body\n";
    return text;
}();
} // namespace

// Names match in any case and with blanks around them. A list such as "gzip, br" is left alone as
// a whole, even though one of its codings is known.
TEST(ContentDecoderTests, EncodingsDecodedOrLeftAsTheyCame)
{
    for (const char* name : {"gzip", "GZIP", " x-gzip ", "deflate"})
        EXPECT_NE(ContentDecoder::ForEncoding(name), nullptr) << name;
    for (const char* name : {"", "identity", "br", "gzip, br", "compress"})
        EXPECT_EQ(ContentDecoder::ForEncoding(name), nullptr) << name;
}

// Each body whole, and a byte at a time (the deflate header check then waits for its second
// byte); a refusal must happen both ways.
TEST(ContentDecoderTests, BodiesDecodeOrFail)
{
    const std::string gzip = Compress(kText, 31);
    const std::string zlib = Compress(kText, 15);
    const std::string raw = Compress(kText, -15);
    // Exactly as long as the free allowance, so the ratio of roughly 1000 to 1 must not count yet.
    const std::string zeros(ContentDecoder::kFreeBytes, '\0');
    // Both deflate forms go under the same encoding name, so the decoder must tell them apart by
    // their bytes. The check sum row overwrites the first four of gzip's eight trailer bytes, the
    // CRC, and keeps the length after it. The lone "x" is 0x78, a usual first byte of zlib's
    // wrapper: not yet an error for Feed, but one for Finish.
    struct Row
    {
        const char* name;
        const char* encoding;
        std::string body;
        int fed;
        int finished;
        std::string decoded;
    } rows[] = {
        {"gzip", "gzip", gzip, 0, 0, kText},
        {"deflate in zlib's wrapper", "deflate", zlib, 0, 0, kText},
        {"deflate bare", "deflate", raw, 0, 0, kText},
        {"two gzip members", "gzip", gzip + Compress("tail", 31), 0, 0, kText + "tail"},
        {"an empty body", "gzip", "", 0, 0, ""},
        {"1 MiB of zeros: past the ratio but within the first MiB", "gzip", Compress(zeros, 31), 0, 0, zeros},
        {"gzip cut short", "gzip", gzip.substr(0, gzip.size() / 2), 0, -1016, ""},
        {"gzip with its check sum wrong", "gzip", gzip.substr(0, gzip.size() - 8) + "XXXX" + gzip.substr(gzip.size() - 4), -1016, -1016, ""},
        {"bytes after a deflate stream", "deflate", zlib + "x", -1016, -1016, ""},
        {"bytes that are no gzip", "gzip", "plain text, not compressed", -1016, -1016, ""},
        {"a lone byte of deflate", "deflate", "x", 0, -1016, ""},
    };
    for (const Row& row : rows)
    {
        // The size plus one passes the whole body in one Feed and stays above 0 for the empty
        // body.
        for (size_t step : {row.body.size() + 1, size_t(1)})
        {
            if (step == 1 && row.body.size() > 100000)
                continue;
            Outcome outcome = Decode(row.encoding, row.body, step);
            EXPECT_EQ(outcome.fed, row.fed) << row.name << ", step " << step;
            EXPECT_EQ(outcome.finished, row.finished) << row.name << ", step " << step;
            // Refused rows skip this comparison, because output decoded before the error may
            // already have been appended.
            if (row.finished == 0)
            {
                EXPECT_EQ(outcome.decoded, row.decoded) << row.name << ", step " << step;
            }
        }
    }
}

// 64 MiB of zeros in 64 KiB of gzip: refused once the output passes 100 times the input, long
// before the whole is held.
TEST(ContentDecoderTests, ABombFailsEarly)
{
    const std::string block(size_t(1) << 20, '\0');
    const std::string bomb = Compress(block, 31, 64);
    // Makes sure the input really is a bomb: 67108864 bytes from fewer than 100000 is a ratio
    // above 670.
    ASSERT_LT(bomb.size(), size_t(100000));
    Outcome outcome = Decode("gzip", bomb, 16384);
    EXPECT_EQ(outcome.fed, -1016);
    EXPECT_EQ(outcome.finished, -1016);
    // Allows 128 KiB beyond the free MiB, 1179648 bytes in all. A limit reckoned on the whole
    // first 16 KiB piece would let 1638400 bytes through and miss this bound.
    EXPECT_LE(outcome.decoded.size(), ContentDecoder::kFreeBytes + 65536 * 2);
}

// Through a session: the request asks for both codings unless the caller named its own, the
// delegate gets the decoded body, a bomb ends the task with -1016.
TEST(ContentDecoderTests, SessionsAskForAndDecodeCompressedBodies)
{
    TestWatchdog watchdog("URL session compressed bodies", std::chrono::seconds(60));
    const std::string bomb = Compress(std::string(size_t(1) << 20, '\0'), 31, 64);
    struct Row
    {
        const char* name;
        const char* encoding;
        std::string body;
        NSHTTPHeaderFields requestFields;
        std::string acceptLine;
        std::string completion;
        std::string decoded;
    } rows[] = {
        {"gzip", "gzip", Compress(kText, 31), {}, "Accept-Encoding: gzip, deflate\r\n", "complete 0", kText},
        {"deflate", "deflate", Compress(kText, 15), {}, "Accept-Encoding: gzip, deflate\r\n", "complete 0", kText},
        {"the caller's own codings", "gzip", Compress(kText, 31), {{"accept-encoding", "gzip"}}, "accept-encoding: gzip\r\n", "complete 0", kText},
        {"a bomb", "gzip", bomb, {}, "Accept-Encoding: gzip, deflate\r\n", "complete -1016", ""},
        {"corrupt gzip", "gzip", "not gzip at all", {}, "Accept-Encoding: gzip, deflate\r\n", "complete -1016", ""},
    };
    for (const Row& row : rows)
    {
        LoopbackResponse response;
        response.headers = {{"Content-Encoding", row.encoding}};
        // Parts of 16 KiB, as a server would send them.
        for (size_t at = 0; at < row.body.size(); at += 16384)
            response.bodyParts.push_back(row.body.substr(at, 16384));
        LoopbackHttpServer server({response});
        TaskRun run({"http://127.0.0.1:" + std::to_string(server.Port()) + "/", "GET", row.requestFields}, {});
        run.Finish();
        std::vector<std::string> calls = run.delegate->Calls();
        // The completion is read from the last call but one. With fewer than two calls the
        // unsigned subtraction below would wrap.
        ASSERT_GE(calls.size(), 2u) << row.name;
        EXPECT_EQ(calls[calls.size() - 2], row.completion) << row.name;
        if (row.completion == "complete 0")
        {
            EXPECT_EQ(run.delegate->Body(), row.decoded) << row.name;
        }
        // One request exactly: a body that fails to decode must not be asked for again. This also
        // guards the index below.
        ASSERT_EQ(server.Requests().size(), 1u) << row.name;
        // The search is case-sensitive and acceptLine ends in CRLF, so the caller's "gzip" row
        // cannot be satisfied by the default "gzip, deflate" line.
        EXPECT_NE(server.Requests()[0].find(row.acceptLine), std::string::npos) << row.name << ": " << server.Requests()[0];
    }
}
