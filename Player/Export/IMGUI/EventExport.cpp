/*
 * Gives script code field access to native input event records, and makes, frees, queues out and
 * publishes them. Instance calls go through Self, which turns the script object into its record,
 * while creation, destruction and SetNativeEvent work on the raw record address. A record starts
 * in Internal_Create, may be filled by PopEvent or the setters, may become a GUI state's current
 * event, and must end in Internal_Destroy, which detaches it from the GUI first.
 */
#include "Player/Export/IMGUI/EventExport.h"

#include "Modules/IMGUI/GUIState.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Math/Vector2.h"

#include <new>

using Marshalling::CopyInjectedResult;
using Marshalling::ScriptingBool;

namespace EventCalls
{
    // Gives a reference into the live record, not a copy, so the setters below change what the GUI
    // code sees through the same address.
    InputEvent& Self(ScriptingObjectPtr self) { return *static_cast<InputEvent*>(Marshalling::GetHandleBackedPtrOrRaise(self)); }

    // The stored type as it is; get_type passes the record through GetFilteredEventType instead,
    // so the two can differ for one event.
    int32_t Bind_Event_get_rawType(ScriptingObjectPtr self) { return static_cast<int32_t>(Self(self).m_Type); }
    void Bind_Event_set_type(ScriptingObjectPtr self, int32_t type) { Self(self).m_Type = type; }
    int32_t Bind_Event_get_type(ScriptingObjectPtr self) { return static_cast<int32_t>(GetFilteredEventType(Self(self))); }

    void Bind_Event_get_mousePosition_Injected(ScriptingObjectPtr self, void* result)
    {
        // The record holds the position as two array elements, which are packed into a vector to
        // match the script's Vector2.
        const InputEvent& event = Self(self);
        CopyInjectedResult(Vector2f(event.m_MousePosition[0], event.m_MousePosition[1]), result);
    }

    int32_t Bind_Event_get_modifiers(ScriptingObjectPtr self) { return Self(self).m_Modifiers; }
    void Bind_Event_set_modifiers(ScriptingObjectPtr self, int32_t modifiers) { Self(self).m_Modifiers = modifiers; }
    int32_t Bind_Event_get_clickCount(ScriptingObjectPtr self) { return Self(self).m_ClickCount; }
    // A char crosses as its UTF-16 unit; the record keeps it signed.
    uint16_t Bind_Event_get_character(ScriptingObjectPtr self) { return static_cast<uint16_t>(Self(self).m_Character); }
    // The cast back in get_character undoes this one: unit 65535 is stored as -1 and read as 65535
    // again.
    void Bind_Event_set_character(ScriptingObjectPtr self, uint16_t character) { Self(self).m_Character = static_cast<int16_t>(character); }
    int32_t Bind_Event_get_keyCode(ScriptingObjectPtr self) { return Self(self).m_KeyCode; }
    // The cast keeps the low 16 bits, so 65549 would be stored as 13.
    void Bind_Event_set_keyCode(ScriptingObjectPtr self, int32_t keyCode) { Self(self).m_KeyCode = static_cast<uint16_t>(keyCode); }
    void Bind_Event_set_displayIndex(ScriptingObjectPtr self, int32_t displayIndex) { Self(self).m_DisplayIndex = displayIndex; }

    ScriptingStringPtr Bind_Event_get_commandName(ScriptingObjectPtr self)
    {
        // A record without a command name reads as an empty string, so StringResult is not handed
        // a null pointer.
        const char* name = Self(self).m_CommandName;
        return Marshalling::StringResult(name != nullptr ? name : "");
    }

    // Changes the type alone; the key, modifiers and position stay readable afterwards.
    void Bind_Event_Internal_Use(ScriptingObjectPtr self) { Self(self).m_Type = kEventUsed; }

    void* Bind_Event_Internal_Create(int32_t displayIndex)
    {
        // The memory label must match the one Internal_Destroy frees with, and the object is built
        // in place because the block comes from the engine's allocator.
        void* memory = TRELM_MALLOC_ALIGNED(kMemEditorGui, sizeof(InputEvent), 8);
        InputEvent* event = new (memory) InputEvent();
        event->Init(displayIndex);
        return event;
    }

    void Bind_Event_Internal_Destroy(void* record)
    {
        if (record == nullptr)
            return;
        // A GUI state still showing it as its current event must not keep a freed record.
        ForgetGUIEventRecord(static_cast<InputEvent*>(record));
        // An object built by placement new needs its destructor called by hand, and that has to
        // happen while the memory is still held.
        static_cast<InputEvent*>(record)->~InputEvent();
        TRELM_FREE(kMemEditorGui, record);
    }

    // The target's record is tested first: a disposed event (zero record) would otherwise be
    // written through a freed pointer.
    ScriptingBool Bind_Event_PopEvent(ScriptingObjectPtr outEvent)
    {
        InputEvent& target = Self(outEvent);
        return GetGUIEventManager().PopEvent(target) ? 1 : 0;
    }

    void Bind_Event_Internal_SetNativeEvent(void* record)
    {
        // A zero record leaves the current event as it was.
        if (record == nullptr)
            return;
        InputEvent* event = static_cast<InputEvent*>(record);
        // The record's own display index picks the GUI state, so a changed display index must be
        // set before this call. The state is given the record's address, which is why destroying a
        // record has to detach it.
        GetGUIState(event->m_DisplayIndex).SetCurrentEvent(event, false);
    }

    // A constant that depends on no settings object or GUI state.
    float Bind_GUISettings_Internal_GetCursorFlashSpeed() { return 2.0f; }

    // Rows are looked up by the full signature text, so a function's parameters and its row must
    // change together. Instance calls take the object as an extra first parameter that the text
    // does not list.
    const InternalCallBinding kEventBindings[] = {
        {"TrelmEngine.Event::get_rawType()", BindingFunction(&Bind_Event_get_rawType)},
        {"TrelmEngine.Event::get_type()", BindingFunction(&Bind_Event_get_type)},
        {"TrelmEngine.Event::set_type(TrelmEngine.EventType)", BindingFunction(&Bind_Event_set_type)},
        {"TrelmEngine.Event::get_mousePosition_Injected(TrelmEngine.Vector2&)", BindingFunction(&Bind_Event_get_mousePosition_Injected)},
        {"TrelmEngine.Event::get_modifiers()", BindingFunction(&Bind_Event_get_modifiers)},
        {"TrelmEngine.Event::set_modifiers(TrelmEngine.EventModifiers)", BindingFunction(&Bind_Event_set_modifiers)},
        {"TrelmEngine.Event::get_clickCount()", BindingFunction(&Bind_Event_get_clickCount)},
        {"TrelmEngine.Event::get_character()", BindingFunction(&Bind_Event_get_character)},
        {"TrelmEngine.Event::set_character(System.Char)", BindingFunction(&Bind_Event_set_character)},
        {"TrelmEngine.Event::get_keyCode()", BindingFunction(&Bind_Event_get_keyCode)},
        {"TrelmEngine.Event::set_keyCode(TrelmEngine.KeyCode)", BindingFunction(&Bind_Event_set_keyCode)},
        {"TrelmEngine.Event::set_displayIndex(System.Int32)", BindingFunction(&Bind_Event_set_displayIndex)},
        {"TrelmEngine.Event::get_commandName()", BindingFunction(&Bind_Event_get_commandName)},
        {"TrelmEngine.Event::Internal_Use()", BindingFunction(&Bind_Event_Internal_Use)},
        {"TrelmEngine.Event::Internal_Create(System.Int32)", BindingFunction(&Bind_Event_Internal_Create)},
        {"TrelmEngine.Event::Internal_Destroy(System.IntPtr)", BindingFunction(&Bind_Event_Internal_Destroy)},
        {"TrelmEngine.Event::PopEvent(TrelmEngine.Event)", BindingFunction(&Bind_Event_PopEvent)},
        {"TrelmEngine.Event::Internal_SetNativeEvent(System.IntPtr)", BindingFunction(&Bind_Event_Internal_SetNativeEvent)},
        {"TrelmEngine.GUISettings::Internal_GetCursorFlashSpeed()", BindingFunction(&Bind_GUISettings_Internal_GetCursorFlashSpeed)},
    };

    const InternalCallBindingTable kEventTable = {"Runtime/Export/IMGUI/EventExport", kEventBindings, sizeof(kEventBindings) / sizeof(kEventBindings[0])};
}

const InternalCallBindingTable& GetEventBindings()
{
    return EventCalls::kEventTable;
}
