/*
 * Implements script calls that write and sample a texture's CPU pixels, read the render target
 * back into them and upload them. A call turns the script object into the native texture first,
 * which is where a null or destroyed one raises, then converts its script arguments to native
 * values and hands over to the pixel access or the texture itself. No state is kept between calls.
 * The table at the end pairs script signatures with these functions, and the accessor gives it to
 * the registration code.
 */
#include "Player/Export/Graphics/Texture2DPixelsExport.h"

#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/ArrayArguments.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture2DPixelAccess.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <climits>
#include <cmath>

using Marshalling::BoolArgument;
using Marshalling::CopyInjectedResult;
using Marshalling::ReadInjectedArgument;
using Marshalling::ScriptingBool;

namespace Texture2DPixelsCalls
{
    Texture2D& Self(ScriptingObjectPtr self) { return *ScriptingObjectOfType<Texture2D>(self).GetPtr(); }

    // A script rectangle's coordinate as the int the read-back takes: truncated, saturated to
    // the int range, NaN as 0 (a plain conversion of such floats is undefined).
    int TruncateToInt(float value)
    {
        // Widening to double matters for the upper bound: INT_MAX is exact as a double but rounds
        // up to 2147483648 as a float. So 3.9 gives 3, -0.5 gives 0 and -1e30 gives INT_MIN.
        const double truncated = std::trunc(double(value));
        // NaN is the one value that differs from itself, and it has to be caught here because both
        // range tests below are false for it.
        if (!(truncated == truncated))
            return 0;
        if (truncated <= double(INT_MIN))
            return INT_MIN;
        if (truncated >= double(INT_MAX))
            return INT_MAX;
        return int(truncated);
    }

    void Bind_Texture2D_SetPixelImpl_Injected(ScriptingObjectPtr self, int32_t image, int32_t x, int32_t y, const ColorRGBAf* color)
    {
        Texture2D& texture = Self(self);
        SetPixel(texture, image, x, y, ReadInjectedArgument<ColorRGBAf>(color));
    }

    void Bind_Texture2D_GetPixelBilinearImpl_Injected(ScriptingObjectPtr self, int32_t image, float u, float v, ColorRGBAf* result)
    {
        CopyInjectedResult(GetPixelBilinear(Self(self), image, u, v), result);
    }

    void Bind_Texture2D_SetPixelsImpl(ScriptingObjectPtr self, int32_t x, int32_t y, int32_t width, int32_t height, ScriptingArrayPtr colors,
        int32_t mip, int32_t image)
    {
        Texture2D& texture = Self(self);
        dynamic_array<ColorRGBAf> borrowed(kMemTempAlloc);
        Marshalling::BorrowBlittableArray(colors, borrowed);
        // The element count is saturated, since a plain cast of 2147483648 elements would turn
        // into a negative int.
        const int count = borrowed.size() > size_t(INT_MAX) ? INT_MAX : int(borrowed.size());
        SetPixels(texture, x, y, width, height, count, borrowed.data(), mip, image);
    }

    void Bind_Texture2D_ReadPixelsImpl_Injected(ScriptingObjectPtr self, const Rectf* source, int32_t destinationX, int32_t destinationY,
        ScriptingBool recalculateMipMaps)
    {
        Texture2D& texture = Self(self);
        const Rectf rect = ReadInjectedArgument<Rectf>(source);
        // The device's vertical-flip state in the low byte, the mip rebuild in the second.
        const uint32_t flip = GetGfxDevice().GetBuiltinState().invertProjection ? 1u : 0u;
        // A script boolean arrives as a byte, and a nonzero one such as 2 counts as true. The bit
        // lies clear of the flip, so both together give 257.
        const uint32_t rebuild = BoolArgument(recalculateMipMaps) ? 1u << 8 : 0u;
        // Position and size are truncated separately, not the far edges: x 1.9 with width 2.7
        // reads 2 columns from column 1.
        ReadPixels(texture, 0, TruncateToInt(rect.x), TruncateToInt(rect.y), TruncateToInt(rect.width), TruncateToInt(rect.height), destinationX,
            destinationY, rebuild | flip);
    }

    void Bind_Texture2D_ApplyImpl(ScriptingObjectPtr self, ScriptingBool updateMipmaps, ScriptingBool makeNoLongerReadable)
    {
        Self(self).Apply(BoolArgument(updateMipmaps), BoolArgument(makeNoLongerReadable));
    }

    // The text is the key a call is resolved by, so it must match the script declaration exactly.
    // The compiler can't compare it with the C++ parameters; change both together.
    const InternalCallBinding kTexture2DPixelsBindings[] = {
        {"TrelmEngine.Texture2D::SetPixelImpl_Injected(System.Int32,System.Int32,System.Int32,TrelmEngine.Color&)",
         BindingFunction(&Bind_Texture2D_SetPixelImpl_Injected)},
        {"TrelmEngine.Texture2D::GetPixelBilinearImpl_Injected(System.Int32,System.Single,System.Single,TrelmEngine.Color&)",
         BindingFunction(&Bind_Texture2D_GetPixelBilinearImpl_Injected)},
        {"TrelmEngine.Texture2D::SetPixelsImpl(System.Int32,System.Int32,System.Int32,System.Int32,TrelmEngine.Color[],System.Int32,System.Int32)",
         BindingFunction(&Bind_Texture2D_SetPixelsImpl)},
        {"TrelmEngine.Texture2D::ReadPixelsImpl_Injected(TrelmEngine.Rect&,System.Int32,System.Int32,System.Boolean)",
         BindingFunction(&Bind_Texture2D_ReadPixelsImpl_Injected)},
        {"TrelmEngine.Texture2D::ApplyImpl(System.Boolean,System.Boolean)", BindingFunction(&Bind_Texture2D_ApplyImpl)},
    };

    // The count comes from the array itself, so a new entry needs no other edit.
    const InternalCallBindingTable kTexture2DPixelsTable = {"Runtime/Export/Graphics/Texture2DPixelsExport", kTexture2DPixelsBindings,
        sizeof(kTexture2DPixelsBindings) / sizeof(kTexture2DPixelsBindings[0])};
}

const InternalCallBindingTable& GetTexture2DPixelsBindings()
{
    return Texture2DPixelsCalls::kTexture2DPixelsTable;
}
