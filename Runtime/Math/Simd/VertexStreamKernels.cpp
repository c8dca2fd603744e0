/*
 * Routes the public vertex-stream entries to the SIMD or the scalar kernel set. The processor is
 * checked once during static initialisation, and Kernels() turns that flag into a set at each
 * call.
 */
#include "Runtime/Math/Simd/VertexStreamKernels.h"

#include "Runtime/Math/Simd/VertexStreamKernelsInternal.h"

namespace
{
    bool DetectFma()
    {
        // Has to precede __builtin_cpu_supports in code that may run before the runtime's own
        // constructors have filled in the processor data.
        __builtin_cpu_init();
        return __builtin_cpu_supports("fma");
    }

    // Read before this unit's initialisation (a call from another static initialiser) it is
    // false and the scalar build runs, which gives the same bits.
    const bool s_UseSimd = DetectFma();

    const VertexStreamKernelSet& Kernels()
    {
        return s_UseSimd ? kVertexStreamKernelsSimd : kVertexStreamKernelsScalar;
    }

    // Index is fixed per instantiation because the kernel signature has no room for it. The set is
    // looked up when the entry is called, so the public table can stay constant.
    template<int Index>
    void TableEntry(const void* begin, const void* end, const void* extra, const Matrix4x4f& matrix, void* output, int stride)
    {
        Kernels().table[Index](begin, end, extra, matrix, output, stride);
    }
}

bool VertexStreamKernelsUseSimd()
{
    return s_UseSimd;
}

const TransformStreamKernel TransformStreamKernelTable[12] = {
    &TableEntry<0>, &TableEntry<1>, &TableEntry<2>, &TableEntry<3>, &TableEntry<4>, &TableEntry<5>,
    &TableEntry<6>, &TableEntry<7>, &TableEntry<8>, &TableEntry<9>, &TableEntry<10>, &TableEntry<11>,
};

void TransformSpriteStreamP(const void* begin, const void* end, const Matrix4x4f& matrix, void* output, uint32_t color, uint32_t mirror)
{
    Kernels().spriteP(begin, end, matrix, output, color, mirror);
}

void TransformSpriteStreamPN(const void* begin, const void* end, const Matrix4x4f& matrix, void* output, uint32_t color, uint32_t mirror)
{
    Kernels().spritePN(begin, end, matrix, output, color, mirror);
}

void TransformSpriteStreamPNT(const void* begin, const void* end, const Matrix4x4f& matrix, void* output, uint32_t color, uint32_t mirror)
{
    Kernels().spritePNT(begin, end, matrix, output, color, mirror);
}

SpriteStreamKernel GetSpriteStreamKernel(bool normal, bool tangent)
{
    const VertexStreamKernelSet& kernels = Kernels();
    // Tangent wins over normal: (false, true) also yields the PNT kernel, whose output includes a
    // normal.
    return tangent ? kernels.spritePNT : normal ? kernels.spritePN : kernels.spriteP;
}
