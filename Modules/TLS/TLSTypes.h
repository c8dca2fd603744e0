#pragma once
// The TLS module's flat interface: error states, references, protocol ranges, verify results and
// the callback shapes shared by keys, certificate lists, verification and connections. Every
// operation ends with an error-state pointer and works only while that state is clean.
#include <cstddef>
#include <cstdint>

struct TLSErrorState
{
    uint32_t magic;
    uint32_t code;     // 0, or the first error raised
    int64_t reserved;  // the library's own error code where one applies
};
static_assert(sizeof(TLSErrorState) == 16);

inline constexpr uint32_t kTLSErrorStateMagic = 0x06CBFAC7;

enum TLSErrorCode : uint32_t
{
    kTLSErrorNone = 0,
    kTLSErrorInvalidArgument = 1,
    kTLSErrorInvalidFormat = 2,
    kTLSErrorInvalidPassword = 3,
    kTLSErrorInvalidState = 4,
    kTLSErrorBufferOverflow = 5,
    kTLSErrorInternal = 7,
    kTLSErrorRandomFailure = 9,
    kTLSErrorStreamClosed = 10,
    kTLSErrorWouldBlock = 0x100001,
    kTLSErrorFatalVerification = 0x100004,
};

// Verify results: 0 trusted, else bits of MapVerifyFlags.
inline constexpr uint32_t kTLSVerifyTrusted = 0;
inline constexpr uint32_t kTLSVerifyFatal = 0xFFFFFFFF;
inline constexpr uint32_t kTLSVerifyNotDone = 0x80000000;
inline constexpr uint32_t kTLSInvalidCipherSuite = 0xFFFFFF;
// A host-name length meaning "no host name: skip the name check".
inline constexpr uint64_t kTLSNoHostName = ~uint64_t(0);

// Opaque references; the value 1 is the invalid reference (kTLSInvalidRef).
struct TLSKey;
struct TLSCertificate;
struct TLSCertificateList;
struct TLSContext;
inline constexpr uintptr_t kTLSInvalidRef = 1;
template <typename T>
inline T* TLSInvalid()
{
    return reinterpret_cast<T*>(kTLSInvalidRef);
}
template <typename T>
inline bool TLSIsInvalid(const T* ref)
{
    return ref == nullptr || reinterpret_cast<uintptr_t>(ref) == kTLSInvalidRef;
}

// Protocol numbers: 0 = TLS 1.0, 1 = TLS 1.1, 2 = TLS 1.2.
struct TLSProtocolRange
{
    uint32_t min;
    uint32_t max;
};

using TLSReadCallback = uint64_t (*)(void* userData, uint8_t* buffer, uint64_t length, TLSErrorState* es);
using TLSWriteCallback = uint64_t (*)(void* userData, const uint8_t* data, uint64_t length, TLSErrorState* es);
struct TLSCallbacks
{
    TLSReadCallback read;
    TLSWriteCallback write;
    void* userData;
};

// Per certificate of a walk, top down: the running result for it; a non-zero answer marks it bad.
using TLSVerifyCertificateCallback = uint32_t (*)(void* userData, TLSCertificate* certificate, uint32_t result, TLSErrorState* es);
// A connection's own verification of the peer's chain (replaces the default-CA check).
using TLSVerifyChainCallback = uint32_t (*)(void* userData, TLSCertificateList* chain, TLSErrorState* es);
// Asked for this side's certificate: fills both outputs (each starts as the invalid reference).
using TLSCertificateCallback = void (*)(void* userData, TLSContext* context, const char* hostName, uint64_t hostNameLength,
                                        const void* reserved0, uint64_t reserved1, TLSCertificateList** outList, TLSKey** outKey,
                                        TLSErrorState* es);
using TLSTraceCallback = void (*)(void* userData, TLSContext* context, const char* text, uint64_t length);
