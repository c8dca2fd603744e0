/*
 * Keeps a renderer's place in the render scene in step with its enabled, visible and active state,
 * and mirrors some of its settings into its scene node. Loading and the state setters go through
 * UpdateSceneRegistration, which compares what is wanted with what is so and calls AddToScene or
 * RemoveFromScene. These two also handle the bounds update manager, the probe anchor reference and
 * the streaming hooks. m_SceneHandle leads from the renderer to its node and has meaning only
 * while it is in the scene. Messages and events can destroy the renderer, so code that continues
 * after one first checks that it still exists.
 */
#include "Runtime/Graphics/Renderer/Renderer.h"

#include "Runtime/Graphics/Renderer/RendererAnimationBinding.h"
#include "Runtime/Graphics/Renderer/RendererSortingHooks.h"
#include "Runtime/Graphics/Renderer/RendererStreamingHooks.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Renderer/ProbeAnchorRegistry.h"
#include "Runtime/Graphics/Renderer/RendererScene.h"
#include "Runtime/Graphics/Renderer/RendererUpdateManager.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Logging/LogRecord.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Threads/PrefetchForRead.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

#include <algorithm>

#define TRELM_LOG_SOURCE "./Runtime/Graphics/Renderer"

TRELM_IMPLEMENT_ABSTRACT_OBJECT_CLASS(Renderer)

namespace RendererDetail
{
    // The static-batch range as stored.
    struct StaticBatchInfo
    {
        uint16_t firstSubMesh;
        uint16_t subMeshCount;

        static const char* GetTypeString() { return "StaticBatchInfo"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(firstSubMesh, "firstSubMesh");
            transfer.Transfer(subMeshCount, "subMeshCount");
        }
    };
}

Renderer::Renderer(MemLabelId label, RendererType type)
    : Component(label)
    , BaseRenderer(type)
    , m_Materials(label)
{
    // Points the list at the one slot stored inside the renderer, then sets its size to 0, so it
    // starts out empty over that storage.
    m_Materials.assign_external(&m_FirstMaterialSlot, &m_FirstMaterialSlot + 1);
    m_Materials.resize_uninitialized(0);
    // Motion vectors per object, reflection and light probes blended.
    m_RendererFlags |= (1u << 10) | (1u << 13) | (1u << 15);
    // Together with the bits set above, this leaves exactly 1 in each field: bits 10-11, 13-14 and
    // 15-17, whatever was there before.
    m_RendererFlags &= ~((1u << 11) | (1u << 14) | (1u << 16) | (1u << 17));
}

Renderer::~Renderer()
{
    if (m_LODGroup != nullptr)
        m_LODGroup->RemoveRendererFromCache(*this);
    // A renderer destroyed without leaving the scene first must not stay behind in it.
    if (RendererScene* scene = GetRendererSceneIfCreated())
    {
        if (m_SceneHandle != -1)
            scene->RemoveRenderer(m_SceneHandle);
        // A renderer whose join is still queued has no handle, so the queue is cleared separately
        // from the node.
        scene->CancelPendingAdd(*this);
    }
    ReleaseSlotCustomProperties();
}

namespace
{
    // A copy of the hooks last installed. Each pointer may be null and is tested before it is
    // called.
    RendererSortingHooks s_SortingHooks;
    int32_t s_ParentHierarchySystem = -1;

    // Every renderer of the game objects whose parents changed, told to the sorting groups.
    void OnParentHierarchyChanged(const TransformAccess* pairs, uint32_t count)
    {
        if (s_SortingHooks.parentHierarchyChanged == nullptr)
            return;
        for (uint32_t i = 0; i < count; ++i)
        {
            // A pair names a slot in a transform hierarchy; m_Owner leads from the slot back to
            // its Transform.
            const Transform* owner = pairs[i].hierarchy->m_Owner[pairs[i].index];
            const GameObject* gameObject = owner != nullptr ? owner->GetGameObjectPtr() : nullptr;
            // A null game object ends the loop through its condition. The loop does not stop at
            // the first hit, because a game object can carry several renderers.
            for (int c = 0; gameObject != nullptr && c < gameObject->GetComponentCount(); ++c)
            {
                Component* component = gameObject->GetComponentPtrAtIndex(c);
                if (component->IsDerivedFrom(Renderer::GetTypeStatic()))
                    s_SortingHooks.parentHierarchyChanged(*static_cast<Renderer*>(component));
            }
        }
    }
}

void SetRendererSortingHooks(const RendererSortingHooks& hooks)
{
    s_SortingHooks = hooks;
}

void Renderer::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnLayersChangedMessage, &Renderer::OnLayersChanged, nullptr);
    // The returned handle is kept because CleanupClass unregisters the system by it.
    s_ParentHierarchySystem = GetTransformHierarchyChangeDispatch().RegisterSystemForTypes("Renderer::kSystemParentHierarchy", *GetTypeStatic(),
        TransformHierarchyChangeDispatch::kHierarchyParentChanged, &OnParentHierarchyChanged);
    RegisterRendererAnimationBindings();
}

void Renderer::CleanupClass()
{
    UnregisterRendererAnimationBindings();
    GetTransformHierarchyChangeDispatch().UnregisterSystem(&s_ParentHierarchySystem);
}

void Renderer::OnLayersChanged(Object* receiver, int, void*)
{
    // The cast holds because the callback is registered for the Renderer type, so receivers are
    // renderers.
    Renderer& renderer = *static_cast<Renderer*>(receiver);
    if (renderer.IsInScene())
        GetRendererScene().GetNode(renderer.m_SceneHandle).layer = uint16_t(renderer.GetLayer());
}

// --- Bounds ----------------------------------------------------------------------------------

const TransformInfo& Renderer::GetWorldBounds()
{
    // Brings this one renderer up to date before handing out its data, so a pending change is
    // included. The returned reference points into the renderer, and later updates change what it
    // shows; the copying getters below avoid that.
    RendererUpdateManager::Get().UpdateSingleRenderer(*this, nullptr);
    return m_TransformInfo;
}

Transform* Renderer::GetStaticBatchOrRootTransform()
{
    // A nonzero sub-mesh count marks a renderer that is part of a static batch, whose space is
    // that of the batch root and not of its own transform. The root may be unset, so callers have
    // to expect null.
    if (m_SubMeshCount != 0)
        return m_StaticBatchRoot.Get();
    return GetGameObject().GetTransformPtr();
}

AABB Renderer::GetWorldBoundsCopy()
{
    return GetWorldBounds().worldAABB;
}

AABB Renderer::GetLocalBoundsCopy()
{
    return GetWorldBounds().localAABB;
}

void Renderer::SetBoundsDirty()
{
    // Outside the scene the renderer is not registered with the update manager; AddToScene
    // registers it and resets its update frame.
    if (IsInScene())
        RendererUpdateManager::Get().MarkRendererChanged(*this);
}

void Renderer::ClearStaticBatchAndSetBoundsDirty()
{
    // A zero count also makes GetStaticBatchOrRootTransform return the renderer's own transform
    // again, which is why the bounds have to be worked out anew.
    m_FirstSubMesh = 0;
    m_SubMeshCount = 0;
    SetBoundsDirty();
}

// --- Component -------------------------------------------------------------------------------

void Renderer::Reset()
{
    Super::Reset();
    // A reset renderer has one empty slot, so SetMaterial can fill index 0 without a call to
    // SetMaterialCount.
    m_Materials.resize_initialized(1, PPtr<Material>());
    m_SortingLayerID = 0;
    m_SortingOrder = 0;
    m_SortingLayer = 0;
}

void Renderer::AwakeFromLoad(int mode)
{
    // The ID is read up front because the object may be gone after the calls below, and its
    // members must not be touched then.
    const int32_t id = GetInstanceID();
    Super::AwakeFromLoad(mode);
    if (!Object::StillExists(id, this))
        return;
    UpdateSceneRegistration();
    if (!Object::StillExists(id, this))
        return;
    // The key is not part of the stored form, so it is derived again from the loaded layer and
    // order.
    UpdateSortingKey();
    if (IsInScene())
    {
        // A renderer that was in the scene before the load does not pass through AddToScene again,
        // so its node and anchor are brought in line with the loaded values here. After a fresh
        // join this repeats the same work, and HoldProbeAnchor returns at once for an unchanged
        // ID.
        RefreshNode();
        HoldProbeAnchor(m_ProbeAnchor.GetInstanceID());
    }
}

void Renderer::CheckConsistency()
{
    Super::CheckConsistency();
    // A batch cannot cover more sub-meshes than there are materials: a stored count of 5 with 3
    // materials becomes 3.
    m_SubMeshCount = uint16_t(std::min<int64_t>(m_SubMeshCount, int64_t(uint16_t(m_Materials.size()))));
}

void Renderer::SupportedMessagesDidChange(uint32_t mask)
{
    Super::SupportedMessagesDidChange(mask);
    if (!IsInScene())
        return;
    SceneNode& node = GetRendererScene().GetNode(m_SceneHandle);
    // lodWord also holds the shadow mode and the LOD group index, so only the one bit is changed.
    node.lodWord = WantsWillRenderObject() ? node.lodWord | SceneNode::kWantsWillRenderObject : node.lodWord & ~SceneNode::kWantsWillRenderObject;
}

void Renderer::Deactivate(int operation)
{
    Super::Deactivate(operation);
    // A renderer still waiting to join has no node to remove, only an entry in the queue.
    if (IsInScene())
        RemoveFromScene();
    else
        GetRendererScene().CancelPendingAdd(*this);
}

void Renderer::SetEnabled(bool enabled)
{
    const uint8_t value = enabled ? 1 : 0;
    // An unchanged value must not reach the registration code, which may send messages when the
    // renderer leaves the scene.
    if (value == m_Enabled)
        return;
    m_Enabled = value;
    UpdateSceneRegistration();
}

void Renderer::SetOwnerVisible(bool visible)
{
    const uint8_t value = visible ? 1 : 0;
    if (value == m_OwnerVisible)
        return;
    m_OwnerVisible = value;
    UpdateSceneRegistration();
}

// --- Scene registration ----------------------------------------------------------------------

bool Renderer::ShouldBeInScene() const
{
    GameObject* gameObject = GetGameObjectPtr();
    // All four conditions are needed. The two flags are compared with 1, which is the value their
    // setters store for true.
    return m_Enabled == 1 && m_OwnerVisible == 1 && gameObject != nullptr && gameObject->IsActive();
}

void Renderer::UpdateSceneRegistration()
{
    const bool wanted = ShouldBeInScene();
    if (wanted == IsInScene())
    {
        // Leaving while the join is still queued: the queue must forget the renderer.
        if (!wanted)
            GetRendererScene().CancelPendingAdd(*this);
        return;
    }
    if (wanted)
        AddToScene();
    else
        RemoveFromScene();
}

bool Renderer::WantsWillRenderObject() const
{
    const MessageIdentifier& message = EngineMessages::kOnWillRenderObjectMessage;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || (message.options & MessageIdentifier::kUseSupportedMessageMask) == 0)
        return false;
    // The range test comes before the shift, because shifting a 32-bit value by 32 or more is
    // undefined. A message ID of 5 tests bit 0x20 of the mask.
    return message.messageID >= 0 && message.messageID < 32 && (gameObject->GetSupportedMessages() & (1u << message.messageID)) != 0;
}

// Needs a valid m_SceneHandle: callers either test IsInScene or have just stored the handle.
void Renderer::RefreshNode()
{
    SceneNode& node = GetRendererScene().GetNode(m_SceneHandle);
    // Clears the three fields rebuilt below and keeps the remaining bits of the word. Without the
    // clearing, an old shadow mode of 1 combined with a new 2 would read as 3.
    uint32_t word = node.lodWord & ~(SceneNode::kWantsWillRenderObject | SceneNode::kShadowCastingMask | SceneNode::kLODGroupIndexMask);
    if (WantsWillRenderObject())
        word |= SceneNode::kWantsWillRenderObject;
    word |= GetShadowCastingMode() << SceneNode::kShadowCastingShift;
    // Without a LOD group both the index and the mask stay 0.
    uint32_t groupIndex = 0;
    uint8_t lodMask = 0;
    if (m_LODGroup != nullptr)
        m_LODGroup->GetLODGroupIndexAndMask(*this, groupIndex, lodMask);
    // The mask keeps an index that is too large from spilling into the neighbouring fields.
    node.lodWord = word | (groupIndex & SceneNode::kLODGroupIndexMask);
    node.lodDataIndex = 0;
    node.lodMask = lodMask;
    node.dynamicOccludee = GetDynamicOccludee() ? 1 : 0;
}

namespace
{
    RendererStreamingHooks s_StreamingHooks;
}

void SetRendererStreamingHooks(const RendererStreamingHooks& hooks)
{
    s_StreamingHooks = hooks;
}

void Renderer::SetLODGroup(LODGroup* group)
{
    // This is a plain pointer that RefreshNode and the destructor follow, so it must be cleared
    // with null before the group goes away.
    m_LODGroup = group;
    if (IsInScene())
        RefreshNode();
}

void Renderer::AddToScene()
{
    const int32_t handle = GetRendererScene().AddRenderer(*this);
    // Without a handle there is no node to fill, so nothing below may run and the renderer does
    // not yet count as being in the scene.
    if (handle == -1)
        return;
    // Stored before RefreshNode, which finds the node through it.
    m_SceneHandle = handle;
    RefreshNode();
    // The first bounds update after joining starts the previous matrix afresh.
    m_TransformInfo.updateFrame = -1;
    RendererUpdateManager::Get().AddRenderer(*this);
    RegisterProbeAnchor();
    if (s_StreamingHooks.addRenderer != nullptr)
        s_StreamingHooks.addRenderer(*this);
}

void Renderer::RemoveFromScene()
{
    // The handle is copied because the member is reset before the last test below. That reset
    // comes ahead of the message, so a receiver finds the renderer already out of the scene.
    const int32_t handle = m_SceneHandle;
    RendererUpdateManager::Get().RemoveRenderer(*this);
    GetRendererScene().RemoveRenderer(handle);
    m_SceneHandle = -1;
    // Before the message: its receiver may destroy the renderer.
    UnregisterProbeAnchor();
    if (s_StreamingHooks.removeRenderer != nullptr)
        s_StreamingHooks.removeRenderer(*this);
    // Only a renderer that was marked visible reports that it became invisible. This stays the
    // last step, as no member may be used after it.
    if ((m_RendererFlags & kVisibleBit) != 0 && handle != -1)
        RendererBecameInvisible();
}

void Renderer::RegisterProbeAnchor()
{
    HoldProbeAnchor(m_ProbeAnchor.GetInstanceID());
}

void Renderer::UnregisterProbeAnchor()
{
    HoldProbeAnchor(0);
}

void Renderer::SetProbeAnchor(PPtr<Transform> anchor)
{
    m_ProbeAnchor = anchor;
    // Outside the scene only the choice is stored; AddToScene takes the reference when the
    // renderer joins.
    if (IsInScene())
        HoldProbeAnchor(anchor.GetInstanceID());
}

void Renderer::HoldProbeAnchor(int32_t anchorID)
{
    // m_HeldProbeAnchor is the ID whose reference was taken. It is kept apart from m_ProbeAnchor,
    // which a load can overwrite, so that the old reference can still be given back.
    if (anchorID == m_HeldProbeAnchor)
        return;
    const int32_t previous = m_HeldProbeAnchor;
    m_HeldProbeAnchor = anchorID;
    if (const ProbeAnchorRegistry* registry = GetProbeAnchorRegistry())
    {
        // The registry ignores ID 0, so the first hold and the final release need no special case.
        // Going from 0 to 12 adds 12, from 12 to 7 adds 7 and then removes 12, and from 7 to 0
        // removes 7.
        registry->addReference(anchorID);
        registry->removeReference(previous);
    }
}

void Renderer::RendererBecameVisible()
{
    // The flag is set before anyone is told, so that handlers see the new state.
    m_RendererFlags |= kVisibleBit;
    const int32_t id = GetInstanceID();
    // A handler may destroy the renderer, hence the check before the message.
    // RendererBecameInvisible uses the opposite order: message first, then event.
    Object::InvokeEvent(this, kRendererBecameVisibleEvent);
    if (Object::StillExists(id, this))
        SendMessageAny(EngineMessages::kOnBecameVisibleMessage, nullptr);
}

void Renderer::RendererBecameInvisible()
{
    m_RendererFlags &= ~kVisibleBit;
    const int32_t id = GetInstanceID();
    SendMessageAny(EngineMessages::kOnBecameInvisibleMessage, nullptr);
    if (Object::StillExists(id, this))
        Object::InvokeEvent(this, kRendererBecameInvisibleEvent);
}

// --- Materials -------------------------------------------------------------------------------

void Renderer::SetMaterial(PPtr<Material> material, int32_t index)
{
    // The list may be shorter than asked for: a count its label could not grow it to.
    if (index < 0 || size_t(index) >= m_Materials.size())
    {
        TRELM_WARNING_OBJECT(GetInstanceID(), "Material slot %d of %s is outside its %d slots: left unset.", index, GetName(), GetMaterialCount());
        return;
    }
    m_Materials[index] = material;
}

void Renderer::SetMaterialCount(int32_t count)
{
    // A negative count is ignored, and an equal one returns before the bounds are marked dirty.
    if (count < 0 || size_t(count) == m_Materials.size())
        return;
    m_Materials.resize_initialized(size_t(count), PPtr<Material>());
    // Sheets are matched to materials by index, so an existing list has to follow the new count. A
    // list not created yet is left to SetCustomPropertiesAt.
    if (m_SlotCustomProperties != nullptr && !m_SlotCustomProperties->empty() && m_SlotCustomProperties->size() != size_t(count))
    {
        dynamic_array<ShaderPropertySheet*>& sheets = *m_SlotCustomProperties;
        // Shrinking from 4 slots to 2 releases sheets 2 and 3 before the resize drops their
        // pointers. When the list grows, this loop does nothing and the new slots start as null.
        for (size_t i = size_t(count); i < sheets.size(); ++i)
            SharedObject::Release(sheets[i]);
        sheets.resize_initialized(size_t(count), nullptr);
    }
    // Keeps the batch range within the materials: a batch of 4 sub-meshes with 2 slots left
    // becomes 2.
    if (m_SubMeshCount > uint16_t(count))
        m_SubMeshCount = uint16_t(count);
    SetBoundsDirty();
}

void Renderer::SetCustomPropertiesAt(int32_t slot, const ShaderPropertySheet* block)
{
    if (slot < 0 || size_t(slot) >= m_Materials.size())
        return;
    // The list is created on first use, so renderers without properties of their own per slot
    // carry only a null pointer.
    if (m_SlotCustomProperties == nullptr)
        m_SlotCustomProperties = TRELM_NEW(dynamic_array<ShaderPropertySheet*>, GetMemoryLabel())(GetMemoryLabel());
    dynamic_array<ShaderPropertySheet*>& sheets = *m_SlotCustomProperties;
    // The list can be shorter than the materials, as it is when just created, and must reach the
    // slot before it is indexed.
    if (sheets.size() != m_Materials.size())
        sheets.resize_initialized(m_Materials.size(), nullptr);
    // A reference to the stored pointer, so that the allocation below lands in the list itself.
    ShaderPropertySheet*& sheet = sheets[slot];
    if (block == nullptr)
    {
        SharedObject::Release(sheet);
        return;
    }
    if (sheet == nullptr)
        sheet = TRELM_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
    sheet->CopyFrom(*block);
    // The hash depends on the contents, so it is computed after they have been filled in.
    sheet->ComputeHash();
}

ShaderPropertySheet* Renderer::GetCustomPropertiesAt(int32_t slot) const
{
    // Null means that the slot has no sheet of its own; the renderer-wide m_CustomProperties is
    // not returned in its place.
    if (m_SlotCustomProperties == nullptr)
        return nullptr;
    return slot >= 0 && size_t(slot) < m_SlotCustomProperties->size() ? (*m_SlotCustomProperties)[slot] : nullptr;
}

void Renderer::FillCustomPropertiesEntries(RenderNodeCustomProperties* out) const
{
    // The caller provides room for one entry per material, and every one of them is written.
    const size_t count = m_Materials.size();
    const size_t sheetCount = m_SlotCustomProperties != nullptr ? m_SlotCustomProperties->size() : 0;
    for (size_t i = 0; i < count; ++i)
    {
        ShaderPropertySheet* sheet = i < sheetCount ? (*m_SlotCustomProperties)[i] : nullptr;
        // A slot's own sheet replaces the renderer-wide one and is not merged with it. With 3
        // materials and a sheet only on slot 1, entries 0 and 2 use m_CustomProperties and entry 1
        // uses its own.
        out[i] = MakeCustomPropertiesEntry(sheet != nullptr ? sheet : m_CustomProperties);
    }
}

void Renderer::ReleaseSlotCustomProperties()
{
    if (m_SlotCustomProperties == nullptr)
        return;
    // The list holds plain pointers, so deleting it would not release the sheets; their references
    // are given up first.
    for (ShaderPropertySheet*& sheet : *m_SlotCustomProperties)
        SharedObject::Release(sheet);
    TRELM_DELETE(m_SlotCustomProperties, GetMemoryLabel());
    m_SlotCustomProperties = nullptr;
}

void Renderer::PrefetchNodeFillData() const
{
    // Fetches the first material reference and the renderer-wide sheet ahead of the code that
    // fills a node. It changes no state.
    PrefetchForRead(m_Materials.data(), sizeof(PPtr<Material>));
    PrefetchForRead(m_CustomProperties, sizeof(ShaderPropertySheet));
}

// --- Settings --------------------------------------------------------------------------------

int32_t Renderer::GetLayer() const
{
    GameObject* gameObject = GetGameObjectPtr();
    // A renderer without a game object counts as being on layer 0.
    return gameObject != nullptr ? int32_t(gameObject->GetLayer()) : 0;
}

void Renderer::SetShadowCastingMode(uint32_t mode)
{
    // The old field is cleared before the new value goes in, and the mask keeps the value within
    // two bits: a mode of 6 is stored as 2 and leaves the neighbouring flags alone.
    m_RendererFlags = (m_RendererFlags & ~(3u << kCastShadowsShift)) | ((mode & 3) << kCastShadowsShift);
    if (IsInScene())
    {
        SceneNode& node = GetRendererScene().GetNode(m_SceneHandle);
        // The node has its own copy of the mode. Only that field is written, which spares the LOD
        // lookup in RefreshNode.
        node.lodWord = (node.lodWord & ~SceneNode::kShadowCastingMask) | ((mode & 3) << SceneNode::kShadowCastingShift);
    }
}

void Renderer::SetReceiveShadows(bool receive)
{
    m_RendererFlags = receive ? m_RendererFlags | kReceiveShadowsBit : m_RendererFlags & ~kReceiveShadowsBit;
}

void Renderer::SetMotionVectors(uint32_t mode)
{
    m_RendererFlags = (m_RendererFlags & ~(3u << kMotionVectorsShift)) | ((mode & 3) << kMotionVectorsShift);
}

void Renderer::SetLightProbeUsage(uint32_t usage)
{
    // This field is three bits wide, unlike the two-bit ones around it, so a usage of 9 is stored
    // as 1.
    m_RendererFlags = (m_RendererFlags & ~(7u << kLightProbeShift)) | ((usage & 7) << kLightProbeShift);
}

void Renderer::SetReflectionProbeUsage(uint32_t usage)
{
    m_RendererFlags = (m_RendererFlags & ~(3u << kReflectionProbeShift)) | ((usage & 3) << kReflectionProbeShift);
}

void Renderer::SetDynamicOccludee(bool occludee)
{
    m_RendererFlags = occludee ? m_RendererFlags | kDynamicOccludeeBit : m_RendererFlags & ~kDynamicOccludeeBit;
    // Mirrors the flag into the node, as RefreshNode does when the renderer joins.
    if (IsInScene())
        GetRendererScene().GetNode(m_SceneHandle).dynamicOccludee = occludee ? 1 : 0;
}

void Renderer::SetStaticBatchInfo(uint16_t firstSubMesh, uint16_t subMeshCount)
{
    // Only stores the range; unlike ClearStaticBatchAndSetBoundsDirty it does not mark the bounds.
    m_FirstSubMesh = firstSubMesh;
    m_SubMeshCount = subMeshCount;
}

// --- Sorting ---------------------------------------------------------------------------------

void Renderer::SetSortingLayerID(int32_t id)
{
    TagManager* tags = GetTagManager();
    // An ID that is not known leaves the present layer in place.
    if (tags == nullptr || !tags->IsSortingLayerUniqueIDValid(uint32_t(id)))
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "Invalid layer id. Please use the unique id of the layer (which is not the same as its index in the list).");
        return;
    }
    // Sorting works on the layer's value, not on its unique ID, so the ID is translated here.
    SetSortingLayer(int16_t(tags->GetSortingLayerValueFromUniqueID(uint32_t(id))));
}

int32_t Renderer::GetSortingLayerID() const
{
    TagManager* tags = GetTagManager();
    // The ID is looked up from the value at each call, so it follows the layers the tag manager
    // holds at that time.
    return tags != nullptr ? int32_t(tags->GetSortingLayerUniqueIDFromValue(m_SortingLayer)) : 0;
}

core::string Renderer::GetSortingLayerName() const
{
    TagManager* tags = GetTagManager();
    return tags != nullptr ? tags->GetSortingLayerNameFromValue(m_SortingLayer) : core::string();
}

void Renderer::SetSortingLayerName(const char* name)
{
    TagManager* tags = GetTagManager();
    // The ID found still passes the check in SetSortingLayerID. Without a tag manager the call
    // ends in the error there and the layer stays as it was.
    SetSortingLayerID(tags != nullptr ? int32_t(tags->GetSortingLayerUniqueIDFromName(name != nullptr ? name : "")) : 0);
}

void Renderer::SetSortingLayer(int16_t value)
{
    m_SortingLayer = value;
    // The key is renewed before the hook runs, so that a listener reads the new one.
    UpdateSortingKey();
    if (s_SortingHooks.sortingChanged != nullptr)
        s_SortingHooks.sortingChanged(*this);
}

void Renderer::SetSortingOrder(int16_t order)
{
    // An equal order returns early and does not reach the hook, whereas SetSortingLayer notifies
    // on each call.
    if (order == m_SortingOrder)
        return;
    m_SortingOrder = order;
    UpdateSortingKey();
    if (s_SortingHooks.sortingChanged != nullptr)
        s_SortingHooks.sortingChanged(*this);
}

void Renderer::UpdateSortingKey()
{
    m_SortKey = ComputeSortKey(m_SortingLayer, m_SortingOrder);
}

// --- Stored form -----------------------------------------------------------------------------

template<class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The flag fields are whole bytes in the file; only each field's own bits survive a read.
    bool enabled = m_Enabled != 0;
    // These settings are packed into m_RendererFlags, so they travel through local bytes: filled
    // from the flags here and put back through the setters after a read.
    uint8_t castShadows = uint8_t(GetShadowCastingMode());
    uint8_t receiveShadows = GetReceiveShadows() ? 1 : 0;
    uint8_t dynamicOccludee = GetDynamicOccludee() ? 1 : 0;
    uint8_t motionVectors = uint8_t(GetMotionVectors());
    uint8_t lightProbeUsage = uint8_t(GetLightProbeUsage());
    uint8_t reflectionProbeUsage = uint8_t(GetReflectionProbeUsage());
    transfer.Transfer(enabled, "m_Enabled", 0x1);
    transfer.Transfer(castShadows, "m_CastShadows");
    transfer.Transfer(receiveShadows, "m_ReceiveShadows", 0x100);
    transfer.Transfer(dynamicOccludee, "m_DynamicOccludee", 0x100);
    transfer.Transfer(motionVectors, "m_MotionVectors");
    transfer.Transfer(lightProbeUsage, "m_LightProbeUsage");
    transfer.Transfer(reflectionProbeUsage, "m_ReflectionProbeUsage");
    // The fields above are single bytes, so the position is aligned again before the next ones.
    transfer.Align();
    if constexpr (TransferFunction::kIsReading)
    {
        m_Enabled = enabled ? 1 : 0;
        // The setters mask what was read: a shadow byte of 5 becomes 1, and a receive byte of 2
        // counts as off because only bit 0 is looked at. For a renderer already in the scene, the
        // shadow and occludee setters update its node too.
        SetShadowCastingMode(castShadows);
        SetReceiveShadows((receiveShadows & 1) != 0);
        SetDynamicOccludee((dynamicOccludee & 1) != 0);
        SetMotionVectors(motionVectors);
        SetLightProbeUsage(lightProbeUsage);
        SetReflectionProbeUsage(reflectionProbeUsage);
    }
    transfer.Transfer(m_RenderingLayerMask, "m_RenderingLayerMask");
    transfer.Transfer(m_RendererPriority, "m_RendererPriority");
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", 0x800001);
    transfer.Transfer(m_LightmapIndexDynamic, "m_LightmapIndexDynamic", 0x800001);
    Vector4f tilingOffset = GetLightmapTilingOffset();
    Vector4f tilingOffsetDynamic = GetLightmapTilingOffsetDynamic();
    transfer.Transfer(tilingOffset, "m_LightmapTilingOffset", 0x800001);
    transfer.Transfer(tilingOffsetDynamic, "m_LightmapTilingOffsetDynamic", 0x800001);
    if constexpr (TransferFunction::kIsReading)
    {
        SetLightmapTilingOffset(tilingOffset);
        SetLightmapTilingOffsetDynamic(tilingOffsetDynamic);
    }
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Align();
    RendererDetail::StaticBatchInfo batch{ m_FirstSubMesh, m_SubMeshCount };
    transfer.Transfer(batch, "m_StaticBatchInfo", 0x1);
    // Copied back without a test for reading, since a write leaves the struct with the values it
    // was filled from. The count is not compared with the materials here; CheckConsistency does
    // that.
    m_FirstSubMesh = batch.firstSubMesh;
    m_SubMeshCount = batch.subMeshCount;
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", 0x1);
    transfer.Transfer(m_ProbeAnchor, "m_ProbeAnchor");
    transfer.Transfer(m_LightProbeVolumeOverride, "m_LightProbeVolumeOverride");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", 0x800001);
    transfer.Transfer(m_SortingLayer, "m_SortingLayer", 0x1);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", 0x1);
    transfer.Align();
}
TRELM_IMPLEMENT_SERIALIZE(Renderer)

// --- Bounds queries for the object model -----------------------------------------------------

AABB GetRendererWorldBounds(Renderer* renderer)
{
    // A null renderer gives a default box, so the caller cannot tell it apart by a separate
    // result.
    return renderer != nullptr ? renderer->GetWorldBoundsCopy() : AABB();
}

bool GetRendererLocalBounds(GameObject& gameObject, AABB& out)
{
    // Reset first, so that a false return leaves a default box and not the caller's old contents.
    out = AABB();
    Renderer* renderer = static_cast<Renderer*>(gameObject.FindComponentByTypeIndex(Renderer::GetTypeStatic()));
    if (renderer == nullptr)
        return false;
    // This call also updates worldMatrix, so the box and the matrix used below belong to the same
    // state.
    const TransformInfo& info = renderer->GetWorldBounds();
    // A box without any extent is reported as having no bounds.
    if (info.localAABB.GetExtent() == Vector3f::zero)
        return false;

    // Stays the identity when there is no transform, in which case the box comes out in world
    // space.
    Matrix4x4f worldToLocal = Matrix4x4f::identity;
    Matrix4x4f rendererToLocal;
    if (Transform* transform = renderer->GetStaticBatchOrRootTransform())
        transform->GetWorldToLocalMatrix(worldToLocal);
    // Leads from the renderer's local space through the world into the space of the chosen
    // transform, which is the batch root for a static batch. If worldMatrix equals that
    // transform's own local-to-world matrix, the two cancel out and the result matches localAABB.
    MultiplyMatrices4x4(worldToLocal, info.worldMatrix, rendererToLocal);
    TransformBoxAbs(info.localAABB, rendererToLocal, out);
    return true;
}
