/*
 * Builds and checks the texts of the HTTP upgrade for both ends. Incoming heads go through
 * SplitHead, which cuts them into a start line and header views, and CheckUpgradeHeaders, which
 * holds the tests common to both directions; CheckResponse and ParseRequest add what is particular
 * to an answer or a request. The two ends meet in AcceptFor: the server sends its result for the
 * client's key, and the client computes the same to compare. There is no shared state and no I/O
 * besides drawing random bytes for a key.
 */
#include "Platform/WebSocketKit/WebSocketHandshake.h"

#include "Platform/WebSocketKit/WebSocketKit.h"

#include <nettle/base64.h>
#include <nettle/sha1.h>
#include <sys/random.h>

#include <cstdint>
#include <vector>

namespace WebSocketKit::Handshake
{
namespace
{
// Fixed by the protocol: both ends must hash the same text, or no accept value would match.
constexpr char kGuid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
constexpr size_t kMaxHeaders = 64;

std::string Base64(const uint8_t* data, size_t size)
{
    // The raw encoder writes no terminator, so the string gets the exact length: 24 characters for
    // a 16-byte key, 28 for a 20-byte digest.
    std::string text(BASE64_ENCODE_RAW_LENGTH(size), '\0');
    base64_encode_raw(text.data(), size, data);
    return text;
}

char Lower(char c)
{
    // ASCII only and independent of the locale, which is what header names and tokens need.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Whether a comma-separated header value lists the token (any letter case).
bool ListsToken(std::string_view value, std::string_view token)
{
    while (!value.empty())
    {
        // For "keep-alive, Upgrade" the first turn compares "keep-alive" and cuts through the
        // comma; the second finds no comma, so substr takes the rest, and the trimmed "Upgrade"
        // matches.
        const size_t comma = value.find(',');
        if (EqualsIgnoringCase(Trim(value.substr(0, comma)), token))
            return true;
        if (comma == std::string_view::npos)
            break;
        value.remove_prefix(comma + 1);
    }
    return false;
}

// The views point into the text given to SplitHead, so a Head must not outlive it.
struct Head
{
    std::string_view startLine;
    std::vector<std::pair<std::string_view, std::string_view>> headers;

    // With duplicate headers the first one wins. An absent header and an empty one both give an
    // empty view; found tells them apart.
    std::string_view Find(std::string_view name, bool& found) const
    {
        for (const auto& [key, value] : headers)
            if (EqualsIgnoringCase(key, name))
            {
                found = true;
                return value;
            }
        found = false;
        return {};
    }
};

// Accepts a last line without its CRLF and ignores whatever follows the blank line. An empty text
// succeeds with an empty start line, which the callers' start line checks then refuse.
bool SplitHead(std::string_view head, Head& out, std::string& error)
{
    if (head.size() > kMaxHandshakeBytes)
    {
        error = "the upgrade's head is longer than 16 KiB";
        return false;
    }
    bool first = true;
    while (!head.empty())
    {
        const size_t end = head.find("\r\n");
        const std::string_view line = head.substr(0, end);
        head.remove_prefix(end == std::string_view::npos ? head.size() : end + 2);
        // Handled before the test for an empty line, so an empty first line becomes the start line
        // and does not end the head.
        if (first)
        {
            out.startLine = line;
            first = false;
            continue;
        }
        if (line.empty())
            break;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0)
        {
            error = "a header line without a name";
            return false;
        }
        // Checked before adding: 64 headers are kept and the 65th is refused, which also bounds
        // the linear search in Find.
        if (out.headers.size() == kMaxHeaders)
        {
            error = "more than 64 headers";
            return false;
        }
        out.headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
    }
    return true;
}

bool CheckUpgradeHeaders(const Head& head, std::string& error)
{
    bool found = false;
    // found can be ignored here, because the empty view of a missing header matches neither token.
    if (!EqualsIgnoringCase(head.Find("Upgrade", found), "websocket"))
    {
        error = "no 'Upgrade: websocket' header";
        return false;
    }
    if (!ListsToken(head.Find("Connection", found), "upgrade"))
    {
        error = "the Connection header does not name upgrade";
        return false;
    }
    return true;
}
} // namespace

std::string AcceptFor(std::string_view key)
{
    sha1_ctx context;
    sha1_init(&context);
    // The key is hashed as its Base64 text, not as the 16 bytes it stands for.
    sha1_update(&context, key.size(), reinterpret_cast<const uint8_t*>(key.data()));
    // The minus one leaves out the terminating zero of the array, which would change the digest.
    sha1_update(&context, sizeof(kGuid) - 1, reinterpret_cast<const uint8_t*>(kGuid));
    uint8_t digest[SHA1_DIGEST_SIZE];
    sha1_digest(&context, sizeof(digest), digest);
    return Base64(digest, sizeof(digest));
}

std::string NewKey()
{
    uint8_t bytes[16];
    size_t filled = 0;
    // getrandom may give fewer bytes or fail when interrupted; the loop goes on until all 16 are
    // drawn.
    while (filled < sizeof(bytes))
    {
        const ssize_t got = getrandom(bytes + filled, sizeof(bytes) - filled, 0);
        if (got > 0)
            filled += static_cast<size_t>(got);
    }
    return Base64(bytes, sizeof(bytes));
}

// The parts are inserted as they are, so they must hold no line breaks and target must start with
// '/'. ParseAddress ensures both for the client.
std::string BuildRequest(std::string_view host, std::string_view target, std::string_view key)
{
    std::string request;
    request.append("GET ").append(target).append(" HTTP/1.1\r\nHost: ").append(host);
    request.append("\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: ").append(key);
    request.append("\r\nSec-WebSocket-Version: 13\r\n\r\n");
    return request;
}

size_t HeadEnd(std::string_view bytes)
{
    const size_t end = bytes.find("\r\n\r\n");
    // npos is passed through as it is, since adding 4 would wrap round to 3 and look like a
    // complete head.
    return end == std::string_view::npos ? end : end + 4;
}

bool CheckResponse(std::string_view text, std::string_view key, std::string& error)
{
    Head head;
    if (!SplitHead(text, head, error))
        return false;
    // "HTTP/1.1 101 Switching Protocols": the version, then the status.
    const size_t space = head.startLine.find(' ');
    // The order matters: space is tested for npos before it is used as an offset. The status must
    // be followed by a space or the end of the line, so "101" passes and "1010" does not.
    if (head.startLine.substr(0, 5) != "HTTP/" || space == std::string_view::npos ||
        (head.startLine.substr(space + 1, 4) != "101 " && head.startLine.substr(space + 1) != "101"))
    {
        error = "the server did not switch protocols: " + std::string(head.startLine.substr(0, 80));
        return false;
    }
    if (!CheckUpgradeHeaders(head, error))
        return false;
    bool found = false;
    const std::string_view accept = head.Find("Sec-WebSocket-Accept", found);
    // Compared exactly, because letter case carries data in Base64.
    if (!found || accept != AcceptFor(key))
    {
        error = "the server's Sec-WebSocket-Accept does not match the key";
        return false;
    }
    return true;
}

bool ParseRequest(std::string_view text, Request& request, std::string& error)
{
    Head head;
    if (!SplitHead(text, head, error))
        return false;
    const std::string_view line = head.startLine;
    const size_t first = line.find(' ');
    const size_t last = line.rfind(' ');
    // For "GET /chat HTTP/1.1" first is 3 and last is 9, so the target starts at 4 and has 9 - 3 -
    // 1 = 5 characters. Ruling out first == last before line[first + 1] is read guarantees that
    // this character exists.
    if (line.substr(0, 4) != "GET " || first == last || line.substr(last + 1) != "HTTP/1.1" || line[first + 1] != '/')
    {
        error = "not a GET request for a path over HTTP/1.1";
        return false;
    }
    if (!CheckUpgradeHeaders(head, error))
        return false;
    bool found = false;
    if (head.Find("Sec-WebSocket-Version", found) != "13")
    {
        error = "not WebSocket version 13";
        return false;
    }
    const std::string_view key = head.Find("Sec-WebSocket-Key", found);
    uint8_t decoded[BASE64_DECODE_LENGTH(24)];
    size_t decodedSize = sizeof(decoded);
    base64_decode_ctx decoder;
    base64_decode_init(&decoder);
    // The length test must come first, since decoded has room for the output of 24 characters and
    // no more. Those can decode to 16, 17 or 18 bytes depending on the padding, hence the last
    // test.
    if (key.size() != 24 || !base64_decode_update(&decoder, &decodedSize, decoded, key.size(), key.data()) ||
        !base64_decode_final(&decoder) || decodedSize != 16)
    {
        error = "the Sec-WebSocket-Key is not 16 bytes in Base64";
        return false;
    }
    // Copied into strings, because line and key are views into the caller's text.
    request.target.assign(line.substr(first + 1, last - first - 1));
    request.key.assign(key);
    return true;
}

// Sends the accept value in the form CheckResponse looks for, so the key must be passed as
// ParseRequest stored it.
std::string BuildAcceptResponse(std::string_view key)
{
    return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " +
           AcceptFor(key) + "\r\n\r\n";
}

// The zero Content-Length tells the client that no body follows. The reason goes into the status
// line unchanged, so it must not contain a line break.
std::string BuildRefusal(int status, std::string_view reason)
{
    return "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}
} // namespace WebSocketKit::Handshake
