#pragma once
// Verifying certificate chains against a given CA list, and the library's flags as verify-result
// bits. Hash profile: SHA-224/256/384/512 only; any key algorithm and curve; RSA of 2048 bits up.
#include "Modules/TLS/TLSTypes.h"

namespace TLS
{
uint32_t MapVerifyFlags(uint32_t flags);

// With a callback, the result is the OR of its answers over the walk (top down to the leaf), so
// a walk where any answer was non-zero never comes out trusted. A host length of kTLSNoHostName
// skips the name check. 0xFFFFFFFF when the state is or becomes unclean.
uint32_t VerifyWithExplicitCA(TLSCertificateList* chain, TLSCertificateList* trusted, const char* hostName, uint64_t hostNameLength,
                              TLSVerifyCertificateCallback callback, void* userData, TLSErrorState* es);
// Against the system's anchors (platform code: Linux/X509VerifyLinux).
uint32_t VerifyWithDefaultCA(TLSCertificateList* chain, const char* hostName, uint64_t hostNameLength,
                             TLSVerifyCertificateCallback callback, void* userData, TLSErrorState* es);
} // namespace TLS
