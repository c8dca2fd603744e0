// The walk through the light-probe cells: from the last cell found for the same object, step by
// step across the face opposite the most negative weight, until every weight is >= 0. Inner
// cells weigh their four corners through their matrix; an outer cell finds how far along its
// corners' hull rays the triangle must move to pass through the position, and weighs the moved
// triangle's corners.
#include "Runtime/Rendering/Probes/LightProbes.h"

#include "Runtime/Math/BarycentricCoordinates.h"

#include <cmath>

namespace
{
    constexpr double kTwoPi = double(2.0f * 3.14159265358979f);
    constexpr double kFourPi = double(4.0f * 3.14159265358979f);

    // The smallest root >= 0 of t^3 + a t^2 + b t + c, else the largest root.
    double SolveMonicCubic(double a, double b, double c)
    {
        const double o = a / 3.0;
        const double q = b / 3.0 - o * o;
        const double r = o * o * o - o * b / 2.0 + c / 2.0;
        const double d = q * q * q + r * r;
        if (d > 0.0)
        {
            const double s = std::cbrt(std::sqrt(d) - r);
            return s != 0.0 ? s - o - q / s : -o;
        }
        const double root = std::sqrt(-q * q * q);
        // A triple root: q and r both 0.
        if (!(root > 0.0))
            return -o;
        const double phi = std::acos(std::fmax(-1.0, std::fmin(1.0, -r / root)));
        const double m = std::cbrt(root);
        const double k = m - q / m;
        const double roots[3] = { k * std::cos(phi / 3.0) - o, k * std::cos((phi + kTwoPi) / 3.0) - o, k * std::cos((phi + kFourPi) / 3.0) - o };
        double smallestPositive = INFINITY;
        double largest = -INFINITY;
        for (double t : roots)
        {
            if (t >= 0.0 && t < smallestPositive)
                smallestPositive = t;
            largest = std::fmax(largest, t);
        }
        return smallestPositive != INFINITY ? smallestPositive : largest;
    }

    float SolveQuadratic(float a, float b, float c)
    {
        if (std::fabs(a) < 0.00001f)
            return std::fabs(b) > 0.00001f ? -c / b : 0.0f;
        const float d = b * b - 4.0f * a * c;
        return d < 0.0f ? 0.0f : (std::sqrt(d) - b) / (2.0f * a);
    }

    void OuterCellWeights(const LightProbeData& data, const LightProbeTetrahedron& cell, const Vector3f& position, LightProbeWeights& out)
    {
        const Vector3f& p0 = data.m_Positions[cell.indices[0]];
        const Vector3f& p1 = data.m_Positions[cell.indices[1]];
        const Vector3f& p2 = data.m_Positions[cell.indices[2]];
        if (Dot(position - p0, Cross(p2 - p0, p1 - p0)) < 0.0f)
        {
            out = { { 0.0f, 0.0f, 0.0f, -1.0f } };
            return;
        }
        const float* m = cell.matrix;
        float coefficients[3];
        for (int row = 0; row < 3; ++row)
            coefficients[row] = m[row] * position.x + m[3 + row] * position.y + m[6 + row] * position.z + m[9 + row];
        const float t = cell.indices[3] == -1 ? float(SolveMonicCubic(coefficients[0], coefficients[1], coefficients[2]))
                                              : SolveQuadratic(coefficients[0], coefficients[1], coefficients[2]);
        const Vector3f& r0 = data.m_HullRays[cell.indices[0]];
        const Vector3f& r1 = data.m_HullRays[cell.indices[1]];
        const Vector3f& r2 = data.m_HullRays[cell.indices[2]];
        const Vector3f w = BarycentricCoordinates(p0 + r0 * t, p1 + r1 * t, p2 + r2 * t, position);
        out = { { w.x, w.y, w.z, 0.0f } };
    }

    void InnerCellWeights(const LightProbeData& data, const LightProbeTetrahedron& cell, const Vector3f& position, LightProbeWeights& out)
    {
        const Vector3f d = position - data.m_Positions[cell.indices[3]];
        const float* m = cell.matrix;
        float w[3];
        for (int row = 0; row < 3; ++row)
            w[row] = m[row] * d.x + m[3 + row] * d.y + m[6 + row] * d.z;
        out = { { w[0], w[1], w[2], 1.0f - w[0] - w[1] - w[2] } };
    }
}

bool LightProbeData::FindTetrahedron(const Vector3f& position, int& hint, LightProbeWeights& weights) const
{
    const int count = int(m_Tetrahedra.size());
    if (hint < 0 || hint >= count)
        hint = 0;
    weights = { { 0.0f, 0.0f, 0.0f, 0.0f } };
    int oneStepAgo = -1;
    int twoStepsAgo = -1;
    for (int step = 0; step < count; ++step)
    {
        // Loaded neighbours are checked; data built in code may still name no cell.
        if (hint < 0 || hint >= count)
            return false;
        const int current = hint;
        const LightProbeTetrahedron& cell = m_Tetrahedra[current];
        if (cell.indices[3] >= 0)
            InnerCellWeights(*this, cell, position, weights);
        else
            OuterCellWeights(*this, cell, position, weights);
        const float* w = weights.weights;
        if (w[0] >= 0.0f && w[1] >= 0.0f && w[2] >= 0.0f && w[3] >= 0.0f)
            return true;
        if (current == twoStepsAgo)
            return false;
        int next;
        if (w[0] < w[1] && w[0] < w[2] && w[0] < w[3])
            next = 0;
        else if (w[1] < w[2] && w[1] < w[3])
            next = 1;
        else
            next = w[3] > w[2] ? 2 : 3;
        twoStepsAgo = oneStepAgo;
        oneStepAgo = current;
        hint = cell.neighbors[next];
    }
    return false;
}
