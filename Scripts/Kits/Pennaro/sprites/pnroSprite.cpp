#include "Scripts/Kits/Pennaro/sprites/pnroSprite.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/ScriptArrays.h"
#include "Scripts/Kits/Pennaro/core/pnroUtil.h"
#include "Scripts/Kits/Pennaro/sprites/pnroCollectionSize.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteForms.h"

#include <cmath>

namespace Pennaro
{
using Tarnix::Collector;

namespace SpriteParts
{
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
    TE::Mesh* created = pnroUtil::CreateMesh();
    created->SetHideFlags(TE::HideFlags::DontSave);
    Collector::StoreReference(&mesh, created);
    SP::Required(GetComponent<TE::MeshFilter>()).SetMesh(created);
}

int32_t pnroSprite::GetVertexCount()
{
    return LengthOf(meshPositions);
}

void pnroSprite::BuildMesh()
{
    pnroSpriteEntry& entry = *CurrentEntry();
    const int32_t count = int32_t(SP::Required(entry.vertexPositions).GetLength());
    Collector::StoreReference(&meshPositions, SP::NewArray<TE::Vector3>(count));
    Collector::StoreReference(&meshColours, SP::NewArray<TE::Color32>(count));
    Collector::StoreReference(&meshNormals, SP::NewArray<TE::Vector3>(LengthOf(entry.vertexNormals)));
    Collector::StoreReference(&meshTangents, SP::NewArray<TE::Vector4>(LengthOf(entry.vertexTangents)));
    FillVertexData(meshPositions, meshNormals, meshTangents);
    FillVertexColors(meshColours);
    if (!IsLive(mesh))
        CreateMesh();
    mesh->Clear();
    mesh->SetVertices(meshPositions);
    mesh->SetNormals(meshNormals);
    mesh->SetTangents(meshTangents);
    mesh->SetColors32(meshColours);
    mesh->SetUV(entry.vertexUvs);
    mesh->SetTriangles(entry.triangleIndices);
    mesh->SetBounds(ShiftBoundsByOrder(ComputeLocalBounds(), renderOrder));
    RefreshMaterial();
    if (IsLive(this))
        SetUpCollider();
}

void pnroSprite::RefreshGeometry()
{
    if (!IsLive(mesh))
        return;
    pnroSpriteEntry& entry = *CurrentEntry();
    const int32_t count = int32_t(SP::Required(entry.vertexPositions).GetLength());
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

void pnroSprite::RefreshVertices()
{
    if (!IsLive(mesh) || LengthOf(meshPositions) == 0)
        return;
    pnroSpriteEntry& entry = *CurrentEntry();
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
    if ((IsLive(current) ? current : nullptr) != (IsLive(material) ? material : nullptr))
        renderer.SetSharedMaterial(material);
}

void pnroSprite::ForceRebuild()
{
    pnroBaseSprite::ForceRebuild();
    if (!IsLive(this) || !IsLive(mesh))
        return;
    TE::MeshFilter* filter = GetComponent<TE::MeshFilter>();
    if (IsLive(filter))
        filter->SetMesh(mesh);
}

void pnroSprite::ResizeBy(TE::Vector3 deltaMin, TE::Vector3 deltaMax)
{
    pnroSpriteEntry& entry = *(RefreshActiveCollection(), CurrentEntry());
    Tarnix::ArrayOf<TE::Vector3>& full = SP::Required(entry.fullBounds);
    const TE::Vector3 a{std::fabs(meshScale.x), std::fabs(meshScale.y), std::fabs(meshScale.z)};
    const TE::Vector3 c = full[0];
    const TE::Vector3 e = full[1];
    const TE::Vector3 centre = TE::Vector3::Scale(c, meshScale);
    const TE::Vector3 min = centre - TE::Vector3::Scale(e, a) * 0.5f;
    const TE::Vector3 n = TE::Vector3::Scale(e, a) + deltaMax - deltaMin;
    float kx = n.x / e.x;
    float ky = n.y / e.y;
    // Never under a tenth of a texel: the old width stays and the lower edge does not move.
    if (kx * e.x < 0.1f * entry.texelScale.x && kx < a.x)
    {
        kx = a.x;
        deltaMin.x = 0.0f;
    }
    if (ky * e.y < 0.1f * entry.texelScale.y && ky < a.y)
    {
        ky = a.y;
        deltaMin.y = 0.0f;
    }
    kx = TE::Mathf::Approximately(a.x, 0.0f) ? 0.0f : kx / a.x;
    ky = TE::Mathf::Approximately(a.y, 0.0f) ? 0.0f : ky / a.y;
    const TE::Vector3 p = deltaMin + min - TE::Vector3{min.x * kx, min.y * ky, 0.0f};
    TE::Transform* transform = GetTransform();
    transform->SetPosition(transform->TransformPoint(p.x, p.y, 0.0f));
    set_meshScale({kx * meshScale.x, ky * meshScale.y, meshScale.z});
}

// --- engine messages ----------------------------------------------------------------------------

void pnroSprite::Awake()
{
    pnroBaseSprite::Awake();
    CreateMesh();
    if (!IsLive(spriteCollection))
        return;
    // Stored data may name an entry its platform variant lacks: first the configured
    // collection's own entries (when it holds any), then the effective collection's.
    const int32_t own = LengthOf(spriteCollection->entries);
    if (spriteIndex < 0 || (own > 0 && spriteIndex >= own))
        spriteIndex = 0;
    const int32_t count = LengthOf(SP::Required(activeCollection).entries);
    if (count == 0)
    {
        LogError("pnroSprite on '" + Utf8(GetGameObject()->GetName()) + "': collection '" + Utf8(activeCollection->GetName()) +
                 "' has no entries; nothing is drawn");
        return;
    }
    if (spriteIndex >= count)
        spriteIndex = count - 1;
    BuildMesh();
}

void pnroSprite::OnDestroy()
{
    if (IsLive(mesh))
        TE::Object::Destroy(mesh);
    if (IsLive(colliderMesh))
        TE::Object::Destroy(colliderMesh);
}

void RegisterSprite(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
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
