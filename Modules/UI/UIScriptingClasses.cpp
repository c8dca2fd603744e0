/*
 * Keeps a table of script methods looked up by class and method name, and calls
 * Canvas.SendWillRenderCanvases through it. Callers reach the table through GetMethod or
 * GetUIScriptingClasses, both of which call Get first so that it is built on first use.
 */
#include "Modules/UI/UIScriptingClasses.h"

#include "Runtime/Scripting/ScriptingClassTable.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
    typedef ScriptingClassTableEntry E;
    // An Entry value is the index into this array, so the rows must stay in the order of the enum.
    const E kEntries[UIScriptingClasses::kEntryCount] = {
        { E::kMethod, true, "TrelmEngine", "Canvas", "SendWillRenderCanvases" },
    };

    ScriptingClassTable s_Table("TrelmEngine.UIModule.dll", "artifacts/iOS/codegenerator/UIScriptingClasses", kEntries, UIScriptingClasses::kEntryCount, &InitUIScriptingClasses,
                                &CleanupUIScriptingClasses);
}

namespace UIScriptingClasses
{
    ScriptingMethodPtr GetMethod(Entry entry)
    {
        return s_Table.Get() != nullptr ? s_Table.GetMethod(entry) : nullptr;
    }

    bool SendWillRenderCanvases()
    {
        ScriptingMethodPtr method = GetMethod(kCanvasSendWillRenderCanvases);
        if (method == nullptr)
            return false;
        ScriptingInvocation invocation(method);
        // An exception thrown by a script callback is logged, and the call still counts as made,
        // so true is returned.
        invocation.logException = true;
        invocation.Invoke();
        return true;
    }
}

ScriptingClassTable& GetUIScriptingClasses()
{
    s_Table.Get();
    return s_Table;
}

void InitUIScriptingClasses()
{
    s_Table.Build();
}

void CleanupUIScriptingClasses()
{
    s_Table.Free();
}
