#pragma once
// InputEvent: the native event record of the immediate-mode GUI, queued by the GUIEventManager
// and held by the script API's Event objects. The record owns its command name (a duplicate
// from the new/delete pool), so copies duplicate it and destruction frees it.

#include <cstdint>

// Event types the engine makes (the script API's EventType numbers).
enum InputEventType : int64_t
{
    kEventMouseDown = 0,
    kEventMouseUp = 1,
    kEventMouseMove = 2,
    kEventMouseDrag = 3,
    kEventIgnore = 11,  // a new event
    kEventUsed = 12
};

struct InputEvent
{
    int64_t m_Type;
    float m_MousePosition[2];
    float m_Delta[2];
    int32_t m_Button;       // mouse events: the mouse button
    int32_t m_Modifiers;
    float m_Pressure;
    int32_t m_ClickCount;
    int16_t m_Character;
    uint16_t m_KeyCode;
    int32_t m_DisplayIndex; // the display (0-7) whose GUI state the event belongs to
    char* m_CommandName;    // owned, zero-terminated; null for none
    uint8_t m_Flags;

    // As Init(0).
    InputEvent() : m_CommandName(nullptr) { Init(0); }
    InputEvent(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other) { Assign(other); return *this; }
    ~InputEvent();

    // Type 11, every other field 0, the display index stored. Frees a held command name.
    void Init(int displayIndex);
    // Copies every field and duplicates the source's command name; safe onto itself.
    void Assign(const InputEvent& other);
    // Replaces the command name by a duplicate of name (null: none).
    void SetCommandName(const char* name);
};
