// The shape's mesh sources: resolution (unreadable meshes, the material index), the primitive
// tables of every topology with their weights and buckets, the weighted pick, and emission on
// vertices in order, along edges and inside triangles with the colours multiplied in; a system
// following its source mesh's changes and destruction.
#include "Modules/ParticleSystem/Modules/ShapeModule.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Modules/ParticleModuleTestBench.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Modules/ParticleSystem/System/ParticleSystemState.h"
#include "Modules/ParticleSystem/System/ParticleSystemTestTypes.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Matrix3x3.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ShapeModuleMeshTestsDetail
{
    // An empty index list describes a sub-mesh without indices, which the module reads as segments
    // along the vertices.
    struct SubMeshDesc
    {
        std::vector<uint32_t> indices;
        int topology = kPrimitiveTriangles;
    };

    struct MeshDesc
    {
        std::vector<Vector3f> positions;
        std::vector<SubMeshDesc> subMeshes;
        // Normals and colours are optional: SetMesh passes them on only when the list is filled.
        std::vector<Vector3f> normals;
        std::vector<ColorRGBA32> colors;
        bool readable = true;
        const char* name = "Ring";
    };

    // A shape module emitting from meshes a test makes, into a buffer of white new particles.
    struct MeshShapeBench
    {
        ParticleBuffer* buffer = TRELM_NEW(ParticleBuffer, kMemParticles)(kMemParticles);
        ShapeModule shape{kMemParticles};
        ParticleSystemReadOnlyState settings{kMemParticles};
        ParticleSystemState state;
        Matrix3x3f emitter;
        // Instance IDs of the meshes SetMesh made, destroyed together with the bench. A test that
        // destroys its mesh itself has to clear this list.
        std::vector<int32_t> objects;

        MeshShapeBench()
        {
            // With an identity emitter, placed positions come out in mesh coordinates, and the
            // fixed seed below makes random draws repeat from run to run.
            emitter.SetIdentity();
            settings.randomSeed = 777;
            shape.ResetRandomAndPhases(settings);
            shape.enabled = true;
            shape.type = kShapeMesh;
        }
        ~MeshShapeBench()
        {
            // The shape gives up its reference to the mesh data before the meshes themselves are
            // destroyed.
            shape.ReleaseMeshData();
            for (int32_t id : objects)
                Object::DestroyObject(Object::IDToPointer(id));
            ParticleBuffer::Release(buffer);
        }
        MeshShapeBench(const MeshShapeBench&) = delete;
        MeshShapeBench& operator=(const MeshShapeBench&) = delete;

        Mesh& SetMesh(const MeshDesc& desc)
        {
            Mesh& mesh = *CreateObjectFromCode<Mesh>();
            objects.push_back(mesh.GetInstanceID());
            EXPECT_TRUE(mesh.SetVertices(desc.positions.data(), desc.positions.size()));
            if (!desc.normals.empty())
                mesh.SetNormals(desc.normals.data(), desc.normals.size());
            if (!desc.colors.empty())
                mesh.SetColors32(desc.colors.data(), desc.colors.size());
            mesh.SetIndexFormat(kIndexFormat16);
            // The count has to be set first because SetIndices below addresses sub-meshes by
            // number.
            mesh.SetSubMeshCount(desc.subMeshes.size(), false);
            for (size_t k = 0; k < desc.subMeshes.size(); ++k)
                EXPECT_TRUE(mesh.SetIndices(desc.subMeshes[k].indices.data(), uint32_t(desc.subMeshes[k].indices.size()), uint32_t(k), desc.subMeshes[k].topology, 0, 0));
            mesh.SetIsReadable(desc.readable);
            mesh.SetName(desc.name);
            shape.m_Mesh = PPtr<Mesh>(&mesh);
            return mesh;
        }

        // The source acquired, n particles placed as one batch, the source released.
        void Emit(size_t n, ShapeEmissionBatch batch = {})
        {
            ParticleBuffer& b = *buffer;
            // Each call places its batch from particle 0 again, so Position(0) is the first
            // particle of the latest batch. What carries over between calls is the shape's own
            // state, such as its tables and spawn phase.
            ResetForPlacement(b, n);
            shape.AcquireMeshData(0, state.frame);
            shape.Start(settings, state, b, batch, emitter, 0, true, n);
            shape.ReleaseMeshData();
        }

        Vector3f Position(size_t i) const { return Vector3f(buffer->position.x[i], buffer->position.y[i], buffer->position.z[i]); }
    };

    // Vertex k at (k, 10 k, 0): its number read back from x.
    std::vector<Vector3f> Line(uint32_t count)
    {
        // All these points lie on one straight line, so a triangle over them has zero area. Tests
        // that need weighted triangles bring their own positions.
        std::vector<Vector3f> positions;
        for (uint32_t k = 0; k < count; ++k)
            positions.push_back(Vector3f(float(k), 10.0f * float(k), 0.0f));
        return positions;
    }

    std::vector<std::vector<uint32_t>> Corners(const ShapeModule& shape)
    {
        // Weights are left out, so the expected rows are whole numbers that compare exactly.
        std::vector<std::vector<uint32_t>> out;
        for (const ShapePrimitive& p : shape.m_Primitives)
            out.push_back({p.i0, p.i1, p.i2, p.ordinal});
        return out;
    }
}
using namespace ShapeModuleMeshTestsDetail;

TEST(ShapeModuleMeshTests, TablesHoldThePrimitivesOfEveryTopology)
{
    using Rows = std::vector<std::vector<uint32_t>>;
    struct Case
    {
        const char* name;
        uint32_t vertices;
        SubMeshDesc subMesh;
        Rows primitives;  // i0, i1, i2, ordinal
        int32_t corners;
    };
    // In the line strip the pair 1, 1 yields no segment. In the triangle strip the second window
    // 1, 2, 3 sits at an odd position and swaps to (2, 1, 3). The last case says triangles but has
    // no indices, so segments with two corners are expected.
    const Case cases[] = {
        {"a line strip skips the repeated index", 3, {{0, 1, 1, 2}, kPrimitiveLineStrip}, {{0, 1, 1, 0}, {1, 2, 2, 0}}, 2},
        {"a triangle strip alternates its winding", 4, {{0, 1, 2, 3}, kPrimitiveTriangleStrip}, {{0, 1, 2, 0}, {2, 1, 3, 0}}, 3},
        {"a line list", 4, {{0, 1, 2, 3}, kPrimitiveLines}, {{0, 1, 1, 0}, {2, 3, 3, 0}}, 2},
        {"no indices: segments along the vertices", 5, {{}, kPrimitiveTriangles}, {{0, 1, 1, 0}, {1, 2, 2, 0}, {2, 3, 3, 0}, {3, 4, 4, 0}}, 2},
    };
    for (const Case& c : cases)
    {
        MeshShapeBench bench;
        bench.SetMesh(MeshDesc{.positions = Line(c.vertices), .subMeshes = {c.subMesh}});
        bench.shape.AcquireMeshData(0, bench.state.frame);
        EXPECT_EQ(c.primitives, Corners(bench.shape)) << c.name;
        EXPECT_EQ(c.corners, bench.shape.m_CornersPerPrimitive) << c.name;
    }
}

// Quads are not a supported topology, so the build clears the tables and the cached mesh but
// leaves m_Mesh set. The Emit at the end therefore resolves and rejects the same mesh a second
// time.
TEST(ShapeModuleMeshTests, UnsupportedTopologyEmptiesEveryTableAndTheSources)
{
    MeshShapeBench bench;
    bench.SetMesh(MeshDesc{.positions = Line(4), .subMeshes = {{{0, 1, 2, 3}, kPrimitiveQuads}}});
    bench.shape.AcquireMeshData(0, bench.state.frame);
    EXPECT_TRUE(bench.shape.m_Primitives.empty());
    EXPECT_TRUE(bench.shape.m_SubMeshColors.empty());
    EXPECT_EQ(0.0f, bench.shape.m_TotalWeight);
    EXPECT_EQ(nullptr, bench.shape.m_CachedMesh);
    bench.Emit(4);
    EXPECT_EQ(Vector3f(0, 0, 0), bench.Position(0)) << "nothing placed";
}

TEST(ShapeModuleMeshTests, UnreadableMeshWarnsOnceAndIsDropped)
{
    MeshShapeBench bench;
    bench.SetMesh(MeshDesc{.positions = Line(3), .subMeshes = {{{0, 1, 2}}}, .readable = false, .name = "Rock"});
    TestLogCapture log;
    // The first emission warns and clears m_Mesh. The second finds no source at all, which is why
    // a single message is expected for two emissions.
    bench.Emit(4);
    bench.Emit(4);
    EXPECT_EQ(std::vector<std::string>{"Mesh Rock requires Read/Write Enabled to be set in the importer to work on the particle system shape module"},
              log.Messages());
    EXPECT_EQ(nullptr, static_cast<Mesh*>(bench.shape.m_Mesh));
    EXPECT_EQ(Vector3f(0, 0, 0), bench.Position(0));
}

TEST(ShapeModuleMeshTests, MaterialIndexClampsToTheSubMeshesAndSelectsOne)
{
    MeshShapeBench bench;
    bench.SetMesh(MeshDesc{.positions = Line(6), .subMeshes = {{{0, 1, 2}}, {{3, 4, 5}}}});
    bench.shape.m_UseMeshMaterialIndex = true;
    bench.shape.m_MeshMaterialIndex = 5;
    bench.shape.AcquireMeshData(0, bench.state.frame);
    // Two sub-meshes make 1 the last valid index, so the 5 is clamped to it and written back to
    // the setting.
    EXPECT_EQ(1, bench.shape.m_MeshMaterialIndex);
    // Re-acquired: the settings changed since the tables were built.
    bench.shape.ReleaseMeshData();
    bench.shape.AcquireMeshData(0, bench.state.frame);
    // Only the triangle of sub-mesh 1 is in the table. Its last column is 0, not 1, because
    // ordinals count the selected sub-meshes.
    EXPECT_EQ((std::vector<std::vector<uint32_t>>{{3, 4, 5, 0}}), Corners(bench.shape));
}

TEST(ShapeModuleMeshTests, WeightsBucketsAndTheWeightedPick)
{
    // Triangles (0, 1, 2) of area 1 and (0, 2, 3) of area 3.
    MeshShapeBench bench;
    // Set before acquiring, because the bucket lookup is built only for placements other than on
    // vertices.
    bench.shape.placementMode = kMeshPlacementTriangle;
    bench.SetMesh(MeshDesc{.positions = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 1, 0), Vector3f(-6, 1, 0)},
                           .subMeshes = {{{0, 1, 2, 0, 2, 3}}}});
    TestLogCapture log;
    bench.shape.AcquireMeshData(0, bench.state.frame);
    // A total of 4 over two buckets gives a step of 2. The second bucket looks for weight 2,
    // passes the first triangle's 1 and stops at the second triangle, with 1 accumulated before
    // it.
    EXPECT_FLOAT_EQ(4.0f, bench.shape.m_TotalWeight);
    ASSERT_EQ(2u, bench.shape.m_PrimitiveLookup.size());
    EXPECT_EQ(0.0f, bench.shape.m_PrimitiveLookup[0].cumulative);
    EXPECT_EQ(0u, bench.shape.m_PrimitiveLookup[0].first);
    EXPECT_EQ(1.0f, bench.shape.m_PrimitiveLookup[1].cumulative);
    EXPECT_EQ(1u, bench.shape.m_PrimitiveLookup[1].first);
    struct Pick
    {
        float t;
        uint32_t primitive;
        float fraction;
    };
    // On a boundary the earlier primitive wins; the backward walk serves the rounded bucket.
    for (const Pick& p : {Pick{0.25f, 0, 1.0f}, Pick{0.125f, 0, 0.5f}, Pick{0.5f, 1, 1.0f / 3.0f}, Pick{0.0f, 0, 0.0f}})
    {
        uint32_t primitive;
        float fraction;
        // t is scaled by the total weight of 4. 0.125 means weight 0.5, halfway through the first
        // triangle; 0.5 means weight 2, which is 1 into the second triangle's 3, hence a third.
        bench.shape.ChoosePrimitive(p.t, primitive, fraction);
        EXPECT_EQ(p.primitive, primitive) << "t " << p.t;
        EXPECT_NEAR(p.fraction, fraction, 1e-6f) << "t " << p.t;
    }
    EXPECT_EQ(0u, log.Count());
}

TEST(ShapeModuleMeshTests, ZeroAreaWarnsAtEveryAcquisition)
{
    MeshShapeBench bench;
    bench.shape.placementMode = kMeshPlacementTriangle;
    // The three vertices are collinear, so the only triangle weighs 0 and the total stays 0.
    bench.SetMesh(MeshDesc{.positions = Line(3), .subMeshes = {{{0, 1, 2}}}});
    TestLogCapture log;
    bench.Emit(4);
    bench.Emit(4);
    // In contrast to an unreadable mesh, the setting is kept here, so both acquisitions report it.
    EXPECT_EQ(std::vector<std::string>(2, "Particle System is trying to spawn on a mesh with zero surface area"), log.Messages());
}

TEST(ShapeModuleMeshTests, VerticesInLoopAndPingPongOrderAcrossBatches)
{
    struct Case
    {
        const char* name;
        int32_t mode;
        std::vector<int> first, second;
    };
    // The order runs on over batches. After eight particles the loop stands at 8 mod 3 = 2 and
    // continues 2, 0, 1. Ping-pong repeats its end vertices, so its period is 6: 8 mod 6 = 2, and
    // steps 2, 3, 4 give vertices 2, 2, 1.
    const Case cases[] = {
        {"loop", kMultiModeLoop, {0, 1, 2, 0, 1, 2, 0, 1}, {2, 0, 1}},
        {"ping-pong", kMultiModePingPong, {0, 1, 2, 2, 1, 0, 0, 1}, {2, 2, 1}},
    };
    for (const Case& c : cases)
    {
        MeshShapeBench bench;
        bench.shape.placementMode = kMeshPlacementVertex;
        bench.shape.m_MeshSpawn.mode = c.mode;
        bench.SetMesh(MeshDesc{.positions = Line(3), .subMeshes = {{{0, 1, 2}}}});
        bench.Emit(c.first.size());
        // Line() puts vertex k at x = k, so x reads back which vertex was used.
        for (size_t i = 0; i < c.first.size(); ++i)
            EXPECT_FLOAT_EQ(float(c.first[i]), bench.Position(i).x) << c.name << ", particle " << i;
        bench.Emit(c.second.size());
        for (size_t i = 0; i < c.second.size(); ++i)
            EXPECT_FLOAT_EQ(float(c.second[i]), bench.Position(i).x) << c.name << ", second batch, particle " << i;
    }
}

TEST(ShapeModuleMeshTests, EdgesByThePhaseAndTheQuantisedDraw)
{
    // One segment from (0, 0, 0) to (1, 10, 0): x is the position g along it.
    MeshShapeBench loop;
    loop.shape.placementMode = kMeshPlacementEdge;
    loop.shape.m_MeshSpawn.mode = kMultiModeLoop;
    loop.SetMesh(MeshDesc{.positions = Line(2), .subMeshes = {{{0, 1}, kPrimitiveLines}}});
    for (const float g : {0.25f, 0.5f, 0.75f, 0.0f, 0.25f})
    {
        // Both phases get the same value, so the single particle sits exactly at that phase. A
        // phase of 1 is expected to come out at the start of the segment, which is how g = 0 is
        // tested.
        loop.shape.m_MeshSpawnPhase = loop.shape.m_MeshSpawnPhasePrev = g == 0.0f ? 1.0f : g;
        loop.Emit(1);
        EXPECT_NEAR(g, loop.Position(0).x, 1e-5f);
    }

    MeshShapeBench random;
    random.shape.placementMode = kMeshPlacementEdge;
    random.shape.m_MeshSpawn.mode = kMultiModeRandom;
    // A spread of 0.3 allows the positions 0, 0.3, 0.6 and 0.9 on the segment, hence the four
    // counters.
    random.shape.m_MeshSpawn.spread = 0.3f;
    random.SetMesh(MeshDesc{.positions = Line(2), .subMeshes = {{{0, 1}, kPrimitiveLines}}});
    std::vector<int> counts(4, 0);
    random.Emit(3000);
    for (size_t i = 0; i < 3000; ++i)
    {
        const float x = random.Position(i).x;
        const int step = int(std::lround(x / 0.3f));
        ASSERT_NEAR(0.3f * float(step), x, 1e-5f) << "particle " << i;
        ++counts[size_t(step)];
    }
    // The last step covers [0.9, 1): a third of the others' share.
    EXPECT_NEAR(0.1, counts[3] / 3000.0, 0.02);
    // A full step should receive about 900 of the 3000 particles and the last one about 300. The
    // tolerances of 90 and 60 particles are more than three standard deviations of such a draw.
    EXPECT_NEAR(0.3, counts[0] / 3000.0, 0.03);
}

TEST(ShapeModuleMeshTests, ColoursMultiplyInAndAlphaZeroKills)
{
    MeshShapeBench bench;
    bench.shape.placementMode = kMeshPlacementVertex;
    bench.shape.m_MeshSpawn.mode = kMultiModeLoop;
    // The normals have length 2, so an offset of 0.5 moves particles to z = 1. Normalised ones
    // would give 0.5.
    bench.shape.m_MeshNormalOffset = 0.5f;
    bench.SetMesh(MeshDesc{.positions = Line(3),
                           .subMeshes = {{{0, 1, 2}}},
                           .normals = {Vector3f(0, 0, 2), Vector3f(0, 0, 2), Vector3f(0, 0, 2)},
                           .colors = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(10, 20, 30, 0), ColorRGBA32(128, 128, 128, 128)}});
    bench.Emit(6);
    const ParticleBuffer& b = *bench.buffer;
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_FLOAT_EQ(1.0f, bench.Position(i).z) << "half the unnormalised normal, particle " << i;
        // The three vertices repeat, so particles 1 and 4 take the one with zero alpha and must
        // have reached the end of their life.
        EXPECT_EQ(i % 3 == 1, b.agePercent[i] >= 100.0f) << "particle " << i;
    }
    // Red is in the lowest byte and alpha in the highest. The particles start white and a plain
    // mesh adds no material colour, so the vertex colour comes through unchanged: 128 in each
    // channel reads 0x80808080.
    EXPECT_EQ(0xFF0000FFu, b.color[0]);
    EXPECT_EQ(0x80808080u, b.color[2]);

    // Changing the flag makes the cached source count as outdated, so the next Emit resolves it
    // again.
    bench.shape.m_UseMeshColors = false;
    bench.Emit(3);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(0xFFFFFFFFu, b.color[i]) << "without mesh colours, particle " << i;
}

TEST(ShapeModuleMeshTests, DeletedMeshStopsEmission)
{
    MeshShapeBench bench;
    bench.shape.placementMode = kMeshPlacementVertex;
    Mesh& mesh = bench.SetMesh(MeshDesc{.positions = Line(3), .subMeshes = {{{0, 1, 2}}}});
    bench.Emit(4);
    EXPECT_NE(nullptr, bench.shape.m_CachedMesh);
    // Called by hand and ahead of the destruction, since this bench drives the module without a
    // particle system.
    bench.shape.OnMeshDeleted();
    Object::DestroyObject(&mesh);
    // The mesh is already gone, so the bench's destructor must not look it up again.
    bench.objects.clear();
    bench.Emit(4);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(Vector3f(0, 0, 0), bench.Position(i));
}

TEST(ShapeModuleMeshTests, SystemFollowsItsSourceMeshThroughChangesAndDestruction)
{
    // A real system owns the shape here, so the mesh's messages reach the module without the test
    // calling it directly.
    ParticleTestScene scene;
    ParticleSystem& system = scene.Add();
    ShapeModule& shape = system.GetModules().shape;
    shape.enabled = true;
    shape.type = kShapeMesh;
    shape.placementMode = kMeshPlacementVertex;
    shape.m_MeshSpawn.mode = kMultiModeLoop;
    Mesh& mesh = *CreateObjectFromCode<Mesh>();
    const std::vector<Vector3f> line = Line(3);
    EXPECT_TRUE(mesh.SetVertices(line.data(), line.size()));
    const uint32_t triangle[3] = {0, 1, 2};
    EXPECT_TRUE(mesh.SetIndices(triangle, 3, 0, kPrimitiveTriangles, 0, 0));
    mesh.SetIsReadable(true);
    shape.m_Mesh = PPtr<Mesh>(&mesh);
    system.Emit(3);
    // Refers to the system's own buffer, so the checks below also see particles added later: index
    // 3 is the first particle of the second emission.
    const ParticleBuffer& b = system.GetParticles();
    ASSERT_EQ(3u, b.GetParticleCount());
    EXPECT_FLOAT_EQ(20.0f, b.position.y[2]);
    EXPECT_EQ(1u, mesh.GetObjectUsers().GetCount()) << "the system listens to its source";

    // A changed mesh rebuilds the tables the next emission reads.
    const std::vector<Vector3f> moved = {Vector3f(0, 100, 0), Vector3f(1, 100, 0), Vector3f(2, 100, 0)};
    // All three vertices move to y = 100, so the check holds whichever vertex the loop has
    // reached.
    EXPECT_TRUE(mesh.SetVertices(moved.data(), moved.size()));
    // The mesh is still the same object, so comparing source pointers would not reveal the edit.
    // This message does.
    mesh.NotifyObjectUsers(EngineMessages::kOnDidModifyMeshMessage);
    system.Emit(1);
    EXPECT_FLOAT_EQ(100.0f, b.position.y[3]);

    // Destroyed: the system lets go, and emits nowhere in particular.
    Object::DestroyObject(&mesh);
    EXPECT_EQ(nullptr, shape.m_CachedMesh);
    TestLogCapture log;
    system.Emit(2);
    // Three, one and two particles: emission still creates them when there is no source to place
    // them on.
    EXPECT_EQ(6u, b.GetParticleCount());
    // Vertex placement does not use weights, so the emptied tables bring no warning about zero
    // surface area.
    EXPECT_EQ(0u, log.Count());
}
