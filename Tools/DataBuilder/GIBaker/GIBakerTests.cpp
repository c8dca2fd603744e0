#include "Tools/DataBuilder/GIBaker/GIBaker.h"

#include "Platform/Enlighten/BlockObjects.h"
#include "Platform/Enlighten/Lights.h"
#include "Platform/Enlighten/Systems.h"
#include "Platform/Enlighten/UpdateManager.h"
#include "Runtime/GI/Enlighten/RadiosityData.h"
#include "Runtime/GI/HashFile.h"
#include "TestSupport/Core/ScratchFolder.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <dirent.h>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace
{
    // A unit square at height y, facing up or down, its UVs its x and z.
    GIBakeMesh Square(float y, bool up, float x0 = 0.0f, float size = 1.0f)
    {
        GIBakeMesh mesh;
        const float n = up ? 1.0f : -1.0f;
        for (int i = 0; i < 4; ++i)
        {
            const float u = float(i % 2), v = float(i / 2);
            mesh.positions.insert(mesh.positions.end(), {x0 + u * size, y, x0 + v * size});
            mesh.normals.insert(mesh.normals.end(), {0, n, 0});
            mesh.uvs.insert(mesh.uvs.end(), {u, v});
        }
        mesh.indices = {0, 1, 2, 2, 1, 3};
        return mesh;
    }

    GIBaker FacingSquares(int tile, bool occluded)
    {
        GIBakeSettings settings;
        settings.tileTexels = tile;
        settings.maxPairsPerPoint = 100000;
        GIBaker baker(settings);
        GIBakeRenderer lower, upper;
        lower.mesh = Square(0.0f, true);
        lower.instanceID = 10;
        upper.mesh = Square(1.0f, false);
        upper.instanceID = 20;
        baker.AddRenderer(lower);
        baker.AddRenderer(upper);
        if (occluded)
            baker.AddOccluder(Square(0.5f, true, -1.0f, 3.0f));
        baker.Bake();
        return baker;
    }

    // The lower square's form factor to the upper one: the area-weighted mean of its points'.
    double SquareToSquare(const GIBaker& baker)
    {
        const GIBakedSystem& system = baker.Systems()[0];
        double sum = 0.0, area = 0.0;
        for (size_t i = 0; i < system.points.size(); ++i)
        {
            if (system.points[i].normal[1] < 0.5f)
                continue;
            double f = 0.0;
            for (const Enlighten::FormFactorPair& pair : system.pairs[i])
                f += pair.formFactor;
            sum += f * system.points[i].area;
            area += system.points[i].area;
        }
        return sum / area;
    }

    std::map<std::string, std::string> ReadTree(const std::string& folder)
    {
        std::map<std::string, std::string> files;
        DIR* top = opendir(folder.c_str());
        if (!top)
            return files;
        while (dirent* entry = readdir(top))
        {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            DIR* sub = opendir((folder + "/" + name).c_str());
            while (sub && (entry = readdir(sub)))
            {
                const std::string file = entry->d_name;
                if (file == "." || file == "..")
                    continue;
                std::ifstream in(folder + "/" + name + "/" + file, std::ios::binary);
                std::stringstream bytes;
                bytes << in.rdbuf();
                files[name + "/" + file] = bytes.str();
            }
            if (sub)
                closedir(sub);
        }
        closedir(top);
        return files;
    }
}

TEST(GIBakerTests, ParallelUnitSquaresMatchTheClosedFormFactorAndAnOccluderBlocksThem)
{
    // Two parallel unit squares one unit apart: 0.19982 (the closed form for parallel
    // rectangles, e.g. Howell's catalogue, configuration C-11).
    const double f = SquareToSquare(FacingSquares(32, false));
    EXPECT_NEAR(0.19982, f, 0.05 * 0.19982);
    EXPECT_EQ(0.0, SquareToSquare(FacingSquares(32, true)));
}

namespace
{
    // One face of a closed unit cube, facing in: axis 0..2, at 0 (facing +axis) or 1.
    GIBakeMesh CubeFace(int axis, bool far)
    {
        GIBakeMesh mesh;
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        for (int i = 0; i < 4; ++i)
        {
            float p[3] = {}, n[3] = {};
            p[axis] = far ? 1.0f : 0.0f;
            p[u] = float(i % 2);
            p[v] = float(i / 2);
            n[axis] = far ? -1.0f : 1.0f;
            mesh.positions.insert(mesh.positions.end(), {p[0], p[1], p[2]});
            mesh.normals.insert(mesh.normals.end(), {n[0], n[1], n[2]});
            mesh.uvs.insert(mesh.uvs.end(), {p[u], p[v]});
        }
        // Both windings: the baker reads the normals, not the winding.
        mesh.indices = {0, 1, 2, 2, 1, 3};
        return mesh;
    }

    GIBaker ClosedCube(int32_t maxPairs)
    {
        GIBakeSettings settings;
        settings.tileTexels = 16;
        settings.maxPairsPerPoint = maxPairs;
        GIBaker baker(settings);
        for (int face = 0; face < 6; ++face)
        {
            GIBakeRenderer renderer;
            renderer.mesh = CubeFace(face / 2, face % 2 == 1);
            renderer.instanceID = face + 1;
            baker.AddRenderer(renderer);
        }
        baker.Bake();
        return baker;
    }

    double FormFactorSum(const std::vector<Enlighten::FormFactorPair>& list)
    {
        double sum = 0.0;
        for (const Enlighten::FormFactorPair& pair : list)
            sum += pair.formFactor;
        return sum;
    }
}

// Inside a closed room every ray of a point's hemisphere meets a surface: its form factors sum
// to 1. Cutting all but the 128 strongest of a point's pairs lost a third of that, and the
// realtime bounce with it. 6 faces of 8 x 8 points: 383 pairs a point (those on its own face see
// nothing); the points next to an edge or corner are where the point-to-disc factor is roughest.
TEST(GIBakerTests, AClosedRoomsFormFactorsSumToOneWhateverThePairCap)
{
    const GIBaker all = ClosedCube(100000);
    const GIBakedSystem& reference = all.Systems()[0];
    ASSERT_EQ(384u, reference.points.size());
    for (const int32_t cap : {100000, 1024, 128, 16})
    {
        const GIBaker baker = ClosedCube(cap);
        const GIBakedSystem& system = baker.Systems()[0];
        double worst = 0.0, mean = 0.0;
        for (size_t i = 0; i < system.points.size(); ++i)
        {
            ASSERT_LE(system.pairs[i].size(), size_t(cap));
            const double sum = FormFactorSum(system.pairs[i]);
            // What is cut arrives through the kept pairs: the sum is the uncut one.
            EXPECT_NEAR(FormFactorSum(reference.pairs[i]), sum, 1e-4) << "cap " << cap << " point " << i;
            // A point a whole block from every edge.
            const float* p = system.points[i].position;
            bool inner = true;
            for (int a = 0; a < 3; ++a)
                inner = inner && (system.points[i].normal[a] != 0.0f || (p[a] > 0.2f && p[a] < 0.8f));
            if (inner)
                worst = std::max(worst, std::fabs(sum - 1.0));
            mean += sum / double(system.points.size());
        }
        EXPECT_LT(worst, 0.01) << "cap " << cap;       // inner points: 1 within 1 %
        EXPECT_NEAR(1.0, mean, 0.03) << "cap " << cap; // the mean of every point within 3 %
    }
}

TEST(GIBakerTests, LayoutPointsAndTexelsOfTwoRenderersInOneSystem)
{
    const GIBaker baker = FacingSquares(8, false);
    ASSERT_EQ(1u, baker.Systems().size());
    const GIBakedSystem& system = baker.Systems()[0];
    // Two tiles of 8 side by side in a 16 x 16 output: 16 points each (2 x 2 texels a point).
    EXPECT_EQ(16, system.width);
    EXPECT_EQ(32u, system.points.size());
    EXPECT_NEAR(1.0f / 16.0f, system.points[0].area, 1e-6f);
    EXPECT_EQ(0, system.texels[0].point[0]);
    EXPECT_EQ(0, system.texels[17].point[0]);   // the block's four texels share its point
    EXPECT_EQ(1u, system.charts[0]);
    EXPECT_EQ(2u, system.charts[8]);
    EXPECT_EQ(0u, system.charts[16 * 8]);        // the empty half of the output
    EXPECT_EQ(-1, system.texels[16 * 8].point[0]);
    ASSERT_EQ(2u, baker.Renderers().size());
    EXPECT_EQ(0.5f, baker.Renderers()[1].scaleOffset[0]);
    EXPECT_EQ(0.5f, baker.Renderers()[1].scaleOffset[2]);

    EnlightenSceneMapping mapping;
    baker.FillSceneMapping(mapping);
    ASSERT_EQ(1u, mapping.m_Systems.size());
    EXPECT_EQ(2u, mapping.m_Systems[0].rendererSize);
    EXPECT_EQ(system.inputSystemHash, mapping.GetInputSystemHash(20));
    ASSERT_NE(nullptr, mapping.GetRendererInformation(20));
    EXPECT_EQ(0.5f, mapping.GetRendererInformation(20)->dynamicLightmapSTInSystem.z);
    EXPECT_EQ(16, mapping.m_SystemAtlases[0].atlasSize);
}

TEST(GIBakerTests, ProbesSeeThePointsTheirRaysHit)
{
    GIBakeSettings settings;
    settings.tileTexels = 8;
    GIBaker baker(settings);
    GIBakeRenderer floor;
    floor.mesh = Square(0.0f, true, -1000.0f, 2000.0f);
    floor.instanceID = 5;
    baker.AddRenderer(floor);
    baker.AddProbeSet({0.0f, 1.0f, 0.0f, 3.0f, 1.0f, 3.0f});
    baker.Bake();
    ASSERT_EQ(1u, baker.ProbeSets().size());
    const GIBakedProbeSet& set = baker.ProbeSets()[0];
    ASSERT_EQ(3u, set.offsets.size());
    // The lower half of 64 rays meets the floor.
    EXPECT_EQ(32u, set.offsets[1] - set.offsets[0]);
    for (const Enlighten::ProbeEntry& entry : set.entries)
    {
        EXPECT_LT(entry.direction[1], 0.0f);
        EXPECT_NEAR(4.0f * 3.14159265f / 64.0f, entry.solidAngle, 1e-6f);
    }
    ASSERT_EQ(1u, set.systems.size());
    EXPECT_EQ(baker.Systems()[0].inputSystemHash, set.systems[0]);
}

TEST_F(FileSystemTest, GIBakerWritesTheSameBytesTwiceAndTheKitLoadsThem)
{
    for (const char* run : {"a", "b"})
    {
        GIBaker baker = FacingSquares(8, false);
        baker.AddProbeSet({0.5f, 0.5f, 0.5f});
        baker.Bake();
        ASSERT_TRUE(baker.WriteFiles(m_Scratch / run));
    }
    const std::map<std::string, std::string> a = ReadTree(m_Scratch / "a"), b = ReadTree(m_Scratch / "b");
    EXPECT_EQ(8u, a.size());
    EXPECT_EQ(a, b);

    GIBaker baker = FacingSquares(8, false);
    const Hash128 hash = baker.Systems()[0].radiositySystemHash;
    TestLogCapture log;
    RadiosityData data;
    data.Clear();
    ASSERT_TRUE(LoadRadiosityDataFiles(core::string((m_Scratch / "a").c_str()), hash, data));
    EXPECT_EQ(0u, log.Count());

    Enlighten::UpdateManagerProperties properties;
    Enlighten::CpuUpdateManager* manager = GEO_NEW(Enlighten::CpuUpdateManager, "baker test", properties);
    Enlighten::CpuSystem* system = manager->CreateSystem(data.m_InputWorkspace, data.m_VisibilityData);
    ASSERT_NE(nullptr, system);
    Enlighten::SolutionSpace* space = manager->AllocateSolutionSpace(data.m_SystemCore, nullptr, nullptr, 11);
    ASSERT_NE(nullptr, space);
    EXPECT_TRUE(system->SetSolutionSpace(space));
    system->Release();
    manager->Release();
    data.Destroy();
}

// The sun entered the solve at every point its n.l faced, so the floor in a wall's shadow
// bounced sunlight as brightly as the floor in the sun. The bake stores what each point sees;
// the kit's solve, from the written files, gives the shadowed half no sun and so none of its
// first bounce, and the floor beside the wall less sky.
TEST_F(FileSystemTest, AWallThatShadowsHalfTheFloorLeavesThatHalfNoSunToBounce)
{
    GIBakeSettings settings;
    settings.tileTexels = 16;
    GIBaker baker(settings);
    GIBakeRenderer floor;
    floor.mesh = Square(0.0f, true, 0.0f, 4.0f);
    floor.instanceID = 7;
    baker.AddRenderer(floor);
    // A 3-high wall across the floor at x = 2; the sun comes from +x, 45 degrees up.
    GIBakeMesh wall;
    wall.positions = {2, 0, -1, 2, 3, -1, 2, 0, 5, 2, 3, 5};
    wall.normals = {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0};
    wall.uvs = {0, 0, 0, 1, 1, 0, 1, 1};
    wall.indices = {0, 1, 2, 2, 1, 3};
    baker.AddOccluder(wall);
    baker.Bake();
    ASSERT_TRUE(baker.WriteFiles(m_Scratch / "gi"));
    RadiosityData data;
    data.Clear();
    ASSERT_TRUE(LoadRadiosityDataFiles(core::string((m_Scratch / "gi").c_str()), baker.Systems()[0].radiositySystemHash, data));

    Enlighten::UpdateManagerProperties properties;
    Enlighten::CpuUpdateManager* manager = GEO_NEW(Enlighten::CpuUpdateManager, "baker test", properties);
    Enlighten::CpuSystem* system = manager->CreateSystem(data.m_InputWorkspace, data.m_VisibilityData);
    ASSERT_NE(nullptr, system);
    ASSERT_TRUE(system->SetSolutionSpace(manager->AllocateSolutionSpace(data.m_SystemCore, nullptr, nullptr, 11)));
    ASSERT_TRUE(manager->AddSystem(system));
    Enlighten::DirectionalLight sun = {};
    sun.m_Header.m_Type = Enlighten::kDirectionalLight;
    const float direction[4] = {-std::sqrt(0.5f), -std::sqrt(0.5f), 0, 1}, white[4] = {1, 1, 1, 1};
    memcpy(sun.m_Direction, direction, 16);
    memcpy(sun.m_Colour, white, 16);
    sun.m_VisibilityIndex = -1;
    manager->EnqueueCommand(Enlighten::UpdateLightCommandGeneric<Enlighten::DirectionalLight>(Geo::GeoGuid::Make(2, 2), sun,
                                                                                              Enlighten::LightTrailer {1, 1, {}, 0, 1, 0}));
    manager->Update();
    const GIBakedSystem& baked = baker.Systems()[0];
    int shadowed = 0, lit = 0;
    for (size_t i = 0; i < baked.points.size(); ++i)
    {
        const float x = baked.points[i].position[0];
        const float direct = system->GetInputLighting()[4 * i];
        if (x < 2.0f)
        {
            EXPECT_EQ(0.0f, direct) << "in the shadow at x " << x;
            ++shadowed;
        }
        else
        {
            EXPECT_NEAR(std::sqrt(0.5f), direct, 1e-5f) << "in the sun at x " << x;
            ++lit;
        }
    }
    EXPECT_EQ(32, shadowed);
    EXPECT_EQ(32, lit);
    manager->Release();
    data.Destroy();
}
