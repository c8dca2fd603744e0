/*
 * Carries one custom event from script values into a native event object. Ctor creates the native
 * event and keeps its handle in m_Ptr; AddFromDictionary then walks the dictionary, and
 * AddParameterOf picks the native add that fits the class of each value. The adds pass the script
 * object itself to the engine, while Destroy passes the raw handle. Dispose and the finaliser both
 * end in Destroy, which clears the handle, so the adds belong between construction and disposal.
 */
#include "Scripts/Engine/Analytics/CustomEventData.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Decimal.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/EnumNames.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Finalizers.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Analytics/AnalyticsTexts.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <new>
#include <string>

namespace TrelmEngine::Analytics
{
namespace
{
using Tarnix::String;

// The text names the engine function by its script signature and the template gives the C++ one,
// so the two must change together. Here the event is a declared parameter and appears in the text;
// in the adds below it is passed first in C++ but left out of the text.
Tarnix::InternalCallSite<void*(CustomEventData*, String*)> s_Create(
    "TrelmEngine.Analytics.CustomEventData::Internal_Create(TrelmEngine.Analytics.CustomEventData,System.String)");
Tarnix::InternalCallSite<void(void*)> s_Destroy("TrelmEngine.Analytics.CustomEventData::Internal_Destroy(System.IntPtr)");
Tarnix::InternalCallSite<bool(CustomEventData*, String*, String*)> s_AddString(
    "TrelmEngine.Analytics.CustomEventData::AddString(System.String,System.String)");
Tarnix::InternalCallSite<bool(CustomEventData*, String*, int32_t)> s_AddInt32(
    "TrelmEngine.Analytics.CustomEventData::AddInt32(System.String,System.Int32)");
Tarnix::InternalCallSite<bool(CustomEventData*, String*, uint32_t)> s_AddUInt32(
    "TrelmEngine.Analytics.CustomEventData::AddUInt32(System.String,System.UInt32)");
Tarnix::InternalCallSite<bool(CustomEventData*, String*, int64_t)> s_AddInt64(
    "TrelmEngine.Analytics.CustomEventData::AddInt64(System.String,System.Int64)");
Tarnix::InternalCallSite<bool(CustomEventData*, String*, uint64_t)> s_AddUInt64(
    "TrelmEngine.Analytics.CustomEventData::AddUInt64(System.String,System.UInt64)");
Tarnix::InternalCallSite<bool(CustomEventData*, String*, bool)> s_AddBool(
    "TrelmEngine.Analytics.CustomEventData::AddBool(System.String,System.Boolean)");
Tarnix::InternalCallSite<bool(CustomEventData*, String*, double)> s_AddDouble(
    "TrelmEngine.Analytics.CustomEventData::AddDouble(System.String,System.Double)");

// Compares classes by identity, so neither a derived class nor an enumeration over V matches.
template<class V>
bool IsExactly(const Tarnix::Class* klass)
{
    return klass == Tarnix::ClassOf<V>();
}

// Reads the box as a V with no check of its own, so the caller must already have matched the
// value's class to that layout.
template<class V>
V BoxedValue(Tarnix::Object* box)
{
    return *static_cast<const V*>(Tarnix::Unbox(box));
}

// One entry by the exact class of its value: an enumeration never takes its integer's row.
void AddParameterOf(CustomEventData& event, String* key, Tarnix::Object* value)
{
    if (value == nullptr)
    {
        // Returning from this branch keeps GetClass below from being called on a null value.
        event.AddString(key, String::New(AnalyticsTexts::kNullValue));
        return;
    }
    // Small integers widen without changing value: a uint8_t 200 goes out as the int32_t 200, a
    // uint16_t 65535 as the uint32_t 65535. The enumeration test can stand last because an
    // enumeration's class equals none of those tested before it. The results of the adds are
    // dropped, so a refused duplicate key does not stop the walk.
    const Tarnix::Class* klass = value->GetClass();
    if (IsExactly<String>(klass))
        event.AddString(key, static_cast<String*>(value));
    else if (IsExactly<char16_t>(klass))
    {
        const char16_t unit = BoxedValue<char16_t>(value);
        // The length of 1 is passed because a single unit on the stack has no terminator after it.
        event.AddString(key, String::NewUtf16(&unit, 1));
    }
    else if (IsExactly<int8_t>(klass))
        event.AddInt32(key, BoxedValue<int8_t>(value));
    else if (IsExactly<uint8_t>(klass))
        event.AddInt32(key, BoxedValue<uint8_t>(value));
    else if (IsExactly<int16_t>(klass))
        event.AddInt32(key, BoxedValue<int16_t>(value));
    else if (IsExactly<uint16_t>(klass))
        event.AddUInt32(key, BoxedValue<uint16_t>(value));
    else if (IsExactly<int32_t>(klass))
        event.AddInt32(key, BoxedValue<int32_t>(value));
    else if (IsExactly<uint32_t>(klass))
        event.AddUInt32(key, BoxedValue<uint32_t>(value));
    else if (IsExactly<int64_t>(klass))
        event.AddInt64(key, BoxedValue<int64_t>(value));
    else if (IsExactly<uint64_t>(klass))
        event.AddUInt64(key, BoxedValue<uint64_t>(value));
    else if (IsExactly<bool>(klass))
        event.AddBool(key, BoxedValue<uint8_t>(value) != 0); // a script bool may hold any byte
    // A float reports the decimal text it shows (0.1f as 0.1), not its binary value.
    else if (IsExactly<float>(klass))
        event.AddDouble(key, Tarnix::Decimal::ToDouble(Tarnix::Decimal::FromSingle(BoxedValue<float>(value))));
    else if (IsExactly<double>(klass))
        event.AddDouble(key, BoxedValue<double>(value));
    else if (IsExactly<Tarnix::Decimal>(klass))
        event.AddDouble(key, Tarnix::Decimal::ToDouble(BoxedValue<Tarnix::Decimal>(value)));
    else if (klass->IsEnum())
        event.AddString(key, Tarnix::EnumToString(value));
    else
    {
        // For a value of class Game.Item the message ends in "cannot be of type Game.Item."
        std::string message = AnalyticsTexts::kUnsupportedTypeStart;
        message += klass->GetFullName();
        message += AnalyticsTexts::kUnsupportedTypeEnd;
        Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), message.c_str());
    }
}
} // namespace

// Meant to run once per object: a second call would overwrite the first handle without freeing its
// native event.
void CustomEventData::Ctor(String* name)
{
    m_Ptr = s_Create(this, name);
}

// Allocates and then runs Ctor by hand, the same method scripts reach as ".ctor". A failed
// allocation throws std::bad_alloc before Ctor can touch the object.
CustomEventData* CustomEventData::New(String* name)
{
    auto* event = static_cast<CustomEventData*>(StaticClass()->NewObject());
    if (event == nullptr)
        throw std::bad_alloc();
    event->Ctor(name);
    return event;
}

// Clearing the handle after the free turns every later call into a no-op, so Dispose may be
// repeated and the finaliser may follow it.
void CustomEventData::Destroy()
{
    if (m_Ptr != nullptr)
    {
        s_Destroy(m_Ptr);
        m_Ptr = nullptr;
    }
}

void CustomEventData::Dispose()
{
    Destroy();
    // The finaliser has nothing left to free, so it is called off. This comes after Destroy so
    // that an exception from the native call would leave the finaliser in place.
    Tarnix::Finalizers::Suppress(this);
}

bool CustomEventData::AddFromDictionary(Parameters* eventData)
{
    // The loop below dereferences eventData, so the null test must stay ahead of it.
    if (eventData == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object.");
    for (auto& entry : *eventData)
        AddParameterOf(*this, entry.m_Key, entry.m_Value);
    // Refused keys do not show in this result: if an earlier call already added "level", a
    // dictionary holding "level" still returns true.
    return true;
}

// These wrappers hand back the engine's own answer, which is the only place a duplicate key can be
// noticed.
bool CustomEventData::AddString(String* key, String* value) { return s_AddString(this, key, value); }
bool CustomEventData::AddInt32(String* key, int32_t value) { return s_AddInt32(this, key, value); }
bool CustomEventData::AddUInt32(String* key, uint32_t value) { return s_AddUInt32(this, key, value); }
bool CustomEventData::AddInt64(String* key, int64_t value) { return s_AddInt64(this, key, value); }
bool CustomEventData::AddUInt64(String* key, uint64_t value) { return s_AddUInt64(this, key, value); }
bool CustomEventData::AddBool(String* key, bool value) { return s_AddBool(this, key, value); }
bool CustomEventData::AddDouble(String* key, double value) { return s_AddDouble(this, key, value); }

// The adds are registered as private, which leaves AddFromDictionary as the public way for scripts
// to fill an event. The handle is a void* in C++ and is declared to scripts as an IntPtr. Naming
// Finalize here is what gives an event that was never disposed its chance to free the native part.
void RegisterCustomEventData(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    constexpr uint16_t kNative = MethodAttributes::Private;
    ClassBuilder<CustomEventData>(module, "TrelmEngine.Analytics", "CustomEventData", TypeAttributes::Public)
        .FieldAs("m_Ptr", &CustomEventData::m_Ptr, GetClassType(ClassOf<IntPtr>()), FieldAttributes::Private)
        .Method(".ctor", &CustomEventData::Ctor, kConstructor)
        .Method("Dispose", &CustomEventData::Dispose)
        .Method("AddFromDictionary", &CustomEventData::AddFromDictionary)
        .Method("AddString", &CustomEventData::AddString, kNative)
        .Method("AddInt32", &CustomEventData::AddInt32, kNative)
        .Method("AddUInt32", &CustomEventData::AddUInt32, kNative)
        .Method("AddInt64", &CustomEventData::AddInt64, kNative)
        .Method("AddUInt64", &CustomEventData::AddUInt64, kNative)
        .Method("AddBool", &CustomEventData::AddBool, kNative)
        .Method("AddDouble", &CustomEventData::AddDouble, kNative)
        .Interface<IDisposable>()
        .Finalizer<&CustomEventData::Finalize>();
}
} // namespace TrelmEngine::Analytics
