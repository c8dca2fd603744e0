/*
 * Describes the UI module to the engine: its types, its component requirement, two per-frame cells
 * and a set of frame hooks, all gathered in kUIModule. The cells and the wrapper hooks fetch the
 * canvas manager when they are called and do nothing while there is none, since the manager lives
 * only between the Canvas class's start-up and clean-up callbacks. RegisterUITypes installs those
 * callbacks, so it has to run before the canvas work can have any effect.
 */
#include "Modules/UI/UIModule.h"

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasGroup.h"
#include "Modules/UI/CanvasManager.h"
#include "Modules/UI/CanvasOverlayPass.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Profiler/ProfilerMarker.h"

#include <iterator>

namespace
{
    // Listed for the profiler; the overlay drawing begins and ends the third.
    constexpr uint16_t kUIMarkerFlags = 8;
    // These are static objects, constructed before main, so the markers exist before the module is
    // registered.
    ProfilerMarker s_LayoutMarker(26, "Layout", kUIMarkerFlags);
    ProfilerMarker s_RenderMarker(27, "Render", kUIMarkerFlags);
    ProfilerMarker s_CanvasRenderOverlaysMarker(0, "Canvas.RenderOverlays", kUIMarkerFlags);
    ProfilerMarker s_BuildBatchMarker(0, "Canvas.BuildBatch", kUIMarkerFlags);
    ProfilerMarker s_SyncTransformMarker(0, "CanvasRenderer.SyncTransform", kUIMarkerFlags);
    ProfilerMarker s_SyncWorldRectMarker(0, "CanvasRenderer.SyncWorldRect", kUIMarkerFlags);
    ProfilerMarker s_SyncClipRectMarker(0, "CanvasRenderer.SyncClipRect", kUIMarkerFlags);

    // Bound to two cells, so the rect transforms are brought up to date twice a frame, in
    // EarlyUpdate and again in PostLateUpdate.
    void UpdateCanvasRectTransformsCell(const ModuleFrame&)
    {
        if (UI::CanvasManager* manager = UI::GetCanvasManagerPtr())
            manager->UpdateCanvasRectTransforms();
    }

    // Differs from EmitOnscreenHook only in the second argument, 2 here and 1 there.
    void EmitOffscreenHook()
    {
        if (UI::CanvasManager* manager = UI::GetCanvasManagerPtr())
            UI::EmitCanvasesForCameras(*manager, 2, -1);
    }

    void EmitOnscreenHook()
    {
        if (UI::CanvasManager* manager = UI::GetCanvasManagerPtr())
            UI::EmitCanvasesForCameras(*manager, 1, -1);
    }

    void RenderOverlaysHook(int displayIndex)
    {
        if (UI::CanvasManager* manager = UI::GetCanvasManagerPtr())
            UI::RenderOverlays(*manager, displayIndex);
    }

    // The two update parts are bound directly, while the other three entries go through the
    // wrappers above, which supply the manager.
    const ModuleFrameHooks kFrameHooks = {.canvasUpdateA = &UI::RunCanvasUpdateFirstPart,
                                          .canvasUpdateB = &UI::RunCanvasUpdateSecondPart,
                                          .canvasGeometryA = &EmitOffscreenHook,
                                          .canvasGeometryB = &EmitOnscreenHook,
                                          .displayRender = &RenderOverlaysHook};

    const ModuleCell kCells[] = {
        {"EarlyUpdate/UpdateCanvasRectTransform", &UpdateCanvasRectTransformsCell},
        {"PostLateUpdate/UpdateCanvasRectTransform", &UpdateCanvasRectTransformsCell},
    };

    // Pairs Canvas with the RectTransform it requires.
    const ComponentRequirementPair kUIPairs[] = { { "Canvas", "RectTransform" } };
}

// requirementCount follows the array by itself, but cellCount is written out and must be changed
// together with kCells.
const ModuleDescriptor kUIModule = {.name = "UI",
                                    .linkedRank = 9,
                                    .requirements = kUIPairs,
                                    .requirementCount = std::size(kUIPairs),
                                    .registerTypes = &RegisterUITypes,
                                    .cells = kCells,
                                    .cellCount = 2,
                                    .frameHooks = &kFrameHooks};

void RegisterUITypes()
{
    TypeManager& types = GetTypeManager();
    TypeRegistration canvas = MakeObjectTypeRegistration<UI::Canvas>("Canvas", "UI", "UI", 223);
    // The callbacks are filled in before RegisterType receives the registration. CanvasGroup has
    // none and is registered straight from the helper's result.
    canvas.initCallback = &UI::Canvas::InitializeClass;
    canvas.cleanupCallback = &UI::Canvas::CleanupClass;
    types.RegisterType(canvas);
    types.RegisterType(MakeObjectTypeRegistration<UI::CanvasGroup>("CanvasGroup", "UI", "UI", 225));
    TypeRegistration renderer = MakeObjectTypeRegistration<UI::CanvasRenderer>("CanvasRenderer", "UI", "UI", 222);
    renderer.initCallback = &UI::CanvasRenderer::InitializeClass;
    renderer.cleanupCallback = &UI::CanvasRenderer::CleanupClass;
    types.RegisterType(renderer);
}
