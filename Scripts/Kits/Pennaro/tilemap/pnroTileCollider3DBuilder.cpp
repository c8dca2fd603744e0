#include "Scripts/Kits/Pennaro/tilemap/pnroTileCollider3DBuilder.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/ScriptArrays.h"
#include "Scripts/Kits/Pennaro/core/pnroUtil.h"
#include "Scripts/Kits/Pennaro/sprites/SpriteColliderCalls.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"
#include "Scripts/Kits/Pennaro/tilemap/TileColliderKernels.h"
#include "Scripts/Kits/Pennaro/tilemap/TileColliderTiles.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileBuildUtil.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileLayer.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileMap.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileMapData.h"

namespace Pennaro
{
using Tarnix::Collector;

namespace TileCollider3DParts
{
// Welding and dropping start from three triangles: two cannot share a face with a neighbour.
constexpr size_t kFewestWeldedIndices = 7;

void AddVertex(pnroTileMap* map, const ColliderTile& tile, TE::Vector3 point, TileChunkFaces& gathered)
{
    gathered.vertices.push_back(pnroTileBuildUtil::ApplyTileFlags(map, tile.flipX, tile.flipY, tile.rotate90, point) + tile.position);
}

// Mirrored shapes are read back to front, which turns every triangle the other way round.
void AddTriangles(const ColliderTile& tile, int32_t base, const int32_t* indices, int32_t count, TileChunkFaces& gathered)
{
    for (int32_t m = 0; m < count; ++m)
    {
        const int32_t k = tile.mirrored ? count - 1 - m : m;
        // Unsigned: a stored index beyond the vertices stays an index the mesh refuses.
        gathered.triangles.push_back(static_cast<int32_t>(static_cast<uint32_t>(indices[k]) + static_cast<uint32_t>(base)));
    }
}

void AddBox(pnroTileMap* map, const ColliderTile& tile, TileChunkFaces& gathered)
{
    Tarnix::ArrayOf<TE::Vector3>* box = tile.entry->colliderVertices;
    // Box data too short to read gives the tile no collider.
    if (LengthOf(box) < 2)
        return;
    const TE::Vector3 centre = (*box)[0], half = (*box)[1];
    const TE::Vector3 lo = centre - half, hi = centre + half;
    const int32_t base = static_cast<int32_t>(gathered.vertices.size());
    for (int32_t corner = 0; corner < 8; ++corner)
        AddVertex(map, tile, TE::Vector3{(corner & 2) ? hi.x : lo.x, (corner & 4) ? hi.y : lo.y, (corner & 1) ? hi.z : lo.z}, gathered);
    AddTriangles(tile, base, TileCollider::kBoxWalls, 24, gathered);
}

void AddMesh(pnroTileMap* map, const ColliderTile& tile, TileChunkFaces& gathered)
{
    pnroSpriteEntry* entry = tile.entry;
    const int32_t base = static_cast<int32_t>(gathered.vertices.size());
    for (int32_t i = 0; i < LengthOf(entry->colliderVertices); ++i)
        AddVertex(map, tile, (*entry->colliderVertices)[i], gathered);
    if (const int32_t count = LengthOf(entry->colliderFrontIndices); count > 0)
        AddTriangles(tile, base, entry->colliderFrontIndices->Data(), count, gathered);
}

template<class T>
Tarnix::ArrayOf<T>* ToArray(const std::vector<T>& values)
{
    auto* array = Tarnix::ArrayOf<T>::New(static_cast<int32_t>(values.size()));
    if (array == nullptr)
        throw std::bad_alloc();
    for (size_t i = 0; i < values.size(); ++i)
        array->Data()[i] = values[i];
    return array;
}

// A chunk holds one kind of collider: the 2-D ones go first.
void DestroyEdgeColliders(pnroTileChunk* chunk)
{
    Tarnix::List<TE::EdgeCollider2D*>* colliders = chunk->edgeColliders;
    Collector::StoreReference(&chunk->edgeColliders, Tarnix::List<TE::EdgeCollider2D*>::New());
    for (int32_t i = 0; colliders != nullptr && i < colliders->Count(); ++i)
        if (IsLive((*colliders)[i]))
            pnroUtil::DestroyImmediate((*colliders)[i]);
}
} // namespace TileCollider3DParts

TileChunkFaces pnroTileCollider3DBuilder::GatherChunkFaces(pnroTileMap* map, pnroTileChunk* chunk, int32_t firstRow)
{
    using namespace TileCollider3DParts;
    TileChunkFaces gathered;
    for (const ColliderTile& tile : ColliderTilesOf(map, chunk, firstRow))
    {
        if (tile.entry->colliderKind == pnroColliderKind::BoxShape)
            AddBox(map, tile, gathered);
        else if (tile.entry->colliderKind == pnroColliderKind::MeshShape)
            AddMesh(map, tile, gathered);
    }
    return gathered;
}

void pnroTileCollider3DBuilder::BuildForChunk(pnroTileMap* map, pnroTileChunk* chunk, int32_t, int32_t firstRow)
{
    using namespace TileCollider3DParts;
    TileChunkFaces gathered = GatherChunkFaces(map, chunk, firstRow);
    if (gathered.triangles.size() >= kFewestWeldedIndices)
    {
        gathered.vertices = TileCollider::WeldVertices(gathered.vertices, gathered.triangles);
        gathered.triangles = TileCollider::DropSharedFaces(gathered.triangles);
    }
    DestroyEdgeColliders(chunk);
    if (!IsLive(map))
        return;
    if (gathered.vertices.empty())
        return chunk->DestroyColliderData(map);

    if (IsLive(chunk->colliderMesh))
    {
        TE::Mesh* old = chunk->colliderMesh;
        Collector::StoreReference(&chunk->colliderMesh, nullptr);
        map->DestroyMesh(old);
    }
    if (!IsLive(chunk->chunkObject))
        RaiseNullReference();
    TE::Component* collider = SolidColliders::GetMesh(chunk->chunkObject);
    if (!IsLive(collider))
        collider = SolidColliders::AddMesh(chunk->chunkObject);
    Collector::StoreReference(&chunk->meshCollider, IsLive(collider) ? collider : nullptr);
    if (!IsLive(map) || chunk->meshCollider == nullptr)
        return;
    TE::Mesh* mesh = pnroUtil::CreateMesh();
    mesh->SetHideFlags(TE::HideFlags::DontSave);
    Collector::StoreReference(&chunk->colliderMesh, mesh);
    mesh->SetVertices(ToArray(gathered.vertices));
    mesh->SetTriangles(ToArray(gathered.triangles));
    mesh->RecalculateBounds();
    SolidColliders::SetMeshShape(chunk->meshCollider, mesh, false);
}

void pnroTileCollider3DBuilder::Build(pnroTileMap* map, bool force)
{
    ForEachColliderChunk(map, force, [map](pnroTileChunk* chunk, pnroTileLayerInfo* setting, int32_t firstColumn, int32_t firstRow) {
        BuildForChunk(map, chunk, firstColumn, firstRow);
        if (!IsLive(map))
            return;
        if (IsLive(chunk->meshCollider))
            SolidColliders::SetMaterial(chunk->meshCollider, setting->physicMaterial);
    });
}

void RegisterTileCollider3DBuilder(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = pnroTileCollider3DBuilder;
    ClassBuilder<Self>(game, "", "pnroTileCollider3DBuilder", RH::kStaticClass)
        .Method("Build", &Self::Build)
        .Method("BuildForChunk", &Self::BuildForChunk);
}
} // namespace Pennaro
