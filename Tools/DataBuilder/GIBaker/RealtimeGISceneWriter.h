#pragma once
// A scene's realtime GI as the data builder writes it: each renderer's mesh gains its realtime
// lightmap UVs (the third UV set: its charts one to a tile), the GI baker bakes the renderers
// (one system per group) and the probe positions, its GI files go into the scene's GI data
// folder, the lightmap settings get the scene mapping with realtime lightmaps on, and each
// renderer its realtime lightmap (its system's atlas) and its scale-offset there. Deterministic.
// Main thread.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Tools/DataBuilder/GIBaker/GIBaker.h"
#include "Tools/DataBuilder/PrimitiveMeshes.h"

#include <string>
#include <vector>

class Mesh;
class Renderer;
struct LightmapSettingsDef;

struct RealtimeGIRenderer
{
    Renderer* renderer = nullptr;
    // The renderer's mesh, made of geometry (object space); placed by rotation and position.
    Mesh* mesh = nullptr;
    PrimitiveGeometry geometry;
    Quaternionf rotation = Quaternionf::identity;
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f albedo = Vector3f(0.5f, 0.5f, 0.5f); // linear
    int32_t group = 0;                              // renderers of one group form one system
};

struct RealtimeGIScene
{
    std::vector<RealtimeGIRenderer> renderers;
    // World positions of one probe set; none for no probes.
    std::vector<Vector3f> probes;
    GIBakeSettings settings;
};

// The scene's renderers through the baker, baked: each renderer's realtime lightmap UVs laid
// out (into uvs, a list a renderer, in order) and its geometry placed in the world, each
// renderer's instance ID its own (0 without a renderer), the probes one set. Nothing is
// written. False with error when a mesh has no charts to lay out.
bool BakeRealtimeGISystems(const RealtimeGIScene& scene, GIBaker& baker, std::vector<std::vector<Vector2f>>& uvs, std::string& error);
// mapping receives the scene mapping, which def then names (realtime lightmaps on). False with
// error when a mesh has no charts to lay out, a renderer or mesh is missing, or a GI file
// cannot be written under giFolder (a path on disk).
bool BakeRealtimeGIScene(const RealtimeGIScene& scene, const std::string& giFolder, EnlightenSceneMapping& mapping, LightmapSettingsDef& def,
                         std::string& error);
