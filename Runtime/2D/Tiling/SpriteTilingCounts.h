#pragma once
// Tiles per axis of a tiled section, shared by the counting and the job.

#include <cmath>

namespace SpriteTiling
{
    // Continuous: the ratio rounded up. Adaptive: whole tiles, one more when the leftover
    // exceeds sourceExtent x threshold, at least 1.
    inline double TileCount(double destinationExtent, double sourceExtent, bool adaptive, double threshold)
    {
        const double ratio = destinationExtent / sourceExtent;
        const double whole = std::floor(ratio);
        if (!adaptive)
            return ratio > whole ? whole + 1 : whole;
        const double count = ratio - whole > sourceExtent * threshold ? whole + 1 : whole;
        return count < 1 ? 1 : count;
    }
}
