/*
 * Backs script render textures with native ones and carries their settings across. Internal_Create
 * makes the native texture and binds it to the script's object, and the other calls then find it
 * through that object, so creation has to come first. Single settings go straight to the texture's
 * setters, with depth and the sRGB flag converted on the way. Whole descriptors pass by pointer
 * through the marshalling helpers. A static table pairs the signatures with the functions, and the
 * getter at the end returns it.
 */
#include "Player/Export/Graphics/RenderTextureExport.h"

#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureDesc.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

using Marshalling::CopyInjectedResult;
using Marshalling::ReadInjectedArgument;
using Marshalling::ScriptingBool;

// Named, not anonymous: files compiled together must not meet each other's helpers.
namespace RenderTextureCalls
{
    // Every call except Internal_Create reaches its texture through here. It returns a reference,
    // so callers have no null case to handle.
    RenderTexture& Self(ScriptingObjectPtr self) { return *ScriptingObjectOfType<RenderTexture>(self).GetPtr(); }

    // Script code gives depth as a bit count.
    int DepthFormatOfBits(int32_t bits)
    {
        // Zero and negative counts mean no depth, 1 to 16 give the 16-bit format, and anything
        // above gives 24 bits with stencil. A request for 32 therefore ends up the same as one for
        // 24.
        if (bits <= 0)
            return kRTDepthNone;
        return bits <= 16 ? kRTDepth16 : kRTDepth24Stencil;
    }

    void Bind_RenderTexture_Internal_Create(ScriptingObjectPtr object)
    {
        RenderTexture* texture = static_cast<RenderTexture*>(
            Object::CreateByType(RenderTexture::GetTypeStatic(), RenderTexture::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
        // If creation fails, the script object is left without a native texture.
        if (texture == nullptr)
            return;
        texture->Reset();
        texture->MarkCreatedFromScript();
        // Bound before AwakeFromLoad, so whatever runs during the awake step already finds the
        // script object attached. Reset comes earlier still, so the awake step sees initialised
        // settings.
        Scripting::CreateAndBindScriptWrapper(object, texture);
        texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    }

    int32_t Bind_RenderTexture_get_width(ScriptingObjectPtr self) { return Self(self).GetDesc().width; }
    int32_t Bind_RenderTexture_get_height(ScriptingObjectPtr self) { return Self(self).GetDesc().height; }
    void Bind_RenderTexture_set_width(ScriptingObjectPtr self, int32_t width) { Self(self).SetWidth(width); }
    void Bind_RenderTexture_set_height(ScriptingObjectPtr self, int32_t height) { Self(self).SetHeight(height); }
    // The value is a bit count, not a format, and has to be mapped before it reaches the setter.
    void Bind_RenderTexture_set_depth(ScriptingObjectPtr self, int32_t bits) { Self(self).SetDepthFormat(DepthFormatOfBits(bits)); }
    void Bind_RenderTexture_set_graphicsFormat(ScriptingObjectPtr self, int32_t format) { Self(self).SetColorFormat(format); }
    void Bind_RenderTexture_SetSRGBReadWrite(ScriptingObjectPtr self, ScriptingBool on) { Self(self).SetSRGBReadWrite(Marshalling::BoolArgument(on)); }

    void Bind_RenderTexture_SetRenderTextureDescriptor_Injected(ScriptingObjectPtr self, const RenderTextureDesc* descriptor)
    {
        RenderTexture& texture = Self(self);
        texture.SetRenderTextureDesc(ReadInjectedArgument<RenderTextureDesc>(descriptor));
        // Also when the descriptor was refused (after creation).
        texture.MarkCreatedFromScript();
    }

    // The descriptor is written into storage that the caller provides; nothing is returned.
    void Bind_RenderTexture_GetDescriptor_Injected(ScriptingObjectPtr self, RenderTextureDesc* result) { CopyInjectedResult(Self(self).GetDesc(), result); }

    // An ampersand in a signature marks a struct passed by reference, which arrives as a pointer
    // in the bound function. The graphics format is an enum to scripts and arrives as a plain
    // int32_t.
    const InternalCallBinding kRenderTextureBindings[] = {
        {"TrelmEngine.RenderTexture::Internal_Create(TrelmEngine.RenderTexture)", BindingFunction(&Bind_RenderTexture_Internal_Create)},
        {"TrelmEngine.RenderTexture::get_width()", BindingFunction(&Bind_RenderTexture_get_width)},
        {"TrelmEngine.RenderTexture::set_width(System.Int32)", BindingFunction(&Bind_RenderTexture_set_width)},
        {"TrelmEngine.RenderTexture::get_height()", BindingFunction(&Bind_RenderTexture_get_height)},
        {"TrelmEngine.RenderTexture::set_height(System.Int32)", BindingFunction(&Bind_RenderTexture_set_height)},
        {"TrelmEngine.RenderTexture::set_depth(System.Int32)", BindingFunction(&Bind_RenderTexture_set_depth)},
        {"TrelmEngine.RenderTexture::set_graphicsFormat(TrelmEngine.Experimental.Rendering.GraphicsFormat)", BindingFunction(&Bind_RenderTexture_set_graphicsFormat)},
        {"TrelmEngine.RenderTexture::SetSRGBReadWrite(System.Boolean)", BindingFunction(&Bind_RenderTexture_SetSRGBReadWrite)},
        {"TrelmEngine.RenderTexture::SetRenderTextureDescriptor_Injected(TrelmEngine.RenderTextureDescriptor&)",
         BindingFunction(&Bind_RenderTexture_SetRenderTextureDescriptor_Injected)},
        {"TrelmEngine.RenderTexture::GetDescriptor_Injected(TrelmEngine.RenderTextureDescriptor&)", BindingFunction(&Bind_RenderTexture_GetDescriptor_Injected)},
    };

    // The row count comes from the array's size, so it follows when rows are added.
    const InternalCallBindingTable kRenderTextureTable = {"Runtime/Export/Graphics/RenderTextureExport", kRenderTextureBindings,
                                                          sizeof(kRenderTextureBindings) / sizeof(kRenderTextureBindings[0])};
}

const InternalCallBindingTable& GetRenderTextureBindings()
{
    return RenderTextureCalls::kRenderTextureTable;
}
