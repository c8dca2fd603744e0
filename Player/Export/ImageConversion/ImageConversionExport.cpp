#include "Player/Export/ImageConversion/ImageConversionExport.h"

#include "Modules/ImageConversion/ImageConversion.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/ArrayArguments.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrapperNativePtr.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Utilities/dynamic_array.h"

using Marshalling::BoolArgument;
using Marshalling::ScriptingBool;

namespace ImageConversionCalls
{
    // Null for a null or destroyed texture.
    Texture2D* LiveTexture(ScriptingObjectPtr reference)
    {
        return dynamic_cast<Texture2D*>(Scripting::GetNativePtrFromScriptWrapper(reference));
    }

    ScriptingArrayPtr Bind_ImageConversion_EncodeToJPG(ScriptingObjectPtr tex, int32_t quality)
    {
        Texture2D* texture = LiveTexture(tex);
        if (texture == nullptr)
            return nullptr;
        if (!texture->IsReadable())
            Scripting::RaiseArgumentException("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make the "
                                              "texture readable in the Texture Import Settings.",
                texture->GetName());
        ScriptingClassPtr byteClass = nullptr;
        ScriptingArrayPtr result = nullptr;
        {
            dynamic_array<uint8_t> encoded(kMemTempAlloc);
            if (!EncodeToJPG(*texture, encoded, quality))
                return nullptr;
            ScriptingManager* manager = GetMonoManagerPtr();
            byteClass = manager != nullptr ? manager->GetCommonClasses().byteClass : nullptr;
            if (byteClass != nullptr)
                result = Marshalling::BlittableArrayResult(byteClass, encoded.data(), 1, encoded.size());
        }
        if (byteClass == nullptr)
            Scripting::RaiseArgumentException("Cannot unmarshal. No scripting class type for element!");
        return result;
    }

    ScriptingBool Bind_ImageConversion_LoadImage(ScriptingObjectPtr tex, ScriptingArrayPtr data, ScriptingBool markNonReadable)
    {
        Texture2D* texture = LiveTexture(tex);
        if (texture == nullptr)
            Scripting::RaiseManagedException(Scripting::CreateArgumentNullException("tex"));
        const int format = texture->GetTextureFormat();
        const bool compressHint = format >= kTexFormatDXT1 && format <= kTexFormatDXT5;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        Marshalling::BorrowBlittableArray(data, bytes);
        const bool loaded = LoadImage(*texture, bytes.data(), bytes.size(), compressHint, BoolArgument(markNonReadable));
        // The placeholder of undecodable bytes is uploaded too: a drawn texture shows it.
        UploadLoadedImage(*texture);
        return loaded ? 1 : 0;
    }

    const InternalCallBinding kImageConversionBindings[] = {
        {"TrelmEngine.ImageConversion::EncodeToJPG(TrelmEngine.Texture2D,System.Int32)", BindingFunction(&Bind_ImageConversion_EncodeToJPG)},
        {"TrelmEngine.ImageConversion::LoadImage(TrelmEngine.Texture2D,System.Byte[],System.Boolean)", BindingFunction(&Bind_ImageConversion_LoadImage)},
    };

    const InternalCallBindingTable kImageConversionTable = {"Runtime/Export/ImageConversion/ImageConversionExport", kImageConversionBindings,
        sizeof(kImageConversionBindings) / sizeof(kImageConversionBindings[0])};
}

const InternalCallBindingTable& GetImageConversionBindings()
{
    return ImageConversionCalls::kImageConversionTable;
}
