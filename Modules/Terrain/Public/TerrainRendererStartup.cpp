/*
 * Sets up what terrain drawing needs before the first terrain exists, in two stages. While the
 * file's statics are constructed, property names are interned and profiler markers are built, and
 * two registration objects receive a make and a free callback each. The pools themselves appear
 * when the make callbacks run, and the getters hand out whatever the two pool pointers hold at
 * that moment.
 */
#include "Modules/Terrain/Public/TerrainRendererStartup.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
constexpr uint16_t kMarkerCategory = 0;
constexpr uint16_t kMarkerFlags = 8;
// The node renderers' pool is sized in bytes, the batched one in records.
constexpr int kNodeRendererBubble = 3600;
// 50 records of 352 bytes ask for 17,600 bytes; the pool rounds that up to five 4096-byte pages,
// 20,480 bytes, which hold 58 records.
constexpr int kBatchedNodeRenderersPerBubble = 50;

// Turns interning into a constructor, so that a plain constant array of names registers all its
// elements during static initialisation.
struct InternedName
{
    explicit InternedName(const char* name) { id.Init(name); }
    FastPropertyName id;
};

// The node renderers'.
const InternedName s_NodeRendererNames[] = {
    InternedName("_Cutoff"), InternedName("_TerrainNormalmapGenSize"), InternedName("_TerrainTilesScaleOffsets"),
    InternedName("_SpecColor"), InternedName("_Shininess"), InternedName("_TerrainHeightmapTexture"),
    InternedName("_TerrainNormalmapTexture"), InternedName("_MainTex"), InternedName("_Wind"),
    InternedName("_WindQuality"), InternedName("_WindEnabled"), InternedName("_GlobalWindTime"),
};
// The name string is the key by which ProfilerManager::GetMarker finds a marker, so it must stay
// distinct from the other markers' names.
const ProfilerMarker s_UpdateBillboardTextureMarker(kMarkerCategory, "Terrain.UpdateTreeBillboardTexture", kMarkerFlags);
const ProfilerMarker s_NodeRenderMarker(kMarkerCategory, "QuadTreeNode.Render", kMarkerFlags);
const ProfilerMarker s_UpdateMaterialsMarker(kMarkerCategory, "Terrain.UpdateMaterials", kMarkerFlags);

// The batched node renderers'.
const InternedName s_BatchedNodeRendererNames[] = {
    InternedName("_TerrainPatchInstanceData"), InternedName("_TerrainHeightmapRecipSize"), InternedName("_TerrainHeightmapScale"),
};
const ProfilerMarker s_BatchNodeRenderMarker(kMarkerCategory, "QuadTreeBatchNode.Render", kMarkerFlags);
const ProfilerMarker s_GenerateBasemapMarker(kMarkerCategory, "Terrain.GenerateBasemap", kMarkerFlags);

// The tree billboards'.
const InternedName s_BillboardNames[] = {
    InternedName("_TerrainTreeLightDirections"), InternedName("_TerrainTreeLightColors"), InternedName("_TreeBillboardCameraRight"),
    InternedName("_TreeBillboardCameraUp"), InternedName("_TreeBillboardCameraFront"), InternedName("_TreeBillboardCameraPos"),
    InternedName("_TreeBillboardDistances"),
};
const ProfilerMarker s_UpdateBillboardTexture2Marker(kMarkerCategory, "Terrain.UpdateTreeBillboardTexture2", kMarkerFlags);

MemoryPool* s_NodeRendererPool = nullptr;
MemoryPool* s_BatchedNodeRendererPool = nullptr;

// The bubble is a size in bytes, not a record count: 3600 for 296-byte records becomes one
// 4096-byte page holding 13.
MemoryPool* NewPool(const char* name, int recordSize, int bubble)
{
    return TRELM_NEW(MemoryPool, kMemTerrain)(kMemTerrain, false, name, recordSize, bubble);
}

// Takes the pointer by reference so that the file's own variable is cleared and the getter stops
// returning the freed pool.
void FreePool(MemoryPool*& pool)
{
    TRELM_DELETE(pool, kMemTerrain);
    pool = nullptr;
}

// The callbacks capture nothing and work on the file's pool pointers; their void* argument is
// unused.
RegisterRuntimeInitializeAndCleanup s_NodeRendererNode(
    [](void*) { s_NodeRendererPool = NewPool("QuadTreeNodeRenderer", kQuadTreeNodeRendererRecordSize, kNodeRendererBubble); },
    [](void*) { FreePool(s_NodeRendererPool); });
RegisterRuntimeInitializeAndCleanup s_BatchedNodeRendererNode(
    [](void*) {
        s_BatchedNodeRendererPool = NewPool("QuadTreeBatchedNodeRenderer", kQuadTreeBatchedNodeRendererRecordSize,
                                            kBatchedNodeRenderersPerBubble * kQuadTreeBatchedNodeRendererRecordSize);
    },
    [](void*) { FreePool(s_BatchedNodeRendererPool); });
} // namespace

MemoryPool* GetQuadTreeNodeRendererPool()
{
    return s_NodeRendererPool;
}

MemoryPool* GetQuadTreeBatchedNodeRendererPool()
{
    return s_BatchedNodeRendererPool;
}
