#pragma once
// The records inside the kit's data blocks (BlockObjects.h), little-endian as they lie.

#include "Platform/Enlighten/GeoCore.h"

namespace Enlighten
{
    // An input point: a small patch of a system's surface.
    struct InputPoint
    {
        float position[3];
        float normal[3];
        float area;
        uint32_t albedoTexel;   // y × albedo width + x in the system's albedo image
    };
    static_assert(sizeof(InputPoint) == 32, "stored record");

    struct DebugPoint
    {
        float position[3];
        float normal[3];
    };
    static_assert(sizeof(DebugPoint) == 24, "stored record");

    // An output texel's points; unused slots hold point -1.
    struct TexelWeights
    {
        int32_t point[4];
        float weight[4];
    };
    static_assert(sizeof(TexelWeights) == 32, "stored record");

    // Visibility data: the header, pointCount + 1 offsets into the pairs (the pairs of point i
    // are [offsets[i], offsets[i + 1])), the pairs, then pointCount × directionCount floats: each
    // point's distances along the fixed directions (PointVisibility.h).
    struct VisibilityHeader
    {
        uint32_t byteSize;      // of the whole data, header included
        uint32_t pointCount;
        uint32_t pairCount;
        uint32_t directionCount; // 0: none stored, every light and the whole sky reach every point
    };
    struct FormFactorPair
    {
        uint32_t point;
        float formFactor;       // with the visibility between the two points folded in
    };

    // Probe entries (probe-set core, mask 1): probeCount + 1 uint32 offsets, padded to 16 bytes,
    // then the entries.
    struct ProbeEntry
    {
        uint32_t system;        // index into the probe set's system GUIDs (mask 8)
        uint32_t point;
        float solidAngle;
        float direction[3];     // unit, from the probe towards the point
    };
    static_assert(sizeof(ProbeEntry) == 24, "stored record");

    // A material of a system: the material, and the instance and mesh it was met on.
    struct MaterialKey
    {
        Geo::GeoGuid material;
        Geo::GeoGuid instance;
        Geo::GeoGuid mesh;
    };
    static_assert(sizeof(MaterialKey) == 48, "stored record");
}
