/*
 * Draws a sprite entry as one quad cut to the window between clipMin and clipMax, and can fit a
 * box collider to what is left. BuildMesh makes the arrays and uploads everything; the lighter
 * refreshes rewrite part of them and fall back to BuildMesh while there is no mesh or array.
 * WriteMeshGeometry passes the collider's centre and half size along with the corners, and
 * RefreshCollider uses them, so geometry comes before collider. Work on an entry starts with
 * RefreshActiveCollection, then CurrentEntry.
 */
#include "Scripts/Kits/Pennaro/sprites/pnroClippedSprite.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/ScriptArrays.h"
#include "Scripts/Kits/Pennaro/sprites/SpriteKindParts.h"
#include "Scripts/Kits/Pennaro/sprites/SpriteResize.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteMeshBuilder.h"

namespace Pennaro
{
using Tarnix::Collector;
namespace SK = SpriteKinds;

namespace
{
// Shared by all vertex arrays, which must keep equal lengths; the last corner is at this minus 1.
constexpr int32_t kQuadVertices = 4;
}

// Opens the window's far corner to (1, 1), so a new sprite with clipMin at (0, 0) shows its whole
// entry.
void pnroClippedSprite::Ctor()
{
    pnroBaseSprite::Ctor();
    clipMax = {1.0f, 1.0f};
}

// --- the setters --------------------------------------------------------------------------------

void pnroClippedSprite::set_clipMin(TE::Vector2 value)
{
    // An unchanged value returns early, which spares a full rebuild.
    if (value == clipMin)
        return;
    clipMin = value;
    BuildMesh();
    // Building reaches out to the collider and the material, after which this sprite may be gone,
    // so it is checked before going on.
    if (IsLive(this))
        RefreshCollider();
}

void pnroClippedSprite::set_clipMax(TE::Vector2 value)
{
    if (value == clipMax)
        return;
    clipMax = value;
    BuildMesh();
    if (IsLive(this))
        RefreshCollider();
}

// Worked out from the two corners on each call, so the field is just the last answer given.
// Corners (0.25, 0) and (0.75, 1) give x 0.25, y 0, width 0.5 and height 1.
TE::Rect pnroClippedSprite::get_clipArea()
{
    clipArea = {clipMin.x, clipMin.y, clipMax.x - clipMin.x, clipMax.y - clipMin.y};
    return clipArea;
}

// Goes through both setters, so a change of both corners builds twice, the first time with the new
// near corner and the old far one. Going from the full window to x 0.5, width 0.25 passes through
// 0.5..1 before reaching 0.5..0.75.
void pnroClippedSprite::set_clipArea(TE::Rect rect)
{
    set_clipMin({rect.x, rect.y});
    if (IsLive(this))
        set_clipMax({rect.x + rect.width, rect.y + rect.height});
}

// Switching it off leaves the collider as it is, because RefreshCollider returns at once when the
// flag is false.
void pnroClippedSprite::set_fitBoxCollider(bool value)
{
    if (value == fitBoxCollider)
        return;
    fitBoxCollider = value;
    RefreshCollider();
}

// --- the geometry -------------------------------------------------------------------------------

void pnroClippedSprite::FillMeshColours(Tarnix::ArrayOf<TE::Color32>* colours)
{
    // Every entry's four colours, drawable or not: a later switch to a quad shows no stale tint.
    SK::FillTint(*this, colours, kQuadVertices);
}

// Fills corners, texture coordinates and, where the entry has them, normals and tangents. The
// arrays must already have their full length, and the normals are worked out from the
// meshPositions field, which the callers here also pass as the argument.
void pnroClippedSprite::WriteMeshGeometry(Tarnix::ArrayOf<TE::Vector3>* positions)
{
    RefreshActiveCollection();
    pnroSpriteEntry* entry = CurrentEntry();
    // Starting values for the box depth, handed to SolidBoxDepth before the geometry takes them.
    float depthOffset = 0.0f;
    float depthHalfSize = 0.5f;
    SK::SolidBoxDepth(*this, depthOffset, depthHalfSize);
    pnroSpriteMeshBuilder::WriteClippedGeometry(positions, meshUvs, 0, colliderCentre, colliderHalfSize, entry, meshScale, clipMin, clipMax, depthOffset,
                                                depthHalfSize);
    // Needs the finished corners, as it interpolates between the first and the last of them.
    if (LengthOf(meshNormals) > 0 || LengthOf(meshTangents) > 0)
        pnroSpriteMeshBuilder::InterpolateNormals(meshPositions, entry->vertexNormals, entry->vertexTangents, meshNormals, meshTangents,
                                                  (*meshPositions)[0], (*meshPositions)[kQuadVertices - 1]);
    // An entry that is no plain quad gets all corners at zero, so its triangles have no area and
    // nothing is drawn. This comes last because the normals above need the real corners.
    if (!SK::IsPlainQuad(*entry))
        SK::ZeroPositions(positions);
}

// Replaces every array, even when one of the right length exists, but keeps a live mesh. Other
// code holding an old array no longer sees changes.
void pnroClippedSprite::BuildMesh()
{
    RefreshActiveCollection();
    pnroSpriteEntry* entry = CurrentEntry();
    Collector::StoreReference(&meshUvs, Tarnix::ArrayOf<TE::Vector2>::New(kQuadVertices));
    Collector::StoreReference(&meshPositions, Tarnix::ArrayOf<TE::Vector3>::New(kQuadVertices));
    Collector::StoreReference(&meshColours, Tarnix::ArrayOf<TE::Color32>::New(kQuadVertices));
    // Normals and tangents depend on the entry, so they are chosen before WriteMeshGeometry, which
    // tests their lengths.
    Collector::StoreReference(&meshNormals, SK::NormalsFor(*entry, kQuadVertices));
    Collector::StoreReference(&meshTangents, SK::TangentsFor(*entry, kQuadVertices));
    WriteMeshGeometry(meshPositions);
    FillMeshColours(meshColours);
    if (!IsLive(mesh))
        Collector::StoreReference(&mesh, SK::NewMesh(*this));
    // Two triangles of three corners each.
    Tarnix::ArrayOf<int32_t>* indices = Tarnix::ArrayOf<int32_t>::New(6);
    pnroSpriteMeshBuilder::WriteClippedIndices(indices, 0, 0, entry);
    SK::UploadAll(mesh, {meshPositions, meshUvs, meshNormals, meshTangents}, meshColours, indices, renderOrder);
    SK::ShowMesh(*this, mesh);
    // Follows the geometry, as the box is fitted to the values written there.
    RefreshCollider();
    // Fitting the collider may end this sprite's life, so the material is left alone in that case.
    if (IsLive(this))
        RefreshMaterial();
}

void pnroClippedSprite::RefreshShape()
{
    // Before the first build, or once the mesh is gone, there is nothing to update; the full build
    // also uploads, so nothing is left to do after it.
    if (LengthOf(meshPositions) == 0 || !IsLive(mesh))
    {
        BuildMesh();
        return;
    }
    // The entry may have changed: its normals and tangents follow it.
    pnroSpriteEntry& entry = *(RefreshActiveCollection(), CurrentEntry());
    // The array is replaced only when its length no longer suits the entry: going from an entry
    // with normals to one without compares 4 with 0. With equal lengths it is reused and
    // overwritten.
    if (LengthOf(meshNormals) != (LengthOf(entry.vertexNormals) > 0 ? kQuadVertices : 0))
        Collector::StoreReference(&meshNormals, SK::NormalsFor(entry, kQuadVertices));
    if (LengthOf(meshTangents) != (LengthOf(entry.vertexTangents) > 0 ? kQuadVertices : 0))
        Collector::StoreReference(&meshTangents, SK::TangentsFor(entry, kQuadVertices));
    WriteMeshGeometry(meshPositions);
    // Colours and triangles stay as uploaded, and the collider is not refitted here.
    SK::UploadShape(mesh, {meshPositions, meshUvs, meshNormals, meshTangents}, renderOrder);
}

// Positions and texture coordinates are both cut by the window and written together, so both
// refreshes take the same path.
void pnroClippedSprite::RefreshVertices() { RefreshShape(); }
void pnroClippedSprite::RefreshGeometry() { RefreshShape(); }

void pnroClippedSprite::RefreshColors()
{
    if (LengthOf(meshColours) == 0 || !IsLive(mesh))
    {
        BuildMesh();
        return;
    }
    // A change of tint leaves the shape alone, so only the colours are uploaded.
    FillMeshColours(meshColours);
    mesh->SetColors32(meshColours);
}

void pnroClippedSprite::RefreshMaterial()
{
    RefreshActiveCollection();
    SK::ShowEntryMaterial(*this, *CurrentEntry());
}

// Uses the centre and half size from the latest geometry pass, so after a change of shape that
// pass has to run first.
void pnroClippedSprite::RefreshCollider()
{
    if (!fitBoxCollider)
        return;
    RefreshActiveCollection();
    SK::FitBox(*this, *CurrentEntry(), colliderCentre, colliderHalfSize);
}

void pnroClippedSprite::ResizeBy(TE::Vector3 deltaMin, TE::Vector3 deltaMax)
{
    RefreshActiveCollection();
    SpriteResize::ByScale(*this, *CurrentEntry(), deltaMin, deltaMax);
}

// --- engine messages ----------------------------------------------------------------------------

void pnroClippedSprite::Awake()
{
    // The base wakes first. The mesh is made even without a collection, so a later BuildMesh finds
    // it and fills it instead of making another.
    pnroBaseSprite::Awake();
    Collector::StoreReference(&mesh, SK::NewMesh(*this));
    // The stored index is looked at only with a live collection; if either test fails, the mesh
    // stays empty for now.
    if (IsLive(spriteCollection) && SK::ClampStoredIndex(*this, "pnroClippedSprite"))
        BuildMesh();
}

// The sprite made this mesh for itself, so it has to destroy it too.
void pnroClippedSprite::OnDestroy()
{
    if (IsLive(mesh))
        TE::Object::Destroy(mesh);
}

void RegisterClippedSprite(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    // The mesh and its arrays are not saved, as Awake builds them again; the window, the collider
    // flag and the box values do not carry this mark.
    const uint16_t kRunTime = FieldAttributes::Public | FieldAttributes::NotSerialized;
    using Self = pnroClippedSprite;
    ClassBuilder<Self>(game, "", "pnroClippedSprite")
        .Field("mesh", &Self::mesh, kRunTime)
        .Field("meshUvs", &Self::meshUvs, kRunTime)
        .Field("meshPositions", &Self::meshPositions, kRunTime)
        .Field("meshColours", &Self::meshColours, kRunTime)
        .Field("meshNormals", &Self::meshNormals, kRunTime)
        .Field("meshTangents", &Self::meshTangents, kRunTime)
        .Field("clipMin", &Self::clipMin)
        .Field("clipMax", &Self::clipMax)
        .Field("clipArea", &Self::clipArea)
        .Field("fitBoxCollider", &Self::fitBoxCollider)
        .Field("colliderCentre", &Self::colliderCentre)
        .Field("colliderHalfSize", &Self::colliderHalfSize)
        .Constructor<&Self::Ctor>()
        .Method("get_clipMin", &Self::get_clipMin, RH::kAccessor)
        .Method("set_clipMin", &Self::set_clipMin, RH::kAccessor)
        .Method("get_clipMax", &Self::get_clipMax, RH::kAccessor)
        .Method("set_clipMax", &Self::set_clipMax, RH::kAccessor)
        .Method("get_clipArea", &Self::get_clipArea, RH::kAccessor)
        .Method("set_clipArea", &Self::set_clipArea, RH::kAccessor)
        .Method("get_fitBoxCollider", &Self::get_fitBoxCollider, RH::kAccessor)
        .Method("set_fitBoxCollider", &Self::set_fitBoxCollider, RH::kAccessor)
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
