#include "Scripts/Kits/Pennaro/tilemap/pnroTileCollider2DBuilder.h"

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
using EdgeColliderList = Tarnix::List<TE::EdgeCollider2D*>;

namespace TileCollider2DParts
{
// Gathering runs the weld and drop steps only from three edges on: fewer cannot share a side
// with a neighbour.
constexpr size_t kFewestWeldedIndices = 5;

void AddPoint(pnroTileMap* map, const ColliderTile& tile, TE::Vector2 point, TileChunkEdges& gathered)
{
    const TE::Vector2 turned = pnroTileBuildUtil::ApplyTileFlags(map, tile.flipX, tile.flipY, tile.rotate90, point);
    gathered.points.push_back(TE::Vector2{turned.x + tile.position.x, turned.y + tile.position.y});
}

void AddBox(pnroTileMap* map, const ColliderTile& tile, TileChunkEdges& gathered)
{
    Tarnix::ArrayOf<TE::Vector3>* box = tile.entry->colliderVertices;
    // Box data too short to read gives the tile no collider.
    if (LengthOf(box) < 2)
        return;
    const TE::Vector3 centre = (*box)[0], half = (*box)[1];
    const TE::Vector2 lo{centre.x - half.x, centre.y - half.y}, hi{centre.x + half.x, centre.y + half.y};
    const int32_t base = static_cast<int32_t>(gathered.points.size());
    for (TE::Vector2 corner : {lo, TE::Vector2{hi.x, lo.y}, hi, TE::Vector2{lo.x, hi.y}})
        AddPoint(map, tile, corner, gathered);
    const int32_t* sides = tile.mirrored ? TileCollider::kMirroredBoxSides : TileCollider::kBoxSides;
    for (int32_t k = 0; k < 8; ++k)
        gathered.edges.push_back(base + sides[k]);
}

// An open chain's edges run point to point; a closed outline's come back to its first point.
// Mirrored, both run backwards.
void AddOutline(pnroTileMap* map, const ColliderTile& tile, pnroColliderOutline* outline, bool closed, TileChunkEdges& gathered)
{
    if (outline == nullptr)
        return;
    Tarnix::ArrayOf<TE::Vector2>* points = outline->outlinePoints;
    const int32_t m = LengthOf(points);
    const int32_t b = static_cast<int32_t>(gathered.points.size());
    for (int32_t k = 0; k < m; ++k)
        AddPoint(map, tile, (*points)[k], gathered);
    auto edge = [&](int32_t from, int32_t to) {
        gathered.edges.push_back(b + from);
        gathered.edges.push_back(b + to);
    };
    if (!closed)
    {
        for (int32_t k = 0; k + 1 < m; ++k)
            tile.mirrored ? edge(m - 1 - k, m - 2 - k) : edge(k, k + 1);
        return;
    }
    for (int32_t k = 0; k < m; ++k)
        tile.mirrored ? edge((m - k) % m, m - k - 1) : edge(k, (k + 1) % m);
}

void AddShapes(pnroTileMap* map, const ColliderTile& tile, TileChunkEdges& gathered)
{
    pnroSpriteEntry* entry = tile.entry;
    if (entry->colliderKind == pnroColliderKind::BoxShape)
        return AddBox(map, tile, gathered);
    if (entry->colliderKind != pnroColliderKind::MeshShape)
        return;
    for (int32_t i = 0; i < LengthOf(entry->edgeChains); ++i)
        AddOutline(map, tile, (*entry->edgeChains)[i], false, gathered);
    for (int32_t i = 0; i < LengthOf(entry->polygonOutlines); ++i)
        AddOutline(map, tile, (*entry->polygonOutlines)[i], true, gathered);
}

Tarnix::ArrayOf<TE::Vector2>* ToArray(const std::vector<TE::Vector2>& points)
{
    auto* array = Tarnix::ArrayOf<TE::Vector2>::New(static_cast<int32_t>(points.size()));
    if (array == nullptr)
        throw std::bad_alloc();
    for (size_t i = 0; i < points.size(); ++i)
        array->Data()[i] = points[i];
    return array;
}

// Colliders are taken out of the list before they go: destroying reaches the engine, and the
// list must not hold them meanwhile.
void DestroyFrom(pnroTileChunk* chunk, int32_t keep)
{
    EdgeColliderList* colliders = chunk->edgeColliders;
    if (colliders == nullptr)
        return;
    std::vector<TE::EdgeCollider2D*> surplus;
    while (colliders->Count() > keep)
    {
        surplus.push_back((*colliders)[colliders->Count() - 1]);
        colliders->RemoveAt(colliders->Count() - 1);
    }
    for (TE::EdgeCollider2D* collider : surplus)
        if (IsLive(collider))
            pnroUtil::DestroyImmediate(collider);
}

// The 3-D collider and the mesh the kit made for it: a chunk holds one kind of collider.
void DestroySolidCollider(pnroTileMap* map, pnroTileChunk* chunk)
{
    TE::Component* collider = chunk->meshCollider;
    TE::Mesh* mesh = chunk->colliderMesh;
    Collector::StoreReference(&chunk->meshCollider, nullptr);
    Collector::StoreReference(&chunk->colliderMesh, nullptr);
    if (IsLive(collider))
        pnroUtil::DestroyImmediate(collider);
    if (IsLive(mesh) && IsLive(map))
        map->DestroyMesh(mesh);
}
} // namespace TileCollider2DParts

TileChunkEdges pnroTileCollider2DBuilder::GatherChunkEdges(pnroTileMap* map, pnroTileChunk* chunk, int32_t firstRow)
{
    TileChunkEdges gathered;
    for (const ColliderTile& tile : ColliderTilesOf(map, chunk, firstRow))
        TileCollider2DParts::AddShapes(map, tile, gathered);
    return gathered;
}

void pnroTileCollider2DBuilder::BuildForChunk(pnroTileMap* map, pnroTileChunk* chunk, int32_t, int32_t firstRow)
{
    using namespace TileCollider2DParts;
    TileChunkEdges gathered = GatherChunkEdges(map, chunk, firstRow);
    if (gathered.edges.size() >= kFewestWeldedIndices)
    {
        gathered.points = TileCollider::WeldVertices(gathered.points, gathered.edges);
        gathered.edges = TileCollider::DropSharedEdges(gathered.edges);
    }
    const std::vector<std::vector<TE::Vector2>> paths = TileCollider::ChainEdges(gathered.points, gathered.edges);

    DestroySolidCollider(map, chunk);
    if (!IsLive(map))
        return;
    if (chunk->edgeColliders == nullptr)
        Collector::StoreReference(&chunk->edgeColliders, EdgeColliderList::New());
    const int32_t count = static_cast<int32_t>(paths.size());
    DestroyFrom(chunk, count);
    if (!IsLive(map) || count == 0)
        return;
    EdgeColliderList* colliders = chunk->edgeColliders;
    for (int32_t i = 0; i < count; ++i)
    {
        if (i < colliders->Count() && IsLive((*colliders)[i]))
            continue;
        TE::EdgeCollider2D* made = pnroUtil::AddComponent<TE::EdgeCollider2D>(chunk->chunkObject);
        if (i < colliders->Count())
            Collector::StoreReference(&(*colliders)[i], made);
        else
            colliders->Add(made);
    }
    for (int32_t i = 0; i < count; ++i)
        if (TE::EdgeCollider2D* collider = (*colliders)[i]; IsLive(collider))
            collider->SetPoints(ToArray(paths[size_t(i)]));
}

void pnroTileCollider2DBuilder::Build(pnroTileMap* map, bool force)
{
    ForEachColliderChunk(map, force, [map](pnroTileChunk* chunk, pnroTileLayerInfo* setting, int32_t firstColumn, int32_t firstRow) {
        BuildForChunk(map, chunk, firstColumn, firstRow);
        if (!IsLive(map))
            return;
        EdgeColliderList* colliders = chunk->edgeColliders;
        for (int32_t k = 0; colliders != nullptr && k < colliders->Count(); ++k)
            if (TE::EdgeCollider2D* collider = (*colliders)[k]; IsLive(collider))
                collider->SetSharedMaterial(setting->physicsMaterial2D);
    });
}

void RegisterTileCollider2DBuilder(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = pnroTileCollider2DBuilder;
    ClassBuilder<Self>(game, "", "pnroTileCollider2DBuilder", RH::kStaticClass)
        .Method("Build", &Self::Build)
        .Method("BuildForChunk", &Self::BuildForChunk);
}
} // namespace Pennaro
