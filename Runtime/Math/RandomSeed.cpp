/*
 * Fills 16 bytes from the random source and, if that read fails, from a hash of clocks, process
 * and device data. GenerateRandomSeed128 makes that choice, and the fallback can also be called
 * directly. The atomic call counter is the only state kept here between calls.
 */
#include "Runtime/Math/RandomSeed.h"

#include "Platform/DeviceInfo/DeviceInfo.h"
#include "Runtime/Threads/TickClock.h"
#include "Runtime/Utilities/DateTime.h"
#include "Runtime/Utilities/RandomBytes.h"
#include "Runtime/Utilities/SpookyHash.h"

#include <atomic>
#include <cstring>
#include <unistd.h>

namespace
{
    // Any constant 24-character build identifier: only its hash enters the record.
    constexpr char kBuildIdentifier[] = "2019.1.12f1_trelm_000001";
    static_assert(sizeof(kBuildIdentifier) - 1 == 24, "the build identifier is 24 characters");

    std::atomic<int32_t> s_FallbackSeedCounter{0};

    struct FallbackSeedRecord
    {
        int64_t wallClockTicks;  // 100 ns since 0001-01-01
        int64_t monotonicTicks;
        uint64_t buildIdentifierHash;
        int64_t counter;
        int32_t processId;
        int32_t unused;
        uint64_t deviceIdentifierHash;
    };
    static_assert(sizeof(FallbackSeedRecord) == 48, "the fallback seed record is 48 bytes");

    uint64_t FoldedHash(const char* text)
    {
        uint64_t h1 = 0;
        uint64_t h2 = 0;
        SpookyHash::Hash128(text, std::strlen(text), &h1, &h2);
        // Both halves are mixed into the one 64-bit field the record has for each string.
        return h1 ^ h2;
    }
}

void GenerateRandomSeed128(uint8_t out[16])
{
    // The fallback writes all 16 bytes, so nothing a failed read left in out survives.
    if (!ReadRandomBytes(out, 16))
        GenerateFallbackRandomSeed128(out);
}

void GenerateFallbackRandomSeed128(uint8_t out[16])
{
    FallbackSeedRecord record;
    // The record is hashed as raw bytes, so unused must hold a fixed value too.
    std::memset(&record, 0, sizeof(record));
    record.wallClockTicks = GetCurrentTimeTicks();
    record.monotonicTicks = static_cast<int64_t>(GetTimeSinceStartupTicks());
    record.buildIdentifierHash = FoldedHash(kBuildIdentifier);
    // fetch_add returns the old value, hence the + 1: the first call records 1.
    record.counter = s_FallbackSeedCounter.fetch_add(1, std::memory_order_seq_cst) + 1;
    record.processId = static_cast<int32_t>(getpid());
    record.deviceIdentifierHash = FoldedHash(IPhoneGetDeviceUniqueIdentifier());

    uint64_t h1 = 0;
    uint64_t h2 = 0;
    SpookyHash::Hash128(&record, sizeof(record), &h1, &h2);
    std::memcpy(out + 0, &h1, 8);
    std::memcpy(out + 8, &h2, 8);
}
