/*
 * Forwards the canvas's properties and the default-material lookups to the engine, and relays the
 * engine's notice that canvases are about to render. Each forwarded member has a call site, bound
 * to an engine function by its signature text, and a thin method that passes the canvas and the
 * value on. The subscribers of the notice sit in one static delegate that the add and remove
 * accessors change and SendWillRenderCanvases invokes. RegisterCanvas then publishes the types and
 * methods to the script runtime under their script names.
 */
#include "Scripts/Engine/UIModule/Canvas.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/EventAccessors.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
// Named, not anonymous: files compiled together must not meet each other's call sites.
namespace CanvasScriptCalls
{
using Tarnix::InternalCallSite;
// The text names the script type, the method and its parameter types; the canvas itself comes
// first in the C++ signature but is absent from the text. So set_scaleFactor(System.Single) is
// called with (Canvas*, float). The compiler can't compare the two, so a change to one must be
// made in the other by hand.
InternalCallSite<int32_t(Canvas*)> s_GetRenderMode("TrelmEngine.Canvas::get_renderMode()");
InternalCallSite<bool(Canvas*)> s_GetIsRootCanvas("TrelmEngine.Canvas::get_isRootCanvas()");
InternalCallSite<float(Canvas*)> s_GetScaleFactor("TrelmEngine.Canvas::get_scaleFactor()");
InternalCallSite<void(Canvas*, float)> s_SetScaleFactor("TrelmEngine.Canvas::set_scaleFactor(System.Single)");
InternalCallSite<float(Canvas*)> s_GetReferencePixelsPerUnit("TrelmEngine.Canvas::get_referencePixelsPerUnit()");
InternalCallSite<void(Canvas*, float)> s_SetReferencePixelsPerUnit("TrelmEngine.Canvas::set_referencePixelsPerUnit(System.Single)");
InternalCallSite<bool(Canvas*)> s_GetPixelPerfect("TrelmEngine.Canvas::get_pixelPerfect()");
InternalCallSite<int32_t(Canvas*)> s_GetRenderOrder("TrelmEngine.Canvas::get_renderOrder()");
InternalCallSite<bool(Canvas*)> s_GetOverrideSorting("TrelmEngine.Canvas::get_overrideSorting()");
InternalCallSite<void(Canvas*, bool)> s_SetOverrideSorting("TrelmEngine.Canvas::set_overrideSorting(System.Boolean)");
InternalCallSite<int32_t(Canvas*)> s_GetSortingOrder("TrelmEngine.Canvas::get_sortingOrder()");
InternalCallSite<void(Canvas*, int32_t)> s_SetSortingOrder("TrelmEngine.Canvas::set_sortingOrder(System.Int32)");
InternalCallSite<int32_t(Canvas*)> s_GetTargetDisplay("TrelmEngine.Canvas::get_targetDisplay()");
InternalCallSite<int32_t(Canvas*)> s_GetSortingLayerID("TrelmEngine.Canvas::get_sortingLayerID()");
InternalCallSite<void(Canvas*, int32_t)> s_SetSortingLayerID("TrelmEngine.Canvas::set_sortingLayerID(System.Int32)");
InternalCallSite<Canvas*(Canvas*)> s_GetRootCanvas("TrelmEngine.Canvas::get_rootCanvas()");
InternalCallSite<Camera*(Canvas*)> s_GetWorldCamera("TrelmEngine.Canvas::get_worldCamera()");
// The material lookups are static on the script side, so their sites take no canvas.
InternalCallSite<Material*()> s_GetDefaultCanvasMaterial("TrelmEngine.Canvas::GetDefaultCanvasMaterial()");
InternalCallSite<Material*()> s_GetETC1SupportedCanvasMaterial("TrelmEngine.Canvas::GetETC1SupportedCanvasMaterial()");
} // namespace CanvasScriptCalls

// The engine answers with a plain integer and the cast does no range check: 0, 1 and 2 become
// overlay, camera and world space.
RenderMode Canvas::GetRenderMode() { return static_cast<RenderMode>(CanvasScriptCalls::s_GetRenderMode(this)); }
bool Canvas::GetIsRootCanvas() { return CanvasScriptCalls::s_GetIsRootCanvas(this); }
float Canvas::GetScaleFactor() { return CanvasScriptCalls::s_GetScaleFactor(this); }
// The value goes on unchanged, with no clamp here. The getter reads the root canvas, so a factor
// set on a nested canvas need not be what GetScaleFactor then returns on it.
void Canvas::SetScaleFactor(float value) { CanvasScriptCalls::s_SetScaleFactor(this, value); }
float Canvas::GetReferencePixelsPerUnit() { return CanvasScriptCalls::s_GetReferencePixelsPerUnit(this); }
void Canvas::SetReferencePixelsPerUnit(float value) { CanvasScriptCalls::s_SetReferencePixelsPerUnit(this, value); }
bool Canvas::GetPixelPerfect() { return CanvasScriptCalls::s_GetPixelPerfect(this); }
int32_t Canvas::GetRenderOrder() { return CanvasScriptCalls::s_GetRenderOrder(this); }
bool Canvas::GetOverrideSorting() { return CanvasScriptCalls::s_GetOverrideSorting(this); }
void Canvas::SetOverrideSorting(bool value) { CanvasScriptCalls::s_SetOverrideSorting(this, value); }
int32_t Canvas::GetSortingOrder() { return CanvasScriptCalls::s_GetSortingOrder(this); }
// The full 32-bit value is handed over; narrowing to 16 bits happens behind the call, so keep
// orders within -32768 to 32767. The getter may also answer with the order of another canvas, the
// nearest overriding one or the root.
void Canvas::SetSortingOrder(int32_t value) { CanvasScriptCalls::s_SetSortingOrder(this, value); }
int32_t Canvas::GetTargetDisplay() { return CanvasScriptCalls::s_GetTargetDisplay(this); }
int32_t Canvas::GetSortingLayerID() { return CanvasScriptCalls::s_GetSortingLayerID(this); }
void Canvas::SetSortingLayerID(int32_t value) { CanvasScriptCalls::s_SetSortingLayerID(this, value); }
Canvas* Canvas::GetRootCanvas() { return CanvasScriptCalls::s_GetRootCanvas(this); }
Camera* Canvas::GetWorldCamera() { return CanvasScriptCalls::s_GetWorldCamera(this); }
Material* Canvas::GetDefaultCanvasMaterial() { return CanvasScriptCalls::s_GetDefaultCanvasMaterial(); }
Material* Canvas::GetETC1SupportedCanvasMaterial() { return CanvasScriptCalls::s_GetETC1SupportedCanvasMaterial(); }

// One static field serves all canvases, so a subscriber hears one notice for the whole set, not
// one per canvas. The field is a collector root: a handler stays reachable through it until it is
// removed.
void Canvas::AddBeforeCanvasRender(CanvasRenderHandler* handler) { AddEventHandler(s_BeforeCanvasRender, handler); }
void Canvas::RemoveBeforeCanvasRender(CanvasRenderHandler* handler) { RemoveEventHandler(s_BeforeCanvasRender, handler); }

// Raises the notice for the engine and, through UpdateCanvasesNow, for scripts that ask for it
// themselves.
void Canvas::SendWillRenderCanvases()
{
    // The field is read once into a local, so the null test and the call see the same delegate
    // even when a subscriber adds or removes handlers while it runs. With no subscribers the read
    // gives null and nothing is called.
    if (CanvasRenderHandler* handler = ReadEventHandler(s_BeforeCanvasRender))
        handler->Invoke(nullptr, nullptr);
}

// The order of the steps matters: the class must exist before its nested delegate, and the
// delegate before the accessors that take it as a parameter.
void RegisterCanvas(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    // The delegate is declared inside Canvas, so it carries the nested form of public visibility,
    // not the plain Public used for the outer class.
    constexpr uint32_t kDelegate = TypeAttributes::NestedPublic | TypeAttributes::Sealed;
    ClassBuilder<RenderMode>(module, "TrelmEngine", "RenderMode");
    // Get keeps the class pointer, which the next two builders need.
    Class* canvas = ClassBuilder<Canvas>(module, "TrelmEngine", "Canvas", TypeAttributes::Public | TypeAttributes::Sealed).Get();
    // Passing the class instead of the module makes Canvas the delegate's declaring type.
    ClassBuilder<Canvas::CanvasRenderHandler>(canvas, "CanvasRenderHandler", kDelegate);
    // Extend goes on with the class made above and doesn't create a second one. The strings are
    // the names scripts and the engine look for, so renaming a C++ method leaves them alone, while
    // changing a string breaks lookups by name, such as the engine's call of
    // SendWillRenderCanvases.
    ClassBuilder<Canvas>::Extend(canvas)
        .StaticField("beforeCanvasRender", &Canvas::s_BeforeCanvasRender, kPrivateStatic)
        .Method("add_beforeCanvasRender", &Canvas::AddBeforeCanvasRender, kAccessor)
        .Method("remove_beforeCanvasRender", &Canvas::RemoveBeforeCanvasRender, kAccessor)
        .Method("get_renderMode", &Canvas::GetRenderMode, kAccessor)
        .Method("get_isRootCanvas", &Canvas::GetIsRootCanvas, kAccessor)
        .Method("get_scaleFactor", &Canvas::GetScaleFactor, kAccessor)
        .Method("set_scaleFactor", &Canvas::SetScaleFactor, kAccessor)
        .Method("get_referencePixelsPerUnit", &Canvas::GetReferencePixelsPerUnit, kAccessor)
        .Method("set_referencePixelsPerUnit", &Canvas::SetReferencePixelsPerUnit, kAccessor)
        .Method("get_pixelPerfect", &Canvas::GetPixelPerfect, kAccessor)
        .Method("get_renderOrder", &Canvas::GetRenderOrder, kAccessor)
        .Method("get_overrideSorting", &Canvas::GetOverrideSorting, kAccessor)
        .Method("set_overrideSorting", &Canvas::SetOverrideSorting, kAccessor)
        .Method("get_sortingOrder", &Canvas::GetSortingOrder, kAccessor)
        .Method("set_sortingOrder", &Canvas::SetSortingOrder, kAccessor)
        .Method("get_targetDisplay", &Canvas::GetTargetDisplay, kAccessor)
        .Method("get_sortingLayerID", &Canvas::GetSortingLayerID, kAccessor)
        .Method("set_sortingLayerID", &Canvas::SetSortingLayerID, kAccessor)
        .Method("get_rootCanvas", &Canvas::GetRootCanvas, kAccessor)
        .Method("get_worldCamera", &Canvas::GetWorldCamera, kAccessor)
        .Method("GetDefaultCanvasMaterial", &Canvas::GetDefaultCanvasMaterial)
        .Method("GetETC1SupportedCanvasMaterial", &Canvas::GetETC1SupportedCanvasMaterial)
        .Method("SendWillRenderCanvases", &Canvas::SendWillRenderCanvases, kInternal)
        .Method("UpdateCanvasesNow", &Canvas::UpdateCanvasesNow);
}
} // namespace TrelmEngine
