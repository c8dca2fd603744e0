#pragma once
// The default-CA verification on Linux: the system's anchors, read once from the CA bundle into a
// certificate list under "Secure", are the only trusted certificates; the chain is then verified
// with VerifyWithExplicitCA against them. No certificate the peer presents is ever trusted.
#include "Modules/TLS/TLSTypes.h"

namespace X509VerifyLinux
{
inline constexpr const char* kDefaultAnchorFile = "/etc/ssl/certs/ca-certificates.crt";

// Arguments and result as for TLS::VerifyWithExplicitCA, without the CA list. An empty chain
// raises 2; anchors that cannot be read raise 7; both return 0xFFFFFFFF.
uint32_t VerifyChain(TLSCertificateList* chain, const char* hostName, uint64_t hostNameLength,
                     TLSVerifyCertificateCallback callback, void* userData, TLSErrorState* es);

// Tests: read anchors from path instead (null restores the system file); drops anchors read.
void SetAnchorFileForTests(const char* path);
// How many times the anchor file has been read.
uint64_t GetAnchorReadCount();
// At engine clean-up.
void ReleaseAnchors();
} // namespace X509VerifyLinux
