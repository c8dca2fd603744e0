// The static batcher's colliders: a box per boxed entry and the collider shapes of the sprites
// that have one, as one 3-D mesh collider (through the sprite collider calls) or, when any
// drawn entry's sprite lies in 2-D space, as one 2-D edge collider per box and outline.
#include "Scripts/Kits/Pennaro/sprites/pnroStaticSpriteBatcher.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/ScriptArrays.h"
#include "Scripts/Kits/Pennaro/sprites/SpriteColliderCalls.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteMeshBuilder.h"

#include <limits>

namespace Pennaro
{
using Tarnix::Collector;

namespace
{
// Gives the batcher's object the colliders of its drawn entries, reusing what an earlier build
// left there. BuildCollider settles which kind is wanted and sums the sizes, then
// BuildMeshCollider or BuildEdgeColliders walks the same entries and fills exactly that much.
// ShapeOf answers both walks from the entry alone, which keeps count and contents equal. Boxes of
// tiled, sliced and clipped entries come from the bounds that BuildRenderMesh resets and hands to
// the sprite builder, so the render mesh has to be built first.
enum class Shape
{
    None,
    Box,
    Mesh,
};

// What an entry gives the collider, with its box (centre, half size) or its sprite's shape.
struct EntryShape
{
    Shape shape = Shape::None;
    // Set even when shape stays None, because BuildCollider reads the sprite's colliderSpace for
    // entries that give no shape; null for text and empty entries.
    pnroSpriteEntry* sprite = nullptr;
    TE::Vector3 centre{};
    TE::Vector3 halfSize{};
};

// Tiled, sliced and clipped entries give a box only under BoxCollider and never the sprite's own
// shape; plain entries follow the sprite's colliderKind. Whatever matches neither stays None and
// takes no room in either walk.
EntryShape ShapeOf(pnroBatchEntry& entry)
{
    EntryShape result;
    if (entry.kind == pnroBatchKind::Text || entry.kind == pnroBatchKind::Empty)
        return result;
    result.sprite = entry.GetSpriteEntry();
    const bool shaped = entry.kind == pnroBatchKind::Tiled || entry.kind == pnroBatchKind::Sliced || entry.kind == pnroBatchKind::Clipped;
    if (shaped && entry.HasOption(pnroBatchOption::BoxCollider))
    {
        result.shape = Shape::Box;
        result.centre = entry.boundsCentre;
        result.halfSize = entry.boundsHalfSize;
    }
    else if (entry.kind == pnroBatchKind::Plain && result.sprite != nullptr)
    {
        if (result.sprite->colliderKind == pnroColliderKind::BoxShape)
        {
            // For a BoxShape sprite this array holds no corners: element 0 is the centre and
            // element 1 the half size, so (1, 0, 0) and (2, 1, 0) mean a box from x -1 to 3 and y
            // -1 to 1.
            Tarnix::ArrayOf<TE::Vector3>* box = result.sprite->colliderVertices;
            if (box == nullptr)
                RaiseNullReference();
            result.shape = Shape::Box;
            result.centre = (*box)[0];
            result.halfSize = (*box)[1];
        }
        else if (result.sprite->colliderKind == pnroColliderKind::MeshShape)
            result.shape = Shape::Mesh;
    }
    return result;
}

// Multiplied to the left of localToBatch, the scale acts after the entry is placed and so
// stretches its distance from the origin too: with scale.x 2 an entry at x 10 ends at x 20.
TE::Matrix4x4 BatchMatrix(TE::Vector3 scale)
{
    TE::Matrix4x4 batch = TE::Matrix4x4::GetIdentity();
    batch.m00 = scale.x;
    batch.m11 = scale.y;
    batch.m22 = scale.z;
    return batch;
}

template<class T>
int32_t RequiredLength(Tarnix::ArrayOf<T>* array)
{
    if (array == nullptr)
        RaiseNullReference();
    return int32_t(array->GetLength());
}

void DestroyAll(Tarnix::List<TE::EdgeCollider2D*>* colliders, int32_t from = 0)
{
    for (int32_t i = from; i < colliders->Count(); ++i)
        if (IsLive((*colliders)[i]))
            TE::Object::DestroyImmediate((*colliders)[i]);
}
} // namespace

// Leaves the object with its colliders untouched, with none of the batcher's, with edge colliders,
// or with one mesh collider. The kind that is not wanted is destroyed before the wanted one is
// built.
void pnroStaticSpriteBatcher::BuildCollider()
{
    TE::GameObject* object = GetGameObject();
    TE::Component* meshCollider = SolidColliders::GetMesh(object);
    if (IsLive(meshCollider))
    {
        // Another 3-D collider ahead of it belongs to the object: leave every collider alone.
        if (SolidColliders::FirstCollider(object) != meshCollider)
            return;
        if (!HasOption(pnroBatcherOption::GenerateCollider))
        {
            TE::Object::DestroyImmediate(meshCollider);
            meshCollider = nullptr;
        }
    }
    Tarnix::ArrayOf<TE::EdgeCollider2D*>* found = object->GetComponents<TE::EdgeCollider2D>();
    auto* edges = Tarnix::List<TE::EdgeCollider2D*>::New(LengthOf(found));
    for (TE::EdgeCollider2D* edge : *found)
        edges->Add(edge);
    if (!HasOption(pnroBatcherOption::GenerateCollider))
    {
        DestroyAll(edges);
        return;
    }

    int64_t vertexTotal = 0;
    int64_t indexTotal = 0;
    int64_t edgeTotal = 0;
    bool space3D = true;
    // Stops at the first entry without geometry, which relies on the sort having put those last.
    // Both builders repeat this condition; a different one there would overrun or underfill what
    // is counted here.
    for (int32_t i = 0; i < entries->Count() && EntryAt(i).HasGeometry(); ++i)
    {
        const EntryShape shape = ShapeOf(EntryAt(i));
        // Tested apart from the shape: a 2-D sprite that gives no collider still turns the whole
        // batch to edge colliders.
        if (shape.sprite != nullptr && shape.sprite->colliderSpace == pnroColliderSpace::Space2D)
            space3D = false;
        if (shape.shape == Shape::Box)
        {
            // Eight corners, and six faces of two triangles give 6 * 2 * 3 = 36 indices; in 2-D
            // the same box is one closed edge collider.
            vertexTotal += 8;
            indexTotal += 36;
            edgeTotal += 1;
        }
        else if (shape.shape == Shape::Mesh)
        {
            // The space is not settled until the loop ends, so the sizes of both forms are summed,
            // and a mesh-shaped sprite needs its outline arrays even in a 3-D batch.
            vertexTotal += RequiredLength(shape.sprite->colliderVertices);
            indexTotal += RequiredLength(shape.sprite->colliderFrontIndices);
            edgeTotal += int64_t(RequiredLength(shape.sprite->edgeChains)) + RequiredLength(shape.sprite->polygonOutlines);
        }
    }
    constexpr int64_t kMost = std::numeric_limits<int32_t>::max();
    if (vertexTotal > kMost || indexTotal > kMost || edgeTotal > kMost)
    {
        LogError("pnroStaticSpriteBatcher on '" + Utf8(object->GetName()) + "': its entries' colliders do not fit one collider mesh; none is made");
        // Zero totals lead into the branch below that removes the old colliders, so none from an
        // earlier build outlives the error.
        vertexTotal = indexTotal = edgeTotal = 0;
    }

    if ((space3D && indexTotal == 0) || (!space3D && edgeTotal == 0))
    {
        if (IsLive(colliderMesh))
            TE::Object::Destroy(colliderMesh);
        Collector::StoreReference(&colliderMesh, static_cast<TE::Mesh*>(nullptr));
        if (IsLive(meshCollider))
            TE::Object::DestroyImmediate(meshCollider);
        DestroyAll(edges);
        return;
    }
    if (!space3D)
    {
        if (IsLive(colliderMesh))
            TE::Object::Destroy(colliderMesh);
        Collector::StoreReference(&colliderMesh, static_cast<TE::Mesh*>(nullptr));
        if (IsLive(meshCollider))
            TE::Object::DestroyImmediate(meshCollider);
        BuildEdgeColliders(edges, int32_t(edgeTotal));
        return;
    }
    DestroyAll(edges);
    BuildMeshCollider(meshCollider, HasOption(pnroBatcherOption::FlattenDepth), int32_t(vertexTotal), int32_t(indexTotal));
}

void pnroStaticSpriteBatcher::BuildMeshCollider(TE::Component* meshCollider, bool flattenDepth, int32_t vertexCount, int32_t indexCount)
{
    if (!IsLive(meshCollider))
        meshCollider = SolidColliders::AddMesh(GetGameObject());
    // Without 3-D physics there is nothing to give a collider mesh to.
    if (!IsLive(meshCollider))
        return;
    // A mesh kept from an earlier build is cleared first, as its old triangles could point past
    // the end of a shorter vertex array.
    if (!IsLive(colliderMesh))
    {
        TE::Mesh* mesh = TE::Mesh::New();
        mesh->SetHideFlags(TE::HideFlags::DontSave);
        Collector::StoreReference(&colliderMesh, mesh);
    }
    else
        colliderMesh->Clear();
    auto* positions = Tarnix::ArrayOf<TE::Vector3>::New(vertexCount);
    auto* indices = Tarnix::ArrayOf<int32_t>::New(indexCount);
    const TE::Matrix4x4 batch = BatchMatrix(batchScale);
    // vo and io are where the next entry's vertices and indices go; vo is also the base of its
    // indices. After one box they are 8 and 36.
    int32_t vo = 0;
    int32_t io = 0;
    for (int32_t i = 0; i < entries->Count() && EntryAt(i).HasGeometry(); ++i)
    {
        pnroBatchEntry& entry = EntryAt(i);
        const EntryShape shape = ShapeOf(entry);
        TE::Matrix4x4 placement = batch * entry.localToBatch;
        // m23 is the z translation: the entry moves to z 0 but its collider keeps its thickness,
        // unlike the render mesh, whose vertices all get z 0 under this option.
        if (flattenDepth)
            placement.m23 = 0.0f;
        if (shape.shape == Shape::Mesh)
        {
            pnroSpriteMeshBuilder::WriteMeshColliderGeometry(positions, indices, vo, io, vo, shape.sprite, placement, entry.meshScale);
            io += LengthOf(shape.sprite->colliderFrontIndices);
            vo += LengthOf(shape.sprite->colliderVertices);
        }
        else if (shape.shape == Shape::Box)
        {
            pnroSpriteMeshBuilder::WriteBoxColliderGeometry(positions, indices, vo, io, vo, placement, shape.centre, shape.halfSize, entry.meshScale);
            io += 36;
            vo += 8;
        }
    }
    colliderMesh->SetVertices(positions);
    colliderMesh->SetTriangles(indices);
    SolidColliders::SetSharedMesh(meshCollider, colliderMesh);
}

// The first colliderCount existing colliders are reused in place: of five with two needed, numbers
// 2 to 4 are destroyed; of two with five needed, three are added.
void pnroStaticSpriteBatcher::BuildEdgeColliders(Tarnix::List<TE::EdgeCollider2D*>* existing, int32_t colliderCount)
{
    if (existing == nullptr)
        RaiseNullReference();
    DestroyAll(existing, colliderCount);
    Tarnix::List<TE::EdgeCollider2D*>* colliders = existing;
    if (existing->Count() < colliderCount)
    {
        colliders = Tarnix::List<TE::EdgeCollider2D*>::New(colliderCount);
        for (int32_t i = 0; i < existing->Count(); ++i)
            colliders->Add((*existing)[i]);
        while (colliders->Count() < colliderCount)
        {
            TE::EdgeCollider2D* added = GetGameObject()->AddComponent<TE::EdgeCollider2D>();
            if (!IsLive(added))
                RaiseNullReference();
            colliders->Add(added);
        }
    }
    const TE::Matrix4x4 batch = BatchMatrix(batchScale);
    auto* box = Tarnix::ArrayOf<TE::Vector2>::New(5);
    int32_t c = 0;
    for (int32_t i = 0; i < entries->Count() && EntryAt(i).HasGeometry(); ++i)
    {
        pnroBatchEntry& entry = EntryAt(i);
        const EntryShape shape = ShapeOf(entry);
        const TE::Matrix4x4 placement = batch * entry.localToBatch;
        // The point is placed in 3-D and then loses its z, so an entry turned 60 degrees about y
        // shows at half its width.
        auto mapped = [&](float x, float y) {
            const TE::Vector3 p = placement.MultiplyPoint({x, y, 0.0f});
            return TE::Vector2{p.x, p.y};
        };
        if (shape.shape == Shape::Mesh)
        {
            // A chain stays open. A null one was counted too, so it still uses up a collider and
            // leaves it with no points.
            for (pnroColliderOutline* chain : *shape.sprite->edgeChains)
            {
                const int32_t n = chain != nullptr ? LengthOf(chain->outlinePoints) : 0;
                auto* points = Tarnix::ArrayOf<TE::Vector2>::New(n);
                for (int32_t k = 0; k < n; ++k)
                    (*points)[k] = mapped((*chain->outlinePoints)[k].x, (*chain->outlinePoints)[k].y);
                (*colliders)[c++]->SetPoints(points);
            }
            for (pnroColliderOutline* outline : *shape.sprite->polygonOutlines)
            {
                const int32_t n = outline != nullptr ? LengthOf(outline->outlinePoints) : 0;
                // One point more to repeat the first and close the outline: three corners give
                // four points, none give none.
                auto* points = Tarnix::ArrayOf<TE::Vector2>::New(n > 0 ? n + 1 : 0);
                for (int32_t k = 0; k < n; ++k)
                    (*points)[k] = mapped((*outline->outlinePoints)[k].x, (*outline->outlinePoints)[k].y);
                if (n > 0)
                    (*points)[n] = (*points)[0];
                (*colliders)[c++]->SetPoints(points);
            }
        }
        else if (shape.shape == Shape::Box)
        {
            const TE::Vector3 lo = shape.centre - shape.halfSize;
            const TE::Vector3 hi = shape.centre + shape.halfSize;
            (*box)[0] = mapped(lo.x, lo.y);
            (*box)[1] = mapped(hi.x, lo.y);
            (*box)[2] = mapped(hi.x, hi.y);
            (*box)[3] = mapped(lo.x, hi.y);
            (*box)[4] = mapped(lo.x, lo.y);
            (*colliders)[c++]->SetPoints(box);
        }
    }
}
} // namespace Pennaro
