/*
 * Answers script code's questions about formats: which graphics format stands for a texture or
 * render-texture format, whether a format is sRGB, and whether a texture format is compressed.
 * Enums and booleans arrive as plain integers, and each function works out its answer without
 * keeping state of its own. The binding array pairs the functions with their managed signatures,
 * and the getter at the end hands out the table built over it.
 */
#include "Player/Export/Graphics/GraphicsFormatUtilityExport.h"

#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureInternal.h"

using Marshalling::ScriptingBool;

// Named, not anonymous: files compiled together must not meet each other's helpers.
namespace GraphicsFormatUtilityCalls
{
    // These two values stand for no fixed format; they are looked up in the device caps at the
    // time of the call.
    constexpr int32_t kRenderTextureFormatDefault = 7;
    constexpr int32_t kRenderTextureFormatDefaultHDR = 9;

    int32_t Bind_GraphicsFormatUtility_GetGraphicsFormat_Native_TextureFormat(int32_t format, ScriptingBool sRGB)
    {
        // The flag is passed on as given; unlike the render-texture call below, no colour space is
        // consulted here.
        return int32_t(GetGraphicsFormat(format, Marshalling::BoolArgument(sRGB)));
    }

    int32_t Bind_GraphicsFormatUtility_GetGraphicsFormat_Native_RenderTextureFormat(int32_t format, ScriptingBool sRGB)
    {
        // An sRGB request counts only in the linear colour space. In another space, format 7 with
        // sRGB true therefore ends as GetLinearFormat(caps.defaultFormat).
        const bool wantsSRGB = Marshalling::BoolArgument(sRGB) && GetActiveColorSpace() == ColorSpace::Linear;
        const GraphicsCaps& caps = GetGraphicsCaps();
        uint32_t graphicsFormat = 0;
        if (format == kRenderTextureFormatDefault)
            graphicsFormat = caps.defaultFormat;
        else if (format == kRenderTextureFormatDefaultHDR)
            graphicsFormat = caps.defaultHDRFormat;
        else
            return int32_t(GraphicsFormatForLegacyRenderTextureFormat(format, wantsSRGB));
        // Converted in both cases, so the result follows wantsSRGB whichever variant the caps
        // hold.
        return int32_t(wantsSRGB ? GetSRGBFormat(graphicsFormat) : GetLinearFormat(graphicsFormat));
    }

    // Unsigned: a negative number from script code reads entry 0 like every number past the table.
    ScriptingBool Bind_GraphicsFormatUtility_IsSRGBFormat(int32_t format) { return IsSRGBFormat(uint32_t(format)) ? 1 : 0; }

    ScriptingBool Bind_GraphicsFormatUtility_IsCompressedTextureFormat(int32_t format)
    {
        // Both ends of each range are included: 12 answers 1 and 13 answers 0. Numbers in the
        // gaps, above 71 or below zero also answer 0.
        const bool compressed = (format >= 10 && format <= 12) || (format >= 24 && format <= 34) || (format >= 41 && format <= 53) || (format >= 64 && format <= 71);
        return compressed ? 1 : 0;
    }

    // The strings spell the managed signatures with their enum types while the functions take
    // int32_t, so a changed parameter has to be changed in both places.
    const InternalCallBinding kGraphicsFormatUtilityBindings[] = {
        {"TrelmEngine.Experimental.Rendering.GraphicsFormatUtility::GetGraphicsFormat_Native_TextureFormat(TrelmEngine.TextureFormat,System.Boolean)",
         BindingFunction(&Bind_GraphicsFormatUtility_GetGraphicsFormat_Native_TextureFormat)},
        {"TrelmEngine.Experimental.Rendering.GraphicsFormatUtility::GetGraphicsFormat_Native_RenderTextureFormat(TrelmEngine.RenderTextureFormat,System.Boolean)",
         BindingFunction(&Bind_GraphicsFormatUtility_GetGraphicsFormat_Native_RenderTextureFormat)},
        {"TrelmEngine.Experimental.Rendering.GraphicsFormatUtility::IsSRGBFormat(TrelmEngine.Experimental.Rendering.GraphicsFormat)",
         BindingFunction(&Bind_GraphicsFormatUtility_IsSRGBFormat)},
        {"TrelmEngine.Experimental.Rendering.GraphicsFormatUtility::IsCompressedTextureFormat(TrelmEngine.TextureFormat)",
         BindingFunction(&Bind_GraphicsFormatUtility_IsCompressedTextureFormat)},
    };

    // The count is taken from the array, so a new entry needs no second edit.
    const InternalCallBindingTable kGraphicsFormatUtilityTable = {
                                                                  "Runtime/Export/Graphics/GraphicsFormatUtilityExport", kGraphicsFormatUtilityBindings,
                                                                  sizeof(kGraphicsFormatUtilityBindings) / sizeof(kGraphicsFormatUtilityBindings[0])};
}

const InternalCallBindingTable& GetGraphicsFormatUtilityBindings() { return GraphicsFormatUtilityCalls::kGraphicsFormatUtilityTable; }
