#include "Modules/WebSocketTLS/WebSocketTlsServer.h"

#include "Modules/TLS/TLSCertificates.h"
#include "Modules/TLS/TLSContext.h"
#include "Modules/TLS/TLSErrorState.h"
#include "Modules/TLS/TLSKeys.h"
#include "Modules/WebSocketTLS/WebSocketTlsSession.h"
#include "Runtime/Allocator/MemoryManager.h"

namespace WebSocketTls
{
ServerIdentity::~ServerIdentity()
{
    TLS::FreeCertificateList(m_Chain);
    TLS::FreeKey(m_Key);
}

bool ServerIdentity::Load(std::string_view chainPem, std::string_view keyPem, std::string& error)
{
    TLS::FreeCertificateList(std::exchange(m_Chain, nullptr));
    TLS::FreeKey(std::exchange(m_Key, nullptr));
    TLSErrorState es = TLS::CreateErrorState();
    m_Chain = TLS::CreateCertificateList(&es);
    const uint64_t count = TLS::AppendCertificatesPem(m_Chain, chainPem.data(), chainPem.size(), &es);
    if (!TLS::IsClean(&es) || count == 0)
    {
        error = "no certificate could be read from the server's chain";
        return false;
    }
    m_Key = TLS::ParsePrivateKeyPem(keyPem.data(), keyPem.size(), nullptr, 0, &es);
    if (!TLS::IsClean(&es) || m_Key == nullptr)
    {
        m_Key = nullptr;
        error = "the server's private key could not be read (error " + std::to_string(es.code) + ")";
        return false;
    }
    return true;
}

void ServerIdentity::Apply(WebSocketKit::ServerOptions& options) const
{
    TLSCertificateList* chain = m_Chain;
    TLSKey* key = m_Key;
    options.tlsAccept = [chain, key](int descriptor, int timeoutMilliseconds, std::string& error) -> void* {
        auto* session = TRELM_NEW(Session, kMemNetwork)();
        session->descriptor = descriptor;
        TLSErrorState es = TLS::CreateErrorState();
        session->context = TLS::CreateServerContext(TLSProtocolRange{2, 2}, SessionCallbacks(*session), chain, key, &es);
        if (!TLS::IsClean(&es))
        {
            error = "the TLS server could not be made (error " + std::to_string(es.code) + ")";
            FreeSession(session);
            return nullptr;
        }
        if (!RunHandshake(*session, timeoutMilliseconds, error))
        {
            FreeSession(session);
            return nullptr;
        }
        return session;
    };
    options.tlsHooks = WebSocketKit::WebSocketTlsHooks{nullptr, &ReadSession, &WriteSession, &CloseSession};
}
} // namespace WebSocketTls
