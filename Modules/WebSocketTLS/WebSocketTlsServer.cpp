/*
 * Loads a certificate chain with its key and gives a server's options an accept function that runs
 * the TLS handshake on each descriptor it is passed. The material is held by shared pointer and
 * isn't changed after loading, so several servers can use it at once. Load has to come before
 * Apply, which captures whatever is loaded at that moment.
 */
#include "Modules/WebSocketTLS/WebSocketTlsServer.h"

#include "Modules/TLS/TLSCertificates.h"
#include "Modules/TLS/TLSContext.h"
#include "Modules/TLS/TLSErrorState.h"
#include "Modules/TLS/TLSKeys.h"
#include "Modules/WebSocketTLS/WebSocketTlsSession.h"
#include "Runtime/Allocator/MemoryManager.h"

namespace WebSocketTls
{
struct ServerIdentity::Material
{
    TLSCertificateList* chain = nullptr;
    TLSKey* key = nullptr;
    ~Material()
    {
        TLS::FreeCertificateList(chain);
        TLS::FreeKey(key);
    }
};

bool ServerIdentity::Load(std::string_view chainPem, std::string_view keyPem, std::string& error)
{
    // Dropped first, so a failed load leaves the identity empty rather than holding the earlier
    // chain.
    m_Material.reset();
    auto material = std::make_shared<Material>();
    TLSErrorState es = TLS::CreateErrorState();
    material->chain = TLS::CreateCertificateList(&es);
    const uint64_t count = TLS::AppendCertificatesPem(material->chain, chainPem.data(), chainPem.size(), &es);
    if (!TLS::IsClean(&es) || count == 0)
    {
        error = "no certificate could be read from the server's chain";
        return false;
    }
    material->key = TLS::ParsePrivateKeyPem(keyPem.data(), keyPem.size(), nullptr, 0, &es);
    if (!TLS::IsClean(&es) || material->key == nullptr)
    {
        // Cleared so that the destructor, which runs on this return, doesn't free a key that
        // failed to parse.
        material->key = nullptr;
        error = "the server's private key could not be read (error " + std::to_string(es.code) + ")";
        return false;
    }
    m_Material = std::move(material);
    return true;
}

void ServerIdentity::Apply(WebSocketKit::ServerOptions& options) const
{
    // The capture holds its own reference. If Apply ran with nothing loaded, the captured pointer
    // stays null and each accept fails, even after a later Load.
    options.tlsAccept = [material = m_Material](int descriptor, int timeoutMilliseconds, const std::function<bool()>& cancelled,
                                                     std::string& error) -> void* {
        if (!material)
        {
            error = "the TLS server has no certificate";
            return nullptr;
        }
        auto* session = TRELM_NEW(Session, kMemNetwork)();
        session->descriptor = descriptor;
        TLSErrorState es = TLS::CreateErrorState();
        // Both ends of the range are 2, so TLS 1.2 is the only version offered.
        session->context = TLS::CreateServerContext(TLSProtocolRange{2, 2}, SessionCallbacks(*session), material->chain, material->key, &es);
        if (!TLS::IsClean(&es))
        {
            error = "the TLS server could not be made (error " + std::to_string(es.code) + ")";
            FreeSession(session);
            return nullptr;
        }
        // A handshake that fails, runs out of time or is cancelled frees the session here; on
        // success the caller gets it as an opaque pointer for the hooks below.
        if (!RunHandshake(*session, timeoutMilliseconds, cancelled, error))
        {
            FreeSession(session);
            return nullptr;
        }
        return session;
    };
    // The first hook is the client's wrap, left null because sessions here come from tlsAccept.
    options.tlsHooks = WebSocketKit::WebSocketTlsHooks{nullptr, &ReadSession, &WriteSession, &CloseSession};
}
} // namespace WebSocketTls
