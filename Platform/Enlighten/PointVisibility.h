#pragma once
// What the lights and the sky see of a system's points. The baker stores, after the visibility
// data's pairs, each point's distance to the first surface along every one of a fixed set of
// directions (a spherical Fibonacci set of directionCount, the same here for the baker and the
// solver): +inf where the ray leaves the scene, 0 below the point's own surface. A light reaches
// a point when its direction's nearest stored one is open that far; the sky's share is the
// cosine-weighted open part of the hemisphere. Pure functions, any thread.

#include <cstdint>

namespace Enlighten
{
    // At most this many directions a point (4 bytes each: 16 KiB a point).
    constexpr uint32_t kMaxVisibilityDirections = 4096;

    // Direction k of count, unit.
    void VisibilityDirection(uint32_t k, uint32_t count, float out[3]);
    // The index of the direction of the table (count × 3 floats) nearest the unit direction.
    uint32_t NearestVisibilityDirection(const float* table, uint32_t count, const float direction[3]);
    // The cosine-weighted share of the hemisphere above the unit normal whose directions are
    // open (distance +inf): 1 where nothing is stored (count 0).
    float SkyVisibility(const float* table, const float* distances, uint32_t count, const float normal[3]);
    // Whether a light distance away (+inf: a directional light) along the unit direction reaches
    // the point of these distances: true where nothing is stored.
    bool LightVisible(const float* table, const float* distances, uint32_t count, const float direction[3], float distance);
}
