/*
 * Runs a chain through mbedtls against the caller's CA list and turns the outcome into the
 * module's own result bits. VerifyWithExplicitCA checks its arguments, copies the host name and
 * starts the library's walk, which goes through WalkCertificate when there is a callback. A Walk
 * on the stack carries the callback in and the combined answer out. A bad chain is a result, while
 * a failed walk or a fatal answer becomes an error in the state.
 */
#include "Modules/TLS/TLSVerify.h"

#include "Modules/TLS/TLSErrorState.h"
#include "Modules/TLS/TLSScratch.h"

#include <mbedtls/x509_crt.h>

#include <cstring>

namespace TLS
{
namespace
{
const mbedtls_x509_crt_profile kProfile = {
    MBEDTLS_X509_ID_FLAG(MBEDTLS_MD_SHA224) | MBEDTLS_X509_ID_FLAG(MBEDTLS_MD_SHA256) | MBEDTLS_X509_ID_FLAG(MBEDTLS_MD_SHA384) |
        MBEDTLS_X509_ID_FLAG(MBEDTLS_MD_SHA512),
    0x0FFFFFFF, // every public-key algorithm
    0x0FFFFFFF, // every curve
    2048,
};

struct Walk
{
    TLSVerifyCertificateCallback callback;
    void* userData;
    TLSErrorState* es;
    uint32_t result;
};

// Puts the callback's answer in place of the library's findings: an answer of 0 clears the flags,
// so a callback can accept an expired certificate, and a non-zero one leaves a single bad mark.
int WalkCertificate(void* data, mbedtls_x509_crt* certificate, int /*depth*/, uint32_t* flags)
{
    auto& walk = *static_cast<Walk*>(data);
    uint32_t answer = walk.callback(walk.userData, reinterpret_cast<TLSCertificate*>(certificate), MapVerifyFlags(*flags), walk.es);
    walk.result |= answer;
    bool clean = IsClean(walk.es);
    *flags = (answer != 0 || !clean) ? MBEDTLS_X509_BADCERT_OTHER : 0;
    // An error raised by the callback ends the walk here, as the library stops on a non-zero
    // return.
    return clean ? 0 : MBEDTLS_ERR_X509_FATAL_ERROR;
}

bool IsEmpty(TLSCertificateList* list)
{
    return reinterpret_cast<mbedtls_x509_crt*>(list)->raw.p == nullptr;
}
} // namespace

uint32_t MapVerifyFlags(uint32_t flags)
{
    if (flags == 0)
        return 0;
    uint32_t result = 0;
    if (flags & MBEDTLS_X509_BADCERT_EXPIRED)
        result |= 0x1;
    if (flags & MBEDTLS_X509_BADCERT_REVOKED)
        result |= 0x2;
    if (flags & MBEDTLS_X509_BADCERT_CN_MISMATCH)
        result |= 0x4;
    if (flags & MBEDTLS_X509_BADCERT_NOT_TRUSTED)
        result |= 0x8;
    if (flags & (MBEDTLS_X509_BADCRL_NOT_TRUSTED | MBEDTLS_X509_BADCRL_EXPIRED))
        result |= 0x8000000;
    if (flags & (MBEDTLS_X509_BADCERT_MISSING | MBEDTLS_X509_BADCERT_SKIP_VERIFY))
        result |= 0x80000000;
    if (flags & 0xFFF00u) // 0x100 to 0x80000: other, future, key usage, ..., bad key, CRL variants
        result |= 0x8000000;
    // Unlisted bits still count as bad: 0x100000 alone matches no test above and comes out as
    // 0x8000000, not as trusted.
    return result != 0 ? result : 0x8000000;
}

uint32_t VerifyWithExplicitCA(TLSCertificateList* chain, TLSCertificateList* trusted, const char* hostName, uint64_t hostNameLength,
                              TLSVerifyCertificateCallback callback, void* userData, TLSErrorState* es)
{
    if (!IsClean(es))
        return kTLSVerifyFatal;
    if (TLSIsInvalid(chain) || TLSIsInvalid(trusted) || IsEmpty(chain))
    {
        RaiseError(es, kTLSErrorInvalidArgument);
        return kTLSVerifyFatal;
    }
    bool named = hostName != nullptr && hostNameLength != kTLSNoHostName;
    // One more byte for the terminator the library needs: "localhost" takes 10. The buffer must
    // outlive the verify call below, which reads it.
    ScratchBuffer name{named ? size_t(hostNameLength) + 1 : 1};
    if (named)
    {
        std::memcpy(name.Data(), hostName, size_t(hostNameLength));
        name.Data()[hostNameLength] = 0;
    }
    // An empty list trusts nothing; the library gets no CA list then.
    auto* ca = IsEmpty(trusted) ? nullptr : reinterpret_cast<mbedtls_x509_crt*>(trusted);
    Walk walk{callback, userData, es, 0};
    uint32_t flags = 0;
    int result = mbedtls_x509_crt_verify_with_profile(reinterpret_cast<mbedtls_x509_crt*>(chain), ca, nullptr, &kProfile,
                                                      named ? reinterpret_cast<const char*>(name.Data()) : nullptr, &flags,
                                                      callback != nullptr ? &WalkCertificate : nullptr, &walk);
    // With a callback, flags holds only the marks WalkCertificate wrote, so the detail must come
    // from walk.result.
    uint32_t answer = callback != nullptr ? walk.result : MapVerifyFlags(flags);
    if (result != 0 && result != MBEDTLS_ERR_X509_CERT_VERIFY_FAILED)
        RaiseLibraryError(es, kTLSErrorInternal, result);
    if (answer == kTLSVerifyFatal)
        RaiseError(es, kTLSErrorFatalVerification);
    return IsClean(es) ? answer : kTLSVerifyFatal;
}
} // namespace TLS
