/*
 * Builds the light volume meshes as lists of triangles and adds them, with a cube and a quad, to a
 * serialized file under fixed identifiers. The sphere shapes start from one icosahedron on the
 * unit sphere, are scaled until their nearest face plane is at 1, and then pass through Flat,
 * which settles winding and normals. The steps before Flat may therefore list a face's corners in
 * either order. Scaling has to come before Flat, which copies the corners into the finished
 * geometry.
 */
#include "Tools/DataBuilder/LightShapeMeshes.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
    typedef std::array<Vector3f, 3> Triangle;

    // The vector must not be zero, since its length is the divisor.
    Vector3f Normalized(const Vector3f& v) { return v * (1.0f / std::sqrt(Dot(v, v))); }

    // Each face turned to face away from inside, then emitted with its own normal.
    PrimitiveGeometry Flat(std::vector<Triangle> faces, const Vector3f& inside)
    {
        // Corners are not shared between faces, because each face needs its own normal: 80 faces
        // give 240 vertices. Indices are 16-bit, so a shape may have at most 65536 vertices. The
        // faces come by value, so the swaps below leave the caller's list alone.
        PrimitiveGeometry geometry;
        for (Triangle& face : faces)
        {
            Vector3f normal = Cross(face[1] - face[0], face[2] - face[0]);
            // A negative product means the normal points towards the inside. The pyramid side
            // (0,0,0), (-1,-1,1), (1,-1,1) has the cross product (0,2,2); against (0,0,-0.75) that
            // gives -1.5, so two corners swap and the normal becomes (0,-2,-2). Both must change
            // together, or winding and normal would disagree.
            if (Dot(normal, face[0] - inside) < 0.0f)
            {
                std::swap(face[1], face[2]);
                normal = normal * -1.0f;
            }
            normal = Normalized(normal);
            for (const Vector3f& corner : face)
            {
                geometry.indices.push_back(uint16_t(geometry.positions.size()));
                geometry.positions.push_back(corner);
                geometry.normals.push_back(normal);
                geometry.uvs.push_back(Vector2f(0.0f, 0.0f));
            }
        }
        return geometry;
    }

    // Scaled about the centre so that the nearest face plane is at 1.
    void ScaleToUnitInradius(std::vector<Triangle>& faces)
    {
        float nearest = std::numeric_limits<float>::infinity();
        for (const Triangle& face : faces)
        {
            const Vector3f normal = Normalized(Cross(face[1] - face[0], face[2] - face[0]));
            // Any corner gives the same distance to its face's plane. The absolute value is needed
            // because the winding is not settled yet. The shape must be centred on the origin.
            nearest = std::min(nearest, std::fabs(Dot(normal, face[0])));
        }
        for (Triangle& face : faces)
            for (Vector3f& corner : face)
                corner = corner * (1.0f / nearest);
    }

    // The 20 faces on the unit sphere: the triples of the 12 corners (0, ±1, ±φ) in cyclic
    // order whose edges are all of the shortest length.
    std::vector<Triangle> IcosahedronFaces()
    {
        const float phi = (1.0f + std::sqrt(5.0f)) * 0.5f;
        std::vector<Vector3f> corners;
        for (float a : { -1.0f, 1.0f })
            for (float b : { -phi, phi })
            {
                corners.push_back(Vector3f(0.0f, a, b));
                corners.push_back(Vector3f(a, b, 0.0f));
                corners.push_back(Vector3f(b, 0.0f, a));
            }
        // Tested before the corners are normalized, where the shortest edge is 2 long, as from
        // (0,-1,φ) to (0,1,φ), so 4 squared. The next squared distance is about 10.5, so the
        // tolerance cannot let a longer one in.
        const auto edge = [](const Vector3f& p, const Vector3f& q) { return std::fabs(Dot(p - q, p - q) - 4.0f) < 1e-3f; };
        std::vector<Triangle> faces;
        // With i < j < k each triple is met once, so no face appears twice.
        for (size_t i = 0; i < corners.size(); ++i)
            for (size_t j = i + 1; j < corners.size(); ++j)
                for (size_t k = j + 1; k < corners.size(); ++k)
                    if (edge(corners[i], corners[j]) && edge(corners[j], corners[k]) && edge(corners[i], corners[k]))
                        faces.push_back(Triangle{ Normalized(corners[i]), Normalized(corners[j]), Normalized(corners[k]) });
        return faces;
    }

    constexpr int64_t kCubeLocalIdentifier = 10202;
    constexpr int64_t kQuadLocalIdentifier = 10210;
    constexpr int64_t kIcosphereLocalIdentifier = 10211;
    constexpr int64_t kIcosahedronLocalIdentifier = 10212;
    constexpr int64_t kPyramidLocalIdentifier = 10213;

    // Succeeds only if the writer gives the mesh exactly the requested identifier. The mesh is
    // destroyed whether or not it was added, so nothing may use it after this returns.
    bool AddMeshAt(SerializedFileWriter& writer, const char* name, const PrimitiveGeometry& geometry, int64_t localIdentifier)
    {
        Mesh* mesh = MakePrimitiveMesh(name, geometry);
        const bool added = writer.SetNextLocalIdentifier(localIdentifier) && writer.AddObject(*mesh) == localIdentifier;
        Object::DestroyObject(mesh);
        return added;
    }
}

PrimitiveGeometry MakeIcosahedronGeometry()
{
    std::vector<Triangle> faces = IcosahedronFaces();
    ScaleToUnitInradius(faces);
    return Flat(faces, Vector3f(0.0f, 0.0f, 0.0f));
}

PrimitiveGeometry MakeIcosphereGeometry()
{
    std::vector<Triangle> faces;
    for (const Triangle& face : IcosahedronFaces())
    {
        // Faces that share an edge compute the same pushed-out midpoint for it, so the split
        // leaves no gaps.
        const Vector3f ab = Normalized(face[0] + face[1]), bc = Normalized(face[1] + face[2]), ca = Normalized(face[2] + face[0]);
        faces.push_back(Triangle{ face[0], ab, ca });
        faces.push_back(Triangle{ ab, face[1], bc });
        faces.push_back(Triangle{ ca, bc, face[2] });
        faces.push_back(Triangle{ ab, bc, ca });
    }
    // The middle triangle of each four is larger than its neighbours and its plane lies nearer the
    // centre, so only some planes end up at exactly 1.
    ScaleToUnitInradius(faces);
    return Flat(faces, Vector3f(0.0f, 0.0f, 0.0f));
}

PrimitiveGeometry MakePyramidGeometry()
{
    const Vector3f apex(0.0f, 0.0f, 0.0f);
    // The corners go round the square, so neighbours in the array form its edges and the base can
    // be split along the 0-2 diagonal.
    const Vector3f base[4] = { Vector3f(-1.0f, -1.0f, 1.0f), Vector3f(1.0f, -1.0f, 1.0f), Vector3f(1.0f, 1.0f, 1.0f), Vector3f(-1.0f, 1.0f, 1.0f) };
    std::vector<Triangle> faces;
    // All four sides pass through the apex. Were the apex given to Flat as the inside point, its
    // test would be 0 for each of them and no side would be turned.
    for (int i = 0; i < 4; ++i)
        faces.push_back(Triangle{ apex, base[i], base[(i + 1) % 4] });
    faces.push_back(Triangle{ base[0], base[1], base[2] });
    faces.push_back(Triangle{ base[0], base[2], base[3] });
    // Inside: the solid's centroid, off the apex the sides meet at.
    return Flat(faces, Vector3f(0.0f, 0.0f, 0.75f));
}

bool AddLightShapeMeshes(SerializedFileWriter& writer)
{
    // Stops at the first refusal; meshes added before it stay in the writer.
    return AddMeshAt(writer, "Cube", MakeCubeGeometry(1.0f), kCubeLocalIdentifier) && AddMeshAt(writer, "Quad", MakeQuadGeometry(1.0f), kQuadLocalIdentifier) &&
           AddMeshAt(writer, "icosphere", MakeIcosphereGeometry(), kIcosphereLocalIdentifier) &&
           AddMeshAt(writer, "icosahedron", MakeIcosahedronGeometry(), kIcosahedronLocalIdentifier) &&
           AddMeshAt(writer, "pyramid", MakePyramidGeometry(), kPyramidLocalIdentifier);
}
