/*
 * Supplies the kit's client hooks: Wrap turns a connected descriptor into a TLS session, and the
 * shared session functions then read, write and close it. Each session takes the trust anchors
 * current when it is wrapped and keeps them, so changing the anchors affects later connections
 * only.
 */
#include "Modules/WebSocketTLS/WebSocketTlsClient.h"

#include "Modules/TLS/TLSCertificates.h"
#include "Modules/TLS/TLSContext.h"
#include "Modules/TLS/TLSErrorState.h"
#include "Modules/TLS/TLSVerify.h"
#include "Modules/WebSocketTLS/WebSocketTlsSession.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <mutex>

namespace WebSocketTls
{
// Shared between the current setting and the sessions that took it; the list is freed when the
// last of them lets go.
struct Anchors
{
    TLSCertificateList* list = nullptr;
    ~Anchors() { TLS::FreeCertificateList(list); }
};

namespace
{
constexpr TLSProtocolRange kProtocols{2, 2}; // TLS 1.2 only

// Guards the pointer only. A list isn't changed once it is published, so sessions read it without
// the lock.
std::mutex s_AnchorsLock;
std::shared_ptr<const Anchors> s_Anchors; // null: the system's anchors

std::shared_ptr<const Anchors> CurrentAnchors()
{
    std::lock_guard lock(s_AnchorsLock);
    return s_Anchors;
}

// Replaces the module's default-CA check with the explicit anchors, the host name still checked.
uint32_t VerifyAgainstAnchors(void* data, TLSCertificateList* chain, TLSErrorState* es)
{
    // The data pointer is the session that Wrap registered with the callback.
    const Session& session = *static_cast<const Session*>(data);
    return TLS::VerifyWithExplicitCA(chain, session.anchors->list, session.hostName.data(), session.hostName.size(), nullptr, nullptr, es);
}

void* Wrap(int descriptor, const char* hostName, int timeoutMilliseconds, const std::function<bool()>& cancelled, std::string& error)
{
    // Refused before any session exists: without a name, a valid certificate for some other host
    // couldn't be told apart.
    if (hostName == nullptr || *hostName == 0)
    {
        error = "no host name to check the server's certificate against";
        return nullptr;
    }
    auto* session = TRELM_NEW(Session, kMemNetwork)();
    session->descriptor = descriptor;
    // The name and anchors are stored before the handshake, during which the verify callback reads
    // them from the session.
    session->hostName = hostName;
    session->anchors = CurrentAnchors();
    TLSErrorState es = TLS::CreateErrorState();
    session->context = TLS::CreateClientContext(kProtocols, SessionCallbacks(*session), session->hostName.data(), session->hostName.size(), &es);
    // With no explicit anchors the callback isn't set, and the module's own check stays in force.
    if (session->anchors)
        TLS::SetVerifyCallback(session->context, &VerifyAgainstAnchors, session, &es);
    if (!TLS::IsClean(&es))
    {
        error = "the TLS client could not be made (error " + std::to_string(es.code) + ")";
        FreeSession(session);
        return nullptr;
    }
    if (!RunHandshake(*session, timeoutMilliseconds, cancelled, error))
    {
        FreeSession(session);
        return nullptr;
    }
    return session;
}

const WebSocketKit::WebSocketTlsHooks s_ClientHooks{&Wrap, &ReadSession, &WriteSession, &CloseSession};
} // namespace

const WebSocketKit::WebSocketTlsHooks& GetClientHooks()
{
    return s_ClientHooks;
}

void InstallClientHooks()
{
    WebSocketKit::SetTlsHooks(&s_ClientHooks);
}

bool SetTrustedAnchorsPem(std::string_view pem, std::string& error)
{
    std::shared_ptr<Anchors> anchors;
    if (!pem.empty())
    {
        // Parsed into a new list outside the lock, so a failure leaves the current anchors in
        // place. Empty text skips this and publishes null.
        anchors = std::make_shared<Anchors>();
        TLSErrorState es = TLS::CreateErrorState();
        anchors->list = TLS::CreateCertificateList(&es);
        const uint64_t count = TLS::AppendCertificatesPem(anchors->list, pem.data(), pem.size(), &es);
        if (!TLS::IsClean(&es) || count == 0)
        {
            error = "no certificate could be read from the anchors' PEM text";
            return false;
        }
    }
    std::lock_guard lock(s_AnchorsLock);
    s_Anchors = std::move(anchors);
    return true;
}
} // namespace WebSocketTls
