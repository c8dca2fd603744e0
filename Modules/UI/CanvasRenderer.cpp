/*
 * Turns property, transform and hierarchy changes of a canvas renderer into deferred work of two
 * kinds: sync bits on the renderer itself and rebuild flags on canvas slot lists. Setters and
 * group messages go through MarkDirty, and SyncToSlots later copies the marked state into the main
 * slot and, if there is one, the pop slot. Changes of parent, sibling order or pop state ask the
 * list for an order rebuild instead, and AssignSlot then gives the renderer its place and marks
 * nearly everything for copying. The canvas in m_CanvasID and the list holding the slots can
 * differ for a while after a move, so code about slots goes through the handle's list. Where a
 * message can destroy renderers, they are held by instance ID and looked up again.
 */
#include "Modules/UI/CanvasRenderer.h"

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasGroup.h"
#include "Modules/UI/CanvasLookup.h"
#include "Modules/UI/CanvasManager.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

#include <algorithm>
#include <cmath>

#define TRELM_LOG_SOURCE "Modules/UI/CanvasRenderer"

namespace UI
{
TRELM_IMPLEMENT_OBJECT_CLASS(CanvasRenderer)
}

namespace
{
    // System IDs, -1 until InitializeClass has registered them. Users test for >= 0 first, because
    // TakePendingChange shifts by the ID and a negative shift is undefined.
    int32_t s_RendererTransformSystem = -1;
    int32_t s_RendererParentSystem = -1;
    int32_t s_RendererSiblingSystem = -1;

    // Sync bits raised by each kind of change. kSyncRebatch matters to the transform, world rect
    // and clip steps of SyncToSlots, which ask for new batches only with it; the other steps ask
    // on their own.
    constexpr uint16_t kColorBits = UI::kSyncColor | UI::kSyncRebatch;
    // A new mesh brings new local bounds, and the canvas rectangle depends on those, so both are
    // refreshed together with the geometry.
    constexpr uint16_t kMeshBits = UI::kSyncGeometry | UI::kSyncLocalBounds | UI::kSyncWorldRect | UI::kSyncRebatch;
    constexpr uint16_t kMaterialBits = UI::kSyncMaterials | UI::kSyncRebatch;
    constexpr uint16_t kCullBits = UI::kSyncCull | UI::kSyncRebatch;
    constexpr uint16_t kClipBits = UI::kSyncClipRect | UI::kSyncRebatch;
    // Rebatch, when-inactive, colour, geometry, materials, local bounds and world rect: 0x0800 +
    // 0x0400 + 0x0040 + 0x0020 + 0x0008 + 0x0004 + 0x0001. The when-inactive bit lets a cleared
    // renderer empty its slots even while its game object is inactive.
    constexpr uint16_t kClearBits = 0x0C6D;
    constexpr uint16_t kMovedBits = UI::kSyncWorldRect | UI::kSyncTransform | UI::kSyncClipRect | UI::kSyncRebatch;
    constexpr uint16_t kGroupBits = UI::kSyncAlpha | UI::kSyncRebatch;
    // Carries the when-inactive bit, so this first sync is not held back if the object is
    // deactivated again before it runs.
    constexpr uint16_t kFirstAwakeBits = UI::kSyncTransform | UI::kSyncWhenInactive | UI::kSyncRebatch;
    // The twelve sync bits, 0x0FFF, without kSyncWhenInactive, 0x0400.
    constexpr uint16_t kSlotBits = 0x0BFF;

    // Marks the canvas's parents up to and including the first whose slot array is not empty.
    void MarkAncestorsForOrder(UI::Canvas* from)
    {
        // A canvas with an empty slot array is marked and the walk goes on to its parent; the
        // first one with slots is marked too and ends it. A null start does nothing.
        for (UI::Canvas* canvas = from; canvas != nullptr; canvas = canvas->GetParentCanvas())
        {
            canvas->GetSlotList().SetDirty(kCanvasRebuildOrder);
            if (canvas->GetSlotList().GetSlotCount() != 0)
                break;
        }
    }

    // A change of the system raised on the slot and not yet gathered: taken (cleared).
    bool TakePendingChange(TransformHierarchy& hierarchy, uint32_t index, int32_t system)
    {
        // One bit per system: system 3 tests and clears 0x8. The ID must lie in 0 to 63.
        const uint64_t bit = uint64_t(1) << system;
        if ((hierarchy.m_Changed[index] & bit) == 0)
            return false;
        // Once cleared, the change is the caller's to handle; a later gather for this system will
        // not report it again.
        hierarchy.m_Changed[index] &= ~bit;
        return true;
    }

    // The canvas renderer on a changed transform's game object, if any.
    UI::CanvasRenderer* RendererOf(const TransformAccess& pair)
    {
        // A slot of the hierarchy may have no owner and a transform no game object; both give
        // null, as does an object without a canvas renderer.
        const Transform* transform = pair.hierarchy->m_Owner[pair.index];
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        return gameObject != nullptr ? static_cast<UI::CanvasRenderer*>(gameObject->FindComponentByTypeIndex(UI::CanvasRenderer::GetTypeStatic())) : nullptr;
    }
}

namespace UI
{
    // The bounds start inverted, minimum at plus infinity and maximum at minus infinity, which
    // stands for an empty box. SetMesh goes back to the same state when it takes no geometry.
    CanvasRenderer::CanvasRenderer(MemLabelId label)
        : Trelm::Component(label)
        , m_Color(1, 1, 1, 1)
        , m_SharedMeshData(nullptr)
        , m_LocalBoundsMin(Vector3f::infinity)
        , m_LocalBoundsMax(-Vector3f::infinity)
        , m_Materials(kMemDynamicArray)
        , m_PopMaterials(kMemDynamicArray)
        , m_TextureID(0)
        , m_AlphaTextureID(0)
        , m_TexelSize(0, 0, 0, 0)
        , m_TextureIsAlphaOnly(false)
        , m_DirtyFlags(0)
        , m_Cull(false)
        , m_CullTransparentMesh(false)
        , m_EnableRectClipping(false)
        , m_ClipRect(0, 0, 0, 0)
        , m_HasPopInstruction(false)
        , m_CanvasID(0)
        , m_VertexCount(0)
        , m_IndexCount(0)
        , m_RegisteredForTransformChanges(false)
    {
    }

    // Drops the renderer's own reference to the mesh data. Slots hold references of their own,
    // taken in SyncToSlots.
    CanvasRenderer::~CanvasRenderer()
    {
        SharedObject::Release(m_SharedMeshData);
    }

    // Parent changes arrive through a callback registered for the whole type. The TRS and sibling
    // systems have no callback: ProcessTransformChanges polls them, and each renderer's transform
    // must be signed up through SetTransformInterest. Nothing reaches the two polled systems for a
    // renderer that has skipped that step.
    void CanvasRenderer::InitializeClass()
    {
        TransformChangeDispatch& changes = GetTransformChangeDispatch();
        s_RendererTransformSystem = changes.RegisterSystem("gCanvasRendererTransformGlobalTRSChangeSystem",
                                                           TransformChangeDispatch::kChangeTranslation | TransformChangeDispatch::kChangeRotation | TransformChangeDispatch::kChangeScale);
        s_RendererParentSystem = GetTransformHierarchyChangeDispatch().RegisterSystemForTypes(
            "gCanvasRendererParentHierarchyChangeSystem", *GetTypeStatic(), TransformHierarchyChangeDispatch::kHierarchyParentChanged, &OnParentHierarchyChanged);
        s_RendererSiblingSystem = changes.RegisterSystem("gCanvasRendererSiblingHierarchyChangeSystem", TransformChangeDispatch::kChangeSiblingOrder);
        GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnCanvasGroupChangedMessage, &OnCanvasGroupChanged, nullptr);
        GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnCanvasHierarchyChangedMessage, &OnCanvasHierarchyChanged, nullptr);
    }

    void CanvasRenderer::CleanupClass()
    {
        GetTransformChangeDispatch().UnregisterSystem(&s_RendererTransformSystem);
        GetTransformHierarchyChangeDispatch().UnregisterSystem(&s_RendererParentSystem);
        GetTransformChangeDispatch().UnregisterSystem(&s_RendererSiblingSystem);
    }

    // Only raises the bits; the group alpha itself is worked out in SyncToSlots, so several group
    // changes before one sync cost one evaluation.
    void CanvasRenderer::OnCanvasGroupChanged(Object* receiver, int, void*)
    {
        static_cast<CanvasRenderer*>(receiver)->MarkDirty(kGroupBits);
    }

    // Lets go of the canvas and leaves the slots where they are. The canvas has to be read first,
    // since SetCanvas(nullptr) clears the ID through which its parents are reached.
    void CanvasRenderer::OnCanvasHierarchyChanged(Object* receiver, int, void*)
    {
        CanvasRenderer& renderer = *static_cast<CanvasRenderer*>(receiver);
        if (Canvas* canvas = renderer.GetCanvas())
            MarkAncestorsForOrder(canvas->GetParentCanvas());
        renderer.SetCanvas(nullptr);
    }

    // Works in two passes: the pairs are turned into instance IDs before any renderer reacts, so
    // the pairs are not read after the first reaction and an ID that no longer resolves is
    // skipped.
    void CanvasRenderer::OnParentHierarchyChanged(const TransformAccess* pairs, uint32_t count)
    {
        dynamic_array<int32_t> renderers(kMemTempAlloc);
        for (uint32_t i = 0; i < count; ++i)
            if (CanvasRenderer* renderer = RendererOf(pairs[i]))
                renderers.push_back(renderer->GetInstanceID());
        for (int32_t id : renderers)
            if (CanvasRenderer* renderer = static_cast<CanvasRenderer*>(Object::IDToPointer(id)))
                renderer->OnHierarchyChanged();
    }

    // ---- queueing -----------------------------------------------------------------------------

    void CanvasRenderer::MarkDirty(uint16_t flags)
    {
        // Bits add up until SyncToSlots clears them. They are stored before the manager is asked
        // for, so without a manager the change is still remembered, though not queued.
        m_DirtyFlags = uint16_t(m_DirtyFlags | flags);
        if (CanvasManager* manager = GetCanvasManagerPtr())
            manager->MarkRendererDirty(GetCanvas(), *this);
    }

    // Null has two meanings: no canvas was set (ID 0), or the ID belongs to a canvas that is gone.
    // SetCanvas tells the two apart.
    Canvas* CanvasRenderer::GetCanvas() const
    {
        return m_CanvasID != 0 ? static_cast<Canvas*>(Object::IDToPointer(m_CanvasID)) : nullptr;
    }

    // ---- script-facing ------------------------------------------------------------------------

    void CanvasRenderer::SetColor(const ColorRGBAf& color)
    {
        m_Color = color;
        MarkDirty(kColorBits);
    }

    ColorRGBAf CanvasRenderer::GetColor() const
    {
        return m_Color;
    }

    // The old geometry is given up before the new mesh is examined, so a rejected mesh leaves the
    // renderer empty and not with its previous shape. Even then the mesh bits are raised, which
    // makes the sync remove the old geometry from the slots.
    void CanvasRenderer::SetMesh(Mesh* mesh)
    {
        SharedObject::Release(m_SharedMeshData);
        m_LocalBoundsMin = Vector3f::infinity;
        m_LocalBoundsMax = -Vector3f::infinity;
        if (mesh != nullptr && !mesh->IsReadable())
            TRELM_ERROR_AT_LINE(285, mesh->GetInstanceID(), "Mesh '%s' is not readable and can not be used. The CanvasRenderer requires read access to the mesh.",
                                mesh->GetName());
        else if (mesh != nullptr)
        {
            const SharedMeshData& data = mesh->GetSharedMeshData();
            // Only the sub-meshes that will be used are checked for size; an oversized one beyond
            // the limit does not reject the mesh.
            const size_t used = std::min<size_t>(data.subMeshes.size(), kMaxCanvasSubMeshes);
            bool fits = true;
            for (size_t i = 0; i < used; ++i)
                fits = fits && data.subMeshes[i].vertexCount <= kMaxSubBatchVertices;
            if (!fits)
                TRELM_ERROR_OBJECT(GetInstanceID(), "The CanvasRenderer of '%s' takes no geometry from mesh '%s': a sub-mesh has more than %u vertices.",
                                   GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetName() : "", mesh->GetName(), kMaxSubBatchVertices);
            else
            {
                // Takes a reference to the shared data, so the renderer does not depend on the
                // Mesh object staying alive. It is given back by the next SetMesh or by the
                // destructor.
                m_SharedMeshData = mesh->AcquireSharedMeshData();
                const AABB& bounds = mesh->GetBounds();
                // Centre and extent become corners: centre (10, 0, 0) with extent (50, 20, 0)
                // gives minimum (-40, -20, 0) and maximum (60, 20, 0).
                m_LocalBoundsMin = bounds.GetCenter() - bounds.GetExtent();
                m_LocalBoundsMax = bounds.GetCenter() + bounds.GetExtent();
                if (data.subMeshes.size() > size_t(kMaxCanvasSubMeshes))
                    TRELM_WARNING_AT_LINE(281, mesh->GetInstanceID(), "Mesh '%s' has more than the %d submeshes. Extra submeshes will be ignored.", mesh->GetName(),
                                          kMaxCanvasSubMeshes);
            }
        }
        MarkDirty(kMeshBits);
    }

    // Shared by the main and pop arrays. Growing fills the new entries with 0, the ID that means
    // no material; an unchanged count succeeds without queueing a sync.
    bool CanvasRenderer::SetMaterialCountOf(dynamic_array<int32_t>& materials, int32_t count)
    {
        if (count < 0)
            return false;
        if (uint32_t(count) != uint32_t(materials.size()))
        {
            materials.resize_initialized(size_t(count), 0);
            MarkDirty(kMaterialBits);
        }
        return true;
    }

    bool CanvasRenderer::SetMaterialCount(int32_t count) { return SetMaterialCountOf(m_Materials, count); }
    bool CanvasRenderer::SetPopMaterialCount(int32_t count) { return SetMaterialCountOf(m_PopMaterials, count); }

    // Stores the material's instance ID, not a pointer, so the array does not keep the material
    // alive. The index must already exist: the count is set first, and this method never grows the
    // array.
    void CanvasRenderer::SetMaterialOf(dynamic_array<int32_t>& materials, Material* material, int32_t index)
    {
        if (index < 0 || size_t(index) >= materials.size())
        {
            TRELM_ERROR_AT_LINE(296, 0, "Failed setting material. Index is out of bounds.");
            return;
        }
        // The previous entry is resolved before it is overwritten, since it decides whether a sync
        // is needed.
        Object* old = Object::IDToPointer(materials[size_t(index)]);
        materials[size_t(index)] = material != nullptr ? material->GetInstanceID() : 0;
        if (old != material)
            MarkDirty(kMaterialBits);
    }

    void CanvasRenderer::SetMaterial(Material* material, int32_t index) { SetMaterialOf(m_Materials, material, index); }
    void CanvasRenderer::SetPopMaterial(Material* material, int32_t index) { SetMaterialOf(m_PopMaterials, material, index); }

    void CanvasRenderer::SetTexture(Texture* texture)
    {
        const TextureID id = texture != nullptr ? texture->GetTextureID() : TextureID(0);
        // Alpha-only needs exactly the Texture2D type as well as the Alpha8 format. The type test
        // comes first because the cast to Texture2D relies on it.
        const bool alphaOnly = texture != nullptr && texture->GetType() == Texture2D::GetTypeStatic() &&
                               static_cast<Texture2D*>(texture)->GetTextureFormat() == kTexFormatAlpha8;
        // Compared before the members are overwritten; afterwards the test could no longer see a
        // difference.
        const bool changed = id != m_TextureID || alphaOnly != m_TextureIsAlphaOnly;
        m_TextureID = id;
        m_TextureIsAlphaOnly = alphaOnly;
        m_TexelSize = texture != nullptr ? Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(), float(texture->GetDataWidth()), float(texture->GetDataHeight()))
                                         : Vector4f(0, 0, 0, 0);
        if (changed)
            MarkDirty(kMaterialBits);
    }

    void CanvasRenderer::SetAlphaTexture(Texture* texture)
    {
        const TextureID id = texture != nullptr ? texture->GetTextureID() : TextureID(0);
        if (id == m_AlphaTextureID)
            return;
        m_AlphaTextureID = id;
        MarkDirty(kMaterialBits);
    }

    void CanvasRenderer::SetCull(bool cull)
    {
        if (cull == m_Cull)
            return;
        m_Cull = cull;
        MarkDirty(kCullBits);
    }

    void CanvasRenderer::EnableRectClipping(const Vector4f& rect)
    {
        // The rectangle is compared only while clipping is on, so enabling again with the same
        // rectangle after DisableRectClipping still raises the bits.
        if (m_EnableRectClipping && m_ClipRect == rect)
            return;
        m_EnableRectClipping = true;
        m_ClipRect = rect;
        MarkDirty(kClipBits);
    }

    // m_ClipRect keeps its last value; the slot's clippingEnabled says whether it counts.
    void CanvasRenderer::DisableRectClipping()
    {
        if (!m_EnableRectClipping)
            return;
        m_EnableRectClipping = false;
        MarkDirty(kClipBits);
    }

    void CanvasRenderer::SetHasPopInstruction(bool value)
    {
        if (value == m_HasPopInstruction)
            return;
        m_HasPopInstruction = value;
        // Raises no sync bits, because the change is about which slots exist: the order rebuild
        // has to add or drop the pop slot, and AssignSlot marks a new slot for filling. Without a
        // canvas only the flag is stored.
        if (Canvas* canvas = GetCanvas())
            canvas->GetSlotList().SetDirty(kCanvasRebuildOrder);
    }

    // Resets mesh, tint, main materials and both textures. Cull switch, clip rectangle, pop flag
    // and pop materials stay as they are, and the cull and clip bits are accordingly absent from
    // kClearBits. The final MarkDirty covers the colour and adds the when-inactive bit, which the
    // setters called here do not raise.
    void CanvasRenderer::Clear()
    {
        SetMesh(nullptr);
        m_Color = ColorRGBAf(1, 1, 1, 1);
        SetMaterialCount(0);
        SetTexture(nullptr);
        SetAlphaTexture(nullptr);
        MarkDirty(kClearBits);
    }

    // ---- canvas-facing ------------------------------------------------------------------------

    void CanvasRenderer::SetCanvas(Canvas* canvas)
    {
        Canvas* old = GetCanvas();
        // Null passed while the ID is set but no longer resolves compares equal to old, yet must
        // go on, so that the stale ID is replaced by 0.
        if (canvas == old && (canvas != nullptr || m_CanvasID == 0))
            return;
        if (old != nullptr)
            if (CanvasManager* manager = GetCanvasManagerPtr())
                manager->RemovePendingRenderer(old, *this);
        m_VertexCount = 0;
        m_IndexCount = 0;
        m_CanvasID = canvas != nullptr ? canvas->GetInstanceID() : 0;
    }

    // With a null canvas nothing changes, not even the handle.
    void CanvasRenderer::AssignSlot(CanvasSlotList& list, Canvas* canvas, bool pop)
    {
        if (canvas == nullptr)
            return;
        // Has to precede MarkDirty, which queues the renderer under whatever GetCanvas returns at
        // that moment.
        SetCanvas(canvas);
        list.RegisterHandle(pop ? m_PopSlot : m_MainSlot);
        // With the remembered share at zero, the next UpdateContributions adds the full counts to
        // the list's totals and subtracts nothing.
        m_VertexCount = 0;
        m_IndexCount = 0;
        // The bits are OR-ed in, so a when-inactive bit already pending survives.
        MarkDirty(kSlotBits);
    }

    // Replaces this renderer's old share of the list's totals with its new one. A culled renderer
    // or one without a mesh counts as zero: with a share of 200 in a total of 500, culling brings
    // the total to 300.
    void CanvasRenderer::UpdateContributions(CanvasSlotList& list)
    {
        uint32_t vertices = 0, indices = 0;
        if (!m_Cull && m_SharedMeshData != nullptr)
        {
            const size_t used = std::min<size_t>(m_SharedMeshData->subMeshes.size(), kMaxCanvasSubMeshes);
            for (size_t i = 0; i < used; ++i)
            {
                vertices += m_SharedMeshData->subMeshes[i].vertexCount;
                indices += m_SharedMeshData->subMeshes[i].indexCount;
            }
            // The pop slot refers to the same geometry, so it counts a second time: 100 vertices
            // become 200.
            if (m_HasPopInstruction)
            {
                vertices <<= 1;
                indices <<= 1;
            }
        }
        // The counts are unsigned; capping the old share at the total stops the subtraction from
        // wrapping round to a huge number.
        list.vertexTotal = list.vertexTotal - std::min(list.vertexTotal, m_VertexCount) + vertices;
        list.indexTotal = list.indexTotal - std::min(list.indexTotal, m_IndexCount) + indices;
        m_VertexCount = vertices;
        m_IndexCount = indices;
    }

    // Copies the marked state into one or two slots. Both early returns leave m_DirtyFlags
    // untouched, so what was marked waits for a later call. The main slot is the gate: without it
    // the pop slot is not written either.
    void CanvasRenderer::SyncToSlots()
    {
        if (!m_MainSlot.IsAttached() || m_DirtyFlags == 0)
            return;
        GameObject* gameObject = GetGameObjectPtr();
        if ((gameObject == nullptr || !gameObject->IsActive()) && (m_DirtyFlags & kSyncWhenInactive) == 0)
            return;
        CanvasSlotList& list = *m_MainSlot.list;
        CanvasSlotHandle* targets[2] = { &m_MainSlot, m_PopSlot.IsAttached() ? &m_PopSlot : nullptr };
        const uint16_t flags = m_DirtyFlags;
        const bool rebatch = (flags & kSyncRebatch) != 0;
        // Filled only under kSyncTransform and read only under the same bit in the loop. It is
        // computed once because both slots share it.
        Matrix4x4f transform;
        if ((flags & kSyncTransform) != 0)
        {
            Matrix4x4f localToWorld;
            if (Transform* own = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr)
                own->GetLocalToWorldMatrix(localToWorld);
            else
                localToWorld.SetIdentity();
            // Local space to world first, then through the list's canvas matrix. Without a
            // transform the canvas matrix stands alone.
            MultiplyMatrices4x4(list.canvasMatrix, localToWorld, transform);
        }
        const float alpha = (flags & kSyncAlpha) != 0 && gameObject != nullptr ? CanvasGroup::GetGroupAlpha(gameObject->GetTransformPtr(), nullptr, 1) : 1.0f;
        // Runs once and outside the slot loop: the counts are already doubled for a pop slot, so a
        // call per slot would be wrong.
        if ((flags & (kSyncCull | kSyncGeometry)) != 0)
            UpdateContributions(list);
        for (int t = 0; t < 2; ++t)
        {
            CanvasSlotHandle* handle = targets[t];
            if (handle == nullptr)
                continue;
            CanvasSlotList& owner = *handle->list;
            CanvasRenderSlot& slot = owner.GetSlot(handle->slotIndex);
            const dynamic_array<int32_t>& materials = t == 0 ? m_Materials : m_PopMaterials;
            const int32_t subMeshCount = m_SharedMeshData != nullptr ? int32_t(std::min<size_t>(m_SharedMeshData->subMeshes.size(), kMaxCanvasSubMeshes)) : 0;
            // The smallest of sub-meshes, materials and the limit: three sub-meshes with two
            // materials give 2, although the ranges of all three are still copied.
            const int32_t materialCount = std::min<int32_t>(subMeshCount, std::min<int32_t>(int32_t(materials.size()), kMaxCanvasSubMeshes));
            if ((flags & kSyncSlotIndex) != 0)
            {
                owner.SetDirty(kCanvasRebuildBatches);
                slot.ownIndex = handle->slotIndex;
            }
            if ((flags & kSyncTransform) != 0)
            {
                slot.transform = transform;
                if (rebatch)
                    owner.SetDirty(kCanvasRebuildBatches);
            }
            if ((flags & kSyncCull) != 0)
            {
                owner.SetDirty(kCanvasRebuildBatches);
                slot.hidden = m_Cull;
                slot.cullTransparentMesh = m_CullTransparentMesh;
            }
            if ((flags & kSyncGeometry) != 0)
            {
                owner.SetDirty(kCanvasRebuildBatches);
                // The slot's reference may be to the same data that is about to be stored. The
                // renderer's own reference keeps that data alive between this release and the
                // AddRef below.
                SharedObject::Release(slot.geometry);
                // Stays 0 when there is no mesh, whatever the number of materials.
                slot.materialCount = 0;
                if (m_SharedMeshData != nullptr)
                {
                    m_SharedMeshData->AddRef();
                    slot.geometry = m_SharedMeshData;
                    for (int32_t i = 0; i < subMeshCount; ++i)
                    {
                        const SubMesh& source = m_SharedMeshData->subMeshes[size_t(i)];
                        CanvasSubMeshRange& range = slot.subMeshes[i];
                        range.boundsCenter = source.localAABB.GetCenter();
                        range.boundsExtent = source.localAABB.GetExtent();
                        range.firstIndexByte = source.firstByte;
                        range.indexCount = source.indexCount;
                        range.topology = source.topology;
                        range.baseVertex = source.baseVertex;
                        range.firstVertex = source.firstVertex;
                        range.vertexCount = source.vertexCount;
                    }
                    slot.materialCount = materialCount;
                }
            }
            if ((flags & kSyncLocalBounds) != 0)
            {
                owner.SetDirty(kCanvasRebuildBatches);
                slot.localBoundsMin = m_LocalBoundsMin;
                slot.localBoundsMax = m_LocalBoundsMax;
            }
            // UpdateSlotCanvasRect is given nothing but the slot, so the transform and local
            // bounds steps above must have written their new values into it first.
            if ((flags & kSyncWorldRect) != 0)
            {
                if (rebatch)
                    owner.SetDirty(kCanvasRebuildBatches);
                UpdateSlotCanvasRect(slot);
            }
            if ((flags & kSyncClipRect) != 0)
            {
                if (rebatch)
                    owner.SetDirty(kCanvasRebuildBatches);
                slot.clippingEnabled = m_EnableRectClipping;
                slot.clipRect = m_ClipRect;
            }
            if ((flags & kSyncColor) != 0)
            {
                owner.SetDirty(kCanvasRebuildBatches);
                slot.color = Vector4f(m_Color.r, m_Color.g, m_Color.b, m_Color.a);
            }
            if ((flags & kSyncAlpha) != 0)
            {
                owner.SetDirty(kCanvasRebuildBatches);
                slot.inheritedAlpha = alpha;
            }
            if ((flags & kSyncMaterials) != 0)
            {
                owner.SetDirty(kCanvasRebuildBatches);
                // IDs are copied even beyond materialCount. A later mesh with more sub-meshes
                // raises no material bit; its geometry step recomputes the count and finds these
                // IDs already in the slot.
                const int32_t copied = std::min<int32_t>(int32_t(materials.size()), kMaxCanvasSubMeshes);
                for (int32_t i = 0; i < copied; ++i)
                    slot.materialIDs[i] = materials[size_t(i)];
                slot.materialCount = materialCount;
                slot.textureID = m_TextureID;
                slot.alphaTextureID = m_AlphaTextureID;
                slot.texelSize = m_TexelSize;
                slot.textureSampleAdd = m_TextureIsAlphaOnly;
            }
            slot.rendererInstanceID = GetInstanceID();
        }
        // Cleared after both slots are done. A bit raised from here on belongs to the next sync.
        m_DirtyFlags = 0;
    }

    // Finds the canvas anew but does not move the slot. It marks the order of the new canvas, of
    // the list still holding the slot if that is another one, and of the parents up to the first
    // with slots. With no canvas above, the old list alone is marked.
    void CanvasRenderer::OnHierarchyChanged()
    {
        Canvas* canvas = FindCanvasInAncestors(TransformOf(*this));
        SetCanvas(canvas);
        if (canvas != nullptr)
        {
            canvas->GetSlotList().SetDirty(kCanvasRebuildOrder);
            if (m_MainSlot.IsAttached() && m_MainSlot.list != &canvas->GetSlotList())
                m_MainSlot.list->SetDirty(kCanvasRebuildOrder);
            MarkAncestorsForOrder(canvas->GetParentCanvas());
        }
        else if (m_MainSlot.IsAttached())
            m_MainSlot.list->SetDirty(kCanvasRebuildOrder);
    }

    void CanvasRenderer::OnTransformChanged(bool sendMessage)
    {
        // Read before the message goes out; afterwards this object may no longer exist and its
        // members must not be touched.
        const int32_t self = GetInstanceID();
        Canvas* canvas = GetCanvas();
        if (sendMessage && canvas != nullptr && canvas->GetRenderMode() != kWorldSpace && canvas->GetPixelPerfect())
        {
            GetGameObject().SendMessageAny(EngineMessages::kOnRectTransformDimensionsChangeMessage, nullptr);
            // Compares addresses without dereferencing this, so it works even if a receiver
            // destroyed the renderer.
            if (Object::IDToPointer(self) != this)
                return;
        }
        MarkDirty(kMovedBits);
    }

    // Sibling changes come first and only set flags, so the pairs can be walked directly. Moves
    // can send messages and therefore go through a list of IDs.
    void CanvasRenderer::ProcessTransformChanges()
    {
        TransformChangeDispatch& changes = GetTransformChangeDispatch();
        TransformChangeDispatch::AccessArray pairs;
        changes.GatherChanged(s_RendererSiblingSystem, pairs);
        for (const TransformAccess& pair : pairs)
            if (CanvasRenderer* renderer = RendererOf(pair))
                if (renderer->m_MainSlot.IsAttached())
                    renderer->m_MainSlot.list->SetDirty(kCanvasRebuildOrder);
        changes.GatherChanged(s_RendererTransformSystem, pairs);
        // The dimensions messages may destroy anything: the renderers by ID.
        dynamic_array<int32_t> moved(kMemTempAlloc);
        for (const TransformAccess& pair : pairs)
            if (CanvasRenderer* renderer = RendererOf(pair))
                moved.push_back(renderer->GetInstanceID());
        for (int32_t id : moved)
            if (CanvasRenderer* renderer = static_cast<CanvasRenderer*>(Object::IDToPointer(id)))
                renderer->OnTransformChanged(true);
    }

    // Pending moves are turned into dirty bits before the bits are read; otherwise a move made
    // since the last gather would go unseen. That step handles every changed renderer, not just
    // this one, and can send messages.
    bool CanvasRenderer::GetHasMoved()
    {
        const int32_t self = GetInstanceID();
        ProcessTransformChanges();
        if (Object::IDToPointer(self) != this)
            return false;
        return (m_DirtyFlags & (kSyncWorldRect | kSyncTransform | kSyncLocalBounds | kSyncWhenInactive)) != 0;
    }

    // ---- life ---------------------------------------------------------------------------------

    void CanvasRenderer::SetTransformInterest(bool interested)
    {
        GameObject* gameObject = GetGameObjectPtr();
        Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
        if (transform == nullptr)
            return;
        const TransformAccess access = transform->GetTransformAccess();
        TransformChangeDispatch& changes = GetTransformChangeDispatch();
        if (s_RendererTransformSystem >= 0)
            changes.SetSystemInterested(*access.hierarchy, access.index, s_RendererTransformSystem, interested);
        if (s_RendererSiblingSystem >= 0)
            changes.SetSystemInterested(*access.hierarchy, access.index, s_RendererSiblingSystem, interested);
    }

    // Can run more than once while active: m_RegisteredForTransformChanges limits sign-up and the
    // first dirty bits to one time until Deactivate resets it.
    void CanvasRenderer::AwakeFromLoad(int mode)
    {
        Super::AwakeFromLoad(mode);
        GameObject* gameObject = GetGameObjectPtr();
        if (gameObject == nullptr || !gameObject->IsActive())
            return;
        if (!m_RegisteredForTransformChanges)
        {
            m_RegisteredForTransformChanges = true;
            SetTransformInterest(true);
            // The canvas may still be unknown here. The bits are not lost, because SyncToSlots
            // does not clear them before a slot is attached.
            MarkDirty(kFirstAwakeBits);
        }
        // A renderer without a slot looks up its canvas unless bit 1 of mode is set, and the
        // marking starts at that canvas itself. Mode 0 takes this branch only; mode 9 skips it and
        // marks from the current canvas below.
        if ((mode & 1) == 0 && !m_MainSlot.IsAttached())
        {
            Canvas* canvas = FindCanvasInAncestors(TransformOf(*this));
            SetCanvas(canvas);
            MarkAncestorsForOrder(canvas);
        }
        if ((mode & 8) != 0)
            MarkAncestorsForOrder(GetCanvas());
    }

    // Asks for an order rebuild of the list that holds the slot, whichever canvas the renderer now
    // names.
    void CanvasRenderer::CheckConsistency()
    {
        Super::CheckConsistency();
        if (m_MainSlot.IsAttached())
            m_MainSlot.list->SetDirty(kCanvasRebuildOrder);
    }

    void CanvasRenderer::Deactivate(int operation)
    {
        Super::Deactivate(operation);
        if (!m_RegisteredForTransformChanges)
            return;
        // Reset so that the next active AwakeFromLoad signs up again and raises the first-awake
        // bits.
        m_RegisteredForTransformChanges = false;
        GameObject* gameObject = GetGameObjectPtr();
        Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
        // Changes raised but not yet gathered are handled here by hand, since interest is
        // withdrawn at the end and ProcessTransformChanges would not deliver them. The transform
        // change is applied without the dimensions message.
        if (operation == 0 && transform != nullptr)
        {
            const TransformAccess access = transform->GetTransformAccess();
            TransformHierarchy& hierarchy = *access.hierarchy;
            const int32_t self = GetInstanceID();
            if (s_RendererSiblingSystem >= 0 && TakePendingChange(hierarchy, access.index, s_RendererSiblingSystem))
                OnHierarchyChanged();
            // The renderer is looked up again before its members are used further.
            if (Object::IDToPointer(self) != this)
                return;
            if (s_RendererTransformSystem >= 0 && TakePendingChange(hierarchy, access.index, s_RendererTransformSystem))
                OnTransformChanged(false);
        }
        SetTransformInterest(false);
    }

    void CanvasRenderer::ReleaseSlots()
    {
        // Each list waits for its own canvas's batch jobs: the renderer's canvas may already be
        // another one (or none) while its slots still sit in the old list.
        if (m_MainSlot.IsAttached())
            m_MainSlot.list->ReleaseHandle(m_MainSlot);
        if (m_PopSlot.IsAttached())
            m_PopSlot.list->ReleaseHandle(m_PopSlot);
    }

    // The order matters. Slots are released first; Clear then raises dirty bits, which queues the
    // renderer again, so it has to leave the pending set after that, or the manager would keep a
    // renderer that is going away. The base class comes last.
    void CanvasRenderer::CleanupOnUnregister()
    {
        ReleaseSlots();
        Clear();
        if (CanvasManager* manager = GetCanvasManagerPtr())
            manager->RemovePendingRenderer(GetCanvas(), *this);
        Super::CleanupOnUnregister();
    }

    // Besides the base data only m_CullTransparentMesh is serialized. Mesh, materials, textures,
    // colour, clipping and cull state start from the constructor's defaults after loading and have
    // to be set again.
    template<class TransferFunction>
    void CanvasRenderer::Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_CullTransparentMesh, "m_CullTransparentMesh", 0x800000);
    }
    TRELM_IMPLEMENT_SERIALIZE(CanvasRenderer)
}
