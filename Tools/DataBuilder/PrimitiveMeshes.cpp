/*
 * Builds simple shapes as plain arrays of positions, normals, UVs and 16-bit indices, and turns
 * such arrays into a Mesh. The shape functions lay out their vertices first and then pass corner
 * numbers to AddQuad, which alone fixes the winding, so the order of its arguments decides which
 * side is the front. They share no state and touch no engine object; only the last step,
 * MakePrimitiveMesh, creates one.
 */
#include "Tools/DataBuilder/PrimitiveMeshes.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

#include <algorithm>
#include <cmath>

namespace
{
    // The two triangles of the quad a, b, c, d, whose front faces the side a -> d x a -> b
    // points to.
    void AddQuad(std::vector<uint16_t>& indices, int a, int b, int c, int d)
    {
        // The two triangles share the diagonal a-c. Corners 0, 1, 6, 5 give 0, 5, 6 and 0, 6, 1.
        // The cast keeps 16 bits, so callers must stay at or below vertex 65535.
        for (int index : { a, d, c, a, c, b })
            indices.push_back(uint16_t(index));
    }
}

PrimitiveGeometry MakePlaneGeometry(float size, int divisions)
{
    // 255 divisions make 256 x 256 = 65536 vertices, whose last index 65535 just fits 16 bits. The
    // lower bound keeps the divisions by it below from dividing by zero.
    divisions = std::clamp(divisions, 1, 255);
    PrimitiveGeometry geometry;
    const int row = divisions + 1;
    for (int j = 0; j <= divisions; ++j)
        for (int i = 0; i <= divisions; ++i)
        {
            const float u = float(i) / float(divisions), v = float(j) / float(divisions);
            // With size 10 and 4 divisions, i = 1 gives u = 0.25 and x = -2.5; the rows run from
            // -5 to 5.
            geometry.positions.push_back(Vector3f((u - 0.5f) * size, 0.0f, (v - 0.5f) * size));
            geometry.normals.push_back(Vector3f(0.0f, 1.0f, 0.0f));
            geometry.uvs.push_back(Vector2f(u, v));
        }
    for (int j = 0; j < divisions; ++j)
        for (int i = 0; i < divisions; ++i)
        {
            // Vertices lie row by row along x, so a + 1 is the neighbour in x and a + row the one
            // in z. The edge a -> d is then +z and a -> b is +x, and z x x = +y, the normal.
            const int a = j * row + i;
            AddQuad(geometry.indices, a, a + 1, a + row + 1, a + row);
        }
    return geometry;
}

PrimitiveGeometry MakeCubeGeometry(float size)
{
    // Each face by its normal and two edges u, v with u x v = normal.
    struct Face
    {
        Vector3f normal, u, v;
    };
    // Opposite faces swap u and v, which flips the sign of u x v.
    const Face faces[6] = {
        { Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1) },  { Vector3f(-1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 1, 0) },
        { Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0) },  { Vector3f(0, -1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1) },
        { Vector3f(0, 0, 1), Vector3f(1, 0, 0), Vector3f(0, 1, 0) },  { Vector3f(0, 0, -1), Vector3f(0, 1, 0), Vector3f(1, 0, 0) },
    };
    const float h = size * 0.5f;
    PrimitiveGeometry geometry;
    for (const Face& face : faces)
    {
        // Faces share no vertices, since each needs its own normal; the indices therefore start at
        // 0, 4, 8 and so on up to 20.
        const int first = int(geometry.positions.size());
        const float corners[4][2] = { { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } };
        for (const auto& corner : corners)
        {
            // For size 2, corner 1 of the +x face is (1, 0, 0) + (0, 1, 0) - (0, 0, 1) = (1, 1,
            // -1).
            geometry.positions.push_back((face.normal + face.u * corner[0] + face.v * corner[1]) * h);
            geometry.normals.push_back(face.normal);
            geometry.uvs.push_back(Vector2f((corner[0] + 1.0f) * 0.5f, (corner[1] + 1.0f) * 0.5f));
        }
        // Corner 1 lies along u, corner 3 along v: u x v is the face's normal.
        AddQuad(geometry.indices, first, first + 3, first + 2, first + 1);
    }
    return geometry;
}

PrimitiveGeometry MakeQuadGeometry(float size)
{
    const float h = size * 0.5f;
    PrimitiveGeometry geometry;
    const float corners[4][2] = { { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } };
    for (const auto& corner : corners)
    {
        geometry.positions.push_back(Vector3f(corner[0] * h, corner[1] * h, 0.0f));
        // This must agree with the winding below: from corner 0, corner 3 lies along +y and corner
        // 1 along +x, and y x x = -z.
        geometry.normals.push_back(Vector3f(0.0f, 0.0f, -1.0f));
        geometry.uvs.push_back(Vector2f((corner[0] + 1.0f) * 0.5f, (corner[1] + 1.0f) * 0.5f));
    }
    // Clockwise as seen from -z: up the left edge first.
    AddQuad(geometry.indices, 0, 1, 2, 3);
    return geometry;
}

PrimitiveGeometry MakeSphereGeometry(float radius, int longitudes, int latitudes)
{
    longitudes = std::clamp(longitudes, 3, 254);
    // With a single latitude there would be only the two poles and no ring between them.
    latitudes = std::clamp(latitudes, 2, 254);
    constexpr float kPi = 3.14159265358979f;
    PrimitiveGeometry geometry;
    // The extra column repeats the first one's place with u = 1 instead of 0, so the last strip's
    // texture does not run backwards.
    const int row = longitudes + 1;
    for (int j = 0; j <= latitudes; ++j)
    {
        // From the south pole (y = -radius) up.
        const float theta = kPi * float(j) / float(latitudes);
        for (int i = 0; i <= longitudes; ++i)
        {
            const float phi = 2.0f * kPi * float(i) / float(longitudes);
            // The vector has unit length, so it serves as the normal and, times the radius, as the
            // position. Theta 0 gives (0, -1, 0); halfway up at phi 0 it is (1, 0, 0).
            const Vector3f normal(std::sin(theta) * std::cos(phi), -std::cos(theta), std::sin(theta) * std::sin(phi));
            geometry.positions.push_back(normal * radius);
            geometry.normals.push_back(normal);
            geometry.uvs.push_back(Vector2f(float(i) / float(longitudes), float(j) / float(latitudes)));
        }
    }
    // Along i the point turns towards +z at phi 0, along j it climbs: the front faces the
    // outside.
    for (int j = 0; j < latitudes; ++j)
        for (int i = 0; i < longitudes; ++i)
        {
            const int a = j * row + i;
            // In the lowest row a and b both lie on the south pole, in the highest c and d on the
            // north pole, so one triangle of each quad there collapses.
            AddQuad(geometry.indices, a, a + 1, a + row + 1, a + row);
        }
    return geometry;
}

Mesh* MakePrimitiveMesh(const char* name, const PrimitiveGeometry& geometry)
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetName(name);
    mesh->SetVertices(geometry.positions.data(), geometry.positions.size());
    mesh->SetNormals(geometry.normals.data(), geometry.normals.size());
    // Taking the first element's address needs a non-empty set. The shape functions here always
    // fill uvs but leave uvs2 empty, hence the test before the second set.
    mesh->SetUVs(0, &geometry.uvs[0].x, 2, geometry.uvs.size());
    if (!geometry.uvs2.empty())
        mesh->SetUVs(1, &geometry.uvs2[0].x, 2, geometry.uvs2.size());
    // The flag must match the uint16_t elements of the index list.
    mesh->SetIndices(geometry.indices.data(), uint32_t(geometry.indices.size()), 0, kPrimitiveTriangles, Mesh::kIndices16Bit, 0);
    return mesh;
}
