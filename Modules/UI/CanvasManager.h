#pragma once
// UI::CanvasManager: the one object of the canvas system, from the module's start-up to its
// shut-down. It lists the top-level canvases (roots and nested canvases that override sorting)
// in draw order, keeps per canvas the canvas renderers whose changes wait for its next batch
// update, and holds the callbacks run with a camera after that camera's canvases were emitted.
// Main thread only.

#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Interfaces/IUISystem.h"

#include <cstddef>
#include <map>
#include <set>
#include <vector>

class Camera;
struct JobFence;

namespace UI
{
    class Canvas;
    class CanvasRenderer;

    class CanvasManager : public IUISystem
    {
    public:
        void UnusedOperation() override {}

        typedef CallbackArray<Camera*, Camera*> CameraCallbacks;

        // Nothing when listed. An overlay canvas goes before the first listed canvas of a
        // greater resolved sorting order; any other is appended.
        void AddCanvas(Canvas& canvas);
        // Off the list (later ones move up), its pending renderers forgotten.
        void RemoveCanvas(Canvas& canvas);
        // Its position, or the list's length when absent.
        size_t IndexOfCanvas(const Canvas& canvas) const;
        // Render mode, then plane distance (larger first, camera canvases), then resolved sorting
        // order (overlay canvases), then instance ID.
        void SortCanvases();
        const std::vector<Canvas*>& GetCanvases() const { return m_Canvases; }

        // Ignored for a null canvas or one whose game object is inactive.
        void MarkRendererDirty(Canvas* canvas, CanvasRenderer& renderer);
        void RemovePendingRenderer(Canvas* canvas, CanvasRenderer& renderer);
        void RemovePendingCanvas(Canvas* canvas);
        // Every renderer waiting for the canvas writes its changes into its slots (after the
        // batch jobs reading them are done); the canvas's set is left empty.
        void FlushPendingRenderers(Canvas& canvas, JobFence& batchJobFence);
        // The renderers waiting for the canvas (empty when none).
        const std::set<CanvasRenderer*>& GetPendingRenderers(Canvas& canvas) { return m_PendingRenderers[&canvas]; }

        // At most 128; one more logs "Callback registration failed. Increase kMaxCallback.".
        CameraCallbacks& GetCameraCallbacks() { return m_Callbacks; }

        // Every listed canvas's rect transform (the two rect-transform cells).
        void UpdateCanvasRectTransforms();
        // The script side's will-render event, then every listed canvas's update in list order.
        void UpdateCanvases();

        // The overlay-in-VR warning is given once until the next scene load.
        bool IsVRWarningGiven() const { return m_VRWarningGiven; }
        void SetVRWarningGiven() { m_VRWarningGiven = true; }
        void ResetVRWarning() { m_VRWarningGiven = false; }

    private:
        template<class Function>
        void ForEachListedCanvas(Function function);

        std::vector<Canvas*> m_Canvases;
        std::map<Canvas*, std::set<CanvasRenderer*>> m_PendingRenderers;
        CameraCallbacks m_Callbacks;
        bool m_VRWarningGiven = false;
    };

    // Null outside the module's life.
    CanvasManager* GetCanvasManagerPtr();
    // Made once (the canvas class start-up), published as the IUISystem, its warning reset on
    // every scene load, its canvas update the engine render hooks and its one-camera emission
    // run for a camera rendered alone; destroyed at the class shut-down.
    void CreateCanvasManager();
    void DestroyCanvasManager();

    // The canvas update's two parts on the manager (nothing without one), for the frame's hooks
    // and the engine render hooks: camera canvases placed; then the will-render event and each
    // listed canvas updated.
    void RunCanvasUpdateFirstPart();
    void RunCanvasUpdateSecondPart();
}
