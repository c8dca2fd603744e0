#include "Tools/DataBuilder/GIBaker/RealtimeGISceneWriter.h"

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Tools/DataBuilder/LightBaker.h"
#include "Tools/DataBuilder/LightmapSettingsWriter.h"

namespace
{
    constexpr uint32_t kRealtimeUVSet = 2;
    // The layout's resolution: only the proportions of its tiles matter to the baker.
    constexpr int32_t kLayoutTexels = 64;
    constexpr int32_t kLayoutPadding = 1;

    GIBakeMesh WorldMesh(const RealtimeGIRenderer& source, const std::vector<Vector2f>& uvs)
    {
        GIBakeMesh mesh;
        const PrimitiveGeometry& geometry = source.geometry;
        for (size_t v = 0; v < geometry.positions.size(); ++v)
        {
            const Vector3f p = RotateVectorByQuat(source.rotation, geometry.positions[v]) + source.position;
            const Vector3f n = RotateVectorByQuat(source.rotation, geometry.normals[v]);
            mesh.positions.insert(mesh.positions.end(), { p.x, p.y, p.z });
            mesh.normals.insert(mesh.normals.end(), { n.x, n.y, n.z });
            mesh.uvs.insert(mesh.uvs.end(), { uvs[v].x, uvs[v].y });
        }
        mesh.indices.assign(geometry.indices.begin(), geometry.indices.end());
        return mesh;
    }
}

bool BakeRealtimeGIScene(const RealtimeGIScene& scene, const std::string& giFolder, EnlightenSceneMapping& mapping, LightmapSettingsDef& def,
                         std::string& error)
{
    GIBaker baker(scene.settings);
    for (const RealtimeGIRenderer& source : scene.renderers)
    {
        if (source.renderer == nullptr || source.mesh == nullptr)
        {
            error = "a realtime-GI renderer has no renderer or mesh";
            return false;
        }
        const std::vector<Vector2f> uvs = LayOutLightmapUVs(source.geometry, kLayoutTexels, kLayoutTexels, kLayoutPadding);
        if (uvs.empty() || source.geometry.normals.size() != source.geometry.positions.size())
        {
            error = "the mesh " + std::string(source.mesh->GetName()) + " has no charts for its realtime lightmap UVs";
            return false;
        }
        source.mesh->SetUVs(kRealtimeUVSet, &uvs[0].x, 2, uvs.size());
        GIBakeRenderer renderer;
        renderer.mesh = WorldMesh(source, uvs);
        renderer.albedo[0] = source.albedo.x;
        renderer.albedo[1] = source.albedo.y;
        renderer.albedo[2] = source.albedo.z;
        renderer.instanceID = source.renderer->GetInstanceID();
        renderer.group = source.group;
        baker.AddRenderer(renderer);
    }
    if (!scene.probes.empty())
    {
        std::vector<float> positions;
        for (const Vector3f& p : scene.probes)
            positions.insert(positions.end(), { p.x, p.y, p.z });
        baker.AddProbeSet(positions);
    }
    baker.Bake();
    if (!baker.WriteFiles(giFolder))
    {
        error = "the GI files cannot be written under " + giFolder;
        return false;
    }
    baker.FillSceneMapping(mapping);
    for (const GIBakedRenderer& baked : baker.Renderers())
        for (const RealtimeGIRenderer& source : scene.renderers)
            if (source.renderer->GetInstanceID() == baked.instanceID)
            {
                source.renderer->SetLightmapIndexDynamic(uint16_t(baked.lightmapIndex));
                source.renderer->SetLightmapTilingOffsetDynamic(
                    Vector4f(baked.scaleOffset[0], baked.scaleOffset[1], baked.scaleOffset[2], baked.scaleOffset[3]));
            }
    def.sceneMapping = &mapping;
    def.enableRealtimeLightmaps = true;
    return true;
}
