/*
 * Turns emission settings into whole particle counts for each step, and loads, saves and upgrades
 * those settings. The time and distance rates add fractional amounts to one carry in the emission
 * state, and the whole part is taken out as particles. Bursts are matched against the step's time
 * window and add their own counts without touching the carry. All random choices come from the
 * state's generator in call order, so an added, removed or moved draw changes every later result
 * for the same seed. Settings pass through Transfer, which limits them for some transfer kinds and
 * rewrites older layouts in the checked read.
 */
#include "Modules/ParticleSystem/Modules/EmissionModule.h"

#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <type_traits>

namespace
{
    // A count from a float: NaN and negatives 0, beyond the range the largest count.
    uint32_t CountOf(float value)
    {
        // Written as a negated comparison so that NaN, which fails every ordered comparison, also
        // ends up as 0.
        if (!(value > 0.0f))
            return 0;
        // 4294967040 is the largest float below 2^32. Converting a float of 2^32 or more to
        // uint32_t is undefined, so values from here up take the largest count instead.
        return value < 4294967040.0f ? uint32_t(value) : UINT32_MAX;
    }

    // Adds without wrapping round: the test subtracts instead of adding, so it cannot overflow
    // itself. With a two below UINT32_MAX and b = 5, the result is UINT32_MAX and not a small
    // number.
    uint32_t AddCounts(uint32_t a, uint32_t b)
    {
        return a > UINT32_MAX - b ? UINT32_MAX : a + b;
    }

    // NaN gives 0 as well, since it fails the comparison; std::max would depend on the order of
    // its arguments.
    float NonNegative(float value)
    {
        return value > 0.0f ? value : 0.0f;
    }

    // The module's eight slots seen as the stored "m_Bursts" vector: a read fills slots from 0
    // up and reads the elements past the eighth into a scratch burst that is dropped; a write
    // or type tree covers the slots in use.
    class BurstSlotsView
    {
    public:
        using value_type = ParticleSystemEmissionBurst;

        // Holds an index rather than a pointer, because the elements are not contiguous: index 7
        // is the last real slot and index 8 onwards all lead to the scratch burst.
        class iterator
        {
        public:
            iterator(BurstSlotsView* view, size_t index) : m_View(view), m_Index(index) {}
            ParticleSystemEmissionBurst& operator*() const { return m_View->At(m_Index); }
            iterator& operator++()
            {
                ++m_Index;
                return *this;
            }
            bool operator!=(const iterator& other) const { return m_Index != other.m_Index; }

        private:
            BurstSlotsView* m_View;
            size_t m_Index;
        };

        BurstSlotsView(ParticleSystemEmissionBurst* slots, size_t size) : m_Slots(slots), m_Size(size) {}
        static const char* GetTypeString() { return "vector"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.TransferSTLStyleArray(*this);
        }

        void clear() { m_Size = 0; }
        // The size is taken as stored and may exceed eight. At does the bounds check, so a stored
        // list of ten still has all ten elements read, which keeps the stream position right for
        // the fields after it.
        void resize_initialized(size_t size) { m_Size = size; }
        size_t size() const { return m_Size; }
        iterator begin() { return iterator(this, 0); }
        iterator end() { return iterator(this, m_Size); }

    private:
        ParticleSystemEmissionBurst& At(size_t index) { return index < size_t(ParticleSystemEmissionData::kMaxBursts) ? m_Slots[index] : m_Dropped; }

        ParticleSystemEmissionBurst* m_Slots;
        size_t m_Size;
        ParticleSystemEmissionBurst m_Dropped;
    };

    // Two constants from lo to hi, or one when they are equal.
    void SetCountRange(MinMaxCurve& count, float lo, float hi)
    {
        if (lo == hi)
            count.Reset(kModeScalar, lo);
        else
        {
            count.Reset(kModeRandomBetweenScalars, hi);
            count.minScalar = lo;
        }
        // Comes last because the curves must be built from the final constants, with hi in scalar
        // and lo in minScalar.
        count.BuildCurves();
    }

    // The layouts before version 4: one rate with a type (versions 1 and 2), four bursts in
    // separate fields (versions 1 to 3), plain counts (version 1).
    void ConvertOldEmission(SafeBinaryRead& transfer, ParticleSystemEmissionData& data)
    {
        if (transfer.IsVersionSmallerOrEqual(2))
        {
            int32_t type = 0;
            // Starts as a copy of the present rate, so a field the old data does not hold keeps
            // that value.
            MinMaxCurve rate(data.rateOverTime);
            transfer.Transfer(type, "m_Type");
            TransferMinMaxCurveField(rate, "rate", transfer);
            ClampCurveConstantsEmission(rate);
            // The old layout had one rate, so the type decides which of the two present rates gets
            // it and the other becomes 0. A distance rate also drops the bursts by setting the
            // count of used slots to 0.
            if (type != 0)
            {
                data.rateOverDistance = rate;
                data.rateOverTime.Reset(kModeScalar, 0.0f);
                data.burstCount = 0;
            }
            else
            {
                data.rateOverTime = rate;
                data.rateOverDistance.Reset(kModeScalar, 0.0f);
            }
        }
        // Versions 1 and 2 get past this too, since they share the separate burst fields with
        // version 3.
        if (!transfer.IsVersionSmallerOrEqual(3))
            return;
        char name[16];
        for (int k = 0; k < 4; ++k)
        {
            ParticleSystemEmissionBurst& burst = data.bursts[k];
            // An absent field keeps the burst's count.
            const bool two = burst.countCurve.minMaxState == kModeRandomBetweenScalars;
            // Both bounds start from the burst's present count: a constant supplies both, a range
            // its two ends. For example, with a constant of 30 and only "cnt0" stored as 10, the
            // result is a range from 10 to 30. The upper limit is the largest float below 2^31, so
            // the conversion to int32_t stays in range.
            int32_t lo = int32_t(std::clamp(two ? burst.countCurve.minScalar : burst.countCurve.scalar, 0.0f, 2147483520.0f));
            int32_t hi = int32_t(std::clamp(burst.countCurve.scalar, 0.0f, 2147483520.0f));
            std::snprintf(name, sizeof(name), "cnt%d", k);
            transfer.Transfer(lo, name);
            std::snprintf(name, sizeof(name), "cntmax%d", k);
            transfer.Transfer(hi, name);
            SetCountRange(burst.countCurve, float(lo), float(hi));
        }
        for (int k = 0; k < 4; ++k)
        {
            std::snprintf(name, sizeof(name), "time%d", k);
            float& time = data.bursts[k].time;
            transfer.Transfer(time, name);
            time = NonNegative(time);
        }
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            // Version 1 has one plain count per burst, so "cnt" is read again and replaces the
            // range built above. Here an absent field gives 0. A negative count is raised to 0 by
            // the Clamp calls that follow.
            for (int k = 0; k < 4; ++k)
            {
                int32_t count = 0;
                std::snprintf(name, sizeof(name), "cnt%d", k);
                transfer.Transfer(count, name);
                data.bursts[k].countCurve.Reset(kModeScalar, float(count));
            }
        }
        for (int k = 0; k < 4; ++k)
            data.bursts[k].Clamp();
    }
}

// Restarting with the same seed replays the same sequence of draws, and the fraction of a particle
// left from the earlier run is dropped.
void ParticleSystemEmissionState::Restart(uint32_t seed)
{
    interval = 0.0f;
    carry = 0.0f;
    random.SetSeed(seed);
}

// ---- bursts ---------------------------------------------------------------------------------

ParticleSystemEmissionBurst::ParticleSystemEmissionBurst(MemLabelId label)
    : countCurve(MakeModuleCurve(label))
{
    Reset();
}

void ParticleSystemEmissionBurst::Reset()
{
    time = 0.0f;
    countCurve.Reset(kModeScalar, 30.0f);
    cycleCount = 1;
    repeatInterval = 0.01f;
    probability = 1.0f;
}

// The comparisons are arranged so that NaN falls to the lower limit for time, interval and
// probability. The interval must stay above 0 because AccumulateBursts divides by it. A negative
// cycle count becomes 0, which means repeating without end.
void ParticleSystemEmissionBurst::Clamp()
{
    time = NonNegative(time);
    countCurve.scalar = NonNegative(countCurve.scalar);
    countCurve.BuildCurves();
    countCurve.minScalar = NonNegative(countCurve.minScalar);
    cycleCount = std::max(cycleCount, 0);
    if (!(repeatInterval >= 0.0001f))
        repeatInterval = 0.0001f;
    probability = probability > 0.0f ? std::min(probability, 1.0f) : 0.0f;
}

template<class TransferFunction>
void ParticleSystemEmissionBurst::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(time, "time");
    bool converted = false;
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // Version 1 kept two whole numbers: 5 and 5 become the constant 5, while 5 and 9 become a
        // random count between them. The flag then skips the curve read, so the converted count is
        // not read over.
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            uint32_t lo = 0;
            uint32_t hi = 0;
            transfer.Transfer(lo, "minCount");
            transfer.Transfer(hi, "maxCount");
            SetCountRange(countCurve, float(lo), float(hi));
            converted = true;
        }
    }
    if (!converted)
        TransferMinMaxCurveField(countCurve, "countCurve", transfer);
    transfer.Transfer(cycleCount, "cycleCount");
    transfer.Transfer(repeatInterval, "repeatInterval");
    transfer.Transfer(probability, "probability");
    if constexpr (kTransferClampsFields<TransferFunction>)
        Clamp();
}

// ---- the module -----------------------------------------------------------------------------

ParticleSystemEmissionData::ParticleSystemEmissionData(MemLabelId label)
    : rateOverTime(MakeModuleCurve(label)), rateOverDistance(MakeModuleCurve(label)),
      bursts{ParticleSystemEmissionBurst(label), ParticleSystemEmissionBurst(label), ParticleSystemEmissionBurst(label), ParticleSystemEmissionBurst(label),
             ParticleSystemEmissionBurst(label), ParticleSystemEmissionBurst(label), ParticleSystemEmissionBurst(label), ParticleSystemEmissionBurst(label)}
{
    Reset();
}

void ParticleSystemEmissionData::Reset()
{
    rateOverTime.Reset(kModeScalar, 10.0f);
    rateOverDistance.Reset(kModeScalar, 0.0f);
    burstCount = 0;
    for (ParticleSystemEmissionBurst& burst : bursts)
        burst.Reset();
}

EmissionModule::EmissionModule(MemLabelId label)
    : data(label)
{
    Reset();
}

void EmissionModule::Reset()
{
    enabled = true;
    data.Reset();
}

// Covers all eight slots, not just those in use, so a slot brought into use later is already
// within the cycle. With a duration of 5, a time of 7 becomes 5. The floor for the interval is
// stricter than the 0.0001 in Clamp.
void EmissionModule::CheckConsistency(float duration)
{
    for (ParticleSystemEmissionBurst& burst : data.bursts)
    {
        burst.time = burst.time > 0.0f ? std::min(burst.time, duration) : 0.0f;
        if (!(burst.repeatInterval >= 0.01f))
            burst.repeatInterval = 0.01f;
    }
}

// The order of the fields is the stored layout, so moving one changes the data. The upgrade of old
// versions runs last, because it overwrites what the present field names left in the rates and
// bursts.
template<class TransferFunction>
void EmissionModule::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(4);
    ParticleSystemModule::Transfer(transfer);
    constexpr bool kClamps = kTransferClampsFields<TransferFunction>;
    TransferMinMaxCurveField(data.rateOverTime, "rateOverTime", transfer);
    if constexpr (kClamps)
        ClampCurveConstantsEmission(data.rateOverTime);
    TransferMinMaxCurveField(data.rateOverDistance, "rateOverDistance", transfer);
    if constexpr (kClamps)
        ClampCurveConstantsEmission(data.rateOverDistance);
    transfer.Transfer(data.burstCount, "m_BurstCount");
    if constexpr (kClamps)
        data.burstCount = std::clamp(data.burstCount, 0, int32_t(ParticleSystemEmissionData::kMaxBursts));
    transfer.Align();
    // Limited again here because not every transfer kind has to clamp the field above, and the
    // view must not start out larger than the slot array.
    BurstSlotsView bursts(data.bursts, size_t(std::clamp(data.burstCount, 0, int32_t(ParticleSystemEmissionData::kMaxBursts))));
    transfer.Transfer(bursts, "m_Bursts");
    transfer.Align();
    // A save covers the slots in use only: those beyond go back to a count of one.
    if constexpr (std::is_same_v<TransferFunction, TypeTreeBuilder> || std::is_same_v<TransferFunction, BinaryStreamWrite>)
        for (size_t i = bursts.size(); i < size_t(ParticleSystemEmissionData::kMaxBursts); ++i)
            data.bursts[i].countCurve.Reset(kModeScalar, 1.0f);
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        ConvertOldEmission(transfer, data);
}

// ---- counts ---------------------------------------------------------------------------------

uint32_t EmissionModule::EmitOverTime(ParticleSystemEmissionState& state, const ParticleSystemEmissionData& data, float t0, float t1, float duration,
                                      uint32_t& rateCount)
{
    // Drawn before the rate is looked at, so every call uses one value here even with a rate of 0,
    // and switching the rate off does not shift the draws of the bursts.
    const float r = state.random.GetFloat();
    // Time before 0 emits nothing: a step from -0.1 to 0.1 counts as 0 to 0.1, and one that lies
    // wholly before 0 has no length.
    const float a = std::max(t0, 0.0f);
    const float b = std::max(t1, 0.0f);
    const bool wrapped = b < a;
    float amount = 0.0f;
    const MinMaxCurve& rate = data.rateOverTime;
    if (rate.scalar > 0.0f)
    {
        // Job threads: caches of our own for plain curves.
        AnimationCurve::Cache maxCache, minCache;
        // The rate is sampled at the end of the step and taken as constant across it. A wrapped
        // step adds the tail of the old cycle at the rate for its end: with duration 5, a step
        // from 4.9 to 0.1 at a constant 10 gives 1 + 1 = 2 particles. The duration must not be 0.
        const float atEnd = NonNegative(rate.Evaluate(b / duration, r, &maxCache, &minCache));
        amount = wrapped ? b * atEnd + (duration - a) * NonNegative(rate.Evaluate(1.0f, r, &maxCache, &minCache)) : (b - a) * atEnd;
        amount = NonNegative(amount);
    }
    // A wrapped step is two windows, the start of the new cycle and the tail of the old one. The
    // windows exclude their end, so the tail reaches 0.0001 past the duration to catch a burst
    // timed exactly at it, which CheckConsistency permits.
    const uint32_t bursts = wrapped ? AddCounts(AccumulateBursts(state, data, true, duration, 0.0f, b),
                                                AccumulateBursts(state, data, false, duration, a, duration + 0.0001f))
                                    : AccumulateBursts(state, data, true, duration, a, b);
    // Take a rate of 10 over 0.25 seconds with 0.3 carried: the carry becomes 2.8, two particles
    // start, 0.8 is kept for the next step and the interval is 1 / 2.5 = 0.4.
    state.carry += amount;
    rateCount = CountOf(state.carry);
    state.carry -= float(rateCount);
    // With next to no amount the interval is set to 1, which avoids dividing by 0.
    state.interval = amount < 0.0001f ? 1.0f : 1.0f / amount;
    return AddCounts(rateCount, bursts);
}

uint32_t EmissionModule::EmitOverDistance(ParticleSystemEmissionState& state, const ParticleSystemEmissionData& data, const Vector3f& emitterVelocity,
                                          float t, float dt, float duration)
{
    const MinMaxCurve& rate = data.rateOverDistance;
    // Returns before the draw and leaves the state alone, so a system without a distance rate
    // keeps the interval that EmitOverTime set.
    if (rate.scalar == 0.0f)
        return 0;
    const float r = state.random.GetFloat();
    AnimationCurve::Cache maxCache, minCache;
    const float amount = NonNegative(NonNegative(rate.Evaluate(t / duration, r, &maxCache, &minCache)) * dt * Magnitude(emitterVelocity));
    // The carry is shared with EmitOverTime, so fractions from both rates add up to whole
    // particles. The interval is replaced, so a caller that needs the one from EmitOverTime has to
    // use it before this call. A rate of 2 per unit at speed 5 over 0.1 seconds adds 1 particle.
    state.carry += amount;
    const uint32_t count = CountOf(state.carry);
    state.carry -= float(count);
    state.interval = amount < 0.0001f ? 1.0f : 1.0f / amount;
    return count;
}

uint32_t EmissionModule::AccumulateBursts(ParticleSystemEmissionState& state, const ParticleSystemEmissionData& data, bool allowRepeats, float duration,
                                          float from, float to)
{
    uint32_t total = 0;
    const int32_t count = std::clamp(data.burstCount, 0, int32_t(ParticleSystemEmissionData::kMaxBursts));
    for (int32_t i = 0; i < count; ++i)
    {
        const ParticleSystemEmissionBurst& burst = data.bursts[i];
        const float time = burst.time;
        // The first firing. The window includes its start and excludes its end, so a burst on the
        // border of two adjoining steps fires in just one of them.
        bool fires = from <= time && time < to;
        if (!fires && allowRepeats && time < from && burst.cycleCount != 1)
        {
            // At most one firing per call, however many repeat times the window spans.
            const float k0 = (from - time) / burst.repeatInterval;
            // k0 is how many intervals have passed since the first firing. A burst at 1 with
            // interval 0.5 and three cycles fires at 1, 1.5 and 2. For a window from 1.4 to 1.6,
            // k0 is 0.8 and the whole part rises from 0 to 1, so it fires. From 2.1, k0 is about
            // 2.2, not below 3 - 1, and the burst is spent.
            const bool spent = burst.cycleCount != 0 && k0 >= float(burst.cycleCount) - 1.0f;
            if (!spent)
                fires = std::trunc((to - time) / burst.repeatInterval) > std::trunc(k0);
        }
        if (fires)
            total = AddCounts(total, BurstCount(state, burst, to / duration));
    }
    return total;
}

// The number of draws depends on the burst: one for a probability strictly between 0 and 1, then
// one more unless the count is a constant. A certain burst with a constant count uses none.
uint32_t EmissionModule::BurstCount(ParticleSystemEmissionState& state, const ParticleSystemEmissionBurst& burst, float normalizedTime)
{
    const float probability = burst.probability;
    if (!(probability > 0.0f))
        return 0;
    if (probability < 1.0f && probability <= state.random.GetFloat())
        return 0;
    const MinMaxCurve& count = burst.countCurve;
    if (count.minMaxState == kModeScalar)
        return CountOf(std::trunc(count.scalar));
    if (count.minMaxState == kModeRandomBetweenScalars)
    {
        // Below INT32_MAX, so hi + 1 stays an int32.
        auto bound = [](float v) { return int32_t(std::trunc(v > 0.0f ? std::min(v, 2147483520.0f) : 0.0f)); };
        // The constants may be stored in either order, so they are sorted before the range is
        // formed.
        const int32_t lo = bound(std::min(count.minScalar, count.scalar));
        const int32_t hi = bound(std::max(count.minScalar, count.scalar));
        // The upper bound is exclusive, hence the + 1: constants 2 and 4 give 2, 3 or 4, and equal
        // constants give that one value.
        return uint32_t(state.random.RangeInt(lo, hi + 1));
    }
    const float r = state.random.GetFloat();
    AnimationCurve::Cache maxCache, minCache;
    return CountOf(std::trunc(count.Evaluate(normalizedTime, r, &maxCache, &minCache)));
}

// The template bodies are visible in this source file alone, so each transfer kind is instantiated
// here to match the extern declarations in the header. A new kind needs a line in both places.
template void ParticleSystemEmissionBurst::Transfer(SafeBinaryRead&);
template void ParticleSystemEmissionBurst::Transfer(BinaryStreamRead&);
template void ParticleSystemEmissionBurst::Transfer(BinaryStreamWrite&);
template void ParticleSystemEmissionBurst::Transfer(TypeTreeBuilder&);
template void ParticleSystemEmissionBurst::Transfer(PPtrRemapper&);
template void EmissionModule::Transfer(SafeBinaryRead&);
template void EmissionModule::Transfer(BinaryStreamRead&);
template void EmissionModule::Transfer(BinaryStreamWrite&);
template void EmissionModule::Transfer(TypeTreeBuilder&);
template void EmissionModule::Transfer(PPtrRemapper&);
