#pragma once
// The library's threading hooks. Debian's mbedTLS is built with MBEDTLS_THREADING_PTHREAD and
// without MBEDTLS_THREADING_ALT: its own pthread mutexes already guard the shared generator and
// no hooks can be installed, so both calls do nothing (README.md).
namespace TLS
{
void InitializeThreading();
void CleanupThreading();
} // namespace TLS
