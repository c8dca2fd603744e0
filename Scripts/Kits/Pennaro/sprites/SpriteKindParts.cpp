/*
 * Holds the steps that different sprite kinds share when they build and refresh their meshes. A
 * sprite first has its stored index clamped, then its colliders found, its arrays sized and
 * filled, and its mesh uploaded in full or with the shape alone. The helpers work directly on the
 * sprite's fields and on the entry passed in. Missing or destroyed objects that a step cannot do
 * without raise a null reference, while absent colliders are skipped.
 */
#include "Scripts/Kits/Pennaro/sprites/SpriteKindParts.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/ScriptArrays.h"
#include "Scripts/Kits/Pennaro/core/pnroUtil.h"
#include "Scripts/Kits/Pennaro/sprites/SpriteColliderCalls.h"
#include "Scripts/Kits/Pennaro/sprites/pnroBaseSprite.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteMeshBuilder.h"

#include <string>

namespace Pennaro
{
namespace SpriteKinds
{
using Tarnix::Collector;

namespace
{
// Looked up on every call rather than cached, and a destroyed filter is treated like a missing
// one.
TE::MeshFilter& FilterOf(pnroBaseSprite& sprite)
{
    TE::MeshFilter* filter = sprite.GetComponent<TE::MeshFilter>();
    if (!IsLive(filter))
        RaiseNullReference();
    return *filter;
}
} // namespace

TE::Mesh* NewMesh(pnroBaseSprite& sprite)
{
    TE::Mesh* mesh = pnroUtil::CreateMesh();
    // The mesh is generated at run time, so it is kept out of saved scenes.
    mesh->SetHideFlags(TE::HideFlags::DontSave);
    FilterOf(sprite).SetMesh(mesh);
    return mesh;
}

void ShowMesh(pnroBaseSprite& sprite, TE::Mesh* mesh)
{
    FilterOf(sprite).SetMesh(mesh);
}

// Writes the corrected index back to the sprite. False means there is no entry to draw, and the
// caller must not go on to index the entries.
bool ClampStoredIndex(pnroBaseSprite& sprite, const char* kind)
{
    // Stored data may name an entry its platform variant lacks: first the configured
    // collection's own entries (when it holds any), then the effective collection's.
    const int32_t own = LengthOf(sprite.spriteCollection->entries);
    // With 5 own entries, index 7 becomes 0. With none, an index of 7 passes through and is judged
    // by the effective collection below.
    if (sprite.spriteIndex < 0 || (own > 0 && sprite.spriteIndex >= own))
        sprite.spriteIndex = 0;
    if (!IsLive(sprite.activeCollection))
        RaiseNullReference();
    const int32_t count = LengthOf(sprite.activeCollection->entries);
    if (count == 0)
    {
        LogError(std::string(kind) + " on '" + Utf8(sprite.GetGameObject()->GetName()) + "': collection '" +
                 Utf8(sprite.activeCollection->GetName()) + "' has no entries; nothing is drawn");
        return false;
    }
    // Here the index falls to the last entry rather than the first: 7 with 6 effective entries
    // becomes 5.
    if (sprite.spriteIndex >= count)
        sprite.spriteIndex = count - 1;
    return true;
}

// Keeps a depth set on the box when the sprite's width and height are refitted. A box with centre
// z 2 and depth 3 gives offset 2 and half size 1.5.
void SolidBoxDepth(pnroBaseSprite& sprite, float& depthOffset, float& depthHalfSize)
{
    depthOffset = 0.0f;
    depthHalfSize = 0.5f;
    TE::Vector3 centre{};
    TE::Vector3 size{};
    // When there is no live box or no installed physics, the defaults stand: one unit deep,
    // centred on 0.
    if (IsLive(sprite.solidBoxCollider) && SolidColliders::GetBoxShape(sprite.solidBoxCollider, centre, size))
    {
        depthOffset = centre.z;
        depthHalfSize = size.z * 0.5f;
    }
}

// Searches only when the held reference is dead, and adds no collider itself. A destroyed result
// is stored as null, so a stale reference is not kept.
void FindBoxColliders(pnroBaseSprite& sprite)
{
    if (!IsLive(sprite.solidBoxCollider))
    {
        TE::Component* solid = SolidColliders::GetBox(sprite.GetGameObject());
        Collector::StoreReference(&sprite.solidBoxCollider, IsLive(solid) ? solid : nullptr);
    }
    if (!IsLive(sprite.flatBoxCollider))
    {
        TE::BoxCollider2D* flat = sprite.GetComponent<TE::BoxCollider2D>();
        Collector::StoreReference(&sprite.flatBoxCollider, IsLive(flat) ? flat : nullptr);
    }
}

// The entry's collider space decides which box is fitted; with any other space neither is touched.
// Sizes are doubled because colliders take full extents: half (1, 0.5) gives 2 x 1. The flat box
// drops the depth.
void FitBox(pnroBaseSprite& sprite, pnroSpriteEntry& entry, TE::Vector3 centre, TE::Vector3 halfSize)
{
    if (entry.colliderSpace == pnroColliderSpace::Space3D)
    {
        if (IsLive(sprite.solidBoxCollider))
            SolidColliders::SetBox(sprite.solidBoxCollider, centre, halfSize * 2.0f);
    }
    else if (entry.colliderSpace == pnroColliderSpace::Space2D)
    {
        if (IsLive(sprite.flatBoxCollider))
        {
            sprite.flatBoxCollider->SetSize({2.0f * halfSize.x, 2.0f * halfSize.y});
            sprite.flatBoxCollider->SetOffset({centre.x, centre.y});
        }
    }
}

void ShowEntryMaterial(pnroBaseSprite& sprite, pnroSpriteEntry& entry)
{
    TE::Renderer* renderer = sprite.GetRenderer();
    if (renderer == nullptr)
        RaiseNullReference();
    Material* material = entry.liveMaterial;
    // Engine equality: a destroyed material is none.
    Material* current = renderer->GetSharedMaterial();
    // Assigns only on a real change. Destroyed and null compare equal, so two dead materials cause
    // no assignment.
    if ((IsLive(current) ? current : nullptr) != (IsLive(material) ? material : nullptr))
        renderer->SetSharedMaterial(material);
}

// Four vertices alone are not enough, since custom geometry may also have four.
bool IsPlainQuad(pnroSpriteEntry& entry)
{
    return LengthOf(entry.vertexPositions) == 4 && !entry.customGeometry;
}

// Moves every vertex to one point, so the triangles have no area and draw nothing while the array
// keeps its length.
void ZeroPositions(Tarnix::ArrayOf<TE::Vector3>* positions)
{
    for (int32_t i = 0; i < LengthOf(positions); ++i)
        (*positions)[i] = {0.0f, 0.0f, 0.0f};
}

// The length is the caller's vertex count, not the entry's, since a kind may make more vertices
// than its entry has. An entry without normals gives an empty array, so the mesh gets none.
Tarnix::ArrayOf<TE::Vector3>* NormalsFor(pnroSpriteEntry& entry, int32_t count)
{
    return Tarnix::ArrayOf<TE::Vector3>::New(LengthOf(entry.vertexNormals) > 0 ? count : 0);
}

Tarnix::ArrayOf<TE::Vector4>* TangentsFor(pnroSpriteEntry& entry, int32_t count)
{
    return Tarnix::ArrayOf<TE::Vector4>::New(LengthOf(entry.vertexTangents) > 0 ? count : 0);
}

// Raises when the effective collection is gone, because its premultiplied flag decides how the
// colour is written.
void FillTint(pnroBaseSprite& sprite, Tarnix::ArrayOf<TE::Color32>* colours, int32_t count)
{
    if (!IsLive(sprite.activeCollection))
        RaiseNullReference();
    pnroSpriteMeshBuilder::FillColors(colours, 0, count, sprite.spriteColor, sprite.activeCollection->alphaPremultiplied);
}

namespace
{
void SetOrderedBounds(TE::Mesh* mesh, int32_t renderOrder)
{
    // Recomputed from the vertices first, so the order shift is applied once and does not pile up
    // over repeated uploads.
    mesh->RecalculateBounds();
    mesh->SetBounds(pnroBaseSprite::ShiftBoundsByOrder(mesh->GetBounds(), renderOrder));
}
} // namespace

void UploadAll(TE::Mesh* mesh, const ShapeArrays& shape, Tarnix::ArrayOf<TE::Color32>* colours, Tarnix::ArrayOf<int32_t>* indices,
               int32_t renderOrder)
{
    // Old triangles could point past a shorter vertex array, so everything is cleared first.
    // Positions then go in before the other streams and the triangles, which depend on the vertex
    // count.
    mesh->Clear();
    mesh->SetVertices(shape.positions);
    mesh->SetColors32(colours);
    mesh->SetUV(shape.uvs);
    mesh->SetNormals(shape.normals);
    mesh->SetTangents(shape.tangents);
    mesh->SetTriangles(indices);
    SetOrderedBounds(mesh, renderOrder);
}

// Leaves colours and triangles as the last full upload set them, so the vertex count must not have
// changed since; otherwise UploadAll is needed.
void UploadShape(TE::Mesh* mesh, const ShapeArrays& shape, int32_t renderOrder)
{
    mesh->SetVertices(shape.positions);
    mesh->SetUV(shape.uvs);
    mesh->SetNormals(shape.normals);
    mesh->SetTangents(shape.tangents);
    SetOrderedBounds(mesh, renderOrder);
}
} // namespace SpriteKinds
} // namespace Pennaro
