#pragma once
// UI::Canvas: the component that turns a subtree into one drawable UI surface. A root canvas
// (or a nested one that overrides sorting) is listed by the canvas manager; any other nested
// canvas is drawn inside its parent, which keeps it in its nested list. Render modes: 0 screen
// space overlay, 1 in front of a camera, 2 in the world; every canvas reports its root's mode,
// and a camera canvas whose camera does not resolve reports 0.
//
//   Queries ......... GetRootCanvas, GetSortingCanvas, GetRenderMode, GetResolvedSortingOrder
//   Settings ........ SetScaleFactor, SetReferencePixelsPerUnit, SetOverrideSorting,
//                     SetSortingOrder, SetSortingLayerID
//   Nesting ......... UpdateParentCanvas, AddNestedCanvas, RemoveNestedCanvas
//   Placement ....... UpdateCanvasRectTransform, AlignWithCamera
//   Frame ........... UpdateCanvas, RebuildRenderOrder, GetBounds (CanvasUpdate.cpp)
//   Drawing ......... RenderOverlay (CanvasDrawing.cpp), EmitWorldCanvas (CanvasEmission.cpp)
//
// Every message a canvas sends may destroy anything: it re-checks itself by instance ID after
// each. Main thread only.

#include "Modules/UI/CanvasBatchData.h"
#include "Modules/UI/CanvasSlotList.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Serialize/SerializeDeclaration.h"

#include <vector>

class Camera;
class GfxDevice;
class Material;
class Transform;
struct TransformAccess;
class MessageIdentifier;

namespace UI
{
    enum CanvasRenderMode : int32_t
    {
        kScreenSpaceOverlay = 0,
        kScreenSpaceCamera = 1,
        kWorldSpace = 2,
    };

    // The stored fields as a scene writer gives them (defaults: a world-space canvas).
    struct CanvasStoredValues
    {
        int32_t renderMode = kWorldSpace;
        int32_t cameraInstanceID = 0;
        float planeDistance = 100;
        bool pixelPerfect = false;
        bool receivesEvents = true;
        bool overrideSorting = false;
        bool overridePixelPerfect = false;
        float sortingBucketNormalizedSize = 0;
        int32_t additionalShaderChannelsFlag = 0;
        int32_t sortingLayerID = 0;
        int16_t sortingOrder = 0;
        int8_t targetDisplay = 0;
    };

    class CanvasBatchIntermediateRenderer;

    // truncation of min(|extent| x factor, 2147483520): a depth-grid cell size in pixels.
    int32_t CanvasBucketSize(float extent, float factor);
    // A batch renderer's sorting word: bits 44-63 set (no sorting group), 32-43 clear, then the
    // sorting layer's value and the order, each plus 0x8000 in 16 bits.
    uint64_t CanvasSortingWord(int16_t layerValue, int16_t order);

    class Canvas : public Behaviour
    {
        TRELM_DECLARE_OBJECT_CLASS(Canvas, Behaviour)
        TRELM_DECLARE_SERIALIZE(Canvas)
    public:
        explicit Canvas(MemLabelId label);

        // Class start-up: the "OnCanvasHierarchyChanged" handler, the canvas manager, then the
        // canvases' transform and parent-change systems; shut-down ends the manager and them.
        static void InitializeClass();
        static void CleanupClass();

        void AwakeFromLoad(int mode) override;
        // Scale factor at least 0.001; the nested registration matched to the override flag; a
        // rect transform added when the game object has none.
        void CheckConsistency() override;
        void AddToManager() override;
        void RemoveFromManager() override;
        // Sets the being-destroyed mark and tells the subtree, which picks other canvases.
        void WillDestroyHierarchy();
        void WillDestroyComponent() override { WillDestroyHierarchy(); }

        // --- queries ------------------------------------------------------------------------
        Canvas* GetParentCanvas() const { return m_ParentCanvas; }
        bool IsRootCanvas() const { return m_ParentCanvas == nullptr; }
        Canvas& GetRootCanvas();
        // The first canvas from this one up that overrides sorting or has no parent.
        Canvas& GetSortingCanvas();
        CanvasRenderMode GetRenderMode();
        // The stored mode, camera or not.
        int32_t GetStoredRenderMode() const { return m_RenderMode; }
        void SetStoredRenderMode(int32_t mode) { m_RenderMode = mode; }
        // The root canvas's camera when it resolves.
        Camera* GetRootWorldCamera();
        void SetCamera(Camera* camera);
        // m_SortingOrder of the first canvas up from this one that overrides sorting, else of
        // the root.
        int16_t GetResolvedSortingOrder();
        int16_t GetSortingOrder() { return GetSortingCanvas().m_SortingOrder; }
        int32_t GetSortingLayerID() { return GetSortingCanvas().m_SortingLayerID; }
        int16_t GetSortingLayerValue() const { return m_SortingLayerValue; }
        int32_t GetTargetDisplay() { return GetRootCanvas().m_TargetDisplay; }
        float GetPlaneDistance() const { return m_PlaneDistance; }
        void SetPlaneDistance(float distance) { m_PlaneDistance = distance; }
        float GetScaleFactor() { return GetRootCanvas().m_ScaleFactor; }
        float GetReferencePixelsPerUnit() { return GetRootCanvas().m_ReferencePixelsPerUnit; }
        bool GetOverrideSorting() const { return m_OverrideSorting; }
        bool GetPixelPerfect();
        int32_t GetAdditionalShaderChannels() const { return m_AdditionalShaderChannelsFlag; }
        float GetSortingBucketNormalizedSize() const { return m_SortingBucketNormalizedSize; }
        const std::vector<Canvas*>& GetNestedCanvases() const { return m_NestedCanvases; }
        bool IsBeingDestroyed() const { return m_IsBeingDestroyed; }
        CanvasSlotList& GetSlotList() { return m_SlotList; }
        CanvasBatchData& GetBatchData() { return m_BatchData; }

        // The stored fields at once, as loading would set them (no rules applied): for a canvas
        // not yet added to the manager.
        void SetStoredValues(const CanvasStoredValues& values);

        // --- settings -----------------------------------------------------------------------
        // On the root: below 0.0001 becomes 0.0001; NaN or the same value does nothing; else
        // stored, the rect transform updated and the root's subtree told of the new size.
        void SetScaleFactor(float value);
        // On the root, the same floor; NaN is ignored too (it would reach every sliced image).
        void SetReferencePixelsPerUnit(float value);
        // Nothing on a root canvas or for the same value.
        void SetOverrideSorting(bool value);
        // Stored only on a root or overriding canvas; an overlay root re-sorts the manager.
        void SetSortingOrder(int16_t value);
        // Only off overlay, on a root or overriding canvas; an unknown layer becomes 0.
        void SetSortingLayerID(int32_t id);
        void SetTargetDisplay(int8_t display) { m_TargetDisplay = display; }

        // --- nesting ------------------------------------------------------------------------
        // The nearest enclosing canvas that is active or listed and not being destroyed.
        void UpdateParentCanvas();
        void AddNestedCanvas(Canvas& nested);
        void RemoveNestedCanvas(Canvas& nested);

        // --- placement ----------------------------------------------------------------------
        // A root screen-space canvas's rect transform: anchors (0, 0), pivot centred; an overlay
        // canvas sized to the screen / scale factor and centred with the scale factor as its
        // scale, a camera canvas sized to its camera's view at the plane distance in pixels and
        // scaled to world units (then aligned when asked); then each nested canvas.
        // False when the canvas was destroyed by a receiver of the messages it sent.
        bool UpdateCanvasRectTransform(bool alignWithCamera);
        // A root camera canvas: placed at its plane distance in front of its camera and turned
        // as the camera is (nothing when the canvas holds the camera).
        void AlignWithCamera();
        // The world-to-local matrix of the root's transform into the slot list.
        void UpdateCanvasMatrix();

        // The UI materials: the one made earlier, else one of "UI/Default" (or "UI/DefaultETC1";
        // the error shader when the data has neither) with hide flags 61, named "Default UI
        // Material" (or "ETC1 Supported UI Material") and kept for the run; null without any
        // shader.
        static Material* GetDefaultCanvasMaterial();
        static Material* GetETC1SupportedCanvasMaterial();

        // Both dirty flags.
        void SetDirty() { m_SlotList.SetDirty(kCanvasRebuildBatches | kCanvasRebuildOrder); }

        // --- frame --------------------------------------------------------------------------
        // The canvas's frame: matrices, alpha, pending moves, the render order when it changed,
        // the queued renderers' slots, the batch build when anything batched changed; then each
        // nested canvas. False when the canvas was destroyed by a receiver of its messages.
        bool UpdateCanvas(bool updateRectTransform);
        // Slots in hierarchy order (a renderer's main slot before its descendants, its pop slot
        // after them, one placeholder per nested canvas at its first renderer), the nested
        // canvases sorted and the renderers' depths numbered. Only when the order is dirty.
        void RebuildRenderOrder();
        // Canvas space; the batches' bounds merged with the nested canvases'.
        void GetBounds(Vector3f& min, Vector3f& max);
        // After the batch jobs: the bounds batching stored.
        void GetBatchBounds(Vector3f& min, Vector3f& max);
        // The batch jobs and the device's geometry job done.
        void CompleteJobs();

        // --- drawing (CanvasDrawing.cpp) ----------------------------------------------------
        // The batches in order through the device, each nested canvas drawn at its entry (all
        // of them, in order, when the canvas has no batches).
        void RenderOverlay();
        // Orthographic over the target display's size times the root's local-to-world, as the
        // device's projection; view and world identity.
        void SetupOverlayMatrices();
        const Matrix4x4f& GetOverlayMatrix() const { return m_OverlayMatrix; }
        // Any sub-batch's sheet with a non-zero "_UseClipRect".
        bool BatchUsesClipRect(const UIBatch& batch) const;

        // --- emission (CanvasEmission.cpp) --------------------------------------------------
        // Each batch as one batch renderer of the camera's one-frame list (the scene-wide one
        // without a camera), counter numbering them; nested canvases at their entries. Nothing
        // into a camera that is not enabled and active unless forced.
        void EmitWorldCanvas(Camera* camera, uint16_t& counter, bool force);
        // The batch renderers drawing from this canvas, which let go of it as they are
        // destroyed; released first when the canvas goes.
        void AddIntermediateRenderer(CanvasBatchIntermediateRenderer& renderer);
        void RemoveIntermediateRenderer(CanvasBatchIntermediateRenderer& renderer);
        size_t GetIntermediateRendererCount() const { return m_IntermediateRenderers.size(); }
        // The enabled groups' alpha product down to this canvas (last update).
        float GetCanvasAlpha() const { return m_CanvasAlpha; }
        float GetOrderInParent() const { return m_OrderInParent; }
        // The depth-grid cell size: 120 without a rect transform, else from its larger side.
        int32_t GetBucketSizeInPixels();

    protected:
        ~Canvas() override;

    private:
        static void OnCanvasHierarchyChanged(Object* receiver, int, void*);
        static void OnParentHierarchyChanged(const TransformAccess* pairs, uint32_t count);
        // The canvas's transform in or out of the three canvas change systems.
        void SetChangeSystemInterest(bool interested);
        // Awake mode 16: the values loaded over the remembered ones.
        void ApplyChangedValues();
        // True when the canvas survived what its messages did.
        bool SendToSubtree(const MessageIdentifier& message);
        void RecomputeSortingLayerValue();
        // Moves the canvas between its parent's nested list and the manager's list.
        void ApplyOverrideSorting();
        void RemoveFromPlace();
        void AddToPlace();
        // Frame steps (CanvasUpdate.cpp).
        void UpdateChangedCanvasMatrices();
        void UpdateCanvasAlpha();
        void ScheduleBatchBuild();
        void WalkHierarchy(Transform& transform, float& orderCounter);
        void AppendNestedPlaceholder(Canvas& nested);
        void NumberDepths(int32_t& counter);
        void DrawOverlayBatch(GfxDevice& device, const UIBatch& batch);
        void EmitBatch(const UIBatch& batch, Camera* camera, uint16_t order, int32_t layer, const Matrix4x4f& rootToWorld);
        void ReleaseIntermediateRenderers();

        int32_t m_RenderMode;
        PPtr<Camera> m_Camera;
        CanvasSlotList m_SlotList;
        CanvasBatchData m_BatchData;
        Canvas* m_ParentCanvas;
        float m_OrderInParent;
        float m_ScaleFactor;
        float m_ReferencePixelsPerUnit;
        bool m_PixelPerfect;
        bool m_OverridePixelPerfect;
        bool m_ReceivesEvents;
        float m_PlaneDistance;
        int32_t m_SortingLayerID;
        int16_t m_SortingOrder;
        int8_t m_TargetDisplay;
        bool m_OverrideSorting;
        Vector3f m_BoundsMin;
        Vector3f m_BoundsMax;
        bool m_BoundsDirty;
        float m_SortingBucketNormalizedSize;
        bool m_IsBeingDestroyed;
        int32_t m_AdditionalShaderChannelsFlag;
        float m_PrevPlaneDistance;
        bool m_PrevPixelPerfect;
        bool m_PrevOverrideSorting;
        float m_PrevSortingBucketNormalizedSize;
        int16_t m_SortingLayerValue;
        float m_CanvasAlpha;
        Matrix4x4f m_OverlayMatrix;
        std::vector<Canvas*> m_NestedCanvases;
        std::vector<CanvasBatchIntermediateRenderer*> m_IntermediateRenderers;
    };
}
