/*
 * Constructs the memory scope in the initialiser list, so the early return on an attached thread
 * still leaves one open.
 */
#include "Runtime/ScriptingBackend/ScriptingThreadScope.h"

#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Threads/CurrentThread.h"

ScriptingThreadScope::ScriptingThreadScope(ScriptingDomainPtr domain) : m_TempMemScope(true)
{
    if (IsMainThread() || Scripting::IsCurrentThreadAttached())
        return;
    m_Attached = Scripting::AttachCurrentThread(domain) != nullptr;
}
