// The light volumes: every face turned outward, the spheres' faces no nearer the centre than 1
// (the nearest at 1, so no light's sphere pokes out of its mesh and the mesh is no larger than
// it must be), the pyramid holding its cone, and the built-in table finding the four meshes.
#include "Tools/DataBuilder/LightShapeMeshes.h"

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/ResourceManager.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/DefaultResourcesWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace
{
    // Worked out by components, so the winding check does not depend on the Cross that Flat uses.
    Vector3f ShapeCross(const Vector3f& a, const Vector3f& b) { return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x); }
    float ShapeDot(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

    // Each face's plane as (unit outward normal, distance from the origin); checks the winding.
    struct FacePlane
    {
        Vector3f normal;
        float distance;
    };
    std::vector<FacePlane> Planes(const PrimitiveGeometry& geometry, const char* what)
    {
        std::vector<FacePlane> planes;
        // Normals come from the index order, not from the stored normals, so a wrongly wound face
        // shows up. A face of no area gives NaN, which fails the comparison below.
        for (size_t t = 0; t + 2 < geometry.indices.size(); t += 3)
        {
            const Vector3f& a = geometry.positions[geometry.indices[t]];
            const Vector3f face = ShapeCross(geometry.positions[geometry.indices[t + 1]] - a, geometry.positions[geometry.indices[t + 2]] - a);
            const Vector3f normal = face * (1.0f / std::sqrt(ShapeDot(face, face)));
            // 0.999 allows about 2.5 degrees between the two for unit normals; a face wound
            // backwards gives about -1.
            EXPECT_GT(ShapeDot(normal, geometry.normals[geometry.indices[t]]), 0.999f) << what << " face " << t / 3 << " faces along its normal";
            planes.push_back(FacePlane{ normal, ShapeDot(normal, a) });
        }
        return planes;
    }

    class LightShapeMeshesTests : public PersistentFileTest
    {
    };
}

TEST_F(LightShapeMeshesTests, SpheresEncloseTheUnitSphereWithTheirNearestFaceTouchingIt)
{
    const struct
    {
        const char* what;
        PrimitiveGeometry geometry;
        size_t faces;
    } cases[] = { { "icosahedron", MakeIcosahedronGeometry(), 20 }, { "icosphere", MakeIcosphereGeometry(), 80 } };
    for (const auto& c : cases)
    {
        const std::vector<FacePlane> planes = Planes(c.geometry, c.what);
        EXPECT_EQ(c.faces, planes.size()) << c.what;
        // If there were no planes this would stay infinite, and the check for 1 would fail rather
        // than pass on nothing.
        float nearest = std::numeric_limits<float>::infinity();
        for (const FacePlane& plane : planes)
        {
            // The origin is the centre, so a positive distance means the normal points away from
            // it.
            EXPECT_GT(plane.distance, 0.0f) << c.what << ": every face turned away from the centre";
            nearest = std::min(nearest, plane.distance);
        }
        EXPECT_NEAR(1.0f, nearest, 1e-5f) << c.what;
    }
    // The finer sphere hugs the unit sphere more closely.
    float farthestIcosphere = 0.0f, farthestIcosahedron = 0.0f;
    // The temporary geometry lives until the loop ends, because the range binds to its member.
    for (const Vector3f& p : MakeIcosphereGeometry().positions)
        farthestIcosphere = std::max(farthestIcosphere, std::sqrt(ShapeDot(p, p)));
    for (const Vector3f& p : MakeIcosahedronGeometry().positions)
        farthestIcosahedron = std::max(farthestIcosahedron, std::sqrt(ShapeDot(p, p)));
    // About 1.07 against 1.26, the distance of the farthest corner once the nearest face is at 1.
    EXPECT_LT(farthestIcosphere, farthestIcosahedron);
}

TEST_F(LightShapeMeshesTests, ThePyramidHoldsTheSpotCone)
{
    const PrimitiveGeometry pyramid = MakePyramidGeometry();
    const std::vector<FacePlane> planes = Planes(pyramid, "pyramid");
    // Four sides and two base triangles; the last two share one plane.
    ASSERT_EQ(6u, planes.size());
    // Points of the cone (apex at the origin, radius 1 at z = 1) lie behind every face plane.
    for (int step = 0; step < 16; ++step)
    {
        // The step is an eighth of π, so 16 steps go once round the cone.
        const float angle = float(step) * 0.39269908f;
        for (float z : { 0.25f, 1.0f })
        {
            // The factor draws the point towards the apex and keeps it off the base plane at z =
            // 1. It does not move it off the sides: at angle 0 the point still lies on the plane x
            // = z, where both sides of the comparison are 0, so the 1e-5 is needed for rounding.
            const Vector3f point(std::cos(angle) * z * 0.999f, std::sin(angle) * z * 0.999f, z * 0.999f);
            for (const FacePlane& plane : planes)
                EXPECT_LE(ShapeDot(plane.normal, point), plane.distance + 1e-5f) << "angle step " << step << " at z " << z;
        }
    }
}

TEST_F(LightShapeMeshesTests, TheBuiltinTableFindsTheVolumes)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    ASSERT_TRUE(BuildDefaultResources(m_Scratch.Path().c_str(), bytes));
    m_Scratch.Write(kDefaultResourcesFileName, std::string(bytes.begin(), bytes.end()));
    // The built file has to be written and the library path mapped to it before the table is asked
    // for a mesh.
    m_Manager.SetPathRemap("library/trelm default resources", (m_Scratch / kDefaultResourcesFileName).c_str());
    BuiltinResourceManager table(kMemResource);
    table.RegisterBuiltinResources();
    TestLogCapture log;
    const struct
    {
        const char* name;
        // Flat shading makes three vertices a face: 20, 80 and 6 faces give 60, 240 and 18. The
        // cube's 24 are four for each of its six sides.
        size_t vertices;
    } meshes[] = { { "icosahedron.fbx", 60 }, { "icosphere.fbx", 240 }, { "pyramid.fbx", 18 }, { "Cube.fbx", 24 }, { "Quad.fbx", 4 } };
    for (const auto& m : meshes)
    {
        // The cast gives null for a missing resource and for one that is no mesh, and the assert
        // stops before the mesh is used.
        Mesh* mesh = dynamic_cast<Mesh*>(table.GetResource(Mesh::GetTypeStatic(), m.name));
        ASSERT_NE(nullptr, mesh) << m.name;
        EXPECT_EQ(m.vertices, size_t(mesh->GetVertexCount())) << m.name;
    }
    // A mesh that is found but logs something on the way still fails the test.
    ExpectNothingLogged(log);
    table.DestroyAllLoaded();
}
