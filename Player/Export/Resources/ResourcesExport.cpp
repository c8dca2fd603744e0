/*
 * Turns script calls on Resources and TextAsset into native ones and lists them in one binding
 * table. Each function converts its managed arguments, leaves the work to the resource operations,
 * the scripting services or the text asset, and returns a managed result. Null type arguments of
 * the load calls are refused here, before the path is converted. Functions and table share no
 * changing state.
 */
#include "Player/Export/Resources/ResourcesExport.h"

#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Resources/ResourcesOperations.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/TextAsset.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Player/Export/Marshalling/StringArgument.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Player/Export/Scripting/ScriptingObjectServices.h"
#include "Runtime/Scripting/ScriptingWrapperNativePtr.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

namespace
{
    [[noreturn]] void RaiseResourcesArgumentNull(const char* parameterName)
    {
        Scripting::RaiseManagedException(Scripting::CreateArgumentNullException(parameterName));
    }
}

ScriptingArrayPtr Bind_Resources_FindObjectsOfTypeAll(ScriptingObjectPtr type)
{
    return Scripting::FindAllObjectsOfType(Scripting::GetClassFromTypeObject(type), 2);
}

ScriptingObjectPtr Bind_Resources_Load(ScriptingStringPtr path, ScriptingObjectPtr systemTypeInstance)
{
    if (systemTypeInstance == nullptr)
        RaiseResourcesArgumentNull("systemTypeInstance");
    // ResourcesLoad reports an error through this variable and does not raise it itself.
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = nullptr;
    {
        // The inner braces end the life of pathArgument before RaiseIfSet runs, so the converted
        // string is already released when an exception leaves the function.
        Marshalling::StringArgument pathArgument(path);
        result = ResourcesLoad(pathArgument.ToCoreString(), systemTypeInstance, &exception);
    }
    Marshalling::RaiseIfSet(exception);
    return result;
}

ScriptingObjectPtr Bind_Resources_GetBuiltinResource(ScriptingObjectPtr type, ScriptingStringPtr path)
{
    if (type == nullptr)
        RaiseResourcesArgumentNull("type");
    // An empty path raises ArgumentException "Invalid path" inside.
    const core::string name = Marshalling::StringArgument(path).ToCoreString();
    return GetBuiltinResource(Scripting::GetClassFromTypeObject(type), name);
}

void Bind_Resources_UnloadAsset(ScriptingObjectPtr assetToUnload)
{
    // A null wrapper, or one whose asset was already unloaded, gives a null native pointer, and
    // the call then does nothing.
    Scripting::UnloadAssetFromScripting(Scripting::GetNativePtrFromScriptWrapper(assetToUnload));
}

ScriptingStringPtr Bind_TextAsset_get_text(ScriptingObjectPtr self)
{
    // The bytes are decoded within their stored length: invalid or cut UTF-8 sequences become
    // U+FFFD and zero bytes stay in the string.
    return Marshalling::StringResult(ScriptingObjectOfType<TextAsset>(self).GetPtr()->GetScriptText());
}

ScriptingArrayPtr Bind_TextAsset_get_bytes(ScriptingObjectPtr self)
{
    // A null or destroyed self raises NullReferenceException on the way to the native asset.
    return ScriptingObjectOfType<TextAsset>(self).GetPtr()->GetBytesAsManagedArray();
}

namespace
{
    // Each signature spells out the script-side parameter types, which must agree in number and
    // order with the bound function's parameters.
    const InternalCallBinding kResourcesBindings[] = {
        {"TrelmEngine.Resources::FindObjectsOfTypeAll(System.Type)", BindingFunction(&Bind_Resources_FindObjectsOfTypeAll)},
        {"TrelmEngine.Resources::Load(System.String,System.Type)", BindingFunction(&Bind_Resources_Load)},
        {"TrelmEngine.Resources::GetBuiltinResource(System.Type,System.String)", BindingFunction(&Bind_Resources_GetBuiltinResource)},
        {"TrelmEngine.Resources::UnloadAsset(TrelmEngine.Object)", BindingFunction(&Bind_Resources_UnloadAsset)},
        {"TrelmEngine.TextAsset::get_text()", BindingFunction(&Bind_TextAsset_get_text)},
        {"TrelmEngine.TextAsset::get_bytes()", BindingFunction(&Bind_TextAsset_get_bytes)},
    };
    // The count is computed from the array, so a new row needs no second edit.
    const InternalCallBindingTable kResourcesTable = {"Runtime/Export/Resources/ResourcesExport", kResourcesBindings,
                                                      sizeof(kResourcesBindings) / sizeof(kResourcesBindings[0])};
}

const InternalCallBindingTable& GetResourcesBindings()
{
    return kResourcesTable;
}
