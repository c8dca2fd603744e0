/*
 * Measures the processor's own rsqrt estimate of 1 once, at static initialisation.
 */
#include "Runtime/Math/Vector4.h"

#include <xmmintrin.h>

namespace
{
    Vector4f ComputeInverseRsqrtEstimateOfOne()
    {
        const float estimate = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(1.0f)));
        const float inverse = 1.0f / estimate;
        return Vector4f(inverse, inverse, inverse, inverse);
    }
}

// Static initialisers in other units may run earlier and read zeros.
const Vector4f kInverseRsqrtEstimateOfOne = ComputeInverseRsqrtEstimateOfOne();
