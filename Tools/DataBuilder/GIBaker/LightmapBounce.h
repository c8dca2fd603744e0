#pragma once
// The first indirect bounce of a scene's baked lights, for its lightmaps, through the GI baker's
// points and form factors: each point gets B = sum over the points it sees (in its system and
// across the seams) of F rho (the irradiance BakeIrradiance gives there: the ambient and the
// baked lights, shadowed by the input's occluders). Values are in the input's space (a gamma
// lightmap's light bounces off the surface colour as the gamma shader multiplies them).
// Deterministic. Main thread.

#include "Runtime/Math/Vector3.h"
#include "Tools/DataBuilder/GIBaker/RealtimeGISceneWriter.h"
#include "Tools/DataBuilder/LightBaker.h"

#include <string>
#include <vector>

class LightmapBounce
{
public:
    // The scene's renderers (their albedo in the input's space) baked into GI points and the
    // bounce solved at each. False with error as BakeRealtimeGISystems.
    bool Bake(const BakedLightingInput& input, const RealtimeGIScene& scene, std::string& error);
    // The bounce at a world point with a unit normal: that of its four nearest points of a
    // normal within 25 degrees, weighted by their inverse squared distance; 0 where none is.
    Vector3f At(const Vector3f& world, const Vector3f& normal) const;

    size_t PointCount() const { return m_Positions.size(); }

private:
    std::vector<Vector3f> m_Positions, m_Normals, m_Bounce;
};
