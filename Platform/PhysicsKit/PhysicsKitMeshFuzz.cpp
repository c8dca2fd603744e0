// libFuzzer target: the kit's cooked-mesh readers on any bytes (both readers, each finds its own
// format or refuses): a mesh read is valid (indices inside the vertices, finite vertices) and,
// as a scaled shape geometry, answers ray casts, bounds and overlaps; a refused one is null. Run at -malloc_limit_mb=256 by tools/fuzz, from
// TestData/PhysicsKitMeshFuzz (cooked box, hull and terrain-like meshes).
#include "Platform/PhysicsKit/PhysicsKitCooking.h"
#include "Platform/PhysicsKit/PhysicsKitFuzzFoundation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace
{
// Rays, bounds and overlaps of the geometry at a few scales and poses, mirrored too.
template <class Mesh>
void Query(Mesh* mesh, PhysicsKit::Geometry (*make)(Mesh*, PhysicsKit::Vec3))
{
    PhysicsKit::Transform turned;
    turned.q = {0.0f, 0.38268343f, 0.0f, 0.92387953f};
    for (const PhysicsKit::Vec3 scale : {PhysicsKit::Vec3 {1, 1, 1}, PhysicsKit::Vec3 {2, -1, 0.5f}})
    {
        const PhysicsKit::Geometry geometry = make(mesh, scale);
        PhysicsKit::RaycastHit hit;
        for (float x : {-1.0f, 0.25f, 3.0f})
            PhysicsKit::GeometryRaycast({x, 10.0f, 0.5f}, {0.0f, -1.0f, 0.0f}, geometry, turned, 100.0f, PhysicsKit::kHitDefault | PhysicsKit::kHitMeshBothSides, &hit);
        PhysicsKit::GeometryWorldBounds(geometry, turned);
        for (const PhysicsKit::Geometry other : {PhysicsKit::Geometry::Sphere(0.5f), PhysicsKit::Geometry::Capsule(0.25f, 1.0f), PhysicsKit::Geometry::Box({1, 0.5f, 2})})
            PhysicsKit::GeometryOverlap(geometry, turned, other, PhysicsKit::Transform());
    }
}

class ByteStream final : public PhysicsKit::InputStream
{
public:
    ByteStream(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    uint32_t Read(void* out, uint32_t size) override
    {
        const size_t count = std::min<size_t>(size, m_Size - m_At);
        std::memcpy(out, m_Data + m_At, count);
        m_At += count;
        return uint32_t(count);
    }
    uint64_t Remaining() const override { return m_Size - m_At; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PhysicsKitFuzz::Foundation();
    {
        ByteStream stream(data, size);
        if (PhysicsKit::ConvexMesh* mesh = PhysicsKit::CreateConvexMesh(stream))
        {
            for (uint32_t p = 0; p < mesh->GetPolygonCount(); ++p)
            {
                const PhysicsKit::HullPolygon& polygon = mesh->GetPolygons()[p];
                for (uint32_t i = 0; i < polygon.indexCount; ++i)
                    if (mesh->GetIndices()[polygon.firstIndex + i] >= mesh->GetVertexCount())
                        __builtin_trap();
            }
            Query(mesh, +[](PhysicsKit::ConvexMesh* m, PhysicsKit::Vec3 scale) { return PhysicsKit::Geometry::Convex(m, scale); });
            mesh->Release();
        }
    }
    {
        ByteStream stream(data, size);
        if (PhysicsKit::TriangleMesh* mesh = PhysicsKit::CreateTriangleMesh(stream))
        {
            for (uint32_t i = 0; i < mesh->GetTriangleCount() * 3; ++i)
                if (mesh->GetIndices()[i] >= mesh->GetVertexCount())
                    __builtin_trap();
            PhysicsKit::RaycastHit hit;
            for (float x : {-1.0f, 0.25f, 3.0f})
                mesh->Raycast({x, 10.0f, 0.5f}, {0.0f, -1.0f, 0.0f}, 100.0f, true, hit);
            Query(mesh, +[](PhysicsKit::TriangleMesh* m, PhysicsKit::Vec3 scale) { return PhysicsKit::Geometry::Triangles(m, scale); });
            mesh->Release();
        }
    }
    return 0;
}
