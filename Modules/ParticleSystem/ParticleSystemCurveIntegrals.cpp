/*
 * Builds one curve's integrals in the constructor, so that Evaluate only has to read ready
 * polynomials. The kind fixed at construction selects the pair of forms to build, and Evaluate
 * switches on that same kind, so it does not read a pair that was left unbuilt.
 */
#include "Modules/ParticleSystem/ParticleSystemCurveIntegrals.h"

namespace
{
    Vector2f BlendIntegrals(const Vector2f& lo, const Vector2f& hi, float r)
    {
        return Vector2f(lo.x + r * (hi.x - lo.x), lo.y + r * (hi.y - lo.y));
    }
}

MinMaxCurveIntegrals::MinMaxCurveIntegrals(const MinMaxCurve& curve, CurveEvaluationKind kind) : m_Curve(curve), m_Kind(kind)
{
    if (kind == kCurveKindFastCurve || kind == kCurveKindTwoFastCurves)
    {
        m_FastV.Build(curve);
        // Copied before either call: both integrations change the form in place, and each must
        // start from the plain coefficients.
        m_FastP = m_FastV;
        m_FastV.Integrate();
        m_FastP.DoubleIntegrate();
    }
    else if (kind == kCurveKindPlain)
    {
        m_SegmentedV.Build(curve);
        m_SegmentedP = m_SegmentedV;
        m_SegmentedV.Integrate();
        m_SegmentedP.DoubleIntegrate();
    }
}

Vector2f MinMaxCurveIntegrals::Evaluate(float t, float r) const
{
    switch (m_Kind)
    {
        case kCurveKindConstant:
        case kCurveKindTwoConstants:
        {
            const float c = m_Kind == kCurveKindConstant ? m_Curve.scalar : m_Curve.minScalar + r * (m_Curve.scalar - m_Curve.minScalar);
            // c = 4 at t = 0.5 gives (2, 0.5).
            return Vector2f(c * t, c * t * t * 0.5f);
        }
        case kCurveKindFastCurve:
            return Vector2f(m_FastV.max.EvaluateIntegrated(t), m_FastP.max.EvaluateDoubleIntegrated(t));
        case kCurveKindTwoFastCurves:
            return BlendIntegrals(Vector2f(m_FastV.min.EvaluateIntegrated(t), m_FastP.min.EvaluateDoubleIntegrated(t)),
                                  Vector2f(m_FastV.max.EvaluateIntegrated(t), m_FastP.max.EvaluateDoubleIntegrated(t)), r);
        case kCurveKindPlain:
            break;
    }
    const Vector2f hi(m_SegmentedV.max.EvaluateIntegrated(t), m_SegmentedP.max.EvaluateDoubleIntegrated(t));
    // Outside mode 2 the min form is only a copy of max, so blending would change nothing.
    if (m_Curve.minMaxState != kModeRandomBetweenCurves)
        return hi;
    return BlendIntegrals(Vector2f(m_SegmentedV.min.EvaluateIntegrated(t), m_SegmentedP.min.EvaluateDoubleIntegrated(t)), hi, r);
}
