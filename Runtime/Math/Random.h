#pragma once
// The engine's pseudo-random generator: 128-bit xorshift (x, y, z, w), period 2^128 - 1.
// Random and Random4 are plain values owned by their user (particles, shapes, networking) and
// not thread safe; the process-wide generator behind the script API is ScriptingRandom.

#include <cstdint>

struct Random
{
    uint32_t x, y, z, w;

    // x = seed, then each word is the previous one times 1812433253 plus 1 (mod 2^32).
    void SetSeed(uint32_t seed);
    // Advances the state; returns the new w.
    uint32_t Get();
    // The low 23 bits of Get scaled to [0, 1]: 0 and 1.0 are both reachable.
    float GetFloat();
    // f * a + (1 - f) * b with f = GetFloat: f = 1 gives a, f = 0 gives b.
    float Range(float a, float b);
    // min < max: [min, max); min > max: (max, min]; min == max: min without advancing.
    int32_t RangeInt(int32_t min, int32_t max);
};

static_assert(sizeof(Random) == 16, "Random is four 32-bit words");

// Four independent generators stepped together; stream k is word k of each of x, y, z, w.
struct Random4
{
    uint32_t x[4], y[4], z[4], w[4];

    // Stream k is seeded like Random::SetSeed(seed + 367 * k).
    void SetSeed(uint32_t seed);
    // Advances every stream; out[k] is stream k's Random::Get.
    void Get(uint32_t out[4]);
    // out[k] is stream k's Random::GetFloat.
    void GetFloat(float out[4]);
};

static_assert(sizeof(Random4) == 64, "Random4 is sixteen 32-bit words");

// The process-wide generator. Every call takes the generator's lock, so concurrent callers
// each get whole steps of the one sequence, and a single thread sees exactly the sequence of
// an unshared Random in the same state. Any thread.
class ScriptingRandom
{
public:
    void SetSeed(uint32_t seed);
    uint32_t Get();
    float GetFloat();
    float Range(float a, float b);
    int32_t RangeInt(int32_t min, int32_t max);
    // A copy of the four words, and their replacement (the script API's state property).
    Random GetState();
    void SetState(const Random& state);
};

// Seeded once at load time with GenerateRandomSeed128 (x and y from bytes 0-7, z and w from
// bytes 8-15).
ScriptingRandom& GetScriptingRandom();
