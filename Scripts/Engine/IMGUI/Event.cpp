/*
 * Wraps an input event record that lives in the engine: properties are read and written by
 * internal calls each time, and no copy of them is kept here. Each event creates its record in
 * Ctor and gives it back in Finalize. Key descriptions are parsed into key-down events, and
 * comparison, hashing and text output first look at the event type to decide which other
 * properties count. One shared master event, made on first demand, serves as the current event,
 * and its record is handed to the engine.
 */
#include "Scripts/Engine/IMGUI/Event.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Finalizers.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/IMGUI/EventEnumNames.h"
#include "Scripts/Engine/IMGUI/IMGUINames.h"

#include <cstring>
#include <new>
#include <string>

namespace TrelmEngine
{
namespace EventCallSites
{
typedef unsigned char NativeBool;
// Creation, destruction and s_SetNativeEvent deal in the bare record pointer; the other calls take
// the Event wrapper.
Tarnix::InternalCallSite<void*(int32_t)> s_Create("TrelmEngine.Event::Internal_Create(System.Int32)");
Tarnix::InternalCallSite<void(void*)> s_Destroy("TrelmEngine.Event::Internal_Destroy(System.IntPtr)");
Tarnix::InternalCallSite<int32_t(Event*)> s_GetRawType("TrelmEngine.Event::get_rawType()");
Tarnix::InternalCallSite<int32_t(Event*)> s_GetType("TrelmEngine.Event::get_type()");
Tarnix::InternalCallSite<void(Event*, int32_t)> s_SetType("TrelmEngine.Event::set_type(TrelmEngine.EventType)");
Tarnix::InternalCallSite<void(Event*, Vector2*)> s_GetMousePosition("TrelmEngine.Event::get_mousePosition_Injected(TrelmEngine.Vector2&)");
Tarnix::InternalCallSite<int32_t(Event*)> s_GetModifiers("TrelmEngine.Event::get_modifiers()");
Tarnix::InternalCallSite<void(Event*, int32_t)> s_SetModifiers("TrelmEngine.Event::set_modifiers(TrelmEngine.EventModifiers)");
Tarnix::InternalCallSite<int32_t(Event*)> s_GetClickCount("TrelmEngine.Event::get_clickCount()");
Tarnix::InternalCallSite<uint16_t(Event*)> s_GetCharacter("TrelmEngine.Event::get_character()");
Tarnix::InternalCallSite<void(Event*, uint16_t)> s_SetCharacter("TrelmEngine.Event::set_character(System.Char)");
Tarnix::InternalCallSite<int32_t(Event*)> s_GetKeyCode("TrelmEngine.Event::get_keyCode()");
Tarnix::InternalCallSite<void(Event*, int32_t)> s_SetKeyCode("TrelmEngine.Event::set_keyCode(TrelmEngine.KeyCode)");
Tarnix::InternalCallSite<void(Event*, int32_t)> s_SetDisplayIndex("TrelmEngine.Event::set_displayIndex(System.Int32)");
Tarnix::InternalCallSite<Tarnix::String*(Event*)> s_GetCommandName("TrelmEngine.Event::get_commandName()");
Tarnix::InternalCallSite<void(Event*)> s_Use("TrelmEngine.Event::Internal_Use()");
Tarnix::InternalCallSite<NativeBool(Event*)> s_PopEvent("TrelmEngine.Event::PopEvent(TrelmEngine.Event)");
Tarnix::InternalCallSite<void(void*)> s_SetNativeEvent("TrelmEngine.Event::Internal_SetNativeEvent(System.IntPtr)");

// Passes no length, so the text ends at its first zero character.
Tarnix::String* Text(const std::string& text)
{
    return Tarnix::String::New(text.c_str());
}

std::string Utf8Of(const std::u16string& text)
{
    std::string utf8;
    for (const char16_t unit : text)
    {
        if (unit < 0x80)
            utf8 += static_cast<char>(unit);
        else if (unit < 0x800)
        {
            // Two bytes, the upper bits first: U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, which is C3
            // A9.
            utf8 += static_cast<char>(0xC0 | (unit >> 6));
            utf8 += static_cast<char>(0x80 | (unit & 0x3F));
        }
        else
        {
            // Three bytes of 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
            utf8 += static_cast<char>(0xE0 | (unit >> 12));
            utf8 += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    return utf8;
}

// A null string gives empty text, so callers can append the result without a test of their own.
std::string Utf8Of(Tarnix::String* text)
{
    return text != nullptr ? Utf8Of(std::u16string(text->GetChars(), static_cast<size_t>(text->GetLength()))) : std::string();
}

// Lower-casing of the invariant culture for the units a key name can carry: ASCII and the
// Latin-1 capitals.
char16_t ToLower(char16_t unit)
{
    if (unit >= u'A' && unit <= u'Z')
        return static_cast<char16_t>(unit + 32);
    // 0xD7 is the multiplication sign, which sits among the capitals but has no lower case. The
    // others lie 32 below their small letters, as 0xC9 does below 0xE9.
    if (unit >= 0xC0 && unit <= 0xDE && unit != 0xD7)
        return static_cast<char16_t>(unit + 32);
    return unit;
}

// The comparison is exact, case included, so ParseKeyEvent lower-cases the name beforehand.
// Testing the lengths first keeps name[i] within range.
bool MatchesName(const std::u16string& name, const char* ascii)
{
    const size_t length = std::strlen(ascii);
    if (name.size() != length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (name[i] != static_cast<char16_t>(ascii[i]))
            return false;
    return true;
}

// Scans the table from the start and returns a pointer to the first matching row, not a copy; null
// means that the table has no such name.
const IMGUINames::KeyName* FindKeyName(const std::u16string& name)
{
    for (const IMGUINames::KeyName& row : IMGUINames::kKeyNames)
        if (MatchesName(name, row.name))
            return &row;
    return nullptr;
}

bool IsKeyType(int32_t type)
{
    return type == kEventKeyDown || type == kEventKeyUp;
}

// The first test takes in all numbers from kEventMouseDown to kEventMouseDrag, so a new type
// numbered between them would count as a mouse event too. The pointer types lie outside this test
// and are named one by one.
bool IsMouseType(int32_t type)
{
    return (type >= kEventMouseDown && type <= kEventMouseDrag) || type == kEventPointer16 || type == kEventPointer20 ||
           type == kEventPointer21;
}
} // namespace EventCallSites


void Event::Ctor()
{
    Ctor(0);
}

void Event::Ctor(int32_t displayIndex)
{
    m_NativeEvent = EventCallSites::s_Create(displayIndex);
}

// NewObject alone gives no engine record; that comes from Ctor, so both steps are needed before
// the event can be used.
Event* Event::New(int32_t displayIndex)
{
    auto* event = static_cast<Event*>(StaticClass()->NewObject());
    if (event == nullptr)
        throw std::bad_alloc();
    event->Ctor(displayIndex);
    return event;
}

void Event::Finalize()
{
    if (m_NativeEvent != nullptr)
    {
        void* record = m_NativeEvent;
        // Cleared before the record is destroyed, so a second run finds null and does not destroy
        // it again.
        m_NativeEvent = nullptr;
        Internal_Destroy(record);
    }
}

int32_t Event::GetRawType() { return EventCallSites::s_GetRawType(this); }
// Use, Equals, GetHashCode and ToString all decide by this value, not by the raw type.
int32_t Event::GetType() { return EventCallSites::s_GetType(this); }
void Event::SetType(int32_t type) { EventCallSites::s_SetType(this, type); }

Vector2 Event::GetMousePosition()
{
    Vector2 position{};
    EventCallSites::s_GetMousePosition(this, &position);
    return position;
}

int32_t Event::GetModifiers() { return EventCallSites::s_GetModifiers(this); }
void Event::SetModifiers(int32_t modifiers) { EventCallSites::s_SetModifiers(this, modifiers); }
int32_t Event::GetClickCount() { return EventCallSites::s_GetClickCount(this); }
char16_t Event::GetCharacter() { return static_cast<char16_t>(EventCallSites::s_GetCharacter(this)); }
void Event::SetCharacter(char16_t character) { EventCallSites::s_SetCharacter(this, static_cast<uint16_t>(character)); }
int32_t Event::GetKeyCode() { return EventCallSites::s_GetKeyCode(this); }
void Event::SetKeyCode(int32_t keyCode) { EventCallSites::s_SetKeyCode(this, keyCode); }
void Event::SetDisplayIndex(int32_t displayIndex) { EventCallSites::s_SetDisplayIndex(this, displayIndex); }
Tarnix::String* Event::GetCommandName() { return EventCallSites::s_GetCommandName(this); }

bool Event::GetIsMouse()
{
    return EventCallSites::IsMouseType(GetType());
}

void Event::Use()
{
    const int32_t type = GetType();
    if (type == kEventRepaint || type == kEventLayout)
        Debug::LogWarning(EventCallSites::Text("An event of type " + EventEnumNames::EventTypeText(type) + " was used: drawing and layout events are not for using"));
    // Reached after the warning as well: a layout or repaint event is reported but still used.
    EventCallSites::s_Use(this);
}

// Reads leading modifier signs, then looks up the rest in three steps: the key name table, a
// single character, and finally the key code names. The result is a new key-down event, never
// null, even when the name is unknown.
Event* Event::ParseKeyEvent(Tarnix::String* key)
{
    Event* event = New(0);
    event->SetType(kEventKeyDown);
    // With no text the event goes back as a key-down event on which no key, character or modifier
    // has been set.
    if (key == nullptr || key->GetLength() == 0)
        return event;

    const std::u16string text(key->GetChars(), static_cast<size_t>(key->GetLength()));
    size_t i = 0;
    for (; i < text.size(); ++i)
    {
        int32_t prefix = 0;
        switch (text[i])
        {
        case u'&': prefix = kModifierAlt; break;
        case u'^': prefix = kModifierControl; break;
        case u'%': prefix = kModifierCommand; break;
        case u'#': prefix = kModifierShift; break;
        default: break;
        }
        // Zero stands for "not a prefix", so the modifier constants must be non-zero. The first
        // other character ends the run, and a sign after it belongs to the name: in "a#" the # is
        // no modifier.
        if (prefix == 0)
            break;
        // Combined with OR, so prefixes may come in any order and a repeated one changes nothing.
        event->SetModifiers(event->GetModifiers() | prefix);
    }
    // When the text holds nothing but prefixes, i equals its length and substr returns an empty
    // name instead of throwing.
    std::u16string name = text.substr(i);
    for (char16_t& unit : name)
        unit = EventCallSites::ToLower(unit);

    // Tried before the single-character case, so a table row wins over the plain reading of the
    // same name.
    if (const IMGUINames::KeyName* row = EventCallSites::FindKeyName(name))
    {
        // A zero in the row means that the key has no character to set.
        if (row->character != 0)
            event->SetCharacter(row->character);
        event->SetKeyCode(row->keyCode);
        // Only the function key bit is switched on or off here; modifiers gathered from the
        // prefixes stay. A row that asks for neither change leaves them all as they are.
        if (row->functionKey == IMGUINames::FunctionKeyChange::Set)
            event->SetModifiers(event->GetModifiers() | kModifierFunctionKey);
        else if (row->functionKey == IMGUINames::FunctionKeyChange::Clear)
            event->SetModifiers(event->GetModifiers() & ~kModifierFunctionKey);
        return event;
    }
    if (name.size() == 1)
    {
        event->SetCharacter(EventCallSites::ToLower(name[0]));
        // The key code is read back from the character, so this must come before the character is
        // cleared below.
        event->SetKeyCode(event->GetCharacter());
        // With a modifier the event stands for a key combination and not for typed text. If the
        // table has no row for "a", then "a" gives character 97 and key code 97, while "#a" gives
        // key code 97, the shift modifier and character 0.
        if (event->GetModifiers() != 0)
            event->SetCharacter(0);
        return event;
    }
    int32_t keyCode = 0;
    // On failure the error is logged and the event is still returned, with its modifiers but
    // without a key code from this name.
    if (EventEnumNames::TryParseKeyCode(name, keyCode))
        event->SetKeyCode(keyCode);
    else
        Debug::LogError(EventCallSites::Text("No key is named '" + EventCallSites::Utf8Of(name) + "'"));
    return event;
}

bool Event::Equals(Tarnix::Object* other)
{
    if (other == nullptr)
        return false;
    // Matters beyond speed: types that are neither key nor mouse reach the final false below, so
    // this is the only way such an event equals itself.
    if (other == this)
        return true;
    if (other->GetClass() != GetClass())
        return false;
    Event* event = static_cast<Event*>(other);
    const int32_t type = GetType();
    if (type != event->GetType())
        return false;
    // XOR keeps the bits in which the two differ, and the mask drops kModifierStateBit from them.
    // A difference in that bit alone therefore does not make the events unequal.
    if (((GetModifiers() ^ event->GetModifiers()) & ~kModifierStateBit) != 0)
        return false;
    // Keys are compared by code; the character plays no part.
    if (EventCallSites::IsKeyType(type))
        return GetKeyCode() == event->GetKeyCode();
    if (EventCallSites::IsMouseType(type))
        return GetMousePosition() == event->GetMousePosition();
    return false;
}

// Starts from the key code's low 16 bits, the mouse position's hash, or 1 for other types,
// multiplies by 37 and sets the modifier bits on top. Key code 97 gives 97 * 37 = 3589, and with
// modifiers of 2 the result is 3591. The product is taken unsigned so that overflow wraps, where a
// signed one would be undefined.
int32_t Event::GetHashCode()
{
    int32_t hash = 1;
    const int32_t type = GetType();
    if (EventCallSites::IsKeyType(type))
        hash = GetKeyCode() & 0xFFFF;
    if (EventCallSites::IsMouseType(type))
        hash = GetMousePosition().GetHashCode();
    return static_cast<int32_t>(static_cast<uint32_t>(hash) * 37u) | GetModifiers();
}

Tarnix::String* Event::ToString()
{
    const int32_t type = GetType();
    const std::string typeText = EventEnumNames::EventTypeText(type);
    if (EventCallSites::IsKeyType(type))
    {
        const std::string modifiers = EventEnumNames::ModifiersText(GetModifiers());
        const std::string keyCode = EventEnumNames::KeyCodeText(GetKeyCode());
        const char16_t character = GetCharacter();
        // The character is written as its number, 97 for "a", so control characters stay readable;
        // the clause is left out when there is none.
        if (character != 0)
            return EventCallSites::Text(typeText + " event, character " + std::to_string(int(character)) + ", modifiers " + modifiers + ", key " + keyCode);
        return EventCallSites::Text(typeText + " event, modifiers " + modifiers + ", key " + keyCode);
    }
    if (EventCallSites::IsMouseType(type))
        return EventCallSites::Text(typeText + " event at " + EventCallSites::Utf8Of(GetMousePosition().ToString()) + ", modifiers " +
                                    EventEnumNames::ModifiersText(GetModifiers()));
    if (type == kEventFirstCommand || type == kEventSecondCommand)
        return EventCallSites::Text(typeText + " event, command \"" + EventCallSites::Utf8Of(GetCommandName()) + "\"");
    return EventCallSites::Text(typeText);
}

bool Event::PopEvent(Event* target)
{
    // An event that has been finalized has a null record and is refused just like a null argument,
    // before the engine is called.
    if (target == nullptr || target->m_NativeEvent == nullptr)
        Tarnix::Raise(Tarnix::ArgumentNullException::New("_trelm_self"));
    return EventCallSites::s_PopEvent(target) != 0;
}

void Event::Internal_SetNativeEvent(void* record) { EventCallSites::s_SetNativeEvent(record); }
void Event::Internal_Destroy(void* record) { EventCallSites::s_Destroy(record); }

// The master event is created once and reused for all displays, so later calls allocate nothing.
// s_Current and the engine both end up on the same record, and a change made through one is seen
// by the other.
void Event::Internal_MakeMasterEventCurrent(int32_t displayIndex)
{
    if (s_MasterEvent == nullptr)
        Tarnix::Collector::StoreReference(&s_MasterEvent, New(displayIndex));
    // Needed for a reused master event, which still carries the display index of the previous
    // call.
    s_MasterEvent->SetDisplayIndex(displayIndex);
    Tarnix::Collector::StoreReference(&s_Current, s_MasterEvent);
    // Only the bare pointer is passed on. The master event owns that record, and s_MasterEvent
    // goes on referring to the event after this call.
    Internal_SetNativeEvent(s_MasterEvent->m_NativeEvent);
}

void RegisterEvent(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef Event E;
    // Ctor is overloaded, so Member picks each version by its signature. The record pointer is
    // published under the type IntPtr, and the Finalizer entry ties Finalize to the class so that
    // records can be given back.
    ClassBuilder<E>(module, "TrelmEngine", "Event", TypeAttributes::Public)
        .FieldAs("m_NativeEvent", &E::m_NativeEvent, GetClassType(ClassOf<IntPtr>()), FieldAttributes::Public)
        .StaticField("s_Current", &E::s_Current, kPrivateStatic)
        .StaticField("s_MasterEvent", &E::s_MasterEvent, kPrivateStatic)
        .Method(".ctor", Member<E, void()>(&E::Ctor), kConstructor)
        .Method(".ctor", Member<E, void(int32_t)>(&E::Ctor), kConstructor)
        .Method("get_rawType", &E::GetRawType, kAccessor)
        .Method("get_type", &E::GetType, kAccessor)
        .Method("set_type", &E::SetType, kAccessor)
        .Method("get_mousePosition", &E::GetMousePosition, kAccessor)
        .Method("get_modifiers", &E::GetModifiers, kAccessor)
        .Method("set_modifiers", &E::SetModifiers, kAccessor)
        .Method("get_clickCount", &E::GetClickCount, kAccessor)
        .Method("get_character", &E::GetCharacter, kAccessor)
        .Method("set_character", &E::SetCharacter, kAccessor)
        .Method("get_keyCode", &E::GetKeyCode, kAccessor)
        .Method("set_keyCode", &E::SetKeyCode, kAccessor)
        .Method("set_displayIndex", &E::SetDisplayIndex, kAccessor)
        .Method("get_commandName", &E::GetCommandName, kAccessor)
        .Method("get_shift", &E::GetShift, kAccessor)
        .Method("get_alt", &E::GetAlt, kAccessor)
        .Method("get_isKey", &E::GetIsKey, kAccessor)
        .Method("get_isMouse", &E::GetIsMouse, kAccessor)
        .Method("get_current", &E::GetCurrent, kAccessor)
        .Method("Use", &E::Use)
        .Method("ParseKeyEvent", &E::ParseKeyEvent)
        .Method("Equals", &E::Equals, kOverride)
        .Method("GetHashCode", &E::GetHashCode, kOverride)
        .Method("ToString", &E::ToString, kOverride)
        .Method("PopEvent", &E::PopEvent)
        .Method("Internal_SetNativeEvent", &E::Internal_SetNativeEvent, kInternal)
        .Method("Internal_Destroy", &E::Internal_Destroy, kInternal)
        .Method("Internal_MakeMasterEventCurrent", &E::Internal_MakeMasterEventCurrent, kInternal)
        .Finalizer<&E::Finalize>();
}
} // namespace TrelmEngine
