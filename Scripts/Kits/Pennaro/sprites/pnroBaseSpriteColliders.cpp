// The base sprite's colliders: the ones an entry asks for made, then fitted to the entry and
// meshScale; 2-D outlines reuse the colliders already on the object and park the surplus.
#include "Scripts/Kits/Pennaro/sprites/pnroBaseSprite.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/ScriptArrays.h"
#include "Scripts/Kits/Pennaro/core/pnroUtil.h"
#include "Scripts/Kits/Pennaro/sprites/SpriteColliderCalls.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"

#include <cmath>

namespace Pennaro
{
using Tarnix::Collector;

namespace SpriteColliderSetUp
{
// Drops the signs of all three components. Box sizes pass through it because a negative meshScale
// mirrors the sprite and would otherwise give a negative extent: a full width of 1 under scale -2
// is -2 before this and 2 after it.
TE::Vector3 Abs(TE::Vector3 v)
{
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// A box needs its centre and half size; an entry without them is refused with one error.
bool HasBoxData(pnroSpriteEntry& entry)
{
    // Vertex 0 is read as the centre and vertex 1 as the half size, so two are the least a box can
    // use; further ones are ignored.
    if (LengthOf(entry.colliderVertices) >= 2)
        return true;
    LogError("sprite entry '" + Utf8(entry.spriteName) + "': its box collider needs a centre and a half size (" +
             std::to_string(LengthOf(entry.colliderVertices)) + " collider vertices); the colliders are left as they are");
    return false;
}

// Disables without removing, so the list keeps its colliders and FitOutlines can enable them
// again. A null list and dead entries are skipped.
template<class C>
void DisableAll(Tarnix::List<C*>* colliders)
{
    for (int32_t i = 0; colliders != nullptr && i < colliders->Count(); ++i)
    {
        C* collider = (*colliders)[i];
        if (IsLive(collider) && collider->GetEnabled())
            collider->SetEnabled(false);
    }
}

// AddComponent answers null where the object refuses the component.
template<class C>
C* AddRequired(TE::GameObject* object)
{
    C* added = object->AddComponent<C>();
    // Raised here so that a null never gets into a list or field that later steps dereference
    // without a check.
    if (!IsLive(added))
        RaiseNullReference();
    return added;
}

// Takes the field itself by reference, so a list made here stays with the sprite for the next
// call. Callers get a list that is never null.
template<class C>
Tarnix::List<C*>* EnsureList(Tarnix::List<C*>*& list)
{
    if (list == nullptr)
        Collector::StoreReference(&list, Tarnix::List<C*>::New(1));
    return list;
}

// One collider per outline, reused or added; the surplus disabled and kept.
template<class C>
void FitOutlines(TE::GameObject* object, Tarnix::List<C*>* colliders, Tarnix::ArrayOf<pnroColliderOutline*>* outlines, TE::Vector3 scale)
{
    const int32_t count = LengthOf(outlines);
    // Dead slots are refilled over the whole list, surplus included, before anything else, because
    // the loops below call into each collider without testing it.
    for (int32_t i = 0; i < colliders->Count(); ++i)
        if (!IsLive((*colliders)[i]))
        {
            C* added = AddRequired<C>(object);
            Collector::StoreReference(&(*colliders)[i], added);
        }
    // The list only grows. With 1 collider and 3 outlines, 2 are added; with 3 colliders and 1
    // outline, nothing is added and the last loop disables slots 1 and 2.
    while (colliders->Count() < count)
        colliders->Add(AddRequired<C>(object));
    // Only x and y count, since outline points have no z; a scale of (1, 1, 5) is still unscaled
    // here.
    const bool unscaled = scale.x == 1.0f && scale.y == 1.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        C* collider = (*colliders)[i];
        if (!collider->GetEnabled())
            collider->SetEnabled(true);
        // Collider i always belongs to outline i. A null outline keeps its slot and passes null
        // points on.
        pnroColliderOutline* outline = (*outlines)[i];
        Tarnix::ArrayOf<TE::Vector2>* points = outline != nullptr ? outline->outlinePoints : nullptr;
        if (!unscaled && points != nullptr)
        {
            // Scaling goes into a new array because writing into the entry's own points would
            // change the entry and multiply the scale again at each refresh. The point (2, 1)
            // under scale (1.5, -1) becomes (3, -1).
            auto* scaled = Tarnix::ArrayOf<TE::Vector2>::New(int32_t(points->GetLength()));
            for (int32_t p = 0; p < int32_t(points->GetLength()); ++p)
                (*scaled)[p] = {(*points)[p].x * scale.x, (*points)[p].y * scale.y};
            points = scaled;
        }
        collider->SetPoints(points);
    }
    for (int32_t i = count; i < colliders->Count(); ++i)
        if ((*colliders)[i]->GetEnabled())
            (*colliders)[i]->SetEnabled(false);
}
} // namespace SpriteColliderSetUp

namespace CS = SpriteColliderSetUp;

// Decides which components must exist and leaves their fitting to RefreshCollider. The 2-D case
// needs no step of its own here, as RefreshFlatColliders finds or adds what it lacks.
void pnroBaseSprite::SetUpCollider()
{
    pnroSpriteEntry& entry = *CurrentEntry();
    if (entry.colliderKind == pnroColliderKind::KeepExisting)
        return;
    if (entry.colliderSpace == pnroColliderSpace::Space2D)
    {
        RefreshCollider();
        return;
    }
    if (entry.colliderSpace != pnroColliderSpace::Space3D)
        return;
    TE::GameObject* object = GetGameObject();
    // Colliders already on the object are adopted first, so the tests below see what is really
    // there and no second one of the same kind is added.
    if (SolidColliders::HasAny(object))
    {
        Collector::StoreReference(&solidBoxCollider, SolidColliders::GetBox(object));
        Collector::StoreReference(&solidMeshCollider, SolidColliders::GetMesh(object));
    }
    // A live mesh collider blocks this branch. RequiresBoxCollider can bring an entry here whose
    // kind is NoCollider; its box is then added and parked far away by RefreshSolidBox.
    if ((RequiresBoxCollider() || entry.colliderKind == pnroColliderKind::BoxShape) && !IsLive(solidMeshCollider))
    {
        // Tested before AddBox, so a refused entry does not leave a new, unfitted box behind.
        if (entry.colliderKind == pnroColliderKind::BoxShape && !CS::HasBoxData(entry))
            return;
        if (!IsLive(solidBoxCollider))
            Collector::StoreReference(&solidBoxCollider, SolidColliders::AddBox(object));
        RefreshCollider();
        return;
    }
    if (entry.colliderKind == pnroColliderKind::MeshShape && !IsLive(solidBoxCollider))
    {
        SetUpSolidMesh(entry);
        RefreshCollider();
        return;
    }
    // Reached by a box entry on an object with a live mesh collider, or by a mesh entry on one
    // with a live box. The error is logged only while playing.
    if (entry.colliderKind != pnroColliderKind::NoCollider && TE::Application::GetIsPlaying())
        LogError("pnroBaseSprite on '" + Utf8(object->GetName()) +
                 "': its entry asks for a 3-D collider shape that conflicts with the other kind already on the object");
    // An entry without a collider ends here too, so that a box kept from an earlier entry is moved
    // out of the way.
    RefreshCollider();
}

// Reuses one collider and one mesh owned by the sprite across calls, and refills the mesh from the
// entry each time before handing it to the collider.
void pnroBaseSprite::SetUpSolidMesh(pnroSpriteEntry& entry)
{
    TE::GameObject* object = GetGameObject();
    if (!IsLive(solidMeshCollider))
        Collector::StoreReference(&solidMeshCollider, SolidColliders::AddMesh(object));
    if (!IsLive(colliderMesh))
    {
        TE::Mesh* mesh = pnroUtil::CreateMesh();
        // DontSave keeps this generated mesh from being written out with the scene.
        mesh->SetHideFlags(TE::HideFlags::DontSave);
        Collector::StoreReference(&colliderMesh, mesh);
    }
    // Emptied before the new vertices go in, so that old triangles cannot point past the end of a
    // shorter vertex array.
    colliderMesh->Clear();
    const int32_t count = LengthOf(entry.colliderVertices);
    Collector::StoreReference(&colliderPoints, Tarnix::ArrayOf<TE::Vector3>::New(count));
    for (int32_t i = 0; i < count; ++i)
        (*colliderPoints)[i] = TE::Vector3::Scale((*entry.colliderVertices)[i], meshScale);
    colliderMesh->SetVertices(colliderPoints);
    // An odd number of negative axes mirrors the shape and turns its triangles inside out, so the
    // back indices are used instead. Scale (-1, 1, 1) has product -1 and is mirrored; (-1, -1, 1)
    // has product 1 and is only turned.
    const bool mirrored = meshScale.x * meshScale.y * meshScale.z < 0.0f;
    colliderMesh->SetTriangles(mirrored ? entry.colliderBackIndices : entry.colliderFrontIndices);
    SolidColliders::SetMeshShape(solidMeshCollider, colliderMesh, entry.colliderConvex);
    TE::Component* body = SolidColliders::GetRigidbody(object);
    if (IsLive(body))
        SolidColliders::SetCentreOfMass(body, {0.0f, 0.0f, 0.0f});
}

// Picks the fitting by the entry's space. In 3-D it fits or parks the box only; the mesh shape is
// built in SetUpSolidMesh.
void pnroBaseSprite::RefreshCollider()
{
    pnroSpriteEntry& entry = *CurrentEntry();
    if (entry.colliderSpace == pnroColliderSpace::Space3D)
        RefreshSolidBox(entry);
    else if (entry.colliderSpace == pnroColliderSpace::Space2D)
        RefreshFlatColliders(entry);
}

void pnroBaseSprite::RefreshSolidBox(pnroSpriteEntry& entry)
{
    const bool box = entry.colliderKind == pnroColliderKind::BoxShape;
    if (box && !CS::HasBoxData(entry))
        return;
    TE::GameObject* object = GetGameObject();
    // This can run without SetUpCollider before it, so a box already on the object is looked for
    // before one is added.
    if (box && !IsLive(solidBoxCollider))
    {
        TE::Component* found = SolidColliders::GetBox(object);
        Collector::StoreReference(&solidBoxCollider, IsLive(found) ? found : SolidColliders::AddBox(object));
    }
    if (!IsLive(solidBoxCollider) || entry.colliderKind == pnroColliderKind::KeepExisting)
        return;
    if (box)
    {
        const TE::Vector3 centre = (*entry.colliderVertices)[0];
        const TE::Vector3 half = (*entry.colliderVertices)[1];
        // The centre keeps its sign so it moves with the mirrored sprite, while the size loses it.
        // Centre (1, 2, 0) and half size (0.5, 1, 0.1) under scale (-2, 2, 1) give centre (-2, 4,
        // 0) and size (2, 4, 0.2).
        SolidColliders::SetBox(solidBoxCollider, TE::Vector3::Scale(centre, meshScale), CS::Abs(TE::Vector3::Scale(half * 2.0f, meshScale)));
    }
    else
        // Out of the way rather than removed: the entry may ask for it again.
        SolidColliders::SetBox(solidBoxCollider, {0.0f, 0.0f, -100000.0f}, {0.0f, 0.0f, 0.0f});
}

// Keeps one shape family active at a time: the box, or the polygons and edges. Unused colliders
// are disabled, not destroyed, so switching entries back and forth adds no new components.
void pnroBaseSprite::RefreshFlatColliders(pnroSpriteEntry& entry)
{
    TE::GameObject* object = GetGameObject();
    Tarnix::List<TE::PolygonCollider2D*>* polygons = CS::EnsureList(flatPolygonColliders);
    Tarnix::List<TE::EdgeCollider2D*>* edges = CS::EnsureList(flatEdgeColliders);
    const bool boxLive = IsLive(flatBoxCollider);
    switch (entry.colliderKind)
    {
        case pnroColliderKind::NoCollider:
            if (boxLive && flatBoxCollider->GetEnabled())
                flatBoxCollider->SetEnabled(false);
            CS::DisableAll(polygons);
            CS::DisableAll(edges);
            break;
        case pnroColliderKind::BoxShape:
        {
            // Returns before anything is disabled, so the previous colliders stay as they were,
            // just as the logged error says.
            if (!CS::HasBoxData(entry))
                return;
            if (!boxLive)
            {
                TE::BoxCollider2D* found = GetComponent<TE::BoxCollider2D>();
                Collector::StoreReference(&flatBoxCollider, IsLive(found) ? found : CS::AddRequired<TE::BoxCollider2D>(object));
            }
            CS::DisableAll(polygons);
            CS::DisableAll(edges);
            // The box may have been disabled by an earlier entry of another kind. It is live by
            // now, as AddRequired raises when it cannot add one.
            if (!flatBoxCollider->GetEnabled())
                flatBoxCollider->SetEnabled(true);
            const TE::Vector3 centre = (*entry.colliderVertices)[0];
            const TE::Vector3 half = (*entry.colliderVertices)[1];
            flatBoxCollider->SetOffset({centre.x * meshScale.x, centre.y * meshScale.y});
            flatBoxCollider->SetSize({std::fabs(2.0f * half.x * meshScale.x), std::fabs(2.0f * half.y * meshScale.y)});
            break;
        }
        case pnroColliderKind::MeshShape:
            if (boxLive && flatBoxCollider->GetEnabled())
                flatBoxCollider->SetEnabled(false);
            // Polygons and edges are fitted independently; an empty outline array disables every
            // collider of its list.
            CS::FitOutlines(object, polygons, entry.polygonOutlines, meshScale);
            CS::FitOutlines(object, edges, entry.edgeChains, meshScale);
            break;
        default:
            break;
    }
}

// Replaces the box of one physics space with that of the entry's space. It sets no size or offset,
// which RefreshCollider does. Without an active entry nothing changes.
void pnroBaseSprite::SwapBoxColliderKind()
{
    pnroSpriteEntry* entry = get_activeEntry();
    if (entry == nullptr)
        return;
    TE::GameObject* object = GetGameObject();
    if (entry->colliderSpace == pnroColliderSpace::Space2D)
    {
        TE::Component* solid = SolidColliders::GetBox(object);
        // DestroyImmediate removes the old box before the next statement, where an ordinary
        // destroy would wait until the end of the frame, so the new collider goes on an object
        // already rid of the other kind. The true argument allows this on assets as well.
        if (IsLive(solid))
            TE::Object::DestroyImmediate(solid, true);
        TE::BoxCollider2D* flat = GetComponent<TE::BoxCollider2D>();
        Collector::StoreReference(&flatBoxCollider, IsLive(flat) ? flat : CS::AddRequired<TE::BoxCollider2D>(object));
    }
    else if (entry->colliderSpace == pnroColliderSpace::Space3D)
    {
        TE::BoxCollider2D* flat = GetComponent<TE::BoxCollider2D>();
        if (IsLive(flat))
            TE::Object::DestroyImmediate(flat, true);
        TE::Component* solid = SolidColliders::GetBox(object);
        Collector::StoreReference(&solidBoxCollider, IsLive(solid) ? solid : SolidColliders::AddBox(object));
    }
}
} // namespace Pennaro
