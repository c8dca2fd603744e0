/*
 * Holds the canvas list and the renderers waiting per canvas, and ties both to the engine's frame.
 * CreateCanvasManager publishes one manager through s_Manager, the IUISystem, two global callbacks
 * and the engine render hooks; the callbacks and hooks go back through s_Manager and do nothing
 * while it is null. Of the two hooks, the first places camera canvases and the second sends the
 * script event, then updates each listed canvas. Changed renderers collect in a set per canvas
 * until FlushPendingRenderers writes them out after the batch jobs.
 */
#include "Modules/UI/CanvasManager.h"

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasOverlayPass.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Modules/UI/UIScriptingClasses.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/EngineRenderHooks.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Jobs/Jobs.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    UI::CanvasManager* s_Manager = nullptr;

    void ResetVRWarningOnLevelLoaded()
    {
        if (s_Manager != nullptr)
            s_Manager->ResetVRWarning();
    }

    // A camera rendered alone (script `Camera.Render()`) gets its canvases as the frame's
    // emission would give them.
    void EmitForStandaloneCamera(Camera& camera)
    {
        if (s_Manager != nullptr)
            UI::EmitCanvasesForCamera(*s_Manager, camera);
    }

    // A NaN distance (from data) compares false both ways and would break the sort's ordering:
    // it sorts as the nearest.
    float SortDistance(UI::Canvas& canvas)
    {
        const float distance = canvas.GetPlaneDistance();
        // Larger distances sort first, so canvases at 100, NaN and 10 come out as 100, 10, NaN.
        return std::isnan(distance) ? -std::numeric_limits<float>::infinity() : distance;
    }

    // A strict ordering for std::sort, which does not keep equal elements in place. The instance
    // ID settles what the other keys leave tied, so the result does not depend on the order the
    // list had before.
    bool CanvasBefore(UI::Canvas* a, UI::Canvas* b)
    {
        const int modeA = a->GetRenderMode();
        const int modeB = b->GetRenderMode();
        if (modeA != modeB)
            return modeA < modeB;
        // Differing modes have returned by now, so modeA stands for both canvases from here on.
        if (modeA == UI::kScreenSpaceCamera && SortDistance(*a) != SortDistance(*b))
            return SortDistance(*a) > SortDistance(*b);
        if (modeA == UI::kScreenSpaceOverlay && a->GetResolvedSortingOrder() != b->GetResolvedSortingOrder())
            return a->GetResolvedSortingOrder() < b->GetResolvedSortingOrder();
        return a->GetInstanceID() < b->GetInstanceID();
    }
}

namespace UI
{
    void CanvasManager::AddCanvas(Canvas& canvas)
    {
        // A canvas listed twice would be updated and drawn twice.
        if (IndexOfCanvas(canvas) < m_Canvases.size())
            return;
        if (canvas.GetRenderMode() == kScreenSpaceOverlay)
        {
            const int16_t order = canvas.GetResolvedSortingOrder();
            // Equal orders do not stop the search, so a new canvas lands behind its equals: with
            // orders 0, 2, 2 and 5 listed, another 2 goes in just before the 5. Listed canvases of
            // other modes are compared by their resolved order too.
            auto at = std::find_if(m_Canvases.begin(), m_Canvases.end(), [order](Canvas* listed) { return listed->GetResolvedSortingOrder() > order; });
            m_Canvases.insert(at, &canvas);
        }
        else
            m_Canvases.push_back(&canvas);
    }

    void CanvasManager::RemoveCanvas(Canvas& canvas)
    {
        m_Canvases.erase(std::remove(m_Canvases.begin(), m_Canvases.end(), &canvas), m_Canvases.end());
        // The map is keyed by address, so an entry left behind would pass to a later canvas made
        // at the same address.
        m_PendingRenderers.erase(&canvas);
    }

    size_t CanvasManager::IndexOfCanvas(const Canvas& canvas) const
    {
        return size_t(std::find(m_Canvases.begin(), m_Canvases.end(), &canvas) - m_Canvases.begin());
    }

    void CanvasManager::SortCanvases()
    {
        std::sort(m_Canvases.begin(), m_Canvases.end(), &CanvasBefore);
    }

    void CanvasManager::MarkRendererDirty(Canvas* canvas, CanvasRenderer& renderer)
    {
        if (canvas == nullptr || canvas->GetGameObjectPtr() == nullptr || !canvas->GetGameObjectPtr()->IsActive())
            return;
        // Repeated marks collapse into one entry. The set holds raw pointers, so a renderer has to
        // be taken out with RemovePendingRenderer before it is destroyed.
        m_PendingRenderers[canvas].insert(&renderer);
    }

    void CanvasManager::RemovePendingRenderer(Canvas* canvas, CanvasRenderer& renderer)
    {
        if (canvas == nullptr)
            return;
        auto found = m_PendingRenderers.find(canvas);
        if (found != m_PendingRenderers.end())
            found->second.erase(&renderer);
    }

    void CanvasManager::RemovePendingCanvas(Canvas* canvas)
    {
        if (canvas != nullptr)
            m_PendingRenderers.erase(canvas);
    }

    void CanvasManager::FlushPendingRenderers(Canvas& canvas, JobFence& batchJobFence)
    {
        // The fence comes first because the batch jobs may still be reading the slots that
        // SyncToSlots writes.
        SyncFence(batchJobFence);
        std::set<CanvasRenderer*> renderers;
        // Swapping leaves an empty set in the map, so a renderer marked again while it syncs waits
        // for the next flush and does not disturb this loop.
        renderers.swap(m_PendingRenderers[&canvas]);
        for (CanvasRenderer* renderer : renderers)
            renderer->SyncToSlots();
    }

    // Canvases that function adds wait for the next walk, because the IDs are collected before its
    // first call.
    template<class Function>
    void CanvasManager::ForEachListedCanvas(Function function)
    {
        // A canvas's messages may destroy or remove canvases: walk their IDs and re-check each.
        std::vector<int32_t> canvases;
        for (Canvas* canvas : m_Canvases)
            canvases.push_back(canvas->GetInstanceID());
        for (int32_t id : canvases)
        {
            Canvas* canvas = static_cast<Canvas*>(Object::IDToPointer(id));
            if (canvas != nullptr && IndexOfCanvas(*canvas) < m_Canvases.size())
                function(*canvas);
        }
    }

    void CanvasManager::UpdateCanvasRectTransforms()
    {
        ForEachListedCanvas([](Canvas& canvas) { canvas.UpdateCanvasRectTransform(true); });
    }

    void CanvasManager::UpdateCanvases()
    {
        // The event goes out before the IDs are collected, so a canvas that a script adds to the
        // list in response is updated in this same call.
        UIScriptingClasses::SendWillRenderCanvases();
        ForEachListedCanvas([](Canvas& canvas) { canvas.UpdateCanvas(false); });
    }

    CanvasManager* GetCanvasManagerPtr()
    {
        return s_Manager;
    }

    void RunCanvasUpdateFirstPart()
    {
        if (s_Manager != nullptr)
            AlignCameraCanvases(*s_Manager);
    }

    void RunCanvasUpdateSecondPart()
    {
        if (s_Manager != nullptr)
            s_Manager->UpdateCanvases();
    }

    void CreateCanvasManager()
    {
        // Returning here keeps a second call from registering the callbacks twice.
        if (s_Manager != nullptr)
            return;
        s_Manager = TRELM_NEW(CanvasManager, kMemDefault)();
        SetIUISystem(s_Manager);
        GlobalCallbacks::Get().LevelLoaded().Register(&ResetVRWarningOnLevelLoaded);
        GlobalCallbacks::Get().BeforeStandaloneCameraRender().Register(&EmitForStandaloneCamera);
        EngineRenderHooks& hooks = GetEngineRenderHooks();
        hooks.first = &RunCanvasUpdateFirstPart;
        hooks.second = &RunCanvasUpdateSecondPart;
    }

    void DestroyCanvasManager()
    {
        // The entry points are withdrawn before the manager is deleted, in roughly the reverse of
        // the order in CreateCanvasManager, so none of them can reach a deleted object.
        SetIUISystem(nullptr);
        GetEngineRenderHooks() = EngineRenderHooks();
        GlobalCallbacks::Get().BeforeStandaloneCameraRender().Unregister(&EmitForStandaloneCamera);
        GlobalCallbacks::Get().LevelLoaded().Unregister(&ResetVRWarningOnLevelLoaded);
        TRELM_DELETE(s_Manager, kMemDefault);
        // The functions above test this pointer, and GetCanvasManagerPtr hands it out, so it must
        // read null once the manager is gone.
        s_Manager = nullptr;
    }
}
