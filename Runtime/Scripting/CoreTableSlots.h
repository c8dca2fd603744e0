#pragma once
// The entries of the core scripting-class table that the bridge itself reads. The table is
// built from generated code when the script assemblies are loaded; until then every slot is
// null and the steps that need one are switched off (no handler call, no text extraction).
// Main thread; set when the table is built and cleared when it is released.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

struct CoreTableSlots
{
    ScriptingClassPtr objectClass = nullptr;                          // TrelmEngine.Object
    ScriptingMethodPtr callOverridenDebugHandler = nullptr;           // Debug.CallOverridenDebugHandler(Exception, Object) -> bool
    ScriptingMethodPtr extractStringFromExceptionInternal = nullptr;  // StackTraceUtility (Object, out string, out string)
    ScriptingMethodPtr postprocessStacktrace = nullptr;               // StackTraceUtility (string, bool) -> string
    ScriptingMethodPtr extractStackTrace = nullptr;                   // StackTraceUtility () -> string
};

const CoreTableSlots& GetCoreTableSlots();
void SetCoreTableSlots(const CoreTableSlots& slots);
