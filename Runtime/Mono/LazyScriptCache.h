#pragma once
// LazyScriptCache: script methods looked up by name (message sending by name, animation
// events) cached per (class, name), misses included, so a repeated lookup is one probe. The
// whole cache is dropped whenever the scripts are loaded again. Main thread; no lock.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

namespace LazyScriptCache
{
    // Engine start-up / shut-down: the empty cache and its clearing with the loaded scripts.
    void Initialize();
    void Cleanup();
    // The first method of that name, any parameter count, in the class or its bases; null when
    // none. Uncached before Initialize.
    ScriptingMethodPtr FindMethod(ScriptingClassPtr klass, const char* name);
    void Clear();
}
