// The 4x4 product and the Euler conversions beside plain peers: the fused product against
// a naive triple loop, the four-wide Euler conversions against the scalar library forms.
#include "Runtime/Math/EulerAngles.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
    const size_t kCount = 1024;  // working set of 64 KiB of matrices: in L2

    std::vector<Matrix4x4f> MakeMatrices()
    {
        // A fixed seed gives the fused and the naive product the same matrices on every run.
        std::mt19937 random(1);
        std::uniform_real_distribution<float> element(-2.0f, 2.0f);
        std::vector<Matrix4x4f> matrices(kCount);
        for (Matrix4x4f& m : matrices)
            for (float& f : m.m_Data)
                f = element(random);
        return matrices;
    }

    std::vector<Vector4f> MakeQuaternions()
    {
        // The fixed seed hands both sides of each conversion pair the same inputs. The second
        // angle is halved, so it stays within 1.5 either way while the others reach 3.
        std::mt19937 random(2);
        std::uniform_real_distribution<float> angle(-3.0f, 3.0f);
        std::vector<Vector4f> quaternions(kCount);
        for (Vector4f& q : quaternions)
            q = EulerToQuaternion4(Vector4f(angle(random), angle(random) * 0.5f, angle(random), 0.0f), kOrderZXY);
        return quaternions;
    }

    void MatrixProductFused(benchmark::State& state)
    {
        const std::vector<Matrix4x4f> matrices = MakeMatrices();
        Matrix4x4f out;
        for (auto _ : state)
        {
            // Multiplies neighbours: 0 by 1, 1 by 2, up to 1022 by 1023. The last matrix has no
            // right neighbour, which is why 1,023 products, not 1,024, are counted per iteration
            // below.
            for (size_t i = 0; i + 1 < kCount; ++i)
            {
                MultiplyMatrices4x4(matrices[i], matrices[i + 1], out);
                // The next product overwrites the result, so without this the compiler could drop
                // all but the last one.
                benchmark::DoNotOptimize(out);
            }
        }
        state.SetItemsProcessed(state.iterations() * (kCount - 1));
    }
    BENCHMARK(MatrixProductFused);

    void MatrixProductNaiveLoop(benchmark::State& state)
    {
        const std::vector<Matrix4x4f> matrices = MakeMatrices();
        Matrix4x4f out;
        for (auto _ : state)
        {
            for (size_t i = 0; i + 1 < kCount; ++i)
            {
                const Matrix4x4f& a = matrices[i];
                const Matrix4x4f& b = matrices[i + 1];
                // Each element is a row of the left matrix times a column of the right one:
                // element (1, 2) sums a(1, k) * b(k, 2) for k from 0 to 3. The operand order must
                // match the fused call, or the two cases would compute different products.
                for (int column = 0; column < 4; ++column)
                    for (int row = 0; row < 4; ++row)
                        out.Get(row, column) = a.Get(row, 0) * b.Get(0, column) + a.Get(row, 1) * b.Get(1, column) + a.Get(row, 2) * b.Get(2, column) + a.Get(row, 3) * b.Get(3, column);
                benchmark::DoNotOptimize(out);
            }
        }
        state.SetItemsProcessed(state.iterations() * (kCount - 1));
    }
    BENCHMARK(MatrixProductNaiveLoop);

    void QuaternionToEulerFourWide(benchmark::State& state)
    {
        const std::vector<Vector4f> quaternions = MakeQuaternions();
        for (auto _ : state)
            for (const Vector4f& q : quaternions)
                benchmark::DoNotOptimize(QuaternionToEuler4(q, kOrderZXY));
        state.SetItemsProcessed(state.iterations() * kCount);
    }
    BENCHMARK(QuaternionToEulerFourWide);

    void QuaternionToEulerScalar(benchmark::State& state)
    {
        // The scalar form takes its own quaternion type, so building one from the four floats is
        // part of the timed work.
        const std::vector<Vector4f> quaternions = MakeQuaternions();
        for (auto _ : state)
            for (const Vector4f& q : quaternions)
                benchmark::DoNotOptimize(QuaternionToEuler(Quaternionf(q.x, q.y, q.z, q.w), kOrderZXY));
        state.SetItemsProcessed(state.iterations() * kCount);
    }
    BENCHMARK(QuaternionToEulerScalar);

    void EulerToQuaternionFourWide(benchmark::State& state)
    {
        // The values are quaternion components, so the angles are much smaller than the range of 3
        // either way they were made from.
        const std::vector<Vector4f> quaternions = MakeQuaternions();  // reused as angles
        for (auto _ : state)
            for (const Vector4f& e : quaternions)
                benchmark::DoNotOptimize(EulerToQuaternion4(e, kOrderZXY));
        state.SetItemsProcessed(state.iterations() * kCount);
    }
    BENCHMARK(EulerToQuaternionFourWide);

    void EulerToQuaternionScalar(benchmark::State& state)
    {
        // The same vectors as in the four-wide case. Only x, y and z are used here; the fourth
        // component is dropped on the way into the three-component type.
        const std::vector<Vector4f> quaternions = MakeQuaternions();
        for (auto _ : state)
            for (const Vector4f& e : quaternions)
                benchmark::DoNotOptimize(EulerToQuaternion(Vector3f(e.x, e.y, e.z), kOrderZXY));
        state.SetItemsProcessed(state.iterations() * kCount);
    }
    BENCHMARK(EulerToQuaternionScalar);
}
