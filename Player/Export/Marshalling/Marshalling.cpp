#include "Player/Export/Marshalling/Marshalling.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

namespace Marshalling
{
    void RaiseIfSet(ScriptingExceptionPtr exception)
    {
        if (exception != nullptr)
            Scripting::RaiseManagedException(exception);
    }

    ScriptingStringPtr StringResult(const core::string& text)
    {
        return Scripting::NewStringWithLength(text.c_str(), text.size());
    }

    ScriptingStringPtr StringResult(const char* text)
    {
        return text != nullptr ? Scripting::NewString(text) : nullptr;
    }

    ScriptingObjectPtr ObjectResult(::Object* object)
    {
        return Scripting::ScriptingWrapperFor(object);
    }
}
