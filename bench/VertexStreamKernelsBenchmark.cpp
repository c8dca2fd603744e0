// The vertex-stream kernels beside a plain scalar loop over Matrix4x4f's point and vector
// transforms (the code a caller would write without them), and beside the kernels' own scalar
// build (what runs on processors without FMA).
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Simd/VertexStreamKernels.h"
#include "Runtime/Math/Simd/VertexStreamKernelsInternal.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
    // At a stride of 32 bytes the input takes 128 KiB; the output takes as much again with normals
    // and uv, or 48 KiB with positions alone.
    const size_t kVertices = 4096;  // a mid-sized mesh; input and output stay in L2

    // The scale is the same on all axes, so multiplying a normal by the 3x3 part keeps its
    // direction right and only doubles its length.
    Matrix4x4f MakeMatrix()
    {
        Matrix4x4f m;
        m.SetTRS(Vector3f(1, 2, 3), Normalize(Quaternionf(0.1f, 0.7f, -0.2f, 0.6f)), Vector3f(2, 2, 2));
        return m;
    }

    // PN vertices with 8 bytes of uv: stride 32.
    struct VertexPNUV { Vector3f position, normal; float uv[2]; };

    // The fixed seed gives the same vertices on each call, so every variant transforms the same
    // data.
    std::vector<VertexPNUV> MakeVertices()
    {
        std::mt19937 random(3);
        std::uniform_real_distribution<float> value(-10.0f, 10.0f);
        std::vector<VertexPNUV> vertices(kVertices);
        // The normal's z is 1 before normalizing, so its length is never zero.
        for (VertexPNUV& v : vertices)
            v = { Vector3f(value(random), value(random), value(random)), Normalize(Vector3f(value(random), value(random), 1.0f)), { value(random), value(random) } };
        return vertices;
    }

    // Reads positions 32 bytes apart and writes them tightly packed, as PositionsKernel does.
    void PositionsPlainLoop(benchmark::State& state)
    {
        const std::vector<VertexPNUV> in = MakeVertices();
        std::vector<Vector3f> out(kVertices);
        const Matrix4x4f m = MakeMatrix();
        for (auto _ : state)
        {
            for (size_t i = 0; i < kVertices; ++i)
                out[i] = m.MultiplyPoint3x4(in[i].position);
            // Together these two make the compiler treat the output as read, so it cannot drop the
            // stores or hoist the work out of the loop.
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * kVertices);
    }

    void PositionsKernel(benchmark::State& state, TransformStreamKernel kernel)
    {
        const std::vector<VertexPNUV> in = MakeVertices();
        std::vector<Vector3f> out(kVertices);
        const Matrix4x4f m = MakeMatrix();
        for (auto _ : state)
        {
            // The input is a begin and end pair with its stride passed last; the null pointer
            // stands where the other benchmark passes its uv.
            kernel(in.data(), in.data() + kVertices, nullptr, m, out.data(), sizeof(VertexPNUV));
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * kVertices);
    }

    void PositionNormalUVPlainLoop(benchmark::State& state)
    {
        const std::vector<VertexPNUV> in = MakeVertices();
        std::vector<VertexPNUV> out(kVertices);
        const Matrix4x4f m = MakeMatrix();
        for (auto _ : state)
        {
            for (size_t i = 0; i < kVertices; ++i)
            {
                out[i].position = m.MultiplyPoint3x4(in[i].position);
                // A normal is a direction, so it goes through the 3x3 part and takes no
                // translation.
                out[i].normal = m.MultiplyVector3x3(in[i].normal);
                std::memcpy(out[i].uv, in[i].uv, sizeof(out[i].uv));
            }
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * kVertices);
    }

    void PositionNormalUVKernel(benchmark::State& state, TransformStreamKernel kernel)
    {
        const std::vector<VertexPNUV> in = MakeVertices();
        std::vector<VertexPNUV> out(kVertices);
        const Matrix4x4f m = MakeMatrix();
        for (auto _ : state)
        {
            // Passes the first vertex's uv and writes whole vertices, in the same layout as the
            // input.
            kernel(in.data(), in.data() + kVertices, in[0].uv, m, out.data(), sizeof(VertexPNUV));
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * kVertices);
    }

    // An index must fit the call made with it: kP goes with a null uv and packed positions,
    // kPNWithUV with a uv pointer and VertexPNUV output.
    const int kP = 0;
    const int kPNWithUV = 6 + 2;
}

BENCHMARK(PositionsPlainLoop);
// The captured argument is evaluated when the benchmark runs, not at registration, so the table's
// entry is read as it stands then.
BENCHMARK_CAPTURE(PositionsKernel, table, TransformStreamKernelTable[kP]);
BENCHMARK_CAPTURE(PositionsKernel, scalar_build, kVertexStreamKernelsScalar.table[kP]);
BENCHMARK(PositionNormalUVPlainLoop);
BENCHMARK_CAPTURE(PositionNormalUVKernel, table, TransformStreamKernelTable[kPNWithUV]);
// Takes the same index from the scalar table, so only the build of the kernel differs from the
// line above.
BENCHMARK_CAPTURE(PositionNormalUVKernel, scalar_build, kVertexStreamKernelsScalar.table[kPNWithUV]);
