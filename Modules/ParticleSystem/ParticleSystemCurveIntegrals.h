#pragma once
// One value's single and double integrals over the normalised age, for the closed forms of the
// procedural path: constants directly, fast forms and segmented forms integrated once per
// instance. The curve must outlive the instance and stay unchanged meanwhile.

#include "Modules/ParticleSystem/ParticleCurveEvaluationKind.h"
#include "Modules/ParticleSystem/ParticleSystemCurves.h"

class MinMaxCurveIntegrals
{
public:
    // kind: the kind the value is read in (its own, or its group's where it has what that reads).
    MinMaxCurveIntegrals(const MinMaxCurve& curve, CurveEvaluationKind kind);

    // (integral, double integral) from 0 to normalised age t with random value r.
    Vector2f Evaluate(float t, float r) const;

private:
    const MinMaxCurve& m_Curve;
    CurveEvaluationKind m_Kind;
    MinMaxFastPolynomials m_FastV, m_FastP;
    MinMaxSegmentedPolynomials m_SegmentedV, m_SegmentedP;
};
