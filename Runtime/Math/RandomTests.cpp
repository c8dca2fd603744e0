#include "Runtime/Math/Random.h"
#include "Runtime/Math/RandomSeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
    Random MakeState(uint32_t x, uint32_t y, uint32_t z, uint32_t w)
    {
        Random r;
        r.x = x;
        r.y = y;
        r.z = z;
        r.w = w;
        return r;
    }
}

TEST(RandomTests, MatchesPublishedXorShift128Sequence)
{
    // Marsaglia, "Xorshift RNGs" (J. Stat. Software 8(14), 2003): xor128 with its default state
    // x = 123456789, y = 362436069, z = 521288629, w = 88675123. 3701687786 is the widely
    // reproduced first output; the rest were computed with an independent Python transcription.
    Random r = MakeState(123456789u, 362436069u, 521288629u, 88675123u);
    const uint32_t expected[] = {3701687786u, 458299110u, 2500872618u, 3633119408u, 516391518u};
    for (uint32_t value : expected)
        EXPECT_EQ(r.Get(), value);
}

TEST(RandomTests, SeedsAndSequenceFromFixedSeed)
{
    Random r;
    r.SetSeed(0);
    EXPECT_EQ(r.x, 0u);
    EXPECT_EQ(r.y, 1u);
    EXPECT_EQ(r.z, 1812433254u);
    EXPECT_EQ(r.w, 1900727103u);

    // Computed with the same Python transcription (seeding rule plus xor128 step).
    r.SetSeed(42);
    const uint32_t expected[] = {4076870683u, 2922739962u, 1700172395u, 2620808347u, 1864723394u, 1792162932u};
    for (uint32_t value : expected)
        EXPECT_EQ(r.Get(), value);
}

TEST(RandomTests, FloatsReachBothEnds)
{
    // With x = 0 the step is w' = w ^ (w >> 19): 0x7FFFF0 gives low bits 0x7FFFFF, 0 gives 0.
    Random top = MakeState(0u, 0u, 0u, 0x7FFFF0u);
    EXPECT_EQ(top.GetFloat(), 1.0f);
    Random bottom = MakeState(0u, 0u, 0u, 0u);
    EXPECT_EQ(bottom.GetFloat(), 0.0f);

    Random s;
    s.SetSeed(7);
    for (int i = 0; i < 100000; ++i)
    {
        const float f = s.GetFloat();
        ASSERT_TRUE(f >= 0.0f && f <= 1.0f) << f;
    }
}

TEST(RandomTests, RangeWeightsTheEnds)
{
    Random a;
    a.SetSeed(3);
    Random b = a;
    for (int i = 0; i < 1000; ++i)
    {
        const float f = b.GetFloat();
        const float v = a.Range(0.0f, 1.0f);
        EXPECT_EQ(v, 1.0f - f);
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
    Random c;
    c.SetSeed(3);
    Random d = c;
    const float f = d.GetFloat();
    EXPECT_EQ(c.Range(10.0f, 20.0f), f * 10.0f + (1.0f - f) * 20.0f);
}

TEST(RandomTests, RangeIntCases)
{
    Random r;
    r.SetSeed(11);
    const Random before = r;
    EXPECT_EQ(r.RangeInt(5, 5), 5);
    EXPECT_EQ(std::memcmp(&r, &before, sizeof(r)), 0) << "an empty range must not advance";

    bool sawMinMax[4] = {};
    for (int i = 0; i < 2000; ++i)
    {
        EXPECT_EQ(r.RangeInt(0, 1), 0);
        const int32_t down = r.RangeInt(3, 0);
        ASSERT_GE(down, 1);
        ASSERT_LE(down, 3);
        sawMinMax[down] = true;
        const int32_t wide = r.RangeInt(INT32_MIN, INT32_MAX);
        ASSERT_LT(wide, INT32_MAX);
    }
    EXPECT_TRUE(sawMinMax[1] && sawMinMax[2] && sawMinMax[3]);

    // min + (r mod (max - min)) on the exact next word.
    Random p;
    p.SetSeed(99);
    Random q = p;
    const uint32_t word = q.Get();
    EXPECT_EQ(p.RangeInt(-10, 7), static_cast<int32_t>(-10 + static_cast<int32_t>(word % 17u)));
}

TEST(RandomTests, Random4StreamsMatchSingleGenerators)
{
    Random4 r4;
    r4.SetSeed(1000);
    Random streams[4];
    for (int k = 0; k < 4; ++k)
        streams[k].SetSeed(1000 + 367 * k);
    EXPECT_EQ(r4.x[2], streams[2].x);
    EXPECT_EQ(r4.w[2], streams[2].w);
    Random s734;
    s734.SetSeed(1734);
    EXPECT_EQ(r4.z[2], s734.z);

    for (int i = 0; i < 50; ++i)
    {
        uint32_t words[4];
        r4.Get(words);
        for (int k = 0; k < 4; ++k)
            ASSERT_EQ(words[k], streams[k].Get());
        float floats[4];
        r4.GetFloat(floats);
        for (int k = 0; k < 4; ++k)
            ASSERT_EQ(floats[k], streams[k].GetFloat());
    }
}

TEST(RandomTests, ScriptingRandomFollowsTheSequenceOfItsState)
{
    ScriptingRandom& global = GetScriptingRandom();
    global.SetSeed(42);
    Random reference;
    reference.SetSeed(42);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(global.Get(), reference.Get());
    EXPECT_EQ(global.GetFloat(), reference.GetFloat());
    EXPECT_EQ(global.Range(2.0f, 4.0f), reference.Range(2.0f, 4.0f));
    EXPECT_EQ(global.RangeInt(-5, 50), reference.RangeInt(-5, 50));
    const Random state = global.GetState();
    EXPECT_EQ(std::memcmp(&state, &reference, sizeof(state)), 0);
}

TEST(RandomTests, ScriptingRandomIsSafeForConcurrentCallers)
{
    // Every step is taken whole: the union of what the threads drew is exactly the first
    // threads x draws outputs of the sequence, none lost or repeated. Unlocked, concurrent
    // steps read the same words and hand out duplicates. Three rounds to give a race a chance.
    constexpr int kThreads = 4;
    constexpr int kDraws = 20000;
    for (int round = 0; round < 3; ++round)
    {
        ScriptingRandom& global = GetScriptingRandom();
        global.SetSeed(1234u + round);
        std::vector<std::vector<uint32_t>> drawn(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
        {
            threads.emplace_back([&drawn, &global, t] {
                drawn[t].reserve(kDraws);
                for (int i = 0; i < kDraws; ++i)
                    drawn[t].push_back(global.Get());
            });
        }
        for (std::thread& thread : threads)
            thread.join();

        std::vector<uint32_t> all;
        for (const std::vector<uint32_t>& part : drawn)
            all.insert(all.end(), part.begin(), part.end());
        Random reference;
        reference.SetSeed(1234u + round);
        std::vector<uint32_t> expected(kThreads * kDraws);
        for (uint32_t& value : expected)
            value = reference.Get();
        std::sort(all.begin(), all.end());
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(all, expected);
    }
}

TEST(RandomTests, SeedMaterialDiffersBetweenCalls)
{
    uint8_t a[16];
    uint8_t b[16];
    GenerateRandomSeed128(a);
    GenerateRandomSeed128(b);
    EXPECT_NE(std::memcmp(a, b, 16), 0);

    // The fallback's counter separates back-to-back calls even within one clock tick.
    GenerateFallbackRandomSeed128(a);
    GenerateFallbackRandomSeed128(b);
    EXPECT_NE(std::memcmp(a, b, 16), 0);
}
