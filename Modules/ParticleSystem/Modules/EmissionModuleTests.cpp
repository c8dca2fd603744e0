/*
 * Checks the emission module in two parts: how many particles the rates and bursts emit in a step,
 * and how the settings survive storing and loading. The counting tests call the static functions
 * on a state with a fixed seed and compare both the counts and the generator, since the number of
 * random draws is part of the expected behaviour. The storage tests write either the module itself
 * or a struct that mimics another stored layout, then read the bytes back into a real module. The
 * mimic structs work only while their field names, order and type strings match what the module's
 * reader looks for.
 */
#include "Modules/ParticleSystem/Modules/EmissionModule.h"

#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

namespace
{
    // State and settings for the counting tests. The fixed seed makes the random draws the same on
    // each run, so a test may compare generator states exactly.
    struct Emission
    {
        ParticleSystemEmissionState state;
        ParticleSystemEmissionData data{kMemDefault};

        Emission() { state.Restart(1234); }
        // Takes the next slot and returns a reference into data.bursts, so a test can go on
        // changing the burst after adding it. The count is not checked against the number of slots
        // here.
        ParticleSystemEmissionBurst& AddBurst(float time, float count)
        {
            ParticleSystemEmissionBurst& burst = data.bursts[data.burstCount++];
            burst.time = time;
            burst.countCurve.Reset(kModeScalar, count);
            return burst;
        }
        uint32_t Bursts(float from, float to, bool repeats = true) { return EmissionModule::AccumulateBursts(state, data, repeats, 5.0f, from, to); }
    };

    // Compares the whole state, so two generators from the same start are equal here when both
    // have made the same number of draws.
    bool SameGenerator(const Random& a, const Random& b)
    {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }

    // Takes the generator by value, leaving the caller's untouched. Comparing the result with the
    // live state shows that a call drew exactly once.
    Random AdvancedOnce(Random random)
    {
        random.Get();
        return random;
    }

    // The module in a wrapper with a field after it, so a read that loses its place shows.
    struct StoredEmission
    {
        EmissionModule module{kMemDefault};
        int32_t marker = 0;
        static const char* GetTypeString() { return "Wrapper"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(module, "EmissionModule");
            transfer.Transfer(marker, "marker");
        }
    };

    // The module's stored layout with as many burst elements as asked.
    struct ManyBursts
    {
        bool enabled = true;
        MinMaxCurve rateOverTime;
        MinMaxCurve rateOverDistance;
        // Written as it stands and independent of the size of bursts, so a test has to set both to
        // the same number.
        int32_t burstCount = 8;
        dynamic_array<ParticleSystemEmissionBurst> bursts;
        static const char* GetTypeString() { return "EmissionModule"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // Versions 1 to 3 are the layouts OldEmission writes; 4 makes the reader take the two
            // rates and the burst array without conversion.
            transfer.SetVersion(4);
            transfer.Transfer(enabled, "enabled");
            transfer.Align();
            transfer.Transfer(rateOverTime, "rateOverTime");
            transfer.Transfer(rateOverDistance, "rateOverDistance");
            transfer.Transfer(burstCount, "m_BurstCount");
            transfer.Align();
            transfer.Transfer(bursts, "m_Bursts");
            transfer.Align();
        }
    };

    struct ManyBurstsWrapper
    {
        ManyBursts module;
        int32_t marker = 0;
        static const char* GetTypeString() { return "Wrapper"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(module, "EmissionModule");
            transfer.Transfer(marker, "marker");
        }
    };

    // Layouts of versions 1 to 3: one rate with a type, four bursts in plain fields.
    struct OldEmission
    {
        // A run-time value, so one struct can write three layouts: m_Type and rate exist up to
        // version 2, the cntmax fields from version 2 on, and version 3 stores no rate at all.
        int16_t version = 3;
        int32_t type = 0;
        MinMaxCurve rate;
        int32_t cnt[4] = {0, 0, 0, 0};
        int32_t cntmax[4] = {0, 0, 0, 0};
        float time[4] = {0, 0, 0, 0};
        static const char* GetTypeString() { return "EmissionModule"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(version);
            bool enabled = true;
            transfer.Transfer(enabled, "enabled");
            transfer.Align();
            if (version <= 2)
            {
                transfer.Transfer(type, "m_Type");
                transfer.Transfer(rate, "rate");
            }
            // Long enough for the longest name built below, "cntmax3", which needs 8 characters
            // with its terminator.
            char name[16];
            for (int k = 0; k < 4; ++k)
            {
                std::snprintf(name, sizeof(name), "cnt%d", k);
                transfer.Transfer(cnt[k], name);
                std::snprintf(name, sizeof(name), "cntmax%d", k);
                // At version 1 a cntmax set by the test never reaches the stored bytes, so the
                // reader has just cnt to go by.
                if (version >= 2)
                    transfer.Transfer(cntmax[k], name);
                std::snprintf(name, sizeof(name), "time%d", k);
                transfer.Transfer(time[k], name);
            }
        }
    };

    struct OldEmissionWrapper
    {
        OldEmission module;
        static const char* GetTypeString() { return "Wrapper"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(module, "EmissionModule");
        }
    };

    // A burst stored at version 1: plain counts.
    struct OldBurst
    {
        // Carries the type string of the current burst, so it is the version, not the type, that
        // tells the reader to convert. The time is fixed at 0.5 to show that a field next to the
        // converted ones loads unchanged.
        uint32_t minCount = 0;
        uint32_t maxCount = 0;
        static const char* GetTypeString() { return "ParticleSystemEmissionBurst"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(1);
            float time = 0.5f;
            transfer.Transfer(time, "time");
            transfer.Transfer(minCount, "minCount");
            transfer.Transfer(maxCount, "maxCount");
        }
    };

    struct OldBurstWrapper
    {
        OldBurst burst;
        static const char* GetTypeString() { return "Wrapper"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(burst, "burst");
        }
    };

    // The reading side for OldBurstWrapper: the same type string and field name around the current
    // burst type.
    struct BurstWrapper
    {
        ParticleSystemEmissionBurst burst;
        static const char* GetTypeString() { return "Wrapper"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(burst, "burst");
        }
    };
}

// The default rate is 10 a second, so a step of 0.016 s adds 0.16. Six steps reach 0.96 and emit
// nothing; the seventh reaches 1.12, emits one and leaves 0.12 in the carry.
TEST(EmissionModuleTests, RateOverTimeCarriesFractions)
{
    Emission e;
    uint32_t rate = 0;
    for (int step = 0; step < 6; ++step)
        EXPECT_EQ(0u, EmissionModule::EmitOverTime(e.state, e.data, 0.016f * step, 0.016f * (step + 1), 5.0f, rate)) << step;
    EXPECT_NEAR(0.96f, e.state.carry, 1e-5f);
    EXPECT_EQ(1u, EmissionModule::EmitOverTime(e.state, e.data, 0.096f, 0.112f, 5.0f, rate));
    EXPECT_EQ(1u, rate);
    EXPECT_NEAR(0.12f, e.state.carry, 1e-5f);
    // The interval is the reciprocal of what the step itself added, without the carry: 1 / 0.16 =
    // 6.25.
    EXPECT_FLOAT_EQ(1.0f / 0.16f, e.state.interval);

    // A zero rate keeps the carry, sets the interval to 1 and still draws once.
    e.data.rateOverTime.Reset(kModeScalar, 0.0f);
    const Random before = e.state.random;
    EXPECT_EQ(0u, EmissionModule::EmitOverTime(e.state, e.data, 0.2f, 0.3f, 5.0f, rate));
    EXPECT_NEAR(0.12f, e.state.carry, 1e-5f);
    EXPECT_EQ(1.0f, e.state.interval);
    EXPECT_TRUE(SameGenerator(AdvancedOnce(before), e.state.random));
}

// A burst belongs to the window that holds its time, with the start included and the end excluded,
// so adjoining windows neither miss it nor fire it twice.
TEST(EmissionModuleTests, BurstWindows)
{
    Emission e;
    e.data.rateOverTime.Reset(kModeScalar, 0.0f);
    ParticleSystemEmissionBurst& burst = e.AddBurst(0.0f, 30.0f);
    // The expected value is the total for the window. With a constant count of 30 it is 30 or 0,
    // even where several repeat times fall inside: 0.9 to 2.1 s holds repeats at 1.0, 1.5 and 2.0
    // and still gives 30.
    struct Case { int cycles; float interval, time, from, to; uint32_t expected; };
    const Case cases[] = {
        {1, 0.01f, 0.0f, 0.0f, 0.1f, 30},    // the first cycle in a window starting at its time
        {1, 0.01f, 0.0f, 0.1f, 0.2f, 0},
        {1, 0.01f, 0.1f, 0.0f, 0.1f, 0},     // at the window's end: the next window's
        {1, 0.01f, 0.1f, 0.1f, 0.2f, 30},
        {3, 1.0f, 0.0f, 0.95f, 1.05f, 30},   // cycles at 0, 1 and 2 s, not 3 s
        {3, 1.0f, 0.0f, 1.95f, 2.05f, 30},
        {3, 1.0f, 0.0f, 2.95f, 3.05f, 0},
        {0, 1.0f, 0.0f, 9.95f, 10.05f, 30},  // without end
        {3, 1.0f, 0.0f, 0.5f, 1.5f, 30},
        {3, 1.0f, 0.0f, 1.5f, 2.5f, 30},
        {3, 1.0f, 0.0f, 2.5f, 3.5f, 0},
        {0, 0.5f, 1.0f, 10.2f, 10.6f, 30},   // the repeat at 10.5
        {0, 0.5f, 1.0f, 10.1f, 10.4f, 0},
        {0, 0.5f, 0.0f, 0.9f, 2.1f, 30},     // three repeat times, one firing
    };
    for (const Case& c : cases)
    {
        // All three timing fields are set for each case, because the cases share one burst and a
        // value left from the case before would shift the firing times.
        burst.cycleCount = c.cycles;
        burst.repeatInterval = c.interval;
        burst.time = c.time;
        EXPECT_EQ(c.expected, e.Bursts(c.from, c.to)) << c.cycles << " " << c.time << " [" << c.from << ", " << c.to << ")";
    }
}

// A step that wraps past the loop's end: first firings up to the end count, repeats before the
// end do not; the rate covers both stretches.
TEST(EmissionModuleTests, AWrappingStep)
{
    // A start of 0.9 and an end of 0.05 in a loop of 1 s make two stretches, 0.9 to 1.0 and 0 to
    // 0.05. At 10 a second they add 1.5: one particle now and 0.5 carried.
    Emission e;
    e.AddBurst(1.0f, 3.0f);  // at the end of a cycle of 1 s
    // Its first firing at 0.15 lies outside both stretches, so this burst could add its 100 just
    // through the repeat at 0.95.
    ParticleSystemEmissionBurst& repeating = e.AddBurst(0.15f, 100.0f);
    repeating.cycleCount = 0;
    repeating.repeatInterval = 0.4f;  // repeats at 0.55 and 0.95
    uint32_t rate = 0;
    const uint32_t total = EmissionModule::EmitOverTime(e.state, e.data, 0.9f, 0.05f, 1.0f, rate);
    EXPECT_EQ(1u, rate) << "10 a second over 0.05 + 0.1 s";
    EXPECT_NEAR(0.5f, e.state.carry, 1e-5f);
    // One from the rate and three from the burst at exactly 1 s. That burst sits on the loop's
    // end, which an ordinary window would leave out; here it has to fire, as no later window would
    // reach it.
    EXPECT_EQ(1u + 3u, total);
    // The same stretch asked for directly with repeats on. The end of 1.0001 takes in the burst at
    // 1 s, and the repeat at 0.95 now adds its 100.
    EXPECT_EQ(3u + 100u, EmissionModule::AccumulateBursts(e.state, e.data, true, 1.0f, 0.9f, 1.0001f)) << "with repeats the second would fire";
}

TEST(EmissionModuleTests, BurstCounts)
{
    Emission e;
    ParticleSystemEmissionBurst& burst = e.AddBurst(0.0f, 30.0f);

    // The probability draw: equal to the draw emits nothing; 1 never draws.
    Random copy = e.state.random;
    // Drawing from the copy foretells the value BurstCount will draw, which puts the probability
    // exactly on the limit. It also advances the copy once, so the comparison below proves that
    // the call made one draw and no more.
    burst.probability = copy.GetFloat();
    EXPECT_EQ(0u, EmissionModule::BurstCount(e.state, burst, 0.0f));
    EXPECT_TRUE(SameGenerator(copy, e.state.random));
    burst.probability = 1.0f;
    const Random before = e.state.random;
    EXPECT_EQ(30u, EmissionModule::BurstCount(e.state, burst, 0.0f));
    EXPECT_TRUE(SameGenerator(before, e.state.random));
    // Nothing can pass a probability of 0, because a draw equal to the probability already counts
    // as a miss.
    burst.probability = 0.0f;
    EXPECT_EQ(0u, EmissionModule::BurstCount(e.state, burst, 0.0f));
    burst.probability = 1.0f;

    // Two constants 5 and 2: 2 to 5 inclusive; 4 and 4: 4, one draw.
    burst.countCurve.Reset(kModeRandomBetweenScalars, 2.0f);
    // The lower bound is above the upper one on purpose: the range has to come out as 2 to 5
    // whichever constant holds the larger value.
    burst.countCurve.minScalar = 5.0f;
    // 400 draws over four values make a missing one practically impossible, and the fixed seed
    // gives the same set on each run. The set also catches a value outside the range.
    std::set<uint32_t> seen;
    for (int i = 0; i < 400; ++i)
        seen.insert(EmissionModule::BurstCount(e.state, burst, 0.0f));
    EXPECT_EQ((std::set<uint32_t>{2, 3, 4, 5}), seen);
    burst.countCurve.Reset(kModeRandomBetweenScalars, 4.0f);
    // Equal bounds leave nothing to choose, yet the draw is still made, so the later random
    // sequence does not depend on the values of the constants.
    const Random equal = e.state.random;
    EXPECT_EQ(4u, EmissionModule::BurstCount(e.state, burst, 0.0f));
    EXPECT_TRUE(SameGenerator(AdvancedOnce(equal), e.state.random));

    // Absurd counts saturate instead of overflowing.
    burst.countCurve.Reset(kModeScalar, 1e30f);
    // Converting a float beyond the range of uint32_t is undefined in C++, so the count has to be
    // limited before the conversion.
    EXPECT_EQ(UINT32_MAX, EmissionModule::BurstCount(e.state, burst, 0.0f));
}

// A speed of 3 over 0.1 s covers 0.3 units, which at 5 a unit is 1.5; with the 0.5 carried that
// makes exactly 2 and empties the carry. The carry is the same field the rate over time uses.
TEST(EmissionModuleTests, RateOverDistance)
{
    Emission e;
    e.data.rateOverDistance.Reset(kModeScalar, 5.0f);
    const Random before = e.state.random;
    e.state.carry = 0.5f;
    EXPECT_EQ(0u, EmissionModule::EmitOverDistance(e.state, e.data, Vector3f(0, 0, 0), 0.5f, 0.1f, 5.0f));
    EXPECT_TRUE(SameGenerator(AdvancedOnce(before), e.state.random)) << "a stationary emitter still draws";
    EXPECT_EQ(2u, EmissionModule::EmitOverDistance(e.state, e.data, Vector3f(0, 0, 3), 0.5f, 0.1f, 5.0f)) << "5 a unit over 0.3 + 0.5 carried";
    EXPECT_NEAR(0.0f, e.state.carry, 1e-5f);
    EXPECT_FLOAT_EQ(1.0f / 1.5f, e.state.interval);
    // A zero rate over distance draws nothing, whereas a zero rate over time still draws once.
    // Changing either would shift the random values of all later draws from this state.
    e.data.rateOverDistance.Reset(kModeScalar, 0.0f);
    const Random unchanged = e.state.random;
    EXPECT_EQ(0u, EmissionModule::EmitOverDistance(e.state, e.data, Vector3f(0, 0, 4), 0.5f, 0.1f, 5.0f));
    EXPECT_TRUE(SameGenerator(unchanged, e.state.random));
}

TEST(EmissionModuleTests, StoredFormRoundTripsAndClamps)
{
    StoredEmission written;
    // Refers into the object being written, so the checks after Store see what writing did to the
    // source itself.
    ParticleSystemEmissionData& data = written.module.data;
    data.rateOverTime.Reset(kModeScalar, 3.0f);
    data.rateOverDistance.Reset(kModeScalar, -2.0f);
    data.burstCount = 2;
    data.bursts[0].time = 1.5f;
    data.bursts[1].countCurve.Reset(kModeRandomBetweenScalars, 9.0f);
    data.bursts[1].countCurve.minScalar = 4.0f;
    data.bursts[1].cycleCount = 4;
    data.bursts[1].repeatInterval = 0.0f;
    data.bursts[1].probability = 0.25f;
    written.marker = 77;
    // The bytes keep the -2 and the 0, since clamping follows the writing of each value. That is
    // why the reads below have to clamp for themselves.
    Stored stored = Store(written);
    EXPECT_EQ(0.0f, data.rateOverDistance.scalar) << "written first, then clamped in memory";
    // The floor applied on transfer is 0.0001; CheckConsistency applies a higher one of 0.01.
    EXPECT_EQ(0.0001f, data.bursts[1].repeatInterval);
    // Both readers load the same bytes and have to give the same result, so a change to one path
    // alone fails here with its pass number.
    for (int pass = 0; pass < 2; ++pass)
    {
        StoredEmission read;
        pass == 0 ? CheckedReadValue(stored, read) : StreamReadValue(stored, read);
        const ParticleSystemEmissionData& r = read.module.data;
        EXPECT_EQ(3.0f, r.rateOverTime.scalar) << pass;
        EXPECT_EQ(0.0f, r.rateOverDistance.scalar) << "a stored -2 clamps";
        EXPECT_EQ(2, r.burstCount);
        EXPECT_EQ(1.5f, r.bursts[0].time);
        EXPECT_EQ(kModeRandomBetweenScalars, r.bursts[1].countCurve.minMaxState);
        EXPECT_EQ(4.0f, r.bursts[1].countCurve.minScalar);
        EXPECT_EQ(4, r.bursts[1].cycleCount);
        EXPECT_EQ(0.0001f, r.bursts[1].repeatInterval) << "a stored 0";
        EXPECT_EQ(0.25f, r.bursts[1].probability);
        EXPECT_EQ(77, read.marker);
    }
}

// A save views the slots in use: the others come back with a count of one, those in use as
// they were.
TEST(EmissionModuleTests, ASaveResetsTheSlotsBeyondTheCountInUse)
{
    StoredEmission written;
    ParticleSystemEmissionData& data = written.module.data;
    // All slots get values unlike the defaults, in use or not; otherwise a slot that was reset
    // could not be told from one never touched.
    for (ParticleSystemEmissionBurst& burst : data.bursts)
    {
        burst.countCurve.Reset(kModeRandomBetweenScalars, 9.0f);
        burst.countCurve.minScalar = 4.0f;
        burst.time = 2.0f;
    }
    data.burstCount = 2;
    // The stored bytes are not needed: the test looks at what the save leaves behind in the module
    // in memory.
    Store(written);
    for (int i = 0; i < ParticleSystemEmissionData::kMaxBursts; ++i)
    {
        SCOPED_TRACE(i);
        const MinMaxCurve& count = data.bursts[i].countCurve;
        EXPECT_EQ(i < 2 ? kModeRandomBetweenScalars : kModeScalar, count.minMaxState);
        EXPECT_EQ(i < 2 ? 9.0f : 1.0f, count.scalar);
        EXPECT_EQ(2.0f, data.bursts[i].time) << "only the count changes";
    }
}

// More than eight stored bursts: eight load, the rest are read past, the count stays in range.
TEST(EmissionModuleTests, MoreThanEightStoredBurstsAreDropped)
{
    ManyBurstsWrapper written;
    written.module.burstCount = 12;
    for (int i = 0; i < 12; ++i)
    {
        written.module.bursts.push_back(ParticleSystemEmissionBurst());
        // The index as the time identifies each burst, so the checks below show that the first
        // eight were kept, in their order.
        written.module.bursts.back().time = float(i);
    }
    written.marker = 42;
    Stored stored = Store(written);
    for (int pass = 0; pass < 2; ++pass)
    {
        StoredEmission read;
        pass == 0 ? CheckedReadValue(stored, read) : StreamReadValue(stored, read);
        // The stored count of 12 has to come down to the number of slots, or code walking the
        // bursts by count would run past the array.
        EXPECT_EQ(8, read.module.data.burstCount) << pass;
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(float(i), read.module.data.bursts[i].time) << pass;
        EXPECT_EQ(42, read.marker) << "the field after the array";
    }
}

TEST(EmissionModuleTests, OlderLayoutsConvert)
{
    // The first four fields are written in the old layout, the rest is what the converted module
    // must hold: both rates, then the mode and bounds of the first burst and the count in use.
    struct Case { int16_t version; int32_t type; int32_t cnt, cntmax; float over, distance; int mode; float lo, hi; int bursts; };
    // Type 1 moves the stored rate of 3 to distance and sets the burst count to 0, though the
    // first slot is still converted. Version 3 has no stored rate, so 10 and 0 are the values a
    // new module starts with. At version 1 the 10 in cntmax is never written, so both bounds
    // become 6.
    const Case cases[] = {
        {2, 1, 5, 5, 0.0f, 3.0f, kModeScalar, 5, 5, 0},                 // a distance rate, no bursts
        {2, 0, 5, 5, 3.0f, 0.0f, kModeScalar, 5, 5, 3},
        {3, 0, 5, 10, 10.0f, 0.0f, kModeRandomBetweenScalars, 5, 10, 3},  // version 3 keeps its rates
        {3, 0, 5, 5, 10.0f, 0.0f, kModeScalar, 5, 5, 3},
        {1, 0, 6, 10, 3.0f, 0.0f, kModeScalar, 6, 6, 3},                // version 1: plain counts
    };
    for (const Case& c : cases)
    {
        OldEmissionWrapper old;
        old.module.version = c.version;
        old.module.type = c.type;
        old.module.rate.Reset(kModeScalar, 3.0f);
        old.module.cnt[0] = c.cnt;
        old.module.cntmax[0] = c.cntmax;
        old.module.time[0] = -1.0f;
        Stored stored = Store(old);
        StoredEmission read;
        // The old layouts store no count in use, so the 3 set here has to survive the read. The
        // exception is a distance rate, which puts it to 0.
        read.module.data.burstCount = 3;
        CheckedReadValue(stored, read);
        const ParticleSystemEmissionData& r = read.module.data;
        EXPECT_EQ(c.over, r.rateOverTime.scalar) << c.version << " " << c.type;
        EXPECT_EQ(c.distance, r.rateOverDistance.scalar) << c.version;
        EXPECT_EQ(c.bursts, r.burstCount) << c.version;
        EXPECT_EQ(c.mode, r.bursts[0].countCurve.minMaxState) << c.version;
        // Both scalars are set even when the mode is a constant, so the lower bound holds no stale
        // value if the mode is changed later.
        EXPECT_EQ(c.lo, r.bursts[0].countCurve.minScalar) << c.version;
        EXPECT_EQ(c.hi, r.bursts[0].countCurve.scalar) << c.version;
        EXPECT_EQ(0.0f, r.bursts[0].time) << "a negative time clamps";
    }

    // A burst of version 1: equal counts a constant, others two constants.
    struct BurstCase { uint32_t lo, hi; int mode; };
    // The mode follows from comparing the counts: 5 and 5 give the constant 5, while 2 and 7 give
    // a random count between them.
    for (const BurstCase& c : {BurstCase{5, 5, kModeScalar}, BurstCase{2, 7, kModeRandomBetweenScalars}})
    {
        OldBurstWrapper old;
        old.burst.minCount = c.lo;
        old.burst.maxCount = c.hi;
        Stored stored = Store(old);
        BurstWrapper read;
        CheckedReadValue(stored, read);
        EXPECT_EQ(c.mode, read.burst.countCurve.minMaxState) << c.lo;
        EXPECT_EQ(float(c.lo), read.burst.countCurve.minScalar);
        EXPECT_EQ(float(c.hi), read.burst.countCurve.scalar);
        EXPECT_EQ(0.5f, read.burst.time);
    }
}

// A time of 9 in a cycle of 5 s moves to 5, the end itself, which is a valid time: a burst there
// fires on the step that wraps.
TEST(EmissionModuleTests, ConsistencyKeepsBurstsInsideTheCycle)
{
    EmissionModule module(kMemDefault);
    module.data.bursts[7].time = 9.0f;
    // Above the floor of 0.0001 used on transfer, so loading would let this value through; it is
    // CheckConsistency that raises it to 0.01.
    module.data.bursts[2].repeatInterval = 0.001f;
    module.CheckConsistency(5.0f);
    EXPECT_EQ(5.0f, module.data.bursts[7].time) << "every slot, in use or not";
    EXPECT_EQ(0.01f, module.data.bursts[2].repeatInterval);
}
