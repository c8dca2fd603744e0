#include "Runtime/Math/RandomSeed.h"

#include "Platform/DeviceInfo/DeviceInfo.h"
#include "Runtime/Threads/TickClock.h"
#include "Runtime/Utilities/SpookyHash.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/time.h>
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
        return h1 ^ h2;
    }

    // Returns the number of bytes read; a short read on a non-blocking device stops early.
    size_t ReadFromDevice(const char* path, int flags, uint8_t* out, size_t size)
    {
        int fd;
        do
            fd = open(path, flags);
        while (fd < 0 && errno == EINTR);
        if (fd < 0)
            return static_cast<size_t>(-1);
        size_t done = 0;
        while (done < size)
        {
            const ssize_t n = read(fd, out + done, size - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        close(fd);
        return done;
    }
}

void GenerateRandomSeed128(uint8_t out[16])
{
    size_t got = ReadFromDevice("/dev/urandom", O_RDONLY, out, 16);
    if (got == static_cast<size_t>(-1))
        got = ReadFromDevice("/dev/random", O_RDONLY | O_NONBLOCK, out, 16);
    if (got != 16)
        GenerateFallbackRandomSeed128(out);
}

void GenerateFallbackRandomSeed128(uint8_t out[16])
{
    FallbackSeedRecord record;
    std::memset(&record, 0, sizeof(record));
    timeval now;
    gettimeofday(&now, nullptr);
    record.wallClockTicks = static_cast<int64_t>(now.tv_sec) * 10000000 + static_cast<int64_t>(now.tv_usec) * 10 + 621355968000000000;
    record.monotonicTicks = static_cast<int64_t>(GetTimeSinceStartupTicks());
    record.buildIdentifierHash = FoldedHash(kBuildIdentifier);
    record.counter = s_FallbackSeedCounter.fetch_add(1, std::memory_order_seq_cst) + 1;
    record.processId = static_cast<int32_t>(getpid());
    record.deviceIdentifierHash = FoldedHash(IPhoneGetDeviceUniqueIdentifier());

    uint64_t h1 = 0;
    uint64_t h2 = 0;
    SpookyHash::Hash128(&record, sizeof(record), &h1, &h2);
    std::memcpy(out + 0, &h1, 8);
    std::memcpy(out + 8, &h2, 8);
}
