#include "Player/Export/UI/UIExport.h"

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasGroup.h"
#include "Modules/UI/CanvasManager.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Modules/UI/RectTransformUtility.h"
#include "Player/Export/UI/UIVertexStreamExport.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/RectTransform.h"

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

    // --- TrelmEngine.CanvasRenderer ---------------------------------------------------------

    UI::CanvasRenderer& SelfRenderer(ScriptingObjectPtr self) { return *ScriptingObjectOfType<UI::CanvasRenderer>(self).GetPtr(); }

    template<class T>
    T* EngineObjectOf(ScriptingObjectPtr reference)
    {
        return dynamic_cast<T*>(Scripting::GetNativePtrFromScriptWrapper(reference));
    }

    void Bind_CanvasRenderer_set_hasPopInstruction(ScriptingObjectPtr self, ScriptingBool value)
    {
        SelfRenderer(self).SetHasPopInstruction(Marshalling::BoolArgument(value));
    }

    int32_t Bind_CanvasRenderer_get_materialCount(ScriptingObjectPtr self) { return SelfRenderer(self).GetMaterialCount(); }

    // A negative count would be an array length of about four billion.
    void Bind_CanvasRenderer_set_materialCount(ScriptingObjectPtr self, int32_t count)
    {
        UI::CanvasRenderer& renderer = SelfRenderer(self);
        if (count < 0)
            Scripting::RaiseSystemException("ArgumentOutOfRangeException", "The material count must not be negative (%d).", count);
        renderer.SetMaterialCount(count);
    }

    void Bind_CanvasRenderer_set_popMaterialCount(ScriptingObjectPtr self, int32_t count)
    {
        UI::CanvasRenderer& renderer = SelfRenderer(self);
        if (count < 0)
            Scripting::RaiseSystemException("ArgumentOutOfRangeException", "The pop material count must not be negative (%d).", count);
        renderer.SetPopMaterialCount(count);
    }

    // The renderer is looked up again after the pending moves' messages.
    ScriptingBool Bind_CanvasRenderer_get_hasMoved(ScriptingObjectPtr self)
    {
        UI::CanvasRenderer& renderer = SelfRenderer(self);
        const bool moved = renderer.GetHasMoved();
        SelfRenderer(self);
        return moved;
    }

    int32_t Bind_CanvasRenderer_get_absoluteDepth(ScriptingObjectPtr self) { return SelfRenderer(self).GetAbsoluteDepth(); }
    ScriptingBool Bind_CanvasRenderer_get_cull(ScriptingObjectPtr self) { return SelfRenderer(self).GetCull(); }
    void Bind_CanvasRenderer_set_cull(ScriptingObjectPtr self, ScriptingBool cull) { SelfRenderer(self).SetCull(Marshalling::BoolArgument(cull)); }

    void Bind_CanvasRenderer_SetColor_Injected(ScriptingObjectPtr self, const ColorRGBAf* color)
    {
        UI::CanvasRenderer& renderer = SelfRenderer(self);
        renderer.SetColor(Marshalling::ReadInjectedArgument<ColorRGBAf>(color));
    }

    void Bind_CanvasRenderer_GetColor_Injected(ScriptingObjectPtr self, ColorRGBAf* result)
    {
        Marshalling::CopyInjectedResult(SelfRenderer(self).GetColor(), result);
    }

    void Bind_CanvasRenderer_EnableRectClipping_Injected(ScriptingObjectPtr self, const Rectf* rect)
    {
        UI::CanvasRenderer& renderer = SelfRenderer(self);
        const Rectf r = Marshalling::ReadInjectedArgument<Rectf>(rect);
        renderer.EnableRectClipping(Vector4f(r.x, r.y, r.width, r.height));
    }

    void Bind_CanvasRenderer_DisableRectClipping(ScriptingObjectPtr self) { SelfRenderer(self).DisableRectClipping(); }

    void Bind_CanvasRenderer_SetMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material, int32_t index)
    {
        SelfRenderer(self).SetMaterial(EngineObjectOf<Material>(material), index);
    }

    void Bind_CanvasRenderer_SetPopMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material, int32_t index)
    {
        SelfRenderer(self).SetPopMaterial(EngineObjectOf<Material>(material), index);
    }

    void Bind_CanvasRenderer_SetTexture(ScriptingObjectPtr self, ScriptingObjectPtr texture) { SelfRenderer(self).SetTexture(EngineObjectOf<Texture>(texture)); }

    void Bind_CanvasRenderer_SetAlphaTexture(ScriptingObjectPtr self, ScriptingObjectPtr texture)
    {
        SelfRenderer(self).SetAlphaTexture(EngineObjectOf<Texture>(texture));
    }

    void Bind_CanvasRenderer_SetMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh) { SelfRenderer(self).SetMesh(EngineObjectOf<Mesh>(mesh)); }
    void Bind_CanvasRenderer_Clear(ScriptingObjectPtr self) { SelfRenderer(self).Clear(); }

    // --- TrelmEngine.RectTransformUtility: null or destroyed objects arrive as null -----------

    template<class T>
    T* OptionalObject(ScriptingObjectPtr reference)
    {
        return reference != nullptr ? EngineObjectOf<T>(reference) : nullptr;
    }

    ScriptingBool Bind_RectTransformUtility_PointInRectangle_Injected(const Vector2f* point, ScriptingObjectPtr rect, ScriptingObjectPtr camera)
    {
        return RectTransformUtility::PointInRectangle(Marshalling::ReadInjectedArgument<Vector2f>(point), OptionalObject<UI::RectTransform>(rect),
                                                      OptionalObject<Camera>(camera));
    }

    void Bind_RectTransformUtility_PixelAdjustPoint_Injected(const Vector2f* point, ScriptingObjectPtr element, ScriptingObjectPtr canvas, Vector2f* result)
    {
        const Vector2f adjusted = RectTransformUtility::PixelAdjustPoint(Marshalling::ReadInjectedArgument<Vector2f>(point), OptionalObject<Transform>(element),
                                                                         OptionalObject<UI::Canvas>(canvas));
        Marshalling::CopyInjectedResult(adjusted, result);
    }

    void Bind_RectTransformUtility_PixelAdjustRect_Injected(ScriptingObjectPtr rect, ScriptingObjectPtr canvas, Rectf* result)
    {
        Marshalling::CopyInjectedResult(RectTransformUtility::PixelAdjustRect(OptionalObject<UI::RectTransform>(rect), OptionalObject<UI::Canvas>(canvas)), result);
    }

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
        {"TrelmEngine.CanvasRenderer::set_hasPopInstruction(System.Boolean)", BindingFunction(&Bind_CanvasRenderer_set_hasPopInstruction)},
        {"TrelmEngine.CanvasRenderer::get_materialCount()", BindingFunction(&Bind_CanvasRenderer_get_materialCount)},
        {"TrelmEngine.CanvasRenderer::set_materialCount(System.Int32)", BindingFunction(&Bind_CanvasRenderer_set_materialCount)},
        {"TrelmEngine.CanvasRenderer::set_popMaterialCount(System.Int32)", BindingFunction(&Bind_CanvasRenderer_set_popMaterialCount)},
        {"TrelmEngine.CanvasRenderer::get_hasMoved()", BindingFunction(&Bind_CanvasRenderer_get_hasMoved)},
        {"TrelmEngine.CanvasRenderer::get_absoluteDepth()", BindingFunction(&Bind_CanvasRenderer_get_absoluteDepth)},
        {"TrelmEngine.CanvasRenderer::get_cull()", BindingFunction(&Bind_CanvasRenderer_get_cull)},
        {"TrelmEngine.CanvasRenderer::set_cull(System.Boolean)", BindingFunction(&Bind_CanvasRenderer_set_cull)},
        {"TrelmEngine.CanvasRenderer::SetColor_Injected(TrelmEngine.Color&)", BindingFunction(&Bind_CanvasRenderer_SetColor_Injected)},
        {"TrelmEngine.CanvasRenderer::GetColor_Injected(TrelmEngine.Color&)", BindingFunction(&Bind_CanvasRenderer_GetColor_Injected)},
        {"TrelmEngine.CanvasRenderer::EnableRectClipping_Injected(TrelmEngine.Rect&)", BindingFunction(&Bind_CanvasRenderer_EnableRectClipping_Injected)},
        {"TrelmEngine.CanvasRenderer::DisableRectClipping()", BindingFunction(&Bind_CanvasRenderer_DisableRectClipping)},
        {"TrelmEngine.CanvasRenderer::SetMaterial(TrelmEngine.Material,System.Int32)", BindingFunction(&Bind_CanvasRenderer_SetMaterial)},
        {"TrelmEngine.CanvasRenderer::SetPopMaterial(TrelmEngine.Material,System.Int32)", BindingFunction(&Bind_CanvasRenderer_SetPopMaterial)},
        {"TrelmEngine.CanvasRenderer::SetTexture(TrelmEngine.Texture)", BindingFunction(&Bind_CanvasRenderer_SetTexture)},
        {"TrelmEngine.CanvasRenderer::SetAlphaTexture(TrelmEngine.Texture)", BindingFunction(&Bind_CanvasRenderer_SetAlphaTexture)},
        {"TrelmEngine.CanvasRenderer::SetMesh(TrelmEngine.Mesh)", BindingFunction(&Bind_CanvasRenderer_SetMesh)},
        {"TrelmEngine.CanvasRenderer::Clear()", BindingFunction(&Bind_CanvasRenderer_Clear)},
        {"TrelmEngine.CanvasRenderer::SplitIndicesStreamsInternal(System.Object,System.Object)",
         BindingFunction(&UIVertexStreamCalls::Bind_CanvasRenderer_SplitIndicesStreamsInternal)},
        {"TrelmEngine.CanvasRenderer::SplitUIVertexStreamsInternal(System.Object,System.Object,System.Object,System.Object,System.Object,System.Object,"
         "System.Object,System.Object,System.Object)",
         BindingFunction(&UIVertexStreamCalls::Bind_CanvasRenderer_SplitUIVertexStreamsInternal)},
        {"TrelmEngine.CanvasRenderer::CreateUIVertexStreamInternal(System.Object,System.Object,System.Object,System.Object,System.Object,System.Object,"
         "System.Object,System.Object,System.Object,System.Object)",
         BindingFunction(&UIVertexStreamCalls::Bind_CanvasRenderer_CreateUIVertexStreamInternal)},
        {"TrelmEngine.RectTransformUtility::PointInRectangle_Injected(TrelmEngine.Vector2&,TrelmEngine.RectTransform,TrelmEngine.Camera)",
         BindingFunction(&Bind_RectTransformUtility_PointInRectangle_Injected)},
        {"TrelmEngine.RectTransformUtility::PixelAdjustPoint_Injected(TrelmEngine.Vector2&,TrelmEngine.Transform,TrelmEngine.Canvas,TrelmEngine.Vector2&)",
         BindingFunction(&Bind_RectTransformUtility_PixelAdjustPoint_Injected)},
        {"TrelmEngine.RectTransformUtility::PixelAdjustRect_Injected(TrelmEngine.RectTransform,TrelmEngine.Canvas,TrelmEngine.Rect&)",
         BindingFunction(&Bind_RectTransformUtility_PixelAdjustRect_Injected)},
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
