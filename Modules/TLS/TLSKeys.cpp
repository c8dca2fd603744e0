#include "Modules/TLS/TLSKeys.h"

#include "Modules/TLS/TLSErrorState.h"
#include "Modules/TLS/TLSPem.h"
#include "Modules/TLS/TLSScratch.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <mbedtls/asn1.h>
#include <mbedtls/pk.h>

#include <cstring>

namespace TLS
{
namespace
{
// An EncryptedPrivateKeyInfo starts SEQUENCE { SEQUENCE { algorithm ... } ...; the plain key
// forms start SEQUENCE { INTEGER ... }. The library's DER path answers "invalid format" for an
// encrypted key without a password; the caller needs to hear that the password is at fault.
bool IsEncryptedPkcs8(const uint8_t* bytes, size_t length)
{
    unsigned char* p = const_cast<unsigned char*>(bytes);
    const unsigned char* end = bytes + length;
    size_t len = 0;
    if (mbedtls_asn1_get_tag(&p, end, &len, MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE) != 0)
        return false;
    end = p + len;
    return mbedtls_asn1_get_tag(&p, end, &len, MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE) == 0;
}
} // namespace

TLSKey* GetKeyRef(TLSKey* key, TLSErrorState* es)
{
    if (key == nullptr)
    {
        RaiseError(es, kTLSErrorInvalidArgument);
        return TLSInvalid<TLSKey>();
    }
    return IsClean(es) ? key : TLSInvalid<TLSKey>();
}

TLSKey* ParsePrivateKey(const uint8_t* bytes, uint64_t length, const char* password, uint64_t passwordLength, TLSErrorState* es)
{
    if (!IsClean(es))
        return nullptr;
    if (bytes == nullptr || length == 0)
    {
        RaiseError(es, kTLSErrorInvalidArgument);
        return nullptr;
    }
    if (password == nullptr)
        passwordLength = 0;
    auto* pk = TRELM_NEW(mbedtls_pk_context, kMemSecure)();
    mbedtls_pk_init(pk);
    int result = mbedtls_pk_parse_key(pk, bytes, size_t(length), reinterpret_cast<const unsigned char*>(password), size_t(passwordLength));
    if (result == 0)
        return reinterpret_cast<TLSKey*>(pk);
    mbedtls_pk_free(pk);
    TRELM_DELETE(pk, kMemSecure);
    // A wrong password can also decrypt to bytes that pass the padding check and then fail as
    // a key: for an encrypted key that is still the password's fault.
    if (result == MBEDTLS_ERR_PK_KEY_INVALID_FORMAT && IsEncryptedPkcs8(bytes, size_t(length)))
        result = passwordLength == 0 ? MBEDTLS_ERR_PK_PASSWORD_REQUIRED : MBEDTLS_ERR_PK_PASSWORD_MISMATCH;
    bool passwordError = result == MBEDTLS_ERR_PK_PASSWORD_REQUIRED || result == MBEDTLS_ERR_PK_PASSWORD_MISMATCH;
    RaiseLibraryError(es, passwordError ? kTLSErrorInvalidPassword : kTLSErrorInvalidFormat, result);
    return nullptr;
}

TLSKey* ParsePrivateKeyPem(const char* text, uint64_t length, const char* password, uint64_t passwordLength, TLSErrorState* es)
{
    if (!IsClean(es))
        return nullptr;
    if (text == nullptr || length == 0)
    {
        RaiseError(es, kTLSErrorInvalidArgument);
        return nullptr;
    }
    ScratchBuffer der{size_t(length)};
    uint64_t derLength = PemToDer(der.Data(), der.Size(), text, length, es);
    if (derLength == 0)
        return nullptr;
    TLSKey* key = ParsePrivateKey(der.Data(), derLength, password, passwordLength, es);
    std::memset(der.Data(), 0, size_t(derLength));
    return key;
}

void FreeKey(TLSKey* key)
{
    if (TLSIsInvalid(key))
        return;
    auto* pk = reinterpret_cast<mbedtls_pk_context*>(key);
    mbedtls_pk_free(pk);
    TRELM_DELETE(pk, kMemSecure);
}

uint64_t ExportPrivateKeyDer(TLSKey* key, uint8_t* buffer, uint64_t size, TLSErrorState* es)
{
    if (!IsClean(es))
        return 0;
    if (TLSIsInvalid(key) || buffer == nullptr || size == 0)
    {
        RaiseError(es, kTLSErrorInvalidArgument);
        return 0;
    }
    // The library writes at the end of the buffer.
    int written = mbedtls_pk_write_key_der(reinterpret_cast<mbedtls_pk_context*>(key), buffer, size_t(size));
    if (written < 0)
    {
        RaiseLibraryError(es, written == MBEDTLS_ERR_ASN1_BUF_TOO_SMALL ? kTLSErrorBufferOverflow : kTLSErrorInternal, written);
        return 0;
    }
    std::memmove(buffer, buffer + size - size_t(written), size_t(written));
    return uint64_t(written);
}
} // namespace TLS
