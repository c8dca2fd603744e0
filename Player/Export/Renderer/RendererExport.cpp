/*
 * Implements the script calls of the renderer classes: the common renderer first, then the sprite,
 * trail and line renderers. Each function turns the managed self into its native renderer,
 * converts the remaining arguments and forwards to it. Structs such as bounds and colours cross
 * through pointers, and material and sprite references are stored as instance IDs. Trail and line
 * settings are read through GetParameters and changed through GetWritableParameters. The table
 * near the end ties every function to its managed signature, and GetRendererBindings hands it out.
 */
#include "Player/Export/Renderer/RendererExport.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/ArrayArguments.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Player/Export/Marshalling/StringArgument.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Renderer/LineParameters.h"
#include "Runtime/Graphics/Renderer/LineRenderer.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/Graphics/Renderer/TrailRenderer.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

using Marshalling::CopyInjectedResult;
using Marshalling::ReadInjectedArgument;
using Marshalling::ScriptingBool;

namespace RendererCalls
{
    // Resolves the wrapper anew on each call and keeps nothing, so a renderer destroyed between
    // two script calls is noticed at the next one. The sprite, trail and line variants below do
    // the same for their own types, and the line renderer tests expect a NullReferenceException
    // for a gone line.
    Renderer& Self(ScriptingObjectPtr self) { return *ScriptingObjectOfType<Renderer>(self).GetPtr(); }

    int32_t InstanceIDOf(ScriptingObjectPtr reference)
    {
        ::Object* native = Scripting::GetNativePtrFromScriptWrapper(reference);
        // An ID of 0 stands for no object, so a reference without a native object empties the slot
        // it is assigned to instead of raising.
        return native != nullptr ? native->GetInstanceID() : 0;
    }

    // The bounds are too large for a plain return value in this calling scheme, so the caller
    // supplies the memory and the result is copied into it.
    void Bind_Renderer_get_bounds_Injected(ScriptingObjectPtr self, void* result) { CopyInjectedResult(Self(self).GetWorldBoundsCopy(), result); }

    // The renderer's own copy of its first material, made once and kept in slot 0.
    ScriptingObjectPtr Bind_Renderer_GetMaterial(ScriptingObjectPtr self)
    {
        Renderer& renderer = Self(self);
        // The count is checked first because a renderer may have no slot 0. An absent slot and a
        // slot whose material no longer resolves both lead to the built-in default, and script
        // code gets null only when that is missing too.
        Material* source = renderer.GetMaterialCount() > 0 ? renderer.GetMaterial(0).Get() : nullptr;
        if (source == nullptr)
            source = Material::GetBuiltinDefaultMaterial();
        if (source == nullptr)
            return nullptr;
        // The renderer's instance ID goes along so that the copy can be tied to this renderer. On
        // a later call the source is the copy already in slot 0, not the shared material it was
        // made from.
        Material* instance = Material::GetInstantiatedMaterial(*source, renderer.GetInstanceID());
        // A renderer without materials needs its slot before the write below. Larger counts stay,
        // so the materials in slots 1 and up are untouched.
        if (renderer.GetMaterialCount() < 1)
            renderer.SetMaterialCount(1);
        renderer.SetMaterial(PPtr<Material>(instance->GetInstanceID()), 0);
        return Marshalling::ObjectResult(instance);
    }

    ScriptingObjectPtr Bind_Renderer_GetSharedMaterial(ScriptingObjectPtr self)
    {
        Renderer& renderer = Self(self);
        // Returns what slot 0 refers to without making a copy or falling back to the default, so
        // changes made through the result reach every other user of that material. Reading it
        // leaves the renderer unchanged.
        return renderer.GetMaterialCount() > 0 ? Marshalling::ObjectResult(renderer.GetMaterial(0).Get()) : nullptr;
    }

    void Bind_Renderer_SetMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
    {
        Renderer& renderer = Self(self);
        // Counts of 0 and 1 end up as 1, while a renderer with 3 materials keeps all 3 slots and
        // has only the first replaced.
        if (renderer.GetMaterialCount() < 2)
            renderer.SetMaterialCount(1);
        renderer.SetMaterial(PPtr<Material>(InstanceIDOf(material)), 0);
    }

    void Bind_Renderer_SetMaterialArray(ScriptingObjectPtr self, ScriptingArrayPtr materials)
    {
        Renderer& renderer = Self(self);
        // Only the array itself must be non-null; elements without a native object are accepted
        // and handled in the loop.
        if (materials == nullptr)
            Scripting::RaiseManagedException(Scripting::CreateArgumentNullException("m"));
        dynamic_array< ::Object*> natives(kMemTempAlloc);
        Marshalling::GetNativeObjectsFromArray(materials, natives);
        // The count is set before the slots are filled, and it can shrink as well as grow. Natives
        // of A, null, B give three slots with ID 0 in the middle one, so later materials keep
        // their index; an empty array leaves no slots.
        renderer.SetMaterialCount(int32_t(natives.size()));
        for (size_t i = 0; i < natives.size(); ++i)
            renderer.SetMaterial(PPtr<Material>(natives[i] != nullptr ? natives[i]->GetInstanceID() : 0), int32_t(i));
    }

    // The block's first field is its native sheet; a null block (or a disposed one) drops the
    // renderer's own sheet.
    void Bind_Renderer_Internal_SetPropertyBlock(ScriptingObjectPtr self, ScriptingObjectPtr block)
    {
        Renderer& renderer = Self(self);
        ShaderPropertySheet* sheet = static_cast<ShaderPropertySheet*>(Marshalling::GetHandleBackedPtr(block));
        // Script code can change the block between calls, so the hash is computed at each
        // assignment, before the renderer receives the sheet.
        if (sheet != nullptr)
            sheet->ComputeHash();
        renderer.SetCustomProperties(sheet);
    }

    void Bind_Renderer_set_enabled(ScriptingObjectPtr self, ScriptingBool enabled) { Self(self).SetEnabled(Marshalling::BoolArgument(enabled)); }
    void Bind_Renderer_set_shadowCastingMode(ScriptingObjectPtr self, int32_t mode) { Self(self).SetShadowCastingMode(uint32_t(mode)); }
    void Bind_Renderer_set_receiveShadows(ScriptingObjectPtr self, ScriptingBool receive) { Self(self).SetReceiveShadows(Marshalling::BoolArgument(receive)); }

    ScriptingStringPtr Bind_Renderer_get_sortingLayerName(ScriptingObjectPtr self) { return Marshalling::StringResult(Self(self).GetSortingLayerName()); }
    void Bind_Renderer_set_sortingLayerName(ScriptingObjectPtr self, ScriptingStringPtr name)
    {
        Renderer& renderer = Self(self);
        Marshalling::StringArgument text(name);
        // The name is passed as a zero-terminated string and therefore ends at its first zero
        // character. The local argument keeps the converted text alive during the call.
        renderer.SetSortingLayerName(text.ToCoreString().c_str());
    }
    int32_t Bind_Renderer_get_sortingLayerID(ScriptingObjectPtr self) { return Self(self).GetSortingLayerID(); }
    int32_t Bind_Renderer_get_sortingOrder(ScriptingObjectPtr self) { return Self(self).GetSortingOrder(); }
    // Narrowed to the 16 bits the renderer keeps.
    void Bind_Renderer_set_sortingOrder(ScriptingObjectPtr self, int32_t order) { Self(self).SetSortingOrder(int16_t(order)); }

    // --- Sprite renderer ------------------------------------------------------------------------

    SpriteRenderer& SpriteSelf(ScriptingObjectPtr self) { return *ScriptingObjectOfType<SpriteRenderer>(self).GetPtr(); }

    void Bind_SpriteRenderer_set_sprite(ScriptingObjectPtr self, ScriptingObjectPtr sprite)
    {
        SpriteRenderer& renderer = SpriteSelf(self);
        // The sprite is handed over as a reference by ID, so assigning null clears it through ID
        // 0.
        renderer.SetSprite(PPtr<Sprite>(InstanceIDOf(sprite)));
    }
    void Bind_SpriteRenderer_get_color_Injected(ScriptingObjectPtr self, void* result) { CopyInjectedResult(SpriteSelf(self).GetColor(), result); }
    void Bind_SpriteRenderer_set_color_Injected(ScriptingObjectPtr self, const void* color)
    {
        SpriteRenderer& renderer = SpriteSelf(self);
        // The colour arrives as a pointer to the caller's struct and is read out as four floats,
        // the native colour type.
        renderer.SetColor(ReadInjectedArgument<ColorRGBAf>(color));
    }

    // --- Trail renderer -------------------------------------------------------------------------

    TrailRenderer& TrailSelf(ScriptingObjectPtr self) { return *ScriptingObjectOfType<TrailRenderer>(self).GetPtr(); }

    float Bind_TrailRenderer_get_time(ScriptingObjectPtr self) { return TrailSelf(self).GetTime(); }
    void Bind_TrailRenderer_set_time(ScriptingObjectPtr self, float time) { TrailSelf(self).SetTime(time); }
    float Bind_TrailRenderer_get_startWidth(ScriptingObjectPtr self) { return TrailSelf(self).GetParameters().GetStartWidth(); }
    // Writes must use the writable accessor: the settings record can be shared, as the line
    // renderer tests show with a snapshot that keeps its old colour, and writing through
    // GetParameters would bypass the copy made for that case.
    void Bind_TrailRenderer_set_startWidth(ScriptingObjectPtr self, float width) { TrailSelf(self).GetWritableParameters().SetStartWidth(width); }
    float Bind_TrailRenderer_get_endWidth(ScriptingObjectPtr self) { return TrailSelf(self).GetParameters().GetEndWidth(); }
    void Bind_TrailRenderer_set_endWidth(ScriptingObjectPtr self, float width) { TrailSelf(self).GetWritableParameters().SetEndWidth(width); }

    // --- Line renderer --------------------------------------------------------------------------

    LineRenderer& LineSelf(ScriptingObjectPtr self) { return *ScriptingObjectOfType<LineRenderer>(self).GetPtr(); }

    // Into the first (start) or last (end) keys of the line's own colour gradient, through 8 bits.
    void Bind_LineRenderer_set_startColor_Injected(ScriptingObjectPtr self, const void* color)
    {
        LineSelf(self).GetWritableParameters().SetStartColor(ReadInjectedArgument<ColorRGBAf>(color));
    }
    void Bind_LineRenderer_set_endColor_Injected(ScriptingObjectPtr self, const void* color)
    {
        // As an example of the 8-bit step, a component of 0.25 is 63.75 on the 0 to 255 scale and
        // is kept as 64/255, so reading a colour back need not give the exact value that was set.
        LineSelf(self).GetWritableParameters().SetEndColor(ReadInjectedArgument<ColorRGBAf>(color));
    }

    // The signatures list only the managed parameters. Self is not among them, so
    // set_time(System.Single) belongs to a native function with two parameters, the wrapper first.
    const InternalCallBinding kRendererBindings[] = {
        {"TrelmEngine.Renderer::get_bounds_Injected(TrelmEngine.Bounds&)", BindingFunction(&Bind_Renderer_get_bounds_Injected)},
        {"TrelmEngine.Renderer::GetMaterial()", BindingFunction(&Bind_Renderer_GetMaterial)},
        {"TrelmEngine.Renderer::GetSharedMaterial()", BindingFunction(&Bind_Renderer_GetSharedMaterial)},
        {"TrelmEngine.Renderer::SetMaterial(TrelmEngine.Material)", BindingFunction(&Bind_Renderer_SetMaterial)},
        {"TrelmEngine.Renderer::SetMaterialArray(TrelmEngine.Material[])", BindingFunction(&Bind_Renderer_SetMaterialArray)},
        {"TrelmEngine.Renderer::Internal_SetPropertyBlock(TrelmEngine.MaterialPropertyBlock)", BindingFunction(&Bind_Renderer_Internal_SetPropertyBlock)},
        {"TrelmEngine.Renderer::set_enabled(System.Boolean)", BindingFunction(&Bind_Renderer_set_enabled)},
        {"TrelmEngine.Renderer::set_shadowCastingMode(TrelmEngine.Rendering.ShadowCastingMode)", BindingFunction(&Bind_Renderer_set_shadowCastingMode)},
        {"TrelmEngine.Renderer::set_receiveShadows(System.Boolean)", BindingFunction(&Bind_Renderer_set_receiveShadows)},
        {"TrelmEngine.Renderer::get_sortingLayerName()", BindingFunction(&Bind_Renderer_get_sortingLayerName)},
        {"TrelmEngine.Renderer::set_sortingLayerName(System.String)", BindingFunction(&Bind_Renderer_set_sortingLayerName)},
        {"TrelmEngine.Renderer::get_sortingLayerID()", BindingFunction(&Bind_Renderer_get_sortingLayerID)},
        {"TrelmEngine.Renderer::get_sortingOrder()", BindingFunction(&Bind_Renderer_get_sortingOrder)},
        {"TrelmEngine.Renderer::set_sortingOrder(System.Int32)", BindingFunction(&Bind_Renderer_set_sortingOrder)},
        {"TrelmEngine.SpriteRenderer::set_sprite(TrelmEngine.Sprite)", BindingFunction(&Bind_SpriteRenderer_set_sprite)},
        {"TrelmEngine.SpriteRenderer::get_color_Injected(TrelmEngine.Color&)", BindingFunction(&Bind_SpriteRenderer_get_color_Injected)},
        {"TrelmEngine.SpriteRenderer::set_color_Injected(TrelmEngine.Color&)", BindingFunction(&Bind_SpriteRenderer_set_color_Injected)},
        {"TrelmEngine.TrailRenderer::get_time()", BindingFunction(&Bind_TrailRenderer_get_time)},
        {"TrelmEngine.TrailRenderer::set_time(System.Single)", BindingFunction(&Bind_TrailRenderer_set_time)},
        {"TrelmEngine.TrailRenderer::get_startWidth()", BindingFunction(&Bind_TrailRenderer_get_startWidth)},
        {"TrelmEngine.TrailRenderer::set_startWidth(System.Single)", BindingFunction(&Bind_TrailRenderer_set_startWidth)},
        {"TrelmEngine.TrailRenderer::get_endWidth()", BindingFunction(&Bind_TrailRenderer_get_endWidth)},
        {"TrelmEngine.TrailRenderer::set_endWidth(System.Single)", BindingFunction(&Bind_TrailRenderer_set_endWidth)},
        {"TrelmEngine.LineRenderer::set_startColor_Injected(TrelmEngine.Color&)", BindingFunction(&Bind_LineRenderer_set_startColor_Injected)},
        {"TrelmEngine.LineRenderer::set_endColor_Injected(TrelmEngine.Color&)", BindingFunction(&Bind_LineRenderer_set_endColor_Injected)},
    };

    const InternalCallBindingTable kRendererTable = {"Runtime/Export/Renderer/RendererExport", kRendererBindings,
                                                     sizeof(kRendererBindings) / sizeof(kRendererBindings[0])};
}

// The table is a constant with static storage, so the reference stays valid for callers that keep
// it.
const InternalCallBindingTable& GetRendererBindings()
{
    return RendererCalls::kRendererTable;
}
