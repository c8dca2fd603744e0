/*
 * Runs mbedTLS client and server connections over the owner's read and write callbacks.
 * CreateServerContext and CreateClientContext build a context through CreateContext, the setters
 * adjust it, and ProcessHandshake is called until the handshake is done; before that, Read, Write
 * and NotifyClose raise an invalid-state error. During these calls mbedTLS enters the adapters and
 * hooks, which get the context as their data pointer, call the owner's callbacks and leave the
 * outcome in the context for the outer call to report. Calls that can reach a callback hold a
 * CallScope, so FreeContext from inside one only marks the context.
 */
#include "Modules/TLS/TLSContext.h"

#include "Modules/TLS/TLSContextInternal.h"
#include "Modules/TLS/TLSErrorState.h"
#include "Modules/TLS/TLSGlobalState.h"
#include "Modules/TLS/TLSKeys.h"
#include "Modules/TLS/TLSVerify.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <mbedtls/debug.h>

#include <cstring>

namespace TLS
{
namespace
{
// Level 2: states and messages. From level 3 the library hands secrets and decrypted records
// to the debug hook.
constexpr int kTraceThreshold = 2;

void Destroy(TLSContext* context);

// A context freed from inside one of its own callbacks stays until the outermost call on it
// returns; meanwhile the library reaches no callback of its owner again.
class CallScope
{
public:
    explicit CallScope(TLSContext* context) : m_Context(context) { ++m_Context->busy; }
    // Nothing may touch the context once the outermost scope has ended, so return values are
    // worked out before that. With one call running busy is 1: FreeContext from a callback sets
    // freePending, and the drop to 0 destroys the context. A nested call goes to 2 and back to 1,
    // which frees nothing.
    ~CallScope()
    {
        if (--m_Context->busy == 0 && m_Context->freePending)
            Destroy(m_Context);
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    TLSContext* m_Context;
};

// mbedTLS accepts only a count or a negative code, so the owner's real error stays in sendState
// for Write to pick up. Of 100 bytes offered, 40 taken returns 40 and mbedTLS offers the other 60
// again, while a claim of 101 fails.
int SendAdapter(void* data, const unsigned char* buffer, size_t length)
{
    auto* context = static_cast<TLSContext*>(data);
    if (context->freePending)
        return -1;
    context->sendState = CreateErrorState();
    uint64_t sent = context->callbacks.write(context->callbacks.userData, buffer, length, &context->sendState);
    if (context->sendState.magic == kTLSErrorStateMagic && context->sendState.code == kTLSErrorWouldBlock)
        return MBEDTLS_ERR_SSL_WANT_WRITE;
    if (!IsClean(&context->sendState) || sent > length)
        return -1;
    // Nothing taken is "retry": the library reads 0 as progress.
    return sent == 0 && length != 0 ? MBEDTLS_ERR_SSL_WANT_WRITE : int(sent);
}

// Differs from SendAdapter on zero: a clean read of 0 bytes is passed on as 0, which mbedTLS takes
// as the end of the connection. An owner with no data yet has to raise the would-block error
// instead.
int ReceiveAdapter(void* data, unsigned char* buffer, size_t length)
{
    auto* context = static_cast<TLSContext*>(data);
    if (context->freePending)
        return -1;
    context->receiveState = CreateErrorState();
    uint64_t received = context->callbacks.read(context->callbacks.userData, buffer, length, &context->receiveState);
    if (context->receiveState.magic == kTLSErrorStateMagic && context->receiveState.code == kTLSErrorWouldBlock)
        return MBEDTLS_ERR_SSL_WANT_READ;
    if (!IsClean(&context->receiveState) || received > length)
        return -1;
    return int(received);
}

bool IsWouldBlock(int result)
{
    return result == MBEDTLS_ERR_SSL_WANT_READ || result == MBEDTLS_ERR_SSL_WANT_WRITE;
}

// The library asks for each certificate of the peer's chain; only the leaf is judged, by the
// context's callback, the client-CA list (servers, no name check) or the system's anchors.
int VerifyHook(void* data, mbedtls_x509_crt* certificate, int depth, uint32_t* flags)
{
    auto* context = static_cast<TLSContext*>(data);
    if (context->freePending)
        return MBEDTLS_ERR_X509_FATAL_ERROR;
    if (depth != 0)
    {
        *flags = 0;
        return 0;
    }
    // The leaf is the first node of the peer's chain, so its address also serves as the list
    // reference, and next leads to the other certificates.
    auto* chain = reinterpret_cast<TLSCertificateList*>(certificate);
    TLSErrorState es = CreateErrorState();
    uint32_t answer;
    if (context->verifyCallback != nullptr)
        answer = context->verifyCallback(context->verifyUserData, chain, &es);
    else if (context->server)
        answer = VerifyWithExplicitCA(chain, reinterpret_cast<TLSCertificateList*>(&context->clientCAChain), nullptr, kTLSNoHostName,
                                      nullptr, nullptr, &es);
    else
        answer = VerifyWithDefaultCA(chain, context->hostName, context->hostNameLength, nullptr, nullptr, &es);
    // The flags carry a single mark for any bad answer, so the full answer is kept here for
    // GetVerifyResult. The mark ends a client's handshake, because mbedTLS requires verification
    // for clients by default, but not that of a server set up by RequireClientAuthentication.
    context->verifyResult = answer;
    if (!IsClean(&es) || context->freePending)
    {
        // A callback that raised an error or freed the context gave no usable answer; the fatal
        // return code stops the handshake even where verification is optional.
        context->verifyResult = kTLSVerifyFatal;
        *flags = MBEDTLS_X509_BADCERT_OTHER;
        return MBEDTLS_ERR_X509_FATAL_ERROR;
    }
    *flags = answer != 0 ? MBEDTLS_X509_BADCERT_OTHER : 0;
    return 0;
}

// Servers: the certificate for the server name the client asked for.
int ServerNameHook(void* data, mbedtls_ssl_context* ssl, const unsigned char* name, size_t length)
{
    auto* context = static_cast<TLSContext*>(data);
    if (context->freePending)
        return -1;
    TLSCertificateList* list = TLSInvalid<TLSCertificateList>();
    TLSKey* key = TLSInvalid<TLSKey>();
    TLSErrorState es = CreateErrorState();
    context->certificateCallback(context->certificateUserData, context, reinterpret_cast<const char*>(name), length, nullptr, 0, &list,
                                 &key, &es);
    if (!IsClean(&es) || context->freePending || TLSIsInvalid(list) || TLSIsInvalid(key))
    {
        context->verifyResult = kTLSVerifyFatal;
        return -1;
    }
    // mbedTLS stores both pointers without copying them, so the list and key the callback gave
    // must stay alive for the whole handshake.
    return mbedtls_ssl_set_hs_own_cert(ssl, reinterpret_cast<mbedtls_x509_crt*>(list), reinterpret_cast<mbedtls_pk_context*>(key));
}

void DebugHook(void* data, int /*level*/, const char* /*file*/, int /*line*/, const char* text)
{
    auto* context = static_cast<TLSContext*>(data);
    if (context->traceCallback != nullptr && !context->freePending)
        context->traceCallback(context->traceUserData, context, text, std::strlen(text));
}

// Clients: the server asked for a certificate; the callback may give one (both outputs) or none.
void AskForClientCertificate(TLSContext* context, TLSErrorState* es)
{
    // Set before the callback runs, so a handshake that blocks and is resumed does not ask again.
    context->certificateAsked = true;
    TLSCertificateList* list = TLSInvalid<TLSCertificateList>();
    TLSKey* key = TLSInvalid<TLSKey>();
    context->certificateCallback(context->certificateUserData, context, context->hostName, context->hostNameLength, nullptr, 0, &list,
                                 &key, es);
    bool noList = TLSIsInvalid(list), noKey = TLSIsInvalid(key);
    // Giving neither output is a valid answer, and the handshake goes on without a client
    // certificate. A list without a key, or a key without a list, is a failure.
    if (!IsClean(es) || context->freePending || noList != noKey)
    {
        context->verifyResult = kTLSVerifyFatal;
        if (es != nullptr)
            es->code = kTLSErrorInternal;
        return;
    }
    if (!noList)
    {
        // The config keeps these pointers, not copies, so the list and key must outlive their use
        // by this context.
        int result = mbedtls_ssl_conf_own_cert(&context->config, reinterpret_cast<mbedtls_x509_crt*>(list),
                                               reinterpret_cast<mbedtls_pk_context*>(key));
        if (result != 0)
            RaiseLibraryError(es, kTLSErrorInternal, result);
    }
}

TLSContext* CreateContext(TLSProtocolRange range, const TLSCallbacks& callbacks, bool server, TLSErrorState* es)
{
    if (!IsClean(es))
        return nullptr;
    // Protocol values run from 0 to 2. An offending one is reported in reserved, the maximum
    // first: a range of 1 to 5 stores 5, and 3 to 2 stores 3.
    if (range.max < range.min || callbacks.read == nullptr || callbacks.write == nullptr || range.min > 2 || range.max > 2)
    {
        RaiseError(es, kTLSErrorInvalidArgument);
        if (range.max > 2 || range.min > 2)
            es->reserved = range.max > 2 ? range.max : range.min;
        return nullptr;
    }
    GlobalState* state = GetGlobalState(es);
    if (state == nullptr)
        return nullptr;
    auto* context = TRELM_NEW(TLSContext, kMemSecure)();
    // The mbedTLS parts are all initialized before the first step that can fail, since FreeContext
    // on the error path below frees each of them.
    mbedtls_ssl_init(&context->ssl);
    mbedtls_ssl_config_init(&context->config);
    mbedtls_x509_crt_init(&context->ownChain);
    mbedtls_pk_init(&context->ownKey);
    mbedtls_x509_crt_init(&context->clientCAChain);
    context->callbacks = callbacks;
    context->verifyResult = kTLSVerifyNotDone;
    context->receiveState = CreateErrorState();
    context->sendState = CreateErrorState();
    context->server = server;

    mbedtls_ssl_config& config = context->config;
    int result = mbedtls_ssl_config_defaults(&config, server ? MBEDTLS_SSL_IS_SERVER : MBEDTLS_SSL_IS_CLIENT, MBEDTLS_SSL_TRANSPORT_STREAM,
                                             MBEDTLS_SSL_PRESET_DEFAULT);
    if (result == 0)
    {
        mbedtls_ssl_conf_rng(&config, &RandomCallback, GetGenerator(*state));
        // mbedTLS numbers TLS 1.0, 1.1 and 1.2 as minor versions 1, 2 and 3 of major version 3, so
        // 0 becomes 1 and 2 becomes 3.
        mbedtls_ssl_conf_min_version(&config, MBEDTLS_SSL_MAJOR_VERSION_3, int(range.min) + 1);
        mbedtls_ssl_conf_max_version(&config, MBEDTLS_SSL_MAJOR_VERSION_3, int(range.max) + 1);
        mbedtls_ssl_conf_ca_chain(&config, GetEmptyCAChain(*state), nullptr);
        mbedtls_ssl_conf_verify(&config, &VerifyHook, context);
        result = mbedtls_ssl_setup(&context->ssl, &config);
    }
    if (result != 0)
    {
        RaiseLibraryError(es, kTLSErrorInternal, result);
        FreeContext(context);
        return nullptr;
    }
    mbedtls_ssl_set_bio(&context->ssl, context, &SendAdapter, &ReceiveAdapter, nullptr);
    return context;
}

// Copies every certificate of list into chain; a rejection raises 7.
void CopyCertificates(mbedtls_x509_crt* chain, TLSCertificateList* list, TLSErrorState* es)
{
    // mbedTLS stores its own copy of each certificate, so the source list may be freed afterwards.
    // Certificates added before a rejection stay in chain.
    for (auto* node = reinterpret_cast<mbedtls_x509_crt*>(list); node != nullptr && node->raw.p != nullptr; node = node->next)
    {
        int result = mbedtls_x509_crt_parse_der(chain, node->raw.p, node->raw.len);
        if (result != 0)
        {
            RaiseLibraryError(es, kTLSErrorInternal, result);
            return;
        }
    }
}

void RaiseForResult(int result, TLSContext* context, TLSErrorState* es)
{
    // The peer's close alert is remembered in closed, so later reads and writes fail in
    // CheckEstablished without entering mbedTLS.
    if (result == MBEDTLS_ERR_SSL_PEER_CLOSE_NOTIFY)
    {
        context->closed = true;
        RaiseError(es, kTLSErrorStreamClosed);
    }
    else if (IsWouldBlock(result))
        RaiseError(es, kTLSErrorWouldBlock);
    else
        RaiseLibraryError(es, kTLSErrorInternal, result);
}

// A call whose context was freed by one of its callbacks failed, whatever it would have waited on.
void RaiseFreed(TLSErrorState* es)
{
    // Left in place, the would-block code would tell the caller to retry on a context that is
    // about to be destroyed.
    if (es != nullptr && es->code == kTLSErrorWouldBlock)
        es->code = kTLSErrorNone;
    RaiseError(es, kTLSErrorInternal);
}

// The caller's state takes the direction's (a code the caller already holds stays).
void TakeDirectionState(const TLSErrorState& direction, TLSErrorState* es)
{
    if (IsClean(es) && direction.code != kTLSErrorNone)
        *es = direction;
}
} // namespace

TLSContext* CreateServerContext(TLSProtocolRange range, TLSCallbacks callbacks, TLSCertificateList* chain, TLSKey* key, TLSErrorState* es)
{
    if (IsClean(es) && (TLSIsInvalid(chain) || TLSIsInvalid(key)))
    {
        RaiseError(es, kTLSErrorInvalidArgument);
        return nullptr;
    }
    TLSContext* context = CreateContext(range, callbacks, true, es);
    if (context == nullptr)
        return nullptr;
    CopyCertificates(&context->ownChain, chain, es);
    if (IsClean(es))
    {
        // The key is copied by exporting it as DER and parsing that into ownKey, because the
        // config below stores only pointers and must not depend on the caller's key. An export
        // that returns 0 ends as an internal error, whatever code it raised itself.
        auto* der = static_cast<uint8_t*>(TRELM_MALLOC(kMemTempAlloc, kMaxPrivateKeyDer));
        uint64_t length = ExportPrivateKeyDer(key, der, kMaxPrivateKeyDer, es);
        if (length != 0)
        {
            int result = mbedtls_pk_parse_key(&context->ownKey, der, size_t(length), nullptr, 0);
            if (result != 0)
                RaiseLibraryError(es, kTLSErrorInternal, result);
        }
        else if (es != nullptr)
            es->code = kTLSErrorInternal;
        std::memset(der, 0, kMaxPrivateKeyDer);
        TRELM_FREE(kMemTempAlloc, der);
    }
    if (IsClean(es))
    {
        int result = mbedtls_ssl_conf_own_cert(&context->config, &context->ownChain, &context->ownKey);
        if (result != 0)
            RaiseLibraryError(es, kTLSErrorInternal, result);
    }
    if (!IsClean(es))
    {
        FreeContext(context);
        return nullptr;
    }
    return context;
}

TLSContext* CreateClientContext(TLSProtocolRange range, TLSCallbacks callbacks, const char* hostName, uint64_t hostNameLength, TLSErrorState* es)
{
    if (IsClean(es) && hostName == nullptr)
    {
        RaiseError(es, kTLSErrorInvalidArgument);
        return nullptr;
    }
    TLSContext* context = CreateContext(range, callbacks, false, es);
    if (context == nullptr)
        return nullptr;
    // The closing zero is for mbedTLS, which takes a C string; VerifyHook and the certificate
    // callback use the pointer with its length.
    context->hostName = static_cast<char*>(TRELM_MALLOC(kMemSecure, size_t(hostNameLength) + 1));
    std::memcpy(context->hostName, hostName, size_t(hostNameLength));
    context->hostName[hostNameLength] = 0;
    context->hostNameLength = hostNameLength;
    int result = mbedtls_ssl_set_hostname(&context->ssl, context->hostName);
    if (result != 0)
    {
        RaiseLibraryError(es, kTLSErrorInternal, result);
        FreeContext(context);
        return nullptr;
    }
    // mbedTLS leaves renegotiation off unless asked. With it on, a server's request is handled
    // inside a later Read, so VerifyHook can run again after the handshake is done.
    mbedtls_ssl_conf_renegotiation(&context->config, MBEDTLS_SSL_RENEGOTIATION_ENABLED);
    return context;
}

void RequireClientAuthentication(TLSContext* context, TLSCertificateList* list, TLSErrorState* es)
{
    if (!IsClean(es))
        return;
    if (context == nullptr || TLSIsInvalid(list))
    {
        RaiseError(es, kTLSErrorInvalidArgument);
        return;
    }
    if (!context->server)
        return;
    // A second call adds to clientCAChain and does not replace what is there.
    CopyCertificates(&context->clientCAChain, list, es);
    if (!IsClean(es))
        return;
    context->clientAuthentication = true;
    mbedtls_ssl_conf_ca_chain(&context->config, &context->clientCAChain, nullptr);
    // With optional verification the handshake also completes when the client's certificate is
    // missing or judged bad, so the caller has to look at the result of ProcessHandshake or
    // GetVerifyResult.
    mbedtls_ssl_conf_authmode(&context->config, MBEDTLS_SSL_VERIFY_OPTIONAL);
}

void SetCertificateCallback(TLSContext* context, TLSCertificateCallback callback, void* userData, TLSErrorState* es)
{
    if (!IsClean(es))
        return;
    if (context == nullptr)
    {
        RaiseError(es, kTLSErrorInvalidArgument);
        return;
    }
    context->certificateCallback = callback;
    context->certificateUserData = userData;
    // A server asks its callback through mbedTLS's server-name hook; for a client,
    // ProcessHandshake asks between two handshake steps.
    if (context->server)
        mbedtls_ssl_conf_sni(&context->config, callback != nullptr ? &ServerNameHook : nullptr, context);
}

void SetTraceCallback(TLSContext* context, TLSTraceCallback callback, void* userData, TLSErrorState* es)
{
    if (!IsClean(es))
        return;
    if (context == nullptr)
    {
        RaiseError(es, kTLSErrorInvalidArgument);
        return;
    }
    context->traceCallback = callback;
    context->traceUserData = userData;
    // mbedTLS keeps one threshold for the whole process, so this also applies to other connections
    // that have a debug hook.
    mbedtls_debug_set_threshold(kTraceThreshold);
    mbedtls_ssl_conf_dbg(&context->config, callback != nullptr ? &DebugHook : nullptr, context);
}

void SetVerifyCallback(TLSContext* context, TLSVerifyChainCallback callback, void* userData, TLSErrorState* es)
{
    if (!IsClean(es))
        return;
    if (context == nullptr)
    {
        RaiseError(es, kTLSErrorInvalidArgument);
        return;
    }
    context->verifyCallback = callback;
    context->verifyUserData = userData;
}

void SetSupportedCipherSuites(TLSContext* context, const uint32_t* suites, uint64_t count, TLSErrorState* es)
{
    if (!IsClean(es))
        return;
    bool valid = context != nullptr && suites != nullptr && count != 0;
    // A 0 would end the list early for mbedTLS, and suite numbers take two bytes in the protocol.
    for (uint64_t i = 0; valid && i < count; ++i)
        valid = suites[i] != kTLSInvalidCipherSuite && suites[i] != 0 && suites[i] <= 0xFFFF;
    if (!valid)
    {
        RaiseError(es, kTLSErrorInvalidArgument);
        return;
    }
    auto* list = static_cast<int*>(TRELM_MALLOC(kMemSecure, (size_t(count) + 1) * sizeof(int)));
    for (uint64_t i = 0; i < count; ++i)
        list[i] = int(suites[i]);
    list[count] = 0;
    // mbedTLS keeps the pointer, so the array belongs to the context, and the old one is freed
    // only after the config has moved to the new one. Suites 0xC02F and 0xC030 are stored as
    // 0xC02F, 0xC030, 0.
    mbedtls_ssl_conf_ciphersuites(&context->config, list);
    if (context->cipherSuites != nullptr)
        TRELM_FREE(kMemSecure, context->cipherSuites);
    context->cipherSuites = list;
}

// ProcessHandshake alone sets handshakeDone. closed follows a close alert from either side, and
// after that even the cipher suite and protocol are no longer given out.
bool CheckEstablished(TLSContext* context, TLSErrorState* es)
{
    if (!IsClean(es))
        return false;
    if (context == nullptr)
        RaiseError(es, kTLSErrorInvalidArgument);
    else if (!context->handshakeDone)
        RaiseError(es, kTLSErrorInvalidState);
    else if (context->closed)
        RaiseError(es, kTLSErrorStreamClosed);
    return IsClean(es);
}

uint32_t GetCipherSuite(TLSContext* context, TLSErrorState* es)
{
    if (!CheckEstablished(context, es))
        return kTLSInvalidCipherSuite;
    const char* name = mbedtls_ssl_get_ciphersuite(&context->ssl);
    return name != nullptr ? uint32_t(mbedtls_ssl_get_ciphersuite_id(name)) : kTLSInvalidCipherSuite;
}

uint32_t GetProtocol(TLSContext* context, TLSErrorState* es)
{
    if (!CheckEstablished(context, es))
        return 3;
    int minor = context->ssl.minor_ver;
    // Reverses the shift made in CreateContext: minor version 3 gives 2. A return of 3 means no
    // known protocol.
    return minor >= 1 && minor <= 3 ? uint32_t(minor - 1) : 3;
}

uint32_t GetVerifyResult(TLSContext* context, TLSErrorState* es)
{
    if (context == nullptr)
    {
        RaiseError(es, kTLSErrorInvalidArgument);
        return kTLSVerifyFatal;
    }
    uint32_t result = context->verifyResult;
    uint32_t flags = mbedtls_ssl_get_verify_result(&context->ssl);
    // All bits set means mbedTLS has no finished verification to report, so the stored value
    // stands alone.
    if (flags == 0xFFFFFFFF)
        return result;
    // The "other" mark is VerifyHook's own and its answer is already in result; the "skip" mark
    // says that no check was asked for. Flags that remain were set by mbedTLS itself, such as the
    // one for a missing client certificate, and are added to the stored answer.
    flags &= ~uint32_t(MBEDTLS_X509_BADCERT_SKIP_VERIFY | MBEDTLS_X509_BADCERT_OTHER);
    return flags != 0 ? result | MapVerifyFlags(flags) : result;
}

uint32_t ProcessHandshake(TLSContext* context, TLSErrorState* es)
{
    if (context == nullptr)
    {
        RaiseError(es, kTLSErrorInvalidArgument);
        return kTLSVerifyFatal;
    }
    if (!IsClean(es))
        return kTLSVerifyFatal;
    if (context->handshakeDone)
        return GetVerifyResult(context, es);
    CallScope scope(context);
    // Goes step by step so that a client certificate can be asked for in between. On would-block
    // the loop ends with the progress kept in ssl, and a later call with a clean es continues from
    // there.
    while (IsClean(es))
    {
        if (context->ssl.state == MBEDTLS_SSL_HANDSHAKE_OVER)
        {
            context->handshakeDone = true;
            return GetVerifyResult(context, es);
        }
        int result = mbedtls_ssl_handshake_step(&context->ssl);
        if (result != 0)
        {
            RaiseLibraryError(es, IsWouldBlock(result) ? kTLSErrorWouldBlock : kTLSErrorInternal, result);
            break;
        }
        // In this state the server's certificate request has been read and the client's
        // certificate message is still to be sent, so a certificate set now is the one used.
        if (!context->server && !context->certificateAsked && context->certificateCallback != nullptr &&
            context->ssl.state == MBEDTLS_SSL_SERVER_HELLO_DONE && context->ssl.client_auth)
            AskForClientCertificate(context, es);
    }
    if (context->freePending)
    {
        RaiseFreed(es);
        return kTLSVerifyFatal;
    }
    TLSErrorState fresh = CreateErrorState();
    return GetVerifyResult(context, &fresh);
}

namespace
{
// One direction's call: its own error state for the callbacks it makes, then the context freed
// from one of them, then the library's answer.
template<class Call>
uint64_t DirectionCall(TLSContext* context, TLSErrorState& directionState, TLSErrorState* es, Call call)
{
    // Cleared so that an error left by an earlier call is not reported for this one.
    directionState = CreateErrorState();
    CallScope scope(context);
    const int result = call();
    TakeDirectionState(directionState, es);
    if (context->freePending)
    {
        RaiseFreed(es);
        return 0;
    }
    if (result >= 0)
        return uint64_t(result);
    RaiseForResult(result, context, es);
    return 0;
}
} // namespace

uint64_t Read(TLSContext* context, uint8_t* buffer, uint64_t length, TLSErrorState* es)
{
    if (IsClean(es) && buffer == nullptr)
        RaiseError(es, kTLSErrorInvalidArgument);
    if (!CheckEstablished(context, es) || length == 0)
        return 0;
    return DirectionCall(context, context->receiveState, es, [&] { return mbedtls_ssl_read(&context->ssl, buffer, size_t(length)); });
}

uint64_t Write(TLSContext* context, const uint8_t* data, uint64_t length, TLSErrorState* es)
{
    if (IsClean(es) && data == nullptr)
        RaiseError(es, kTLSErrorInvalidArgument);
    if (!CheckEstablished(context, es) || length == 0)
        return 0;
    // mbedTLS may take only part of the data, at most one record per call, so the caller continues
    // from the returned count. After would-block the same data has to be passed again.
    return DirectionCall(context, context->sendState, es, [&] { return mbedtls_ssl_write(&context->ssl, data, size_t(length)); });
}

void NotifyClose(TLSContext* context, TLSErrorState* es)
{
    if (!CheckEstablished(context, es))
        return;
    CallScope scope(context);
    // closed is set only when the alert has gone out, so a call that would block can be repeated.
    int result = mbedtls_ssl_close_notify(&context->ssl);
    if (context->freePending)
        RaiseFreed(es);
    else if (result == 0)
        context->closed = true;
    else
        RaiseLibraryError(es, IsWouldBlock(result) ? kTLSErrorWouldBlock : kTLSErrorInternal, result);
}

void FreeContext(TLSContext* context)
{
    // While a free is pending, a second one from a callback does nothing.
    if (TLSIsInvalid(context) || context->freePending)
        return;
    context->freePending = true;
    if (context->busy == 0)
        Destroy(context);
}

namespace
{
void Destroy(TLSContext* context)
{
    // The caller's trace target may be gone already: freeing is not traced.
    context->traceCallback = nullptr;
    // ssl goes first because it points to the config, which mbedTLS still reads while freeing it.
    // The config in turn points to the chains, key and suite list released after it.
    mbedtls_ssl_free(&context->ssl);
    mbedtls_ssl_config_free(&context->config);
    mbedtls_x509_crt_free(&context->ownChain);
    mbedtls_pk_free(&context->ownKey);
    mbedtls_x509_crt_free(&context->clientCAChain);
    if (context->hostName != nullptr)
    {
        std::memset(context->hostName, 0, size_t(context->hostNameLength));
        TRELM_FREE(kMemSecure, context->hostName);
    }
    if (context->cipherSuites != nullptr)
        TRELM_FREE(kMemSecure, context->cipherSuites);
    TRELM_DELETE(context, kMemSecure);
}
} // namespace
} // namespace TLS
