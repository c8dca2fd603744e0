#pragma once
// The server side of wss over the TLS module, for the loopback test servers: a certificate
// chain and its key, handed to the kit's server options.
#include "Modules/TLS/TLSTypes.h"
#include "Platform/WebSocketKit/WebSocketKit.h"

#include <memory>
#include <string>
#include <string_view>

namespace WebSocketTls
{
class ServerIdentity
{
public:
    ServerIdentity() = default;
    ServerIdentity(const ServerIdentity&) = delete;
    ServerIdentity& operator=(const ServerIdentity&) = delete;

    // The chain (leaf first) and the leaf's unencrypted private key, as PEM; false with the reason.
    bool Load(std::string_view chainPem, std::string_view keyPem, std::string& error);
    // Sets the options' TLS side (TLS 1.2); the options share the chain and key, so the
    // identity may go before the servers given it (a later Load does not change them).
    void Apply(WebSocketKit::ServerOptions& options) const;

private:
    struct Material;
    std::shared_ptr<const Material> m_Material;
};
} // namespace WebSocketTls
