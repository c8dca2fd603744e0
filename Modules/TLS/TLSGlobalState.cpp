/*
 * Keeps one process-wide random generator, its entropy source and an initialised, empty
 * certificate chain, built on first use and kept until DestroyGlobalState. GenerateRandomBytes
 * fetches this state and draws through RandomCallback, which tests can redirect. The lock covers
 * building and destroying, not later use, so pointers handed out must not be used after the state
 * is destroyed.
 */
#include "Modules/TLS/TLSGlobalState.h"

#include "Modules/TLS/TLSErrorState.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Mutex.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/x509_crt.h>

#include <algorithm>
#include <atomic>

namespace TLS
{
struct GlobalState
{
    mbedtls_x509_crt emptyChain;
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context generator;
};

namespace
{
constexpr size_t kMaxDraw = 1024;
// A single draw above the library's request limit would be refused, so the build checks the chunk
// size.
static_assert(kMaxDraw <= MBEDTLS_CTR_DRBG_MAX_REQUEST);

Mutex& StateLock()
{
    static Mutex lock;
    return lock;
}
GlobalState* s_State = nullptr;
std::atomic<RandomDraw> s_Draw{nullptr};

// The generator goes first because it refers to the entropy context. Also used after a failed
// seeding, which works because all three parts are initialised before it.
void FreeState(GlobalState* state)
{
    mbedtls_ctr_drbg_free(&state->generator);
    mbedtls_entropy_free(&state->entropy);
    mbedtls_x509_crt_free(&state->emptyChain);
    TRELM_FREE(kMemSecure, state);
}
} // namespace

GlobalState* GetGlobalState(TLSErrorState* es)
{
    Mutex::AutoLock lock(StateLock());
    if (s_State != nullptr)
        return s_State;
    auto* state = static_cast<GlobalState*>(TRELM_MALLOC_ALIGNED(kMemSecure, sizeof(GlobalState), 16));
    mbedtls_x509_crt_init(&state->emptyChain);
    mbedtls_entropy_init(&state->entropy);
    mbedtls_ctr_drbg_init(&state->generator);
    int result = mbedtls_ctr_drbg_seed(&state->generator, mbedtls_entropy_func, &state->entropy, nullptr, 0);
    if (result != 0)
    {
        FreeState(state);
        RaiseLibraryError(es, kTLSErrorInternal, result);
        return nullptr;
    }
    // Published only after seeding succeeded, so a failed attempt leaves null and the next call
    // tries again.
    s_State = state;
    return s_State;
}

void DestroyGlobalState()
{
    Mutex::AutoLock lock(StateLock());
    if (s_State != nullptr)
        FreeState(s_State);
    s_State = nullptr;
}

mbedtls_ctr_drbg_context* GetGenerator(GlobalState& state)
{
    return &state.generator;
}

mbedtls_x509_crt* GetEmptyCAChain(GlobalState& state)
{
    return &state.emptyChain;
}

int RandomCallback(void* generator, unsigned char* output, size_t length)
{
    RandomDraw draw = s_Draw.load();
    return draw != nullptr ? draw(generator, output, length) : mbedtls_ctr_drbg_random(generator, output, length);
}

void GenerateRandomBytes(void* buffer, uint64_t length, TLSErrorState* es)
{
    if (!IsClean(es))
        return;
    if (buffer == nullptr)
    {
        RaiseError(es, kTLSErrorInvalidArgument);
        return;
    }
    GlobalState* state = GetGlobalState(es);
    if (state == nullptr)
        return;
    auto* out = static_cast<unsigned char*>(buffer);
    for (uint64_t done = 0; done < length;)
    {
        // For 2500 bytes the draws are 1024, 1024 and 452. A length of 0 draws nothing.
        size_t chunk = size_t(std::min<uint64_t>(length - done, kMaxDraw));
        int result = RandomCallback(&state->generator, out + done, chunk);
        if (result != 0)
        {
            bool random = result == MBEDTLS_ERR_CTR_DRBG_ENTROPY_SOURCE_FAILED || result == MBEDTLS_ERR_CTR_DRBG_REQUEST_TOO_BIG;
            RaiseLibraryError(es, random ? kTLSErrorRandomFailure : kTLSErrorInternal, result);
            // Chunks drawn before the failure stay in the buffer, so callers must check the error
            // state before using it.
            return;
        }
        done += chunk;
    }
}

void SetRandomDrawForTests(RandomDraw draw)
{
    s_Draw.store(draw);
}
} // namespace TLS
