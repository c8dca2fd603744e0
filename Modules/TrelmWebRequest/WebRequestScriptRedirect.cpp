#include "Modules/TrelmWebRequest/WebRequestScriptRedirect.h"

#include "Modules/TrelmWebRequest/TrelmWebRequestScriptingClasses.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#define TRELM_LOG_SOURCE "./Modules/TrelmWebRequest/Public/TrelmWebRequest"

bool ResolveRedirectThroughScripts(const char* url, const char* location, core::string& resolved)
{
    ScriptingMethodPtr redirectTo = TrelmWebRequestScriptingClasses::GetMethod(TrelmWebRequestScriptingClasses::kRedirectTo);
    if (redirectTo == nullptr)
    {
        TRELM_ERROR("TrelmWebRequest redirect failed: the script API's WebRequestUtils.RedirectTo is not loaded");
        return false;
    }
    ScriptingInvocation invocation(redirectTo);
    invocation.AddString(url);
    invocation.AddString(location);
    invocation.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingStringPtr target = invocation.InvokeString(&exception);
    if (exception != nullptr)
    {
        Scripting::LogException(exception, 0, "TrelmWebRequest redirect failed: ", true);
        return false;
    }
    resolved = Scripting::StringToCoreString(target);
    return true;
}
