#pragma once
// The primitive shapes scenes are built from: a tessellated plane, a cube and a UV sphere, as
// plain geometry (positions, normals, first UV set, 16-bit triangle lists with front faces
// turning clockwise as seen from outside) and as meshes of it. Probes that compute what a
// shape shows use the same geometry. Main thread.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <vector>

class Mesh;

struct PrimitiveGeometry
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uvs;
    // The second UV set (lightmap UVs); empty for none.
    std::vector<Vector2f> uvs2;
    std::vector<uint16_t> indices;
};

// A size x size square in the xz plane facing +y, centred at the origin, of divisions x divisions
// quads (1..255).
PrimitiveGeometry MakePlaneGeometry(float size, int divisions);
// A cube of edge size centred at the origin: four vertices a face, each face its own normal.
PrimitiveGeometry MakeCubeGeometry(float size);
// A size x size square in the xy plane facing -z, centred at the origin, its texture's u along x
// and v along y: four vertices, two triangles.
PrimitiveGeometry MakeQuadGeometry(float size);
// A sphere of radius centred at the origin: longitudes (3..254) around y and latitudes (2..254)
// from pole to pole, the seam vertices doubled for the UVs.
PrimitiveGeometry MakeSphereGeometry(float radius, int longitudes, int latitudes);

// A readable mesh of the geometry named name (bounds computed from its positions); the caller
// owns it.
Mesh* MakePrimitiveMesh(const char* name, const PrimitiveGeometry& geometry);
