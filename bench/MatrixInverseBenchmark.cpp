// The general 4x4 inverse beside Eigen's (pairing rule of tools/bench-ratios): the same 1,024
// random matrices, visited in order, on both sides.
#include "Runtime/Math/Matrix4x4.h"

#include <Eigen/Dense>
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
    std::vector<Matrix4x4f> MakeMatrices()
    {
        std::mt19937 random(1);
        std::uniform_real_distribution<float> element(-2.0f, 2.0f);
        std::vector<Matrix4x4f> matrices(1024);
        for (Matrix4x4f& m : matrices)
            for (float& f : m.m_Data)
                f = element(random);
        return matrices;
    }

    void InvertProject(benchmark::State& state)
    {
        const std::vector<Matrix4x4f> matrices = MakeMatrices();
        Matrix4x4f out;
        size_t i = 0;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(Matrix4x4f::Invert_Full(matrices[i++ & 1023], out));
            benchmark::DoNotOptimize(out);
        }
    }
    BENCHMARK(InvertProject)->Name("Invert4x4/project");

    void InvertEigen(benchmark::State& state)
    {
        const std::vector<Matrix4x4f> matrices = MakeMatrices();
        Eigen::Matrix4f out;
        size_t i = 0;
        for (auto _ : state)
        {
            // Both column-major: the engine's elements map onto Eigen's directly.
            Eigen::Map<const Eigen::Matrix4f> m(matrices[i++ & 1023].m_Data);
            out = m.inverse();
            benchmark::DoNotOptimize(out);
        }
    }
    BENCHMARK(InvertEigen)->Name("Invert4x4/peer-eigen");
}
