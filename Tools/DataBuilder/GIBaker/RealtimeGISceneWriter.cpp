/*
 * Carries a scene's renderers through the GI baker and hands the results back to their meshes,
 * renderers and lightmap settings. BakeRealtimeGISystems does the part that changes no scene
 * object: it lays out UVs, places the geometry in the world and bakes. BakeRealtimeGIScene checks
 * the scene, calls it, writes the files and only then touches the meshes, the renderers, the
 * mapping and def, so a failure at any step leaves those as they were. The UV lists follow the
 * order of scene.renderers, which ties each list to its mesh.
 */
#include "Tools/DataBuilder/GIBaker/RealtimeGISceneWriter.h"

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Tools/DataBuilder/LightBaker.h"
#include "Tools/DataBuilder/LightmapSettingsWriter.h"

namespace
{
    // Counted from 0: the set that shaders read as TexCoord2.
    constexpr uint32_t kRealtimeUVSet = 2;
    // The layout's resolution: only the proportions of its tiles matter to the baker.
    constexpr int32_t kLayoutTexels = 64;
    constexpr int32_t kLayoutPadding = 1;

    // Reads a normal and a UV at each position's index, so the caller compares the counts first.
    // Placement is a rotation and a move without scale, which is why rotating the normals is
    // enough to keep them unit length.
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

bool BakeRealtimeGISystems(const RealtimeGIScene& scene, GIBaker& baker, std::vector<std::vector<Vector2f>>& uvs, std::string& error)
{
    uvs.clear();
    for (size_t index = 0; index < scene.renderers.size(); ++index)
    {
        const RealtimeGIRenderer& source = scene.renderers[index];
        uvs.push_back(LayOutLightmapUVs(source.geometry, kLayoutTexels, kLayoutTexels, kLayoutPadding));
        // An empty layout stands for geometry without charts, such as a mesh with no triangles.
        // Refusing it here also lets BakeRealtimeGIScene take the address of the first UV later.
        if (uvs.back().empty() || source.geometry.normals.size() != source.geometry.positions.size())
        {
            const std::string name = source.mesh != nullptr ? std::string(source.mesh->GetName()) : "of renderer " + std::to_string(index);
            error = "the mesh " + name + " has no charts for its realtime lightmap UVs";
            // By now uvs and the baker hold the renderers before this one, and nothing has been
            // baked, so the caller should use neither.
            return false;
        }
        GIBakeRenderer renderer;
        renderer.mesh = WorldMesh(source, uvs.back());
        renderer.albedo[0] = source.albedo.x;
        renderer.albedo[1] = source.albedo.y;
        renderer.albedo[2] = source.albedo.z;
        // The instance ID is how BakeRealtimeGIScene finds its renderer again among the baked
        // ones. The 0 serves callers such as LightmapBounce, whose scenes need no renderer
        // objects.
        renderer.instanceID = source.renderer != nullptr ? source.renderer->GetInstanceID() : 0;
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
    // Runs last, once all renderers and probes have been added.
    baker.Bake();
    return true;
}

bool BakeRealtimeGIScene(const RealtimeGIScene& scene, const std::string& giFolder, EnlightenSceneMapping& mapping, LightmapSettingsDef& def,
                         std::string& error)
{
    for (size_t index = 0; index < scene.renderers.size(); ++index)
    {
        const RealtimeGIRenderer& source = scene.renderers[index];
        if (source.renderer == nullptr || source.mesh == nullptr)
        {
            error = "a realtime-GI renderer has no renderer or mesh";
            return false;
        }
        // The UVs written below are placed in one renderer's tile, so a second renderer on the
        // same mesh would overwrite those of the first.
        for (size_t other = 0; other < index; ++other)
            if (scene.renderers[other].mesh == source.mesh)
            {
                error = "the mesh " + std::string(source.mesh->GetName()) + " is shared by two realtime-GI renderers";
                return false;
            }
    }
    GIBaker baker(scene.settings);
    std::vector<std::vector<Vector2f>> uvs;
    if (!BakeRealtimeGISystems(scene, baker, uvs, error))
        return false;
    // Comes before any change to the scene: if the disk refuses the files, no mesh or renderer
    // points at GI data that is not there.
    if (!baker.WriteFiles(giFolder))
    {
        error = "the GI files cannot be written under " + giFolder;
        return false;
    }
    baker.FillSceneMapping(mapping);
    // Each mesh carries its realtime UVs where its renderer lies in the system's atlas, so the
    // renderer's and the scene mapping's scale-offsets are the identity: the forward passes
    // place the mesh by the renderer's, and the meta pass, which maps atlas UVs into the system
    // through both, places it alike (tile-local UVs with the tile's scale-offset in both would
    // put every renderer over the whole system there).
    const Vector4f identity(1.0f, 1.0f, 0.0f, 0.0f);
    for (const GIBakedRenderer& baked : baker.Renderers())
        for (size_t index = 0; index < scene.renderers.size(); ++index)
        {
            const RealtimeGIRenderer& source = scene.renderers[index];
            if (source.renderer->GetInstanceID() != baked.instanceID)
                continue;
            // A copy, so uvs keeps the tile-local layout. With a scale of 0.5 and 0.5 and an
            // offset of 0.5 and 0, the UV (0.2, 0.4) moves to (0.6, 0.2).
            std::vector<Vector2f> placed = uvs[index];
            for (Vector2f& uv : placed)
                uv = Vector2f(uv.x * baked.scaleOffset[0] + baked.scaleOffset[2], uv.y * baked.scaleOffset[1] + baked.scaleOffset[3]);
            // Passes the list as a flat run of floats, two a vertex, which relies on Vector2f
            // being just x and y.
            source.mesh->SetUVs(kRealtimeUVSet, &placed[0].x, 2, placed.size());
            source.renderer->SetLightmapIndexDynamic(uint16_t(baked.lightmapIndex));
            source.renderer->SetLightmapTilingOffsetDynamic(identity);
        }
    // Has to follow FillSceneMapping and must agree with the identity set on the renderers above,
    // as the UVs already contain the tile's placement.
    for (EnlightenRendererInformation& record : mapping.m_Renderers)
        record.dynamicLightmapSTInSystem = identity;
    // def keeps only the address, so mapping must outlive each use of def.
    def.sceneMapping = &mapping;
    def.enableRealtimeLightmaps = true;
    return true;
}
