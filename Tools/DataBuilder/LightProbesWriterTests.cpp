// The data builder's light probes: a Qhull-cut grid that the runtime's cell walk searches.
// Points inside the hull get non-negative weights summing to 1 that give the point back; points
// outside land in an outer cell with non-negative weights on its moved triangle.
#include "Tools/DataBuilder/LightProbesWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
    // Positions run x fastest, then y, then z. A count of 1 leaves that axis at 0, which is how
    // the flat and straight-line cases below are made. ProbeGrid(5, 3, 5, 2.0f) gives 75 probes
    // filling the box 0..8 by 0..4 by 0..8, and the tests repeat those bounds by hand.
    std::vector<Vector3f> ProbeGrid(int nx, int ny, int nz, float spacing)
    {
        std::vector<Vector3f> positions;
        for (int z = 0; z < nz; ++z)
            for (int y = 0; y < ny; ++y)
                for (int x = 0; x < nx; ++x)
                    positions.push_back(Vector3f(float(x) * spacing, float(y) * spacing, float(z) * spacing));
        return positions;
    }

    float Sum(const LightProbeWeights& w) { return w.weights[0] + w.weights[1] + w.weights[2] + w.weights[3]; }
    // Takes in the fourth weight too, so an outer cell passes only if that one is non-negative as
    // well.
    float Smallest(const LightProbeWeights& w) { return std::fmin(std::fmin(w.weights[0], w.weights[1]), std::fmin(w.weights[2], w.weights[3])); }
}

TEST(LightProbesWriterTests, AQhullGridFindsEveryInsidePointWithWeightsThatGiveItBack)
{
    const std::vector<Vector3f> positions = ProbeGrid(5, 3, 5, 2.0f);
    LightProbeData data;
    std::string error;
    ASSERT_TRUE(TetrahedralizeLightProbes(positions, data, error)) << error;
    std::mt19937 random(194);
    std::uniform_real_distribution<float> x(0.0f, 8.0f), y(0.0f, 4.0f), z(0.0f, 8.0f);
    // Passed to the search and read back as the index of the cell it chose. Kept outside the loop,
    // it hands each search the previous point's cell.
    int hint = 0;
    int failures = 0;
    // Stops at the fifth failure, so a broken triangulation does not print thousands of messages.
    for (int i = 0; i < 10000 && failures < 5; ++i)
    {
        const Vector3f p(x(random), y(random), z(random));
        LightProbeWeights w;
        const bool found = data.FindTetrahedron(p, hint, w);
        const LightProbeTetrahedron& cell = data.m_Tetrahedra[hint];
        Vector3f back(0, 0, 0);
        for (int k = 0; k < 4; ++k)
            back = back + data.m_Positions[cell.indices[k]] * w.weights[k];
        // An inner cell has a probe in all four index slots, while an outer cell has a negative
        // fourth index. Weights must be non-negative exactly here; only the sum and the rebuilt
        // point get a tolerance.
        const bool good = found && cell.indices[3] >= 0 && Smallest(w) >= 0.0f && std::fabs(Sum(w) - 1.0f) < 1e-4f &&
                          std::fabs(back.x - p.x) < 1e-4f && std::fabs(back.y - p.y) < 1e-4f && std::fabs(back.z - p.z) < 1e-4f;
        if (!good)
        {
            ++failures;
            ADD_FAILURE() << "point " << p.x << " " << p.y << " " << p.z << " cell " << hint << " weights " << w.weights[0] << " " << w.weights[1] << " "
                          << w.weights[2] << " " << w.weights[3];
        }
    }
}

TEST(LightProbesWriterTests, PointsOutsideTheHullLandInAnOuterCell)
{
    const std::vector<Vector3f> positions = ProbeGrid(5, 3, 5, 2.0f);
    LightProbeData data;
    std::string error;
    ASSERT_TRUE(TetrahedralizeLightProbes(positions, data, error)) << error;
    std::mt19937 random(47);
    // Reaches 6 beyond the grid on both sides of x and z. Halved for y, it becomes -3..7 around
    // the grid's 0..4.
    std::uniform_real_distribution<float> coordinate(-6.0f, 14.0f);
    int hint = 0;
    int tested = 0, failures = 0;
    while (tested < 2000 && failures < 5)
    {
        const Vector3f p(coordinate(random), coordinate(random) * 0.5f, coordinate(random));
        // The grid fills its box, so the box is the hull. Points inside or on it, about 6% of the
        // draws, are dropped without counting, which leaves 2000 points truly outside.
        if (p.x >= 0 && p.x <= 8 && p.y >= 0 && p.y <= 4 && p.z >= 0 && p.z <= 8)
            continue;
        ++tested;
        LightProbeWeights w;
        const bool found = data.FindTetrahedron(p, hint, w);
        if (!found || data.m_Tetrahedra[hint].indices[3] >= 0 || Smallest(w) < -1e-5f || std::fabs(Sum(w) - 1.0f) > 1e-3f)
        {
            ++failures;
            ADD_FAILURE() << "point " << p.x << " " << p.y << " " << p.z << " found " << found << " cell " << hint << " weights " << w.weights[0] << " "
                          << w.weights[1] << " " << w.weights[2] << " " << w.weights[3];
        }
    }
}

TEST(LightProbesWriterTests, TooFewOrFlatProbesMakeNoCells)
{
    LightProbeData data;
    std::string error;
    EXPECT_FALSE(TetrahedralizeLightProbes(ProbeGrid(3, 1, 1, 1.0f), data, error));
    EXPECT_FALSE(error.empty());
    // Cleared so that the next check on the reason proves the second call wrote one of its own.
    error.clear();
    // Nine probes are enough in number, but all have y = 0 and so span no volume.
    EXPECT_FALSE(TetrahedralizeLightProbes(ProbeGrid(3, 1, 3, 1.0f), data, error)) << "all in one plane";
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(data.m_Tetrahedra.empty());
}

TEST(LightProbesWriterTests, ACubesEightProbesAllOnOneSphereAreCut)
{
    // All eight corners lie about 0.866 from (0.5, 0.5, 0.5), so the Delaunay cut is not unique.
    // The test therefore asks only that the point comes back, not which cell holds it.
    const std::vector<Vector3f> positions = ProbeGrid(2, 2, 2, 1.0f);
    LightProbeData data;
    std::string error;
    ASSERT_TRUE(TetrahedralizeLightProbes(positions, data, error)) << error;
    int hint = 0;
    const Vector3f p(0.3f, 0.6f, 0.2f);
    LightProbeWeights w;
    ASSERT_TRUE(data.FindTetrahedron(p, hint, w));
    const LightProbeTetrahedron& cell = data.m_Tetrahedra[hint];
    // Must stop the test here, because the loop below uses the fourth index to look up a position.
    ASSERT_GE(cell.indices[3], 0);
    Vector3f back(0, 0, 0);
    for (int k = 0; k < 4; ++k)
        back = back + data.m_Positions[cell.indices[k]] * w.weights[k];
    EXPECT_NEAR(p.x, back.x, 1e-5f);
    EXPECT_NEAR(p.y, back.y, 1e-5f);
    EXPECT_NEAR(p.z, back.z, 1e-5f);
    EXPECT_GE(Smallest(w), 0.0f);
}
