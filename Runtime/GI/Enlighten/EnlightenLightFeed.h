#pragma once
// What lights the kit's systems: the scene's lights and the environment (the sky as a small cube
// of floats). Lights are sent keyed by a hash of everything the GI sees of them, so any change is
// the removal of the old light and the addition of a new one; the environment is rendered again
// only when its hash changes. Part of the GI runtime manager; main thread.

#include "Platform/Enlighten/GeoCore.h"
#include "Runtime/Utilities/SortedHashArray.h"

class HLRTManager;
struct SharedLightData;

// One light as the kit gets it.
struct GILightRecord
{
    Hash128 key;
    int32_t lightID;
    int32_t type;              // the engine's light type: 0 spot, 1 directional, 2 point, 3, 4 area
    float position[3];
    float direction[3];        // forward axis; zero for a point light
    float colour[4];
    float range;
    float spotAngle;           // radians, spot lights only
    float innerSpotAngle;      // radians, spot lights only
    const float* falloffSamples;
};

// The key: the light's GI hash over its effective bake type and mixed-lighting mode.
Hash128 ComputeGILightKey(const SharedLightData& light);
// falloffSamples: used when the light holds no falloff table of its own.
GILightRecord MakeGILightRecord(const SharedLightData& light, const float* falloffSamples);

class EnlightenLightFeed
{
public:
    EnlightenLightFeed() = default;
    ~EnlightenLightFeed();
    EnlightenLightFeed(const EnlightenLightFeed&) = delete;
    EnlightenLightFeed& operator=(const EnlightenLightFeed&) = delete;

    // Replaces the previous call's lights with the given ones that bounce light.
    void AddFrameLights(const SharedLightData* const* lights, size_t count, const float* falloffSamples);
    // Sends the kit the difference between the lights it has and those of this frame: the
    // scene's realtime GI lights (when realtimeGI) and the frame's.
    void UpdateLights(HLRTManager& kit, bool realtimeGI, const float* falloffSamples);
    // Renders and sends the environment when its hash changed (zero: not lit in realtime, the
    // kit's is removed). A sky that cannot be rendered yet leaves the kit the one it had and the
    // hash unchanged, so the next call tries again; one that cannot be rendered with its settings
    // removes the kit's and keeps the hash, so it is tried again only once they change.
    void UpdateEnvironment(HLRTManager& kit, const Hash128& environmentHash);
    // The caller's cube (6 × resolution² × 4 floats) instead of the sky's; none lets the sky be
    // rendered again. False for another count or when no buffer can be had; nothing changes then.
    bool SetEnvironmentData(HLRTManager& kit, const float* data, size_t count, const Hash128& environmentHash);

    // A new kit has none of them: everything is sent again.
    void Reset();
    void InvalidateEnvironment();
    const Hash128& GetEnvironmentHash() const { return m_EnvironmentHash; }
    int32_t GetEnvironmentResolution() const { return m_EnvironmentResolution; }
    const Geo::GeoGuid& GetEnvironmentGuid() const { return m_EnvironmentGuid; }
    SortedHashArray<GILightRecord>& GetSentLights() { return m_SentLights; }
    SortedHashArray<GILightRecord>& GetFrameLights() { return m_FrameLights; }

private:
    void SendLight(HLRTManager& kit, const GILightRecord& record);
    bool EnsureEnvironmentBuffer();

    SortedHashArray<GILightRecord> m_SentLights;
    SortedHashArray<GILightRecord> m_FrameLights;
    Hash128 m_EnvironmentHash;
    int32_t m_EnvironmentResolution = 8;
    float* m_EnvironmentBuffer = nullptr;
    size_t m_EnvironmentBufferSize = 0;
    Geo::GeoGuid m_EnvironmentGuid = Geo::GeoGuid::Make(0, 8);
};
