// libFuzzer target: any bytes as the server's upgrade answer, a client's upgrade request and a
// WebSocket address, and through the UTF-8 check. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Platform/WebSocketKit/WebSocketAddress.h"
#include "Platform/WebSocketKit/WebSocketHandshake.h"
#include "Platform/WebSocketKit/WebSocketUtf8.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    WebSocketKit::Handshake::HeadEnd(bytes);
    WebSocketKit::Handshake::CheckResponse(bytes, "dGhlIHNhbXBsZSBub25jZQ==", error);
    WebSocketKit::Handshake::Request request;
    if (WebSocketKit::Handshake::ParseRequest(bytes, request, error))
        WebSocketKit::Handshake::BuildAcceptResponse(request.key);
    WebSocketKit::Address address;
    WebSocketKit::ParseAddress(bytes, address, error);
    WebSocketKit::IsValidUtf8(bytes);
    return 0;
}
