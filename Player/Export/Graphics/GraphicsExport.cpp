/*
 * Carries script drawing calls to the native GUI texture and blit code. For DrawTexture, the
 * script's record is converted to a native one, drawn, and copied back, so the two struct layouts
 * and the two conversion functions must stay in step. Blit takes its objects as separate wrappers
 * and resolves them directly. Both routes pass objects through ObjectOfType, which treats a wrong
 * type like a missing object. GetGraphicsBindings publishes the functions by their managed
 * signatures.
 */
#include "Player/Export/Graphics/GraphicsExport.h"

#include "Runtime/Rendering/Cameras/GUITexture.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ValueWithReferences.h"
#include "Runtime/Rendering/Cameras/ImageFilters.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrapperNativePtr.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <cstddef>

// Named, not anonymous: files compiled together must not meet each other's helpers.
namespace GraphicsCalls
{
    // TrelmEngine.Internal_DrawTextureArguments as script code lays it out.
    struct ManagedDrawTextureArguments
    {
        // The field order and sizes here are fixed by the script side, because ToNative and
        // ToManaged cast the raw address to this struct. A field added or moved on one side only
        // would shift everything after it.
        Rectf screenRect;
        Rectf sourceRect;
        int32_t leftBorder, rightBorder, topBorder, bottomBorder;
        ColorRGBAf color;
        Vector4f borderWidths;
        Vector4f cornerRadiuses;
        int32_t pass;
        int32_t smoothCorners;
        ScriptingObjectPtr texture;
        ScriptingObjectPtr mat;
    };
    // Two 16-byte rects and four 4-byte borders put color at 48. The colour and two vectors add 48
    // more, so pass is at 96. Two integers bring texture to 104, and two 8-byte references end the
    // record at 120.
    static_assert(offsetof(ManagedDrawTextureArguments, color) == 48 && offsetof(ManagedDrawTextureArguments, pass) == 96 &&
                      offsetof(ManagedDrawTextureArguments, texture) == 104 && sizeof(ManagedDrawTextureArguments) == 120,
                  "the script record's layout");

    // The same fields with the native objects (null for null or destroyed ones).
    struct DrawTextureArguments
    {
        Rectf screenRect;
        Rectf sourceRect;
        GUITextureBorders borders;
        ColorRGBAf color;
        Vector4f borderWidths;
        Vector4f cornerRadiuses;
        int32_t pass;
        int32_t smoothCorners;
        Texture* texture;
        Material* material;
    };

    // Null, or an object that is not a T or derived from it, gives null, so callers need only one
    // check before using the result.
    template<class T>
    T* ObjectOfType(::Object* object)
    {
        return object != nullptr && object->IsDerivedFrom(T::GetTypeStatic()) ? static_cast<T*>(object) : nullptr;
    }

    // Takes an untyped address because ValueWithReferences receives it as a callback. Plain values
    // are copied as they are; only the two object references need resolving.
    void ToNative(const void* managed, DrawTextureArguments& native)
    {
        const ManagedDrawTextureArguments& from = *static_cast<const ManagedDrawTextureArguments*>(managed);
        native.screenRect = from.screenRect;
        native.sourceRect = from.sourceRect;
        // The order is left, right, top, bottom, and ToManaged unpacks the same members one by
        // one.
        native.borders = GUITextureBorders{from.leftBorder, from.rightBorder, from.topBorder, from.bottomBorder};
        native.color = from.color;
        native.borderWidths = from.borderWidths;
        native.cornerRadiuses = from.cornerRadiuses;
        native.pass = from.pass;
        native.smoothCorners = from.smoothCorners;
        native.texture = ObjectOfType<Texture>(Marshalling::ReadObjectField(&from.texture));
        native.material = ObjectOfType<Material>(Marshalling::ReadObjectField(&from.mat));
    }

    // Copies every field back, not just the references. An object that ToNative resolved to null
    // is therefore written back as null, and the script's record no longer refers to it.
    void ToManaged(const DrawTextureArguments& native, void* managed)
    {
        ManagedDrawTextureArguments& to = *static_cast<ManagedDrawTextureArguments*>(managed);
        to.screenRect = native.screenRect;
        to.sourceRect = native.sourceRect;
        to.leftBorder = native.borders.left;
        to.rightBorder = native.borders.right;
        to.topBorder = native.borders.top;
        to.bottomBorder = native.borders.bottom;
        to.color = native.color;
        to.borderWidths = native.borderWidths;
        to.cornerRadiuses = native.cornerRadiuses;
        to.pass = native.pass;
        to.smoothCorners = native.smoothCorners;
        Marshalling::WriteObjectField(&to.texture, native.texture);
        Marshalling::WriteObjectField(&to.mat, native.material);
    }

    // GraphicsScripting::DrawTexture: the record's quad in GUI points through the GUI matrices.
    void DrawTexture(const DrawTextureArguments& arguments)
    {
        // The drawing call takes the colour as four bytes in red, green, blue, alpha order, so the
        // float colour is converted first.
        const ColorRGBA32 color = ToColorRGBA32(arguments.color);
        const uint8_t bytes[4] = {color.r, color.g, color.b, color.a};
        GUITextureShape shape;
        for (int i = 0; i < 4; ++i)
        {
            // Component i of each vector goes to element i of the shape, so x, y, z and w keep
            // their order.
            shape.borderWidths[i] = arguments.borderWidths.GetPtr()[i];
            shape.cornerRadii[i] = arguments.cornerRadiuses.GetPtr()[i];
        }
        DrawGUITexture(arguments.screenRect, arguments.texture, arguments.sourceRect, arguments.borders, bytes, shape, arguments.material, arguments.pass);
    }

    void Bind_Graphics_Internal_DrawTexture(void* arguments)
    {
        // The wrapper object has to live across the draw: it supplies the native record through
        // ToNative and returns it to the script's memory through ToManaged.
        Marshalling::ValueWithReferences<DrawTextureArguments> record(arguments, &ToNative, &ToManaged);
        DrawTexture(record.Get());
    }

    // The most instances one instanced mesh draw takes.
    int32_t Bind_Graphics_Internal_GetMaxDrawMeshInstanceCount() { return 1023; }

    // Graphics.Blit with a material: the destination (null: the screen) made active when setRT.
    void Bind_Graphics_Internal_BlitMaterial5(ScriptingObjectPtr source, ScriptingObjectPtr destination, ScriptingObjectPtr material, int32_t pass,
                                              Marshalling::ScriptingBool setRT)
    {
        Material* mat = ObjectOfType<Material>(Scripting::GetNativePtrFromScriptWrapper(material));
        // Checked before the source and destination are resolved, and needed because the material
        // is dereferenced below. A destroyed material or an object of another type raises the same
        // error as null.
        if (mat == nullptr)
            Scripting::RaiseManagedException(Scripting::CreateArgumentNullException("mat"));
        Texture* from = ObjectOfType<Texture>(Scripting::GetNativePtrFromScriptWrapper(source));
        RenderTexture* into = ObjectOfType<RenderTexture>(Scripting::GetNativePtrFromScriptWrapper(destination));
        // With setRT false the flags are 0, and the blit is not asked to change the active target.
        const uint32_t flags = Marshalling::BoolArgument(setRT) ? uint32_t(kBlitSetActiveTarget) : 0u;
        ImageFilterFunctions::BlitWithMaterial(GetDefaultPassContext(), from, into, 0, *mat, pass, flags, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    }

    // Parameters marked & in a signature arrive as addresses, object parameters as script
    // references, and the Boolean as ScriptingBool. A function's parameter list must follow its
    // string.
    const InternalCallBinding kGraphicsBindings[] = {
        {"TrelmEngine.Graphics::Internal_DrawTexture(TrelmEngine.Internal_DrawTextureArguments&)", BindingFunction(&Bind_Graphics_Internal_DrawTexture)},
        {"TrelmEngine.Graphics::Internal_GetMaxDrawMeshInstanceCount()", BindingFunction(&Bind_Graphics_Internal_GetMaxDrawMeshInstanceCount)},
        {"TrelmEngine.Graphics::Internal_BlitMaterial5(TrelmEngine.Texture,TrelmEngine.RenderTexture,TrelmEngine.Material,System.Int32,System.Boolean)",
         BindingFunction(&Bind_Graphics_Internal_BlitMaterial5)},
    };

    // The count is computed from the array, so a new entry is included without another edit.
    const InternalCallBindingTable kGraphicsTable = {"Runtime/Export/Graphics/GraphicsExport", kGraphicsBindings,
                                                     sizeof(kGraphicsBindings) / sizeof(kGraphicsBindings[0])};
}

const InternalCallBindingTable& GetGraphicsBindings()
{
    return GraphicsCalls::kGraphicsTable;
}
