/*
 * Turns an area size, a pin and one collection entry into a mesh of repeated quads, and keeps the
 * shown mesh and an optional box in step with them. BuildMesh is the centre: it checks the entry
 * and the tile count, sizes the arrays, writes geometry, blends normals, tints and uploads, then
 * refreshes the collider and the material. The area and pin setters reach it through
 * RefreshVertices, ResizeBy through the area setter, and Awake directly. The arrays and the box
 * numbers stay on the sprite between builds, so RefreshColors and RefreshCollider can work from
 * the last build.
 */
#include "Scripts/Kits/Pennaro/sprites/pnroTiledSprite.h"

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

#include <string>

namespace Pennaro
{
using Tarnix::Collector;
namespace SK = SpriteKinds;

void pnroTiledSprite::Ctor()
{
    pnroBaseSprite::Ctor();
    areaSize = {50.0f, 50.0f};
    pin = pnroPin::BottomLeft;
}

// --- the setters --------------------------------------------------------------------------------

void pnroTiledSprite::set_areaSize(TE::Vector2 value)
{
    if (value == areaSize)
        return;
    areaSize = value;
    RefreshVertices();
    // The rebuild calls into the engine, which may destroy this sprite, so it is checked again
    // before its collider is touched.
    if (IsLive(this))
        RefreshCollider();
}

void pnroTiledSprite::set_pin(pnroPin value)
{
    if (value == pin)
        return;
    pin = value;
    RefreshVertices();
    if (IsLive(this))
        RefreshCollider();
}

void pnroTiledSprite::set_fitBoxCollider(bool value)
{
    if (value == fitBoxCollider)
        return;
    fitBoxCollider = value;
    // No rebuild is needed, because each build stores colliderCentre and colliderHalfSize even
    // while the flag is clear. Clearing the flag leaves the box as last fitted, since
    // RefreshCollider then returns at once.
    RefreshCollider();
}

// --- the geometry -------------------------------------------------------------------------------

void pnroTiledSprite::SizeArrays(pnroSpriteEntry& entry, int32_t vertices, int32_t indices)
{
    // These three arrays are replaced together, so the length of meshUvs speaks for all of them.
    // With tiles of 20 texels, widening an area from 50 to 55 keeps 3 columns and the same arrays;
    // 70 needs 4 columns and new ones.
    if (meshUvs == nullptr || LengthOf(meshUvs) != vertices)
    {
        Collector::StoreReference(&meshUvs, Tarnix::ArrayOf<TE::Vector2>::New(vertices));
        Collector::StoreReference(&meshPositions, Tarnix::ArrayOf<TE::Vector3>::New(vertices));
        Collector::StoreReference(&meshColours, Tarnix::ArrayOf<TE::Color32>::New(vertices));
    }
    if (meshIndices == nullptr || LengthOf(meshIndices) != indices)
        Collector::StoreReference(&meshIndices, Tarnix::ArrayOf<int32_t>::New(indices));
    // Asked for on each build, because the result depends on the entry as well as on the vertex
    // count.
    Collector::StoreReference(&meshNormals, SK::NormalsFor(entry, vertices));
    Collector::StoreReference(&meshTangents, SK::TangentsFor(entry, vertices));
}

void pnroTiledSprite::BlendNormals(pnroSpriteEntry& entry)
{
    // Corners 0 and 3 are read without a length check, so the entry must have at least four
    // vertices here.
    const TE::Vector3 p0 = (*entry.vertexPositions)[0];
    const TE::Vector3 p3 = (*entry.vertexPositions)[3];
    const TE::Vector2 texel = entry.texelScale;
    const TE::Vector3 cornerMin{p0.x * areaSize.x * texel.x * meshScale.x, p0.y * areaSize.y * texel.y * meshScale.y, 0.0f};
    const TE::Vector3 cornerMax{p3.x * areaSize.x * texel.x * meshScale.x, p3.y * areaSize.y * texel.y * meshScale.y, 0.0f};
    pnroSpriteMeshBuilder::InterpolateNormals(meshPositions, entry.vertexNormals, entry.vertexTangents, meshNormals, meshTangents, cornerMin,
                                              cornerMax);
}

void pnroTiledSprite::BuildMesh()
{
    RefreshActiveCollection();
    pnroSpriteEntry* entry = CurrentEntry();
    // The tiles and the normals' blend read the entry's corners 0 and 3.
    bool tiled = LengthOf(entry->vertexPositions) >= 4;
    const std::string owner = "pnroTiledSprite on '" + Utf8(GetGameObject()->GetName()) + "': sprite '" + Utf8(entry->spriteName) + "' ";
    if (!tiled)
        LogError(owner + "has " + std::to_string(LengthOf(entry->vertexPositions)) + " vertices, not the four corners a tile needs; nothing is drawn");
    // The counts are 64-bit because a stored area can be huge; TilesFit hands them back for the
    // error text.
    int64_t across = 0;
    int64_t up = 0;
    // A stored area is refused before its arrays are asked for.
    if (tiled && !pnroSpriteMeshBuilder::TilesFit(entry, areaSize, across, up))
    {
        LogError(owner + pnroSpriteMeshBuilder::TooManyTiles(across, up) + "; nothing is drawn");
        tiled = false;
    }
    // Zero counts stand for a refused entry or area. The steps below still run and upload empty
    // arrays, so an earlier picture does not stay on screen. An area of 50 x 30 with tiles of 20
    // texels gives 3 x 2 tiles: 24 vertices and 36 indices.
    int32_t vertices = 0;
    int32_t indices = 0;
    if (tiled)
        pnroSpriteMeshBuilder::TiledCounts(vertices, indices, entry, areaSize);
    SizeArrays(*entry, vertices, indices);
    // These values stand when there is no solid box: depth centred on 0, reaching 0.5 to each
    // side.
    float depthOffset = 0.0f;
    float depthHalfSize = 0.5f;
    SK::SolidBoxDepth(*this, depthOffset, depthHalfSize);
    if (tiled)
    {
        // The same call yields the box: 5 x 3 units pinned BottomLeft give centre (2.5, 1.5, 0)
        // and half size (2.5, 1.5, 0.5).
        pnroSpriteMeshBuilder::WriteTiledGeometry(meshPositions, meshUvs, 0, colliderCentre, colliderHalfSize, entry, int32_t(pin), meshScale, areaSize,
                                                  depthOffset, depthHalfSize);
        pnroSpriteMeshBuilder::WriteTiledIndices(meshIndices, 0, 0, entry, areaSize);
    }
    else
        colliderCentre = colliderHalfSize = {};
    // Empty arrays mean nothing to blend, which also keeps BlendNormals away from an entry without
    // its four corners.
    if (LengthOf(meshNormals) > 0 || LengthOf(meshTangents) > 0)
        BlendNormals(*entry);
    SK::FillTint(*this, meshColours, vertices);
    if (!IsLive(mesh))
        Collector::StoreReference(&mesh, SK::NewMesh(*this));
    SK::UploadAll(mesh, {meshPositions, meshUvs, meshNormals, meshTangents}, meshColours, meshIndices, renderOrder);
    SK::ShowMesh(*this, mesh);
    // Comes after the geometry step, since it fits the box numbers written there.
    RefreshCollider();
    if (IsLive(this))
        RefreshMaterial();
}

void pnroTiledSprite::RefreshColors()
{
    // Without colours or a live mesh there is nothing to recolour in place, so a full build takes
    // over.
    if (LengthOf(meshColours) == 0 || !IsLive(mesh))
    {
        BuildMesh();
        return;
    }
    // The array still has the length of the last build and so matches the mesh's vertices;
    // positions and indices are left alone.
    SK::FillTint(*this, meshColours, LengthOf(meshColours));
    mesh->SetColors32(meshColours);
}

void pnroTiledSprite::RefreshMaterial()
{
    RefreshActiveCollection();
    SK::ShowEntryMaterial(*this, *CurrentEntry());
}

void pnroTiledSprite::RefreshCollider()
{
    if (!fitBoxCollider)
        return;
    RefreshActiveCollection();
    SK::FitBox(*this, *CurrentEntry(), colliderCentre, colliderHalfSize);
}

void pnroTiledSprite::ResizeBy(TE::Vector3 deltaMin, TE::Vector3 deltaMax)
{
    RefreshActiveCollection();
    // ByArea runs first and moves the object, then the setter rebuilds. At 0.1 units per texel,
    // moving the left edge right by 1 unit takes a width of 50 down to 40. If the size comes back
    // unchanged, no build runs.
    set_areaSize(SpriteResize::ByArea(*this, *CurrentEntry(), areaSize, int32_t(pin), deltaMin, deltaMax));
}

// --- engine messages ----------------------------------------------------------------------------

void pnroTiledSprite::Awake()
{
    pnroBaseSprite::Awake();
    // Made before the collection is checked, so a sprite without a collection still owns a mesh.
    Collector::StoreReference(&mesh, SK::NewMesh(*this));
    if (!IsLive(spriteCollection))
        return;
    if (SK::ClampStoredIndex(*this, "pnroTiledSprite"))
        BuildMesh();
    // After the first build, as stored scenes expect: that build fits only a box already held.
    if (IsLive(this))
        SK::FindBoxColliders(*this);
}

void pnroTiledSprite::OnDestroy()
{
    // The sprite made this mesh for itself alone, so it destroys it too.
    if (IsLive(mesh))
        TE::Object::Destroy(mesh);
}

void RegisterTiledSprite(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    // Build results are kept out of serialization and made again by BuildMesh; the area, pin,
    // collider flag and box numbers are registered without this mark.
    const uint16_t kRunTime = FieldAttributes::Public | FieldAttributes::NotSerialized;
    using Self = pnroTiledSprite;
    ClassBuilder<Self>(game, "", "pnroTiledSprite")
        .Field("mesh", &Self::mesh, kRunTime)
        .Field("meshUvs", &Self::meshUvs, kRunTime)
        .Field("meshPositions", &Self::meshPositions, kRunTime)
        .Field("meshColours", &Self::meshColours, kRunTime)
        .Field("meshNormals", &Self::meshNormals, kRunTime)
        .Field("meshTangents", &Self::meshTangents, kRunTime)
        .Field("meshIndices", &Self::meshIndices, kRunTime)
        .Field("areaSize", &Self::areaSize)
        .Field("pin", &Self::pin)
        .Field("fitBoxCollider", &Self::fitBoxCollider)
        .Field("colliderCentre", &Self::colliderCentre)
        .Field("colliderHalfSize", &Self::colliderHalfSize)
        .Constructor<&Self::Ctor>()
        .Method("get_areaSize", &Self::get_areaSize, RH::kAccessor)
        .Method("set_areaSize", &Self::set_areaSize, RH::kAccessor)
        .Method("get_pin", &Self::get_pin, RH::kAccessor)
        .Method("set_pin", &Self::set_pin, RH::kAccessor)
        .Method("get_fitBoxCollider", &Self::get_fitBoxCollider, RH::kAccessor)
        .Method("set_fitBoxCollider", &Self::set_fitBoxCollider, RH::kAccessor)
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
