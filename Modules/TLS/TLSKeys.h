#pragma once
// Private keys: the library's public-key contexts under "Secure". No password is ever made up:
// an encrypted key parsed without one answers code 3 (invalid password).
#include "Modules/TLS/TLSTypes.h"

namespace TLS
{
// The largest DER form of a private key the library writes.
inline constexpr uint64_t kMaxPrivateKeyDer = 5679;

TLSKey* GetKeyRef(TLSKey* key, TLSErrorState* es);
// Any DER key form the library accepts; encrypted PKCS#8 needs the password. Null on failure.
TLSKey* ParsePrivateKey(const uint8_t* bytes, uint64_t length, const char* password, uint64_t passwordLength, TLSErrorState* es);
TLSKey* ParsePrivateKeyPem(const char* text, uint64_t length, const char* password, uint64_t passwordLength, TLSErrorState* es);
void FreeKey(TLSKey* key);
// The key's DER form at the start of buffer; its length, 0 on failure (5 when size is too small).
uint64_t ExportPrivateKeyDer(TLSKey* key, uint8_t* buffer, uint64_t size, TLSErrorState* es);
} // namespace TLS
