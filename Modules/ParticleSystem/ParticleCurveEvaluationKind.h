#pragma once
// The five ways a kernel reads a MinMaxCurve, chosen once per call (GetCurveEvaluationKind in
// ParticleSystemEvaluation.h), tested in this order. Apart so module headers can name kernels
// over them without the four-wide evaluators.

enum CurveEvaluationKind
{
    kCurveKindTwoConstants,
    kCurveKindConstant,
    kCurveKindTwoFastCurves,
    kCurveKindFastCurve,
    kCurveKindPlain
};
