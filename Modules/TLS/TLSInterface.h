/*
 * Declares the function table through which a caller outside the module creates keys, certificate
 * lists and contexts, runs a connection and frees what it made. A caller gets an error state from
 * createErrorState, passes its address to the calls that can fail, and reads the first error from
 * it afterwards. Objects cross this boundary as opaque pointers and go back through the matching
 * free entry.
 */
#pragma once
// The table of the module's operations handed to the script runtime: a binary contract (264
// bytes, entries at fixed offsets). Built once on first request; its address never changes.
#include "Modules/TLS/TLSTypes.h"

// The order and size of the fields are the contract: 8 + 8 bytes of data and 31 pointers of 8
// bytes make 264. Moving or resizing a field breaks callers that use fixed offsets.
struct TLSInterface
{
    uint64_t invalidReference;
    TLSProtocolRange defaultProtocolRange;
    TLSErrorState (*createErrorState)();
    void (*raiseError)(TLSErrorState*, uint32_t);
    // The reference getters answer a refusal with the invalid reference, whereas the parse entries
    // and createCertificateList answer null.
    TLSKey* (*getKeyRef)(TLSKey*, TLSErrorState*);
    TLSKey* (*parsePrivateKey)(const uint8_t*, uint64_t, const char*, uint64_t, TLSErrorState*);
    TLSKey* (*parsePrivateKeyPem)(const char*, uint64_t, const char*, uint64_t, TLSErrorState*);
    void (*freeKey)(TLSKey*);
    // With a null buffer and size 0 it returns the length needed; a buffer that is too small gives
    // 0 and code 5.
    uint64_t (*exportCertificateDer)(TLSCertificate*, uint8_t*, uint64_t, TLSErrorState*);
    TLSCertificateList* (*getCertificateListRef)(TLSCertificateList*, TLSErrorState*);
    TLSCertificate* (*getCertificateAt)(TLSCertificateList*, uint64_t, TLSErrorState*);
    TLSCertificateList* (*createCertificateList)(TLSErrorState*);
    void (*appendCertificate)(TLSCertificateList*, TLSCertificate*, TLSErrorState*);
    void (*appendCertificateDer)(TLSCertificateList*, const uint8_t*, uint64_t, TLSErrorState*);
    // Returns the number of certificates added. This can be above 0 while the state holds an
    // error, because good blocks are kept when another block fails.
    uint64_t (*appendCertificatesPem)(TLSCertificateList*, const char*, uint64_t, TLSErrorState*);
    void (*freeCertificateList)(TLSCertificateList*);
    uint32_t (*verifyWithDefaultCA)(TLSCertificateList*, const char*, uint64_t, TLSVerifyCertificateCallback, void*, TLSErrorState*);
    uint32_t (*verifyWithExplicitCA)(TLSCertificateList*, TLSCertificateList*, const char*, uint64_t, TLSVerifyCertificateCallback, void*,
                                     TLSErrorState*);
    TLSContext* (*createServerContext)(TLSProtocolRange, TLSCallbacks, TLSCertificateList*, TLSKey*, TLSErrorState*);
    TLSContext* (*createClientContext)(TLSProtocolRange, TLSCallbacks, const char*, uint64_t, TLSErrorState*);
    void (*requireClientAuthentication)(TLSContext*, TLSCertificateList*, TLSErrorState*);
    void (*setCertificateCallback)(TLSContext*, TLSCertificateCallback, void*, TLSErrorState*);
    void (*setTraceCallback)(TLSContext*, TLSTraceCallback, void*, TLSErrorState*);
    void (*setVerifyCallback)(TLSContext*, TLSVerifyChainCallback, void*, TLSErrorState*);
    void (*setSupportedCipherSuites)(TLSContext*, const uint32_t*, uint64_t, TLSErrorState*);
    uint32_t (*getCipherSuite)(TLSContext*, TLSErrorState*);
    uint32_t (*getProtocol)(TLSContext*, TLSErrorState*);
    uint32_t (*processHandshake)(TLSContext*, TLSErrorState*);
    uint64_t (*read)(TLSContext*, uint8_t*, uint64_t, TLSErrorState*);
    uint64_t (*write)(TLSContext*, const uint8_t*, uint64_t, TLSErrorState*);
    void (*notifyClose)(TLSContext*, TLSErrorState*);
    void (*freeContext)(TLSContext*);
    void (*generateRandomBytes)(void*, uint64_t, TLSErrorState*);
};
static_assert(sizeof(TLSInterface) == 264);

namespace TLS
{
const TLSInterface& GetInterface();
}
