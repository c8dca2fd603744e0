#include "Modules/IMGUI/IMGUIScriptingClasses.h"

#include "Runtime/Scripting/ScriptingClassTable.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

namespace IMGUIScriptingClassesInternal
{
    const char* const kNamespace = "TrelmEngine";
    typedef ScriptingClassTableEntry E;
    const E kEntries[IMGUIScriptingClasses::kEntryCount] = {
        { E::kMethod, false, kNamespace, "Event", "Internal_MakeMasterEventCurrent" },
        { E::kMethod, false, kNamespace, "GUI", "CallWindowDelegate" },
        { E::kMethod, false, kNamespace, "GUITargetAttribute", "GetGUITargetAttrValue" },
        { E::kMethod, false, kNamespace, "GUIUtility", "EndContainerGUIFromException" },
        { E::kMethod, false, kNamespace, "GUIUtility", "EndGUIFromException" },
        { E::kMethod, false, kNamespace, "GUIUtility", "ProcessEvent" },
        { E::kMethod, false, kNamespace, "GUIUtility", "BeginGUI" },
        { E::kMethod, false, kNamespace, "GUIUtility", "EndGUI" },
        { E::kMethod, false, kNamespace, "GUIUtility", "MarkGUIChanged" },
        { E::kMethod, false, kNamespace, "GUIUtility", "RemoveCapture" },
        { E::kMethod, false, kNamespace, "GUIUtility", "TakeCapture" },
        { E::kClass, false, kNamespace, "GUIContent", nullptr },
        { E::kClass, false, kNamespace, "GUISkin", nullptr },
        { E::kClass, false, kNamespace, "GUIStyle", nullptr },
    };

    void BuildTable();
    void FreeTable();

    ScriptingClassTable s_Table("TrelmEngine.IMGUIModule.dll", "Modules/IMGUI/IMGUIScriptingClasses", kEntries,
                                IMGUIScriptingClasses::kEntryCount, &BuildTable, &FreeTable);

    void BuildTable() { s_Table.Build(); }
    void FreeTable() { s_Table.Free(); }

}

namespace IMGUIScriptingClasses
{
    ScriptingClassPtr GetClass(Entry entry)
    {
        return IMGUIScriptingClassesInternal::s_Table.Get() != nullptr ? IMGUIScriptingClassesInternal::s_Table.GetClass(entry) : nullptr;
    }

    ScriptingMethodPtr GetMethod(Entry entry)
    {
        return IMGUIScriptingClassesInternal::s_Table.Get() != nullptr ? IMGUIScriptingClassesInternal::s_Table.GetMethod(entry) : nullptr;
    }

    void MakeMasterEventCurrent(int32_t displayIndex)
    {
        if (GetMethod(kEventMakeMasterEventCurrent) == nullptr)
            return;
        ScriptingInvocation invocation(GetMethod(kEventMakeMasterEventCurrent));
        invocation.logException = true;
        invocation.AddInt(displayIndex);
        invocation.Invoke();
    }

    void CallWindowDelegate(ScriptingObjectPtr function, int32_t identifier, int32_t instanceID, ScriptingObjectPtr skin, int32_t forceRect,
                            float width, float height, ScriptingObjectPtr style, ScriptingExceptionPtr* exception)
    {
        if (GetMethod(kGUICallWindowDelegate) == nullptr)
            return;
        ScriptingInvocation invocation(GetMethod(kGUICallWindowDelegate));
        invocation.logException = false;
        invocation.AddObject(function);
        invocation.AddInt(identifier);
        invocation.AddInt(instanceID);
        invocation.AddObject(skin);
        invocation.AddInt(forceRect);
        invocation.AddFloat(width);
        invocation.AddFloat(height);
        invocation.AddObject(style);
        invocation.Invoke(exception);
    }

    int32_t GetGUITargetAttrValue(ScriptingClassPtr klass, const char* methodName)
    {
        if (GetMethod(kGUITargetAttributeGetValue) == nullptr)
            return -1;
        ScriptingInvocation invocation(GetMethod(kGUITargetAttributeGetValue));
        invocation.logException = false;
        invocation.AddObject(Scripting::GetClassTypeObject(klass));
        invocation.AddString(methodName);
        ScriptingExceptionPtr exception = nullptr;
        const int32_t value = invocation.InvokeInt(&exception);
        return exception != nullptr ? -1 : value;
    }

    bool EndGUIFromException(ScriptingExceptionPtr exception)
    {
        if (GetMethod(kGUIUtilityEndGUIFromException) == nullptr)
            return false;
        ScriptingInvocation invocation(GetMethod(kGUIUtilityEndGUIFromException));
        invocation.logException = true;
        invocation.AddObject(reinterpret_cast<ScriptingObjectPtr>(exception));
        return invocation.InvokeBoolean();
    }

    void BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useLayout, ScriptingExceptionPtr* exception)
    {
        if (GetMethod(kGUIUtilityBeginGUI) == nullptr)
            return;
        ScriptingInvocation invocation(GetMethod(kGUIUtilityBeginGUI));
        invocation.logException = false;
        invocation.AddInt(skinMode);
        invocation.AddInt(instanceID);
        invocation.AddInt(useLayout);
        invocation.Invoke(exception);
    }

    void EndGUI(int32_t layoutType, ScriptingExceptionPtr* exception)
    {
        if (GetMethod(kGUIUtilityEndGUI) == nullptr)
            return;
        ScriptingInvocation invocation(GetMethod(kGUIUtilityEndGUI));
        invocation.logException = false;
        invocation.AddInt(layoutType);
        invocation.Invoke(exception);
    }

    void MarkGUIChanged()
    {
        if (GetMethod(kGUIUtilityMarkGUIChanged) == nullptr)
            return;
        ScriptingInvocation(GetMethod(kGUIUtilityMarkGUIChanged)).Invoke();
    }

    void TakeCapture()
    {
        if (GetMethod(kGUIUtilityTakeCapture) == nullptr)
            return;
        ScriptingExceptionPtr swallowed = nullptr;
        ScriptingInvocation invocation(GetMethod(kGUIUtilityTakeCapture));
        invocation.logException = false;
        invocation.Invoke(&swallowed);
    }

    void RemoveCapture()
    {
        if (GetMethod(kGUIUtilityRemoveCapture) == nullptr)
            return;
        ScriptingExceptionPtr swallowed = nullptr;
        ScriptingInvocation invocation(GetMethod(kGUIUtilityRemoveCapture));
        invocation.logException = false;
        invocation.Invoke(&swallowed);
    }
}
