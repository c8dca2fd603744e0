/*
 * Answers script calls on textures: size, sampler and readability queries go straight to the
 * native object, while 2-D textures can also be created, asked for their format and copied out as
 * raw bytes. Creation builds and initialises a native texture first and ties it to the script's
 * object after that has succeeded. Raw bytes are copied into a new script array, so the script
 * never holds the texture's own memory. The table at the end pairs script signatures with the
 * functions.
 */
#include "Player/Export/Graphics/TextureExport.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/GeneratedTextures/GeneratedTextures.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <algorithm>
#include <climits>
#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Export/Graphics/TextureExport"

using Marshalling::CopyInjectedResult;
using Marshalling::ScriptingBool;

// Named, not anonymous: files compiled together must not meet each other's helpers.
namespace TextureCalls
{
    // Returns a reference, so a null or destroyed object has to raise inside GetPtr, before a
    // caller can use it.
    Texture& Self(ScriptingObjectPtr self) { return *ScriptingObjectOfType<Texture>(self).GetPtr(); }
    Texture2D& Self2D(ScriptingObjectPtr self) { return *ScriptingObjectOfType<Texture2D>(self).GetPtr(); }

    // --- Texture ----------------------------------------------------------------------------------

    int32_t Bind_Texture_GetDataWidth(ScriptingObjectPtr self) { return Self(self).GetDataWidth(); }
    int32_t Bind_Texture_GetDataHeight(ScriptingObjectPtr self) { return Self(self).GetDataHeight(); }
    ScriptingBool Bind_Texture_get_isReadable(ScriptingObjectPtr self) { return Self(self).IsReadable() ? 1 : 0; }
    // The U axis stands for all three here; the setter below writes U, V and W together, so the
    // two agree after a script has set the mode.
    int32_t Bind_Texture_get_wrapMode(ScriptingObjectPtr self) { return Self(self).GetSettings().m_WrapU; }
    void Bind_Texture_set_wrapMode(ScriptingObjectPtr self, int32_t mode) { Self(self).SetWrapModeUVW(mode); }
    void Bind_Texture_set_filterMode(ScriptingObjectPtr self, int32_t mode) { Self(self).SetFilterModeInternal(mode); }

    void Bind_Texture_get_texelSize_Injected(ScriptingObjectPtr self, Vector2f* result)
    {
        const Texture& texture = Self(self);
        CopyInjectedResult(Vector2f(texture.GetTexelSizeX(), texture.GetTexelSizeY()), result);
    }

    // --- Texture2D --------------------------------------------------------------------------------

    ScriptingBool Bind_Texture2D_Internal_CreateImpl(ScriptingObjectPtr object, int32_t width, int32_t height, int32_t graphicsFormat, int32_t flags, void* nativeTexture)
    {
        // At this point the native object exists but the script's object doesn't know it. Each
        // failure below returns 0 with the script's object still unbound.
        Texture2D* texture = static_cast<Texture2D*>(Object::CreateByType(Texture2D::GetTypeStatic(), Texture2D::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
        if (texture == nullptr)
            return 0;
        texture->Reset();
        // A negative graphics format reads as no format, as every number outside the table does.
        if (!texture->InitTextureFromGraphicsFormat(width, height, uint32_t(graphicsFormat), uint32_t(flags), 1, -1, nativeTexture))
        {
            // No wrapper refers to the texture yet, so nothing else would ever destroy it.
            Object::DestroyObject(texture);
            return 0;
        }
        // Stores 1 for an sRGB format and 0 for others. A negative number becomes a huge unsigned
        // one, which lies outside the table and isn't sRGB.
        texture->SetStoredColorSpace(IsSRGBFormat(uint32_t(graphicsFormat)) ? 1 : 0);
        // Binding waits until initialisation has succeeded, and the awake step runs last, when
        // size, colour space and wrapper are all in place.
        Scripting::CreateAndBindScriptWrapper(object, texture);
        texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return 1;
    }

    int32_t Bind_Texture2D_get_format(ScriptingObjectPtr self)
    {
        const Texture2D& texture = Self2D(self);
        const SharedTextureData* data = texture.GetSharedTextureData();
        // The store's format wins while there is a store; the texture's own is the fallback once
        // the pixel data has been released.
        const int32_t format = data != nullptr ? data->GetFormat() : texture.GetTextureFormat();
        // A format of -1 is reported to scripts as 5.
        return format == -1 ? 5 : format;
    }

    ScriptingBool Bind_Texture2D_get_isReadable(ScriptingObjectPtr self) { return Self2D(self).IsReadable() ? 1 : 0; }

    ScriptingObjectPtr Bind_Texture2D_get_whiteTexture()
    {
        // Null until the generated textures have been made, and again after they are cleared, so
        // scripts get null then.
        Texture2D* texture = GetWhiteTexture();
        return texture != nullptr ? Scripting::ScriptingWrapperFor(texture) : nullptr;
    }

    // Copies the images into a new byte array. A texture without data gives an empty array, not
    // null; null means that the array couldn't be made.
    ScriptingArrayPtr Bind_Texture2D_GetRawTextureData(ScriptingObjectPtr self)
    {
        const Texture2D& texture = Self2D(self);
        const SharedTextureData* data = texture.GetSharedTextureData();
        // The images alone, without the store's padding after them.
        const uint64_t imagesSize = uint64_t(std::max(texture.GetCompleteImageSize(), 0)) * uint64_t(std::max(texture.GetImageCount(), 0));
        // Takes the smaller of the store and the images, so the copy never reads past the store. A
        // 4 x 2 texture of 4-byte pixels gives 32.
        const size_t size = data != nullptr ? size_t(std::min<uint64_t>(data->GetDataSize(), imagesSize)) : 0;
        ScriptingManager* manager = GetMonoManagerPtr();
        ScriptingClassPtr byteClass = manager != nullptr ? manager->GetCommonClasses().byteClass : nullptr;
        // The script array's length is an int, so a larger size is refused before the cast below
        // could cut it short.
        if (byteClass == nullptr || size > size_t(INT_MAX))
            return nullptr;
        ScriptingArrayPtr array = Scripting::NewArray(byteClass, 1, int(size));
        if (array == nullptr)
            return nullptr;
        // Readability is looked at when there was nothing to copy. A readable texture without
        // bytes gives an empty array and no message.
        if (size != 0)
            memcpy(Scripting::GetArrayElementAddress(array, 0, 1), data->GetData(), size);
        else if (!texture.IsReadable())
            TRELM_ERROR_OBJECT(texture.GetInstanceID(), "Texture needs to be marked as Read/Write to be able to GetRawTextureData in player");
        return array;
    }

    // Each text must equal the script-side declaration, parameter types included, because calls
    // are looked up by it.
    const InternalCallBinding kTextureBindings[] = {
        {"TrelmEngine.Texture::GetDataWidth()", BindingFunction(&Bind_Texture_GetDataWidth)},
        {"TrelmEngine.Texture::GetDataHeight()", BindingFunction(&Bind_Texture_GetDataHeight)},
        {"TrelmEngine.Texture::get_isReadable()", BindingFunction(&Bind_Texture_get_isReadable)},
        {"TrelmEngine.Texture::get_wrapMode()", BindingFunction(&Bind_Texture_get_wrapMode)},
        {"TrelmEngine.Texture::set_wrapMode(TrelmEngine.TextureWrapMode)", BindingFunction(&Bind_Texture_set_wrapMode)},
        {"TrelmEngine.Texture::set_filterMode(TrelmEngine.FilterMode)", BindingFunction(&Bind_Texture_set_filterMode)},
        {"TrelmEngine.Texture::get_texelSize_Injected(TrelmEngine.Vector2&)", BindingFunction(&Bind_Texture_get_texelSize_Injected)},
        {"TrelmEngine.Texture2D::Internal_CreateImpl(TrelmEngine.Texture2D,System.Int32,System.Int32,TrelmEngine.Experimental.Rendering.GraphicsFormat,TrelmEngine.Experimental.Rendering.TextureCreationFlags,System.IntPtr)",
         BindingFunction(&Bind_Texture2D_Internal_CreateImpl)},
        {"TrelmEngine.Texture2D::get_format()", BindingFunction(&Bind_Texture2D_get_format)},
        {"TrelmEngine.Texture2D::get_isReadable()", BindingFunction(&Bind_Texture2D_get_isReadable)},
        {"TrelmEngine.Texture2D::get_whiteTexture()", BindingFunction(&Bind_Texture2D_get_whiteTexture)},
        {"TrelmEngine.Texture2D::GetRawTextureData()", BindingFunction(&Bind_Texture2D_GetRawTextureData)},
    };

    // The table carries the same source name as this file's log define, and its count follows the
    // array.
    const InternalCallBindingTable kTextureTable = {TRELM_LOG_SOURCE, kTextureBindings, sizeof(kTextureBindings) / sizeof(kTextureBindings[0])};
}

const InternalCallBindingTable& GetTextureBindings()
{
    return TextureCalls::kTextureTable;
}
