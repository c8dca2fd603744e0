/*
 * Turns script objects into JSON text and back by running JSONWrite or JSONRead over the fields of
 * the object's class. Reading goes through a heap-made reader that checks the text before a target
 * object is chosen or created, so bad text changes nothing. Failures travel as a non-empty error
 * string, which FromJSON turns into an ArgumentException at its end. The reader works inside the
 * caller's buffer, so that buffer must stay alive until DestroyJSONReader.
 */
#include "Modules/JSONSerialize/Public/JSONUtility.h"

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONUtilityMessages.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptObject.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

namespace
{
    // The copy-mode flag both directions pass; the JSON transfers do not test it.
    constexpr uint32_t kJSONUtilityOptions = 0x4000;
}

namespace JSONUtility
{
core::string ObjectToJSON(ScriptingObjectPtr object, bool pretty)
{
    core::string result(kMemTempAlloc);
    if (object == nullptr)
        return result;
    JSONWrite writer(kJSONUtilityOptions);
    WriteScriptObjectToJSON(writer, object, Scripting::GetObjectClass(object));
    writer.OutputToString(result, pretty);
    return result;
}

JSONRead* CreateJSONReader(char* text, core::string& error, uint32_t options)
{
    JSONRead* reader = TRELM_NEW(JSONRead, kMemTempAlloc)(text, options | kJSONUtilityOptions, kMemTempAlloc, true);
    if (reader->HasParseError())
    {
        const int code = reader->GetParseErrorCode();
        // Codes outside 1 to 17 get the fixed text: a code of 18 would give "JSON parse error:
        // Unknown error."
        const char* message = code >= 1 && code <= JSONUtilityMessages::kLastKnownParseErrorCode ? reader->GetParseErrorMessage()
                                                                                                   : JSONUtilityMessages::kUnknownParseError;
        error = JSONUtilityMessages::kParseErrorPrefix;
        error += message;
        // The caller gets null and so cannot free the reader; it has to go here, after its message
        // has been copied into error.
        DestroyJSONReader(reader);
        return nullptr;
    }
    // Valid JSON such as 5 or [1,2] gets this far and is refused, since fields can only be looked
    // up in an object.
    if (!reader->IsRootObject())
    {
        error = JSONUtilityMessages::kNotAnObject;
        DestroyJSONReader(reader);
        return nullptr;
    }
    return reader;
}

void DestroyJSONReader(JSONRead* reader)
{
    // The label must match the one CreateJSONReader allocates with.
    if (reader != nullptr)
        TRELM_DELETE(reader, kMemTempAlloc);
}

ScriptingObjectPtr FromJSON(const core::string& text, ScriptingObjectPtr objectToOverwrite, ScriptingClassPtr klass,
                            ScriptingExceptionPtr* exception)
{
    // Parsing in place writes into its buffer, so it runs on a copy and the caller's text stays
    // intact. Declared before the reader, the copy outlives it.
    core::string copy(text.c_str(), text.size(), kMemTempAlloc);
    core::string error(kMemTempAlloc);
    ScriptingObjectPtr result = nullptr;
    if (JSONRead* reader = CreateJSONReader(copy.data(), error, 0))
    {
        ScriptingClassPtr readClass = objectToOverwrite != nullptr ? Scripting::GetObjectClass(objectToOverwrite) : klass;
        result = objectToOverwrite;
        if (result == nullptr && readClass != nullptr)
        {
            // A throwing constructor does not fail the conversion: the exception is logged, and
            // the object is still filled if one was returned.
            ScriptingExceptionPtr constructorException = nullptr;
            result = Scripting::InstantiateAndConstruct(readClass, &constructorException);
            if (constructorException != nullptr)
                Scripting::LogException(constructorException, 0, nullptr, true);
        }
        if (result != nullptr)
            ReadScriptObjectFromJSON(*reader, result, readClass);
        else
        {
            error = JSONUtilityMessages::kCannotCreatePrefix;
            error += readClass != nullptr ? Scripting::GetClassName(readClass) : "<none>";
            error += ".";
        }
        DestroyJSONReader(reader);
    }
    // An empty error is the only sign of success, so every failing path above must leave text in
    // it.
    if (error.empty())
        return result;
    // The message is passed as an argument to "%s" so that a percent sign in it is not taken as a
    // format.
    if (exception != nullptr)
        *exception = Scripting::CreateArgumentException("%s", error.c_str());
    return nullptr;
}
} // namespace JSONUtility
