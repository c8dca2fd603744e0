/*
 * Turns the current collection entry into vertex arrays and uploads them to a mesh that the sprite
 * owns. Awake makes the mesh and runs the full build; later changes go through the refresh
 * methods, each of which rewrites a smaller part: geometry, vertices, colours or material. The
 * mesh refreshes share the same arrays and mesh, and return without work when the mesh is not
 * live. References are stored through the collector, and the entry is read afresh on each call, so
 * a changed index takes effect at the next build or refresh.
 */
#include "Scripts/Kits/Pennaro/sprites/pnroSprite.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/ScriptArrays.h"
#include "Scripts/Kits/Pennaro/core/pnroUtil.h"
#include "Scripts/Kits/Pennaro/sprites/SpriteKindParts.h"
#include "Scripts/Kits/Pennaro/sprites/SpriteResize.h"
#include "Scripts/Kits/Pennaro/sprites/pnroCollectionSize.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteForms.h"

namespace Pennaro
{
using Tarnix::Collector;

namespace SpriteParts
{
// Raises the script's null reference error before a null pointer could be dereferenced in C++.
template<class T>
T& Required(T* value)
{
    if (value == nullptr)
        RaiseNullReference();
    return *value;
}

template<class T>
Tarnix::ArrayOf<T>* NewArray(int32_t count)
{
    return Tarnix::ArrayOf<T>::New(count);
}
} // namespace SpriteParts

namespace SP = SpriteParts;

// --- the forms that make sprites ----------------------------------------------------------------

pnroSprite* pnroSprite::AttachSprite(TE::GameObject* gameObject, pnroSpriteCollectionData* collection, int32_t index)
{
    // The namespace has to be spelled out: inside the class the plain name finds the static member
    // of the same name, which hides the template. The other two forms need it for the same reason.
    return Pennaro::AttachSprite<pnroSprite>(gameObject, collection, index);
}

pnroSprite* pnroSprite::AttachSprite(TE::GameObject* gameObject, pnroSpriteCollectionData* collection, Tarnix::String* name)
{
    return Pennaro::AttachSprite<pnroSprite>(gameObject, collection, name);
}

TE::GameObject* pnroSprite::CreateFromTexture(TE::Texture* texture, pnroCollectionSize* size, TE::Rect region, TE::Vector2 anchor)
{
    return Pennaro::CreateFromTexture<pnroSprite>(texture, size, region, anchor);
}

// --- the build slots ----------------------------------------------------------------------------

void pnroSprite::CreateMesh()
{
    // An earlier mesh is not destroyed here, so BuildMesh calls this only when the mesh is not
    // live. An object without a MeshFilter raises, after the mesh has already been stored in the
    // field.
    TE::Mesh* created = pnroUtil::CreateMesh();
    created->SetHideFlags(TE::HideFlags::DontSave);
    Collector::StoreReference(&mesh, created);
    SP::Required(GetComponent<TE::MeshFilter>()).SetMesh(created);
}

int32_t pnroSprite::GetVertexCount()
{
    // Counts the array of the last build or geometry refresh, not the current entry, so the two
    // can differ until the next one runs.
    return LengthOf(meshPositions);
}

void pnroSprite::BuildMesh()
{
    pnroSpriteEntry& entry = *CurrentEntry();
    const int32_t count = int32_t(SP::Required(entry.vertexPositions).GetLength());
    // The full build takes new arrays each time. Positions and colours have one element per
    // vertex, while normals and tangents follow the entry's own lengths: a quad without normals
    // gives 4, 4 and 0.
    Collector::StoreReference(&meshPositions, SP::NewArray<TE::Vector3>(count));
    Collector::StoreReference(&meshColours, SP::NewArray<TE::Color32>(count));
    Collector::StoreReference(&meshNormals, SP::NewArray<TE::Vector3>(LengthOf(entry.vertexNormals)));
    Collector::StoreReference(&meshTangents, SP::NewArray<TE::Vector4>(LengthOf(entry.vertexTangents)));
    FillVertexData(meshPositions, meshNormals, meshTangents);
    FillVertexColors(meshColours);
    // Covers a mesh destroyed from outside since Awake; the calls below need a live one.
    if (!IsLive(mesh))
        CreateMesh();
    mesh->Clear();
    mesh->SetVertices(meshPositions);
    mesh->SetNormals(meshNormals);
    mesh->SetTangents(meshTangents);
    mesh->SetColors32(meshColours);
    mesh->SetUV(entry.vertexUvs);
    mesh->SetTriangles(entry.triangleIndices);
    // Comes after the triangles, because assigning those makes the engine recompute the bounds and
    // would overwrite the shift by renderOrder.
    mesh->SetBounds(ShiftBoundsByOrder(ComputeLocalBounds(), renderOrder));
    RefreshMaterial();
    if (IsLive(this))
        SetUpCollider();
}

// Does the work of BuildMesh on the existing mesh: arrays are kept when their lengths still fit,
// and neither the material nor the collider is touched.
void pnroSprite::RefreshGeometry()
{
    if (!IsLive(mesh))
        return;
    pnroSpriteEntry& entry = *CurrentEntry();
    const int32_t count = int32_t(SP::Required(entry.vertexPositions).GetLength());
    // The null test matters for an entry of 0 vertices, where the length alone cannot tell a
    // missing array from an empty one. Colours are replaced along with positions, so the two keep
    // the same length.
    if (LengthOf(meshPositions) != count || meshPositions == nullptr)
    {
        Collector::StoreReference(&meshPositions, SP::NewArray<TE::Vector3>(count));
        Collector::StoreReference(&meshColours, SP::NewArray<TE::Color32>(count));
    }
    if (meshNormals == nullptr || LengthOf(meshNormals) != LengthOf(entry.vertexNormals))
        Collector::StoreReference(&meshNormals, SP::NewArray<TE::Vector3>(LengthOf(entry.vertexNormals)));
    if (meshTangents == nullptr || LengthOf(meshTangents) != LengthOf(entry.vertexTangents))
        Collector::StoreReference(&meshTangents, SP::NewArray<TE::Vector4>(LengthOf(entry.vertexTangents)));
    FillVertexData(meshPositions, meshNormals, meshTangents);
    FillVertexColors(meshColours);
    // Cleared before the upload because the vertex count may have changed: old triangles could
    // point past the end of a shorter vertex list.
    mesh->Clear();
    mesh->SetVertices(meshPositions);
    mesh->SetNormals(meshNormals);
    mesh->SetTangents(meshTangents);
    mesh->SetColors32(meshColours);
    mesh->SetUV(entry.vertexUvs);
    mesh->SetBounds(ShiftBoundsByOrder(ComputeLocalBounds(), renderOrder));
    // The triangle list makes the engine recompute the bounds: from here they are its own.
    mesh->SetTriangles(entry.triangleIndices);
}

// Leaves colours and triangles as they are and does not resize meshPositions, so it suits changes
// that keep the vertex count, such as a new scale. A different count is the work of
// RefreshGeometry.
void pnroSprite::RefreshVertices()
{
    if (!IsLive(mesh) || LengthOf(meshPositions) == 0)
        return;
    pnroSpriteEntry& entry = *CurrentEntry();
    // An empty array is accepted here, but a null one on the entry raises.
    const int32_t normals = int32_t(SP::Required(entry.vertexNormals).GetLength());
    const int32_t tangents = int32_t(SP::Required(entry.vertexTangents).GetLength());
    if (int32_t(SP::Required(meshNormals).GetLength()) != normals)
        Collector::StoreReference(&meshNormals, SP::NewArray<TE::Vector3>(normals));
    if (int32_t(SP::Required(meshTangents).GetLength()) != tangents)
        Collector::StoreReference(&meshTangents, SP::NewArray<TE::Vector4>(tangents));
    FillVertexData(meshPositions, meshNormals, meshTangents);
    mesh->SetVertices(meshPositions);
    mesh->SetNormals(meshNormals);
    mesh->SetTangents(meshTangents);
    mesh->SetUV(entry.vertexUvs);
    mesh->SetBounds(ShiftBoundsByOrder(ComputeLocalBounds(), renderOrder));
}

void pnroSprite::RefreshColors()
{
    if (!IsLive(mesh) || LengthOf(meshColours) == 0)
        return;
    FillVertexColors(meshColours);
    mesh->SetColors32(meshColours);
}

void pnroSprite::RefreshMaterial()
{
    TE::Renderer& renderer = SP::Required(GetRenderer());
    Material* material = CurrentEntry()->liveMaterial;
    // Engine equality: a destroyed material is none.
    Material* current = renderer.GetSharedMaterial();
    // Both sides are reduced to null when not live, so a destroyed current material and an entry
    // without one count as equal and nothing is written. The renderer is assigned only on a real
    // difference.
    if ((IsLive(current) ? current : nullptr) != (IsLive(material) ? material : nullptr))
        renderer.SetSharedMaterial(material);
}

void pnroSprite::ForceRebuild()
{
    pnroBaseSprite::ForceRebuild();
    // Asked after the base rebuild, as that may have changed the mesh. The filter is then given
    // the mesh again, in case it had lost it or held another.
    if (!IsLive(this) || !IsLive(mesh))
        return;
    TE::MeshFilter* filter = GetComponent<TE::MeshFilter>();
    if (IsLive(filter))
        filter->SetMesh(mesh);
}

void pnroSprite::ResizeBy(TE::Vector3 deltaMin, TE::Vector3 deltaMax)
{
    // Comes before the entry is read, so that the resize measures the entry of the refreshed
    // collection.
    RefreshActiveCollection();
    SpriteResize::ByScale(*this, *CurrentEntry(), deltaMin, deltaMax);
}

// --- engine messages ----------------------------------------------------------------------------

void pnroSprite::Awake()
{
    pnroBaseSprite::Awake();
    // Made even without a collection, so the filter has an empty mesh and later refreshes find a
    // live one to fill.
    CreateMesh();
    // The stored index has to be clamped before BuildMesh reads the current entry. When the clamp
    // returns false, the mesh stays empty.
    if (IsLive(spriteCollection) && SpriteKinds::ClampStoredIndex(*this, "pnroSprite"))
        BuildMesh();
}

void pnroSprite::OnDestroy()
{
    // The meshes are objects of their own and would outlive the component. Either may be missing
    // or already destroyed, hence the separate tests.
    if (IsLive(mesh))
        TE::Object::Destroy(mesh);
    if (IsLive(colliderMesh))
        TE::Object::Destroy(colliderMesh);
}

void RegisterSprite(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    // The mesh and its arrays are derived from the entry and made anew by Awake, so they are not
    // stored with the scene.
    const uint16_t kRunTime = FieldAttributes::Public | FieldAttributes::NotSerialized;
    using Self = pnroSprite;
    ClassBuilder<Self>(game, "", "pnroSprite")
        .Field("mesh", &Self::mesh, kRunTime)
        .Field("meshPositions", &Self::meshPositions, kRunTime)
        .Field("meshNormals", &Self::meshNormals, kRunTime)
        .Field("meshTangents", &Self::meshTangents, kRunTime)
        .Field("meshColours", &Self::meshColours, kRunTime)
        .Method("AttachSprite", RH::Static<pnroSprite*(TE::GameObject*, pnroSpriteCollectionData*, int32_t)>(&Self::AttachSprite))
        .Method("AttachSprite", RH::Static<pnroSprite*(TE::GameObject*, pnroSpriteCollectionData*, String*)>(&Self::AttachSprite))
        .Method("CreateFromTexture", &Self::CreateFromTexture)
        .Method("ForceRebuild", &Self::ForceRebuild, RH::kOverride)
        .Method("RefreshMaterial", &Self::RefreshMaterial, RH::kOverride)
        .Method("RefreshColors", &Self::RefreshColors, RH::kOverride)
        .Method("RefreshVertices", &Self::RefreshVertices, RH::kOverride)
        .Method("RefreshGeometry", &Self::RefreshGeometry, RH::kOverride)
        .Method("GetVertexCount", &Self::GetVertexCount, RH::kOverride)
        .Method("BuildMesh", &Self::BuildMesh, RH::kOverride)
        .Method("ResizeBy", &Self::ResizeBy, RH::kOverride)
        .Method("Awake", &Self::Awake)
        .Method("OnDestroy", &Self::OnDestroy);
}
} // namespace Pennaro
