// The upgrade's texts and the readers of what a peer or a caller hands the kit: the accept
// value against the RFC's own example, responses and requests accepted or refused, addresses,
// and strict UTF-8.
#include "Platform/WebSocketKit/WebSocketAddress.h"
#include "Platform/WebSocketKit/WebSocketHandshake.h"
#include "Platform/WebSocketKit/WebSocketUtf8.h"

#include <gtest/gtest.h>

#include <string>

namespace WebSocketKit
{
namespace
{
// 24 base64 characters with two pads stand for 16 bytes, the key length ParseRequest insists on.
// The refusal rows below swap this text for bad keys.
const std::string kRfcKey = "dGhlIHNhbXBsZSBub25jZQ==";

std::string Response(const std::string& status, const std::string& accept)
{
    // The mixed-case Upgrade value and the Connection list mean an accepted row also shows that
    // case is ignored and that the token is found behind keep-alive.
    return "HTTP/1.1 " + status + "\r\nUpgrade: WebSocket\r\nConnection: keep-alive, Upgrade\r\nSec-WebSocket-Accept: " + accept + "\r\n\r\n";
}
} // namespace

TEST(WebSocketHandshakeTests, AcceptValueOfTheRfcExample)
{
    // RFC 6455 section 1.3.
    EXPECT_EQ("s3pPLMBiTxaQ9kYGzzhZRbK+xOo=", Handshake::AcceptFor(kRfcKey));
    // 16 bytes take six base64 groups of four characters, hence 24. The second call must differ,
    // so a constant key fails here.
    const std::string key = Handshake::NewKey();
    EXPECT_EQ(24u, key.size());
    EXPECT_NE(key, Handshake::NewKey());
}

TEST(WebSocketHandshakeTests, ResponsesAreCheckedAgainstTheKey)
{
    const std::string accept = Handshake::AcceptFor(kRfcKey);
    // Each refused row spoils one part of a response. "1010 X" begins with the digits 101, so
    // comparing just a prefix of the status would let it through, and 20000 bytes of filler exceed
    // the 16384 allowed.
    const struct
    {
        std::string head;
        bool accepted;
        const char* error;
    } rows[] = {
        {Response("101 Switching Protocols", accept), true, ""},
        {Handshake::BuildAcceptResponse(kRfcKey), true, ""},
        {Response("101 Switching Protocols", "s3pPLMBiTxaQ9kYGzzhZRbK+xOA="), false, "Sec-WebSocket-Accept"},
        {"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n", false, "Sec-WebSocket-Accept"},
        {Response("200 OK", accept), false, "did not switch"},
        {Response("1010 X", accept), false, "did not switch"},
        {"HTTP/1.1 101 X\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " + accept + "\r\n\r\n", false, "Upgrade"},
        {"HTTP/1.1 101 X\r\nUpgrade: websocket\r\nSec-WebSocket-Accept: " + accept + "\r\n\r\n", false, "Connection"},
        {"HTTP/1.1 101 X\r\nnot a header\r\n\r\n", false, "without a name"},
        {"garbage", false, "did not switch"},
        {"", false, "did not switch"},
        {"HTTP/1.1 101 X\r\nUpgrade: websocket\r\n" + std::string(20000, 'x') + "\r\n\r\n", false, "16 KiB"},
    };
    for (const auto& row : rows)
    {
        // Fresh for each row, so a reason left by one row cannot satisfy the next.
        std::string error;
        EXPECT_EQ(row.accepted, Handshake::CheckResponse(row.head, kRfcKey, error)) << row.head.substr(0, 60);
        EXPECT_NE(std::string::npos, error.find(row.error)) << error;
    }
}

TEST(WebSocketHandshakeTests, RequestsAreReadOrRefused)
{
    Handshake::Request request;
    std::string error;
    ASSERT_TRUE(Handshake::ParseRequest(Handshake::BuildRequest("127.0.0.1:9", "/events?v=1", kRfcKey), request, error)) << error;
    EXPECT_EQ("/events?v=1", request.target);
    EXPECT_EQ(kRfcKey, request.key);
    // The one valid request that the refusal rows are derived from; it must contain every text
    // that is handed to `replaced`.
    const std::string good = Handshake::BuildRequest("h", "/", kRfcKey);
    // Edits the first occurrence in a copy, so the changes of one row do not reach another. A
    // `from` that is absent makes find return npos and replace throw std::out_of_range.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const struct
    {
        std::string head;
        const char* error;
    } refused[] = {
        {replaced("GET ", "POST "), "GET"},
        {replaced(" HTTP/1.1", " HTTP/1.0"), "GET"},
        {replaced("GET /", "GET x"), "GET"},
        {replaced("Version: 13", "Version: 8"), "version 13"},
        {replaced(kRfcKey, "c2hvcnQ="), "16 bytes"},
        {replaced(kRfcKey, "!!!!!!!!!!!!!!!!!!!!!!=="), "16 bytes"},
        {replaced("Upgrade: websocket", "Upgrade: h2c"), "Upgrade"},
        {"GET", "GET"},
    };
    for (const auto& row : refused)
    {
        // `error` is shared by the rows, so the previous reason is dropped before each parse.
        error.clear();
        EXPECT_FALSE(Handshake::ParseRequest(row.head, request, error)) << row.head;
        EXPECT_NE(std::string::npos, error.find(row.error)) << error;
    }
    EXPECT_EQ(std::string::npos, Handshake::HeadEnd("HTTP/1.1 101\r\n"));
    // The result is the offset just past the blank line: 12 characters of status line plus the 4
    // of "\r\n\r\n" give 16, where "rest" begins. With a single line end, as above, there is no
    // head yet.
    EXPECT_EQ(16u, Handshake::HeadEnd("HTTP/1.1 101\r\n\r\nrest"));
}

TEST(WebSocketHandshakeTests, AddressesGiveHostPortAndTarget)
{
    // The rows cover the defaults: port 80 for ws and 443 for wss, "/" when there is no path, and
    // "/" put before a bare query. The brackets of an IPv6 host are not part of `host`.
    const struct
    {
        const char* text;
        bool secure;
        const char* host;
        const char* port;
        const char* target;
    } rows[] = {
        {"ws://127.0.0.1:8080/events?v=1", false, "127.0.0.1", "8080", "/events?v=1"},
        {"wss://game.example/events?v=1", true, "game.example", "443", "/events?v=1"},
        {"ws://localhost", false, "localhost", "80", "/"},
        {"ws://[::1]:9000?x=1", false, "::1", "9000", "/?x=1"},
    };
    for (const auto& row : rows)
    {
        Address address;
        std::string error;
        ASSERT_TRUE(ParseAddress(row.text, address, error)) << row.text << ": " << error;
        EXPECT_EQ(row.secure, address.secure);
        EXPECT_EQ(row.host, address.host);
        EXPECT_EQ(row.port, address.port);
        EXPECT_EQ(row.target, address.target);
    }
    // Ports must lie in 1 to 65535 and consist of digits; 0000080 is refused although its value
    // would be 80. User info, fragments, spaces and badly closed brackets are refused too.
    for (const char* bad : {"http://h/", "ws://", "ws://:80/", "ws://h:0/", "ws://h:65536/", "ws://h:8x/", "ws://h:/",
                            "ws://u@h/", "ws://h/#f", "ws://h/a b", "ws://[::1/", "ws://[::1]x/", "ws://h:0000080/"})
    {
        Address address;
        std::string error;
        EXPECT_FALSE(ParseAddress(bad, address, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

TEST(WebSocketHandshakeTests, Utf8IsStrict)
{
    // The edges come in pairs: F4 8F BF BF is U+10FFFF, the last code point, and F4 90 80 80 is
    // the one after it. The last row holds the first two bytes of the valid E2 82 AC, so an
    // unfinished sequence at the end must be noticed.
    const struct
    {
        std::string bytes;
        bool valid;
    } rows[] = {
        {"", true},
        {"plain", true},
        {"\xC3\xA9t\xC3\xA9", true},
        {"\xE2\x82\xAC", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xF4\x8F\xBF\xBF", true},
        {"\xC0\xAF", false},         // overlong '/'
        {"\xE0\x80\xAF", false},     // overlong
        {"\xED\xA0\x80", false},     // a surrogate
        {"\xF4\x90\x80\x80", false}, // past U+10FFFF
        {"\xC3", false},             // cut short
        {"\x80", false},             // a lone continuation
        {"\xFF", false},
        {"a\xE2\x82", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.valid, IsValidUtf8(row.bytes)) << testing::PrintToString(row.bytes);
}
} // namespace WebSocketKit
