#pragma once
// The HTTP/1.1 upgrade of RFC 6455 section 4: the client's request and the check of the
// server's answer, the server's reading of a request and its answer. Every text read here came
// from the network: the heads are bounded (kMaxHandshakeBytes) and nothing in them is trusted.
#include <string>
#include <string_view>

namespace WebSocketKit::Handshake
{
// Base64(SHA-1(key + the RFC's GUID)).
std::string AcceptFor(std::string_view key);
// Base64 of 16 random bytes.
std::string NewKey();

std::string BuildRequest(std::string_view host, std::string_view target, std::string_view key);
// The end of the head ("\r\n\r\n" included) in the bytes read so far; npos while incomplete.
size_t HeadEnd(std::string_view bytes);
// Status 101, "Upgrade: websocket", "Connection" naming upgrade and the accept value of the key;
// false with the reason otherwise.
bool CheckResponse(std::string_view head, std::string_view key, std::string& error);

struct Request
{
    std::string target;
    std::string key;
};
// A GET upgrade request with version 13 and a key of 16 bytes; false with the reason.
bool ParseRequest(std::string_view head, Request& request, std::string& error);
std::string BuildAcceptResponse(std::string_view key);
std::string BuildRefusal(int status, std::string_view reason);
} // namespace WebSocketKit::Handshake
