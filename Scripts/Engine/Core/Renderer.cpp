/*
 * Passes script-side renderer calls on to the engine and publishes them to the script runtime.
 * Each property method hands its own object and arguments to a call site whose text names the
 * engine function; apart from those call sites, no renderer state is kept here, so a getter asks
 * the engine again on every call. Structs such as bounds and colours cross by address, while
 * object pointers and plain numbers cross by value. RegisterRenderers then binds the C++ methods
 * to their script names, adding to the existing Renderer class and building the sprite, trail and
 * line renderer classes in the given image.
 */
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Sprite.h"
#include "Scripts/Engine/Core/SpriteRenderer.h"

namespace TrelmEngine
{
// Named, not anonymous: files compiled together must not meet each other's call sites.
namespace RendererScriptCalls
{
using Tarnix::InternalCallSite;

// The text and the template signature describe the same engine function twice, and the compiler
// cannot compare them: a change to one has to be made by hand in the other. A type written with &
// in the text is a pointer in the template, as Bounds& is Bounds* here.
InternalCallSite<void(Renderer*, Bounds*)> s_GetBounds("TrelmEngine.Renderer::get_bounds_Injected(TrelmEngine.Bounds&)");
InternalCallSite<Material*(Renderer*)> s_GetMaterial("TrelmEngine.Renderer::GetMaterial()");
InternalCallSite<Material*(Renderer*)> s_GetSharedMaterial("TrelmEngine.Renderer::GetSharedMaterial()");
// Serves both SetMaterial and SetSharedMaterial, so a change to this entry reaches both setters.
InternalCallSite<void(Renderer*, Material*)> s_SetMaterial("TrelmEngine.Renderer::SetMaterial(TrelmEngine.Material)");
InternalCallSite<void(Renderer*, Tarnix::ArrayOf<Material*>*)> s_SetMaterialArray("TrelmEngine.Renderer::SetMaterialArray(TrelmEngine.Material[])");
InternalCallSite<void(Renderer*, MaterialPropertyBlock*)> s_SetPropertyBlock(
    "TrelmEngine.Renderer::Internal_SetPropertyBlock(TrelmEngine.MaterialPropertyBlock)");
InternalCallSite<void(Renderer*, bool)> s_SetEnabled("TrelmEngine.Renderer::set_enabled(System.Boolean)");
// The text names an enum, but the value crosses as its 32-bit integer.
InternalCallSite<void(Renderer*, int32_t)> s_SetShadowCastingMode("TrelmEngine.Renderer::set_shadowCastingMode(TrelmEngine.Rendering.ShadowCastingMode)");
InternalCallSite<void(Renderer*, bool)> s_SetReceiveShadows("TrelmEngine.Renderer::set_receiveShadows(System.Boolean)");
InternalCallSite<Tarnix::String*(Renderer*)> s_GetSortingLayerName("TrelmEngine.Renderer::get_sortingLayerName()");
InternalCallSite<void(Renderer*, Tarnix::String*)> s_SetSortingLayerName("TrelmEngine.Renderer::set_sortingLayerName(System.String)");
InternalCallSite<int32_t(Renderer*)> s_GetSortingLayerID("TrelmEngine.Renderer::get_sortingLayerID()");
InternalCallSite<int32_t(Renderer*)> s_GetSortingOrder("TrelmEngine.Renderer::get_sortingOrder()");
InternalCallSite<void(Renderer*, int32_t)> s_SetSortingOrder("TrelmEngine.Renderer::set_sortingOrder(System.Int32)");

InternalCallSite<void(SpriteRenderer*, Sprite*)> s_SetSprite("TrelmEngine.SpriteRenderer::set_sprite(TrelmEngine.Sprite)");
// The getter's Color* is written by the engine and the setter's const Color* is only read, though
// both texts say Color&. The const exists on the C++ side alone.
InternalCallSite<void(SpriteRenderer*, Color*)> s_GetColor("TrelmEngine.SpriteRenderer::get_color_Injected(TrelmEngine.Color&)");
InternalCallSite<void(SpriteRenderer*, const Color*)> s_SetColor("TrelmEngine.SpriteRenderer::set_color_Injected(TrelmEngine.Color&)");

InternalCallSite<float(TrailRenderer*)> s_GetTime("TrelmEngine.TrailRenderer::get_time()");
InternalCallSite<void(TrailRenderer*, float)> s_SetTime("TrelmEngine.TrailRenderer::set_time(System.Single)");
InternalCallSite<float(TrailRenderer*)> s_GetStartWidth("TrelmEngine.TrailRenderer::get_startWidth()");
InternalCallSite<void(TrailRenderer*, float)> s_SetStartWidth("TrelmEngine.TrailRenderer::set_startWidth(System.Single)");
InternalCallSite<float(TrailRenderer*)> s_GetEndWidth("TrelmEngine.TrailRenderer::get_endWidth()");
InternalCallSite<void(TrailRenderer*, float)> s_SetEndWidth("TrelmEngine.TrailRenderer::set_endWidth(System.Single)");

InternalCallSite<void(LineRenderer*, const Color*)> s_SetStartColor("TrelmEngine.LineRenderer::set_startColor_Injected(TrelmEngine.Color&)");
InternalCallSite<void(LineRenderer*, const Color*)> s_SetEndColor("TrelmEngine.LineRenderer::set_endColor_Injected(TrelmEngine.Color&)");
} // namespace RendererScriptCalls

// The engine fills a local through its address, and the caller receives a copy. Changing the
// returned bounds therefore does not move or resize the renderer.
Bounds Renderer::GetBounds()
{
    // Value-initialised so that the result is defined even if the call writes nothing to it.
    Bounds bounds{};
    RendererScriptCalls::s_GetBounds(this, &bounds);
    return bounds;
}

Material* Renderer::GetMaterial() { return RendererScriptCalls::s_GetMaterial(this); }
void Renderer::SetMaterial(Material* material) { RendererScriptCalls::s_SetMaterial(this, material); }
Material* Renderer::GetSharedMaterial() { return RendererScriptCalls::s_GetSharedMaterial(this); }
// Ends in the same engine call as SetMaterial. The shared and the plain form differ only when
// reading, where GetMaterial and GetSharedMaterial use separate call sites.
void Renderer::SetSharedMaterial(Material* material) { RendererScriptCalls::s_SetMaterial(this, material); }
// Both array setters share one call site too. The array goes on as it is: neither its length nor
// its entries are looked at here, and a null array is not caught before the engine sees it.
void Renderer::SetMaterials(Tarnix::ArrayOf<Material*>* materials) { RendererScriptCalls::s_SetMaterialArray(this, materials); }
void Renderer::SetSharedMaterials(Tarnix::ArrayOf<Material*>* materials) { RendererScriptCalls::s_SetMaterialArray(this, materials); }
void Renderer::SetPropertyBlock(MaterialPropertyBlock* block) { RendererScriptCalls::s_SetPropertyBlock(this, block); }
void Renderer::SetEnabled(bool enabled) { RendererScriptCalls::s_SetEnabled(this, enabled); }
// The mode is a bare integer with no range check on this side, so a number outside the enum
// reaches the engine unchanged.
void Renderer::SetShadowCastingMode(int32_t mode) { RendererScriptCalls::s_SetShadowCastingMode(this, mode); }
void Renderer::SetReceiveShadows(bool receive) { RendererScriptCalls::s_SetReceiveShadows(this, receive); }
Tarnix::String* Renderer::GetSortingLayerName() { return RendererScriptCalls::s_GetSortingLayerName(this); }
void Renderer::SetSortingLayerName(Tarnix::String* name) { RendererScriptCalls::s_SetSortingLayerName(this, name); }
int32_t Renderer::GetSortingLayerID() { return RendererScriptCalls::s_GetSortingLayerID(this); }
int32_t Renderer::GetSortingOrder() { return RendererScriptCalls::s_GetSortingOrder(this); }
void Renderer::SetSortingOrder(int32_t order) { RendererScriptCalls::s_SetSortingOrder(this, order); }

void SpriteRenderer::SetSprite(Sprite* sprite) { RendererScriptCalls::s_SetSprite(this, sprite); }

// Works like GetBounds: the engine writes into a local that is returned by value, so editing the
// result needs a SetColor call to take effect.
Color SpriteRenderer::GetColor()
{
    Color color{};
    RendererScriptCalls::s_GetColor(this, &color);
    return color;
}

// The address is that of the by-value parameter, which lives only until this method returns. The
// same holds for the two LineRenderer colour setters below.
void SpriteRenderer::SetColor(Color color) { RendererScriptCalls::s_SetColor(this, &color); }

float TrailRenderer::GetTime() { return RendererScriptCalls::s_GetTime(this); }
void TrailRenderer::SetTime(float time) { RendererScriptCalls::s_SetTime(this, time); }
float TrailRenderer::GetStartWidth() { return RendererScriptCalls::s_GetStartWidth(this); }
void TrailRenderer::SetStartWidth(float width) { RendererScriptCalls::s_SetStartWidth(this, width); }
float TrailRenderer::GetEndWidth() { return RendererScriptCalls::s_GetEndWidth(this); }
void TrailRenderer::SetEndWidth(float width) { RendererScriptCalls::s_SetEndWidth(this, width); }

void LineRenderer::SetStartColor(Color color) { RendererScriptCalls::s_SetStartColor(this, &color); }
void LineRenderer::SetEndColor(Color color) { RendererScriptCalls::s_SetEndColor(this, &color); }
// Makes two separate engine calls, start before end. Between them the line holds the new start
// colour with the old end colour.
void LineRenderer::SetColors(Color start, Color end)
{
    SetStartColor(start);
    SetEndColor(end);
}

// The image is used for the three classes built here; Renderer is reached through its own
// StaticClass and needs no image. The name strings are what script code binds to, so renaming a
// C++ method is harmless while changing a string is not.
void RegisterRenderers(Tarnix::Image* core)
{
    using RegistrationHelpers::kAccessor;
    // Used for instance methods only, so no static flag is combined with it.
    const uint16_t kPrivate = Tarnix::MethodAttributes::Private;
    // Extend adds methods to a class that already exists instead of declaring a second one.
    // Several C++ methods appear under two names, a private one and a public one: GetMaterial is
    // bound as both "GetMaterial" and "get_material", and SetMaterials as both "SetMaterialArray"
    // and "set_materials". Both names run the same body, so an edit to it shows through either.
    Tarnix::ClassBuilder<Renderer>::Extend(Renderer::StaticClass())
        .Method("get_bounds", &Renderer::GetBounds, kAccessor)
        .Method("GetMaterial", &Renderer::GetMaterial, kPrivate)
        .Method("SetMaterial", &Renderer::SetMaterial, kPrivate)
        .Method("GetSharedMaterial", &Renderer::GetSharedMaterial, kPrivate)
        .Method("SetMaterialArray", &Renderer::SetMaterials, kPrivate)
        .Method("Internal_SetPropertyBlock", &Renderer::SetPropertyBlock, kPrivate)
        .Method("get_material", &Renderer::GetMaterial, kAccessor)
        .Method("set_material", &Renderer::SetMaterial, kAccessor)
        .Method("get_sharedMaterial", &Renderer::GetSharedMaterial, kAccessor)
        .Method("set_sharedMaterial", &Renderer::SetSharedMaterial, kAccessor)
        .Method("set_materials", &Renderer::SetMaterials, kAccessor)
        .Method("set_sharedMaterials", &Renderer::SetSharedMaterials, kAccessor)
        .Method("SetPropertyBlock", &Renderer::SetPropertyBlock)
        .Method("set_enabled", &Renderer::SetEnabled, kAccessor)
        .Method("set_shadowCastingMode", &Renderer::SetShadowCastingMode, kAccessor)
        .Method("set_receiveShadows", &Renderer::SetReceiveShadows, kAccessor)
        .Method("get_sortingLayerName", &Renderer::GetSortingLayerName, kAccessor)
        .Method("set_sortingLayerName", &Renderer::SetSortingLayerName, kAccessor)
        .Method("get_sortingLayerID", &Renderer::GetSortingLayerID, kAccessor)
        .Method("get_sortingOrder", &Renderer::GetSortingOrder, kAccessor)
        .Method("set_sortingOrder", &Renderer::SetSortingOrder, kAccessor);
    Tarnix::ClassBuilder<SpriteRenderer>(core, "TrelmEngine", "SpriteRenderer")
        .Method("set_sprite", &SpriteRenderer::SetSprite, kAccessor)
        .Method("get_color", &SpriteRenderer::GetColor, kAccessor)
        .Method("set_color", &SpriteRenderer::SetColor, kAccessor);
    // Time, start width and end width are each bound as a getter and setter pair, and the floats
    // pass through without clamping.
    Tarnix::ClassBuilder<TrailRenderer>(core, "TrelmEngine", "TrailRenderer")
        .Method("get_time", &TrailRenderer::GetTime, kAccessor)
        .Method("set_time", &TrailRenderer::SetTime, kAccessor)
        .Method("get_startWidth", &TrailRenderer::GetStartWidth, kAccessor)
        .Method("set_startWidth", &TrailRenderer::SetStartWidth, kAccessor)
        .Method("get_endWidth", &TrailRenderer::GetEndWidth, kAccessor)
        .Method("set_endWidth", &TrailRenderer::SetEndWidth, kAccessor);
    // SetColors is an ordinary method rather than a property accessor, so it leaves out the
    // attribute argument and takes the builder's default.
    Tarnix::ClassBuilder<LineRenderer>(core, "TrelmEngine", "LineRenderer")
        .Method("set_startColor", &LineRenderer::SetStartColor, kAccessor)
        .Method("set_endColor", &LineRenderer::SetEndColor, kAccessor)
        .Method("SetColors", &LineRenderer::SetColors);
}
} // namespace TrelmEngine
