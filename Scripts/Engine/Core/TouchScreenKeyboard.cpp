/*
 * Lets scripts open and drive the on-screen keyboard through a native handle kept in m_Ptr. Open
 * allocates the wrapper and runs Ctor, which packs the options into one argument block and stores
 * the handle the engine returns. Later calls pass either the wrapper or the bare handle, while
 * hiding the input and the raw selection calls take neither. Destroy gives the handle back at most
 * once, whether a script calls it or the finalizer does. A selection is checked against the
 * current text before it reaches the engine.
 */
#include "Scripts/Engine/Core/TouchScreenKeyboard.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Finalizers.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <new>

namespace TrelmEngine
{
namespace
{
// One byte stands for a boolean across the internal call boundary. Results are compared with 0, so
// any nonzero byte reads as true, and arguments are sent as exactly 0 or 1.
typedef unsigned char NativeBool;
typedef TouchScreenKeyboard_InternalConstructorHelperArguments ConstructorArguments;
// The two literals join into a single signature with no gap at "System." and "String"; a stray
// space there would change the name being looked up. The trailing & marks the argument block as
// passed by reference, hence the pointer in the C++ type.
Tarnix::InternalCallSite<void*(ConstructorArguments*, Tarnix::String*, Tarnix::String*)> s_Create(
    "TrelmEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper(TrelmEngine.TouchScreenKeyboard_InternalConstructorHelperArguments&,System."
    "String,System.String)");
Tarnix::InternalCallSite<void(void*)> s_Destroy("TrelmEngine.TouchScreenKeyboard::Internal_Destroy(System.IntPtr)");
Tarnix::InternalCallSite<Tarnix::String*(TouchScreenKeyboard*)> s_GetKeyboardText("TrelmEngine.TouchScreenKeyboard::get_text()");
Tarnix::InternalCallSite<void(TouchScreenKeyboard*, Tarnix::String*)> s_SetKeyboardText("TrelmEngine.TouchScreenKeyboard::set_text(System.String)");
Tarnix::InternalCallSite<void(NativeBool)> s_SetHideInput("TrelmEngine.TouchScreenKeyboard::set_hideInput(System.Boolean)");
Tarnix::InternalCallSite<NativeBool(TouchScreenKeyboard*)> s_GetActive("TrelmEngine.TouchScreenKeyboard::get_active()");
Tarnix::InternalCallSite<void(TouchScreenKeyboard*, NativeBool)> s_SetActive("TrelmEngine.TouchScreenKeyboard::set_active(System.Boolean)");
Tarnix::InternalCallSite<int32_t(TouchScreenKeyboard*)> s_GetStatus("TrelmEngine.TouchScreenKeyboard::get_status()");
// Takes the bare handle, unlike get_active and get_status, which take the wrapper object.
Tarnix::InternalCallSite<NativeBool(void*)> s_GetDone("TrelmEngine.TouchScreenKeyboard::GetDone(System.IntPtr)");
Tarnix::InternalCallSite<NativeBool(void*)> s_GetWasCanceled("TrelmEngine.TouchScreenKeyboard::GetWasCanceled(System.IntPtr)");
Tarnix::InternalCallSite<void(TouchScreenKeyboard*, int32_t)> s_SetCharacterLimit("TrelmEngine.TouchScreenKeyboard::set_characterLimit(System.Int32)");
Tarnix::InternalCallSite<void(int32_t*, int32_t*)> s_GetSelection("TrelmEngine.TouchScreenKeyboard::GetSelection(System.Int32&,System.Int32&)");
Tarnix::InternalCallSite<void(int32_t, int32_t)> s_SetSelection("TrelmEngine.TouchScreenKeyboard::SetSelection(System.Int32,System.Int32)");

// Shared by both range checks in SetSelection, so a negative value and an overlong range raise the
// same exception.
[[noreturn]] void RaiseSelectionOutOfRange()
{
    Tarnix::RaiseNew(Tarnix::ArgumentOutOfRangeException::StaticClass(), "Selection is out of range.");
}
} // namespace

void TouchScreenKeyboard::Ctor(Tarnix::String* text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline, bool secure, bool alert,
                               Tarnix::String* textPlaceholder, int32_t characterLimit)
{
    // Declared without an initializer, so each of the six fields is filled below before the
    // block's address goes to the engine. A field added to the struct needs its assignment here
    // too.
    ConstructorArguments arguments;
    arguments.keyboardType = static_cast<uint32_t>(keyboardType);
    arguments.autocorrection = autocorrection ? 1u : 0u;
    arguments.multiline = multiline ? 1u : 0u;
    arguments.secure = secure ? 1u : 0u;
    arguments.alertAppearance = alert ? 1u : 0u;
    arguments.characterLimit = characterLimit;
    // The text and the placeholder travel as separate arguments, outside the block. The returned
    // handle belongs to this object until Destroy.
    m_Ptr = TouchScreenKeyboard_InternalConstructorHelper(arguments, text, textPlaceholder);
}

// Covers a keyboard that was dropped without an explicit Destroy.
void TouchScreenKeyboard::Finalize()
{
    Destroy();
}

void TouchScreenKeyboard::Destroy()
{
    // A null handle means that creation returned none or that Destroy has already run; a repeated
    // call then skips the native release.
    if (m_Ptr != nullptr)
    {
        // The field is cleared before the native call, so a nested or later Destroy finds null and
        // cannot release the same handle twice.
        void* handle = m_Ptr;
        m_Ptr = nullptr;
        Internal_Destroy(handle);
    }
    // Runs even when there was no handle: nothing is left for the finalizer to release in either
    // case.
    Tarnix::Finalizers::Suppress(this);
}

bool TouchScreenKeyboard::GetSupportedOnPlatform()
{
    switch (Application::GetPlatform())
    {
    // Platform numbers as Application::GetPlatform returns them. A number not listed counts as
    // unsupported, so 19 answers true and 21 answers false.
    case 8: case 11: case 18: case 19: case 20: case 31: case 32: return true;
    default: return false;
    }
}

// The full form, which the three shorter ones call directly. It does not consult
// GetSupportedOnPlatform; that question is left to the caller.
TouchScreenKeyboard* TouchScreenKeyboard::Open(Tarnix::String* text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline, bool secure,
                                               bool alert, Tarnix::String* textPlaceholder, int32_t characterLimit)
{
    auto* keyboard = static_cast<TouchScreenKeyboard*>(StaticClass()->NewObject());
    // Checked before Ctor, which writes m_Ptr into the new object.
    if (keyboard == nullptr)
        throw std::bad_alloc();
    keyboard->Ctor(text, keyboardType, autocorrection, multiline, secure, alert, textPlaceholder, characterLimit);
    return keyboard;
}

TouchScreenKeyboard* TouchScreenKeyboard::Open(Tarnix::String* text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline, bool secure,
                                               bool alert, Tarnix::String* textPlaceholder)
{
    // The character limit of 0 is repeated in each shorter form, so a different default has to be
    // changed in all three.
    return Open(text, keyboardType, autocorrection, multiline, secure, alert, textPlaceholder, 0);
}

TouchScreenKeyboard* TouchScreenKeyboard::Open(Tarnix::String* text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline, bool secure,
                                               bool alert)
{
    return Open(text, keyboardType, autocorrection, multiline, secure, alert, Tarnix::String::New(""), 0);
}

TouchScreenKeyboard* TouchScreenKeyboard::Open(Tarnix::String* text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline, bool secure)
{
    // Also fixes alert to false, and does not pass through the six-argument form.
    return Open(text, keyboardType, autocorrection, multiline, secure, false, Tarnix::String::New(""), 0);
}

void TouchScreenKeyboard::SetHideInput(bool hide) { s_SetHideInput(hide ? 1 : 0); }
Tarnix::String* TouchScreenKeyboard::GetText() { return s_GetKeyboardText(this); }
void TouchScreenKeyboard::SetText(Tarnix::String* value) { s_SetKeyboardText(this, value); }
bool TouchScreenKeyboard::GetActive() { return s_GetActive(this) != 0; }
void TouchScreenKeyboard::SetActive(bool active) { s_SetActive(this, active ? 1 : 0); }
// Picks the static overload that takes a handle, so this is not a recursive call.
bool TouchScreenKeyboard::GetDone() { return GetDone(m_Ptr); }
bool TouchScreenKeyboard::GetWasCanceled() { return GetWasCanceled(m_Ptr); }
int32_t TouchScreenKeyboard::GetStatus() { return s_GetStatus(this); }
void TouchScreenKeyboard::SetCharacterLimit(int32_t limit) { s_SetCharacterLimit(this, limit); }

IntRange TouchScreenKeyboard::GetSelection()
{
    // Starts as start 0 and length 0, which is what the caller gets if the engine writes neither
    // value.
    IntRange range{};
    GetSelection(range.start, range.length);
    return range;
}

// Raises before anything is sent to the engine, so a rejected range leaves the selection as it
// was.
void TouchScreenKeyboard::SetSelection(IntRange range)
{
    // Negative parts are refused first; otherwise start 5 with length -3 would pass the sum check
    // below on a text of 4.
    if (range.start < 0 || range.length < 0)
        RaiseSelectionOutOfRange();
    // Reads the text at the time of the call, so the limit follows whatever has been typed or set
    // since the keyboard opened.
    Tarnix::String* text = GetText();
    if (text == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "");
    // The end may equal the text length: with 5 characters, start 3 and length 2 pass, while start
    // 3 and length 3 raise. Adding in 64 bits keeps a start of 2147483647 plus a length of 1 from
    // overflowing and slipping through.
    if (int64_t(range.start) + int64_t(range.length) > int64_t(text->GetLength()))
        RaiseSelectionOutOfRange();
    SetSelection(range.start, range.length);
}

void TouchScreenKeyboard::Internal_Destroy(void* handle) { s_Destroy(handle); }

void* TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper(ConstructorArguments& arguments, Tarnix::String* text, Tarnix::String* textPlaceholder)
{
    return s_Create(&arguments, text, textPlaceholder);
}

bool TouchScreenKeyboard::GetDone(void* handle) { return s_GetDone(handle) != 0; }
bool TouchScreenKeyboard::GetWasCanceled(void* handle) { return s_GetWasCanceled(handle) != 0; }
void TouchScreenKeyboard::GetSelection(int32_t& start, int32_t& length) { s_GetSelection(&start, &length); }
void TouchScreenKeyboard::SetSelection(int32_t start, int32_t length) { s_SetSelection(start, length); }

// Static<> and Member<> name the exact signature wherever an overloaded function is registered,
// since its address alone would be ambiguous. An added overload needs its own entry.
void RegisterTouchScreenKeyboard(Tarnix::Image* coreModule)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef TouchScreenKeyboard K;
    typedef TouchScreenKeyboardType T;
    ClassBuilder<TouchScreenKeyboardType>(coreModule, "TrelmEngine", "TouchScreenKeyboardType");
    // A value type whose fields are registered one by one; the constructor call passes it by
    // reference.
    ClassBuilder<ConstructorArguments>(coreModule, "TrelmEngine", "TouchScreenKeyboard_InternalConstructorHelperArguments", kValueType)
        .Field("keyboardType", &ConstructorArguments::keyboardType, FieldAttributes::Public)
        .Field("autocorrection", &ConstructorArguments::autocorrection, FieldAttributes::Public)
        .Field("multiline", &ConstructorArguments::multiline, FieldAttributes::Public)
        .Field("secure", &ConstructorArguments::secure, FieldAttributes::Public)
        .Field("alertAppearance", &ConstructorArguments::alertAppearance, FieldAttributes::Public)
        .Field("characterLimit", &ConstructorArguments::characterLimit, FieldAttributes::Public);
    ClassBuilder<IntRange>(coreModule, "TrelmEngine", "IntRange", kValueType)
        .Field("start", &IntRange::start, FieldAttributes::Public)
        .Field("length", &IntRange::length, FieldAttributes::Public);
    // m_Ptr is a raw pointer in C++ but is registered as IntPtr, the type the handle has in the
    // internal call signatures. Registering Finalize at the end of the chain is what ties handle
    // release to collection.
    ClassBuilder<K>(coreModule, "TrelmEngine", "TouchScreenKeyboard", TypeAttributes::Public)
        .FieldAs("m_Ptr", &K::m_Ptr, GetClassType(ClassOf<IntPtr>()), FieldAttributes::Public)
        .Method(".ctor", &K::Ctor, kConstructor)
        .Method("Destroy", &K::Destroy)
        .Method("get_supportedOnPlatform", &K::GetSupportedOnPlatform)
        .Method("get_inPlaceEditing", &K::GetInPlaceEditing)
        .Method("Open", Static<K*(String*, T, bool, bool, bool, bool, String*, int32_t)>(&K::Open))
        .Method("Open", Static<K*(String*, T, bool, bool, bool, bool, String*)>(&K::Open))
        .Method("Open", Static<K*(String*, T, bool, bool, bool, bool)>(&K::Open))
        .Method("Open", Static<K*(String*, T, bool, bool, bool)>(&K::Open))
        .Method("set_hideInput", &K::SetHideInput)
        .Method("get_text", &K::GetText)
        .Method("set_text", &K::SetText)
        .Method("get_active", &K::GetActive)
        .Method("set_active", &K::SetActive)
        .Method("get_done", Member<K, bool()>(&K::GetDone))
        .Method("get_wasCanceled", Member<K, bool()>(&K::GetWasCanceled))
        .Method("get_status", &K::GetStatus)
        .Method("set_characterLimit", &K::SetCharacterLimit)
        .Method("get_selectionReadable", &K::GetSelectionReadable)
        .Method("get_selectionWritable", &K::GetSelectionWritable)
        .Method("get_selection", Member<K, IntRange()>(&K::GetSelection))
        .Method("set_selection", Member<K, void(IntRange)>(&K::SetSelection))
        .Method("Internal_Destroy", &K::Internal_Destroy, kInternal)
        .Method("TouchScreenKeyboard_InternalConstructorHelper", &K::TouchScreenKeyboard_InternalConstructorHelper, kInternal)
        .Method("GetDone", Static<bool(void*)>(&K::GetDone), kInternal)
        .Method("GetWasCanceled", Static<bool(void*)>(&K::GetWasCanceled), kInternal)
        .Method("GetSelection", Static<void(int32_t&, int32_t&)>(&K::GetSelection), kInternal)
        .Method("SetSelection", Static<void(int32_t, int32_t)>(&K::SetSelection), kInternal)
        .Finalizer<&K::Finalize>();
}
} // namespace TrelmEngine
