#include "Modules/UI/Canvas.h"

#include "Modules/UI/CanvasLookup.h"
#include "Modules/UI/CanvasManager.h"
#include "Modules/UI/CanvasMessages.h"
#include "Modules/UI/CanvasOverlayPass.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/ScreenManager.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace UI
{
TRELM_IMPLEMENT_OBJECT_CLASS(Canvas)
}

namespace
{
    int32_t s_TransformSystem = -1;
    int32_t s_SiblingSystem = -1;
    int32_t s_ParentHierarchySystem = -1;

    const float kMinimumScale = 0.0001f;
    // The sorting fields' meta flags in the stored type tree.
    const uint32_t kSortingLayerMetaFlag = 0x800001;
    const uint32_t kSortingMetaFlag = 1;
}

namespace UI
{
    Canvas::Canvas(MemLabelId label)
        : Behaviour(label)
        , m_RenderMode(kWorldSpace)
        , m_ParentCanvas(nullptr)
        , m_OrderInParent(0)
        , m_ScaleFactor(1)
        , m_ReferencePixelsPerUnit(100)
        , m_PixelPerfect(false)
        , m_OverridePixelPerfect(false)
        , m_ReceivesEvents(true)
        , m_PlaneDistance(100)
        , m_SortingLayerID(0)
        , m_SortingOrder(0)
        , m_TargetDisplay(0)
        , m_OverrideSorting(false)
        , m_BoundsMin(Vector3f::infinity)
        , m_BoundsMax(-Vector3f::infinity)
        , m_BoundsDirty(true)
        , m_SortingBucketNormalizedSize(0)
        , m_IsBeingDestroyed(false)
        , m_AdditionalShaderChannelsFlag(0)
        , m_PrevPlaneDistance(100)
        , m_PrevPixelPerfect(false)
        , m_PrevOverrideSorting(false)
        , m_PrevSortingBucketNormalizedSize(0)
        , m_SortingLayerValue(0)
        , m_CanvasAlpha(1)
        , m_OverlayMatrix(Matrix4x4f::identity)
    {
        m_SlotList.SetBatchJobFence(&m_BatchData.batchJobFence);
    }

    // The nesting links run both ways: whichever side goes first unhooks the other.
    Canvas::~Canvas()
    {
        ReleaseIntermediateRenderers();
        for (Canvas* nested : m_NestedCanvases)
            if (nested->m_ParentCanvas == this)
                nested->m_ParentCanvas = nullptr;
        if (m_ParentCanvas != nullptr)
            m_ParentCanvas->m_NestedCanvases.erase(std::remove(m_ParentCanvas->m_NestedCanvases.begin(), m_ParentCanvas->m_NestedCanvases.end(), this),
                                                   m_ParentCanvas->m_NestedCanvases.end());
        if (CanvasManager* manager = GetCanvasManagerPtr())
            manager->RemoveCanvas(*this);
    }

    int32_t GetCanvasTRSSystem() { return s_TransformSystem; }
    int32_t GetCanvasSiblingSystem() { return s_SiblingSystem; }

    void Canvas::InitializeClass()
    {
        GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnCanvasHierarchyChangedMessage, &Canvas::OnCanvasHierarchyChanged, nullptr);
        CreateCanvasManager();
        TransformChangeDispatch& changes = GetTransformChangeDispatch();
        s_TransformSystem = changes.RegisterSystem("gTransformGlobalTRSChangeSystem",
                                                   TransformChangeDispatch::kChangeTranslation | TransformChangeDispatch::kChangeRotation | TransformChangeDispatch::kChangeScale);
        s_SiblingSystem = changes.RegisterSystem("gSiblingHierarchyChangeSystem", TransformChangeDispatch::kChangeSiblingOrder);
        s_ParentHierarchySystem = GetTransformHierarchyChangeDispatch().RegisterSystem("gParentHierarchyChangeSystem",
                                                                                      TransformHierarchyChangeDispatch::kHierarchyParentChanged, &Canvas::OnParentHierarchyChanged);
    }

    void Canvas::CleanupClass()
    {
        DestroyCanvasManager();
        GetTransformChangeDispatch().UnregisterSystem(&s_TransformSystem);
        GetTransformChangeDispatch().UnregisterSystem(&s_SiblingSystem);
        GetTransformHierarchyChangeDispatch().UnregisterSystem(&s_ParentHierarchySystem);
    }

    // Every canvas on each re-parented game object looks for its parent again; none of that
    // calls out, but the IDs are taken first as the pairs name transforms, not canvases.
    void Canvas::OnParentHierarchyChanged(const TransformAccess* pairs, uint32_t count)
    {
        dynamic_array<int32_t> canvases(kMemTempAlloc);
        for (uint32_t i = 0; i < count; ++i)
        {
            const Transform* transform = pairs[i].hierarchy->m_Owner[pairs[i].index];
            GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
            if (gameObject == nullptr)
                continue;
            for (int c = 0; c < gameObject->GetComponentCount(); ++c)
            {
                Trelm::Component* component = gameObject->GetComponentPtrAtIndex(c);
                if (component != nullptr && component->IsDerivedFrom(GetTypeStatic()))
                    canvases.push_back(component->GetInstanceID());
            }
        }
        for (int32_t id : canvases)
            if (Canvas* canvas = static_cast<Canvas*>(Object::IDToPointer(id)))
                canvas->UpdateParentCanvas();
    }

    void Canvas::SetChangeSystemInterest(bool interested)
    {
        Transform* transform = TransformOf(*this);
        if (transform == nullptr)
            return;
        const TransformAccess access = transform->GetTransformAccess();
        TransformChangeDispatch& changes = GetTransformChangeDispatch();
        if (s_TransformSystem >= 0)
            changes.SetSystemInterested(*access.hierarchy, access.index, s_TransformSystem, interested);
        if (s_SiblingSystem >= 0)
            changes.SetSystemInterested(*access.hierarchy, access.index, s_SiblingSystem, interested);
        if (s_ParentHierarchySystem >= 0)
            GetTransformHierarchyChangeDispatch().SetSystemInterested(*access.hierarchy, access.index, s_ParentHierarchySystem, interested);
    }

    void Canvas::OnCanvasHierarchyChanged(Object* receiver, int, void*)
    {
        Canvas& canvas = *static_cast<Canvas*>(receiver);
        canvas.m_SlotList.SetDirty(kCanvasRebuildOrder);
        if (!canvas.IsAddedToManager())
            return;
        canvas.UpdateParentCanvas();
        canvas.UpdateCanvasMatrix();
        canvas.SetDirty();
    }

    bool Canvas::SendToSubtree(const MessageIdentifier& message)
    {
        const int32_t self = GetInstanceID();
        if (Transform* transform = TransformOf(*this))
            SendToTransformSubtree(transform->GetInstanceID(), message);
        return Object::IDToPointer(self) == this;
    }

    // ---- queries ---------------------------------------------------------------------------

    Canvas& Canvas::GetRootCanvas()
    {
        Canvas* canvas = this;
        while (canvas->m_ParentCanvas != nullptr)
            canvas = canvas->m_ParentCanvas;
        return *canvas;
    }

    Canvas& Canvas::GetSortingCanvas()
    {
        Canvas* canvas = this;
        while (!canvas->m_OverrideSorting && canvas->m_ParentCanvas != nullptr)
            canvas = canvas->m_ParentCanvas;
        return *canvas;
    }

    Camera* Canvas::GetRootWorldCamera()
    {
        return GetRootCanvas().m_Camera.Get();
    }

    void Canvas::SetCamera(Camera* camera)
    {
        m_Camera = PPtr<Camera>(camera);
    }

    CanvasRenderMode Canvas::GetRenderMode()
    {
        Canvas& root = GetRootCanvas();
        if (root.m_RenderMode == kScreenSpaceCamera && root.m_Camera.Get() == nullptr)
            return kScreenSpaceOverlay;
        return root.m_RenderMode == kScreenSpaceCamera || root.m_RenderMode == kWorldSpace ? CanvasRenderMode(root.m_RenderMode) : kScreenSpaceOverlay;
    }

    int16_t Canvas::GetResolvedSortingOrder()
    {
        return GetSortingCanvas().m_SortingOrder;
    }

    bool Canvas::GetPixelPerfect()
    {
        Canvas* canvas = this;
        while (!canvas->m_OverridePixelPerfect && canvas->m_ParentCanvas != nullptr)
            canvas = canvas->m_ParentCanvas;
        return canvas->m_PixelPerfect;
    }

    void Canvas::SetStoredValues(const CanvasStoredValues& values)
    {
        m_RenderMode = values.renderMode;
        m_Camera = PPtr<Camera>(values.cameraInstanceID);
        m_PlaneDistance = values.planeDistance;
        m_PixelPerfect = values.pixelPerfect;
        m_ReceivesEvents = values.receivesEvents;
        m_OverrideSorting = values.overrideSorting;
        m_OverridePixelPerfect = values.overridePixelPerfect;
        m_SortingBucketNormalizedSize = values.sortingBucketNormalizedSize;
        m_AdditionalShaderChannelsFlag = values.additionalShaderChannelsFlag;
        m_SortingLayerID = values.sortingLayerID;
        m_SortingOrder = values.sortingOrder;
        m_TargetDisplay = values.targetDisplay;
    }

    // ---- settings --------------------------------------------------------------------------

    void Canvas::SetScaleFactor(float value)
    {
        Canvas& root = GetRootCanvas();
        value = std::max(value, kMinimumScale);
        if (std::isnan(value) || value == root.m_ScaleFactor)
            return;
        root.m_ScaleFactor = value;
        if (root.UpdateCanvasRectTransform(true))
            root.SendToSubtree(EngineMessages::kOnRectTransformDimensionsChangeMessage);
    }

    void Canvas::SetReferencePixelsPerUnit(float value)
    {
        Canvas& root = GetRootCanvas();
        if (std::isnan(value))
            return;
        value = std::max(value, kMinimumScale);
        if (value == root.m_ReferencePixelsPerUnit)
            return;
        root.m_ReferencePixelsPerUnit = value;
        root.SendToSubtree(EngineMessages::kOnRectTransformDimensionsChangeMessage);
    }

    void Canvas::SetOverrideSorting(bool value)
    {
        if (m_ParentCanvas == nullptr || value == m_OverrideSorting)
            return;
        m_OverrideSorting = value;
        ApplyOverrideSorting();
    }

    void Canvas::ApplyOverrideSorting()
    {
        m_PrevOverrideSorting = m_OverrideSorting;
        CanvasManager* manager = GetCanvasManagerPtr();
        if (m_OverrideSorting)
        {
            if (m_ParentCanvas != nullptr)
                m_ParentCanvas->RemoveNestedCanvas(*this);
            if (manager != nullptr)
                manager->AddCanvas(*this);
        }
        else
        {
            if (m_ParentCanvas != nullptr)
                m_ParentCanvas->AddNestedCanvas(*this);
            if (manager != nullptr)
                manager->RemoveCanvas(*this);
        }
        if (!SendToSubtree(EngineMessages::kOnCanvasHierarchyChangedMessage))
            return;
        UpdateCanvasMatrix();
        SetDirty();
    }

    void Canvas::SetSortingOrder(int16_t value)
    {
        if (m_ParentCanvas != nullptr && !m_OverrideSorting)
            return;
        m_SortingOrder = value;
        if (GetRenderMode() == kScreenSpaceOverlay)
            if (CanvasManager* manager = GetCanvasManagerPtr())
                manager->SortCanvases();
    }

    void Canvas::SetSortingLayerID(int32_t id)
    {
        Canvas& root = GetRootCanvas();
        if (root.m_RenderMode == kScreenSpaceCamera && root.m_Camera.Get() == nullptr)
            return;
        if (GetRenderMode() == kScreenSpaceOverlay || (m_ParentCanvas != nullptr && !m_OverrideSorting))
            return;
        TagManager* tags = GetTagManager();
        if (id != 0 && (tags == nullptr || !tags->IsSortingLayerUniqueIDValid(uint32_t(id))))
            id = 0;
        if (id == m_SortingLayerID)
            return;
        m_SortingLayerID = id;
        RecomputeSortingLayerValue();
    }

    void Canvas::RecomputeSortingLayerValue()
    {
        TagManager* tags = GetTagManager();
        m_SortingLayerValue = int16_t(m_SortingLayerID != 0 && tags != nullptr ? tags->GetSortingLayerValueFromUniqueID(uint32_t(m_SortingLayerID)) : 0);
    }

    // ---- nesting ---------------------------------------------------------------------------

    void Canvas::UpdateParentCanvas()
    {
        Canvas* found = nullptr;
        Transform* from = TransformOf(*this);
        while (from != nullptr)
        {
            Canvas* candidate = FindCanvasInAncestors(from->GetParent());
            if (candidate == nullptr)
                break;
            const GameObject* gameObject = candidate->GetGameObjectPtr();
            if ((gameObject->IsActive() || candidate->IsAddedToManager()) && !candidate->m_IsBeingDestroyed)
            {
                found = candidate;
                break;
            }
            from = TransformOf(*candidate);
        }
        if (found == m_ParentCanvas)
            return;
        m_BoundsDirty = true;
        for (Canvas* c = m_ParentCanvas; c != nullptr; c = c->m_ParentCanvas)
            c->m_BoundsDirty = true;
        for (Canvas* c = found; c != nullptr; c = c->m_ParentCanvas)
            c->m_BoundsDirty = true;
        RemoveFromPlace();
        m_ParentCanvas = found;
        AddToPlace();
    }

    // From both places: stored values may have changed the override flag since it was placed.
    void Canvas::RemoveFromPlace()
    {
        if (CanvasManager* manager = GetCanvasManagerPtr())
            manager->RemoveCanvas(*this);
        if (m_ParentCanvas != nullptr)
            m_ParentCanvas->RemoveNestedCanvas(*this);
    }

    void Canvas::AddToPlace()
    {
        if (m_ParentCanvas == nullptr || m_OverrideSorting)
        {
            if (CanvasManager* manager = GetCanvasManagerPtr())
                manager->AddCanvas(*this);
        }
        else
            m_ParentCanvas->AddNestedCanvas(*this);
    }

    void Canvas::AddNestedCanvas(Canvas& nested)
    {
        if (std::find(m_NestedCanvases.begin(), m_NestedCanvases.end(), &nested) == m_NestedCanvases.end())
            m_NestedCanvases.push_back(&nested);
        m_SlotList.SetDirty(kCanvasRebuildOrder);
    }

    void Canvas::RemoveNestedCanvas(Canvas& nested)
    {
        m_NestedCanvases.erase(std::remove(m_NestedCanvases.begin(), m_NestedCanvases.end(), &nested), m_NestedCanvases.end());
        m_SlotList.SetDirty(kCanvasRebuildOrder);
        if (CanvasManager* manager = GetCanvasManagerPtr())
            manager->RemovePendingCanvas(&nested);
    }

    // ---- placement -------------------------------------------------------------------------

    bool Canvas::UpdateCanvasRectTransform(bool alignWithCamera)
    {
        const int32_t self = GetInstanceID();
        // Each rect setter sends the dimensions message; its receivers may destroy the canvas.
        const auto alive = [&] { return Object::IDToPointer(self) == this; };
        Transform* transform = TransformOf(*this);
        if ((m_RenderMode == kScreenSpaceOverlay || m_RenderMode == kScreenSpaceCamera) && m_ParentCanvas == nullptr && transform != nullptr &&
            transform->IsDerivedFrom(RectTransform::GetTypeStatic()))
        {
            RectTransform& rect = *static_cast<RectTransform*>(transform);
            rect.SetAnchorMin(Vector2f(0, 0));
            if (!alive())
                return false;
            rect.SetAnchorMax(Vector2f(0, 0));
            if (!alive())
                return false;
            rect.SetPivot(Vector2f(0.5f, 0.5f));
            if (!alive())
                return false;
            Camera* camera = m_RenderMode == kScreenSpaceCamera ? m_Camera.Get() : nullptr;
            Vector2f size;
            float scale = m_ScaleFactor;
            if (camera != nullptr)
            {
                const Rectf pixels = camera->GetPixelRect();
                float unit = 1.0f;
                size = Vector2f(pixels.width, pixels.height);
                if (pixels.height != 0 && !std::isnan(pixels.height))
                {
                    const Vector2f view = camera->CalculateFrustumSizeAtDistance(m_PlaneDistance);
                    unit = view.y / pixels.height;
                    size = unit == 0 ? Vector2f(0, 0) : Vector2f(view.x / unit, view.y / unit);
                }
                scale = unit * m_ScaleFactor;
            }
            else
            {
                int width = 0, height = 0;
                GetCanvasDisplaySize(m_TargetDisplay, width, height);
                size = Vector2f(float(width), float(height));
            }
            const Vector2f sizeDelta(size.x / m_ScaleFactor, size.y / m_ScaleFactor);
            if (rect.GetSizeDelta() != sizeDelta)
                rect.SetSizeDelta(sizeDelta);
            if (!alive())
                return false;
            if (camera == nullptr)
            {
                const Vector3f centre(size.x / 2, size.y / 2, 0);
                const Vector2f anchored = rect.GetAnchoredPositionRaw();
                const float dx = anchored.x - centre.x, dy = anchored.y - centre.y;
                if (dx * dx + dy * dy > 1e-8f)
                    rect.SetAnchoredPosition(Vector2f(centre.x, centre.y));
                if (!alive())
                    return false;
                rect.SetLocalPosition(centre);
                rect.SetLocalRotation(Quaternionf::identity);
                rect.SetLocalScale(Vector3f(scale, scale, scale));
            }
            else
            {
                const Vector3f current = rect.GetLocalScale();
                if (current.x != scale || current.y != scale || current.z != scale)
                    rect.SetLocalScale(Vector3f(scale, scale, scale));
                if (alignWithCamera)
                    AlignWithCamera();
            }
        }
        if (!alive())
            return false;
        std::vector<int32_t> nested;
        for (Canvas* child : m_NestedCanvases)
            nested.push_back(child->GetInstanceID());
        for (int32_t id : nested)
        {
            if (Canvas* child = static_cast<Canvas*>(Object::IDToPointer(id)))
                child->UpdateCanvasRectTransform(true);
            if (!alive())
                return false;
        }
        return true;
    }

    void Canvas::AlignWithCamera()
    {
        if (m_ParentCanvas != nullptr || GetRenderMode() != kScreenSpaceCamera)
            return;
        Camera* camera = m_Camera.Get();
        Transform* transform = TransformOf(*this);
        Transform* cameraTransform = TransformOf(*camera);
        if (transform == nullptr || cameraTransform == nullptr || cameraTransform->IsChildOf(transform))
            return;
        const Vector3f shift = camera->GetLensShiftOffsetPerDistance();
        const Quaternionf rotation = cameraTransform->GetRotation();
        const Vector3f target = cameraTransform->GetPosition() + RotateVectorByQuat(rotation, Vector3f(shift.x, shift.y, 1.0f) * m_PlaneDistance);
        const Vector3f position = transform->GetPosition();
        const Vector3f delta = target - position;
        bool moved = false;
        if (delta.x * delta.x + delta.y * delta.y + delta.z * delta.z > 1e-10f)
        {
            transform->SetPosition(target);
            moved = true;
        }
        const Quaternionf current = transform->GetRotation();
        if (current.x != rotation.x || current.y != rotation.y || current.z != rotation.z || current.w != rotation.w)
        {
            transform->SetRotation(rotation);
            moved = true;
        }
        if (moved && transform->IsDerivedFrom(RectTransform::GetTypeStatic()))
            RectTransform::ApplyPendingTranslation(*static_cast<RectTransform*>(transform), true);
    }

    void Canvas::UpdateCanvasMatrix()
    {
        Transform* root = TransformOf(GetRootCanvas());
        if (root != nullptr)
            root->GetWorldToLocalMatrix(m_SlotList.canvasMatrix);
    }

    // ---- life ------------------------------------------------------------------------------

    void Canvas::AwakeFromLoad(int mode)
    {
        const int32_t self = GetInstanceID();
        Super::AwakeFromLoad(mode);
        if (Object::IDToPointer(self) != this)
            return;
        SetDirty();
        if ((mode & 5) != 0 && IsAddedToManager())
        {
            if (!UpdateCanvasRectTransform(true) || !SendToSubtree(EngineMessages::kOnRectTransformDimensionsChangeMessage))
                return;
        }
        if ((mode & 13) != 0)
            RecomputeSortingLayerValue();
        if ((mode & 3) != 0)
        {
            m_PrevOverrideSorting = m_OverrideSorting;
            m_PrevPixelPerfect = m_PixelPerfect;
            m_PrevPlaneDistance = m_PlaneDistance;
            m_PrevSortingBucketNormalizedSize = m_SortingBucketNormalizedSize;
        }
        if ((mode & 16) != 0)
            ApplyChangedValues();
    }

    void Canvas::ApplyChangedValues()
    {
        if (m_PlaneDistance != m_PrevPlaneDistance)
        {
            m_PrevPlaneDistance = m_PlaneDistance;
            if (m_ParentCanvas == nullptr)
            {
                if (CanvasManager* manager = GetCanvasManagerPtr())
                    manager->SortCanvases();
                SetDirty();
            }
        }
        if (m_PixelPerfect != m_PrevPixelPerfect)
        {
            m_PrevPixelPerfect = m_PixelPerfect;
            if (!SendToSubtree(EngineMessages::kOnRectTransformDimensionsChangeMessage))
                return;
        }
        if (m_OverrideSorting != m_PrevOverrideSorting)
        {
            if (m_ParentCanvas != nullptr)
            {
                const int32_t self = GetInstanceID();
                ApplyOverrideSorting();
                if (Object::IDToPointer(self) != this)
                    return;
            }
            else
                m_PrevOverrideSorting = m_OverrideSorting;
        }
        if (m_SortingBucketNormalizedSize != m_PrevSortingBucketNormalizedSize)
        {
            // NaN (from data) is the default size, not a cell size.
            const float bucket = m_SortingBucketNormalizedSize >= 0 ? std::min(m_SortingBucketNormalizedSize, 1.0f) : 0.0f;
            m_SortingBucketNormalizedSize = bucket;
            if (bucket != m_PrevSortingBucketNormalizedSize)
            {
                m_PrevSortingBucketNormalizedSize = bucket;
                SetDirty();
            }
        }
    }

    void Canvas::CheckConsistency()
    {
        Super::CheckConsistency();
        m_ScaleFactor = std::max(m_ScaleFactor, 0.001f);
        if (m_ParentCanvas != nullptr && IsAddedToManager())
        {
            CanvasManager* manager = GetCanvasManagerPtr();
            const bool nested = std::find(m_ParentCanvas->m_NestedCanvases.begin(), m_ParentCanvas->m_NestedCanvases.end(), this) != m_ParentCanvas->m_NestedCanvases.end();
            const bool listed = manager != nullptr && manager->IndexOfCanvas(*this) < manager->GetCanvases().size();
            if ((!m_OverrideSorting && !nested) || (m_OverrideSorting && !listed))
            {
                const int32_t self = GetInstanceID();
                ApplyOverrideSorting();
                if (Object::IDToPointer(self) != this)
                    return;
            }
        }
        // Only a listed canvas has a place in the order its values may have changed; sorting
        // for any other would only reshuffle the listed ones of equal order.
        if (CanvasManager* manager = GetCanvasManagerPtr())
            if (GetRenderMode() == kScreenSpaceOverlay && manager->IndexOfCanvas(*this) < manager->GetCanvases().size())
                manager->SortCanvases();
        GameObject* gameObject = GetGameObjectPtr();
        Transform* transform = TransformOf(*this);
        if (gameObject != nullptr && (transform == nullptr || !transform->IsDerivedFrom(RectTransform::GetTypeStatic())))
        {
            const int32_t self = GetInstanceID();
            core::string error;
            GameObjectUtility::AddComponentByName(*gameObject, "RectTransform", &error);
            if (Object::IDToPointer(self) != this)
                return;
        }
        SetDirty();
    }

    void Canvas::AddToManager()
    {
        CanvasManager* manager = GetCanvasManagerPtr();
        if (manager == nullptr)
            return;
        SetChangeSystemInterest(true);
        manager->AddCanvas(*this);
        m_IsBeingDestroyed = false;
        if (!SendToSubtree(EngineMessages::kOnCanvasHierarchyChangedMessage))
            return;
        if (!UpdateCanvasRectTransform(true))
            return;
        UpdateCanvasMatrix();
        SetDirty();
        if (m_ParentCanvas != nullptr)
            m_ParentCanvas->SetDirty();
    }

    void Canvas::RemoveFromManager()
    {
        RemoveFromPlace();
        if (!SendToSubtree(EngineMessages::kOnCanvasHierarchyChangedMessage))
            return;
        m_ParentCanvas = nullptr;
        m_SlotList.Destroy(m_BatchData.batchJobFence);
        SetChangeSystemInterest(false);
    }

    void Canvas::WillDestroyHierarchy()
    {
        m_IsBeingDestroyed = true;
        SendToSubtree(EngineMessages::kOnCanvasHierarchyChangedMessage);
    }

    template<class TransferFunction>
    void Canvas::Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.SetVersion(3);
        transfer.Transfer(m_RenderMode, "m_RenderMode");
        transfer.Transfer(m_Camera, "m_Camera");
        transfer.Transfer(m_PlaneDistance, "m_PlaneDistance");
        transfer.Transfer(m_PixelPerfect, "m_PixelPerfect");
        transfer.Transfer(m_ReceivesEvents, "m_ReceivesEvents");
        transfer.Transfer(m_OverrideSorting, "m_OverrideSorting");
        transfer.Transfer(m_OverridePixelPerfect, "m_OverridePixelPerfect");
        transfer.Transfer(m_SortingBucketNormalizedSize, "m_SortingBucketNormalizedSize");
        transfer.Transfer(m_AdditionalShaderChannelsFlag, "m_AdditionalShaderChannelsFlag");
        transfer.Align();
        transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", kSortingLayerMetaFlag);
        transfer.Transfer(m_SortingOrder, "m_SortingOrder", kSortingMetaFlag);
        transfer.Transfer(m_TargetDisplay, "m_TargetDisplay", kSortingMetaFlag);
        if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        {
            if (transfer.IsVersionSmallerOrEqual(2))
                m_AdditionalShaderChannelsFlag = 25;
        }
    }
    TRELM_IMPLEMENT_SERIALIZE(Canvas)
}
