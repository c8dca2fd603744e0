#pragma once
// The data builder's GI baker: for a scene marked for realtime GI it lays out one system per
// renderer group (each renderer a square tile of the system's output, over its realtime
// lightmap UVs), makes one input point per 2 × 2 output texels, computes the point-to-point
// form factors, within a system and to the points of the other systems, with visibility rays
// over every triangle of the scene (their sum kept when a point's weakest are cut), each
// point's visibility along the kit's fixed directions (what lets the solver shadow its lights
// and sky), the probe sets' visibility (64 rays a probe), the chart ids and the albedo image,
// and writes the GI data files and the scene mapping. Deterministic: the same input writes the
// same bytes.

#include "Platform/Enlighten/KitData.h"
#include "Runtime/Rendering/Lights/EnlightenSceneMapping.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/Hash128.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A mesh in world space: 3 floats a position and a normal, 2 floats a realtime lightmap UV in
// [0, 1], 3 indices a triangle.
struct GIBakeMesh
{
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<float> uvs;
    std::vector<uint32_t> indices;
};

struct GIBakeRenderer
{
    GIBakeMesh mesh;
    float albedo[3] = {0.5f, 0.5f, 0.5f};   // linear
    int32_t instanceID = 0;
    int32_t group = 0;                      // renderers of one group form one system
};

struct GIBakeSettings
{
    int32_t tileTexels = 16;        // output texels a side of each renderer's tile (even)
    // The strongest form factors kept a point (8 bytes each: at most 8 KiB a point); the light of
    // those cut arrives through the kept pair nearest each, so none is lost.
    int32_t maxPairsPerPoint = 1024;
    int32_t probeRays = 64;
    // Directions each point's visibility is stored along (4 bytes each), for the lights and the
    // sky the solver lets reach it; 0 stores none.
    int32_t visibilityDirections = 256;
};

// What a renderer gets back: its realtime lightmap (atlas) index and scale-offset.
struct GIBakedRenderer
{
    int32_t instanceID;
    int32_t lightmapIndex;
    float scaleOffset[4];
};

struct GIBakedSystem
{
    Hash128 inputSystemHash;
    Hash128 radiositySystemHash;
    int32_t width = 0, height = 0;
    std::vector<int32_t> renderers;                              // indices into the renderers added
    std::vector<Enlighten::InputPoint> points;
    std::vector<std::vector<Enlighten::FormFactorPair>> pairs;   // per point, strongest first
    // The other systems whose points this one's see (input system hashes), and per point its
    // pairs to them (systems by index into remoteSystems).
    std::vector<Hash128> remoteSystems;
    std::vector<std::vector<Enlighten::RemoteFormFactorPair>> remotePairs;
    uint32_t directions = 0;
    std::vector<float> distances;                                // per point, directions of them
    std::vector<Enlighten::TexelWeights> texels;
    std::vector<uint32_t> charts;                                // 0: no geometry
    std::vector<uint32_t> albedo;                                // RGBX, a texel each
};

struct GIBakedProbeSet
{
    Hash128 hash;
    std::vector<float> positions;                                // 4 floats a probe
    std::vector<uint32_t> offsets;
    std::vector<Enlighten::ProbeEntry> entries;
    std::vector<Hash128> systems;                                // input system hashes
};

// A point's pair to a point of a system (an index into the baker's systems).
struct BakedPair
{
    uint32_t system;
    uint32_t point;
    float formFactor;
};

// Sorts a point's pairs, strongest first, and cuts them to keep, each cut pair's form factor
// added to the kept pair whose point (pointOf) lies nearest its point (one of a normal within
// 25 degrees where there is one).
void KeepStrongestPairs(const std::function<const Enlighten::InputPoint&(const BakedPair&)>& pointOf, std::vector<BakedPair>& list, size_t keep);

class GIBaker
{
public:
    explicit GIBaker(const GIBakeSettings& settings = GIBakeSettings()) : m_Settings(settings) {}

    void AddRenderer(const GIBakeRenderer& renderer) { m_Renderers.push_back(renderer); }
    // Blocks light and rays but has no points of its own.
    void AddOccluder(const GIBakeMesh& mesh) { m_Occluders.push_back(mesh); }
    // 3 floats a probe.
    void AddProbeSet(const std::vector<float>& positions) { m_ProbeSetInputs.push_back(positions); }

    void Bake();

    const std::vector<GIBakedSystem>& Systems() const { return m_Systems; }
    const std::vector<GIBakedProbeSet>& ProbeSets() const { return m_ProbeSets; }
    const std::vector<GIBakedRenderer>& Renderers() const { return m_BakedRenderers; }

    // The eight kinds of file under dataFolder; false when one cannot be written.
    bool WriteFiles(const std::string& dataFolder) const;
    // Renderers (by instance ID), systems (one atlas each), atlases and probe sets.
    void FillSceneMapping(EnlightenSceneMapping& mapping) const;

private:
    void LayOutSystem(GIBakedSystem& system);
    // The system's pairs to the points of every system, its own and those across its seams.
    void ComputeFormFactors(size_t systemIndex, const class GIRayScene& scene);
    // Each point's distance to the first surface along the kit's visibility directions.
    void ComputePointVisibility(GIBakedSystem& system, const GIRayScene& scene) const;
    void BakeProbeSet(const std::vector<float>& positions, const GIRayScene& scene, const std::vector<uint32_t>& meshRenderer);

    GIBakeSettings m_Settings;
    std::vector<GIBakeRenderer> m_Renderers;
    std::vector<GIBakeMesh> m_Occluders;
    std::vector<std::vector<float>> m_ProbeSetInputs;
    std::vector<GIBakedSystem> m_Systems;
    std::vector<GIBakedProbeSet> m_ProbeSets;
    std::vector<GIBakedRenderer> m_BakedRenderers;
    std::vector<int32_t> m_RendererSystem;   // per renderer, its system
    std::vector<int32_t> m_RendererFirstPoint;
};
