/*
 * Binds the table's entries to the module's functions and fixes its layout at compile time. A call
 * through an entry runs the same function that C++ code can call directly.
 */
#include "Modules/TLS/TLSInterface.h"

#include "Modules/TLS/TLSCertificates.h"
#include "Modules/TLS/TLSContext.h"
#include "Modules/TLS/TLSErrorState.h"
#include "Modules/TLS/TLSGlobalState.h"
#include "Modules/TLS/TLSKeys.h"
#include "Modules/TLS/TLSVerify.h"

#include <cstddef>

// These checks pin entries spread over the table, so a field added or dropped before one of them
// stops the build. For example, 16 bytes of data and 14 pointers of 8 bytes put
// verifyWithDefaultCA at 128.
static_assert(offsetof(TLSInterface, createErrorState) == 16);
static_assert(offsetof(TLSInterface, verifyWithDefaultCA) == 128);
static_assert(offsetof(TLSInterface, createServerContext) == 144);
static_assert(offsetof(TLSInterface, processHandshake) == 216);
static_assert(offsetof(TLSInterface, freeContext) == 248);
static_assert(offsetof(TLSInterface, generateRandomBytes) == 256);

namespace TLS
{
const TLSInterface& GetInterface()
{
    // The values go in by position. getCipherSuite and getProtocol share one signature, so
    // swapping them here would still compile and pass the offset checks.
    static const TLSInterface table = {
        kTLSInvalidRef, {0, 2}, &CreateErrorState, &RaiseError, &GetKeyRef, &ParsePrivateKey, &ParsePrivateKeyPem, &FreeKey,
        &ExportCertificateDer, &GetCertificateListRef, &GetCertificateAt, &CreateCertificateList, &AppendCertificate,
        &AppendCertificateDer, &AppendCertificatesPem, &FreeCertificateList, &VerifyWithDefaultCA, &VerifyWithExplicitCA,
        &CreateServerContext, &CreateClientContext, &RequireClientAuthentication, &SetCertificateCallback, &SetTraceCallback,
        &SetVerifyCallback, &SetSupportedCipherSuites, &GetCipherSuite, &GetProtocol, &ProcessHandshake, &Read, &Write,
        &NotifyClose, &FreeContext, &GenerateRandomBytes,
    };
    return table;
}
} // namespace TLS
