// libFuzzer target: cooked-mesh bytes through the engine's memory stream into the kit's readers
// (both: each finds its own format or refuses). A mesh read holds only what the bytes held: its
// indices inside its vertices; a refusal is null. The stream never reads past the bytes it
// wraps. Run at -malloc_limit_mb=256 by tools/fuzz, from TestData/CookedMeshStreamFuzz (cooked
// box, hull and terrain-like meshes).
#include "Modules/Physics/MemoryStream.h"
#include "Platform/PhysicsKit/PhysicsKitCooking.h"
#include "Platform/PhysicsKit/PhysicsKitFuzzFoundation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PhysicsKitFuzz::Foundation();
    {
        MemoryStream stream(data, size, kMemTempAlloc);
        if (PhysicsKit::ConvexMesh* hull = PhysicsKit::CreateConvexMesh(stream))
        {
            for (uint32_t p = 0; p < hull->GetPolygonCount(); ++p)
                for (uint32_t i = 0; i < hull->GetPolygons()[p].indexCount; ++i)
                    if (hull->GetIndices()[hull->GetPolygons()[p].firstIndex + i] >= hull->GetVertexCount())
                        __builtin_trap();
            hull->Release();
        }
        if (stream.Remaining() > size)
            __builtin_trap();
    }
    MemoryStream stream(data, size, kMemTempAlloc);
    if (PhysicsKit::TriangleMesh* mesh = PhysicsKit::CreateTriangleMesh(stream))
    {
        for (uint32_t i = 0; i < 3 * mesh->GetTriangleCount(); ++i)
            if (mesh->GetIndices()[i] >= mesh->GetVertexCount())
                __builtin_trap();
        mesh->Release();
    }
    return 0;
}
