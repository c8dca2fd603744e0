/*
 * Draws nothing itself, but turns a sprite's collection, index, tint and scale into calls on the
 * build slots that the sprite kinds override. The setters for colour, scale and index drop a value
 * equal to the stored one, store the new one, and run the narrowest slot that covers the change.
 * Entry data is read through activeCollection, a cached result of spriteCollection's GetEffective,
 * and spriteIndex counts into that collection's entries, so the cache has to be resolved before an
 * entry is read. A change of scale or index refits the colliders after the geometry and raises
 * GeometryChanged last, with a liveness test after the slots because engine code or listeners can
 * destroy the sprite on the way.
 */
#include "Scripts/Kits/Pennaro/sprites/pnroBaseSprite.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/EventAccessors.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Pennaro/camera/pnroCamera.h"
#include "Scripts/Kits/Pennaro/camera/pnroCameraAnchor.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/ScriptArrays.h"
#include "Scripts/Kits/Pennaro/core/pnroRebuildable.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Pennaro
{
using Tarnix::Collector;
using Tarnix::String;

namespace BaseSpriteParts
{
// The engine's tolerance for vectors and colours: a squared distance below it is no change.
constexpr float kSameTolerance = 9.9999994e-11f;

// Alpha counts like the other channels. A step of one byte, 1/255, squares to about 0.000015, far
// above the tolerance, so a visible change gets through. A NaN channel makes the comparison false
// and therefore counts as a change.
bool SameColor(TE::Color a, TE::Color b)
{
    const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    return dr * dr + dg * dg + db * db + da * da < kSameTolerance;
}

// The tolerance applies to the squared length, so vectors closer than about 0.00001 units are the
// same.
bool SameVector(TE::Vector3 a, TE::Vector3 b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz < kSameTolerance;
}

// The clamp comes first because converting an out-of-range float to uint8_t is undefined. The cast
// truncates and does not round: 0.5 gives 127.5 and is stored as 127, and only a channel of 1 or
// more reaches 255.
uint8_t Byte(float channel)
{
    return uint8_t(std::clamp(channel, 0.0f, 1.0f) * 255.0f);
}

// Zero counts as positive, so a scale of 0 on an axis yields 1 and never wipes out the factor it
// is multiplied with.
float SignOf(float value)
{
    return value < 0.0f ? -1.0f : 1.0f;
}

// Tests the bare pointer only. A destroyed engine object whose pointer is still set passes, so
// callers that care about that use IsLive or clear the pointer first, as GetRenderer does.
template<class T>
T& Required(T* value)
{
    if (value == nullptr)
        RaiseNullReference();
    return *value;
}

// Because it never returns, a slot with a result, such as GetVertexCount, can consist of this call
// alone. The slot name goes into the message to show which override a kind lacks.
[[noreturn]] void RaiseAbstract(const char* slot)
{
    const std::string message = std::string("pnroBaseSprite::") + slot + " belongs to the sprite kinds";
    Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), message.c_str());
}
} // namespace BaseSpriteParts

namespace BP = BaseSpriteParts;

void pnroBaseSprite::Ctor()
{
    // Both start at one rather than zero: a zero tint would be fully transparent and a zero scale
    // would collapse the mesh to a point. Object references go through Collector::StoreReference,
    // while plain values like these are assigned directly.
    spriteColor = {1.0f, 1.0f, 1.0f, 1.0f};
    meshScale = {1.0f, 1.0f, 1.0f};
    Collector::StoreReference(&flatPolygonColliders, Tarnix::List<TE::PolygonCollider2D*>::New(1));
    Collector::StoreReference(&flatEdgeColliders, Tarnix::List<TE::EdgeCollider2D*>::New(1));
}

// --- the slots ----------------------------------------------------------------------------------

bool pnroBaseSprite::UsesCollection(pnroSpriteCollectionData* collection)
{
    // Engine equality: a destroyed asset is none.
    pnroSpriteCollectionData* own = IsLive(spriteCollection) ? spriteCollection : nullptr;
    // Two nones are equal, so a sprite without a live collection answers true for null or for a
    // destroyed collection.
    return own == (IsLive(collection) ? collection : nullptr);
}

void pnroBaseSprite::ForceRebuild()
{
    if (!IsLive(spriteCollection))
        return;
    // Resolved again even when the cached collection is still live, unlike in
    // RefreshActiveCollection, so a rebuild picks up a changed effective collection.
    Collector::StoreReference(&activeCollection, spriteCollection->GetEffective());
    if (spriteIndex < 0 || spriteIndex >= LengthOf(activeCollection->entries))
    {
        // Its GeometryChanged listeners may destroy the sprite.
        set_spriteIndex(0);
        if (!IsLive(this))
            return;
    }
    // Runs even after set_spriteIndex(0) has refreshed the geometry, since BuildMesh is the full
    // build that also makes the colliders. In that case listeners hear the event twice.
    BuildMesh();
    RaiseGeometryChanged();
}

void pnroBaseSprite::RefreshMaterial() { BP::RaiseAbstract("RefreshMaterial"); }
void pnroBaseSprite::RefreshColors() { BP::RaiseAbstract("RefreshColors"); }
void pnroBaseSprite::RefreshVertices() { BP::RaiseAbstract("RefreshVertices"); }
void pnroBaseSprite::RefreshGeometry() { BP::RaiseAbstract("RefreshGeometry"); }
int32_t pnroBaseSprite::GetVertexCount() { BP::RaiseAbstract("GetVertexCount"); }
void pnroBaseSprite::BuildMesh() { BP::RaiseAbstract("BuildMesh"); }
// An empty default rather than a raising one, so a kind that cannot be resized by its corners need
// not override it.
void pnroBaseSprite::ResizeBy(TE::Vector3, TE::Vector3) {}
bool pnroBaseSprite::RequiresBoxCollider() { return false; }

// --- collection and entry -----------------------------------------------------------------------

void pnroBaseSprite::set_spriteCollection(pnroSpriteCollectionData* collection)
{
    // Only the two references change here: no slot runs and spriteIndex stays as it was. The
    // caller has to follow with ForceRebuild or an index change to make the new collection
    // visible.
    Collector::StoreReference(&spriteCollection, collection);
    Collector::StoreReference(&activeCollection, BP::Required(collection).GetEffective());
}

void pnroBaseSprite::RefreshActiveCollection()
{
    // A live cache is kept as it is, which makes the call cheap enough to put in front of each
    // entry read. With both collections gone nothing is stored, and the callers deal with the dead
    // cache.
    if (!IsLive(activeCollection) && IsLive(spriteCollection))
        Collector::StoreReference(&activeCollection, spriteCollection->GetEffective());
}

// Does not resolve the cache itself, so call RefreshActiveCollection first, as the callers here
// do. The liveness test makes a destroyed collection raise just as a null one does, before its
// entries are touched.
pnroSpriteEntry* pnroBaseSprite::CurrentEntry()
{
    if (!IsLive(activeCollection))
        RaiseNullReference();
    Tarnix::ArrayOf<pnroSpriteEntry*>& entries = BP::Required(activeCollection->entries);
    return &BP::Required(entries[spriteIndex]);
}

// The one entry reader here that answers null when no collection is live; the vertex and index
// counts go straight to CurrentEntry and raise instead.
pnroSpriteEntry* pnroBaseSprite::get_activeEntry()
{
    RefreshActiveCollection();
    if (!IsLive(activeCollection))
        return nullptr;
    return CurrentEntry();
}

int32_t pnroBaseSprite::EntryVertexCount()
{
    RefreshActiveCollection();
    return int32_t(BP::Required(CurrentEntry()->vertexPositions).GetLength());
}

int32_t pnroBaseSprite::EntryIndexCount()
{
    RefreshActiveCollection();
    return int32_t(BP::Required(CurrentEntry()->triangleIndices).GetLength());
}

// The fallback 0 is also the first entry's index, so the result cannot tell a missing name from
// the first sprite. SetSprite searches with -1 and suits callers that must know.
int32_t pnroBaseSprite::LookUpSpriteIndex(String* name)
{
    RefreshActiveCollection();
    return BP::Required(activeCollection).FindEntryIndex(name, 0);
}

// --- the setters --------------------------------------------------------------------------------

void pnroBaseSprite::set_color(TE::Color value)
{
    if (BP::SameColor(value, spriteColor))
        return;
    // Stored before the slot runs, because FillVertexColors reads the tint from this field. The
    // shape does not change, so neither the colliders nor GeometryChanged are involved.
    spriteColor = value;
    RefreshActiveCollection();
    RefreshColors();
}

void pnroBaseSprite::set_meshScale(TE::Vector3 value)
{
    if (BP::SameVector(value, meshScale))
        return;
    meshScale = value;
    RefreshActiveCollection();
    RefreshVertices();
    // The rebuild reaches the engine, which may have destroyed this sprite meanwhile.
    if (!IsLive(this))
        return;
    // The colliders follow meshScale, so they are refitted before listeners are told and a
    // listener sees mesh and colliders agree.
    RefreshCollider();
    RaiseGeometryChanged();
}

// Moves to another entry and picks between a vertex update and a full geometry update. With 12
// entries a request of 40 becomes 11 and one of -3 becomes 0. An empty collection leaves no valid
// index, so the entry lookup raises.
void pnroBaseSprite::set_spriteIndex(int32_t value)
{
    // Compares the request before clamping. SetSpriteFrom relies on this test when it sets the
    // field to -1, so that asking for the same number in a new collection still rebuilds.
    if (value == spriteIndex)
        return;
    RefreshActiveCollection();
    Tarnix::ArrayOf<pnroSpriteEntry*>& entries = BP::Required(BP::Required(activeCollection).entries);
    const int32_t count = int32_t(entries.GetLength());
    // Clamp as the engine does: the lower bound first, so no entries gives -1 for a positive value.
    const int32_t index = value < 0 ? 0 : (value > count - 1 ? count - 1 : value);
    // Fetched before any field changes: a bad index or a null entry raises here and leaves the
    // sprite on its old entry.
    pnroSpriteEntry& next = BP::Required(entries[index]);
    const bool oldValid = spriteIndex >= 0 && spriteIndex < count;
    bool verticesOnly = false;
    if (oldValid)
    {
        pnroSpriteEntry& old = BP::Required(entries[spriteIndex]);
        // Asked before spriteIndex moves, so a kind that counts from its current entry still
        // reports the old mesh. Going from a 4-vertex entry to another with 4 and equal
        // customGeometry keeps the buffers; going from 4 to 6 takes the full path.
        verticesOnly = GetVertexCount() == int32_t(BP::Required(next.vertexPositions).GetLength()) && old.customGeometry == next.customGeometry;
    }
    spriteIndex = index;
    if (verticesOnly)
        RefreshVertices();
    else
        RefreshGeometry();
    if (!IsLive(this))
        return;
    // The new entry may need a different material, so this runs whichever geometry path was taken.
    // The sprite is tested again afterwards, since the collider step would otherwise work on a
    // destroyed object.
    RefreshMaterial();
    if (!IsLive(this))
        return;
    RefreshCollider();
    RaiseGeometryChanged();
}

// Sets a state and does not toggle. The absolute value is taken first, so mirroring a scale of -2
// again gives -2, which set_meshScale drops as unchanged; turning it off gives 2.
void pnroBaseSprite::set_mirrorX(bool mirrored)
{
    const float x = std::fabs(meshScale.x);
    set_meshScale({mirrored ? -x : x, meshScale.y, meshScale.z});
}

void pnroBaseSprite::set_mirrorY(bool mirrored)
{
    const float y = std::fabs(meshScale.y);
    set_meshScale({meshScale.x, mirrored ? -y : y, meshScale.z});
}

bool pnroBaseSprite::SetSprite(String* name)
{
    // The -1 fallback cannot be a real index, so a missing name is told apart from entry 0. On a
    // miss the current sprite stays and the caller gets false.
    const int32_t index = BP::Required(spriteCollection).FindEntryIndex(name, -1);
    if (index < 0)
    {
        LogError("pnroBaseSprite on '" + Utf8(GetGameObject()->GetName()) + "': no sprite named '" + Utf8(name) + "' in its collection");
        return false;
    }
    set_spriteIndex(index);
    return true;
}

// Within the same collection this is a plain index change. For another one, both references are
// switched before the index, because set_spriteIndex clamps against the new effective collection's
// entries.
void pnroBaseSprite::SetSpriteFrom(pnroSpriteCollectionData* collection, int32_t index)
{
    if (collection == spriteCollection)
    {
        set_spriteIndex(index);
        return;
    }
    Collector::StoreReference(&spriteCollection, collection);
    Collector::StoreReference(&activeCollection, BP::Required(collection).GetEffective());
    // Marks the old entry as invalid. The old index belongs to the previous collection, so using
    // it to compare vertex counts in the new one would mean nothing; -1 forces RefreshGeometry.
    spriteIndex = -1;
    set_spriteIndex(index);
    if (IsLive(this))
        RefreshMaterial();
}

// The name is looked up before anything is switched, so on a miss the sprite keeps its old
// collection and index.
bool pnroBaseSprite::SetSpriteFrom(pnroSpriteCollectionData* collection, String* name)
{
    const int32_t index = BP::Required(collection).FindEntryIndex(name, -1);
    if (index < 0)
    {
        LogError("pnroBaseSprite on '" + Utf8(GetGameObject()->GetName()) + "': no sprite named '" + Utf8(name) + "' in collection '" +
                 Utf8(collection->GetName()) + "'");
        return false;
    }
    SetSpriteFrom(collection, index);
    return true;
}

void pnroBaseSprite::add_GeometryChanged(pnroSpriteSignal* handler) { TE::AddEventHandler(geometryChanged, handler); }
void pnroBaseSprite::remove_GeometryChanged(pnroSpriteSignal* handler) { TE::RemoveEventHandler(geometryChanged, handler); }

void pnroBaseSprite::RaiseGeometryChanged()
{
    // Read once into a local, so the test and the call use the same handler. Code after this call
    // must not assume the sprite still exists, since a listener may destroy it.
    if (pnroSpriteSignal* handler = TE::ReadEventHandler(geometryChanged))
    {
        void* arguments[] = {this};
        handler->Invoke(arguments, nullptr);
    }
}

// --- renderer -----------------------------------------------------------------------------------

TE::Renderer* pnroBaseSprite::GetRenderer()
{
    if (!IsLive(rendererRef))
    {
        TE::Renderer* found = GetComponent<TE::Renderer>();
        // A renderer that is not live is stored as null, not as a dead pointer. The sorting order
        // methods depend on this, since their Required test sees only null.
        Collector::StoreReference(&rendererRef, IsLive(found) ? found : nullptr);
    }
    return rendererRef;
}

int32_t pnroBaseSprite::get_renderOrder()
{
    return BP::Required(GetRenderer()).GetSortingOrder();
}

void pnroBaseSprite::set_renderOrder(int32_t order)
{
    TE::Renderer& renderer = BP::Required(GetRenderer());
    // Compared with the renderer's own value rather than the field, so an order set directly on
    // the renderer is noticed. The field keeps the order for Awake to apply.
    if (renderer.GetSortingOrder() == order)
        return;
    renderOrder = order;
    renderer.SetSortingOrder(order);
}

// --- building blocks ----------------------------------------------------------------------------

void pnroBaseSprite::FillVertexData(Tarnix::ArrayOf<TE::Vector3>* positions, Tarnix::ArrayOf<TE::Vector3>* normals, Tarnix::ArrayOf<TE::Vector4>* tangents)
{
    pnroSpriteEntry& entry = *(RefreshActiveCollection(), CurrentEntry());
    Tarnix::ArrayOf<TE::Vector3>& source = BP::Required(entry.vertexPositions);
    Tarnix::ArrayOf<TE::Vector3>& out = BP::Required(positions);
    // Runs over the entry's positions, not the target's length: a longer target keeps its tail
    // untouched, and a shorter one fails on the first index past its end.
    for (int32_t i = 0; i < int32_t(source.GetLength()); ++i)
        out[i] = TE::Vector3::Scale(source[i], meshScale);
    Tarnix::ArrayOf<TE::Vector3>& entryNormals = BP::Required(entry.vertexNormals);
    Tarnix::ArrayOf<TE::Vector3>& outNormals = BP::Required(normals);
    // Normals are optional data: an entry without them, or a target of another length, skips the
    // copy and leaves the target as it was. They are copied as stored, without meshScale. The
    // tangents below follow the same rule.
    if (outNormals.GetLength() == entryNormals.GetLength() && outNormals.GetLength() >= 1)
        std::copy(entryNormals.begin(), entryNormals.end(), outNormals.begin());
    Tarnix::ArrayOf<TE::Vector4>& entryTangents = BP::Required(entry.vertexTangents);
    Tarnix::ArrayOf<TE::Vector4>& outTangents = BP::Required(tangents);
    if (outTangents.GetLength() == entryTangents.GetLength() && outTangents.GetLength() >= 1)
        std::copy(entryTangents.begin(), entryTangents.end(), outTangents.begin());
}

void pnroBaseSprite::FillVertexColors(Tarnix::ArrayOf<TE::Color32>* colors)
{
    // Has to come first: it resolves the collection and raises if none is live, which is why
    // activeCollection can be read below without a test.
    const int32_t count = EntryVertexCount();
    TE::Color c = spriteColor;
    // Premultiplied textures need the tint's colour scaled by its own alpha, or a faded sprite
    // would look too bright. A tint of (1, 0.5, 0, 0.5) becomes (0.5, 0.25, 0, 0.5) and is stored
    // as bytes 127, 63, 0, 127.
    if (activeCollection->alphaPremultiplied)
        c = {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
    const TE::Color32 bytes{BP::Byte(c.r), BP::Byte(c.g), BP::Byte(c.b), BP::Byte(c.a)};
    Tarnix::ArrayOf<TE::Color32>& out = BP::Required(colors);
    for (int32_t i = 0; i < count; ++i)
        out[i] = bytes;
}

namespace BaseSpriteParts
{
// Expects the centre at index 0 and the full size at index 1. The centre takes the signed scale so
// that it moves with a mirrored mesh, while the size takes absolute values because an extent must
// not go negative. With scale (-2, 1, 1), centre (3, 0, 0) and size (4, 2, 0) give (-6, 0, 0) and
// (8, 2, 0).
TE::Bounds ScaledBounds(Tarnix::ArrayOf<TE::Vector3>* stored, TE::Vector3 scale)
{
    Tarnix::ArrayOf<TE::Vector3>& pair = Required(stored);
    const TE::Vector3 centre = TE::Vector3::Scale(pair[0], scale);
    const TE::Vector3 size = TE::Vector3::Scale(pair[1], {std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    return TE::Bounds::FromCenterAndSize(centre, size);
}
} // namespace BaseSpriteParts

TE::Bounds pnroBaseSprite::ComputeLocalBounds()
{
    RefreshActiveCollection();
    return BP::ScaledBounds(CurrentEntry()->trimmedBounds, meshScale);
}

TE::Bounds pnroBaseSprite::ComputeUntrimmedLocalBounds()
{
    RefreshActiveCollection();
    return BP::ScaledBounds(CurrentEntry()->fullBounds, meshScale);
}

TE::Bounds pnroBaseSprite::ShiftBoundsByOrder(TE::Bounds bounds, int32_t order)
{
    TE::Vector3 centre = bounds.GetCenter();
    // Replaces the centre's z and does not add to it, so the earlier depth is lost. Order 5 gives
    // -0.05: higher orders get lower z.
    centre.z = -float(order) * 0.01f;
    bounds.SetCenter(centre);
    return bounds;
}

// Computes one factor for all three axes from the camera and the collection's reference size. The
// old magnitudes of meshScale are discarded, so calling it twice with the same camera does not
// compound. The result is a snapshot: call it again after the camera or the sprite's depth
// changes.
void pnroBaseSprite::ScaleToPixelSize()
{
    pnroSpriteCollectionData& collection = BP::Required(spriteCollection);
    const float z = GetTransform()->GetPosition().z;
    float factor = 1.0f;
    // A kit camera that sees this object's layer takes precedence; the engine's main camera is
    // looked up only when there is none.
    pnroCamera* kitCamera = pnroCamera::CameraSeeingLayer(GetGameObject()->GetLayer());
    TE::Camera* main = nullptr;
    if (IsLive(kitCamera))
    {
        if (collection.dataVersion <= 1)
            LogError("pnroBaseSprite on '" + Utf8(GetGameObject()->GetName()) + "': its collection's data (version " +
                     std::to_string(collection.dataVersion) + ") is too old to size to screen pixels exactly; rebuild the collection");
        // The distance is taken along z only. With an inverse size of 0.2, a half height of 360
        // and 1/72 unit per pixel the factor is 0.2 * 360 / 72 = 1. Data too old for this is
        // reported above, but the factor is still computed from it.
        factor = collection.inverseOrthoSize * collection.halfReferenceHeight * kitCamera->WorldUnitsPerPixelAt(z - kitCamera->GetTransform()->GetPosition().z);
    }
    else if (IsLive(main = TE::Camera::GetMain()))
    {
        // An orthographic camera has the same size at any depth, so only the perspective branch
        // needs the distance. A size of 5 with an inverse size of 0.2 gives 1, and a size of 10
        // gives 2.
        factor = main->GetOrthographic() ? main->GetOrthographicSize()
                                         : pnroPixelPerfectHelper::PerspectiveUnitsAt(main->GetFieldOfView(), z - main->GetTransform()->GetPosition().z);
        factor *= collection.inverseOrthoSize;
    }
    else
        LogError("pnroBaseSprite on '" + Utf8(GetGameObject()->GetName()) + "': no camera to size it to screen pixels; its scale factor stays 1");
    // Going through the setter rebuilds vertices and colliders only if the factor really changed.
    // The signs keep the mirroring: a factor of 2 on (-1, 1, 1) gives (-2, 2, 2).
    set_meshScale({factor * BP::SignOf(meshScale.x), factor * BP::SignOf(meshScale.y), factor * BP::SignOf(meshScale.z)});
}

// --- engine message -----------------------------------------------------------------------------

void pnroBaseSprite::Awake()
{
    if (IsLive(spriteCollection))
        Collector::StoreReference(&activeCollection, spriteCollection->GetEffective());
    // The renderer is mandatory here: without one this raises, after the collection has been
    // resolved. No geometry is built at this point.
    BP::Required(GetRenderer()).SetSortingOrder(renderOrder);
}

void RegisterBaseSprite(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    // Marks fields that are not saved. The cached collection and renderer are found again on
    // demand, while event handlers have to be added again after loading.
    const uint16_t kRunTime = FieldAttributes::Public | FieldAttributes::NotSerialized;
    const uint16_t kSlot = MethodAttributes::Public | MethodAttributes::Virtual;
    using Self = pnroBaseSprite;
    ClassBuilder<pnroSpriteSignal>(game, "", "pnroSpriteSignal", TypeAttributes::Public | TypeAttributes::Sealed);
    // The virtual methods are listed in the header's slot order, so keep both in step when adding
    // one. Those the kinds must supply are registered as abstract with a signature only, and
    // overloads such as SetSprite need RH::Member to select one by its signature.
    ClassBuilder<Self>(game, "", "pnroBaseSprite", TypeAttributes::Public | TypeAttributes::Abstract)
        .Field("spriteCollection", &Self::spriteCollection)
        .Field("activeCollection", &Self::activeCollection, kRunTime)
        .Field("spriteColor", &Self::spriteColor)
        .Field("meshScale", &Self::meshScale)
        .Field("spriteIndex", &Self::spriteIndex)
        .Field("flatBoxCollider", &Self::flatBoxCollider)
        .Field("flatPolygonColliders", &Self::flatPolygonColliders)
        .Field("flatEdgeColliders", &Self::flatEdgeColliders)
        .Field("solidBoxCollider", &Self::solidBoxCollider)
        .Field("solidMeshCollider", &Self::solidMeshCollider)
        .Field("colliderPoints", &Self::colliderPoints)
        .Field("colliderMesh", &Self::colliderMesh)
        .Field("geometryChanged", &Self::geometryChanged, kRunTime)
        .Field("rendererRef", &Self::rendererRef, kRunTime)
        .Field("renderOrder", &Self::renderOrder)
        .Constructor<&Self::Ctor>()
        .Interface<pnroRebuildable>()
        .Method("UsesCollection", &Self::UsesCollection, kSlot)
        .Method("ForceRebuild", &Self::ForceRebuild, kSlot)
        .AbstractMethod<void()>("RefreshMaterial")
        .AbstractMethod<void()>("RefreshColors")
        .AbstractMethod<void()>("RefreshVertices")
        .AbstractMethod<void()>("RefreshGeometry")
        .AbstractMethod<int32_t()>("GetVertexCount")
        .AbstractMethod<void()>("BuildMesh")
        .Method("ResizeBy", &Self::ResizeBy, kSlot)
        .Method("RequiresBoxCollider", &Self::RequiresBoxCollider, kSlot)
        .Method("RefreshCollider", &Self::RefreshCollider, kSlot)
        .Method("SetUpCollider", &Self::SetUpCollider, kSlot)
        .Method("get_spriteCollection", &Self::get_spriteCollection, RH::kAccessor)
        .Method("set_spriteCollection", &Self::set_spriteCollection, RH::kAccessor)
        .Method("add_GeometryChanged", &Self::add_GeometryChanged, RH::kAccessor)
        .Method("remove_GeometryChanged", &Self::remove_GeometryChanged, RH::kAccessor)
        .Method("RefreshActiveCollection", &Self::RefreshActiveCollection)
        .Method("get_color", &Self::get_color, RH::kAccessor)
        .Method("set_color", &Self::set_color, RH::kAccessor)
        .Method("get_meshScale", &Self::get_meshScale, RH::kAccessor)
        .Method("set_meshScale", &Self::set_meshScale, RH::kAccessor)
        .Method("get_spriteIndex", &Self::get_spriteIndex, RH::kAccessor)
        .Method("set_spriteIndex", &Self::set_spriteIndex, RH::kAccessor)
        .Method("get_mirrorX", &Self::get_mirrorX, RH::kAccessor)
        .Method("set_mirrorX", &Self::set_mirrorX, RH::kAccessor)
        .Method("get_mirrorY", &Self::get_mirrorY, RH::kAccessor)
        .Method("set_mirrorY", &Self::set_mirrorY, RH::kAccessor)
        .Method("GetRenderer", &Self::GetRenderer)
        .Method("get_renderOrder", &Self::get_renderOrder, RH::kAccessor)
        .Method("set_renderOrder", &Self::set_renderOrder, RH::kAccessor)
        .Method("SetSprite", RH::Member<Self, void(int32_t)>(&Self::SetSprite))
        .Method("SetSprite", RH::Member<Self, bool(String*)>(&Self::SetSprite))
        .Method("SetSpriteFrom", RH::Member<Self, void(pnroSpriteCollectionData*, int32_t)>(&Self::SetSpriteFrom))
        .Method("SetSpriteFrom", RH::Member<Self, bool(pnroSpriteCollectionData*, String*)>(&Self::SetSpriteFrom))
        .Method("LookUpSpriteIndex", &Self::LookUpSpriteIndex)
        .Method("get_activeEntry", &Self::get_activeEntry, RH::kAccessor)
        .Method("GetActiveEntry", &Self::GetActiveEntry)
        .Method("EntryVertexCount", &Self::EntryVertexCount)
        .Method("EntryIndexCount", &Self::EntryIndexCount)
        .Method("FillVertexData", &Self::FillVertexData)
        .Method("FillVertexColors", &Self::FillVertexColors)
        .Method("ComputeLocalBounds", &Self::ComputeLocalBounds)
        .Method("ComputeUntrimmedLocalBounds", &Self::ComputeUntrimmedLocalBounds)
        .Method("ShiftBoundsByOrder", &Self::ShiftBoundsByOrder)
        .Method("ScaleToPixelSize", &Self::ScaleToPixelSize)
        .Method("SwapBoxColliderKind", &Self::SwapBoxColliderKind)
        .Method("Awake", &Self::Awake);
}
} // namespace Pennaro
