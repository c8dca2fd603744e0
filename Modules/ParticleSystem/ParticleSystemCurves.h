#pragma once
// MinMaxCurve: one particle setting that is a constant, a curve over normalised time, a random
// pick between two curves or between two constants; with its fast forms, range queries and
// stored form (version 2). Plain values; not thread safe (a shared curve is read-only, and
// plain-curve evaluation from several threads passes a cache of the caller's).
//
// Other names of the same records: the two-segment fast form PolynomialCurve is also called the
// fast curve polynomial or the optimized polynomial curve; the segmented form OptimizedPolyCurve
// is also called the segmented curve polynomial or the polynomial curve; SampledGradient is also
// called the optimized gradient, the fast gradient or the prepared gradient.
//
// Index: the value · range queries · polynomial pairs · transfers · clamps

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/PolynomialCurve.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/KeyframeSerializeTraits.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <cstdint>
#include <type_traits>

class SafeBinaryRead;
class BinaryStreamRead;
class BinaryStreamWrite;
class TypeTreeBuilder;
class PPtrRemapper;

enum MinMaxCurveMode
{
    kModeScalar = 0,
    kModeCurve = 1,
    kModeRandomBetweenCurves = 2,
    kModeRandomBetweenScalars = 3
};

// A curve and its fast form (valid while the owner's fast-form flag is set).
struct MinMaxCurveRecord
{
    AnimationCurve curve;
    PolynomialCurve polynomial;
};

// ---- the value ------------------------------------------------------------------------------

class MinMaxCurve
{
public:
    enum { kFastFormFlag = 1 };

    // Mode 0, both constants 1, no curve records.
    explicit MinMaxCurve(MemLabelId label = kMemDefault);
    // Deep: every existing record with its keys and fast form.
    MinMaxCurve(const MinMaxCurve& other);
    MinMaxCurve& operator=(const MinMaxCurve& other);
    ~MinMaxCurve();

    // Mode and both constants; existing records flat; in the curve modes the curves in use the
    // 0-to-1 ramp; then the fast forms rebuilt.
    void Reset(int mode, float value);
    // The fast forms of the curves the mode uses, scaled by scalar; the result also goes into
    // the fast-form flag. False in the constant modes and when a curve does not fit.
    bool BuildCurves();

    // Created on first use: a flat curve of 1 (0 when the matching constant is within 1e-6 of 0).
    MinMaxCurveRecord& EditMaxCurve();
    MinMaxCurveRecord& EditMinCurve();
    // Null until created.
    const MinMaxCurveRecord* GetMaxRecord() const { return m_MaxCurve; }
    const MinMaxCurveRecord* GetMinRecord() const { return m_MinCurve; }

    // Any mode outside 0 to 3 reads its curves as mode 1 does.
    static bool UsesMaxCurve(int mode) { return mode != kModeScalar && mode != kModeRandomBetweenScalars; }
    static bool UsesMinCurve(int mode) { return mode == kModeRandomBetweenCurves; }
    bool IsFastForm() const { return (m_Flags & kFastFormFlag) != 0; }

    // The value at normalised time t with random r in [0, 1]. Plain curves use the given caches
    // (the curves' own when null). A missing record reads as a curve without keys.
    float Evaluate(float t, float r, AnimationCurve::Cache* maxCache = nullptr, AnimationCurve::Cache* minCache = nullptr) const;

    // The smallest and largest value the curve gives (min, max), its scalar applied; a curve
    // without keys gives (0, 0).
    Vector2f GetRange() const;
    // Ranges (min, max) of the integral and of the double integral over [0, 1].
    Vector2f FindMinMaxIntegrated() const;
    Vector2f FindMinMaxDoubleIntegrated() const;

    static const char* GetTypeString() { return "MinMaxCurve"; }
    // Version 2. Reads end with BuildCurves; data of version 1 in mode 3 kept its constants in
    // the curves' first keys.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    MemLabelId m_Label;
    int16_t minMaxState;
    uint8_t m_Flags;
    float minScalar;
    float scalar;

private:
    void Swap(MinMaxCurve& other);
    MinMaxCurveRecord* CreateRecord(float constant);

    MinMaxCurveRecord* m_MinCurve;
    MinMaxCurveRecord* m_MaxCurve;
};

// ---- range queries --------------------------------------------------------------------------

// range widened by every value the curve takes between its first and last key.
Vector2f FindCurveMinMax(Vector2f range, const AnimationCurve& curve);

// ---- polynomial pairs -----------------------------------------------------------------------

// The fast forms of a value's curves: max, and min in mode 2 (else a copy of max).
struct MinMaxFastPolynomials
{
    PolynomialCurve max;
    PolynomialCurve min;

    // The value must have its fast-form flag set.
    void Build(const MinMaxCurve& curve);
    void Integrate();
    void DoubleIntegrate();
};

// The segmented forms of a value's curves scaled by scalar: max, and min in mode 2 (else a
// copy of max).
struct MinMaxSegmentedPolynomials
{
    OptimizedPolyCurve max;
    OptimizedPolyCurve min;

    void Build(const MinMaxCurve& curve);
    void Integrate();
    void DoubleIntegrate();
};

// ---- transfers ------------------------------------------------------------------------------

// A module's MinMaxCurve field: opened under its own name as type "MinMaxCurve", transferred,
// closed, and the fast forms rebuilt.
template<class TransferFunction>
void TransferMinMaxCurveField(MinMaxCurve& curve, const char* name, TransferFunction& transfer)
{
    transfer.Transfer(curve, name);
    curve.BuildCurves();
}

template<class TransferFunction>
void MinMaxCurve::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    constexpr bool kChecked = std::is_same_v<TransferFunction, SafeBinaryRead>;
    constexpr bool kRemap = std::is_same_v<TransferFunction, PPtrRemapper>;
    if constexpr (kRemap)
    {
        if (UsesMaxCurve(minMaxState))
            EditMaxCurve();
        if (UsesMinCurve(minMaxState))
            EditMinCurve();
        return;
    }
    // Stored as "UInt16": any 16-bit pattern may arrive, and every one is a valid mode.
    uint16_t state = uint16_t(minMaxState);
    transfer.Transfer(state, "minMaxState");
    minMaxState = int16_t(state);
    transfer.Align();
    transfer.Transfer(scalar, "scalar");
    transfer.Transfer(minScalar, "minScalar");

    AnimationCurve unusedMax;
    AnimationCurve unusedMin;
    AnimationCurve& maxCurve = UsesMaxCurve(minMaxState) ? EditMaxCurve().curve : unusedMax;
    transfer.Transfer(maxCurve, "maxCurve");
    AnimationCurve& minCurve = UsesMinCurve(minMaxState) ? EditMinCurve().curve : unusedMin;
    transfer.Transfer(minCurve, "minCurve");
    if constexpr (kChecked)
    {
        if (transfer.IsVersionSmallerOrEqual(1) && minMaxState == kModeRandomBetweenScalars)
        {
            const float oldScalar = scalar;
            minScalar = (unusedMin.GetKeyCount() > 0 ? unusedMin.GetKey(0).value : 0.0f) * oldScalar;
            scalar = (unusedMax.GetKeyCount() > 0 ? unusedMax.GetKey(0).value : 0.0f) * oldScalar;
        }
    }
    if constexpr (TransferFunction::kIsReading)
        BuildCurves();
}

extern template void MinMaxCurve::Transfer(SafeBinaryRead&);
extern template void MinMaxCurve::Transfer(BinaryStreamRead&);
extern template void MinMaxCurve::Transfer(BinaryStreamWrite&);
extern template void MinMaxCurve::Transfer(TypeTreeBuilder&);
extern template void MinMaxCurve::Transfer(PPtrRemapper&);

// ---- clamps ---------------------------------------------------------------------------------

// Both constants into a range (NaN becomes the lower bound), the fast forms rebuilt between the
// two clamps.
void ClampCurveConstants(MinMaxCurve& curve, float low, float high);
inline void ClampCurveConstantsEmission(MinMaxCurve& curve) { ClampCurveConstants(curve, 0.0f, 10000000.0f); }
inline void ClampCurveConstantsPositive(MinMaxCurve& curve) { ClampCurveConstants(curve, 0.0f, 100000.0f); }
inline void ClampCurveConstantsSigned(MinMaxCurve& curve) { ClampCurveConstants(curve, -100000.0f, 100000.0f); }

// Fields moved by a reader or writer (the writer stores the value first), then clamped in
// memory: to at least 0, to at least 0.0001, to [0, 1]. A NaN is inside no range and becomes the
// lower bound. The type-tree and remapping kinds leave the field alone.
template<class TransferFunction>
void TransferNonNegativeInt(int32_t& value, const char* name, TransferFunction& transfer)
{
    transfer.Transfer(value, name);
    if constexpr (TransferFunction::kIsReading || TransferFunction::kIsWriting)
    {
        if (value < 0)
            value = 0;
    }
}
template<class TransferFunction>
void TransferMinFloat(float& value, const char* name, TransferFunction& transfer)
{
    transfer.Transfer(value, name);
    if constexpr (TransferFunction::kIsReading || TransferFunction::kIsWriting)
    {
        if (!(value >= 0.0001f))
            value = 0.0001f;
    }
}
template<class TransferFunction>
void TransferUnitFloat(float& value, const char* name, TransferFunction& transfer)
{
    transfer.Transfer(value, name);
    if constexpr (TransferFunction::kIsReading || TransferFunction::kIsWriting)
    {
        if (!(value >= 0.0f))
            value = 0.0f;
        else if (value > 1.0f)
            value = 1.0f;
    }
}
