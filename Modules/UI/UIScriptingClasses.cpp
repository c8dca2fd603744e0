#include "Modules/UI/UIScriptingClasses.h"

#include "Runtime/Scripting/ScriptingClassTable.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
    typedef ScriptingClassTableEntry E;
    const E kEntries[UIScriptingClasses::kEntryCount] = {
        { E::kMethod, true, "TrelmEngine", "Canvas", "SendWillRenderCanvases" },
    };

    void BuildTable();
    void FreeTable();

    ScriptingClassTable s_Table("TrelmEngine.UIModule.dll", "artifacts/iOS/codegenerator/UIScriptingClasses", kEntries, UIScriptingClasses::kEntryCount, &BuildTable,
                                &FreeTable);

    void BuildTable() { s_Table.Build(); }
    void FreeTable() { s_Table.Free(); }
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
