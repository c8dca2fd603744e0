#pragma once
// The module's shared state: an empty CA chain (every context's library CA chain, so that only
// this module's verification decides trust), the entropy source and a CTR-DRBG seeded from it
// without personalisation. Made once on first use under "Secure"; destroyed at engine clean-up.
#include "Modules/TLS/TLSTypes.h"

struct mbedtls_ctr_drbg_context;
struct mbedtls_x509_crt;

namespace TLS
{
struct GlobalState;
// Null (code 7) when the generator cannot be seeded.
GlobalState* GetGlobalState(TLSErrorState* es);
void DestroyGlobalState();

mbedtls_ctr_drbg_context* GetGenerator(GlobalState& state);
mbedtls_x509_crt* GetEmptyCAChain(GlobalState& state);
// The library's random callback over the shared generator (locked by the library itself).
int RandomCallback(void* generator, unsigned char* output, size_t length);

// Fills buffer in draws of at most 1024 bytes (the generator's request limit).
void GenerateRandomBytes(void* buffer, uint64_t length, TLSErrorState* es);

// Tests: replace the generator's draw (null restores it) to count or fail draws.
using RandomDraw = int (*)(void* generator, unsigned char* output, size_t length);
void SetRandomDrawForTests(RandomDraw draw);
} // namespace TLS
