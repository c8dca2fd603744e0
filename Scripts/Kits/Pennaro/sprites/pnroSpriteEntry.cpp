/*
 * Fills, compares and copies the records that describe a sprite, and makes them known to the
 * script runtime. An entry is made by allocating it through its class and then running Ctor, which
 * supplies the quad's triangles and empty lists; bounds, vertices and materials are left for
 * whoever builds the entry. The bounds getters read the stored arrays afresh on each call, so
 * nothing here is cached. References are stored through the collector, plain values directly.
 */
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"

namespace Pennaro
{
using Tarnix::Collector;

namespace
{
// The two triangles of a quad in corner order (lower left, lower right, upper left, upper right),
// clockwise as seen from the front.
constexpr int32_t kQuadIndices[6] = {0, 3, 1, 2, 3, 0};

// The second element is the full size, unlike a box collider's half size: centre (1, 2, 0) with
// size (4, 6, 0) spans x from -1 to 3 and y from -1 to 5.
TE::Bounds BoundsOf(Tarnix::ArrayOf<TE::Vector3>* centreAndSize)
{
    if (centreAndSize == nullptr)
        RaiseNullReference();
    return TE::Bounds::FromCenterAndSize((*centreAndSize)[0], (*centreAndSize)[1]);
}
} // namespace

// The name starts as an empty string, not null; position and angle are not assigned here.
void pnroAttachPointEntry::Ctor()
{
    Collector::StoreReference(&pointName, Tarnix::String::Empty());
}

// Stops at the first difference. Angles are compared as numbers, not directions, so 0 and 360
// count as different.
bool pnroAttachPointEntry::SameAttachPoint(pnroAttachPointEntry* other)
{
    if (other == nullptr)
        RaiseNullReference();
    return SameText(pointName, other->pointName) && pointPosition == other->pointPosition && pointAngle == other->pointAngle;
}

// A null source raises before anything is written, so a failed copy leaves this point unchanged.
// The name is shared by reference, not duplicated.
void pnroAttachPointEntry::CopyPointFrom(pnroAttachPointEntry* other)
{
    if (other == nullptr)
        RaiseNullReference();
    Collector::StoreReference(&pointName, other->pointName);
    pointPosition = other->pointPosition;
    pointAngle = other->pointAngle;
}

void pnroSpriteEntry::Ctor()
{
    Collector::StoreReference(&unitUvs, Tarnix::ArrayOf<TE::Vector2>::New(0));
    // Each entry gets its own copy of the quad's indices, so changing one entry's triangles cannot
    // affect another's.
    Tarnix::ArrayOf<int32_t>* indices = Tarnix::ArrayOf<int32_t>::New(6);
    for (int32_t i = 0; i < 6; ++i)
        (*indices)[i] = kQuadIndices[i];
    Collector::StoreReference(&triangleIndices, indices);
    // Zero-length lists let code loop over an entry without outlines, chains or attach points and
    // need no null check.
    Collector::StoreReference(&polygonOutlines, Tarnix::ArrayOf<pnroColliderOutline*>::New(0));
    Collector::StoreReference(&edgeChains, Tarnix::ArrayOf<pnroColliderOutline*>::New(0));
    Collector::StoreReference(&attachPointList, Tarnix::ArrayOf<pnroAttachPointEntry*>::New(0));
}

// Ctor is a separate step after allocation; an entry taken straight from NewObject would lack the
// index array and the empty lists.
pnroSpriteEntry* pnroSpriteEntry::New()
{
    pnroSpriteEntry* entry = static_cast<pnroSpriteEntry*>(StaticClass()->NewObject());
    entry->Ctor();
    return entry;
}

// Raises a null reference while the array is unset, which is the case right after New.
TE::Bounds pnroSpriteEntry::GetTrimmedBounds() { return BoundsOf(trimmedBounds); }
TE::Bounds pnroSpriteEntry::GetFullBounds() { return BoundsOf(fullBounds); }
// Null and empty names count alike, so a new entry is not usable until it is named.
bool pnroSpriteEntry::IsUsable() { return !Tarnix::IsNullOrEmpty(spriteName); }

void RegisterSpriteEntry(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    const uint32_t kRecord = TypeAttributes::Public | TypeAttributes::Serializable;
    // Used for liveMaterial alone: scripts can reach it, but it is not saved, because it is filled
    // in at run time.
    const uint16_t kRunTime = FieldAttributes::Public | FieldAttributes::NotSerialized;
    // The enums and small records that the entry's fields use are registered ahead of the entry
    // itself.
    ClassBuilder<pnroUvTurn>(game, "", "pnroUvTurn");
    ClassBuilder<pnroColliderSpace>(game, "", "pnroColliderSpace");
    ClassBuilder<pnroColliderKind>(game, "", "pnroColliderKind");
    ClassBuilder<pnroColliderOutline>(game, "", "pnroColliderOutline", kRecord).Field("outlinePoints", &pnroColliderOutline::outlinePoints);
    ClassBuilder<pnroAttachPointEntry>(game, "", "pnroAttachPointEntry", kRecord)
        .Field("pointName", &pnroAttachPointEntry::pointName)
        .Field("pointPosition", &pnroAttachPointEntry::pointPosition)
        .Field("pointAngle", &pnroAttachPointEntry::pointAngle)
        .Constructor<&pnroAttachPointEntry::Ctor>()
        .Method("SameAttachPoint", &pnroAttachPointEntry::SameAttachPoint)
        .Method("CopyPointFrom", &pnroAttachPointEntry::CopyPointFrom);
    // The quoted names are separate from the C++ members, so renaming a member does not rename the
    // field the runtime sees, and a field added to the class needs its own line here.
    ClassBuilder<pnroSpriteEntry>(game, "", "pnroSpriteEntry", kRecord)
        .Field("spriteName", &pnroSpriteEntry::spriteName)
        .Field("trimmedBounds", &pnroSpriteEntry::trimmedBounds)
        .Field("fullBounds", &pnroSpriteEntry::fullBounds)
        .Field("texelScale", &pnroSpriteEntry::texelScale)
        .Field("vertexPositions", &pnroSpriteEntry::vertexPositions)
        .Field("vertexNormals", &pnroSpriteEntry::vertexNormals)
        .Field("vertexTangents", &pnroSpriteEntry::vertexTangents)
        .Field("vertexUvs", &pnroSpriteEntry::vertexUvs)
        .Field("unitUvs", &pnroSpriteEntry::unitUvs)
        .Field("triangleIndices", &pnroSpriteEntry::triangleIndices)
        .Field("atlasMaterial", &pnroSpriteEntry::atlasMaterial)
        .Field("liveMaterial", &pnroSpriteEntry::liveMaterial, kRunTime)
        .Field("materialSlot", &pnroSpriteEntry::materialSlot)
        .Field("uvTurn", &pnroSpriteEntry::uvTurn)
        .Field("customGeometry", &pnroSpriteEntry::customGeometry)
        .Field("colliderSpace", &pnroSpriteEntry::colliderSpace)
        .Field("colliderKind", &pnroSpriteEntry::colliderKind)
        .Field("colliderVertices", &pnroSpriteEntry::colliderVertices)
        .Field("colliderFrontIndices", &pnroSpriteEntry::colliderFrontIndices)
        .Field("colliderBackIndices", &pnroSpriteEntry::colliderBackIndices)
        .Field("colliderConvex", &pnroSpriteEntry::colliderConvex)
        .Field("polygonOutlines", &pnroSpriteEntry::polygonOutlines)
        .Field("edgeChains", &pnroSpriteEntry::edgeChains)
        .Field("attachPointList", &pnroSpriteEntry::attachPointList)
        .Constructor<&pnroSpriteEntry::Ctor>()
        .Method("GetTrimmedBounds", &pnroSpriteEntry::GetTrimmedBounds)
        .Method("GetFullBounds", &pnroSpriteEntry::GetFullBounds)
        .Method("IsUsable", &pnroSpriteEntry::IsUsable);
}
} // namespace Pennaro
