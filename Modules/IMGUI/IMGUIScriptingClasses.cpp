#include "Modules/IMGUI/IMGUIScriptingClasses.h"

#include "Runtime/Scripting/ScriptingClassTable.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingMethodInvoker.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

namespace IMGUIScriptingClassesInternal
{
    const char* const kNamespace = "TrelmEngine";
    typedef ScriptingClassTableEntry E;
    const E kEntries[IMGUIScriptingClasses::kEntryCount] = {
        { E::kMethod, true, kNamespace, "Event", "Internal_MakeMasterEventCurrent" },
        { E::kMethod, true, kNamespace, "GUI", "CallWindowDelegate" },
        { E::kClass, false, kNamespace, "GUIContent", nullptr },
        { E::kClass, true, kNamespace, "GUISkin", nullptr },
        { E::kClass, true, kNamespace, "GUIStyle", nullptr },
        { E::kMethod, true, kNamespace, "GUITargetAttribute", "GetGUITargetAttrValue" },
        { E::kMethod, true, kNamespace, "GUIUtility", "EndContainerGUIFromException" },
        { E::kMethod, true, kNamespace, "GUIUtility", "EndGUIFromException" },
        { E::kMethod, true, kNamespace, "GUIUtility", "ProcessEvent" },
        { E::kMethod, true, kNamespace, "GUIUtility", "BeginGUI" },
        { E::kMethod, true, kNamespace, "GUIUtility", "EndGUI" },
        { E::kMethod, true, kNamespace, "GUIUtility", "MarkGUIChanged" },
        { E::kMethod, true, kNamespace, "GUIUtility", "RemoveCapture" },
        { E::kMethod, true, kNamespace, "GUIUtility", "TakeCapture" },
    };

    ScriptingClassTable s_Table("TrelmEngine.IMGUIModule.dll", "artifacts/iOS/codegenerator/IMGUIScriptingClasses", kEntries,
                                IMGUIScriptingClasses::kEntryCount, &InitIMGUIScriptingClasses, &CleanupIMGUIScriptingClasses);

    // Null without the table or for a placeholder.
    ScriptingMethodPtr CallableMethod(IMGUIScriptingClasses::Entry entry)
    {
        ScriptingMethodPtr method = IMGUIScriptingClasses::GetMethod(entry);
        return method != nullptr && !Scripting::IsPlaceholderMethod(method) ? method : nullptr;
    }
}

using namespace IMGUIScriptingClassesInternal;

namespace IMGUIScriptingClasses
{
    ScriptingClassPtr GetClass(Entry entry)
    {
        return s_Table.Get() != nullptr ? s_Table.GetClass(entry) : nullptr;
    }

    ScriptingMethodPtr GetMethod(Entry entry)
    {
        return s_Table.Get() != nullptr ? s_Table.GetMethod(entry) : nullptr;
    }
}

ScriptingClassTable& GetIMGUIScriptingClasses()
{
    s_Table.Get();
    return s_Table;
}

using namespace IMGUIScriptingClasses;

void Invoke_Event_Internal_MakeMasterEventCurrent(int32_t displayIndex, ScriptingExceptionPtr* exception)
{
    if (ScriptingMethodPtr method = CallableMethod(kEventMakeMasterEventCurrent))
    {
        ScriptingInvocation invocation(method);
        invocation.AddInt(displayIndex);
        ScriptingMethodInvoker::Invoke(invocation, exception);
    }
}

void Invoke_GUI_CallWindowDelegate(ScriptingObjectPtr function, int32_t identifier, int32_t instanceID, ScriptingObjectPtr skin, int32_t forceRect,
                                   float width, float height, ScriptingObjectPtr style, ScriptingExceptionPtr* exception)
{
    if (ScriptingMethodPtr method = CallableMethod(kGUICallWindowDelegate))
    {
        ScriptingInvocation invocation(method);
        invocation.AddObject(function);
        invocation.AddInt(identifier);
        invocation.AddInt(instanceID);
        invocation.AddObject(skin);
        invocation.AddInt(forceRect);
        invocation.AddFloat(width);
        invocation.AddFloat(height);
        invocation.AddObject(style);
        ScriptingMethodInvoker::Invoke(invocation, exception);
    }
}

int32_t Invoke_GUITargetAttribute_GetGUITargetAttrValue(ScriptingObjectPtr typeObject, const char* methodName, ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = CallableMethod(kGUITargetAttributeGetValue);
    if (method == nullptr)
        return 0;
    ScriptingInvocation invocation(method);
    invocation.AddObject(typeObject);
    invocation.AddString(methodName);
    return ScriptingMethodInvoker::InvokeInt(invocation, exception);
}

bool Invoke_GUIUtility_EndGUIFromException(ScriptingObjectPtr guiException, ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = CallableMethod(kGUIUtilityEndGUIFromException);
    if (method == nullptr)
        return false;
    ScriptingInvocation invocation(method);
    invocation.AddObject(guiException);
    return ScriptingMethodInvoker::InvokeBoolean(invocation, exception);
}

void Invoke_GUIUtility_BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useLayout, ScriptingExceptionPtr* exception)
{
    if (ScriptingMethodPtr method = CallableMethod(kGUIUtilityBeginGUI))
    {
        ScriptingInvocation invocation(method);
        invocation.AddInt(skinMode);
        invocation.AddInt(instanceID);
        invocation.AddInt(useLayout);
        ScriptingMethodInvoker::Invoke(invocation, exception);
    }
}

void Invoke_GUIUtility_EndGUI(int32_t layoutType, ScriptingExceptionPtr* exception)
{
    if (ScriptingMethodPtr method = CallableMethod(kGUIUtilityEndGUI))
    {
        ScriptingInvocation invocation(method);
        invocation.AddInt(layoutType);
        ScriptingMethodInvoker::Invoke(invocation, exception);
    }
}

namespace
{
    void InvokeWithoutArguments(Entry entry, ScriptingExceptionPtr* exception)
    {
        if (ScriptingMethodPtr method = CallableMethod(entry))
        {
            ScriptingInvocation invocation(method);
            ScriptingMethodInvoker::Invoke(invocation, exception);
        }
    }
}

void Invoke_GUIUtility_MarkGUIChanged(ScriptingExceptionPtr* exception)
{
    InvokeWithoutArguments(kGUIUtilityMarkGUIChanged, exception);
}

void Invoke_GUIUtility_RemoveCapture(ScriptingExceptionPtr* exception)
{
    InvokeWithoutArguments(kGUIUtilityRemoveCapture, exception);
}

void Invoke_GUIUtility_TakeCapture(ScriptingExceptionPtr* exception)
{
    InvokeWithoutArguments(kGUIUtilityTakeCapture, exception);
}

void InitIMGUIScriptingClasses()
{
    s_Table.Build();
}

void CleanupIMGUIScriptingClasses()
{
    s_Table.Free();
}
