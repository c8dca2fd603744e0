#pragma once
// The web request module's script classes and methods, from
// "TrelmEngine.TrelmWebRequestModule.dll", looked up once per script-runtime start. All are
// optional: a build without the module's script image sends requests from native code only.
// No script class streams a body (every body stays in its native buffer). Main thread.
#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

namespace TrelmWebRequestScriptingClasses
{
    enum Entry
    {
        kTrelmWebRequestAsyncOperation,
        kRedirectTo,
        kValidateCertificateNative,
        kEntryCount
    };
    // Null while scripting has not started or the entry is missing.
    ScriptingClassPtr GetClass(Entry entry);
    ScriptingMethodPtr GetMethod(Entry entry);
}
