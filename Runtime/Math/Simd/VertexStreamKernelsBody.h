#pragma once
// Internal: the kernel bodies, written once over a four-lane policy and built twice
// (VertexStreamKernelsSimd.cpp, VertexStreamKernelsScalar.cpp). Include from those two only:
// everything here is local to the including file.
//
// Ops provides V (four floats), Splat(const uint8_t*) (one float read, exact width),
// Column(const float*), Mul, Add, Fma(a, b, c) = a * b + c rounded once, Neg (sign flipped), and
// Store3(uint8_t*, V, bool wide): wide may write 16 bytes, else exactly 12.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Simd/VertexStreamKernelsInternal.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
    template<class Ops>
    struct Columns
    {
        typename Ops::V c0, c1, c2, c3;
        explicit Columns(const Matrix4x4f& m) : c0(Ops::Column(m.m_Data)), c1(Ops::Column(m.m_Data + 4)), c2(Ops::Column(m.m_Data + 8)), c3(Ops::Column(m.m_Data + 12)) {}
    };

    size_t ElementCount(const void* begin, const void* end, size_t stride)
    {
        const uint8_t* first = static_cast<const uint8_t*>(begin);
        const uint8_t* last = static_cast<const uint8_t*>(end);
        return stride == 0 || last <= first ? 0 : size_t(last - first) / stride;
    }

    // (col3 + col0 x, fused) + col1 y + col2 z, the last two unfused.
    template<class Ops>
    typename Ops::V PositionP(const Columns<Ops>& c, const uint8_t* p)
    {
        typename Ops::V r = Ops::Fma(c.c0, Ops::Splat(p), c.c3);
        r = Ops::Add(r, Ops::Mul(c.c1, Ops::Splat(p + 4)));
        return Ops::Add(r, Ops::Mul(c.c2, Ops::Splat(p + 8)));
    }

    // ((col3 + col0 x) + col1 y) + col2 z, every step fused.
    template<class Ops>
    typename Ops::V PositionPN(const Columns<Ops>& c, const uint8_t* p)
    {
        typename Ops::V r = Ops::Fma(c.c0, Ops::Splat(p), c.c3);
        r = Ops::Fma(c.c1, Ops::Splat(p + 4), r);
        return Ops::Fma(c.c2, Ops::Splat(p + 8), r);
    }

    // (col0 x) + col1 y + col2 z: a multiply, then fused.
    template<class Ops>
    typename Ops::V Direction(const Columns<Ops>& c, const uint8_t* p)
    {
        typename Ops::V r = Ops::Mul(c.c0, Ops::Splat(p));
        r = Ops::Fma(c.c1, Ops::Splat(p + 4), r);
        return Ops::Fma(c.c2, Ops::Splat(p + 8), r);
    }

    // One element of each family; wide: the store may spill 4 bytes past the element's last
    // transformed field (into its tail or the next element, both written afterwards).
    template<class Ops, int E, bool Wide>
    void ElementP(const Columns<Ops>& c, const uint8_t* in, const uint8_t* tail, uint8_t* out)
    {
        Ops::Store3(out, PositionP(c, in), Wide || E > 0);
        if constexpr (E > 0)
            std::memcpy(out + 12, tail, E);
    }

    template<class Ops, int E, bool Wide>
    void ElementPN(const Columns<Ops>& c, const uint8_t* in, const uint8_t* tail, uint8_t* out)
    {
        Ops::Store3(out, PositionPN(c, in), true);
        Ops::Store3(out + 12, Direction(c, in + 12), Wide || E > 0);
        if constexpr (E > 0)
            std::memcpy(out + 24, tail, E);
    }

    // A pre-tested loop (a count of 0 touches nothing); the last element is stored exactly.
    template<class Ops, int E, int OutFields, void (*Wide)(const Columns<Ops>&, const uint8_t*, const uint8_t*, uint8_t*), void (*Exact)(const Columns<Ops>&, const uint8_t*, const uint8_t*, uint8_t*)>
    void TransformStream(const void* begin, const void* end, const void* extra, const Matrix4x4f& matrix, void* output, int stride)
    {
        const size_t count = ElementCount(begin, end, size_t(stride));
        if (count == 0)
            return;
        const Columns<Ops> c(matrix);
        const uint8_t* in = static_cast<const uint8_t*>(begin);
        const uint8_t* tail = static_cast<const uint8_t*>(extra);
        uint8_t* out = static_cast<uint8_t*>(output);
        for (size_t i = 1; i < count; ++i)
        {
            Wide(c, in, tail, out);
            in += stride;
            tail += E > 0 ? stride : 0;
            out += OutFields + E;
        }
        Exact(c, in, tail, out);
    }

    template<class Ops, int E>
    void TransformP(const void* begin, const void* end, const void* extra, const Matrix4x4f& matrix, void* output, int stride)
    {
        TransformStream<Ops, E, 12, &ElementP<Ops, E, true>, &ElementP<Ops, E, false>>(begin, end, extra, matrix, output, stride);
    }

    template<class Ops, int E>
    void TransformPN(const void* begin, const void* end, const void* extra, const Matrix4x4f& matrix, void* output, int stride)
    {
        TransformStream<Ops, E, 24, &ElementPN<Ops, E, true>, &ElementPN<Ops, E, false>>(begin, end, extra, matrix, output, stride);
    }

    const int kSpriteStride = 20;

    // Field order of the sprite outputs: [position][normal][tangent] colour uv.
    template<class Ops, bool Normal, bool Tangent>
    void TransformSprite(const void* begin, const void* end, const Matrix4x4f& matrix, void* output, uint32_t color, uint32_t mirror)
    {
        // A mirror negates the loaded column, bit for bit what a negated matrix column gives.
        Columns<Ops> c(matrix);
        if ((mirror & kSpriteMirrorX) != 0)
            c.c0 = Ops::Neg(c.c0);
        if ((mirror & kSpriteMirrorY) != 0)
            c.c1 = Ops::Neg(c.c1);
        const size_t count = ElementCount(begin, end, kSpriteStride);
        const float normal[3] = { -matrix.m_Data[8], -matrix.m_Data[9], -matrix.m_Data[10] };
        const bool mirrorX = (mirror & kSpriteMirrorX) != 0;
        const float tangent[4] = { mirrorX ? -matrix.m_Data[0] : matrix.m_Data[0], mirrorX ? -matrix.m_Data[1] : matrix.m_Data[1],
                                   mirrorX ? -matrix.m_Data[2] : matrix.m_Data[2], -1.0f };
        const size_t outSize = 24 + (Normal ? 12 : 0) + (Tangent ? 16 : 0);
        const uint8_t* in = static_cast<const uint8_t*>(begin);
        uint8_t* out = static_cast<uint8_t*>(output);
        for (size_t i = 0; i < count; ++i)
        {
            uint8_t* field = out;
            Ops::Store3(field, PositionP(c, in), true);
            field += 12;
            if constexpr (Normal)
            {
                std::memcpy(field, normal, 12);
                field += 12;
            }
            if constexpr (Tangent)
            {
                std::memcpy(field, tangent, 16);
                field += 16;
            }
            std::memcpy(field, &color, 4);
            std::memcpy(field + 4, in + 12, 8);
            in += kSpriteStride;
            out += outSize;
        }
    }

    template<class Ops>
    constexpr VertexStreamKernelSet MakeKernelSet()
    {
        return VertexStreamKernelSet{
            {
                &TransformP<Ops, 0>, &TransformP<Ops, 4>, &TransformP<Ops, 8>, &TransformP<Ops, 12>, &TransformP<Ops, 16>, &TransformP<Ops, 20>,
                &TransformPN<Ops, 0>, &TransformPN<Ops, 4>, &TransformPN<Ops, 8>, &TransformPN<Ops, 12>, &TransformPN<Ops, 16>, &TransformPN<Ops, 20>,
            },
            &TransformSprite<Ops, false, false>,
            &TransformSprite<Ops, true, false>,
            &TransformSprite<Ops, true, true>,
        };
    }
}
