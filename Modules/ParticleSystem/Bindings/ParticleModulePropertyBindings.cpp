/*
 * Gives float access to particle module settings through hashed property paths and row indexes. A
 * row joins a path to a getter and a setter, which templates over pointers to members produce, and
 * a module's rows form a table where a row's position is its property index. RegisterProperties
 * hashes the paths and hands out the indexes; GetValue and SetValue use them to pick the row
 * again, and SetValue waits for jobs before it touches the module block. Setters apply the row's
 * limit, and those for curve constants also rebuild the curve's fast form. The initial module puts
 * three main settings from a separate state block ahead of its table and shifts the indexes to
 * match.
 */
#include "Modules/ParticleSystem/Bindings/ParticleModulePropertyBindings.h"

#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Runtime/BaseClasses/NonObjectTypes.h"
#include "Runtime/Utilities/CRC32.h"

#include <algorithm>
#include <cstring>
#include <iterator>

// Named: the area builds in batches, where file-local names of several files meet.
namespace ParticlePropertyRows
{
    using M = ParticleSystemModules;

    // A bool is set by any value outside [-0.001, 0.001].
    bool IsSet(float value) { return value < -0.001f || value > 0.001f; }

    // The limits a write keeps a value in (NaN goes to the low end where there is one).
    enum class Limit
    {
        // Passes the value through untouched, NaN and infinities included. Float, Scalar and
        // MinScalar fall back to it when a row names no limit.
        kNone,
        kNonNegative,
        kUnit,
        kBounce,
        kSigned100000,
        kRange100000,
        kSheetFrame,
        // Used beyond the radius scales: the shape's radius and the bursts' repeat interval take
        // the same floor, so changing it changes them too.
        kAtLeastRadiusScale,
        // Also bounds the noise frequency, not just the sheet animation's fps.
        kFrameRate,
        kOctaveScale,
        kAngle,
        kArc,
        kEmissionRate,
        // Has the same floor of 0.0001 as kAtLeastRadiusScale, but as a separate entry it can be
        // changed without moving the radius and interval limits.
        kStartLifetime,
        // The bound is 100000 degrees turned into radians: 100000 * pi / 180 is about 1745.329.
        // The start rotation rows are therefore compared in radians.
        kRotationDegrees100000,
        kSimulationSpeed
    };

    // Depends on nothing but its arguments, and limiting a value twice gives the same result as
    // once. The curve setters need that, since they limit both constants on every write, including
    // one that was already in range. Examples: kUnit turns 1.7 into 1 and -0.2 into 0, while
    // kBounce keeps 1.7.
    float LimitValue(Limit limit, float x)
    {
        // The test is v >= lo so that NaN, which fails it, ends at lo. Testing v < lo instead
        // would pass NaN on to std::min, which returns its first argument when the comparison is
        // false, and NaN would be stored.
        const auto clampInto = [](float v, float lo, float hi) { return v >= lo ? std::min(v, hi) : lo; };
        switch (limit)
        {
            case Limit::kNone: return x;
            // NaN and negative zero come out as plain 0 as well, since neither is greater than 0.
            // There is no ceiling, so positive infinity passes.
            case Limit::kNonNegative: return x > 0.0f ? x : 0.0f;
            case Limit::kUnit: return clampInto(x, 0.0f, 1.0f);
            case Limit::kBounce: return clampInto(x, 0.0f, 2.0f);
            case Limit::kSigned100000: return clampInto(x, -100000.0f, 100000.0f);
            case Limit::kRange100000: return clampInto(x, 0.0f, 100000.0f);
            // The top stays just below 1: a write of exactly 1 is stored as 0.9999, where kUnit
            // would keep it.
            case Limit::kSheetFrame: return clampInto(x, 0.0f, 0.9999f);
            // Zero, negatives and NaN all become 0.0001, so the result is strictly positive. Large
            // values pass unchanged.
            case Limit::kAtLeastRadiusScale: return x >= 0.0001f ? x : 0.0001f;
            case Limit::kFrameRate: return clampInto(x, 0.0001f, 100000.0f);
            case Limit::kOctaveScale: return clampInto(x, 1.0f, 4.0f);
            case Limit::kAngle: return clampInto(x, 0.0f, 90.0f);
            case Limit::kArc: return clampInto(x, 0.0f, 360.0f);
            case Limit::kEmissionRate: return clampInto(x, 0.0f, 10000000.0f);
            case Limit::kStartLifetime: return x >= 0.0001f ? x : 0.0001f;
            case Limit::kRotationDegrees100000: return clampInto(x, -1745.3292f, 1745.3292f);
            case Limit::kSimulationSpeed: return clampInto(x, 0.0f, 100.0f);
        }
        // The cases cover the whole enum, so this return serves a value cast from outside it and
        // leaves such a value unlimited.
        return x;
    }

    // Both constants into the limit, the fast form rebuilt between and after.
    void LimitCurve(MinMaxCurve& curve, Limit limit)
    {
        // Both constants are limited whichever of them was written, so a write can also pull in
        // its partner. With kUnit, a curve whose minScalar is -3 and which gets a scalar of 0.4
        // ends as 0.4 and 0.
        curve.scalar = LimitValue(limit, curve.scalar);
        curve.BuildCurves();
        curve.minScalar = LimitValue(limit, curve.minScalar);
        // SetMinScalar does no rebuild of its own and relies on this last one to bring the limited
        // minScalar into the fast form. Dropping it would leave the fast form built from the value
        // before limiting.
        curve.BuildCurves();
    }

    // ---- enabled flags ----
    template<auto kModule>
    float GetEnabled(const M& m)
    {
        // Flags travel as 1 or 0 because a row has one getter and one setter type, both in floats,
        // whatever the setting's real type is.
        return (m.*kModule).enabled ? 1.0f : 0.0f;
    }
    // The threshold in IsSet decides: 0.0005 turns the module off, while 0.5 and -1 turn it on.
    // NaN fails both comparisons there and so turns it off.
    template<auto kModule>
    void SetEnabled(M& m, float value)
    {
        (m.*kModule).enabled = IsSet(value);
    }
    template<auto kModule>
    constexpr ParticlePropertyRow Enabled(const char* path)
    {
        // The true here makes RegisterProperties announce the property as Bool. It changes the
        // registered type alone; the value still goes through the float accessors.
        return {path, true, &GetEnabled<kModule>, &SetEnabled<kModule>};
    }

    // ---- a bool field of the module ----
    template<auto kModule, auto kField>
    float GetFlag(const M& m)
    {
        // The module and the field are template arguments, so every row gets a plain function of
        // its own. That is what lets a row hold bare function pointers with no extra state.
        return (m.*kModule).*kField ? 1.0f : 0.0f;
    }
    template<auto kModule, auto kField>
    void SetFlag(M& m, float value)
    {
        (m.*kModule).*kField = IsSet(value);
    }
    // Passing false for isBool registers the property as Float, but SetFlag still applies the
    // IsSet threshold to what is written. The collision table uses this for collidesWithDynamic.
    template<auto kModule, auto kField>
    constexpr ParticlePropertyRow Flag(const char* path, bool isBool = true)
    {
        return {path, isBool, &GetFlag<kModule, kField>, &SetFlag<kModule, kField>};
    }

    // ---- a float field of the module ----
    template<auto kModule, auto kField>
    float GetFloat(const M& m)
    {
        return (m.*kModule).*kField;
    }
    // Stores the limited value and rebuilds nothing, so it suits plain float fields. A curve's
    // constant has to go through SetScalar or SetMinScalar instead, or its fast form would keep
    // the old value.
    template<auto kModule, auto kField, Limit kLimit>
    void SetFloat(M& m, float value)
    {
        (m.*kModule).*kField = LimitValue(kLimit, value);
    }
    template<auto kModule, auto kField, Limit kLimit = Limit::kNone>
    constexpr ParticlePropertyRow Float(const char* path)
    {
        // The limit is part of the setter's type and not the getter's. A read returns what was
        // stored, so writing 2 to a kUnit row reads back as 1.
        return {path, false, &GetFloat<kModule, kField>, &SetFloat<kModule, kField, kLimit>};
    }

    // ---- a curve's two constants: the scalar rebuilds the fast form at once ----
    template<auto kModule, auto kCurve>
    float GetScalar(const M& m)
    {
        // Reads the stored constant and not the fast form. A value that was put there by other
        // means than these setters comes back as it is, unlimited.
        return ((m.*kModule).*kCurve).scalar;
    }
    template<auto kModule, auto kCurve>
    float GetMinScalar(const M& m)
    {
        return ((m.*kModule).*kCurve).minScalar;
    }
    // The raw value goes into the curve first and is limited in place, so the curve holds an
    // out-of-range constant for a moment. Readers on other threads have to be finished by then;
    // ParticleModulePropertyTable::SetValue sees to that with SyncJobs before it calls a row's
    // setter.
    template<auto kModule, auto kCurve, Limit kLimit>
    void SetScalar(M& m, float value)
    {
        MinMaxCurve& curve = (m.*kModule).*kCurve;
        curve.scalar = value;
        // This rebuild sees the value before limiting. LimitCurve adds two more, so a scalar write
        // rebuilds three times and a minScalar write twice.
        curve.BuildCurves();
        // With kBounce, writing 5 to a curve that holds scalar 1 and minScalar 0.5 stores 5 first,
        // then brings it down to 2 here and leaves 0.5 alone.
        LimitCurve(curve, kLimit);
    }
    template<auto kModule, auto kCurve, Limit kLimit>
    void SetMinScalar(M& m, float value)
    {
        MinMaxCurve& curve = (m.*kModule).*kCurve;
        curve.minScalar = value;
        // No rebuild is needed before this call: the first one inside LimitCurve already sees the
        // new minScalar, and the second sees it after limiting.
        LimitCurve(curve, kLimit);
    }
    // With the default kNone both constants keep their values, but the setter still goes through
    // LimitCurve, so the fast form is rebuilt just the same.
    template<auto kModule, auto kCurve, Limit kLimit = Limit::kNone>
    constexpr ParticlePropertyRow Scalar(const char* path)
    {
        return {path, false, &GetScalar<kModule, kCurve>, &SetScalar<kModule, kCurve, kLimit>};
    }
    template<auto kModule, auto kCurve, Limit kLimit = Limit::kNone>
    constexpr ParticlePropertyRow MinScalar(const char* path)
    {
        // The scalar and minScalar rows of one curve must name the same limit. Each setter limits
        // both constants, so with two different limits the stored pair would depend on which row
        // was written last.
        return {path, false, &GetMinScalar<kModule, kCurve>, &SetMinScalar<kModule, kCurve, kLimit>};
    }

    // ---- a gradient's colour channels, unlimited ----
    template<auto kModule, auto kGradient, bool kMax, int kChannel>
    float GetColor(const M& m)
    {
        const MinMaxGradient& g = (m.*kModule).*kGradient;
        // The channel is found by stepping from r, which relies on the colour holding r, g, b and
        // a as consecutive floats in that order. Index 0 is r and index 3 is a, as the table paths
        // say.
        return (&(kMax ? g.maxColor : g.minColor).r)[kChannel];
    }
    template<auto kModule, auto kGradient, bool kMax, int kChannel>
    void SetColor(M& m, float value)
    {
        // Changes one channel and leaves the other seven of the gradient's two colours alone.
        // Negative values, values above 1 and NaN are stored as given, and no rebuild follows.
        MinMaxGradient& g = (m.*kModule).*kGradient;
        (&(kMax ? g.maxColor : g.minColor).r)[kChannel] = value;
    }
    template<auto kModule, auto kGradient, bool kMax, int kChannel>
    constexpr ParticlePropertyRow Color(const char* path)
    {
        // The path text and the template arguments are matched by hand. True with channel 2 has to
        // go with a path ending in maxColor.b; a mismatch still compiles, and writes would land in
        // another channel.
        return {path, false, &GetColor<kModule, kGradient, kMax, kChannel>, &SetColor<kModule, kGradient, kMax, kChannel>};
    }

    // ---- a speed range's components: after a write neither is below 0 ----
    template<auto kModule, auto kRange, int kComponent>
    float GetRange(const M& m)
    {
        const Vector2f& range = (m.*kModule).*kRange;
        // kComponent 0 selects x and any other number selects y, so the tables pass 0 and 1.
        return kComponent == 0 ? range.x : range.y;
    }
    template<auto kModule, auto kRange, int kComponent>
    void SetRange(M& m, float value)
    {
        Vector2f& range = (m.*kModule).*kRange;
        (kComponent == 0 ? range.x : range.y) = value;
        // Both components are limited after a write to one of them, so a negative partner is
        // lifted as well: (-2, 5) with y written as 7 becomes (0, 7). Their order is not enforced,
        // and x may end up above y.
        range.x = LimitValue(Limit::kNonNegative, range.x);
        range.y = LimitValue(Limit::kNonNegative, range.y);
    }
    template<auto kModule, auto kRange, int kComponent>
    constexpr ParticlePropertyRow Range(const char* path)
    {
        return {path, false, &GetRange<kModule, kRange, kComponent>, &SetRange<kModule, kRange, kComponent>};
    }

    // ---- the custom data's nested values ----
    template<int kStream, int kComponent, bool kMin>
    float GetCustomVector(const M& m)
    {
        // The first index is the stream and the second the component within it. The table uses
        // streams 0 and 1 with components 0 to 3; being template arguments, they are fixed at
        // compile time and get no run-time check.
        const MinMaxCurve& c = m.customData.vector[kStream][kComponent];
        return kMin ? c.minScalar : c.scalar;
    }
    template<int kStream, int kComponent, bool kMin>
    void SetCustomVector(M& m, float value)
    {
        MinMaxCurve& c = m.customData.vector[kStream][kComponent];
        (kMin ? c.minScalar : c.scalar) = value;
        // One rebuild is enough for either constant, because no limit follows that could change
        // the value again. Without it the fast form would keep the old constant.
        c.BuildCurves();
    }
    // These rows take indexes where Scalar takes a module and a field, since a pointer to member
    // cannot name an element inside a nested array.
    template<int kStream, int kComponent, bool kMin>
    constexpr ParticlePropertyRow CustomVector(const char* path)
    {
        return {path, false, &GetCustomVector<kStream, kComponent, kMin>, &SetCustomVector<kStream, kComponent, kMin>};
    }
    template<int kStream, bool kMax, int kChannel>
    float GetCustomColor(const M& m)
    {
        const MinMaxGradient& g = m.customData.color[kStream];
        // Steps from r to the channel as GetColor does, so it relies on the same order of four
        // consecutive floats.
        return (&(kMax ? g.maxColor : g.minColor).r)[kChannel];
    }
    template<int kStream, bool kMax, int kChannel>
    void SetCustomColor(M& m, float value)
    {
        // Like the other gradient setters it stores the channel as given, without limit or
        // rebuild.
        MinMaxGradient& g = m.customData.color[kStream];
        (&(kMax ? g.maxColor : g.minColor).r)[kChannel] = value;
    }
    template<int kStream, bool kMax, int kChannel>
    constexpr ParticlePropertyRow CustomColor(const char* path)
    {
        return {path, false, &GetCustomColor<kStream, kMax, kChannel>, &SetCustomColor<kStream, kMax, kChannel>};
    }

    // ---- a bool set by any value but 0 ----
    template<auto kModule, auto kField>
    void SetNonZero(M& m, float value)
    {
        (m.*kModule).*kField = value != 0.0f;
    }
    // Reads through GetFlag but writes without a dead zone: 0.0005 turns the flag on here and off
    // in a Flag row. NaN differs too, as NaN != 0 is true while both comparisons in IsSet fail.
    template<auto kModule, auto kField>
    constexpr ParticlePropertyRow NonZeroFlag(const char* path)
    {
        return {path, true, &GetFlag<kModule, kField>, &SetNonZero<kModule, kField>};
    }

    // ---- the shape's parameters, box thickness and counts ----
    template<auto kParameter>
    float GetParameterValue(const M& m)
    {
        // A shape parameter is a small struct with a value, a spread and a speed curve. kParameter
        // picks the struct, and the accessors of this group each handle one part of it.
        return (m.shape.*kParameter).value;
    }
    // The limit is a template argument because the value's bounds differ between parameters:
    // radius has a floor of 0.0001, arc stays within 0 to 360, and m_MeshSpawn has none. The
    // spread is held in 0 to 1 for all three.
    template<auto kParameter, Limit kLimit>
    void SetParameterValue(M& m, float value)
    {
        (m.shape.*kParameter).value = LimitValue(kLimit, value);
    }
    template<auto kParameter>
    float GetParameterSpread(const M& m)
    {
        return (m.shape.*kParameter).spread;
    }
    template<auto kParameter>
    void SetParameterSpread(M& m, float value)
    {
        (m.shape.*kParameter).spread = LimitValue(Limit::kUnit, value);
    }
    template<auto kParameter, bool kMin>
    float GetParameterSpeed(const M& m)
    {
        const MinMaxCurve& speed = (m.shape.*kParameter).speed;
        return kMin ? speed.minScalar : speed.scalar;
    }
    template<auto kParameter, bool kMin>
    void SetParameterSpeed(M& m, float value)
    {
        MinMaxCurve& speed = (m.shape.*kParameter).speed;
        (kMin ? speed.minScalar : speed.scalar) = value;
        // The speed constants take no limit, so a negative speed is kept. The rebuild serves both
        // the scalar and the minScalar version.
        speed.BuildCurves();
    }
    // Fills four consecutive rows starting at the given pointer, so the caller must leave room for
    // four and continue its own numbering after them. The four strings have to come in the order
    // of the assignments below, as nothing ties a path to its accessor.
    template<auto kParameter, Limit kLimit>
    void AddParameterRows(ParticlePropertyRow* rows, const char* value, const char* spread, const char* scalar, const char* minScalar)
    {
        rows[0] = {value, false, &GetParameterValue<kParameter>, &SetParameterValue<kParameter, kLimit>};
        rows[1] = {spread, false, &GetParameterSpread<kParameter>, &SetParameterSpread<kParameter>};
        rows[2] = {scalar, false, &GetParameterSpeed<kParameter, false>, &SetParameterSpeed<kParameter, false>};
        rows[3] = {minScalar, false, &GetParameterSpeed<kParameter, true>, &SetParameterSpeed<kParameter, true>};
    }
    template<auto kVector, int kComponent>
    float GetShapeVector(const M& m)
    {
        // Components are reached by stepping from x, which relies on x, y and z being consecutive
        // floats. Index 2 is z.
        return (&(m.shape.*kVector).x)[kComponent];
    }
    template<auto kVector, int kComponent>
    void SetShapeVector(M& m, float value)
    {
        (&(m.shape.*kVector).x)[kComponent] = value;
    }
    // Rows made here have no limit. A vector that needs one takes a setter of its own, as the box
    // thickness does.
    template<auto kVector, int kComponent>
    constexpr ParticlePropertyRow ShapeVector(const char* path)
    {
        return {path, false, &GetShapeVector<kVector, kComponent>, &SetShapeVector<kVector, kComponent>};
    }
    // Every thickness component into [0, 1] after any write.
    template<int kComponent>
    void SetBoxThickness(M& m, float value)
    {
        Vector3f& t = m.shape.boxThickness;
        (&t.x)[kComponent] = value;
        // The whole vector is rebuilt from the limited components, so old values are pulled in
        // along with the new one. Writing x = 3 into (0.2, -1, 0.5) gives (1, 0, 0.5).
        t = Vector3f(LimitValue(Limit::kUnit, t.x), LimitValue(Limit::kUnit, t.y), LimitValue(Limit::kUnit, t.z));
    }
    template<int kComponent>
    constexpr ParticlePropertyRow BoxThickness(const char* path)
    {
        // Reading needs no limit, so the general shape vector getter is reused and just the setter
        // is special.
        return {path, false, &GetShapeVector<&ShapeModule::boxThickness, kComponent>, &SetBoxThickness<kComponent>};
    }
    // The index leaves as a float, which holds whole numbers exactly up to 16777216; larger
    // indexes may come back rounded.
    float GetMaterialIndex(const M& m) { return float(m.shape.m_MeshMaterialIndex); }
    // Truncated toward zero, never below 0 (NaN too).
    void SetMaterialIndex(M& m, float value)
    {
        // 2147483520 is the largest float below 2^31, so the conversion to int32_t cannot
        // overflow. The maximum int32_t itself would round up to 2^31 as a float and no longer
        // fit. Examples: 3.9 gives 3, 0.9 gives 0, and 5e9 gives 2147483520.
        m.shape.m_MeshMaterialIndex = value >= 1.0f ? int32_t(std::min(value, 2147483520.0f)) : 0;
    }

    // ---- the emission's burst slots ----
    template<int kSlot, bool kMin>
    float GetBurstCount(const M& m)
    {
        // The slot is read whatever burstCount says, so a row for a slot past the count still
        // returns what that slot holds.
        const MinMaxCurve& c = m.emission.data.bursts[kSlot].countCurve;
        return kMin ? c.minScalar : c.scalar;
    }
    template<int kSlot, bool kMin>
    void SetBurstCount(M& m, float value)
    {
        MinMaxCurve& c = m.emission.data.bursts[kSlot].countCurve;
        (kMin ? c.minScalar : c.scalar) = value;
        // Follows the two curve setters above: a scalar is rebuilt before limiting, as in
        // SetScalar, while a minScalar leaves the rebuilding to LimitCurve, as in SetMinScalar.
        if (!kMin)
            c.BuildCurves();
        LimitCurve(c, Limit::kNonNegative);
    }
    template<int kSlot>
    float GetBurstTime(const M& m)
    {
        return m.emission.data.bursts[kSlot].time;
    }
    template<int kSlot>
    void SetBurstTime(M& m, float value)
    {
        // Stores the time in place and does not reorder the slots, so a burst keeps its index even
        // when its time passes that of its neighbours.
        m.emission.data.bursts[kSlot].time = LimitValue(Limit::kNonNegative, value);
    }
    template<int kSlot>
    float GetBurstCycles(const M& m)
    {
        return float(m.emission.data.bursts[kSlot].cycleCount);
    }
    // Truncated toward zero, never below 0 (NaN too).
    int32_t ToCount(float value, int32_t high)
    {
        // Comparing with 1 and not 0 sends everything that would truncate to 0 straight there,
        // along with negatives and NaN. The ceiling is compared as a float, so high must convert
        // without rounding up beyond the int32_t range. With high 8, 4.9 gives 4 and 20 gives 8.
        return value >= 1.0f ? int32_t(std::min(value, float(high))) : 0;
    }
    template<int kSlot>
    void SetBurstCycles(M& m, float value)
    {
        // The ceiling is the same as for the material index and passes through float unchanged. A
        // count of 0 is stored as it is, with no floor of 1.
        m.emission.data.bursts[kSlot].cycleCount = ToCount(value, 2147483520);
    }
    template<int kSlot>
    float GetBurstInterval(const M& m)
    {
        return m.emission.data.bursts[kSlot].repeatInterval;
    }
    template<int kSlot>
    void SetBurstInterval(M& m, float value)
    {
        // The floor keeps the interval above zero: writes of 0, -1 or NaN all store 0.0001.
        m.emission.data.bursts[kSlot].repeatInterval = LimitValue(Limit::kAtLeastRadiusScale, value);
    }
    template<int kSlot>
    float GetBurstProbability(const M& m)
    {
        return m.emission.data.bursts[kSlot].probability;
    }
    template<int kSlot>
    void SetBurstProbability(M& m, float value)
    {
        m.emission.data.bursts[kSlot].probability = LimitValue(Limit::kUnit, value);
    }
    float GetBurstSlots(const M& m) { return float(m.emission.data.burstCount); }
    // Changes the count alone and leaves the slots' contents as they were, so raising it again
    // brings back the values stored earlier. The ceiling is kMaxBursts, and a fraction is dropped:
    // 3.8 gives 3.
    void SetBurstSlots(M& m, float value) { m.emission.data.burstCount = ToCount(value, ParticleSystemEmissionData::kMaxBursts); }
    // The two rate curves lie one level deeper, inside emission.data. A single pointer to member
    // of the module cannot reach them, so they have accessors of their own in place of Scalar and
    // MinScalar.
    template<auto kCurve>
    float GetRate(const M& m)
    {
        return (m.emission.data.*kCurve).scalar;
    }
    template<auto kCurve>
    float GetMinRate(const M& m)
    {
        return (m.emission.data.*kCurve).minScalar;
    }
    template<auto kCurve>
    void SetRate(M& m, float value)
    {
        MinMaxCurve& c = m.emission.data.*kCurve;
        c.scalar = value;
        c.BuildCurves();
        // Limits both rate constants to 0 through 10000000 and rebuilds, in the same order of
        // steps as SetScalar. A negative rate is therefore stored as 0.
        LimitCurve(c, Limit::kEmissionRate);
    }
    template<auto kCurve>
    void SetMinRate(M& m, float value)
    {
        MinMaxCurve& c = m.emission.data.*kCurve;
        c.minScalar = value;
        // As in SetMinScalar, the rebuilds inside this call are what carry the new constant into
        // the fast form.
        LimitCurve(c, Limit::kEmissionRate);
    }

    // ---- the tables ----
    constexpr auto kClamp = &M::clampVelocity;
    // Row order matters in every table: RegisterProperties hands out the position as property
    // index, and GetValue and SetValue read the same array with it. Inserting or moving a row
    // shifts the rows behind it, so an index obtained with the old order would reach a different
    // property.
    const ParticlePropertyRow kClampVelocityRows[] = {
        Enabled<kClamp>("ClampVelocityModule.enabled"),
        Scalar<kClamp, &ClampVelocityModule::x, Limit::kNonNegative>("ClampVelocityModule.x.scalar"),
        MinScalar<kClamp, &ClampVelocityModule::x, Limit::kNonNegative>("ClampVelocityModule.x.minScalar"),
        Scalar<kClamp, &ClampVelocityModule::y, Limit::kNonNegative>("ClampVelocityModule.y.scalar"),
        MinScalar<kClamp, &ClampVelocityModule::y, Limit::kNonNegative>("ClampVelocityModule.y.minScalar"),
        Scalar<kClamp, &ClampVelocityModule::z, Limit::kNonNegative>("ClampVelocityModule.z.scalar"),
        MinScalar<kClamp, &ClampVelocityModule::z, Limit::kNonNegative>("ClampVelocityModule.z.minScalar"),
        Scalar<kClamp, &ClampVelocityModule::magnitude, Limit::kNonNegative>("ClampVelocityModule.magnitude.scalar"),
        MinScalar<kClamp, &ClampVelocityModule::magnitude, Limit::kNonNegative>("ClampVelocityModule.magnitude.minScalar"),
        Float<kClamp, &ClampVelocityModule::dampen, Limit::kUnit>("ClampVelocityModule.dampen"),
        Scalar<kClamp, &ClampVelocityModule::drag, Limit::kRange100000>("ClampVelocityModule.drag.scalar"),
        MinScalar<kClamp, &ClampVelocityModule::drag, Limit::kRange100000>("ClampVelocityModule.drag.minScalar"),
    };

    // A constexpr pointer to member can be used as a template argument, which lets the rows name
    // their module by a short constant.
    constexpr auto kCollision = &M::collision;
    // The two kill speeds are limited one by one and not against each other, so minKillSpeed may
    // end up above maxKillSpeed. Bounce may reach 2, while dampen and energy loss stop at 1.
    const ParticlePropertyRow kCollisionRows[] = {
        Enabled<kCollision>("CollisionModule.enabled"),
        Scalar<kCollision, &CollisionModule::m_Dampen, Limit::kUnit>("CollisionModule.m_Dampen.scalar"),
        MinScalar<kCollision, &CollisionModule::m_Dampen, Limit::kUnit>("CollisionModule.m_Dampen.minScalar"),
        Scalar<kCollision, &CollisionModule::m_Bounce, Limit::kBounce>("CollisionModule.m_Bounce.scalar"),
        MinScalar<kCollision, &CollisionModule::m_Bounce, Limit::kBounce>("CollisionModule.m_Bounce.minScalar"),
        Scalar<kCollision, &CollisionModule::m_EnergyLossOnCollision, Limit::kUnit>("CollisionModule.m_EnergyLossOnCollision.scalar"),
        MinScalar<kCollision, &CollisionModule::m_EnergyLossOnCollision, Limit::kUnit>("CollisionModule.m_EnergyLossOnCollision.minScalar"),
        Float<kCollision, &CollisionModule::minKillSpeed, Limit::kNonNegative>("CollisionModule.minKillSpeed"),
        Float<kCollision, &CollisionModule::maxKillSpeed, Limit::kNonNegative>("CollisionModule.maxKillSpeed"),
        Flag<kCollision, &CollisionModule::collidesWithDynamic>("CollisionModule.collidesWithDynamic", false),
        Float<kCollision, &CollisionModule::radiusScale, Limit::kAtLeastRadiusScale>("CollisionModule.radiusScale"),
        Float<kCollision, &CollisionModule::colliderForce, Limit::kNonNegative>("CollisionModule.colliderForce"),
    };

    constexpr auto kColorBySpeed = &M::colorBySpeed;
    // Index 0 is the flag, 1 to 4 are the minimum colour's channels, 5 to 8 the maximum colour's,
    // and 9 and 10 the speed range.
    const ParticlePropertyRow kColorBySpeedRows[] = {
        Enabled<kColorBySpeed>("ColorBySpeedModule.enabled"),
        Color<kColorBySpeed, &ColorBySpeedModule::gradient, false, 0>("ColorBySpeedModule.gradient.minColor.r"),
        Color<kColorBySpeed, &ColorBySpeedModule::gradient, false, 1>("ColorBySpeedModule.gradient.minColor.g"),
        Color<kColorBySpeed, &ColorBySpeedModule::gradient, false, 2>("ColorBySpeedModule.gradient.minColor.b"),
        Color<kColorBySpeed, &ColorBySpeedModule::gradient, false, 3>("ColorBySpeedModule.gradient.minColor.a"),
        Color<kColorBySpeed, &ColorBySpeedModule::gradient, true, 0>("ColorBySpeedModule.gradient.maxColor.r"),
        Color<kColorBySpeed, &ColorBySpeedModule::gradient, true, 1>("ColorBySpeedModule.gradient.maxColor.g"),
        Color<kColorBySpeed, &ColorBySpeedModule::gradient, true, 2>("ColorBySpeedModule.gradient.maxColor.b"),
        Color<kColorBySpeed, &ColorBySpeedModule::gradient, true, 3>("ColorBySpeedModule.gradient.maxColor.a"),
        Range<kColorBySpeed, &ColorBySpeedModule::range, 0>("ColorBySpeedModule.range.x"),
        Range<kColorBySpeed, &ColorBySpeedModule::range, 1>("ColorBySpeedModule.range.y"),
    };

    constexpr auto kColor = &M::color;
    // Indexes 0 to 8 follow the same layout as in the colour by speed table, but the property
    // hashes differ because the module name is part of the path.
    const ParticlePropertyRow kColorRows[] = {
        Enabled<kColor>("ColorModule.enabled"),
        Color<kColor, &ColorModule::gradient, false, 0>("ColorModule.gradient.minColor.r"),
        Color<kColor, &ColorModule::gradient, false, 1>("ColorModule.gradient.minColor.g"),
        Color<kColor, &ColorModule::gradient, false, 2>("ColorModule.gradient.minColor.b"),
        Color<kColor, &ColorModule::gradient, false, 3>("ColorModule.gradient.minColor.a"),
        Color<kColor, &ColorModule::gradient, true, 0>("ColorModule.gradient.maxColor.r"),
        Color<kColor, &ColorModule::gradient, true, 1>("ColorModule.gradient.maxColor.g"),
        Color<kColor, &ColorModule::gradient, true, 2>("ColorModule.gradient.maxColor.b"),
        Color<kColor, &ColorModule::gradient, true, 3>("ColorModule.gradient.maxColor.a"),
    };

    // The index of a vector constant is 1 + 8 * stream + 2 * component, plus 1 for minScalar:
    // vector1_2.minScalar is 1 + 8 + 4 + 1 = 14. Colours start at 17, with index 17 + 8 * stream +
    // 4 for the maximum colour + channel, so color1.maxColor.a is 32, the last row.
    const ParticlePropertyRow kCustomDataRows[] = {
        Enabled<&M::customData>("CustomDataModule.enabled"),
        CustomVector<0, 0, false>("CustomDataModule.vector0_0.scalar"),
        CustomVector<0, 0, true>("CustomDataModule.vector0_0.minScalar"),
        CustomVector<0, 1, false>("CustomDataModule.vector0_1.scalar"),
        CustomVector<0, 1, true>("CustomDataModule.vector0_1.minScalar"),
        CustomVector<0, 2, false>("CustomDataModule.vector0_2.scalar"),
        CustomVector<0, 2, true>("CustomDataModule.vector0_2.minScalar"),
        CustomVector<0, 3, false>("CustomDataModule.vector0_3.scalar"),
        CustomVector<0, 3, true>("CustomDataModule.vector0_3.minScalar"),
        CustomVector<1, 0, false>("CustomDataModule.vector1_0.scalar"),
        CustomVector<1, 0, true>("CustomDataModule.vector1_0.minScalar"),
        CustomVector<1, 1, false>("CustomDataModule.vector1_1.scalar"),
        CustomVector<1, 1, true>("CustomDataModule.vector1_1.minScalar"),
        CustomVector<1, 2, false>("CustomDataModule.vector1_2.scalar"),
        CustomVector<1, 2, true>("CustomDataModule.vector1_2.minScalar"),
        CustomVector<1, 3, false>("CustomDataModule.vector1_3.scalar"),
        CustomVector<1, 3, true>("CustomDataModule.vector1_3.minScalar"),
        CustomColor<0, false, 0>("CustomDataModule.color0.minColor.r"),
        CustomColor<0, false, 1>("CustomDataModule.color0.minColor.g"),
        CustomColor<0, false, 2>("CustomDataModule.color0.minColor.b"),
        CustomColor<0, false, 3>("CustomDataModule.color0.minColor.a"),
        CustomColor<0, true, 0>("CustomDataModule.color0.maxColor.r"),
        CustomColor<0, true, 1>("CustomDataModule.color0.maxColor.g"),
        CustomColor<0, true, 2>("CustomDataModule.color0.maxColor.b"),
        CustomColor<0, true, 3>("CustomDataModule.color0.maxColor.a"),
        CustomColor<1, false, 0>("CustomDataModule.color1.minColor.r"),
        CustomColor<1, false, 1>("CustomDataModule.color1.minColor.g"),
        CustomColor<1, false, 2>("CustomDataModule.color1.minColor.b"),
        CustomColor<1, false, 3>("CustomDataModule.color1.minColor.a"),
        CustomColor<1, true, 0>("CustomDataModule.color1.maxColor.r"),
        CustomColor<1, true, 1>("CustomDataModule.color1.maxColor.g"),
        CustomColor<1, true, 2>("CustomDataModule.color1.maxColor.b"),
        CustomColor<1, true, 3>("CustomDataModule.color1.maxColor.a"),
    };

    // The multiplier has a floor of 0, so a negative write is stored as 0; the inherit velocity
    // curve further down keeps its sign.
    const ParticlePropertyRow kExternalForcesRows[] = {
        Enabled<&M::externalForces>("ExternalForcesModule.enabled"),
        Scalar<&M::externalForces, &ExternalForcesModule::multiplierCurve, Limit::kNonNegative>("ExternalForcesModule.multiplierCurve.scalar"),
        MinScalar<&M::externalForces, &ExternalForcesModule::multiplierCurve, Limit::kNonNegative>("ExternalForcesModule.multiplierCurve.minScalar"),
    };

    constexpr auto kForce = &M::force;
    // The axis curves name no limit and so accept any float, negatives included; their fast form
    // is still rebuilt on every write.
    const ParticlePropertyRow kForceRows[] = {
        Enabled<kForce>("ForceModule.enabled"),
        Scalar<kForce, &ForceModule::x>("ForceModule.x.scalar"),
        MinScalar<kForce, &ForceModule::x>("ForceModule.x.minScalar"),
        Scalar<kForce, &ForceModule::y>("ForceModule.y.scalar"),
        MinScalar<kForce, &ForceModule::y>("ForceModule.y.minScalar"),
        Scalar<kForce, &ForceModule::z>("ForceModule.z.scalar"),
        MinScalar<kForce, &ForceModule::z>("ForceModule.z.minScalar"),
        Flag<kForce, &ForceModule::randomizePerFrame>("ForceModule.randomizePerFrame"),
    };

    // The limit is symmetric: -3 is kept, while -200000 is stored as -100000.
    const ParticlePropertyRow kInheritVelocityRows[] = {
        Enabled<&M::inheritVelocity>("InheritVelocityModule.enabled"),
        Scalar<&M::inheritVelocity, &InheritVelocityModule::m_Curve, Limit::kSigned100000>("InheritVelocityModule.m_Curve.scalar"),
        MinScalar<&M::inheritVelocity, &InheritVelocityModule::m_Curve, Limit::kSigned100000>("InheritVelocityModule.m_Curve.minScalar"),
    };

    constexpr auto kRotationBySpeed = &M::rotationBySpeed;
    // The third pair is bound to the member curve, and its path uses that word too. A path with z
    // in its place would hash to a value that no row here registers.
    const ParticlePropertyRow kRotationBySpeedRows[] = {
        Enabled<kRotationBySpeed>("RotationBySpeedModule.enabled"),
        Scalar<kRotationBySpeed, &RotationBySpeedModule::x>("RotationBySpeedModule.x.scalar"),
        MinScalar<kRotationBySpeed, &RotationBySpeedModule::x>("RotationBySpeedModule.x.minScalar"),
        Scalar<kRotationBySpeed, &RotationBySpeedModule::y>("RotationBySpeedModule.y.scalar"),
        MinScalar<kRotationBySpeed, &RotationBySpeedModule::y>("RotationBySpeedModule.y.minScalar"),
        Scalar<kRotationBySpeed, &RotationBySpeedModule::curve>("RotationBySpeedModule.curve.scalar"),
        MinScalar<kRotationBySpeed, &RotationBySpeedModule::curve>("RotationBySpeedModule.curve.minScalar"),
        Range<kRotationBySpeed, &RotationBySpeedModule::range, 0>("RotationBySpeedModule.range.x"),
        Range<kRotationBySpeed, &RotationBySpeedModule::range, 1>("RotationBySpeedModule.range.y"),
    };

    constexpr auto kRotation = &M::rotation;
    // Has the same first seven rows as rotation by speed, without the two for the range.
    const ParticlePropertyRow kRotationRows[] = {
        Enabled<kRotation>("RotationModule.enabled"),
        Scalar<kRotation, &RotationModule::x>("RotationModule.x.scalar"),
        MinScalar<kRotation, &RotationModule::x>("RotationModule.x.minScalar"),
        Scalar<kRotation, &RotationModule::y>("RotationModule.y.scalar"),
        MinScalar<kRotation, &RotationModule::y>("RotationModule.y.minScalar"),
        Scalar<kRotation, &RotationModule::curve>("RotationModule.curve.scalar"),
        MinScalar<kRotation, &RotationModule::curve>("RotationModule.curve.minScalar"),
    };

    // Bursts are grouped by field and not by slot. After the flag and four rate rows, the counts
    // take indexes 5 to 20 in scalar and minScalar pairs, times 21 to 28, cycles 29 to 36,
    // intervals 37 to 44, probabilities 45 to 52, and the burst count 53. Slot 3's time is thus 21
    // + 3 = 24. The rows name slots 0 to 7, so the bursts array must hold at least eight.
    const ParticlePropertyRow kEmissionRows[] = {
        Enabled<&M::emission>("EmissionModule.enabled"),
        {"EmissionModule.rateOverTime.scalar", false, &GetRate<&ParticleSystemEmissionData::rateOverTime>, &SetRate<&ParticleSystemEmissionData::rateOverTime>},
        {"EmissionModule.rateOverTime.minScalar", false, &GetMinRate<&ParticleSystemEmissionData::rateOverTime>, &SetMinRate<&ParticleSystemEmissionData::rateOverTime>},
        {"EmissionModule.rateOverDistance.scalar", false, &GetRate<&ParticleSystemEmissionData::rateOverDistance>, &SetRate<&ParticleSystemEmissionData::rateOverDistance>},
        {"EmissionModule.rateOverDistance.minScalar", false, &GetMinRate<&ParticleSystemEmissionData::rateOverDistance>, &SetMinRate<&ParticleSystemEmissionData::rateOverDistance>},
        {"EmissionModule.m_Bursts.Array.data[0].countCurve.scalar", false, &GetBurstCount<0, false>, &SetBurstCount<0, false>},
        {"EmissionModule.m_Bursts.Array.data[0].countCurve.minScalar", false, &GetBurstCount<0, true>, &SetBurstCount<0, true>},
        {"EmissionModule.m_Bursts.Array.data[1].countCurve.scalar", false, &GetBurstCount<1, false>, &SetBurstCount<1, false>},
        {"EmissionModule.m_Bursts.Array.data[1].countCurve.minScalar", false, &GetBurstCount<1, true>, &SetBurstCount<1, true>},
        {"EmissionModule.m_Bursts.Array.data[2].countCurve.scalar", false, &GetBurstCount<2, false>, &SetBurstCount<2, false>},
        {"EmissionModule.m_Bursts.Array.data[2].countCurve.minScalar", false, &GetBurstCount<2, true>, &SetBurstCount<2, true>},
        {"EmissionModule.m_Bursts.Array.data[3].countCurve.scalar", false, &GetBurstCount<3, false>, &SetBurstCount<3, false>},
        {"EmissionModule.m_Bursts.Array.data[3].countCurve.minScalar", false, &GetBurstCount<3, true>, &SetBurstCount<3, true>},
        {"EmissionModule.m_Bursts.Array.data[4].countCurve.scalar", false, &GetBurstCount<4, false>, &SetBurstCount<4, false>},
        {"EmissionModule.m_Bursts.Array.data[4].countCurve.minScalar", false, &GetBurstCount<4, true>, &SetBurstCount<4, true>},
        {"EmissionModule.m_Bursts.Array.data[5].countCurve.scalar", false, &GetBurstCount<5, false>, &SetBurstCount<5, false>},
        {"EmissionModule.m_Bursts.Array.data[5].countCurve.minScalar", false, &GetBurstCount<5, true>, &SetBurstCount<5, true>},
        {"EmissionModule.m_Bursts.Array.data[6].countCurve.scalar", false, &GetBurstCount<6, false>, &SetBurstCount<6, false>},
        {"EmissionModule.m_Bursts.Array.data[6].countCurve.minScalar", false, &GetBurstCount<6, true>, &SetBurstCount<6, true>},
        {"EmissionModule.m_Bursts.Array.data[7].countCurve.scalar", false, &GetBurstCount<7, false>, &SetBurstCount<7, false>},
        {"EmissionModule.m_Bursts.Array.data[7].countCurve.minScalar", false, &GetBurstCount<7, true>, &SetBurstCount<7, true>},
        {"EmissionModule.m_Bursts.Array.data[0].time", false, &GetBurstTime<0>, &SetBurstTime<0>},
        {"EmissionModule.m_Bursts.Array.data[1].time", false, &GetBurstTime<1>, &SetBurstTime<1>},
        {"EmissionModule.m_Bursts.Array.data[2].time", false, &GetBurstTime<2>, &SetBurstTime<2>},
        {"EmissionModule.m_Bursts.Array.data[3].time", false, &GetBurstTime<3>, &SetBurstTime<3>},
        {"EmissionModule.m_Bursts.Array.data[4].time", false, &GetBurstTime<4>, &SetBurstTime<4>},
        {"EmissionModule.m_Bursts.Array.data[5].time", false, &GetBurstTime<5>, &SetBurstTime<5>},
        {"EmissionModule.m_Bursts.Array.data[6].time", false, &GetBurstTime<6>, &SetBurstTime<6>},
        {"EmissionModule.m_Bursts.Array.data[7].time", false, &GetBurstTime<7>, &SetBurstTime<7>},
        {"EmissionModule.m_Bursts.Array.data[0].cycleCount", false, &GetBurstCycles<0>, &SetBurstCycles<0>},
        {"EmissionModule.m_Bursts.Array.data[1].cycleCount", false, &GetBurstCycles<1>, &SetBurstCycles<1>},
        {"EmissionModule.m_Bursts.Array.data[2].cycleCount", false, &GetBurstCycles<2>, &SetBurstCycles<2>},
        {"EmissionModule.m_Bursts.Array.data[3].cycleCount", false, &GetBurstCycles<3>, &SetBurstCycles<3>},
        {"EmissionModule.m_Bursts.Array.data[4].cycleCount", false, &GetBurstCycles<4>, &SetBurstCycles<4>},
        {"EmissionModule.m_Bursts.Array.data[5].cycleCount", false, &GetBurstCycles<5>, &SetBurstCycles<5>},
        {"EmissionModule.m_Bursts.Array.data[6].cycleCount", false, &GetBurstCycles<6>, &SetBurstCycles<6>},
        {"EmissionModule.m_Bursts.Array.data[7].cycleCount", false, &GetBurstCycles<7>, &SetBurstCycles<7>},
        {"EmissionModule.m_Bursts.Array.data[0].repeatInterval", false, &GetBurstInterval<0>, &SetBurstInterval<0>},
        {"EmissionModule.m_Bursts.Array.data[1].repeatInterval", false, &GetBurstInterval<1>, &SetBurstInterval<1>},
        {"EmissionModule.m_Bursts.Array.data[2].repeatInterval", false, &GetBurstInterval<2>, &SetBurstInterval<2>},
        {"EmissionModule.m_Bursts.Array.data[3].repeatInterval", false, &GetBurstInterval<3>, &SetBurstInterval<3>},
        {"EmissionModule.m_Bursts.Array.data[4].repeatInterval", false, &GetBurstInterval<4>, &SetBurstInterval<4>},
        {"EmissionModule.m_Bursts.Array.data[5].repeatInterval", false, &GetBurstInterval<5>, &SetBurstInterval<5>},
        {"EmissionModule.m_Bursts.Array.data[6].repeatInterval", false, &GetBurstInterval<6>, &SetBurstInterval<6>},
        {"EmissionModule.m_Bursts.Array.data[7].repeatInterval", false, &GetBurstInterval<7>, &SetBurstInterval<7>},
        {"EmissionModule.m_Bursts.Array.data[0].probability", false, &GetBurstProbability<0>, &SetBurstProbability<0>},
        {"EmissionModule.m_Bursts.Array.data[1].probability", false, &GetBurstProbability<1>, &SetBurstProbability<1>},
        {"EmissionModule.m_Bursts.Array.data[2].probability", false, &GetBurstProbability<2>, &SetBurstProbability<2>},
        {"EmissionModule.m_Bursts.Array.data[3].probability", false, &GetBurstProbability<3>, &SetBurstProbability<3>},
        {"EmissionModule.m_Bursts.Array.data[4].probability", false, &GetBurstProbability<4>, &SetBurstProbability<4>},
        {"EmissionModule.m_Bursts.Array.data[5].probability", false, &GetBurstProbability<5>, &SetBurstProbability<5>},
        {"EmissionModule.m_Bursts.Array.data[6].probability", false, &GetBurstProbability<6>, &SetBurstProbability<6>},
        {"EmissionModule.m_Bursts.Array.data[7].probability", false, &GetBurstProbability<7>, &SetBurstProbability<7>},
        {"EmissionModule.m_BurstCount", false, &GetBurstSlots, &SetBurstSlots},
    };

    constexpr auto kLights = &M::lights;
    // Three paths differ from the members behind them: useParticleColor, sizeAffectsRange and
    // alphaAffectsIntensity lead to color, range and intensity. The hash comes from the path, so a
    // member can be renamed freely, but changing a path changes the key that finds the property.
    const ParticlePropertyRow kLightsRows[] = {
        Enabled<kLights>("LightsModule.enabled"),
        Float<kLights, &LightsModule::ratio, Limit::kUnit>("LightsModule.ratio"),
        Flag<kLights, &LightsModule::randomDistribution>("LightsModule.randomDistribution"),
        Flag<kLights, &LightsModule::color>("LightsModule.useParticleColor"),
        Flag<kLights, &LightsModule::range>("LightsModule.sizeAffectsRange"),
        Flag<kLights, &LightsModule::intensity>("LightsModule.alphaAffectsIntensity"),
        Scalar<kLights, &LightsModule::rangeCurve, Limit::kNonNegative>("LightsModule.rangeCurve.scalar"),
        MinScalar<kLights, &LightsModule::rangeCurve, Limit::kNonNegative>("LightsModule.rangeCurve.minScalar"),
        Scalar<kLights, &LightsModule::intensityCurve, Limit::kNonNegative>("LightsModule.intensityCurve.scalar"),
        MinScalar<kLights, &LightsModule::intensityCurve, Limit::kNonNegative>("LightsModule.intensityCurve.minScalar"),
    };

    // The initial module's rows from 3 on (the first three are the main settings').
    constexpr auto kInitial = &M::initial;
    // Indexes here start at 0, and InitialModulePropertyBindings adds the main settings' count on
    // the way out and takes it off on the way in. This table has no enabled row, unlike the other
    // modules' tables; its first row is the start lifetime, which a write keeps at 0.0001 or more.
    const ParticlePropertyRow kInitialModuleRows[] = {
        Scalar<kInitial, &InitialModule::startLifetime, Limit::kStartLifetime>("InitialModule.startLifetime.scalar"),
        MinScalar<kInitial, &InitialModule::startLifetime, Limit::kStartLifetime>("InitialModule.startLifetime.minScalar"),
        Scalar<kInitial, &InitialModule::startSpeed, Limit::kSigned100000>("InitialModule.startSpeed.scalar"),
        MinScalar<kInitial, &InitialModule::startSpeed, Limit::kSigned100000>("InitialModule.startSpeed.minScalar"),
        Scalar<kInitial, &InitialModule::startSize, Limit::kRange100000>("InitialModule.startSize.scalar"),
        MinScalar<kInitial, &InitialModule::startSize, Limit::kRange100000>("InitialModule.startSize.minScalar"),
        Scalar<kInitial, &InitialModule::startSizeY, Limit::kRange100000>("InitialModule.startSizeY.scalar"),
        MinScalar<kInitial, &InitialModule::startSizeY, Limit::kRange100000>("InitialModule.startSizeY.minScalar"),
        Scalar<kInitial, &InitialModule::startSizeZ, Limit::kRange100000>("InitialModule.startSizeZ.scalar"),
        MinScalar<kInitial, &InitialModule::startSizeZ, Limit::kRange100000>("InitialModule.startSizeZ.minScalar"),
        Scalar<kInitial, &InitialModule::startRotationX, Limit::kRotationDegrees100000>("InitialModule.startRotationX.scalar"),
        MinScalar<kInitial, &InitialModule::startRotationX, Limit::kRotationDegrees100000>("InitialModule.startRotationX.minScalar"),
        Scalar<kInitial, &InitialModule::startRotationY, Limit::kRotationDegrees100000>("InitialModule.startRotationY.scalar"),
        MinScalar<kInitial, &InitialModule::startRotationY, Limit::kRotationDegrees100000>("InitialModule.startRotationY.minScalar"),
        Scalar<kInitial, &InitialModule::startRotation, Limit::kRotationDegrees100000>("InitialModule.startRotation.scalar"),
        MinScalar<kInitial, &InitialModule::startRotation, Limit::kRotationDegrees100000>("InitialModule.startRotation.minScalar"),
        Color<kInitial, &InitialModule::startColor, false, 0>("InitialModule.startColor.minColor.r"),
        Color<kInitial, &InitialModule::startColor, false, 1>("InitialModule.startColor.minColor.g"),
        Color<kInitial, &InitialModule::startColor, false, 2>("InitialModule.startColor.minColor.b"),
        Color<kInitial, &InitialModule::startColor, false, 3>("InitialModule.startColor.minColor.a"),
        Color<kInitial, &InitialModule::startColor, true, 0>("InitialModule.startColor.maxColor.r"),
        Color<kInitial, &InitialModule::startColor, true, 1>("InitialModule.startColor.maxColor.g"),
        Color<kInitial, &InitialModule::startColor, true, 2>("InitialModule.startColor.maxColor.b"),
        Color<kInitial, &InitialModule::startColor, true, 3>("InitialModule.startColor.maxColor.a"),
        Float<kInitial, &InitialModule::randomizeRotationDirection, Limit::kUnit>("InitialModule.randomizeRotationDirection"),
        Scalar<kInitial, &InitialModule::gravityModifier, Limit::kSigned100000>("InitialModule.gravityModifier.scalar"),
        MinScalar<kInitial, &InitialModule::gravityModifier, Limit::kSigned100000>("InitialModule.gravityModifier.minScalar"),
    };
    // The order must match cases 0, 1 and 2 in GetValue and SetValue of
    // InitialModulePropertyBindings, which know these settings by number alone. Swapping two
    // strings would make a path read and write the other setting.
    const char* const kMainSettingPaths[3] = {"looping", "simulationSpeed", "startDelay"};

    constexpr auto kNoise = &M::noise;
    // Damping goes through NonZeroFlag, so even a tiny nonzero value turns it on, unlike the
    // enabled flag one row group above. The frequency stays at or above 0.0001, octaveScale stays
    // within 1 to 4, and the position, rotation and size amounts have no limit.
    const ParticlePropertyRow kNoiseRows[] = {
        Enabled<kNoise>("NoiseModule.enabled"),
        Scalar<kNoise, &NoiseModule::strength, Limit::kSigned100000>("NoiseModule.strength.scalar"),
        MinScalar<kNoise, &NoiseModule::strength, Limit::kSigned100000>("NoiseModule.strength.minScalar"),
        Scalar<kNoise, &NoiseModule::strengthY, Limit::kSigned100000>("NoiseModule.strengthY.scalar"),
        MinScalar<kNoise, &NoiseModule::strengthY, Limit::kSigned100000>("NoiseModule.strengthY.minScalar"),
        Scalar<kNoise, &NoiseModule::strengthZ, Limit::kSigned100000>("NoiseModule.strengthZ.scalar"),
        MinScalar<kNoise, &NoiseModule::strengthZ, Limit::kSigned100000>("NoiseModule.strengthZ.minScalar"),
        Float<kNoise, &NoiseModule::frequency, Limit::kFrameRate>("NoiseModule.frequency"),
        NonZeroFlag<kNoise, &NoiseModule::damping>("NoiseModule.damping"),
        Float<kNoise, &NoiseModule::octaveMultiplier, Limit::kUnit>("NoiseModule.octaveMultiplier"),
        Float<kNoise, &NoiseModule::octaveScale, Limit::kOctaveScale>("NoiseModule.octaveScale"),
        Scalar<kNoise, &NoiseModule::scrollSpeed, Limit::kSigned100000>("NoiseModule.scrollSpeed.scalar"),
        MinScalar<kNoise, &NoiseModule::scrollSpeed, Limit::kSigned100000>("NoiseModule.scrollSpeed.minScalar"),
        Scalar<kNoise, &NoiseModule::remap, Limit::kSigned100000>("NoiseModule.remap.scalar"),
        MinScalar<kNoise, &NoiseModule::remap, Limit::kSigned100000>("NoiseModule.remap.minScalar"),
        Scalar<kNoise, &NoiseModule::remapY, Limit::kSigned100000>("NoiseModule.remapY.scalar"),
        MinScalar<kNoise, &NoiseModule::remapY, Limit::kSigned100000>("NoiseModule.remapY.minScalar"),
        Scalar<kNoise, &NoiseModule::remapZ, Limit::kSigned100000>("NoiseModule.remapZ.scalar"),
        MinScalar<kNoise, &NoiseModule::remapZ, Limit::kSigned100000>("NoiseModule.remapZ.minScalar"),
        Scalar<kNoise, &NoiseModule::positionAmount>("NoiseModule.positionAmount.scalar"),
        MinScalar<kNoise, &NoiseModule::positionAmount>("NoiseModule.positionAmount.minScalar"),
        Scalar<kNoise, &NoiseModule::rotationAmount>("NoiseModule.rotationAmount.scalar"),
        MinScalar<kNoise, &NoiseModule::rotationAmount>("NoiseModule.rotationAmount.minScalar"),
        Scalar<kNoise, &NoiseModule::sizeAmount>("NoiseModule.sizeAmount.scalar"),
        MinScalar<kNoise, &NoiseModule::sizeAmount>("NoiseModule.sizeAmount.minScalar"),
    };

    constexpr auto kTrail = &M::trail;
    // Both lifetime constants are held in 0 to 1, so a write of 5 is stored as 1. The initial
    // module's start lifetime differs: it has a floor of 0.0001 and no ceiling.
    const ParticlePropertyRow kTrailRows[] = {
        Enabled<kTrail>("TrailModule.enabled"),
        Float<kTrail, &TrailModule::ratio, Limit::kUnit>("TrailModule.ratio"),
        Scalar<kTrail, &TrailModule::lifetime, Limit::kUnit>("TrailModule.lifetime.scalar"),
        MinScalar<kTrail, &TrailModule::lifetime, Limit::kUnit>("TrailModule.lifetime.minScalar"),
        Float<kTrail, &TrailModule::minVertexDistance, Limit::kNonNegative>("TrailModule.minVertexDistance"),
        Flag<kTrail, &TrailModule::dieWithParticles>("TrailModule.dieWithParticles"),
        Flag<kTrail, &TrailModule::sizeAffectsWidth>("TrailModule.sizeAffectsWidth"),
        Flag<kTrail, &TrailModule::sizeAffectsLifetime>("TrailModule.sizeAffectsLifetime"),
        Flag<kTrail, &TrailModule::inheritParticleColor>("TrailModule.inheritParticleColor"),
        Color<kTrail, &TrailModule::colorOverLifetime, false, 0>("TrailModule.colorOverLifetime.minColor.r"),
        Color<kTrail, &TrailModule::colorOverLifetime, false, 1>("TrailModule.colorOverLifetime.minColor.g"),
        Color<kTrail, &TrailModule::colorOverLifetime, false, 2>("TrailModule.colorOverLifetime.minColor.b"),
        Color<kTrail, &TrailModule::colorOverLifetime, false, 3>("TrailModule.colorOverLifetime.minColor.a"),
        Color<kTrail, &TrailModule::colorOverLifetime, true, 0>("TrailModule.colorOverLifetime.maxColor.r"),
        Color<kTrail, &TrailModule::colorOverLifetime, true, 1>("TrailModule.colorOverLifetime.maxColor.g"),
        Color<kTrail, &TrailModule::colorOverLifetime, true, 2>("TrailModule.colorOverLifetime.maxColor.b"),
        Color<kTrail, &TrailModule::colorOverLifetime, true, 3>("TrailModule.colorOverLifetime.maxColor.a"),
        Scalar<kTrail, &TrailModule::widthOverTrail, Limit::kNonNegative>("TrailModule.widthOverTrail.scalar"),
        MinScalar<kTrail, &TrailModule::widthOverTrail, Limit::kNonNegative>("TrailModule.widthOverTrail.minScalar"),
        Color<kTrail, &TrailModule::colorOverTrail, false, 0>("TrailModule.colorOverTrail.minColor.r"),
        Color<kTrail, &TrailModule::colorOverTrail, false, 1>("TrailModule.colorOverTrail.minColor.g"),
        Color<kTrail, &TrailModule::colorOverTrail, false, 2>("TrailModule.colorOverTrail.minColor.b"),
        Color<kTrail, &TrailModule::colorOverTrail, false, 3>("TrailModule.colorOverTrail.minColor.a"),
        Color<kTrail, &TrailModule::colorOverTrail, true, 0>("TrailModule.colorOverTrail.maxColor.r"),
        Color<kTrail, &TrailModule::colorOverTrail, true, 1>("TrailModule.colorOverTrail.maxColor.g"),
        Color<kTrail, &TrailModule::colorOverTrail, true, 2>("TrailModule.colorOverTrail.maxColor.b"),
        Color<kTrail, &TrailModule::colorOverTrail, true, 3>("TrailModule.colorOverTrail.maxColor.a"),
        Float<kTrail, &TrailModule::shadowBias, Limit::kNonNegative>("TrailModule.shadowBias"),
    };

    constexpr auto kShape = &M::shape;
    // The three parameters' four rows each are filled at start-up (their accessors are templates
    // over the parameter).
    struct ShapeRows
    {
        // The size is one flag, three parameter blocks of four rows and 24 single rows: 1 + 12 +
        // 24 = 37. Every slot has to be filled, because registration takes strlen of each path. A
        // new row needs a larger size and, unless it goes last, new numbers for the rows behind
        // it.
        ParticlePropertyRow rows[37];
        ShapeRows()
        {
            rows[0] = Enabled<kShape>("ShapeModule.enabled");
            // Takes slots 1 to 4, which is why the numbering goes on at 5.
            AddParameterRows<&ShapeModule::radius, Limit::kAtLeastRadiusScale>(rows + 1, "ShapeModule.radius.value", "ShapeModule.radius.spread",
                                                                               "ShapeModule.radius.speed.scalar", "ShapeModule.radius.speed.minScalar");
            rows[5] = Float<kShape, &ShapeModule::radiusThickness, Limit::kUnit>("ShapeModule.radiusThickness");
            rows[6] = Float<kShape, &ShapeModule::angle, Limit::kAngle>("ShapeModule.angle");
            rows[7] = Float<kShape, &ShapeModule::length, Limit::kNonNegative>("ShapeModule.length");
            rows[8] = BoxThickness<0>("ShapeModule.boxThickness.x");
            rows[9] = BoxThickness<1>("ShapeModule.boxThickness.y");
            rows[10] = BoxThickness<2>("ShapeModule.boxThickness.z");
            // Takes slots 11 to 14, so the next single row is 15.
            AddParameterRows<&ShapeModule::arc, Limit::kArc>(rows + 11, "ShapeModule.arc.value", "ShapeModule.arc.spread", "ShapeModule.arc.speed.scalar",
                                                             "ShapeModule.arc.speed.minScalar");
            // Written out in full because the material index is an integer with plain accessor
            // functions, where Float expects a float member.
            rows[15] = {"ShapeModule.m_MeshMaterialIndex", false, &GetMaterialIndex, &SetMaterialIndex};
            rows[16] = Float<kShape, &ShapeModule::m_MeshNormalOffset>("ShapeModule.m_MeshNormalOffset");
            // Takes slots 17 to 20. Its value has no limit, unlike those of radius and arc, but
            // its spread is still held in 0 to 1.
            AddParameterRows<&ShapeModule::m_MeshSpawn, Limit::kNone>(rows + 17, "ShapeModule.m_MeshSpawn.value", "ShapeModule.m_MeshSpawn.spread",
                                                                      "ShapeModule.m_MeshSpawn.speed.scalar", "ShapeModule.m_MeshSpawn.speed.minScalar");
            rows[21] = Flag<kShape, &ShapeModule::alignToDirection>("ShapeModule.alignToDirection");
            rows[22] = Float<kShape, &ShapeModule::randomDirectionAmount, Limit::kUnit>("ShapeModule.randomDirectionAmount");
            rows[23] = Float<kShape, &ShapeModule::sphericalDirectionAmount, Limit::kUnit>("ShapeModule.sphericalDirectionAmount");
            rows[24] = Float<kShape, &ShapeModule::randomPositionAmount, Limit::kNonNegative>("ShapeModule.randomPositionAmount");
            rows[25] = Flag<kShape, &ShapeModule::m_UseMeshMaterialIndex>("ShapeModule.m_UseMeshMaterialIndex");
            rows[26] = Flag<kShape, &ShapeModule::m_UseMeshColors>("ShapeModule.m_UseMeshColors");
            // Position, rotation and scale are stored as given in the next nine rows, so a
            // negative or zero scale is kept.
            rows[27] = ShapeVector<&ShapeModule::m_Position, 0>("ShapeModule.m_Position.x");
            rows[28] = ShapeVector<&ShapeModule::m_Position, 1>("ShapeModule.m_Position.y");
            rows[29] = ShapeVector<&ShapeModule::m_Position, 2>("ShapeModule.m_Position.z");
            rows[30] = ShapeVector<&ShapeModule::m_Rotation, 0>("ShapeModule.m_Rotation.x");
            rows[31] = ShapeVector<&ShapeModule::m_Rotation, 1>("ShapeModule.m_Rotation.y");
            rows[32] = ShapeVector<&ShapeModule::m_Rotation, 2>("ShapeModule.m_Rotation.z");
            rows[33] = ShapeVector<&ShapeModule::m_Scale, 0>("ShapeModule.m_Scale.x");
            rows[34] = ShapeVector<&ShapeModule::m_Scale, 1>("ShapeModule.m_Scale.y");
            rows[35] = ShapeVector<&ShapeModule::m_Scale, 2>("ShapeModule.m_Scale.z");
            rows[36] = Float<kShape, &ShapeModule::m_TextureClipThreshold, Limit::kUnit>("ShapeModule.m_TextureClipThreshold");
        }
    };
    // The array's address and length are known before this object is constructed, but its rows can
    // be read only after the constructor has run. Code that registers properties during static
    // initialisation elsewhere must not run before it.
    const ShapeRows kShapeRows;

    constexpr auto kSizeBySpeed = &M::sizeBySpeed;
    // The member curve comes first here, followed by y and z, whereas the rotation tables list x
    // and y before curve. Index 1 is therefore curve.scalar, and the range is at 7 and 8.
    const ParticlePropertyRow kSizeBySpeedRows[] = {
        Enabled<kSizeBySpeed>("SizeBySpeedModule.enabled"),
        Scalar<kSizeBySpeed, &SizeBySpeedModule::curve>("SizeBySpeedModule.curve.scalar"),
        MinScalar<kSizeBySpeed, &SizeBySpeedModule::curve>("SizeBySpeedModule.curve.minScalar"),
        Scalar<kSizeBySpeed, &SizeBySpeedModule::y>("SizeBySpeedModule.y.scalar"),
        MinScalar<kSizeBySpeed, &SizeBySpeedModule::y>("SizeBySpeedModule.y.minScalar"),
        Scalar<kSizeBySpeed, &SizeBySpeedModule::z>("SizeBySpeedModule.z.scalar"),
        MinScalar<kSizeBySpeed, &SizeBySpeedModule::z>("SizeBySpeedModule.z.minScalar"),
        Range<kSizeBySpeed, &SizeBySpeedModule::range, 0>("SizeBySpeedModule.range.x"),
        Range<kSizeBySpeed, &SizeBySpeedModule::range, 1>("SizeBySpeedModule.range.y"),
    };

    constexpr auto kSize = &M::size;
    // The size curves have no limit, so a negative constant is stored as given; the start sizes in
    // the initial module are held at 0 or above.
    const ParticlePropertyRow kSizeRows[] = {
        Enabled<kSize>("SizeModule.enabled"),
        Scalar<kSize, &SizeModule::curve>("SizeModule.curve.scalar"),
        MinScalar<kSize, &SizeModule::curve>("SizeModule.curve.minScalar"),
        Scalar<kSize, &SizeModule::y>("SizeModule.y.scalar"),
        MinScalar<kSize, &SizeModule::y>("SizeModule.y.minScalar"),
        Scalar<kSize, &SizeModule::z>("SizeModule.z.scalar"),
        MinScalar<kSize, &SizeModule::z>("SizeModule.z.minScalar"),
    };

    // The radius scale cannot reach 0: a write of 0 is stored as 0.0001, the same as in the
    // collision table.
    const ParticlePropertyRow kTriggerRows[] = {
        Enabled<&M::trigger>("TriggerModule.enabled"),
        Float<&M::trigger, &TriggerModule::radiusScale, Limit::kAtLeastRadiusScale>("TriggerModule.radiusScale"),
    };

    constexpr auto kUV = &M::uv;
    // Both frame curves stop at 0.9999, so writing 1 does not store a full 1. The fps has a floor
    // of 0.0001 and cannot be set to 0 here.
    const ParticlePropertyRow kUVRows[] = {
        Enabled<kUV>("UVModule.enabled"),
        Scalar<kUV, &UVModule::frameOverTime, Limit::kSheetFrame>("UVModule.frameOverTime.scalar"),
        MinScalar<kUV, &UVModule::frameOverTime, Limit::kSheetFrame>("UVModule.frameOverTime.minScalar"),
        Scalar<kUV, &UVModule::startFrame, Limit::kSheetFrame>("UVModule.startFrame.scalar"),
        MinScalar<kUV, &UVModule::startFrame, Limit::kSheetFrame>("UVModule.startFrame.minScalar"),
        Float<kUV, &UVModule::fps, Limit::kFrameRate>("UVModule.fps"),
        Range<kUV, &UVModule::speedRange, 0>("UVModule.speedRange.x"),
        Range<kUV, &UVModule::speedRange, 1>("UVModule.speedRange.y"),
    };

    constexpr auto kVelocity = &M::velocity;
    // None of these curves has a limit, the speed modifier included, so negative constants are
    // kept. After the flag the rows run in scalar and minScalar pairs, with the scalar at the odd
    // index.
    const ParticlePropertyRow kVelocityRows[] = {
        Enabled<kVelocity>("VelocityModule.enabled"),
        Scalar<kVelocity, &VelocityModule::x>("VelocityModule.x.scalar"),
        MinScalar<kVelocity, &VelocityModule::x>("VelocityModule.x.minScalar"),
        Scalar<kVelocity, &VelocityModule::y>("VelocityModule.y.scalar"),
        MinScalar<kVelocity, &VelocityModule::y>("VelocityModule.y.minScalar"),
        Scalar<kVelocity, &VelocityModule::z>("VelocityModule.z.scalar"),
        MinScalar<kVelocity, &VelocityModule::z>("VelocityModule.z.minScalar"),
        Scalar<kVelocity, &VelocityModule::orbitalX>("VelocityModule.orbitalX.scalar"),
        MinScalar<kVelocity, &VelocityModule::orbitalX>("VelocityModule.orbitalX.minScalar"),
        Scalar<kVelocity, &VelocityModule::orbitalY>("VelocityModule.orbitalY.scalar"),
        MinScalar<kVelocity, &VelocityModule::orbitalY>("VelocityModule.orbitalY.minScalar"),
        Scalar<kVelocity, &VelocityModule::orbitalZ>("VelocityModule.orbitalZ.scalar"),
        MinScalar<kVelocity, &VelocityModule::orbitalZ>("VelocityModule.orbitalZ.minScalar"),
        Scalar<kVelocity, &VelocityModule::orbitalOffsetX>("VelocityModule.orbitalOffsetX.scalar"),
        MinScalar<kVelocity, &VelocityModule::orbitalOffsetX>("VelocityModule.orbitalOffsetX.minScalar"),
        Scalar<kVelocity, &VelocityModule::orbitalOffsetY>("VelocityModule.orbitalOffsetY.scalar"),
        MinScalar<kVelocity, &VelocityModule::orbitalOffsetY>("VelocityModule.orbitalOffsetY.minScalar"),
        Scalar<kVelocity, &VelocityModule::orbitalOffsetZ>("VelocityModule.orbitalOffsetZ.scalar"),
        MinScalar<kVelocity, &VelocityModule::orbitalOffsetZ>("VelocityModule.orbitalOffsetZ.minScalar"),
        Scalar<kVelocity, &VelocityModule::radial>("VelocityModule.radial.scalar"),
        MinScalar<kVelocity, &VelocityModule::radial>("VelocityModule.radial.minScalar"),
        Scalar<kVelocity, &VelocityModule::speedModifier>("VelocityModule.speedModifier.scalar"),
        MinScalar<kVelocity, &VelocityModule::speedModifier>("VelocityModule.speedModifier.minScalar"),
    };
}

// Appends one entry per row and leaves existing entries alone, so several tables can fill the same
// array one after another. An entry carries this object and the row index, which together are
// enough to call GetValue or SetValue later without the path.
void ParticleModulePropertyTable::RegisterProperties(dynamic_array<PropertyBindingEntry>& entries)
{
    for (int32_t i = 0; i < m_Count; ++i)
    {
        const char* path = m_Rows[i].path;
        // The hash covers the characters of the path without the terminating zero. It must be
        // computed the same way wherever a property is looked up, as the entry does not keep the
        // path itself.
        const uint32_t hash = CRC32::End(CRC32::UpdateBytes(CRC32::Begin(), path, std::strlen(path)));
        // The cast keeps the hash's 32 bits, so a hash of 2^31 or more appears as a negative
        // number. Row indexes are local to this table and start at 0.
        entries.push_back(PropertyBindingEntry{int32_t(hash), this, m_Rows[i].isBool ? &NonObjectTypes::Bool : &NonObjectTypes::Float, i});
    }
}

float ParticleModulePropertyTable::GetValue(const ParticleSystem& system, int32_t index) const
{
    // An index outside the table reads as 0 and does not reach a row.
    // InitialModulePropertyBindings relies on this check when it passes on an index it does not
    // handle itself.
    return index >= 0 && index < m_Count ? m_Rows[index].get(system.GetModules()) : 0.0f;
}

void ParticleModulePropertyTable::SetValue(ParticleSystem& system, int32_t index, float value) const
{
    // The check comes before the sync, so a bad index returns without waiting for any job.
    if (index < 0 || index >= m_Count)
        return;
    // The update job reads the module block, and so do the geometry jobs the manager holds.
    system.SyncJobs(true);
    // By now the jobs are synced, so the setter may pass through intermediate states, such as a
    // curve constant that is not yet limited.
    m_Rows[index].set(system.GetModules(), value);
}

// Defines a class's default constructor, which hands the base a pointer to the rows and their
// count. std::size takes the count from the array type, so it follows when rows are added, and
// passing a pointer in place of an array would not compile. The rows are not copied here and have
// to outlive the binding; as namespace constants they do.
#define TRELM_PARTICLE_PROPERTY_TABLE(Name, rows) \
    Name::Name() : ParticleModulePropertyTable(ParticlePropertyRows::rows, int32_t(std::size(ParticlePropertyRows::rows))) {}

// These uses need no semicolon, since the macro expands to a complete function definition. Pairing
// a class with the wrong table would still compile, so the two names on a line have to be checked
// by eye.
TRELM_PARTICLE_PROPERTY_TABLE(ClampVelocityModulePropertyBindings, kClampVelocityRows)
TRELM_PARTICLE_PROPERTY_TABLE(CollisionModulePropertyBindings, kCollisionRows)
TRELM_PARTICLE_PROPERTY_TABLE(ColorBySpeedModulePropertyBindings, kColorBySpeedRows)
TRELM_PARTICLE_PROPERTY_TABLE(ColorModulePropertyBindings, kColorRows)
TRELM_PARTICLE_PROPERTY_TABLE(CustomDataModulePropertyBindings, kCustomDataRows)
TRELM_PARTICLE_PROPERTY_TABLE(EmissionModulePropertyBindings, kEmissionRows)
TRELM_PARTICLE_PROPERTY_TABLE(ExternalForcesModulePropertyBindings, kExternalForcesRows)
TRELM_PARTICLE_PROPERTY_TABLE(ForceModulePropertyBindings, kForceRows)
TRELM_PARTICLE_PROPERTY_TABLE(InheritVelocityModulePropertyBindings, kInheritVelocityRows)
TRELM_PARTICLE_PROPERTY_TABLE(LightsModulePropertyBindings, kLightsRows)
TRELM_PARTICLE_PROPERTY_TABLE(NoiseModulePropertyBindings, kNoiseRows)
TRELM_PARTICLE_PROPERTY_TABLE(RotationBySpeedModulePropertyBindings, kRotationBySpeedRows)
TRELM_PARTICLE_PROPERTY_TABLE(RotationModulePropertyBindings, kRotationRows)
TRELM_PARTICLE_PROPERTY_TABLE(SizeBySpeedModulePropertyBindings, kSizeBySpeedRows)
TRELM_PARTICLE_PROPERTY_TABLE(SizeModulePropertyBindings, kSizeRows)
TRELM_PARTICLE_PROPERTY_TABLE(TrailModulePropertyBindings, kTrailRows)
ShapeModulePropertyBindings::ShapeModulePropertyBindings()
    : ParticleModulePropertyTable(ParticlePropertyRows::kShapeRows.rows, int32_t(std::size(ParticlePropertyRows::kShapeRows.rows)))
{
}
TRELM_PARTICLE_PROPERTY_TABLE(TriggerModulePropertyBindings, kTriggerRows)
TRELM_PARTICLE_PROPERTY_TABLE(UVModulePropertyBindings, kUVRows)
TRELM_PARTICLE_PROPERTY_TABLE(VelocityModulePropertyBindings, kVelocityRows)

#undef TRELM_PARTICLE_PROPERTY_TABLE

// ---- the initial module: the main settings' three, then the module's ----

InitialModulePropertyBindings::InitialModulePropertyBindings()
    : m_Module(ParticlePropertyRows::kInitialModuleRows, int32_t(std::size(ParticlePropertyRows::kInitialModuleRows)))
{
}

// Emits the main settings first and the module's rows after them, so that both sets look like one
// table with one run of indexes and a single bindings object.
void InitialModulePropertyBindings::RegisterProperties(dynamic_array<PropertyBindingEntry>& entries)
{
    for (int32_t i = 0; i < kMainSettingCount; ++i)
    {
        const char* path = ParticlePropertyRows::kMainSettingPaths[i];
        const uint32_t hash = CRC32::End(CRC32::UpdateBytes(CRC32::Begin(), path, std::strlen(path)));
        // All main settings are registered as Float, looping included, even though SetValue
        // applies the IsSet threshold to it. The index is the setting's place in
        // kMainSettingPaths.
        entries.push_back(PropertyBindingEntry{int32_t(hash), this, &NonObjectTypes::Float, i});
    }
    // The array may already hold entries from other tables, so the loop below must start here and
    // touch just the ones m_Module adds. A position stays valid when the array grows, where a
    // pointer might not.
    const size_t first = entries.size();
    m_Module.RegisterProperties(entries);
    for (size_t k = first; k < entries.size(); ++k)
    {
        // m_Module entered itself as the target. Without this change, later calls would go
        // straight to m_Module with the shifted index and reach a row three places too far.
        entries[k].bindings = this;
        // Moves the module's rows behind the three main settings: startLifetime.scalar goes from 0
        // to 3, and the last row, gravityModifier.minScalar, from 26 to 29.
        entries[k].propertyIndex += kMainSettingCount;
    }
}

float InitialModulePropertyBindings::GetValue(const ParticleSystem& system, int32_t index) const
{
    // The main settings live in this state and not in the module block that the table's rows work
    // on, which is why they cannot be ordinary rows.
    const ParticleSystemReadOnlyState& main = system.GetReadOnlyState();
    switch (index)
    {
        case 0: return main.looping ? 1.0f : 0.0f;
        case 1: return main.simulationSpeed;
        // Only the delay's scalar is exposed; its minScalar has no index and SetValue leaves it
        // alone.
        case 2: return main.startDelay.scalar;
        // Undoes the shift made at registration, so index 3 becomes row 0. Indexes below 0 or past
        // the end land here too and yield 0 through the table's range check.
        default: return m_Module.GetValue(system, index - kMainSettingCount);
    }
}

void InitialModulePropertyBindings::SetValue(ParticleSystem& system, int32_t index, float value) const
{
    // The update job reads the main settings in place, so these writes wait for it too.
    if (index >= 0 && index < kMainSettingCount)
        system.SyncJobs(false);
    // Taken after the wait above, so the cases that write through it do not run alongside the
    // update job.
    ParticleSystemReadOnlyState& main = system.GetReadOnlyState();
    switch (index)
    {
        // Uses the same threshold as the module flags, so 0.0005 turns looping off and 1 turns it
        // on.
        case 0: main.looping = ParticlePropertyRows::IsSet(value); break;
        // Keeps the speed in 0 to 100; NaN becomes 0.
        case 1: main.simulationSpeed = ParticlePropertyRows::LimitValue(ParticlePropertyRows::Limit::kSimulationSpeed, value); break;
        case 2:
            main.startDelay.scalar = value;
            // The delay is a curve, so its fast form has to be rebuilt after the scalar changes.
            // No limit is applied before or after, and a negative delay is stored as given.
            main.startDelay.BuildCurves();
            break;
        // Does its own range check and its own wait, with SyncJobs(true), which is why the wait
        // above covers the main settings alone.
        default: m_Module.SetValue(system, index - kMainSettingCount, value); break;
    }
}

const char* InitialModulePropertyBindings::GetPath(int32_t index) const
{
    // Splits the range at the same point as GetValue and SetValue, so an index from a registered
    // entry leads back to the path that was hashed for it: 2 gives startDelay, and 3 asks the
    // module for its row 0.
    return index >= 0 && index < kMainSettingCount ? ParticlePropertyRows::kMainSettingPaths[index] : m_Module.GetPath(index - kMainSettingCount);
}
