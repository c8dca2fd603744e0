#pragma once
// The script methods and classes the immediate-mode GUI calls by name, from
// "TrelmEngine.IMGUIModule.dll" (namespace "TrelmEngine"), looked up once per script-runtime
// start, and one call wrapper per method. Every entry is optional: without the GUI's script
// image a wrapper calls nothing and answers false or 0. Main thread.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include <cstdint>

namespace IMGUIScriptingClasses
{
    enum Entry
    {
        kEventMakeMasterEventCurrent,
        kGUICallWindowDelegate,
        kGUITargetAttributeGetValue,
        kGUIUtilityEndContainerGUIFromException,
        kGUIUtilityEndGUIFromException,
        kGUIUtilityProcessEvent,
        kGUIUtilityBeginGUI,
        kGUIUtilityEndGUI,
        kGUIUtilityMarkGUIChanged,
        kGUIUtilityRemoveCapture,
        kGUIUtilityTakeCapture,
        kGUIContent,
        kGUISkin,
        kGUIStyle,
        kEntryCount
    };
    ScriptingClassPtr GetClass(Entry entry);
    ScriptingMethodPtr GetMethod(Entry entry);

    void MakeMasterEventCurrent(int32_t displayIndex);
    // The window function's exception lands in *exception (not logged).
    void CallWindowDelegate(ScriptingObjectPtr function, int32_t identifier, int32_t instanceID, ScriptingObjectPtr skin, int32_t forceRect,
                            float width, float height, ScriptingObjectPtr style, ScriptingExceptionPtr* exception);
    // -1 when the method is missing or throws.
    int32_t GetGUITargetAttrValue(ScriptingClassPtr klass, const char* methodName);
    // True when the exception was the GUI's own exit.
    bool EndGUIFromException(ScriptingExceptionPtr exception);
    // Exceptions land in *exception (not logged).
    void BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useLayout, ScriptingExceptionPtr* exception);
    void EndGUI(int32_t layoutType, ScriptingExceptionPtr* exception);
    // Logged when it throws.
    void MarkGUIChanged();
    // Swallowed when they throw.
    void TakeCapture();
    void RemoveCapture();
}
