#pragma once
// The script methods the canvas module calls by name, from "TrelmEngine.UIModule.dll"
// (namespace "TrelmEngine"), looked up once per script-runtime start. Without the module's
// script image the call does nothing. Main thread.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

namespace UIScriptingClasses
{
    enum Entry
    {
        kCanvasSendWillRenderCanvases,
        kEntryCount
    };
    ScriptingMethodPtr GetMethod(Entry entry);

    // Canvas.SendWillRenderCanvases(), its exception logged. False when the method is absent.
    bool SendWillRenderCanvases();
}

class ScriptingClassTable;
// The table itself (built on first use on the main thread once scripting runs).
ScriptingClassTable& GetUIScriptingClasses();
void InitUIScriptingClasses();
void CleanupUIScriptingClasses();
