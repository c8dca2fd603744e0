/*
 * Gives a particle setting its value, range and integrals from a mode, two constants and up to two
 * curve records on the heap. BuildCurves turns the keys into polynomials and notes in the
 * fast-form flag whether that worked; Evaluate and the integral ranges test the flag and otherwise
 * go back to the keys or to segmented forms built for the call. The polynomials already contain
 * the scalar, so a change to keys, scalar or mode needs another BuildCurves before the fast path
 * matches it.
 */
#include "Modules/ParticleSystem/ParticleSystemCurves.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace
{
    const float kOneThird = 1.0f / 3.0f;

    Keyframe MakeKey(float time, float value, float inSlope, float outSlope)
    {
        Keyframe key(time, value);
        key.inSlope = inSlope;
        key.outSlope = outSlope;
        key.weightedMode = 0;
        key.inWeight = kOneThird;
        key.outWeight = kOneThird;
        return key;
    }

    // The keys hold 1 and not the constant, because evaluation multiplies them by scalar: a max
    // curve made for 5 gives 1 * 5. A NaN constant fails the comparison and gives 0.
    void MakeFlat(AnimationCurve& curve, float constant)
    {
        const float value = std::fabs(constant) > 1e-6f ? 1.0f : 0.0f;
        const Keyframe keys[2] = {MakeKey(0.0f, value, 0.0f, 0.0f), MakeKey(1.0f, value, 0.0f, 0.0f)};
        curve.Assign(keys, keys + 2);
        curve.SetPreInfinityInternal(kInternalWrapModeClamp);
        curve.SetPostInfinityInternal(kInternalWrapModeClamp);
    }

    // The inner slopes of 1 cancel the cubic term (1 + 1 - 2) and the square term (3 - 2 - 1),
    // which leaves a straight line.
    void MakeRamp(AnimationCurve& curve)
    {
        const Keyframe keys[2] = {MakeKey(0.0f, 0.0f, 0.0f, 1.0f), MakeKey(1.0f, 1.0f, 1.0f, 0.0f)};
        curve.Assign(keys, keys + 2);
    }

    // A NaN value leaves the range as it was: both comparisons fail, and std::min and std::max
    // then return their first argument.
    void Widen(Vector2f& range, float value)
    {
        range.x = std::min(range.x, value);
        range.y = std::max(range.y, value);
    }

    Vector2f Union(const Vector2f& a, const Vector2f& b)
    {
        return Vector2f(std::min(a.x, b.x), std::max(a.y, b.y));
    }

    // u is the time since the segment's left key, not a fraction of the segment.
    float SegmentValue(const float c[4], float u)
    {
        return ((c[0] * u + c[1]) * u + c[2]) * u + c[3];
    }
}

// ---- the value ------------------------------------------------------------------------------

MinMaxCurve::MinMaxCurve(MemLabelId label)
    : m_Label(label), minMaxState(kModeScalar), m_Flags(0), minScalar(1.0f), scalar(1.0f), m_MinCurve(nullptr), m_MaxCurve(nullptr)
{
}

MinMaxCurve::MinMaxCurve(const MinMaxCurve& other)
    : m_Label(other.m_Label), minMaxState(other.minMaxState), m_Flags(other.m_Flags), minScalar(other.minScalar), scalar(other.scalar),
      m_MinCurve(nullptr), m_MaxCurve(nullptr)
{
    // Allocated under this value's own label, because the destructor frees the records with
    // m_Label.
    if (other.m_MinCurve != nullptr)
        m_MinCurve = TRELM_NEW(MinMaxCurveRecord, m_Label)(*other.m_MinCurve);
    if (other.m_MaxCurve != nullptr)
        m_MaxCurve = TRELM_NEW(MinMaxCurveRecord, m_Label)(*other.m_MaxCurve);
}

MinMaxCurve& MinMaxCurve::operator=(const MinMaxCurve& other)
{
    if (this != &other)
    {
        // The copy is complete before anything here changes. After the swap it holds the old
        // records and frees them at the end of the block.
        MinMaxCurve copy(other);
        Swap(copy);
    }
    return *this;
}

MinMaxCurve::~MinMaxCurve()
{
    if (m_MinCurve != nullptr)
        TRELM_DELETE(m_MinCurve, m_Label);
    if (m_MaxCurve != nullptr)
        TRELM_DELETE(m_MaxCurve, m_Label);
}

void MinMaxCurve::Swap(MinMaxCurve& other)
{
    // The label has to travel with the records, or each side would free the other's memory under
    // the wrong label.
    std::swap(m_Label, other.m_Label);
    std::swap(minMaxState, other.minMaxState);
    std::swap(m_Flags, other.m_Flags);
    std::swap(minScalar, other.minScalar);
    std::swap(scalar, other.scalar);
    std::swap(m_MinCurve, other.m_MinCurve);
    std::swap(m_MaxCurve, other.m_MaxCurve);
}

MinMaxCurveRecord* MinMaxCurve::CreateRecord(float constant)
{
    MinMaxCurveRecord* record = TRELM_NEW(MinMaxCurveRecord, m_Label)();
    MakeFlat(record->curve, constant);
    // Built with scale 1 and without touching the flag; BuildCurves puts the scalar in.
    record->polynomial.BuildCurve(record->curve, 1.0f);
    return record;
}

MinMaxCurveRecord& MinMaxCurve::EditMaxCurve()
{
    if (m_MaxCurve == nullptr)
        m_MaxCurve = CreateRecord(scalar);
    return *m_MaxCurve;
}

MinMaxCurveRecord& MinMaxCurve::EditMinCurve()
{
    if (m_MinCurve == nullptr)
        m_MinCurve = CreateRecord(minScalar);
    return *m_MinCurve;
}

void MinMaxCurve::Reset(int mode, float value)
{
    minMaxState = int16_t(mode);
    m_Flags = 0;
    minScalar = value;
    scalar = value;
    // Records the new mode does not use are flattened too, so old keys do not come back if the
    // mode is changed later.
    if (m_MaxCurve != nullptr)
        MakeFlat(m_MaxCurve->curve, scalar);
    if (m_MinCurve != nullptr)
        MakeFlat(m_MinCurve->curve, minScalar);
    // A mode outside 0 to 3 gets no ramp: its max record stays flat, and BuildCurves creates it if
    // it is missing.
    if (mode == kModeCurve || mode == kModeRandomBetweenCurves)
    {
        MakeRamp(EditMaxCurve().curve);
        if (mode == kModeRandomBetweenCurves)
            MakeRamp(EditMinCurve().curve);
    }
    BuildCurves();
}

// One flag covers both curves, so in mode 2 a single curve that does not fit sends both down the
// slow path.
bool MinMaxCurve::BuildCurves()
{
    bool built = false;
    if (UsesMaxCurve(minMaxState))
    {
        MinMaxCurveRecord& max = EditMaxCurve();
        built = max.polynomial.BuildCurve(max.curve, scalar);
        if (UsesMinCurve(minMaxState))
        {
            MinMaxCurveRecord& min = EditMinCurve();
            // Scaled by scalar, not minScalar. When max has failed, the min form is not rebuilt
            // and keeps its old coefficients, which the cleared flag keeps from being read.
            built = built && min.polynomial.BuildCurve(min.curve, scalar);
        }
    }
    m_Flags = built ? kFastFormFlag : 0;
    return built;
}

float MinMaxCurve::Evaluate(float t, float r, AnimationCurve::Cache* maxCache, AnimationCurve::Cache* minCache) const
{
    if (minMaxState == kModeRandomBetweenScalars)
        return minScalar + r * (scalar - minScalar);
    if (minMaxState == kModeScalar)
        return scalar;
    const bool twoCurves = minMaxState == kModeRandomBetweenCurves;
    // Testing the records as well as the flag lets a value whose mode was changed without a
    // rebuild fall through to the key path, where a missing record gives 0.
    if (IsFastForm() && m_MaxCurve != nullptr && (!twoCurves || m_MinCurve != nullptr))
    {
        const float hi = m_MaxCurve->polynomial.Evaluate(t);
        if (!twoCurves)
            return hi;
        const float lo = m_MinCurve->polynomial.Evaluate(t);
        // r = 0 gives the min curve and r = 1 the max curve: lo = 6, hi = 2 and r = 0.75 give 3.
        return lo + r * (hi - lo);
    }
    // The keys are unscaled, unlike the polynomial above, so scalar is applied here.
    const float hi = m_MaxCurve != nullptr ? m_MaxCurve->curve.Evaluate(t, maxCache) * scalar : 0.0f;
    if (!twoCurves)
        return hi;
    const float lo = m_MinCurve != nullptr ? m_MinCurve->curve.Evaluate(t, minCache) * scalar : 0.0f;
    return lo + r * (hi - lo);
}

Vector2f MinMaxCurve::FindMinMaxIntegrated() const
{
    if (minMaxState == kModeRandomBetweenScalars)
        return Vector2f(std::min(minScalar, scalar), std::max(minScalar, scalar));
    // The integral scalar * t starts at 0, so 0 is always one end: -4 gives (-4, 0).
    if (minMaxState == kModeScalar)
        return Vector2f(std::min(0.0f, scalar), std::max(0.0f, scalar));
    if (IsFastForm())
    {
        // Local copies, because integrating in place would spoil the record's form for Evaluate.
        MinMaxFastPolynomials forms;
        forms.Build(*this);
        forms.Integrate();
        // Outside mode 2 min is a copy of max, and the union changes nothing.
        return Union(forms.max.FindMinMaxIntegrated(), forms.min.FindMinMaxIntegrated());
    }
    MinMaxSegmentedPolynomials forms;
    forms.Build(*this);
    forms.Integrate();
    return Union(forms.max.FindMinMaxIntegrated(), forms.min.FindMinMaxIntegrated());
}

Vector2f MinMaxCurve::FindMinMaxDoubleIntegrated() const
{
    if (minMaxState == kModeRandomBetweenScalars)
        return Vector2f(0.5f * std::min(minScalar, scalar), 0.5f * std::max(minScalar, scalar));
    // The double integral of a constant is scalar * t * t / 2, which ends at half the scalar.
    if (minMaxState == kModeScalar)
        return Vector2f(std::min(0.0f, 0.5f * scalar), std::max(0.0f, 0.5f * scalar));
    if (IsFastForm())
    {
        MinMaxFastPolynomials forms;
        forms.Build(*this);
        forms.DoubleIntegrate();
        return Union(forms.max.FindMinMaxDoubleIntegrated(), forms.min.FindMinMaxDoubleIntegrated());
    }
    MinMaxSegmentedPolynomials forms;
    forms.Build(*this);
    forms.DoubleIntegrate();
    return Union(forms.max.FindMinMaxDoubleIntegrated(), forms.min.FindMinMaxDoubleIntegrated());
}

// ---- range queries --------------------------------------------------------------------------

Vector2f MinMaxCurve::GetRange() const
{
    if (minMaxState == kModeScalar)
        return Vector2f(scalar, scalar);
    if (minMaxState == kModeRandomBetweenScalars)
        return Vector2f(std::min(minScalar, scalar), std::max(minScalar, scalar));
    // Starts inverted, so that the first key value replaces both ends.
    const float empty = std::numeric_limits<float>::infinity();
    Vector2f range(empty, -empty);
    if (m_MaxCurve != nullptr)
        range = FindCurveMinMax(range, m_MaxCurve->curve);
    if (m_MinCurve != nullptr && UsesMinCurve(minMaxState))
        range = FindCurveMinMax(range, m_MinCurve->curve);
    // Still inverted when no key widened it, as with a curve without keys.
    if (!(range.x <= range.y))
        return Vector2f(0.0f, 0.0f);
    // A negative scalar turns the range over.
    const float a = range.x * scalar, b = range.y * scalar;
    return Vector2f(std::min(a, b), std::max(a, b));
}

// Takes each segment as a cubic in the time since its left key, solves the derivative for turning
// points, and widens by those inside the segment and by the segment's end.
Vector2f FindCurveMinMax(Vector2f range, const AnimationCurve& curve)
{
    const int count = curve.GetKeyCount();
    if (count == 0)
        return range;
    // Covers a curve of one key, for which the loop does not run, and the start of the first
    // segment.
    Widen(range, curve.GetKey(0).value);
    for (int i = 0; i + 1 < count; ++i)
    {
        const Keyframe& left = curve.GetKey(i);
        const Keyframe& right = curve.GetKey(i + 1);
        float c[4];
        HermiteSegment(left, right, c);
        const float a3 = 3.0f * c[0];
        const float b2 = 2.0f * c[1];
        float roots[2];
        int rootCount = 0;
        // With almost no cubic term the quadratic formula would divide by nearly zero, so the
        // derivative is solved as a line. If that is flat too, the ends are enough.
        if (std::fabs(a3) < 1e-5f)
        {
            if (std::fabs(b2) > 1e-5f)
                roots[rootCount++] = -c[2] / b2;
        }
        else
        {
            // A negative discriminant means the segment has no turning point.
            const float discriminant = b2 * b2 - 4.0f * a3 * c[2];
            if (discriminant >= 0.0f)
            {
                const float root = std::sqrt(discriminant);
                roots[rootCount++] = (-b2 + root) / (2.0f * a3);
                roots[rootCount++] = (-b2 - root) / (2.0f * a3);
            }
        }
        for (int k = 0; k < rootCount; ++k)
        {
            // Roots are relative to the left key, and the cubic's turning points outside the
            // segment are not values of the curve.
            if (roots[k] >= 0.0f && left.time + roots[k] < right.time)
                Widen(range, SegmentValue(c, roots[k]));
        }
        Widen(range, SegmentValue(c, right.time - left.time));
    }
    return range;
}

// ---- polynomial pairs -----------------------------------------------------------------------

void MinMaxFastPolynomials::Build(const MinMaxCurve& curve)
{
    // Read without a null test: BuildCurves sets the flag only after creating the records its mode
    // uses, so the mode must not have changed since.
    max = curve.GetMaxRecord()->polynomial;
    min = MinMaxCurve::UsesMinCurve(curve.minMaxState) ? curve.GetMinRecord()->polynomial : max;
}

void MinMaxFastPolynomials::Integrate()
{
    max.Integrate();
    min.Integrate();
}

void MinMaxFastPolynomials::DoubleIntegrate()
{
    max.DoubleIntegrate();
    min.DoubleIntegrate();
}

void MinMaxSegmentedPolynomials::Build(const MinMaxCurve& curve)
{
    const AnimationCurve empty;
    const MinMaxCurveRecord* maxRecord = curve.GetMaxRecord();
    max.BuildCurve(maxRecord != nullptr ? maxRecord->curve : empty, curve.scalar);
    if (MinMaxCurve::UsesMinCurve(curve.minMaxState))
    {
        const MinMaxCurveRecord* minRecord = curve.GetMinRecord();
        min.BuildCurve(minRecord != nullptr ? minRecord->curve : empty, curve.scalar);
    }
    else
        min = max;
}

void MinMaxSegmentedPolynomials::Integrate()
{
    max.Integrate();
    min.Integrate();
}

void MinMaxSegmentedPolynomials::DoubleIntegrate()
{
    max.DoubleIntegrate();
    min.DoubleIntegrate();
}

// ---- transfers and clamps -------------------------------------------------------------------

template void MinMaxCurve::Transfer(SafeBinaryRead&);
// These pair with the extern declarations in the header, which stop includers from instantiating
// the same versions themselves. Removing one here can leave their calls unresolved at link time.
template void MinMaxCurve::Transfer(BinaryStreamRead&);
template void MinMaxCurve::Transfer(BinaryStreamWrite&);
template void MinMaxCurve::Transfer(TypeTreeBuilder&);
template void MinMaxCurve::Transfer(PPtrRemapper&);

namespace
{
    float ClampInto(float value, float low, float high)
    {
        // Written as a negated test so that NaN, which fails every comparison, lands on the lower
        // bound.
        if (!(value >= low))
            return low;
        return value > high ? high : value;
    }
}

void ClampCurveConstants(MinMaxCurve& curve, float low, float high)
{
    curve.scalar = ClampInto(curve.scalar, low, high);
    // Must follow the scalar's clamp, since the scalar goes into the coefficients. A min record
    // created here is flat 1 or 0 according to the unclamped minScalar: -5 gives 1, where a
    // clamped 0 would give 0.
    curve.BuildCurves();
    curve.minScalar = ClampInto(curve.minScalar, low, high);
}
