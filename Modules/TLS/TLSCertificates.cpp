/*
 * Casts the opaque list and certificate references straight to mbedTLS chain nodes, so a
 * certificate reference is good only as long as the list that holds it. Functions given an error
 * state that already holds an error do no work, which lets ParseCertificateList create and append
 * first and check once at the end. Certificates enter a list here as DER, and mbedTLS keeps its
 * own copy of the bytes.
 */
#include "Modules/TLS/TLSCertificates.h"

#include "Modules/TLS/TLSErrorState.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <mbedtls/x509_crt.h>

#include <cstring>

namespace TLS
{
namespace
{
mbedtls_x509_crt* Chain(TLSCertificateList* list)
{
    return reinterpret_cast<mbedtls_x509_crt*>(list);
}
} // namespace

uint64_t ExportCertificateDer(TLSCertificate* certificate, uint8_t* buffer, uint64_t size, TLSErrorState* es)
{
    if (!IsClean(es))
        return 0;
    if (TLSIsInvalid(certificate))
    {
        RaiseError(es, kTLSErrorInvalidArgument);
        return 0;
    }
    const mbedtls_x509_buf& raw = reinterpret_cast<mbedtls_x509_crt*>(certificate)->raw;
    // The size is ignored when only the length is asked for. With 900 bytes of DER, a size of 899
    // raises the error and copies nothing, while 900 copies all.
    if (buffer == nullptr)
        return raw.len;
    if (size < raw.len)
    {
        RaiseError(es, kTLSErrorBufferOverflow);
        return 0;
    }
    std::memcpy(buffer, raw.p, raw.len);
    return raw.len;
}

TLSCertificateList* GetCertificateListRef(TLSCertificateList* list, TLSErrorState* es)
{
    if (list == nullptr)
    {
        RaiseError(es, kTLSErrorInvalidArgument);
        return TLSInvalid<TLSCertificateList>();
    }
    return IsClean(es) ? list : TLSInvalid<TLSCertificateList>();
}

TLSCertificate* GetCertificateAt(TLSCertificateList* list, uint64_t index, TLSErrorState* es)
{
    if (!IsClean(es))
        return TLSInvalid<TLSCertificate>();
    if (TLSIsInvalid(list))
    {
        RaiseError(es, kTLSErrorInvalidArgument);
        return TLSInvalid<TLSCertificate>();
    }
    // An index past the end leaves es clean. In a list of two, index 2 walks to null; in an empty
    // list, index 0 finds the head node with a null raw.p.
    mbedtls_x509_crt* node = Chain(list);
    for (uint64_t i = 0; node != nullptr && i < index; ++i)
        node = node->next;
    if (node == nullptr || node->raw.p == nullptr)
        return TLSInvalid<TLSCertificate>();
    return reinterpret_cast<TLSCertificate*>(node);
}

TLSCertificateList* CreateCertificateList(TLSErrorState* es)
{
    if (!IsClean(es))
        return nullptr;
    auto* chain = TRELM_NEW(mbedtls_x509_crt, kMemSecure)();
    mbedtls_x509_crt_init(chain);
    return reinterpret_cast<TLSCertificateList*>(chain);
}

void AppendCertificate(TLSCertificateList* list, TLSCertificate* certificate, TLSErrorState* es)
{
    if (!IsClean(es))
        return;
    if (TLSIsInvalid(list) || TLSIsInvalid(certificate))
    {
        RaiseError(es, kTLSErrorInvalidArgument);
        return;
    }
    // The stored DER is parsed again, so list gets a node of its own and does not depend on the
    // source certificate's lifetime.
    const mbedtls_x509_buf& raw = reinterpret_cast<mbedtls_x509_crt*>(certificate)->raw;
    AppendCertificateDer(list, raw.p, raw.len, es);
}

void AppendCertificateDer(TLSCertificateList* list, const uint8_t* bytes, uint64_t length, TLSErrorState* es)
{
    if (!IsClean(es))
        return;
    if (TLSIsInvalid(list) || bytes == nullptr || length == 0)
    {
        RaiseError(es, kTLSErrorInvalidArgument);
        return;
    }
    int result = mbedtls_x509_crt_parse_der(Chain(list), bytes, size_t(length));
    if (result != 0)
        RaiseLibraryError(es, kTLSErrorInvalidFormat, result);
}

void FreeCertificateList(TLSCertificateList* list)
{
    if (TLSIsInvalid(list))
        return;
    mbedtls_x509_crt* chain = Chain(list);
    // mbedTLS frees the later nodes and the contents of the head, but not the head itself, which
    // CreateCertificateList allocated under the same memory label.
    mbedtls_x509_crt_free(chain);
    TRELM_DELETE(chain, kMemSecure);
}

TLSCertificateList* ParseCertificateList(const uint8_t* bytes, uint64_t length, TLSErrorState* es)
{
    if (!IsClean(es))
        return nullptr;
    if (bytes == nullptr || length == 0)
    {
        RaiseError(es, kTLSErrorInvalidArgument);
        return nullptr;
    }
    TLSCertificateList* list = CreateCertificateList(es);
    AppendCertificateDer(list, bytes, length, es);
    if (IsClean(es))
        return list;
    FreeCertificateList(list);
    return nullptr;
}

uint64_t GetCertificateCount(TLSCertificateList* list, TLSErrorState* es)
{
    if (!IsClean(es))
        return 0;
    if (TLSIsInvalid(list))
    {
        RaiseError(es, kTLSErrorInvalidArgument);
        return 0;
    }
    uint64_t count = 0;
    // Without the raw.p test an empty list would count as 1, since its head node exists.
    for (mbedtls_x509_crt* node = Chain(list); node != nullptr && node->raw.p != nullptr; node = node->next)
        ++count;
    return count;
}
} // namespace TLS
