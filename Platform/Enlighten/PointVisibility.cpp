/*
 * Lays out the fixed direction set and reads a point's stored distances through it, for the sky's
 * share and for single lights. Lookups compare plain dot products, so both the table entries and
 * the direction asked for must be unit length.
 */
#include "Platform/Enlighten/PointVisibility.h"

#include <cmath>

namespace Enlighten
{
    namespace
    {
        float DirectionDot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
    }

    void VisibilityDirection(uint32_t k, uint32_t count, float out[3])
    {
        // In double, so that the baker's and the solver's tables agree bit for bit.
        const double goldenAngle = 3.14159265358979323846 * (3.0 - std::sqrt(5.0));
        // Heights sit at the middle of equal steps: a count of 4 gives 0.75, 0.25, -0.25 and
        // -0.75. The count must not be 0.
        const double y = 1.0 - (2.0 * double(k) + 1.0) / double(count);
        const double radius = std::sqrt(std::fmax(0.0, 1.0 - y * y));
        const double phi = goldenAngle * double(k);
        out[0] = float(radius * std::cos(phi));
        out[1] = float(y);
        out[2] = float(radius * std::sin(phi));
    }

    uint32_t NearestVisibilityDirection(const float* table, uint32_t count, const float direction[3])
    {
        uint32_t best = 0;
        // Below the dot product of two unit vectors, so the first entry is taken; on a tie the
        // lower index stays.
        float bestDot = -2.0f;
        for (uint32_t k = 0; k < count; ++k)
        {
            const float d = DirectionDot(table + 3 * k, direction);
            if (d > bestDot)
            {
                bestDot = d;
                best = k;
            }
        }
        return best;
    }

    float SkyVisibility(const float* table, const float* distances, uint32_t count, const float normal[3])
    {
        float open = 0.0f, all = 0.0f;
        for (uint32_t k = 0; k < count; ++k)
        {
            const float cosine = DirectionDot(table + 3 * k, normal);
            if (cosine <= 0.0f)
                continue;
            all += cosine;
            if (std::isinf(distances[k]))
                open += cosine;
        }
        // With no direction above the horizon there is nothing to divide by, and the sky counts as
        // open.
        return all > 0.0f ? open / all : 1.0f;
    }

    bool LightVisible(const float* table, const float* distances, uint32_t count, const float direction[3], float distance)
    {
        if (count == 0)
            return true;
        const float stored = distances[NearestVisibilityDirection(table, count, direction)];
        // A directional light needs an open ray; a lamp at 1.5 passes a surface stored at 2, but
        // one exactly at the surface is blocked.
        return std::isinf(distance) ? std::isinf(stored) : stored > distance;
    }
}
