/*
 * Both hooks are empty; the preprocessor check stops the build unless mbedTLS is configured with
 * its own pthread locking.
 */
#include "Modules/TLS/MbedtlsInit.h"

#include <mbedtls/config.h>

#if !defined(MBEDTLS_THREADING_C) || !defined(MBEDTLS_THREADING_PTHREAD) || defined(MBEDTLS_THREADING_ALT)
#error "the TLS module expects mbedTLS with its own pthread locking (MBEDTLS_THREADING_PTHREAD)"
#endif

namespace TLS
{
void InitializeThreading()
{
}

void CleanupThreading()
{
}
} // namespace TLS
