#pragma once
// wss for the WebSocket kit over the TLS module: the client hooks (TLS 1.2, the server's chain
// verified for the address's host name against the system's anchors, or against anchors set
// here for tests) and their installation into the kit.
#include "Platform/WebSocketKit/WebSocketKit.h"

#include <string>
#include <string_view>

namespace WebSocketTls
{
const WebSocketKit::WebSocketTlsHooks& GetClientHooks();
// The player's start-up: the kit's wss goes through GetClientHooks from here on.
void InstallClientHooks();

// Tests: trust only the certificates of this PEM text (connections started later); false with
// the reason when it holds none or cannot be read. An empty text restores the system's anchors.
bool SetTrustedAnchorsPem(std::string_view pem, std::string& error);
} // namespace WebSocketTls
