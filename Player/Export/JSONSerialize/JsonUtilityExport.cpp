/*
 * Gives script code two JSON conversions, one from an object to text and one from text to an
 * object. The entry points turn script arguments into engine values, leave the work to JSONUtility
 * and raise its errors as managed exceptions. Both are local to the file and are reached through
 * the table returned at the end.
 */
#include "Player/Export/JSONSerialize/JsonUtilityExport.h"

#include "Modules/JSONSerialize/Public/JSONUtility.h"
#include "Runtime/Core/Containers/String.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/StringArgument.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

using Marshalling::ScriptingBool;

namespace
{
    ScriptingStringPtr Bind_JsonUtility_ToJsonInternal(ScriptingObjectPtr object, ScriptingBool prettyPrint)
    {
        // Raised before the conversion starts; "obj" is the argument name that the script sees.
        if (object == nullptr)
            Scripting::RaiseManagedException(Scripting::CreateArgumentNullException("obj"));
        return Marshalling::StringResult(JSONUtility::ObjectToJSON(object, prettyPrint != 0));
    }

    ScriptingObjectPtr Bind_JsonUtility_FromJsonInternal(ScriptingStringPtr json, ScriptingObjectPtr objectToOverwrite, ScriptingObjectPtr type)
    {
        Marshalling::StringArgument argument(json);
        const core::string& text = argument.ToCoreString();
        // A null type is passed on as a null class, without asking for its class first.
        ScriptingClassPtr klass = type != nullptr ? Scripting::GetClassFromTypeObject(type) : nullptr;
        ScriptingExceptionPtr exception = nullptr;
        ScriptingObjectPtr result = JSONUtility::FromJSON(text, objectToOverwrite, klass, &exception);
        // The reader hands its error back through the pointer, so it has to be raised here before
        // the result is used.
        if (exception != nullptr)
            Scripting::RaiseManagedException(exception);
        return result;
    }

    const InternalCallBinding kJsonUtilityBindings[] = {
        {"TrelmEngine.JsonUtility::ToJsonInternal(System.Object,System.Boolean)", BindingFunction(&Bind_JsonUtility_ToJsonInternal)},
        {"TrelmEngine.JsonUtility::FromJsonInternal(System.String,System.Object,System.Type)", BindingFunction(&Bind_JsonUtility_FromJsonInternal)},
    };

    // The count is computed from the array, so a new row needs no other change here.
    const InternalCallBindingTable kJsonUtilityBindingTable = {
        "Runtime/Export/JSONSerialize/JsonUtilityExport", kJsonUtilityBindings, sizeof(kJsonUtilityBindings) / sizeof(kJsonUtilityBindings[0])};
}

const InternalCallBindingTable& GetJsonUtilityBindings()
{
    return kJsonUtilityBindingTable;
}
