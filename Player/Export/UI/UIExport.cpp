#include "Player/Export/UI/UIExport.h"

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasGroup.h"
#include "Modules/UI/CanvasManager.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Shaders/Material.h"

using Marshalling::ScriptingBool;

namespace
{
    const char* const kUIExportFile = "Runtime/Export/UI/UIExport";

    UI::Canvas& Self(ScriptingObjectPtr self) { return *ScriptingObjectOfType<UI::Canvas>(self).GetPtr(); }

    // --- TrelmEngine.Canvas -------------------------------------------------------------------

    int32_t Bind_Canvas_get_renderMode(ScriptingObjectPtr self) { return Self(self).GetRenderMode(); }
    ScriptingBool Bind_Canvas_get_isRootCanvas(ScriptingObjectPtr self) { return Self(self).IsRootCanvas(); }
    float Bind_Canvas_get_scaleFactor(ScriptingObjectPtr self) { return Self(self).GetScaleFactor(); }
    void Bind_Canvas_set_scaleFactor(ScriptingObjectPtr self, float value) { Self(self).SetScaleFactor(value); }
    float Bind_Canvas_get_referencePixelsPerUnit(ScriptingObjectPtr self) { return Self(self).GetReferencePixelsPerUnit(); }
    void Bind_Canvas_set_referencePixelsPerUnit(ScriptingObjectPtr self, float value) { Self(self).SetReferencePixelsPerUnit(value); }
    ScriptingBool Bind_Canvas_get_pixelPerfect(ScriptingObjectPtr self) { return Self(self).GetPixelPerfect(); }

    int32_t Bind_Canvas_get_renderOrder(ScriptingObjectPtr self)
    {
        UI::Canvas& canvas = Self(self);
        const UI::CanvasManager* manager = UI::GetCanvasManagerPtr();
        return manager != nullptr ? int32_t(manager->IndexOfCanvas(canvas)) : 0;
    }

    ScriptingBool Bind_Canvas_get_overrideSorting(ScriptingObjectPtr self) { return Self(self).GetOverrideSorting(); }
    void Bind_Canvas_set_overrideSorting(ScriptingObjectPtr self, ScriptingBool value) { Self(self).SetOverrideSorting(Marshalling::BoolArgument(value)); }
    int32_t Bind_Canvas_get_sortingOrder(ScriptingObjectPtr self) { return Self(self).GetSortingOrder(); }
    void Bind_Canvas_set_sortingOrder(ScriptingObjectPtr self, int32_t value) { Self(self).SetSortingOrder(int16_t(value)); }
    int32_t Bind_Canvas_get_targetDisplay(ScriptingObjectPtr self) { return Self(self).GetTargetDisplay(); }
    int32_t Bind_Canvas_get_sortingLayerID(ScriptingObjectPtr self) { return Self(self).GetSortingLayerID(); }
    void Bind_Canvas_set_sortingLayerID(ScriptingObjectPtr self, int32_t id) { Self(self).SetSortingLayerID(id); }
    ScriptingObjectPtr Bind_Canvas_get_rootCanvas(ScriptingObjectPtr self) { return Marshalling::ObjectResult(&Self(self).GetRootCanvas()); }
    ScriptingObjectPtr Bind_Canvas_get_worldCamera(ScriptingObjectPtr self) { return Marshalling::ObjectResult(Self(self).GetRootWorldCamera()); }
    ScriptingObjectPtr Bind_Canvas_GetDefaultCanvasMaterial() { return Marshalling::ObjectResult(UI::Canvas::GetDefaultCanvasMaterial()); }
    ScriptingObjectPtr Bind_Canvas_GetETC1SupportedCanvasMaterial() { return Marshalling::ObjectResult(UI::Canvas::GetETC1SupportedCanvasMaterial()); }

    // --- TrelmEngine.CanvasGroup: the switches only change through loaded data ---------------

    UI::CanvasGroup& SelfGroup(ScriptingObjectPtr self) { return *ScriptingObjectOfType<UI::CanvasGroup>(self).GetPtr(); }

    float Bind_CanvasGroup_get_alpha(ScriptingObjectPtr self) { return SelfGroup(self).GetAlpha(); }
    void Bind_CanvasGroup_set_alpha(ScriptingObjectPtr self, float alpha) { SelfGroup(self).SetAlpha(alpha); }
    ScriptingBool Bind_CanvasGroup_get_interactable(ScriptingObjectPtr self) { return SelfGroup(self).GetInteractable(); }
    ScriptingBool Bind_CanvasGroup_get_blocksRaycasts(ScriptingObjectPtr self) { return SelfGroup(self).GetBlocksRaycasts(); }
    ScriptingBool Bind_CanvasGroup_get_ignoreParentGroups(ScriptingObjectPtr self) { return SelfGroup(self).GetIgnoreParentGroups(); }

    // --- TrelmEngine.UISystemProfilerApi: no UI profiler is kept; the calls do nothing -------

    void Bind_UISystemProfilerApi_BeginSample(int32_t) {}
    void Bind_UISystemProfilerApi_EndSample(int32_t) {}

    void Bind_UISystemProfilerApi_AddMarker(ScriptingStringPtr, ScriptingObjectPtr) {}

    const InternalCallBinding kUIBindings[] = {
        {"TrelmEngine.Canvas::get_renderMode()", BindingFunction(&Bind_Canvas_get_renderMode)},
        {"TrelmEngine.Canvas::get_isRootCanvas()", BindingFunction(&Bind_Canvas_get_isRootCanvas)},
        {"TrelmEngine.Canvas::get_scaleFactor()", BindingFunction(&Bind_Canvas_get_scaleFactor)},
        {"TrelmEngine.Canvas::set_scaleFactor(System.Single)", BindingFunction(&Bind_Canvas_set_scaleFactor)},
        {"TrelmEngine.Canvas::get_referencePixelsPerUnit()", BindingFunction(&Bind_Canvas_get_referencePixelsPerUnit)},
        {"TrelmEngine.Canvas::set_referencePixelsPerUnit(System.Single)", BindingFunction(&Bind_Canvas_set_referencePixelsPerUnit)},
        {"TrelmEngine.Canvas::get_pixelPerfect()", BindingFunction(&Bind_Canvas_get_pixelPerfect)},
        {"TrelmEngine.Canvas::get_renderOrder()", BindingFunction(&Bind_Canvas_get_renderOrder)},
        {"TrelmEngine.Canvas::get_overrideSorting()", BindingFunction(&Bind_Canvas_get_overrideSorting)},
        {"TrelmEngine.Canvas::set_overrideSorting(System.Boolean)", BindingFunction(&Bind_Canvas_set_overrideSorting)},
        {"TrelmEngine.Canvas::get_sortingOrder()", BindingFunction(&Bind_Canvas_get_sortingOrder)},
        {"TrelmEngine.Canvas::set_sortingOrder(System.Int32)", BindingFunction(&Bind_Canvas_set_sortingOrder)},
        {"TrelmEngine.Canvas::get_targetDisplay()", BindingFunction(&Bind_Canvas_get_targetDisplay)},
        {"TrelmEngine.Canvas::get_sortingLayerID()", BindingFunction(&Bind_Canvas_get_sortingLayerID)},
        {"TrelmEngine.Canvas::set_sortingLayerID(System.Int32)", BindingFunction(&Bind_Canvas_set_sortingLayerID)},
        {"TrelmEngine.Canvas::get_rootCanvas()", BindingFunction(&Bind_Canvas_get_rootCanvas)},
        {"TrelmEngine.Canvas::get_worldCamera()", BindingFunction(&Bind_Canvas_get_worldCamera)},
        {"TrelmEngine.Canvas::GetDefaultCanvasMaterial()", BindingFunction(&Bind_Canvas_GetDefaultCanvasMaterial)},
        {"TrelmEngine.Canvas::GetETC1SupportedCanvasMaterial()", BindingFunction(&Bind_Canvas_GetETC1SupportedCanvasMaterial)},
        {"TrelmEngine.CanvasGroup::get_alpha()", BindingFunction(&Bind_CanvasGroup_get_alpha)},
        {"TrelmEngine.CanvasGroup::set_alpha(System.Single)", BindingFunction(&Bind_CanvasGroup_set_alpha)},
        {"TrelmEngine.CanvasGroup::get_interactable()", BindingFunction(&Bind_CanvasGroup_get_interactable)},
        {"TrelmEngine.CanvasGroup::get_blocksRaycasts()", BindingFunction(&Bind_CanvasGroup_get_blocksRaycasts)},
        {"TrelmEngine.CanvasGroup::get_ignoreParentGroups()", BindingFunction(&Bind_CanvasGroup_get_ignoreParentGroups)},
        {"TrelmEngine.UISystemProfilerApi::BeginSample(TrelmEngine.UISystemProfilerApi/SampleType)", BindingFunction(&Bind_UISystemProfilerApi_BeginSample)},
        {"TrelmEngine.UISystemProfilerApi::EndSample(TrelmEngine.UISystemProfilerApi/SampleType)", BindingFunction(&Bind_UISystemProfilerApi_EndSample)},
        {"TrelmEngine.UISystemProfilerApi::AddMarker(System.String,TrelmEngine.Object)", BindingFunction(&Bind_UISystemProfilerApi_AddMarker)},
    };

    const InternalCallBindingTable kUITable = {kUIExportFile, kUIBindings, sizeof(kUIBindings) / sizeof(kUIBindings[0])};
}

const InternalCallBindingTable& GetUIBindings()
{
    return kUITable;
}
