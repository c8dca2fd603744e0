// Light-probe cell search: 100,000 lookups of a point moving slowly through a 10 x 10 x 10 probe
// grid (cut by the data builder), each walk starting from the cell the previous lookup found,
// beside the brute-force peer that tests every inner cell's weights until one holds the point.

#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Rendering/Probes/LightProbes.h"
#include "Tools/DataBuilder/LightProbesWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
    constexpr int kLookups = 100000;

    struct Grid
    {
        LightProbeData data;
        std::vector<Vector3f> path;

        Grid()
        {
            StartObjectModel([] {});
            std::vector<Vector3f> positions;
            for (int z = 0; z < 10; ++z)
                for (int y = 0; y < 10; ++y)
                    for (int x = 0; x < 10; ++x)
                        positions.push_back(Vector3f(float(x), float(y), float(z)));
            std::string error;
            TetrahedralizeLightProbes(positions, data, error);
            // A slow orbit inside the grid: about a hundredth of a cell a step.
            for (int i = 0; i < kLookups; ++i)
            {
                const float t = float(i) * 0.0002f;
                path.push_back(Vector3f(4.5f + 3.5f * std::cos(t * 3.0f), 4.5f + 3.5f * std::sin(t * 2.0f), 4.5f + 3.5f * std::sin(t * 5.0f)));
            }
        }
    };

    Grid& GetGrid()
    {
        static Grid s_Grid;
        return s_Grid;
    }

    void BM_LightProbeSearchWithHints(benchmark::State& state)
    {
        const Grid& grid = GetGrid();
        for (auto _ : state)
        {
            int hint = -1;
            int found = 0;
            for (const Vector3f& p : grid.path)
            {
                LightProbeWeights weights;
                found += grid.data.FindTetrahedron(p, hint, weights) ? 1 : 0;
            }
            benchmark::DoNotOptimize(found);
        }
        state.SetItemsProcessed(state.iterations() * kLookups);
    }

    void BM_LightProbeSearchBruteForce(benchmark::State& state)
    {
        const Grid& grid = GetGrid();
        for (auto _ : state)
        {
            int found = 0;
            for (const Vector3f& p : grid.path)
            {
                for (const LightProbeTetrahedron& cell : grid.data.m_Tetrahedra)
                {
                    if (cell.indices[3] < 0)
                        continue;
                    const Vector3f d = p - grid.data.m_Positions[cell.indices[3]];
                    const float* m = cell.matrix;
                    const float w0 = m[0] * d.x + m[3] * d.y + m[6] * d.z;
                    const float w1 = m[1] * d.x + m[4] * d.y + m[7] * d.z;
                    const float w2 = m[2] * d.x + m[5] * d.y + m[8] * d.z;
                    if (w0 >= 0.0f && w1 >= 0.0f && w2 >= 0.0f && 1.0f - w0 - w1 - w2 >= 0.0f)
                    {
                        ++found;
                        break;
                    }
                }
            }
            benchmark::DoNotOptimize(found);
        }
        state.SetItemsProcessed(state.iterations() * kLookups);
    }
}

BENCHMARK(BM_LightProbeSearchWithHints)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LightProbeSearchBruteForce)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
