#pragma once
// ScriptingThreadScope: lets an engine thread call scripts. It opens a managed temporary-memory
// scope and attaches the thread to the script runtime's domain unless it is the main thread or
// attached already. Ending the scope ends the memory scope only: the thread stays attached.

#include "Runtime/ScriptingBackend/ManagedTempMemScope.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

class ScriptingThreadScope
{
public:
    explicit ScriptingThreadScope(ScriptingDomainPtr domain);
    ScriptingThreadScope(const ScriptingThreadScope&) = delete;
    ScriptingThreadScope& operator=(const ScriptingThreadScope&) = delete;

    // Whether this scope attached the thread.
    bool DidAttach() const { return m_Attached; }

private:
    ManagedTempMemScope m_TempMemScope;
    bool m_Attached = false;
};
