/*
 * Keeps a stretchable panel's 16-vertex grid in arrays and in a mesh of the sprite's own, and
 * redoes as little of it as a change needs. Area, pin and margin changes go through RefreshShape,
 * which rewrites the existing arrays, while the hollow flag replaces only the triangles and a tint
 * change only the colours. The shape and colour paths fall back to BuildMesh, which makes
 * everything, when the arrays or the mesh are not there yet. Both shape paths share
 * WriteMeshGeometry, which also leaves the box that RefreshCollider fits afterwards, so the
 * collider comes after the geometry. The active collection is refreshed before the current entry
 * is read.
 */
#include "Scripts/Kits/Pennaro/sprites/pnroSlicedSprite.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/ScriptArrays.h"
#include "Scripts/Kits/Pennaro/sprites/SpriteKindParts.h"
#include "Scripts/Kits/Pennaro/sprites/SpriteResize.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteMeshBuilder.h"

#include <cmath>

namespace Pennaro
{
using Tarnix::Collector;
namespace SK = SpriteKinds;

namespace
{
// Four columns by four rows. The vertex arrays are sized by it and GetVertexCount returns the same
// number, so the two change together. Vertices 0 and 15 are opposite corners of the grid.
constexpr int32_t kGridVertices = 16;

// Within a hundredth of the extent.
bool Near(float value, float target, float extent)
{
    // With value 9.9, target 10 and extent 20 the quotient is 0.005, which passes. The outer fabs
    // lets a negative extent work too. A zero extent gives infinity or NaN, both of which fail the
    // comparison, so such a rectangle matches no pin.
    return std::fabs(std::fabs(value - target) / extent) < 0.01f;
}

// The pin implied by where the untrimmed rectangle (centre c, size e) lies about the origin;
// -1 when it fits none.
int32_t LegacyPin(TE::Vector3 c, TE::Vector3 e)
{
    // The centres a rectangle of size e has when the origin lies at its middle or on one of its
    // edges. A centre at +e.x / 2 puts the whole rectangle at positive x, so the origin is on its
    // left edge.
    const float xs[3] = {0.0f, -e.x / 2.0f, e.x / 2.0f};
    const float ys[3] = {-e.y / 2.0f, 0.0f, e.y / 2.0f};
    // kPins[i][j]: x near xs[i] and y near ys[j], tested in this order.
    static const int32_t kPins[3][3] = {{7, 4, 1}, {8, 5, 2}, {6, 3, 0}};
    // For c = (10, 5) and e = (20, 10), x matches xs[2] = 10 and y matches ys[2] = 5, giving
    // kPins[2][2] = 0, the corner at low x and low y. Targets on an axis are at least half an
    // extent apart, far beyond the tolerance, so at most one pair can match.
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j)
            if (Near(c.x, xs[i], e.x) && Near(c.y, ys[j], e.y))
                return kPins[i][j];
    return -1;
}
} // namespace

void pnroSlicedSprite::Ctor()
{
    pnroBaseSprite::Ctor();
    areaSize = {50.0f, 50.0f};
    pin = pnroPin::BottomLeft;
    marginTop = marginBottom = marginLeft = marginRight = 0.2f;
}

// --- the setters --------------------------------------------------------------------------------

void pnroSlicedSprite::set_areaSize(TE::Vector2 value)
{
    if (value == areaSize)
        return;
    // Stored before the refresh, because WriteMeshGeometry reads the member.
    areaSize = value;
    RefreshVertices();
    if (IsLive(this))
        RefreshCollider();
}

void pnroSlicedSprite::set_pin(pnroPin value)
{
    if (value == pin)
        return;
    pin = value;
    RefreshVertices();
    if (IsLive(this))
        RefreshCollider();
}

void pnroSlicedSprite::set_hollowCentre(bool value)
{
    if (value == hollowCentre)
        return;
    hollowCentre = value;
    // Positions and texture coordinates do not depend on the flag, so the index array alone is
    // replaced.
    RebuildTriangles();
}

void pnroSlicedSprite::SetMargins(float left, float bottom, float right, float top)
{
    if (left == marginLeft && bottom == marginBottom && right == marginRight && top == marginTop)
        return;
    marginLeft = left;
    marginBottom = bottom;
    marginRight = right;
    marginTop = top;
    RefreshVertices();
}

void pnroSlicedSprite::set_fitBoxCollider(bool value)
{
    if (value == fitBoxCollider)
        return;
    fitBoxCollider = value;
    // Turning the flag on fits the box from the centre and half size of the last geometry write.
    // Turning it off makes RefreshCollider return at once, so the box stays as it was last fitted.
    RefreshCollider();
}

// --- the geometry -------------------------------------------------------------------------------

void pnroSlicedSprite::RebuildTriangles()
{
    // Without a mesh the new flag is just kept; BuildMesh makes its indices from it later.
    if (!IsLive(mesh))
        return;
    RebuildIndexArray();
    mesh->SetTriangles(meshIndices);
}

void pnroSlicedSprite::RebuildIndexArray()
{
    // Nine cells of two triangles take 9 * 6 = 54 indices, and leaving out the centre cell takes
    // away 6. The length differs between the two, hence a new array instead of a rewrite.
    Collector::StoreReference(&meshIndices, Tarnix::ArrayOf<int32_t>::New(hollowCentre ? 48 : 54));
    RefreshActiveCollection();
    pnroSpriteMeshBuilder::WriteSlicedIndices(meshIndices, 0, 0, CurrentEntry(), hollowCentre);
}

void pnroSlicedSprite::FillMeshColours(Tarnix::ArrayOf<TE::Color32>* colours)
{
    SK::FillTint(*this, colours, kGridVertices);
}

// Expects positions to be meshPositions, as BuildMesh and RefreshShape pass it, since the normals
// are blended from the member. meshUvs must already have its 16 elements.
void pnroSlicedSprite::WriteMeshGeometry(Tarnix::ArrayOf<TE::Vector3>* positions)
{
    RefreshActiveCollection();
    pnroSpriteEntry* entry = CurrentEntry();
    float depthOffset = 0.0f;
    float depthHalfSize = 0.5f;
    SK::SolidBoxDepth(*this, depthOffset, depthHalfSize);
    pnroSpriteMeshBuilder::WriteSlicedGeometry(positions, meshUvs, 0, colliderCentre, colliderHalfSize, entry, int32_t(pin), meshScale, areaSize,
                                               {marginLeft, marginBottom}, {marginRight, marginTop}, depthOffset, depthHalfSize);
    // Runs after the grid is written, as it takes the two opposite corners from the new positions.
    // Entries without normals and tangents leave both arrays empty and skip the blend.
    if (LengthOf(meshNormals) > 0 || LengthOf(meshTangents) > 0)
        pnroSpriteMeshBuilder::InterpolateNormals(meshPositions, entry->vertexNormals, entry->vertexTangents, meshNormals, meshTangents,
                                                  (*meshPositions)[0], (*meshPositions)[kGridVertices - 1]);
    // Comes last, so that the blend above still sees a grid with an extent. The vertex count stays
    // 16 and the indices stay valid.
    if (!SK::IsPlainQuad(*entry))
        SK::ZeroPositions(positions);
}

// Writes the fields directly: the setters would refresh the shape, and could enter BuildMesh
// again, while BuildMesh is still running.
void pnroSlicedSprite::UpgradeLegacyLayout()
{
    pnroSpriteEntry& entry = *CurrentEntry();
    // Returning here leaves needsUpgrade set, so the next BuildMesh tries the conversion again.
    if (LengthOf(entry.fullBounds) < 2)
    {
        LogError("pnroSlicedSprite on '" + Utf8(GetGameObject()->GetName()) + "': its stored panel is of the old layout, but sprite '" +
                 Utf8(entry.spriteName) + "' has no untrimmed centre and size to convert it from; it is drawn at its stored area and pin");
        return;
    }
    const TE::Vector3 c = (*entry.fullBounds)[0];
    const TE::Vector3 e = (*entry.fullBounds)[1];
    int32_t found = LegacyPin(c, e);
    if (found < 0)
    {
        LogError("pnroSlicedSprite on '" + Utf8(GetGameObject()->GetName()) +
                 "': its stored panel of the old layout fits no pin; it is pinned at its centre");
        // Unlike missing bounds, an unmatched pin does not stop the conversion: the area is still
        // converted and the flag cleared.
        found = int32_t(pnroPin::Centre);
    }
    // A width of 2 with a texel scale of 0.02 and a mesh scale of 1.5 becomes 2 / 0.02 * 1.5 = 150
    // texels.
    areaSize = {e.x / entry.texelScale.x * meshScale.x, e.y / entry.texelScale.y * meshScale.y};
    pin = pnroPin(found);
    // The old scale is now part of areaSize. Since the geometry is written with both, keeping it
    // would apply it twice, so it is reset only after the area has been computed.
    meshScale = {1.0f, 1.0f, 1.0f};
    needsUpgrade = false;
}

void pnroSlicedSprite::BuildMesh()
{
    RefreshActiveCollection();
    // Must precede the geometry, which reads the area, pin and scale that the conversion changes.
    if (needsUpgrade)
        UpgradeLegacyLayout();
    pnroSpriteEntry& entry = *CurrentEntry();
    Collector::StoreReference(&meshUvs, Tarnix::ArrayOf<TE::Vector2>::New(kGridVertices));
    Collector::StoreReference(&meshPositions, Tarnix::ArrayOf<TE::Vector3>::New(kGridVertices));
    Collector::StoreReference(&meshColours, Tarnix::ArrayOf<TE::Color32>::New(kGridVertices));
    Collector::StoreReference(&meshNormals, SK::NormalsFor(entry, kGridVertices));
    Collector::StoreReference(&meshTangents, SK::TangentsFor(entry, kGridVertices));
    RebuildIndexArray();
    WriteMeshGeometry(meshPositions);
    FillMeshColours(meshColours);
    // A live mesh, such as the one Awake makes, is filled again rather than replaced.
    if (!IsLive(mesh))
        Collector::StoreReference(&mesh, SK::NewMesh(*this));
    SK::UploadAll(mesh, {meshPositions, meshUvs, meshNormals, meshTangents}, meshColours, meshIndices, renderOrder);
    SK::ShowMesh(*this, mesh);
    RefreshCollider();
    if (IsLive(this))
        RefreshMaterial();
}

// Leaves indices and colours alone, as neither depends on area, pin or margins. With the same
// entry no array is allocated, which suits an area that changes every frame.
void pnroSlicedSprite::RefreshShape()
{
    if (LengthOf(meshPositions) == 0 || !IsLive(mesh))
    {
        BuildMesh();
        return;
    }
    // The entry may have changed: its normals and tangents follow it.
    pnroSpriteEntry& entry = *(RefreshActiveCollection(), CurrentEntry());
    // Replaces the array only when the entry has gained or lost normals: going from an entry with
    // them to one without compares 16 with 0.
    if (LengthOf(meshNormals) != (LengthOf(entry.vertexNormals) > 0 ? kGridVertices : 0))
        Collector::StoreReference(&meshNormals, SK::NormalsFor(entry, kGridVertices));
    if (LengthOf(meshTangents) != (LengthOf(entry.vertexTangents) > 0 ? kGridVertices : 0))
        Collector::StoreReference(&meshTangents, SK::TangentsFor(entry, kGridVertices));
    WriteMeshGeometry(meshPositions);
    SK::UploadShape(mesh, {meshPositions, meshUvs, meshNormals, meshTangents}, renderOrder);
    RefreshCollider();
}

void pnroSlicedSprite::RefreshVertices() { RefreshShape(); }
// The grid has 16 vertices whatever the entry is, so a geometry change needs no more than a vertex
// change.
void pnroSlicedSprite::RefreshGeometry() { RefreshShape(); }

void pnroSlicedSprite::RefreshColors()
{
    // BuildMesh fills the colours as well, so nothing is left to do after it.
    if (LengthOf(meshColours) == 0 || !IsLive(mesh))
    {
        BuildMesh();
        return;
    }
    FillMeshColours(meshColours);
    mesh->SetColors32(meshColours);
}

void pnroSlicedSprite::RefreshMaterial()
{
    RefreshActiveCollection();
    SK::ShowEntryMaterial(*this, *CurrentEntry());
}

void pnroSlicedSprite::RefreshCollider()
{
    if (!fitBoxCollider)
        return;
    RefreshActiveCollection();
    SK::FitBox(*this, *CurrentEntry(), colliderCentre, colliderHalfSize);
}

void pnroSlicedSprite::ResizeBy(TE::Vector3 deltaMin, TE::Vector3 deltaMax)
{
    RefreshActiveCollection();
    // Passing through the setter brings the vertices and collider along, and an unchanged area
    // ends there without a rewrite.
    set_areaSize(SpriteResize::ByArea(*this, *CurrentEntry(), areaSize, int32_t(pin), deltaMin, deltaMax));
}

// --- engine messages ----------------------------------------------------------------------------

void pnroSlicedSprite::Awake()
{
    pnroBaseSprite::Awake();
    Collector::StoreReference(&mesh, SK::NewMesh(*this));
    SK::FindBoxColliders(*this);
    // When this does not build, the mesh stays empty, and the next shape or colour refresh builds
    // it because the arrays have no elements.
    if (IsLive(spriteCollection) && SK::ClampStoredIndex(*this, "pnroSlicedSprite"))
        BuildMesh();
}

// The mesh was made for this sprite alone, in Awake or BuildMesh, so it goes with it.
void pnroSlicedSprite::OnDestroy()
{
    if (IsLive(mesh))
        TE::Object::Destroy(mesh);
}

void RegisterSlicedSprite(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    // Marks what is made again at run time: the mesh and its arrays are kept out of the stored
    // data and come back through Awake and BuildMesh.
    const uint16_t kRunTime = FieldAttributes::Public | FieldAttributes::NotSerialized;
    using Self = pnroSlicedSprite;
    ClassBuilder<Self>(game, "", "pnroSlicedSprite")
        .Field("mesh", &Self::mesh, kRunTime)
        .Field("meshUvs", &Self::meshUvs, kRunTime)
        .Field("meshPositions", &Self::meshPositions, kRunTime)
        .Field("meshColours", &Self::meshColours, kRunTime)
        .Field("meshNormals", &Self::meshNormals, kRunTime)
        .Field("meshTangents", &Self::meshTangents, kRunTime)
        .Field("meshIndices", &Self::meshIndices, kRunTime)
        .Field("areaSize", &Self::areaSize)
        .Field("pin", &Self::pin)
        .Field("hollowCentre", &Self::hollowCentre)
        .Field("needsUpgrade", &Self::needsUpgrade)
        .Field("marginTop", &Self::marginTop)
        .Field("marginBottom", &Self::marginBottom)
        .Field("marginLeft", &Self::marginLeft)
        .Field("marginRight", &Self::marginRight)
        .Field("fitBoxCollider", &Self::fitBoxCollider)
        .Field("colliderCentre", &Self::colliderCentre)
        .Field("colliderHalfSize", &Self::colliderHalfSize)
        .Constructor<&Self::Ctor>()
        .Method("get_areaSize", &Self::get_areaSize, RH::kAccessor)
        .Method("set_areaSize", &Self::set_areaSize, RH::kAccessor)
        .Method("get_pin", &Self::get_pin, RH::kAccessor)
        .Method("set_pin", &Self::set_pin, RH::kAccessor)
        .Method("get_hollowCentre", &Self::get_hollowCentre, RH::kAccessor)
        .Method("set_hollowCentre", &Self::set_hollowCentre, RH::kAccessor)
        .Method("SetMargins", &Self::SetMargins)
        .Method("get_fitBoxCollider", &Self::get_fitBoxCollider, RH::kAccessor)
        .Method("set_fitBoxCollider", &Self::set_fitBoxCollider, RH::kAccessor)
        .Method("RebuildTriangles", &Self::RebuildTriangles)
        .Method("RebuildIndexArray", &Self::RebuildIndexArray)
        .Method("FillMeshColours", &Self::FillMeshColours)
        .Method("WriteMeshGeometry", &Self::WriteMeshGeometry)
        .Method("RefreshMaterial", &Self::RefreshMaterial, RH::kOverride)
        .Method("RefreshColors", &Self::RefreshColors, RH::kOverride)
        .Method("RefreshVertices", &Self::RefreshVertices, RH::kOverride)
        .Method("RefreshGeometry", &Self::RefreshGeometry, RH::kOverride)
        .Method("GetVertexCount", &Self::GetVertexCount, RH::kOverride)
        .Method("BuildMesh", &Self::BuildMesh, RH::kOverride)
        .Method("ResizeBy", &Self::ResizeBy, RH::kOverride)
        .Method("RefreshCollider", &Self::RefreshCollider, RH::kOverride)
        .Method("SetUpCollider", &Self::SetUpCollider, RH::kOverride)
        .Method("Awake", &Self::Awake)
        .Method("OnDestroy", &Self::OnDestroy);
}
} // namespace Pennaro
