// Mesh particles: each particle's matrices (alignments, rotations, flips, pivot, dead
// particles), the mesh it draws, the renderer's budget under the index limit with its warning,
// and the copies a job writes (colours, triangles offset per particle, the reserved totals
// never passed whatever the drawing order).
#include "Modules/ParticleSystem/Geometry/ParticleMeshGeometry.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Geometry/ParticleGeometryTestSupport.h"
#include "Modules/ParticleSystem/Geometry/ParticleMeshMatrices.h"
#include "Modules/ParticleSystem/Geometry/ParticleMeshSet.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Renderer/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Random.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace ParticleMeshGeometryTestsDetail
{
    constexpr float kPi = 3.14159265f;
    // Two of these bytes read as a 16-bit index give 0xCDCD, the value the sorted-order test takes
    // for an entry that was never written. Changing the byte means changing that test too.
    constexpr uint8_t kGuard = 0xCD;
    constexpr size_t kGuardBytes = 64;

    void ExpectNear(const Vector3f& expected, const Vector3f& actual, const std::string& what)
    {
        EXPECT_NEAR(expected.x, actual.x, 1e-4f) << what;
        EXPECT_NEAR(expected.y, actual.y, 1e-4f) << what;
        EXPECT_NEAR(expected.z, actual.z, 1e-4f) << what;
    }

    // The size, the flip signs and the pivot are already inside x, y, z and t, so placing a vertex
    // is three scaled columns plus the translation and nothing else.
    Vector3f PlaceVertex(const MeshParticleMatrices& m, const Vector3f& v) { return m.x * v.x + m.y * v.y + m.z * v.z + m.t; }
    // n0 to n2 carry the rotation and alignment without size, so a unit normal stays a unit normal
    // here whatever the particle's size.
    Vector3f TransformNormal(const MeshParticleMatrices& m, const Vector3f& v) { return m.n0 * v.x + m.n1 * v.y + m.n2 * v.z; }

    // 32-bit index buffers on the device or not, for one test.
    struct IndexCaps
    {
        // The flag belongs to the process-wide caps, so the old value is kept and put back by the
        // destructor. The object has to stay in scope until Run has returned, which is why the
        // tests declare it ahead of their fixture.
        explicit IndexCaps(bool has32) : saved(GetGraphicsCaps().has32BitIndexBuffer) { GetGraphicsCaps().has32BitIndexBuffer = has32; }
        ~IndexCaps() { GetGraphicsCaps().has32BitIndexBuffer = saved; }
        bool saved;
    };

    struct MeshDesc
    {
        // Also the size the colour and UV arrays have to match: one colour and one pair of UV
        // floats for each vertex.
        uint32_t vertices = 3;
        // Triangles over consecutive vertices unless given.
        std::vector<uint32_t> indices;
        // Left empty, SetColors32 is not called at all, which is how the colour test gets a mesh
        // without colours.
        std::vector<ColorRGBA32> colors;
        int indexFormat = kIndexFormat16;
        // Per UV set, two floats a vertex; an empty set is left out.
        std::vector<float> uvs[2];
    };

    // One particle system drawing meshes, with the meshes it made.
    struct MeshFixture : ParticleGeometryFixture
    {
        // Instance IDs rather than pointers. The destructor turns each back into a pointer to
        // destroy the mesh, since the fixture created them and nothing else in these tests frees
        // them.
        std::vector<int32_t> meshes;

        ~MeshFixture()
        {
            for (int32_t id : meshes)
                Object::DestroyObject(Object::IDToPointer(id));
        }

        // Each call adds the next slot of the renderer's mesh list, so the order of the calls
        // gives the numbers that meshIndex refers to: the first mesh is 0, the second is 1.
        Mesh& AddMesh(const MeshDesc& desc)
        {
            Mesh& mesh = *CreateObjectFromCode<Mesh>();
            meshes.push_back(mesh.GetInstanceID());
            std::vector<Vector3f> positions(desc.vertices);
            // Positions fill a 7 by 5 grid, then step to the next layer in z, so no two vertices
            // coincide. Vertex 36 is (1, 0, 1): 36 % 7 = 1, 36 / 7 % 5 = 0, 36 / 35 = 1.
            for (uint32_t i = 0; i < desc.vertices; ++i)
                positions[i] = Vector3f(float(i % 7), float(i / 7 % 5), float(i / 35));
            EXPECT_TRUE(mesh.SetVertices(positions.data(), positions.size()));
            if (!desc.colors.empty())
                mesh.SetColors32(desc.colors.data(), desc.colors.size());
            for (uint32_t set = 0; set < 2; ++set)
                if (!desc.uvs[set].empty())
                    mesh.SetUVs(set, desc.uvs[set].data(), 2, desc.uvs[set].size() / 2);
            std::vector<uint32_t> indices = desc.indices;
            // Leftover vertices get no triangle: 4,000 vertices give 1,333 triangles, 3,999
            // indices. Testing i + 2 against the count, not i against the count less 2, keeps the
            // unsigned arithmetic from wrapping on meshes of fewer than three vertices.
            if (indices.empty())
                for (uint32_t i = 0; i + 2 < desc.vertices; i += 3)
                    indices.insert(indices.end(), {i, i + 1, i + 2});
            mesh.SetIndexFormat(desc.indexFormat);
            mesh.SetSubMeshCount(1, false);
            EXPECT_TRUE(mesh.SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles, 0, 0));
            mesh.RecalculateBounds();
            mesh.SetIsReadable(true);
            const int slot = int(meshes.size()) - 1;
            renderer.SetMeshReference(slot, PPtr<Mesh>(&mesh));
            renderer.SetRenderMode(kParticleRenderMesh);
            // Refreshed after every added mesh, so a fixture with two meshes is ready to run
            // without a further call.
            renderer.UpdateMeshList();
            return mesh;
        }

        // What one job wrote, and the totals it had.
        struct Output
        {
            bool drawable = false;
            uint32_t vertexTotal = 0, indexTotal = 0;
            int32_t indexFormat = 0;
            uint32_t stride = 0;
            std::vector<uint8_t> vertices, indices;
        };

        // Goes through the renderer's own steps in the order they feed each other: the vertex
        // layout, then the constants and settings, then the mesh set computed from both. Only
        // after that are the totals known that size the output, and the job writes last.
        Output Run()
        {
            Output out;
            renderer.UpdateVertexLayout(true);
            ParticleSystemGeometryJob job;
            ParticleSystemGeometryJob::Bind(job, &system);
            job.buffer->AddReference();
            renderer.FillGeometryConstants(system, pass, job.constants, job.settings, false);
            out.drawable = renderer.PrepareMeshSet(job.meshSet, system, job.constants, job.settings);
            out.vertexTotal = job.meshSet.vertexTotal;
            out.indexTotal = job.meshSet.indexTotal;
            out.indexFormat = job.meshSet.indexFormat;
            out.stride = job.settings.layout.stride;
            // The totals are 32-bit, so they are widened before the multiplication and the byte
            // count cannot wrap.
            const size_t vertexBytes = size_t(out.vertexTotal) * out.stride;
            const size_t indexBytes = size_t(out.indexTotal) * job.meshSet.GetIndexStride();
            // A guard pattern after each reserved range shows any write past it.
            out.vertices.assign(vertexBytes + kGuardBytes, kGuard);
            out.indices.assign(indexBytes + kGuardBytes, kGuard);
            // A set can be drawable and still hold no copies, as when not even one fits the
            // budget. Nothing is generated then, but the guard checks below still run.
            if (out.drawable && out.vertexTotal != 0)
                ParticleSystemGeometryJob::Generate(job, out.vertices.data(), out.indices.data());
            ParticleSystemGeometryJob::Release(job);
            for (size_t i = 0; i < kGuardBytes; ++i)
            {
                EXPECT_EQ(kGuard, out.vertices[vertexBytes + i]) << "vertex guard byte " << i;
                EXPECT_EQ(kGuard, out.indices[indexBytes + i]) << "index guard byte " << i;
            }
            // The guards are cut off once checked, so callers see just the reserved ranges. Bytes
            // inside them that the job left alone still hold the guard pattern.
            out.vertices.resize(vertexBytes);
            out.indices.resize(indexBytes);
            return out;
        }
    };

    // x equals the storage index, so a test can tell from a written position which particle it
    // came from. The seeds differ (1000, 1007, 1014 and so on), which gives each particle its own
    // random draws.
    std::vector<TestParticle> Particles(size_t count)
    {
        std::vector<TestParticle> particles(count);
        for (size_t i = 0; i < count; ++i)
        {
            particles[i].position = Vector3f(float(i), 0.0f, -10.0f);
            particles[i].seed = uint32_t(1000 + 7 * i);
        }
        return particles;
    }

    // A run's inputs with identity matrices and the given alignment.
    MeshParticleRun RunFor(int32_t alignment, const ParticleSystemModules* modules, const ParticleRendererSettings* from = nullptr)
    {
        ParticleGeometryConstants constants;
        ParticleRendererSettings settings = from != nullptr ? *from : ParticleRendererSettings();
        settings.renderAlignment = alignment;
        // With a unit cube as bounds, a pivot of 1 is exactly one unit of mesh space, so the
        // expected offsets follow from the particle's size alone.
        settings.meshBounds = MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
        return PrepareMeshParticleRun(constants, settings, modules);
    }
}
using namespace ParticleMeshGeometryTestsDetail;

TEST(ParticleMeshGeometryTests, MatricesPlaceTheMeshByAlignmentRotationAndPivot)
{
    struct Case
    {
        const char* name;
        int32_t alignment;
        bool rotation3D;
        Vector3f rotation;
        Vector3f velocity;
        bool alignToDirection;
        Vector3f pivot;
        Vector3f vertex;
        // The particle has size 2, so each expected vector is twice the turned vertex. With the
        // pivot at z = 1, the offset is (0, 0, -1) in mesh space, and the z column of length 2
        // makes that (0, 0, -2).
        Vector3f expected;  // relative to the particle's position
    };
    const Vector3f none(0, 0, 0);
    // In the last case the direction is parallel to the up vector, so their cross product is 0 and
    // x falls back to (1, 0, 0). Then y = (0, 1, 0) x (1, 0, 0) = (0, 0, -1) and z = (0, 1, 0),
    // which takes (1, 1, 1) to (1, 1, -1), and size 2 to (2, 2, -2).
    const Case cases[] = {
        {"about the axis by pi/2", kParticleAlignWorld, false, Vector3f(0, 0, kPi / 2), none, false, none, Vector3f(1, 0, 0), Vector3f(0, 2, 0)},
        {"3-D x by pi/2", kParticleAlignWorld, true, Vector3f(kPi / 2, 0, 0), none, false, none, Vector3f(0, 1, 0), Vector3f(0, 0, 2)},
        {"3-D x negated by the shape's alignment", kParticleAlignWorld, true, Vector3f(kPi / 2, 0, 0), none, true, none, Vector3f(0, 1, 0),
         Vector3f(0, 0, -2)},
        {"pivot z moves back by the bounds' depth", kParticleAlignWorld, false, none, none, false, Vector3f(0, 0, 1), Vector3f(0, 0, 0),
         Vector3f(0, 0, -2)},
        {"velocity 0 faces +z", kParticleAlignVelocity, false, none, none, false, none, Vector3f(1, 1, 1), Vector3f(2, 2, 2)},
        {"velocity straight up: x stays (1, 0, 0)", kParticleAlignVelocity, false, none, Vector3f(0, 3, 0), false, none, Vector3f(1, 1, 1),
         Vector3f(2, 2, -2)},
    };
    for (const Case& c : cases)
    {
        ParticleGeometryFixture fixture;
        TestParticle p;
        p.position = Vector3f(3, 4, 5);
        p.size = 2.0f;
        p.velocity = c.velocity;
        // The z angle travels with the particle in both branches below. The 3-D branch adds x and
        // y to it, while the other branch turns by it about the stored axis.
        p.rotation = c.rotation.z;
        fixture.SetParticles({p});
        ParticleBuffer& buffer = fixture.system.GetParticles();
        // The stream enabled here selects the path in the rotation code: three angles when 3-D
        // rotation is present, otherwise one angle about an axis, set to +z so that the result is
        // easy to predict.
        if (c.rotation3D)
        {
            buffer.EnableRotation3D();
            buffer.rotation.x[0] = c.rotation.x;
            buffer.rotation.y[0] = c.rotation.y;
        }
        else
        {
            buffer.EnableAxisOfRotation();
            buffer.axisOfRotation.x[0] = buffer.axisOfRotation.y[0] = 0.0f;
            buffer.axisOfRotation.z[0] = 1.0f;
        }
        ParticleSystemModules& modules = fixture.system.GetModules();
        // Both flags are needed for the negation, because the run checks that the module is
        // enabled as well as its alignment. With them set, the x angle becomes -pi/2 and (0, 1, 0)
        // lands on -z.
        modules.shape.enabled = c.alignToDirection;
        modules.shape.alignToDirection = c.alignToDirection;
        ParticleRendererSettings settings;
        settings.pivot = c.pivot;
        const MeshParticleRun run = RunFor(c.alignment, &modules, &settings);
        MeshParticleMatrices m;
        ComputeMeshParticleMatrices(m, run, buffer, 0);
        ExpectNear(p.position + c.expected, PlaceVertex(m, c.vertex), c.name);
    }
}

TEST(ParticleMeshGeometryTests, NormalsTurnWithoutSizeAndDeadParticlesCollapse)
{
    ParticleGeometryFixture fixture;
    TestParticle p;
    p.size = 2.0f;
    p.rotation = kPi / 2;
    TestParticle dead = p;
    dead.position = Vector3f(1, 2, 3);
    // Age counts in percent here, and 100 is the first value at which the matrices treat a
    // particle as dead.
    dead.age = 100.0f;
    fixture.SetParticles({p, dead});
    ParticleBuffer& buffer = fixture.system.GetParticles();
    buffer.EnableAxisOfRotation();
    for (int i = 0; i < 2; ++i)
        buffer.axisOfRotation.x[i] = buffer.axisOfRotation.y[i] = 0.0f, buffer.axisOfRotation.z[i] = 1.0f;
    const MeshParticleRun run = RunFor(kParticleAlignWorld, nullptr);
    MeshParticleMatrices m;
    ComputeMeshParticleMatrices(m, run, buffer, 0);
    // A quarter turn about z takes (1, 0, 0) to (0, 1, 0). The length stays 1 although the
    // particle's size is 2, which would show at once if the size leaked into the normals.
    ExpectNear(Vector3f(0, 1, 0), TransformNormal(m, Vector3f(1, 0, 0)), "normal");
    ComputeMeshParticleMatrices(m, run, buffer, 1);
    // Three unrelated vertices, because one alone could land on the position by chance. With every
    // column zero only the translation is left, and each triangle of the copy shrinks to a point.
    for (const Vector3f& v : {Vector3f(1, 0, 0), Vector3f(0, 5, 0), Vector3f(-3, 2, 1)})
        ExpectNear(dead.position, PlaceVertex(m, v), "dead particle's vertex");
}

TEST(ParticleMeshGeometryTests, FlipsFollowTheSeedAgainstTheSettings)
{
    ParticleGeometryFixture fixture;
    fixture.SetParticles(Particles(200));
    const ParticleBuffer& buffer = fixture.system.GetParticles();
    // These are the ends of the range. A particle flips on an axis when the setting is greater
    // than its draw, so 0 never flips for draws of 0 or more, and 1 flips for each of the 200
    // seeds tried.
    for (const float flip : {0.0f, 1.0f})
    {
        ParticleRendererSettings settings;
        settings.flip = Vector3f(flip, flip, flip);
        const MeshParticleRun run = RunFor(kParticleAlignWorld, nullptr, &settings);
        for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
        {
            // Computed twice into separate results and compared byte for byte: the draws have to
            // come from the particle's seed alone, not from generator state carried over between
            // calls.
            MeshParticleMatrices a, b;
            ComputeMeshParticleMatrices(a, run, buffer, i);
            ComputeMeshParticleMatrices(b, run, buffer, i);
            const float expected = flip == 0.0f ? 1.0f : -1.0f;
            // Size is 1 and there is no rotation, so the diagonal of the matrix is the flip sign
            // itself.
            ASSERT_FLOAT_EQ(expected, a.x.x) << "flip " << flip << " particle " << i;
            ASSERT_FLOAT_EQ(expected, a.y.y) << "flip " << flip << " particle " << i;
            ASSERT_FLOAT_EQ(expected, a.z.z) << "flip " << flip << " particle " << i;
            ASSERT_EQ(0, std::memcmp(&a, &b, sizeof(a))) << "the same seed twice";
        }
    }
}

TEST(ParticleMeshGeometryTests, PickedMeshClampsStoredIndicesElseDrawsFromTheSeed)
{
    ParticleGeometryFixture fixture;
    fixture.SetParticles(Particles(4));
    ParticleBuffer& buffer = fixture.system.GetParticles();
    buffer.EnableMeshIndex();
    // With two meshes, 7 is clamped to 1 and -5 to 0. Only exactly -1 asks for a draw from the
    // seed; other negative values do not.
    const int32_t stored[4] = {7, -5, -1, 1};
    const int32_t expected[4] = {1, 0, -1, 1};
    for (size_t i = 0; i < 4; ++i)
    {
        buffer.meshIndex[i] = stored[i];
        int32_t want = expected[i];
        if (want < 0)
        {
            // The reference draw: the engine generator seeded with the seed minus 1135456673.
            Random random;
            // The subtraction is unsigned and wraps by design: seed 1014 becomes 3,159,511,637. A
            // signed or clamped version would seed the generator differently and pick other
            // meshes.
            random.SetSeed(buffer.randomSeed[i] - 1135456673u);
            want = int32_t(random.Get() % 2u);
        }
        EXPECT_EQ(want, PickParticleMesh(2, buffer, i)) << "stored " << stored[i];
    }
}

TEST(ParticleMeshGeometryTests, BudgetStopsAtTheIndexLimitAndWarnsOnce)
{
    struct Case
    {
        const char* name;
        bool has32;
        uint32_t meshVertices;
        size_t particles;
        // Whole copies only: 65,535 / 24 is 2,730.6, so 2,730 copies with 65,520 vertices are
        // kept. For 1,000 vertices, 65 copies make 65,000 and a 66th would pass the limit.
        uint32_t fitted;
        int32_t indexFormat;
        // The whole list is compared, so a repeated warning fails as surely as a missing or
        // reworded one. The count in the text is what all particles would need, 2,731 x 24 =
        // 65,544, not what was kept.
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"24 vertices on 16 bits: 2,730 fit", false, 24, 2731, 2730, kIndexFormat16,
         {"Mesh particle system has too many vertices - some particles will be ignored (65544 exceeds limit of 65535)"}},
        {"1,000 vertices x 100 on 16 bits: 65 fit", false, 1000, 100, 65, kIndexFormat16,
         {"Mesh particle system has too many vertices - some particles will be ignored (100000 exceeds limit of 65535)"}},
        {"the same with 32-bit indices: all fit", true, 1000, 100, 100, kIndexFormat32, {}},
        {"65,535 vertices on 16 bits: none", false, 65535, 3, 0, kIndexFormat16, {}},
        {"70,000 vertices on 16 bits: none, no warning", false, 70000, 3, 0, kIndexFormat16, {}},
    };
    for (const Case& c : cases)
    {
        IndexCaps caps(c.has32);
        MeshFixture fixture;
        // One triangle whatever the vertex count, so the index total is 3 per copy (2,730 copies
        // give 8,190) and the budget is driven by vertices alone.
        fixture.AddMesh(MeshDesc{.vertices = c.meshVertices, .indices = {0, 1, 2}});
        fixture.SetParticles(Particles(c.particles));
        // Created after the set-up and just before the run, so the messages compared are the run's
        // own.
        TestLogCapture log;
        const MeshFixture::Output out = fixture.Run();
        EXPECT_TRUE(out.drawable) << c.name;
        EXPECT_EQ(c.fitted * c.meshVertices, out.vertexTotal) << c.name;
        EXPECT_EQ(c.fitted * 3, out.indexTotal) << c.name;
        EXPECT_EQ(c.indexFormat, out.indexFormat) << c.name;
        EXPECT_EQ(c.messages, log.Messages()) << c.name;
    }
}

TEST(ParticleMeshGeometryTests, CopiesColourEveryVertexAndOffsetTheTriangles)
{
    IndexCaps caps(false);
    struct Case
    {
        const char* name;
        std::vector<ColorRGBA32> meshColors;
        uint32_t particleColor;
        uint32_t expected;
    };
    const Case cases[] = {
        {"mesh colour times particle colour", {ColorRGBA32(100, 100, 100, 255)}, 0x80C8C8C8u, 0x804E4E4Eu},
        {"no mesh colours: the particle's exactly", {}, 0x80C8C8C8u, 0x80C8C8C8u},
    };
    for (const Case& c : cases)
    {
        MeshFixture fixture;
        // Two triangles sharing an edge, with vertex 3 used last, so the next copy has to be
        // offset by the vertex count, 4, and not by the 6 indices: {0, 1, 2, 2, 1, 3} becomes {4,
        // 5, 6, 6, 5, 7}.
        MeshDesc desc{.vertices = 4, .indices = {0, 1, 2, 2, 1, 3}};
        if (!c.meshColors.empty())
            desc.colors.assign(4, c.meshColors[0]);
        fixture.AddMesh(desc);
        std::vector<TestParticle> particles = Particles(3);
        for (TestParticle& p : particles)
            p.color = c.particleColor;
        fixture.SetParticles(particles);
        const MeshFixture::Output out = fixture.Run();
        // Position, colour (the mesh has no normals, tangents or UVs).
        ASSERT_EQ(16u, out.stride) << c.name;
        ASSERT_EQ(12u, out.vertexTotal) << c.name;
        for (uint32_t v = 0; v < out.vertexTotal; ++v)
        {
            uint32_t color;
            // The colour follows the 12 bytes of position. Each channel is multiplied as a
            // fraction of 255: 100 x 200 / 255 = 78.4, stored as 78 (0x4E), while the mesh's alpha
            // of 255 leaves the particle's 0x80 as it is.
            std::memcpy(&color, out.vertices.data() + v * out.stride + 12, 4);
            EXPECT_EQ(c.expected, color) << c.name << ", vertex " << v;
        }
        // Reading 16-bit values is right only because the test turned 32-bit index buffers off at
        // its start.
        std::vector<uint16_t> indices(out.indexTotal);
        std::memcpy(indices.data(), out.indices.data(), indices.size() * 2);
        EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7, 8, 9, 10, 10, 9, 11}), indices) << c.name;
    }
}

TEST(ParticleMeshGeometryTests, SortedDrawingOrderNeverPassesTheReservedTotals)
{
    // Two meshes of 24 and 4,000 vertices: the renderer counts in storage order (16 large copies
    // fit), the job draws the far small copies first, under whose order 15 large ones would
    // still stay below the index limit but not inside the reservation.
    IndexCaps caps(false);
    MeshFixture fixture;
    fixture.AddMesh(MeshDesc{.vertices = 24});
    fixture.AddMesh(MeshDesc{.vertices = 4000});
    std::vector<TestParticle> particles = Particles(60);
    // A later particle lies farther down -z, so sorting by distance, far ones first, reverses the
    // storage order. That puts the budget's order and the drawing order at odds.
    for (size_t i = 0; i < particles.size(); ++i)
        particles[i].position = Vector3f(0.0f, 0.0f, -float(i + 1));
    fixture.SetParticles(particles);
    ParticleBuffer& buffer = fixture.system.GetParticles();
    buffer.EnableMeshIndex();
    for (size_t i = 0; i < particles.size(); ++i)
        buffer.meshIndex[i] = i < 20 ? 1 : 0;
    fixture.renderer.GetWritableSettings().sortMode = kParticleSortByDistance;
    TestLogCapture log;
    const MeshFixture::Output out = fixture.Run();
    // In storage order a 17th large copy would need 68,000 vertices, so 64,000 are reserved. In
    // drawing order the 40 small copies take 960 first and 15 large ones bring that to 60,960. One
    // more would reach 64,960, which is under 65,535 but past the reservation.
    EXPECT_EQ(16u * 4000u, out.vertexTotal);
    EXPECT_EQ(1u, log.Count());
    // Every written index points inside the written vertices.
    std::vector<uint16_t> indices(out.indexTotal);
    std::memcpy(indices.data(), out.indices.data(), indices.size() * 2);
    // An entry still at the guard value was not written and is skipped. Read as a number it is
    // 52,685, itself below 64,000, so skipping a real index of that value hides no failure.
    for (uint16_t index : indices)
        if (index != 0xCDCD)
            EXPECT_LT(index, out.vertexTotal);
}

TEST(ParticleMeshGeometryTests, InstanceRecordsGroupByMeshInDrawingOrder)
{
    MeshFixture fixture;
    fixture.AddMesh(MeshDesc{.vertices = 3});
    fixture.AddMesh(MeshDesc{.vertices = 6});
    std::vector<TestParticle> particles = Particles(8);
    for (TestParticle& p : particles)
        p.color = 0xFF102030u;
    fixture.SetParticles(particles);
    ParticleBuffer& buffer = fixture.system.GetParticles();
    buffer.EnableMeshIndex();
    const int32_t meshes[8] = {1, 0, 1, 1, 0, 1, 0, 1};
    for (size_t i = 0; i < 8; ++i)
        buffer.meshIndex[i] = meshes[i];
    // The same steps as Run, spelled out because this job needs its mesh set changed before
    // generating, and writes records instead of vertices and indices.
    fixture.renderer.UpdateVertexLayout(true);
    ParticleSystemGeometryJob job;
    ParticleSystemGeometryJob::Bind(job, &fixture.system);
    job.buffer->AddReference();
    fixture.renderer.FillGeometryConstants(fixture.system, fixture.pass, job.constants, job.settings, false);
    ASSERT_TRUE(fixture.renderer.PrepareMeshSet(job.meshSet, fixture.system, job.constants, job.settings));
    // The instanced set-up: per-mesh counts and the 56-byte record of the list 0, 3, 9.
    job.instanced = 1;
    // The counts have to agree with the meshIndex values above: mesh 0 appears three times and
    // mesh 1 five times. The second group therefore starts at record 3.
    job.meshSet.meshes[0].particleCount = 3;
    job.meshSet.meshes[1].particleCount = 5;
    job.meshSet.instanceStride = 56;
    // A record is 56 / 4 = 14 floats, so eight take 112. The 16 floats after them keep their
    // starting value unless something writes too far.
    std::vector<float> records(8 * 14 + kGuardBytes / 4, -1234.0f);
    ParticleSystemGeometryJob::Generate(job, records.data(), nullptr);
    ParticleSystemGeometryJob::Release(job);
    // Mesh 0's particles 1, 4, 6 first, then mesh 1's 0, 2, 3, 5, 7: each record's translation
    // (words 9-11) is its particle's position, its colour word the particle's.
    const int expected[8] = {1, 4, 6, 0, 2, 3, 5, 7};
    for (int s = 0; s < 8; ++s)
    {
        const float* record = records.data() + 14 * s;
        // x is the particle's storage index, so this comparison alone tells which particle the
        // record belongs to.
        EXPECT_FLOAT_EQ(particles[size_t(expected[s])].position.x, record[9]) << "record " << s;
        EXPECT_FLOAT_EQ(-10.0f, record[11]) << "record " << s;
        uint32_t color;
        // Copied as bits, since the word holds a packed colour and its value as a float means
        // nothing.
        std::memcpy(&color, record + 12, 4);
        EXPECT_EQ(0xFF102030u, color) << "record " << s;
        EXPECT_EQ(0.0f, record[13]) << "no sheet frames, record " << s;
    }
    for (size_t k = 8 * 14; k < records.size(); ++k)
        EXPECT_EQ(-1234.0f, records[k]) << "past the records, word " << k;
}

TEST(ParticleMeshGeometryTests, UVsFromTheLowerSetAndOnSheetFrames)
{
    IndexCaps caps(false);
    // A mesh with UV set 0 only, drawn with two UV streams of a custom list: both carry set 0.
    {
        MeshFixture fixture;
        fixture.AddMesh(MeshDesc{.vertices = 3, .uvs = {{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}, {}}});
        // The list has no colour stream, so a vertex is 12 bytes of position, 8 for each of the
        // two UV sets and 4 for the corner index: 32 bytes, or eight floats.
        const uint8_t streams[] = {kParticleStreamPosition, kParticleStreamTexCoord0, kParticleStreamTexCoord1, kParticleStreamCornerIndex};
        fixture.renderer.GetWritableSettings().useCustomVertexStreams = true;
        fixture.renderer.SetVertexStreams(streams, 4);
        fixture.SetParticles(Particles(1));
        const MeshFixture::Output out = fixture.Run();
        ASSERT_EQ(32u, out.stride);
        for (uint32_t v = 0; v < 3; ++v)
        {
            float f[8];
            std::memcpy(f, out.vertices.data() + v * out.stride, sizeof(f));
            EXPECT_FLOAT_EQ(0.1f + 0.2f * float(v), f[3]) << "vertex " << v;
            EXPECT_FLOAT_EQ(0.2f + 0.2f * float(v), f[4]) << "vertex " << v;
            // Compared exactly, not nearly: both streams have to carry the very same source
            // values.
            EXPECT_EQ(f[3], f[5]) << "set 1 from set 0, vertex " << v;
            EXPECT_EQ(f[4], f[6]) << "set 1 from set 0, vertex " << v;
            EXPECT_EQ(float(v), f[7]) << "the corner index counts the mesh's vertices";
        }
    }
    // A 4 x 2 sheet at frame fraction 0.3: F = 2.4, set 0 on tile 2 and set 1 on tile 3.
    {
        MeshFixture fixture;
        fixture.AddMesh(MeshDesc{.vertices = 3, .uvs = {{0, 0, 1, 0, 0, 1}, {0, 0, 1, 0, 0, 1}}});
        UVModule& sheet = fixture.system.GetModules().uv;
        sheet.enabled = true;
        sheet.tilesX = 4;
        sheet.tilesY = 2;
        // A constant fraction, so the frame does not depend on the particle's age: 0.3 of 4 x 2 =
        // 8 tiles is 2.4.
        sheet.frameOverTime.Reset(kModeScalar, 0.3f);
        fixture.SetParticles(Particles(1));
        const MeshFixture::Output out = fixture.Run();
        // Position, colour, set 0, set 1 with its two extra floats.
        ASSERT_EQ(40u, out.stride);
        // Vertex 0's UV (0, 0): set 0 from byte 16, set 1 and its extras after it.
        float f[6];
        std::memcpy(f, out.vertices.data() + 16, sizeof(f));
        // Tile 2 of four columns starts at u = 2 / 4 = 0.5 and tile 3 at 0.75. Both lie in the
        // first row, which is the upper half of the sheet, so v starts at 0.5. The extras are the
        // blend between the two tiles, 0.4, and the frame itself, 2.4.
        EXPECT_NEAR(0.5f, f[0], 1e-6f);
        EXPECT_NEAR(0.5f, f[1], 1e-6f);
        EXPECT_NEAR(0.75f, f[2], 1e-6f);
        EXPECT_NEAR(0.5f, f[3], 1e-6f);
        EXPECT_NEAR(0.4f, f[4], 1e-5f);
        EXPECT_NEAR(2.4f, f[5], 1e-5f);
    }
}
