#pragma once
// The script methods and classes the immediate-mode GUI calls by name, from
// "TrelmEngine.IMGUIModule.dll" (namespace "TrelmEngine"), looked up once per script-runtime
// start (all required but GUIContent), and one invoker per method. Each invoker takes the
// exception slot last: given one, a script exception lands there and nothing is logged; given
// null, it is logged. Without the GUI's script image an invoker calls nothing and answers
// false or 0. Main thread.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include <cstdint>

namespace IMGUIScriptingClasses
{
    enum Entry
    {
        kEventMakeMasterEventCurrent,
        kGUICallWindowDelegate,
        kGUIContent,
        kGUISkin,
        kGUIStyle,
        kGUITargetAttributeGetValue,
        kGUIUtilityEndContainerGUIFromException,
        kGUIUtilityEndGUIFromException,
        kGUIUtilityProcessEvent,
        kGUIUtilityBeginGUI,
        kGUIUtilityEndGUI,
        kGUIUtilityMarkGUIChanged,
        kGUIUtilityRemoveCapture,
        kGUIUtilityTakeCapture,
        kEntryCount
    };
    ScriptingClassPtr GetClass(Entry entry);
    ScriptingMethodPtr GetMethod(Entry entry);
}

class ScriptingClassTable;
ScriptingClassTable& GetIMGUIScriptingClasses();
void InitIMGUIScriptingClasses();
void CleanupIMGUIScriptingClasses();

void Invoke_Event_Internal_MakeMasterEventCurrent(int32_t displayIndex, ScriptingExceptionPtr* exception);
void Invoke_GUI_CallWindowDelegate(ScriptingObjectPtr function, int32_t identifier, int32_t instanceID, ScriptingObjectPtr skin, int32_t forceRect,
                                   float width, float height, ScriptingObjectPtr style, ScriptingExceptionPtr* exception);
// 0 after an exception.
int32_t Invoke_GUITargetAttribute_GetGUITargetAttrValue(ScriptingObjectPtr typeObject, const char* methodName, ScriptingExceptionPtr* exception);
// True when the exception was the GUI's own exit.
bool Invoke_GUIUtility_EndGUIFromException(ScriptingObjectPtr guiException, ScriptingExceptionPtr* exception);
void Invoke_GUIUtility_BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useLayout, ScriptingExceptionPtr* exception);
void Invoke_GUIUtility_EndGUI(int32_t layoutType, ScriptingExceptionPtr* exception);
void Invoke_GUIUtility_MarkGUIChanged(ScriptingExceptionPtr* exception);
void Invoke_GUIUtility_RemoveCapture(ScriptingExceptionPtr* exception);
void Invoke_GUIUtility_TakeCapture(ScriptingExceptionPtr* exception);
