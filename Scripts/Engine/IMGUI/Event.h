#pragma once
// TrelmEngine.Event: the script view of one GUI event over its native record (the first field).
// Every property goes through an internal call; equality and hashing go by content (type,
// modifiers and the key code or pointer position), so parsed key events can key a binding table.
// The native GUI pass makes the one master event current before script GUI code runs. Main
// thread; the finaliser only frees the record of an unreachable event.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
class Image;
class String;
}

namespace TrelmEngine
{
// The event types this side tests (numbering shared with the engine).
enum EventTypeCode : int32_t
{
    kEventMouseDown = 0,
    kEventMouseUp = 1,
    kEventMouseMove = 2,
    kEventMouseDrag = 3,
    kEventKeyDown = 4,
    kEventKeyUp = 5,
    kEventRepaint = 7,
    kEventLayout = 8,
    kEventIgnore = 11,
    kEventUsed = 12,
    // The two command types (they carry a command name) and the further pointer types.
    kEventFirstCommand = 13,
    kEventSecondCommand = 14,
    kEventPointer16 = 16,
    kEventPointer20 = 20,
    kEventPointer21 = 21,
};

enum EventModifierBits : int32_t
{
    kModifierShift = 1,
    kModifierControl = 2,
    kModifierAlt = 4,
    kModifierCommand = 8,
    // A further state bit that equality ignores.
    kModifierStateBit = 32,
    kModifierFunctionKey = 64,
};

class Event : public Tarnix::Object
{
    TARNIX_CLASS(Event, Tarnix::Object)
public:
    // A new record for display 0 or the given display.
    void Ctor();
    void Ctor(int32_t displayIndex);
    static Event* New(int32_t displayIndex);
    void Finalize();

    // A freed record raises ArgumentNullException "_trelm_self" (the binding's check).
    int32_t GetRawType();
    int32_t GetType();
    void SetType(int32_t type);
    Vector2 GetMousePosition();
    int32_t GetModifiers();
    void SetModifiers(int32_t modifiers);
    int32_t GetClickCount();
    char16_t GetCharacter();
    void SetCharacter(char16_t character);
    int32_t GetKeyCode();
    void SetKeyCode(int32_t keyCode);
    void SetDisplayIndex(int32_t displayIndex);
    Tarnix::String* GetCommandName();

    bool GetShift() { return (GetModifiers() & kModifierShift) != 0; }
    bool GetAlt() { return (GetModifiers() & kModifierAlt) != 0; }
    bool GetIsKey() { return (GetType() >> 1) == 2; }
    bool GetIsMouse();
    static Event* GetCurrent() { return s_Current; }

    // Consumes the event (type 12); in a repaint or layout pass it warns first.
    void Use();
    // A key-press event from modifier prefixes ('&' alt, '^' control, '%' command, '#' shift)
    // and a key name (IMGUINames), a single character or a KeyCode name.
    static Event* ParseKeyEvent(Tarnix::String* key);

    bool Equals(Tarnix::Object* other) override;
    int32_t GetHashCode() override;
    Tarnix::String* ToString() override;

    // Copies the next queued input event into the target; false when none is queued. A null
    // target or one whose record is gone raises ArgumentNullException "_trelm_self" before the
    // engine writes anything.
    static bool PopEvent(Event* target);
    static void Internal_SetNativeEvent(void* record);
    static void Internal_Destroy(void* record);
    // Called by the native GUI pass of a display before script GUI code runs.
    static void Internal_MakeMasterEventCurrent(int32_t displayIndex);

    void* m_NativeEvent;

    static inline Event* s_Current = nullptr;
    static inline Event* s_MasterEvent = nullptr;
};

void RegisterEvent(Tarnix::Image* module);
} // namespace TrelmEngine
