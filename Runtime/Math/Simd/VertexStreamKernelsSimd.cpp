// The SIMD build of the vertex-stream kernels: four lanes with fused multiply-adds. Compiled
// for FMA processors only; VertexStreamKernels.cpp checks the processor before using it.
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Simd/VertexStreamKernelsInternal.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

// Only what follows (this file's own code and the kernel bodies, all local to this file) is
// built for FMA: the shared headers are included above, so no inline function other files
// also use is compiled with instructions their processor may lack.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("fma"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("fma")
#endif

#include "Runtime/Math/Simd/VertexStreamKernelsBody.h"

namespace
{
    struct SimdOps
    {
        typedef __m128 V;

        static V Splat(const uint8_t* p) { float f; std::memcpy(&f, p, 4); return _mm_set1_ps(f); }
        static V Column(const float* p) { return _mm_loadu_ps(p); }
        static V Mul(V a, V b) { return _mm_mul_ps(a, b); }
        static V Add(V a, V b) { return _mm_add_ps(a, b); }
        static V Fma(V a, V b, V c) { return _mm_fmadd_ps(a, b, c); }
        static V Neg(V a) { return _mm_xor_ps(a, _mm_set1_ps(-0.0f)); }
        static void Store3(uint8_t* p, V a, bool wide)
        {
            if (wide)
            {
                _mm_storeu_ps(reinterpret_cast<float*>(p), a);
                return;
            }
            // Exactly 12 bytes: the last element of a packed stream.
            _mm_storel_pi(reinterpret_cast<__m64*>(p), a);
            _mm_store_ss(reinterpret_cast<float*>(p + 8), _mm_movehl_ps(a, a));
        }
    };
}

const VertexStreamKernelSet kVertexStreamKernelsSimd = MakeKernelSet<SimdOps>();

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
