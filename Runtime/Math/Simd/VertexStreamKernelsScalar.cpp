// The scalar build of the vertex-stream kernels: the reference the SIMD build must match, and
// the path on processors without FMA.
#include "Runtime/Math/Simd/VertexStreamKernelsBody.h"

#include <cmath>

namespace
{
    struct ScalarOps
    {
        struct V { float v[4]; };

        static V Splat(float f) { return V{ { f, f, f, f } }; }
        static V Splat(const uint8_t* p) { float f; std::memcpy(&f, p, 4); return Splat(f); }
        static V Column(const float* p) { return V{ { p[0], p[1], p[2], p[3] } }; }
        static V Mul(const V& a, const V& b) { V r; for (int i = 0; i < 4; ++i) r.v[i] = a.v[i] * b.v[i]; return r; }
        static V Add(const V& a, const V& b) { V r; for (int i = 0; i < 4; ++i) r.v[i] = a.v[i] + b.v[i]; return r; }
        static V Fma(const V& a, const V& b, const V& c) { V r; for (int i = 0; i < 4; ++i) r.v[i] = std::fmaf(a.v[i], b.v[i], c.v[i]); return r; }
        static V Neg(const V& a) { V r; for (int i = 0; i < 4; ++i) r.v[i] = -a.v[i]; return r; }
        static void Store3(uint8_t* p, const V& a, bool) { std::memcpy(p, a.v, 12); }
    };
}

const VertexStreamKernelSet kVertexStreamKernelsScalar = MakeKernelSet<ScalarOps>();
