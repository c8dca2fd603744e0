/*
 * Generates pseudo-random numbers with a xorshift step over four 32-bit words. Random runs one
 * stream, Random4 runs four side by side, and ScriptingRandom guards one process-wide Random with
 * a spin lock. Floats and ranges are derived from the same raw step, so the order and number of
 * draws decide what follows. The shared stream gets a generated seed during static initialisation.
 */
#include "Runtime/Math/Random.h"

#include "Runtime/Math/RandomSeed.h"
#include "Runtime/Threads/CpuPause.h"

#include <atomic>
#include <cstring>

namespace
{
    constexpr uint32_t kSeedMultiplier = 1812433253u;

    // Advances the state in place and returns the new w. A state of four zeros would stay zero
    // forever; SetSeed cannot produce it, since x = 0 gives y = 1.
    inline uint32_t XorShiftStep(uint32_t& x, uint32_t& y, uint32_t& z, uint32_t& w)
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }

    // The float nearest 1/8388607 (bits 0x34000001): 0x7FFFFF maps to exactly 1.0.
    inline float BitsToUnitFloat(uint32_t bits)
    {
        // Uses the low 23 bits, so both 0 and 1 can come out.
        return static_cast<float>(bits & 0x7FFFFFu) * 1.1920930376e-7f;
    }
}

void Random::SetSeed(uint32_t seed)
{
    // Each word is derived from the one before, modulo 2^32, so the order matters.
    x = seed;
    y = x * kSeedMultiplier + 1u;
    z = y * kSeedMultiplier + 1u;
    w = z * kSeedMultiplier + 1u;
}

uint32_t Random::Get()
{
    return XorShiftStep(x, y, z, w);
}

float Random::GetFloat()
{
    return BitsToUnitFloat(Get());
}

float Random::Range(float a, float b)
{
    const float f = GetFloat();
    // The draw weights a, not b: Range(10, 20) with f = 0.25 gives 2.5 + 15 = 17.5.
    return f * a + (1.0f - f) * b;
}

int32_t Random::RangeInt(int32_t min, int32_t max)
{
    // Differences and modulo in uint32, so the full int32 span works without overflow.
    if (min < max)
    {
        // max is excluded: for RangeInt(-2, 3) the span is 5, and r = 7 gives -2 + 2 = 0.
        const uint32_t r = Get();
        return static_cast<int32_t>(static_cast<uint32_t>(min) + r % (static_cast<uint32_t>(max) - static_cast<uint32_t>(min)));
    }
    if (min > max)
    {
        // Reversed bounds count down from min, and max is still excluded: RangeInt(3, -2) gives -1
        // to 3.
        const uint32_t r = Get();
        return static_cast<int32_t>(static_cast<uint32_t>(min) - r % (static_cast<uint32_t>(min) - static_cast<uint32_t>(max)));
    }
    // Equal bounds draw nothing, so the state does not advance, and a modulo by zero is avoided.
    return min;
}

void Random4::SetSeed(uint32_t seed)
{
    for (int k = 0; k < 4; ++k)
    {
        Random stream;
        // Lane k repeats the sequence of a Random seeded with seed + 367 * k.
        stream.SetSeed(seed + 367u * static_cast<uint32_t>(k));
        x[k] = stream.x;
        y[k] = stream.y;
        z[k] = stream.z;
        w[k] = stream.w;
    }
}

void Random4::Get(uint32_t out[4])
{
    for (int k = 0; k < 4; ++k)
        out[k] = XorShiftStep(x[k], y[k], z[k], w[k]);
}

void Random4::GetFloat(float out[4])
{
    uint32_t bits[4];
    Get(bits);
    for (int k = 0; k < 4; ++k)
        out[k] = BitsToUnitFloat(bits[k]);
}

namespace
{
    // Seed 0's state until the load-time seeding below replaces it.
    Random s_ScriptingRandom = {0u, 1u, 1812433254u, 1900727103u};
    // A spin lock: constant-initialised (usable before any static constructor runs) and held
    // for a few instructions only.
    std::atomic<bool> s_ScriptingRandomLocked{false};
    ScriptingRandom s_ScriptingRandomFace;

    // Holds the lock for its scope. It is not recursive: taking it twice on one thread would spin
    // forever, so the locked methods call s_ScriptingRandom and not each other.
    class ScriptingRandomLock
    {
    public:
        ScriptingRandomLock()
        {
            while (s_ScriptingRandomLocked.exchange(true, std::memory_order_acquire))
            {
                // Waits on plain reads, which disturb the lock's cache line less than repeated
                // exchanges.
                while (s_ScriptingRandomLocked.load(std::memory_order_relaxed))
                    CpuPause();
            }
        }
        // The release pairs with the acquire above, so the next holder sees the finished state.
        ~ScriptingRandomLock() { s_ScriptingRandomLocked.store(false, std::memory_order_release); }
        ScriptingRandomLock(const ScriptingRandomLock&) = delete;
        ScriptingRandomLock& operator=(const ScriptingRandomLock&) = delete;
    };

    void SeedScriptingRandom()
    {
        uint8_t seed[16];
        GenerateRandomSeed128(seed);
        Random state;
        std::memcpy(&state.x, seed + 0, 4);
        std::memcpy(&state.y, seed + 4, 4);
        std::memcpy(&state.z, seed + 8, 4);
        std::memcpy(&state.w, seed + 12, 4);
        s_ScriptingRandomFace.SetState(state);
    }

    // The initialiser exists for its call. Static constructors that run earlier draw from the seed
    // 0 sequence, and a seed they set is replaced here.
    const bool s_ScriptingRandomSeeded = (SeedScriptingRandom(), true);
}

void ScriptingRandom::SetSeed(uint32_t seed)
{
    // Held across the four words, so no other thread draws from a half-seeded state.
    ScriptingRandomLock lock;
    s_ScriptingRandom.SetSeed(seed);
}

uint32_t ScriptingRandom::Get()
{
    ScriptingRandomLock lock;
    return s_ScriptingRandom.Get();
}

float ScriptingRandom::GetFloat()
{
    ScriptingRandomLock lock;
    return s_ScriptingRandom.GetFloat();
}

float ScriptingRandom::Range(float a, float b)
{
    ScriptingRandomLock lock;
    return s_ScriptingRandom.Range(a, b);
}

int32_t ScriptingRandom::RangeInt(int32_t min, int32_t max)
{
    ScriptingRandomLock lock;
    return s_ScriptingRandom.RangeInt(min, max);
}

// Returns a copy; passing it to SetState later replays the same sequence.
Random ScriptingRandom::GetState()
{
    ScriptingRandomLock lock;
    return s_ScriptingRandom;
}

void ScriptingRandom::SetState(const Random& state)
{
    ScriptingRandomLock lock;
    s_ScriptingRandom = state;
}

ScriptingRandom& GetScriptingRandom()
{
    return s_ScriptingRandomFace;
}
