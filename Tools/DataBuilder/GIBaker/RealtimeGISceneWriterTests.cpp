// A realtime-GI scene of two walls and a floor through the GI baker: the meshes carry their
// realtime lightmap UVs, the renderers their systems' atlases and tiles as the scene mapping
// records them, and every system's GI files load from the folder.
#include "Tools/DataBuilder/GIBaker/RealtimeGISceneWriter.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GI/Enlighten/RadiosityData.h"
#include "Runtime/GI/HashFile.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"
#include "Tools/DataBuilder/LightmapSettingsWriter.h"
#include "Tools/DataBuilder/PrimitiveMeshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>


namespace
{
    using RealtimeGISceneWriterTests = FileSystemTest;

    // The axis must have unit length, or the quaternion has not. The constant turns degrees into
    // radians: -90 about x gives a half angle of -45 degrees and the quaternion (-0.707, 0, 0,
    // 0.707).
    Quaternionf AxisAngle(const Vector3f& axis, float degrees)
    {
        const float half = degrees * 0.5f * 0.017453292f;
        return Quaternionf(axis.x * std::sin(half), axis.y * std::sin(half), axis.z * std::sin(half), std::cos(half));
    }

    // The floor and two walls (the back one and a red one on the left) in two systems.
    struct Room
    {
        // Kept apart from scene.renderers, so that a test may null a renderer pointer there and
        // the object is still destroyed.
        std::vector<GameObject*> objects;
        RealtimeGIScene scene;

        Room()
        {
            struct Part
            {
                const char* name;
                Quaternionf rotation;
                Vector3f position, albedo;
                int32_t group;
            };
            // The plane faces up before it is turned. Turning it by -90 about x makes the back
            // wall face -z from z = 1, and by -90 about z makes the red wall face +x from x = -1,
            // so both look over the floor. The last number is the group: the first two share one
            // system.
            const Part parts[] = {
                { "Floor", Quaternionf::identity, Vector3f(0, 0, 0), Vector3f(0.8f, 0.8f, 0.8f), 0 },
                { "Back", AxisAngle(Vector3f(1, 0, 0), -90.0f), Vector3f(0, 1, 1), Vector3f(0.8f, 0.8f, 0.8f), 0 },
                { "Red", AxisAngle(Vector3f(0, 0, 1), -90.0f), Vector3f(-1, 1, 0), Vector3f(0.8f, 0.1f, 0.1f), 1 },
            };
            for (const Part& part : parts)
            {
                GameObject& object = GameObjectUtility::CreateGameObjectWithComponents(part.name, "Transform", "MeshFilter", "MeshRenderer", nullptr);
                objects.push_back(&object);
                RealtimeGIRenderer renderer;
                renderer.renderer = static_cast<Renderer*>(object.FindComponentByExactType(MeshRenderer::GetTypeStatic()));
                renderer.geometry = MakePlaneGeometry(2.0f, 2);
                // Each part gets a mesh of its own, although the geometry is the same, because
                // BakeRealtimeGIScene refuses a shared mesh.
                renderer.mesh = MakePrimitiveMesh(part.name, renderer.geometry);
                renderer.rotation = part.rotation;
                renderer.position = part.position;
                renderer.albedo = part.albedo;
                renderer.group = part.group;
                scene.renderers.push_back(renderer);
            }
            scene.settings.tileTexels = 8;
            scene.probes = { Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.5f, 0.5f, -0.5f) };
        }
        ~Room()
        {
            // Reads the mesh from the scene's list, so a test that changes the list must leave the
            // mesh pointers in place.
            for (const RealtimeGIRenderer& renderer : scene.renderers)
                Object::DestroyObject(renderer.mesh);
            for (GameObject* object : objects)
                GameObjectUtility::DestroyObjectFully(object);
        }
    };
}

TEST_F(RealtimeGISceneWriterTests, TheRoomsRenderersMeshesAndFilesMatchItsSceneMapping)
{
    Room room;
    EnlightenSceneMapping mapping;
    LightmapSettingsDef def;
    std::string error;
    const std::string folder = (m_Scratch / "GI").c_str();
    ASSERT_TRUE(BakeRealtimeGIScene(room.scene, folder, mapping, def, error)) << error;
    EXPECT_EQ(&mapping, def.sceneMapping);
    EXPECT_TRUE(def.enableRealtimeLightmaps);
    // Two groups give two systems, three parts give three renderer records, and the two probe
    // positions form a single set.
    ASSERT_EQ(2u, mapping.m_Systems.size());
    ASSERT_EQ(3u, mapping.m_Renderers.size());
    EXPECT_EQ(1u, mapping.m_Probesets.size());
    // Comes before the lookups by instance ID in the loop below.
    mapping.RebuildRendererIndex();
    for (const RealtimeGIRenderer& source : room.scene.renderers)
    {
        const Renderer& renderer = *source.renderer;
        const EnlightenRendererInformation* record = mapping.GetRendererInformation(renderer.GetInstanceID());
        ASSERT_NE(nullptr, record) << source.mesh->GetName();
        const EnlightenSystemInformation& system = mapping.m_Systems[size_t(record->systemId)];
        // The renderer and the mapping each store the atlas index and the scale-offset, and both
        // copies have to agree for the lightmap to be found.
        EXPECT_EQ(system.atlasIndex, int32_t(renderer.GetLightmapIndexDynamic())) << source.mesh->GetName();
        EXPECT_EQ(record->dynamicLightmapSTInSystem, renderer.GetLightmapTilingOffsetDynamic()) << source.mesh->GetName();
        // The meta pass's mapping of atlas UVs into the system is the identity: the mesh's own
        // UVs place it in the atlas.
        EXPECT_EQ(Vector4f(1.0f, 1.0f, 0.0f, 0.0f), GetDynamicLightmapST(&renderer, *record));
        // Adding the UV set must not change the number of vertices, since the layout gives one UV
        // for each existing vertex.
        EXPECT_EQ(source.geometry.positions.size(), source.mesh->GetVertexCount());
        EXPECT_TRUE(source.mesh->HasChannel(kShaderChannelTexCoord2)) << source.mesh->GetName();
        // Made anew in each round, so the count below covers this one load: the files must load
        // without logging anything.
        TestLogCapture log;
        RadiosityData data;
        data.Clear();
        // The floor and the back wall name the same system, so its files are loaded twice, each
        // time into fresh data that is destroyed again.
        EXPECT_TRUE(LoadRadiosityDataFiles(core::string(folder.c_str()), system.radiositySystemHash, data)) << source.mesh->GetName();
        EXPECT_EQ(0u, log.Count());
        data.Destroy();
    }
    // The floor's and the back wall's UVs lie in tiles of their system's atlas apart: neither
    // reaches into the other's bounds.
    float bounds[2][4];
    for (int k = 0; k < 2; ++k)
    {
        Mesh& mesh = *room.scene.renderers[size_t(k)].mesh;
        const MeshChannelAccess uvs = mesh.GetChannelBegin(kShaderChannelTexCoord2);
        ASSERT_NE(nullptr, uvs.data);
        float* b = bounds[k];
        b[0] = b[1] = 1e9f;
        b[2] = b[3] = -1e9f;
        for (uint32_t v = 0; v < mesh.GetVertexCount(); ++v)
        {
            // The stride is in bytes, so the offset is added to the byte pointer before the cast
            // to floats.
            const float* uv = reinterpret_cast<const float*>(uvs.data + size_t(v) * uvs.stride);
            b[0] = std::min(b[0], uv[0]);
            b[1] = std::min(b[1], uv[1]);
            b[2] = std::max(b[2], uv[0]);
            b[3] = std::max(b[3], uv[1]);
        }
        // The meshes hold UVs already placed in the atlas, so they must stay within 0 to 1 after
        // scaling and offsetting.
        EXPECT_GE(b[0], 0.0f);
        EXPECT_GE(b[1], 0.0f);
        EXPECT_LE(b[2], 1.0f);
        EXPECT_LE(b[3], 1.0f);
    }
    // Two boxes are apart when, on at least one axis, one ends before the other begins. Touching
    // is allowed: u from 0 to 0.5 beside u from 0.5 to 1 passes.
    EXPECT_TRUE(bounds[0][2] <= bounds[1][0] || bounds[1][2] <= bounds[0][0] || bounds[0][3] <= bounds[1][1] || bounds[1][3] <= bounds[0][1]);
    // The floor and the back wall share the first system; the red wall has its own.
    EXPECT_EQ(room.scene.renderers[0].renderer->GetLightmapIndexDynamic(), room.scene.renderers[1].renderer->GetLightmapIndexDynamic());
    EXPECT_NE(room.scene.renderers[0].renderer->GetLightmapIndexDynamic(), room.scene.renderers[2].renderer->GetLightmapIndexDynamic());
}

TEST_F(RealtimeGISceneWriterTests, AMeshWithoutTrianglesOrARendererIsRefused)
{
    Room room;
    EnlightenSceneMapping mapping;
    LightmapSettingsDef def;
    std::string error;
    // Only the indices go, so the counts of positions and normals still match and the refusal
    // comes from the empty UV layout. The mesh pointer is still set, which is why the error can
    // give the name Back.
    room.scene.renderers[1].geometry.indices.clear();
    EXPECT_FALSE(BakeRealtimeGIScene(room.scene, (m_Scratch / "GI").c_str(), mapping, def, error));
    EXPECT_NE(std::string::npos, error.find("Back")) << error;
    // The missing renderer is caught by the check at the top of BakeRealtimeGIScene, before the
    // geometry, still without indices, is looked at.
    room.scene.renderers[1].renderer = nullptr;
    EXPECT_FALSE(BakeRealtimeGIScene(room.scene, (m_Scratch / "GI").c_str(), mapping, def, error));
    // def is filled in only after all steps have succeeded, so two refusals leave it without a
    // mapping.
    EXPECT_EQ(nullptr, def.sceneMapping);
}
