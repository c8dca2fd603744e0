/*
 * Keeps three things in step: the serialized LOD list, the group's record in the LOD group
 * manager, and a cache of the renderers the list names. Loading repairs the fields in
 * CheckConsistency, then AwakeFromLoad takes a record and FieldsChanged rebuilds the cache and the
 * record; the scalar setters refresh just the record. Cached renderers are raw pointers and each
 * renderer points back to its group, so both sides have to change together. The destructor
 * releases the renderers first, then the record.
 */
#include "Runtime/Graphics/LOD/LODGroup.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformValues.h"

#include <algorithm>
#include <cmath>

#define TRELM_LOG_SOURCE "./Runtime/Graphics/LOD/LODGroup"

TRELM_IMPLEMENT_OBJECT_CLASS(LODGroup)

template<class TransferFunction>
void LODRenderer::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(renderer, "renderer");
}

template<class TransferFunction>
void LOD::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(screenRelativeHeight, "screenRelativeHeight");
    transfer.Transfer(fadeTransitionWidth, "fadeTransitionWidth");
    transfer.Transfer(renderers, "renderers");
}

LODGroup::LODGroup(MemLabelId label)
    : Component(label)
    , m_LODs(label)
    , m_CachedRenderers(label)
{
}

LODGroup::~LODGroup()
{
    // Done while the group is still whole, so that its renderers do not keep a pointer to a
    // destroyed group.
    ClearCachedRenderers();
    if (m_LODGroupIndex > 0)
    {
        // The pointer accessor is tested because the manager may not exist at this moment.
        if (LODGroupManager* manager = GetLODGroupManagerPtr())
            manager->RemoveLODGroup(m_LODGroupIndex);
    }
}

void LODGroup::RegisterClass()
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<LODGroup>("LODGroup", "", "Core", kClassID));
}

template<class TransferFunction>
void LODGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LocalReferencePoint, "m_LocalReferencePoint");
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_FadeMode, "m_FadeMode");
    transfer.Transfer(m_AnimateCrossFading, "m_AnimateCrossFading");
    transfer.Transfer(m_LastLODIsBillboard, "m_LastLODIsBillboard");
    // The two one-byte flags above can leave the stream off its alignment; the LOD array starts
    // after the padding. Field order and alignment are part of the stored form.
    transfer.Align();
    transfer.Transfer(m_LODs, "m_LODs");
}
TRELM_IMPLEMENT_SERIALIZE(LODGroup)

void LODGroup::Reset()
{
    Super::Reset();
    // Back to the member defaults. The index, the renderer cache and the manager's record are not
    // touched here; the last two follow at the next FieldsChanged.
    m_LocalReferencePoint = Vector3f::zero;
    m_Size = 1.0f;
    m_FadeMode = kFadeNone;
    m_AnimateCrossFading = 0;
    m_LastLODIsBillboard = 0;
    m_LODs.clear();
}

void LODGroup::CheckConsistency()
{
    Super::CheckConsistency();
    // The cap matches the 8-bit level masks, in which LOD i is bit i; a ninth level would have no
    // bit.
    if (m_LODs.size() > size_t(kMaximumLODLevels))
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "LOD group '%s' has %d LODs; only the first %d are kept.", GetName(), int(m_LODs.size()), kMaximumLODLevels);
        m_LODs.resize_initialized(size_t(kMaximumLODLevels));
    }
    // Heights in (0, 1], widths in [0, 1]; NaN takes the safe end.
    for (LOD& lod : m_LODs)
    {
        lod.screenRelativeHeight = lod.screenRelativeHeight > 1e-6f ? std::min(lod.screenRelativeHeight, 1.0f) : 1e-6f;
        lod.fadeTransitionWidth = lod.fadeTransitionWidth > 0.0f ? std::min(lod.fadeTransitionWidth, 1.0f) : 0.0f;
    }
    // The negated comparison is also true for NaN, which m_Size < 0 would let through. A size of 0
    // is accepted.
    if (!(m_Size >= 0.0f) || !std::isfinite(m_Size))
        m_Size = 1.0f;
    if (!std::isfinite(m_LocalReferencePoint.x) || !std::isfinite(m_LocalReferencePoint.y) || !std::isfinite(m_LocalReferencePoint.z))
        m_LocalReferencePoint = Vector3f::zero;
    if (m_FadeMode < kFadeNone || m_FadeMode > kFadeAcrossLOD)
        m_FadeMode = kFadeNone;
    m_AnimateCrossFading = m_AnimateCrossFading != 0 ? 1 : 0;
    m_LastLODIsBillboard = m_LastLODIsBillboard != 0 ? 1 : 0;
}

void LODGroup::AwakeFromLoad(int mode)
{
    Super::AwakeFromLoad(mode);
    // Registration comes first because UpdateRecord returns early while the index is not positive.
    RegisterWithManager();
    FieldsChanged();
}

void LODGroup::RegisterWithManager()
{
    LODGroupManager* manager = GetLODGroupManagerPtr();
    Transform* transform = GetTransformPtr();
    // A positive index means a record is already held, so repeated awakes do not take a second
    // one. A group without a game object stays unregistered, and a later awake tries again.
    if (m_LODGroupIndex > 0 || manager == nullptr || transform == nullptr)
        return;
    m_LODGroupIndex = manager->AddLODGroup(*this);
    manager->SetTransformInterest(*transform, true);
}

Transform* LODGroup::GetTransformPtr() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
}

// --- Fields -----------------------------------------------------------------------------------

void LODGroup::SetLocalReferencePoint(const Vector3f& point)
{
    m_LocalReferencePoint = point;
    UpdateRecord();
}

void LODGroup::SetSize(float size)
{
    m_Size = size;
    UpdateRecord();
}

void LODGroup::SetFadeMode(int32_t mode)
{
    m_FadeMode = mode;
    UpdateRecord();
}

void LODGroup::SetAnimateCrossFading(bool animate)
{
    m_AnimateCrossFading = animate ? 1 : 0;
    UpdateRecord();
}

void LODGroup::SetLastLODIsBillboard(bool billboard)
{
    m_LastLODIsBillboard = billboard ? 1 : 0;
    UpdateRecord();
}

void LODGroup::SetLODs(const LOD* lods, size_t count)
{
    // The list is dropped before the copy, so lods must not point into this group's own GetLODs()
    // storage. A count of 0 leaves the group empty.
    m_LODs.clear();
    for (size_t i = 0; i < count; ++i)
        m_LODs.push_back(lods[i]);
    // Trims and clamps before the cache and the record are built from the list.
    CheckConsistency();
    FieldsChanged();
}

void LODGroup::ForceLOD(uint8_t mask)
{
    // The mask goes to the manager only; the group keeps no copy, so it is not serialized.
    if (LODGroupManager* manager = GetLODGroupManagerPtr())
        manager->SetForcedMask(m_LODGroupIndex, mask);
}

void LODGroup::FieldsChanged()
{
    RebuildCachedRenderers();
    UpdateRecord();
}

void LODGroup::UpdateRecord()
{
    LODGroupManager* manager = GetLODGroupManagerPtr();
    Transform* transform = GetTransformPtr();
    if (manager == nullptr || transform == nullptr || m_LODGroupIndex <= 0)
        return;
    const TransformAccess access = transform->GetTransformAccess();
    const Vector3f scale = GetWorldScaleLossy(access);
    // The record takes one size, so a non-uniform scale uses its largest axis, and mirroring must
    // not make it negative: scale (-2, 1, 3) with m_Size 1.5 gives 4.5.
    const float largest = std::max(std::fabs(scale.x), std::max(std::fabs(scale.y), std::fabs(scale.z)));
    manager->UpdateLODGroupParameters(m_LODGroupIndex, *this, TransformPoint(access, m_LocalReferencePoint), largest * m_Size);
}

// --- Renderers --------------------------------------------------------------------------------

void LODGroup::SetLODGroupIndex(int32_t index)
{
    m_LODGroupIndex = index;
    // The renderers are told again although their group is the same, because the index they get
    // from it has changed.
    for (Renderer* renderer : m_CachedRenderers)
        renderer->SetLODGroup(this);
}

void LODGroup::GetLODGroupIndexAndMask(const Renderer& renderer, uint32_t& groupIndex, uint8_t& mask) const
{
    // A group without a record reports index 0; the mask is still filled from the list.
    groupIndex = uint32_t(std::max(m_LODGroupIndex, 0));
    mask = 0;
    const int32_t id = renderer.GetInstanceID();
    const size_t count = std::min<size_t>(m_LODs.size(), kMaximumLODLevels);
    for (size_t i = 0; i < count; ++i)
    {
        for (const LODRenderer& entry : m_LODs[i].renderers)
        {
            // Compares instance IDs, so the references need not be resolved to objects. A renderer
            // listed in LOD 0 and LOD 2 gets mask 1 + 4 = 5, one listed nowhere gets 0.
            if (entry.renderer.GetInstanceID() == id)
            {
                mask |= uint8_t(1u << i);
                // A level's bit needs setting once, so duplicates within the level are skipped.
                break;
            }
        }
    }
}

void LODGroup::RemoveRendererFromCache(const Renderer& renderer)
{
    for (size_t i = 0; i < m_CachedRenderers.size(); ++i)
    {
        if (m_CachedRenderers[i] == &renderer)
        {
            // Fills the gap without shifting, so cache order is not kept; for the last entry this
            // is a harmless self-copy. The renderer's own group pointer is left to the caller.
            m_CachedRenderers[i] = m_CachedRenderers.back();
            m_CachedRenderers.pop_back();
            return;
        }
    }
}

void LODGroup::ClearCachedRenderers()
{
    // Taken first: a renderer told to leave asks to be removed from the cache.
    dynamic_array<Renderer*> renderers(GetMemoryLabel());
    // After the swap the member is empty, so a removal request during the loop finds nothing and
    // cannot disturb the array being walked.
    renderers.swap(m_CachedRenderers);
    for (Renderer* renderer : renderers)
    {
        // A renderer that already points to another group keeps it.
        if (renderer->GetLODGroup() == this)
            renderer->SetLODGroup(nullptr);
    }
}

void LODGroup::RebuildCachedRenderers()
{
    ClearCachedRenderers();
    const size_t count = std::min<size_t>(m_LODs.size(), kMaximumLODLevels);
    for (size_t i = 0; i < count; ++i)
    {
        for (const LODRenderer& entry : m_LODs[i].renderers)
        {
            Renderer* renderer = entry.renderer;
            // Skips unresolved references, and caches a renderer shared by several LODs once.
            if (renderer == nullptr || std::find(m_CachedRenderers.begin(), m_CachedRenderers.end(), renderer) != m_CachedRenderers.end())
                continue;
            // A renderer listed by another group leaves that group's cache.
            if (LODGroup* other = renderer->GetLODGroup(); other != nullptr && other != this)
                other->RemoveRendererFromCache(*renderer);
            m_CachedRenderers.push_back(renderer);
            // The other group's LOD list still names the renderer, so when two groups list it, the
            // one that rebuilt last owns it.
            renderer->SetLODGroup(this);
        }
    }
}
