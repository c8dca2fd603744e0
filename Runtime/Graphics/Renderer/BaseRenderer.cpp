/*
 * Holds a renderer's drawing state and turns its material slots and property sheet into entries
 * for render nodes. The entries own references: filling takes or queues one for the shared data it
 * hands out, and the release methods give it back at once or through a deferred list. Materials
 * that are not available are replaced by the fallback material. Property sheets can be shared
 * between holders, so a write goes through GetPropertySheetForWrite, which copies a shared sheet
 * first.
 */
#include "Runtime/Graphics/Renderer/BaseRenderer.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Threads/SharedObjectDeferredReferences.h"

#include <cstring>

BaseRenderer::BaseRenderer(RendererType type)
{
    // Bits 19-31 are left as they are.
    m_RendererFlags &= ~0x7FFFFu;
    // Masked so that the type cannot spill into the flag bits set on the next line.
    m_RendererFlags |= uint32_t(type) & kTypeMask;
    m_RendererFlags |= (1u << 6) | kReceiveShadowsBit | (1u << kMotionVectorsShift) | kDynamicOccludeeBit;
    m_TransformInfo.worldMatrix.SetIdentity();
    // The previous matrix starts equal to the current one, so a new renderer has no apparent
    // movement.
    m_TransformInfo.prevWorldMatrix.SetIdentity();
}

const Vector4f BaseRenderer::kIdentityTilingOffset(1, 1, 0, 0);

BaseRenderer::~BaseRenderer()
{
    SharedObject::Release(m_CustomProperties);
    TRELM_DELETE(m_LightmapPlacement, kMemRenderer);
}

// Allocates the placement on first need and returns null when that fails, so callers must check.
// Both offsets are set to the identity, because a caller writes just one of them.
BaseRenderer::LightmapPlacement* BaseRenderer::MakeLightmapPlacement()
{
    // A failed allocation is reported by the memory manager; the offsets stay the identity.
    if (m_LightmapPlacement == nullptr && (m_LightmapPlacement = TRELM_NEW(LightmapPlacement, kMemRenderer)()) != nullptr)
    {
        m_LightmapPlacement->tilingOffset = kIdentityTilingOffset;
        m_LightmapPlacement->tilingOffsetDynamic = kIdentityTilingOffset;
    }
    return m_LightmapPlacement;
}

namespace BaseRendererDetail
{
    // Bit for bit, so that a stored -0 or NaN reads back as it was written.
    bool IsIdentityTilingOffset(const Vector4f& scaleOffset, const Vector4f& identity)
    {
        return std::memcmp(&scaleOffset, &identity, sizeof(Vector4f)) == 0;
    }
}

// An identity offset needs no placement, so nothing is allocated for it. Once a placement exists
// the identity is written as well, or the earlier offset would stay in force.
void BaseRenderer::SetLightmapTilingOffset(const Vector4f& scaleOffset)
{
    if (m_LightmapPlacement != nullptr || !BaseRendererDetail::IsIdentityTilingOffset(scaleOffset, kIdentityTilingOffset))
    {
        if (LightmapPlacement* placement = MakeLightmapPlacement())
            placement->tilingOffset = scaleOffset;
    }
}

void BaseRenderer::SetLightmapTilingOffsetDynamic(const Vector4f& scaleOffset)
{
    if (m_LightmapPlacement != nullptr || !BaseRendererDetail::IsIdentityTilingOffset(scaleOffset, kIdentityTilingOffset))
    {
        if (LightmapPlacement* placement = MakeLightmapPlacement())
            placement->tilingOffsetDynamic = scaleOffset;
    }
}

namespace BaseRendererDetail
{
    // The slot's material when it is in memory; never loads.
    Material* FindLoadedMaterial(int32_t instanceID)
    {
        Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
        return object != nullptr && object->IsDerivedFrom(Material::GetTypeStatic()) ? static_cast<Material*>(object) : nullptr;
    }

    // Remembers the last ID, so neighbouring slots with the same material cost one lookup. A null
    // result is remembered too. An ID of 0 returns before the cache is touched, so slots 7, 0, 7
    // look up 7 once. The lookup holds a plain pointer and must not outlive the material.
    Material* FindLoadedMaterial(int32_t instanceID, MaterialLookup& lookup)
    {
        if (instanceID == 0)
            return nullptr;
        if (instanceID != lookup.instanceID)
        {
            lookup.material = FindLoadedMaterial(instanceID);
            lookup.instanceID = instanceID;
        }
        return lookup.material;
    }

    RenderNodeMaterial MakeEntry(SharedMaterialData* data, int32_t queue)
    {
        return RenderNodeMaterial{ data, data != nullptr ? queue : -1 };
    }

    // Without build, only shared data the fallback material can already give is taken, so the
    // entry's data may be null. The queue is -1, meaning no custom queue from the missing material
    // is carried over.
    RenderNodeMaterial FallbackEntry(bool build)
    {
        Material* fallback = Material::GetFallbackMaterial();
        if (fallback == nullptr)
            return RenderNodeMaterial{ nullptr, -1 };
        return RenderNodeMaterial{ build ? fallback->AcquireSharedMaterialData() : fallback->TryAcquireSharedMaterialData(), -1 };
    }
}

bool BaseRenderer::AreMaterialsLoaded() const
{
    MaterialLookup lookup;
    return AreMaterialsLoaded(lookup);
}

// Empty slots do not count against the renderer, so one with no materials or only empty slots
// gives true. Passing one lookup across several renderers extends the saving to materials they
// share.
bool BaseRenderer::AreMaterialsLoaded(MaterialLookup& lookup) const
{
    const int32_t count = GetMaterialCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t id = GetMaterialID(i);
        if (id == 0)
            continue;
        Material* material = BaseRendererDetail::FindLoadedMaterial(id, lookup);
        if (material == nullptr || !material->IsSharedMaterialDataReady())
            return false;
    }
    return true;
}

// The caller provides room for GetMaterialCount() entries. This variant does not load a material
// and takes its reference at once; a material whose data cannot be acquired gets the fallback.
void BaseRenderer::FillRenderNodeMaterials(RenderNodeMaterial* out) const
{
    const int32_t count = GetMaterialCount();
    for (int32_t i = 0; i < count; ++i)
    {
        Material* material = BaseRendererDetail::FindLoadedMaterial(GetMaterialID(i));
        SharedMaterialData* data = material != nullptr ? material->TryAcquireSharedMaterialData() : nullptr;
        out[i] = data != nullptr ? BaseRendererDetail::MakeEntry(data, material->GetCustomRenderQueue()) : BaseRendererDetail::FallbackEntry(false);
    }
}

// References to ready data are added to the caller's list instead of being taken here. A fallback
// entry is the exception: its reference is acquired directly.
void BaseRenderer::FillRenderNodeMaterials(RenderNodeMaterial* out, SharedObjectDeferredReferences& references, MaterialLookup& lookup) const
{
    const int32_t count = GetMaterialCount();
    for (int32_t i = 0; i < count; ++i)
    {
        Material* material = BaseRendererDetail::FindLoadedMaterial(GetMaterialID(i), lookup);
        if (material == nullptr || !material->IsSharedMaterialDataReady())
        {
            out[i] = BaseRendererDetail::FallbackEntry(false);
            continue;
        }
        // The const is cast away because counting references changes the object.
        SharedMaterialData* data = const_cast<SharedMaterialData*>(material->GetSharedMaterialData());
        references.Add(data);
        out[i] = BaseRendererDetail::MakeEntry(data, material->GetCustomRenderQueue());
    }
}

// Unlike the other two, this variant may load a material by its ID and builds shared data that is
// not there yet, for the fallback as well.
void BaseRenderer::FillRenderNodeMaterialsWithCustomProps(RenderNodeMaterial* out) const
{
    const int32_t count = GetMaterialCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t id = GetMaterialID(i);
        Object* object = id != 0 ? Object::IDToPointerMaybeLoad(id, 1) : nullptr;
        Material* material = object != nullptr && object->IsDerivedFrom(Material::GetTypeStatic()) ? static_cast<Material*>(object) : nullptr;
        SharedMaterialData* data = material != nullptr ? material->AcquireSharedMaterialData() : nullptr;
        out[i] = data != nullptr ? BaseRendererDetail::MakeEntry(data, material->GetCustomRenderQueue()) : BaseRendererDetail::FallbackEntry(true);
    }
}

void BaseRenderer::ReleaseRenderNodeMaterials(RenderNodeMaterial* entries, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        SharedObject::Release(entries[i].sharedData);
}

void BaseRenderer::ReleaseRenderNodeMaterials(RenderNodeMaterial* entries, int32_t count, SharedObjectDeferredReleases& releases)
{
    for (int32_t i = 0; i < count; ++i)
    {
        releases.Add(entries[i].sharedData);
        // The reference now belongs to the list, so the entry is cleared to keep it from being
        // released twice.
        entries[i].sharedData = nullptr;
    }
}

ShaderPropertySheet& BaseRenderer::GetOrCreateCustomProperties()
{
    return GetPropertySheetForWrite(m_CustomProperties, kMemShader);
}

// Copy on write: a sheet with a single reference is changed in place, while a shared one is copied
// so that its other holders see no change. An empty slot gets a new sheet.
ShaderPropertySheet& BaseRenderer::GetPropertySheetForWrite(ShaderPropertySheet*& slot, MemLabelId label)
{
    if (slot != nullptr && slot->GetRefCount() == 1)
        return *slot;
    ShaderPropertySheet* own = slot != nullptr ? TRELM_NEW(ShaderPropertySheet, label)(label, *slot) : TRELM_NEW(ShaderPropertySheet, label)(label);
    // Released only after the copy is made, because this reference may be what keeps the source
    // alive.
    SharedObject::Release(slot);
    slot = own;
    return *own;
}

void BaseRenderer::ShareCustomProperties(ShaderPropertySheet* pooled)
{
    if (pooled == m_CustomProperties)
        return;
    // The new reference is taken before the old sheet is let go. The early return above covers
    // sharing the sheet already held.
    pooled->AddRef();
    SharedObject::Release(m_CustomProperties);
    m_CustomProperties = pooled;
}

void BaseRenderer::SetCustomProperties(const ShaderPropertySheet* block)
{
    if (block == nullptr)
    {
        SharedObject::Release(m_CustomProperties);
        return;
    }
    // Equal hashes count as equal content, which saves the copy when the same block is set
    // repeatedly.
    if (m_CustomProperties != nullptr && m_CustomProperties->GetEntryCount() != 0 && m_CustomProperties->GetHash() == block->GetHash())
        return;
    ShaderPropertySheet& sheet = GetOrCreateCustomProperties();
    sheet.CopyFrom(*block);
    // Computed after the copy, since the check above and MakeCustomPropertiesEntry read the stored
    // hash.
    sheet.ComputeHash();
}

RenderNodeCustomProperties BaseRenderer::MakeCustomPropertiesEntry(ShaderPropertySheet* sheet)
{
    if (sheet == nullptr)
        return RenderNodeCustomProperties{ nullptr, 0, 0 };
    sheet->AddRef();
    // The shift leaves the lowest bit of the hash clear, so a hash of 5 is stored as 10. The
    // reference taken above is given back by ReleaseCustomPropertiesEntries.
    return RenderNodeCustomProperties{ sheet, sheet->GetHash() << 1, sheet->GetLayoutHash() };
}

void BaseRenderer::ReleaseCustomPropertiesEntries(RenderNodeCustomProperties* entries, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        SharedObject::Release(entries[i].sheet);
}
